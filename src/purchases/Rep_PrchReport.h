#pragma once
// The purchase invoice register's report: the ordered rows of Rep_PrchRows turned into the
// viewer's grids (title, column headers, one line per purchase, group subtotals by the sort
// key, totals, and in the list form a second section of returns), and while the e-form
// button ran it, the FR0671 row entries. Reads only. UI thread only.
#include "purchases/Rep_PrchRows.h"

struct TReportGrids;

namespace vx {
struct EFormValues;
}

namespace rep_prch {

// Scans and reports: the number of purchases that passed the tests (0: nothing to show).
// aEForm, when given, receives the row entries (its head is the caller's).
int runPurchaseRegister(const PurchaseRegisterFiles& aFiles, const PurchaseRegisterRequest& aRequest,
                        TReportGrids& aGrids, vx::EFormValues* aEForm, const vx::RunHooks& aHooks);

}  // namespace rep_prch
