/*
 * Shows one deduction code as a card and carries the user's changes back into the record buffer.
 * CreateForm opens the files and makes codes_, which the checks and the account names need.
 * SetData fills the controls with showing_ set, so that the change handlers stay quiet; GetData
 * has a working copy checked and overwrites the buffer only when the check did not throw. stored_
 * and oldCode keep what was read, for the change test and the duplicate check. Outside browsing
 * the delete button and LineUp work on formula lines, passing the rows through the rules in
 * DeduRules.h.
 */
#include "ledger/Dedu_Dlg.h"

#include "data/Acct_Dat.h"
#include "data/Dedu_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Wage_Utl.h"
#include "ledger/Accounts.h"
#include "ledger/CardRecords.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>

#include <cstring>
#include <functional>
#include <vector>

namespace {

const bool deduFormRegistered = registerDialogClass<TDeduForm>(QStringLiteral("TDeduForm"));

// A formula cell's editor: each key typed counts as a change at once, so Save lights and a
// close asks while the cell is still open; the form takes the open text before it reads.
class DeduFormulaDelegate : public QStyledItemDelegate {
public:
    // aTyped runs on each edit by the user, aForm gives the placeholder for a 0-based row. Both
    // are kept for the delegate's life, so whatever they capture must live as long.
    DeduFormulaDelegate(QObject* aParent, std::function<void()> aTyped, std::function<QString(int)> aForm)
        : QStyledItemDelegate(aParent), typed_(std::move(aTyped)), form_(std::move(aForm))
    {
    }

    // The base makes the editor; this only hooks into it and remembers it with its row, for
    // refreshForm and commitOpen. An editor that is no line edit is remembered too, but gets
    // neither the hook nor a placeholder.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // textEdited, unlike textChanged, does not fire when the view fills the editor with
            // the cell's text, so opening a cell is not yet a change.
            connect(line, &QLineEdit::textEdited, this, [this] { typed_(); });
            line->setPlaceholderText(form_(index.row()));  // the form the line's check wants
        }
        openRow_ = index.row();
        open_ = editor;
        return editor;
    }
    // The open editor's form again, after the group it depends on changed.
    void refreshForm()
    {
        if (auto* line = qobject_cast<QLineEdit*>(open_.data()))
            line->setPlaceholderText(form_(openRow_));
    }
    // The view answers commitData by writing the editor's text into the item, which runs the
    // grid's itemChanged handler. The editor itself stays open.
    void commitOpen()
    {
        if (open_)
            emit commitData(open_);
    }

private:
    std::function<void()> typed_;
    std::function<QString(int)> form_;
    // Mutable because createEditor is const. The view deletes the editor when the cell closes;
    // QPointer then turns null, so the two methods above do nothing with no cell open.
    mutable QPointer<QWidget> open_;
    mutable int openRow_ = -1;
};

}  // namespace

// The controls must exist before Clear, which reads and writes the grid items and both radio
// groups. Clear runs here without codes_, and AcctChange returns early for that reason. The
// message is posted, not sent, so it is handled only when events are next processed.
TDeduForm::TDeduForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("DeduForm"),
                  {bbiFIRST, bbiPREV, bbiADD, bbiCOPY, bbiUP, bbiEDIT, bbiSAVE, bbiDELETE, bbiNEXT, bbiLAST, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Atskaitymas"));
    buildControls();
    ControlsBuilt();
    if (QToolButton* copy = Button(bbiCOPY))
        copy->setToolTip(QStringLiteral("Kopijuoti"));
    if (QToolButton* up = Button(bbiUP)) {
        up->setToolTip(QStringLiteral("Įterpti eilutę prieš"));
        connect(up, &QToolButton::clicked, this, [this] { LineUp(); });
    }
    Clear();
    QCoreApplication::postEvent(this, new TWindowMessage(WM_AFTERCREATE, 0, 0));
}

TDeduForm::~TDeduForm()
{
    // The base's destructor hides the window, which moves the focus: the slot would run on
    // a form whose own part is already gone.
    disconnect(qApp, nullptr, this, nullptr);
}

