/*
 * Carries the lines of the form's purchase into stock: positive quantities are received as layers,
 * negative or returned ones are issued, and goods are moved from one store to the stores on the
 * lines. Each method walks lnList by row and finds the product card before it touches stock,
 * because the stock calls work on the card last found in the shared product file. Costs met in
 * stock are written back to the lines. MoveStockForPurchase can also split a line, so that each
 * cost lot taken gets a row of its own.
 */
#include "purchases/prod_mov.h"

#include "data/FixedPoint.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "data/VxError.h"
#include "data/Wage_Utl.h"
#include "purchases/Prch_Dlg.h"
#include "shell/Run.h"
#include "stock/CardLines.h"
#include "stock/LotTakes.h"
#include "stock/Prod_Off.h"

#include <cstring>
#include <memory>
#include <vector>

namespace vx {

double debitNoteCostFactor(const TPrchCollection& aLines, const new_extra_payment_type& aExtraAmnt)
{
    double total = 0;
    for (const purchase_detail_class_type* item : aLines)
        total += purchaseLineQuantity(item->Line) * item->Line.UnitCost;
    if (total == 0)
        return 1;
    // An extra amount that takes 20 off a cost total of 200 gives 180 / 200 = 0.9, and
    // ReceivePurchaseStock multiplies each received unit cost by it.
    return ApplyExtraPaymentFloat('-', aExtraAmnt, total) / total;
}

}  // namespace vx

namespace {

QString storeText(const code_type& aStore) { return Kbl2String(aStore.raw()); }

// The key of a card as 1128 names it (the message adds the quotes).
QString orderKey(const product_header_record_type& aCard)
{
    return storeText(aCard.CtrlAcct) + u':' + Kbl2String(aCard.ProdCode.raw()) + u':' + storeText(aCard.Store);
}

// The card a move makes in a store that has none: a copy of the source card with nothing
// of its stand, section, dates, totals or weight.
product_header_record_type destinationCard(const product_header_record_type& aSource, const code_type& aStore)
{
    // Starting from a copy carries over every field not reset below, so a new card field that
    // belongs to one store has to be reset here as well.
    product_header_record_type c = aSource;
    c.Store = aStore;
    std::memset(c.StandCode, 0, sizeof c.StandCode);
    std::memset(c.SectionCode, 0, sizeof c.SectionCode);
    c.LstPrchDate = 0;
    c.LstSaleDate = 0;
    c.OnHandUnits = 0;
    c.OnOrderUnits = 0;
    c.OnHand = 0;
    c.Weight = 0;
    return c;
}

// Under a sale method that takes lots in order, a date before the card's latest issue goes to
// raiseOrder before anything of this card is settled or written. With a latest issue on day 20,
// day 19 is refused and day 20 passes.
void writeCard(vx::CardLines& aCard, int32_t aDate, const QString& aKey)
{
    if (vx::takesInOrder(aCard.Card.SaleMethod) && aDate < aCard.LatestIssueDate)
        vx::raiseOrder(aKey, aCard.LatestIssueDate);
    aCard.settle();
    aCard.write();
}

}  // namespace

