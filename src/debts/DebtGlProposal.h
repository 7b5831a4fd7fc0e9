#pragma once
// The journal entry a debt line proposes when it has none: the entry of "DEFAULT CREDIT"
// chosen by the amount's sign and the card's side gives the journal and the standard
// transaction; the line's debit, credit and discounts go to the control account, the
// counter account and "D", with debit and credit exchanged on cards not of side 'T'; what
// does not balance is spread by the standard transaction or left on "D" for the user.
// No widgets. UI thread only (the loaded settings, the formula cells).
#include "data/DrCr_Dat.h"
#include "ledger/GlLink.h"

class TxBtrieve;

namespace vx {

// The card a line belongs to.
struct DebtGlCard {
    char Side = 0;       // the Group of its control account
    code_type CtrlAcct{};
    code_type Account{};  // the counter account
    code_type Code{};     // the customer
};

// The files the proposal reads: journals, standard transactions, the chart and customers.
struct DebtGlFiles {
    TxBtrieve& Gljl;
    TxBtrieve& Tran;
    TxBtrieve& Acct;
    TxBtrieve& Cust;
};

// Entry 1 to 4 of "DEFAULT CREDIT": 3 for a debt, 4 for a repayment, 1 and 2 on a card of
// side 'l'.
int debtGlEntry(const drcr_line_record_type& aLine, char aSide, bool aCurrencyMode);

// The proposal for aLine as SetRange left it. A standard-transaction line on an account
// missing from the chart raises 1052, a formula its evaluator's error (1033, 1034).
GlProposal debtLineProposal(const drcr_line_record_type& aLine, const DebtGlCard& aCard, DebtGlFiles aFiles);

}  // namespace vx
