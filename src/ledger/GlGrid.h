#pragma once
// The typing rules of the journal-entry grid without the grid: the filter of a typed
// amount, the balancing proposal row and the running totals. Rows are what the grid shows
// (account, debit, credit texts); nothing here reads or writes a file. UI thread only
// (amounts are parsed by the money routines).
#include "data/Money.h"
#include "ledger/GlEntry.h"

#include <QString>
#include <vector>

namespace vx {

// An amount cell after the filter, and where its caret goes.
struct AmountText {
    QString Text;
    int Caret = 0;
    bool operator==(const AmountText&) const = default;
};

// Filters the text of an amount cell being typed (caret: the caret's place in aText): the
// first "." becomes ","; only digits, one leading sign and one "," stay, with at most two
// digits after it; a euro sign at the end stays at the end.
AmountText filterAmountText(const QString& aText, int aCaret);

// The balancing proposal: the first row without an account whose next row has none either
// (the last row when there is none) gets the difference of the amounts above it, on the
// smaller side; its amounts are emptied first. Returns that row's index.
int proposeBalance(std::vector<GlEntryRow>& aRows);

// Totals of the rows that have an account, each amount rounded to whole cents.
DrCr gridTotals(const std::vector<GlEntryRow>& aRows);

// A typed amount as money; text that is no amount counts as 0 while typing.
int64_t typedAmount(const QString& aText);

}  // namespace vx
