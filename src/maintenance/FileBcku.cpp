/*
 * Writes the company backup from a small modeless window. The constructor builds the controls and
 * hands the two toolbar buttons to F10Click and close(). F10Click takes the next archive name,
 * asks before overwriting, and runs vx::WriteBackup while a Running object holds the window in its
 * busy state. The run and the window share inProgress, which keeps a second run or a folder change
 * out, and stop_, which FormClose sets and the run's GoOn callback reads. ePathChange decides when
 * the save button comes back.
 */
#include "maintenance/FileBcku.h"

#include "data/Globals.h"
#include "data/GnrlLayout.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "maintenance/BackupArchive.h"
#include "platform/files/FolderText.h"
#include "platform/zip/ZipArchive.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/RunMark.h"
#include "shell/WrittenFile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Kept for its initialiser's side effect: the class is registered under this name during static
// initialisation, and nothing here reads the value.
const bool fileBackupFormRegistered = registerDialogClass<TFileBackupForm>(QStringLiteral("TFileBackupForm"));

constexpr int kFormWidth = 420;

}  // namespace

TFileBackupForm::TFileBackupForm(QWidget* aOwner)
    : TPookupForm(aOwner, QStringLiteral("TFileBackupForm"), {bbiSAVE, bbiCANCEL})
{
    // An error raised here leaves the constructor, so none of the controls below is built.
    CheckLicence(pwADD);
    setWindowTitle(QStringLiteral("Atsarginė kopija"));

    auto* box = new QGroupBox(QStringLiteral("Katalogas"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* v = new QVBoxLayout(box);
    elPath = vx::makeArchiveFolderEdit(box);
    v->addWidget(elPath);

    auto* row = new QHBoxLayout;
    rgDOS = vx::makeArchiveKindBox(box, rgDOSItems);
    row->addWidget(rgDOS, 1);
    im_OK = vx::runMark(box, "im_OK", QStyle::SP_DialogApplyButton);
    row->addWidget(im_OK);
    v->addLayout(row);
    lFileBeingZipped = new QLabel(box);
    lFileBeingZipped->setObjectName(QStringLiteral("lFileBeingZipped"));
    v->addWidget(lFileBeingZipped);
    ProgressBar1 = new QProgressBar(box);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    v->addWidget(ProgressBar1);
    lStatus = vx::runLine(box);
    v->addWidget(lStatus);

    // Set before textChanged is connected, so this text does not reach ePathChange; the direct
    // call further down makes up for it.
    elPath->setText(vx::DefaultArchiveFolder());
    connect(elPath, &QLineEdit::textChanged, this, [this] { ePathChange(); });
    connect(elPath->RightButton(), &QAction::triggered, this, [this] { sbPathClick(); });
    if (QToolButton* run = Button(bbiSAVE)) {
        // Drops the button's earlier connections to this form; otherwise one click would run those
        // handlers as well as F10Click.
        run->disconnect(this);
        run->setToolTip(QStringLiteral("Padaryti kopiją"));
        connect(run, &QToolButton::clicked, this, [this] { F10Click(); });
    }
    if (QToolButton* cancel = Button(bbiCANCEL)) {
        cancel->setEnabled(true);
        cancel->disconnect(this);
        connect(cancel, &QToolButton::clicked, this, [this] { close(); });
    }
    ePathChange();
    rgDOSItems->button(kWindows)->setChecked(true);
    rgDOSItems->button(kDOS)->setEnabled(false);
    connect(rgDOSItems, &QButtonGroup::idClicked, this, [this] { rgDOSClick(); });
    ResetProgress();

    setMinimumWidth(kFormWidth);
    setMaximumWidth(kFormWidth);
    ControlsBuilt();
    // The group's rows at their own heights, the navigation panel and the status line below.
    box->ensurePolished();
    // Style and font are otherwise applied only when a widget is first shown, and the size hint
    // read below depends on both.
    for (QWidget* w : box->findChildren<QWidget*>())
        w->ensurePolished();
    resize(kFormWidth, box->sizeHint().height() + (NavPanel ? NavPanel->height() : 0) + 8);
}

void TFileBackupForm::ResetProgress()
{
    lFileBeingZipped->clear();
    ProgressBar1->setRange(1, 10);
    ProgressBar1->setValue(1);
}

// A run needs a folder and no folder browser open. Besides the text's changes, the end of the
// browser and the end of a run call this to give the button back.
void TFileBackupForm::ePathChange()
{
    if (QToolButton* run = Button(bbiSAVE))
        run->setEnabled(!elPath->text().isEmpty() && !choosingFolder_);
}

// The mark belongs to the last archive written, so another choice of kind takes it away.
void TFileBackupForm::rgDOSClick() { im_OK->setVisible(false); }

void TFileBackupForm::sbPathClick()
{
    // A run keeps handling the window's events, so this click can arrive in the middle of one.
    if (choosingFolder_ || inProgress)
        return;
    const QString previous = elPath->text();
    if (QToolButton* run = Button(bbiSAVE))
        run->setEnabled(false);
    QString chosen;
    {
        // Runs when the block is left, by an exception too, so the button disabled above cannot
        // stay grey by accident.
        const auto refresh = qScopeGuard([this] { ePathChange(); });
        chosen = vx::chooseArchiveFolder(*this, choosingFolder_, previous);
    }
    // An empty choice leaves the old folder. The separator is added before comparing, so picking
    // the same folder again changes nothing.
    if (!chosen.isEmpty() && vx::withTrailingSeparator(chosen) != previous)
        elPath->setText(vx::withTrailingSeparator(chosen));
}

void TFileBackupForm::F10Click()
{
    if (inProgress || choosingFolder_ || elPath->text().isEmpty())
        return;
    im_OK->setVisible(false);
    lStatus->clear();
    const QString archive = vx::NextBackupName(elPath->text(), CompanyFolder);
    // Only "000" can be taken: it follows "999".
    if (QFileInfo::exists(archive) &&
        ConfirmYesNo(QStringLiteral("Archyvas %1 jau yra. Ar jį perrašyti?").arg(archive)) != vx::mrYes)
        return;

    // The busy state lasts as long as this object, so an exception from WriteBackup restores the
    // window too. Clearing stop_ at the start keeps an earlier close request from ending the new
    // run. The destructor leaves the save button to ePathChange, since the path may not allow it.
    struct Running {
        TFileBackupForm& form;
        explicit Running(TFileBackupForm& f) : form(f)
        {
            form.inProgress = true;
            form.stop_ = false;
            form.setCursor(Qt::BusyCursor);
            for (TsbName b : {bbiSAVE, bbiCANCEL})
                if (QToolButton* button = form.Button(b))
                    button->setEnabled(false);
            if (form.gb)
                form.gb->setEnabled(false);
        }
        ~Running()
        {
            form.inProgress = false;
            form.unsetCursor();
            if (form.gb)
                form.gb->setEnabled(true);
            if (QToolButton* cancel = form.Button(bbiCANCEL))
                cancel->setEnabled(true);
            form.ePathChange();
        }
    };
    {
        const Running running(*this);
        vx::BackupRun run;
        run.Archive = archive;
        run.CompanyFolder = CompanyFolder;
        run.GeneralFolder = GeneralFolder;
        run.GoOn = [this] { return !stop_.load(); };
        // Handles events for at most 20 ms a call. This is how a close request reaches FormClose
        // while F10Click is still on the stack.
        run.WhileWaiting = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); };
        vx::WriteBackup(run);
    }
    if (vx::zip::isValidZip(archive)) {
        im_OK->setVisible(true);
        // The status line shows the note's end alone in this narrow window: the whole in the box.
        const QString note = WrittenFileNote(QStringLiteral("Archyvas"), archive, true);
        lStatus->setText(note);
        ShowNote(note);
    } else
        ShowInfo(vx::numberedErrorMessage(1002, archive, {}, {}, 0));
}

bool TFileBackupForm::FormCloseQuery()
{
    // The folder browser is open: the window's Close stays greyed until it is closed.
    return !choosingFolder_ && TPookupForm::FormCloseQuery();
}

bool TFileBackupForm::FormClose()
{
    if (inProgress)
        stop_ = true;
    return TPookupForm::FormClose();
}
