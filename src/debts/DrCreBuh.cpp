/*
 * Sends one debt to a web service as a SOAP call and turns the reply into a result or an
 * EDebtServiceError. The call builds the envelope, posts it under a reply size limit, and then
 * reads the body; failed and successful posts share one reply parser. A normal return from
 * inputDebitor() means that the service reported success, while a fault, an unreadable reply or a
 * refusal is thrown with a text for the user. The date functions convert between day-count dates
 * and Unix seconds and keep no state.
 */
#include "debts/DrCreBuh.h"

#include "shell/ServicePost.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

namespace {

// These are identifiers compared character by character, not addresses to fetch; a changed letter
// would make readReply() miss the envelope.
const QString kSoapEnvelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kSoapEncoding = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString kXsd = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

constexpr double kUnixEpochDay = 25569;  // 1970-01-01 counted from 1899-12-30
constexpr qint64 kMaxReplyBytes = 256 * 1024;

QString unreadableReply() { return QStringLiteral("eBuhalteris paslaugos atsakymas nesuprantamas."); }

}  // namespace

// Whole days and the day's fraction are converted together: 25570.5 is 1.5 days after the epoch
// and gives 129600. Dates before 1970 come out negative, and no time zone is applied.
int64_t DateTimeToUnixSeconds(double aDateTime)
{
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<int64_t>(std::nearbyint((aDateTime - kUnixEpochDay) * 86400));
}

// The cast comes before the division so that the part of a day survives: 43200 seconds give
// 25569.5.
double UnixSecondsToDateTime(int64_t aSeconds) { return static_cast<double>(aSeconds) / 86400 + kUnixEpochDay; }

namespace vx {

QString ammountText(double aAmmount)
{
    // Whole cents first, so the text is the exact decimal of the rounded amount.
    const double cents = std::nearbyint(aAmmount * 100);
    // The number is written with a dot whatever the user's locale. Halves go to the even cent in
    // the default rounding mode: 0.125 becomes "0.12" and 0.375 becomes "0.38".
    return QString::number(cents / 100, 'f', 2);
}

QByteArray inputDebitorEnvelope(const QString& aNamespace, const QString& aKey, const debitor_record_type& aDebitor,
                                const QString& aCurrencyCode)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(kSoapEnvelope, QStringLiteral("soap"));
    // The writer cannot see that the type attributes below use this prefix, because "xsd:string"
    // is plain text to it. The declaration therefore has to be made by hand. Declarations made
    // before the first element are written on that element.
    w.writeNamespace(kXsd, QStringLiteral("xsd"));
    w.writeNamespace(kXsi, QStringLiteral("xsi"));
    w.writeNamespace(aNamespace, QStringLiteral("ns1"));
    w.writeStartElement(kSoapEnvelope, QStringLiteral("Envelope"));
    w.writeAttribute(kSoapEnvelope, QStringLiteral("encodingStyle"), kSoapEncoding);
    w.writeStartElement(kSoapEnvelope, QStringLiteral("Body"));
    w.writeStartElement(aNamespace, QStringLiteral("inputDebitor"));
    // Writes one parameter as an element without a namespace, with its type as an attribute.
    // writeCharacters() escapes markup characters, so names and document numbers can be passed as
    // they are.
    const auto param = [&w](const char* aName, const char* aType, const QString& aValue) {
        w.writeStartElement(QLatin1String(aName));
        w.writeAttribute(kXsi, QStringLiteral("type"), QLatin1String(aType));
        w.writeCharacters(aValue);
        w.writeEndElement();
    };
    param("key", "xsd:string", aKey);
    param("recordId", "xsd:string", aDebitor.recordId);
    param("creditorCode", "xsd:string", aDebitor.creditorCode);
    param("debitorCode", "xsd:string", aDebitor.debitorCode);
    param("debitorName", "xsd:string", aDebitor.debitorName);
    param("ammount", "xsd:float", ammountText(aDebitor.ammount));
    param("documentNo", "xsd:string", aDebitor.documentNo);
    param("payTillTimestamp", "xsd:int", QString::number(aDebitor.payTillTimestamp));
    param("currencyCode", "xsd:string", aCurrencyCode);
    param("testMode", "xsd:boolean", QStringLiteral("false"));
    // Also closes the three elements still open: inputDebitor, Body and Envelope.
    w.writeEndDocument();
    return out;
}

