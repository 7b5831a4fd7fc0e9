/*
 * Shows one general ledger entry as a header, a grid of lines and totals, and lets the user
 * browse, add, copy, edit and delete entries. The vx::GlEntry object in entry_ holds the entry and
 * does the loading, checking and saving; the form moves data between it and the controls. SetData
 * and SetDataLines fill the controls from entry_, and GetData hands the typed text back.
 * Keystrokes in the grid run from the cell editor through sgTransSetEditText to the balance
 * proposal, the totals and the row colours. ldMode decides which actions are open, and filling_
 * marks writes made by the form itself.
 */
#include "ledger/TGL_Dlg.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/Msg_Dat.h"
#include "data/MyErrors.h"
#include "data/SystemClock.h"
#include "data/Vexa_DB.h"
#include "ledger/GlEntryRow.h"
#include "ledger/Accounts.h"
#include "ledger/GlGrid.h"
#include "ledger/LedgerCodePick.h"
#include "ledger/MsgDlg.h"
#include "shell/Calc.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/DialogTransaction.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The grid has this fixed number of rows from the start. An entry can hold more lines than that;
// controlsInput adds the surplus from the entry's own list.
constexpr int kRows = kGlMaxLines;
const QColor kSelectedRow{0xCF, 0xED, 0xFF};    // $FFEDCF
const QColor kNotDetailBrush{0xFA, 0xE0, 0xE0};  // $E0E0FA
const QColor kPink{0xFF, 0xC0, 0xCB};
// Short enough for the status line beside the panel.
const QString kNewJournalHint = QStringLiteral("Naujas kodas – naujas žurnalas");

QColor buttonFace() { return QApplication::palette().color(QPalette::Button); }

// The grid's editor: every keystroke goes through the form's typing rules.
class GlCellDelegate : public QStyledItemDelegate {
public:
    explicit GlCellDelegate(TGLForm* form) : QStyledItemDelegate(form), form_(form) {}

    // Builds the editor for one cell and ties it to that cell's row and column. Each edit is
    // passed on while typing, so totals and colours follow before the editor is closed.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        const int col = index.column();
        const int row = index.row();
        if (col == TGLForm::colDebit || col == TGLForm::colCredit)
            editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        TGLForm* form = form_;
        // textEdited comes only from the user's own typing, so the setText below does not call
        // this lambda again. With the form as context object, the connection also ends when the
        // form is destroyed.
        QObject::connect(editor, &QLineEdit::textEdited, form, [form, editor, col, row](const QString& text) {
            QString value = text;
            if (col == TGLForm::colDebit || col == TGLForm::colCredit) {
                // The filter gets the caret along with the text and returns both corrected. The
                // editor is rewritten only when something was changed, because setText would
                // otherwise throw the caret to the end on every key.
                const vx::AmountText f = vx::filterAmountText(text, editor->cursorPosition());
                if (f.Text != text) {
                    editor->setText(f.Text);
                    editor->setCursorPosition(f.Caret);
                }
                value = f.Text;
            }
            form->sgTransSetEditText(col, row, value);
        });
        return editor;
    }

private:
    TGLForm* form_;
};

// An empty or invalid picker gives 0. dtDateChange takes 0 as no date to judge and leaves the Save
// button as it is.
int32_t pickerDate(const TMyDateTimePicker* picker)
{
    return picker->Date().isValid() ? DateTime2IntDate(picker->Date()) : 0;
}

// Wide enough for a code of the edit's whole length in its widest letter, beside its buttons.
int wholeCodeWidth(const QLineEdit* aEdit)
{
    // The accented capitals are part of the sample, so a code made of them fits as well. The scan
    // measures each letter in the edit's current font, which is why the width has to be worked out
    // again after a font change.
    static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZĄČĘĖĮŠŲŪŽ0123456789");
    const QFontMetrics metrics = aEdit->fontMetrics();
    QChar widest = kLetters.front();
    for (const QChar letter : kLetters)
        if (metrics.horizontalAdvance(letter) > metrics.horizontalAdvance(widest))
            widest = letter;
    // Frame, margins and buttons: what the edit's smallest size keeps beside the font's widest glyph.
    const int around = aEdit->minimumSizeHint().width() - metrics.maxWidth();
    // The edit's own two pixels either side of its text, and the caret after it.
    constexpr int kTextRoom = 2 + 2 + 1;
    // The edit's maximum length must be set to a real limit before this is called. With a limit of
    // 10, as for the journal and Požymis fields, the text part is the advance of ten copies of the
    // widest letter.
    return around + metrics.horizontalAdvance(QString(aEdit->maxLength(), widest)) + kTextRoom;
}

// The journal code always fills ten places, so the date starts at the same place in every key. A
// code of four letters gets six spaces after it, and a code longer than ten is cut.
QString journalKey(const QString& journal, int32_t date)
{
    return journal.leftJustified(10, QLatin1Char(' '), true) + IntDate2Str(date);
}

}  // namespace

// The order of steps matters here. The licence is checked before controls are built or files
// opened, the lookup edits get their files after OpenBtrs, and entry_ exists before SetMode, Clear
// and SetData, which work through it.
TGLForm::TGLForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("TGLForm"),
                  {bbiFIRST, bbiPREV, bbiADD, bbiCOPY, bbiEDIT, bbiSAVE, bbiDELETE, bbiNEXT, bbiLAST, bbiCANCEL,
                   _bbiEXIT})
{
    setWindowTitle(QStringLiteral("Ūkinių operacijų registravimo žurnalas"));
    lteFlag = vx::GlEntry::EquivalentTotalsShown();
    // A refusal raises 1025: no form is left for the caller.
    CheckDbLicence(dbpwGENERAL_LEDGER);
    buildControls();
    OpenBtrs(vx::glEntryFiles());
    ldBtr = Btr(dbGLTH);
    entry_ = std::make_unique<vx::GlEntry>([this](db_type db) { return Btr(db); });
    // The form's writes keep the rule of one dialog's transaction at a time.
    entry_->RunInTransaction = [this](const std::function<void()>& body) {
        // Commit is reached only when body returns normally. An exception from body leaves this
        // lambda with the transaction object destroyed uncommitted.
        vx::DialogTransaction tx(*this);
        body();
        tx.Commit();
    };
    // All three edits search the entry file itself, even the journal edit, because while browsing
    // its button looks for entries of a journal. The journal file comes into use only in
    // sbDbJournalClick.
    eJournal->fBtr = Btr(dbGLTH);
    eHeaderNo->fBtr = Btr(dbGLTH);
    eProprty->fBtr = Btr(dbGLTH);
    ControlsBuilt();
    resize(760, 540);
    SetMode(ldLOOKUP);
    SetNavButtons();
    Clear();
    SetData();
}

TGLForm::~TGLForm() = default;

