/*
 * Builds the dialog frame that a maintenance tool fills in, and drives its run from the F10
 * command to the result on the status line. A tool constructs the frame, adds its own fields and
 * ends with ToolReady; F10Click then reads the date into toDate, lets passGate count and ask, and
 * calls RunTool with the callbacks from hooks. The flag inProgress ties these together: it is set
 * while work goes on, FormCloseQuery clears it to ask for a stop, and the callbacks report that to
 * the working code. Whoever set the flag must reset it before calling close, or the close would be
 * refused again. The range test at the end stands apart from the dialog.
 */
#include "maintenance/MaintenanceTool.h"

#include "maintenance/BackupFirst.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "ledger/LedgerRunForm.h"
#include "shell/ButtonImages.h"
#include "shell/ExceptionReport.h"
#include "shell/MyDlgs.h"
#include "shell/WrittenFile.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

// The status line's room around its text.
constexpr int kStatusTextMargin = 24;

QLabel* picture(QWidget* aParent, const QString& aName, QStyle::StandardPixmap aPixmap)
{
    auto* l = new QLabel(aParent);
    l->setObjectName(aName);
    l->setPixmap(vx::standardIcon(aPixmap).pixmap(16, 16));
    return l;
}

}  // namespace

std::int32_t TMaintenanceToolForm::DefaultToDate()
{
    const int periods = periodsInYear(PeriodDates, 0);
    if (periods == 0)
        return TodayDate;
    std::int32_t begin = 0, end = 0;
    // Periods are numbered from 1, so their count is also the last one's number: with 12 periods
    // the bounds of period 12 are read, and only their end is used.
    PeriodBounds(std::uint8_t(periods), begin, end);
    return end;
}

TMaintenanceToolForm::TMaintenanceToolForm(QWidget* aOwner, const MaintenanceToolSpec& aSpec)
    : TPookupForm(aOwner, aSpec.Name, aSpec.Buttons), spec_(aSpec)
{
    setWindowTitle(spec_.Caption);
    auto* layout = new QVBoxLayout(this);
    if (NavPanel)
        layout->addWidget(NavPanel);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* inside = new QVBoxLayout(GroupBox1);
    Fields = new QFormLayout;
    inside->addLayout(Fields);
    inside->addStretch(1);
    StatusLine = new QStatusBar(GroupBox1);
    StatusLine->setObjectName(QStringLiteral("StatusBar1"));
    StatusLine->setSizeGripEnabled(false);
    StatusLine->setMinimumWidth(300);
    inside->addWidget(StatusLine);
    layout->addWidget(GroupBox1, 1);

    // The files must be open before the first-record test below can read the main one.
    OpenBtrs(spec_.Files);

    // Enabled only for the time being: ToolReady answers "Ne", which turns Execute off again.
    if (QToolButton* run = ExecuteButton()) {
        run->setEnabled(true);
        run->setToolTip(QStringLiteral("Vykdyti"));
    }
    for (TsbName b : {bbiSAVE, bbiCANCEL})
        if (QToolButton* button = Button(b)) {
            button->setEnabled(false);
            if (spec_.LookupHints)
                button->setToolTip(b == bbiSAVE ? QStringLiteral("Pasirinkti") : QStringLiteral("Grįžti"));
        }
    if (QToolButton* prev = Button(bbiPREV))
        prev->setEnabled(false);

    // The date takes the place of its placeholder image.
    lToDate = new QLabel(QStringLiteral("Iki datos"), GroupBox1);
    lToDate->setObjectName(QStringLiteral("lToDate"));
    auto* toImage = new QWidget(GroupBox1);
    toImage->setObjectName(QStringLiteral("toImage"));
    Fields->addRow(lToDate, toImage);
    dtToDate = new TDemoDate(toImage);
    dtToDate->GetControl()->setObjectName(QStringLiteral("dtToDate"));
    lToDate->setBuddy(dtToDate->GetControl());
    dtToDate->setDate(IntDate2DateTime(DefaultToDate()));

    // The key that is read is thrown away; only IsamOK matters. The notice leaves the constructor,
    // so for an empty main file no dialog comes into being and the tool's own constructor body
    // does not start.
    if (spec_.MainFile != dbNONE) {
        TKeyBuff first{};
        Btr(spec_.MainFile)->FirstKey(TKeyNumber{1}, first);
        if (!Btr(spec_.MainFile)->IsamOK)
            throw EVexadorNotice(1020, spec_.Word);  // nothing to work on is no error
    }

    CheckArchive = new QGroupBox(QStringLiteral("Atsarginė kopija yra"), GroupBox1);
    CheckArchive->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(CheckArchive);
    if (spec_.Backup == BackupControl::RadioGroup) {
        CheckArchive->setObjectName(QStringLiteral("rgCheckArchive"));
        rbArchiveNo = new QRadioButton(QStringLiteral("Ne"), CheckArchive);
        rbArchiveYes = new QRadioButton(QStringLiteral("Taip"), CheckArchive);
        row->addWidget(rbArchiveNo);
        row->addWidget(rbArchiveYes);
    } else {
        CheckArchive->setObjectName(QStringLiteral("gbCheckArchive"));
        // A picture alone does not say which answer is which.
        rbArchiveNo = new QRadioButton(QStringLiteral("Ne"), CheckArchive);
        rbArchiveYes = new QRadioButton(QStringLiteral("Taip"), CheckArchive);
        row->addWidget(rbArchiveNo);
        row->addWidget(picture(CheckArchive, QStringLiteral("imArchiveNo"), QStyle::SP_DialogNoButton));
        row->addWidget(rbArchiveYes);
        row->addWidget(picture(CheckArchive, QStringLiteral("imArchiveYes"), QStyle::SP_DialogYesButton));
    }
    rbArchiveNo->setObjectName(QStringLiteral("rbArchiveNo"));
    rbArchiveYes->setObjectName(QStringLiteral("rbArchiveYes"));
    row->addStretch(1);
    // Qt emits clicked for the user's clicks but not for setChecked, which is why
    // SetBackupConfirmed calls CheckArchiveClick itself.
    for (QRadioButton* b : {rbArchiveNo, rbArchiveYes})
        connect(b, &QRadioButton::clicked, this, [this] { CheckArchiveClick(); });
    auto* backupRow = new QHBoxLayout;
    backupRow->addWidget(CheckArchive, 1);
    imBackup = picture(GroupBox1, QStringLiteral("imBackup"), QStyle::SP_DriveHDIcon);
    backupRow->addWidget(imBackup);
    // Index 1 puts the backup row right below the fields and above the stretch and the status
    // line, which were added earlier.
    inside->insertLayout(1, backupRow);
}

