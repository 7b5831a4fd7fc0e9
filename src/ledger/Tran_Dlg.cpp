/*
 * Shows one standard transaction template as a card with a grid of twelve lines, and lets the user
 * browse, search, edit and copy templates. SetData fills the controls from the record buffer
 * through TStdTrans::values; GetData gathers them with Values and sends them through
 * TStdTrans::read back to the buffer. Accounts and debit or credit letters are edited in two
 * pop-up editors laid over the grid, and editRow_ and editColumn_ tell which cell is being served.
 * An open editor must be written back before Values reads the grid. The files are opened in
 * CreateForm, not in the constructor.
 */
#include "ledger/Tran_Dlg.h"

#include "data/Acct_Dat.h"
#include "data/Tran_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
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
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <cstring>

namespace {

const bool stdTransFormRegistered = registerDialogClass<TStdTransForm>(QStringLiteral("TStdTransForm"));

}  // namespace

TStdTransForm::TStdTransForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("StdTransForm"),
                  {bbiFIRST, bbiPREV, bbiADD, bbiCOPY, bbiEDIT, bbiSAVE, bbiDELETE, bbiNEXT, bbiLAST, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Standartinė operacija"));
    buildControls();
    ControlsBuilt();
    if (QToolButton* copy = Button(bbiCOPY))
        copy->setToolTip(QStringLiteral("Kopijuoti"));
    Clear();
    // Posted, not sent, so it is handled from the event queue and not inside this constructor; Qt
    // deletes the event.
    QCoreApplication::postEvent(this, new TWindowMessage(WM_AFTERCREATE, 0, 0));
}

TStdTransForm::~TStdTransForm() = default;

void TStdTransForm::buildControls()
{
    resize(460, 460);
    gbFields = vx::addFieldsBox(this, 48);
    auto* grid = new QGridLayout(gbFields);
    grid->setContentsMargins(6, 6, 6, 0);
    grid->addWidget(new QLabel(QStringLiteral("Kodas"), this), 0, 0);
    elCode = new TLookupEdit(this);
    elCode->setMaxLength(10);
    vx::setControlTag(elCode, vx::tagSearch);
    grid->addWidget(elCode, 0, 1);
    vx::upperCaseAsTyped(elCode);
    grid->addWidget(new QLabel(QStringLiteral("Pavadinimas"), this), 1, 0);
    elName = new TLookupEdit(this);
    elName->setMaxLength(53);
    vx::setControlTag(elName, vx::tagSearch);
    grid->addWidget(elName, 1, 1, 1, 2);
    for (TLookupEdit* e : {elCode, elName}) {
        e->searchOnRight();
        connect(e->RightButton(), &QAction::triggered, this, [this, e] { sbTransClick(e); });
    }
    grid->addWidget(new QLabel(QStringLiteral("A0"), this), 2, 0);
    aeA0 = new QLineEdit(this);
    aeA0->setAlignment(Qt::AlignRight);
    aeA0->setMaxLength(12);
    grid->addWidget(aeA0, 2, 1);

    sgFormulas = new QTableWidget(vx::TranLineCount, 4, this);
    sgFormulas->setObjectName(QStringLiteral("sgFormulas"));
    sgFormulas->setHorizontalHeaderLabels({QString(), QStringLiteral("Sąskaita"), QStringLiteral("D/K"),
                                           QStringLiteral("Formulė")});
    sgFormulas->verticalHeader()->hide();
    const int widths[] = {26, 91, 20, 260};
    for (int c = 0; c < 4; ++c)
        sgFormulas->setColumnWidth(c, widths[c]);
    // Each cell gets its item here, and the other methods use item() without a null test.
    for (int r = 0; r < vx::TranLineCount; ++r)
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(c == 0 ? QStringLiteral("A%1").arg(r + 1) : QString());
            if (c < 3)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);  // pop-up editors for 1 and 2
            sgFormulas->setItem(r, c, item);
        }
    grid->addWidget(sgFormulas, 3, 0, 1, 3);
    grid->setRowStretch(3, 1);

    // The editors are children of the viewport, so the rectangles of visualItemRect fit them
    // without conversion.
    ButtonedEdit1 = new TLookupEdit(sgFormulas->viewport());
    ButtonedEdit1->setMaxLength(10);
    ButtonedEdit1->searchOnRight();
    ButtonedEdit1->RightButton()->setVisible(true);
    ButtonedEdit1->hide();
    connect(ButtonedEdit1->RightButton(), &QAction::triggered, this, [this] { PickEdit1Click(); });
    connect(ButtonedEdit1, &QLineEdit::editingFinished, this, [this] { PickEdit1Exit(); });
    vx::upperCaseAsTyped(ButtonedEdit1);

    RadioGroup1 = new QGroupBox(sgFormulas->viewport());
    RadioButtons1 = new QButtonGroup(RadioGroup1);
    auto* radios = new QHBoxLayout(RadioGroup1);
    radios->setContentsMargins(2, 0, 2, 0);
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(i == 0 ? QStringLiteral("Debitas") : QStringLiteral("Kreditas"), RadioGroup1);
        RadioButtons1->addButton(r, i);
        radios->addWidget(r);
    }
    RadioGroup1->hide();
    // idClicked comes with a click, not with setChecked, so sgFormulasSelectCell can preset a
    // button without closing the group.
    connect(RadioButtons1, &QButtonGroup::idClicked, this, [this] { RadioGroup1Exit(); });

    connect(sgFormulas, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        // The editor of the cell being left is closed first, because opening a new one overwrites
        // editRow_ and editColumn_, and the old text would then miss its cell.
        PickEdit1Exit();
        RadioGroup1Exit();
        sgFormulasSelectCell(row, column);
    });
    connect(sgFormulas, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() != 3)
            return;
        // A formula of 70 characters is cut to 68. Signals are blocked for the cut, or setText
        // would enter this handler again.
        if (item->text().size() > vx::TranFormulaMax) {
            const QSignalBlocker block(sgFormulas);
            item->setText(item->text().left(vx::TranFormulaMax));
        }
        markChanged();
    });
}

