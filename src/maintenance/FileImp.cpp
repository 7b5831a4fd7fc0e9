/*
 * Builds the import window, keeps its Copy button in step with the choices and hands the chosen
 * file to vx::importTextFile. A click on a target, an answer or a file ends in executeState, which
 * sets the button; a change of folder or name pattern refills the list. F10Click copies the
 * choices, runs the import inside a vx::DialogRun and shows the outcome with one of two marks.
 * inProgress and choosingFolder_ keep a run, the folder chooser and a close from overlapping.
 */
#include "maintenance/FileImp.h"

#include "data/Globals.h"
#include "ledger/LedgerRunForm.h"
#include "maintenance/FileImpRun.h"
#include "maintenance/ImportFileList.h"
#include "platform/files/FolderText.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/ExceptionReport.h"
#include "shell/FileList.h"
#include "shell/MyDlgs.h"
#include "shell/Run.h"
#include "shell/RunMark.h"
#include "shell/ToolFrame.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const bool fileImportFormRegistered = registerDialogClass<TFileImportForm>(QStringLiteral("TFileImportForm"));

// Id i goes to row i % 11 and column i / 11, filling downwards: id 20 lands in row 9 of column 1,
// id 30 in row 8 of column 2. A 34th target would open a fourth column.
constexpr int kFileImpTargetRows = 11;  // the targets in three columns

}  // namespace

TFileImportForm::TFileImportForm(QWidget* aOwner)
    : TPookupForm(aOwner, QStringLiteral("TFileImportForm"), {bbiCOPY, bbiSAVE, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Failų importas"));
    const vx::ToolFrame frame = vx::buildToolFrame(*this, vx::ToolPage::None);
    GroupBox1 = frame.Box;
    QVBoxLayout* inside = frame.Column;

    rgDbFile = new QGroupBox(QStringLiteral("Duomenų bazė"), GroupBox1);
    rgDbFile->setObjectName(QStringLiteral("rgDbFile"));
    auto* targets = new QGridLayout(rgDbFile);
    rgDbFileItems = new QButtonGroup(rgDbFile);
    const auto list = vx::textImportTargets();
    // The button's id is its index in the target list, and F10Click indexes the list with it
    // again. No button is checked at first, so checkedId() gives -1 and the run stays off.
    for (int i = 0; i < int(list.size()); ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(list[std::size_t(i)].Caption), rgDbFile);
        b->setEnabled(list[std::size_t(i)].Enabled);
        rgDbFileItems->addButton(b, i);
        targets->addWidget(b, i % kFileImpTargetRows, i / kFileImpTargetRows);
    }
    inside->addWidget(rgDbFile);

    auto* choices = new QHBoxLayout;
    rgCheckArchive = vx::radioGroupBox(GroupBox1, QStringLiteral("Atsarginė kopija yra"), "rgCheckArchive",
                                       rgCheckArchiveItems, {"Ne", "Taip"});
    rgCheckArchive->setAutoFillBackground(true);
    choices->addWidget(rgCheckArchive, 1);
    rgDuplicates = vx::radioGroupBox(GroupBox1, QStringLiteral("Pasikartojimus"), "rgDuplicates", rgDuplicatesItems,
                                     {"Stop", "Praleisti"});
    rgDuplicates->setToolTip(QStringLiteral("Ką daryti aptikus pasikartojančius įrašus"));
    choices->addWidget(rgDuplicates, 1);
    imBackup = vx::runMark(GroupBox1, "imBackup", QStyle::SP_DriveHDIcon, true);
    choices->addWidget(imBackup);
    im_OK = vx::runMark(GroupBox1, "im_OK", QStyle::SP_DialogApplyButton);
    choices->addWidget(im_OK);
    imSTOP = vx::runMark(GroupBox1, "imSTOP", QStyle::SP_MessageBoxCritical);
    choices->addWidget(imSTOP);
    inside->addLayout(choices);

    gbImportFiles = new QGroupBox(QStringLiteral("Importo failai"), GroupBox1);
    gbImportFiles->setObjectName(QStringLiteral("gbImportFiles"));
    auto* files = new QVBoxLayout(gbImportFiles);
    auto* top = new QHBoxLayout;
    elPath = new TLookupEdit(gbImportFiles);
    elPath->setObjectName(QStringLiteral("elPath"));
    elPath->setToolTip(QStringLiteral("Importo failo katalogas"));
    elPath->LeftButton()->setVisible(false);
    top->addWidget(elPath, 3);
    auto* nameLabel = new QLabel(QStringLiteral("Vardas"), gbImportFiles);
    top->addWidget(nameLabel);
    eName = new QLineEdit(gbImportFiles);
    eName->setObjectName(QStringLiteral("eName"));
    eName->setToolTip(QStringLiteral("Importo failo vardas"));
    nameLabel->setBuddy(eName);
    top->addWidget(eName, 1);
    auto* delimiterLabel = new QLabel(QStringLiteral("Teksto skyriklis"), gbImportFiles);
    top->addWidget(delimiterLabel);
    eDelimiter = new QLineEdit(gbImportFiles);
    eDelimiter->setObjectName(QStringLiteral("eDelimiter"));
    eDelimiter->setToolTip(QStringLiteral("Laukų skyriklis importo faile"));
    eDelimiter->setMaximumWidth(40);
    delimiterLabel->setBuddy(eDelimiter);
    top->addWidget(eDelimiter);
    files->addLayout(top);
    lvFiles = vx::makeFileList(gbImportFiles, vx::FileSizeUnit::Kilobytes, vx::FileListWidth::NameStretched);
    files->addWidget(lvFiles, 1);
    sFileName = new QLineEdit(gbImportFiles);
    sFileName->setObjectName(QStringLiteral("sFileName"));
    sFileName->setReadOnly(true);
    files->addWidget(sFileName);
    inside->addWidget(gbImportFiles, 1);

    vx::setToolButtons(*this, std::nullopt);

    rgCheckArchiveItems->button(kNo)->setChecked(true);
    rgDuplicatesItems->button(kStop)->setChecked(true);
    // The starting values are set before the signals are connected, so the list is filled once, by
    // the explicit call, and not once for each field.
    elPath->setText(vx::withTrailingSeparator(ProgramRoot));
    eName->setText(QStringLiteral("*.@@@"));
    eDelimiter->setText(QStringLiteral("@"));
    eNameChange();

    // setChecked does not emit idClicked, so code that checks a button must call executeState
    // itself.
    connect(rgDbFileItems, &QButtonGroup::idClicked, this, [this] { cbClick(); });
    connect(rgCheckArchiveItems, &QButtonGroup::idClicked, this, [this] { rgCheckArchiveClick(); });
    connect(rgDuplicatesItems, &QButtonGroup::idClicked, this, [this] { rgCheckArchiveClick(); });
    for (QLineEdit* e : {static_cast<QLineEdit*>(elPath), eName, eDelimiter})
        connect(e, &QLineEdit::textChanged, this, [this] { eNameChange(); });
    connect(elPath->RightButton(), &QAction::triggered, this, [this] { elPathRightButtonClick(); });
    connect(lvFiles, &QTreeWidget::itemSelectionChanged, this, [this] { lvFilesClick(); });

    ldMode = ldLOOKUP;
    executeState();
    ControlsBuilt();
    resize(640, 560);
    PostAfterCreate();
}

