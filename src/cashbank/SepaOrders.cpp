#include "cashbank/SepaOrders.h"

#include "cashbank/BankFileFormats.h"
#include "cashbank/MoneyDocEdits.h"
#include "data/DcmRound.h"
#include "data/DocStatus.h"
#include "data/Gnrl_Dat.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/SystemClock.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QXmlStreamWriter>
#include <atomic>
#include <cmath>

namespace vx {

namespace {

constexpr int kNameCap = 70;
constexpr int kAddressCap = 70;
constexpr int kIdCap = 35;
constexpr int kUstrdCap = 140;

QString paymentOrderName(const BankOrderFields& f) { return QStringLiteral("Mokėjimo nurodymas \"") + f.Code + u'"'; }

[[noreturn]] void refuse(const BankOrderFields& f, const QString& aWhy)
{
    throw EVexadorException(1133, paymentOrderName(f) + QStringLiteral(": ") + aWhy);
}

// Control characters have no place in an XML text; the stored texts may hold them.
QString xmlText(QString aText)
{
    for (QChar& c : aText)
        if (c.unicode() < 0x20 || c.isSurrogate() || c.unicode() >= 0xFFFE)
            c = u' ';
    return aText;
}

// How the stored amounts become euro: as they stand, or, in books kept in litas and shown in
// euro, through the display rate as the dialogs show them.
class EuroAmounts {
public:
    EuroAmounts()
    {
        const QString home = homeCurrencyCode().trimmed().toUpper();
        homeEuro_ = home == u"EUR";
        if (euroSignBooks()) {
            const double rate = MoneyDisplayRate != 0 ? MoneyDisplayRate : LtlPerEuro;
            rate10000_ = std::llround(rate * 10000);
        }
    }

