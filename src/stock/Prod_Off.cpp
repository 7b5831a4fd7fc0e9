/*
 * Changes a stock card by loading its lines, testing the request against them in memory and only
 * then writing. An issue is cut into lines by cost lot, each line carrying its lot's cost, and the
 * average of those lines is the cost handed back. Receipts and reservations add one line each,
 * while a release shortens or deletes the reservation lines of its document. The write-off of an
 * invoice runs the same kind of issue for each of its lines and then splits the invoice line to
 * match the lots taken. CardLines holds the loaded card throughout, and a cache can carry it from
 * one issue to the next.
 */
#include "stock/Prod_Off.h"

#include "data/TxBtrieve.h"
#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "data/InvLines.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dat.h"
#include "data/VxError.h"
#include "stock/CardLines.h"
#include "stock/InvoiceStockForm.h"
#include "stock/KeptCard.h"
#include "stock/LotTakes.h"
#include "stock/Prod_Cost.h"
#include "stock/Prod_Det.h"
#include "stock/StockWarnings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

using vx::CardLines;
using vx::LinePtr;
using vx::lotUnits;
using vx::raiseBalance;
using vx::raiseOrder;
using vx::raiseReserved;
using vx::sameDoc;
using vx::takesInOrder;

void TakeProduct(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile, int32_t aDate, const code_type& aCustCode,
                 int32_t aUnits, const long_doc_type& aDoc, uint8_t aMode, bool aCommit, bool aWantCost,
                 int32_t& aTaken, double& aCost, long_doc_type& aLayerDoc, vx::StockWarnings* aWarnings,
                 vx::CardLineCache* aCards)
{
    // aCost goes both ways, so the return's cost is saved before the result is zeroed. With
    // neither aCommit nor aWantCost the caller's value is left alone.
    const double returnCost = aCost;
    aTaken = 0;
    if (aCommit || aWantCost)
        aCost = 0;
    if (aUnits <= 0)
        return;

    vx::StockWarnings ownWarnings;
    vx::StockWarnings& warnings = aWarnings ? *aWarnings : ownWarnings;
    // A card kept from an earlier issue brings its lines and lots ready made, and its warnings are
    // passed on again; otherwise the card is loaded and its lots are built here.
    vx::KeptCard* kept = aCards ? aCards->kept(aHeaderFile, aLineFile, aDate) : nullptr;
    std::optional<CardLines> loaded;
    vx::CostLots loadedLots;
    const std::vector<vx::CostLot>* lots = nullptr;  // first in first
    if (kept) {
        kept->warn(warnings);
        lots = &kept->lots();
    } else {
        loaded.emplace(aHeaderFile, aLineFile);
        loaded->useCache(aCards);
        loaded->load(aDate);
        if (!loaded->Any)
            raiseBalance(*loaded, aDate, 0);
        loadedLots.fill(loaded->List, warnings);
        loadedLots.orderFirstIn(aDate, false);
        lots = &loadedLots.lots();
    }
    CardLines& c = kept ? kept->lines() : *loaded;

    const char method = c.Card.SaleMethod;
    const bool negative = vx::negativeBalancesAllowed();
    std::vector<LinePtr> issued;
    double value = 0;
    int64_t taken = 0;
    if (method == plFREE_ISSUE || method == plFIFO_ISSUE || method == plLIFO_ISSUE) {
        int32_t onHand = 0, reserved = 0;
        c.List.AvailableUnits(onHand, reserved);
        // The document's own reservation must not block its own issue. With 10 on hand and 6
        // reserved, 4 of them by this document, an issue of 7 would find only 4 free; counting
        // just the other 2 leaves 8 and it passes.
        int64_t counted = reserved;
        if (aMode == kOwnReservationMode)
            for (const product_line_class_type* l : c.List)
                if (vx::isReservationLine(l->Line) && sameDoc(l->Line.Doc, aDoc))
                    counted -= l->Line.Units;
        // The sum is done in 64 bits so that large balances cannot overflow. Units reserved by
        // others refuse the issue even where negative balances are allowed; a plain shortage is
        // refused only where they are not.
        if (int64_t(onHand) - counted < aUnits) {
            if (counted > 0)
                raiseReserved(c, aUnits, onHand, counted);
            if (!negative)
                raiseBalance(c, aDate, onHand);
        }
        // The balance alone is not enough, since the issue is valued from lots: these must cover
        // the units too, unless the balance may go negative.
        int64_t inLots = 0;
        for (const vx::CostLot& l : *lots)
            inLots += lotUnits(l);
        if (inLots < aUnits && !negative)
            raiseBalance(c, aDate, inLots);

        const bool notes = vx::transferNotes();
        const vx::CostLot* last = nullptr;
        // Makes one issue line from a lot and adds to the running units and value, so taken stays
        // equal to the units of the lines in issued.
        auto take = [&](const vx::CostLot& aLot, int32_t aQty, bool aLayer = true) {
            LinePtr l = c.newLine(method, aDate, aQty, aCustCode, aDoc);
            l->Line.Cost = aLot.Cost;
            l->Line.flDate = aLot.FlDate;
            if (notes && aLot.From->Descr.Length > 0)
                l->Line.Descr = aLot.From->Descr;
            taken += aQty;
            value += Fixed2Float(c.Card.Decimal, aQty) * aLot.Cost;
            issued.push_back(std::move(l));
            // aLayer is false for the temporary lot built below for units beyond the stock; a
            // pointer to it would dangle once that call ends.
            if (aLayer)
                last = &aLot;
        };
        // A purchase return first looks for the receipt it undoes: a lot with the same cost and
        // exactly the same units, whatever the method. With lots of 5 at 2.00 and 8 at 2.50,
        // returning 8 at 2.50 takes the second lot whole even under FIFO. Without a match the
        // usual order applies.
        bool returned = false;
        if (aDoc.Db == dbPCHD) {
            for (const vx::CostLot& l : *lots) {
                if (l.receipt() && l.Cost == returnCost && l.Units == aUnits) {
                    take(l, aUnits);
                    returned = true;
                    break;
                }
            }
        }
        if (!returned) {
            // The lots stand first in first, so LIFO reads them from the end and the other methods
            // from the front. For 9 units out of lots of 5 and 8, FIFO takes 5 and 4, LIFO takes 8
            // and 1.
            const bool fromEnd = method == plLIFO_ISSUE;
            const std::size_t n = lots->size();
            for (std::size_t k = 0; k < n && taken < aUnits; ++k) {
                const vx::CostLot& lot = (*lots)[fromEnd ? n - 1 - k : k];
                if (lotUnits(lot) > 0)
                    take(lot, int32_t(std::min<int64_t>(lot.Units, aUnits - taken)));
            }
        }
        if (taken < aUnits) {
            if (!negative)
                raiseBalance(c, aDate, taken);
            // Beyond the stock: the rest is issued at the last cost taken, as a lot of its own
            // below zero, so that the issue lines hold every unit reported taken.
            product_line_record_type rest{};
            // Without any lot taken there is no last cost, so the latest receipt's cost is used.
            // With 6 in lots and 10 issued, the remaining 4 become one more line at that price.
            rest.Cost = last ? last->Cost : c.latestReceiptCost();
            rest.flDate = aDate;
            take(vx::CostLot(rest, 0), int32_t(aUnits - taken), false);
        }
        if (last)
            aLayerDoc = last->doc();
    }
    // Tested only when writing, so a trial run still returns units and cost for a date before the
    // latest issue.
    if (aCommit && takesInOrder(method) && aDate < c.LatestIssueDate)
        raiseOrder(c, c.LatestIssueDate);

    aTaken = int32_t(taken);
    // The average is weighted by units: 5 at 2.00 and 4 at 3.00 give 22 / 9, about 2.44. With
    // nothing taken it is 0, which avoids a division by zero.
    if (aCommit || aWantCost)
        aCost = taken > 0 ? value / Fixed2Float(c.Card.Decimal, aTaken) : 0;
    if (!aCommit)
        return;
    if (!kept) {
        c.writeWith(std::move(issued));
        return;
    }
    // c refers to the kept card's own lines here, so the key is taken before the write can change
    // them.
    const std::string key = c.cacheKey();
    try {
        // A false result means the kept lines can't serve the next issue; dropping them makes that
        // issue load the card again.
        if (!kept->write(std::move(issued)))
            aCards->dropKept(key);
    } catch (...) {
        aCards->dropKept(key);  // the list may hold what the file does not
        throw;
    }
}