void TDeduForm::buildControls()
{
    resize(560, 560);
    gbFields = vx::addFieldsBox(this, 48);
    auto* grid = new QGridLayout(gbFields);
    grid->setContentsMargins(6, 6, 6, 0);
    int row = 0;
    // The edit is taken as a reference to the pointer, so the call sets the form's own member.
    // Each call uses up one grid row.
    const auto lookupEdit = [&](const QString& label, TLookupEdit*& edit, int maxLength, vx::ControlTag tag) {
        grid->addWidget(new QLabel(label, this), row, 0);
        edit = new TLookupEdit(this);
        edit->setMaxLength(maxLength);
        vx::setControlTag(edit, tag);
        grid->addWidget(edit, row++, 1, 1, 2);
    };
    lookupEdit(QStringLiteral("Kodas"), eLookupCode, 10, vx::tagSearch);
    lookupEdit(QStringLiteral("Grupė / SAF-T kodas"), eLookupGroup, 10, vx::tagSearch);
    lookupEdit(QStringLiteral("Pavadinimas"), eLookupName, 53, vx::tagSearch);
    vx::upperCaseAsTyped(eLookupCode);
    vx::upperCaseAsTyped(eLookupGroup);
    for (TLookupEdit* e : {eLookupCode, eLookupGroup, eLookupName}) {
        e->searchOnRight();
        connect(e->RightButton(), &QAction::triggered, this, [this, e] { sbDeduClick(e); });
    }

    auto* modeBox = new QGroupBox(QStringLiteral("Skaičiuoti"), this);
    auto* modeGrid = new QGridLayout(modeBox);
    rgMode = new QButtonGroup(this);
    for (int i = 0; i < vx::DeduModeCount; ++i) {
        auto* r = new QRadioButton(vx::deduModeCaption(i), modeBox);
        // The button's id is its index in the mode table, so checkedId() can go straight into
        // ModeIndex; it is -1 when nothing is checked. The tax type group below works the same
        // way.
        rgMode->addButton(r, i);
        modeGrid->addWidget(r, i / 2, i % 2);
    }
    grid->addWidget(modeBox, row, 0, 1, 2);
    auto* typeBox = new QGroupBox(QStringLiteral("SAF-T tipas"), this);
    auto* typeGrid = new QVBoxLayout(typeBox);
    rzrgTaxType = new QButtonGroup(this);
    for (int i = 0; i < vx::DeduTaxTypeCount; ++i) {
        auto* r = new QRadioButton(vx::deduTaxTypeCaption(i), typeBox);
        rzrgTaxType->addButton(r, i);
        typeGrid->addWidget(r);
    }
    // The row advances only here, because the mode box beside it takes columns 0 and 1 of the same
    // row.
    grid->addWidget(typeBox, row++, 2);

    auto* accounts = new QGroupBox(QStringLiteral("ORŽ sąskaitos"), this);
    auto* accountGrid = new QGridLayout(accounts);
    const auto accountEdit = [&](int r, const QString& label, const QString& hint, TLookupEdit*& edit,
                                 QLineEdit*& name) {
        accountGrid->addWidget(new QLabel(label, accounts), r, 0);
        edit = new TLookupEdit(accounts);
        edit->setMaxLength(10);
        edit->setToolTip(hint);
        edit->searchOnRight();
        edit->RightButton()->setVisible(true);
        accountGrid->addWidget(edit, r, 1);
        name = new QLineEdit(accounts);
        name->setReadOnly(true);
        vx::setControlTag(name, vx::tagFixed);
        accountGrid->addWidget(name, r, 2);
        // The handlers run long after this lambda has returned, so they capture a copy of the
        // pointer and not the reference parameter.
        TLookupEdit* e = edit;
        connect(edit->RightButton(), &QAction::triggered, this, [this, e] { sbAccountClick(e); });
        // textChanged also fires for setText, so the name follows a value set by code as well as
        // typing. AcctChange tells the two apart by showing_ and the mode.
        connect(edit, &QLineEdit::textChanged, this, [this, e] { AcctChange(e); });
    };
    accountEdit(0, QStringLiteral("Cr"), QStringLiteral("Kreditinė sąskaita"), elLookupCrAcct, sCrAccount);
    accountEdit(1, QStringLiteral("Db"), QStringLiteral("Debetinė sąskaita"), elLookupDbAcct, sDbAccount);
    grid->addWidget(accounts, row++, 0, 1, 3);

    veFormulas = new QTableWidget(vx::DeduLineCount, 1, this);
    veFormulas->setObjectName(QStringLiteral("veFormulas"));
    veFormulas->setHorizontalHeaderLabels({QStringLiteral("Formulė")});
    veFormulas->horizontalHeader()->setStretchLastSection(true);
    QStringList keys;
    for (int i = 1; i <= vx::DeduLineCount; ++i)
        keys << QStringLiteral("A%1=").arg(i);
    veFormulas->setVerticalHeaderLabels(keys);
    veFormulas->setCornerButtonEnabled(false);
    // A view does not own its delegate, so the grid is given as its parent to have it deleted.
    // Only row 0, line A1, gets a placeholder; the other rows return an empty string.
    formulaDelegate_ = new DeduFormulaDelegate(
        veFormulas,
        [this] {
            if (ldMode != ldLOOKUP)
                markChanged();
        },
        [this](int aRow) { return aRow == 0 ? vx::VatLine1Form(eLookupGroup->text().trimmed()) : QString(); });
    veFormulas->setItemDelegate(formulaDelegate_);
    connect(eLookupGroup, &QLineEdit::textChanged, this, [this] {
        static_cast<DeduFormulaDelegate*>(formulaDelegate_)->refreshForm();
        showVatLineForm();
    });
    // Every row needs an item, since FormulaRows and SetFormulaRows use item(i, 0) without a null
    // test. The items are set before itemChanged is connected, so that making them does not count
    // as a change.
    for (int i = 0; i < vx::DeduLineCount; ++i) {
        auto* item = new QTableWidgetItem;
        if (i == vx::DeduLineCount - 1)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);  // shares its slot with the debit account
        veFormulas->setItem(i, 0, item);
    }
    grid->addWidget(veFormulas, row++, 0, 1, 3);
    grid->setRowStretch(row - 1, 1);

    // Handles text that has reached an item. Anything past 80 characters is cut, with signals
    // blocked so that the cut does not enter this handler again. Text equal to the row as read
    // does not mark the card here.
    connect(veFormulas, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (showing_ || ldMode == ldLOOKUP)
            return;
        if (item->text().left(vx::DeduLineMax) != item->text()) {
            const QSignalBlocker block(veFormulas);
            item->setText(item->text().left(vx::DeduLineMax));
        }
        if (item->text() != stored_.value(item->row()))
            markChanged();
    });
    // idClicked comes from the user's clicks and not from a button checked by code, so filling the
    // card does not mark it through these two groups.
    connect(rgMode, &QButtonGroup::idClicked, this, [this] { markChanged(); });
    connect(rzrgTaxType, &QButtonGroup::idClicked, this, [this] { markChanged(); });
    // The line buttons depend on where the focus is, which can move between widgets this form does
    // not watch one by one; hence the application-wide signal, which the destructor cuts.
    connect(qApp, &QApplication::focusChanged, this, [this] { lineButtons(); });
}

