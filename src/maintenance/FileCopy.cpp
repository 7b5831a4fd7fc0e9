/*
 * Copies chosen data sets, or everything, from one company's folder into another's. The codes in
 * the two edits are looked up in the OPF register, giving frPath and toPath, which together with
 * the check boxes decide whether the copy button is enabled. F10Click looks the paths up again,
 * checks the rights, counts the records, asks with the offer of a backup, and passes a
 * CompanyCopyRun to vx::CopyCompany. running_ locks the controls for the whole run, while
 * inProgress means "go on" and is cleared by FormClose to stop it. While the register's browser is
 * shown, F10Click does nothing.
 */
#include "maintenance/FileCopy.h"

#include "maintenance/BackupFirst.h"

#include "maintenance/DataFileRows.h"
#include "shell/ButtonImages.h"
#include "shell/RunMark.h"

#include "data/Data_Utl.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/Opf_Dat.h"
#include "ledger/CompanySwitch.h"
#include "maintenance/CompanyCopy.h"
#include "maintenance/CompanyRight.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/WrittenFile.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Kept for its initialiser's side effect, which registers the class under this name during static
// initialisation.
const bool fileCopyFormRegistered = registerDialogClass<TFileCopyForm>(QStringLiteral("TFileCopyForm"));

constexpr int kCopyFormWidth = 504;
// The browser's columns at the dialog's designed client width.
constexpr int kColumnWidths[] = {90, 40, 330};
// Items of the register's field description.
constexpr uint8_t kDefaultItem = 3;
constexpr uint8_t kPathItem = 4;

// Makes an edit for a company code of at most 10 characters that turns typed letters into
// capitals. setText moves the cursor to the end, so its place is saved and put back: "b" typed
// inside "AC" gives "AbC" with the cursor at 2, and "ABC" keeps it at 2 instead of 3. textEdited
// is not emitted by setText, so the handler does not call itself.
TLookupEdit* companyEdit(QWidget* aParent, const char* aName, const QString& aHint)
{
    auto* edit = new TLookupEdit(aParent);
    edit->setObjectName(QLatin1String(aName));
    edit->setMaxLength(10);
    edit->setToolTip(aHint);
    edit->setProperty("TextHint", aHint);
    edit->LeftButton()->setVisible(false);
    edit->RightButton()->setProperty("ImageIndex", 0);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int at = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(at);
        }
    });
    return edit;
}

}  // namespace

