/*
 * Reads an XML document from a file or from bytes into a tree of Elements, or raises
 * EXmlFileError. loadFile checks the size, reads the content and hands it to loadBytes, which
 * pulls tokens from a stream reader and keeps the open elements on a stack of its own instead of
 * recursing. A token passes untrustedXmlFault before it is used, and a document that is not
 * well-formed is reported once the loop has stopped. The finished tree is searched through at and
 * textAt, which take a missing element as an ordinary answer.
 */
#include "cashbank/StatementXml.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>

#include "cashbank/XmlStreamFault.h"
#include "data/LtPlural.h"

namespace vx::statement {

Element::~Element()
{
    // Descendants are freed from a list, each once its own children are taken from it.
    std::vector<std::unique_ptr<Element>> pending = std::move(Children);
    while (!pending.empty()) {
        std::unique_ptr<Element> e = std::move(pending.back());
        pending.pop_back();
        for (auto& c : e->Children)
            pending.push_back(std::move(c));
        // Moving the children out left null pointers in the vector. The destructor of e, run at
        // the end of this pass, would otherwise take them as pending elements and dereference
        // them.
        e->Children.clear();
    }
}

// Namespaces are not compared: of two attributes with the same local name the first in document
// order wins. An absent attribute and an empty one look alike to the caller.
QString Element::attribute(QStringView aName) const
{
    for (const Attribute& a : Attributes)
        if (a.Name == aName)
            return a.Value;
    return {};
}

const Element* Element::child(QStringView aName) const
{
    for (const auto& c : Children)
        if (c->Name == aName)
            return c.get();
    return nullptr;
}

std::vector<const Element*> Element::children(QStringView aName) const
{
    std::vector<const Element*> out;
    for (const auto& c : Children)
        if (c->Name == aName)
            out.push_back(c.get());
    return out;
}

// There is no going back: for "A/B" the first A is taken, and if it has no B the result is nullptr
// even when a second A has one.
const Element* at(const Element* aFrom, QStringView aPath)
{
    const Element* e = aFrom;
    for (const QStringView name : aPath.tokenize(u'/')) {
        // Covers a null aFrom as well as a name not found in the previous step; a miss on the last
        // name leaves through the return below.
        if (e == nullptr)
            return nullptr;
        e = e->child(name);
    }
    return e;
}

QString textAt(const Element* aFrom, QStringView aPath)
{
    const Element* e = at(aFrom, aPath);
    return e ? e->Text : QString();
}

XmlFileRules bankStatementRules() { return {QStringLiteral("Banko išrašas"), kMaxFileBytes}; }

void refuse(const XmlFileRules& aRules, const QString& aName, const QString& aFault)
{
    // The three texts go in with one arg call, so a "%1" inside a file name is not taken for a
    // placeholder.
    throw EXmlFileError(QStringLiteral("%1 %2: %3").arg(aRules.Words, aName, aFault));
}

void refuse(const QString& aName, const QString& aFault) { refuse(bankStatementRules(), aName, aFault); }

QString untrustedXmlFault(const QXmlStreamReader& aXml)
{
    switch (aXml.tokenType()) {
    case QXmlStreamReader::DTD:
        return QStringLiteral("dokumento tipo aprašas (DTD) neleidžiamas.");
    case QXmlStreamReader::EntityReference:
        return QStringLiteral("nuoroda į esybę „%1“ neleidžiama.").arg(aXml.name());
    default:
        return {};
    }
}

void refuseBroken(const QString& aName, const QXmlStreamReader& aXml)
{
    QString fault = lithuanianStreamFault(aXml);
    fault.chop(1);  // its full stop goes after the place
    throw EXmlFileError(QStringLiteral("XML interpretatoriaus klaida:\n%1: %2 (eilutė %3, stulpelis %4).")
                            .arg(aName, fault)
                            .arg(aXml.lineNumber())
                            .arg(aXml.columnNumber()));
}

// A size equal to the limit passes. The unit is the one that divides the limit exactly: 67108864
// is shown as 64 MiB, 10000000 as 10 MB, 1500 as 1500 B.
QString oversizeFault(qint64 aSize, qint64 aLimit)
{
    if (aSize <= aLimit)
        return {};
    constexpr qint64 kMiB = 1024 * 1024;
    if (aLimit % kMiB == 0)
        return QStringLiteral("failas didesnis nei %1 MiB.").arg(aLimit / kMiB);
    if (aLimit % 1000000 == 0)
        return QStringLiteral("failas didesnis nei %1 MB.").arg(aLimit / 1000000);
    return QStringLiteral("failas didesnis nei %1 B.").arg(aLimit);
}

namespace {

// The names and namespaces of a statement repeat in every entry: the tree shares one copy of
// each instead of allocating it anew for every element.
class StatementNames {
public:
    QString take(QStringView aName)
    {
        // Wraps the reader's characters without copying them, so looking up a known name allocates
        // no text. The view is short-lived, which is why a new name is stored through toString(),
        // a copy of its own.
        const QString probe = QString::fromRawData(aName.data(), aName.size());
        if (const auto found = names_.constFind(probe); found != names_.cend())
            return *found;
        return *names_.insert(aName.toString());
    }

private:
    QSet<QString> names_;
};

}  // namespace

std::unique_ptr<Element> loadBytes(const QByteArray& aXml, const QString& aName, const LoadProgress& aProgress)
{
    return loadBytes(aXml, aName, bankStatementRules(), aProgress);
}

std::unique_ptr<Element> loadBytes(const QByteArray& aXml, const QString& aName, const XmlFileRules& aRules,
                                   const LoadProgress& aProgress)
{
    // Hides the functions of the same name, so that the refusals below speak in the words of
    // aRules; the two-argument overload would call any file a bank statement.
    const auto refuse = [&aRules](const QString& aFile, const QString& aFault) { statement::refuse(aRules, aFile, aFault); };
    if (const QString fault = oversizeFault(aXml.size(), aRules.Limit); !fault.isEmpty())
        refuse(aName, fault);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // Also true for zero bytes, so an empty file gets this plain message and not a parser error.
    if (std::all_of(aXml.begin(), aXml.end(), blank))
        refuse(aName, QStringLiteral("failas tuščias."));
    QXmlStreamReader xml(aXml);
    xml.setNamespaceProcessing(true);
    std::unique_ptr<Element> root;
    // The path from the root to the current element, without ownership. The pointers stay valid
    // while Children vectors grow, because those hold unique_ptrs and the elements themselves do
    // not move.
    std::vector<Element*> open;
    StatementNames names;
    // Often enough for a bar that moves and a stop that is felt at once, seldom enough to cost nothing.
    constexpr int kElementsPerReport = 4096;
    int elements = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (const QString fault = untrustedXmlFault(xml); !fault.isEmpty())
            refuse(aName, fault);
        switch (xml.tokenType()) {
        case QXmlStreamReader::StartElement: {
            // Checked before the element is made: with 64 elements open, one more nested start tag
            // is refused.
            if (open.size() >= std::size_t(kMaxDepth))
                refuse(aName, QStringLiteral("elementai įdėti vienas į kitą giliau nei %1.")
                                  .arg(LtCount(kMaxDepth, u"lygis", u"lygiai", u"lygių")));
            auto e = std::make_unique<Element>();
            e->Name = names.take(xml.name());
            e->NamespaceUri = names.take(xml.namespaceUri());
            for (const QXmlStreamAttribute& a : xml.attributes())
                e->Attributes.push_back({names.take(a.name()), names.take(a.namespaceUri()), a.value().toString()});
            // Taken before the move, which leaves e null.
            Element* raw = e.get();
            if (open.empty())
                root = std::move(e);
            else
                open.back()->Children.push_back(std::move(e));
            open.push_back(raw);
            // Reports come at 4096, 8192 and so on. An exception from the callback unwinds through
            // root, which frees what was built so far.
            if (aProgress && ++elements % kElementsPerReport == 0)
                aProgress(xml.characterOffset(), aXml.size());
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty()) {
                // Text may arrive in pieces, on both sides of a child too, so trimming waits for
                // the end tag: " a <b/> c " reads as "a", two blanks and "c".
                open.back()->Text = open.back()->Text.trimmed();
                open.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
            // Blanks before anything else go with the trimming; the layout between elements is
            // nearly all of them.
            if (!open.empty() && !(open.back()->Text.isEmpty() && xml.isWhitespace()))
                open.back()->Text += xml.text();
            break;
        default:
            break;
        }
    }
    // An error also makes atEnd() true, so the loop may have stopped with a partly built tree;
    // this test keeps it from being returned.
    if (xml.hasError())
        refuseBroken(aName, xml);
    if (!root)
        refuse(aName, QStringLiteral("failas tuščias."));
    return root;
}

std::unique_ptr<Element> loadFile(const QString& aPath, const LoadProgress& aProgress)
{
    return loadFile(aPath, bankStatementRules(), aProgress);
}

std::unique_ptr<Element> loadFile(const QString& aPath, const XmlFileRules& aRules, const LoadProgress& aProgress)
{
    const auto refuse = [&aRules](const QString& aFile, const QString& aFault) { statement::refuse(aRules, aFile, aFault); };
    const QString name = QFileInfo(aPath).fileName();
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly))
        refuse(name, fileOpenFault(aPath));
    // Refused before anything is read into memory.
    if (const QString fault = oversizeFault(file.size(), aRules.Limit); !fault.isEmpty())
        refuse(name, fault);
    // The file may have grown since its size was asked. One byte beyond the limit is enough for
    // loadBytes to see the excess and refuse, while memory stays bounded.
    const QByteArray bytes = file.read(aRules.Limit + 1);
    // A failed read can return fewer bytes without raising anything; unchecked, the shortened
    // content would be parsed as if it were the whole file.
    if (file.error() != QFileDevice::NoError)
        refuse(name, fileReadFault());
    return loadBytes(bytes, name, aRules, aProgress);
}

}  // namespace vx::statement
