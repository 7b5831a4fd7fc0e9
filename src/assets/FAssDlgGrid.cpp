// The asset card's depreciation grid: its columns and their widths, the cells copied to and
// from the grid's rules, the cell colours and the link picture, which cells take the
// selection, Tab between the editable cells, the pop-up menu and the recalculation of a
// month by the asset's formula.
#include "assets/FAss_Dlg.h"

#include "assets/FAssDepreciation.h"
#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/Dedu_Dat.h"
#include "data/Money.h"
#include "shell/Comps.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <cstring>

using namespace vx::fa;

namespace {

// Column widths at the design width of 620.
constexpr int kDesignWidths[colCount] = {44, 22, 10, 92, 22, 10, 92, 22, 10, 92, 90, 90};
// The width kDesignWidths is drawn for; layOutColumns scales from it after taking off the scroll
// bar.
constexpr int kDesignFormWidth = 620;
const QColor kSelected{0xCF, 0xEF, 0xFF};
const QColor kRedCell{0xFA, 0xE0, 0xE0};

// Paints through the grid's own delegate, draws the link picture in linked link cells and
// gives editors to the editable cells only.
class AssetCellDelegate : public QStyledItemDelegate {
public:
    // aBase is borrowed: setItemDelegate does not delete the delegate it replaces, so the former
    // one can go on painting from here.
    AssetCellDelegate(TFixedAssetsForm* aForm, QAbstractItemDelegate* aBase, QObject* aParent)
        : QStyledItemDelegate(aParent), form_(aForm), base_(aBase)
    {
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A link cell's text is the entry number. It is not drawn, but it stays in the cell, where
        // LinkedGlTrans reads it back.
        if (!isLinkColumn(index.column())) {
            base_->paint(p, option, index);
            return;
        }
        p->fillRect(option.rect, option.palette.color(QPalette::Button));
        const QPixmap& picture = form_->imTrans;
        if (!index.data().toString().trimmed().isEmpty() && !picture.isNull())
            p->drawPixmap(option.rect.left() + 1, option.rect.top() + (option.rect.height() - picture.height()) / 2,
                          picture);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // With no editor returned, Qt leaves the cell read-only; this covers the whole grid in
        // browse mode and the computed columns in edit mode.
        if (form_->ldMode == ldLOOKUP || !isEditableColumn(index.column(), form_->Quarterly()))
            return nullptr;
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            e->setMaxLength(20);
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        return editor;
    }

private:
    TFixedAssetsForm* form_;
    QAbstractItemDelegate* base_;
};

}  // namespace

