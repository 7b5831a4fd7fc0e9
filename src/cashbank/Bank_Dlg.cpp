/*
 * Shows and edits the card of one bank, with its address, correspondent bank and control account,
 * whose balance is worked out for display. SetData carries the record buffer of the BANK file into
 * the fields, and GetData checks the fields and carries them back before a save. The same BANK
 * file also serves the browser and the lookups by code, so these read over the card's buffer, and
 * keepPlace must then bring the card back. The browser answers through bankPicked or
 * bankCancelled, and the chart of accounts answers later with a window message that event takes.
 */
#include "cashbank/Bank_Dlg.h"

#include "cashbank/BankBalance.h"
#include "cashbank/MoneyDocEdits.h"
#include "data/Acct_Dat.h"
#include "data/Data_Utl.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "ledger/Accounts.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/FieldColour.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/MyForms.h"
#include "shell/RecordBrowser.h"
#include "shell/SaveRefusal.h"
#include "shell/mmDropDownPanel.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

namespace {

// BANK items read and written through the file's description.
enum BankItem : uint8_t { itemPhone = 8, itemFax = 9, itemSecondPhone = 11 };

// The initialiser does the registering while the program's static objects are set up; the bool
// itself only gives it a place to run.
const bool bankFormRegistered =
    registerDialogClass<TBankForm>(QStringLiteral("TBankForm"), {.SingleInstance = true, .ShowAtOnce = true});

}  // namespace

TBankForm::TBankForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("TBankForm"),
                  {bbiFIRST, bbiPREV, bbiADD, bbiEDIT, bbiSAVE, bbiDELETE, bbiNEXT, bbiLAST, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(QStringLiteral("Bankas"));
    buildControls();
    ControlsBuilt();
    // The handlers connected below read these files, so the files are opened before the
    // connections. GLTH and GLTD serve the balance of the control account together with ACCT.
    OpenBtrs(db_set_type{dbBANK, dbACCT, dbGLTH, dbGLTD});
    ldBtr = Btr(dbBANK);
    for (TLookupEdit* e : {eLookupCode, eLookupName, eLookupCorrespBankCode})
        e->fBtr = Btr(dbBANK);
    eLookupCtrlAcct->fBtr = Btr(dbACCT);
    connect(eLookupCorrespBankCode, &QLineEdit::textChanged, this, [this] { eCorrespBankChange(); });
    connect(eLookupCtrlAcct, &QLineEdit::textChanged, this, [this] { AcctChange(); });
    resize(600, 420);
    // The mode is set before the first fill, because AcctChange marks the card as changed in any
    // mode but ldLOOKUP.
    SetMode(ldLOOKUP);
    SetNavButtons();
    Clear();
    SetData();
}

TBankForm::~TBankForm() = default;

// The reference points into the file's own buffer: any read of BANK changes what it shows. Code
// that needs the card across a read must take a copy first.
bank_record_type& TBankForm::record() const { return *static_cast<bank_record_type*>(ldBtr->Data()); }