void TPrchForm::ReceivePurchaseStock()
{
    const purchase_header_record_type& h = CurPcHd();
    const long_doc_type doc{dbPCHD, h.PrchCode};
    TVexaBtrieve& cards = *Btr(dbPDHD);
    TVexaBtrieve& stockLines = *Btr(dbPDLN);
    // Worked out once, before the loop, because the loop overwrites UnitCost; taken again after
    // the first line, the factor would rest on costs already reduced.
    const double factor = h.InvType == 'i' ? vx::debitNoteCostFactor(*lnList, h.ExtraAmnt) : 1;
    for (int row = 0; row < lnList->Count(); ++row) {
        purchase_detail_record_type& l = lnList->At(row)->Line;
        SelectLine(row);
        // A line without quantity or product card makes no stock entry. findCard also leaves the
        // card current in cards, which the two stock calls depend on, as they are given no product
        // code.
        if (l.Quantity == 0 || !vx::findCard(cards, l.ItemCtrlAcct, l.ItemProdCode, l.ItemStore))
            continue;
        if (l.Quantity > 0) {
            const double cost = l.UnitCost * factor;
            int32_t date = h.Date;
            ReceiveProduct(cards, stockLines, date, h.From.Code, l.Quantity, cost, doc, QString(), true);
            // The reduced cost replaces the entered one, so a second pass over the same lines
            // would apply the factor again.
            l.UnitCost = cost;
        } else {
            int32_t taken = 0;
            double cost = l.UnitCost;
            long_doc_type layerDoc{};
            // The count is passed as a positive number, so a line of -5 takes 5 units. cost goes
            // in as the line's unit cost and is read back afterwards as the cost of what was
            // taken.
            TakeProduct(cards, stockLines, h.Date, h.From.Code, -l.Quantity, doc, uint8_t('N'), true, true, taken,
                        cost, layerDoc, &warnings);
            l.UnitCost = cost;
            l.PrchPrice = cost;
            SetDataLine(row, *lnList->At(row));
        }
    }
}

void TPrchForm::ReturnPurchaseStock()
{
    const purchase_header_record_type& h = CurPcHd();
    const long_doc_type doc{dbPCHD, h.PrchCode};
    TVexaBtrieve& cards = *Btr(dbPDHD);
    TVexaBtrieve& stockLines = *Btr(dbPDLN);
    for (int row = 0; row < lnList->Count(); ++row) {
        purchase_detail_record_type& l = lnList->At(row)->Line;
        SelectLine(row);
        // A positive quantity is what brought goods in, so lines at or below 0 have nothing to
        // give back here.
        if (l.Quantity <= 0 || !vx::findCard(cards, l.ItemCtrlAcct, l.ItemProdCode, l.ItemStore))
            continue;
        int32_t taken = 0;
        double cost = l.PrchPrice;  // the layer of this cost is the one bought
        long_doc_type layerDoc{};
        TakeProduct(cards, stockLines, h.Date, h.From.Code, l.Quantity, doc, uint8_t('N'), true, true, taken, cost,
                    layerDoc, &warnings);
        l.PrchPrice = cost;
        SetDataLine(row, *lnList->At(row));
    }
}