TFileCopyForm::TFileCopyForm(QWidget* aOwner)
    : TPookupForm(aOwner, QStringLiteral("TFileCopyForm"), {bbiCOPY, bbiSAVE, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Kopijuoti"));
    // folderOf reads this file, and the constructor already calls it through eCompanyChange, so it
    // is opened first.
    OpenBtrs(db_set_type{dbOPF});

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* v = new QVBoxLayout(group);
    auto* companies = new QHBoxLayout;
    elFrCompany = companyEdit(group, "elFrCompany", QStringLiteral("Kopijuoti iš įmonės duomenų"));
    elToCompany = companyEdit(group, "elToCompany", QStringLiteral("Kopijuoti į įmonę"));
    companies->addWidget(elFrCompany, 1);
    companies->addWidget(new QLabel(QStringLiteral("=======>"), group));
    companies->addWidget(elToCompany, 1);
    v->addLayout(companies);

    cbAll = new QCheckBox(QStringLiteral("Viską"), group);
    cbAll->setObjectName(QStringLiteral("cbAll"));
    v->addWidget(cbAll);
    auto* sets = new QGroupBox(group);
    sets->setObjectName(QStringLiteral("gbDataSets"));
    auto* grid = new QGridLayout(sets);
    int i = 0;
    for (const vx::CopyDataSet& set : vx::copyDataSets()) {
        auto* b = new QCheckBox(QString::fromUtf8(set.Caption), sets);
        b->setObjectName(QLatin1String(set.Box));
        // Fills columns of 11 rows: set 0 goes to row 0, column 0, and set 12 to row 1, column 1.
        // Row 11 stays free for rgBalances, which spans two columns, so the layout holds up to 22
        // sets.
        grid->addWidget(b, i % 11, i / 11);
        dataSetBoxes.push_back(b);
        // One box can stand for several files. The map goes from file to box, so F10Click can
        // gather the files by walking it.
        for (const db_type db : set.Files)
            cbDb[db] = b;
        ++i;
    }
    rgBalances = new QGroupBox(QStringLiteral("Likučius"), sets);
    rgBalances->setObjectName(QStringLiteral("rgBalances"));
    auto* balances = new QHBoxLayout(rgBalances);
    rgBalancesItems = new QButtonGroup(rgBalances);
    for (const auto& [id, text] : {std::pair{kNo, "Ne"}, {kYes, "Taip"}}) {
        auto* b = new QRadioButton(QString::fromUtf8(text), rgBalances);
        rgBalancesItems->addButton(b, id);
        balances->addWidget(b);
    }
    grid->addWidget(rgBalances, 11, 0, 1, 2);
    v->addWidget(sets, 1);
    lStatus = vx::runLine(group);
    v->addWidget(lStatus);
    im_OK = vx::runMark(group, "im_OK", QStyle::SP_DialogApplyButton);
    im_OK->setFixedSize(kButtonImageSize, kButtonImageSize);
    companies->addWidget(im_OK);

    if (QToolButton* run = Button(bbiCOPY)) {
        run->disconnect(this);
        run->setToolTip(QStringLiteral("Vykdyti"));
        connect(run, &QToolButton::clicked, this, [this] { F10Click(); });
        run->setEnabled(false);
    }
    if (QToolButton* pick = Button(bbiSAVE)) {
        pick->setToolTip(QStringLiteral("Pasirinkti"));
        pick->setEnabled(false);
    }
    if (QToolButton* back = Button(bbiCANCEL)) {
        back->setToolTip(QStringLiteral("Grįžti"));
        back->setEnabled(false);
    }

    for (TLookupEdit* edit : {elFrCompany, elToCompany}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { eCompanyChange(); });
        connect(edit->RightButton(), &QAction::triggered, this, [this, edit] { sbFileClick(edit); });
    }
    cbAll->setChecked(true);
    for (QCheckBox* b : dataSetBoxes)
        b->setChecked(true);
    rgBalancesItems->button(kYes)->setChecked(true);
    // textChanged is already connected, so this looks up the target's folder at once. The source
    // stays empty, which keeps the copy button disabled until a code is entered.
    elToCompany->setText(CurrentCompanyCode.text().trimmed());
    elFrCompany->clear();
    // clicked comes from the user and not from setChecked, so cbAllClick and cbClick can set each
    // other's boxes without calling each other in a loop.
    connect(cbAll, &QCheckBox::clicked, this, [this] { cbAllClick(); });
    for (QCheckBox* b : dataSetBoxes)
        if (b == box("cbAccounts"))
            connect(b, &QCheckBox::clicked, this, [this] { cbAccountsClick(); });
        else
            connect(b, &QCheckBox::clicked, this, [this] { cbClick(); });

    // FormClose refuses a close while this is true, so it has to be false before the window is
    // used.
    inProgress = false;
    eCompanyChange();
    ControlsBuilt();
    // The group's rows at their own heights, the navigation panel and the status line below.
    group->ensurePolished();
    // Polishing applies style and font now, before the size hints below are read.
    for (QWidget* w : group->findChildren<QWidget*>())
        w->ensurePolished();
    const int height = group->sizeHint().height() + (NavPanel ? NavPanel->height() + 3 : 0) +
                       (StatusBar1 ? StatusBar1->height() : 0) + 8;
    setMinimumSize(qMax(kCopyFormWidth, group->sizeHint().width()), height);
    resize(minimumSize());
    elFrCompany->setFocus();
}

TFileCopyForm::~TFileCopyForm() = default;

// Finds a data set's box by its object name, nullptr when there is none. cbAccountsClick and
// F10Click use the result unchecked, so copyDataSets() must keep entries whose Box is "cbAccounts"
// and "cbGL".
QCheckBox* TFileCopyForm::box(const char* aName) const
{
    for (QCheckBox* b : dataSetBoxes)
        if (b->objectName() == QLatin1String(aName))
            return b;
    return nullptr;
}