// The list by code or by name, from the edit's text; a row shows its first line.
void TStdTransForm::sbTransClick(TLookupEdit* aEdit)
{
    const bool byName = aEdit == elName;
    sKeyNo = byName ? keys::TRAN::Name : keys::TRAN::Code;
    vx::RecordSearchColumns c;
    c.Captions = byName ? QStringList{QStringLiteral("Pavadinimas"), QStringLiteral("Kodas")}
                        : QStringList{QStringLiteral("Kodas"), QStringLiteral("Pavadinimas")};
    c.Captions << QStringLiteral("Sąskaita") << QStringLiteral("D/K") << QStringLiteral("Formulė");
    c.Widths = byName ? QList<int>{200, 80, 80, 30, 200} : QList<int>{80, 200, 80, 30, 200};
    // byName is captured by value, so the callback can outlive this call. Caption and SubItems
    // must follow the order of Captions.
    c.Row = [byName](const void* aRecord, TLookupItem& aItem) {
        const auto& t = *static_cast<const trans_record_type*>(aRecord);
        const trans_record_type::account_line_type& first = t.Accounts[0];
        const QString code = t.Code.text().trimmed(), name = t.Name.text().trimmed();
        const QString letter = first.DrCr == 'D' || first.DrCr == 'K' ? QString(QLatin1Char(first.DrCr))
                                                                     : QStringLiteral("?");
        aItem.Caption = byName ? name : code;
        aItem.SubItems << (byName ? code : name) << first.Account.text().trimmed() << letter << first.Formula.text();
    };
    search_.Start(gbFields, "LookupTrans", sKeyNo, aEdit->text(), c);
}

void TStdTransForm::LookupTransDblClick() { search_.DblClick(); }

void TStdTransForm::LookupTransCancelClick() { search_.End(); }

bool TStdTransForm::event(QEvent* e)
{
    if (int(e->type()) == WM_DBPICKED) {
        const auto& m = static_cast<const TWindowMessage&>(*e);
        // Active is set when PickEdit1Click asks for an account; without it the pick changes
        // nothing here, though the event still counts as handled.
        if (Active && m.WParam == dbACCT && m.LParam != 0 && Btr(dbACCT)) {
            ButtonedEdit1->setEnabled(false);
            TVexaBtrieve& acct = *Btr(dbACCT);
            if (acct.GetDirect(int32_t(m.LParam))) {
                const QString code = static_cast<const account_record_type*>(acct.Data())->Code.text();
                ButtonedEdit1->setText(code);
                // The editor may have closed when the chart took the focus: the cell takes it.
                if (ButtonedEdit1->isHidden() && pickRow_ >= 0 && ldMode != ldLOOKUP) {
                    sgFormulas->item(pickRow_, 1)->setText(code);
                    markChanged();
                }
            }
            ButtonedEdit1->setEnabled(true);
        }
        return true;
    }
    return TLookupForm::event(e);
}