// Creates the controls, lays them out and then connects them. No file is open yet at this point,
// so nothing here may read records; the starting texts and states come later from SetMode and
// SetData.
void TGLForm::buildControls()
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(4, 4, 4, 4);

    auto* top = new QHBoxLayout;
    auto label = [box](const QString& text) { return new QLabel(text, box); };
    eHeaderNo = new TLookupEdit(box);
    eHeaderNo->setObjectName(QStringLiteral("eHeaderNo"));
    vx::setControlTag(eHeaderNo, vx::tagFixed);
    eHeaderNo->setMaximumWidth(70);
    eJournal = new TLookupEdit(box);
    eJournal->setObjectName(QStringLiteral("eJournal"));
    eJournal->setMaxLength(10);
    eJournal->setToolTip(QStringLiteral("Žurnalo kodas; įrašius naują kodą, išsaugant sukuriamas naujas žurnalas"));
    lNumber = label(QString());
    lNumber->setObjectName(QStringLiteral("lNumber"));
    lNumber->setMinimumWidth(50);
    dtDate = new TMyDateTimePicker(box);
    dtDate->setObjectName(QStringLiteral("dtDate"));
    eProprty = new TLookupEdit(box);
    eProprty->setObjectName(QStringLiteral("eProprty"));
    eProprty->setMaxLength(10);
    // Their search buttons answer F5 too.
    for (TLookupEdit* e : {eHeaderNo, eJournal, eProprty})
        e->searchOnRight();
    // Sized again whenever their buttons change: the room a button takes counts only while it is shown.
    for (TLookupEdit* e : {eJournal, eProprty})
        e->installEventFilter(this);
    top->addWidget(label(QStringLiteral("#")));
    top->addWidget(eHeaderNo);
    top->addWidget(label(QStringLiteral("Žurnalas")));
    top->addWidget(eJournal);
    top->addWidget(label(QStringLiteral("Nr")));
    top->addWidget(lNumber);
    top->addWidget(label(QStringLiteral("Data")));
    top->addWidget(dtDate);
    top->addWidget(label(QStringLiteral("Požymis")));
    top->addWidget(eProprty);
    lStatus = label(QString());
    lStatus->setObjectName(QStringLiteral("lStatus"));
    top->addWidget(lStatus);
    top->addStretch();
    v->addLayout(top);

    auto* kinds = new QHBoxLayout;
    auto* group = new QButtonGroup(box);
    // The order of these names is a rule: setKindRadio and kindFromRadio use position 0 for
    // general, 1 for system and 2 for adjustment journals.
    const QString kindNames[3] = {QStringLiteral("Bendrasis"), QStringLiteral("Sisteminis"),
                                  QStringLiteral("Koregavimų")};
    for (int i = 0; i < 3; ++i) {
        rgKind[i] = new QRadioButton(kindNames[i], box);
        group->addButton(rgKind[i], i);
        kinds->addWidget(rgKind[i]);
    }
    kinds->addStretch();
    v->addLayout(kinds);

    auto* descr = new QHBoxLayout;
    mDescription = new TxMemo(box);
    mDescription->setObjectName(QStringLiteral("mDescription"));
    mDescription->NLines = 3;
    mDescription->NSymbs = 65;
    mDescription->setMaximumHeight(64);
    sbDescr = new QToolButton(box);
    sbDescr->setObjectName(QStringLiteral("sbDescr"));
    sbDescr->setText(QStringLiteral("…"));
    // The button wakes when the description gets the focus while an entry is being written, and
    // AddStart switches it on as well.
    sbDescr->setEnabled(false);
    descr->addWidget(mDescription);
    descr->addWidget(sbDescr);
    v->addLayout(descr);

    // Every cell gets its item below, once, and keeps it. Later code changes texts and brushes
    // only and never adds or removes rows.
    sgTrans = new QTableWidget(kRows, ColumnCount, box);
    sgTrans->setObjectName(QStringLiteral("sgTrans"));
    // The columns are named: which one takes the debit is not left to guessing.
    sgTrans->setHorizontalHeaderLabels({QStringLiteral("Sąskaita"), QStringLiteral("Pavadinimas"),
                                        QStringLiteral("Debetas"), QStringLiteral("Kreditas")});
    sgTrans->verticalHeader()->hide();
    sgTrans->setSelectionMode(QAbstractItemView::SingleSelection);
    sgTrans->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgTrans->setItemDelegate(new GlCellDelegate(this));
    // The viewport is watched for its resize events, which arrive once the layout has given the
    // grid its real width; the columns are sized from there.
    sgTrans->viewport()->installEventFilter(this);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem;
            const bool amount = c == colDebit || c == colCredit;
            item->setTextAlignment((amount ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            // The name is derived from the account code, so its cell is enabled but neither
            // selectable nor editable. paintCells leaves this column out, and the background set
            // here stays.
            if (c == colName) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(buttonFace());
            }
            sgTrans->setItem(r, c, item);
        }
    }
    // Whatever writes a cell (the form, the editor's commit) widens the rows to walk.
    connect(sgTrans->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex& aBottomRight, const QList<int>& aRoles) {
                // An empty role list means that anything may have changed. Colour changes from
                // paintCells carry only their own roles and must not count, or painted rows would
                // pass for rows with text. The items were placed before this connection, so they
                // do not count either.
                if (aRoles.isEmpty() || aRoles.contains(Qt::DisplayRole) || aRoles.contains(Qt::EditRole))
                    textRows_ = std::max(textRows_, aBottomRight.row() + 1);
            });
    connect(sgTrans, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int prevRow, int prevCol) {
                // A negative row means that the grid has no current cell any more, and there is
                // nothing to select.
                if (filling_ || row < 0)
                    return;
                // Tab and Shift+Tab step over the name column.
                if (col == colName && row == prevRow && (prevCol == colAccount || prevCol == colDebit))
                    col = prevCol == colAccount ? colDebit : colAccount;
                // Moving the current cell from inside its own signal would call this handler
                // again, so the grid's signals are held back. A cell that sgTransSelectCell
                // refuses sends the cursor back to where it came from.
                const QSignalBlocker block(sgTrans);
                if (sgTransSelectCell(col, row))
                    sgTrans->setCurrentCell(row, col);
                else
                    sgTrans->setCurrentCell(prevRow, prevCol);
                paintCells();
            });
    sgTrans->installEventFilter(this);
    v->addWidget(sgTrans, 1);

    auto* totals = new QGridLayout;
    lTotalDebit = label(QString());
    lTotalCredit = label(QString());
    lTotalLTE = label(vx::GlEntry::EquivalentLabel());
    lTotalDebitLTE = label(QString());
    lTotalCreditLTE = label(QString());
    for (QLabel* l : {lTotalDebit, lTotalCredit, lTotalDebitLTE, lTotalCreditLTE}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(90);
    }
    sbAccount = new QToolButton(box);
    sbAccount->setObjectName(QStringLiteral("sbAccount"));
    sbAccount->setText(QStringLiteral("Sąskaita"));
    sbAccount->setEnabled(false);
    sbCalc = new QToolButton(box);
    sbCalc->setObjectName(QStringLiteral("sbCalc"));
    sbCalc->setText(QStringLiteral("Kalkuliatorius"));
    sbCalc->setEnabled(false);
    // The calculator button belongs to writing an entry; SetMode shows it when browsing ends and
    // hides it again afterwards.
    sbCalc->setVisible(false);
    totals->addWidget(sbAccount, 0, 0);
    totals->addWidget(sbCalc, 0, 1);
    totals->setColumnStretch(2, 1);
    totals->addWidget(label(QStringLiteral("Viso:")), 0, 3);
    totals->addWidget(lTotalDebit, 0, 4);
    totals->addWidget(lTotalCredit, 0, 5);
    totals->addWidget(lTotalLTE, 1, 3);
    totals->addWidget(lTotalDebitLTE, 1, 4);
    totals->addWidget(lTotalCreditLTE, 1, 5);
    for (QLabel* l : {lTotalLTE, lTotalDebitLTE, lTotalCreditLTE})
        l->setVisible(lteFlag);
    v->addLayout(totals);

    connect(sbAccount, &QToolButton::clicked, this, [this] { sbAccountClick(); });
    connect(sbCalc, &QToolButton::clicked, this, [this] { sbCalcClick(); });
    connect(sbDescr, &QToolButton::clicked, this, [this] { sbDescrClick(); });
    // textEdited is not sent for setText, so filling the header does not count as typing a
    // journal. Code that sets the journal on the user's behalf has to call eJournalChange itself,
    // as sbDbJournalClick does.
    connect(eJournal, &QLineEdit::textEdited, this, [this] { eJournalChange(); });
    // One button has two meanings. While browsing it lists entries by journal and date, and while
    // writing it lists the journals to choose from.
    connect(eJournal->RightButton(), &QAction::triggered, this, [this] {
        if (ldMode == ldLOOKUP)
            LookupStart(keys::GLTH::JournalTransDate, journalKey(eJournal->text(), pickerDate(dtDate)));
        else
            sbDbJournalClick();
    });
    connect(eHeaderNo->RightButton(), &QAction::triggered, this, [this] { LookupStart(keys::GLTH::HeaderNo, eHeaderNo->text()); });
    connect(eProprty->RightButton(), &QAction::triggered, this, [this] { LookupStart(keys::GLTH::ProprtyTransDate, eProprty->text().left(10)); });
    // Unlike textEdited, textChanged also fires for setPlainText, so filling_ must be tested here
    // or showing an entry would mark it as changed.
    connect(mDescription, &QPlainTextEdit::textChanged, this, [this] {
        if (!filling_ && ldMode != ldLOOKUP) {
            ChangesPending = true;
            if (sBtns[bbiSAVE])
                sBtns[bbiSAVE]->setEnabled(true);
        }
    });
    mDescription->installEventFilter(this);
    dtDate->OnChange = [this](QObject*) { dtDateChange(); };
    // clicked comes from the user alone and not from setChecked, so setKindRadio can move the mark
    // without making the entry look changed.
    for (QRadioButton* r : rgKind)
        connect(r, &QRadioButton::clicked, this, [this] {
            if (ldMode != ldLOOKUP) {
                ChangesPending = true;
                if (sBtns[bbiSAVE])
                    sBtns[bbiSAVE]->setEnabled(true);
            }
        });
}