// Builds the grid without rows, which showCells adds later. Qt's own Tab movement, edit triggers
// and selection are switched off, because gridKeyDown, SelectCell and the selRow_/selCol_ pair
// take over moving and marking.
void TFixedAssetsForm::buildGrid()
{
    sgLines = new TEmiStringGrid(GroupBox3);
    sgLines->setObjectName(QStringLiteral("sgLines"));
    sgLines->setFixedRows(0);
    sgLines->setFixedCols(0);
    sgLines->setColCount(colCount);
    sgLines->setRowCount(0);
    sgLines->horizontalHeader()->show();
    // The month columns are too narrow for a title: their cells name the month.
    sgLines->setHorizontalHeaderLabels({QStringLiteral("Metai"), QString(), QString(), QString(), QString(), QString(),
                                        QString(), QString(), QString(), QString(), QStringLiteral("Ketvirtinis"),
                                        QStringLiteral("Metinis")});
    sgLines->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgLines->horizontalHeader()->setMinimumSectionSize(0);
    sgLines->verticalHeader()->setDefaultSectionSize(20);
    sgLines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sgLines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgLines->setTabKeyNavigation(false);
    sgLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgLines->setSelectionMode(QAbstractItemView::NoSelection);
    sgLines->setContextMenuPolicy(Qt::CustomContextMenu);
    sgLines->setItemDelegate(new AssetCellDelegate(this, sgLines->itemDelegate(), sgLines));
    QPalette pal = sgLines->palette();
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::HighlightedText, Qt::black);
    sgLines->setPalette(pal);
    // The order of the tests matters: an amount that does not parse stays red even when it is the
    // selected cell, and the selection colour shows in edit mode alone. Amount columns that are
    // not editable in the current period mode fall through to the button colour.
    sgLines->OnGetCellColor = [this](QObject*, int aRow, int aCol, TGridDrawState, TCellAlignment& aAlign,
                                     QColor& aBrush, QFont&) {
        const bool editable = isEditableColumn(aCol, Quarterly());
        if (!editable && aCol != colQuarter && aCol != colYearSum && !isAmountColumn(aCol))
            aBrush = palette().color(QPalette::Button);
        else if (editable && cellUnparsable(aCol, aRow))
            aBrush = kRedCell;
        else if (editable && ldMode != ldLOOKUP && aRow == selRow_ && aCol == selCol_)
            aBrush = kSelected;
        else if (editable)
            aBrush = Qt::white;
        else
            aBrush = palette().color(QPalette::Button);
        aAlign = aCol == colYear || aCol == colMonth1 || aCol == colMonth2 || aCol == colMonth3 ? caCenter
                                                                                                 : caMiddleRight;
    };
    connect(sgLines, &QTableWidget::currentCellChanged, this, [this](int row, int col, int prevRow, int prevCol) {
        // Moves made while the program fills the grid, or while a card is browsed, do not count as
        // a selection.
        if (row < 0 || col < 0 || showing_ || ldMode == ldLOOKUP)
            return;
        if (!isEditableColumn(col, Quarterly())) {
            // The selection stays on an amount: the cell before, else the row's first amount.
            const QSignalBlocker block(sgLines);
            if (prevRow >= 0 && prevCol >= 0 && isEditableColumn(prevCol, Quarterly()))
                sgLines->setCurrentCell(prevRow, prevCol);
            else
                sgLines->setCurrentCell(row, Quarterly() ? colQuarter : colAmount1);
            // The blocker keeps setCurrentCell from re-entering this handler, so the cell it
            // settled on has to be recorded by hand.
            gridSelected(sgLines->currentRow(), sgLines->currentColumn());
            return;
        }
        gridSelected(row, col);
    });
    connect(sgLines, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // showing_ tells the program's own writes from typed ones; without the test, filling the
        // grid in edit mode would mark the card as changed.
        if (!showing_ && ldMode != ldLOOKUP)
            CellEdited(item->column(), item->row());
    });
    connect(sgLines, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { popUp(at); });
    // The grid is watched for focus changes and its viewport for resizes; eventFilter tells them
    // apart by the watched object.
    sgLines->installEventFilter(this);
    sgLines->viewport()->installEventFilter(this);

    pmLines = new QMenu(this);
    pmLines->setObjectName(QStringLiteral("pmLines"));
    // Both actions work on selRow_ and selCol_, which popUp sets to the clicked cell before the
    // menu opens.
    miRecalc = pmLines->addAction(QStringLiteral("Perskaičiuoti"), this, [this] { F7Click(); });
    miRegister = pmLines->addAction(QStringLiteral("Užregistruoti ORŽ"), this, [this] { CtrlF10Click(); });
}

void TFixedAssetsForm::layOutColumns()
{
    if (!sgLines)
        return;
    const int bar = sgLines->verticalScrollBar()->sizeHint().width();
    // The margin and the scroll bar, which is always shown, come off the form's width; max keeps a
    // very narrow form from giving negative widths.
    const int room = std::max(0, width() - bar - 30);
    for (int c = 0; c < colCount; ++c) {
        // Link columns keep their design width, as the picture in them is not scaled. For the
        // others, a form 1250 wide with a bar of 20 gives room 1200 against 620 - 20 = 600, so 92
        // becomes 184. Multiplying first keeps the integer division from losing the ratio.
        const int w = isLinkColumn(c) ? kDesignWidths[c] : kDesignWidths[c] * room / (kDesignFormWidth - bar);
        sgLines->setColumnWidth(c, w);
    }
}

void TFixedAssetsForm::Size()
{
    TLookupForm::Size();
    layOutColumns();
}

// ---- cells -----------------------------------------------------------------------------

QString TFixedAssetsForm::cell(int aCol, int aRow) const { return sgLines->Cells(aCol, aRow); }

// Writes a cell without it passing for a typed edit: showing_ stops the itemChanged handler. A
// caller that changes the card's data must therefore call markChanged itself.
void TFixedAssetsForm::setCell(int aCol, int aRow, const QString& aText)
{
    const bool was = showing_;
    showing_ = true;
    if (cell(aCol, aRow) != aText)
        sgLines->setCells(aCol, aRow, aText);
    // The former value is put back rather than false, so a call from inside showCells or
    // SumDepreciationGrid does not end their protection early.
    showing_ = was;
}

