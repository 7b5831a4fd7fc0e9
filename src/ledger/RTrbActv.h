#pragma once
// Turnover by periods "Laikotarpių apyvartos": for a range of accounts, each account's
// movement in every accounting period of a range of periods (the posted amount of the period
// plus the unposted lines dated in it), one signed column or a debit and a credit column per
// period, by the balance rule of the ledger reports. It only reads. buildTurnover and
// fillTurnover work without widgets; TTrialBalActivityForm is the report dialog. UI thread only.
#include "ledger/LedgerCodePick.h"
#include "shell/RecordPicker.h"
#include "ledger/RepBal.h"
#include "ledger/RepTrBal.h"
#include "shell/Lookup.h"
#include "shell/Run.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QButtonGroup;
class QLineEdit;
class TLookupEdit;
class TLookupListView;
class TNumInp;
struct TReportGrids;

namespace vx {

inline constexpr uint16_t kTurnoverReport = 1070;

enum class TurnoverForm : uint8_t { Turnover, DebitCredit };  // "Apyvarta", "DR/CR"

struct TurnoverRequest {
    int FrPeriod = 1;  // absolute periods
    int ToPeriod = 1;
    QString FrJournal, ToJournal;
    QString FrAcct, ToAcct;
    QString FrLevel = QStringLiteral("1");
    QString ToLevel = QStringLiteral("9");
    repbal::IncludeRows Include = repbal::IncludeRows::Detail;
    TurnoverForm Form = TurnoverForm::Turnover;
};

// The first and last journal and account; the to-period of the last transaction (of today
// without one, the last open period for a date outside them), the from-period eleven before
// it. 1020 ("žurnalo", "sąskaitų plano") for an empty file.
TurnoverRequest turnoverDefaults(const TrialBalanceFiles& aFiles, const period_dates_record_type& aPeriods,
                                 int32_t aToday);

struct Turnover {
    int32_t From = 0;  // the first day of the from-period, the last of the to-period
    int32_t To = 0;
    int Periods = 0;   // report periods: the to-period's number above the from-period's, 0 when before it
    bool Narrowed = false;
    QString FrJournal, ToJournal;
    int Taken = 0;     // unposted lines taken, zero pairs too
    int NameWidth = 0;  // the longest name of the accounts read
    repbal::ShowOptions Show;
    std::unique_ptr<repbal::TABalCollection> Rows;
};

// The rows, finished for the form. A loop in the chart is told to aLoop ("Sąskaita" + " " +
// the code) and the build goes on; 1052 for a missing header or account; RunStopped when the
// hooks ask to stop.
Turnover buildTurnover(const TrialBalanceFiles& aFiles, const period_dates_record_type& aPeriods,
                       const TurnoverRequest& aRequest, const RunHooks& aHooks = {},
                       const std::function<void(const QString&)>& aLoop = {});

// The title rows after what the caller put there, the page header and the shown rows.
void fillTurnover(const Turnover& aTurnover, const TurnoverRequest& aRequest, TVexaBtrieve& aAccounts,
                  const period_dates_record_type& aPeriods, TReportGrids& aGrids);

}  // namespace vx

// TTrialBalActivityForm ("Laikotarpių apyvartos"): the report dialog. Print (F2) builds
// report 1070 into a new viewer; with Ctrl held it is printed at once.
class TTrialBalActivityForm : public TPookupForm {
    Q_OBJECT
public:
    explicit TTrialBalActivityForm(QWidget* aOwner);

    void F10Click();
    void ePeriodChange(TNumInp* aSender);
    void eLevelChange();
    void sbAcctClick(TLookupEdit* aEdit);
    void sbJournalClick(TLookupEdit* aEdit);
    void LookupFromJournalDblClick();
    void LookupFromJournalCancelClick();
    vx::TurnoverRequest Request() const;

    TNumInp* eFrPeriod = nullptr;
    QLineEdit* efrName = nullptr;
    QLineEdit* rzeFrDate = nullptr;
    TNumInp* eToPeriod = nullptr;
    QLineEdit* eToName = nullptr;
    QLineEdit* rzeToDate = nullptr;
    TLookupEdit* elFrJournal = nullptr;
    TLookupEdit* elToJournal = nullptr;
    TLookupEdit* elFrAcct = nullptr;
    TLookupEdit* elToAcct = nullptr;
    TNumInp* eFrLevel = nullptr;
    TNumInp* eToLevel = nullptr;
    QButtonGroup* rgGeneral = nullptr;
    QButtonGroup* rgDC = nullptr;
    TLookupListView* LookupFromJournal = nullptr;
    QWidget* GroupBox1 = nullptr;
    QPointer<TLookupEdit> Active;
    std::array<int32_t, 2> ftDate{};

protected:
    bool event(QEvent* e) override;

private:
    std::array<int, 2> periods_{};  // of the last valid change of each period edit
    std::array<QString, 2> offeredAccounts_;  // the first and last detail account
    vx::RecordPicker journalLookup_{*this, LookupFromJournal};
};
