#pragma once
// The account journal: the GL transactions that touch an account range, each with all its
// lines, as a journal with a grand total, as daily turnover and balances, as a cash book
// (a page per day: opening, the day's entries, turnover, closing and signatures) or as a
// short cash book (the whole range as one period). The report only reads; the build works
// without the dialog, TGlAcctJrnForm ("Sąskaitų žurnalas") is its view. UI thread only.
#include "data/Money.h"
#include "data/Period_Dat.h"
#include "ledger/LedgerRun.h"
#include "ledger/LedgerRunForm.h"
#include "ledger/RepGlJrn.h"
#include "shell/Run.h"

#include <QPointer>
#include <QString>
#include <cstdint>

namespace vx {

inline constexpr uint16_t kAccountJournalReport = 1037;

enum class AccountJournalForm { Journal, Daily, CashBook, ShortCash };
enum class DrCrSelection { All, Debits, Credits };

struct AccountJournalRequest {
    QString FromAccount, ToAccount;  // an empty to-account lists nothing
    QString FromJournal, ToJournal;
    // The range that is not narrowed (the dialog's first and last journal when it opened);
    // empty: the file's own.
    QString FirstJournal, LastJournal;
    QString FromProperty, ToProperty;
    QString FirstProperty, LastProperty;  // the file's own, for the title
    int32_t FromDate = 0, ToDate = 0;
    JournalOrder Order = JournalOrder::Entries;
    AccountJournalForm Form = AccountJournalForm::Journal;
    DrCrSelection Select = DrCrSelection::All;
    QString Title = QStringLiteral("Sąskaitų žurnalas");
};

// Whether aFrom..aTo leaves out journals of aAll (the first and last journal), compared on
// the codes' sort images; an empty text is a bound of its own.
bool journalsNarrowed(const QString& aFrom, const QString& aTo, const LedgerCodeRange& aAll);

// The forms other than the journal run in date order: the storing order becomes date order.
JournalOrder accountJournalOrder(AccountJournalForm aForm, JournalOrder aOrder);

// The balance of the account range at the end of the day before aDate: each detail account's
// balance (posted periods, posted lines of its period before the day, unposted normal entries
// of the journal range) on its group's normal side, netted by the caller.
DrCr accountRangeOpening(const LedgerReportFiles& aFiles, const period_dates_record_type& aPeriods,
                         const QString& aFromAccount, const QString& aToAccount, const QString& aFromJournal,
                         const QString& aToJournal, int32_t aDate, const RunHooks& aHooks = {});

// Appends the title after what the caller put there, fills the column grids and the body,
// and answers the entries listed (each day of an empty cash book counts). Raises 1052 for a
// missing account or header, RunStopped when the hooks ask to stop.
int buildAccountJournal(const LedgerReportFiles& aFiles, const period_dates_record_type& aPeriods,
                        const AccountJournalRequest& aRequest, TReportGrids& aGrids, const RunHooks& aHooks = {});

}  // namespace vx

// "Sąskaitų žurnalas": account, journal, property and date ranges, the order, the form, the
// debit/credit selection, the title and the first page number. The account edits pick from
// the chart of accounts, the journal and property edits from their lookup lists. Print (F2)
// builds report 1037; journal edits that still name the first and last journal of the
// dialog's opening are set back to them and list every journal. Not created without detail
// accounts or journals (1020).
class TGlAcctJrnForm : public vx::TLedgerRunForm {
    Q_OBJECT
public:
    explicit TGlAcctJrnForm(QWidget* aOwner);

    TLookupEdit* elFrAcct = nullptr;
    TLookupEdit* elToAcct = nullptr;
    TLookupEdit* elFrJournal = nullptr;
    TLookupEdit* elToJournal = nullptr;
    TLookupEdit* elFrPty = nullptr;
    TLookupEdit* elToPty = nullptr;
    TMyDateTimePicker* dtFrDate = nullptr;
    TMyDateTimePicker* dtToDate = nullptr;
    QButtonGroup* rgSortBy = nullptr;
    QButtonGroup* rgForm = nullptr;
    QButtonGroup* rgDrCr = nullptr;
    QLineEdit* eTitle = nullptr;
    TNumInp* niPageNo = nullptr;

    // Print only for an existing detail from-account and an empty or existing to-account,
    // and dates in order.
    void Valid();
    void rgFormClick();
    void Refresh() override { Valid(); }
    void F10Click() override;
    vx::AccountJournalRequest Request() const;

    // The chart of accounts is asked for the edit's account (WM_DBLOCATE); its pick
    // (WM_DBPICKED) of a detail account goes into that edit.
    void sbAcctClick(TLookupEdit* aEdit);
    void sbJournalClick(TLookupEdit* aEdit) { startLookup(journalLookup_, vx::LookupOf::Journals, aEdit); }
    void LookupFromJournalDblClick() { journalLookup_.DblClick(); }
    void LookupFromJournalCancelClick() { journalLookup_.End(); }
    void sbPtyClick(TLookupEdit* aEdit) { startLookup(propertyLookup_, vx::LookupOf::Properties, aEdit); }
    void LookupPropertyDblClick() { propertyLookup_.DblClick(); }
    void LookupPropertyCancelClick() { propertyLookup_.End(); }

    TLookupListView* LookupFromJournal = nullptr;  // shown while a journal is looked up
    TLookupListView* LookupProperty = nullptr;
    QPointer<TLookupEdit> Active;  // the account edit waiting for the chart's pick

protected:
    bool event(QEvent* e) override;

private:
    bool isDetailAccount(const QString& aCode) const;
    void startLookup(vx::RecordPicker& aLookup, vx::LookupOf aOf, TLookupEdit* aEdit);
    vx::LedgerCodeRange properties_;
    vx::LedgerCodeRange journals_;  // the first and last journal when the dialog opened
    vx::LedgerCodeRange accounts_;  // the first and last detail account likewise
    vx::RecordPicker journalLookup_{*this, LookupFromJournal};
    vx::RecordPicker propertyLookup_{*this, LookupProperty};
};