void ReceiveProduct(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile, int32_t& aDate, const code_type& aCustCode,
                    int32_t aUnits, double aCost, const long_doc_type& aDoc, const QString& aDescr, bool aCommit)
{
    if (aUnits <= 0)
        return;
    CardLines c(aHeaderFile, aLineFile);
    c.load();
    const int32_t date = aDate > 0 ? aDate : c.LatestDate;
    if (date <= 0)
        throw EVexadorException(1087, QStringLiteral("Data"));  // no line to take the date from
    const int32_t latestIssue = c.List.flDate();
    if (aCommit && takesInOrder(c.Card.SaleMethod) && date < latestIssue)
        raiseOrder(c, latestIssue);
    // The caller's date is replaced only after the checks, so a refused receipt leaves it as it
    // was.
    aDate = date;
    LinePtr l = c.newLine(plRECEIPT, date, aUnits, aCustCode, aDoc);
    l->Line.Cost = aCost;
    l->Line.Descr.setText(aDescr.left(65));
    c.addLine(std::move(l), aCommit);
}

void OrderProduct(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile, int32_t aDate, const code_type& aCustCode,
                  int32_t aUnits, const long_doc_type& aDoc, bool aCommit, int32_t& aTaken)
{
    aTaken = 0;
    if (aUnits <= 0)
        return;
    CardLines c(aHeaderFile, aLineFile);
    c.load();
    if (!c.Any)
        raiseBalance(c, aDate, 0);
    int32_t onHand = 0, reserved = 0;
    c.List.AvailableUnits(onHand, reserved);
    // Only free units can be reserved, whether or not negative balances are allowed: with 10 on
    // hand and 7 reserved, 3 pass and 4 are refused.
    if (int64_t(onHand) - reserved < aUnits)
        raiseReserved(c, aUnits, onHand, reserved);
    c.addLine(c.newLine(plRESERVATION, aDate, aUnits, aCustCode, aDoc), aCommit);
}

