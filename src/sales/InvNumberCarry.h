#pragma once
// A changed invoice number carried into what names the invoice: the stock lines of its cards
// (the receipts its move or repricing made on target cards included), the buyer's debt lines
// of the invoice date and the first journal description line of that date naming the old
// number as a whole word. The invoice dialog's save and the series renumbering share it. It
// writes through the files given, inside the caller's transaction. UI thread.
#include "data/Fld_Dat.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TVexaBtrieve;

namespace vx {

struct InvoiceCarryFiles {
    TVexaBtrieve& StockLines;  // PDLN
    TVexaBtrieve& DebtLines;   // DCLN
    TVexaBtrieve& Journal;     // GLTH
};

struct InvoiceCarryCard {
    code_type CtrlAcct;
    product_code_type ProdCode;
    code_type Store;
};

// Progress of the three stages: a stage starts with its title and maximum, then steps.
struct InvoiceCarryProgress {
    std::function<void(const QString&, int)> Start;
    std::function<void(int)> Step;
};

// aText with the first whole-word aOld replaced by aNew (blanks trimmed), cut to aMax
// characters; unchanged (and false) when aOld does not stand there as a word.
bool replaceNumberWord(QString& aText, const QString& aOld, const QString& aNew, int aMax = 65);

// aCards: the cards of the invoice's lines (each looked at once). aBuyer names the debt
// lines and the source store of the move's target receipts.
void carryInvoiceNumber(const InvoiceCarryFiles& aFiles, const std::vector<InvoiceCarryCard>& aCards,
                        int32_t aDate, const code_type& aBuyer, const long_code_type& aOld,
                        const long_code_type& aNew, const InvoiceCarryProgress& aProgress = {});

}  // namespace vx
