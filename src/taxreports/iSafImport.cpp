#include "taxreports/iSafImport.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Gnrl_Utl.h"
#include "data/Dedu_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/SysUtils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "ledger/VatCodes.h"
#include "shell/ExceptionReport.h"
#include "taxreports/iSafValues.h"

#include <QLocale>

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace {

const QString kVnt = QStringLiteral("vnt.");

bool isafNoValue(const QString& aText)
{
    return aText.isEmpty() || aText == QLatin1String("ND") || aText == QLatin1String("n/d");
}

template <class Field>
QByteArray isafKeyOf(const QString& aText)
{
    Field f{};
    f.setText(aText);
    return QByteArray(f.Chars, sizeof f.Chars);
}

// The card of a code key or of a registration number; none when no card holds it.
std::optional<customer_record_type> isafCardBy(TVexaBtrieve& aCustomers, TKeyNumber aKey, const QByteArray& aBytes)
{
    if (aBytes.isEmpty() || aBytes.at(0) == '\0' || !vx::findEqual(aCustomers, aKey, aBytes))
        return std::nullopt;
    return vx::rec<customer_record_type>(aCustomers);
}

std::optional<customer_record_type> isafCardOfCode(TVexaBtrieve& aCustomers, const QString& aCode)
{
    return isafCardBy(aCustomers, keys::CUST::Code, isafKeyOf<code_type>(aCode));
}

std::optional<customer_record_type> isafCardOfRegister(TVexaBtrieve& aCustomers, const QString& aNumber)
{
    return isafCardBy(aCustomers, keys::CUST::Register, isafKeyOf<customer_register_code_type>(aNumber));
}

// The cards by the digits of their registration codes, so that a code stored "400 000 077"
// matches the file's "400000077": read once at the first number the exact key does not find;
// the cards the run makes join it. A card is read again by its code when found, so that one
// of an invoice that failed (and so was never stored) is not taken.
class iSafCardIndex {
public:
    explicit iSafCardIndex(TVexaBtrieve& aCustomers) : customers_(aCustomers) {}

    std::optional<customer_record_type> byRegister(const QString& aNumber)
    {
        if (std::optional<customer_record_type> c = isafCardOfRegister(customers_, aNumber))
            return c;
        const QString digits = RegistrationDigits(aNumber);
        if (digits.isEmpty())
            return std::nullopt;
        if (!read_)
            readAll();
        const auto at = codes_.find(digits);
        if (at == codes_.end())
            return std::nullopt;
        return isafCardBy(customers_, keys::CUST::Code, at->second);
    }
    void add(const customer_record_type& aCard)
    {
        const QString digits = RegistrationDigits(aCard._Register.text());
        if (read_ && !digits.isEmpty())
            codes_.emplace(digits, aCard.Code.raw());
    }

private:
    void readAll()
    {
        read_ = true;
        for (bool more = vx::findGreaterOrEqual(customers_, keys::CUST::Code, QByteArray(sizeof(code_type), '\0'));
             more; more = customers_.NextRecord()) {
            const auto& c = vx::rec<customer_record_type>(customers_);
            const QString digits = RegistrationDigits(c._Register.text());
            if (!digits.isEmpty())
                codes_.emplace(digits, c.Code.raw());
        }
    }

    TVexaBtrieve& customers_;
    bool read_ = false;
    std::map<QString, QByteArray> codes_;  // digits -> the first card's code
};

// The file's kinds: a credit invoice (of a partner of one summary invoice too) is the
// writer's returned document, a debit one its buyer's invoice; both are written negated.
bool isafReturnType(const QString& aType) { return aType == QLatin1String("KS") || aType == QLatin1String("VK"); }
bool isafBuyersType(const QString& aType) { return aType == QLatin1String("DS"); }
// One summary invoice or its credit: the partner's card is marked so, as the writer reads it.
bool isafSummaryType(const QString& aType) { return aType == QLatin1String("VS") || aType == QLatin1String("VK"); }

const char kSummaryPartner[] = "ADVNTR";

// A new partner card from what the file says of it; aCode is the key its code is cut from.
customer_record_type isafNewCard(const QByteArray& aCode, const iSafReadParty& aParty, const QString& aType)
{
    customer_record_type c{};
    if (isafSummaryType(aType))
        c.Proprty.setRaw(kSummaryPartner);
    c.Code.setRaw(aCode.left(int(sizeof c.Code.Chars)));
    c.Name.setText(aParty.Name);
    if (!isafNoValue(aParty.RegNumber))
        c._Register.setText(aParty.RegNumber);
    if (!isafNoValue(aParty.VatNumber))
        c.newVATRegisterCode.setText(aParty.VatNumber);
    c.Location.Country.setText(aParty.Country);
    return c;
}

void isafInsert(TVexaBtrieve& aFile, const void* aRecord, std::size_t aSize)
{
    std::memcpy(aFile.Data(), aRecord, aSize);
    aFile.InsertRecord();
}

// The invoice is named, and where the file has lines, its line.
[[noreturn]] void isafStop(const QString& aKind, const iSafReadInvoice& aInvoice, const QString& aFault)
{
    const QString line = aInvoice.Line > 0 ? QStringLiteral(" (eilutė %1)").arg(aInvoice.Line) : QString();
    throw EiSafImportError(aKind + QStringLiteral(" „") + aInvoice.Number + QStringLiteral("“") + line +
                           QStringLiteral(": ") + aFault);
}

// The lengths of the fields the file's texts are stored in.
constexpr qsizetype kStoredCodeLength = 10;
constexpr qsizetype kStoredNameLength = 53;
constexpr qsizetype kStoredRegisterLength = 11;
constexpr qsizetype kStoredVatNumberLength = 20;
constexpr qsizetype kStoredCountryLength = 13;
constexpr qsizetype kStoredAccountLength = 20;  // a longer account goes on in the second one

// A text of element aElement longer than its field holds ends the run naming both; aField,
// when given, names a field that is not the element's own.
void isafCheckLength(const QString& aKind, const iSafReadInvoice& aInvoice, QStringView aElement, const QString& aText,
                     qsizetype aLength, const QString& aField = {})
{
    if (aText.size() > aLength)
        isafStop(aKind, aInvoice,
                 QStringLiteral("elemento „%1“ tekstas ilgesnis nei %2 simbolių%3 (%4).")
                     .arg(aElement)
                     .arg(aLength)
                     .arg(aField.isEmpty() ? QString() : QStringLiteral(", kiek telpa ") + aField)
                     .arg(aText.size()));
}

// The rate text of a tax code's first formula line: after its first two characters, the
// first run of digits.
QString isafRateText(const QString& aLine)
{
    const QString rest = aLine.mid(2);
    qsizetype at = 0;
    while (at < rest.size() && !rest.at(at).isDigit())
        ++at;
    qsizetype end = at;
    while (end < rest.size() && rest.at(end).isDigit())
        ++end;
    return rest.mid(at, end - at);
}

struct iSafLineTax {
    code_type Code{};
    char Mode = 0;
    bool Chosen = false;
};

// The company's tax code of a DocumentTotal: by its VAT group and code, else by its rate
// among the codes of the national VAT groups; none for a group no tax code stands behind.
std::optional<iSafLineTax> isafLookUpTax(TVexaBtrieve& aCodes, const iSafReadTotal& aTotal, bool aZeroRateLookedUp)
{
    iSafLineTax tax;
    const auto take = [&tax](const deduction_record_type& d) {
        tax.Code = d.Code;
        tax.Mode = d.Mode;
        tax.Chosen = true;
    };
    if (!aTotal.Code.isEmpty()) {
        const QByteArray group = isafKeyOf<code_type>(aTotal.Code);
        std::optional<deduction_record_type> first;
        for (bool more = vx::findGreaterOrEqual(aCodes, keys::WDED::GroupCode, group); more;
             more = aCodes.NextRecord()) {
            const auto& d = vx::rec<deduction_record_type>(aCodes);
            if (QByteArray(d.GroupCode.Chars, sizeof d.GroupCode.Chars) != group)
                break;
            if (d.Code.raw() == d.GroupCode.raw()) {
                take(d);
                return tax;
            }
            if (!first)
                first = d;
        }
        if (!first)
            return std::nullopt;
        take(*first);
        return tax;
    }
    if (aTotal.Percent.isEmpty() || (!aZeroRateLookedUp && aTotal.Percent == QLatin1String("0.00")))
        return tax;
    const QString rate = aTotal.Percent.section(QLatin1Char('.'), 0, 0);
    for (bool more = vx::findGreaterOrEqual(aCodes, keys::WDED::GroupCode, QByteArray(sizeof(code_type), '\0')); more;
         more = aCodes.NextRecord()) {
        const auto& d = vx::rec<deduction_record_type>(aCodes);
        if (d.GroupCode.isEmpty() || vx::iSafVatCodeIndex(d.GroupCode.text()) == 0)
            continue;
        if (isafRateText(d.Formulas[0].text()) == rate) {
            take(d);
            break;
        }
    }
    return tax;
}

// The tax codes of a run's DocumentTotals, each classifier code or rate looked up once: the
// run writes no tax code, and a file's totals name a few of them over and over.
class iSafTaxCodes {
public:
    iSafTaxCodes(TVexaBtrieve& aCodes, bool aZeroRateLookedUp) : codes_(aCodes), zeroRateLookedUp_(aZeroRateLookedUp) {}

    bool zeroRateLookedUp() const { return zeroRateLookedUp_; }
    iSafLineTax of(const iSafReadTotal& aTotal, const QString& aKind, const iSafReadInvoice& aInvoice)
    {
        // A classifier code decides alone; the rate only without one.
        const std::pair<QString, QString> key{aTotal.Code, aTotal.Code.isEmpty() ? aTotal.Percent : QString()};
        auto at = known_.find(key);
        if (at == known_.end())
            at = known_.emplace(key, isafLookUpTax(codes_, aTotal, zeroRateLookedUp_)).first;
        // A line whose code no tax code stands behind could never be posted or reported.
        if (!at->second)
            isafStop(aKind, aInvoice,
                     QStringLiteral("PVM klasifikatoriaus kodas „%1“ nepriskirtas jokiam mokesčio kodui.").arg(aTotal.Code));
        return *at->second;
    }

private:
    TVexaBtrieve& codes_;
    bool zeroRateLookedUp_;
    std::map<std::pair<QString, QString>, std::optional<iSafLineTax>> known_;
};

// A number already stored: the user answers whether it is passed over, else the run ends.
void isafAskSkip(const QString& aKind, const QString& aNumber, const iSafImportHooks& aHooks)
{
    if (aHooks.SkipExisting
        && aHooks.SkipExisting(aKind + QLatin1Char(' ') + aNumber + QStringLiteral(" jau yra")
                               + QStringLiteral(" -> praleisti ir tęsti?")))
        return;
    throw EVexadorException(1094, aKind + QLatin1Char(' ') + aNumber, QString());
}

void isafAtomically(const iSafImportHooks& aHooks, const std::function<void()>& aWrites)
{
    if (aHooks.Atomically)
        aHooks.Atomically(aWrites);
    else
        aWrites();
}

// A total's taxable value is given, and of the invoice's sign: a returned or buyer's invoice
// is written negated, every other one as it is stored (aReceived: of the received side).
void isafCheckTaxable(const QString& aKind, const iSafReadInvoice& aInvoice, const iSafReadTotal& aTotal,
                      bool aReceived)
{
    if (!aTotal.TaxableGiven)
        isafStop(aKind, aInvoice, QStringLiteral("nenurodyta apmokestinamoji vertė (TaxableValue)."));
    const bool negated = isafReturnType(aInvoice.Type) || (aReceived && isafBuyersType(aInvoice.Type));
    if (!negated && aTotal.Taxable < 0)
        isafStop(aKind, aInvoice,
                 QStringLiteral("apmokestinamoji vertė (TaxableValue) %1 neigiama.").arg(FixedTaxAmount(aTotal.Taxable)));
    if (negated && aTotal.Taxable > 0)
        isafStop(aKind, aInvoice,
                 QStringLiteral("tipo „%1“ sąskaitos apmokestinamoji vertė (TaxableValue) %2 turi būti neigiama.")
                     .arg(aInvoice.Type, FixedTaxAmount(aTotal.Taxable)));
}

// The file as a whole before anything of it is written: it is the own company's, and each
// invoice has a date in the open years, taxable values of its sign and tax codes the company
// keeps.
void isafCheckFile(const iSafFileContent& aFile, const std::vector<iSafReadInvoice>& aInvoices,
                   const iSafImportFiles& aFiles, const QString& aOwnCode, const QString& aRole, const QString& aKind,
                   bool aReceived, iSafTaxCodes& aTaxes, const iSafImportHooks& aHooks)
{
    const std::optional<customer_record_type> own = isafCardOfCode(*aFiles.Customers, aOwnCode);
    if (!own)
        throw EVexadorException(1052, aRole + QStringLiteral(" \"") + aOwnCode, QString());
    const QString ownNumber = RegistrationDigits(own->_Register.text());
    const QString fileNumber = RegistrationDigits(aFile.RegistrationNumber);
    if (!ownNumber.isEmpty() && !fileNumber.isEmpty() && fileNumber != ownNumber)
        throw EiSafImportError(QStringLiteral("Rinkmena yra kitos įmonės (įmonės kodas %1), ne „%2“ (įmonės kodas %3).")
                                   .arg(aFile.RegistrationNumber, own->Name.text(), ownNumber));
    for (const iSafReadInvoice& inv : aInvoices) {
        if (inv.Number.isEmpty())
            continue;
        if (inv.Date == 0)
            isafStop(aKind, inv, QStringLiteral("nenurodyta sąskaitos data (InvoiceDate)."));
        if (PeriodOfDate(inv.Date) == 0)
            isafStop(aKind, inv, QStringLiteral("data %1 nepatenka į atvirus metus.").arg(IntDate2IsoStr(inv.Date)));
        for (const iSafReadTotal& t : inv.Totals)
            isafCheckTaxable(aKind, inv, t, aReceived);
        for (const iSafReadTotal& t : inv.Totals)
            if (!aTaxes.of(t, aKind, inv).Chosen && !t.Percent.isEmpty() &&
                (aTaxes.zeroRateLookedUp() || t.Percent != QLatin1String("0.00")) && aHooks.NoTaxCode)
                aHooks.NoTaxCode(aKind + u' ' + inv.Number + QStringLiteral(": ") +
                                 t.Percent.section(QLatin1Char('.'), 0, 0) + QStringLiteral(" %"));
    }
}

// ---- Issued invoices -------------------------------------------------------------------------

const QString kSale = QStringLiteral("Sąskaita");

// The text a new buyer's card takes its code from, which the code field holds whole.
void isafCheckCode(const iSafReadInvoice& aInvoice, QStringView aElement, const QString& aText)
{
    isafCheckLength(kSale, aInvoice, aElement, aText, kStoredCodeLength, QStringLiteral("kliento kode"));
}

// The key a buyer's card is sought by and a new one's code is cut from.
QByteArray isafBuyerKey(const iSafReadParty& aBuyer, bool aAnonymous)
{
    if (aAnonymous)
        return String2Kbl(AnonymousBuyerCode(aBuyer.Name));
    return String2Kbl(isafNoValue(aBuyer.RegNumber) ? aBuyer.Id : aBuyer.RegNumber);
}

// The card a buyer matches; none when a new one is to be made.
std::optional<customer_record_type> isafBuyerCard(TVexaBtrieve& aCustomers, iSafCardIndex& aIndex,
                                                  const iSafReadParty& aBuyer, bool aAnonymous)
{
    const bool registered = !isafNoValue(aBuyer.RegNumber);
    std::optional<customer_record_type> card;
    if (aAnonymous)
        card = isafCardOfCode(aCustomers, QString::fromLatin1(isafBuyerKey(aBuyer, true)));
    else if (!registered)
        card = isafCardOfCode(aCustomers, aBuyer.Id);
    if (!card && registered)
        card = aIndex.byRegister(aBuyer.RegNumber);
    return card;
}

// The buyer's card, found or made (inserted in the invoice's transaction).
code_type isafBuyer(TVexaBtrieve& aCustomers, iSafCardIndex& aIndex, const iSafReadInvoice& aInvoice, bool aAnonymous)
{
    const iSafReadParty& p = aInvoice.Partner;
    const bool registered = !isafNoValue(p.RegNumber);
    const QByteArray key = isafBuyerKey(p, aAnonymous);
    if (aAnonymous && p.Name.isEmpty())
        isafStop(kSale, aInvoice, QStringLiteral("anoniminis pirkėjas be elemento „Name“."));
    if (!aAnonymous && !registered) {
        if (p.Id.isEmpty())
            isafStop(kSale, aInvoice,
                     QStringLiteral("pirkėjas be elementų „RegistrationNumber“ ir „CustomerID“."));
        // A longer code would find or make the card of its first characters.
        isafCheckCode(aInvoice, u"CustomerID", p.Id);
    }
    const std::optional<customer_record_type> card = isafBuyerCard(aCustomers, aIndex, p, aAnonymous);
    // The card of the anonymous code (not one found by the registration code) is of this name only.
    if (card && aAnonymous && card->Code.raw() == key && card->Name.text() != p.Name)
        isafStop(kSale, aInvoice,
                 QStringLiteral("anoniminio pirkėjo kodas %1 jau yra „%2“, ne „%3“.")
                     .arg(QString::fromLatin1(key), card->Name.text(), p.Name));
    if (card)
        return card->Code;
    if (registered && !aAnonymous)
        isafCheckCode(aInvoice, u"RegistrationNumber", p.RegNumber);
    const customer_record_type made = isafNewCard(key, p, aInvoice.Type);
    try {
        isafInsert(aCustomers, &made, sizeof made);
    } catch (const vx::Error& e) {
        // The buyer's card is named: the invoice's number alone does not say which card failed.
        throw EiSafImportError(QLatin1Char('"') + made.Code.text() + QStringLiteral("\" ") + e.message());
    }
    aIndex.add(made);
    return made.Code;
}

void isafWriteSale(const iSafImportFiles& aFiles, iSafCardIndex& aIndex, iSafTaxCodes& aTaxes,
                   const iSafReadInvoice& aInvoice, const QString& aNumber, const QString& aOwnCode, bool aAnonymous)
{
    const bool returned = isafReturnType(aInvoice.Type);
    // A returned invoice's file amounts are negative; stored, they are positive with its status.
    const int64_t sign = returned ? -1 : 1;
    invoice_header_record_type h{};
    h.InvCode.setText(aNumber);
    h.Date = aInvoice.Date;
    h.Status = returned ? 'G' : 'P';
    h.Mode = h.Status;
    h.Customer.Code = String2Code(aOwnCode);
    h.Payee.Code = isafBuyer(*aFiles.Customers, aIndex, aInvoice, aAnonymous);
    h.Currency.setText(vx::homeCurrencyCode());
    h.InvType = 'P';
    std::vector<invoice_detail_record_type> lines;
    for (const iSafReadTotal& t : aInvoice.Totals) {
        invoice_detail_record_type l{};
        l.InvCode = h.InvCode;
        l.LineNo = uint16_t(lines.size());
        l.Item.Measure.setText(kVnt);
        l.Item.Units = 1;
        const int64_t taxable = sign * t.Taxable;
        l.UnitSale.Price = double(taxable) / 100.0;
        h.Amount += taxable;
        const iSafLineTax tax = aTaxes.of(t, kSale, aInvoice);
        l.UnitSale.Tax.Code = tax.Code;
        l.UnitSale.Tax.Mode = tax.Mode;
        if (tax.Chosen) {
            const int64_t vat = sign * t.Amount;
            l.UnitSale.Tax.Amnt = double(vat) / 100.0;
            h.Tax.Amnt += vat;
            if (tax.Mode != 'T')
                h.Amount += vat;
        }
        h.Tax.Code = tax.Code;
        h.Tax.Mode = tax.Mode;
        lines.push_back(l);
    }
    isafInsert(*aFiles.Headers, &h, sizeof h);
    for (const invoice_detail_record_type& l : lines)
        isafInsert(*aFiles.Lines, &l, sizeof l);
}

// ---- Received invoices -----------------------------------------------------------------------

const QString kPurchase = QStringLiteral("Įsigijimo sąskaita");

// The card a supplier matches; none when a new one is to be made.
std::optional<customer_record_type> isafSupplierCard(TVexaBtrieve& aCustomers, iSafCardIndex& aIndex,
                                                     const iSafReadParty& aSupplier)
{
    if (std::optional<customer_record_type> c = isafCardOfCode(aCustomers, aSupplier.Id))
        return c;
    if (!isafNoValue(aSupplier.RegNumber))
        return aIndex.byRegister(aSupplier.RegNumber);
    return std::nullopt;
}

customer_record_type isafSupplier(TVexaBtrieve& aCustomers, iSafCardIndex& aIndex, const iSafReadInvoice& aInvoice)
{
    const iSafReadParty& p = aInvoice.Partner;
    if (std::optional<customer_record_type> c = isafSupplierCard(aCustomers, aIndex, p))
        return *c;
    if (p.Id.isEmpty())
        isafStop(kPurchase, aInvoice, QStringLiteral("tiekėjas be elemento „SupplierID“."));
    customer_record_type made = isafNewCard(String2Code(p.Id).raw(), p, aInvoice.Type);
    made.BankAccount.setText(p.BankAccount.left(kStoredAccountLength));
    if (p.BankAccount.size() > kStoredAccountLength)
        made.SecondAccount.setText(p.BankAccount.mid(kStoredAccountLength));
    isafInsert(aCustomers, &made, sizeof made);
    aIndex.add(made);
    return made;
}

uint8_t isafDueDays(const iSafReadInvoice& aInvoice, const customer_record_type& aSupplier)
{
    int64_t days = 0;
    if (aInvoice.DueDate != 0) {
        const QDate from = IntDate2DateTime(aInvoice.Date);
        const QDate to = IntDate2DateTime(aInvoice.DueDate);
        days = from.isValid() ? std::max<int64_t>(0, from.daysTo(to)) : 0;
    } else {
        const QString terms = aSupplier.TermsCode.text().trimmed();
        bool ok = true;
        if (!terms.isEmpty())
            days = terms.toLongLong(&ok);
        if (!ok || days < 0)
            isafStop(kPurchase, aInvoice,
                     QStringLiteral("tiekėjo „%1“ mokėjimo sąlygos „%2“ nėra dienų skaičius.")
                         .arg(aSupplier.Code.text().trimmed(), terms));
    }
    // The field holds a byte: a longer term is kept as the longest it can hold.
    return uint8_t(std::min<int64_t>(days, 255));
}

void isafWritePurchase(const iSafImportFiles& aFiles, iSafCardIndex& aIndex, iSafTaxCodes& aTaxes,
                       const iSafReadInvoice& aInvoice, const QString& aNumber, const QString& aOwnCode)
{
    const bool returned = isafReturnType(aInvoice.Type);
    const bool buyers = isafBuyersType(aInvoice.Type);
    const int64_t sign = returned || buyers ? -1 : 1;
    const customer_record_type supplier = isafSupplier(*aFiles.Customers, aIndex, aInvoice);
    purchase_header_record_type h{};
    h.PrchCode.setText(aNumber);
    h.Date = aInvoice.Date;
    h.Status = returned ? 'N' : 'P';
    h.Mode = h.Status;
    h.From.Code = supplier.Code;
    h.From._Account = supplier.BankAccount;
    h.SoldTo.Code = String2Code(aOwnCode);
    h.Currency.setText(vx::homeCurrencyCode());
    h.DueDays = isafDueDays(aInvoice, supplier);
    bool taxInformation = false;
    std::vector<purchase_detail_record_type> lines;
    for (const iSafReadTotal& t : aInvoice.Totals) {
        purchase_detail_record_type l{};
        l.PrchCode = h.PrchCode;
        l.LineNo = uint16_t(lines.size());
        l.ItemName.setText(t.Description);
        l.ItemMeasure.setText(kVnt);
        l.Quantity = 1;
        const int64_t taxable = sign * t.Taxable;
        l.PrchPrice = double(taxable) / 100.0;
        l.UnitCost = l.PrchPrice;
        l.iSAF.TaxableAmnt = taxable;
        h.Amount += taxable;
        const iSafLineTax tax = aTaxes.of(t, kPurchase, aInvoice);
        l.iSAF.Tax.Code = tax.Code;
        l.iSAF.Tax.Mode = tax.Mode;
        if (tax.Chosen) {
            const int64_t vat = sign * t.Amount;
            l.iSAF.Tax.Amnt = vat;
            h.Tax.Amnt += vat;
            if (tax.Mode != 'T')
                h.Amount += vat;
        }
        taxInformation = taxInformation || !t.Code.isEmpty()
                         || (!t.Percent.isEmpty() && t.Percent != QLatin1String("0.00"));
        if (lines.empty()) {
            h.Tax.Code = tax.Code;
            h.Tax.Mode = tax.Mode;
        }
        lines.push_back(l);
    }
    h.InvType = buyers ? 'i' : taxInformation ? 'P' : 'n';
    isafInsert(*aFiles.Headers, &h, sizeof h);
    for (const purchase_detail_record_type& l : lines)
        isafInsert(*aFiles.Lines, &l, sizeof l);
}

}  // namespace