// Works the button out from all its conditions at once, so a caller need not know which one
// changed. It also hides both outcome marks; whoever wants one visible must show it after this
// call.
void TFileImportForm::executeState()
{
    im_OK->setVisible(false);
    imSTOP->setVisible(false);
    const bool confirmed = rgCheckArchiveItems->checkedId() == kYes;
    QPalette p = rgCheckArchive->palette();
    p.setColor(QPalette::Window, confirmed ? QApplication::palette().button().color() : vx::kPinkColor);
    rgCheckArchive->setPalette(p);
    if (QToolButton* run = Button(bbiCOPY))
        run->setEnabled(!inProgress && !choosingFolder_ && rgDbFileItems->checkedId() >= 0 && confirmed &&
                        !sFileName->text().isEmpty());
}

void TFileImportForm::cbClick() { executeState(); }

void TFileImportForm::rgCheckArchiveClick() { executeState(); }

void TFileImportForm::eNameChange()
{
    vx::listImportFiles(*lvFiles, elPath->text(), eName->text(), vx::FileSizeUnit::Kilobytes);
}

void TFileImportForm::lvFilesClick()
{
    const QList<QTreeWidgetItem*> chosen = lvFiles->selectedItems();
    // An emptied selection keeps the path chosen last; only a new folder taken from the chooser
    // clears it.
    if (!chosen.isEmpty())
        sFileName->setText(chosen.front()->text(colFile));
    executeState();
}

