#pragma once
// What the ledger report dialogs share: their small control groups (a titled radio group,
// two edits side by side, an upper-case code edit), their dates and their account edits.
// UI thread only.
#include <QString>
#include <QStringList>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class QButtonGroup;
class QColor;
class QEvent;
class QFormLayout;
class QLineEdit;
class QToolButton;
class QWidget;
class TVexaBtrieve;
struct account_record_type;
class TDemoDate;
class TLookupEdit;
class TLookupForm;
class TReportForm;
struct TReportGrids;

namespace vx {

// The group's buttons have the ids 0, 1, ...; the first is checked.
QButtonGroup* addRadioGroup(QWidget* aParent, QFormLayout* aFields, const QString& aName, const QString& aTitle,
                            const QStringList& aItems);
QWidget* pairRow(QWidget* aParent, QWidget* aLeft, QWidget* aRight, const QString& aMiddle = {});
TLookupEdit* codeEdit(QWidget* aParent, const QString& aName, const QString& aHint);

// Account edits of report dialogs ask the chart of accounts for an account. The chart's
// pick reaches every window, so of the open dialogs of one class only the edit asked last
// waits (each dialog's Active).
void forEachWidget(const std::function<void(QWidget*)>& aVisit);
void askChartFor(QWidget* aDialog, const QString& aText);
template <class Dialog, class Edit>
void askChartForEdit(Dialog* aDialog, Edit* aEdit)
{
    forEachWidget([](QWidget* w) {
        if (auto* other = qobject_cast<Dialog*>(w))
            other->Active = nullptr;
    });
    aDialog->Active = aEdit;
    askChartFor(aDialog, aEdit->text());
}
// A dialog's answer to the chart's pick (WM_DBPICKED): the picked account goes into the
// waiting edit when that is one of aEdits (any edit when none is named) and aAccept takes
// it. True when aEvent was the pick.
bool takeChartPick(QEvent* aEvent, TVexaBtrieve* aAccounts, QLineEdit* aWaiting,
                   std::initializer_list<const QLineEdit*> aEdits = {},
                   const std::function<bool(const account_record_type&)>& aAccept = {});
bool isDetailAccount(const account_record_type& aAccount);
// The dates of a report dialog: a date outside the open periods, and a from-date after the
// to-date, get the error colour, the others the window colour; true when neither has it.
bool checkReportDates(TDemoDate* aFrom, TDemoDate* aTo);
struct LedgerRange;

// The range fields of an activity report dialog (the property codes of the first and last
// header stay the dialog's own).
struct LedgerRangeControls {
    TLookupEdit* FrAcct = nullptr;
    TLookupEdit* ToAcct = nullptr;
    TLookupEdit* FrJournal = nullptr;
    TLookupEdit* ToJournal = nullptr;
    TLookupEdit* FrPty = nullptr;
    TLookupEdit* ToPty = nullptr;
    TDemoDate* From = nullptr;
    TDemoDate* To = nullptr;

    void show(const LedgerRange& aRange) const;
    // The property codes trimmed.
    void read(LedgerRange& aRange) const;
    // The dates and journals a run used stay in the dialog for the next run.
    void keepUsed(int32_t aFrom, int32_t aTo, const QString& aFrJournal, const QString& aToJournal) const;
};

// The navigation of a report dialog with record browsers: Print runs aPrint, Save
// ("Pasirinkti") and Cancel ("Grįžti") wait disabled for a browser.
void setReportButtons(TLookupForm& aDialog, const std::function<void()>& aPrint);

}  // namespace vx
