#pragma once
// The correction of negative stock balances without a window: every card whose stock,
// replayed line by line, ends with a cost layer below zero has its lines written again in
// their own order through the stock engine, with a correction receipt before each issue that
// would take more than is on hand. A receipt written back keeps its description, journal
// link, purchase link, layer date and stored cost; an issue keeps its description and journal
// link; reservations and kit lines come back as they were, with new numbers. The whole run is
// one transaction, so a failure leaves every card as it was. UI thread only.
#include "data/Fld_Dat.h"

#include <QString>

class TxBtrieve;

namespace vx {

struct RunHooks;

// The document of a correction receipt: no file kind, the code "Atsargų neigiamo likučio
// koregavimas" cut to 20 characters.
long_doc_type negativeStockCorrectionDoc();

struct NegativeStockCount {
    int Cards = 0;        // cards corrected
    int Corrections = 0;  // correction receipts written
};

// Raises 1020 ("Atsargų kortelės judėjimo") over an empty line file.
NegativeStockCount correctNegativeStock(TxBtrieve& aCards, TxBtrieve& aLines, const RunHooks& aHooks);

}  // namespace vx
