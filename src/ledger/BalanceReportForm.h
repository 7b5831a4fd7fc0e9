#pragma once
// What the dialogs of the balance statements share: the options box on a grid, the journal
// range edits with the journal list (vx::pickLedgerCode) over the options while it is open,
// and a build into a new report viewer with the report right asked first, the options
// disabled and the progress bar running meanwhile; closing the dialog during a build stops
// it and closes the dialog once the build has ended. UI thread only.
#include "ledger/LedgerCodePick.h"
#include "shell/RecordPicker.h"
#include "shell/Lookup.h"
#include "shell/Run.h"

#include <QPointer>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QGridLayout;
class QLabel;
class TNumInp;
class QGroupBox;
class TDemoDate;
class TLookupEdit;
class TLookupListView;
struct TReportGrids;

namespace vx {

class ReportChoices;

class TBalanceReportForm : public TPookupForm {
    Q_OBJECT
public:
    // aBrowserBase: the width on which the browser's column widths are reckoned.
    TBalanceReportForm(QWidget* aOwner, const QString& aName, const QString& aCaption, int aBrowserBase);

    // The Print button's handler (F2).
    virtual void F10Click() = 0;
    // Opens the journal list for aEdit; a dialog with lists of its own keeps one at a time.
    virtual void sbJournalClick(TLookupEdit* aEdit);
    void LookupFromJournalDblClick();
    void LookupFromJournalCancelClick();

    QWidget* GroupBox1 = nullptr;  // the options, disabled while a build runs
    QGridLayout* Grid = nullptr;
    TLookupEdit* elFrJournal = nullptr;
    TLookupEdit* elToJournal = nullptr;
    TLookupListView* LookupFromJournal = nullptr;
    QPointer<TLookupEdit> Active;

protected:
    QLabel* AddLabel(const char* aName, const QString& aText, int aRow, int aColumn);
    // The journal range on row aRow (aToLabel names its "Iki"), the to-level edit
    // ("Spausdinti sąskaitas iki" … "lygio", digits only) on the next.
    TNumInp* AddJournalsAndLevel(int aRow, const char* aToLabel);
    // "Įtraukti sumines sąskaitas" and "Įtraukti neveiklias sąskaitas", both "Ne"/"Taip",
    // in the first three columns of row aRow.
    void AddStatementOptions(int aRow, QButtonGroup*& aGeneral, QButtonGroup*& aInactive);
    // The first and last journal of GLJL into the edits (1020 "žurnalo" when it has none).
    void ShowWholeJournalRange();
    // Dates outside the open periods and a from-date after the to-date get the error
    // colour; Print is enabled only when neither shows it.
    void CheckDates(TDemoDate* aFrom, TDemoDate* aTo);
    // Builds report aReportNo captioned aCaption: aBuild fills the grids through the hooks
    // and answers the lines taken (none: information 1097 instead of the viewer). A failure
    // propagates after the viewer is dropped and the options are enabled again. aChoices:
    // what the run was given that its title does not state (TReportGrids::Choices).
    void RunReport(uint16_t aReportNo, const QString& aCaption,
                   const std::function<int(TReportGrids&, const RunHooks&)>& aBuild, const QString& aChoices = {});
    // The level edit's "iki lygio N" unless it is the offered 9, and the statement options.
    void AddStatementChoices(ReportChoices& aChoices, const TNumInp* aToLevel, const QButtonGroup* aGeneral,
                             const QButtonGroup* aInactive) const;

private:
    int browserBase_;
    vx::RecordPicker journalLookup_{*this, LookupFromJournal};
};

// A titled group of radio buttons with the ids 0, 1, ..., the first checked.
QGroupBox* optionGroup(QWidget* aParent, const char* aName, const QString& aTitle, const QStringList& aItems,
                       QButtonGroup*& aButtons);

}  // namespace vx
