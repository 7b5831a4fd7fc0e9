/*
 * Lists the archives of a folder and restores the chosen one over the open company. A chosen row
 * fills the file name and the archive kind and enables the Save button, which the constructor has
 * rewired to F10Click. F10Click checks the archive and asks its questions before it closes the
 * record windows, then runs vx::RestoreArchive inside a vx::DialogRun and tells the outcome in the
 * status line. Apart from the form, a hook registered at start-up finishes an interrupted restore
 * when a company opens.
 */
#include "maintenance/FileRstr.h"

#include "data/DUtils.h"
#include "data/FolderList.h"
#include "data/Globals.h"
#include "data/GnrlLayout.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/CompanyOpening.h"
#include "ledger/CompanySwitch.h"
#include "maintenance/BackupArchive.h"
#include "maintenance/ImportFileList.h"
#include "maintenance/RestoreArchive.h"
#include "maintenance/RestoreExchange.h"
#include "platform/files/FolderText.h"
#include "shell/Comps.h"
#include "shell/DestructiveGate.h"
#include "shell/DialogRegistry.h"
#include "shell/PathText.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/RunMark.h"

#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const bool fileRestoreFormRegistered = registerDialogClass<TFileRestoreForm>(QStringLiteral("TFileRestoreForm"));

constexpr int kRestoreFormWidth = 560;
constexpr int kRestoreFormHeight = 420;


// What a killed restore left is finished as the company opens, before anything reads its books.
const bool interruptedRestoreHooked = (vx::setCompanyOpeningHook([](const QString& aFolder) {
                                           // The comma expression registers the hook during static
                                           // initialisation and yields true for the constant.
                                           // GeneralFolder is read when the hook runs, so its
                                           // value at start-up does not matter.
                                           vx::FinishInterruptedRestore(aFolder, GeneralFolder);
                                       }),
                                       true);

}  // namespace