void CancelProductOrder(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile, const code_type& /*aCustCode*/,
                        int32_t aUnits, const long_doc_type& aDoc)
{
    if (aUnits <= 0)
        return;
    CardLines c(aHeaderFile, aLineFile);
    c.load();
    std::vector<LinePtr> ofDoc;
    // Walking backwards keeps the indexes still to visit valid while lines are taken out; the
    // reverse below puts them back in list order.
    for (int32_t i = c.List.Count() - 1; i >= 0; --i)
        if (vx::isReservationLine(c.List.Line(i)) && sameDoc(c.List.Line(i).Doc, aDoc))
            ofDoc.push_back(c.List.AtDelete(i));
    std::reverse(ofDoc.begin(), ofDoc.end());
    // The release runs down the document's lines in order, each taking what is still to go.
    int64_t rest = aUnits;
    std::vector<int32_t> deleted;
    for (LinePtr& l : ofDoc) {
        if (!c.Stored->contains(l->Line.No))
            continue;  // never stored: nothing to release
        // With lines of 5 and 4 and a release of 7, the first is deleted, the second goes back
        // with 2, and later lines return unchanged because nothing is left to release.
        if (l->Line.Units <= rest) {
            rest -= l->Line.Units;
            deleted.push_back(l->Line.No);
        } else {
            l->Line.Units -= int32_t(rest);
            rest = 0;
            c.List.Add(std::move(l));
        }
    }
    // The layers are set once the shortened lines are back in the list. Deleted lines are no
    // longer in it, so their records are removed by number before the write.
    c.List.SetFinalLayers();
    c.settle();
    for (int32_t no : deleted)
        c.remove(no);
    c.write();
}

