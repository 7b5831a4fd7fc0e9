#include "taxreports/TaxFileCheck.h"

#include "cashbank/XmlStreamFault.h"
#include "platform/files/WholeFile.h"
#include "taxreports/TaxCheckFeed.h"
#include "taxreports/XmlFaultWords.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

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

namespace {

// Nothing from outside the schema while a check lives: the loader is the process's own.
class NoExternalLoads {
public:
    NoExternalLoads() : before_(xmlGetExternalEntityLoader()) { xmlSetExternalEntityLoader(refuseExternal); }
    ~NoExternalLoads() { xmlSetExternalEntityLoader(before_); }
    NoExternalLoads(const NoExternalLoads&) = delete;
    NoExternalLoads& operator=(const NoExternalLoads&) = delete;

private:
    xmlExternalEntityLoader before_;
};

std::unique_ptr<xmlSchema, SchemaFree> compileSchema(const QString& aSchema)
{
    const QByteArray xsd = taxFileSchema(aSchema);
    FaultCatch parseFault;
    std::unique_ptr<xmlSchemaParserCtxt, SchemaParser> parser(xmlSchemaNewMemParserCtxt(xsd.constData(), int(xsd.size())));
    if (!parser)
        throw ETaxFileError(QStringLiteral("Nepavyko perskaityti schemos %1.").arg(aSchema));
    xmlSchemaSetParserStructuredErrors(parser.get(), FaultCatch::handler, &parseFault);
    std::unique_ptr<xmlSchema, SchemaFree> schema(xmlSchemaParse(parser.get()));
    if (!schema)
        throw ETaxFileError(QStringLiteral("Nepavyko perskaityti schemos %1: %2")
                                .arg(aSchema, parseFault.first ? parseFault.first->Text : QString()));
    return schema;
}

// Each schema compiled once for the process (the audit file's takes a while): a compiled schema
// is only read by the validations that use it. Called under NoExternalLoads.
xmlSchema* compiledSchema(const QString& aSchema)
{
    static std::mutex lock;
    static std::map<QString, std::unique_ptr<xmlSchema, SchemaFree>> compiled;
    const std::lock_guard<std::mutex> held(lock);
    auto& schema = compiled[aSchema];
    if (!schema)
        schema = compileSchema(aSchema);
    return schema.get();
}

// The check's reader: libxml2 calls it for the next bytes; what it raises is kept and the read
// fails, so that the exception passes on once libxml2 has returned.
struct CheckRead {
    std::function<int(char*, int)> Read;
    std::exception_ptr Raised;

    static int call(void* aSelf, char* aInto, int aSize)
    {
        auto* self = static_cast<CheckRead*>(aSelf);
        try {
            return self->Read(aInto, aSize);
        } catch (...) {
            self->Raised = std::current_exception();
            return -1;
        }
    }
    static int close(void*) { return 0; }
};

// The first fault of the bytes aRead gives (0 at their end, -1 for a failed read) under aSchema;
// what aRead raises passes through. Streams: a large file is never held whole in memory.
std::optional<TaxSchemaFault> validateRead(xmlSchema* aSchema, const std::function<int(char*, int)>& aRead,
                                           const QString& aPath)
{
    std::unique_ptr<xmlSchemaValidCtxt, ValidFree> valid(xmlSchemaNewValidCtxt(aSchema));
    if (!valid)
        throw ETaxFileError(QStringLiteral("Nepavyko patikrinti rinkmenos %1.").arg(shownPath(aPath)));
    FaultCatch fault;
    xmlSchemaSetValidStructuredErrors(valid.get(), FaultCatch::handler, &fault);
    CheckRead read{aRead, {}};
    // The parser under the validation tells of a file that is no well-formed XML through the
    // thread's handler, not the validation's.
    const xmlStructuredErrorFunc threadHandler = xmlStructuredError;
    void* const threadContext = xmlStructuredErrorContext;
    xmlSetStructuredErrorFunc(&fault, FaultCatch::handler);
    const auto restore = qScopeGuard([&] { xmlSetStructuredErrorFunc(threadContext, threadHandler); });
    // The validation takes the buffer over and frees it.
    xmlParserInputBufferPtr input =
        xmlParserInputBufferCreateIO(CheckRead::call, CheckRead::close, &read, XML_CHAR_ENCODING_NONE);
    if (!input)
        throw ETaxFileError(QStringLiteral("Nepavyko patikrinti rinkmenos %1.").arg(shownPath(aPath)));
    const int rc = xmlSchemaValidateStream(valid.get(), input, XML_CHAR_ENCODING_NONE, nullptr, nullptr);
    if (read.Raised)
        std::rethrow_exception(read.Raised);
    if (rc == 0)
        return std::nullopt;
    if (!fault.first)
        fault.first = TaxSchemaFault{0, QString(), fileReadFault(), {}};
    return fault.first;
}

// The check of a file being written, fed as the bytes are written. It goes on a thread of its
// own from the first full piece; a file that never filled one is checked on the calling thread
// at its end, so that a small file costs no handing over between threads.
class StreamedCheck {
public:
    StreamedCheck(const QString& aSchema, const QString& aPath) : path_(aPath)
    {
        xmlInitParser();
        schema_ = compiledSchema(aSchema);
    }
    ~StreamedCheck()
    {
        if (thread_.joinable()) {
            feed_.abort();
            thread_.join();
        }
    }
    StreamedCheck(const StreamedCheck&) = delete;
    StreamedCheck& operator=(const StreamedCheck&) = delete;

