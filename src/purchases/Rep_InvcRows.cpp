/*
 * Selects the invoices of the sales register, puts them in order and works out their amounts.
 * collectSalesRows walks the one invoice key that suits the sort, tests the ranges on each record
 * and inserts rows into a TInvCollection, whose Compare both orders them and exposes repeats.
 * keepOpenDebts can then take out the rows of invoices that are no longer open. salesAmounts comes
 * later, while the report is written, and rereads the lines belonging to a row's group. A row
 * carries only keys and a record position, so the invoice itself has to be fetched again.
 */
#include "purchases/Rep_InvcRows.h"

#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/Dedu_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/FixedPoint.h"
#include "data/GL_Dat.h"
#include "data/Globals.h"
#include "data/Inv_Dat.h"
#include "data/Prod_Dat.h"
#include "data/TaxMode.h"
#include "data/Vexa_DB.h"
#include "data/Wage_Utl.h"
#include "debts/DrCrLines.h"
#include "ledger/LedgerRun.h"
#include "shell/Run.h"

#include <QHash>
#include <QSet>
#include <cstring>
#include <functional>

namespace rep_invc {

namespace {

// The bytes a buyer's code takes at the start of the payee key; the status follows them.
constexpr int kCodeLength = vx::kRegisterCodeLength;


// Compares instead of subtracting, because the difference of two int32_t values can overflow.
int compareInt(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The invoice's lines on INLN key 2 while they carry its number; a line without product,
// store and account ends them.
void forInvoiceLines(TVexaBtrieve& aLines, const long_code_type& aInvCode,
                     const std::function<void(const invoice_detail_record_type&)>& aVisit)
{
    // Everything but the number stays zero, so the search starts at the invoice's lowest line
    // number.
    invoice_detail_record_type line{};
    line.InvCode = aInvCode;
    TKeyBuff key{};
    Record2Key(dbINLN, &line, keys::INLN::InvCodeLineNo, key);
    int32_t ref = 0;
    for (aLines.SearchRecord(keys::INLN::InvCodeLineNo, key, ref, &line);
         aLines.IsamOK && vx::sameBytes(line.InvCode, aInvCode);
         aLines.xNextRecord(keys::INLN::InvCodeLineNo, key, ref, &line)) {
        if (line.Item.ProdCode.isEmpty() && line.Item.Store.isEmpty() && line.Item.CtrlAcct.isEmpty())
            return;
        // The visitor sees the buffer that the next read overwrites, so it must copy whatever it
        // keeps.
        aVisit(line);
    }
}

// The revenue account of the invoice's journal entry: the last line's account of group 'P'.
code_type revenueAccount(const SalesRegisterFiles& aFiles, int32_t aHeaderNo)
{
    code_type out{};
    if (!vx::findEqual(*aFiles.Entries, keys::GLTH::HeaderNo, &aHeaderNo, sizeof aHeaderNo))
        return out;
    trans_detail_record_type d{};
    d.HeaderNo = aHeaderNo;
    TKeyBuff key{};
    Record2Key(dbGLTD, &d, keys::GLTD::HeaderNo, key);
    int32_t ref = 0;
    for (aFiles.EntryLines->SearchRecord(keys::GLTD::HeaderNo, key, ref, &d);
         aFiles.EntryLines->IsamOK && d.HeaderNo == aHeaderNo;
         aFiles.EntryLines->xNextRecord(keys::GLTD::HeaderNo, key, ref, &d)) {
        const code_type account = d.Account;
        // There is no early exit: each match replaces the one before. With 'P' accounts 500 on the
        // first line and 510 on the third, the result is 510. Without a match it stays empty.
        if (vx::findEqual(*aFiles.Accounts, keys::ACCT::Code, &account, sizeof account) &&
            vx::rec<account_record_type>(*aFiles.Accounts).Group == 'P')
            out = account;
    }
    return out;
}

// A missing entry gives an empty code, and the invoice is then grouped under that.
code_type entryJournal(const SalesRegisterFiles& aFiles, int32_t aHeaderNo)
{
    if (!vx::findEqual(*aFiles.Entries, keys::GLTH::HeaderNo, &aHeaderNo, sizeof aHeaderNo))
        return {};
    return vx::rec<gl_trans_header_record_type>(*aFiles.Entries).Journal;
}

}  // namespace

// The limit is only a starting size, at least 16. The collection is uncapped because the store,
// account and product keys can give one invoice several rows.
TInvCollection::TInvCollection(int32_t aLimit, InvcSort aSort)
    : TSortedCollection(std::max(aLimit, 16), 1024, vx::CollectionCap::Uncapped), w(aSort)
{
}

// Zero means "the same row", and the insert then drops the newcomer. This is how several lines of
// an invoice become one row: with lines in stores A, A and B it is held once under A and once
// under B. RecPos as the last key keeps different invoices of the same date and group apart.
int32_t TInvCollection::Compare(const psta_activity_class_type* const& a, const psta_activity_class_type* const& b) const
{
    const psta_activity_record_type& x = a->Rec;
    const psta_activity_record_type& y = b->Rec;
    int c = 0;
    switch (w) {
    case isDate:
        if ((c = compareInt(x.Date, y.Date)) != 0)
            return c;
        if ((c = a->Number.compare(b->Number)) != 0)
            return c;
        return compareInt(x.RecPos, y.RecPos);
    // The number text alone decides, so two rows with equal texts would be held as one.
    case isNumber: return a->Number.compare(b->Number);
    case isDays:
        if ((c = compareInt(x.Date, y.Date)) != 0)
            return c;
        return compareInt(x.RecPos, y.RecPos);
    // The date takes no part: Order holds buyer and account, and within them the rows run by
    // record position.
    case isPropertyAccount:
        if ((c = a->Order.compare(b->Order)) != 0)
            return c;
        return compareInt(x.RecPos, y.RecPos);
    default:
        if ((c = a->Order.compare(b->Order)) != 0)
            return c;
        if ((c = compareInt(x.Date, y.Date)) != 0)
            return c;
        return compareInt(x.RecPos, y.RecPos);
    }
}

SalesBounds::SalesBounds(const SalesRegisterRequest& r)
    : RegisterBounds(r, {dbINVC, keys::INVC::InvCode, keys::INVC::PayeeCodeStatus})
{
}

// Gives the buyer's part of the payee key in sortable form, so rows ordered by it run in the same
// order as the file's key.
QByteArray SalesBounds::buyerText(const code_type& aCode)
{
    invoice_header_record_type h{};
    h.Payee.Code = aCode;
    return vx::recordKeySort(dbINVC, keys::INVC::PayeeCodeStatus, &h, kCodeLength);
}


void collectSalesRows(const SalesRegisterFiles& aFiles, const SalesRegisterRequest& aRequest,
                      const SalesBounds& aBounds, TInvCollection& aRows, const vx::RunHooks& aHooks)
{
    const InvcSort sort = aRequest.Sort;
    // Number matters to Compare only under isDate and isNumber, and Order only under the grouping
    // keys other than isDays, so callers leave the unused one empty.
    const auto add = [&aRows](const psta_activity_record_type& aRec, QByteArray aOrder, QByteArray aNumber) {
        auto row = std::make_unique<psta_activity_class_type>();
        row->Rec = aRec;
        row->Order = std::move(aOrder);
        row->Number = std::move(aNumber);
        (void)aRows.Insert(std::move(row));  // an equal row held already: this one is dropped
    };

    // The product cards go in first, so that a product without a sale in the ranges still has a
    // row. The invoice scan below takes that row out at the first sale it finds.
    if (sort == isProduct) {
        TVexaBtrieve& cards = *aFiles.Products;
        aHooks.startProgress(int(cards.RecordCount()), QStringLiteral("minutėlę..."));
        cards.SetKeyNumber(keys::PDHD::ProdCodeStoreCtrlAcct);
        for (bool ok = cards.FirstRecord(); ok; ok = cards.NextRecord()) {
            aHooks.step();
            aHooks.checkStop();
            const auto& c = vx::rec<product_header_record_type>(cards);
            if (!aBounds.storeIn(c.Store))
                continue;
            // Date and RecPos stay zero. A product with cards in three stores thus gives three
            // equal rows, of which one is kept, and the zero RecPos later tells the report that
            // there is no invoice to read.
            psta_activity_record_type rec{};
            rec.SortCode = c.CtrlAcct;
            rec.ProdCode = c.ProdCode;
            rec.Store = c.Store;
            add(rec, vx::registerProductText(rec.ProdCode), {});
        }
    }

    TVexaBtrieve& invoices = *aFiles.Invoices;
    const bool byBuyer = sort == isBuyer || sort == isPropertyAccount;
    const bool byNumber = sort == isNumber;
    // The scan follows the sort key where the file has a matching one and goes by date otherwise.
    // The key limits just one range, so the loop has to test the others.
    const TKeyNumber keyNo = byBuyer ? keys::INVC::PayeeCodeStatus : (byNumber ? keys::INVC::InvCode : keys::INVC::Date);
    TKeyBuff start{}, end{};
    if (byBuyer || byNumber) {
        String2Key(dbINVC, keyNo, byBuyer ? aRequest.FrCustomer : aRequest.FrInvoice, start);
        String2Key(dbINVC, keyNo, byBuyer ? aRequest.ToCustomer : aRequest.ToInvoice, end);
        if (byBuyer)
            std::memset(end + kCodeLength, 0xFF, sizeof end - kCodeLength);  // every status of the last buyer
    } else {
        invoice_header_record_type h{};
        h.Date = aRequest.FrDate;
        Record2Key(dbINVC, &h, keyNo, start);
        h.Date = aRequest.ToDate;
        Record2Key(dbINVC, &h, keyNo, end);
    }
    // The end key serves only this progress count. The loop below starts at the start key but
    // stops by its own test of the upper bound.
    aHooks.startProgress(RecordsInKeyRange(invoices, keyNo, start, end), QStringLiteral("minutėlę..."));

    invoice_header_record_type h{};
    TKeyBuff key;
    std::memcpy(key, start, sizeof key);
    int32_t ref = 0;
    for (invoices.SearchRecord(keyNo, key, ref, &h); invoices.IsamOK; invoices.xNextRecord(keyNo, key, ref, &h)) {
        aHooks.step();
        aHooks.checkStop();
        const QByteArray number = aBounds.numberText(invoices, h);
        // Past the range's upper bound nothing more can pass.
        if (byBuyer ? aBounds.buyerAbove(h.Payee.Code) : (byNumber ? aBounds.numberAbove(number) : h.Date > aRequest.ToDate))
            break;
        // Records that fail here are skipped, not a reason to stop: these ranges need not run
        // along with the chosen key, so later records can still pass.
        if (!aBounds.dateIn(h.Date) || (aRequest.OnlyGl && h.TransNo == 0) || !aBounds.buyerIn(h.Payee.Code) ||
            !aBounds.numberIn(number))
            continue;
        psta_activity_record_type rec{};
        rec.InvCode = h.InvCode;
        rec.Date = h.Date;
        rec.PayeeCode = h.Payee.Code;
        // The position by which the report reads the invoice again, and the tie-breaker in
        // Compare.
        rec.RecPos = ref;
        switch (sort) {
        case isDate:
        case isNumber:
        case isDays: add(rec, {}, number); break;
        case isBuyer: add(rec, SalesBounds::buyerText(rec.PayeeCode), number); break;
        case isRevenue:
            // An invoice without a ledger entry keeps an empty account, so all such invoices stand
            // together in one group.
            if (h.TransNo != 0)
                rec.SortCode = revenueAccount(aFiles, h.TransNo);
            add(rec, Code2SortString(rec.SortCode), number);
            break;
        case isJournal:
            if (h.TransNo != 0)
                rec.SortCode = entryJournal(aFiles, h.TransNo);
            add(rec, Code2SortString(rec.SortCode), number);
            break;
        case isProperty:
            // A buyer without a card keeps an empty attribute and is grouped under it.
            if (vx::findEqual(*aFiles.Customers, keys::CUST::Code, &h.Payee.Code, sizeof h.Payee.Code))
                rec.SortCode = vx::rec<customer_record_type>(*aFiles.Customers).Proprty;
            add(rec, Code2SortString(rec.SortCode), number);
            break;
        case isStore:
        case isAccount:
        case isPropertyAccount:
        case isProduct: {
            const long_code_type code = h.InvCode;
            forInvoiceLines(*aFiles.Lines, code, [&](const invoice_detail_record_type& aLine) {
                // Under these keys an invoice gets in through its lines: if none of them is in the
                // store range, it has no row at all.
                if (!aBounds.storeIn(aLine.Item.Store))
                    return;
                psta_activity_record_type r = rec;
                r.ProdCode = aLine.Item.ProdCode;
                r.Store = aLine.Item.Store;
                QByteArray order;
                switch (sort) {
                case isStore: order = Code2SortString(r.Store); break;
                case isAccount:
                    r.SortCode = aLine.Item.CtrlAcct;
                    order = Code2SortString(r.SortCode);
                    break;
                case isPropertyAccount:
                    r.SortCode = aLine.Item.CtrlAcct;
                    // The buyer comes before the account, so a buyer's accounts stay together; the
                    // report's total per buyer depends on that.
                    order = SalesBounds::buyerText(r.PayeeCode) + Code2SortString(r.SortCode);
                    break;
                default: {
                    r.SortCode = aLine.Item.CtrlAcct;
                    order = vx::registerProductText(r.ProdCode);
                    // The product's own row goes once the product is sold.
                    psta_activity_class_type probe;
                    // The probe has to equal the product's own row under Compare: the same Order,
                    // with date and position zero. Only the first sale finds that row; later ones
                    // find nothing to remove.
                    probe.Rec.ProdCode = r.ProdCode;
                    probe.Order = order;
                    int32_t at = 0;
                    if (aRows.Search(&probe, at))
                        aRows.AtFree(at);
                    break;
                }
                }
                add(r, order, number);
            });
            break;
        }
        }
    }
}

// Looks up debts by each row's PayeeCode and InvCode, so it must be given invoice rows; a
// product's own row carries neither.
void keepOpenDebts(const SalesRegisterFiles& aFiles, const SalesRegisterRequest& aRequest, TInvCollection& aRows,
                   const vx::RunHooks& aHooks)
{
    // The open invoice numbers of each buyer, collected once per run.
    QHash<QByteArray, QSet<QByteArray>> openOf;
    // Returns a reference into openOf that is good only until the next insert, so the caller must
    // use it at once. A buyer without debt cards gets an empty set, and that is remembered too.
    const auto openInvoices = [&](const code_type& aBuyer) -> const QSet<QByteArray>& {
        const QByteArray buyer = aBuyer.raw();
        auto it = openOf.find(buyer);
        if (it != openOf.end())
            return it.value();
        TDrCrLineCollection lines(64, false, 64);
        TVexaBtrieve& cards = *aFiles.DebtCards;
        TVexaBtrieve& dcln = *aFiles.DebtLines;
        // Only the code is set, so the search begins at the buyer's first card, whatever its
        // account and type.
        drcr_header_record_type card{};
        card.Code = aBuyer;
        TKeyBuff key{};
        Record2Key(dbDCHD, &card, keys::DCHD::CodeCtrlAcctType, key);
        int32_t ref = 0;
        int32_t loaded = 0;
        for (cards.SearchRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &card);
             cards.IsamOK && vx::sameBytes(card.Code, aBuyer);
             cards.xNextRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &card)) {
            drcr_line_record_type line{};
            line._Type = card._Type;
            line.CtrlAcct = card.CtrlAcct;
            line.Code = card.Code;
            TKeyBuff lineKey{};
            Record2Key(dbDCLN, &line, keys::DCLN::CodeCtrlAcctTypeLineNoDate, lineKey);
            int32_t lineRef = 0;
            for (dcln.SearchRecord(keys::DCLN::CodeCtrlAcctTypeLineNoDate, lineKey, lineRef, &line);
                 dcln.IsamOK && line._Type == card._Type && vx::sameBytes(line.CtrlAcct, card.CtrlAcct) &&
                 vx::sameBytes(line.Code, card.Code);
                 dcln.xNextRecord(keys::DCLN::CodeCtrlAcctTypeLineNoDate, lineKey, lineRef, &line)) {
                // The lines run by number before date, so a later date means skip, not stop.
                // Leaving these lines out shows the debts as they stood at the end of the
                // register's period.
                if (line.Date > aRequest.ToDate)
                    continue;
                auto item = std::make_unique<drcr_line_class_type>(line);
                // Counts on through all the buyer's cards, so no two lines get the same number.
                item->Line.tmpNo = loaded++;
                (void)lines.Insert(std::move(item));
            }
        }
        // Runs once the lines of all the cards are in, and before LineNo is read below.
        lines.SetRange();
        QSet<QByteArray> open;
        for (const drcr_line_class_type* item : lines) {
            const drcr_line_record_type& l = item->Line;
            // A line that names no source file is matched by its document number, just like one
            // that comes from an invoice.
            if ((l.Doc.Db == dbINVC || l.Doc.Db == dbNONE) && l.LineNo == 1)
                open.insert(l.Doc.Code.raw());
        }
        return openOf.insert(buyer, open).value();
    };