// The copy is indexed by row, then column, while cell takes the column first.
Grid TFixedAssetsForm::gridCells() const
{
    Grid grid(std::size_t(sgLines->rowCount()));
    for (int r = 0; r < sgLines->rowCount(); ++r)
        for (int c = 0; c < colCount; ++c)
            grid[std::size_t(r)][std::size_t(c)] = cell(c, r);
    return grid;
}

void TFixedAssetsForm::showCells(const Grid& aGrid)
{
    const bool was = showing_;
    showing_ = true;
    // The row count is set first so that every cell written below exists; surplus rows of a longer
    // former grid go away here.
    sgLines->setRowCount(int(aGrid.size()));
    for (int r = 0; r < int(aGrid.size()); ++r)
        for (int c = 0; c < colCount; ++c)
            setCell(c, r, aGrid[std::size_t(r)][std::size_t(c)]);
    showing_ = was;
    sgLines->viewport()->update();
}

bool TFixedAssetsForm::cellUnparsable(int aCol, int aRow) const
{
    bool ok = true;
    cellAmount(cell(aCol, aRow), &ok);
    return !ok;
}

// The totals are computed from the cells' text, so the grid has to be filled before
// SumDepreciationGrid runs.
void TFixedAssetsForm::SetDataLines()
{
    const bool was = showing_;
    showing_ = true;
    sgLines->clearContents();
    showing_ = was;
    FillDepreciationGrid(CurFaHd().StartDate, CurFaHd().EndDate);
    SumDepreciationGrid();
}

void TFixedAssetsForm::FillDepreciationGrid(int32_t aStart, int32_t aEnd)
{
    const bool was = showing_;
    showing_ = true;
    sgLines->clearContents();
    // The qualification is needed: inside this class the plain name finds the member function, not
    // the free one that lays the lines out in rows.
    showCells(vx::fa::FillDepreciationGrid(aStart, aEnd, *lnList, Quarterly()));
    // The old position may now stand for another month. At -1, F7Click, gridKeyDown and
    // registering a month all return without acting until a cell is selected again.
    selRow_ = selCol_ = -1;
    showing_ = was;
}

void TFixedAssetsForm::SumDepreciationGrid()
{
    if (!sgLines)
        return;
    Grid grid = gridCells();
    const int64_t total = vx::fa::SumDepreciationGrid(grid, Quarterly());
    const bool was = showing_;
    showing_ = true;
    // The quarter and year columns alone are written back, so the month amounts stay exactly as
    // typed, including one that does not parse.
    for (int r = 0; r < int(grid.size()); ++r)
        for (int c : {colQuarter, colYearSum})
            setCell(c, r, grid[std::size_t(r)][std::size_t(c)]);
    showing_ = was;
    showResidual(total);
}

void TFixedAssetsForm::showResidual(int64_t aTotal)
{
    // When ResidualValue gives no result, the label keeps its former text.
    if (const auto residual = ResidualValue(aeStartValue->text(), aeNewValue->text(), aTotal))
        sCurValue->setText(Money2Str(0, *residual).trimmed());
}

std::unique_ptr<TfaLineCollection> TFixedAssetsForm::GridToDepreciationRows() const
{
    // Builds the rows from the cells as they stand, unsaved edits included. The months are counted
    // from oldStartDate, the date cellMonthEnd is also given, and not from the start date field.
    return vx::fa::GridToDepreciationRows(gridCells(), oldStartDate, Quarterly());
}

void TFixedAssetsForm::CellEdited(int aCol, int aRow)
{
    // Follows a typed change through to the totals and the buttons. F7Click writes its cell
    // through setCell, which does not arrive here, and so repeats these steps itself.
    if (showing_ || ldMode == ldLOOKUP)
        return;
    SumDepreciationGrid();
    markChanged();  // a cell that is no number refuses the save
    MoneyChange(elEndValue);
    // The register button speaks for the selected cell, so an edit elsewhere leaves it alone.
    if (aRow == selRow_ && aCol == selCol_)
        setRegister();
    sgLines->viewport()->update();
}

// ---- selection and keys ----------------------------------------------------------------

