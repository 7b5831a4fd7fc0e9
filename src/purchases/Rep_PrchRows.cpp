/*
 * Scans the purchase headers through an index chosen by the sort, turns them into an ordered row
 * list, and works out the net, VAT and total of a row. Control starts in collectPurchaseRows,
 * which tests each header against PurchaseBounds and offers one row per purchase, or one per line
 * under the store and product sorts. TInvCollection orders the rows by the sort text each carries
 * and drops repeats. A row holds codes and a position but no amounts, so purchaseAmounts goes back
 * to the header and, where needed, to the purchase's lines.
 */
#include "purchases/Rep_PrchRows.h"

#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/Dedu_Dat.h"
#include "data/FixedPoint.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/TaxMode.h"
#include "data/Vexa_DB.h"
#include "data/Wage_Utl.h"
#include "ledger/LedgerRun.h"
#include "shell/Run.h"

#include <cstring>
#include <functional>

namespace rep_prch {

namespace {

constexpr int kCodeLength = vx::kRegisterCodeLength;


// The purchase's lines on PCLN key 2 while they carry its number; a line without product,
// store and account ends them.
void forPurchaseLines(TVexaBtrieve& aLines, const purchase_header_record_type& aHeader,
                      const std::function<void(const purchase_detail_record_type&)>& aVisit)
{
    purchase_detail_record_type line{};
    line.PrchCode = aHeader.PrchCode;
    TKeyBuff key{};
    // The line number stays 0 in the key, so the search starts at the purchase's first line. The
    // index runs on into the next purchase, which is why the loop compares PrchCode on each
    // record.
    Record2Key(dbPCLN, &line, keys::PCLN::PrchCodeLineNo, key);
    int32_t ref = 0;
    for (aLines.SearchRecord(keys::PCLN::PrchCodeLineNo, key, ref, &line);
         aLines.IsamOK && vx::sameBytes(line.PrchCode, aHeader.PrchCode);
         aLines.xNextRecord(keys::PCLN::PrchCodeLineNo, key, ref, &line)) {
        if (line.ItemProdCode.isEmpty() && line.ItemStore.isEmpty() && line.ItemCtrlAcct.isEmpty())
            return;
        aVisit(line);
    }
}

// Quantity is an integer scaled by Decimal: 1250 with 2 decimals is 12.5, and at a unit cost of
// 300 cents the line costs 3750 cents. The product stays unrounded, since purchaseAmounts sums
// first and rounds afterwards.
double lineCost(const purchase_detail_record_type& aLine)
{
    return Fixed2Float(aLine.Decimal, aLine.Quantity) * aLine.UnitCost;
}

// A line whose product card names a tax code giving no tax on the purchase's amount.
bool exemptLine(const PurchaseRegisterFiles& aFiles, TaxCodeCache& aTaxCodes, const purchase_detail_record_type& aLine,
                int64_t aAmount)
{
    product_header_record_type card{};
    card.Store = aLine.ItemStore;
    card.ProdCode = aLine.ItemProdCode;
    card.CtrlAcct = aLine.ItemCtrlAcct;
    TKeyBuff key{};
    Record2Key(dbPDHD, &card, keys::PDHD::StoreProdCodeCtrlAcct, key);
    // Store, product and account must all match. A line without a card, a card without a tax code
    // and a code that is not on file all count as not exempt.
    if (!vx::findEqual(*aFiles.Products, keys::PDHD::StoreProdCodeCtrlAcct, key, sizeof key))
        return false;
    const code_type taxCode = vx::rec<product_header_record_type>(*aFiles.Products).TaxCode;
    if (taxCode.isEmpty())
        return false;
    const deduction_record_type* code = aTaxCodes.find(taxCode);
    // The formulas are tried on the amount of the whole purchase, not on the line's cost; what
    // counts is whether they give exactly 0.
    return code && EvalTaxFormulas(code->Formulas, Money2CentsFloat(aAmount)) == 0;
}

}  // namespace

TInvCollection::TInvCollection(int32_t aLimit, PrchSort aSort)
    : TSortedCollection(std::max(aLimit, 16), 1024, vx::CollectionCap::Uncapped), w(aSort)
{
}

// Rows with one sort text come out by date, and the position in the file settles two purchases of
// the same day. A result of 0 means the same purchase under the same sort text, which is what
// makes Insert drop a row. Under psDate the text is skipped, as collectPurchaseRows leaves it
// empty.
int32_t TInvCollection::Compare(const psta_activity_class_type* const& a, const psta_activity_class_type* const& b) const
{
    if (w != psDate) {
        const int c = a->Order.compare(b->Order);
        if (c != 0)
            return c;
    }
    if (a->Rec.Date != b->Rec.Date)
        return a->Rec.Date < b->Rec.Date ? -1 : 1;
    if (a->Rec.RecPos != b->Rec.RecPos)
        return a->Rec.RecPos < b->Rec.RecPos ? -1 : 1;
    return 0;
}

PurchaseBounds::PurchaseBounds(const PurchaseRegisterRequest& r)
    : RegisterBounds(r, {dbPCHD, keys::PCHD::PrchCode, keys::PCHD::FromCodeStatus})
{
}

// The status that follows the supplier in this key is cut off by the length, so the text compares
// by supplier alone.
QByteArray PurchaseBounds::supplierText(const code_type& aCode)
{
    purchase_header_record_type h{};
    h.From.Code = aCode;
    return vx::recordKeySort(dbPCHD, keys::PCHD::FromCodeStatus, &h, kCodeLength);
}



// The result can be non-zero although Tax.Amnt is 0, when the VAT comes from the correction alone;
// purchaseAmounts treats that case apart.
int64_t purchaseVat(const purchase_header_record_type& aHeader)
{
    return ApplyPaySpec('+', aHeader.ExtraTax, aHeader.Tax.Amnt);
}

// A code that is not found is remembered as nullptr, so it is looked up once. Found records are
// copied to the heap because the next read replaces the file's buffer; the pointers handed out
// stay valid while the cache lives, even when the hash grows.
const deduction_record_type* TaxCodeCache::find(const code_type& aCode)
{
    const QByteArray raw = aCode.raw();
    const auto it = codes_.constFind(raw);
    if (it != codes_.constEnd())
        return it.value();
    deduction_record_type* found = nullptr;
    if (file_ && !aCode.isEmpty() && vx::findEqual(*file_, keys::WDED::Code, &aCode, sizeof aCode))
        found = new deduction_record_type(vx::rec<deduction_record_type>(*file_));
    codes_.insert(raw, found);
    return found;
}

// The cache owns its copies, so pointers from find end here. Deleting the nullptr entries of
// unknown codes does nothing.
TaxCodeCache::~TaxCodeCache() { qDeleteAll(codes_); }

void collectPurchaseRows(const PurchaseRegisterFiles& aFiles, const PurchaseRegisterRequest& aRequest,
                         const PurchaseBounds& aBounds, TInvCollection& aRows, const vx::RunHooks& aHooks)
{
    TVexaBtrieve& purchases = *aFiles.Purchases;
    const bool bySupplier = aRequest.Sort == psSupplier;
    // The supplier sort walks the supplier index and the other sorts walk the date index. The
    // order of the result comes from TInvCollection::Compare, not from this walk.
    const TKeyNumber keyNo = bySupplier ? keys::PCHD::FromCodeStatus : keys::PCHD::Date;
    TKeyBuff start{}, end{};
    if (bySupplier) {
        String2Key(dbPCHD, keyNo, aRequest.FrCustomer, start);
        String2Key(dbPCHD, keyNo, aRequest.ToCustomer, end);
        std::memset(end + kCodeLength, 0xFF, sizeof end - kCodeLength);  // every status of the last supplier
    } else {
        purchase_header_record_type h{};
        h.Date = aRequest.FrDate;
        Record2Key(dbPCHD, &h, keyNo, start);
        h.Date = aRequest.ToDate;
        Record2Key(dbPCHD, &h, keyNo, end);
    }
    aHooks.startProgress(RecordsInKeyRange(purchases, keyNo, start, end), QStringLiteral("minutėlę..."));

    const auto add = [&aRows](psta_activity_record_type aRec, QByteArray aOrder) {
        auto row = std::make_unique<psta_activity_class_type>();
        row->Rec = aRec;
        row->Order = std::move(aOrder);
        (void)aRows.Insert(std::move(row));  // an equal row held already: this one is dropped
    };

    purchase_header_record_type h{};
    TKeyBuff key;
    std::memcpy(key, start, sizeof key);
    int32_t ref = 0;
    for (purchases.SearchRecord(keyNo, key, ref, &h); purchases.IsamOK; purchases.xNextRecord(keyNo, key, ref, &h)) {
        aHooks.step();
        aHooks.checkStop();
        // The date index ascends, so the first date past the range ends the scan. In the supplier
        // index a late date says nothing about the records that follow.
        if (!bySupplier && h.Date > aRequest.ToDate)
            break;
        // These tests need the header alone. The store range needs the lines, so it is tested
        // further down, under the store and product sorts.
        if (h.Date < aRequest.FrDate || (aRequest.OnlyGl && h.TransNo == 0) || !aBounds.supplierIn(h.From.Code) ||
            !aBounds.numberIn(aBounds.numberText(purchases, h)))
            continue;
        const int32_t position = ref;
        psta_activity_record_type rec{};
        rec.PrchCode = h.PrchCode;
        rec.Date = h.Date;
        rec.FromCode = h.From.Code;
        rec.RecPos = position;
        switch (aRequest.Sort) {
        case psDate: add(rec, {}); break;
        case psSupplier: add(rec, Code2SortString(rec.FromCode)); break;
        case psProperty:
            // A supplier without a card keeps an empty SortCode, so the purchase stays in the list
            // under the empty attribute.
            if (vx::findEqual(*aFiles.Customers, keys::CUST::Code, &h.From.Code, sizeof h.From.Code))
                rec.SortCode = vx::rec<customer_record_type>(*aFiles.Customers).Proprty;
            add(rec, Code2SortString(rec.SortCode));
            break;
        case psStore:
        case psProduct: {
            const purchase_header_record_type header = h;
            // Each line within the store range offers a row, but the list keeps one per purchase
            // and sort text. Two lines in store A and one in store B give two rows under the store
            // sort. Under the product sort, one product bought into two stores gives a single row,
            // with the store of the line read first.
            forPurchaseLines(*aFiles.Lines, header, [&](const purchase_detail_record_type& aLine) {
                if (!aBounds.storeIn(aLine.ItemStore))
                    return;
                psta_activity_record_type r = rec;
                r.ProdCode = aLine.ItemProdCode;
                r.Store = aLine.ItemStore;
                if (aRequest.Sort == psProduct)
                    r.SortCode = aLine.ItemCtrlAcct;
                add(r, aRequest.Sort == psStore ? Code2SortString(r.Store) : vx::registerProductText(r.ProdCode));
            });
            break;
        }
        }
    }
}

PurchaseAmounts purchaseAmounts(const PurchaseRegisterFiles& aFiles, const PurchaseRegisterRequest& aRequest,
                                TaxCodeCache& aTaxCodes, const purchase_header_record_type& aHeader,
                                const psta_activity_record_type& aRow, bool aNegate)
{
    PurchaseAmounts a;
    const int64_t vat = purchaseVat(aHeader);
    if (aRequest.Sort == psProduct) {
        double all = 0, cost = 0;
        forPurchaseLines(*aFiles.Lines, aHeader, [&](const purchase_detail_record_type& aLine) {
            const double c = lineCost(aLine);
            all += c;
            // The match is by product code alone, whatever the line's store or account, because
            // the list holds one row per product and purchase.
            if (vx::sameBytes(aLine.ItemProdCode, aRow.ProdCode)) {
                cost += c;
                a.Quantity += Fixed2Float(aLine.Decimal, aLine.Quantity);
            }
        });
        const double vatCents = Money2CentsFloat(vat);
        // The VAT is shared out by cost: of a VAT of 42, a product costing 50 out of 200 takes
        // 10.5. A zero cost total cannot be divided by, so the VAT is then taken whole.
        const double share = all == 0 ? vatCents : vatCents * cost / all;
        const deduction_record_type* code = aTaxCodes.find(aHeader.Tax.Code);
        // VAT on top ('P') or included ('T'): the row's total holds its VAT share.
        const bool withVat = code && salesVatMode(code->Mode);
        // Each figure is rounded on its own from unrounded values. With a cost of 50 and a share
        // of 10.5, Total is 60.5 when withVat holds and 50 otherwise.
        a.Net = vx::roundedToCents(CentsFloat2Money(cost));
        a.Vat = vx::roundedToCents(CentsFloat2Money(share));
        a.Total = vx::roundedToCents(CentsFloat2Money(withVat ? cost + share : cost));
    } else {
        a.Vat = vat;
        a.Net = aHeader.Amount - vat;
        a.Total = aHeader.Amount;
        if (aHeader.Tax.Amnt == 0 && vat != 0 && !aRequest.WithoutVat) {
            // The VAT came only as a correction: the exempt products' share carries none.
            double all = 0, exempt = 0;
            forPurchaseLines(*aFiles.Lines, aHeader, [&](const purchase_detail_record_type& aLine) {
                const double c = lineCost(aLine);
                all += c;
                if (exemptLine(aFiles, aTaxCodes, aLine, aHeader.Amount))
                    exempt += c;
            });
            // With lines costing 300, of which 75 are exempt, taxable is 0.75. Without a cost
            // total or an exempt line the header's figures stay as they are.
            if (all != 0 && exempt != 0) {
                const double taxable = (all - exempt) / all;
                a.Net = vx::roundedToCents(vx::moneyFromDouble(double(a.Net) * taxable));
                a.Total = vx::roundedToCents(vx::moneyFromDouble(double(aHeader.Amount) * taxable));
            }
        }
        if (aNegate) {
            a.Vat = -a.Vat;
            a.Net = -a.Net;
            a.Total = -a.Total;
        }
    }
    return a;
}

}  // namespace rep_prch