// The list on the key of the edit pressed, its column first.
void TDeduForm::sbDeduClick(TLookupEdit* aEdit)
{
    // The values index kCaptions, kParts and the cells array below, so all four must keep the same
    // order. A new column also has to be added to each of the three order lists.
    enum Column { Code, Group, Name, Account, Formula };
    const bool byGroup = aEdit == eLookupGroup, byName = aEdit == eLookupName;
    sKeyNo = byGroup ? keys::WDED::GroupCode : byName ? keys::WDED::Name : keys::WDED::Code;
    // The searched column goes first because the list takes its caption from order[0]; the others
    // follow as sub-items in their usual order.
    const std::vector<Column> order = byGroup  ? std::vector<Column>{Group, Code, Name, Account, Formula}
                                      : byName ? std::vector<Column>{Name, Code, Group, Account, Formula}
                                               : std::vector<Column>{Code, Group, Name, Account, Formula};
    static const char* const kCaptions[] = {"Kodas", "Grupė", "Pavadinimas", "Sąskaita", "Formulė"};
    static const int kParts[] = {90, 96, 200, 80, 200};
    vx::RecordSearchColumns c;
    const int width = gbFields->contentsRect().width();
    for (Column k : order) {
        c.Captions << QString::fromUtf8(kCaptions[k]);
        // Multiplied before dividing, as this is whole number arithmetic: a box 500 wide gives the
        // code column 500 * 90 / 454 = 99. The parts add up to 666, so the columns together are
        // wider than the box.
        c.Widths << width * kParts[k] / 454;
    }
    // order is captured by value because the search keeps this function and calls it for its rows,
    // while the local vector ends with this method.
    c.Row = [order](const void* aRecord, TLookupItem& aItem) {
        const auto& d = *static_cast<const deduction_record_type*>(aRecord);
        const QString cells[] = {d.Code.text().trimmed(), d.GroupCode.text().trimmed(), d.Name.text().trimmed(),
                                 d.Account.text().trimmed(), d.Formulas[0].text()};
        aItem.Caption = cells[order[0]];
        for (std::size_t i = 1; i < order.size(); ++i)
            aItem.SubItems << cells[order[i]];
    };
    search_.Start(gbFields, "LookupDedu", sKeyNo, aEdit->text(), c);
}

