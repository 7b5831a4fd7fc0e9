// The header and line values of the invoice template, placeholder by placeholder.
#include "sales/Inv_FormPrint.h"

#include "data/AmountWords.h"
#include "data/Bank_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/DocStatus.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/InvLines.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/Msg_Dat.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/TaxMode.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/Wage_Utl.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"
#include "ledger/TaxCodes.h"
#include "sales/Inv_Form.h"
#include "sales/Inv_FormText.h"
#include "stock/CardLines.h"

#include <cmath>
#include <cstring>

namespace vx {

namespace {

// Answers the invoice template's placeholder numbers for one print run. StartRun comes first: it
// walks the lines once, keeps their sums in members and loads the seller, buyer and transporter
// blocks that the header values read later. HeaderValue and LineValue then clear the form's tmpStr
// and tmpNumber and offer the number to a chain of switches, where the first one that returns true
// has dealt with it. Sums of line prices are in cents as doubles, while the stored invoice amounts
// are integers x 10000, so the two are converted before they meet. The factory is registered while
// statics are initialised.
const bool registered = (setInvoiceTemplateValues(makeInvoicePrintValues), true);

constexpr int kBadNumber = 106;      // "Neteisingas skaičius XXXXXXXX."
constexpr int kNoRateOnDate = 1107;  // "Valiutos YYYYYYYY kursas nenustatytas šiai datai: XXXXXXXX."

// The four codes lie back to back in AddCodes, so code k starts (k - 1) code lengths in: k = 3
// skips two. The range of k is not checked here.
code_type addCode(const invoice_header_record_type& aInv, int k)  // k 1..4
{
    code_type c{};
    std::memcpy(c.Chars, aInv.AddCodes + (k - 1) * sizeof c.Chars, sizeof c.Chars);
    return c;
}

// aBank may be null for a party whose invoice holds no bank code, as for the transporter.
InvoicePartyBlock partyBlock(TInvcPrtForm& aForm, const code_type& aCode, const code_type* aBank)
{
    return ReadPrintParty(aForm.Btr(dbCUST), aForm.Btr(dbBANK), aCode, aBank);
}

// Currency codes are compared in this form, so a stored code with blanks or in lower case still
// matches the literals used below.
QString trimmedUpper(const QString& aText) { return LtUpperCase(aText).trimmed(); }
QString homeCode() { return trimmedUpper(homeCurrencyCode()); }
QString invoiceCurrency(const invoice_header_record_type& aInv) { return trimmedUpper(aInv.Currency.text()); }

// aAmount is money (x 10000); a total kept in cents has to go through CentsFloat2Money first.
QString invoiceWords(const invoice_header_record_type& aInv, std::int64_t aAmount)
{
    QString unit, cent;
    GetCurrencyWords(aInv.Currency.text(), Currencies, unit, cent);
    return PrintWordsLt(unit, cent, aAmount);
}

QString homeWords(std::int64_t aAmount)
{
    QString unit, cent;
    GetCurrencyWords(homeCurrencyCode(), Currencies, unit, cent);
    return PrintWordsLt(unit, cent, aAmount);
}

// Words of aCode when its unit word names it, else the given nouns.
QString changeoverWords(const QString& aCode, const QString& aUnit, const QString& aCent, std::int64_t aAmount)
{
    QString unit, cent;
    GetCurrencyWords(aCode, Currencies, unit, cent);
    // aCode must be upper-case, since only the unit word is upper-cased for the test. When the
    // word doesn't contain the code, both nouns are replaced together, so unit and cent can't come
    // from different sources.
    if (!LtUpperCase(unit).contains(aCode))
        unit = aUnit, cent = aCent;
    return PrintWordsLt(unit, cent, aAmount);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, so a negated amount rounds to the same
// digits.
double rounded(double aValue) { return std::round(aValue); }

// Reads the message whose code is the invoice's additional code k; no such message gives nullopt,
// which callers print as an empty cell.
std::optional<message_record_type> note(TInvcPrtForm& aForm, int k)
{
    message_record_type m{};
    if (ReadByCode(aForm.Btr(dbMSG), keys::MSG::Code, addCode(aForm.CurInvc(), k), m))
        return m;
    return std::nullopt;
}

// Leaves tmpNumber as the caller reset it, so the cell is written as text.
void setText(TInvcPrtForm& aForm, const QString& aText) { aForm.tmpStr = aText; }
void setNumber(TInvcPrtForm& aForm, const QString& aText, double aNumber)
{
    aForm.tmpStr = aText;
    aForm.tmpNumber = aNumber;
}
void setWrapped(TInvcPrtForm& aForm, const QString& aText)
{
    aForm.tmpStr = aText;
    aForm.WriteWrappedCell();
}
// For 0 the text is empty but tmpNumber is still set to 0.
void setMoney(TInvcPrtForm& aForm, std::int64_t aAmount) { setNumber(aForm, Money2PrintStr(aAmount), Money2Float(aAmount)); }
// Takes cents, unlike setMoney. The text and the number are given the same count of decimals.
void setAmount(TInvcPrtForm& aForm, std::uint8_t aDecimals, double aCents)
{
    setNumber(aForm, Float2PrintStr(aDecimals, aCents), RoundFloatMoney(aDecimals, aCents));
}
void setPrice(TInvcPrtForm& aForm, double aCents)
{
    setNumber(aForm, Price2PrintStr(aCents), RoundFloatMoney(SalePriceDecimals, aCents));
}
// For 0 both tmpStr and tmpNumber stay cleared, so the cell is left blank; setPrice alone would
// still hand over the number 0.
void setNonZeroPrice(TInvcPrtForm& aForm, double aCents)
{
    if (aCents != 0)
        setPrice(aForm, aCents);
}

double quantity(const invoice_detail_record_type& l) { return Fixed2Float(l.Item.Decimal, l.Item.Units); }

}  // namespace

std::unique_ptr<InvoiceTemplateValues> makeInvoicePrintValues() { return std::make_unique<InvoicePrintValues>(); }

void InvoicePrintValues::StartRun(TInvcPrtForm& aForm)
{
    // An object can serve several runs, so the sums start again from 0. The cached card goes too:
    // it is matched by the line's address, which a line of another run could share.
    S = D = VT = W = B = Q = CostTotal = SaleTotal = 0;
    cardOf_ = nullptr;
    card_.reset();
    TVexaBtrieve* cards = aForm.Btr(dbPDHD);
    for (int32_t i = 0; i < aForm.lnList.Count(); ++i) {
        const invoice_detail_record_type& l = aForm.lnList.Line(i);
        const double q = quantity(l);
        // Quantity and cost are added before the test for an empty line, so Q and CostTotal cover
        // lines that the sale totals leave out.
        Q += q;
        CostTotal += q * l.Prch.UnitCost;
        if (IsEmptyInvoiceLine(l))
            continue;
        // Each line is rounded before it is added, so S is the sum of rounded line values. Prices
        // are in cents, hence the - 2: with SalePriceDecimals 2 the line is rounded to whole
        // cents. D and VT add up unrounded.
        S += RoundMoney(SalePriceDecimals - 2, MoneyRoundingMode, q * l.UnitSale.Price);
        D += q * l.UnitSale.DiscAmnt;
        // VT gathers only VAT that is contained in the prices, which makes it a part of S - D; VAT
        // added on top of a price is left out.
        if (taxIncluded(l.UnitSale.Tax.Mode))
            VT += q * l.UnitSale.Tax.Amnt;
        // The card is read from the file object right after findCard has found it, so no other
        // lookup in that file may come between. Without the file or the card, the line adds
        // nothing to W, B and SaleTotal.
        if (cards && findCard(*cards, l.Item.CtrlAcct, l.Item.ProdCode, l.Item.Store)) {
            const auto& c = rec<product_header_record_type>(*cards);
            W += q * c.Weight;
            B += q * c.Customs.WeightBrutto;
            if (c.UnitSalePrice != 0)
                SaleTotal += q * c.UnitSalePrice;
        }
    }
    const invoice_header_record_type& h = aForm.CurInvc();
    // The invoice's Customer side fills the Seller block and its Payee side the Buyer block. The
    // transporter comes from additional code 1.
    Seller = partyBlock(aForm, h.Customer.Code, &h.Customer.BankCode);
    Buyer = partyBlock(aForm, h.Payee.Code, &h.Payee.BankCode);
    Transporter = partyBlock(aForm, addCode(h, 1), nullptr);
}

// The reset comes first because a number that no switch knows must leave an empty cell, not the
// value of the cell before. Number 33 is apart since it may add rows and write their cells itself.
void InvoicePrintValues::HeaderValue(TInvcPrtForm& aForm, int n)
{
    aForm.tmpStr.clear();
    aForm.tmpNumber.reset();
    if (n == 33)
        vatRows(aForm);
    else if (!headerText(aForm, n) && !headerAmount(aForm, n))
        headerWords(aForm, n);
}

// Returns false for a number it doesn't handle, which passes it on to headerAmount. Most cases
// only fill t for the setText at the end; those that write a wrapped cell return at once, so that
// tmpStr isn't overwritten with the empty t.
bool InvoicePrintValues::headerText(TInvcPrtForm& aForm, int n)
{
    const invoice_header_record_type& h = aForm.CurInvc();
    TVexaBtrieve* invc = aForm.Btr(dbINVC);
    const auto invItem = [&](uint8_t aItem) { return invc ? RecordItemText(*invc, &h, aItem) : QString(); };
    // Field 0 is the name, 1 the register code, 2 to 4 the address lines, 5 the phone and 6 the
    // fax. The cases below subtract an offset to get there: seller number 8 gives field 3, the
    // second address line, and buyer number 16 gives field 2, the first.
    const auto party = [&](const InvoicePartyBlock& p, int aField) -> QString {
        switch (aField) {
        case 0: return p.Name;
        case 1: return p.Register;
        case 2: case 3: case 4: return p.Address[aField - 2];
        case 5: return p.Phone;
        case 6: return p.Fax;
        default: return p.VatCode;
        }
    };
    const auto noteText = [&](int k) {
        QString t;
        if (const auto m = note(aForm, k))
            for (const auto& line : m->Description)
                t += line.text() + u' ';
        setWrapped(aForm, t.trimmed());
    };
    QString t;
    switch (n) {
    case 1: t = KeepLeadingZero(h.InvCode.text().trimmed()); break;
    case 2: case 49: t = IntDate2LongStr4(h.Date); break;
    case 3: t = IntDate2Str4(h.Date); break;
    case 4:
        // A status letter that isn't in the table leaves the text empty.
        for (const InvoiceLetter& s : InvoiceStatuses)
            if (s.Letter == h.Status)
                t = LtUpperCase(RemoveTildes(QString::fromUtf8(s.Caption)));
        break;
    case 5: case 6: case 7: case 8: case 9: case 10: case 11: t = party(Seller, n - 5); break;
    case 12: t = invItem(10); break;
    case 13: t = Seller.BankName; break;
    case 14: t = invItem(9); break;
    case 15: t = Buyer.Name; break;
    case 16: case 17: case 18: case 19: case 20: t = party(Buyer, n - 14); break;
    case 21: t = invItem(7); break;
    case 22: t = Buyer.BankName; break;
    case 23: t = invItem(6); break;
    case 37: t = PayInText(h.DueDays); break;
    case 38: t = managerName(gnrl::ManagerAt); break;
    case 39: t = managerName(gnrl::ChiefAccountantAt); break;
    case 41: t = ExtraPayment2String(h.DiscTaken); break;
    // The date moves by the number of days in the second argument, here the payment term; 118 and
    // 137 use 1 for the following day.
    case 42: t = IntDate2LocaleStr(IncIntDate(h.Date, h.DueDays, 0, 0)); break;
    case 44: t = Code2String(h.Payee.Code); break;
    case 50: t = Buyer.Register; break;
    case 55: t = NowHHMM(); break;
    case 63: t = Code2String(addCode(h, 1)); break;
    case 64: t = Transporter.Register; break;
    case 65: t = Transporter.Name; break;
    case 66: case 67: case 68: case 69: case 70: t = party(Transporter, n - 64); break;
    // The odd numbers print codes 2 to 4 and the even ones the texts of the same codes: 73 gives
    // (73 - 71) / 2 + 2 = 3, and 74 gives 3 as well.
    case 71: case 73: case 75: t = Code2String(addCode(h, (n - 71) / 2 + 2)); break;
    case 72: case 74: case 76: noteText((n - 72) / 2 + 2); return true;
    case 80: case 81: aForm.FirstLineAcquisition(n, t); break;
    case 88: t = IntDate2LongStr4(h.Date); break;
    case 89: t = IntDate2Str4(h.Date); break;
    // Works from the bank on the invoice's Customer side; if its record isn't found, all five stay
    // empty. 90, 91 and 93 need that record alone, while 92 and 94 need the correspondent bank's
    // own record. So the test of hasCorresp has to stay after the branch for 93.
    case 90: case 91: case 92: case 93: case 94: {
        bank_record_type bank{}, corresp{};
        if (!ReadByCode(aForm.Btr(dbBANK), keys::BANK::Code, h.Customer.BankCode, bank))
            break;
        const bool hasCorresp = ReadByCode(aForm.Btr(dbBANK), keys::BANK::Code, bank.CorrespBank, corresp);
        t = n == 90   ? Code2String(bank.SWIFT)
            : n == 91 ? bank._CorrespAccount.text()
            : n == 93 ? Code2String(bank.CorrespBank)
            : !hasCorresp ? QString()
            : n == 92 ? corresp.Name.text()
                      : Code2String(corresp.SWIFT);
        break;
    }
    // Price2PrintStr takes hundredths of a unit, so the weight is multiplied by 100 to come out
    // unchanged: 12.5 goes in as 1250. A weight of 0 prints as empty.
    case 96: t = Price2PrintStr(100 * W); break;
    case 111: t = Seller.Found ? Seller.Card.SecondAccount.text() : QString(); break;
    case 118: t = IntDate2EnglishStr(IncIntDate(h.Date, 1, 0, 0)); break;
    case 120: case 121: case 122: case 123: case 124: case 140: case 141: case 142: case 145: case 148: case 149:
    case 150: break;
    case 126: t = Seller.VatCode; break;
    case 127: t = Buyer.VatCode; break;
    case 128: t = QStringLiteral("@COPY"); break;
    case 129: t = managerName(gnrl::InvoiceIssuerAt); break;
    case 130: case 131: {
        // For "ABC0012" the series is "ABC" and the number "0012", with a no-break space put in
        // front because it begins with 0.
        QString serial, no;
        SplitInvoiceNumber(h.InvCode.text(), serial, no);
        t = n == 130 ? serial : no;
        break;
    }
    case 136: t = IntDate2Str4(TodayIntDate()); break;
    case 137: t = IntDate2Str4(IncIntDate(TodayIntDate(), 1, 0, 0)); break;
    case 138: case 139: {
        // The bare delivery code stays as the text when no customer has it. Once the customer is
        // found, 138 replaces it with the name and 139 with three address fields joined by blanks.
        t = Code2String(h.ediSoftDeliveryCode);
        customer_record_type c{};
        TVexaBtrieve* cust = aForm.Btr(dbCUST);
        if (ReadByCode(cust, keys::CUST::Code, h.ediSoftDeliveryCode, c)) {
            if (n == 138) {
                t = RecordItemText(*cust, &c, vx::custName);
            } else {
                t.clear();
                for (int i = 0; i < 3; ++i)
                    t += RecordItemText(*cust, &c, uint8_t(vx::custAddress + i)) + u' ';
                t = t.trimmed();
            }
        }
        break;
    }
    case 143: case 144: t = Buyer.Found ? Buyer.Card.Address22[n - 143].text() : QString(); break;
    case 146: case 147: t = Seller.Found ? Seller.Card.Address22[n - 146].text() : QString(); break;
    // MoneyToCurrency is given cents here because CurrencyPrintStr expects cents; S already is in
    // cents, the stored amounts below are converted first.
    case 152: t = CurrencyPrintStr(aForm.model.MoneyToCurrency(S)); break;
    case 155: t = CurrencyPrintStr(aForm.model.MoneyToCurrency(Money2CentsFloat(h.DiscAmnt))); break;
    case 156: t = CurrencyPrintStr(aForm.model.MoneyToCurrency(Money2CentsFloat(h.Amount - h.Tax.Amnt))); break;
    case 115: t = CurrencyPrintStr(aForm.model.MoneyToCurrency(Money2CentsFloat(h.Amount))); break;
    case 158: t = Price2PrintStr(100 * B); break;
    case 161: t = CurrencyPrintStr(aForm.model.MoneyToCurrency(Money2CentsFloat(h.Tax.Amnt))); break;
    case 169: t = homeCode() == EuroSign ? QStringLiteral("EUR") : h.Currency.text(); break;
    // Each number prints one line of the note with additional code 2, 171 being the first; number
    // 72 prints the same note as a whole.
    case 171: case 172: case 173: {
        const auto m = note(aForm, 2);
        setWrapped(aForm, m ? m->Description[n - 171].text().trimmed() : QString());
        return true;
    }
    case 174: t = h.ediSoftOrderNo.text(); break;
    default: return false;
    }
    setText(aForm, t);
    return true;
}

// A returned invoice turns the sign of the tax, the total and the total without VAT (34, 35, 43,
// 165); the other amounts keep the sign they have.
bool InvoicePrintValues::headerAmount(TInvcPrtForm& aForm, int n)
{
    const invoice_header_record_type& h = aForm.CurInvc();
    const bool returned = h.Status == invsRETURNED;
    const auto signedMoney = [returned](std::int64_t x) { return returned ? -x : x; };
    // The lines' value after discount, in cents. It is 0 for an invoice without value or with a
    // full discount, so each division by it below is guarded.
    const double d = S - D;
    switch (n) {
    case 32: setAmount(aForm, 2, S); break;
    case 34: setMoney(aForm, signedMoney(h.Tax.Amnt)); break;
    case 35: setMoney(aForm, signedMoney(h.Amount)); break;
    case 40: setMoney(aForm, h.DiscAmnt); break;
    case 43: setMoney(aForm, signedMoney(h.Amount - h.Tax.Amnt)); break;
    case 45: setMoney(aForm, h.AmountPayed); break;
    case 46: setMoney(aForm, h.Amount - h.AmountPayed); break;
    // VT belongs to the discounted value, so it is scaled up by S / d before it is taken from S.
    // With S 12100, D 1210 and VT 1890, d is 10890, the scaled VAT is 2100 and the result 10000.
    case 53: setAmount(aForm, 2, d != 0 ? S - VT * S / d : S); break;
    case 56: {
        // Takes the discount's own share of VAT out of it: with d 10890 and VT 1890, a discount of
        // 1210 becomes 1210 * 9000 / 10890 = 1000.
        const double c = Money2CentsFloat(h.DiscAmnt);
        setAmount(aForm, 2, d != 0 ? c * (d - VT) / d : c);
        break;
    }
    case 57: case 102:
        // A total quantity of 0 leaves the cell blank. 102 is the same quantity with a minus,
        // which must go into both the text and the number. The factor 100 undoes the cents that
        // Price2PrintStr expects.
        if (Q != 0) {
            const QString text = Price2PrintStr(100 * Q);
            const double number = RoundFloatMoney(SalePriceDecimals, 100 * Q);
            if (n == 57)
                setNumber(aForm, text, number);
            else
                setNumber(aForm, u'-' + text, -number);
        }
        break;
    case 61: setAmount(aForm, PurchasePriceDecimals, CostTotal); break;
    case 103: setMoney(aForm, exchangeTotal(aForm)); break;
    case 106: setAmount(aForm, SalePriceDecimals, SaleTotal); break;
    case 125: setMoney(aForm, payeeDebt(aForm)); break;
    // The same as value 53 less the discount D: in the example there, 10890 - 2100 = 8790.
    case 160: setAmount(aForm, 2, d != 0 ? d - VT * S / d : d); break;
    case 162: {
        // What the invoice amount holds beyond value 53, the lines' value without VAT.
        const double a = Money2CentsFloat(h.Amount);
        setAmount(aForm, 2, d != 0 ? a - (S - VT * S / d) : a - S);
        break;
    }
    case 165: setMoney(aForm, signedMoney(std::int64_t(rounded(double(h.Amount - h.Tax.Amnt) / LtlPerEuro)))); break;
    // The total in the other currency of the litas and euro pair. An invoice currency other than
    // blank or "LT" is multiplied by the rate; otherwise a home currency other than the euro is
    // divided by it. The amount is brought to whole cents before it is converted. Value 167 spells
    // this amount and takes the same branches, so change them together.
    case 166: {
        const QString c = invoiceCurrency(h);
        const double total = RoundMoney(-2, 1, double(h.Amount));
        if (!c.isEmpty() && c != u"LT") {
            setMoney(aForm, std::int64_t(rounded(total * LtlPerEuro)));
        } else if (homeCode() != EuroSign) {
            setMoney(aForm, std::int64_t(rounded(total / LtlPerEuro)));
        } else {
            // The display rate is held at 0 while this object lives, so setMoney has to stay
            // inside its block.
            MoneyDisplayRateScope plain(0);
            setMoney(aForm, h.Amount);
        }
        break;
    }
    default: return false;
    }
    return true;
}

bool InvoicePrintValues::headerWords(TInvcPrtForm& aForm, int n)
{
    const invoice_header_record_type& h = aForm.CurInvc();
    QString t;
    switch (n) {
    case 36:
        // With the euro as home currency the nouns are fixed, whatever the invoice currency says,
        // and the amount is brought to whole cents before it is spelled.
        if (homeCode() == EuroSign)
            t = PrintWordsLt(QStringLiteral("euras"), QStringLiteral("centas"),
                             std::int64_t(RoundMoney(-2, 1, double(h.Amount))));
        else
            t = invoiceWords(h, h.Amount);
        break;
    case 47: t = invoiceWords(h, h.Amount - h.AmountPayed); break;
    case 48: t = invoiceWords(h, h.Amount); break;
    case 62: t = invoiceWords(h, CentsFloat2Money(CostTotal)); break;
    case 104: t = homeWords(exchangeTotal(aForm)); break;
    case 107: t = invoiceWords(h, CentsFloat2Money(SaleTotal)); break;
    case 116: t = homeWords(h.Amount); break;
    case 117: {
        QString unit, cent;
        GetCurrencyWords(h.Currency.text(), Currencies, unit, cent);
        // The amount is converted to the invoice currency before it is spelled. Amount2WordsEn is
        // called directly, so CapitalisedWords does the trimming and the capital that PrintWordsLt
        // includes.
        const double inCurrency = aForm.model.MoneyToCurrency(double(h.Amount));
        t = CapitalisedWords(Amount2WordsEn(unit, cent, std::int64_t(rounded(inCurrency))));
        break;
    }
    case 132: {
        // Spells a quantity through the money words, with empty nouns. A Q of 12 becomes 1200
        // cents and then 120000 money, which is twelve units; the display rate is set to 0 so that
        // it can't alter a quantity.
        MoneyDisplayRateScope plain(0);
        t = PrintWordsLt(QString(), QString(), CentsFloat2Money(100 * Q));
        break;
    }
    case 167: {
        // Follows the branches of value 166, so the words match the figure printed there.
        const QString c = invoiceCurrency(h);
        const double total = RoundMoney(-2, 1, double(h.Amount));
        if (!c.isEmpty() && c != u"LT") {
            t = changeoverWords(QStringLiteral("LTL"), QStringLiteral("litas"), QStringLiteral("centas"),
                                std::int64_t(rounded(total * LtlPerEuro)));
        } else if (homeCode() != EuroSign) {
            t = changeoverWords(QStringLiteral("EUR"), QStringLiteral("euras"), QStringLiteral("centas"),
                                std::int64_t(rounded(total / LtlPerEuro)));
        } else {
            MoneyDisplayRateScope plain(0);
            t = PrintWordsLt(QStringLiteral("litas"), QStringLiteral("centas"), h.Amount);
        }
        break;
    }
    // This call takes whole currency units, not money, hence the extra division by 10000.
    case 168: t = CapitalisedWords(Amount2WordsRu(double(h.Amount) / LtlPerEuro / 10000)); break;
    case 170: t = invoiceWords(h, h.Amount - h.Tax.Amnt); break;
    default: return false;
    }
    // Words can be long, so every value of this switch is written as a wrapped cell.
    setWrapped(aForm, t);
    return true;
}

// Works for the line in aForm.P, which must be set. As in HeaderValue, the reset keeps one cell's
// value out of the next.
void InvoicePrintValues::LineValue(TInvcPrtForm& aForm, int n)
{
    aForm.tmpStr.clear();
    aForm.tmpNumber.reset();
    if (!lineText(aForm, n))
        lineAmount(aForm, n);
}

// Finds the product card of the current line once and keeps it for the line's other placeholders.
// cardOf_ is set before the search, so a missing card is remembered too and not searched again.
// The card is a copy, which later reads of the file can't change; the returned pointer holds until
// another line or run begins. Null means no card or no card file.
const product_header_record_type* InvoicePrintValues::lineCard(TInvcPrtForm& aForm)
{
    if (cardOf_ != aForm.P) {
        cardOf_ = aForm.P;
        card_.reset();
        const invoice_detail_record_type& l = aForm.P->Line;
        if (TVexaBtrieve* cards = aForm.Btr(dbPDHD); cards && findCard(*cards, l.Item.CtrlAcct, l.Item.ProdCode, l.Item.Store))
            card_ = rec<product_header_record_type>(*cards);
    }
    return card_ ? &*card_ : nullptr;
}

bool InvoicePrintValues::lineText(TInvcPrtForm& aForm, int n)
{
    const invoice_detail_record_type& l = aForm.P->Line;
    const product_header_record_type* card = lineCard(aForm);
    const double q = quantity(l);
    QString t;
    switch (n) {
    // The line's number is its place in the list, counted from 1 and found by comparing pointers.
    case 24:
        for (int32_t i = 0; i < aForm.lnList.Count(); ++i)
            if (aForm.lnList.At(i) == aForm.P)
                t = QString::number(i + 1);
        break;
    case 25: t = ProductCodeCellText(l.Item.ProdCode.text(), !aForm.toPdf); break;
    case 26: t = Code2String(l.Item.Store); break;
    case 27: case 112:
        setWrapped(aForm, l.Item.Name.text());
        aForm.cellWritten = false;  // and written again as plain text
        return true;
    case 28: t = l.Item.Measure.text(); break;
    case 54: t = l.Item.Name.text(); break;
    case 58: t = transferNotes() && card ? productNotes(aForm) : QString(); break;
    case 77: t = Fixed2String(l.Ltr.Decimal, l.Ltr.Qty); break;
    case 78: case 79: break;
    case 86: case 87: t = lineAcquisition(aForm, n); break;
    case 95: t = card ? Float2Str(q * card->Weight) : QString(); break;
    case 99: t = Code2String(l.Item.CtrlAcct); break;
    case 110: t = card && !card->BarCode.isEmpty() ? u'\'' + card->BarCode.text() : QString(); break;
    case 113: t = Price2PrintStr(aForm.model.MoneyToCurrency(l.UnitSale.Price)); break;
    case 114: t = CurrencyPrintStr(aForm.model.MoneyToCurrency(q * l.UnitSale.Price)); break;
    // The discount as a share of the card's price, or of the line's price when the card has none.
    // With a card price of 1000, a line price of 900 and a discount of 90, it is (1000 - 810) /
    // 1000 = 0.19. A price of 0 skips the division.
    case 119:
        if (card) {
            const double sp = card->UnitSalePrice != 0 ? card->UnitSalePrice : l.UnitSale.Price;
            double r = sp - (l.UnitSale.Price - l.UnitSale.DiscAmnt);
            if (sp != 0)
                r /= sp;
            t = Percent2Str(r);
        }
        break;
    case 151: t = card ? Kbl2String(PChar2Ansi(reinterpret_cast<const char*>(card->Customs.Origin), sizeof card->Customs.Origin)) : QString(); break;
    case 153: t = Price2PrintStr(aForm.model.MoneyToCurrency(l.UnitSale.Tax.Amnt)); break;
    case 154: t = Price2PrintStr(aForm.model.MoneyToCurrency(q * l.UnitSale.Tax.Amnt)); break;
    case 157: t = card ? Float2Str(q * card->Customs.WeightBrutto) : QString(); break;
    default: return false;
    }
    setText(aForm, t);
    return true;
}

bool InvoicePrintValues::lineAmount(TInvcPrtForm& aForm, int n)
{
    const invoice_detail_record_type& l = aForm.P->Line;
    const auto& u = l.UnitSale;
    const product_header_record_type* card = lineCard(aForm);
    const bool returned = aForm.CurInvc().Status == invsRETURNED;
    const double q = quantity(l);
    const double sign = returned ? -1 : 1;
    // Without a card this is 0; the cases that use it test card first, so the cell stays blank
    // instead of showing 0.
    const double sp = card ? (card->UnitSalePrice != 0 ? card->UnitSalePrice : u.Price) : 0;
    // The line's VAT is that of the discounted price, so it is scaled up to the full price before
    // it is taken out. A price of 1210 with a discount of 121 and VAT of 189 gives 1210 - 1210 *
    // 189 / 1089 = 1000. With a full discount the divisor would be 0, and the price is left as it
    // is.
    double woTaxPrice = u.Price;
    if (taxIncluded(u.Tax.Mode) && u.Price - u.DiscAmnt != 0)
        woTaxPrice = u.Price - u.Price * u.Tax.Amnt / (u.Price - u.DiscAmnt);
    const double withTaxPrice = taxIncluded(u.Tax.Mode) ? u.Price : u.Price + u.Tax.Amnt;
    switch (n) {
    case 29: case 101:
        if (l.Item.Units != 0) {
            const QString text = Fixed2String(l.Item.Decimal, l.Item.Units);
            if (n == 29)
                setNumber(aForm, text, q);
            else
                setNumber(aForm, u'-' + text, -q);
        }
        break;
    // These four turn the sign for a returned invoice and leave a zero blank; the prices from 51
    // on do neither.
    case 30: setNonZeroPrice(aForm, sign * u.Price); break;
    case 31: setNonZeroPrice(aForm, sign * q * u.Price); break;
    case 163: setNonZeroPrice(aForm, sign * u.Price / LtlPerEuro); break;
    case 164: setNonZeroPrice(aForm, sign * q * u.Price / LtlPerEuro); break;
    case 51: setPrice(aForm, woTaxPrice); break;
    case 52: setPrice(aForm, q * woTaxPrice); break;
    case 59: setAmount(aForm, PurchasePriceDecimals, l.Prch.UnitCost); break;
    case 60: setAmount(aForm, PurchasePriceDecimals, q * l.Prch.UnitCost); break;
    case 82: setPrice(aForm, u.Price - u.DiscAmnt); break;
    case 83: setPrice(aForm, q * (u.Price - u.DiscAmnt)); break;
    case 84: setPrice(aForm, u.Tax.Amnt); break;
    case 85: setPrice(aForm, q * u.Tax.Amnt); break;
    case 97: case 98:
        // kitCost yields the cost of the whole line: 98 prints it and 97 divides it by the
        // quantity. Without a value both cells stay empty.
        if (const std::optional<double> kit = kitCost(aForm)) {
            if (n == 98)
                setAmount(aForm, PurchasePriceDecimals, *kit);
            else if (q != 0)  // a kit line without a quantity has no cost per unit
                setAmount(aForm, PurchasePriceDecimals, *kit / q);
        }
        break;
    case 100: if (card) setAmount(aForm, SalePriceDecimals, sp); break;
    case 105: if (card) setAmount(aForm, SalePriceDecimals, q * sp); break;
    case 108: setPrice(aForm, withTaxPrice); break;
    // The text has SalePriceDecimals decimals, but the number is rounded to two.
    case 109: setNumber(aForm, Price2PrintStr(q * withTaxPrice), RoundFloatMoney(2, q * withTaxPrice)); break;
    case 133:
        if (card) {
            double x = sp;
            if (!u.Tax.Code.isEmpty() && taxIncluded(u.Tax.Mode))
                if (TVexaBtrieve* wded = aForm.Btr(dbWDED))
                    if (const deduction_record_type* code = TaxCodes(*wded).find(u.Tax.Code))
                    x = sp - EvalTaxFormulas(code->Formulas, sp);
            setAmount(aForm, 2, x);
        }
        break;
    case 134: setPrice(aForm, u.Revenue); break;
    case 135: setPrice(aForm, q * u.Revenue); break;
    // The discounted price with VAT: the tax is added only when the price doesn't already contain
    // it.
    case 159: setPrice(aForm, q * (u.Price - u.DiscAmnt + (taxIncluded(u.Tax.Mode) ? 0 : u.Tax.Amnt))); break;
    default: return false;
    }
    return true;
}

// Turns a text such as "USD 12.50" into home money at the rate of aDate. A text without a currency
// code is taken as home money already. Raises an exception when the number can't be read, or when
// a code needs a rate and the rate file isn't there.
std::int64_t CurrencyAmount2Home(TInvcPrtForm& aForm, const QString& aText, std::int32_t aDate)
{
    QString text = aText.trimmed();
    if (text.endsWith(EuroSign))
        text.chop(EuroSign.size());
    qsizetype start = 0;
    // The code is whatever stands before the first blank, sign, bracket, separator or digit: "USD
    // 12.50" splits into "USD" and "12.50", while "12.50" has no code.
    while (start < text.size() && !QStringView(u" ()+,-.0123456789").contains(text[start]))
        ++start;
    const QString code = LtUpperCase(text.left(start).trimmed());
    const QString amountText = text.mid(start).trimmed();
    double rate = 1;
    // A code with no amount behind it needs no rate, and the amount below becomes 0.
    if (!code.isEmpty() && !amountText.isEmpty()) {
        TVexaBtrieve* rates = aForm.Btr(dbRATE);
        if (!rates)
            throw EVexadorException(kNoRateOnDate, IntDate2Str4(aDate), u'"' + code + u'"');
        RateFileRecords records(*rates);
        rate = homeRate(records, code, aDate);
    }
    std::int32_t errorPos = 0;
    const QString number = code.isEmpty() ? text : amountText;
    const std::int64_t amount = number.isEmpty() ? 0 : Str2Money(number, errorPos);
    // The message shows the text as it was passed in, not the trimmed part that failed.
    if (errorPos != 0)
        throw EVexadorException(kBadNumber, aText);
    // Returns before the rounding and the display rate, so an amount at rate 1 comes back exactly
    // as read.
    if (rate == 1)
        return amount;
    double result = rounded(rate * double(amount));
    // 0 means that no display rate is set, and the test also guards the division. With a rate of
    // 1.1 and a display rate of 2, 1000000 becomes 1100000 and then 550000.
    if (MoneyDisplayRate != 0)
        result = rounded(result / MoneyDisplayRate);
    return std::int64_t(result);
}

// The invoice total in home currency for values 103 and 104. A blank currency, "LT" or the home
// currency itself returns the stored amount with no rate lookup.
std::int64_t InvoicePrintValues::exchangeTotal(TInvcPrtForm& aForm)
{
    const invoice_header_record_type& h = aForm.CurInvc();
    const QString c = invoiceCurrency(h);
    if (c.isEmpty() || c == u"LT" || c == homeCode())
        return h.Amount;
    // Goes through text to share the conversion above, at the rate of the invoice's date. A total
    // of 0 prints as empty, which leaves the code alone and yields 0 without looking up a rate.
    return CurrencyAmount2Home(aForm, c + u' ' + Money2PrintStr(h.Amount), h.Date);
}

}  // namespace vx