QString TGLForm::Cell(int aCol, int aRow) const
{
    const QTableWidgetItem* item = sgTrans->item(aRow, aCol);
    return item ? item->text() : QString();
}

void TGLForm::SetCell(int aCol, int aRow, const QString& aText)
{
    // Writing only a different text keeps the model quiet for equal cells. That matters to
    // textRows_: blanking a cell that is already empty near the bottom of the grid would otherwise
    // raise the count of rows to walk.
    if (QTableWidgetItem* item = sgTrans->item(aRow, aCol); item && item->text() != aText)
        item->setText(aText);
}

void TGLForm::Size()
{
    TLookupForm::Size();
    // The buttons at the right edge: the note of a new journal needs three lines of the room
    // left of them when they stand in the middle.
    if (NavPanel) {
        NavPanel->move(std::max(0, width() - NavPanel->width() - 2), NavPanel->y());
        if (!Note().isEmpty())
            ShowNote(Note());
    }
    sizeColumns();
}

// The grid's own width decides: when the form resizes, its layout has not yet given the
// grid (nor a grid not yet shown) its new width.
void TGLForm::sizeColumns()
{
    if (!sgTrans)
        return;
    // The parts add up to 474 of 499, so a strip stays free at the right. A viewport of 998 gives
    // columns of 128, 564, 128 and 128, which is 948 and leaves 50.
    const int w = sgTrans->viewport()->width();
    const int parts[ColumnCount] = {64, 282, 64, 64};
    for (int c = 0; c < ColumnCount; ++c)
        sgTrans->setColumnWidth(c, w * parts[c] / 499);
}

void TGLForm::Clear()
{
    TLookupForm::Clear();
    if (!entry_)
        return;
    entry_->Clear();
    const QSignalBlocker block(sgTrans);
    filling_ = true;
    // Only rows that may hold text are walked. Blocking the grid does not block its model, so
    // textRows_ is still being kept up during this loop and can be set to 0 only after it.
    for (int r = 0; r < textRows_; ++r)
        for (int c = 0; c < ColumnCount; ++c)
            SetCell(c, r, QString());
    filling_ = false;
    textRows_ = 0;
    // A value of -1 means that no row holds an amount proposed by the form.
    proposedRow_ = -1;
    lNumber->clear();
    lStatus->clear();
    showTotals();
}

// Marks the radio for a journal kind; a kind that is neither system nor adjustment falls to the
// general one. aEnabled opens the choice, which makes sense only while the journal does not exist
// yet.
void TGLForm::setKindRadio(char aKind, bool aEnabled)
{
    const int index = aKind == jkSYSTEM ? 1 : aKind == jkADJUSTMENT ? 2 : 0;
    rgKind[index]->setChecked(true);
    for (QRadioButton* r : rgKind)
        r->setEnabled(aEnabled);
    if (aEnabled)
        rgKind[1]->setEnabled(false);  // a journal made here is never a system one
}

char TGLForm::kindFromRadio() const
{
    if (rgKind[1]->isChecked())
        return jkSYSTEM;
    if (rgKind[2]->isChecked())
        return jkADJUSTMENT;
    return jkGENERAL;
}

// Copies the entry's header into the controls. With aCheckYear an entry being added with a date
// outside the open years is refused with error 1017; without it the number is simply left blank,
// so that the user can still pick another date.
void TGLForm::showHeader(bool aCheckYear)
{
    filling_ = true;
    const gl_trans_header_record_type& h = CurGlTh();
    lStatus->setText(entry_->StatusText());
    eJournal->setText(h.Journal.text());
    eJournal->setModified(false);
    const auto journal = entry_->FindJournal(h.Journal.raw());
    setKindRadio(journal ? journal->_type : jkGENERAL, false);
    QString number;
    if (ldMode == ldADD) {
        if (PeriodYearIndex(h.TransDate) == NoPeriodYear) {
            if (aCheckYear) {
                // The flag is dropped before raising because the exception skips the reset at the
                // end. Left set, it would silence the date, description and cell handlers.
                filling_ = false;
                ldError = 1017;
                vx::raiseOutsideOpenYears(h.TransDate);
            }
        } else if (journal) {
            // The number shown belongs to the journal and the year of the date, so it needs both a
            // known journal and an open year. Otherwise the label stays empty.
            number = QString::number(entry_->ShownNumber());
        }
        // A next number of 0 means that there is none to show, and the field is left empty.
        const int32_t next = entry_->NextHeaderNo();
        eHeaderNo->setText(next ? QString::number(next) : QString());
    } else {
        number = h.TransNo ? QString::number(h.TransNo) : QString();
        eHeaderNo->setText(h.HeaderNo ? QString::number(h.HeaderNo) : QString());
    }
    lNumber->setText(number);
    // An entry without a date shows today's date instead of an empty picker.
    dtDate->SetDate(IntDate2DateTime(h.TransDate ? h.TransDate : TodayIntDate()));
    eProprty->setText(h.Proprty.text());
    QStringList lines;
    for (const auto& line : h.Description)
        lines << line.text();
    // Only blank lines at the end are dropped. Stored lines "Nuoma", "" and "" show as one line,
    // while a blank line between two filled ones stays.
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    mDescription->setPlainText(lines.join(QLatin1Char('\n')));
    filling_ = false;
    // Called by hand once filling_ is off, since the change reported by SetDate was ignored. It
    // gives the picker the colour that fits the date now shown.
    dtDateChange();
}