void TDeduForm::LookupDeduDblClick() { search_.DblClick(); }

void TDeduForm::LookupDeduCancelClick() { search_.End(); }

// Takes the answer to sbAccountClick: Active is the edit that asked, LParam the position of the
// picked ACCT record. An account unsuitable for that side leaves the edit's text as it was. A pick
// message ends here with true whether or not it was used, so the base form does not see it.
bool TDeduForm::event(QEvent* e)
{
    if (int(e->type()) == WM_DBPICKED) {
        const auto& m = static_cast<const TWindowMessage&>(*e);
        TLookupEdit* edit = Active;
        if (edit && m.WParam == dbACCT && m.LParam != 0 && Btr(dbACCT)) {
            edit->RightButton()->setEnabled(false);
            TVexaBtrieve& acct = *Btr(dbACCT);
            if (acct.GetDirect(int32_t(m.LParam))) {
                const auto& a = *static_cast<const account_record_type*>(acct.Data());
                const auto side = edit == elLookupCrAcct ? vx::DeduAccountEdit::Credit : vx::DeduAccountEdit::Debit;
                if (vx::deduAccountSuits(side, a)) {
                    edit->setText(a.Code.text());
                    edit->setModified(true);
                }
            }
            edit->RightButton()->setEnabled(true);
            AcctChange(edit);
        }
        return true;
    }
    return TLookupForm::event(e);
}

// The files come first, since everything after uses them. codes_ keeps references to scanWded_ and
// to the ACCT file; it is declared after scanWded_ in the class and so is destroyed before it.
void TDeduForm::CreateForm()
{
    OpenBtrs({dbACCT, dbWDED});
    ldBtr = Btr(dbWDED);
    ldBtr->SetKeyNumber(keys::WDED::Code);
    scanWded_ = std::make_unique<TVexaBtrieve>(dbWDED);
    scanWded_->Open();
    codes_ = std::make_unique<vx::TDeduCodes>(*scanWded_, *Btr(dbACCT));
    elLookupCrAcct->fBtr = Btr(dbACCT);
    elLookupDbAcct->fBtr = Btr(dbACCT);
    Clear();
    SetMode(ldLOOKUP);
    // When there is no first record to go to, SetData still runs, so that the card and its buttons
    // reflect the buffer as it stands.
    if (!FirstItem())
        SetData();
    SetMode(ldLOOKUP);
    vx::checkRadio(rgMode, ldBtr->ldPosition == ldpEMPTY ? 0 : rgMode->checkedId());
    eLookupCode->setFocus();
    SetStretched(strHORIZONTAL | strVERTICAL);
    TLookupForm::CreateForm();
}

// An empty list gives sixteen empty rows, and stored_ is read back from the grid so that it has
// all sixteen too. The empty oldCode marks the card as holding no stored code.
void TDeduForm::Clear()
{
    TLookupForm::Clear();
    SetFormulaRows(QStringList());
    stored_ = FormulaRows();
    oldCode.clear();
    vx::checkRadio(rgMode, -1);
    vx::checkRadio(rzrgTaxType, -1);
}

QStringList TDeduForm::FormulaRows() const
{
    QStringList rows;
    for (int i = 0; i < vx::DeduLineCount; ++i)
        rows << veFormulas->item(i, 0)->text();
    return rows;
}

// Missing rows are written as empty text. Only the grid widget's own signals are blocked, so the
// change handler does not run; the model behind it still reports the change and the cells repaint.
// Callers that change rows for the user must call markChanged themselves.
void TDeduForm::SetFormulaRows(const QStringList& aRows)
{
    const QSignalBlocker block(veFormulas);
    for (int i = 0; i < vx::DeduLineCount; ++i)
        veFormulas->item(i, 0)->setText(aRows.value(i));
}

int TDeduForm::CurrentRow() const { return std::max(0, veFormulas->currentRow()) + 1; }

vx::DeduCardValues TDeduForm::Values() const
{
    vx::DeduCardValues v;
    v.Code = eLookupCode->text();
    v.Group = eLookupGroup->text();
    v.Name = eLookupName->text();
    v.CrAccount = elLookupCrAcct->text();
    v.DbAccount = elLookupDbAcct->text();
    v.ModeIndex = rgMode->checkedId();
    v.TaxTypeIndex = rzrgTaxType->checkedId();
    v.Formulas = FormulaRows();
    return v;
}