bool TFixedAssetsForm::SelectCell(int aRow, int aCol)
{
    // Rejects row -1 as well, so LinkedGlTrans can hand back the position it saved without
    // checking it.
    if (ldMode == ldLOOKUP || aRow < 0 || aRow >= sgLines->rowCount() || !isEditableColumn(aCol, Quarterly()))
        return false;
    // Unblocked: an open editor hands its text over as the current cell moves.
    sgLines->setCurrentCell(aRow, aCol);
    // Qt sends no change signal when the cell is already the current one, so the selection is
    // recorded here too; after a signal this merely repeats the same values.
    gridSelected(aRow, aCol);
    sgLines->scrollTo(sgLines->model()->index(aRow, aCol));
    return true;
}

void TFixedAssetsForm::gridSelected(int aRow, int aCol)
{
    // Kept apart from Qt's current cell, so that the colouring, F7 and the journal link share one
    // position that outlives a loss of focus.
    selRow_ = aRow;
    selCol_ = aCol;
    setRegister();
    sgLines->viewport()->update();
}

// The selection itself is kept: when the focus returns, eventFilter calls setRegister for the same
// cell.
void TFixedAssetsForm::gridExit()
{
    if (ldMode == ldLOOKUP)
        return;
    enable(bbiCOPY, false);
    enable(bbiREG_GL, false);
}

bool TFixedAssetsForm::gridKeyDown(int aKey, Qt::KeyboardModifiers aMods)
{
    // False hands the key on to the usual handling. Once a cell is selected, Tab is always
    // consumed, even at the first or last cell, where the same cell is selected again.
    if (ldMode == ldLOOKUP || (aKey != Qt::Key_Tab && aKey != Qt::Key_Backtab))
        return false;
    const int row = selRow_, col = selCol_;
    if (row < 0 || col < 0)
        return false;
    // Qt usually reports Shift+Tab as Backtab; the modifier test covers a plain Tab key arriving
    // with Shift.
    const bool back = aKey == Qt::Key_Backtab || (aMods & Qt::ShiftModifier);
    int toRow = row, toCol = col;
    if (Quarterly()) {
        // Quarterly mode has one editable cell in a row, so Tab moves by rows and stops at the
        // ends: of 8 rows, row 7 gives min(7, 8) = 7.
        toRow = back ? std::max(0, row - 1) : std::min(sgLines->rowCount() - 1, row + 1);
    } else if (!back) {
        // The amounts of a row lie three columns apart. From the last one Tab goes on to the first
        // amount of the next row, so row 2 colAmount3 leads to row 3 colAmount1.
        if (col == colAmount3 && row + 1 < sgLines->rowCount()) {
            toRow = row + 1;
            toCol = colAmount1;
        } else if (col != colAmount3) {
            toCol = col + 3;
        }
    } else {
        // The same path backwards: row 3 colAmount1 leads to row 2 colAmount3, and in row 0 the
        // selection stays where it is.
        if (col == colAmount1 && row > 0) {
            toRow = row - 1;
            toCol = colAmount3;
        } else if (col != colAmount1) {
            toCol = col - 3;
        }
    }
    SelectCell(toRow, toCol);
    return true;
}