// Rereads the entry and shows it whole. entry_ keeps its own copies of mode and record position,
// so both must be set before Load; in add mode the position is 0, as no stored record stands
// behind the entry.
void TGLForm::SetData()
{
    TLookupForm::SetData();
    if (!entry_)
        return;
    entry_->Mode = ldMode;
    entry_->DataRef = ldMode == ldADD ? 0 : ldDataRef;
    entry_->Load();
    showHeader(true);
    SetDataLines();
    // A stored entry shown: the journal the note spoke of is made, or the entry was left.
    if (ldMode == ldLOOKUP && !journalNote_.isEmpty()) {
        if (Note() == journalNote_)
            ShowNote(QString());
        journalNote_.clear();
    }
    // Copying needs a stored entry on the screen, and a header number of 0 means that there is
    // none.
    if (sBtns[bbiCOPY])
        sBtns[bbiCOPY]->setEnabled(ldMode == ldLOOKUP && CurGlTh().HeaderNo != 0);
    sgTrans->scrollToTop();
}

// Rewrites the grid from the entry's list of lines. Whatever was typed into the cells and not yet
// taken into that list is lost.
void TGLForm::SetDataLines()
{
    filling_ = true;
    {
        const QSignalBlocker block(sgTrans);
        const int lines = std::min(tdList().Count(), kRows);
        // The loop also covers rows filled by the entry shown before. If that had 12 lines and
        // this one has 5, rows 5 to 11 get empty texts, and textRows_ is then set to 5.
        for (int r = 0, last = std::max(lines, textRows_); r < last; ++r) {
            const trans_detail_record_type* td = r < tdList().Count() ? &tdList().At(r)->Td : nullptr;
            const auto account = td ? entry_->FindAccount(td->Account.raw()) : std::nullopt;
            SetCell(colAccount, r, td ? td->Account.text() : QString());
            SetCell(colName, r, account ? account->Name.text() : QString());
            SetCell(colDebit, r, td ? Money2Text(vx::GlEntry::RoundedCents(td->Bal.Debit)) : QString());
            SetCell(colCredit, r, td ? Money2Text(vx::GlEntry::RoundedCents(td->Bal.Credit)) : QString());
        }
        // Set after the loop, because the model's signal raises textRows_ while cells are written
        // and never lowers it.
        textRows_ = lines;
        proposedRow_ = -1;
    }
    filling_ = false;
    showTotals();
    paintCells();
}

// Works out the colours of each row anew from its text, the mode and the selection. The tests
// below go from strongest to weakest: a non-detail account, an amount without an account, the
// closed amount cells of an empty first row, then the selected row.
void TGLForm::paintCells()
{
    const bool editing = ldMode != ldLOOKUP;
    // The grey amount cells of the first row show the rule kept by sgTransSelectCell: the first
    // line must name its account before an amount can be entered.
    const bool row0Empty = Cell(colAccount, 0).trimmed().isEmpty();
    // Rows past these hold no text and were left plain: painting them again changes nothing.
    const int last = std::min(kRows, std::max({textRows_, paintedRows_, selRow_ + 1, 1}));
    int painted = 0;
    for (int r = 0; r < last; ++r) {
        const QString code = Cell(colAccount, r).trimmed();
        const auto account = code.isEmpty() ? std::nullopt : entry_->FindAccount(vx::glCode(code));
        const bool notDetail = account && account->AccType != 'D';
        // An amount waiting for its account: the save refuses the line until it is named.
        const bool wantsAccount = editing && code.isEmpty() &&
                                  !(Cell(colDebit, r).trimmed().isEmpty() && Cell(colCredit, r).trimmed().isEmpty());
        for (int c : {colAccount, colDebit, colCredit}) {
            QTableWidgetItem* item = sgTrans->item(r, c);
            QBrush brush;
            if (notDetail)
                brush = QBrush(kNotDetailBrush);
            else if (wantsAccount && c == colAccount)
                brush = QBrush(kPink);
            else if (editing && r == 0 && row0Empty && c != colAccount)
                brush = QBrush(buttonFace());
            else if (editing && r == selRow_)
                brush = QBrush(kSelectedRow);
            // Comparing first avoids a change signal and a repaint for each cell that already
            // looks right. This function runs after every keystroke, so that adds up.
            if (item->background() != brush)
                item->setBackground(brush);
            const QBrush text = notDetail ? QBrush(Qt::gray) : QBrush();
            if (item->foreground() != text)
                item->setForeground(text);
            if (brush != QBrush() || text != QBrush())
                painted = r + 1;
        }
    }
    // Remembered so that the next call reaches rows that lose their colour. With text in 5 rows
    // and row 9 selected, this becomes 10; when the selection goes away, the next call still walks
    // to row 9 and makes it plain.
    paintedRows_ = painted;
}

// The result has one element for each grid row, blank ones included, so an index into it is also a
// row number. recalcFromCells and GetData rely on that when they write amounts back.
std::vector<vx::GlEntryRow> TGLForm::gridRows() const
{
    std::vector<vx::GlEntryRow> rows(kRows);
    for (int r = 0; r < textRows_; ++r)
        rows[std::size_t(r)] = {Cell(colAccount, r).trimmed(), Cell(colDebit, r), Cell(colCredit, r)};
    return rows;
}

// The sums come from the text in the cells and not from the entry's list, so they follow typing
// that has not been saved.
void TGLForm::showTotals()
{
    const vx::DrCr t = vx::gridTotals(gridRows());
    const vx::GlTotalsText shown = vx::GlEntry::TotalsText(t.Dr, t.Cr);
    lTotalDebit->setText(shown.Debit);
    lTotalCredit->setText(shown.Credit);
    if (lteFlag) {
        const vx::GlTotalsText other = vx::GlEntry::EquivalentTotalsText(t.Dr, t.Cr);
        lTotalDebitLTE->setText(other.Debit);
        lTotalCreditLTE->setText(other.Credit);
    }
}

// Gathers everything the user can change into one input record. It only reads, and checking the
// values is left to entry_.
vx::GlEntryInput TGLForm::controlsInput() const
{
    vx::GlEntryInput in;
    in.Journal = eJournal->text();
    in.TransDate = pickerDate(dtDate);
    in.Proprty = eProprty->text();
    in.Description = mDescription->toPlainText();
    in.Kind = kindFromRadio();
    in.Rows = gridRows();
    // Lines a document put beyond the grid's last row are still lines of the transaction:
    // they make the entry too long instead of being dropped.
    for (int32_t i = kRows; i < entry_->tdList.Count(); ++i) {
        const trans_detail_record_type& td = entry_->tdList.At(i)->Td;
        if (!td.Account.isEmpty())
            in.Rows.push_back({td.Account.text(), Money2Text(td.Bal.Debit), Money2Text(td.Bal.Credit)});
    }
    while (int(in.Rows.size()) > kRows && in.Rows.back().Account.isEmpty())
        in.Rows.pop_back();
    return in;
}

void TGLForm::GetData()
{
    TLookupForm::GetData();
    vx::GlEntryInput in = controlsInput();
    // entry_ must know whether it is checking a new or a stored entry before it sees the values.
    entry_->Mode = ldMode;
    entry_->DataRef = ldDataRef;
    try {
        entry_->GetData(in);
    } catch (const EVexadorException& e) {
        // The code is kept in ldError as well as thrown on, because EditSave looks at ldError to
        // decide whether to lead the user to the faulty cell.
        ldError = e.ErrorCode();
        throw;
    }
    filling_ = true;
    for (int r = 0; r < kRows && r < int(in.Rows.size()); ++r) {
        if (r >= textRows_ && in.Rows[std::size_t(r)].Debit.isEmpty() && in.Rows[std::size_t(r)].Credit.isEmpty())
            continue;  // an empty cell already
        // The input went in by reference, so the amounts shown afterwards are those the entry
        // settled on. Accounts are not written back, and after an exception the cells keep what
        // the user typed.
        SetCell(colDebit, r, in.Rows[std::size_t(r)].Debit);
        SetCell(colCredit, r, in.Rows[std::size_t(r)].Credit);
    }
    filling_ = false;
}

