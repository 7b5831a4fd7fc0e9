#pragma once
// The income statement "Pelno (nuostolių) ataskaita": the income (P) and expense (d)
// accounts with the amount of the chosen dates and the cumulative amount up to the
// to-date, their totals and the net profit, by the balance rule of the ledger reports;
// in the by-journals form one section per journal, each with the posted amounts in full
// and the unposted lines of its own journal. The lines are read once for every form.
// buildIncomeStatement works without widgets; TIncomeForm is the report dialog. UI thread
// only; the report reads and never writes.
#include "ledger/BalanceReportForm.h"
#include "ledger/LedgerRun.h"
#include "ledger/RepBal.h"
#include "shell/Run.h"

#include <QString>
#include <array>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class TDemoDate;
class TNumInp;
struct TReportGrids;
struct period_dates_record_type;

namespace vx {

inline constexpr uint16_t kIncomeStatementReport = 1021;

namespace repbal {

// The income statement's work row.
struct account_income_class_type {
    code_type Account{};
    char Level = '1';
    code_type Parent{};
    char AccType = 'D';
    char Group = 0;
    bool Flag = false;    // activity
    int64_t BegTD = 0;    // posted from the year start to the period before the from-date's
    int64_t BegThis = 0;  // posted in the report's periods
    int64_t ToDate = 0;   // unposted before the from-date; printed: the cumulative amount
    int64_t This = 0;     // unposted from the from-date; printed: the amount of the dates
    QByteArray SortKey;   // the ACCT key 1 image of Account
};

}  // namespace repbal

struct IncomeRequest {
    int32_t From = 0;  // integer dates
    int32_t To = 0;
    QString FrJournal, ToJournal;
    QString ToLevel = QStringLiteral("9");
    bool Summaries = false;   // "Įtraukti sumines sąskaitas"
    bool Inactive = false;    // "Įtraukti neveiklias sąskaitas"
    bool ByJournals = false;  // "Forma": "Pagal žurnalus"
    bool YearStart = false;   // "Tik nuo metų pradžios"
};

struct IncomeStatement {
    int32_t From = 0;  // the dates after alignment
    int32_t To = 0;
    bool Narrowed = false;
    QString FrJournal, ToJournal;  // the journal texts of the build
    int Taken = 0;                 // unposted lines taken in all sections, zero ones too
};

// The dates of today's period (of the last period when today lies outside them).
void incomeDefaultDates(const period_dates_record_type& aPeriods, int32_t aToday, int32_t& aFrom, int32_t& aTo);

// Appends the title rows after what the caller put there (those rows open every further
// section's title again), the column types, the page header and the blocks. Raises 1020
// without journals, 1052 for a missing account, header or parent row, RunStopped when the
// hooks ask to stop.
IncomeStatement buildIncomeStatement(const LedgerReportFiles& aFiles, const period_dates_record_type& aPeriods,
                                     const IncomeRequest& aRequest, TReportGrids& aGrids,
                                     const RunHooks& aHooks = {});

}  // namespace vx

// TIncomeForm ("Pelno (nuostolių) ataskaita"): the report dialog. Print (F2) builds report
// 1021 into a new viewer; with Ctrl held it is printed at once.
class TIncomeForm : public vx::TBalanceReportForm {
    Q_OBJECT
public:
    explicit TIncomeForm(QWidget* aOwner);

    void CreateForm() override;
    void F10Click() override;
    void dtDateChange();
    vx::IncomeRequest Request() const;

    TDemoDate* dtFrDate = nullptr;
    TDemoDate* dtToDate = nullptr;
    TNumInp* eToLevel = nullptr;
    QButtonGroup* rgGeneral = nullptr;
    QButtonGroup* rgInactive = nullptr;
    QButtonGroup* rgForm = nullptr;
    QCheckBox* cbYear = nullptr;
    std::array<int32_t, 2> ftDate{};
};
