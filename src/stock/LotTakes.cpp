/*
 * Chooses the lots an issue or a move takes its units from, and helps carry the result to the
 * invoice. takeLots() builds the card's lots, checks the quantity against the lots up to the date
 * and then against stock less reservations, and returns lot and quantity pairs. The other two
 * functions find a lot's purchase document and make room for an invoice line that spans several
 * lots.
 */
#include "stock/LotTakes.h"

#include "data/DUtils.h"
#include "data/InvLines.h"
#include "data/MyErrors.h"
#include "stock/CardLines.h"
#include "stock/InvoiceStockForm.h"
#include "stock/Prod_Cost.h"

#include <algorithm>
#include <memory>

namespace vx {

std::vector<LotTake> takeLots(CardLines& c, InvoiceStockForm& aForm, int32_t aRow, int32_t aDate,
                              ShortageText aText)
{
    invoice_detail_class_type& item = *aForm.InvoiceLines().At(aRow);
    // The units are passed by value, so lowering the line in the callback does not change the
    // quantity being checked.
    return takeLots(c, item.Line.Item.Units, aDate, aText, aForm.Warnings(), [&](int32_t aAvailable) {
        item.Line.Item.Units = aAvailable;
        aForm.SetDataLine(aRow, item);
    });
}

std::vector<LotTake> takeLots(CardLines& c, int32_t aUnits, int32_t aDate, ShortageText aText,
                              StockWarnings& aWarnings, const std::function<void(int32_t)>& aShortage)
{
    const product_header_record_type& card = c.Card;
    CostLots lots;
    lots.fill(c.List, aWarnings);
    lots.mergeEqualCostNeighbours(aDate);
    lots.orderFirstIn(aDate, false);

    std::vector<LotTake> takes;
    if (!issuesStock(card.SaleMethod))
        return takes;

    const int32_t units = aUnits;
    std::size_t g = 0;
    // g ends one past the last lot dated by aDate: dates 3, 8 and 12 with aDate 10 give 2.
    for (std::size_t i = 0; i < lots.size(); ++i)
        if (lots[i].Date <= aDate)
            g = i + 1;
    int64_t available = 0;
    for (std::size_t i = 0; i < g; ++i)
        available += lotUnits(lots[i]);
    if (available < units) {
        // With 7 available of 10 asked the callback gets 7; a negative balance is passed as 0.
        if (aShortage)
            aShortage(clampUnits(std::max<int64_t>(available, 0)));
        raiseBalance(c, aDate, available);
    }
    int32_t onHand = 0, reserved = 0;
    c.List.AvailableUnits(onHand, reserved);
    // 10 on hand with 4 reserved cannot cover 7, even when the dated lots could.
    if (int64_t(onHand) - reserved < units) {
        if (aText == ShortageText::Move)
            raiseReserved(c, units, onHand, reserved);
        throw EVexadorException(1151, c.cardKey() + QStringLiteral(" ->") + IntDate2Str4(aDate)
                                          + QStringLiteral(": ") + c.units(units),
                                c.units(onHand), c.units(reserved));
    }

    // For 10 units from lots of 4, 0 and 9, first-in order takes 4 and 6, LIFO takes 9 and 1; the
    // empty lot is skipped.
    const bool fromEnd = card.SaleMethod == plLIFO_ISSUE;
    int64_t taken = 0;
    for (std::size_t k = 0; k < g && taken < units; ++k) {
        const CostLot& lot = lots[fromEnd ? g - 1 - k : k];
        if (lotUnits(lot) <= 0)
            continue;
        const int32_t q = int32_t(std::min<int64_t>(lot.Units, units - taken));
        takes.push_back({lot.line(), q});
        taken += q;
    }
    return takes;
}

long_doc_type acquisitionOf(const product_line_record_type& aLot)
{
    if (aLot.Purchase.Doc.Db == dbPCHD)
        return aLot.Purchase.Doc;
    if (aLot.Doc.Db == dbPCHD)
        return aLot.Doc;
    return {};
}

// A count of 3 at row 4 adds copies at rows 5 and 6 and pushes later rows down. Each copy still
// carries the full units of the original, so the caller has to set the share of every row.
void splitInvoiceLine(InvoiceStockForm& aForm, int32_t aRow, int32_t aCount)
{
    TInvCollection& lines = aForm.InvoiceLines();
    for (int32_t k = 1; k < aCount; ++k) {
        auto copy = std::make_unique<invoice_detail_class_type>(lines.Line(aRow));
        copy->Line.No = 0;
        lines.AtInsert(aRow + k, std::move(copy));
    }
}

}  // namespace vx