void TGLForm::focusErrorCell()
{
    const vx::GlErrorCell cell = entry_->ErrorCell;
    if (cell.none())
        return;
    sgTrans->setFocus();
    // With signals on, the selection handler could refuse this cell, such as an amount in a first
    // row without an account, and move the cursor away. The selection fields are therefore set by
    // hand below.
    const QSignalBlocker block(sgTrans);
    sgTrans->setCurrentCell(cell.Row, cell.Col);
    selCol_ = cell.Col;
    selRow_ = cell.Row;
}

void TGLForm::EditSaveInTransaction() { entry_->SaveInTransaction(); }

void TGLForm::EditSave()
{
    // A cell still being typed into counts as shown.
    if (QWidget* editor = QApplication::focusWidget(); editor && sgTrans->isAncestorOf(editor))
        sgTrans->setFocus();
    // Taken before the base class saves, so the test further down tells whether there was
    // something to save when the call began.
    const bool saving = ChangesPending;
    try {
        TLookupForm::EditSave();
    } catch (...) {
        // The lines are put back before the exception goes on, so the form stays usable for
        // another try.
        entry_->RestoreLinesAfterFailedSave();
        throw;
    }
    // A form that is still not browsing has not finished its save. The typed data stays on the
    // screen, and if there is an error code the cursor goes to the cell at fault.
    if (ldMode != ldLOOKUP) {
        if (ldError != 0)
            focusErrorCell();
        return;
    }
    // A saved entry may stand at a position the form does not know yet, as a new one does. Without
    // this, SetData would load the record that was shown before.
    if (saving)
        ldDataRef = entry_->DataRef;
    SetData();
}

// Starts a new entry. The base class switches the form first, then entry_ prepares its data, and
// only then are the controls filled.
void TGLForm::AddStart()
{
    TLookupForm::AddStart();
    entry_->StartAdd();
    showHeader(false);
    SetDataLines();
    // A journal typed here that does not exist yet is made of the kind chosen in the radio.
    const auto journal = entry_->FindJournal(CurGlTh().Journal.raw());
    // Must follow showHeader, which locks all three radios. For a known journal they stay locked
    // on its kind; for an unknown one the user may choose.
    setKindRadio(journal ? journal->_type : jkGENERAL, !journal);
    if (sBtns[bbiCOPY])
        sBtns[bbiCOPY]->setEnabled(false);
    selCol_ = selRow_ = -1;
    sbAccount->setEnabled(false);
    sbCalc->setEnabled(false);
    sbDescr->setEnabled(true);
    dtDate->setFocus();
    sgTrans->scrollToTop();
}

// Fills the form from the entry at ldDataRef and leaves it ready to save as another one. Without a
// source record nothing happens.
void TGLForm::DefaultCopyData()
{
    const int32_t source = ldDataRef;
    if (source == 0)
        return;
    entry_->StartCopy(source);
    showHeader(false);
    SetDataLines();
    // The numbers of the header are blanked after showHeader has written them, as a copy does not
    // yet have numbers of its own.
    lNumber->clear();
    eHeaderNo->clear();
    if (sBtns[bbiCOPY])
        sBtns[bbiCOPY]->setEnabled(false);
    // A copy can be saved as it stands, so it counts as changed from the start.
    ChangesPending = true;
    if (sBtns[bbiSAVE])
        sBtns[bbiSAVE]->setEnabled(true);
}

// An entry with status 'I' is refused before the base class is called, so the form stays in
// browsing mode.
void TGLForm::EditStart()
{
    if (CurGlTh().Status == 'I') {
        ShowInfo(vx::numberedErrorMessage(1099, QStringLiteral("koreguoti"), {}, {}, 0));
        return;
    }
    TLookupForm::EditStart();
    if (sBtns[bbiCOPY])
        sBtns[bbiCOPY]->setEnabled(false);
    // Keeps the mark where it is and locks the radios: the kind belongs to the journal and is not
    // changed by editing an entry.
    setKindRadio(kindFromRadio(), false);
    selCol_ = selRow_ = -1;
    sbAccount->setEnabled(false);
    sbDescr->setEnabled(false);
    sbCalc->setEnabled(false);
    dtDate->setFocus();
}

// Runs after the base class and only takes buttons away. Edit and Delete stay available for status
// 'N' alone.
void TGLForm::SetNavButtons()
{
    TLookupForm::SetNavButtons();
    if (!entry_)
        return;
    const bool open = CurGlTh().Status == 'N';
    for (TsbName b : {bbiEDIT, bbiDELETE})
        if (sBtns[b] && !open)
            sBtns[b]->setEnabled(false);
}

void TGLForm::SetMode(ld_mode_type aMode)
{
    TLookupForm::SetMode(aMode);
    const bool browsing = aMode == ldLOOKUP;
    eHeaderNo->setEnabled(browsing);
    eJournal->setEnabled(true);
    eProprty->setEnabled(true);
    // While browsing, no key or double click opens a cell. While writing, typing, a double click
    // or the edit key does.
    sgTrans->setEditTriggers(browsing ? QAbstractItemView::NoEditTriggers
                                      : QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                            QAbstractItemView::EditKeyPressed);
    if (browsing) {
        sgTrans->clearFocus();
        // A selection of -1 means no cell, which the handlers for accounts, the calculator and
        // line deletion test for. It has to be set before paintCells below, which then removes the
        // highlight.
        selCol_ = selRow_ = -1;
    }
    sbCalc->setVisible(!browsing);
    if (entry_) {
        entry_->Mode = aMode;
        paintCells();
    }
    if (dtDate->isEnabled())
        dtDate->setFocus();
}

bool TGLForm::EDCheck(case_edit_delete_type ED) { return entry_->EDCheck(ED); }

// Carries out a deletion that Delete has already checked and had confirmed. The navigation panel
// is away meanwhile, so no second command can start from it, and it comes back on success and on
// failure alike.
void TGLForm::DeleteIt()
{
    entry_->DataRef = ldDataRef;
    if (NavPanel) {
        NavPanel->setEnabled(false);
        NavPanel->hide();
    }
    bool forGood = false;
    try {
        forGood = entry_->DeleteIt();
    } catch (...) {
        if (NavPanel) {
            NavPanel->setEnabled(true);
            NavPanel->show();
        }
        throw;
    }
    if (NavPanel) {
        NavPanel->setEnabled(true);
        NavPanel->show();
    }
    // Open browsers and balance windows learn that the transaction file changed.
    SendToForms(WM_DBCHANGED, dbGLTH, true);
    // A true result means that the record is gone, so the form empties itself and moves to a
    // neighbour. Otherwise the record still exists and is read again to show its new state.
    if (forGood) {
        Clear();
        NextAfterDelete();
    } else {
        SetNavButtons();
        SetMode(ldMode);
        SetData();
    }
}

