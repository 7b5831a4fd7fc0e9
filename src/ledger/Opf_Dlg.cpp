/*
 * Shows the register of companies as a list with an edit group under it, and lets the user
 * maintain the entries or open a company. Each row carries its record's file position, which ties
 * the list, the edit fields and the shared file together. Saving runs from EditSave through the
 * base dialog to GetData, which has the register validate the entry, makes the folder and fills
 * the file's buffer; the list is then brought up to date. While browsing, the save button opens
 * the selected company instead. Opening first closes the other record dialogs and may end in a
 * restore of the company's archive.
 */
#include "ledger/Opf_Dlg.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cstring>

#include "data/DUtils.h"
#include "data/FolderAccess.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/SystemClock.h"
#include "ledger/CompanySwitch.h"
#include "ledger/OpfRegister.h"
#include "platform/files/FolderText.h"
#include "shell/ActionTable.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/RestoreOffer.h"
#include "shell/main.h"

namespace {

const sb_set_type kButtons{bbiADD, bbiEDIT, bbiSAVE, bbiDELETE, bbiCANCEL};
// The role under which a row keeps its record's position. Rows are matched to records by it and
// not by the code, since an edit can change the code.
constexpr int kPositionRole = Qt::UserRole;
constexpr int kFolderImage = 1;

enum Column { colName, colFolder, colDefault, colDate, colCount };

QString chooseHint() { return QStringLiteral("Pasirinkti"); }

// Initialising this constant performs the registration, so the dialog can be made by its name
// without a call from elsewhere.
const bool opfFormRegistered = registerDialogClass<TOpfForm>(QStringLiteral("TOpfForm"), {.SingleInstance = true});

}  // namespace

