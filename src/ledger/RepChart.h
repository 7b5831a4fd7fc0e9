#pragma once
// The chart of accounts report "Sąskaitų planas": the accounts of a code range down to a
// level with their SAF-T account, name, group, level, type and summary account, on request
// with the balance at a date by the balance rule of the ledger reports; or only the detail
// accounts the company's data use (posted amounts, journal lines, references of documents,
// cards, registers and settings). It only reads. buildChart and fillChart work without
// widgets; TChartForm is the report dialog. UI thread only.
#include "ledger/RepBal.h"
#include "ledger/RepTrBal.h"
#include "shell/Lookup.h"
#include "shell/Run.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class TDemoDate;
class TLookupEdit;
class TNumInp;
struct TReportGrids;

namespace vx {

inline constexpr uint16_t kChartReport = 1015;

struct ChartRequest {
    QString FrAcct, ToAcct;
    QString ToLevel = QStringLiteral("9");
    bool Balance = false;  // "Likutis datai"
    int32_t BalDate = 0;
    bool Used = false;     // "Tik panaudotas sąskaitas"
};

// The first and last account, the date of the latest entry (today without one). 1020
// ("sąskaitų plano") for an empty chart.
ChartRequest chartDefaults(const TrialBalanceFiles& aFiles, int32_t aToday);

struct Chart {
    int Taken = 0;  // unposted lines taken into the balances
    std::unique_ptr<repbal::TABalCollection> Rows;
};

// What a build tells besides its progress: a loop in the chart (the account code), and the
// start of each scan of the used accounts ("dbAVLN: minutėlę..." and its record count).
struct ChartHooks {
    RunHooks Run;
    std::function<void(const QString& aCode)> Loop;
};

// The rows, finished for the balance. 1052 for a missing header, a taken line's account
// without a row or a missing parent account; RunStopped when the hooks ask to stop.
Chart buildChart(const TrialBalanceFiles& aFiles, const period_dates_record_type& aPeriods,
                 const ChartRequest& aRequest, const ChartHooks& aHooks = {});

// The title after what the caller put there, the column types, the page header and the rows
// of the level; answers the rows printed. 1052 for an account gone from the chart.
int fillChart(const Chart& aChart, const ChartRequest& aRequest, TVexaBtrieve& aAccounts, TReportGrids& aGrids,
              const RunHooks& aHooks = {});

}  // namespace vx

// TChartForm ("Sąskaitų planas"): the report dialog. Print (F2) builds report 1015 into a new
// viewer; with Ctrl held it is printed at once. Not created without accounts (1020).
class TChartForm : public TPookupForm {
    Q_OBJECT
public:
    explicit TChartForm(QWidget* aOwner);

    void F10Click();
    // "Taip" also wants the balance, every level and the start of the first open year; the
    // entry of the SAF-T dialog, which shows the dialog so preset.
    void rgUsedClick();
    void PresetUsedAccounts();
    void sbAcctClick(TLookupEdit* aEdit);
    vx::ChartRequest Request() const;

    TLookupEdit* elFrAcct = nullptr;
    TLookupEdit* elToAcct = nullptr;
    TNumInp* eToLevel = nullptr;
    TDemoDate* dtBalDate = nullptr;
    QCheckBox* cbBalance = nullptr;
    QButtonGroup* rgUsed = nullptr;
    QWidget* GroupBox1 = nullptr;
    QPointer<TLookupEdit> Active;

protected:
    bool event(QEvent* e) override;

private:
    std::array<QString, 2> offeredAccounts_;  // the first and last account
};
