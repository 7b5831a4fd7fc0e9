#include "taxreports/TaxFileCheck.h"

#include "platform/files/WholeFile.h"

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
        f.Text = QString::fromUtf8(aError->message).trimmed();
        // "Element '{namespace}Name': ..." names the element; the namespace says nothing here.
        static const QRegularExpression named(QStringLiteral("^Element '(?:\\{[^}]*\\})?([^']+)'"));
        const QRegularExpressionMatch m = named.match(f.Text);
        if (m.hasMatch())
            f.Element = m.captured(1);
        self->first = f;
    }
};

// Nothing from outside the schema: no network, no other files.
xmlParserInputPtr refuseExternal(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

QString shownPath(const QString& aPath) { return QDir::toNativeSeparators(aPath); }

}  // namespace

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
        fault.first = TaxSchemaFault{0, QString(), QStringLiteral("rinkmenos nepavyko perskaityti (klaida %1)").arg(rc)};
    return fault.first;
}

void writeCheckedTaxFile(const QString& aPath, const QString& aSchema, const std::function<void(QIODevice&)>& aWrite)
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
        QString where = QStringLiteral("eilutė %1").arg(fault->Line);
        if (!fault->Element.isEmpty())
            where += QStringLiteral(", elementas %1").arg(fault->Element);
        throw ETaxFileError(QStringLiteral("Rinkmena %1 neatitinka schemos %2 (%3): %4")
                                .arg(shownPath(aPath), aSchema, where, fault->Text));
    }
    if (!file.commit())
        throw failed(file.error());
}

}  // namespace vx
