#pragma once
// Bank statements come from outside: they are read into a small element tree with no DTD,
// no entity but the predefined five and a size limit, so a file can neither fetch, expand
// nor read anything, and a depth limit, so that no nesting can exhaust the stack; the tree
// is freed without recursion. Element and attribute names are local names; the text of an
// element is its own character data, trimmed.
#include "data/VxError.h"

#include <QString>
#include <QStringView>
#include <QXmlStreamReader>
#include <functional>
#include <memory>
#include <vector>

// An XML file from outside refused by its loader, in the words its caller gave (a bank
// statement, a tax file).
class EXmlFileError : public vx::Error {
public:
    using vx::Error::Error;
};
using EBankStatementError = EXmlFileError;

namespace vx::statement {

inline constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
inline constexpr int kMaxDepth = 64;  // the document element is at depth 1

// What a caller's files are called in its refusals ("Banko išrašas a.xml: ...") and the largest
// it takes.
struct XmlFileRules {
    QString Words;
    qint64 Limit = kMaxFileBytes;
};
// A bank statement's: 64 MiB.
XmlFileRules bankStatementRules();

struct Attribute {
    QString Name;
    QString NamespaceUri;
    QString Value;
};

struct Element {
    QString Name;
    QString NamespaceUri;
    QString Text;
    std::vector<Attribute> Attributes;
    std::vector<std::unique_ptr<Element>> Children;

    Element() = default;
    ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // The value of the attribute of that local name; empty when there is none.
    QString attribute(QStringView aName) const;
    // The first child of that name, or nullptr.
    const Element* child(QStringView aName) const;
    // Children named aName.
    std::vector<const Element*> children(QStringView aName) const;
};

// The element at a path of names separated by '/', each the first child of that name.
const Element* at(const Element* aFrom, QStringView aPath);
// Its text; a missing element reads as empty.
QString textAt(const Element* aFrom, QStringView aPath);

// Raises EXmlFileError "<words> <aName>: <aFault>", the form of every refusal of a file;
// without rules, a bank statement's.
[[noreturn]] void refuse(const QString& aName, const QString& aFault);
[[noreturn]] void refuse(const XmlFileRules& aRules, const QString& aName, const QString& aFault);

// What refuses a file from outside at the token aXml has just read: a document type
// declaration or an entity reference (the predefined five are resolved by the reader and never
// come as one). Empty when the token may stand. Shared by every reader of untrusted XML.
QString untrustedXmlFault(const QXmlStreamReader& aXml);
// Raises EXmlFileError for a file aXml stopped on as not well-formed: "XML interpretatoriaus
// klaida:", a line break, the file, the reason, the line and the column.
[[noreturn]] void refuseBroken(const QString& aName, const QXmlStreamReader& aXml);
// The refusal of a file of aSize bytes above aLimit; empty within it.
QString oversizeFault(qint64 aSize, qint64 aLimit);

// Told now and then how far the reading got (aDone of aTotal characters, about); what it
// raises ends the reading there, and nothing of the tree stays.
using LoadProgress = std::function<void(qint64 aDone, qint64 aTotal)>;

// The whole file as a tree of its root element. A refused or broken file raises
// EXmlFileError naming the file and the fault in aRules' words, a bank statement's by default.
std::unique_ptr<Element> loadFile(const QString& aPath, const LoadProgress& aProgress = {});
std::unique_ptr<Element> loadFile(const QString& aPath, const XmlFileRules& aRules, const LoadProgress& aProgress = {});
std::unique_ptr<Element> loadBytes(const QByteArray& aXml, const QString& aName, const LoadProgress& aProgress = {});
std::unique_ptr<Element> loadBytes(const QByteArray& aXml, const QString& aName, const XmlFileRules& aRules,
                                   const LoadProgress& aProgress = {});

}  // namespace vx::statement
