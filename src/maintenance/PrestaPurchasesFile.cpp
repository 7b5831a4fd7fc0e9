/*
 * Reads a shop's XML in one forward pass into a flat list of nodes and a list of records. A stack
 * of open element indexes supplies each node's parent, and an element with attributes becomes a
 * record when it closes. Size and attribute limits are checked before parsing, depth and forbidden
 * constructs during it; each breach throws, so a caller gets the whole result or none.
 */
#include "maintenance/PrestaPurchasesFile.h"

#include "cashbank/StatementXml.h"
#include "cashbank/XmlStreamFault.h"
#include "data/LtPlural.h"
#include "maintenance/ImportSource.h"
#include "maintenance/XmlTagWidth.h"

#include <QFileInfo>
#include <QXmlStreamReader>

namespace vx {

namespace {

[[noreturn]] void refusePrestaFile(const QString& aName, const QString& aFault)
{
    throw EPrestaFileError(QStringLiteral("Failas %1: %2").arg(aName, aFault));
}

void takePrestaAttributes(const PrestaNode& aNode, presta_record& aRecord)
{
    // Names are compared with regard to case and others are passed over, so an element with only
    // unknown attributes still gives a record, with empty fields.
    for (const auto& [name, value] : aNode.Attributes) {
        if (name == u"DOCNR")
            aRecord.DOCNR = value;
        else if (name == u"DOCDATE")
            aRecord.DOCDATE = value;
        else if (name == u"SUPPLIER")
            aRecord.SUPPLIER = value;
        else if (name == u"SUM")
            aRecord.SUM = value;
        else if (name == u"VAT")
            aRecord.VAT = value;
        else if (name == u"VATproc")
            aRecord.VATproc = value;
    }
}

}  // namespace

PrestaPurchases readPrestaPurchases(const QByteArray& aXml, const QString& aName)
{
    // Repeated from the file reader below because this function can also be called with bytes
    // directly.
    if (const QString fault = statement::oversizeFault(aXml.size(), kPrestaMaxFileBytes); !fault.isEmpty())
        refusePrestaFile(aName, fault);
    if (const int line = overwideTagLine(aXml, kPrestaMaxAttributes); line != 0)
        refusePrestaFile(aName, QStringLiteral("elemente eilutėje %1 daugiau nei %2.")
                                    .arg(line)
                                    .arg(LtCount(kPrestaMaxAttributes, u"atributas", u"atributai", u"atributų")));
    PrestaPurchases out;
    QXmlStreamReader xml(aXml);
    // Namespace declarations stay attributes, as the documents' own attributes are.
    xml.setNamespaceProcessing(false);
    std::vector<int> open;
    const auto addNode = [&](const QString& aNodeName) {
        // Parents are held as indexes because the vector may move its nodes as it grows. For an
        // element a holding b, a gets parent -1 and b gets parent 0.
        out.Nodes.push_back({aNodeName, {}, open.empty() ? -1 : open.back()});
        return int(out.Nodes.size()) - 1;
    };
    while (!xml.atEnd()) {
        xml.readNext();
        // Checked on every token before its content is used.
        if (const QString fault = statement::untrustedXmlFault(xml); !fault.isEmpty())
            refusePrestaFile(aName, fault);
        switch (xml.tokenType()) {
        case QXmlStreamReader::StartElement: {
            // The stack does not yet hold the new element: with 255 open it becomes level 256 and
            // passes, with 256 open it is refused.
            if (open.size() >= std::size_t(kPrestaMaxDepth))
                refusePrestaFile(aName, QStringLiteral("elementai įdėti vienas į kitą giliau nei %1.")
                                            .arg(LtCount(kPrestaMaxDepth, u"lygis", u"lygiai", u"lygių")));
            const int at = addNode(xml.qualifiedName().toString());
            for (const QXmlStreamAttribute& a : xml.attributes())
                out.Nodes[std::size_t(at)].Attributes.emplace_back(a.qualifiedName().toString(), a.value().toString());
            open.push_back(at);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty()) {
                const PrestaNode& node = out.Nodes[std::size_t(open.back())];
                // Records follow the closing order: if A holds B and both have attributes, B's
                // record comes first.
                if (!node.Attributes.empty()) {
                    presta_record r;
                    takePrestaAttributes(node, r);
                    out.Records.push_back(std::move(r));
                }
                open.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
            // Anything outside the document element is skipped, so only that element has no
            // parent.
            if (!open.empty() && !xml.isWhitespace())
                addNode(xml.isCDATA() ? QStringLiteral("#cdata-section") : QStringLiteral("#text"));
            break;
        case QXmlStreamReader::Comment:
            if (!open.empty())
                addNode(QStringLiteral("#comment"));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (!open.empty())
                addNode(xml.processingInstructionTarget().toString());
            break;
        default:
            break;
        }
    }
    // The loop also ends on a parser error, so only this test tells a broken file from a finished
    // one.
    if (xml.hasError())
        throw EPrestaXmlError(QStringLiteral("XML interpretatoriaus klaida:\n%1, eilutė %2: %3")
                                  .arg(aName)
                                  .arg(xml.lineNumber())
                                  .arg(vx::lithuanianStreamFault(xml)));
    return out;
}

PrestaPurchases readPrestaPurchasesFile(const QString& aPath)
{
    const QString name = QFileInfo(aPath).fileName();
    ImportSource source(aPath);
    // Refused before anything is read into memory.
    if (const QString fault = statement::oversizeFault(source.size(), kPrestaMaxFileBytes); !fault.isEmpty())
        refusePrestaFile(name, fault);
    // The read carries the limit too, so it holds even if the file grew after its size was taken.
    return readPrestaPurchases(source.readUpTo(kPrestaMaxFileBytes), name);
}

}  // namespace vx