namespace {

TVexaBtrieve& formFile(vx::InvoiceStockForm& aForm, db_type aDb)
{
    TVexaBtrieve* f = aForm.Btr(aDb);
    if (!f)
        throw vx::AssertionFailure(QStringLiteral("ERROR -> Prod_off: file not open"));
    return *f;
}

// The i-th of the k lines a written-off line became: the units of the i-th take at the
// lot's cost, the lot's acquisition document, no discount, no tax.
void priceAtLot(invoice_detail_record_type& aLine, const product_line_record_type& aIssue)
{
    aLine.Item.Units = aIssue.Units;
    aLine.UnitSale.Price = aIssue.Cost;
    aLine.UnitSale.Revenue = aIssue.Cost;
    aLine.UnitSale.DiscTaken = {};
    aLine.UnitSale.DiscAmnt = 0;
    aLine.UnitSale.Tax = {};
    aLine.UnitSale.Tax.Mode = 's';
    aLine.Prch.UnitCost = aIssue.Cost;
    aLine.Prch.Doc = aIssue.Purchase.Doc;
}

}  // namespace

void WriteOffInvoiceProducts(vx::InvoiceStockForm& aForm, int32_t aDate, const code_type& aCustCode,
                             const long_doc_type& aDoc, bool aCommit)
{
    TVexaBtrieve& cards = formFile(aForm, dbPDHD);
    TVexaBtrieve& lines = formFile(aForm, dbPDLN);
    TInvCollection& inv = aForm.InvoiceLines();
    vx::CardLineCache read;  // each card's history read once however many lines it has
    for (int32_t i = inv.FirstItem; i < inv.Count(); ++i) {
        // A copy, because the units in the invoice line may be set to 0 below while the message
        // still needs the number asked for.
        const invoice_detail_record_type::item_type item = inv.Line(i).Item;
        if (item.Units <= 0)
            continue;
        aForm.SelectLine(i);
        // The search also makes the card current in the file, which is where CardLines takes it
        // from, so it has to come first.
        if (!vx::findCard(cards, item.CtrlAcct, item.ProdCode, item.Store))
            throw EVexadorException(1052, QStringLiteral("Atsargų kortelės"),
                                    QLatin1Char('"') + Kbl2String(item.ProdCode.raw()) + QLatin1Char(':')
                                        + Code2String(item.Store) + QLatin1Char('"'));
        CardLines c(cards, lines);
        if (c.Card.Assembly == 'T')
            continue;
        c.useCache(&read);
        c.load();
        if (!c.Any) {
            // The line is shown with 0 units before the raise, so the user finds what the card can
            // give already filled in.
            inv.Line(i).Item.Units = 0;
            aForm.SetDataLine(i, *inv.At(i));
            throw EVexadorException(1124, c.units(item.Units), QString());
        }
        const std::vector<vx::LotTake> takes = vx::takeLots(c, aForm, i, aDate, vx::ShortageText::WriteOff);
        std::vector<product_line_record_type> issued;
        // From here the name hides the line file declared above, which c has already been given.
        std::vector<LinePtr> lines;
        for (const vx::LotTake& t : takes) {
            LinePtr l = c.newLine(c.Card.SaleMethod, aDate, t.Units, aCustCode, aDoc);
            l->Line.Cost = t.Lot.Cost;
            l->Line.flDate = t.Lot.flDate;
            l->Line.Descr.setText(QStringLiteral("Nurašyta"));
            l->Line.Purchase.Doc = t.Lot.Doc;
            // Copied before the line moves into the card's list, since the invoice parts are
            // priced from it after the write.
            issued.push_back(l->Line);
            lines.push_back(std::move(l));
        }
        // The loaded layers are final ones and no listed line changed: issues after every line
        // go on from them instead of a walk of the whole card.
        c.List.AddAtEnd(std::move(lines));
        if (!aCommit)
            continue;
        if (!aForm.InTransaction())
            throw vx::AssertionFailure(QStringLiteral("ERROR -> Prod_off: not in transaction"));
        if (takesInOrder(c.Card.SaleMethod) && aDate < c.LatestIssueDate)
            raiseOrder(c, c.LatestIssueDate);
        c.settle();
        c.write();
        // Nothing was taken, so the invoice line stays whole.
        if (issued.empty())
            continue;
        vx::splitInvoiceLine(aForm, i, int32_t(issued.size()));
        for (const product_line_record_type& l : issued)
            priceAtLot(inv.Line(i++), l);
        --i;  // the walk goes on after the last of the parts
    }
    // Done once after the whole walk, also when nothing is written. The total comes last, after
    // the discount and the tax.
    aForm.SetDataLines();
    aForm.RecalcDiscount();
    aForm.RecalcTax();
    aForm.RecalcTotal();
}