void TGLForm::Delete()
{
    // While an entry is being written, the same command removes the selected grid line and leaves
    // the stored entry alone.
    if (ldMode != ldLOOKUP) {
        deleteGridLine();
        return;
    }
    if (ldDataRef == 0)
        return;
    try {
        if (!CheckLicence(pwEDIT))
            return;
    } catch (const EVexadorException&) {
        return;  // the gate said why
    }
    if (ConfirmYesNo(QStringLiteral("Įrašas bus ištrintas. Ar Jūs įsitikinęs?")) != vx::mrYes)
        return;
    try {
        if (!EDCheck(edDELETE))
            return;
    } catch (const EVexadorException& e) {
        // Error 1120 with a linked record is the one refusal the user may override, so it becomes
        // a question. All others go on to the caller.
        if (e.ErrorCode() != 1120 || !entry_->chLink.Btr)
            throw;
        // The link is held in a copy while the question is open and put back after a yes, so that
        // the deletion works with the very link the user agreed to. After a no it is emptied, or a
        // later deletion would find it.
        const ch_link_record_type link = entry_->chLink;
        if (ConfirmYesNo(e.message() + QStringLiteral(" Ar jūs įsitikinęs ?")) != vx::mrYes) {
            entry_->chLink = {};
            return;
        }
        entry_->chLink = link;
    }
    // An entry already marked as deleted asks once more, because deleting it again goes further
    // than the mark.
    if (CurGlTh().Mode == 'P' &&
        ConfirmYesNo(QStringLiteral("Įrašas jau pažymėtas kaip ištrintas. Ar Jūs įsitikinęs?")) != vx::mrYes) {
        entry_->chLink = {};
        return;
    }
    DeleteIt();
}

void TGLForm::deleteGridLine()
{
    const int row = selRow_;
    if (row < 0)
        return;
    // Only the account is blanked and the element keeps its place. The lines beyond the grid,
    // which controlsInput takes by position, therefore do not move.
    if (row < tdList().Count())
        tdList().At(row)->Td.Account.clear();
    filling_ = true;
    // Each row takes the text of the one below it, and the last row is then blanked. Removing row
    // 2 of rows 0 to 4 moves 3 to 2 and 4 to 3, and row 4 becomes empty. The grid keeps its number
    // of rows.
    for (int r = row; r + 1 < kRows; ++r)
        for (int c = 0; c < ColumnCount; ++c)
            SetCell(c, r, Cell(c, r + 1));
    for (int c = 0; c < ColumnCount; ++c)
        SetCell(c, kRows - 1, QString());
    filling_ = false;
    showTotals();
    ChangesPending = true;
    if (sBtns[bbiSAVE])
        sBtns[bbiSAVE]->setEnabled(true);
}

// Decides whether the cursor may enter a cell. Only an accepted cell changes selCol_, selRow_ and
// the buttons that depend on the column, so a refusal leaves the earlier selection in force.
bool TGLForm::sgTransSelectCell(int aCol, int aRow)
{
    if (ldMode == ldLOOKUP || aCol == colName || aRow < 0 || aRow >= kRows)
        return false;
    if (aRow == 0 && aCol != colAccount && Cell(colAccount, 0).trimmed().isEmpty())
        return false;
    selCol_ = aCol;
    selRow_ = aRow;
    sbAccount->setEnabled(aCol == colAccount);
    sbCalc->setEnabled(aCol == colDebit || aCol == colCredit);
    if (sBtns[bbiDELETE])
        sBtns[bbiDELETE]->setEnabled(true);
    return true;
}

// Lets proposeBalance work on a copy of the grid and takes over just the one row it names. Totals
// are shown in every case, also when there is no proposal.
void TGLForm::recalcFromCells()
{
    std::vector<vx::GlEntryRow> rows = gridRows();
    const int r = vx::proposeBalance(rows);
    // A negative result means no proposal. The selected row is left out, since the amount would
    // change under the user's hands.
    if (r >= 0 && r != selRow_) {
        filling_ = true;
        // A balance proposed earlier in a row still without an account goes once the
        // proposal moves on: left, it would be an amount the save refuses.
        if (proposedRow_ >= 0 && proposedRow_ != r && proposedRow_ < textRows_ &&
            Cell(colAccount, proposedRow_).trimmed().isEmpty()) {
            SetCell(colDebit, proposedRow_, QString());
            SetCell(colCredit, proposedRow_, QString());
        }
        // Remembered so that this proposal can be withdrawn later. If it stood in row 3, still
        // without an account, and now goes to row 4, row 3 has just been emptied and 4 is noted
        // here.
        proposedRow_ = r;
        SetCell(colDebit, r, rows[std::size_t(r)].Debit);
        SetCell(colCredit, r, rows[std::size_t(r)].Credit);
        filling_ = false;
    }
    showTotals();
}

// The one way for a typed, calculated or picked value to get into the grid. It marks the entry as
// changed, writes the cell and what depends on it, and then brings balance, totals and colours up
// to date.
void TGLForm::sgTransSetEditText(int aCol, int aRow, const QString& aValue)
{
    if (ldMode == ldLOOKUP || aRow < 0 || aRow >= kRows || aCol == colName)
        return;
    ChangesPending = true;
    if (sBtns[bbiSAVE])
        sBtns[bbiSAVE]->setEnabled(true);
    selCol_ = aCol;
    selRow_ = aRow;
    if (aRow == proposedRow_ && aCol != colAccount)
        proposedRow_ = -1;  // the user's own amount now
    filling_ = true;
    if (aCol == colAccount) {
        SetCell(colAccount, aRow, aValue);
        // Looked up again on every keystroke, so the name appears when the code matches an account
        // and disappears when it no longer does.
        const auto account = entry_->FindAccount(vx::glCode(aValue));
        SetCell(colName, aRow, account ? account->Name.text() : QString());
    } else {
        // Filtered here as well, since values also come from the calculator and not only through
        // the cell editor. The caret is of no interest, so the end of the text is passed.
        const QString text = vx::filterAmountText(aValue, int(aValue.size())).Text;
        SetCell(aCol, aRow, text);
        // A line carries either a debit or a credit. Typing 7 as debit empties a credit of 50 in
        // the same row, while clearing the debit leaves the credit alone.
        if (!text.isEmpty())
            SetCell(aCol == colDebit ? colCredit : colDebit, aRow, QString());
    }
    filling_ = false;
    recalcFromCells();
    paintCells();
}

void TGLForm::sbCalcClick()
{
    if (ldMode == ldLOOKUP || (selCol_ != colDebit && selCol_ != colCredit) || selRow_ < 0)
        return;
    // Cell and row are kept in locals because the dialog runs its own event loop, and the result
    // must go to the cell it was opened for.
    const int col = selCol_;
    const int row = selRow_;
    double value = Money2CalcValue(vx::typedAmount(Cell(col, row)));
    TCalcForm calc(this, &value);
    if (calc.exec() != QDialog::Accepted)
        return;
    const QString text = Money2Text(CalcValue2Money(value));
    // An unchanged result is dropped, so just looking at the calculator does not mark the entry as
    // changed.
    if (text != Cell(col, row))
        sgTransSetEditText(col, row, text);
}

bool TGLForm::FormKeyDown(QKeyEvent* e)
{
    // The ancestor test covers an open cell editor, which holds the focus in place of the grid.
    // Without Shift the key goes on to the base class.
    if (e->key() == Qt::Key_F2 && (e->modifiers() & Qt::ShiftModifier) && ldMode != ldLOOKUP &&
        (sgTrans->hasFocus() || sgTrans->isAncestorOf(focusWidget()))) {
        sbCalcClick();
        return true;
    }
    return TLookupForm::FormKeyDown(e);
}

