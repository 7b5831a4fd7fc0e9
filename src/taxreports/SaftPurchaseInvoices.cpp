/*
 * Walks the purchase headers twice by date: one pass counts and sums them for the section's head,
 * the other writes an Invoice element for each. Writing one purchase goes from its party to its
 * ledger entry, then its lines and at last its VAT totals, and a PurchaseWriting carries the state
 * between these steps. Its sign mark has to be set before an amount passes through positive(), so
 * checkPurchaseSigns runs ahead of the lines and totals. Data that cannot be reported is refused
 * by an EVexadorException, which leaves the section with its XML elements still open.
 */
#include "taxreports/SaftPurchaseInvoices.h"

#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/Dedu_Dat.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/GnrlSettings.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/Wage_Utl.h"
#include "ledger/LedgerRun.h"
#include "ledger/RepBal.h"
#include "ledger/VatCodes.h"
#include "purchases/PrchTax.h"
#include "taxreports/SaftDescriptionSearch.h"
#include "taxreports/SaftDocuments.h"
#include "taxreports/SaftInvoiceParts.h"
#include "taxreports/SaftLedgerAccounts.h"
#include "taxreports/SaftLedgerWalk.h"
#include "taxreports/SaftParties.h"
#include "taxreports/SaftRun.h"
#include "taxreports/SaftValues.h"
#include "taxreports/SaftXml.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

namespace vx::saft {

namespace {

const QString kPurchaseKind = QStringLiteral("įsigijimo");

QString buyQuoted(const QString& aText) { return u'"' + aText + u'"'; }

// The one filter behind both passes, so NumberOfEntries agrees with the invoices written. The tax
// code looked at is the header's: a purchase with codes on its lines alone is left out. Status 'N'
// is the returned purchase.
bool purchaseReported(const purchase_header_record_type& aPurchase)
{
    const char status = aPurchase.Status;
    return !aPurchase.Tax.Code.isEmpty() && (status == 'A' || status == 'G' || status == 'N') &&
           aPurchase.Mode != 'a' && aPurchase.InvType != 'n';
}

// Positions on the first header dated Reported.From or later and reads on in date order. The walk
// continues from the file's current position, so aEach must not move dbPCHD elsewhere.
void eachReportedPurchase(SaftRun& aRun, const std::function<void(const purchase_header_record_type&)>& aEach)
{
    TVexaBtrieve& purchases = aRun.file(dbPCHD);
    purchase_header_record_type from{};
    // Only the date is filled in; the rest of the record stays zero, so the search starts at the
    // beginning of that day.
    from.Date = aRun.Reported.From;
    TKeyBuff key{};
    Record2Key(dbPCHD, &from, keys::PCHD::Date, key);
    for (bool ok = findGreaterOrEqual(purchases, keys::PCHD::Date, key, std::size_t(KeyLength(dbPCHD, keys::PCHD::Date)));
         ok; ok = purchases.NextRecord()) {
        // A copy, so the header in hand does not depend on the file buffer while aEach reads other
        // records.
        const purchase_header_record_type purchase = rec<purchase_header_record_type>(purchases);
        // Ends the walk rather than skipping the record: in date order, what follows is later
        // still.
        if (purchase.Date > aRun.Reported.To)
            break;
        // Asked before the filter, so a stop is also heard across a long stretch of purchases that
        // are not reported.
        aRun.Hooks.checkStop();
        if (purchaseReported(purchase))
            aEach(purchase);
    }
}

void eachPurchaseLine(SaftRun& aRun, const purchase_header_record_type& aPurchase,
                      const std::function<void(const purchase_detail_record_type&)>& aEach)
{
    EachSaftPurchaseLine(aRun, aPurchase.PrchCode, aEach);
}

// Takes an amount in stored units as a double. The direction of rounding comes from
// MoneyRoundingMode, not from this function.
std::int64_t roundedAway(double aMoney) { return vx::moneyFromDouble(RoundMoney(-2, MoneyRoundingMode, aMoney)); }

// The signs seen so far among a purchase's line values. None remains when no line has a value
// other than zero; Mixed does not outlast checkPurchaseSigns, which throws on it.
enum class SignMark { None, Positive, Negative, Mixed };

// One purchase as it is written: its number, whether it is a return, and its lines' signs.
struct PurchaseWriting {
    purchase_header_record_type Header;
    QString Number;  // trimmed
    bool Returned = false;
    // Filled by checkPurchaseSigns. Until then it is None, and a negative amount of a return would
    // be refused instead of turned.
    SignMark Mark = SignMark::None;