TOpfForm::TOpfForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("OpfForm"), kButtons, false),
      record_(std::make_unique<open_file_record_type>())
{
    setObjectName(QStringLiteral("OpfForm"));
    setWindowTitle(QStringLiteral("Įmonės"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(560, 360);
    buildControls();
    ControlsBuilt();
    // The file has to be open before the register is built on it and the list is read through it.
    OpenBtrs(db_set_type{dbOPF});
    ldBtr = Btr(dbOPF);
    register_ = std::make_unique<vx::OpfRegister>(*Btr(dbOPF));
    fillList();

    // The open company, else the default one, is preselected.
    QTreeWidgetItem* preselected = nullptr;
    const QByteArray current = CurrentCompanyCode.raw();
    for (int i = 0; i < LvFileLookup->topLevelItemCount() && !preselected; ++i) {
        // With no company open, the row showing T is taken; otherwise the row's code is turned
        // back to its stored form to compare it with the current one.
        QTreeWidgetItem* item = LvFileLookup->topLevelItem(i);
        if (current.isEmpty() ? item->text(colDefault) == QStringLiteral("T")
                              : String2Kbl(item->text(colName)) == current)
            preselected = item;
    }
    if (preselected) {
        LvFileLookup->setCurrentItem(preselected);
        LvFileLookup->scrollToItem(preselected);
    }
    // Comes after the list is filled and a row chosen, because it enables the buttons by whether
    // there is a row to act on. It also hides the edit group.
    SetMode(ldLOOKUP);
    raise();
    activateWindow();
}

// Defined here because the header only declares the types that the two unique_ptr members delete;
// here they are complete.
TOpfForm::~TOpfForm() = default;

void TOpfForm::buildControls()
{
    auto* group = new QWidget(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);

    LvFileLookup = new QTreeWidget(group);
    LvFileLookup->setObjectName(QStringLiteral("LvFileLookup"));
    LvFileLookup->setColumnCount(colCount);
    LvFileLookup->setHeaderLabels({QStringLiteral("Vardas"), QStringLiteral("Katalogas"), QStringLiteral("T/N"),
                                   QStringLiteral("Data")});
    LvFileLookup->setRootIsDecorated(false);
    LvFileLookup->setSelectionMode(QAbstractItemView::SingleSelection);
    LvFileLookup->setSelectionBehavior(QAbstractItemView::SelectRows);
    LvFileLookup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LvFileLookup->setColumnWidth(colName, 110);
    LvFileLookup->setColumnWidth(colFolder, 280);
    LvFileLookup->setColumnWidth(colDefault, 40);
    layout->addWidget(LvFileLookup, 1);
    connect(LvFileLookup, &QTreeWidget::itemDoubleClicked, this, [this] { LvFileLookupDblClick(); });
    // During an edit the buttons belong to the edited entry, so a change of selection must not
    // touch them.
    connect(LvFileLookup, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (ldMode == ldLOOKUP)
            setBrowseButtons();
    });

    editGroup_ = new QWidget(group);
    editGroup_->setObjectName(QStringLiteral("EditGroup"));
    auto* edits = new QGridLayout(editGroup_);
    edits->setContentsMargins(0, 0, 0, 0);
    elName = new TLookupEdit(editGroup_);
    elName->setObjectName(QStringLiteral("elName"));
    elName->setMaxLength(10);
    elName->setPlaceholderText(QStringLiteral("Įmonės vardas"));
    elName->setProperty("TextHint", QStringLiteral("Įmonės vardas"));
    elName->setToolTip(QStringLiteral("Įmonės vardas"));
    elName->LeftButton()->setVisible(false);
    elName->RightButton()->setProperty("ImageIndex", kFolderImage);
    elName->RightButton()->setToolTip(QStringLiteral("Duomenų katalogas"));
    connect(elName->RightButton(), &QAction::triggered, this, [this] { sbPathClick(); });
    // The code takes 10 characters; what is typed past them would vanish unsaid.
    connect(elName, &QLineEdit::inputRejected, this, [this] {
        // inputRejected is also sent for input refused on other grounds, so the length is checked;
        // the flag keeps the notice to once a window.
        if (elName->text().size() >= elName->maxLength() && !nameLimitTold_) {
            nameLimitTold_ = true;
            ShowInfo(NameLimitNotice());
        }
    });
    // textEdited is sent for the user's typing and not for setText, so putting the upper-case text
    // back does not call this again. setText moves the cursor to the end and clears the modified
    // mark, so both are restored: a "b" typed between A and C leaves the cursor after the B.
    connect(elName, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int at = elName->cursorPosition();
            elName->setText(upper);
            elName->setCursorPosition(at);
            elName->setModified(true);
        }
        // A new entry's folder follows its code until the folder is typed or chosen.
        if (ldMode == ldADD && ePath->text() == offeredFolder_) {
            // The remembered offer and the field must change together: their being equal is the
            // sign that the user has not set a folder. Once they differ, typing in the code leaves
            // the folder alone.
            offeredFolder_ = vx::offeredCompanyFolder(elName->text());
            ePath->setText(offeredFolder_);
        }
    });
    ePath = new QLineEdit(editGroup_);
    ePath->setObjectName(QStringLiteral("ePath"));
    ePath->setPlaceholderText(QStringLiteral("Duomenų katalogas"));
    ePath->setToolTip(QStringLiteral("Duomenų katalogas"));
    tchDefault = new QCheckBox(QStringLiteral("Pagrindinė"), editGroup_);
    tchDefault->setObjectName(QStringLiteral("tchDefault"));
    // clicked, unlike toggled, is not sent by setChecked, so filling the box from a record does
    // not count as a change.
    connect(tchDefault, &QCheckBox::clicked, this, [this] { tchDefaultClick(); });
    sDate = new QLineEdit(editGroup_);
    sDate->setObjectName(QStringLiteral("sDate"));
    sDate->setReadOnly(true);
    vx::setControlTag(sDate, vx::tagFixed);  // shows the entry's day; never typed
    // Captioned as the list's columns are: a filled field shows no placeholder.
    const auto caption = [this](const QString& aText, QWidget* aField) {
        auto* label = new QLabel(aText, editGroup_);
        label->setBuddy(aField);
        return label;
    };
    edits->addWidget(caption(QStringLiteral("Vardas"), elName), 0, 0);
    edits->addWidget(elName, 0, 1, 1, 4);
    edits->addWidget(caption(QStringLiteral("Katalogas"), ePath), 1, 0);
    edits->addWidget(ePath, 1, 1, 1, 4);
    edits->addWidget(tchDefault, 2, 1);
    edits->setColumnStretch(2, 1);
    edits->addWidget(caption(QStringLiteral("Data"), sDate), 2, 3);
    edits->addWidget(sDate, 2, 4);
    layout->addWidget(editGroup_);
}

// No row gives 0, the same value that stands for a new entry in the register's calls.
int32_t TOpfForm::positionOf(const QTreeWidgetItem* item) const
{
    return item ? item->data(colName, kPositionRole).toInt() : 0;
}