void TPrchForm::MoveStockForPurchase(int32_t aDate, const code_type& aSourceStore, bool aCommit,
                                     const long_doc_type& aDoc)
{
    // Without aCommit the takes are still worked out and the lines changed, but no card is
    // written. Writing needs the transaction because two cards are written for each line, and an
    // error on a later line must be able to undo the earlier ones.
    if (aCommit && !inTransaction)
        throw vx::AssertionFailure(QStringLiteral("ERROR -> Prod_Mov: not in transaction"));
    TVexaBtrieve& cards = *Btr(dbPDHD);
    TVexaBtrieve& stockLines = *Btr(dbPDLN);
    splitRows_ = 0;
    for (int row = 0; row < lnList->Count(); ++row) {
        // Taken as a copy, because the shortage callback and the split below change the list
        // entry, while the quantity and store first asked for are still needed.
        const purchase_detail_record_type line = lnList->At(row)->Line;
        if (line.Quantity <= 0)
            continue;
        SelectLine(row);
        if (!vx::findCard(cards, line.ItemCtrlAcct, line.ItemProdCode, aSourceStore))
            throw EVexadorException(1052, QStringLiteral("Prekės KontrlSąsk:Kodas:Sandėlis"),
                                    vx::cardText(line.ItemCtrlAcct, line.ItemProdCode, aSourceStore));
        vx::CardLines source(cards, stockLines);
        source.load();
        if (!source.Any)
            throw EVexadorException(1124, source.units(line.Quantity), source.cardKey());

        const std::vector<vx::LotTake> takes =
            vx::takeLots(source, line.Quantity, aDate, vx::ShortageText::Move, warnings, [&](int32_t aAvailable) {
                lnList->At(row)->Line.Quantity = aAvailable;
                SetDataLine(row, *lnList->At(row));
                // Subtracting the rows inserted so far gives the row's place before any split. If
                // row 0 became rows 0 to 2, the old row 1 stands at 3, and 3 - 2 = 1.
                shortRow_ = row - splitRows_;
                shortUnits_ = aAvailable;
            });
        std::vector<product_line_record_type> receipts;
        const QString toStore = storeText(line.ItemStore);
        for (const vx::LotTake& t : takes) {
            vx::LinePtr issue = source.newLine(source.Card.SaleMethod, aDate, t.Units, line.ItemStore, aDoc);
            issue->Line.Cost = t.Lot.Cost;
            issue->Line.flDate = t.Lot.flDate;
            issue->Line.Descr.setText((QStringLiteral("Perkelta į sandėlį ") + toStore).left(65));
            // The lot's acquisition document passes through the receipt to the line in the
            // destination store, so the origin of the goods survives the move.
            issue->Line.Purchase.Doc = vx::acquisitionOf(t.Lot);
            // Copied before the issue is moved into the list, after which the pointer holds
            // nothing.
            product_line_record_type receipt = issue->Line;
            receipt.flDate = aDate;
            receipt.Descr = {};
            receipts.push_back(receipt);
            source.List.Add(std::move(issue));
        }
        source.List.SetFinalLayers();
        if (aCommit)
            writeCard(source, aDate, orderKey(source.Card));

        const bool stored = vx::findCard(cards, source.Card.CtrlAcct, source.Card.ProdCode, line.ItemStore);
        if (!stored) {
            // A store that lacks the product starts from a made card, put into the product file's
            // buffer before destination is built on that file.
            const product_header_record_type made = destinationCard(source.Card, line.ItemStore);
            std::memcpy(cards.Data(), &made, sizeof made);
        }
        vx::CardLines destination(cards, stockLines, !stored);
        destination.load();

        if (takes.size() > 1) {
            // Ten units taken as 6 from one lot and 4 from another turn one row into two, with 6
            // and 4 units at their own costs. The copies start with number 0, so they do not
            // repeat the number of the line they came from.
            for (std::size_t k = 1; k < takes.size(); ++k) {
                auto copy = std::make_unique<purchase_detail_class_type>(line);
                copy->Line.No = 0;
                lnList->AtInsert(row + int(k), std::move(copy));
            }
            splitRows_ += int(takes.size()) - 1;
        }
        // Runs for a single lot too, so an unsplit line also ends up with the lot's units and
        // cost.
        for (std::size_t k = 0; k < takes.size(); ++k) {
            purchase_detail_record_type& part = lnList->At(row + int(k))->Line;
            part.Quantity = takes[k].Units;
            part.PrchPrice = takes[k].Lot.Cost;
            part.UnitCost = takes[k].Lot.Cost;
        }

        const QString fromStore = storeText(aSourceStore);
        for (const product_line_record_type& r : receipts) {
            vx::LinePtr in = destination.newLine(plRECEIPT, aDate, r.Units, aSourceStore, aDoc);
            in->Line.Cost = r.Cost;
            in->Line.flDate = aDate;
            in->Line.Purchase = r.Purchase;
            in->Line.Descr.setText((QStringLiteral("Perkelta iš sandėlio ") + fromStore).left(65));
            destination.List.Add(std::move(in));
        }
        destination.List.SetFinalLayers();
        if (aCommit)
            writeCard(destination, aDate, orderKey(destination.Card));
        // Steps over the rows just inserted, which would otherwise be moved a second time. Without
        // the test, an empty list of takes would step back by one and repeat the same row
        // endlessly.
        if (!takes.empty())
            row += int(takes.size()) - 1;
    }
    SetDataLines();
}