    // A returned purchase of negative lines is written in positive amounts; an amount still
    // negative then is refused.
    std::int64_t positive(std::int64_t aAmount) const
    {
        // Both conditions are needed. In a return marked Negative, -1210000 (-121.00) becomes
        // 1210000; in a return of positive lines the same amount keeps its sign and is refused
        // below. An amount already positive passes unchanged.
        if (Returned && Mark == SignMark::Negative && aAmount < 0)
            aAmount = -aAmount;
        if (aAmount < 0)
            throw EVexadorException(1051, QStringLiteral("Neigiama reikšmė ") +
                                              buyQuoted(FormatSaftAmount(aAmount)) +
                                              QStringLiteral(" -> Įsigijimo sąskaita ") + buyQuoted(Number));
        return aAmount;
    }
    // The same rule as positive(), for line values computed as doubles.
    double positiveCents(double aCents) const
    {
        if (Returned && Mark == SignMark::Negative && aCents < 0)
            aCents = -aCents;
        if (aCents < 0)
            throw negativeLine(aCents);
        return aCents;
    }
    // Builds the exception and leaves the throwing to the caller, so that positiveCents and
    // checkPurchaseSigns give the same message.
    EVexadorException negativeLine(double aCents) const
    {
        return EVexadorException(1051, QStringLiteral("Neigiama reikšmė ") + buyQuoted(FormatSaftCents(aCents)) +
                                           QStringLiteral(" -> Įsigijimo sąskaita ") + buyQuoted(Number));
    }
};

double purchaseLineQuantity(const purchase_detail_record_type& aLine) { return Fixed2Float(aLine.Decimal, aLine.Quantity); }

// Computed from quantity and price, and used for the sign checks and their messages only. The
// amounts written to the file are the stored iSAF ones.
double purchaseLineValue(const purchase_detail_record_type& aLine)
{
    return purchaseLineQuantity(aLine) * aLine.PrchPrice;
}

// Sets aBuy.Mark from the line values and refuses what cannot be written with one sign. In a
// return, values of -20 and -5 give Negative, while -20 followed by 5 throws at the second line. A
// line worth zero leaves the mark as it was.
void checkPurchaseSigns(SaftRun& aRun, PurchaseWriting& aBuy)
{
    eachPurchaseLine(aRun, aBuy.Header, [&](const purchase_detail_record_type& aLine) {
        // Lines without quantity are not written either, so their sign does not matter.
        if (aLine.Quantity == 0)
            return;
        const double a = purchaseLineValue(aLine);
        // Negative values are accepted in returns only, so an ordinary purchase leaves here marked
        // Positive or None.
        if (!aBuy.Returned && a < 0)
            throw aBuy.negativeLine(a);
        if (a > 0)
            aBuy.Mark = aBuy.Mark == SignMark::Negative ? SignMark::Mixed : SignMark::Positive;
        else if (a < 0)
            aBuy.Mark = aBuy.Mark == SignMark::Positive ? SignMark::Mixed : SignMark::Negative;
        if (aBuy.Mark == SignMark::Mixed)
            throw EVexadorException(1051, QStringLiteral("Įsigijimo sąskaitoje ") + buyQuoted(aBuy.Number) +
                                              QStringLiteral(" ir teigiamų ir neigiamų reikšmių ") +
                                              buyQuoted(FormatSaftCents(a)));
    });
}

// Writes the party and hands its card back in aCard, which the caller needs for the invoice type.
void writePurchaseParty(SaftRun& aRun, SaftXml& aXml, const PurchaseWriting& aBuy, customer_record_type& aCard)
{
    const code_type code = aBuy.Returned ? aBuy.Header.SoldTo.Code : aBuy.Header.From.Code;
    const QString number = aBuy.Header.PrchCode.text();
    // The buyer of a return is looked up among the suppliers too, so the supplier list must
    // already hold it when this section is written.
    const customer_class_type* entry = FindSaftSupplier(aRun, code);
    if (!entry)
        throw EVexadorException(1052, QStringLiteral("Gautos sąskaitos ") + buyQuoted(number) +
                                          (aBuy.Returned ? QStringLiteral(" gavėjo ") : QStringLiteral(" tiekėjo ")) +
                                          buyQuoted(Code2String(code)) + QStringLiteral(" nėra MasterFiles.Suppliers"));
    const std::optional<customer_record_type> card = FindSaftPartyCard(aRun, entry->Code);
    if (!card)
        throw EVexadorException(1052, QStringLiteral("Nerastas ") + buyQuoted(Code2String(code)) +
                                          (aBuy.Returned ? QStringLiteral(" klientas (pirkėjas)")
                                                         : QStringLiteral(" tiekėjas)")));
    aCard = *card;
    WriteSaftInvoiceParty(aXml, aBuy.Returned ? QStringLiteral("CustomerInfo") : QStringLiteral("SupplierInfo"),
                          aBuy.Returned ? QStringLiteral("CustomerID") : QStringLiteral("SupplierID"),
                          Code2String(code), aCard);
    // The account comes from the supplier list's entry, not from the card.
    aXml.text(QStringLiteral("AccountID"), Code2String(entry->AccountId));
}

// The purchase's GL entry, which must lie in the reported period, and the account its lines
// without a product go to: the entry's one account of expense or of fixed assets (none when
// it has no such line or lines on several such accounts).
struct PurchaseEntry {
    std::int32_t Number = 0;
    std::int32_t Date = 0;
    code_type ExpenseAccount{};
};

// A code of spaces counts as blank, as well as an empty one.
bool blankPurchaseCode(const code_type& aCode) { return Code2String(aCode).trimmed().isEmpty(); }

// Finds the purchase's transaction, takes its number and posting date, then walks its lines for
// the expense account. An entry line on an account missing from the run's account list is refused,
// even if that line has no part in the choice.
PurchaseEntry purchaseEntry(SaftRun& aRun, const PurchaseWriting& aBuy)
{
    const purchase_header_record_type& p = aBuy.Header;
    const QString number = p.PrchCode.text();
    const SaftInvoiceTransaction t = FindSaftPurchaseTransaction(aRun, p);
    PurchaseEntry e{SaftTransactionInPeriod(aRun, t, true, p.Date, number), t.PostingDate, {}};
    bool several = false;
    WalkSaftLines(aRun, e.Number, [&](const trans_detail_record_type& aLine) {
        const account_balance_class_type* item = FindSaftAccount(aRun, aLine.Account);
        if (!item)
            throw EVexadorException(1052, IntDate2Str4(e.Date) + QStringLiteral(" RŽ įraše nerasta sąskaita \"") +
                                              Code2String(aLine.Account));
        // Lines outside expense group 'd' and the fixed assets take no part in the choice.
        if (item->Group != 'd' && !IsFixedAssetAccount(Code2String(item->SaftCode)))
            return;
        // The first account is kept and repeats of it are harmless: lines on A, A give A, while A,
        // B set several.
        if (blankPurchaseCode(e.ExpenseAccount))
            e.ExpenseAccount = aLine.Account;
        else if (!sameCode(e.ExpenseAccount, aLine.Account))
            several = true;
    });
    // Cleared after the walk, not during it: a blank account in mid-walk would be filled again by
    // the next matching line.
    if (several)
        e.ExpenseAccount = code_type{};
    return e;
}

// Picks the account in steps: the product card's for a product line, the entry's for a line
// without a product, then the default from the settings if that is blank. When this too is blank,
// the line is refused with 1087.
const account_balance_class_type& purchaseExpenseAccount(SaftRun& aRun, const PurchaseWriting& aBuy,
                                                         const purchase_detail_record_type& aLine,
                                                         const PurchaseEntry& aEntry)
{
    const QString head = QStringLiteral("Gautos sąskaitos ") + buyQuoted(aBuy.Header.PrchCode.text()) +
                         QStringLiteral(" eilutės ") + buyQuoted(aLine.ItemName.text());
    code_type account{};
    if (!aLine.ItemProdCode.isEmpty()) {
        // A product whose card is not found, or has no expense account, goes on to the default
        // setting; the entry's account is not tried for it.
        if (const auto card = FindSaftProductCard(aRun, aLine.ItemCtrlAcct, aLine.ItemProdCode, aLine.ItemStore))
            account = card->ExpenseAcct;
    } else {
        account = aEntry.ExpenseAccount;
    }
    if (blankPurchaseCode(account))
        account = String2Code(settingCode(DefaultPurchase, gnrl::PrchServiceExpenseAcctAt));
    if (blankPurchaseCode(account))
        throw EVexadorException(1087, head + QStringLiteral(" Sąnaudų sąskaita"));
    // An account already listed is taken as it is. The search of the chart and the check for a
    // detail account below concern only one new to the list.
    if (account_balance_class_type* listed = FindSaftAccount(aRun, account))
        return *listed;
    TVexaBtrieve& accounts = aRun.file(dbACCT);
    if (!repbal::findAccount(accounts, account))
        throw EVexadorException(1052, head + QStringLiteral(" Sąnaudų sąskaitos ") + buyQuoted(Code2String(account)));
    const account_record_type found = rec<account_record_type>(accounts);
    // Only a detail account, type 'D', may be added to the list here.
    if (found.AccType != 'D')
        throw EVexadorException(1093, head + QStringLiteral(" Sąnaudų sąskaita ") + buyQuoted(Code2String(account)),
                                QStringLiteral("Detalinė"));
    return AddSaftAccount(aRun, found);
}

// The line's own code goes before the header's. The header's is not empty for a purchase that
// passed purchaseReported, so a reported line ends up with a code.
code_type purchaseLineTaxCode(const purchase_header_record_type& aPurchase, const purchase_detail_record_type& aLine)
{
    return aLine.iSAF.Tax.Code.isEmpty() ? aPurchase.Tax.Code : aLine.iSAF.Tax.Code;
}

// Writes the lines that have a quantity and requires at least one of them. Needs aBuy.Mark set, as
// the tax amounts go through positive().
void writePurchaseLines(SaftRun& aRun, SaftXml& aXml, const PurchaseWriting& aBuy, const PurchaseEntry& aEntry)
{
    const purchase_header_record_type& p = aBuy.Header;
    int written = 0;
    eachPurchaseLine(aRun, p, [&](const purchase_detail_record_type& aLine) {
        if (aLine.Quantity == 0)
            return;
        ++written;
        const account_balance_class_type& account = purchaseExpenseAccount(aRun, aBuy, aLine, aEntry);
        const bool product = !aLine.ItemProdCode.isEmpty();
        // Upper case, with VNT for none, is the form units take in UOMTable, so the line's unit
        // can be matched there.
        const QString measure = LtUpperCase(aLine.ItemMeasure.text());
        aXml.start(QStringLiteral("Line"));
        // The stored number is raised by one: LineNo 0 is written as 1. Skipped lines keep their
        // numbers, so the sequence may have gaps.
        aXml.text(QStringLiteral("LineNumber"), QString::number(aLine.LineNo + 1));
        aXml.text(QStringLiteral("AccountID"), Code2String(account.Code));
        // Goods are the lines whose expense is classed as the cost of goods sold.
        aXml.text(QStringLiteral("GoodsServicesID"),
                  product && Code2String(account.SaftCode) == QLatin1String("6000") ? QStringLiteral("PR")
                                                                                    : QStringLiteral("PS"));
        // Code, store and control account together, the same three that find the product card. A
        // line without a product gets an empty element.
        aXml.text(QStringLiteral("ProductCode"),
                  product ? aLine.ItemProdCode.text() + u':' + Code2String(aLine.ItemStore) + u':' +
                                Code2String(aLine.ItemCtrlAcct)
                          : QString());
        // The schema has no negative quantity: a returned line's is written as its magnitude.
        aXml.text(QStringLiteral("Quantity"), FormatSaftQuantity(std::fabs(purchaseLineQuantity(aLine))));
        aXml.text(QStringLiteral("InvoiceUOM"), measure.isEmpty() ? QStringLiteral("VNT") : measure);
        aXml.text(QStringLiteral("UnitPrice"), FormatSaftCents(aLine.PrchPrice));
        aXml.text(QStringLiteral("TaxPointDate"), FormatSaftDate(p.Date));
        aXml.text(QStringLiteral("Description"), aLine.ItemName.text());
        // Called for its refusal only; the result is dropped, since the amount written below is
        // the stored taxable one.
        aBuy.positiveCents(purchaseLineValue(aLine));
        aXml.start(QStringLiteral("InvoiceLineAmount"));
        // The sign is dropped here, but the same amount passes through positive() in the tax
        // information below, where one that stays negative is refused.
        aXml.text(QStringLiteral("Amount"), FormatSaftAmount(std::llabs(aLine.iSAF.TaxableAmnt)));
        aXml.close();
        aXml.text(QStringLiteral("DebitCreditIndicator"),
                  aBuy.Returned && aBuy.Mark != SignMark::Negative ? QStringLiteral("K") : QStringLiteral("D"));
        const code_type tax = purchaseLineTaxCode(p, aLine);
        const iSafVatCode vat = CheckSaftVatCode(aRun, tax, kPurchaseKind, p.PrchCode.text());
        aXml.start(QStringLiteral("TaxInformation"));
        WriteSaftTaxInformation(aXml, Code2String(tax), vat.Percent,
                                FormatSaftAmount(aBuy.positive(aLine.iSAF.TaxableAmnt)),
                                FormatSaftAmount(aBuy.positive(aLine.iSAF.Tax.Amnt)));
        aXml.close();
        aXml.close();
    });
    // Reached with zero when the purchase has no lines or only lines without quantity; such an
    // invoice is refused.
    if (written == 0)
        throw EVexadorException(1051, IntDate2Str4(p.Date) + QStringLiteral(" gautoje sąskaitoje ") +
                                          buyQuoted(p.PrchCode.text()) + QStringLiteral(" nurodytas nulinis kiekis\""));
}

// Compares the raw bytes, so a single field other than zero makes the record not empty.
bool emptyIsaf(const new_iSAF_record_type& aRecord)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&aRecord);
    for (std::size_t i = 0; i < sizeof aRecord; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// The VAT groups of the stored line amounts, recomputed by the classifier's rates and
// checked against the purchase's own VAT and net.
void collectPurchaseGroups(SaftRun& aRun, const purchase_header_record_type& aPurchase, TiSAFTaxCollection& aGroups)
{
    const QString number = aPurchase.PrchCode.text();
    // Remembers that a line had mode 'r'. It does not affect the groups, only which error is
    // raised when there are none.
    bool thirdParty = false;
    // Overwritten by each line, so after the walk it speaks of the last line alone.
    bool lastEmpty = false;
    eachPurchaseLine(aRun, aPurchase, [&](const purchase_detail_record_type& aLine) {
        new_iSAF_record_type tax = aLine.iSAF;
        lastEmpty = emptyIsaf(tax);
        if (tax.Tax.Mode == 'r')
            thirdParty = true;
        const bool headerCode = !aPurchase.Tax.Code.isEmpty();
        // A line with an empty record takes the header's code and mode and joins with zero
        // amounts. Another line needs a code or a VAT amount, mode 'P' or 'T', and a quantity or
        // price; otherwise it is left out.
        if (lastEmpty && headerCode) {
            tax.Tax.Code = aPurchase.Tax.Code;
            tax.Tax.Mode = aPurchase.Tax.Mode;
        } else if (!((!tax.Tax.Code.isEmpty() || headerCode || tax.Tax.Amnt != 0) &&
                     (tax.Tax.Mode == 'P' || tax.Tax.Mode == 'T') && (aLine.Quantity != 0 || aLine.PrchPrice != 0))) {
            return;
        }
        // Code and mode are taken from the same place, both from the line or both from the header.
        const code_type code = tax.Tax.Code.isEmpty() ? aPurchase.Tax.Code : tax.Tax.Code;
        const char mode = tax.Tax.Code.isEmpty() ? aPurchase.Tax.Mode : tax.Tax.Mode;
        aGroups.Merge(newPurchaseTax(code, mode, tax.Tax.Amnt, tax.TaxableAmnt, aRun.taxCodes()));
    });
    if (aGroups.Count() == 0) {
        if (thirdParty)
            throw EVexadorException(1143, QStringLiteral("(Gauta sąskaita ") + number + u')',
                                    QStringLiteral("Mokesčiai skaičiuoti T.t. trečios šalies"));
        throw EVexadorException(1087, QStringLiteral("(Gauta sąskaita ") + number + QStringLiteral(") Mokesčiai"));
    }
    const bool extra = !IsEmptyExtraPayment(aPurchase.ExtraTax);
    // Applied to 0 to get the extra tax by itself; further down the same specification is applied
    // to the purchase's VAT to get the two together.
    const std::int64_t extraTax = extra ? roundedAway(double(ApplyPaySpec('+', aPurchase.ExtraTax, 0))) : 0;
    bool extraCounted = false;
    // Lines with empty records bring only zeros, so the header's figures fill the single group.
    // With Amount 121.00, VAT 21.00 and no extra tax, the group gets 21.00 of VAT and 100.00
    // taxable.
    if (lastEmpty && aGroups.Count() == 1) {
        // The purchase's own VAT, its extra tax with it, and the rest of its amount.
        purchase_tax_class_type& g = *aGroups.At(0);
        const std::int64_t t = aPurchase.Tax.Amnt + extraTax;
        g.iSAF.Tax.Amnt = t;
        g.iSAF.TaxableAmnt = aPurchase.Amount - t;
        extraCounted = true;
    } else {
        for (purchase_tax_class_type* g : aGroups) {
            const deduction_record_type* record = aRun.taxCodes().find(g->iSAF.Tax.Code);
            const int index = iSafVatCodeIndex(iSafClassifierCode(g->iSAF.Tax.Code, record));
            // Index 0 means the classifier lacks the code, and the group keeps its stored VAT.
            // Other indexes count from 1, hence the index - 1 below.
            if (index == 0)
                continue;
            const float rate = iSafVatCodeList[index - 1].Rate;
            // An ordinary rate recomputes the VAT: 100.00 at 21 gives 21.00. Rate -1 or
            // iSAFTaxNoProc sets it to 0, and rate -99 without that flag leaves the stored VAT.
            // When there is extra tax, the group of the header's own code also keeps its stored
            // VAT at an ordinary rate.
            if (rate != -99 && rate != -1 && !g->iSAFTaxNoProc &&
                (!extra || !sameCode(g->iSAF.Tax.Code, aPurchase.Tax.Code)))
                g->iSAF.Tax.Amnt = roundedAway(double(g->iSAF.TaxableAmnt) * rate / 100.0);
            else if (rate == -1 || g->iSAFTaxNoProc)
                g->iSAF.Tax.Amnt = 0;
        }
    }
    // Joins with a taxable value of 0, so it raises the VAT and not the net. Skipped when the
    // header's figures above already include it.
    if (extra && !extraCounted)
        aGroups.Merge(newPurchaseTax(aPurchase.Tax.Code, aPurchase.Tax.Mode, extraTax, 0, aRun.taxCodes()));
    // The header holds one net and one VAT, which can be compared with a single group only.
    // Several groups go to the file as computed above.
    if (aGroups.Count() != 1)
        return;
    purchase_tax_class_type& g = *aGroups.At(0);
    g.iSAF.Tax.Amnt = roundedAway(double(g.iSAF.Tax.Amnt));
    const std::int64_t t2 = ApplyPaySpec('+', aPurchase.ExtraTax, aPurchase.Tax.Amnt);
    const std::int64_t net = aPurchase.Amount - t2;
    constexpr std::int64_t kTolerance = 500;  // 0.05
    // A difference of exactly 0.05 still passes. Against a net of 100.00, a group of 100.04 is
    // accepted and one of 100.06 is refused with 1034.
    if (std::llabs(net - g.iSAF.TaxableAmnt) > kTolerance || std::llabs(t2 - g.iSAF.Tax.Amnt) > kTolerance)
        throw EVexadorException(1034, QStringLiteral("(gauta sąskaita ") + number +
                                          QStringLiteral(", Apmokestinama vertė,Mokesčiai (") + Money2Text(net) + u';' +
                                          Money2Text(t2) + QStringLiteral(") <> i.SAF(") +
                                          Money2Text(g.iSAF.TaxableAmnt) + u';' + Money2Text(g.iSAF.Tax.Amnt) + u')');
    // Within the tolerance the purchase's own figures replace the computed ones, so the rounding
    // difference does not reach the file.
    g.iSAF.TaxableAmnt = net;
    g.iSAF.Tax.Amnt = t2;
}

// Writes the VAT groups, then the net and gross. The groups are collected before DocumentTotals is
// opened, and their amounts need aBuy.Mark as the lines do.
void writePurchaseTotals(SaftRun& aRun, SaftXml& aXml, const PurchaseWriting& aBuy)
{
    const purchase_header_record_type& p = aBuy.Header;
    TiSAFTaxCollection groups;
    collectPurchaseGroups(aRun, p, groups);
    aXml.start(QStringLiteral("DocumentTotals"));
    for (const purchase_tax_class_type* g : groups) {
        const code_type code = g->iSAF.Tax.Code;
        const iSafVatCode vat = CheckSaftVatCode(aRun, code, kPurchaseKind, p.PrchCode.text());
        aXml.start(QStringLiteral("TaxInformationTotals"));
        WriteSaftTaxInformation(aXml, Code2String(code), vat.Percent,
                                FormatSaftAmount(aBuy.positive(g->iSAF.TaxableAmnt)),
                                FormatSaftAmount(aBuy.positive(g->iSAF.Tax.Amnt)));
        aXml.close();
    }
    // Net and gross come from the header, not from a sum of the groups.
    aXml.text(QStringLiteral("NetTotal"), FormatSaftAmount(aBuy.positive(p.Amount - p.Tax.Amnt)));
    aXml.text(QStringLiteral("GrossTotal"), FormatSaftAmount(aBuy.positive(p.Amount)));
    aXml.close();
}

// Writes one Invoice in the order its elements stand in the file. The lookups and checks are
// placed between the elements that need their results.
void writePurchase(SaftRun& aRun, SaftXml& aXml, const purchase_header_record_type& aPurchase)
{
    // Mark is left at None here; checkPurchaseSigns fills it below.
    PurchaseWriting buy{aPurchase, aPurchase.PrchCode.text().trimmed(), aPurchase.Status == 'N'};
    aXml.start(QStringLiteral("Invoice"));
    aXml.text(QStringLiteral("InvoiceNo"), aPurchase.PrchCode.text());
    customer_record_type card{};
    // Has to come before InvoiceType, which is chosen by the card filled in here.
    writePurchaseParty(aRun, aXml, buy, card);
    aXml.text(QStringLiteral("InvoiceDate"), FormatSaftDate(aPurchase.Date));
    aXml.text(QStringLiteral("InvoiceType"), SaftInvoiceType(buy.Returned, card));
    const PurchaseEntry entry = purchaseEntry(aRun, buy);
    aXml.text(QStringLiteral("GLPostingDate"), FormatSaftDate(entry.Date));
    aXml.text(QStringLiteral("SystemID"), buy.Number);
    aXml.text(QStringLiteral("TransactionID"), QString::number(entry.Number));
    // Must precede the lines and totals: without the mark, a return of negative lines would be
    // refused at its first negative amount.
    checkPurchaseSigns(aRun, buy);
    writePurchaseLines(aRun, aXml, buy, entry);
    writePurchaseTotals(aRun, aXml, buy);
    aXml.text(QStringLiteral("GLTransactionID"), QString::number(entry.Number));
    aXml.close();
}

}  // namespace

void WriteSaftPurchaseInvoices(SaftRun& aRun, SaftXml& aXml)
{
    int count = 0;
    std::int64_t debit = 0, credit = 0;
    // The count and sums stand before the invoices in the file, so they need a pass of their own,
    // which reads headers only.
    eachReportedPurchase(aRun, [&](const purchase_header_record_type& aPurchase) {
        ++count;
        AddSaftDocumentNet(aPurchase.Amount - aPurchase.Tax.Amnt, aPurchase.Status == 'N', debit, credit);
    });
    // Without reported purchases the whole element is left out, rather than written with zeros.
    if (count == 0)
        return;
    aXml.start(QStringLiteral("PurchaseInvoices"));
    aXml.text(QStringLiteral("NumberOfEntries"), QString::number(count));
    aXml.text(QStringLiteral("TotalDebit"), FormatSaftAmount(debit));
    aXml.text(QStringLiteral("TotalCredit"), FormatSaftAmount(credit));
    aRun.Hooks.startProgress(count, QStringLiteral("Gautos sąskaitos->"));
    // Runs over the same period and filter as the first pass, so the bar set to count gets one
    // step per invoice.
    eachReportedPurchase(aRun, [&](const purchase_header_record_type& aPurchase) {
        aRun.step();
        aRun.Hooks.showStatus(IntDate2Str(aPurchase.Date));
        writePurchase(aRun, aXml, aPurchase);
    });
    aXml.close();
    aRun.Hooks.showStatus(QString());
    aRun.Hooks.stopProgress();
}

}  // namespace vx::saft