QString AnonymousBuyerCode(const QString& aName)
{
    const QString upper = QLocale().toUpper(aName);
    uint32_t h = 0;
    for (const QChar u : upper)
        h = ((h << 5) | (h >> 27)) ^ u.unicode();
    return QString::number(std::abs(int64_t(int32_t(h))));
}

namespace {

constexpr qsizetype kStoredNumberLength = 20;  // InvCode and PrchCode

// Every number of the side before anything is written: one the field cannot hold whole would
// be stored as another invoice's, and one missing would leave its invoice out unsaid.
void isafCheckNumbers(const std::vector<iSafReadInvoice>& aInvoices, const QString& aKind)
{
    for (std::size_t i = 0; i < aInvoices.size(); ++i) {
        const QString& number = aInvoices[i].Number;
        if (number.isEmpty())
            throw EiSafImportError(aKind + QStringLiteral(" eilės nr. %1 faile: elemento „InvoiceNo“ tekstas tuščias.")
                                               .arg(i + 1));
        if (number.size() > kStoredNumberLength) {
            iSafReadInvoice shown;
            shown.Number = number.left(kStoredNumberLength) + QStringLiteral("…");
            shown.Line = aInvoices[i].Line;
            isafCheckLength(aKind, shown, u"InvoiceNo", number, kStoredNumberLength);
        }
    }
}

// What the file says of each partner no card matches, which a new card is made of (and of
// received invoices, the supplier's code and the names of the lines) before anything is
// written: a text its field cannot hold whole is refused by its element's name. A partner a
// card matches stores nothing of its texts, so these may be as long as they are; nor do the
// later invoices of a partner, which find the card its first one makes (aPartnerKey: what the
// card is found by; none for a partner the run refuses), so each partner is looked at once.
void isafCheckLengths(const std::vector<iSafReadInvoice>& aInvoices, const QString& aKind, bool aReceived,
                      const std::function<bool(const iSafReadParty&)>& aCardMatches,
                      const std::function<QByteArray(const iSafReadParty&)>& aPartnerKey)
{
    std::set<QByteArray> seen;
    for (const iSafReadInvoice& inv : aInvoices) {
        const iSafReadParty& p = inv.Partner;
        const QByteArray key = aPartnerKey(p);
        if ((key.isEmpty() || seen.insert(key).second) && !aCardMatches(p)) {
            isafCheckLength(aKind, inv, u"Name", p.Name, kStoredNameLength);
            if (!isafNoValue(p.RegNumber))
                isafCheckLength(aKind, inv, u"RegistrationNumber", p.RegNumber, kStoredRegisterLength);
            if (!isafNoValue(p.VatNumber))
                isafCheckLength(aKind, inv, u"VATRegistrationNumber", p.VatNumber, kStoredVatNumberLength);
            isafCheckLength(aKind, inv, u"Country", p.Country, kStoredCountryLength);
            isafCheckLength(aKind, inv, u"BankAccount", p.BankAccount, 2 * kStoredAccountLength);
        }
        if (!aReceived)
            continue;
        isafCheckLength(aKind, inv, u"SupplierID", p.Id, kStoredCodeLength);
        for (const iSafReadTotal& t : inv.Totals)
            isafCheckLength(aKind, inv, u"Description", t.Description, kStoredNameLength);
    }
}

// Each invoice of a side in file order: one whose number is stored passed over or the run
// ended as the user answers, every other written whole. They are written in groups, each in
// one transaction of the hooks; a failure in an invoice undoes its group, whose invoices before
// it are written again, so that what stays is what one transaction per invoice would leave:
// the invoices before the failed one. The window answers between the groups only (Step, and
// the question for a stored number after its group's commit): no transaction is open then.
int isafImportEach(const std::vector<iSafReadInvoice>& aInvoices, TVexaBtrieve& aHeaders, TKeyNumber aNumberKey,
                   const QString& aKind, bool aReceived, const iSafImportHooks& aHooks,
                   const std::function<bool(const iSafReadParty&)>& aCardMatches,
                   const std::function<QByteArray(const iSafReadParty&)>& aPartnerKey,
                   const std::function<void(const iSafReadInvoice&, const QString&)>& aWrite)
{
    isafCheckNumbers(aInvoices, aKind);
    isafCheckLengths(aInvoices, aKind, aReceived, aCardMatches, aPartnerKey);
    const auto stored = [&](const iSafReadInvoice& aInvoice) {
        return vx::findEqual(aHeaders, aNumberKey, isafKeyOf<long_code_type>(aInvoice.Number));
    };
    int count = 0;
    std::size_t next = 0;
    while (next < aInvoices.size()) {
        if (stored(aInvoices[next])) {
            isafAskSkip(aKind, aInvoices[next].Number, aHooks);
            ++next;
            if (aHooks.Step)
                aHooks.Step(1);
            continue;
        }
        std::vector<const iSafReadInvoice*> group;  // written in the open transaction
        const iSafReadInvoice* writing = nullptr;   // the invoice under way, while it is
        const std::size_t first = next;
        try {
            isafAtomically(aHooks, [&] {
                for (; next < aInvoices.size() && group.size() < kISafImportGroup && !stored(aInvoices[next]); ++next) {
                    writing = &aInvoices[next];
                    aWrite(*writing, writing->Number);
                    group.push_back(std::exchange(writing, nullptr));
                }
            });
        } catch (...) {
            // Without a transaction of the hooks every write stands on its own: nothing was undone.
            // A failed commit loses its whole group; an invoice's own failure keeps those before
            // it. When writing them again fails too, both are told: the store then keeps only the
            // invoices of the groups before.
            if (aHooks.Atomically && writing && !group.empty()) {
                const std::exception_ptr fault = std::current_exception();
                try {
                    isafAtomically(aHooks, [&] {
                        for (const iSafReadInvoice* inv : group)
                            aWrite(*inv, inv->Number);
                    });
                } catch (...) {
                    throw vx::Error(QStringLiteral("%1 Prieš ją įkeltos sąskaitos nuo „%2“ iki „%3“ neišsaugotos, nes "
                                                   "jų nepavyko įrašyti iš naujo: %4")
                                        .arg(ReportedText(fault), group.front()->Number, group.back()->Number,
                                             ReportedText(std::current_exception())));
                }
                std::rethrow_exception(fault);
            }
            throw;
        }
        count += int(group.size());
        if (aHooks.Step)
            aHooks.Step(int(next - first));
    }
    return count;
}

}  // namespace

