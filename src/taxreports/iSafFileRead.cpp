/*
 * Reads i.SAF XML in one forward pass into an iSafFileContent. readISafStream keeps the names of
 * the open elements and gives each start and end tag, with its parent's name, to iSafReadState,
 * whose flags decide whether a text belongs to a partner, an invoice or a tax total. A finished
 * record joins the result at its closing tag. A fault throws EiSafFileError, so a caller gets the
 * whole content or none. The reader demands no element; checkISafSchema is a separate call on the
 * file's path.
 */
#include "taxreports/iSafFileRead.h"

#include "cashbank/StatementAmount.h"
#include "cashbank/StatementXml.h"
#include "cashbank/XmlStreamFault.h"
#include "taxreports/TaxFileCheck.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QXmlStreamReader>

#include <optional>

namespace {

// A fault of the file as a whole (its size, its opening) has no line to name.
[[noreturn]] void refuseISafFile(const QString& aName, qint64 aLine, const QString& aFault)
{
    const QString place = aLine > 0 ? QStringLiteral("%1 (eilutė %2)").arg(aName).arg(aLine) : aName;
    // Both texts go in with one arg call, so a "%2" inside the place is not taken for the fault's
    // placeholder.
    throw EiSafFileError(QStringLiteral("XML interpretatoriaus klaida:\r\n%1: %2").arg(place, aFault));
}
constexpr qint64 kWholeFile = 0;

// "123.45" or "-7" as money, read exactly from its digits; false for anything else.
bool isafMoney(const QString& aText, int64_t& aMoney)
{
    // Blank text counts as 0 and succeeds, so a caller that must tell a missing amount from a zero
    // one has to look at the text, as TaxableGiven does.
    QStringView t = QStringView(aText).trimmed();
    if (t.isEmpty())
        return aMoney = 0, true;
    // The sign is taken off before the digits are read and put back on the result: "-7" is read as
    // "7", then negated.
    const bool negative = t.startsWith(u'-');
    const std::optional<vx::statement::Decimal> d = vx::statement::readDecimal(negative ? t.mid(1) : t);
    if (!d)
        return false;
    aMoney = negative ? -d->money() : d->money();
    return true;
}

// Holds the record being filled of each kind and the flags that say which are open. It keeps a
// reference to the reader, so it must not outlive it.
struct iSafReadState {
    QString name;
    QXmlStreamReader& xml;
    iSafFileContent out;
    iSafReadParty party;
    iSafReadInvoice invoice;
    iSafReadTotal total;
    bool inParty = false, inInvoice = false, inTotal = false, sales = false, nil = false;

    // The texts that repeat from invoice to invoice (partners, codes, rates) kept once.
    QSet<QString> pool{};

    // Inside an invoice the refusal names it: a file written on one line has no other place.
    [[noreturn]] void refuse(const QString& aFault) const
    {
        // The number is known only after InvoiceNo has closed; a fault before that is placed by
        // its line alone.
        const bool named = inInvoice && !invoice.Number.isEmpty();
        refuseISafFile(name, xml.lineNumber(),
                       named ? QStringLiteral("sąskaita „%1“: %2").arg(invoice.Number, aFault) : aFault);
    }

    // Returns the pooled copy of an equal text, so the records share one buffer through QString's
    // implicit sharing: a buyer named in 1000 invoices is stored once.
    QString shared(const QString& aText)
    {
        if (aText.isEmpty())
            return {};
        const auto at = pool.constFind(aText);
        if (at != pool.constEnd())
            return *at;
        pool.insert(aText);
        return aText;
    }

