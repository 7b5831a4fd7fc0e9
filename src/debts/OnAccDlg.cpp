/*
 * Shows, edits and saves the card of one accountable person: a header plus lines of money paid out
 * and returned. The header lives in the data buffer of the OAHD file, which CurOaHd exposes.
 * SetData loads the stored lines into lnList and writes them to the grid, with record numbers kept
 * as cell tags; GetData checks the grid and rebuilds newList from it, which EditSaveInTransaction
 * then stores against lnList. ldMode switches the same controls between browsing cards and editing
 * one. showing_ mutes the code edit's change handler while the program itself fills the fields.
 */
#include "debts/OnAccDlg.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Pers_Dat.h"
#include "data/lBtrErr.h"
#include "debts/CardJournal.h"
#include "ledger/Accounts.h"
#include "ledger/CardRecords.h"
#include "ledger/GlLink.h"
#include "shell/ButtonImages.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/RecordBrowser.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <cstring>

namespace {

// OAHD items of the header edits.
enum OaHdItem : uint8_t { oaItemCtrlAcct = 1, oaItemCode = 2, oaItemBalance = 3, oaItemName = 4 };

// Longest texts taken over from the edits and the grid. Document codes and notes beyond their
// length are cut without a message when the lines are read.
constexpr int kPersonCodeLength = 11;
constexpr int kDocCodeLength = 20;
constexpr int kPersonNotesLength = 23;

QString trimmedLeft(const QString& aText, int aLength) { return aText.trimmed().left(aLength); }

// Searches by the code as the fixed-size characters of code_type in a zeroed key buffer. The
// record goes to aAccount, which means something only when the result is true; a missing file or
// an empty code gives false without a search.
bool findAccount(TxBtrieve* aAcct, const QString& aCode, account_record_type& aAccount)
{
    if (!aAcct || aCode.isEmpty())
        return false;
    code_type c{};
    c.setText(aCode);
    TKeyBuff key{};
    std::memcpy(key, c.Chars, sizeof c.Chars);
    int32_t ref = 0;
    aAcct->FindRecord(keys::First, key, ref, &aAccount);
    return aAcct->IsamOK;
}

// The base colour is more than looks on the code edit: eCodeChange and the person picker read it
// back to decide whether Save may be enabled.
void setColour(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

// The constant exists for the sake of its initialiser, which registers the form under its class
// name when the program starts.
const bool onAccFormRegistered = registerDialogClass<TOnAccForm>(QStringLiteral("TOnAccForm"), {.ShowAtOnce = true});

}  // namespace

TOnAccForm::TOnAccForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("TOnAccForm"),
                  {bbiFIRST, bbiPREV, bbiADD, bbiUP, bbiEDIT, bbiDOWN, bbiSAVE, bbiREG_GL, bbiDELETE, bbiNEXT, bbiLAST,
                   bbiEXCEL, bbiADOBE, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(QStringLiteral("Atsiskaitymai su atskaitingais asmenimis"));
    lnList = std::make_unique<ToaLineCollection>();
    newList = std::make_unique<ToaLineCollection>();
    trnList = std::make_unique<ToaTransCollection>();
    buildControls();
    ControlsBuilt();
    setMinimumSize(800, 220);
    resize(860, 420);
    Clear();
    // Without the licence the form must go away again, but it is still being constructed here, so
    // the close is queued for the event loop and PostAfterCreate is skipped.
    try {
        CheckDbLicence(dbpwPERSONNEL);
    } catch (const EVexadorException& e) {
        ShowError(e.message());
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        return;
    }
    PostAfterCreate();
}

TOnAccForm::~TOnAccForm() = default;

// Returns the file's own buffer and no copy, so what readHeader and readLines write through it
// lands in the record to be saved. Without the file it gives a shared blank record, which is
// blanked anew on each such call, so nothing written there lasts.
on_account_header_record_type& TOnAccForm::CurOaHd() const
{
    static on_account_header_record_type none{};
    TVexaBtrieve* f = Btr(dbOAHD);
    return f ? *static_cast<on_account_header_record_type*>(f->Data()) : (none = {});
}

void TOnAccForm::buildControls()
{
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* v = new QVBoxLayout(GroupBox1);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(2);

    GroupBox2 = new QGroupBox(GroupBox1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* g = new QGridLayout(GroupBox2);
    // Makes one header edit that starts out as a search field. Its right button opens a list, and
    // the left one is hidden.
    auto edit = [this](const char* name, int maxLength, const QString& hint) {
        auto* e = new TLookupEdit(GroupBox2);
        e->setObjectName(QLatin1String(name));
        vx::setControlTag(e, vx::tagSearch);
        e->setMaxLength(maxLength);
        e->setToolTip(hint);
        e->setProperty("TextHint", hint);
        e->LeftButton()->setVisible(false);
        e->RightButton()->setProperty("ImageIndex", 0);
        return e;
    };
    elCode = edit("elCode", kPersonCodeLength, QStringLiteral("Atskaitingo asmens kodas"));
    elCtrlAcct = edit("elCtrlAcct", 10, QStringLiteral("Debituojama sąskaita"));
    elName = edit("elName", 53, QStringLiteral("Atskaitingas asmuo"));
    elBalance = edit("elBalance", 40, QStringLiteral("Skola"));
    elBalance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (TLookupEdit* e : {elCode, elCtrlAcct})
        vx::upperCaseAsTyped(e);
    elCode->setProperty("TabOrder", 0);
    g->addWidget(new QLabel(QStringLiteral("Kodas"), GroupBox2), 0, 0);
    g->addWidget(elCode, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Kontrolinė"), GroupBox2), 0, 2);
    g->addWidget(elCtrlAcct, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Balansas"), GroupBox2), 0, 4);
    g->addWidget(elBalance, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("Pavardė, vardas"), GroupBox2), 1, 0);
    g->addWidget(elName, 1, 1, 1, 5);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(5, 1);
    v->addWidget(GroupBox2);

    buildGrid();
    v->addWidget(gridHeader);
    v->addWidget(sgLines, 1);

    connect(elCode, &QLineEdit::textChanged, this, [this] { eCodeChange(); });
    // The button does one of two jobs by mode: while browsing it opens the card list, while
    // editing it picks a person. The numbers given to sbLookupClick are key numbers in the order
    // of OaHdItem: 1 control account, 2 code, 3 balance, 4 name.
    connect(elCode->RightButton(), &QAction::triggered, this, [this] {
        if (ldMode == ldLOOKUP)
            sbLookupClick(2);
        else
            dbPersonClick();
    });
    connect(elCtrlAcct->RightButton(), &QAction::triggered, this, [this] {
        if (ldMode == ldLOOKUP)
            sbLookupClick(1);
        else
            dbCtrlAcctClick();
    });
    connect(elBalance->RightButton(), &QAction::triggered, this, [this] { sbLookupClick(3); });
    connect(elName->RightButton(), &QAction::triggered, this, [this] { sbLookupClick(4); });
    if (QToolButton* down = Button(bbiDOWN))
        connect(down, &QToolButton::clicked, this, [this] { InsertLineDown(); });
    if (QToolButton* up = Button(bbiUP))
        connect(up, &QToolButton::clicked, this, [this] { InsertLineUp(); });
    if (QToolButton* link = Button(bbiREG_GL))
        connect(link, &QToolButton::clicked, this, [this] { LinkedTrans(); });
    for (TsbName b : {bbiEXCEL, bbiADOBE})
        if (QToolButton* report = Button(b))
            connect(report, &QToolButton::clicked, this, [this, report] { CtrlF2Click(report); });

    setButtonHint(bbiREG_GL, QStringLiteral("Užregistruoti bendrajame žurnale"));
    setButtonHint(bbiDOWN, QStringLiteral("Įterpti eilutę po"));
    setButtonHint(bbiUP, QStringLiteral("Įterpti eilutę prieš"));
    setButtonHint(bbiEXCEL, QStringLiteral("Perkelti į Excel'į"));
    setButtonHint(bbiADOBE, QStringLiteral("Perkelti į PDF"));
    setButtonHint(bbiDELETE, QStringLiteral("Ištrinti"));
    // Index 49 is asked for only when the image list is long enough; otherwise the mark is an
    // empty pixmap.
    imTrans = [] {
        const QList<QPixmap>& images = ImageList1();
        return images.size() > 49 ? images[49].scaled(8, 12, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  : QPixmap();
    }();
}

void TOnAccForm::setButtonHint(TsbName b, const QString& aHint)
{
    if (QToolButton* button = Button(b))
        button->setToolTip(aHint);
}

void TOnAccForm::CreateForm()
{
    TLookupForm::CreateForm();
    OpenBtrs(db_set_type{dbCUST, dbACCT, dbGLJL, dbGLTH, dbTRAN, dbOAHD, dbOALN, dbPERS, dbJOB});
    ldBtr = Btr(dbOAHD);
    // Without the header file nothing below could work, as SetMode and SetData rely on it.
    if (!ldBtr)
        return;
    ldBtr->SetKeyNumber(keys::OAHD::PersonCode);
    for (TLookupEdit* e : {elCode, elCtrlAcct, elName, elBalance})
        e->fBtr = Btr(dbOAHD);
    SetMode(ldLOOKUP);
    SetNavButtons();
    Clear();
    SetData();
    accountAsker_ = nullptr;
}

// Reads from whatever record is in the OAHD buffer at the moment and dereferences the file, so the
// file has to be open. SetData uses it for the shown card and lookupSetData for a row of the
// browser.
QString TOnAccForm::headerText(int aItem) const
{
    QString text;
    Data2String(*Btr(dbOAHD), Btr(dbOAHD)->Data(), uint8_t(aItem), text);
    return text.trimmed();
}

void TOnAccForm::Clear()
{
    // The earlier value is put back instead of false, so a call from a stretch that is already
    // muted does not unmute it.
    const bool was = showing_;
    showing_ = true;
    TLookupForm::Clear();
    showing_ = was;
    // Blank old codes make the next person code count as changed, so readHeader checks it for a
    // duplicate.
    oldCode = {};
    oldCtrlAcct = {};
    if (sgLines)
        clearGrid();
    if (lnList)
        lnList->FreeAll();
}

void TOnAccForm::SetData()
{
    if (!ldBtr || !lnList)
        return;
    TLookupForm::SetData();
    const on_account_header_record_type& h = CurOaHd();
    // A card a document prepares in add mode is not stored yet: its code is checked as new.
    oldCode = ldMode == ldADD ? person_code_type{} : h.PersonCode;
    oldCtrlAcct = ldMode == ldADD ? code_type{} : h.ControlAcct;
    showing_ = true;
    elCode->setText(headerText(oaItemCode));
    elCtrlAcct->setText(headerText(oaItemCtrlAcct));
    elName->setText(headerText(oaItemName));
    elBalance->setText(headerText(oaItemBalance));
    // Takes away the error colour that eCodeChange may have left on the code edit.
    if (ldMode != ldLOOKUP)
        setColour(elCode, palette().color(QPalette::Base));

    vx::loadOnAccLines(*Btr(dbOALN), h.PersonCode, *lnList);
    clearGrid();
    // A card without lines still keeps one row, which gives AddStart a row 0 to write its number
    // into.
    sgLines->setRowCount(std::max(1, int(lnList->Count())));
    // The balance is a running sum of the rounded amounts: lines of 100 and -30 show 100 and then
    // 70.
    int64_t balance = 0;
    for (int32_t i = 0; i < lnList->Count(); ++i) {
        const on_account_line_record_type& l = lnList->At(i)->Line;
        balance += vx::onAccRounded(l.Amount);
        fillRow(i, l, balance);
    }
    showing_ = false;
    setButtons();
    if (sgLines->rowCount() > 1)
        sgLines->scrollToBottom();
}

// Besides the visible text, the cells carry as tags what the text cannot give back: the line's
// record number, its journal entry and the kind of its document. readLines takes these from the
// tags, so a row written without them is read as a new, unlinked line.
void TOnAccForm::fillRow(int aRow, const on_account_line_record_type& aLine, int64_t aBalance)
{
    sgLines->setCells(colNo, aRow, QString::number(aRow + 1));
    setCellTag(colNo, aRow, int(aLine.No));
    if (aLine.TransNo > 0) {
        sgLines->setCells(colTrans, aRow, QString::number(aLine.TransNo));
        setCellTag(colTrans, aRow, int(aLine.TransNo));
    }
    sgLines->setCells(colDate, aRow, IntDate2Str4(aLine.Date));
    sgLines->setCells(colDoc, aRow, aLine.Doc.Code.text());
    if (aLine.Doc.Db != 0)
        setCellTag(colDoc, aRow, int(aLine.Doc.Db));
    // The sign chooses the column: 25 goes to the paid one, -25 appears as 25 in the returned one.
    // Zero counts as returned, and readLines turns it back into zero.
    const int64_t amount = aLine.Amount;
    sgLines->setCells(colPaid, aRow, amount > 0 ? Money2Text(amount) : QString());
    sgLines->setCells(colReturned, aRow, amount > 0 ? QString() : Money2Text(-amount));
    // The cell shows the balance without its sign, so the signed value is kept in the tag.
    sgLines->setCells(colBalance, aRow, Money2Text(std::llabs(aBalance)));
    setCellTag(colBalance, aRow, qlonglong(aBalance));
    sgLines->setCells(colNotes, aRow, aLine.Notes.text());
}

void TOnAccForm::setButtons()
{
    const bool browsing = ldMode == ldLOOKUP;
    // An empty person code in the header buffer stands for no card, so there is nothing to edit,
    // delete or report.
    const bool shown = !CurOaHd().PersonCode.isEmpty();
    auto enable = [this](TsbName b, bool on) {
        if (QToolButton* button = Button(b))
            button->setEnabled(on);
    };
    if (browsing) {
        enable(bbiEDIT, shown);
        enable(bbiDELETE, shown);
    }
    enable(bbiREG_GL, false);  // until an amount cell is selected
    enable(bbiSAVE, false);
    const bool report = browsing && shown && lnList && lnList->Count() > 0;
    enable(bbiADOBE, report);
    enable(bbiEXCEL, report);
}

// Works from the grid's text and not from lnList, because during an edit the typed values exist
// only in the grid. It follows the rules of readLines: a filled returned cell wins over the paid
// one and counts as negative. Paid 100 and then returned 30 gives balances of 100 and 70.
void TOnAccForm::RecalcSumes()
{
    int64_t balance = 0;
    const bool was = showing_;
    showing_ = true;
    for (int r = 0; r < sgLines->rowCount(); ++r) {
        int32_t errorPos = 0;
        const QString returned = sgLines->Cells(colReturned, r).trimmed();
        int64_t amount = 0;
        if (!returned.isEmpty()) {
            amount = -Str2Money(returned, errorPos);
        } else {
            amount = Str2Money(sgLines->Cells(colPaid, r).trimmed(), errorPos);
        }
        // An amount that cannot be read counts as zero here, so the sums keep working while the
        // user is typing; readLines refuses the same text on saving.
        if (errorPos != 0)
            amount = 0;
        balance += vx::onAccRounded(amount);
        setCellTag(colBalance, r, qlonglong(balance));
        sgLines->setCells(colBalance, r, Money2Text(std::llabs(balance)));
    }
    // While browsing, this edit is a search field and shows the stored header balance, so only an
    // edit overwrites it. Unlike the grid column it keeps the sign.
    if (ldMode != ldLOOKUP)
        elBalance->setText(Money2Text(balance));
    showing_ = was;
    sgLines->viewport()->update();
}

// Turns the header from search fields into entry fields and back. While editing, only the code and
// the control account take input; name and balance become read-only, as they follow from the
// person and the lines.
void TOnAccForm::SetMode(ld_mode_type aMode)
{
    const bool browsing = aMode == ldLOOKUP;
    vx::setControlTag(elCode, browsing ? vx::tagSearch : vx::tagFilled);
    vx::setControlTag(elCtrlAcct, browsing ? vx::tagSearch : vx::tagFilled);
    vx::setControlTag(elName, browsing ? vx::tagSearch : vx::tagFixed);
    vx::setControlTag(elBalance, browsing ? vx::tagSearch : vx::tagFixed);
    // The code and account edits search the cards while browsing, but the files of persons and
    // accounts while editing, where the value need not be on a card yet.
    elCode->fBtr = browsing ? Btr(dbOAHD) : Btr(dbPERS);
    elCtrlAcct->fBtr = browsing ? Btr(dbOAHD) : Btr(dbACCT);
    elName->setReadOnly(!browsing);
    elBalance->setReadOnly(!browsing);
    TLookupForm::SetMode(aMode);
    for (TLookupEdit* e : {elCode, elCtrlAcct})
        e->RightButton()->setVisible(true);
    elName->RightButton()->setVisible(browsing);
    elBalance->RightButton()->setVisible(browsing);
    if (sgLines) {
        closeDatePicker(false);
        sgLines->setEditTriggers(browsing ? QAbstractItemView::NoEditTriggers
                                          : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                QAbstractItemView::AnyKeyPressed);
        sgLines->setSelectionMode(browsing ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
        // Browsing leaves no trace of a cell: focus, current item, selection and selRect are all
        // dropped, so nothing from the last edit stays marked on the next card.
        if (browsing) {
            if (sgLines->hasFocus())
                sgLines->clearFocus();
            sgLines->setCurrentItem(nullptr);
        }
        sgLines->clearSelection();
        selRect = QRect(-1, -1, 0, 0);
        sgLines->viewport()->update();
    }
    auto enable = [this](TsbName b, bool on) {
        if (QToolButton* button = Button(b))
            button->setEnabled(on);
    };
    enable(bbiDOWN, !browsing);
    enable(bbiUP, !browsing);
    setButtonHint(bbiDELETE, browsing ? QStringLiteral("Ištrinti") : QStringLiteral("Ištrinti eilutę"));
    if (!browsing)
        enable(bbiDELETE, false);  // until the grid has the focus
    if (sbCalc) {
        sbCalc->setVisible(!browsing);
        sbCalc->setEnabled(false);
    }
}

void TOnAccForm::AddStart()
{
    TLookupForm::AddStart();
    // Starts the list of journal entries afresh. EditCancel deletes what the list holds, so
    // entries left from an earlier edit would be deleted along with this one.
    trnList->FreeAll();
    rSel = -1;
    linkNo = 0;
    showing_ = true;
    sgLines->setCells(colNo, 0, QStringLiteral("1"));
    showing_ = false;
    // Marks the date cell of the first row, the one cell a line cannot do without.
    selRect = QRect(colDate, 0, 1, 1);
    if (sbCalc)
        sbCalc->setEnabled(false);
    for (TsbName b : {bbiEXCEL, bbiADOBE})
        if (QToolButton* button = Button(b))
            button->setEnabled(false);
}

void TOnAccForm::EditStart()
{
    TLookupForm::EditStart();
    // Still browsing means the base form did not start the edit, so the state of the previous one
    // is left alone.
    if (ldMode == ldLOOKUP)
        return;
    trnList->FreeAll();
    if (sbCalc)
        sbCalc->setEnabled(false);
}

void TOnAccForm::EditSave()
{
    closeDatePicker(true);  // a date still in the picker is part of the save
    {
        // A changed person code is a key that cannot change in place: the header is
        // deleted and inserted anew.
        vx::KeyChangeTolerated tolerated(*Btr(dbOAHD));
        TLookupForm::EditSave();
    }
    // Being back in browsing mode shows that the save went through, and the card is read anew so
    // that the grid gets the stored lines. Otherwise the grid keeps what the user typed.
    if (ldMode == ldLOOKUP)
        SetData();
}

void TOnAccForm::EditSaveInTransaction()
{
    // linkP points to a line owned by newList, so readLines must have run before this. The line is
    // passed on by its place in the list, -1 when there is none, and linkNo takes what the save
    // returns.
    const int32_t link = linkP ? newList->IndexOf(linkP) : -1;
    linkNo = vx::saveOnAccLines(*Btr(dbOALN), *lnList, *newList, CurOaHd().PersonCode, link);
}

void TOnAccForm::EditCancel()
{
    if (ldMode == ldLOOKUP)
        return;
    // What this edit registered in the journal goes with the edit.
    const std::optional<std::vector<int32_t>> registeredEntries =
        vx::cancelLinkedCardEdit(this, {.LinksTouched = trnList->Count() > 0,
                                        .Save = [this] { EditSave(); },
                                        .EntriesOfEdit = [this] { return trnList->Entries(); },
                                        .CancelEdit =
                                            [this] {
                                                closeDatePicker(false);
                                                TLookupForm::EditCancel();
                                                return ldMode == ldLOOKUP;
                                            }});
    if (!registeredEntries)
        return;
    // The entry numbers are already held in registeredEntries, so the list can be emptied before
    // they are deleted.
    trnList->FreeAll();
    if (!registeredEntries->empty())
        vx::deleteJournalEntries(parentWidget(), *registeredEntries);
}

void TOnAccForm::Delete()
{
    // The same button deletes a grid line during an edit and the whole card while browsing.
    if (ldMode != ldLOOKUP) {
        DeleteLine();
        return;
    }
    TLookupForm::Delete();
}

// Goes through lnList, so the lines of the card being deleted must be the ones loaded there. Each
// is looked up by its number first, because DeleteRecord takes no key of its own; a line that is
// no longer found is skipped.
void TOnAccForm::DeleteInTransaction()
{
    TVexaBtrieve* oaln = Btr(dbOALN);
    for (const oa_line_class_type* item : *lnList) {
        const int32_t no = item->Line.No;
        TKeyBuff key{};
        std::memcpy(key, &no, sizeof no);
        int32_t ref = 0;
        oaln->FindRecord(keys::OALN::No, key, ref, oaln->Data());
        if (oaln->IsamOK)
            oaln->DeleteRecord();
    }
    lnList->FreeAll();
}

// ---- GetData ---------------------------------------------------------------------------

void TOnAccForm::GetData()
{
    // The header has to be read first: readLines copies its person code into each line and puts
    // the new balance into it at the end. Both raise an error on the first bad value, with ldError
    // set to its code.
    ldError = 0;
    readHeader();
    readLines();
}

void TOnAccForm::readHeader()
{
    on_account_header_record_type& h = CurOaHd();
    // Does not return: it notes the error code, moves the focus to the edit at fault and throws.
    // Each check below can therefore rely on those above it.
    auto refuse = [this](QWidget* aEdit, const EVexadorException& e) {
        ldError = e.ErrorCode();
        SetFocusedControl(aEdit);
        throw e;
    };
    const QString code = trimmedLeft(elCode->text(), kPersonCodeLength);
    if (code.isEmpty())
        refuse(elCode, EVexadorException(1087, QStringLiteral("Kodas")));
    if (!personExists(code))
        refuse(elCode, EVexadorException(1052, QStringLiteral("darbuotojo"), code));
    person_code_type person{};
    person.setText(code);
    // Only a changed code is searched for on other cards. The comparison covers the full
    // fixed-size characters, and for a new card oldCode is blank, so any code counts as changed.
    if (std::memcmp(person.Chars, oldCode.Chars, sizeof person.Chars) != 0 &&
        vx::keyHeldByAnother(*this, keys::OAHD::PersonCode, QByteArray(person.Chars, sizeof person.Chars)))
        refuse(elCode, EVexadorException(1094, QStringLiteral("Kodas \"") + code + u'"', QString()));
    String2Data(code, *Btr(dbOAHD), oaItemCode, &h);
    String2Data(elName->text(), *Btr(dbOAHD), oaItemName, &h);

    const QString ctrl = trimmedLeft(elCtrlAcct->text(), 10);
    account_record_type a{};
    if (ctrl.isEmpty())
        refuse(elCtrlAcct, EVexadorException(1087, QStringLiteral("Kontrolinė sąskaita")));
    if (!findAccount(Btr(dbACCT), ctrl, a))
        refuse(elCtrlAcct, EVexadorException(1052, QStringLiteral("sąskaitos"), ctrl));
    // Lines can be posted only to a detail account, type D; the account picker in event filters by
    // the same type.
    if (a.AccType != 'D')
        refuse(elCtrlAcct, EVexadorException(1093, u'"' + ctrl + u'"', QStringLiteral("Detalinė")));
    String2Data(ctrl, *Btr(dbOAHD), oaItemCtrlAcct, &h);
}

void TOnAccForm::readLines()
{
    on_account_header_record_type& h = CurOaHd();
    rSelLineNo = -1;
    linkP = nullptr;
    newList->FreeAll();
    const oa_line_class_type* selLine = nullptr;
    // Puts the user on the cell at fault before throwing, so the message appears with the right
    // row selected.
    auto refuseAt = [this](int aCol, int aRow, const EVexadorException& e) {
        ldError = e.ErrorCode();
        sgLines->setFocus();
        sgLines->setCurrentCell(aRow, aCol);
        SelectLine(aRow);
        throw e;
    };
    for (int r = 0; r < sgLines->rowCount(); ++r) {
        const QString dateText = sgLines->Cells(colDate, r).trimmed();
        if (dateText.isEmpty()) {
            // A row of nothing is left out; a row with something in it needs its date.
            bool typed = false;
            for (int c : {colDoc, colPaid, colReturned, colNotes})
                typed = typed || !sgLines->Cells(c, r).trimmed().isEmpty();
            if (typed)
                refuseAt(colDate, r, EVexadorException(1087, QStringLiteral("Data")));
            continue;
        }
        SelectLine(r);
        auto item = std::make_unique<oa_line_class_type>();
        on_account_line_record_type& l = item->Line;
        // A row without a tag gives 0, which marks a line not stored yet.
        l.No = cellTag(colNo, r).toInt();
        l.PersonCode = h.PersonCode;
        l.TransNo = cellTag(colTrans, r).toInt();
        // The journal entry may have been deleted since the row was filled, so a number that no
        // longer exists is dropped instead of being saved as a dead link.
        if (l.TransNo != 0 && !vx::journalEntryExists(Btr(dbGLTH), l.TransNo))
            l.TransNo = 0;
        // This is the grid row, so blank rows leave gaps: with row 1 empty, the lines of rows 0
        // and 2 get the numbers 0 and 2.
        l.LineNo = uint16_t(r);
        int errorPos = 0;
        l.Date = Str2IntDate(dateText, errorPos);
        if (errorPos != 0 || l.Date <= 0)
            refuseAt(colDate, r,
                     EVexadorException(1037, dateText, Kbl2String(vx::dateSettings().datePicture)));
        TPeriodRange range;
        // Only a date after the end of the range is refused; one before the open period is
        // accepted.
        if (!IsOpenPeriodDate(l.Date, range) && l.Date > range.Last)
            refuseAt(colDate, r, EVexadorException(1105, dateText, IntDate2Str4(range.Last)));
        l.Doc.Code.setText(sgLines->Cells(colDoc, r).left(kDocCodeLength));
        l.Doc.Db = uint8_t(cellTag(colDoc, r).toInt());
        const QString returned = sgLines->Cells(colReturned, r).trimmed();
        // The reverse of fillRow: 30 in the returned column becomes -30, and the paid column is
        // read only when the returned one is empty. An error is reported on the cell the text came
        // from.
        const QString amountText = returned.isEmpty() ? sgLines->Cells(colPaid, r).trimmed() : returned;
        int32_t moneyPos = 0;
        const int64_t amount = Str2Money(amountText, moneyPos);
        if (moneyPos != 0)
            refuseAt(returned.isEmpty() ? colPaid : colReturned, r, EVexadorException(1086, amountText));
        l.Amount = returned.isEmpty() ? amount : -amount;
        l.Notes.setText(sgLines->Cells(colNotes, r).left(kPersonNotesLength));
        // The plain pointer is taken before the move empties item; the list owns the line from
        // then on. A true result of Insert means the line was not taken, which is treated as a
        // program error.
        const oa_line_class_type* line = item.get();
        if (newList->Insert(std::move(item)))
            throw vx::AssertionFailure(QStringLiteral("ERROR in ONACCDLG.GetData: item not inserted"));
        if (r == rSel)
            selLine = line;
        // Chooses the line that stands for the document behind this edit. A new line of one of
        // these two kinds wins even over an earlier choice, while a row marked in its date cell
        // counts only if nothing has been chosen yet. An untagged cell also reads as 0, hence the
        // question whether the tag is valid.
        const bool documentKind = l.Doc.Db == dbMPTH || l.Doc.Db == dbPCHD;
        if (l.No == 0 && documentKind)
            linkP = line;
        else if (!linkP && cellTag(colDate, r).toInt() == kDocumentRowMark && cellTag(colDate, r).isValid())
            linkP = line;
    }
    // The document's line by its place in the saved order, which later rows may shift.
    if (selLine)
        rSelLineNo = newList->IndexOf(selLine);
    // From here rSel is a place in newList and no longer a grid row. It is -1 when no row was
    // selected or the selected one was blank.
    rSel = rSelLineNo;
    // Summed from the lines just read, so the stored header balance agrees with the stored lines
    // and not with the text in the balance edit.
    h.Balance = vx::onAccBalance(*newList);
}

// Looks the code up in the persons file and, if the caller wants it, hands back the name. aName is
// left untouched when there is no such person.
bool TOnAccForm::personExists(const QString& aCode, QString* aName) const
{
    TVexaBtrieve* pers = Btr(dbPERS);
    if (!pers || aCode.isEmpty())
        return false;
    person_code_type code{};
    code.setText(aCode);
    TKeyBuff key{};
    std::memcpy(key, code.Chars, sizeof code.Chars);
    int32_t ref = 0;
    person_record_type p{};
    pers->FindRecord(keys::PERS::PersonCode, key, ref, &p);
    if (pers->IsamOK && aName)
        *aName = p.Name.text().trimmed();
    return pers->IsamOK;
}

// ---- header edits ----------------------------------------------------------------------

void TOnAccForm::eCodeChange()
{
    // Only typing or a pick during an edit counts; text put in by SetData or Clear, or typed as a
    // search, is ignored.
    if (showing_ || ldMode == ldLOOKUP || !ldBtr)
        return;
    // The edit is taken as wrong until the person is found and then turned white. The Save button
    // below is set from that colour, so the two must stay in step.
    setColour(elCode, vx::kErrorColour);
    const QString code = trimmedLeft(elCode->text(), kPersonCodeLength);
    QString name;
    if (!code.isEmpty() && personExists(code, &name)) {
        elName->setText(name);
        setColour(elCode, Qt::white);
    } else {
        elName->clear();
    }
    ChangesPending = true;
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(elCode->palette().color(QPalette::Base) == QColor(Qt::white));
}

void TOnAccForm::dbCtrlAcctClick()
{
    // The answer arrives later as a WM_DBPICKED event, so the edit that asked has to be remembered
    // for it.
    accountAsker_ = elCtrlAcct;
    vx::AskChartForAccount(parentWidget(), elCtrlAcct->text());
}

bool TOnAccForm::event(QEvent* e)
{
    if (int(e->type()) == WM_DBPICKED) {
        const auto* m = static_cast<const TWindowMessage*>(e);
        TVexaBtrieve* acct = Btr(dbACCT);
        if (accountAsker_ && acct && ldMode != ldLOOKUP) {
            // Comparing the text before and after tells whether the pick was taken, since an
            // account that is not of type D is filtered out. Only a real change marks the card as
            // changed and enables Save and Cancel.
            const QString before = accountAsker_->text();
            vx::TakePickedAccount(*acct, accountAsker_, *m,
                                  [](const account_record_type& a) { return a.AccType == 'D'; });
            if (accountAsker_->text() != before) {
                accountAsker_->setModified(true);
                ChangesPending = true;
                for (TsbName b : {bbiSAVE, bbiCANCEL})
                    if (QToolButton* button = Button(b))
                        button->setEnabled(true);
            }
        }
        // The event counts as handled even when no edit had asked for an account or the card is
        // only being browsed.
        return true;
    }
    return TLookupForm::event(e);
}

// ---- the card browser and the person picker --------------------------------------------

vx::PickPlace TOnAccForm::browserPlace() { return {GroupBox1, true, {gridHeader, sgLines}}; }

void TOnAccForm::sbLookupClick(int aKeyNo)
{
    // A browser already open, a key outside 1 to 4 or a card being edited leaves everything as it
    // is.
    if (ldMode != ldLOOKUP || !ldBtr || LookupOnAccount || aKeyNo < 1 || aKeyNo > 4)
        return;
    // Kept for lookupSetData, which is called for the rows later and must order its texts by the
    // same key.
    oaKeyNo = aKeyNo;
    const QString ctrl = QStringLiteral("Kontrolinė"), code = QStringLiteral("Kodas"), debt = QStringLiteral("Skola"),
                  name = QStringLiteral("Pavardė, vardas");
    QStringList captions;
    // The column being searched comes first. The orders here and in lookupSetData have to match,
    // or the values would stand under the wrong captions.
    switch (aKeyNo) {
    case 1: captions = {ctrl, code, debt, name}; break;
    case 2: captions = {code, ctrl, debt, name}; break;
    case 3: captions = {debt, code, ctrl, name}; break;
    default: captions = {name, code, ctrl, debt}; break;
    }
    const int client = width();
    QList<int> widths;
    // Widths are given for a form 538 wide and scaled to the present one: at 860 the code column
    // gets 100 * 860 / 538 = 159.
    for (const QString& c : captions)
        widths << (c == code ? 100 : c == ctrl ? 70 : c == debt ? 80 : 200) * client / 538;
    QString start;
    switch (aKeyNo) {
    case 1: start = elCtrlAcct->text(); break;
    case 2: start = elCode->text(); break;
    case 3: {
        int32_t errorPos = 0;
        // Passing the typed balance through money and back gives the start value the same form as
        // the amounts written by Money2Text.
        start = Money2Text(Str2Money(elBalance->text(), errorPos));
        break;
    }
    default: start = elName->text(); break;
    }
    const auto row = [this](const void*, TLookupItem& item) { lookupSetData(item); };
    vx::PickRequest r = vx::cardBrowseRequest(*this, TKeyNumber(uint8_t(aKeyNo)), start, {captions, widths, row});
    cardBrowser_.Start(browserPlace(), "LookupOnAccount", r);
}

// Writes one browser row from the record now in the OAHD buffer. The first text becomes the
// caption and the rest the further columns, in the order set by oaKeyNo.
void TOnAccForm::lookupSetData(TLookupItem& aItem) const
{
    const QString code = headerText(oaItemCode), ctrl = headerText(oaItemCtrlAcct), debt = headerText(oaItemBalance),
                  name = headerText(oaItemName);
    QStringList texts;
    switch (oaKeyNo) {
    case 1: texts = {ctrl, code, debt, name}; break;
    case 2: texts = {code, ctrl, debt, name}; break;
    case 3: texts = {debt, code, ctrl, name}; break;
    default: texts = {name, code, ctrl, debt}; break;
    }
    aItem.Caption = texts.takeFirst();
    aItem.SubItems = texts;
}

void TOnAccForm::LookupOnAccountDblClick() { cardBrowser_.DblClick(); }

void TOnAccForm::LookupOnAccountEnd() { cardBrowser_.End(); }

void TOnAccForm::dbPersonClick()
{
    TVexaBtrieve* pers = Btr(dbPERS);
    // Persons are picked only during an edit, and only one picker can be open at a time.
    if (ldMode == ldLOOKUP || !pers || LookupFromPerson)
        return;
    const int client = width();
    vx::PickRequest r;
    r.File = pers;
    r.Key = keys::PERS::PersonCode;
    r.Start = elCode->text();
    r.Columns = {{QStringLiteral("Kodas"), QStringLiteral("Kontrolinė"), QStringLiteral("Padalinys"),
                  QStringLiteral("Vardas")},
                 {90 * client / 538, 70 * client / 538, 90 * client / 538, 256 * client / 538},
                 [this](const void*, TLookupItem& item) { personSetData(item); }};
    // Save follows the code as it stood before the pick.
    const auto saveButton = [this] {
        if (ldMode != ldLOOKUP && elCode->isModified())
            if (QToolButton* save = Button(bbiSAVE))
                save->setEnabled(elCode->palette().color(QPalette::Base) == QColor(Qt::white));
    };
    // The person is read again by position, because the record may have gone while the list was
    // open; in that case the code stays as it was. Setting the text runs eCodeChange, which fills
    // in the name and sets Save for the new code.
    r.PickedAt = [this, pers, saveButton](int32_t aPosition, TKeyNumber) {
        person_record_type p{};
        const bool found = vx::readPersonAt(*pers, aPosition, p);
        saveButton();
        if (!found)
            return;
        elCode->setText(p.PersonCode.text().trimmed());
        // Has to follow setText, which clears the modified flag.
        elCode->setModified(true);
        ChangesPending = true;
    };
    r.Cancelled = saveButton;
    personPicker_.Start(browserPlace(), "LookupFromPerson", r);
}

// Reads the persons file's own buffer, so it shows whichever record the file stands on when the
// row is drawn.
void TOnAccForm::personSetData(TLookupItem& aItem) const
{
    const auto& p = *static_cast<const person_record_type*>(Btr(dbPERS)->Data());
    aItem.Caption = p.PersonCode.text().trimmed();
    aItem.SubItems = {p.ControlAcct.text().trimmed(), p.Dept.text().trimmed(), p.Name.text().trimmed()};
}

void TOnAccForm::LookupFromPersonDblClick() { personPicker_.DblClick(); }

void TOnAccForm::LookupFromPersonEnd() { personPicker_.End(); }

// Reads a person by record position into the caller's record. False means that there is no such
// record now, and aPerson must not be used then.
bool vx::readPersonAt(TxBtrieve& aPersons, int32_t aPosition, person_record_type& aPerson)
{
    // Position 0 stands for no record, so the file is not asked.
    if (aPosition == 0)
        return false;
    try {
        TKeyBuff key{};
        int32_t at = aPosition;
        aPersons.xGetRecord(keys::PERS::PersonCode, key, at, &aPerson);
        return aPersons.IsamOK;
    } catch (const EBtrieveException& e) {
        // Only an invalid address is taken as a deleted person; any other file error goes on to
        // the caller, so a real failure is not mistaken for a missing row.
        if (e.ErrorCode() != vxbtr::kInvalidAddress)
            throw;
        return false;  // the row's person was deleted meanwhile
    }
}
