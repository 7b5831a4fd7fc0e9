#pragma once
// The sales invoice register's report (1049): the ordered rows of Rep_InvcRows turned into
// the viewer's grids (title, column header, one line per invoice, the group, side and total
// rows of the sort key, and with returns checked under the dated keys a second pass of the
// returns), and while the e-form button ran it, the FR0672 row entries. Reads only. UI
// thread only.
#include "purchases/Rep_InvcRows.h"

struct TReportGrids;

namespace vx {
struct EFormValues;
}

namespace rep_invc {

inline constexpr uint16_t kSalesRegisterReport = 1049;

// Scans, applies the debt test and reports: the number of invoices found (0: nothing to
// show). aEForm, when given, receives the row entries (its head is the caller's).
int runSalesRegister(const SalesRegisterFiles& aFiles, const SalesRegisterRequest& aRequest, TReportGrids& aGrids,
                     vx::EFormValues* aEForm, const vx::RunHooks& aHooks);

}  // namespace rep_invc