    // An invoice whose debt line is still to be made owes all of it.
    const auto pendingDebt = [&](const long_code_type& aNumber) {
        // Moves the Invoices file to this invoice. The loop below asks only when the buyer's open
        // lines do not hold the number, so most of the cost falls on settled invoices.
        return vx::findEqual(*aFiles.Invoices, keys::INVC::InvCode, aNumber.Chars, sizeof aNumber.Chars) &&
               debtLinePending(vx::rec<invoice_header_record_type>(*aFiles.Invoices));
    };
    aHooks.startProgress(aRows.Count(), QStringLiteral("minutėlę..."));
    // Runs from the end because removing a row moves the later ones down: once row 5 is gone, the
    // old row 6 sits at 5, and it has been tested already.
    for (int32_t i = aRows.Count() - 1; i >= 0; --i) {
        aHooks.step();
        aHooks.checkStop();
        const psta_activity_record_type& r = aRows.At(i)->Rec;
        if (!openInvoices(r.PayeeCode).contains(r.InvCode.raw()) && !pendingDebt(r.InvCode))
            aRows.AtFree(i);
    }
}

// Adds up only the lines that share the row's account, store or product, so an invoice split over
// two accounts gives each its own part. Under the other keys all its lines count.
SalesAmounts salesAmounts(const SalesRegisterFiles& aFiles, const SalesRegisterRequest& aRequest,
                          const invoice_header_record_type& aHeader, const psta_activity_record_type& aRow,
                          bool aNegate)
{
    SalesAmounts a;
    forInvoiceLines(*aFiles.Lines, aHeader.InvCode, [&](const invoice_detail_record_type& l) {
        switch (aRequest.Sort) {
        case isAccount:
        case isPropertyAccount:
            if (!vx::sameBytes(l.Item.CtrlAcct, aRow.SortCode))
                return;
            break;
        case isStore:
            if (!vx::sameBytes(l.Item.Store, aRow.Store))
                return;
            break;
        case isProduct:
            if (!vx::sameBytes(l.Item.ProdCode, aRow.ProdCode))
                return;
            break;
        default: break;
        }
        // One quantity drives all the figures of the line: the Ltr one when it has a density,
        // otherwise the item's units.
        const double q = l.Ltr.Density > 0 ? Fixed2Float(l.Ltr.Decimal, l.Ltr.Qty) : Fixed2Float(l.Item.Decimal, l.Item.Units);
        // The price amount is rounded line by line. Discount and VAT are gathered unrounded and
        // rounded once after the loop, while cost and quantity are not rounded here.
        a.Sum += RoundMoney(SalePriceDecimals - 2, MoneyRoundingMode, q * l.UnitSale.Price);
        a.Discount += q * l.UnitSale.DiscAmnt;
        a.Vat += q * l.UnitSale.Tax.Amnt;
        // VAT that the price already contains is also kept apart, so that it can be taken out of
        // the revenue and not be added to the total twice.
        if (taxIncluded(l.UnitSale.Tax.Mode))
            a.IncludedVat += q * l.UnitSale.Tax.Amnt;
        a.Cost += q * l.Prch.UnitCost;
        a.Quantity += q;
    });
    // The extra payment changes the VAT. Where the header's tax code puts VAT inside the price,
    // the included part has to move with it: if both go from 21 to 22 on a price of 121, the total
    // stays 121. Otherwise the extra raises the total.
    if (!IsEmptyExtraPayment(aHeader.ExtraTax)) {
        a.Vat = ApplyExtraPaymentFloat('+', aHeader.ExtraTax, a.Vat);
        const code_type taxCode = aHeader.Tax.Code;
        if (!taxCode.isEmpty() && vx::findEqual(*aFiles.TaxCodes, keys::WDED::Code, &taxCode, sizeof taxCode) &&
            taxIncluded(vx::rec<deduction_record_type>(*aFiles.TaxCodes).Mode))
            a.IncludedVat = ApplyExtraPaymentFloat('+', aHeader.ExtraTax, a.IncludedVat);
    }
    constexpr uint8_t kHalfUp = 2;  // half towards plus infinity
    a.Discount = RoundMoney(0, MoneyRoundingMode, a.Discount);
    a.Vat = RoundMoney(0, kHalfUp, a.Vat);
    a.IncludedVat = RoundMoney(0, kHalfUp, a.IncludedVat);
    a.Sum = RoundMoney(0, kHalfUp, a.Sum);
    // Price 121 with 21 VAT inside: 121 - 0 + 21 - 21 = 121, revenue 100. Price 100 with 21 on
    // top: 100 - 0 + 21 - 0 = 121, revenue again 100. The parts are rounded first, so the total
    // agrees with the figures it is made of.
    a.Total = RoundMoney(0, MoneyRoundingMode, a.Sum - a.Discount + a.Vat - a.IncludedVat);
    a.Revenue = a.Sum - a.Discount - a.IncludedVat;
    // The sign turns only after rounding, because half-up is not symmetric: 2.5 becomes 3 and then
    // -3, whereas -2.5 would round to -2. A return therefore cancels its sale exactly.
    if (aNegate) {
        for (double* v : {&a.Sum, &a.Discount, &a.Vat, &a.Total, &a.Revenue, &a.Cost, &a.Quantity})
            *v = -*v;
    }
    return a;
}

}  // namespace rep_invc
