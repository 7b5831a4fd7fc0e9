#pragma once
// The journal entries the payroll proposes. A pay sheet's: the gross pay on the persons'
// control accounts, the advances paid on the advance account, the deductions on their
// codes' accounts, the net pay on the salary account, and the employer's and the additional
// taxes, each a debit on a line of its own and a credit on its code's account. An advance
// sheet's: the advances paid, debit on the salary account and credit on the advance account.
// Accounts the books do not name are FallbackAccount ("D"), which the journal-entry form
// refuses until the user chooses one. The pay sheet's entry is not balanced here: a line
// whose advance and deductions exceed its earnings pays 0, so its credits exceed its debits
// and the form says so. Reads only. UI thread only.
#include "data/Adv_Dat.h"
#include "data/Wage_Dat.h"
#include "ledger/GlLink.h"

#include <QByteArray>
#include <vector>

class TBtrieve;

namespace vx {

// aDeductions: vexaWDED by code; aWages: the "DEFAULT WAGES" record.
GlProposal paySheetGlProposal(const wage_payment_header_record_type& aHeader,
                              const std::vector<wage_payment_line_record_type>& aLines, TBtrieve& aDeductions,
                              const QByteArray& aWages);

// The sum of the lines' amounts, each rounded to cents first.
std::int64_t advanceSheetTotal(const std::vector<advance_line_record_type>& aLines);

GlProposal advanceGlProposal(const advance_header_record_type& aHeader,
                             const std::vector<advance_line_record_type>& aLines, const QByteArray& aWages);

}  // namespace vx