// Call it last in the tool's constructor: the width is measured from the finished layout, and the
// answer "Ne" needs the radio buttons to exist.
void TMaintenanceToolForm::ToolReady(ToolSizing aSizing, bool aPostAfterCreate)
{
    SetBackupConfirmed(false);
    ControlsBuilt();
    if (aSizing == ToolSizing::Resizable)
        SetStretched(strHORIZONTAL | strVERTICAL);
    else {
        // The layout's hint counts, but never less than 420: a hint of 380 gives 420, one of 500
        // stays 500. Equal minimum and maximum are also how SetStatus recognises a fixed width.
        const int w = std::max(minimumSizeHint().width(), 420);
        setMinimumWidth(w);
        setMaximumWidth(w);
    }
    if (aPostAfterCreate)
        PostAfterCreate();
}

bool TMaintenanceToolForm::BackupConfirmed() const { return rbArchiveYes->isChecked(); }

void TMaintenanceToolForm::SetBackupConfirmed(bool aYes)
{
    (aYes ? rbArchiveYes : rbArchiveNo)->setChecked(true);
    CheckArchiveClick();
}

void TMaintenanceToolForm::CheckArchiveClick()
{
    // Just the Window colour changes, and it shows because the box fills its own background: pink
    // for "Ne", the application's button colour for "Taip".
    QPalette p = CheckArchive->palette();
    p.setColor(QPalette::Window, BackupConfirmed() ? QApplication::palette().button().color() : kPinkColor);
    CheckArchive->setPalette(p);
    if (QToolButton* run = ExecuteButton())
        run->setEnabled(BackupConfirmed());
}

// Clearing the flag is the whole stop request. The work sees it at its next stopRequested call,
// unwinds, and then F10Click or passGate calls close again, which arrives here with the flag down
// and goes on to the base class.
bool TMaintenanceToolForm::FormCloseQuery()
{
    if (inProgress) {
        inProgress = false;
        return false;
    }
    return TPookupForm::FormCloseQuery();
}