void TStdTransForm::CreateForm()
{
    OpenBtrs({dbACCT, dbTRAN});
    ldBtr = Btr(dbTRAN);
    ldBtr->SetKeyNumber(keys::TRAN::Code);
    // A second handle on the file: the search for duplicate codes reads through it, so the record
    // being edited in ldBtr's buffer is not overwritten. templates_ keeps a reference to it, so it
    // must live as long.
    scanTran_ = std::make_unique<TVexaBtrieve>(dbTRAN);
    scanTran_->Open();
    templates_ = std::make_unique<vx::TStdTrans>(*scanTran_);
    Clear();
    SetMode(ldLOOKUP);
    if (!FirstItem())
        SetData();
    SetMode(ldLOOKUP);
    elCode->setFocus();
    SetStretched(strHORIZONTAL | strVERTICAL);
    TLookupForm::CreateForm();
}

void TStdTransForm::Clear()
{
    TLookupForm::Clear();
    // Column 0 keeps its labels A1 to A12. Without the blocker, emptying a formula cell would
    // raise itemChanged and mark the card changed.
    const QSignalBlocker block(sgFormulas);
    for (int r = 0; r < vx::TranLineCount; ++r)
        for (int c = 1; c < 4; ++c)
            sgFormulas->item(r, c)->setText(QString());
    oldCode.clear();
}

vx::TranCardValues TStdTransForm::Values() const
{
    vx::TranCardValues v;
    v.Code = elCode->text();
    v.Name = elName->text();
    v.A0 = aeA0->text();
    for (int r = 0; r < vx::TranLineCount; ++r)
        v.Lines[size_t(r)] = {sgFormulas->item(r, 1)->text(), sgFormulas->item(r, 2)->text(),
                              sgFormulas->item(r, 3)->text()};
    return v;
}

void TStdTransForm::SetData()
{
    if (!ldBtr)
        return;
    const auto& rec = *Cur<trans_record_type>(dbTRAN);
    const vx::TranCardValues v = vx::TStdTrans::values(rec);
    // While showing_ is set markChanged does nothing, so filling the controls does not count as an
    // edit.
    showing_ = true;
    oldCode = rec.Code.raw();
    elCode->setText(v.Code);
    elName->setText(v.Name);
    aeA0->setText(v.A0);
    {
        const QSignalBlocker block(sgFormulas);
        for (int r = 0; r < vx::TranLineCount; ++r) {
            sgFormulas->item(r, 1)->setText(v.Lines[size_t(r)].Account);
            sgFormulas->item(r, 2)->setText(v.Lines[size_t(r)].DrCr);
            sgFormulas->item(r, 3)->setText(v.Lines[size_t(r)].Formula);
        }
    }
    showing_ = false;
    vx::enableRecordCommands(*this, !rec.Code.isEmpty());
}

void TStdTransForm::GetData()
{
    ldError = 0;
    trans_record_type rec{};
    // Starting from the buffer keeps what the card does not carry, such as the byte behind a ?
    // letter. The copy goes back only after read succeeds, so a failed check leaves the buffer
    // alone.
    std::memcpy(&rec, ldBtr->Data(), sizeof rec);
    // read names each field before checking it, so after an exception the focus stands on the one
    // at fault.
    const auto focusField = [this](vx::TranField f) {
        switch (f) {
        case vx::TranField::Code: elCode->setFocus(); break;
        case vx::TranField::Name: elName->setFocus(); break;
        case vx::TranField::A0: aeA0->setFocus(); break;
        case vx::TranField::Formulas: sgFormulas->setFocus(); break;
        }
    };
    try {
        // read counts formula rows from 1 and the grid from 0: formula 3 selects grid row 2.
        templates_->read(Values(), oldCode, vx::deductionVariables(DefaultWages), rec, focusField,
                         [this](int row) { sgFormulas->setCurrentCell(row - 1, 3); });
    } catch (const EVexadorException& e) {
        ldError = e.ErrorCode();
        throw;
    }
    std::memcpy(ldBtr->Data(), &rec, sizeof rec);
}