void TOpfForm::showEntry(QTreeWidgetItem* item, int32_t position, const open_file_record_type& r)
{
    item->setText(colName, Kbl2String(r.Name.raw()));
    item->setText(colFolder, Kbl2String(r.Path.raw()));
    // Whatever is stored other than T shows as N; the preselection relies on this text.
    item->setText(colDefault, QString(QLatin1Char(r.Default == 'T' ? 'T' : 'N')));
    item->setText(colDate, IntDate2Str4(r.Date));
    item->setData(colName, kPositionRole, position);
}

void TOpfForm::fillList()
{
    LvFileLookup->clear();
    // An item made with the list as its parent is appended and owned by it, so the rows keep the
    // register's order.
    for (const vx::OpfEntry& e : register_->entries())
        showEntry(new QTreeWidgetItem(LvFileLookup), e.Position, e.Record);
}

void TOpfForm::sortList()
{
    // Items taken out of the list are not deleted, so their positions and texts survive the sort.
    // The comparison has to agree with vx::opfCodeLess, or the order would change when the window
    // is next opened. The selection does not survive, so the caller sets the current row
    // afterwards.
    QList<QTreeWidgetItem*> items;
    while (LvFileLookup->topLevelItemCount() > 0)
        items.append(LvFileLookup->takeTopLevelItem(0));
    std::stable_sort(items.begin(), items.end(), [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return QString::compare(a->text(colName), b->text(colName), Qt::CaseInsensitive) < 0;
    });
    LvFileLookup->addTopLevelItems(items);
}

QTreeWidgetItem* TOpfForm::selectedOrTop() const
{
    // The current item can exist without being selected, so both are asked. Otherwise the row at
    // the top of the visible part is used, which in a scrolled list is not the first entry; an
    // empty list gives null.
    if (QTreeWidgetItem* item = LvFileLookup->currentItem(); item && item->isSelected())
        return item;
    return LvFileLookup->itemAt(0, 0);
}

void TOpfForm::setBrowseButtons()
{
    const bool selected = selectedOrTop() != nullptr;
    for (TsbName b : {bbiSAVE, bbiEDIT, bbiDELETE})
        if (Button(b))
            Button(b)->setEnabled(selected);
    // While browsing, the save button opens the company, so its hint says "choose"; SetMode puts
    // the usual hint back for editing.
    if (Button(bbiSAVE))
        Button(bbiSAVE)->setToolTip(chooseHint());
}

void TOpfForm::SetMode(ld_mode_type aMode)
{
    // The base sets the mode first, so that the button states chosen below have the last word.
    TLookupForm::SetMode(aMode);
    const bool browsing = aMode == ldLOOKUP;
    editGroup_->setVisible(!browsing);
    editGroup_->setEnabled(!browsing);
    LvFileLookup->setEnabled(browsing);
    if (browsing) {
        setBrowseButtons();
    } else if (Button(bbiSAVE)) {
        Button(bbiSAVE)->setToolTip(ButtonHint(bbiSAVE));
    }
    // Adding needs no selected row, so it stays possible on an empty list.
    if (Button(bbiADD))
        Button(bbiADD)->setEnabled(browsing);
}

void TOpfForm::Clear()
{
    // With the old code and folder gone, nothing of the entry edited before can pass for the next
    // one's stored values.
    TLookupForm::Clear();
    oldCode_.clear();
    oldFolder_.clear();
}

void TOpfForm::AddStart()
{
    TLookupForm::AddStart();
    *record_ = open_file_record_type{};
    editPosition_ = 0;
    elName->clear();
    // With no code yet the offer is the program root itself, which a save refuses; typing the code
    // moves it to a folder of its own.
    offeredFolder_ = vx::offeredCompanyFolder(QString());
    ePath->setText(offeredFolder_);
    record_->Date = DateTime2IntDate(vx::currentDate());
    sDate->setText(IntDate2Str4(record_->Date));
    // The first entry starts as the default. When another entry is the default, the box is off and
    // locked, so the flag has to be taken from that entry first.
    const bool another = register_->otherDefault(0);
    tchDefault->setChecked(!another);
    tchDefault->setEnabled(!another);
    elName->setFocus();
}

void TOpfForm::EditStart()
{
    QTreeWidgetItem* item = selectedOrTop();
    if (!item)
        return;
    // Set before the base starts the edit, because SetData needs it to leave this entry out when
    // it looks for another default.
    editPosition_ = positionOf(item);
    *record_ = register_->read(editPosition_);
    // The read above has also put the file on this entry, and SetData copies from the file's
    // buffer.
    ldDataRef = editPosition_;
    TLookupForm::EditStart();  // SetData fills the edit group
    // Kept as stored: GetData compares against them to see whether the code needs a search and
    // whether the company moves to another folder.
    oldCode_ = record_->Name.raw();
    oldFolder_ = Kbl2String(record_->Path.raw());
    elName->setFocus();
}