namespace {

// What a reply envelope holds: a fault's text, or a result; Readable false for anything else.
struct ReplyRead {
    bool Readable = false;
    QString Fault;
    // Keeps its default values when the reply is a fault.
    DebitorResult Result;
};

// Walks the reply once, front to back. Result elements are matched by local name at any depth, so
// the name of the wrapper around them does not matter.
ReplyRead readReply(const QByteArray& aReply)
{
    QXmlStreamReader r(aReply);
    ReplyRead read;
    bool sawSuccess = false, sawEnvelope = false;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        // Entities a document declares for itself are never expanded.
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return {};
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = r.name();
        // The envelope must be the first element. A web page sent in place of a reply is given up
        // at its first tag.
        if (name == QLatin1String("Envelope") && r.namespaceUri() == kSoapEnvelope) {
            sawEnvelope = true;
        } else if (!sawEnvelope) {
            return {};
        } else if (name == QLatin1String("Fault") && r.namespaceUri() == kSoapEnvelope) {
            // Visits the direct children of the fault. Each one not wanted has to be skipped
            // whole, or the loop would step into its contents.
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("faultstring"))
                    read.Fault = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                else
                    r.skipCurrentElement();
            }
            // A fault without text has nothing to report and counts as unreadable.
            read.Readable = !r.hasError() && !read.Fault.isEmpty();
            return read;
        } else if (name == QLatin1String("success")) {
            const QString text = r.readElementText().trimmed();
            // Both spellings of an XML boolean are accepted; any other text makes the whole reply
            // unreadable instead of counting as a refusal.
            if (text == QLatin1String("true") || text == QLatin1String("1"))
                read.Result.Success = true;
            else if (text != QLatin1String("false") && text != QLatin1String("0"))
                return {};
            sawSuccess = true;
        } else if (name == QLatin1String("transactionId")) {
            // Text that is not a whole number gives 0 here and raises no error.
            read.Result.TransactionId = r.readElementText().trimmed().toLongLong();
        } else if (name == QLatin1String("message")) {
            // Messages are kept in reply order, and inputDebitor() reports the first.
            read.Result.Errors.append(r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
        }
    }
    // A reply cut off halfway leaves a parser error, and one without a success element gives no
    // verdict; neither is taken as an answer.
    read.Readable = !r.hasError() && sawSuccess;
    return read;
}

}  // namespace

// Throws for an unreadable reply or a fault. A refusal is returned with Success false, and the
// caller has to test it.
DebitorResult readInputDebitorReply(const QByteArray& aReply)
{
    const ReplyRead read = readReply(aReply);
    if (!read.Readable)
        throw EDebtServiceError(unreadableReply());
    if (!read.Fault.isEmpty())
        throw EDebtServiceError(read.Fault);
    return read.Result;
}

DebitorResult inputDebitor(const QUrl& aBaseUrl, const QString& aKey, const debitor_record_type& aDebitor,
                           const QString& aCurrencyCode, const ServicePostLimits& aLimits, ServicePostAbort* aAbort)
{
    // The address also serves as the namespace of the call and, with "#inputDebitor" added, as the
    // quoted SOAPAction value.
    const QString base = aBaseUrl.toString();
    ServicePostRequest request;
    request.Url = aBaseUrl;
    request.Body = inputDebitorEnvelope(base, aKey, aDebitor, aCurrencyCode);
    request.ContentType = QByteArrayLiteral("text/xml; charset=utf-8");
    request.Headers.append({QByteArrayLiteral("SOAPAction"), '"' + (base + QStringLiteral("#inputDebitor")).toUtf8() + '"'});
    request.FollowRedirects = false;
    const ServicePostTexts texts{QStringLiteral("Neteisingas eBuhalteris paslaugos adresas."),
                                 QStringLiteral("Skolos perdavimas nutrauktas."),
                                 QStringLiteral("eBuhalteris paslaugos atsakymas per ilgas."),
                                 QStringLiteral("eBuhalteris paslauga neatsakė laiku."),
                                 QStringLiteral("eBuhalteris paslauga neatsako.")};
    ServicePostLimits limits = aLimits;
    // A caller can lower the limit but not raise it: 1000 bytes stays 1000, while a megabyte
    // becomes 262144.
    limits.MaxBytes = std::min(limits.MaxBytes, kMaxReplyBytes);
    const ServicePostResult reply = postToService(request, texts, limits, aAbort);
    if (!reply.Ok) {
        // A SOAP fault comes with an error status; its text says more than the status.
        if (reply.Status != 0)
            if (const ReplyRead read = readReply(reply.Body); !read.Fault.isEmpty())
                throw EDebtServiceError(read.Fault);
        // The five texts above are already complete sentences for the user. Any other error text
        // is put behind a phrase saying that the connection failed.
        const bool ours = reply.Error == texts.BadUrl || reply.Error == texts.Aborted || reply.Error == texts.TooLong ||
                          reply.Error == texts.Late || reply.Error == texts.Silent;
        throw EDebtServiceError(ours ? reply.Error
                                     : QStringLiteral("Nepavyko susisiekti su eBuhalteris paslauga: ") + reply.Error);
    }
    DebitorResult result = readInputDebitorReply(reply.Body);
    // A post that went through can still carry a refusal. Its first message is shown, or a general
    // sentence when there is none or it is empty.
    if (!result.Success)
        throw EDebtServiceError(result.Errors.isEmpty() || result.Errors.first().isEmpty()
                                    ? QStringLiteral("Skolos perduoti nepavyko: paslauga klaidos nenurodė.")
                                    : result.Errors.first());
    return result;
}

}  // namespace vx