    // Blank gives 0; otherwise year, month and day are packed into one number: 2024-03-15 becomes
    // (2024 * 100 + 3) * 100 + 15 = 20240315. An impossible day such as 2024-02-30 is refused.
    int32_t date(const QString& aText) const
    {
        if (aText.trimmed().isEmpty())
            return 0;
        const QDate d = QDate::fromString(aText.trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            refuse(QStringLiteral("data „%1“ neteisinga.").arg(aText));
        return (d.year() * 100 + d.month()) * 100 + d.day();
    }
    int64_t money(const QString& aText) const
    {
        int64_t m = 0;
        if (!isafMoney(aText, m))
            refuse(QStringLiteral("suma „%1“ neteisinga.").arg(aText));
        return m;
    }

    // Opens a record. The parent's name is tested so that a like-named element elsewhere in the
    // file starts nothing.
    void start(QStringView aName, QStringView aParent)
    {
        if ((aName == u"Customer" || aName == u"Supplier") && (aParent == u"Customers" || aParent == u"Suppliers")) {
            party = {};
            inParty = true;
        } else if (aName == u"Invoice" && (aParent == u"SalesInvoices" || aParent == u"PurchaseInvoices")) {
            // The reset is needed for every invoice: the last one was moved into the result, and a
            // field this one omits must not keep an old value.
            invoice = {};
            invoice.Line = xml.lineNumber();
            inInvoice = true;
            sales = aParent == u"SalesInvoices";
        } else if (aName == u"DocumentTotal" && inInvoice) {
            total = {};
            inTotal = true;
        }
        nil = xml.attributes().value(QStringLiteral("nil")) == QLatin1String("true");
    }

    // Files a closed element's text. The order matters: an open total takes everything first, then
    // come the file's own number, the partner lists, the partner fields and last the invoice's own
    // fields.
    void end(QStringView aName, QStringView aParent, const QString& aText)
    {
        if (inTotal) {
            if (aName == u"DocumentTotal") {
                invoice.Totals.push_back(total);
                inTotal = false;
            } else if (aName == u"TaxableValue") {
                total.Taxable = money(aText);
                // Tells an empty TaxableValue, which also reads as 0, from a written zero.
                total.TaxableGiven = !aText.isEmpty();
            } else if (aName == u"TaxCode") {
                total.Code = shared(aText);
            } else if (aName == u"TaxPercentage") {
                total.Percent = nil ? QString() : shared(aText);
            } else if (aName == u"Amount") {
                total.Amount = money(aText);
            } else if (aName == u"Description") {
                total.Description = shared(aText);
            }
            // Keeps the elements of a total from reaching the partner and invoice branches below.
            return;
        }
        // Partners have a RegistrationNumber too; the parent marks this one as the file's own.
        if (aName == u"RegistrationNumber" && aParent == u"FileDescription") {
            out.RegistrationNumber = aText;
            return;
        }
        if (inParty && !inInvoice && (aName == u"Customer" || aName == u"Supplier")) {
            (aName == u"Customer" ? out.Customers : out.Suppliers).push_back(party);
            inParty = false;
            return;
        }
        // Chooses the partner to fill: a Name under CustomerInfo in an invoice goes to that
        // invoice's Partner, a Name in the partner list to party. An invoice's other elements give
        // null and fall through to its own fields.
        iSafReadParty* p = inInvoice && (aParent == u"CustomerInfo" || aParent == u"SupplierInfo") ? &invoice.Partner
                           : inParty && !inInvoice                                                ? &party
                                                                                                  : nullptr;
        if (p) {
            if (aName == u"CustomerID" || aName == u"SupplierID")
                p->Id = shared(aText);
            else if (aName == u"VATRegistrationNumber")
                p->VatNumber = shared(aText);
            else if (aName == u"RegistrationNumber")
                p->RegNumber = shared(aText);
            else if (aName == u"Country")
                p->Country = shared(aText);
            else if (aName == u"Name")
                p->Name = shared(aText);
            else if (aName == u"BankAccount")
                p->BankAccount = shared(aText);
            return;
        }
        if (inInvoice) {
            if (aName == u"Invoice") {
                (sales ? out.Sales : out.Purchases).push_back(std::move(invoice));
                inInvoice = false;
            } else if (aName == u"InvoiceNo") {
                invoice.Number = aText;
            } else if (aName == u"InvoiceDate") {
                invoice.Date = date(aText);
            } else if (aName == u"InvoiceType") {
                invoice.Type = shared(aText);
            } else if (aName == u"RegistrationAccountDate") {
                invoice.RegistrationDate = date(aText);
            } else if (aName == u"InvoiceDueDate") {
                invoice.DueDate = date(aText);
            }
        }
    }
};

}  // namespace

qint64 iSafReadLimit()
{
    const QSettings settings(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador"));
    bool ok = false;
    const qint64 limit = settings.value(kiSafReadLimitSetting).toLongLong(&ok);
    // A missing, unreadable, zero or negative setting falls back to the default.
    return ok && limit > 0 ? limit : kiSafReadLimitDefault;
}

vx::statement::XmlFileRules taxFileXmlRules(const QString& aWords) { return {aWords, iSafReadLimit()}; }

namespace {

iSafFileContent readISafStream(QIODevice& aIn, const QString& aName, const iSafReadProgress& aProgress = {})
{
    // Often enough for a bar that moves and a stop that is felt at once, seldom enough to cost nothing.
    constexpr int kElementsPerReport = 4096;
    int elements = 0;
    QXmlStreamReader xml(&aIn);
    xml.setNamespaceProcessing(true);
    iSafReadState state{aName, xml, {}, {}, {}, {}};
    std::vector<QString> open;  // the local names from the document element down
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        // Tested for every token before it is used, so nothing of a refused token reaches the
        // state.
        if (const QString fault = vx::statement::untrustedXmlFault(xml); !fault.isEmpty())
            state.refuse(fault);
        switch (xml.tokenType()) {
        case QXmlStreamReader::StartElement:
            // Tested before the push, so the stack never grows beyond kMaxDepth names.
            if (open.size() >= size_t(vx::statement::kMaxDepth))
                state.refuse(QStringLiteral("elementai įdėti per giliai."));
            // Called before the element's own name is pushed, so the top of the stack is still its
            // parent.
            state.start(xml.name(), open.empty() ? QStringView() : QStringView(open.back()));
            // With 4096 elements per report, the callback runs at the 4096th start tag, the 8192nd
            // and so on.
            if (aProgress && ++elements % kElementsPerReport == 0)
                aProgress(aIn.pos(), aIn.size());
            open.push_back(xml.name().toString());
            text.clear();
            break;
        case QXmlStreamReader::Characters:
            // Appended, not assigned: the reader may deliver one element's text in several pieces.
            text += xml.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QString name = open.back();
            // Popped before end() is called, so the top of the stack is the parent again.
            open.pop_back();
            state.end(name, open.empty() ? QStringView() : QStringView(open.back()), text.trimmed());
            // Without this, a child's text would also be counted to the parent that closes after
            // it.
            text.clear();
            break;
        }
        default:
            break;
        }
    }
    // The loop ends on a malformed file as well as at a proper end; only this test tells them
    // apart.
    if (xml.hasError())
        state.refuse(vx::lithuanianStreamFault(xml));
    // A member of a local object is not moved by itself on return; without std::move the whole
    // content would be copied.
    return std::move(state.out);
}

}  // namespace