bool TFixedAssetsForm::FormKeyDown(QKeyEvent* e)
{
    // Ctrl+F2 and Shift+F2 are the act's on a shown card, into the spreadsheet.
    if (e->key() == Qt::Key_F2 && ldMode == ldLOOKUP && (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
        // Ctrl decides when both modifiers are held, giving the standard template.
        const bool standard = e->modifiers() & Qt::ControlModifier;
        // The key obeys the button's enabled state, and the button goes along as the sender, from
        // which PrintForm chooses the output. The key is consumed even when the button is
        // disabled.
        if (QToolButton* button = Button(standard ? bbiEXCEL : bbiEXCEL_FORM); button && button->isEnabled())
            standard ? CtrlF2Click(button) : ShiftF2Click(button);
        return true;
    }
    if (ldMode != ldLOOKUP && sgLines) {
        QWidget* focus = focusWidget();
        const int key = e->key();
        const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
        // The focus is in an open cell editor, a child of the grid, so Tab has to be caught here
        // to move between amounts.
        if (focus && focus != sgLines && sgLines->isAncestorOf(focus) && tab) {
            sgLines->setFocus();  // the cell's editor hands its text over as it goes
            return gridKeyDown(key, e->modifiers());
        }
        if (focus == sgLines && gridKeyDown(key, e->modifiers()))
            return true;
        // F7 recalculates when the grid itself has the focus; from an open editor the key goes to
        // the base class.
        if (key == Qt::Key_F7 && focus == sgLines) {
            F7Click();
            return true;
        }
    }
    return TLookupForm::FormKeyDown(e);
}

bool TFixedAssetsForm::eventFilter(QObject* aWatched, QEvent* e)
{
    // The columns follow the form's width, which its layout sets after the resize.
    if (sgLines && aWatched == sgLines->viewport() && e->type() == QEvent::Resize)
        layOutColumns();
    if (sgLines && aWatched == sgLines && e->type() == QEvent::FocusOut) {
        QWidget* to = QApplication::focusWidget();
        // Focus moving to a cell's editor or to the pop-up menu does not count as leaving the
        // grid; otherwise the buttons would go off as soon as a cell is edited.
        if (!(to && sgLines->isAncestorOf(to)) && !(pmLines && pmLines->isVisible()))
            gridExit();
    }
    if (sgLines && aWatched == sgLines && e->type() == QEvent::FocusIn && selRow_ >= 0)
        setRegister();
    // The events are watched and not consumed, so the base class still gets them.
    return TLookupForm::eventFilter(aWatched, e);
}

void TFixedAssetsForm::popUp(const QPoint& aAt)
{
    if (ldMode == ldLOOKUP)
        return;
    const QModelIndex index = sgLines->indexAt(aAt);
    // A click outside the cells or on a computed one opens no menu. Selecting the cell first gives
    // both menu actions their target.
    if (!index.isValid() || !SelectCell(index.row(), index.column()))
        return;
    // Recalculating needs a formula code on the card, and registering needs an amount other than
    // zero.
    miRecalc->setEnabled(!elFormulaCode->text().trimmed().isEmpty());
    miRegister->setEnabled(cellAmount(cell(index.column(), index.row())) != 0);
    // The click position is relative to the viewport, whereas the menu needs screen coordinates.
    pmLines->popup(sgLines->viewport()->mapToGlobal(aAt));
}

// ---- recalculation ---------------------------------------------------------------------

void TFixedAssetsForm::F7Click()
{
    const int row = selRow_, col = selCol_;
    if (ldMode == ldLOOKUP || row < 0 || row >= sgLines->rowCount() || !isEditableColumn(col, Quarterly()))
        return;
    TVexaBtrieve* wded = Btr(dbWDED);
    code_type code{};
    code.setText(elFormulaCode->text().trimmed());
    if (!wded || code.isEmpty())
        return;
    TKeyBuff key{};
    std::memcpy(key, code.Chars, sizeof code.Chars);
    deduction_record_type formula{};
    int32_t ref = 0;
    wded->FindRecord(keys::WDED::Code, key, ref, &formula);
    // A code with no stored record leaves the cell as it was, without a message.
    if (!wded->IsamOK)
        return;
    DepreciationInputs inputs;
    // The run date follows from the cell's place in the grid; the other dates and the amounts come
    // from the fields on the form, so changes not yet saved count.
    inputs.RunDate = cellMonthEnd(oldStartDate, row, col);
    inputs.PrchDate = DateTime2IntDate(dtPrchDate->Date());
    inputs.StartDate = DateTime2IntDate(dtStartDate->Date());
    inputs.EndDate = DateTime2IntDate(dtEndDate->Date());
    auto amount = [](const QLineEdit* e) {
        int32_t errorPos = 0;
        const int64_t m = Str2Money(e->text().trimmed(), errorPos);
        // A field that does not parse enters the formula as 0.
        return errorPos == 0 ? m : 0;
    };
    inputs.StartValue = amount(aeStartValue);
    inputs.Revaluation = amount(aeNewValue);
    inputs.EndValue = amount(elEndValue);
    inputs.FirstSume = amount(aeFirstMonth);
    inputs.MonthDepr = amount(aeMonthDepr);
    inputs.Quarterly = Quarterly();
    // The rows are taken from the grid so that unsaved months count. The cell's own old amount
    // stays out of the depreciation before the run date: for 20240331 the index is 2024 x 12 + 3 =
    // 24291, and the sum takes the months up to 24290, February.
    faList = GridToDepreciationRows();
    // The evaluation does not round, so it is done here. A formula error is thrown before setCell,
    // which leaves the old amount in place.
    const int64_t result = vx::roundedToCents(EvaluateDepreciationFormula(inputs, faList.get(), formula.Formulas));
    setCell(col, row, Money2Text(result));
    // setCell keeps the itemChanged handler silent, so the marking, the totals and the button
    // state are brought up to date from here on.
    markChanged();
    SumDepreciationGrid();
    MoneyChange(elEndValue);
    setRegister();
    sgLines->viewport()->update();
}
