#pragma once
// The account activity report "Sąskaitų aktyvumas": for every detail account of a code range
// its opening balance at the from-date, its ledger lines of the dates (posted and unposted)
// with daily balances or journal subtotals and the document file linked to each line, the
// turnover and the closing balance. Its one write puts the property codes of the headers it
// reads in capitals without trailing blanks, all in one transaction after the listing. The
// build works without widgets; TGlActivityForm is the report dialog. UI thread only.
#include "data/Collect.h"
#include "data/Fld_Dat.h"
#include "data/Money.h"
#include "data/Period_Dat.h"
#include "ledger/LedgerCodePick.h"
#include "shell/RecordPicker.h"
#include "ledger/LedgerRun.h"
#include "ledger/RepGlJrn.h"
#include "shell/Lookup.h"
#include "shell/Run.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QButtonGroup;
class QGroupBox;
class TDemoDate;
class TLookupEdit;
class TLookupListView;
struct TReportGrids;

namespace vx {

struct LedgerRangeControls;

inline constexpr uint16_t kAccountActivityReport = 1018;

struct GlActivityFiles : LedgerReportFiles {
    // The document files of the link check, by kind; searched only when the check is asked.
    std::function<TVexaBtrieve*(db_type)> Linked;
};

enum class ActivityOrder : uint8_t { Date, Journals };  // "Datą", "Žurnalus"

struct GlActivityRequest : LedgerRange {
    ActivityOrder SortBy = ActivityOrder::Date;
    bool ByDay = false;      // "Likučius kas dieną"
    bool CheckLink = false;  // "Patikrinti ryšį"
    bool ByPage = false;     // "Vieną sąskaitą į psl."
    bool Null = false;       // "Apyv. kai = 0+Db!Cr"
    bool Sort = false;       // "Rūšiuoti": the layout of one account's documents
};

// What the dialog proposes: the first and last detail account and journal, today's period
// (the first year's last when today lies outside the open years), the first and last
// property. 1020 ("sąskaitų plano", "žurnalo") without a detail account or a journal.
GlActivityRequest glActivityDefaults(const LedgerReportFiles& aFiles, const period_dates_record_type& aPeriods,
                                     int32_t aToday);

// The dates and journals a build uses. A date inside a period for which an account of the
// range holds posted amounts moves to the period's bound; a move drops a narrowed journal
// range, and then the journals are the first and the last of the file.
struct GlActivityScope {
    int32_t From = 0;
    int32_t To = 0;
    bool Narrowed = false;
    QString FrJournal, ToJournal;
};
GlActivityScope glActivityScope(const LedgerReportFiles& aFiles, const period_dates_record_type& aPeriods,
                                const GlActivityRequest& aRequest);

struct GlActivity {
    int Printed = 0;    // accounts printed
    int Rewritten = 0;  // headers whose property code was put right
};

// Appends the title after what the caller put there (the company rows), fills the column
// grids and the body, and rewrites the property codes to put right in one transaction
// (aHooks.begin). Raises 1052 for a missing header, 1051 for an unposted header dated 0
// before the from-date, the collection's error for more lines of one account than a list
// holds, and RunStopped when the hooks ask to stop; nothing is written then.
GlActivity buildGlActivity(const GlActivityFiles& aFiles, const period_dates_record_type& aPeriods,
                           const GlActivityRequest& aRequest, const GlActivityScope& aScope, TReportGrids& aGrids,
                           const RunHooks& aHooks = {});

// One listed line of an account.
struct td_activity_record_type {
    code_type Journal{};
    int32_t TransDate = 0;
    int32_t TransNo = 0;
    int32_t HeaderNo = 0;
    description__array_type Descr{};
    DrCr Bal;
    char Status = 0;  // the header's
    QByteArray SortKey;  // by the list's order, made when the line is listed
};

// The listed lines of one account by date, journal and entry number (or journal first). A
// line whose key equals listed ones goes before them: Compare answers 1 for equal keys of
// two items.
class TTDACollection : public TSortedCollection<td_activity_record_type> {
public:
    explicit TTDACollection(ActivityOrder aOrder) : TSortedCollection(16, 8), order_(aOrder) {}
    int32_t Compare(const td_activity_record_type* const& aKey1,
                    const td_activity_record_type* const& aKey2) const override;
    // Lists a line at its place (the collection's error past its limit).
    void Add(std::unique_ptr<td_activity_record_type> aLine);

private:
    ActivityOrder order_;
};

}  // namespace vx

// TGlActivityForm ("Sąskaitų aktyvumas"): the report dialog. Print (F2) builds report 1018
// into a new viewer; with Ctrl held it is printed at once. Not created without a detail
// account or a journal (1020).
class TGlActivityForm : public TPookupForm {
    Q_OBJECT
public:
    explicit TGlActivityForm(QWidget* aOwner);

    void F10Click();
    void dtDateChange();
    void eFrAcctChange();
    void eToAcctChange();
    void sbAcctClick(TLookupEdit* aEdit);
    void sbJournalClick(TLookupEdit* aEdit);
    void sbPtyClick(TLookupEdit* aEdit);
    void LookupFromJournalDblClick();
    void LookupPropertyDblClick();
    void LookupEndClick();
    vx::GlActivityRequest Request() const;

    TLookupEdit* elFrAcct = nullptr;
    TLookupEdit* elToAcct = nullptr;
    TLookupEdit* elFrJournal = nullptr;
    TLookupEdit* elToJournal = nullptr;
    TLookupEdit* elFrPty = nullptr;
    TLookupEdit* elToPty = nullptr;
    TDemoDate* dtFrDate = nullptr;
    TDemoDate* dtToDate = nullptr;
    QButtonGroup* rgSortBy = nullptr;
    QButtonGroup* rgByDay = nullptr;
    QButtonGroup* rgCheckLink = nullptr;
    QButtonGroup* rgByPage = nullptr;
    QButtonGroup* rgNull = nullptr;
    QButtonGroup* rgSort = nullptr;
    QGroupBox* rgSortBox = nullptr;
    TLookupListView* LookupFromJournal = nullptr;
    TLookupListView* LookupProperty = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPointer<TLookupEdit> Active;
    bool toAcctChangedFlag = false;

protected:
    bool event(QEvent* e) override;

private:
    vx::LedgerRangeControls rangeControls() const;
    void sortRule();
    void startLookup(vx::RecordPicker& aLookup, vx::LookupOf aOf, TLookupEdit* aEdit);
    std::array<QString, 2> ftPtyRtr;
    std::array<QString, 2> offeredAccounts_;  // the first and last detail account
    vx::RecordPicker journalLookup_{*this, LookupFromJournal};
    vx::RecordPicker propertyLookup_{*this, LookupProperty};
};