void TFileImportForm::elPathRightButtonClick()
{
    if (choosingFolder_ || inProgress)
        return;
    const QString previous = elPath->text();
    QTreeWidgetItem* previousRow = lvFiles->currentItem();
    // Raised before the chooser opens: executeState then switches Copy off, and FormCloseQuery
    // refuses a close until the choice is made.
    choosingFolder_ = true;
    executeState();
    QString chosen;
    try {
        chosen = SelectFolder(QStringLiteral("Importo failų"), previous);
    } catch (...) {
        // Without this reset an exception from the chooser would leave the form unable to run or
        // to close.
        choosingFolder_ = false;
        executeState();
        throw;
    }
    choosingFolder_ = false;
    if (!chosen.isEmpty() && vx::withTrailingSeparator(chosen) != previous) {
        elPath->setText(vx::withTrailingSeparator(chosen));
        // Cleared after setText, whose textChanged refills the list: a file of the former folder
        // must not stay ready for import.
        sFileName->clear();
    } else if (previousRow) {
        lvFiles->setCurrentItem(previousRow);
        lvFiles->setFocus();
    }
    executeState();
}

void TFileImportForm::F10Click()
{
    // The button's enabled state stands for the backup answer and the file name, which are not
    // tested again here; a call that does not come from the button is held to them too.
    QToolButton* run = Button(bbiCOPY);
    const int target = rgDbFileItems->checkedId();
    if (inProgress || choosingFolder_ || target < 0 || !run || !run->isEnabled())
        return;
    im_OK->setVisible(false);
    imSTOP->setVisible(false);
    // The records go in as they stand, past every document rule: only one who may add records.
    try {
        CheckLicence(pwADD);
    } catch (const std::exception& e) {
        ShowException(e);
        return;
    }
    const QString main = parentWidget() ? parentWidget()->window()->windowTitle() : QString();
    setWindowTitle(QStringLiteral("Importuojame duomenis (") + main + u')');

    const vx::TextImportTarget& chosen = vx::textImportTargets()[std::size_t(target)];
    // Copied once before the run, so a control changed while events are processed cannot alter the
    // import under way.
    const vx::TextImportRequest request{.Path = sFileName->text(),
                                        .Target = chosen.Db,
                                        .Key = chosen.Key,
                                        .Quote = vx::textImportQuote(eDelimiter->text()),
                                        .SkipDuplicates = rgDuplicatesItems->checkedId() == kSkip};
    bool closeAsked = false;
    bool done = false;
    {
        vx::DialogRun dialogRun(*this, GroupBox1, {run});
        vx::RunHooks hooks = dialogRun.hooks();
        hooks.beginTransaction = [this](TBtrieve&) { return vx::dialogRunTransaction(*this); };
        hooks.progressStop = [&dialogRun] { dialogRun.stopProgress(); };
        // The bar moves by the bytes of each record, the window's events running about a
        // thousand times over the file.
        int maximum = 1;
        qint64 pending = 0;
        // The start hook is wrapped, not replaced: start holds a copy taken before the assignment,
        // and maximum keeps the size that advance measures against, at least 1 for an empty file.
        hooks.progressStart = [&maximum, start = hooks.progressStart](int aMaximum, const QString& aTitle) {
            maximum = std::max(aMaximum, 1);
            start(aMaximum, aTitle);
        };
        const auto advance = [this, &maximum, &pending](qint64 aBytes) {
            pending += aBytes;
            // For a file of 5,000,000 bytes a step is due once 5,000 bytes have gathered; with
            // records of 120 bytes that is every 42nd record (5,040 bytes).
            if (pending * 1000 >= maximum) {
                ProgressStep(int(std::min<qint64>(pending, maximum)));
                pending = 0;
            }
        };
        try {
            vx::importTextFile(request, hooks, advance);
            // Reached only after the commit, so a stop or a failure leaves done false.
            done = true;
        } catch (const vx::RunStopped&) {
        } catch (const std::exception& e) {
            // importTextFile ends the progress itself only once it has reached the end of the
            // file; after an exception it is ended here, before the message is shown.
            dialogRun.stopProgress();
            imSTOP->setVisible(true);
            ShowException(e);
        }
        closeAsked = dialogRun.end();
    }
    if (closeAsked) {
        close();
        return;
    }
    // executeState hides both marks, so it has to come before them: the other order would leave
    // neither visible.
    executeState();
    im_OK->setVisible(done);
    imSTOP->setVisible(!done);
}

bool TFileImportForm::FormCloseQuery()
{
    // Clearing the flag asks the run to stop, while this close is refused. F10Click learns of the
    // request from dialogRun.end() and calls close() again, when the run no longer holds it back.
    if (inProgress) {
        inProgress = false;
        return false;
    }
    return !choosingFolder_ && TPookupForm::FormCloseQuery();
}
