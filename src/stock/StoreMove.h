#pragma once
// The one walk behind a move between stores and a repricing: each invoice line is issued
// from its card's lots (as a write-off takes them) and the same units arrive, lot by lot,
// as receipts on the target card (the card of the same product in the target store and
// control account, made as a copy of the source when missing). A move keeps the costs and
// splits the invoice line per lot; a repricing sets the receipts' cost by the move kind and
// gives the line the average old cost. Units are carried to the target's decimals; a move
// the target's decimals cannot hold exactly is refused. Runs inside the invoice's save
// transaction; never begins or ends one. ProdMove and ProdPrce are its two callers. UI thread.
#include "data/Fld_Dat.h"

#include <cstdint>

namespace vx {
class InvoiceStockForm;
}

// How a repricing values the units on the target card.
enum product_move_type : uint8_t {
    pmtpTAX_INTO_COST = 0,  // "Mokesčius į savikainą": the line's price with its tax becomes the cost
    pmtpCOST = 1,           // "Savikainą": the line's price becomes the cost
    pmtpPRICE = 2,          // "Kainą": the cost stays; the line's price becomes the card's sale price
};

namespace vx {

struct StoreMoveSpec {
    bool Reprice = false;  // false: a move
    int32_t Date = 0;
    code_type ToStore{};
    code_type ToCtrlAcct{};  // empty: the source card's account
    long_doc_type Doc{};
    bool CreateCard = false;  // a move may make a missing target card (a repricing always does)
    product_move_type MoveType = pmtpCOST;
    code_type TaxCode{};  // the invoice's tax code, for pmtpTAX_INTO_COST
    bool Commit = true;   // false: only the source side, in memory
};

void moveToStore(InvoiceStockForm& aForm, const StoreMoveSpec& aSpec);

}  // namespace vx