void TStdTransForm::EditSave()
{
    PickEdit1Exit();  // an account chosen in the editor, not yet left, is saved too
    RadioGroup1Exit();
    vx::saveMovingCode(*this);
    if (ldMode == ldLOOKUP)
        SetData();
}

void TStdTransForm::EditCancel()
{
    // Hidden without the Exit methods, so text still in an editor is dropped; a late
    // editingFinished ends at the first test of PickEdit1Exit.
    ButtonedEdit1->hide();
    RadioGroup1->hide();
    editRow_ = editColumn_ = -1;
    TLookupForm::EditCancel();
}

void TStdTransForm::AddStart()
{
    TLookupForm::AddStart();
    if (ldMode == ldADD)
        elCode->setFocus();
}

void TStdTransForm::SetMode(ld_mode_type aMode)
{
    TLookupForm::SetMode(aMode);
    const bool browsing = aMode == ldLOOKUP;
    sgFormulas->setEnabled(!browsing);
    // AllEditTriggers opens the in-place editor for formulas only; the cells of the other columns
    // have lost ItemIsEditable.
    sgFormulas->setEditTriggers(browsing ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    sgFormulas->setSelectionMode(browsing ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
    sgFormulas->clearSelection();
    if (browsing) {
        ButtonedEdit1->hide();
        RadioGroup1->hide();
        editRow_ = editColumn_ = -1;
    }
}

void TStdTransForm::DefaultCopyData()
{
    vx::prefillCopy(*this);
    // With oldCode empty, read searches the file even for the source's own code and raises 1094
    // until another is typed.
    oldCode.clear();  // the copy needs a code of its own
}

void TStdTransForm::place(QWidget* aEditor, int aRow, int aColumn)
{
    const QRect cell = sgFormulas->visualItemRect(sgFormulas->item(aRow, aColumn));
    // The D/K column, 20 pixels wide at first, cannot hold two radio buttons, so their box reaches
    // 150 pixels past the cell.
    aEditor->setGeometry(cell.adjusted(0, 0, aColumn == 2 ? 150 : 0, 0));
    aEditor->show();
    aEditor->raise();
    aEditor->setFocus();
    editRow_ = aRow;
    editColumn_ = aColumn;
    // itemChanged ignores columns 1 and 2, so a change there is marked as soon as the editor
    // opens.
    markChanged();
}

void TStdTransForm::sgFormulasSelectCell(int aRow, int aColumn)
{
    // Row -1 means no current cell, and column 0 holds only labels. Column 3 gets no pop-up: the
    // grid edits it in place.
    if (ldMode == ldLOOKUP || aRow < 0 || aColumn <= 0)
        return;
    if (aColumn == 1) {
        ButtonedEdit1->setText(sgFormulas->item(aRow, 1)->text());
        place(ButtonedEdit1, aRow, 1);
    } else if (aColumn == 2) {
        const QString letter = sgFormulas->item(aRow, 2)->text();
        if (letter == QLatin1String("D"))
            RadioButtons1->button(0)->setChecked(true);
        else if (letter == QLatin1String("K"))
            RadioButtons1->button(1)->setChecked(true);
        place(RadioGroup1, aRow, 2);
    }
}

void TStdTransForm::PickEdit1Exit()
{
    // Both Exit methods run on every cell change; this test lets only the one whose editor is open
    // write.
    if (ButtonedEdit1->isHidden() || editColumn_ != 1)
        return;
    // Hidden before the cell is written: hiding takes the focus away, and an editingFinished
    // caused by that ends at the test above.
    ButtonedEdit1->hide();
    sgFormulas->item(editRow_, 1)->setText(ButtonedEdit1->text());
    editColumn_ = -1;
}

void TStdTransForm::RadioGroup1Exit()
{
    if (RadioGroup1->isHidden() || editColumn_ != 2)
        return;
    RadioGroup1->hide();
    sgFormulas->item(editRow_, 2)->setText(RadioButtons1->checkedId() == 1 ? QStringLiteral("K")
                                                                           : QStringLiteral("D"));
    editColumn_ = -1;
}

void TStdTransForm::PickEdit1Click()
{
    Active = true;
    // Noted now because the answer comes later as WM_DBPICKED, when editRow_ may already be reset
    // to -1.
    pickRow_ = editRow_;
    vx::AskChartForAccount(parentWidget(), ButtonedEdit1->text());
}

void TStdTransForm::markChanged()
{
    if (!showing_)
        vx::markCardChanged(*this);
}
