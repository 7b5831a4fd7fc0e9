#pragma once
// The purchase documents a web shop writes as XML ("PURCHASES*.XML"). The file comes from
// outside: it is read with no document type declaration (a file that has one is refused, so no
// entity of it is ever resolved), no entity but the predefined five, at most
// kPrestaMaxFileBytes, kPrestaMaxDepth levels of elements and kPrestaMaxAttributes attributes
// an element (counted before parsing: the parser's own check of a tag costs the square of its
// attributes), so its work grows with the file alone. Every element that carries an
// attribute is one document, taken with its descendants before itself; its attributes are
// read by their exact names. The reader also keeps the document's nodes as the dialog shows
// them. It writes nothing. Any thread.
#include "data/VxError.h"

#include <QString>

#include <utility>
#include <vector>

// One document of the file; a field is empty when its element lacks the attribute.
struct presta_record {
    QString DOCNR;     // the purchase number
    QString DOCDATE;   // its date by the company's date picture, four-digit year
    QString SUPPLIER;  // the supplier's company registration code
    QString SUM;       // the price of the single line, a currency code before it when foreign
    QString VAT;       // the VAT correction of the purchase
    QString VATproc;   // read, not used
};

namespace vx {

inline constexpr qint64 kPrestaMaxFileBytes = 20LL * 1000 * 1000;
inline constexpr int kPrestaMaxDepth = 256;  // the document element is at depth 1
inline constexpr int kPrestaMaxAttributes = 256;  // a document has six

// A file the reader refuses before or while reading it: "Failas <name>: <fault>".
class EPrestaFileError : public Error {
public:
    using Error::Error;
};

// A file the XML parser could not read: "XML interpretatoriaus klaida:", a line break, the
// file's name, the line and the parser's reason.
class EPrestaXmlError : public Error {
public:
    using Error::Error;
};

// A node of the document as the tree shows it: an element by its name, text by "#text",
// character data by "#cdata-section", a comment by "#comment", a processing instruction by
// its target. Text of blanks alone is no node.
struct PrestaNode {
    QString Name;
    std::vector<std::pair<QString, QString>> Attributes;  // of an element, in the file's order
    int Parent = -1;  // the index of the parent node; -1 for the document element
};

struct PrestaPurchases {
    std::vector<PrestaNode> Nodes;      // the document element's nodes in document order
    std::vector<presta_record> Records;  // the documents, each after its descendants
};

PrestaPurchases readPrestaPurchases(const QByteArray& aXml, const QString& aName);
// The file read from disk: the input-output errors of opening it (EVexadorException), then
// as above.
PrestaPurchases readPrestaPurchasesFile(const QString& aPath);

}  // namespace vx
