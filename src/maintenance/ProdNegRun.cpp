/*
 * Finds the cards whose replayed stock ends in a negative cost layer and writes their lines anew
 * through the stock engine. correctNegativeStock reads all cards first, then for each bad card
 * deletes the stored lines and passes them one by one to receive, issue or insertAsStored, calling
 * correct when an issue would exceed what is on hand. The engine makes its own lines, so
 * patchNewLines afterwards restores the fields it was not given. Both files share their current
 * record between these helpers, so each positions on the record it needs before changing it.
 */
#include "maintenance/ProdNegRun.h"

#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "maintenance/StockCardRows.h"
#include "shell/Run.h"
#include "stock/CardLines.h"
#include "stock/Prod_Copy.h"
#include "stock/Prod_Det.h"
#include "stock/Prod_Off.h"

#include <cstring>
#include <vector>

namespace vx {

namespace {

// Reads the list from its end: trailing reservations are passed over, then the block of layer
// lines is checked until a line of another kind ends it. A list without layers after its movements
// answers false, as does an empty one. It relies on SetOnHandData having been called on the list.
bool endsNegative(const TProdCollection& aList)
{
    int32_t i = aList.Count() - 1;
    while (i >= 0 && isReservationLine(aList.Line(i)))
        --i;
    for (; i >= 0 && isLayerLine(aList.Line(i)); --i)
        if (aList.Line(i).Units < 0)
            return true;
    return false;
}

// ReceiveProduct and TakeProduct are given no card key, so the card must be the current record of
// aCards before either is called.
void positionOn(TxBtrieve& aCards, const product_header_record_type& aCard)
{
    if (!findCard(aCards, aCard.CtrlAcct, aCard.ProdCode, aCard.Store))
        throw AssertionFailure(QStringLiteral("PRODNEG -> card gone"));
}

// The lines the engine wrote after aLastNo, each given what the engine does not carry over.
template <class Patch>
void patchNewLines(TxBtrieve& aLines, int32_t aLastNo, Patch aPatch)
{
    const int32_t from = aLastNo + 1;
    // The new lines are collected before the first change, because deleting and inserting would
    // move the position of the walk and could bring reinserted lines into it. With aLastNo 120 the
    // search starts at 121.
    std::vector<product_line_record_type> made;
    for (bool ok = findGreaterOrEqual(aLines, keys::PDLN::No, &from, sizeof from); ok; ok = aLines.NextRecord())
        made.push_back(rec<product_line_record_type>(aLines));
    for (product_line_record_type l : made) {
        const int32_t transNo = l.TransNo;
        // The patch works on the copy and answers whether it must be stored; false leaves the
        // engine's line untouched.
        if (!aPatch(l))
            continue;
        if (!findStoredLine(aLines, l.No))
            throw AssertionFailure(QStringLiteral("PRODNEG -> line gone"));
        // An unchanged journal link allows an update in place, which keeps the line's number.
        if (l.TransNo == transNo) {
            std::memcpy(aLines.Data(), &l, sizeof l);
            aLines.UpdateRecord();
            continue;
        }
        // The journal link is a key the record manager does not let change: the line goes in anew.
        aLines.DeleteRecord();
        // A zero number asks the file to assign a new one on insert.
        l.No = 0;
        std::memcpy(aLines.Data(), &l, sizeof l);
        aLines.InsertRecord();
    }
}

void receive(TxBtrieve& aCards, TxBtrieve& aLines, const product_header_record_type& aCard,
             const product_line_record_type& aLine)
{
    positionOn(aCards, aCard);
    // Taken before the engine call, since it is the mark that separates the lines it adds from the
    // older ones.
    const int32_t last = lastStoredLineNo(aLines);
    int32_t date = aLine.Date;
    ReceiveProduct(aCards, aLines, date, aLine.CustCode, aLine.Units, aLine.Cost, aLine.Doc, aLine.Descr.text(), true);
    patchNewLines(aLines, last, [&aLine](product_line_record_type& l) {
        // A line that already agrees in all four fields is left alone, which spares a needless
        // rewrite.
        if (l.TransNo == aLine.TransNo && l.flDate == aLine.flDate &&
            std::memcmp(&l.Purchase, &aLine.Purchase, sizeof l.Purchase) == 0 && l.Descr.raw() == aLine.Descr.raw())
            return false;
        l.TransNo = aLine.TransNo;
        l.flDate = aLine.flDate;
        l.Purchase = aLine.Purchase;
        l.Descr = aLine.Descr;
        return true;
    });
}

void correct(TxBtrieve& aCards, TxBtrieve& aLines, const product_header_record_type& aCard, int32_t aDate,
             int32_t aUnits, double aCost)
{
    positionOn(aCards, aCard);
    int32_t date = aDate;
    ReceiveProduct(aCards, aLines, date, code_type{}, aUnits, aCost, negativeStockCorrectionDoc(), QString(), true);
}

void issue(TxBtrieve& aCards, TxBtrieve& aLines, const product_header_record_type& aCard,
           const product_line_record_type& aLine)
{
    positionOn(aCards, aCard);
    const int32_t last = lastStoredLineNo(aLines);
    int32_t taken = 0;
    double cost = 0;
    long_doc_type layerDoc{};
    TakeProduct(aCards, aLines, aLine.Date, aLine.CustCode, aLine.Units, aLine.Doc, 0, true, false, taken, cost,
                layerDoc);
    // A shortfall would lose part of the issue, so it raises an exception, which leaves the run
    // before its commit.
    if (taken != aLine.Units)
        throw AssertionFailure(QStringLiteral("PRODNEG -> issue not whole"));
    patchNewLines(aLines, last, [&aLine](product_line_record_type& l) {
        // Lines of other kinds that the engine may add are not given the issue's link and
        // description.
        if (!isIssueLine(l))
            return false;
        l.TransNo = aLine.TransNo;
        l.Descr = aLine.Descr;
        return true;
    });
}

// Bypasses the engine for lines that are neither receipt nor issue: the record is built under the
// card's own key, and only its number is new.
void insertAsStored(TxBtrieve& aLines, const product_header_record_type& aCard, const product_line_record_type& aLine)
{
    product_line_record_type r{};
    ProductLineToRecord(aLine, r, aCard.CtrlAcct, aCard.ProdCode, aCard.Store);
    r.No = 0;
    std::memcpy(aLines.Data(), &r, sizeof r);
    aLines.InsertRecord();
}

}  // namespace

long_doc_type negativeStockCorrectionDoc()
{
    long_doc_type d{};
    d.Db = 0;
    d.Code.setRaw(String2Kbl(QStringLiteral("Atsargų neigiamo likučio koregavimas")).left(20));
    return d;
}

NegativeStockCount correctNegativeStock(TxBtrieve& aCards, TxBtrieve& aLines, const RunHooks& aHooks)
{
    // Checked before progress and transaction start, so an empty line file raises with nothing to
    // undo.
    aLines.SetKeyNumber(keys::PDLN::No);
    if (!aLines.FirstRecord())
        throw EVexadorException(1020, QStringLiteral("Atsargų kortelės judėjimo"));
    NegativeStockCount count;
    // The cards are copied out first because the loop below repositions and updates the same file.
    std::vector<product_header_record_type> cards;
    for (bool ok = aCards.StepFirstRecord(); ok; ok = aCards.StepNextRecord())
        cards.push_back(rec<product_header_record_type>(aCards));
    aHooks.startProgress(int(cards.size()), QStringLiteral("minutėlę..."));
    aHooks.showStatus(QStringLiteral("Tikrinam atsargas: ..."));

    const std::unique_ptr<RunTransaction> transaction = aHooks.begin(aCards);
    for (const product_header_record_type& card : cards) {
        aHooks.step();
        aHooks.showStatus(QStringLiteral("Tikrinam atsargų kortelę: ") + cardText(card.CtrlAcct, card.ProdCode, card.Store));
        const std::vector<product_line_record_type> stored = storedCardLines(aLines, card);
        if (stored.empty())
            continue;
        TProdCollection list(10, 10, card.Decimal, card.CtrlAcct, card.ProdCode, card.Store);
        for (const product_line_record_type& l : stored)
            list.Add(std::make_unique<product_line_class_type>(l));
        // The stored lines are put in order and the layers computed here; endsNegative and the
        // rewrite below both depend on that result.
        list.SetRange();
        list.SetOnHandData();
        if (!endsNegative(list))
            continue;
        ++count.Cards;
        // Taken from the ordered list and without its layer lines, which are computed results and
        // not movements.
        std::vector<product_line_record_type> rewrite;
        for (const product_line_class_type* l : list)
            if (!isLayerLine(l->Line))
                rewrite.push_back(l->Line);

        // The stored copies, not the list, supply the numbers to delete. From here until the
        // rewrite ends the card's lines exist only in memory, and the open transaction covers that
        // gap.
        for (const product_line_record_type& l : stored) {
            if (!findStoredLine(aLines, l.No))
                throw AssertionFailure(QStringLiteral("PRODNEG -> line gone"));
            aLines.DeleteRecord();
        }
        // The lines are written again in their own order, so what is on hand before an issue
        // is what the receipts and issues written before it leave.
        int64_t onHand = 0;
        for (const product_line_record_type& l : rewrite) {
            if (isReceiptLine(l)) {
                receive(aCards, aLines, card, l);
                onHand += l.Units;
            } else if (isIssueLine(l)) {
                // With a receipt of 5 followed by an issue of 8, 5 is below 8, so a correction of
                // 3 is received at the issue's date and cost. On hand becomes 8, and the issue
                // then brings it to 0. The difference is 64-bit and is clamped to the width of a
                // line's units.
                if (onHand < l.Units) {
                    correct(aCards, aLines, card, l.Date, clampUnits(l.Units - onHand), l.Cost);
                    ++count.Corrections;
                    onHand = l.Units;
                }
                issue(aCards, aLines, card, l);
                onHand -= l.Units;
            } else {
                insertAsStored(aLines, card, l);
            }
        }
        // The engine settled the card without the reservations, which come back last.
        positionOn(aCards, card);
        // The reference is into the file's record buffer, so only the reserved units change and
        // the other figures stay as the engine left them. The wanted value comes from the copy
        // read before the run.
        auto& now = rec<product_header_record_type>(aCards);
        if (now.OnOrderUnits != card.OnOrderUnits) {
            now.OnOrderUnits = card.OnOrderUnits;
            aCards.UpdateRecord();
        }
    }
    transaction->Commit();
    aHooks.stopProgress();
    aHooks.showStatus(QStringLiteral("Restauravimas užbaigtas. Atstatyta "));
    return count;
}

}  // namespace vx