TFileRestoreForm::TFileRestoreForm(QWidget* aOwner)
    : TPookupForm(aOwner, QStringLiteral("TFileRestoreForm"), {bbiSAVE, bbiCANCEL})
{
    CheckLicence(pwEDIT);
    setWindowTitle(QStringLiteral("Grąžinti iš kopijos"));

    auto* box = new QGroupBox(QStringLiteral("Archyvas"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* v = new QVBoxLayout(box);
    auto* top = new QHBoxLayout;
    elPath = vx::makeArchiveFolderEdit(box);
    top->addWidget(elPath, 3);
    eName = new QLineEdit(box);
    eName->setObjectName(QStringLiteral("eName"));
    eName->setToolTip(QStringLiteral("Atsarginės kopijos katalogas"));
    top->addWidget(eName, 1);
    v->addLayout(top);

    lvFiles = new QTreeWidget(box);
    lvFiles->setObjectName(QStringLiteral("lvFiles"));
    lvFiles->setRootIsDecorated(false);
    lvFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFiles->setHeaderLabels({QStringLiteral("Failas"), QStringLiteral("Data"), QStringLiteral("DW"),
                              QStringLiteral("Dydis,kB")});
    lvFiles->header()->setStretchLastSection(false);
    lvFiles->header()->setSectionResizeMode(colFile, QHeaderView::Stretch);
    // A long archive folder gives way in its middle, the archive's name stays whole.
    lvFiles->setItemDelegateForColumn(colFile, new vx::PathItemDelegate(lvFiles));
    v->addWidget(lvFiles, 1);
    sFileName = new QLineEdit(box);
    sFileName->setObjectName(QStringLiteral("sFileName"));
    sFileName->setReadOnly(true);
    v->addWidget(sFileName);

    auto* row = new QHBoxLayout;
    rgDOS = vx::makeArchiveKindBox(box, rgDOSItems);
    // Not for the user to change: lvFilesClick sets the kind from the chosen row, and F10Click
    // reads it to refuse a DOS archive.
    rgDOS->setEnabled(false);
    row->addWidget(rgDOS, 1);
    rgRates = vx::radioGroupBox(box, QStringLiteral("Atstatyti valiutų kursus"), "rgRates", rgRatesItems, {"Ne", "Taip"});
    row->addWidget(rgRates, 1);
    im_OK = vx::runMark(box, "im_OK", QStyle::SP_DialogApplyButton);
    row->addWidget(im_OK);
    imSTOP = vx::runMark(box, "imSTOP", QStyle::SP_MessageBoxCritical);
    row->addWidget(imSTOP);
    v->addLayout(row);
    lStatus = vx::runLine(box);
    v->addWidget(lStatus);

    elPath->setText(vx::DefaultArchiveFolder());
    connect(elPath, &QLineEdit::textChanged, this, [this] { eNameChange(); });
    connect(eName, &QLineEdit::textChanged, this, [this] { eNameChange(); });
    connect(elPath->RightButton(), &QAction::triggered, this, [this] { sbPathClick(); });
    connect(lvFiles, &QTreeWidget::itemSelectionChanged, this, [this] { lvFilesClick(); });
    eName->setText(ArchiveBaseName(CompanyFolder) + QStringLiteral(".*"));
    eNameChange();
    if (QToolButton* run = Button(bbiSAVE)) {
        // Whatever the button already calls on this form is dropped first, or one click would run
        // it as well as F10Click.
        run->disconnect(this);
        run->setToolTip(QStringLiteral("Grąžinti iš kopijos"));
        connect(run, &QToolButton::clicked, this, [this] { F10Click(); });
    }
    if (QToolButton* cancel = Button(bbiCANCEL)) {
        cancel->setEnabled(true);
        cancel->disconnect(this);
        connect(cancel, &QToolButton::clicked, this, [this] { close(); });
    }
    setRunEnabled(false);
    rgDOSItems->button(kWindows)->setChecked(true);
    rgRatesItems->button(kNo)->setChecked(true);

    setMinimumSize(kRestoreFormWidth, kRestoreFormHeight);
    setMaximumSize(kRestoreFormWidth, kRestoreFormHeight);
    ControlsBuilt();
    resize(kRestoreFormWidth, kRestoreFormHeight);
}

// While the folder chooser is open the button stays off whatever the caller asks, so a list
// refilled or a row chosen meanwhile cannot enable it.
void TFileRestoreForm::setRunEnabled(bool aEnabled)
{
    if (QToolButton* run = Button(bbiSAVE))
        run->setEnabled(aEnabled && !choosingFolder_);
}

void TFileRestoreForm::eNameChange()
{
    lvFiles->clear();
    // The rows are new and none is chosen yet; lvFilesClick switches the run on again.
    setRunEnabled(false);
    for (const vx::ArchiveRow& r : vx::ListArchives(elPath->text(), eName->text())) {
        auto* item = new QTreeWidgetItem(lvFiles);
        item->setText(colFile, r.FullName);
        item->setText(colDate, vx::fileListDate(r.Date));
        item->setText(colKind, vx::ArchiveKindText(r.Kind));
        item->setText(colSize, QString::number(r.SizeKB));
        item->setTextAlignment(colSize, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TFileRestoreForm::lvFilesClick()
{
    // Off first, so that an emptied selection, which returns early, leaves the run off.
    setRunEnabled(false);
    const QList<QTreeWidgetItem*> chosen = lvFiles->selectedItems();
    if (chosen.isEmpty())
        return;
    sFileName->setText(chosen.front()->text(colFile));
    // The kind is read back from the row's text; one that is neither DOS nor Win leaves the radio
    // choice as it was.
    const QString kind = chosen.front()->text(colKind);
    if (kind == QLatin1String("DOS"))
        rgDOSItems->button(kDOS)->setChecked(true);
    else if (kind == QLatin1String("Win"))
        rgDOSItems->button(kWindows)->setChecked(true);
    setRunEnabled(true);
}

void TFileRestoreForm::sbPathClick()
{
    if (choosingFolder_ || inProgress)
        return;
    const QString previous = elPath->text();
    const QString previousFile = sFileName->text();
    const bool runEnabled = Button(bbiSAVE) && Button(bbiSAVE)->isEnabled();
    QTreeWidgetItem* previousRow = lvFiles->currentItem();
    // The row is kept as an index, -1 for none, beside the file name and the button's state, so
    // that a cancelled choice can put all three back.
    const int previousIndex = previousRow ? lvFiles->indexOfTopLevelItem(previousRow) : -1;
    setRunEnabled(false);
    const QString chosen = vx::chooseArchiveFolder(*this, choosingFolder_, previous);
    if (!chosen.isEmpty() && vx::withTrailingSeparator(chosen) != previous) {
        // setText refills the list through textChanged; the file name is cleared after it, as it
        // belongs to the folder left behind.
        elPath->setText(vx::withTrailingSeparator(chosen));
        sFileName->clear();
        setRunEnabled(false);
        return;
    }
    sFileName->setText(previousFile);
    if (previousIndex >= 0) {
        lvFiles->setCurrentItem(lvFiles->topLevelItem(previousIndex));
        lvFiles->setFocus();
    }
    // Comes last, because setCurrentItem may lead to lvFilesClick, which switches the run on by
    // itself.
    setRunEnabled(runEnabled);
}

void TFileRestoreForm::refuse(const QString& aText)
{
    imSTOP->setVisible(true);
    showStatus(aText);
}

void TFileRestoreForm::F10Click()
{
    if (inProgress || choosingFolder_ || sFileName->text().isEmpty())
        return;
    im_OK->setVisible(false);
    imSTOP->setVisible(false);
    showStatus(QString());
    // Copied once, so the check, the questions, the restore and the closing note all speak of the
    // same archive even if the field changes meanwhile.
    const QString archive = sFileName->text();

    // The archive first: a bad one costs the user no closed window.
    if (rgDOSItems->checkedId() == kDOS) {
        // An archive marked DOS is refused by its kind alone, before CheckArchive looks at it.
        imSTOP->setVisible(true);
        ShowInfo(QStringLiteral("Negalima atstayti duomenų iš DOS versijos archyvo"));
        return;
    }
    try {
        vx::CheckArchive(archive, CompanyFolder);
    } catch (const vx::EArchiveRefused& e) {
        // The refusal stays readable on the form, and the rethrow passes it on to the caller's
        // error handling.
        refuse(e.message());
        throw;
    }
    // An empty text means there is nothing to ask. ConfirmDestructive is then told whether this
    // question was put and answered with yes.
    const QString question = vx::NewerDataQuestion(elPath->text(), archive, CompanyFolder);
    if (!question.isEmpty() && ConfirmYesNo(question) != vx::mrYes)
        return;
    if (!vx::ConfirmDestructive(*this, !question.isEmpty()))
        return;
    // The record windows go before the company's data is replaced. If they cannot all be closed,
    // the method ends here with the restore not yet begun.
    if (!vx::closeRecordDialogs(parentWidget(), this)) {
        raise();
        activateWindow();
        refuse(QStringLiteral("Negalima: uždarykite duomenų langus."));
        return;
    }
    raise();
    activateWindow();

    vx::RestoreResult result;
    bool closeAsked = false;
    {
        // A close meanwhile stops the unpacking, the company as it was, and closes the window.
        vx::DialogRun run(*this, findChild<QGroupBox*>(QStringLiteral("GroupBox1")), {Button(bbiSAVE)});
        setCursor(Qt::BusyCursor);
        // Declared after run and so destroyed before it: end() is called on a live run on every
        // way out of the block, exceptions included, and closeAsked is set before it is tested
        // below.
        const auto ended = qScopeGuard([&] {
            unsetCursor();
            closeAsked = run.end();
        });
        try {
            result = vx::RestoreArchive(
                {.Archive = archive, .CompanyFolder = CompanyFolder, .GeneralFolder = GeneralFolder,
                 .Rates = rgRatesItems->checkedId() == kYes,
                 .OtherCompany = [](const QString& aQuestion) { return ConfirmYesNo(aQuestion) == vx::mrYes; },
                 .Hooks = run.hooks()});
        } catch (const vx::RunStopped&) {
            // A stop is not passed on as an error: the status line tells of it, and Restored being
            // false ends the method below without the success mark.
            result.Restored = false;
            refuse(QStringLiteral("Atstatymas nutrauktas: duomenys nepakeisti."));
        } catch (const vx::Error& e) {
            refuse(e.message());
            throw;
        }
    }
    if (closeAsked) {
        close();
        return;
    }
    if (!result.Restored)
        return;
    im_OK->setVisible(true);
    QString note = QStringLiteral("Duomenys atstatyti iš archyvo %1.").arg(QDir::toNativeSeparators(archive));
    // What RestoreNote has to tell follows after a space; an empty note adds nothing, not even the
    // space.
    if (const QString kept = vx::RestoreNote(result); !kept.isEmpty())
        note += u' ' + kept;
    showStatus(note);
}

void TFileRestoreForm::showStatus(const QString& aText) { vx::tellRunLine(*lStatus, StatusBar1, aText); }

// An open folder chooser refuses the close, a run agrees to it without asking the base class, and
// otherwise the base class decides. Unlike in TFileImportForm, inProgress is not cleared here.
bool TFileRestoreForm::FormCloseQuery()
{
    // The folder browser is open: the window's Close waits for it. During a run the close stops
    // it (FormClose) and the window closes once the run has ended.
    return !choosingFolder_ && (inProgress || TPookupForm::FormCloseQuery());
}
