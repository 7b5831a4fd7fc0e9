/*
 * Replaces the movements of each card in the ranges, up to a date, by receipts for the cost layers
 * still open at that date. purgeProductCards gathers the cards by code, computes each card's
 * layers, keeps stored lines that already equal a layer, deletes the other movements and inserts
 * the layers left unmatched. settleCard then recomputes the card's figures from the lines now in
 * the file, and an emptied card is deleted on request. A count-only run takes the same decisions
 * without a transaction or any write. Cards whose remainder cannot be expressed as receipts are
 * skipped whole.
 */
#include "maintenance/ProdPurgRun.h"

#include "data/Data_Utl.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/Vexa_DB.h"
#include "maintenance/MaintenanceTool.h"
#include "maintenance/StockCardRows.h"
#include "shell/Run.h"
#include "stock/CardLines.h"
#include "stock/Prod_Cost.h"
#include "stock/StockWarnings.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace vx {

namespace {

// Cost is compared exactly, not within a tolerance: a line that differs in any of the four fields
// is replaced by a new receipt for the layer.
bool sameLayer(const product_line_record_type& aLine, const CostLot& aLayer)
{
    return aLine.Date == aLayer.Date && aLine.Units == aLayer.Units && aLine.Cost == aLayer.Cost &&
           aLine._type == aLayer.Kind;
}

QString unitsText(const product_header_record_type& aCard, int64_t aUnits)
{
    return Fixed2String(aCard.Decimal, clampUnits(aUnits));
}

// Bounds in sort-string form. Code bounds the walk over the cards, while Acct and Store are tested
// card by card in inRanges.
struct PurgeRanges {
    SortRange Acct, Store, Code;
};

bool inRanges(const PurgeRanges& aRanges, const product_header_record_type& aCard)
{
    return inSortRange(aRanges.Acct,
                       recordKeySort(dbPDHD, keys::PDHD::CtrlAcctProdCodeStore, &aCard, kCardAcctSortWidth),
                       kCardAcctSortWidth) &&
           inSortRange(aRanges.Store,
                       recordKeySort(dbPDHD, keys::PDHD::StoreProdCodeCtrlAcct, &aCard, kCardStoreSortWidth),
                       kCardStoreSortWidth);
}

// Settles the card's figures from all its lines; true when the card was rewritten.
bool settleCard(TxBtrieve& aCards, TxBtrieve& aLines, product_header_record_type& aCard, const RunHooks& aHooks)
{
    // Receipts add and issues subtract, both in units and in value; lines of other kinds count for
    // neither. The last purchase and sale dates only move later and the first purchase only moves
    // earlier, so dates taken from lines now deleted are kept. The total is 64-bit so that it
    // cannot overflow while lines are summed.
    int64_t k = 0;
    double value = 0;
    bool changed = false;
    for (const product_line_record_type& l : storedCardLines(aLines, aCard)) {
        if (l._type == plRECEIPT) {
            k += l.Units;
            value += double(l.Units) * l.Cost;
            if (l.Date > aCard.LstPrchDate) {
                aCard.LstPrchDate = l.Date;
                changed = true;
            }
            if (aCard.FstPrch.Date == 0 || aCard.FstPrch.Date > l.Date) {
                aCard.FstPrch.Date = l.Date;
                aCard.FstPrch.Doc = l.Doc;
                changed = true;
            }
        } else if (isIssueLine(l)) {
            k -= l.Units;
            value -= double(l.Units) * l.Cost;
            if (l.Date > aCard.LstSaleDate) {
                aCard.LstSaleDate = l.Date;
                changed = true;
            }
        }
    }
    aHooks.showStatus(Kbl2String(aCard.ProdCode.raw()) + QStringLiteral(": likutis ") + unitsText(aCard, k));
    // Units are whole numbers scaled by the card's decimals. With 2 decimals, 250 units at cost 4
    // sum to 1000, which becomes a value of 10.
    value /= std::pow(10.0, aCard.Decimal);
    const int32_t units = clampUnits(k);
    // Equal units, a value within tolerance and no moved date mean there is nothing to write, and
    // the card is not counted as updated.
    if (aCard.OnHandUnits == units && std::fabs(value - aCard.OnHand) <= prodPurgeTolerance() && !changed)
        return false;
    aCard.OnHandUnits = units;
    aCard.OnHand = value;
    if (!findCard(aCards, aCard.CtrlAcct, aCard.ProdCode, aCard.Store))
        throw AssertionFailure(QStringLiteral("PRODPURG -> card gone"));
    // The whole copy replaces the stored record. The caller's aCard now holds the new figures too,
    // and the status text before a deletion uses them.
    std::memcpy(aCards.Data(), &aCard, sizeof aCard);
    aCards.UpdateRecord();
    return true;
}

}  // namespace

double prodPurgeTolerance()
{
    // Starts at one millionth and shrinks tenfold for each purchase decimal: with 2 decimals the
    // tolerance is 0.00000001.
    double e = 1e-6;
    for (int p = byteAt(DefaultProduct, gnrl::PurchaseDecimalsAt); p > 0; --p)
        e /= 10;
    return e;
}