// Watches several controls on behalf of the form. It only reacts and never swallows an event: all
// of them go on to the base class.
bool TGLForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == eJournal || watched == eProprty) {
        auto* edit = static_cast<QLineEdit*>(watched);
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::ActionAdded:
        case QEvent::ActionChanged:
        case QEvent::ActionRemoved:
            edit->setFixedWidth(wholeCodeWidth(edit));
            break;
        default:
            break;
        }
    }
    if (sgTrans && watched == sgTrans->viewport() && e->type() == QEvent::Resize)
        sizeColumns();
    // With the focus in the grid the Delete button removes a line, so it is switched on here even
    // if the entry itself may not be deleted. On leaving the grid it goes off again, except when
    // the focus only moves into a cell editor.
    if (watched == sgTrans && e->type() == QEvent::FocusIn && ldMode != ldLOOKUP) {
        if (sBtns[bbiDELETE])
            sBtns[bbiDELETE]->setEnabled(true);
    } else if (watched == sgTrans && e->type() == QEvent::FocusOut && ldMode != ldLOOKUP &&
               !sgTrans->isAncestorOf(QApplication::focusWidget())) {
        if (sBtns[bbiDELETE])
            sBtns[bbiDELETE]->setEnabled(false);
        sbAccount->setEnabled(false);
        sbCalc->setEnabled(false);
    } else if (watched == mDescription && ldMode != ldLOOKUP) {
        if (e->type() == QEvent::FocusIn) {
            TxBtrieve* notes = Btr(dbMSG);
            // The button offers stored notes, so it stays off when the file is not there or holds
            // no records.
            sbDescr->setEnabled(notes && notes->RecordCount() > 0);
        } else if (e->type() == QEvent::FocusOut && QApplication::focusWidget() != sbDescr) {
            sbDescr->setEnabled(false);
        }
    }
    return TLookupForm::eventFilter(watched, e);
}

// Judges the chosen date against the open periods. A closed date turns the picker pink and
// switches Save off; an open one gives the normal colour and switches Save on.
void TGLForm::dtDateChange()
{
    if (filling_)
        return;
    const int32_t date = pickerDate(dtDate);
    const QColor mode = ldMode == ldLOOKUP ? vx::kKeyFieldColor : QApplication::palette().color(QPalette::Base);
    // A date that is unchanged or empty, or one shown while browsing, is not judged. It gets its
    // normal colour, and neither the changed mark nor the Save button is touched.
    if (date == CurGlTh().TransDate || date == 0 || ldMode == ldLOOKUP) {
        dtDate->setColor(mode);
        return;
    }
    if (ldMode != ldLOOKUP) {
        ChangesPending = true;
        TPeriodRange range;
        const bool open = IsOpenPeriodDate(date, range);
        dtDate->setColor(open ? mode : kPink);
        if (sBtns[bbiSAVE])
            sBtns[bbiSAVE]->setEnabled(open);
    }
}

void TGLForm::eJournalChange()
{
    if (ldMode == ldLOOKUP)
        return;
    ChangesPending = true;
    if (sBtns[bbiSAVE])
        sBtns[bbiSAVE]->setEnabled(true);
    const auto journal = entry_->FindJournal(vx::glCode(eJournal->text()));
    // Starting from the application's palette each time removes the grey of a system journal as
    // soon as another code is typed.
    QPalette pal = QApplication::palette();
    if (journal) {
        setKindRadio(journal->_type, false);
        if (journal->_type == jkSYSTEM) {
            pal.setColor(QPalette::Base, buttonFace());
            pal.setColor(QPalette::Text, Qt::gray);
        }
    } else {
        setKindRadio(jkGENERAL, true);
    }
    eJournal->setPalette(pal);
    // A code no journal has yet is no mistake: the save makes that journal. Said at once,
    // so that nobody looks for a way to add one in the journals' list.
    const QString code = eJournal->text().trimmed();
    const QString note = !journal && !code.isEmpty() ? NewJournalNotice(code) : QString();
    // A new note is shown at once. An empty one is sent only when the note on display is this
    // method's own, so a message from elsewhere is not wiped out.
    if (!note.isEmpty() || (!journalNote_.isEmpty() && Note() == journalNote_))
        ShowNote(note);
    journalNote_ = note;
}

QString TGLForm::NewJournalNotice(const QString& aCode)
{
    return QStringLiteral("Žurnalo „%1“ dar nėra: išsaugojus įrašą jis bus sukurtas (rūšį pasirinkite žemiau).")
        .arg(aCode);
}

bool TGLForm::event(QEvent* e)
{
    if (e->type() == QEvent::Type(WM_DBPICKED)) {
        const auto* m = static_cast<TWindowMessage*>(e);
        onPicked(m->WParam, m->LParam);
        return true;
    }
    return TLookupForm::event(e);
}

// Takes an account chosen elsewhere into the selected cell. The low byte of wParam names the file
// and lParam gives the record's position; the message is ignored unless an account cell is waiting
// for it.
void TGLForm::onPicked(std::intptr_t wParam, std::intptr_t lParam)
{
    if (ldMode == ldLOOKUP || !sbAccount->isEnabled() || (wParam & 0xFF) != dbACCT)
        return;
    // The disabled button doubles as a lock: the test above turns down a second pick that arrives
    // while this one is handled.
    sbAccount->setEnabled(false);
    if (selCol_ == colAccount && selRow_ >= 0 && lParam != 0) {
        TVexaBtrieve* accounts = Btr(dbACCT);
        if (accounts->GetDirect(int32_t(lParam))) {
            const auto& a = *static_cast<const account_record_type*>(accounts->Data());
            // Only detail accounts, of type 'D', can carry a line. Any other choice leaves the
            // cell as it was.
            if (a.AccType == 'D') {
                sgTransSetEditText(colAccount, selRow_, a.Code.text());
                SetCell(colName, selRow_, a.Name.text());
            }
        }
    }
    sbAccount->setEnabled(true);
}

// Only asks for the chart, starting from the code already in the cell. The cell itself is written
// in onPicked when a WM_DBPICKED message for dbACCT comes in.
void TGLForm::sbAccountClick()
{
    if (!parentWidget() || selRow_ < 0 || selCol_ != colAccount)
        return;
    QCoreApplication::processEvents();
    vx::AskChartForAccount(parentWidget(), Cell(colAccount, selRow_));
}

// A list of entries reads through the same file object as the form, so the form's own record has
// to be read again once the list is left.
void TGLForm::leaveBrowser()
{
    if (NavPanel)
        NavPanel->setEnabled(true);
    RereadPosition();
}

// The request is taken by value because its Cancelled handler is filled in here. Callers set the
// other handlers, and each PickedAt calls leaveBrowser itself.
void TGLForm::startBrowser(vx::PickRequest aRequest)
{
    // The panel serves the browser meanwhile, so Cancel leaves the browser, not the entry.
    // A list of entries stands in the lines' place; a list picking a field of the entry being
    // written stands above its lines, which stay in view.
    aRequest.Cancelled = [this] { leaveBrowser(); };
    browser_.Start(ldMode == ldLOOKUP ? vx::inPlaceOf(sgTrans) : vx::aboveOf(sgTrans), "Lookup", aRequest);
}

void TGLForm::transactionRow(TLookupItem& aItem)
{
    const vx::GlEntryCells c = vx::glEntryCells(*static_cast<const gl_trans_header_record_type*>(ldBtr->Data()));
    const QString &date = c.Date, &headerNo = c.HeaderNo, &journal = c.Journal, &number = c.Number, &mark = c.Mark,
                  &property = c.Property, &text = c.Text;
    QStringList values;
    // The order of values for each key must match the column titles that LookupStart sets for the
    // same key. The field the list is sorted by comes first and becomes the caption.
    switch ((Lookup ? Lookup->KeyNo() : keys::GLTH::HeaderNo).number()) {
    case keys::GLTH::TransDate.number(): values = {date, headerNo, journal, number, mark, property, text}; break;
    case keys::GLTH::JournalTransDate.number(): values = {journal, headerNo, date, number, mark, property, text}; break;
    case keys::GLTH::ProprtyTransDate.number(): values = {property, headerNo, journal, date, number, mark, text}; break;
    default: values = {headerNo, journal, date, number, mark, property, text}; break;
    }
    // takeFirst removes the caption from the list, so the six values left are exactly the further
    // columns.
    aItem.Caption = values.takeFirst();
    aItem.SubItems = values;
}

