#pragma once
// The common view of the ledger's run dialogs (posting, locking, period close, year end):
// a group box of fields and "Ne"/"Taip" confirmations, a status bar with a progress bar,
// and the run button in the Copy slot (Print for a report dialog). While a run goes the group box is disabled, the
// caption names the run, and closing the window stops the run; the run itself lives in a
// function without widgets. UI thread only.
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"
#include "shell/Run.h"

#include <QColor>
#include <functional>

class QGroupBox;
class QFormLayout;
class QLineEdit;
class TMyDateTimePicker;
class QLabel;
class QElapsedTimer;
class QProgressBar;
class QRadioButton;

namespace vx {

// The colour of a value that is not acceptable.
inline const QColor kPinkColor{0xFA, 0xE0, 0xE0};

// Raises 1020 when the form's chart of accounts or journals file is empty.
void requireLedgerFiles(TLookupForm& aForm);

// A date edit's date; an empty one lies before any real date.
int32_t dateOf(const TMyDateTimePicker* aEdit);

class TLedgerRunForm : public TPookupForm {
public:
    // aButtons: the panel; aRun: the button that runs. Prev, Save and Cancel, when the panel
    // has them, wait disabled for a lookup list to take them.
    TLedgerRunForm(QWidget* aOwner, const QString& aName, const QString& aCaption,
                   sb_set_type aButtons = {bbiCOPY, _bbiEXIT}, TsbName aRun = bbiCOPY);

    // A "Ne"/"Taip" group, answered "Ne"; its changes call Refresh().
    QGroupBox* AddConfirmation(const QString& aTitle, bool aYes = false);
    static bool AnsweredYes(const QGroupBox* aGroup);
    static void SetAnswer(QGroupBox* aGroup, bool aYes);
    // Pink while "Ne" (when aPinkWhenNo), else the button face.
    static void ColourConfirmation(QGroupBox* aGroup, bool aPinkWhenNo = true);
    static void ColourField(QWidget* aField, bool aAcceptable);
    // The dates of a copy run: the range in order and the issue date after it, each pair
    // painted while it does not hold; true when both hold.
    static bool ColourCopyDates(TMyDateTimePicker* aFrom, TMyDateTimePicker* aTo, TMyDateTimePicker* aIssue);

    // The end date with the number and name of its period (read only), starting at the end
    // of today's period, or of the first year's last one when today lies outside the year.
    void AddPeriodDate();
    // Shows the period of the date, the date pink when it lies in no period; then Refresh().
    void dtToDateChange();
    int32_t ToDate() const;

    TMyDateTimePicker* dtToDate = nullptr;
    QLineEdit* eToPeriod = nullptr;
    QLineEdit* eToName = nullptr;

    QToolButton* RunButton() const { return Button(run_); }
    QLabel* StatusText() const { return status_; }
    bool GroupBox1Enabled() const;
    QProgressBar* Progress() const { return progress_; }

    // Re-evaluates colours and the run button after any change.
    virtual void Refresh() {}
    // The run.
    virtual void F10Click() = 0;

    // A close asked during a run stops the run; the window closes when the run has ended.
    bool FormCloseQuery() override;

    // A typed field enables nothing: Save serves the lookup lists only.
    void AnyEditChanged(QObject* Sender) override;

    // A run pauses for the window (its events handled, a close among them) at a step or a
    // status once PauseEvery milliseconds have passed since its last pause; Paused is called
    // at each pause before the events. With PauseEvery 0 a run pauses at every step and
    // status, so that a test acts at a known point of the run.
    int PauseEvery = 25;
    std::function<void()> Paused;

protected:
    void CopyStart() override { F10Click(); }
    // Where a list of the dialog stands while it picks: over the fields, the panel's buttons
    // serving it.
    vx::PickPlace BrowserPlace();
    // Hooks that show the run's status and progress here, let the window paint and learn of
    // a close request.
    RunHooks Hooks();
    // Runs aBody with the box disabled and the caption of the run; a failure is shown in the
    // error box; a window closed during the run closes when the run has ended.
    void Run(const QString& aRunCaption, const std::function<void()>& aBody);

    QGroupBox* GroupBox1 = nullptr;
    QFormLayout* Fields = nullptr;

private:
    void pauseForWindow(QElapsedTimer& aSinceLast);

    TsbName run_;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QString caption_;
};

}  // namespace vx