void TDeduForm::showVatLineForm()
{
    // The form line A1 of a VAT code must have, in sight above the grid, not only in the
    // refusal of a save.
    const QString form = vx::VatLine1Form(eLookupGroup->text().trimmed());
    // For a form of "A0*21%" the heading reads "Formulė (A1: A0*21%)". An empty form puts back the
    // plain heading and empties both hints, so nothing stays behind from the previous group.
    const QString said = form.isEmpty() ? QString() : QStringLiteral("A1 eilutėje įrašykite formulę %1.").arg(form);
    if (QTableWidgetItem* line1 = veFormulas->item(0, 0))
        line1->setToolTip(said);
    if (QTableWidgetItem* heading = veFormulas->horizontalHeaderItem(0)) {
        heading->setText(form.isEmpty() ? QStringLiteral("Formulė") : QStringLiteral("Formulė (A1: %1)").arg(form));
        heading->setToolTip(said);
    }
}

// Does nothing before CreateForm has set ldBtr. showing_ covers the whole fill, because each
// setText below may fire a change handler.
void TDeduForm::SetData()
{
    if (!ldBtr)
        return;
    const auto& rec = *Cur<deduction_record_type>(dbWDED);
    const vx::DeduCardValues v = vx::TDeduCodes::values(rec);
    showing_ = true;
    // The raw bytes of the code, not the trimmed text shown: the duplicate check uses them to tell
    // this record from another with the same code.
    oldCode = rec.Code.raw();
    eLookupCode->setText(v.Code);
    eLookupGroup->setText(v.Group);
    eLookupName->setText(v.Name);
    elLookupCrAcct->setText(v.CrAccount);
    vx::checkRadio(rgMode, v.ModeIndex);
    vx::checkRadio(rzrgTaxType, v.TaxTypeIndex);
    SetFormulaRows(v.Formulas);
    stored_ = v.Formulas;
    elLookupDbAcct->setText(v.DbAccount);
    // Called directly as well, since setText fires no signal when the text is unchanged, and the
    // account's name still has to be looked up.
    AcctChange(elLookupCrAcct);
    AcctChange(elLookupDbAcct);
    showing_ = false;
    vx::enableRecordCommands(*this, !rec.Code.isEmpty());
}

// Works on a copy of the buffer, so a refused card leaves the record untouched. The copy starts
// from the stored bytes, and the check fills the card's values into it.
void TDeduForm::GetData()
{
    ldError = 0;
    deduction_record_type rec{};
    std::memcpy(&rec, ldBtr->Data(), sizeof rec);
    // Save is a button that takes no focus: a cell still being typed in gives its text here.
    static_cast<DeduFormulaDelegate*>(formulaDelegate_)->commitOpen();
    const vx::DeduCardValues v = Values();
    const auto focusField = [this](vx::DeduField f) {
        switch (f) {
        case vx::DeduField::Code: eLookupCode->setFocus(); break;
        case vx::DeduField::Group: eLookupGroup->setFocus(); break;
        case vx::DeduField::Name: eLookupName->setFocus(); break;
        case vx::DeduField::CrAccount: elLookupCrAcct->setFocus(); break;
        case vx::DeduField::DbAccount: elLookupDbAcct->setFocus(); break;
        case vx::DeduField::Formulas: veFormulas->setFocus(); break;
        default: break;
        }
    };
    // The check walks the cursor over every row, so that a refusal shows its row; a check
    // that passes puts it back where the user was.
    const int userRow = veFormulas->currentRow();
    const int userColumn = veFormulas->currentColumn();
    try {
        // The check throws on the first failure. By then focusField has focused the field reached
        // and the row callback, turning 1-based rows into grid rows, has left the cursor on the
        // formula tried. ldError keeps the code for the callers, and the exception goes on to
        // them.
        codes_->read(v, oldCode, vx::deductionVariables(DefaultWages), rec, focusField,
                     [this](int row) { veFormulas->setCurrentCell(row - 1, 0); });
    } catch (const EVexadorException& e) {
        ldError = e.ErrorCode();
        throw;
    }
    veFormulas->setCurrentCell(userRow, userColumn);
    {
        // Signals are blocked so that this tidying does not look like an edit. The A1 hint needs
        // no refresh, as it is worked out from the trimmed group anyway.
        const QSignalBlocker block(eLookupGroup);
        eLookupGroup->setText(rec.GroupCode.text());  // shown trimmed
    }
    std::memcpy(ldBtr->Data(), &rec, sizeof rec);
}

