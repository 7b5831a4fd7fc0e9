#pragma once
// The trial balance "Bandomasis balansas": for a range of accounts and dates, each account's
// opening balance, movement and closing balance as debit and credit columns with totals,
// by the balance rule of the ledger reports. Its build writes twice: a journal line whose
// stored status differs from its transaction's is repaired, and after the euro changeover a
// rounding difference of the opening totals is booked into account "3985" when the range
// covers the whole chart. buildTrialBalance and fillTrialBalance work without widgets;
// TTrialBalForm is the report dialog. UI thread only.
#include "ledger/BalanceReportForm.h"
#include "ledger/RepBal.h"

#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class QButtonGroup;
class QGroupBox;
class TDemoDate;
class TLookupEdit;
class TLookupListView;
class TNumInp;
struct TReportGrids;

namespace vx {

struct TrialBalanceFiles {
    TVexaBtrieve* Accounts = nullptr;  // ACCT
    TVexaBtrieve* Journals = nullptr;  // GLJL
    TVexaBtrieve* Headers = nullptr;   // GLTH
    TVexaBtrieve* Lines = nullptr;     // GLTD
};

struct TrialBalanceRequest {
    int32_t From = 0;  // integer dates
    int32_t To = 0;
    QString FrJournal, ToJournal;
    QString FrAcct, ToAcct;
    QString FrLevel = QStringLiteral("1");
    QString ToLevel = QStringLiteral("9");
    repbal::IncludeRows Include = repbal::IncludeRows::Detail;
    repbal::BalanceForm Form = repbal::BalanceForm::Balances;
    bool Inactive = false;
};

// The first and last journal and account and the dates of the last transaction, as the
// dialog proposes them. 1020 ("žurnalo", "sąskaitų plano") for an empty file.
TrialBalanceRequest trialBalanceDefaults(const TrialBalanceFiles& aFiles, const period_dates_record_type& aPeriods,
                                         int32_t aToday);

struct TrialBalanceHooks {
    std::function<bool()> Cancelled;                 // asked at every step
    std::function<void(int aMax)> ProgressStart;
    std::function<void()> ProgressStep;
    // Runs a write all-or-nothing; empty: a record-manager transaction of its own.
    std::function<void(const std::function<void()>&)> InTransaction;
};

struct TrialBalance {
    bool Cancelled = false;
    int32_t From = 0;       // the dates after alignment
    int32_t To = 0;
    bool Narrowed = false;  // the journal range stayed narrowed
    QString FrJournal, ToJournal;  // the journal texts of the build
    int Taken = 0;          // unposted lines taken, zero pairs too
    int Listed = 0;         // shown rows with an amount, posted or not
    int Repaired = 0;       // lines whose status was set to their transaction's
    int64_t Correction = 0; // booked into the opening balance of "3985"
    repbal::ShowOptions Show;
    std::unique_ptr<repbal::TABalCollection> Rows;

    // A ledger whose every line in scope is posted still has its posted amounts to show;
    // only a range with neither lines nor amounts has no report.
    bool shows() const { return Taken > 0 || Listed > 0; }
};

// The rows of the trial balance, finished for the request's form, with its writes.
TrialBalance buildTrialBalance(const TrialBalanceFiles& aFiles, const period_dates_record_type& aPeriods,
                               const TrialBalanceRequest& aRequest, const TrialBalanceHooks& aHooks = {});

// The title rows after what the caller put there, the column types, the page header, the
// shown rows and the totals. aAccounts gives the names.
void fillTrialBalance(const TrialBalance& aBalance, const TrialBalanceRequest& aRequest, TVexaBtrieve& aAccounts,
                      TReportGrids& aGrids);

}  // namespace vx

// TTrialBalForm ("Bandomasis balansas"): the report dialog. Print (F2) builds the report into
// a new viewer (report 1020); with Ctrl held it is printed at once.
class TTrialBalForm : public vx::TBalanceReportForm {
    Q_OBJECT
public:
    explicit TTrialBalForm(QWidget* aOwner);

    void CreateForm() override;
    void F10Click() override;
    void dtDateChange();
    void eLevelChange();
    void sbAcctClick(TLookupEdit* aEdit);
    vx::TrialBalanceRequest Request() const;

    TDemoDate* dtFrDate = nullptr;
    TDemoDate* dtToDate = nullptr;
    TLookupEdit* elFrAcct = nullptr;
    TLookupEdit* elToAcct = nullptr;
    TNumInp* eFrLevel = nullptr;
    TNumInp* eToLevel = nullptr;
    QGroupBox* rgGeneral = nullptr;
    QGroupBox* rgDC = nullptr;
    QGroupBox* rgInact = nullptr;
    QButtonGroup* rgGeneralButtons = nullptr;
    QButtonGroup* rgDCButtons = nullptr;
    QButtonGroup* rgInactButtons = nullptr;
    std::array<int32_t, 2> ftDate{};

protected:
    bool event(QEvent* e) override;

private:
    std::array<QString, 2> offeredAccounts_;  // the first and last detail account
};