    // The order's amount in euro cents; refuses another currency and no positive amount.
    int64_t cents(const BankOrderFields& f) const
    {
        const QString currency = f.Order.Payer.Currency.text().trimmed().toUpper();
        const bool euro = currency == u"EUR" || (currency.isEmpty() && (homeEuro_ || rate10000_ != 0)) ||
                          (currency == u"LT" && rate10000_ != 0);
        if (!euro)
            refuse(f, QStringLiteral("SEPA faile galimi tik mokėjimai eurais, o nurodyta valiuta \"") + currency +
                          QStringLiteral("\"."));
        const int64_t amount = f.Order.Payer.Amount;
        int64_t c = 0;
        if (amount > 0) {
            if (rate10000_ == 0) {
                c = centsHalfEven(amount);
            } else {
                // amount x 100 / rate, in integers: halves up, as the shown amounts round.
                const int64_t q = amount / rate10000_, r = amount % rate10000_;
                const int64_t rest = r * 100;
                c = q * 100 + rest / rate10000_ + (2 * (rest % rate10000_) >= rate10000_ ? 1 : 0);
            }
        }
        if (c <= 0)
            refuse(f, QStringLiteral("suma turi būti didesnė už nulį."));
        return c;
    }

private:
    bool homeEuro_ = false;
    int64_t rate10000_ = 0;  // litas per euro x 10000 in books shown in euro, else 0
};

// Cents as they are: a sum of orders near the record's limit has no money image.
QString centsText(int64_t aCents)
{
    return QString::number(aCents / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(aCents % 100, 2, 10, QLatin1Char('0'));
}

// The header's control sum has at most 18 digits: 16 of whole euro and the cents.
constexpr int64_t kCtrlSumCents = 1'000'000'000'000'000'000;

// Adds an order's cents to the sum of the file; refuses a sum the control sum cannot hold
// (checked at each order, the sum never overflows).
void addToSum(int64_t& aSum, int64_t aCents)
{
    aSum += aCents;
    if (aSum >= kCtrlSumCents)
        throw EVexadorException(1133, QStringLiteral("SEPA faile mokėjimo nurodymų suma per didelė: "
                                                     "kontrolinėje sumoje telpa ne daugiau kaip 16 skaitmenų eurų."));
}

QString checkedIban(const BankOrderFields& f, const QString& aAccount, const QString& aWhose)
{
    const QString iban = normalIban(aAccount);
    if (iban.isEmpty())
        refuse(f, QStringLiteral("nenurodyta ") + aWhose + QStringLiteral(" sąskaita."));
    if (!validIban(iban))
        refuse(f, aWhose + QStringLiteral(" sąskaita \"") + aAccount.trimmed() +
                      QStringLiteral("\" nėra teisingas IBAN numeris."));
    return iban;
}

QDate orderDate(const BankOrderFields& f)
{
    const int32_t d = f.Order.Date;
    const QDate date(d / 10000, d / 100 % 100, d % 100);
    if (!date.isValid())
        refuse(f, QStringLiteral("neteisinga data."));
    return date;
}

// Everything a payment order needs to be written, checked once in the first pass.
struct CheckedOrder {
    int64_t Cents = 0;
    QString PayerIban, PayeeIban;
    QDate Date;
};

CheckedOrder checkOrder(const BankOrderFields& f, const EuroAmounts& aEuro)
{
    CheckedOrder c;
    c.Cents = aEuro.cents(f);
    c.PayerIban = checkedIban(f, f.Order.Payer._Account.text(), QStringLiteral("mokėtojo"));
    c.PayeeIban = checkedIban(f, f.Order.Payee._Account.text(), QStringLiteral("gavėjo"));
    c.Date = orderDate(f);
    return c;
}

class SepaWriter {
public:
    explicit SepaWriter(BankFile& aFile) : file_(aFile), xml_(&aFile.Device()) { xml_.setAutoFormatting(true); }

    void begin(const QDateTime& aNow, int aOrders, int64_t aCents, const BankOrderParty& aInitiator)
    {
        xml_.writeStartDocument(QStringLiteral("1.0"));
        xml_.writeDefaultNamespace(kPainNamespace);
        xml_.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
        xml_.writeStartElement(kPainNamespace, QStringLiteral("Document"));
        xml_.writeAttribute(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                            QStringLiteral("schemaLocation"), kPainNamespace + QStringLiteral(" pain.001.001.03.xsd"));
        start("CstmrCdtTrfInitn");
        start("GrpHdr");
        text("MsgId", sepaMessageId(aNow));
        text("CreDtTm", aNow.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
        text("NbOfTxs", QString::number(aOrders));
        text("CtrlSum", centsText(aCents));
        party("InitgPty", aInitiator);
        end();  // GrpHdr
        check(0);
    }

    void order(int n, const BankOrderFields& f, const CheckedOrder& c)
    {
        const QString amount = centsText(c.Cents);
        start("PmtInf");
        text("PmtInfId", sepaPaymentId(n));
        text("PmtMtd", QStringLiteral("TRF"));
        text("BtchBookg", QStringLiteral("false"));
        text("NbOfTxs", QStringLiteral("1"));
        text("CtrlSum", amount);
        start("PmtTpInf");
        start("SvcLvl");
        text("Cd", QStringLiteral("SEPA"));
        end();
        end();
        text("ReqdExctnDt", c.Date.toString(QStringLiteral("yyyy-MM-dd")));
        party("Dbtr", f.Payer);
        account("DbtrAcct", c.PayerIban);
        start("DbtrAgt");
        xml_.writeEmptyElement(kPainNamespace, QStringLiteral("FinInstnId"));
        end();
        start("CdtTrfTxInf");
        start("PmtId");
        // An order without a code still needs an end-to-end reference.
        const QString code = xmlText(f.Code).left(kIdCap);
        text("EndToEndId", code.isEmpty() ? QStringLiteral("NOTPROVIDED") : code);
        end();
        start("Amt");
        xml_.writeStartElement(kPainNamespace, QStringLiteral("InstdAmt"));
        xml_.writeAttribute(QStringLiteral("Ccy"), QStringLiteral("EUR"));
        xml_.writeCharacters(amount);
        end();
        end();
        party("Cdtr", f.Payee);
        account("CdtrAcct", c.PayeeIban);
        remittance(f);
        end();  // CdtTrfTxInf
        end();  // PmtInf
        check(n);
    }

    void finish(int aLast)
    {
        xml_.writeEndDocument();
        check(aLast);
    }

private:
    void start(const char* aName) { xml_.writeStartElement(kPainNamespace, QLatin1String(aName)); }
    void end() { xml_.writeEndElement(); }
    void text(const char* aName, const QString& aText) { xml_.writeTextElement(kPainNamespace, QLatin1String(aName), aText); }
    // A failed write of the device shows here; aItem is the order being written (0 the header).
    void check(int aItem)
    {
        if (xml_.hasError())
            file_.FailWrite(aItem);
    }

    void party(const char* aBlock, const BankOrderParty& p)
    {
        start(aBlock);
        const QString name = xmlText(p.Found && !p.Name.trimmed().isEmpty() ? p.Name : p.Code).trimmed().left(kNameCap);
        if (!name.isEmpty())
            text("Nm", name);
        start("PstlAdr");
        text("Ctry", p.Found ? sepaCountry(p.Country) : QStringLiteral("LT"));
        if (p.Found)
            for (const QString& line : p.Address) {
                if (line.isEmpty())
                    continue;
                // A line of blanks would be an empty element, which the schema refuses.
                const QString written = xmlText(line).trimmed().left(kAddressCap);
                text("AdrLine", written.isEmpty() ? QStringLiteral(".") : written);
            }
        end();
        const QString id = p.Found ? RegisterDigits(p.Register) : QString();
        if (!id.isEmpty()) {
            start("Id");
            start("OrgId");
            start("Othr");
            text("Id", id);
            start("SchmeNm");
            text("Cd", QStringLiteral("COID"));
            end();
            end();
            end();
            end();
        }
        end();
    }

    void account(const char* aBlock, const QString& aIban)
    {
        start(aBlock);
        start("Id");
        text("IBAN", aIban);
        end();
        end();
    }

    void remittance(const BankOrderFields& f)
    {
        const QString code = xmlText(f.PaymentCode).trimmed().left(kIdCap);
        if (!code.isEmpty()) {
            start("RmtInf");
            start("Strd");
            start("CdtrRefInf");
            start("Tp");
            start("CdOrPrtry");
            text("Cd", QStringLiteral("SCOR"));
            end();
            end();
            text("Ref", code);
            end();
            end();
            end();
            return;
        }
        // No reference and no text: the schema has no empty remittance.
        const QString description = xmlText(f.Description).trimmed().left(kUstrdCap);
        if (description.isEmpty())
            return;
        start("RmtInf");
        text("Ustrd", description);
        end();
    }

    BankFile& file_;
    QXmlStreamWriter xml_;
};

}  // namespace

QString RegisterDigits(const QString& aRegister)
{
    QString digits;
    for (QChar c : aRegister.left(35))
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

QString sepaCountry(const QString& aCountry)
{
    const QString country = aCountry.trimmed().toUpper();
    if (country.size() == 2 && country[0] >= u'A' && country[0] <= u'Z' && country[1] >= u'A' && country[1] <= u'Z')
        return country;
    return QStringLiteral("LT");
}

QString sepaPaymentId(int n) { return QStringLiteral("PMT") + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); }

QString sepaMessageId(const QDateTime& aNow)
{
    // The process and a run counter keep files of one second apart: "MSG" 14 + 1 + 5 + 1 + 10.
    static std::atomic<unsigned> runs{0};
    return QStringLiteral("MSG") + aNow.toString(QStringLiteral("yyyyMMddHHmmss")) + u'-' +
           QString::number(QCoreApplication::applicationPid() % 100000) + u'-' + QString::number(++runs);
}

SepaFileResult WriteSepaFile(const QString& aPath, const BankOrderRange& aRange, const BankOrderSource& aSource,
                             const BankFileOptions& aOptions)
{
    TVexaBtrieve& orders = *aSource.Orders;
    TVexaBtrieve& customers = *aSource.Customers;
    const EuroAmounts euro;
    BankOrderParties parties;
    SepaFileResult result;
    result.Path = withExtension(aPath, QStringLiteral(".XML"));

    // Every order is checked before the file is opened: a refusal leaves nothing behind.
    walkBankOrders(orders, aRange, {}, [&](const mp_trans_header_record_type& aOrder) {
        if (aOrder.OrderType != motPAYMENT_ORDER)
            return;
        const BankOrderFields f(orders, customers, aOrder, 0, &parties);
        addToSum(result.Cents, checkOrder(f, euro).Cents);
        ++result.Orders;
    });
    if (result.Orders == 0)
        throw EVexadorException(1097, bankOrderWords(motPAYMENT_ORDER));

    BankFile file(result.Path, aOptions.Open);
    SepaWriter writer(file);
    const QDateTime now = currentDateTime();
    int n = 0;
    int64_t cents = 0;
    bool started = false;
    walkBankOrders(orders, aRange, aOptions.Hooks, [&](const mp_trans_header_record_type& aOrder) {
        const BankOrderFields f(orders, customers, aOrder, 0, &parties);
        if (!started) {
            // The record the walk starts on, of whatever kind, names the initiating party.
            writer.begin(now, result.Orders, result.Cents, f.Payer);
            started = true;
        }
        if (aOrder.OrderType != motPAYMENT_ORDER)
            return;
        const CheckedOrder checked = checkOrder(f, euro);
        addToSum(cents, checked.Cents);
        writer.order(++n, f, checked);
    });
    // Another user's change between the passes would make the header lie about the file.
    if (!started || n != result.Orders || cents != result.Cents)
        throw EVexadorException(1133, QStringLiteral("Mokėjimo nurodymai pasikeitė, kol buvo rašomas SEPA failas: "
                                                     "pakartokite perkėlimą."));
    writer.finish(n);
    file.Commit();
    return result;
}

}  // namespace vx