void TOpfForm::SetData()
{
    if (ldMode == ldLOOKUP)
        return;
    // Copied before otherDefault is asked below, since that search moves the file and its buffer.
    std::memcpy(record_.get(), ldBtr->Data(), sizeof *record_);  // the entry as stored
    elName->setText(Kbl2String(record_->Name.raw()));
    ePath->setText(Kbl2String(record_->Path.raw()));
    tchDefault->setChecked(record_->Default == 'T');
    // The default entry can always give up the flag; another can take it only when no entry has
    // it.
    tchDefault->setEnabled(tchDefault->isChecked() || !register_->otherDefault(editPosition_));
    sDate->setText(IntDate2Str4(record_->Date));
}

void TOpfForm::EditCancel()
{
    TLookupForm::EditCancel();
    // If the base stayed in the edit, the list must not get the focus or the browsing buttons.
    if (ldMode != ldLOOKUP)
        return;
    LvFileLookup->setFocus();
    setBrowseButtons();
}

void TOpfForm::GetData()
{
    ldError = 0;
    vx::OpfEdit edit{elName->text(), ePath->text(), tchDefault->isChecked(), record_->Date};
    // Throws before anything is made or written. An error with a number leaves it in ldError and
    // still travels on to the caller.
    try {
        *record_ = register_->validate(edit, oldCode_, ldMode == ldADD ? 0 : editPosition_);
    } catch (const EVexadorException& e) {
        ldError = e.ErrorCode();
        throw;
    }
    // Before the entry is written: a folder that cannot be made refuses the save, and no
    // entry names a folder that is not there. Books are made only in the folder of a company
    // made here, or moved here: an entry whose books are gone keeps being refused.
    const QString folder = Kbl2String(record_->Path.raw());
    vx::createCompanyFolder(folder, ldMode == ldADD || folder != oldFolder_);
    // Shows the folder as stored, with the trailing separator that validate added.
    ePath->setText(edit.Folder);
    // Last, because validate's searches reuse the file's buffer; validate leaves the file on the
    // edited entry, which an update writes.
    std::memcpy(ldBtr->Data(), record_.get(), sizeof *record_);
}

void TOpfForm::EditSave()
{
    if (ldMode == ldLOOKUP) {
        openCompany();
        return;
    }
    // Both are read before the base saves, since a finished save changes the mode and the pending
    // flag.
    const bool adding = ldMode == ldADD;
    const bool writing = ChangesPending;
    {
        // The tolerance for a changed key lasts only for this save; the block ends it before the
        // entry is read again.
        const vx::KeyChangeTolerated tolerated(*Btr(dbOPF));
        TLookupForm::EditSave();
    }
    if (ldMode != ldLOOKUP)
        return;  // refused: the entry stays in edit mode with its changes
    if (writing) {
        // After an add no row is looked for and a new one is made; after an edit the row is found
        // by the position the entry had when the edit began.
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < LvFileLookup->topLevelItemCount() && !adding && !item; ++i)
            if (positionOf(LvFileLookup->topLevelItem(i)) == editPosition_)
                item = LvFileLookup->topLevelItem(i);
        if (!item)
            item = new QTreeWidgetItem(LvFileLookup);
        // The row is filled from the record as read back, under the position that the save left in
        // ldDataRef.
        showEntry(item, ldDataRef, register_->read(ldDataRef));
        sortList();
        LvFileLookup->setCurrentItem(item);
    }
    setBrowseButtons();
    LvFileLookup->setFocus();
}

void TOpfForm::Delete()
{
    QTreeWidgetItem* item = selectedOrTop();
    if (ldMode != ldLOOKUP || !item)
        return;
    // The position is handed on in ldDataRef, where NextAfterDelete later looks for the row to
    // remove.
    ldDataRef = positionOf(item);
    TLookupForm::Delete();
}