void TBankForm::buildControls()
{
    box_ = new QWidget(this);
    box_->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(box_);
    auto label = [this](const QString& text) { return new QLabel(text, box_); };
    auto edit = [this](const char* aName, int aLength, bool aUpper) {
        auto* e = new QLineEdit(box_);
        e->setObjectName(QLatin1String(aName));
        e->setMaxLength(aLength);
        vx::setControlTag(e, vx::tagData);
        if (aUpper)
            e->setValidator(new vx::UpperCaseValidator(e));
        return e;
    };
    auto lookup = [this](const char* aName, int aLength, bool aUpper, int aTag) {
        auto* e = new TLookupEdit(box_);
        e->setObjectName(QLatin1String(aName));
        e->setMaxLength(aLength);
        vx::setControlTag(e, aTag);
        e->LeftButton()->setVisible(false);
        e->RightButton()->setProperty("ImageIndex", 0);
        if (aUpper)
            e->setValidator(new vx::UpperCaseValidator(e));
        return e;
    };
    eLookupCode = lookup("eLookupCode", 10, true, vx::tagSearch);
    eLookupName = lookup("eLookupName", 53, false, vx::tagSearch);
    eLookupName->setToolTip(QStringLiteral("Banko pavadinimas"));
    eSWIFT = edit("eSWIFT", 10, true);
    g->addWidget(label(QStringLiteral("Banko kodas")), 0, 0);
    g->addWidget(eLookupCode, 0, 1);
    g->addWidget(label(QStringLiteral("S.W.I.F.T.")), 0, 2, Qt::AlignRight);
    g->addWidget(eSWIFT, 0, 3);
    g->addWidget(label(QStringLiteral("Pavadinimas")), 1, 0);
    g->addWidget(eLookupName, 1, 1, 1, 3);

    auto* address = new QGroupBox(QStringLiteral("Adresas"), box_);
    auto* a = new QGridLayout(address);
    mAddress = new TxMemo(address);
    mAddress->setObjectName(QStringLiteral("mAddress"));
    // Three lines, as many as SetData reads from the record and GetData writes to it.
    mAddress->NLines = 3;
    mAddress->NSymbs = 40;
    vx::setControlTag(mAddress, vx::tagData);
    mAddress->setFixedHeight(3 * mAddress->fontMetrics().lineSpacing() + 12);
    a->addWidget(mAddress, 0, 0, 1, 4);
    eCountry = edit("eCountry", 13, false);
    // A number as the phone picture shows it may run past 13 characters: the edit takes it whole.
    const int phoneMax = vx::phoneTextMax(int(phone_number_type::Size), 13);
    ePhone = edit("ePhone", phoneMax, false);
    ePhone->setToolTip(QStringLiteral("Telefono numeris"));
    ePhone2 = edit("ePhone2", phoneMax, false);
    eFax = edit("eFax", phoneMax, false);
    eFax->setToolTip(QStringLiteral("Fakso numeris"));
    // The edit helper makes its fields children of box_; these belong to the address group, whose
    // layout takes them below.
    for (QLineEdit* e : {eCountry, ePhone, ePhone2, eFax})
        e->setParent(address);
    a->addWidget(new QLabel(QStringLiteral("Šalis"), address), 1, 0);
    a->addWidget(eCountry, 1, 1);
    a->addWidget(new QLabel(QStringLiteral("Faksas"), address), 1, 2);
    a->addWidget(eFax, 1, 3);
    a->addWidget(new QLabel(QStringLiteral("Tel."), address), 2, 0);
    a->addWidget(ePhone, 2, 1);
    a->addWidget(ePhone2, 2, 2, 1, 2);
    g->addWidget(address, 2, 0, 1, 4);

    auto* corresp = new QGroupBox(QStringLiteral("Korespondentinis bankas"), box_);
    auto* c = new QGridLayout(corresp);
    eLookupCorrespBankCode = lookup("eLookupCorrespBankCode", 10, true, vx::tagData);
    eLookupCorrespBankCode->setParent(corresp);
    eLookupCorrespBankCode->setToolTip(QStringLiteral("Korespondentinio banko kodas"));
    sCorrespBankName = new QLineEdit(corresp);
    sCorrespBankName->setObjectName(QStringLiteral("sCorrespBankName"));
    // Shown for information and never stored: the name comes from the bank found under the
    // correspondent code.
    sCorrespBankName->setReadOnly(true);
    sCorrespBankName->setFocusPolicy(Qt::NoFocus);
    vx::setControlTag(sCorrespBankName, vx::tagFixed);
    eCorrespBankAcct = edit("eCorrespBankAcct", 20, false);
    eCorrespBankAcct->setParent(corresp);
    eCorrespBankAcct->setToolTip(QStringLiteral("Korespondentinio banko sąskaita"));
    c->addWidget(eLookupCorrespBankCode, 0, 0);
    c->addWidget(sCorrespBankName, 0, 1, 1, 2);
    c->addWidget(new QLabel(QStringLiteral("Sąskaita"), corresp), 1, 0);
    c->addWidget(eCorrespBankAcct, 1, 1, 1, 2);
    g->addWidget(corresp, 3, 0, 1, 4);

    eLookupCtrlAcct = lookup("eLookupCtrlAcct", 10, true, vx::tagData);
    sBalance = new QLineEdit(box_);
    sBalance->setObjectName(QStringLiteral("sBalance"));
    sBalance->setReadOnly(true);
    sBalance->setFocusPolicy(Qt::NoFocus);
    sBalance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sBalance->setToolTip(QStringLiteral("Liktutis banke (pildoma automatiškai pagal kontrolinę sąskaitą)"));
    vx::setControlTag(sBalance, vx::tagFixed);
    g->addWidget(label(QStringLiteral("Kontrolinė sąskaita")), 4, 0);
    g->addWidget(eLookupCtrlAcct, 4, 1);
    g->addWidget(label(QStringLiteral("Dabartinis likutis")), 4, 2, Qt::AlignRight);
    g->addWidget(sBalance, 4, 3);
    g->setRowStretch(5, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    connect(eLookupCode->RightButton(), &QAction::triggered, this, [this] { sbCodeClick(eLookupCode); });
    connect(eLookupName->RightButton(), &QAction::triggered, this, [this] { sbCodeClick(eLookupName); });
    connect(eLookupCorrespBankCode->RightButton(), &QAction::triggered, this,
            [this] { sbCodeClick(eLookupCorrespBankCode); });
    connect(eLookupCtrlAcct->RightButton(), &QAction::triggered, this, [this] { sbCtrlAcctClick(); });

    LookupBank = vx::makeRecordBrowser(box_, "LookupBank");
}

void TBankForm::Clear()
{
    TLookupForm::Clear();
    // With oldCode empty, GetData takes a typed code as new and looks for a bank that already has
    // it.
    oldCode.clear();
}

void TBankForm::SetData()
{
    const bank_record_type& b = record();
    // The code as stored, kept so that GetData can tell a changed code from the bank's own.
    oldCode = b.Code;
    TVexaBtrieve& bank = *Btr(dbBANK);
    const auto phone = [&](const phone_number_type& aField, uint8_t aItem) {
        QString text;
        // An empty number gives an empty field instead of going through the number's picture.
        if (!aField.isEmpty())
            Data2String(bank, &b, aItem, text);
        return text;
    };
    {
        // Without the blockers, filling these two fields would run their change handlers, and
        // eCorrespBankChange would mark a card being edited as changed. The name and the balance
        // are filled once, after the block.
        const QSignalBlocker corresp(eLookupCorrespBankCode);
        const QSignalBlocker account(eLookupCtrlAcct);
        eLookupCode->setText(b.Code.text());
        eLookupName->setText(b.Name.text());
        eSWIFT->setText(b.SWIFT.text());
        QStringList lines;
        for (const auto& line : b.Location.Address)
            lines << line.text();
        // Only empty lines at the end are dropped, so a gap inside the address stays: "A", "", "B"
        // shows three lines, while "A", "", "" shows one.
        while (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        mAddress->setPlainText(lines.join(u'\n'));
        eCountry->setText(b.Location.Country.text());
        ePhone->setText(phone(b.Location.Phone, itemPhone));
        ePhone2->setText(phone(b.SecondPhone, itemSecondPhone));
        eFax->setText(phone(b.Location.Fax, itemFax));
        eLookupCorrespBankCode->setText(b.CorrespBank.text());
        eCorrespBankAcct->setText(b._CorrespAccount.text());
        eLookupCtrlAcct->setText(b.CtrlAcct.text());
    }
    bank_record_type other{};
    // findBank reads over the buffer b refers to but puts the card back before it returns, so b is
    // still this bank afterwards.
    sCorrespBankName->setText(findBank(b.CorrespBank.text(), other) ? other.Name.text() : QString());
    AcctChange();
    // Edit and delete need a bank on the card. In the other modes the buttons are left as they
    // are.
    if (ldMode == ldLOOKUP) {
        const bool shown = !b.Code.isEmpty();
        for (TsbName n : {bbiEDIT, bbiDELETE})
            if (QToolButton* button = Button(n))
                button->setEnabled(shown);
    }
}

void TBankForm::AddStart()
{
    TLookupForm::AddStart();
    eLookupCode->setFocus();
}

void TBankForm::EditStart()
{
    TLookupForm::EditStart();
    eLookupName->setFocus();
}

// Checks the fields and writes them into the record buffer. A refusal sets ldError, raises, and
// leaves the focus on the field at fault; fields handled before it are then already in the buffer.
void TBankForm::GetData()
{
    TLookupForm::GetData();
    TVexaBtrieve& bank = *Btr(dbBANK);
    bank_record_type& b = record();
    const QString code = eLookupCode->text().trimmed();
    // Set ahead of both code checks, so an empty code and a taken one leave the cursor in the same
    // place.
    eLookupCode->setFocus();
    if (code.isEmpty()) {
        ldError = 1087;
        throw EVexadorException(1087, QStringLiteral("Kodas"));
    }
    code_type wanted;
    wanted.setText(code);
    // Compared in stored form. A bank that keeps its code skips the search, which would otherwise
    // find the bank itself and refuse it as a duplicate.
    if (wanted.raw() != oldCode.raw()) {
        // The test reads into a scratch record and leaves the cursor on the edited bank.
        bank_record_type other{};
        if (findBank(code, other)) {
            ldError = 1094;
            throw EVexadorException(1094, QStringLiteral("Kodas \"") + code + QLatin1Char('"'));
        }
    }
    b.Code = wanted;
    b.SWIFT.setText(eSWIFT->text().trimmed());
    b.Name.setText(TrimRightSpaces(eLookupName->text()));
    const QStringList lines = mAddress->toPlainText().split(u'\n');
    // Lines the memo lacks are stored empty, which clears older text: a memo with one line empties
    // the second and third.
    for (int i = 0; i < 3; ++i)
        b.Location.Address[i].setText(i < lines.size() ? lines[i] : QString());
    b.Location.Country.setText(eCountry->text());
    String2Data(ePhone->text(), bank, itemPhone, &b);
    String2Data(ePhone2->text(), bank, itemSecondPhone, &b);
    String2Data(eFax->text(), bank, itemFax, &b);

    const QString corresp = eLookupCorrespBankCode->text().trimmed();
    bank_record_type other{};
    // An empty code is accepted and means no correspondent; any other must exist. The values
    // written to b so far survive the search, because findBank restores the buffer from a copy and
    // not just from the file.
    if (!corresp.isEmpty() && !findBank(corresp, other)) {
        eLookupCorrespBankCode->setFocus();
        ldError = 1052;
        throw EVexadorException(1052, QStringLiteral("Banko"), corresp);
    }
    b.CorrespBank.setText(corresp);
    b._CorrespAccount.setText(eCorrespBankAcct->text());

    const QString account = eLookupCtrlAcct->text().trimmed();
    account_record_type a{};
    // As with the correspondent, the account may be left empty but a typed one must exist in ACCT.
    if (!account.isEmpty() && !vx::findByCode(Btr(dbACCT), account, 10, a)) {
        eLookupCtrlAcct->setFocus();
        ldError = 1052;
        throw EVexadorException(1052, QStringLiteral("sąskaitos"), account);
    }
    b.CtrlAcct.setText(account);
}

void TBankForm::EditSave()
{
    {
        // The guard covers the base class's save alone and is gone before SetData looks up banks
        // again.
        const vx::KeyChangeTolerated tolerated(*Btr(dbBANK));
        TLookupForm::EditSave();
    }
    // Back in ldLOOKUP, the card is redrawn from the record. In another mode the fields keep what
    // was typed.
    if (ldMode == ldLOOKUP)
        SetData();
}

// ---- The bank browser --------------------------------------------------------------------

bool TBankForm::LookupOpen() const { return bankPicker_.Open(); }

// Opens the bank browser for one of three fields. The code and name fields search for a bank to
// show, the correspondent field asks for a code to fill in.
void TBankForm::sbCodeClick(TLookupEdit* aSender)
{
    if (LookupOpen() || !aSender)
        return;
    const bool byName = aSender == eLookupName;
    const bool fills = aSender == eLookupCorrespBankCode;
    // Searching would move the card to another bank, so it is refused during an edit; filling is
    // refused in ldLOOKUP, where nothing may change.
    if (!fills && ldMode != ldLOOKUP)
        return;
    if (fills && ldMode == ldLOOKUP)
        return;
    // Remembers the purpose for the answer: bankPicked and bankCancelled treat null as a search
    // for a bank to show.
    filling_ = fills ? aSender : nullptr;
    const int w = box_->width();
    const QStringList captions = byName ? QStringList{QStringLiteral("Pavadinimas"), QStringLiteral("Kodas")}
                                        : QStringList{QStringLiteral("Kodas"), QStringLiteral("Pavadinimas")};
    // The name gets about four fifths of the width, the code one fifth: at 500 pixels that is 380
    // and 96, in the order of the captions.
    const QList<int> widths = byName ? QList<int>{w * 4 / 5 - 20, w / 5 - 4} : QList<int>{w / 5 - 4, w * 4 / 5 - 20};
    vx::PickRequest r;
    r.File = Btr(dbBANK);
    // The key matches the first column, so the list is sorted by what it shows first and the start
    // text is sought there.
    r.Key = byName ? keys::BANK::Name : keys::BANK::Code;
    r.Start = aSender->text();
    r.Columns = {captions, widths, [byName](const void* aRecord, TLookupItem& aItem) {
                     const auto& b = *static_cast<const bank_record_type*>(aRecord);
                     aItem.Caption = byName ? b.Name.text() : b.Code.text();
                     aItem.SubItems << (byName ? b.Code.text() : b.Name.text());
                 }};
    r.PickedAt = [this](int32_t aPosition, TKeyNumber) { bankPicked(aPosition); };
    r.Cancelled = [this] { bankCancelled(); };
    // The list stands over the card's fields, the navigation buttons serve it.
    bankPicker_.Start(vx::overBox(box_), "LookupBank", r);
}

void TBankForm::LookupBankDblClick() { bankPicker_.DblClick(); }

void TBankForm::LookupBankCancelClick() { bankPicker_.End(); }

// Takes the browser's choice, either into the correspondent field or as the new card. The browser
// has moved the shared file, so the paths that do not show the picked bank return to the card's
// own record.
void TBankForm::bankPicked(int32_t position)
{
    QPointer<TLookupEdit> fill = filling_;
    // Cleared before anything else, so that no way out leaves an old purpose for the next browse.
    filling_ = nullptr;
    if (position == 0) {
        RereadPosition();
        return;
    }
    if (fill) {
        bank_record_type picked{};
        // The order matters: the card is copied with its unsaved values, GetDirect reads over the
        // buffer, the picked bank is copied out, and only then does keepPlace put the card back.
        const bank_record_type kept = record();
        const bool found = Btr(dbBANK)->GetDirect(position);
        if (found)
            picked = record();
        keepPlace(kept);
        if (found) {
            fill->setText(picked.Code.text());
            // setText clears the modified flag and emits no textChanged when the same code is
            // picked again, so the change is marked here as well.
            markChanged(fill);
        }
        return;
    }
    if (!ShowRecordAt(position))
        RereadPosition();
    SetNavButtons();
}

void TBankForm::bankCancelled()
{
    const bool filling = filling_ != nullptr;
    filling_ = nullptr;
    // The card is in the middle of an edit, and SetData would replace the typed values with those
    // of the record.
    if (filling)
        return;
    if (ldDataRef != 0)
        RereadPosition();
    SetData();
}

// Returns the file to the card's record and then lays aShown over the buffer, since the reread
// brings back the stored values and would lose unsaved ones. aShown must therefore be a copy, not
// record() itself.
void TBankForm::keepPlace(const bank_record_type& aShown)
{
    RereadPosition();
    record() = aShown;
}

// Looks up a bank by code into aBank without disturbing the card: position and buffer are as
// before, whether or not the bank is found.
bool TBankForm::findBank(const QString& aCode, bank_record_type& aBank)
{
    const bank_record_type shown = record();
    const bool found = vx::findByCode(Btr(dbBANK), aCode, 10, aBank);
    keepPlace(shown);
    return found;
}

// Marks an edit made by the program as if the user had typed it. In ldLOOKUP it does nothing, so a
// search does not enable saving.
void TBankForm::markChanged(QLineEdit* aEdit)
{
    if (ldMode == ldLOOKUP)
        return;
    aEdit->setModified(true);
    ChangesPending = true;
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(true);
}

// Runs at each change of the text, so a code that is not yet complete simply shows no name;
// GetData does the refusing at save time.
void TBankForm::eCorrespBankChange()
{
    markChanged(eLookupCorrespBankCode);
    bank_record_type other{};
    sCorrespBankName->setText(findBank(eLookupCorrespBankCode->text().trimmed(), other) ? other.Name.text() : QString());
}

// ---- The control account -----------------------------------------------------------------

void TBankForm::sbCtrlAcctClick()
{
    // The chart's answer comes later as WM_DBPICKED, and event uses this to know that the account
    // field asked.
    acctAsker_ = eLookupCtrlAcct;
    vx::AskChartForAccount(vx::mainFormOf(this), eLookupCtrlAcct->text());
}

bool TBankForm::event(QEvent* e)
{
    if (int(e->type()) == WM_DBPICKED) {
        const auto& m = *static_cast<const TWindowMessage*>(e);
        // A pick that arrives while the field has the focus counts as meant for it, even if the
        // button was not used.
        if (eLookupCtrlAcct->hasFocus())
            acctAsker_ = eLookupCtrlAcct;
        if (acctAsker_ && ldMode != ldLOOKUP) {
            eLookupCtrlAcct->RightButton()->setEnabled(false);
            const bool picked = vx::TakePickedAccount(*Btr(dbACCT), eLookupCtrlAcct, m, [](const account_record_type& a) {
                // Only type D accounts of group K, T or b are accepted: D with T passes, D with
                // another letter such as A does not.
                return a.AccType == 'D' && (a.Group == 'K' || a.Group == 'T' || a.Group == 'b');
            });
            eLookupCtrlAcct->RightButton()->setEnabled(true);
            if (picked)
                AcctChange();
        }
        // The message ends here whether or not an account was taken; the other events go on to the
        // base class.
        return true;
    }
    return TLookupForm::event(e);
}

// Shows the balance of the account in the field and marks the card as changed during an edit.
// SetData calls it directly, because it fills the field with the signals blocked.
void TBankForm::AcctChange()
{
    if (ldMode != ldLOOKUP) {
        ChangesPending = true;
        if (QToolButton* save = Button(bbiSAVE))
            save->setEnabled(true);
    }
    // Reset first, so the error colour of an earlier code does not stay on an empty or valid one.
    vx::setBaseColour(eLookupCtrlAcct, vx::windowColour());
    const QString code = eLookupCtrlAcct->text().trimmed();
    if (code.isEmpty()) {
        sBalance->clear();
        return;
    }
    const std::optional<int64_t> balance =
        vx::bankAccountBalance({*Btr(dbACCT), *Btr(dbGLTH), *Btr(dbGLTD)}, code);
    if (!balance) {
        vx::setBaseColour(eLookupCtrlAcct, kDateErrorColor);
        sBalance->clear();
        // This undoes the enabling above, so the order of the two steps matters: an account
        // without a balance result cannot be saved until the code changes again.
        if (ldMode != ldLOOKUP)
            vx::disableSave(*this);
        return;
    }
    sBalance->setText(Money2Text(*balance));
}
