/*
 * Turns payment orders into lines of three bank formats. Each order is first gathered into a
 * BankOrderFields, then a content function gives the raw text of a numbered field, and a further
 * step cuts, quotes, fills and converts it. The line builders check the amount and the separators
 * before joining the fields, and throw instead of giving a damaged line. writeOrders ties the
 * builders to the order walk and shares one customer cache and one date across the run. The public
 * Format functions give single fields through the same steps, but without those checks.
 */
#include "cashbank/BankFileFormats.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/DocStatus.h"
#include "data/KBL.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/SystemClock.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"

#include <array>

namespace vx {

namespace {

// Counts the enclosing quotation marks too, and equals the last width in both comma-separated
// tables, so the later cut cannot remove the closing mark.
constexpr int kDescriptionCap = 140;

// Widths of the comma-separated fields, by kind (index 0 unused).
constexpr std::array<int, kCsvFieldsB + 1> kCsvWidthB = {0, 10, 10, 15, 60, 9, 20, 14, 3, 15, 60, 9, 20, 3, 4, 140};
constexpr std::array<int, kCsvFieldsD + 1> kCsvWidthD = {0,  9,  10, 15, 60, 9,  11, 14, 3,  15, 60,
                                                         9,  11, 10, 10, 10, 10, 10, 10, 30, 140};
// The widths add up to kFixedBankLineLength, 421; a change to one of them must keep that sum or
// change the constant with it.
constexpr std::array<int, kFixedBankFields + 1> kFixedWidth = {0,  4,  3, 9,  35,  9, 35, 11, 60,
                                                               12, 6, 10, 6, 140, 3, 50, 28};
constexpr std::array<int, kTabBankFields + 1> kTabWidth = {0,  10, 8,  8,  1,  35,  200, 11, 11, 16, 35, 140, 11,
                                                           35, 200, 11, 11, 16, 35, 140, 11, 14, 3, 28, 255, 50};

QString itemText(TVexaBtrieve& aOrders, const mp_trans_header_record_type& aOrder, uint8_t aItem)
{
    QString text;
    Data2String(aOrders, &aOrder, aItem, text);
    return text;
}

// The code is filled in before the lookup, so a party missing from the customers still carries it.
// The tab-separated format writes that code in place of the name and register.
BankOrderParty readParty(TVexaBtrieve& aCustomers, const code_type& aCode)
{
    BankOrderParty p;
    p.Code = Code2String(aCode);
    if (aCode.isEmpty() || !findEqual(aCustomers, keys::CUST::Code, aCode.Chars, sizeof aCode.Chars))
        return p;
    const auto& c = rec<customer_record_type>(aCustomers);
    p.Found = true;
    p.Name = c.Name.text();
    p.Register = c._Register.text();
    p.Country = c.Location.Country.text();
    p.Address[0] = c.Location.Address[0].text();
    p.Address[1] = c.Location.Address[1].text();
    return p;
}

BankOrderParty partyOf(TVexaBtrieve& aCustomers, const code_type& aCode, BankOrderParties* aParties)
{
    if (!aParties)
        return readParty(aCustomers, aCode);
    // The key is the whole stored code field, at its full fixed length. A customer that was not
    // found is remembered as well, so a missing code is looked up once.
    const QByteArray key(aCode.Chars, sizeof aCode.Chars);
    auto found = aParties->find(key);
    if (found == aParties->end())
        found = aParties->emplace(key, readParty(aCustomers, aCode)).first;
    return found->second;
}

bool isDirectDebit(const BankOrderFields& f) { return f.Order.OrderType == motDIRECT_DEBIT; }

QString orderName(const BankOrderFields& f)
{
    return (isDirectDebit(f) ? QStringLiteral("Debeto pavedimas \"") : QStringLiteral("Mokėjimo nurodymas \"")) +
           f.Code + QLatin1Char('"');
}

// A payment of nothing or less is no payment: the bank would refuse the whole file.
void checkAmount(const BankOrderFields& f)
{
    // The test is on rounded cents, so a tiny positive amount that rounds to zero is refused as
    // well.
    if (centsHalfEven(f.Order.Payer.Amount) <= 0)
        throw EVexadorException(1133, orderName(f) + QStringLiteral(": suma turi būti didesnė už nulį."));
}

// A field the format writes as it stands must not hold its separators.
void checkField(const BankOrderFields& f, int aField, const QString& aText, QStringView aForbidden)
{
    // aForbidden differs by format, since a comma harms a comma-separated line but not a
    // tab-separated or fixed-width one. The message gives the order's code and the field's number,
    // so the user can find the text to correct.
    for (QChar c : aText)
        if (aForbidden.contains(c))
            throw EVexadorException(
                1133, orderName(f) + QStringLiteral(": ") + QString::number(aField) +
                          QStringLiteral("-ame lauke yra kablelis, kabutės, tabuliacija arba eilutės pabaiga, "
                                         "todėl banko failo stulpeliai pasislinktų."));
}

// ---- Comma-separated -----------------------------------------------------------------------

int csvFields(const BankOrderFields& f) { return isDirectDebit(f) ? kCsvFieldsD : kCsvFieldsB; }

// The cut of a field; 0 keeps the whole text.
int csvWidth(const BankOrderFields& f, int aField, int aVariant)
{
    // Direct debits have one table of widths whatever the variant; the variants below differ for
    // payment orders only.
    if (isDirectDebit(f))
        return kCsvWidthD[std::size_t(aField)];
    switch (aVariant) {
    case 1: return aField == 1 ? 10 : aField == 15 ? 152 : 0;
    case 4:
        switch (aField) {
        case 5: case 9: case 11: return 30;
        case 7: return 16;
        case 10: return 100;
        case 13: case 14: return 50;
        default: return 0;
        }
    default: return kCsvWidthB[std::size_t(aField)];
    }
}

// The two names and the description, which is the last field, are written in quotation marks.
// Their commas and doubled marks therefore cannot shift the columns, and csvLine leaves them out
// of the separator check.
bool csvQuoted(const BankOrderFields& f, int aField) { return aField == 4 || aField == 10 || aField == csvFields(f); }

// Fields 1 to 12 have the same layout for both kinds of order, except that field 1 keeps the full
// code for a direct debit. After them the two layouts part, and a field without content gives an
// empty text that still takes its place in the line.
QString csvContent(const BankOrderFields& f, int aField, int aVariant)
{
    const mp_trans_header_record_type& o = f.Order;
    const bool debit = isDirectDebit(f);
    switch (aField) {
    case 1: {
        if (debit)
            return f.Code;
        // A payment order's number keeps its digits alone: "MP-0012" gives "0012".
        QString digits;
        for (QChar c : f.Code)
            if (c >= u'0' && c <= u'9')
                digits += c;
        return digits;
    }
    case 2: return dottedDate(o.Date);
    case 3: return f.First().Register;
    case 4: return quotedWithin(f.First().Name, csvWidth(f, aField, aVariant));
    case 5: return o.Payer.BankCode.text();
    case 6: return o.Payer._Account.text();
    case 7: return amountText(o.Payer.Amount);
    case 8: return bankCurrency(o.Payer.Currency.text());
    case 9: return f.Second().Register;
    case 10: return quotedWithin(f.Second().Name, csvWidth(f, aField, aVariant));
    case 11: return o.Payee.BankCode.text();
    case 12: return o.Payee._Account.text();
    default: break;
    }
    // The last field is 15 or 20 by kind, so it is tested before the numbers that mean different
    // things in the two layouts.
    if (aField == csvFields(f))
        return quotedWithin(f.Description, kDescriptionCap);
    if (!debit) {
        // Variant 3 carries the payment code in field 13 and leaves 14 empty; the others write "0"
        // in 13 and the code in 14.
        if (aField == 13)
            return aVariant == 3 ? f.PaymentCode : QStringLiteral("0");
        if (aField == 14)
            return aVariant == 3 ? QString() : f.PaymentCode;
        return {};
    }
    switch (aField) {
    case 13: return aVariant == 3 ? f.PaymentCode : dottedDate(o.SentDate);
    case 17: return dottedDate(o.ContractDate);
    case 18: return f.Contract;
    default: return {};
    }
}

// The field's text after the cut, before variant 3's conversion.
QString csvText(const BankOrderFields& f, int aField, int aVariant)
{
    QString text = csvContent(f, aField, aVariant);
    // Quoted fields were already fitted to this width by quotedWithin, so the cut shortens only
    // unquoted ones. A width of 0 skips it.
    if (const int width = csvWidth(f, aField, aVariant); width > 0)
        text.truncate(width);
    // Added after the cut, so the zero does not push out a character of the code. An empty payment
    // code gives "0".
    if (aVariant == 1 && aField == 14 && !isDirectDebit(f))
        text.prepend(u'0');
    return text;
}

// Variant 3 goes through the bank's letter table and has each non-empty field in quotation marks.
// A field that already begins with a mark is not wrapped again, and an empty one stays empty.
QByteArray csvBytes(const QString& aText, int aVariant)
{
    if (aVariant != 3 || aText.isEmpty())
        return String2Ansi(aText);
    QByteArray bytes = bankTextBytes(aText);
    if (!bytes.startsWith('"'))
        bytes = '"' + bytes + '"';
    return bytes;
}

QByteArray csvLine(const BankOrderFields& f, int aVariant)
{
    checkAmount(f);
    QByteArray line;
    for (int n = 1; n <= csvFields(f); ++n) {
        const QString text = csvText(f, n, aVariant);
        // The check sees the text after its cut, so a separator in the part that is dropped does
        // not refuse the order.
        if (!csvQuoted(f, n))
            checkField(f, n, text, u",\"\t\r\n");
        if (n > 1)
            line += ',';
        line += csvBytes(text, aVariant);
    }
    return line;
}

// ---- Fixed-width ---------------------------------------------------------------------------

QString fixedContent(const BankOrderFields& f, int aField)
{
    const mp_trans_header_record_type& o = f.Order;
    switch (aField) {
    case 1: return QStringLiteral("MKU ");
    case 2: return QStringLiteral("1  ");
    case 3: return o.Payer.BankCode.text();
    case 4: return o.Payer._Account.text();
    case 5: return o.Payee.BankCode.text();
    case 6: return o.Payee._Account.text();
    // A payee without a register code gets this fixed filler instead of blanks.
    case 7: return f.Payee.Register.isEmpty() ? QStringLiteral("9999999") : f.Payee.Register;
    case 8: return f.Payee.Name;
    case 9: return amountCents(o.Payer.Amount);
    // A long code keeps its end: "PAY-2024-00123" gives "2024-00123".
    case 11: return f.Code.size() > 10 ? f.Code.right(10) : f.Code;
    case 12: return QString::number(o.Date).mid(2, 6);
    // The date without its century: 20240315 gives "240315".
    case 13: return f.Description;
    case 14: return bankCurrency(o.Payer.Currency.text());
    case 16: return f.PaymentCode;
    default: return {};
    }
}

QByteArray fixedLine(const BankOrderFields& f)
{
    checkAmount(f);
    QByteArray line;
    line.reserve(kFixedBankLineLength);
    for (int n = 1; n <= kFixedBankFields; ++n) {
        // Columns are found by position here, so commas, quotation marks and tabs do no harm; a
        // line end inside a field would break the line in two.
        checkField(f, n, fixedContent(f, n).left(kFixedWidth[std::size_t(n)]), u"\r\n");
        line += FormatFixedBankField(f, n);
    }
    return line;
}

// ---- Tab-separated -------------------------------------------------------------------------

QString tabContent(const BankOrderFields& f, int aField)
{
    const mp_trans_header_record_type& o = f.Order;
    // A party that is not among the customers is written by its code, both as the name and as the
    // register.
    auto nameOf = [](const BankOrderParty& p) { return p.Found ? p.Name : p.Code; };
    auto registerOf = [](const BankOrderParty& p) { return p.Found ? p.Register : p.Code; };
    switch (aField) {
    case 1: return f.Code;
    case 2: return QString::number(f.Today);
    case 3: return QString::number(o.Date);
    case 4: return QStringLiteral("1");
    case 5: return o.Payer._Account.text();
    case 6: return nameOf(f.First());
    case 7: return registerOf(f.First());
    case 13: return o.Payee._Account.text();
    case 14: return nameOf(f.Second());
    case 15: return registerOf(f.Second());
    case 17: return f.Second().Code;
    case 21: return amountCents(o.Payer.Amount);
    case 22: return bankCurrency(o.Payer.Currency.text());
    case 23: return f.PaymentCode;
    case 24: return f.Description;
    default: return {};
    }
}

// Shared by tabLine and FormatTabBankField, so a single field shows the same cut as the file.
QString tabText(const BankOrderFields& f, int aField)
{
    return tabContent(f, aField).left(kTabWidth[std::size_t(aField)]);
}

QByteArray tabLine(const BankOrderFields& f)
{
    checkAmount(f);
    QByteArray line;
    for (int n = 1; n <= kTabBankFields; ++n) {
        const QString text = tabText(f, n);
        checkField(f, n, text, u"\t\r\n");
        if (n > 1)
            line += '\t';
        line += String2Ansi(text);
    }
    return line;
}

// The writers' shared run: the orders aTakes accepts, a line each.
int writeOrders(const QString& aPath, const BankOrderRange& aRange, const BankOrderSource& aSource,
                const BankFileOptions& aOptions, char aKind, const std::function<QByteArray(const BankOrderFields&)>& aLine)
{
    if (!aSource.Orders || !aSource.Customers)
        throw AssertionFailure(QStringLiteral("ERROR in BankFileFormats: the export's files are not open"));
    TVexaBtrieve& orders = *aSource.Orders;
    TVexaBtrieve& customers = *aSource.Customers;
    // Taken once, so the lines of a run that passes midnight still carry the same date.
    const int32_t today = DateTime2IntDate(currentDate());
    BankOrderParties parties;
    return writeBankOrders(
        aPath, aRange, orders, [aKind](const mp_trans_header_record_type& o) { return o.OrderType == aKind; },
        [&](const mp_trans_header_record_type& o) {
            // The fields object refers to the order and lives only for this call; aLine must
            // return finished bytes and keep nothing of it.
            return aLine(BankOrderFields(orders, customers, o, today, &parties));
        },
        bankOrderWords(aKind), aOptions);
}

}  // namespace

// The description's CR LF pairs become two blanks here, before any cut or check, so an ordinary
// description of several lines is not refused for its line ends. Without aParties both customers
// are read from the file each time.
BankOrderFields::BankOrderFields(TVexaBtrieve& aOrders, TVexaBtrieve& aCustomers,
                                 const mp_trans_header_record_type& aOrder, int32_t aToday,
                                 BankOrderParties* aParties)
    : Order(aOrder), Code(itemText(aOrders, aOrder, vx::mpCode).trimmed()),
      Description(itemText(aOrders, aOrder, vx::mpDescription).replace(QStringLiteral("\r\n"), QStringLiteral("  "))),
      PaymentCode(itemText(aOrders, aOrder, vx::mpPaymentCode)), Contract(itemText(aOrders, aOrder, vx::mpContract)),
      Payer(partyOf(aCustomers, aOrder.Payer.Code, aParties)), Payee(partyOf(aCustomers, aOrder.Payee.Code, aParties)),
      Today(aToday)
{
}

const BankOrderParty& BankOrderFields::First() const { return isDirectDebit(*this) ? Payee : Payer; }
const BankOrderParty& BankOrderFields::Second() const { return isDirectDebit(*this) ? Payer : Payee; }

QString dottedDate(int32_t aDate)
{
    const QString digits = QString::number(aDate);
    return digits.left(4) + QLatin1Char('.') + digits.mid(4, 2) + QLatin1Char('.') + digits.mid(6, 2);
}

QString amountText(int64_t aAmount)
{
    const int64_t cents = centsHalfEven(aAmount);
    // The size is formed in unsigned arithmetic, so even the lowest 64-bit value can be negated.
    // The sign is written apart because -5 cents has 0 whole units, and "-0.05" would otherwise
    // lose its minus.
    const uint64_t units = cents < 0 ? uint64_t(0) - uint64_t(cents) : uint64_t(cents);
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(units / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(units % 100, 2, 10, QLatin1Char('0'));
}

QString amountCents(int64_t aAmount) { return QString::number(centsHalfEven(aAmount)); }

QString bankCurrency(const QString& aCurrency) { return aCurrency == u"LT" ? QStringLiteral("LTL") : aCurrency; }

QString quotedWithin(const QString& aText, int aWidth)
{
    QString inner = aText;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    // The two enclosing marks count towards the width. For ab"cd the doubled text is ab""cd: width
    // 6 leaves ab"" inside the marks, while width 5 cuts to ab", whose single mark is then
    // dropped, leaving ab.
    if (aWidth > 0 && inner.size() > aWidth - 2) {
        inner.truncate(std::max(aWidth - 2, 0));
        // An odd run of quotation marks at the end is half a doubled pair.
        qsizetype run = 0;
        while (run < inner.size() && inner[inner.size() - 1 - run] == u'"')
            ++run;
        if (run % 2 == 1)
            inner.chop(1);
    }
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QByteArray bankTextBytes(const QString& aText) { return String2Ansi(Kbl2BankText(String2Kbl(aText))); }

}  // namespace vx

using namespace vx;

QByteArray FormatCsvField(const BankOrderFields& aFields, int aField, int aVariant)
{
    // The upper bound depends on the order, 15 fields for a payment order and 20 for a direct
    // debit. A number outside the range gives empty bytes, not an error.
    if (aField < 1 || aField > csvFields(aFields))
        return {};
    return csvBytes(csvText(aFields, aField, aVariant), aVariant);
}

QByteArray FormatFixedBankField(const BankOrderFields& aFields, int aField)
{
    if (aField < 1 || aField > kFixedBankFields)
        return {};
    // A short field is filled with blanks on the right, amounts included: "1250" in field 9 is
    // followed by eight blanks.
    const int width = kFixedWidth[std::size_t(aField)];
    // Cut and filled as bytes: one byte per character, so every line keeps its 421.
    return bankTextBytes(fixedContent(aFields, aField)).left(width).leftJustified(width, ' ');
}

QByteArray FormatTabBankField(const BankOrderFields& aFields, int aField)
{
    if (aField < 1 || aField > kTabBankFields)
        return {};
    return String2Ansi(tabText(aFields, aField));
}

int WriteCsvOrders(int aVariant, const QString& aPath, const BankOrderRange& aRange, const BankOrderSource& aSource,
                   const BankFileOptions& aOptions)
{
    // An unknown variant is a programming error, caught before any order is read. Without this
    // test it would fall into the default layout unnoticed.
    if (aVariant != 0 && aVariant != 1 && aVariant != 3 && aVariant != 4)
        throw AssertionFailure(QStringLiteral("ERROR in BankFileFormats: no comma-separated variant ") +
                               QString::number(aVariant));
    return writeOrders(aPath, aRange, aSource, aOptions, aSource.Kind,
                       [aVariant](const BankOrderFields& f) { return csvLine(f, aVariant); });
}

int WriteFixedBankOrders(const QString& aPath, const BankOrderRange& aRange, const BankOrderSource& aSource,
                         const BankFileOptions& aOptions)
{
    return writeOrders(aPath, aRange, aSource, aOptions, motPAYMENT_ORDER, fixedLine);
}

int WriteTabBankOrders(const QString& aPath, const BankOrderRange& aRange, const BankOrderSource& aSource,
                       const BankFileOptions& aOptions)
{
    return writeOrders(aPath, aRange, aSource, aOptions, aSource.Kind, tabLine);
}