// Builds the question shown before the copy: a line for each file with its count after and before,
// then the sum of the target's present records, all of which count as lost. Targets of 120 and 30
// records give 150, whatever the source holds. The first line passes its texts in one arg call, so
// a "%1" inside a path is not taken for a placeholder.
QString copyGateText(const QString& aFrom, const QString& aTo, const QString& aToPath, bool aAll,
                     const std::vector<vx::CopyCount>& aCounts)
{
    QStringList lines{QStringLiteral("Į įmonę „%1“ (%2) bus nukopijuota iš įmonės „%3“%4")
                          .arg(aTo, QDir::toNativeSeparators(aToPath), aFrom,
                               aAll ? QStringLiteral(" viskas, slaptažodžiai ir kiti aplanko failai taip pat:")
                                    : QStringLiteral(":"))};
    int64_t lost = 0;
    for (const vx::CopyCount& c : aCounts) {
        lines << QStringLiteral("  %1: bus %2 įr., dabar %3 įr.").arg(vx::DataFileKindOf(c.Db).shownLabel()).arg(c.Source).arg(c.Target);
        lost += c.Target;
    }
    lines << QStringLiteral("Dabartiniai įmonės „%1“ šių failų įrašai (%2) bus prarasti. Jei jų gali prireikti, "
                            "rinkitės „Pirma atsarginė kopija, tada vykdyti“: pirma bus padaryta šios įmonės atsarginė kopija.")
                 .arg(aTo)
                 .arg(lost);
    return lines.join(u'\n');
}

// Looks a company code up in the register by its exact name and returns its folder. The result is
// empty when the register is not open, the code is blank or no record matches, and callers take an
// empty path to mean there is no such company. The search changes the key and position of the
// shared dbOPF object.
QString TFileCopyForm::folderOf(const QString& aCode)
{
    TVexaBtrieve* opf = Btr(dbOPF);
    const QString code = aCode.trimmed();
    if (!opf || code.isEmpty())
        return {};
    opf->SetKeyNumber(keys::OPF::Name);
    TKeyBuff key{};
    String2Key(dbOPF, keys::OPF::Name, code, key);
    // FindEqualRecord takes no arguments: it works from the key number and buffer set here. The
    // key starts zeroed and is copied whole, so no bytes of an earlier search remain in that part
    // of the buffer.
    std::memcpy(opf->Key(), key, sizeof key);
    if (!opf->FindEqualRecord())
        return {};
    const auto& r = *static_cast<const open_file_record_type*>(opf->Data());
    return Kbl2String(r.Path.raw());
}

// Runs on every change of either edit. A half-typed code usually matches no record, which empties
// its path and disables the button until the code is complete.
void TFileCopyForm::eCompanyChange()
{
    frPath = folderOf(elFrCompany->text());
    toPath = folderOf(elToCompany->text());
    UpdateExecuteButton();
}

// Enables the copy button when both folders are known, they are not the same store, and at least
// one box is ticked. While the browser is shown or a run is on it leaves the button as it is, so
// the ends of both call it again.
void TFileCopyForm::UpdateExecuteButton()
{
    QToolButton* run = Button(bbiCOPY);
    if (!run || LookupFromFile || running_)
        return;
    bool chosen = cbAll->isChecked();
    for (const QCheckBox* b : dataSetBoxes)
        chosen = chosen || b->isChecked();
    run->setEnabled(!frPath.isEmpty() && !toPath.isEmpty() && !vx::sameStore(frPath, toPath) && chosen);
}

void TFileCopyForm::cbAllClick()
{
    const bool all = cbAll->isChecked();
    for (QCheckBox* b : dataSetBoxes)
        b->setChecked(all);
    rgBalancesItems->button(all ? kYes : kNo)->setChecked(true);
    UpdateExecuteButton();
}

// "Viską" follows the boxes: unticking one clears it, and ticking the last missing one sets it
// again. The balances choice is not touched here.
void TFileCopyForm::cbClick()
{
    bool every = true;
    for (const QCheckBox* b : dataSetBoxes)
        every = every && b->isChecked();
    cbAll->setChecked(every);
    UpdateExecuteButton();
}

// Balances go with the accounts, so leaving the accounts out sets them to "Ne". Ticking the
// accounts again does not bring "Taip" back.
void TFileCopyForm::cbAccountsClick()
{
    cbClick();
    if (!box("cbAccounts")->isChecked())
        rgBalancesItems->button(kNo)->setChecked(true);
}