// Back in browsing after the save, the card is filled again, which renews oldCode and stored_. In
// any other mode the user's entries stay as they are.
void TDeduForm::EditSave()
{
    vx::saveMovingCode(*this);
    if (ldMode == ldLOOKUP)
        SetData();
}

// The base may leave the mode as it was, and then nothing here may touch the card. A new code
// starts on the first mode and in the code field; EditStart goes to the group instead.
void TDeduForm::AddStart()
{
    TLookupForm::AddStart();
    if (ldMode != ldADD)
        return;
    vx::checkRadio(rgMode, 0);
    veFormulas->setCurrentCell(0, 0);
    eLookupCode->setFocus();
}

void TDeduForm::EditStart()
{
    TLookupForm::EditStart();
    if (ldMode != ldEDIT)
        return;
    veFormulas->setCurrentCell(0, 0);
    eLookupGroup->setFocus();
}

// The base goes first because lineButtons, at the end, reads ldMode. The delete button has two
// jobs, so its hint changes with the mode: the record while browsing, a formula line otherwise.
void TDeduForm::SetMode(ld_mode_type aMode)
{
    TLookupForm::SetMode(aMode);
    const bool browsing = aMode == ldLOOKUP;
    veFormulas->setEnabled(!browsing);
    veFormulas->setEditTriggers(browsing ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    for (QAbstractButton* b : rgMode->buttons())
        b->setEnabled(!browsing);
    for (QAbstractButton* b : rzrgTaxType->buttons())
        b->setEnabled(!browsing);
    if (QToolButton* del = Button(bbiDELETE))
        del->setToolTip(browsing ? QStringLiteral("Ištrinti") : QStringLiteral("Ištrinti eilutę"));
    if (!browsing)
        veFormulas->setCurrentCell(0, 0);
    lineButtons();
}

// While browsing only the insert button is switched off; delete is left alone because it then
// removes the record. Otherwise both need the focus in the grid, where an open cell editor counts
// as a descendant.
void TDeduForm::lineButtons()
{
    if (ldMode == ldLOOKUP) {
        if (QToolButton* up = Button(bbiUP))
            up->setEnabled(false);
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    const bool inGrid = focus && (focus == veFormulas || veFormulas->isAncestorOf(focus));
    for (TsbName b : {bbiUP, bbiDELETE})
        if (QToolButton* button = Button(b))
            button->setEnabled(inGrid);
}

void TDeduForm::DefaultCopyData()
{
    vx::prefillCopy(*this);
    oldCode.clear();  // the copy needs a code of its own
}

void TDeduForm::Delete()
{
    if (ldMode != ldLOOKUP) {
        LineDelete();
        return;
    }
    TLookupForm::Delete();
}

void TDeduForm::markChanged()
{
    if (!showing_)
        vx::markCardChanged(*this);
}

void TDeduForm::LineUp()
{
    if (ldMode == ldLOOKUP)
        return;
    QStringList rows = FormulaRows();
    vx::insertFormulaLine(rows, CurrentRow());
    rows[vx::DeduLineCount - 1] = rows[vx::DeduLineCount - 1].left(vx::DeduLastLineMax);
    SetFormulaRows(rows);
    markChanged();
}

void TDeduForm::LineDelete()
{
    if (ldMode == ldLOOKUP)
        return;
    QStringList rows = FormulaRows();
    vx::deleteFormulaLine(rows, CurrentRow());
    SetFormulaRows(rows);
    markChanged();
}

// Active must be set before the chart is asked, because the answer arrives as a WM_DBPICKED
// message that does not name the edit.
void TDeduForm::sbAccountClick(TLookupEdit* aEdit)
{
    Active = aEdit;
    vx::AskChartForAccount(parentWidget(), aEdit->text());
}

// Shows the account's name, or nothing for an unknown code. setText clears a line edit's modified
// flag, so it is set again here when the change was not a fill.
void TDeduForm::AcctChange(TLookupEdit* aEdit)
{
    if (!codes_)
        return;
    QLineEdit* name = aEdit == elLookupCrAcct ? sCrAccount : sDbAccount;
    name->setText(codes_->accountName(aEdit->text()));
    if (!showing_ && ldMode != ldLOOKUP) {
        aEdit->setModified(true);
        markChanged();
    }
}