// Opens a list of entries sorted by the given key, starting at aKey. Titles and widths are set in
// pairs, and the sorting field stands first in each set.
void TGLForm::LookupStart(TKeyNumber aKeyNum, const QString& aKey)
{
    if (ldMode != ldLOOKUP)
        return;
    const QString hash = QStringLiteral("#"), journal = QStringLiteral("Žurnalas"), date = QStringLiteral("Data"),
                  nr = QStringLiteral("Nr"), star = QStringLiteral("*"), prop = QStringLiteral("Požymis"),
                  text = QStringLiteral("Turinys");
    QStringList columns;
    QList<int> widths;
    switch (aKeyNum.number()) {
    case keys::GLTH::TransDate.number():
        columns = {date, hash, journal, nr, star, prop, text};
        widths = {64, 64, 86, 50, 26, 90, 560};
        break;
    case keys::GLTH::JournalTransDate.number():
        columns = {journal, hash, date, nr, star, prop, text};
        widths = {86, 64, 64, 50, 26, 90, 560};
        break;
    case keys::GLTH::ProprtyTransDate.number():
        columns = {prop, hash, journal, date, nr, star, text};
        widths = {90, 64, 86, 64, 50, 26, 560};
        break;
    default:
        // Any other key is replaced by the header number, so the sorting and the columns agree.
        aKeyNum = keys::GLTH::HeaderNo;
        columns = {hash, journal, date, nr, star, prop, text};
        widths = {64, 86, 64, 50, 26, 90, 560};
        break;
    }
    vx::PickRequest r;
    r.File = ldBtr;
    r.Key = aKeyNum;
    r.Start = aKey;
    r.Columns = {columns, widths, [this](const void*, TLookupItem& item) { transactionRow(item); }};
    r.PickedAt = [this](int32_t aPosition, TKeyNumber aPickedKey) {
        // Must come first, because it reads the form's old record again and would undo the move to
        // the picked one. The picked position is then read, and the file goes on with the key the
        // list was sorted by.
        leaveBrowser();
        if (ldBtr->GetShown(aPosition)) {
            ldBtr->SetKeyNumber(aPickedKey);
            ldDataRef = aPosition;
            ldBtr->ldPosition = ldpMIDDLE;
            SetData();
            SetNavButtons();
        }
    };
    startBrowser(r);
}

// Lists the journals for the entry being written, with one extra column for each open year showing
// the last number used in it.
void TGLForm::sbDbJournalClick()
{
    if (ldMode == ldLOOKUP)
        return;
    QStringList columns{QStringLiteral("Žurnalas"), QStringLiteral("@")};
    QList<int> widths{90, 30};
    const int years = vx::openYearCount(PeriodDates);
    QStringList yearCaptions;
    for (int y = 0; y < years; ++y) {
        const int32_t end = PeriodDates.YearPeriods[y][0].EndDate;
        // The date is a number of the form yyyymmdd, so dividing by 10000 leaves the year:
        // 20251231 gives 2025.
        yearCaptions << QString::number(end / 10000);
        widths << 60;
    }
    columns << yearCaptions;
    vx::PickRequest r;
    r.File = Btr(dbGLJL);
    r.Key = keys::GLJL::Code;
    r.Start = eJournal->text();
    // System journals are left out of the list, in line with the rule that entries made here do
    // not open one.
    r.Accept = [](const void* aRecord) {
        return static_cast<const gl_journal_record_type*>(aRecord)->_type != jkSYSTEM;
    };
    // The year count is captured by value, as the rows are filled after this function has
    // returned. It must equal the number of year captions, or numbers would stand under wrong
    // titles.
    r.Columns = {columns, widths, [years](const void* aRecord, TLookupItem& item) {
                     const auto& j = *static_cast<const gl_journal_record_type*>(aRecord);
                     item.Caption = j.Code.text();
                     item.SubItems = {QString(QLatin1Char(j._type))};
                     for (int y = 0; y < years; ++y)
                         item.SubItems << QString::number(j.LastTrans[y]);
                 },
                 vx::journalColumnHints(yearCaptions)};
    r.PickedAt = [this](int32_t aPosition, TKeyNumber) {
        TVexaBtrieve* journals = Btr(dbGLJL);
        QString code;
        int32_t next = 0;
        if (journals->GetShown(aPosition)) {
            const auto& j = *static_cast<const gl_journal_record_type*>(journals->Data());
            code = j.Code.text();
            const uint8_t y = PeriodYearIndex(pickerDate(dtDate));
            // With 41 as the last number of that year, 42 is shown. Outside the open years next
            // stays 0, which below means that there is no number to offer.
            if (y != NoPeriodYear)
                next = j.LastTrans[y] + 1;
        }
        leaveBrowser();
        eJournal->setText(code);
        eJournal->setModified(true);
        // A different journal shows the next number there. Going back to the journal the entry
        // came from shows the entry's own number again, if it has one.
        if (code != entry_->oldJournal.text() && next != 0)
            lNumber->setText(QString::number(next));
        else if (CurGlTh().TransNo != 0)
            lNumber->setText(QString::number(CurGlTh().TransNo));
        // setText does not report an edit, so the kind, colours, note and changed mark are brought
        // up to date by this call.
        eJournalChange();
    };
    // The list holds the journals there are; the way to a new one is told beside it.
    r.Closed = [this] {
        if (Note() == kNewJournalHint)
            ShowNote(journalNote_);
    };
    startBrowser(r);
    // The hint is shown only if a list is really open. Closed then puts the journal's own note
    // back, unless another message has taken the hint's place.
    if (Lookup)
        ShowNote(kNewJournalHint);
}

// Offers the stored notes and puts the chosen one together with the description already typed.
void TGLForm::sbDescrClick()
{
    if (ldMode == ldLOOKUP)
        return;
    vx::PickRequest r;
    r.File = Btr(dbMSG);
    r.Key = keys::MSG::Code;
    r.Columns = {{QStringLiteral("Vardas"), QStringLiteral("Rūšis"), QStringLiteral("Turinys")},
                 {86, 75, 400},
                 [](const void* aRecord, TLookupItem& item) {
                     vx::fillNoteRow(*static_cast<const message_record_type*>(aRecord), item);
                 }};
    r.PickedAt = [this](int32_t aPosition, TKeyNumber) {
        TVexaBtrieve* notes = Btr(dbMSG);
        QString note;
        if (notes->GetShown(aPosition)) {
            const auto& m = *static_cast<const message_record_type*>(notes->Data());
            QStringList lines;
            for (const auto& line : m.Description)
                lines << line.text();
            while (!lines.isEmpty() && lines.back().isEmpty())
                lines.removeLast();
            note = lines.join(QLatin1Char('\n'));
        }
        leaveBrowser();
        // A note that could not be read or has no text leaves the description untouched, and the
        // entry does not count as changed.
        if (note.isEmpty())
            return;
        mDescription->setPlainText(vx::noteBeforeText(mDescription->toPlainText(), note));
        ChangesPending = true;
        if (sBtns[bbiSAVE])
            sBtns[bbiSAVE]->setEnabled(true);
        mDescription->setFocus();
    };
    startBrowser(r);
}

namespace {
// The constant exists for its initialiser: the class is registered under its name during start-up,
// before the dialog can be asked for by that name.
const bool glFormRegistered = registerDialogClass<TGLForm>(QStringLiteral("TGLForm"), {.ShowAtOnce = true});
}  // namespace
