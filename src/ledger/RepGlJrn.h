#pragma once
// The general journal: the GL transactions of every journal for one period that are not yet
// posted, or of a journal, property and date range, each with all its lines, in one of three
// orders; and the printed marks of the journals it covered, which posting asks for. The
// build and the marks work without the dialog; TGlJrnForm ("Bendrasis Žurnalas") is their
// view and shows the result in the report viewer. UI thread only.
#include "data/Period_Dat.h"
#include "ledger/LedgerCodePick.h"
#include "shell/RecordPicker.h"
#include "ledger/LedgerRun.h"
#include "ledger/LedgerRunForm.h"
#include "shell/Run.h"

#include <QString>
#include <cstdint>

class QButtonGroup;
class QLineEdit;
class QTabWidget;
class TLookupEdit;
class TLookupListView;
class TMyDateTimePicker;
class TNumInp;
class TVexaBtrieve;
struct TReportGrids;

namespace vx {

inline constexpr uint16_t kGeneralJournalReport = 1017;

// The orders of the listing: journal then storing order, journal then date, date.
enum class JournalOrder { Entries, JournalDate, Date };

struct GeneralJournalRequest {
    bool Unposted = false;  // every journal's unposted entries of the dates (one period)
    JournalOrder Order = JournalOrder::Entries;
    QString FromJournal, ToJournal;    // the report's range; the unposted listing takes every journal
    QString FromProperty, ToProperty;
    QString FirstProperty, LastProperty;  // the file's own first and last, for the title
    int32_t FromDate = 0, ToDate = 0;
};

// The first and last journal codes of GLJL and property codes of GLTH (empty when it has none).
struct LedgerCodeRange {
    QString First, Last;
};
LedgerCodeRange journalCodeRange(TVexaBtrieve& aJournals);
LedgerCodeRange propertyCodeRange(TVexaBtrieve& aHeaders);

// Appends the title rows after what the caller put in the title (the company rows), fills
// the column grids and the body, and answers the transactions listed. Raises 1020 for an
// unposted listing without journals or entries, 1052 for a line's missing account, and
// RunStopped when the hooks ask to stop.
int buildGeneralJournal(const LedgerReportFiles& aFiles, const GeneralJournalRequest& aRequest,
                        TReportGrids& aGrids, const RunHooks& aHooks = {});

// In one transaction (aHooks.begin): every journal from the one named aFromJournal exactly
// up to aToJournal gets the printed mark of each period from the from-date's (the first
// when it lies before the periods) to the to-date's. Nothing is marked when aFromJournal
// names no journal; a failure leaves every mark as it was.
void markJournalsPrinted(TVexaBtrieve& aJournals, const period_dates_record_type& aPeriods,
                         const QString& aFromJournal, const QString& aToJournal, int32_t aFromDate,
                         int32_t aToDate, const RunHooks& aHooks = {});

// The request as the dialog's unposted page makes it for period aPeriod (1020 without
// journals or entries).
GeneralJournalRequest unpostedJournalRequest(const LedgerReportFiles& aFiles,
                                             const period_dates_record_type& aPeriods, int aPeriod,
                                             JournalOrder aOrder);

// The build and, when it listed anything, the marks: the report of the dialog without the
// dialog. Answers the transactions listed.
int runGeneralJournal(const LedgerReportFiles& aFiles, const period_dates_record_type& aPeriods,
                      const GeneralJournalRequest& aRequest, TReportGrids& aGrids,
                      const RunHooks& aHooks = {});

}  // namespace vx

// "Bendrasis Žurnalas": the page "Neužfiksuotus" (one period, every journal, what is not
// posted) and the page "Ataskaitą" (journal, property and date ranges, each edit with its
// lookup list), the order, and Print (F2), which builds report 1017 and marks the journals
// printed. Its width is fixed but while a list is shown. Not created without journals (1020).
class TGlJrnForm : public vx::TLedgerRunForm {
    Q_OBJECT
public:
    explicit TGlJrnForm(QWidget* aOwner);

    QButtonGroup* rgSortBy = nullptr;
    QTabWidget* PageControl1 = nullptr;
    TNumInp* e1FrToPeriod = nullptr;
    QLineEdit* e1FrDate = nullptr;
    QLineEdit* e1ToDate = nullptr;
    QLineEdit* e1FrName = nullptr;
    QLineEdit* e1ToName = nullptr;
    TLookupEdit* el2FrJournal = nullptr;
    TLookupEdit* el2ToJournal = nullptr;
    TLookupEdit* el2FrPty = nullptr;
    TLookupEdit* el2ToPty = nullptr;
    TMyDateTimePicker* dt2FrDate = nullptr;
    TMyDateTimePicker* dt2ToDate = nullptr;
    TLookupListView* LookupFromJournal = nullptr;  // shown while a journal is looked up
    TLookupListView* LookupProperty = nullptr;

    void sbJournalClick(TLookupEdit* aEdit);
    void LookupFromJournalDblClick() { journalLookup_.DblClick(); }
    void LookupFromJournalCancelClick() { journalLookup_.End(); }
    void sbPtyClick(TLookupEdit* aEdit);
    void LookupPropertyDblClick() { propertyLookup_.DblClick(); }
    void LookupPropertyCancelClick() { propertyLookup_.End(); }
    void e1FrToPeriodChange();
    void dt2FrToDateChange();
    void Refresh() override;
    void F10Click() override;
    // The request of the page shown.
    vx::GeneralJournalRequest Request() const;
    // While the marks are written a close asks first, as every record dialog does.
    bool FormCloseQuery() override;

private:
    vx::LedgerReportFiles files() const;
    void startLookup(vx::RecordPicker& aLookup, vx::LookupOf aOf, TLookupEdit* aEdit);
    vx::LedgerCodeRange properties_;
    int32_t period1From_ = 0, period1To_ = 0;
    vx::RecordPicker journalLookup_{*this, LookupFromJournal};
    vx::RecordPicker propertyLookup_{*this, LookupProperty};
};
