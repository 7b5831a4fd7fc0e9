/*
 * Builds the common run dialog and carries a run through it. Run() disables the fields, sets
 * inProgress and calls the body directly; the body reports through Hooks(), whose status and step
 * calls let window events in at intervals. A close that arrives there clears inProgress and is
 * refused, stopRequested then answers true, and Run() closes the window once the body has
 * returned. inProgress is thus both the mark of a run and its stop signal.
 */
#include "ledger/LedgerRunForm.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "data/VxError.h"
#include "ledger/LedgerReportForm.h"
#include "shell/ExceptionReport.h"
#include "shell/LookupListView.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

void requireLedgerFiles(TLookupForm& aForm)
{
    if (aForm.Btr(dbACCT)->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("sąskaitos"));
    if (aForm.Btr(dbGLJL)->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("žurnalo"));
}

int32_t dateOf(const TMyDateTimePicker* aEdit)
{
    // 0 stands for an empty or invalid date, so callers can compare the results without a separate
    // check.
    return aEdit->Date().isValid() ? DateTime2IntDate(aEdit->Date()) : 0;
}

TLedgerRunForm::TLedgerRunForm(QWidget* aOwner, const QString& aName, const QString& aCaption,
                               sb_set_type aButtons, TsbName aRun)
    : TPookupForm(aOwner, aName, aButtons), run_(aRun), caption_(aCaption)
{
    setWindowTitle(aCaption);
    auto* layout = new QVBoxLayout(this);
    if (NavPanel)
        layout->addWidget(NavPanel);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Fields = new QFormLayout(GroupBox1);
    layout->addWidget(GroupBox1, 1);
    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    status_ = new QLabel(bar);
    status_->setMinimumWidth(300);
    progress_ = new QProgressBar(bar);
    progress_->setVisible(false);
    barLayout->addWidget(status_, 1);
    barLayout->addWidget(progress_);
    layout->addWidget(bar);
    if (QToolButton* run = RunButton())
        run->setToolTip(QStringLiteral("Peržiūrėti (+Ctrl - iš karto spausdinti)"));
    // Print, when it runs, and the buttons that wait for a lookup list.
    setReportButtons(*this, [this] { F10Click(); });
    if (QToolButton* prev = Button(bbiPREV))
        prev->setEnabled(false);
}

void TLedgerRunForm::AddPeriodDate()
{
    dtToDate = new TMyDateTimePicker(GroupBox1);
    eToPeriod = new QLineEdit(GroupBox1);
    eToPeriod->setReadOnly(true);
    eToPeriod->setMaxLength(2);
    eToName = new QLineEdit(GroupBox1);
    eToName->setReadOnly(true);
    Fields->addRow(QStringLiteral("Iki datos"), dtToDate);
    Fields->addRow(QStringLiteral("Laikotarpis"), eToPeriod);
    Fields->addRow(QString(), eToName);
    const int n = periodsInYear(PeriodDates, 0);
    int p = PeriodOfDate(TodayDate);
    // A day outside the first year falls back to that year's last period: with 12 periods both 0
    // and 15 become 12.
    if (p == 0 || p > n)
        p = n;
    int32_t begin = 0, end = 0;
    PeriodBounds(uint8_t(p), begin, end);
    dtToDate->SetDate(IntDate2DateTime(end));
    // Connected after SetDate, so the starting date does not reach the virtual Refresh() while the
    // dialog is still being built; the period's number and name stay empty until dtToDateChange()
    // runs.
    dtToDate->OnChange = [this](QObject*) { dtToDateChange(); };
}

void TLedgerRunForm::dtToDateChange()
{
    const uint8_t p = PeriodOfDate(ToDate());
    const period_entry_type* e = periodEntry(PeriodDates, p);
    eToPeriod->setText(QString::number(p));
    eToName->setText(e ? e->Name.text() : QString());
    dtToDate->setColor(e ? QApplication::palette().base().color() : kPinkColor);
    Refresh();
}

int32_t TLedgerRunForm::ToDate() const { return DateTime2IntDate(dtToDate->Date()); }

QGroupBox* TLedgerRunForm::AddConfirmation(const QString& aTitle, bool aYes)
{
    auto* group = new QGroupBox(aTitle, GroupBox1);
    group->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(group);
    auto* no = new QRadioButton(QStringLiteral("Ne"), group);
    auto* yes = new QRadioButton(QStringLiteral("Taip"), group);
    no->setObjectName(QStringLiteral("no"));
    yes->setObjectName(QStringLiteral("yes"));
    row->addWidget(no);
    row->addWidget(yes);
    (aYes ? yes : no)->setChecked(true);
    // Connected after the first answer is set, so building the group calls no Refresh(). The two
    // buttons exclude each other, so watching "Taip" alone catches a change either way, once.
    connect(yes, &QRadioButton::toggled, this, [this] { Refresh(); });
    Fields->addRow(group);
    return group;
}

bool TLedgerRunForm::AnsweredYes(const QGroupBox* aGroup)
{
    const auto* yes = aGroup->findChild<QRadioButton*>(QStringLiteral("yes"));
    return yes && yes->isChecked();
}