    xmlSchema* schema() const { return schema_; }

    // The next bytes of the file.
    void push(QByteArray aBytes)
    {
        if (!thread_.joinable())
            thread_ = std::thread([this] {
                check();
                const std::lock_guard<std::mutex> held(lock_);
                done_ = true;
                ended_.notify_all();
            });
        feed_.push(std::move(aBytes));
    }

    // The check's answer once it has read the bytes pushed and aRest, aWritten in all. aChecking
    // hears how far it got: first, then now and then until it ends; what it raises stops it.
    std::optional<TaxSchemaFault> finish(QByteArray aRest, qint64 aWritten, const TaxCheckProgress& aChecking)
    {
        const auto tell = [&] {
            if (aChecking)
                aChecking(feed_.taken(), aWritten);
        };
        tell();
        feed_.push(std::move(aRest));
        feed_.end();
        if (!thread_.joinable()) {
            check(tell);
        } else {
            for (;;) {
                {
                    std::unique_lock<std::mutex> held(lock_);
                    if (ended_.wait_for(held, std::chrono::milliseconds(20), [this] { return done_; }))
                        break;
                }
                tell();
            }
            thread_.join();
            // The reports above come while it reads; the last of them may be a piece short.
            if (!raised_ && !fault_)
                tell();
        }
        if (raised_)
            std::rethrow_exception(raised_);
        return fault_;
    }

private:
    // aAfterRead: called after each piece read, on the checking thread.
    void check(const std::function<void()>& aAfterRead = {})
    {
        try {
            fault_ = validateRead(
                schema_,
                [&](char* aInto, int aSize) {
                    const int got = feed_.read(aInto, aSize);
                    if (got > 0 && aAfterRead)
                        aAfterRead();
                    return got;
                },
                path_);
        } catch (...) {
            raised_ = std::current_exception();
        }
        // A check that ended early (at a fault) takes no more: the writer goes on unhindered.
        feed_.abort();
    }

    const QString path_;
    const NoExternalLoads noExternal_;
    xmlSchema* schema_ = nullptr;
    TaxCheckFeed feed_;
    std::mutex lock_;
    std::condition_variable ended_;
    bool done_ = false;
    std::optional<TaxSchemaFault> fault_;
    std::exception_ptr raised_;
    std::thread thread_;
};

ETaxFileError refusal(const QString& aPath, const QString& aSchema, const TaxSchemaFault& aFault)
{
    const QString document =
        aFault.Document.isEmpty() ? QString() : QStringLiteral("dokumentas „%1“: ").arg(aFault.Document);
    return ETaxFileError(QStringLiteral("Rinkmena %1 neatitinka schemos %2 (%3): %4%5")
                             .arg(shownPath(aPath), aSchema, taxSchemaFaultPlace(aFault), document, aFault.Text));
}

}  // namespace

std::optional<TaxSchemaFault> taxFileSchemaFault(const QString& aPath, const QString& aSchema,
                                                 const TaxCheckProgress& aProgress)
{
    xmlInitParser();
    const NoExternalLoads noExternal;
    xmlSchema* const schema = compiledSchema(aSchema);
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly))
        return TaxSchemaFault{0, QString(), fileOpenFault(aPath), {}};
    const qint64 size = file.size();
    std::optional<TaxSchemaFault> fault = validateRead(
        schema,
        [&](char* aInto, int aSize) {
            const qint64 got = file.read(aInto, aSize);
            if (got > 0 && aProgress)
                aProgress(file.pos(), size);
            return int(got);
        },
        aPath);
    if (fault)
        fault->Document = documentOfFault(aPath, schema);
    return fault;
}

void writeCheckedTaxFile(const QString& aPath, const QString& aSchema, const std::function<void(QIODevice&)>& aWrite,
                         const std::function<void()>& aBeforeCommit, const TaxCheckProgress& aChecking)
{
    WholeFile file(aPath);
    const auto failed = [&](int aErrno) {
        return ETaxFileError(QStringLiteral("Nepavyko įrašyti rinkmenos %1: %2")
                                 .arg(shownPath(aPath), QString::fromLocal8Bit(std::strerror(aErrno ? aErrno : EIO))));
    };
    if (!file.open())
        throw failed(file.error());
    // The check reads the bytes as they are written, beside the writer: the file is checked whole
    // and in its order, and a long file's check costs little time after its write.
    StreamedCheck check(aSchema, file.tempPath());
    TaxFeedingDevice feeding(file.device(), [&check](QByteArray aPiece) { check.push(std::move(aPiece)); });
    aWrite(feeding);
    errno = 0;
    if (!file.device().flush() || file.device().error() != QFileDevice::NoError)
        throw failed(errno);
    if (std::optional<TaxSchemaFault> fault = check.finish(feeding.takeRest(), file.device().size(), aChecking)) {
        fault->Document = documentOfFault(file.tempPath(), check.schema());
        throw refusal(aPath, aSchema, *fault);
    }
    if (aBeforeCommit)
        aBeforeCommit();
    if (!file.commit())
        throw failed(file.error());
}

}  // namespace vx