// Reads XML already in memory, with neither a size limit nor progress reports; aName serves only
// the fault messages.
iSafFileContent readISafBytes(const QByteArray& aXml, const QString& aName)
{
    QBuffer buffer;
    buffer.setData(aXml);
    buffer.open(QIODevice::ReadOnly);
    return readISafStream(buffer, aName);
}

iSafFileContent readISafFile(const QString& aPath, qint64 aLimit, const iSafReadProgress& aProgress)
{
    const QString name = QFileInfo(aPath).fileName();
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly))
        refuseISafFile(name, kWholeFile, vx::fileOpenFault(aPath));
    // Refused before anything is read into memory.
    if (const QString fault = vx::statement::oversizeFault(file.size(), aLimit); !fault.isEmpty())
        refuseISafFile(name, kWholeFile, fault);
    // Streamed from the file: the text is never held whole.
    iSafFileContent content = readISafStream(file, name, aProgress);
    // Reached only when the parse succeeded; a device error still discards what was read.
    if (file.error() != QFileDevice::NoError)
        refuseISafFile(name, kWholeFile, vx::fileReadFault());
    return content;
}

// Returns quietly when no fault is found and throws the same error type as the reader otherwise.
// The invoice is named only when the fault carries a Document, the line only when it is above 0.
void checkISafSchema(const QString& aPath, const vx::TaxCheckProgress& aProgress)
{
    if (const std::optional<vx::TaxSchemaFault> fault = vx::taxFileSchemaFault(aPath, vx::iSafSchema, aProgress)) {
        const QString invoice = fault->Document.isEmpty() ? QString()
                                                          : QStringLiteral("sąskaita „%1“: ").arg(fault->Document);
        refuseISafFile(QFileInfo(aPath).fileName(), fault->Line, invoice + fault->Text);
    }
}
