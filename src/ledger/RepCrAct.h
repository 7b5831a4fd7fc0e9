#pragma once
// The account correspondence report "Sąskaitų tarpusavio aktyvumas": for every account of a
// range its opening balance at the from-date, the accounts it was booked against in the
// unposted entries of the dates with the whole counter-lines, its movement and its closing
// balance; with "Visas" or "Sumines" the summary accounts collect what lies below them. It
// only reads. The build works without widgets; TGlCrossActivityForm is the report dialog.
// UI thread only.
#include "data/Fld_Dat.h"
#include "data/Money.h"
#include "data/Period_Dat.h"
#include "ledger/BalanceReportForm.h"
#include "ledger/LedgerCodePick.h"
#include "shell/RecordPicker.h"
#include "ledger/LedgerRun.h"
#include "ledger/RepBal.h"
#include "shell/Run.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

class QButtonGroup;
class TDemoDate;
class TLookupEdit;
class TLookupListView;
struct TReportGrids;

namespace vx {

struct LedgerRangeControls;

inline constexpr uint16_t kCrossActivityReport = 1019;

struct CrossActivityFiles : LedgerReportFiles {
    TVexaBtrieve* StdTrans = nullptr;  // TRAN, for the exclusion
};

struct CrossActivityRequest : LedgerRange {
    repbal::IncludeRows Include = repbal::IncludeRows::Detail;  // "Įtraukti sąskaitas"
    bool Opening = true;  // "Pradinis likutis": unposted entries before the from-date count
    bool ByPage = false;  // "Vieną sąskaitą į psl."
    QString Excl;         // "Neįtraukti korespondencijų": a standard transaction's code
};

// What the dialog proposes: the first and last detail account, journal and property, the
// period of the latest unposted entry (of today without one; the first open year's last
// period for a date outside the open periods). 1020 ("sąskaitų plano", "žurnalo").
CrossActivityRequest crossActivityDefaults(const LedgerReportFiles& aFiles, const period_dates_record_type& aPeriods,
                                           int32_t aToday);

// The dates and journals of a build: a date inside a period for which an account of the
// range holds posted amounts moves to the period's bound, and a move drops the journal
// filter (the journals are then the first and the last of the file).
struct CrossActivityScope {
    int32_t From = 0;
    int32_t To = 0;
    repbal::JournalBounds Journals;
    QString FrJournal, ToJournal;
};
CrossActivityScope crossActivityScope(const LedgerReportFiles& aFiles, const period_dates_record_type& aPeriods,
                                      const CrossActivityRequest& aRequest);

// Appends the title after what the caller put there (the company rows), fills the column
// grids and the body, and answers the accounts counted (0: nothing to show). Raises 1094 for
// a loop in the chart and RunStopped when the hooks ask to stop.
int buildCrossActivity(const CrossActivityFiles& aFiles, const period_dates_record_type& aPeriods,
                       const CrossActivityRequest& aRequest, const CrossActivityScope& aScope, TReportGrids& aGrids,
                       const RunHooks& aHooks = {});

// One corresponding account of an account: the summed counter-lines.
struct td_cross_class_type {
    code_type Account{};
    DrCr Bal;
    QByteArray SortKey;  // the ACCT key 1 image of Account
};
class TcCollection : public repbal::BalanceRows<td_cross_class_type> {};

// One line of the entry being read; the lines of one account are added together.
struct td_activity_class_type {
    code_type Account{};
    DrCr Bal;
    QByteArray SortKey;
};
class TaCollection : public repbal::BalanceRows<td_activity_class_type> {};

// One account of the report.
struct td_balance_class_type {
    code_type Account{};
    std::unique_ptr<TcCollection> Cross;  // its correspondences
    char Level = '1';
    code_type Parent{};
    char AccType = 'D';
    char Group = 0;
    DrCr Opening;   // posted by the group's side, plus the unposted entries before the from-date
    DrCr Period;    // likewise, less the counter-lines of the entries of the dates
    DrCr Excluded;  // the correspondences left out by the standard transaction
    DrCr OwnOpening;  // what the unposted entries added to Opening and Period themselves,
    DrCr OwnPeriod;   // the part that the summary accounts above collect
    QByteArray SortKey;
    QString Name;
};
class TbCollection : public repbal::BalanceRows<td_balance_class_type> {};

}  // namespace vx

// TGlCrossActivityForm ("Sąskaitų tarpusavio aktyvumas"): the report dialog. Print (F2)
// builds report 1019 into a new viewer; with Ctrl held it is printed at once. Not created
// without a detail account or a journal (1020).
class TGlCrossActivityForm : public vx::TBalanceReportForm {
    Q_OBJECT
public:
    explicit TGlCrossActivityForm(QWidget* aOwner);

    void F10Click() override;
    void dtDateChange();
    void sbAcctClick(TLookupEdit* aEdit);
    void sbJournalClick(TLookupEdit* aEdit) override;
    void sbPtyClick(TLookupEdit* aEdit);
    void sbTransClick();
    void LookupEndClick();
    vx::CrossActivityRequest Request() const;

    TLookupEdit* elFrAcct = nullptr;
    TLookupEdit* elToAcct = nullptr;
    TLookupEdit* elFrPty = nullptr;
    TLookupEdit* elToPty = nullptr;
    TLookupEdit* elExcl = nullptr;
    TDemoDate* dtFrDate = nullptr;
    TDemoDate* dtToDate = nullptr;
    QButtonGroup* rgGAcct = nullptr;
    QButtonGroup* rgBegBal = nullptr;
    QButtonGroup* rgByPage = nullptr;
    TLookupListView* LookupProperty = nullptr;
    TLookupListView* LookupStdTrans = nullptr;

protected:
    bool event(QEvent* e) override;

private:
    vx::LedgerRangeControls rangeControls() const;
    bool listShown() const;
    std::array<QString, 2> ftPtyRtr;
    std::array<QString, 2> offeredAccounts_;  // the first and last detail account
    vx::RecordPicker propertyLookup_{*this, LookupProperty};
    vx::RecordPicker transLookup_{*this, LookupStdTrans};
};