void TFileCopyForm::sbFileClick(TLookupEdit* aEdit)
{
    if (LookupFromFile || running_ || (aEdit != elFrCompany && aEdit != elToCompany))
        return;
    // Active is the edit that PickedAt will fill, and oldControl gets the focus back if the
    // browser is cancelled.
    Active = aEdit;
    oldControl = focusWidget();
    const int width = gb ? gb->contentsRect().width() : contentsRect().width();
    QList<int> widths;
    // Scales the designed widths to the present one: at 1008 pixels, 90, 40 and 330 become 180, 80
    // and 660. The multiplication comes first because the division is in integers, and 90 / 504
    // would give 0.
    for (const int w : kColumnWidths)
        widths << w * width / kCopyFormWidth;
    TVexaBtrieve& opf = *Btr(dbOPF);
    vx::PickRequest r;
    r.File = &opf;
    r.Key = keys::OPF::Name;
    r.Start = aEdit->text();
    r.Columns = {{QStringLiteral("Vardas"), QStringLiteral("T/N"), QStringLiteral("Katalogas")},
                 widths,
                 [&opf](const void* aRecord, TLookupItem& item) {
                     const auto& rec = *static_cast<const open_file_record_type*>(aRecord);
                     item.Caption = rec.Name.text();
                     QString flag, path;
                     Data2String(opf, aRecord, kDefaultItem, flag);
                     Data2String(opf, aRecord, kPathItem, path);
                     item.SubItems << flag << path;
                 }};
    // Position 0 or a record that cannot be read gives an empty code, which clears the edit. The
    // code is copied out before the edit is set, because eCompanyChange searches the same file and
    // moves its record. That call is made directly since setText emits nothing when the same code
    // is picked again.
    r.PickedAt = [this, &opf](int32_t aPosition, TKeyNumber) {
        const QString code = aPosition != 0 && opf.GetShown(aPosition)
                                 ? static_cast<const open_file_record_type*>(opf.Data())->Name.text().trimmed()
                                 : QString();
        if (Active) {
            Active->setText(code);
            eCompanyChange();
        }
    };
    r.Cancelled = [this] {
        if (oldControl)
            oldControl->setFocus();
    };
    // UpdateExecuteButton skipped its work while the browser was shown, so the button is brought
    // up to date here.
    r.Closed = [this] {
        Active = nullptr;
        UpdateExecuteButton();
    };
    filePicker_.Start(gb ? static_cast<QWidget*>(gb) : this, "LookupFromFile", r);
    // While the browser is shown the window may be widened.
    setMaximumWidth(QWIDGETSIZE_MAX);
}

void TFileCopyForm::LookupFromFileDblClick() { filePicker_.DblClick(); }

void TFileCopyForm::LookupFromFileCancelClick() { filePicker_.End(); }

void TFileCopyForm::LookupFromFileEnd() { filePicker_.Drop(); }

void TFileCopyForm::showStatus(const QString& aText) { vx::tellRunLine(*lStatus, StatusBar1, aText); }

// Locks or frees the group and the navigation panel. running_ is changed first, because
// UpdateExecuteButton returns at once while it is set.
void TFileCopyForm::setRunning(bool aRunning)
{
    running_ = aRunning;
    if (gb)
        gb->setEnabled(!aRunning);
    if (NavPanel)
        NavPanel->setEnabled(!aRunning);
    if (!aRunning)
        UpdateExecuteButton();
}