int importISafSales(const iSafFileContent& aFile, const iSafImportFiles& aFiles, const QString& aOwnCode,
                    bool aAnonymous, const iSafImportHooks& aHooks)
{
    iSafTaxCodes taxes(*aFiles.TaxCodes, true);
    isafCheckFile(aFile, aFile.Sales, aFiles, aOwnCode, QStringLiteral("Pardavėjas"), kSale, false, taxes, aHooks);
    iSafCardIndex cards(*aFiles.Customers);
    return isafImportEach(aFile.Sales, *aFiles.Headers, keys::INVC::InvCode, kSale, false, aHooks,
                          [&](const iSafReadParty& aBuyer) {
                              return isafBuyerCard(*aFiles.Customers, cards, aBuyer, aAnonymous).has_value();
                          },
                          [&](const iSafReadParty& aBuyer) { return isafBuyerKey(aBuyer, aAnonymous); },
                          [&](const iSafReadInvoice& aInvoice, const QString& aNumber) {
                              isafWriteSale(aFiles, cards, taxes, aInvoice, aNumber, aOwnCode, aAnonymous);
                          });
}

int importISafPurchases(const iSafFileContent& aFile, const iSafImportFiles& aFiles, const QString& aOwnCode,
                        const iSafImportHooks& aHooks)
{
    iSafTaxCodes taxes(*aFiles.TaxCodes, false);
    isafCheckFile(aFile, aFile.Purchases, aFiles, aOwnCode, QStringLiteral("Pirkėjas"), kPurchase, true, taxes, aHooks);
    iSafCardIndex cards(*aFiles.Customers);
    return isafImportEach(aFile.Purchases, *aFiles.Headers, keys::PCHD::PrchCode, kPurchase, true, aHooks,
                          [&](const iSafReadParty& aSupplier) {
                              return isafSupplierCard(*aFiles.Customers, cards, aSupplier).has_value();
                          },
                          [](const iSafReadParty& aSupplier) { return String2Code(aSupplier.Id).raw(); },
                          [&](const iSafReadInvoice& aInvoice, const QString& aNumber) {
                              isafWritePurchase(aFiles, cards, taxes, aInvoice, aNumber, aOwnCode);
                          });
}
