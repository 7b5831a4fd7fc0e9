#pragma once
// The debt lines of a print-out (reminders, reconciliation texts and acts): every line of
// every card of one customer up to the to-date, turned into the company's two kinds ('L'
// what the customer owes, 'D' what the company owes, read from the other side), summed
// into opening, period and ending balances before anything is left out, and then thinned
// by the print options: "Terminas" keeps only what is already due (payments set against
// the oldest line, lines not yet due at the to-date taken out of the overdue part) and
// "Tik neapmokėtus" keeps only what is still unpaid. The side G of a print is the group
// of the printed card's own control account. Reads only; UI thread only.
#include "data/DrCr_Dat.h"
#include "data/Fld_Dat.h"

#include <cstdint>
#include <functional>

class TDrCrLineCollection;
class TVexaBtrieve;
class TxBtrieve;

namespace vx {

struct DebtPrintFiles {
    TxBtrieve& Dchd;
    TxBtrieve& Dcln;
    TVexaBtrieve& Acct;
    TxBtrieve& Invc;
    TxBtrieve& Pchd;
};

struct DebtPrintOptions {
    int32_t From = 0;         // F
    int32_t To = 0;           // T
    bool Term = false;        // "Terminas" = "Taip"
    bool UnpaidOnly = false;  // "Tik neapmokėtus" = "Taip"
};

// What the preparation leaves besides the lines.
struct DebtPrintSums {
    new_balance_record_type BegBal{};    // before F, kind 'L'
    new_balance_record_type vsBegBal{};  // before F, other kinds
    new_balance_record_type EndBal{};    // from F, kind 'L'
    new_balance_record_type vsEndBal{};  // from F, other kinds
    int64_t Sume = 0;   // ending balance of all prepared lines
    int64_t tSume = 0;  // the part of it already due at T
    int32_t termDate = 0;  // the due date last computed
};

// Fills aList (empty, duplicates allowed) with the customer aCode's lines and gives the
// sums. aG: the print side. A line of kind 'C' whose control account is not in the chart
// raises 1052 ("sąskaitos", the account). DCHD is left wherever the walk ended.
DebtPrintSums PreparePrintLines(const DebtPrintFiles& aFiles, const code_type& aCode, char aG,
                                const DebtPrintOptions& aOptions, TDrCrLineCollection& aList);

// One line brought to the print's form: discounts folded into DB, a line of kind 'C'
// netted into one side and made 'L' on a control account of group 'T' (aGroupOf gives
// it), else exchanged and made 'D'; a line of kind 'D' moved to CR.
void normalisePrintLine(drcr_line_record_type& aLine, const std::function<char(const code_type&)>& aGroupOf);

// Sets the payments against the oldest line, for "Terminas": a payment (CR of an 'L' line,
// DB of a 'D' line) is added to the paid side of the oldest line; a payment that covers it
// takes that line out and goes on with its rest against the next oldest, one equal to it
// takes both out, a smaller one goes and stays counted on the oldest line.
void payOldestFirst(TDrCrLineCollection& aList);

// Keeps only what is unpaid: each payment (a credit on side 'T', a debit on any other) is
// set against the oldest lines until it is used up; a remaining payment stays as a line.
void unpaidOnlyPass(TDrCrLineCollection& aList, char aG);

}  // namespace vx
