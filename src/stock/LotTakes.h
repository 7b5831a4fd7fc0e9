#pragma once
// How one invoice line takes its units from its card's lots, as the invoice-wide routines
// (write-off, move, repricing) all do: the card's cost layers, neighbours of one exact cost
// dated up to the invoice date merged, in first-in order; only the lots up to the last one
// dated on or before the invoice date are available. A shortage gives the line the units
// that are there (shown in its grid row) and raises 1125; goods reserved beyond what is free
// raise 1151. The takes are worked out in memory; the caller makes the lines. UI thread.
#include "data/Prod_Dat.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vx {

class CardLines;
class InvoiceStockForm;
class StockWarnings;

// One take: the lot (a receipt's remainder, its layer date in flDate) and the units from it.
struct LotTake {
    product_line_record_type Lot;
    int32_t Units;
};

// Whose words the 1151 refusal uses.
enum class ShortageText : uint8_t {
    WriteOff,  // the card, the date and the line's units in the first place
    Move,      // the line's units in the first place
};

// The takes of invoice line aRow on the card c (loaded): none for a card that issues
// nothing; else from the first available lot ('-', 'F') or from the last ('L') until the
// line's units are covered.
std::vector<LotTake> takeLots(CardLines& c, InvoiceStockForm& aForm, int32_t aRow, int32_t aDate,
                              ShortageText aText);
// The same for aUnits of any document's line: before 1125 is raised, aShortage gets the units
// that are there, for the line to show them.
std::vector<LotTake> takeLots(CardLines& c, int32_t aUnits, int32_t aDate, ShortageText aText,
                              StockWarnings& aWarnings, const std::function<void(int32_t)>& aShortage);

// The acquisition document a moved lot carries on: its own purchase link, else its document
// when that is a purchase, else none.
long_doc_type acquisitionOf(const product_line_record_type& aLot);

// Inserts aCount - 1 copies of line aRow right after it (numbered 0, as new lines), the
// lines below moving down.
void splitInvoiceLine(InvoiceStockForm& aForm, int32_t aRow, int32_t aCount);

}  // namespace vx