QString TMaintenanceToolForm::GateText(const std::optional<RemovalCount>& aCount) const
{
    // Needs toDate, which F10Click sets before the gate. All three values go into one arg call, so
    // a percent sign in the company code is not taken for a placeholder.
    QString text = QStringLiteral("Įmonė „%1“: %2 iki %3.")
                       .arg(CurrentCompanyCode.text().trimmed(), spec_.Caption,
                            IntDate2Str4(toDate));
    if (aCount) {
        text += QStringLiteral(" Bus ištrinta %1: %2.").arg(aCount->What).arg(aCount->Count);
        // The first kind is named even when its count is 0, the second only when it is above 0.
        if (!aCount->AlsoWhat.isEmpty() && aCount->AlsoCount > 0)
            text += QStringLiteral(" Bus ištrinta %1: %2.").arg(aCount->AlsoWhat).arg(aCount->AlsoCount);
    }
    return text;
}

QString TMaintenanceToolForm::StatusText() const { return StatusLine->currentMessage(); }

void TMaintenanceToolForm::SetStatus(const QString& aText)
{
    if (aText.isEmpty()) {
        StatusLine->clearMessage();
        return;
    }
    StatusLine->showMessage(aText);
    // A text longer than the line widens the window (a fixed width with it) to show it whole.
    const int more = StatusLine->fontMetrics().horizontalAdvance(aText) + kStatusTextMargin - StatusLine->width();
    if (more <= 0 || !isVisible())
        return;
    const int wide = width() + more;
    // Both limits have to move first, since resize alone would be held at the old maximum.
    if (minimumWidth() == maximumWidth()) {
        setMinimumWidth(wide);
        setMaximumWidth(wide);
    }
    resize(wide, height());
    // Lays the window out at once, so the status line has its new width without waiting for an
    // event.
    if (layout())
        layout()->activate();
}

// The callbacks capture the form, so they may not be used after it is gone.
RunHooks TMaintenanceToolForm::hooks()
{
    RunHooks h;
    h.status = [this](const QString& aText) { SetStatus(aText); };
    // A later pass starts the bar again without stopping it: a stop would show the panel and
    // let the window run its events with Execute on it.
    h.progressStart = [this](int aMaximum, const QString& aTitle) {
        // An empty range announces 0 records; the bar then gets 1 as its maximum.
        ProgressStart(aTitle, std::max(aMaximum, 1));
        progressShown_ = true;
    };
    h.progressStep = [this] { ProgressStep(1); };
    // F10Click puts the panel away itself once RunTool has returned or thrown.
    h.progressStop = [] {};
    h.stopRequested = [this] { return !inProgress; };
    h.beginTransaction = [this](TBtrieve&) { return dialogRunTransaction(*this); };
    return h;
}

bool TMaintenanceToolForm::passGate(std::optional<RemovalCount>& aCount)
{
    // A close asked while the count runs or the backup is written stops it and then closes
    // the window.
    struct Running {
        TMaintenanceToolForm& form;
        explicit Running(TMaintenanceToolForm& f) : form(f)
        {
            form.inProgress = true;
            form.GroupBox1->setEnabled(false);
        }
        // Runs on each way out of passGate, exceptions included. The request is read before the
        // flag is reset, and close comes last, because FormCloseQuery refuses while the flag is
        // up.
        ~Running()
        {
            const bool closeAsked = !form.inProgress;
            form.inProgress = false;
            form.GroupBox1->setEnabled(true);
            if (closeAsked)
                form.close();
        }
    };
    const Running running(*this);
    // The counting pass gets neither a status callback nor a transaction. It has no stop callback
    // either, so counted remembers whether a panel must be put away below.
    RunHooks counting;
    bool counted = false;
    counting.progressStart = [this, &counted](int aMaximum, const QString& aTitle) {
        ProgressStart(aTitle, std::max(aMaximum, 1));
        counted = true;
    };
    counting.progressStep = [this] { ProgressStep(1); };
    counting.stopRequested = [this] { return !inProgress; };
    try {
        // Whatever the count throws goes on to F10Click, which shows it; the panel has to go
        // first.
        aCount = CountRemoved(counting);
    } catch (...) {
        if (counted)
            ProgressStop();
        throw;
    }
    if (counted)
        ProgressStop();
    // A close during the count leaves it incomplete, so the question is not asked with a partial
    // number.
    if (!inProgress)
        return false;
    const GateOutcome gate =
        ConfirmWithBackupFirst(*this, GateText(aCount), CompanyFolder, [this] { return inProgress; });
    // An archive that was written is named even if the run does not go on afterwards.
    if (!gate.Archive.isEmpty())
        TellWrittenFile(*this, QStringLiteral("Archyvas"), gate.Archive, true);
    // The result is worked out before the Running object is destroyed and resets the flag, so it
    // still tells whether a close was asked during the question or the backup.
    return gate.GoOn && inProgress;
}

