#pragma once
// The balance sheet "Balansas": at the end of one accounting period, the balances of the
// asset accounts, of the liabilities and of equity with the profit of the income and
// expense accounts added, by the balance rule of the ledger reports over the whole chart
// (posted amounts up to the period plus the unposted entries dated up to its last day).
// buildBalanceSheet works without widgets; TBalSheetForm is the report dialog. UI thread
// only; the report reads and never writes.
#include "ledger/BalanceReportForm.h"
#include "ledger/LedgerRun.h"
#include "ledger/RepBal.h"
#include "shell/Run.h"

#include <QString>
#include <cstdint>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class TNumInp;
struct TReportGrids;
struct period_dates_record_type;

namespace vx {

inline constexpr uint16_t kBalanceSheetReport = 1022;

namespace repbal {

// The balance sheet's work row.
struct account_balance_sheet_record_type {
    code_type Account{};
    char Level = '1';
    code_type Parent{};
    char AccType = 'D';
    int64_t BegBal = 0;  // posted balance up to the report period, the group's normal sense
    bool Flag = false;   // activity
    char Group = 0;
    int64_t Bal = 0;     // the unposted lines' amount, then the printed balance
    QByteArray SortKey;  // the ACCT key 1 image of Account
};

}  // namespace repbal

struct BalanceSheetRequest {
    int Period = 0;  // absolute period; 0 before the open periods
    QString FrJournal, ToJournal;
    QString ToLevel = QStringLiteral("9");
    bool Summaries = false;  // "Įtraukti sumines sąskaitas"
    bool Inactive = false;   // "Įtraukti neveiklias sąskaitas"
    bool NewPage = false;    // "Skolas į naują psl."
};

struct BalanceSheet {
    int32_t ToDate = 0;
    bool Narrowed = false;
    int Taken = 0;   // unposted lines taken, zero ones too
    int Listed = 0;  // accounts with a posted balance up to the period

    // The posted balances of a fully posted ledger are a sheet too; only nothing is none.
    bool shows() const { return Taken > 0 || Listed > 0; }
};

// The last day of period aPeriod; for 0 the day before the first open period.
int32_t balanceSheetDate(const period_dates_record_type& aPeriods, int aPeriod);

// Appends the title rows after what the caller put there, the column types, the page
// header and the three blocks. aNotice is told the message 1094 of an account met twice,
// which is passed over.
// Raises 1020 without journals, 1052 for a missing header or parent row, RunStopped when
// the hooks ask to stop.
BalanceSheet buildBalanceSheet(const LedgerReportFiles& aFiles, const period_dates_record_type& aPeriods,
                               const BalanceSheetRequest& aRequest, TReportGrids& aGrids, const RunHooks& aHooks = {},
                               const std::function<void(const QString&)>& aNotice = {});

}  // namespace vx

// TBalSheetForm ("Balansas"): the report dialog. Print (F2) builds report 1022 into a new
// viewer; with Ctrl held it is printed at once.
class TBalSheetForm : public vx::TBalanceReportForm {
    Q_OBJECT
public:
    explicit TBalSheetForm(QWidget* aOwner);

    void CreateForm() override;
    void F10Click() override;
    void ePeriodChange();
    // The request of the dialog's fields; 11 when the period text is not a number.
    vx::BalanceSheetRequest Request() const;

    TNumInp* ePeriod = nullptr;
    QLineEdit* eName = nullptr;
    QLineEdit* rzeToDate = nullptr;
    TNumInp* eToLevel = nullptr;
    QButtonGroup* rgGeneral = nullptr;
    QButtonGroup* rgInactive = nullptr;
    QButtonGroup* rgNewPage = nullptr;
    int32_t toDate = 0;
};
