#pragma once
// The journal entry an accountable person's card line proposes when it has none. The sign of
// the line's amount picks the half of "DEFAULT ONACCT": a paid-out amount (0 or more) takes
// the CR journal and standard transaction, a returned one the DB pair. The person's control
// account gets the amount (debit when paid out, credit when returned); the counter side
// comes from the standard transaction, or goes to "D" for the user when there is none. An
// amount of 0 proposes the header alone. No widgets. UI thread only (the loaded settings,
// the formula cells).
#include "ledger/GlLink.h"

#include <QString>
#include <cstdint>

class TxBtrieve;

namespace vx {

// What the card's row and header give.
struct OnAccGlRow {
    int64_t Amount = 0;  // money: above 0 paid out, below 0 returned
    int32_t Date = 0;
    QString PersonCode;
    QString Name;
    QString CtrlAcct;
    QString Document;  // the document cell
    QString Notes;     // the notes cell
};

struct OnAccGlFiles {
    TxBtrieve& Gljl;
    TxBtrieve& Tran;
    TxBtrieve& Acct;
};

// A standard-transaction line on an account missing from the chart raises 1052, a formula
// its evaluator's error (1033, 1034).
GlProposal onAccLineProposal(const OnAccGlRow& aRow, OnAccGlFiles aFiles);

}  // namespace vx
