#include "taxreports/TaxFileCheck.h"

#include "platform/files/WholeFile.h"
#include "taxreports/XmlFaultWords.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <memory>

// The schemas are a resource of this static library; the linker keeps them only when asked.
static void initTaxSchemaResources() { Q_INIT_RESOURCE(TaxSchemas); }

namespace vx {

namespace {

struct SchemaParser {
    void operator()(xmlSchemaParserCtxt* p) const { xmlSchemaFreeParserCtxt(p); }
};
struct SchemaFree {
    void operator()(xmlSchema* s) const { xmlSchemaFree(s); }
};
struct ValidFree {
    void operator()(xmlSchemaValidCtxt* v) const { xmlSchemaFreeValidCtxt(v); }
};

// Keeps the first structured error of a parse or a validation.
struct FaultCatch {
    std::optional<TaxSchemaFault> first;

    static void handler(void* aUser, xmlErrorPtr aError)
    {
        auto* self = static_cast<FaultCatch*>(aUser);
        if (self->first || !aError || aError->level < XML_ERR_ERROR)
            return;
        TaxSchemaFault f;
        f.Line = aError->line;
        const QString english = QString::fromUtf8(aError->message).trimmed();
        // "Element '{namespace}Name': ..." names the element; the namespace says nothing here.
        static const QRegularExpression named(QStringLiteral("^Element '(?:\\{[^}]*\\})?([^']+)'"));
        const QRegularExpressionMatch m = named.match(english);
        if (m.hasMatch())
            f.Element = m.captured(1);
        f.Text = lithuanianXmlFault(english);
        self->first = f;
    }
};

// Nothing from outside the schema: no network, no other files.
xmlParserInputPtr refuseExternal(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

QString shownPath(const QString& aPath) { return QDir::toNativeSeparators(aPath); }

// The elements whose text numbers the document they are in, and those documents.
bool namedIn(const xmlChar* aName, std::initializer_list<const char*> aNames)
{
    for (const char* n : aNames)
        if (xmlStrEqual(aName, reinterpret_cast<const xmlChar*>(n)))
            return true;
    return false;
}
bool numbersDocument(const xmlChar* aName) { return namedIn(aName, {"InvoiceNo", "LocalTransportDocumentUID"}); }
bool isDocument(const xmlChar* aName) { return namedIn(aName, {"Invoice", "TransportDocument"}); }

// Follows the parse under the validation: the validator is plugged in front of these calls,
// so its complaint about an element comes in the order of the file.
struct DocumentWalk {
    QString current;  // the number of the document being read
    bool inNumber = false;
    std::optional<QString> atFault;

    static DocumentWalk& of(void* aUser) { return *static_cast<DocumentWalk*>(aUser); }
    static void fault(void* aUser, xmlErrorPtr aError)
    {
        DocumentWalk& w = of(aUser);
        if (!w.atFault && aError && aError->level >= XML_ERR_ERROR)
            w.atFault = w.current;
    }
    static void start(void* aUser, const xmlChar* aName, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
                      int, const xmlChar**)
    {
        DocumentWalk& w = of(aUser);
        if (isDocument(aName))
            w.current.clear();
        w.inNumber = numbersDocument(aName);
    }
    static void end(void* aUser, const xmlChar*, const xmlChar*, const xmlChar*) { of(aUser).inNumber = false; }
    static void text(void* aUser, const xmlChar* aText, int aLength)
    {
        DocumentWalk& w = of(aUser);
        if (w.inNumber)
            w.current += QString::fromUtf8(reinterpret_cast<const char*>(aText), aLength);
    }
};

struct ParserFree {
    void operator()(xmlParserCtxt* p) const { xmlFreeParserCtxt(p); }
};

// A file the validator refused, parsed again under the schema to learn which document the
// first complaint is in: a file written on one line has no other place to name. Only a refused
// file pays for this second pass; it is read from the open file, in pieces, up to the fault.
QString documentOfFault(const QString& aPath, xmlSchema* aSchema)
{
    DocumentWalk walk;
    std::unique_ptr<xmlSchemaValidCtxt, ValidFree> valid(xmlSchemaNewValidCtxt(aSchema));
    QFile file(aPath);
    if (!valid || !file.open(QIODevice::ReadOnly))
        return {};
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = DocumentWalk::start;
    sax.endElementNs = DocumentWalk::end;
    sax.characters = DocumentWalk::text;
    sax.serror = DocumentWalk::fault;
    xmlSAXHandlerPtr plugged = &sax;
    void* user = &walk;
    xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(valid.get(), &plugged, &user);
    if (!plug)
        return {};
    xmlSchemaSetValidStructuredErrors(valid.get(), DocumentWalk::fault, &walk);
    {
        std::unique_ptr<xmlParserCtxt, ParserFree> parser(xmlCreatePushParserCtxt(plugged, user, nullptr, 0, nullptr));
        if (parser) {
            xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET);
            QByteArray chunk;
            while (!walk.atFault && !(chunk = file.read(64 * 1024)).isEmpty())
                xmlParseChunk(parser.get(), chunk.constData(), int(chunk.size()), 0);
            if (!walk.atFault)
                xmlParseChunk(parser.get(), nullptr, 0, 1);
        }
    }
    xmlSchemaSAXUnplug(plug);
    return walk.atFault.value_or(QString()).trimmed();
}

}  // namespace

QString taxSchemaFaultPlace(const TaxSchemaFault& aFault)
{
    QString where = QStringLiteral("eilutė %1").arg(aFault.Line);
    if (!aFault.Element.isEmpty())
        where += QStringLiteral(", elementas %1").arg(aFault.Element);
    return where;
}

QByteArray taxFileSchema(const QString& aSchema)
{
    initTaxSchemaResources();
    QFile f(QStringLiteral(":/schemas/") + aSchema);
    if (!f.open(QIODevice::ReadOnly))
        throw ETaxFileError(QStringLiteral("Programoje nėra schemos %1.").arg(aSchema));
    return f.readAll();
}

std::optional<TaxSchemaFault> taxFileSchemaFault(const QString& aPath, const QString& aSchema)
{
    const QByteArray xsd = taxFileSchema(aSchema);
    xmlInitParser();
    const xmlExternalEntityLoader before = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(refuseExternal);
    struct Restore {
        xmlExternalEntityLoader loader;
        ~Restore() { xmlSetExternalEntityLoader(loader); }
    } restore{before};

    FaultCatch parseFault;
    std::unique_ptr<xmlSchemaParserCtxt, SchemaParser> parser(xmlSchemaNewMemParserCtxt(xsd.constData(), int(xsd.size())));
    if (!parser)
        throw ETaxFileError(QStringLiteral("Nepavyko perskaityti schemos %1.").arg(aSchema));
    xmlSchemaSetParserStructuredErrors(parser.get(), FaultCatch::handler, &parseFault);
    std::unique_ptr<xmlSchema, SchemaFree> schema(xmlSchemaParse(parser.get()));
    if (!schema)
        throw ETaxFileError(QStringLiteral("Nepavyko perskaityti schemos %1: %2")
                                .arg(aSchema, parseFault.first ? parseFault.first->Text : QString()));

    std::unique_ptr<xmlSchemaValidCtxt, ValidFree> valid(xmlSchemaNewValidCtxt(schema.get()));
    if (!valid)
        throw ETaxFileError(QStringLiteral("Nepavyko patikrinti rinkmenos %1.").arg(shownPath(aPath)));
    FaultCatch fault;
    xmlSchemaSetValidStructuredErrors(valid.get(), FaultCatch::handler, &fault);
    // Streams the file: a large file is never held whole in memory.
    const int rc = xmlSchemaValidateFile(valid.get(), QFile::encodeName(aPath).constData(), XML_PARSE_NONET);
    if (rc == 0)
        return std::nullopt;
    if (!fault.first)
        fault.first = TaxSchemaFault{0, QString(), QStringLiteral("rinkmenos nepavyko perskaityti (klaida %1)").arg(rc), {}};
    else
        fault.first->Document = documentOfFault(aPath, schema.get());
    return fault.first;
}

void writeCheckedTaxFile(const QString& aPath, const QString& aSchema, const std::function<void(QIODevice&)>& aWrite,
                         const std::function<void()>& aBeforeCommit)
{
    WholeFile file(aPath);
    const auto failed = [&](int aErrno) {
        return ETaxFileError(QStringLiteral("Nepavyko įrašyti rinkmenos %1: %2")
                                 .arg(shownPath(aPath), QString::fromLocal8Bit(std::strerror(aErrno ? aErrno : EIO))));
    };
    if (!file.open())
        throw failed(file.error());
    aWrite(file.device());
    errno = 0;
    if (!file.device().flush() || file.device().error() != QFileDevice::NoError)
        throw failed(errno);
    if (const std::optional<TaxSchemaFault> fault = taxFileSchemaFault(file.tempPath(), aSchema)) {
        const QString document =
            fault->Document.isEmpty() ? QString() : QStringLiteral("dokumentas „%1“: ").arg(fault->Document);
        throw ETaxFileError(QStringLiteral("Rinkmena %1 neatitinka schemos %2 (%3): %4%5")
                                .arg(shownPath(aPath), aSchema, taxSchemaFaultPlace(*fault), document, fault->Text));
    }
    if (aBeforeCommit)
        aBeforeCommit();
    if (!file.commit())
        throw failed(file.error());
}

}  // namespace vx