void TOpfForm::NextAfterDelete()
{
    QTreeWidgetItem* deleted = nullptr;
    for (int i = 0; i < LvFileLookup->topLevelItemCount() && !deleted; ++i)
        if (positionOf(LvFileLookup->topLevelItem(i)) == ldDataRef)
            deleted = LvFileLookup->topLevelItem(i);
    const int row = deleted ? LvFileLookup->indexOfTopLevelItem(deleted) : 0;
    delete deleted;
    // The row that moves up into the gap is taken, or the new last one. Deleting row 2 of rows 0
    // to 2 gives min(2, 1) = 1; deleting the only row gives min(0, -1) = -1, for which
    // topLevelItem returns null.
    QTreeWidgetItem* next = LvFileLookup->topLevelItem(std::min(row, LvFileLookup->topLevelItemCount() - 1));
    if (next) {
        LvFileLookup->setCurrentItem(next);
        ldDataRef = positionOf(next);
        // Set before SetNavButtons, along with ldDataRef, so that both describe the row now
        // selected, or an empty file.
        ldBtr->ldPosition = ldpMIDDLE;
    } else {
        ldDataRef = 0;
        ldBtr->ldPosition = ldpEMPTY;
    }
    SetNavButtons();
    SetMode(ldMode);
}

void TOpfForm::sbPathClick()
{
    // While a folder is being chosen the entry cannot be edited or saved. Everything is restored
    // before the result is looked at, so a cancelled choice leaves the window usable too.
    editGroup_->setEnabled(false);
    NavPanel->setEnabled(false);
    setWindowOpacity(0.7);
    const QString chosen = SelectFolder(elName->text() + QStringLiteral(" katalogas"), ePath->text());
    setWindowOpacity(1.0);
    NavPanel->setEnabled(true);
    editGroup_->setEnabled(true);
    if (chosen.isEmpty())
        return;
    // Brought to the stored spelling before the comparison, so that choosing the same folder again
    // is not a change.
    const QString folder = vx::withTrailingSeparator(chosen);
    if (folder == ePath->text())
        return;
    ePath->setText(folder);
    // A text set from code does not count as typing, so the change is reported by hand.
    ChangesPending = true;
    if (Button(bbiSAVE))
        Button(bbiSAVE)->setEnabled(true);
}

void TOpfForm::tchDefaultClick()
{
    ChangesPending = true;
    if (Button(bbiSAVE))
        Button(bbiSAVE)->setEnabled(true);
}

void TOpfForm::LvFileLookupDblClick()
{
    if (ldMode == ldLOOKUP)
        openCompany();
    else
        EditSave();
}

QString TOpfForm::NameLimitNotice()
{
    return QStringLiteral("Įmonės vardas sąraše – trumpas, iki 10 ženklų. Visą pavadinimą įrašykite: Paruošimas -> "
                          "Įmonės nuostatos -> Įmonės pavadinimas.");
}

void TOpfForm::openCompany()
{
    QTreeWidgetItem* item = selectedOrTop();
    if (!item)
        return;
    // A dialog that keeps its unsaved edits keeps the company open too.
    if (!vx::closeRecordDialogs(parentWidget(), this))
        return;
    // Read from the file and not from the row, after the other dialogs have closed, so it has what
    // they or another station saved.
    const open_file_record_type chosen = register_->read(positionOf(item));
    try {
        vx::openCompany(chosen);
    } catch (const vx::Error& e) {
        // Errors that a restore would not mend go on to the caller. When the restore is declined,
        // this window stays open for another choice.
        if (!vx::restoreMends(e))
            throw;
        // Told with the question: "Ne" leaves the company that was open.
        if (vx::restoreChosen(e.message()))
            restoreCompany(chosen);
        return;
    }
    const QString readOnly = vx::readOnlyFolderNotice(CompanyFolder);
    if (!readOnly.isEmpty())
        ShowInfo(readOnly);
    // Queued, so that the window closes only after the click or key being handled here has
    // returned.
    QTimer::singleShot(0, this, &QWidget::close);
}

void TOpfForm::restoreCompany(const open_file_record_type& aCompany)
{
    // The chosen company, not open, for the restore window: the one open before is closed.
    if (SettingsFile)
        SettingsFile->Close();
    CompanyFolder = Kbl2String(aCompany.Path.raw());
    CurrentCompanyCode = aCompany.Name;
    if (auto* main = qobject_cast<TMainForm*>(parentWidget())) {
        // Comes after the company's folder and code are set, so that the actions are judged by the
        // chosen company.
        main->UpdateActions();
        // Bound to the main window and not to this dialog, so the call outlives the dialog's own
        // closing.
        QTimer::singleShot(0, main, [main] { main->OpenCompanyRestore(); });
    }
    QTimer::singleShot(0, this, &QWidget::close);
}

bool TOpfForm::FormClose()
{
    if (!TLookupForm::FormClose())
        return false;
    // Only once the base has agreed: a window that stays open still needs its files.
    CloseBtrs();
    return true;
}