void TLedgerRunForm::SetAnswer(QGroupBox* aGroup, bool aYes)
{
    if (auto* b = aGroup->findChild<QRadioButton*>(aYes ? QStringLiteral("yes") : QStringLiteral("no")))
        b->setChecked(true);
}

void TLedgerRunForm::ColourConfirmation(QGroupBox* aGroup, bool aPinkWhenNo)
{
    QPalette p = aGroup->palette();
    p.setColor(QPalette::Window, aPinkWhenNo && !AnsweredYes(aGroup) ? kPinkColor : QApplication::palette().button().color());
    aGroup->setPalette(p);
}

void TLedgerRunForm::ColourField(QWidget* aField, bool aAcceptable)
{
    QPalette p = aField->palette();
    p.setColor(QPalette::Base, aAcceptable ? QApplication::palette().base().color() : kPinkColor);
    aField->setPalette(p);
}

bool TLedgerRunForm::ColourCopyDates(TMyDateTimePicker* aFrom, TMyDateTimePicker* aTo, TMyDateTimePicker* aIssue)
{
    // An empty date counts as 0. A range from 100 to 130 holds, and so does a range of one day,
    // but the issue date must be later than the end: 130 fails and 131 passes. An empty issue date
    // therefore fails too.
    const int32_t from = dateOf(aFrom), to = dateOf(aTo), issue = dateOf(aIssue);
    const bool rangeOk = to >= from;
    const bool issueOk = to < issue;
    ColourField(aFrom, rangeOk);
    ColourField(aTo, rangeOk);
    ColourField(aIssue, issueOk);
    return rangeOk && issueOk;
}

vx::PickPlace TLedgerRunForm::BrowserPlace() { return vx::overBox(GroupBox1); }

void TLedgerRunForm::AnyEditChanged(QObject* Sender)
{
    QToolButton* save = Button(bbiSAVE);
    // The base handler may change Save, so its state is taken before the call and put back after
    // it.
    const bool enabled = save && save->isEnabled();
    TPookupForm::AnyEditChanged(Sender);
    if (save)
        save->setEnabled(enabled);
}

bool TLedgerRunForm::GroupBox1Enabled() const { return GroupBox1->isEnabled(); }

bool TLedgerRunForm::FormCloseQuery()
{
    // The first close during a run only asks it to stop: the cleared flag is what stopRequested
    // reports and what Run() later takes as the wish to close. Refusing here keeps the form alive
    // while the body still uses it.
    if (inProgress) {
        inProgress = false;
        return false;
    }
    return TPookupForm::FormCloseQuery();
}

void TLedgerRunForm::pauseForWindow(QElapsedTimer& aSinceLast)
{
    if (aSinceLast.elapsed() < PauseEvery)
        return;
    if (Paused)
        Paused();
    QCoreApplication::processEvents();
    // Restarted after the events, so the time spent handling them does not count towards the next
    // pause.
    aSinceLast.restart();
}

RunHooks TLedgerRunForm::Hooks()
{
    // One timer for status and progressStep, so the two together pause at one rate. The hooks hold
    // it by shared pointer, as it must outlive this call; they also hold the form itself and must
    // not outlive that.
    auto pump = std::make_shared<QElapsedTimer>();
    pump->start();
    RunHooks h;
    h.status = [this, pump](const QString& text) {
        status_->setText(text);
        pauseForWindow(*pump);
    };
    h.progressStart = [this](int maximum, const QString& title) {
        // A range of 0 to 0 would turn the bar into a busy indicator, so an empty run gets a
        // maximum of 1.
        progress_->setRange(0, std::max(maximum, 1));
        progress_->setValue(0);
        progress_->setFormat(title.isEmpty() ? QStringLiteral("%p%") : title);
        progress_->setVisible(true);
    };
    h.progressStep = [this, pump] {
        // The maximum may be an estimate: further steps leave the bar full but still pause for the
        // window.
        if (progress_->value() < progress_->maximum())
            progress_->setValue(progress_->value() + 1);
        pauseForWindow(*pump);
    };
    h.progressStop = [this] { progress_->setVisible(false); };
    // Also true when no run is going, so the hooks are of use only to a body called through Run().
    h.stopRequested = [this] { return !inProgress; };
    // The run's transaction held as this dialog's, so that no other dialog writes into it.
    h.beginTransaction = [this](TBtrieve&) { return dialogRunTransaction(*this); };
    return h;
}

void TLedgerRunForm::Run(const QString& aRunCaption, const std::function<void()>& aBody)
{
    QString mainCaption;
    if (parentWidget())
        mainCaption = parentWidget()->window()->windowTitle();
    setWindowTitle(aRunCaption + QStringLiteral(" (") + mainCaption + QLatin1Char(')'));
    GroupBox1->setEnabled(false);
    status_->clear();
    inProgress = true;
    try {
        aBody();
    } catch (const std::exception& e) {
        ShowException(e);
    }
    // Read before the flag is reset, since a cleared flag is the only trace of a close request.
    // The form is restored before close(), which then passes FormCloseQuery() as an ordinary
    // close.
    const bool closeRequested = !inProgress;
    inProgress = false;
    progress_->setVisible(false);
    GroupBox1->setEnabled(true);
    setWindowTitle(caption_);
    if (closeRequested)
        close();
}

}  // namespace vx