ProdPurgeCount purgeProductCards(TxBtrieve& aCards, TxBtrieve& aLines, const ProdPurgeRequest& aRequest,
                                 const RunHooks& aHooks)
{
    ProdPurgeCount count;
    const PurgeRanges ranges{
        sortRange(dbPDHD, keys::PDHD::CtrlAcctProdCodeStore, aRequest.FromCtrlAcct, aRequest.ToCtrlAcct,
                  kCardAcctSortWidth),
        sortRange(dbPDHD, keys::PDHD::StoreProdCodeCtrlAcct, aRequest.FromStore, aRequest.ToStore, kCardStoreSortWidth),
        sortRange(dbPDHD, keys::PDHD::ProdCodeStoreCtrlAcct, aRequest.FromCode, aRequest.ToCode, kCardCodeSortWidth)};
    // The code range as keys of the code key: the "to" code with every byte after it at its top.
    TKeyBuff fromKey{}, toKey{}, typed{};
    String2Key(dbPDHD, keys::PDHD::ProdCodeStoreCtrlAcct, aRequest.FromCode, typed);
    // The bytes after the code stay zero, so the walk starts at the lowest key that has this code.
    std::memcpy(fromKey, typed, sizeof(product_code_type));
    std::memset(toKey, 255, sizeof toKey);
    String2Key(dbPDHD, keys::PDHD::ProdCodeStoreCtrlAcct, aRequest.ToCode, typed);
    std::memcpy(toKey, typed, 16);

    const int32_t lineCount = aLines.RecordCount();
    // Progress counts stored lines when the file has any and cards otherwise; each step call below
    // follows the same choice.
    const bool perLine = lineCount > 0;
    aHooks.startProgress(perLine ? lineCount : RecordsInKeyRange(aCards, keys::PDHD::ProdCodeStoreCtrlAcct, fromKey, toKey),
                         QStringLiteral("minutėlę..."));

    // The cards of the code range first: the run deletes cards under the walk.
    std::vector<product_header_record_type> cards;
    {
        aCards.SetKeyNumber(keys::PDHD::ProdCodeStoreCtrlAcct);
        std::memcpy(aCards.Key(), fromKey, sizeof fromKey);
        for (bool ok = aCards.FindGreaterOrEqualRecord(); ok; ok = aCards.NextRecord()) {
            const auto& card = *static_cast<const product_header_record_type*>(aCards.Data());
            const QByteArray code = recordKeySort(dbPDHD, keys::PDHD::ProdCodeStoreCtrlAcct, &card, kCardCodeSortWidth);
            // The walk is in code order, so the first code above the upper bound ends it.
            if (code.left(kCardCodeSortWidth) > ranges.Code.To)
                break;
            cards.push_back(card);
        }
    }

    const bool write = !aRequest.CountOnly;
    // A count-only run gets no transaction, and the commit at the end is skipped for it.
    const std::unique_ptr<RunTransaction> transaction = write ? aHooks.begin(aCards) : nullptr;
    for (product_header_record_type& card : cards) {
        // Tested between cards, so no card is left half done. The loop ends but the commit still
        // follows, and the cards finished so far stay cleaned.
        if (aHooks.stopRequested && aHooks.stopRequested()) {
            count.Stopped = true;
            break;
        }
        if (!perLine)
            aHooks.step();
        const QByteArray code = recordKeySort(dbPDHD, keys::PDHD::ProdCodeStoreCtrlAcct, &card, kCardCodeSortWidth);
        if (code.left(kCardCodeSortWidth) < ranges.Code.From || !inRanges(ranges, card))
            continue;

        const QString prodCode = Kbl2String(card.ProdCode.raw());
        aHooks.showStatus(prodCode);
        const std::vector<product_line_record_type> stored = storedCardLines(aLines, card);
        TProdCollection cardLines(10, 10, card.Decimal, card.CtrlAcct, card.ProdCode, card.Store);
        // The layer date of the card's first stored line is the floor for the copies below: with a
        // floor of 100, a copy dated 90 is raised to 100 and one dated 120 is unchanged. Kit lines
        // are exempt, and the stored records are not touched.
        const int32_t f0 = stored.empty() ? 0 : stored.front().flDate;
        int64_t k = 0;
        bool kit = false;
        for (const product_line_record_type& l : stored) {
            if (l.Date > aRequest.ToDate)
                continue;
            auto copy = std::make_unique<product_line_class_type>(l);
            if (!isKitLine(l) && copy->Line.flDate < f0)
                copy->Line.flDate = f0;
            kit = kit || isKitLine(l);
            // This running balance serves only the status text; the clean-up itself works from the
            // layers.
            k += l._type == plRECEIPT ? l.Units : -int64_t(l.Units);
            aHooks.showStatus(prodCode + QStringLiteral(": likutis ") + unitsText(card, k));
            cardLines.Add(std::move(copy));
        }
        StockWarnings warnings;
        CostLots costs;
        costs.fill(cardLines, warnings);
        // A card with no open layers passes as well: its stock is used up, so its movements can go
        // without any receipt taking their place.
        bool receiptsOnly = !kit;
        for (const CostLot& layer : costs.lots())
            receiptsOnly = receiptsOnly && layer.Kind == plRECEIPT;
        if (!receiptsOnly) {
            // Writing the remainder as receipts would change the card's balance or lose its kit.
            count.Skipped << cardText(card.CtrlAcct, card.ProdCode, card.Store);
            // The skipped card's lines still count as steps, so that progress keeps pace.
            if (perLine)
                for (std::size_t i = 0; i < stored.size(); ++i)
                    aHooks.step();
            continue;
        }

        // These point into the lots held by costs, which must stay unchanged until the inserts
        // below are done.
        std::vector<const CostLot*> costList;  // the layers no stored line has matched yet
        std::size_t left = stored.size();       // the card's lines after the run
        for (const CostLot& layer : costs.lots())
            costList.push_back(&layer);
        for (const product_line_record_type& l : stored) {
            if (perLine)
                aHooks.step();
            // Later lines and reservations stay in the file and remain counted in left, so a card
            // that has any is not taken for empty.
            if (l.Date > aRequest.ToDate || l._type == plRESERVATION)
                continue;
            bool kept = false;
            for (std::size_t i = 0; i < costList.size(); ++i)
                if (sameLayer(l, *costList[i])) {
                    // A matched layer is used up, so two identical lines are both kept only if
                    // there are two identical layers.
                    costList.erase(costList.begin() + std::ptrdiff_t(i));
                    kept = true;
                    break;
                }
            if (kept)
                continue;
            if (!findStoredLine(aLines, l.No))
                throw AssertionFailure(QStringLiteral("PRODPURG -> line gone"));
            if (write)
                aLines.DeleteRecord();
            ++count.Deleted;
            --left;
        }
        // Take receipts of 10 and 5, an issue of 12 and one open layer of 3. No line equals the
        // layer, so all three are deleted and left falls from 3 to 0; the layer to be inserted
        // makes it 1, and the card stays.
        left += costList.size();
        const bool goes = aRequest.DeleteEmpty && left == 0;
        // The count-only run stops here for the card, recording what would be inserted and
        // deleted; Updated stays 0 because the card is not settled.
        if (!write) {
            count.Inserted += int(costList.size());
            count.CardsDeleted += goes;
            continue;
        }
        for (const CostLot* layer : costList) {
            product_line_record_type n = layer->line();
            // The number is cleared so that the file assigns a new one.
            n.No = 0;
            // A layer without a document date takes its layer date instead.
            if (n.Date == 0)
                n.Date = n.flDate;
            n._type = plRECEIPT;
            if (n.Descr.Length == 0)
                n.Descr.setText(QStringLiteral("LIKUTIS"));
            n.CtrlAcct = card.CtrlAcct;
            n.ProdCode = card.ProdCode;
            n.Store = card.Store;
            n.ItemNo = 0;
            if (n.Purchase.Doc.Db == dbPCHD)
                n.Purchase.Sign = char(255);
            std::memcpy(aLines.Data(), &n, sizeof n);
            aLines.InsertRecord();
            ++count.Inserted;
        }
        // The copies have served their purpose; settleCard reads the lines again from the file,
        // including those just inserted.
        cardLines.FreeAll();

        if (settleCard(aCards, aLines, card, aHooks))
            ++count.Updated;
        if (goes) {
            ++count.CardsDeleted;
            aHooks.showStatus(prodCode + QStringLiteral(": likutis ") + unitsText(card, card.OnHandUnits) +
                              QStringLiteral(" -> IŠTRINAMA..."));
            // Located again because settleCard returns without positioning on the card when
            // nothing changed.
            if (!findCard(aCards, card.CtrlAcct, card.ProdCode, card.Store))
                throw AssertionFailure(QStringLiteral("PRODPURG -> card gone"));
            aCards.DeleteRecord();
        }
    }
    if (transaction)
        transaction->Commit();
    aHooks.stopProgress();
    return count;
}

QString prodPurgeResult(const ProdPurgeCount& aCount)
{
    // Zero counts are left out: 4 deleted, 1 updated and 0 inserted append " -4 *1". Deleted and
    // skipped cards are not part of the text.
    QString t = QStringLiteral("ATSARGŲ IŠVALYMAS SĖKMINGAI ATLIKTAS:");
    if (aCount.Deleted > 0)
        t += QStringLiteral(" -") + QString::number(aCount.Deleted);
    if (aCount.Updated > 0)
        t += QStringLiteral(" *") + QString::number(aCount.Updated);
    if (aCount.Inserted > 0)
        t += QStringLiteral(" +") + QString::number(aCount.Inserted);
    return t;
}

}  // namespace vx