void TMaintenanceToolForm::F10Click()
{
    // Besides the button's state this tests inProgress, since the window handles events during a
    // run and the command could come a second time.
    if (inProgress || !ExecuteButton() || !ExecuteButton()->isEnabled() || !BackupConfirmed())
        return;
    std::optional<RemovalCount> count;
    try {
        if (spec_.Right)
            CheckLicence(*spec_.Right);
        // The date is fixed here once, so the question, the count and the run all work with the
        // same day.
        toDate = DateTime2IntDate(dtToDate->Date());
        if (!passGate(count))
            return;
    } catch (const std::exception& e) {
        ShowException(e);
        return;
    }
    GroupBox1->setEnabled(false);
    SetStatus(QString());
    // Set anew, because passGate lowered the flag when it ended.
    inProgress = true;
    if (!spec_.RunTitle.isEmpty()) {
        const QString main = parentWidget() ? parentWidget()->window()->windowTitle() : QString();
        setWindowTitle(spec_.RunTitle + QStringLiteral(" (") + main + QLatin1Char(')'));
    }
    // The panel goes before the first step can let the window run its events.
    progressShown_ = false;
    ProgressStart(QString(), 1);
    progressShown_ = true;
    // Stays empty when RunTool throws, which is how the code below tells an error already shown
    // from a finished run.
    std::optional<ToolOutcome> outcome;
    try {
        outcome = RunTool(hooks());
    } catch (const std::exception& e) {
        outcome.reset();
        if (progressShown_)
            ProgressStop();
        progressShown_ = false;
        // The document named there was not deleted after all.
        SetStatus(QString());
        ShowException(e);
    }
    if (progressShown_)
        ProgressStop();
    progressShown_ = false;
    // Read before the flag is lowered: after a stop the window closes without showing a result,
    // and close is let through only with the flag down.
    const bool closeAsked = !inProgress;
    inProgress = false;
    GroupBox1->setEnabled(true);
    if (closeAsked) {
        close();
        return;
    }
    if (!outcome)
        return;
    // The noun comes from the count before the gate, the number from the run itself. A tool that
    // did not count, or left Removed or Result empty, gets no added sentence.
    if (count && outcome->Removed && !outcome->Result.isEmpty())
        outcome->Result += QStringLiteral(" Ištrinta %1: %2.").arg(count->What).arg(*outcome->Removed);
    SetStatus(outcome->Result);
    for (const QString& word : outcome->NothingMatched)
        ShowInfo(EVexadorException(1097, word).message());
}

// Both ends take the same path, from text to key to sort string to the cut, so they compare with
// values converted for the same key. An upper end below the lower one gives a range that nothing
// falls into.
SortRange sortRange(db_type aDb, TKeyNumber aKey, const QString& aFrom, const QString& aTo, int aWidth)
{
    SortRange r;
    TKeyBuff from{}, to{};
    String2Key(aDb, aKey, aFrom, from);
    Key2SortString(aDb, aKey, from, r.From);
    String2Key(aDb, aKey, aTo, to);
    Key2SortString(aDb, aKey, to, r.To);
    r.From.truncate(aWidth);
    r.To.truncate(aWidth);
    return r;
}

// The cut makes the upper end include longer values that begin with it: at width 3, "ABFX" becomes
// "ABF" and lies within "ABC" to "ABF". The value is passed by copy, so the caller's bytes stay
// whole.
bool inSortRange(const SortRange& aRange, QByteArray aValue, int aWidth)
{
    aValue.truncate(aWidth);
    return aRange.From <= aValue && aValue <= aRange.To;
}

}  // namespace vx