// Runs the copy from the checks to the final message. Each early return inside the inner block
// passes through Running's destructor, which unlocks the window.
void TFileCopyForm::F10Click()
{
    if (running_ || LookupFromFile)
        return;
    im_OK->setVisible(false);
    showStatus(QString());
    lStatus->setToolTip(QString());  // an earlier run's archive
    // Looked up anew, so the run uses the register's present folders and not those found when the
    // codes were typed.
    frPath = folderOf(elFrCompany->text());
    toPath = folderOf(elToCompany->text());
    if (frPath.isEmpty() || toPath.isEmpty() || vx::sameStore(frPath, toPath))
        return;
    struct Running {
        TFileCopyForm& form;
        explicit Running(TFileCopyForm& f) : form(f) { form.setRunning(true); }
        // The status line keeps a failure or a refusal; the run empties it as it ends.
        ~Running()
        {
            form.inProgress = false;
            form.setRunning(false);
        }
    };
    vx::CompanyCopyRun run;
    run.From = frPath;
    run.To = toPath;
    run.All = cbAll->isChecked();
    for (const auto& [db, b] : cbDb)
        if (b->isChecked())
            run.Files.include(db);
    // Balances are cleared only when accounts are copied and "Ne" is chosen. With the accounts
    // left out this is false, though cbAccountsClick has set "Ne" as well.
    run.ClearBalances = rgBalancesItems->checkedId() == kNo && box("cbAccounts")->isChecked();
    run.CutLinks = !box("cbGL")->isChecked();
    run.Status = [this](const QString& aText) { showStatus(aText); };
    run.BalancesStart = [this](int aAccounts) { ProgressStart(QStringLiteral("minutėlę..."), aAccounts); };
    // The way a close request reaches the copy: FormClose clears inProgress, and the next Step
    // returns false.
    run.Step = [this] {
        ProgressStep(1);
        return inProgress;
    };
    run.BalancesEnd = [this] { ProgressStop(); };
    int64_t copied = 0;
    QString archive;  // the target's backup written first
    // What went wrong stays on the status line once the run has ended.
    try {
        {
            const Running running(*this);
            // No result is tested, so a refusal has to arrive as an exception. It then ends the
            // run before anything is counted, asked or written.
            vx::CheckCompanyRight(*this, frPath, pwREAD);
            vx::CheckCompanyRight(*this, toPath, pwADD);
            // The copy replaces the target's tables, with "Viską" its passwords too.
            vx::CheckCompanyRight(*this, toPath, pwCONTROL);
            const std::vector<vx::CopyCount> counts = vx::copyCounts(run);
            // A close asked while the target's backup is written stops it, and the window after it.
            inProgress = true;
            const vx::GateOutcome gate = vx::ConfirmWithBackupFirst(
                *this, copyGateText(elFrCompany->text().trimmed(), elToCompany->text().trimmed(), toPath, run.All, counts),
                toPath, [this] { return inProgress; });
            archive = gate.Archive;
            // The close is queued for the event loop and not made here. By then Running's
            // destructor has cleared the state, and FormClose no longer takes the request for a
            // stop.
            if (!inProgress)
                QTimer::singleShot(0, this, [this] { close(); });
            if (!gate.GoOn || !inProgress)
                return;
            // The number in the final message comes from these counts, taken before the copy:
            // sources of 100, 20 and 5 records give 125.
            for (const vx::CopyCount& c : counts)
                copied += c.Source;
            // Concerns only a full copy into the company now open, whose record windows would
            // otherwise stay up over tables being replaced. If one of them stays open, the copy is
            // refused before it starts.
            if (run.All && !CompanyFolder.isEmpty() && vx::sameStore(CompanyFolder, toPath) &&
                !vx::closeRecordDialogs(parentWidget(), this)) {
                raise();
                activateWindow();
                showStatus(QStringLiteral("Negalima: uždarykite duomenų langus."));
                return;
            }
            raise();
            activateWindow();
            inProgress = true;
            try {
                vx::CopyCompany(run);
            } catch (const vx::ECopyStopped&) {
                // The close request that stopped the run closes the dialog once it has ended.
                QTimer::singleShot(0, this, [this] { close(); });
                return;
            }
            // A close request can come too late for any Step to stop the copy. The copy is then
            // complete, but the dialog closes without the final message.
            if (!inProgress) {
                QTimer::singleShot(0, this, [this] { close(); });
                return;
            }
        }
    } catch (const vx::Error& e) {
        // The inner block has been left by now, so Running has already unlocked the window and
        // cannot overwrite this text. The error is thrown on for the caller to handle too.
        showStatus(e.message());
        throw;
    }
    im_OK->setVisible(true);
    // The archive on the status line with the count, by its name and size (the whole path in
    // the hint): the note would lie under the line's message.
    QString done = QStringLiteral("Nukopijuota į įmonę „%1“ įrašų: %2.").arg(elToCompany->text().trimmed()).arg(copied);
    // Empty when no backup was written first; the message then gives only the count.
    if (!archive.isEmpty()) {
        const QFileInfo file(archive);
        done += QStringLiteral(" Archyvas: %1 (%2).").arg(file.fileName(), FileSizeText(file.size()));
        lStatus->setToolTip(WrittenFileNote(QStringLiteral("Archyvas"), archive, true));
    }
    showStatus(done);
}

// A close request during a run only asks it to stop: the flag is cleared, the close refused, and
// F10Click queues a new close once the run has ended. With no run on, the browser is dropped
// before the base class closes the window.
bool TFileCopyForm::FormClose()
{
    if (inProgress) {
        inProgress = false;
        return false;
    }
    LookupFromFileEnd();
    return TPookupForm::FormClose();
}
