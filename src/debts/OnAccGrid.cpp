// The line grid of the accountable-person card: its columns and headings, per-cell values,
// colours and alignment, the date picker over the date column, the keys, the calculator
// and the row commands.
#include "debts/OnAccDlg.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Money.h"
#include "shell/ButtonImages.h"
#include "shell/Calc.h"
#include "shell/Comps.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <cmath>

namespace {

// Cell moves and edits reach the form through two grid signals. A move goes to gridSelectCell,
// which records the cell in selRect and opens the date picker on the date column or closes it
// elsewhere. A changed text goes to CellEdited, which settles the amount pair and recomputes the
// sums. Code that writes cells itself raises showing_ first and restores its former value, so
// nested writers work. pickerRow_ holds the picker's row, or -1 when closed, and row commands
// close the picker before they shift rows.
constexpr int kTagRole = Qt::UserRole;
constexpr int kLinkColumnWidth = 8;
constexpr int kHeadingHeight = 34;
constexpr int kPictureWidth = 18;
constexpr int kButtonWidth = 24;
// The shares of the other columns in the grid's width.
constexpr int kShares[TOnAccForm::colCount] = {36, 0, 76, 150, 62, 62, 80, 192};
const QColor kEditedRow{0xCF, 0xEF, 0xFF};  // $FFEFCF

// Paints through the grid's own delegate, draws the link picture in the link column and
// gives editors only to the typed columns (the date has its picker).
class LineCellDelegate : public QStyledItemDelegate {
public:
    // aBase is the grid's previous delegate. It is borrowed, not owned, and must live as long as
    // this one because paint calls it.
    LineCellDelegate(TOnAccForm* aForm, QAbstractItemDelegate* aBase, QObject* aParent)
        : QStyledItemDelegate(aParent), form_(aForm), base_(aBase)
    {
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != TOnAccForm::colTrans) {
            base_->paint(p, option, index);
            return;
        }
        // The link column shows only the picture; the entry number in the cell's text merely
        // decides whether it is drawn.
        p->fillRect(option.rect, option.palette.color(QPalette::Button));
        const QPixmap& picture = form_->imTrans;
        if (!index.data().toString().isEmpty() && !picture.isNull())
            p->drawPixmap(option.rect.left(), option.rect.top() + (option.rect.height() - picture.height()) / 2,
                          picture);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The limit of 20 for the document matches the cut AddDocumentRow makes. Columns that
        // reach the default case get no editor, so they can't be typed into.
        int length = 0;
        switch (index.column()) {
        case TOnAccForm::colDoc: length = 20; break;
        case TOnAccForm::colPaid:
        case TOnAccForm::colReturned: length = 40; break;
        case TOnAccForm::colNotes: length = 23; break;
        default: return nullptr;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* e = qobject_cast<QLineEdit*>(editor))
            e->setMaxLength(length);
        return editor;
    }

private:
    TOnAccForm* form_;
    QAbstractItemDelegate* base_;
};

// Packs the date as year, month, day in decimal: 5 March 2024 gives 20240000 + 300 + 5 = 20240305.
// An invalid date gives 0.
int32_t intDateOf(const QDate& aDate) { return aDate.isValid() ? aDate.year() * 10000 + aDate.month() * 100 + aDate.day() : 0; }

}  // namespace

void TOnAccForm::buildGrid()
{
    gridHeader = new QWidget(GroupBox1);
    gridHeader->setObjectName(QStringLiteral("gridHeader"));
    gridHeader->setFixedHeight(kHeadingHeight);
    const QString captions[colCount] = {QStringLiteral("Eil.\nNr."),
                                        QString(),
                                        QStringLiteral("Data"),
                                        QStringLiteral("Dokumentas"),
                                        QStringLiteral("Išmokėta"),
                                        QStringLiteral("Grąžinta (atsiskaityta)"),
                                        QStringLiteral("Skola įmonei\nĮmonės skola"),
                                        QStringLiteral("Pastabos")};
    for (int c = 0; c < colCount; ++c) {
        auto* l = new QLabel(captions[c], gridHeader);
        l->setObjectName(QStringLiteral("Heading") + QString::number(c));
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        headings_[std::size_t(c)] = l;
    }
    docPicture_ = new QLabel(gridHeader);
    docPicture_->setObjectName(QStringLiteral("DocPicture"));
    if (const QList<QPixmap>& images = ImageList1(); images.size() > 83)
        docPicture_->setPixmap(images[83].scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    sbCalc = new QToolButton(gridHeader);
    sbCalc->setObjectName(QStringLiteral("sbCalc"));
    sbCalc->setText(QStringLiteral("="));
    sbCalc->setToolTip(QStringLiteral("Kalkulaitorius, taip pat {Shift+F2}"));
    // Focus leaving the grid runs gridExit, which clears selRect and disables this very button, so
    // the button must not take focus.
    sbCalc->setFocusPolicy(Qt::NoFocus);
    sbCalc->setEnabled(false);
    sbCalc->hide();
    connect(sbCalc, &QToolButton::clicked, this, [this] {
        // Focus goes back to the grid first so that an open cell editor commits its text before
        // CalcCell reads the cell.
        sgLines->setFocus();
        CalcCell();
    });

    sgLines = new TEmiStringGrid(GroupBox1);
    sgLines->setObjectName(QStringLiteral("sgLines"));
    sgLines->setFixedRows(0);
    sgLines->setFixedCols(0);
    sgLines->setColCount(colCount);
    sgLines->setRowCount(1);
    sgLines->verticalHeader()->setDefaultSectionSize(20);
    sgLines->horizontalHeader()->setMinimumSectionSize(0);  // the link column is 8 pixels
    sgLines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sgLines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgLines->setTabKeyNavigation(false);
    sgLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgLines->setSelectionMode(QAbstractItemView::NoSelection);
    sgLines->setMinimumHeight(60);
    // The argument fetches the current delegate before setItemDelegate replaces it. Qt doesn't
    // delete the replaced one, so it can go on painting.
    sgLines->setItemDelegate(new LineCellDelegate(this, sgLines->itemDelegate(), sgLines));
    QPalette pal = sgLines->palette();
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::HighlightedText, Qt::black);
    sgLines->setPalette(pal);
    // Runs per painted cell, so a change of selRect or ldMode shows only after a repaint; that is
    // why the selecting methods update the viewport.
    sgLines->OnGetCellColor = [this](QObject*, int aRow, int aCol, TGridDrawState, TCellAlignment& aAlign,
                                     QColor& aBrush, QFont&) {
        if (aCol == colNo || aCol == colTrans || aCol == colBalance)
            aBrush = palette().color(QPalette::Button);
        else if (ldMode != ldLOOKUP && aRow == selRect.top())
            aBrush = kEditedRow;
        else
            aBrush = Qt::white;
        switch (aCol) {
        case colNo:
        case colPaid:
        case colReturned: aAlign = caMiddleRight; break;
        // The side is chosen by the sign of the number in the tag, not by the cell's text. A zero
        // balance stands on the right.
        case colBalance: aAlign = cellTag(colBalance, aRow).toLongLong() > 0 ? caMiddleLeft : caMiddleRight; break;
        default: aAlign = caMiddleLeft; break;
        }
    };
    connect(sgLines, &QTableWidget::currentCellChanged, this, [this](int row, int col, int prevRow, int prevCol) {
        if (row < 0 || col < 0 || showing_ || ldMode == ldLOOKUP)
            return;
        // A move onto a column that can't be selected is undone: back to the previous cell if that
        // one was selectable, otherwise to the date of the new row. Signals are blocked meanwhile
        // so the correction doesn't re-enter this handler, and gridSelectCell is therefore called
        // by hand.
        if (!cellSelectable(col)) {
            const QSignalBlocker block(sgLines);
            if (prevRow >= 0 && prevCol >= 0 && cellSelectable(prevCol))
                sgLines->setCurrentCell(prevRow, prevCol);
            else
                sgLines->setCurrentCell(row, colDate);
            gridSelectCell(sgLines->currentColumn(), sgLines->currentRow());
            return;
        }
        gridSelectCell(col, row);
    });
    // Qt sends itemChanged for writes by code and for tag changes as well as for typing; showing_
    // tells them apart.
    connect(sgLines, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!showing_ && ldMode != ldLOOKUP)
            CellEdited(item->column(), item->row());
    });

    // The picker is a child of the viewport, so the rectangle visualRect returns can be used for
    // it unchanged.
    DateTimePicker1 = new TMyDateTimePicker(sgLines->viewport());
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->hide();
    DateTimePicker1->fOnExit = [this](QObject*) { closeDatePicker(true); };
}

void TOnAccForm::layOutColumns()
{
    // Size and the event filter can call this before the grid is built.
    if (!sgLines)
        return;
    // The viewport's width already leaves out the vertical scroll bar, so the columns fit beside
    // it.
    const int room = std::max(0, sgLines->viewport()->width() - kLinkColumnWidth);
    int shares = 0;
    for (int s : kShares)
        shares += s;
    // The headings are laid out in gridHeader, outside the grid's frame, and start one frame width
    // in to stand over their columns.
    int left = sgLines->frameWidth();
    for (int c = 0; c < colCount; ++c) {
        // The shares add up to 658. With a viewport of 808 the room is 800 and the date column
        // gets 800 * 76 / 658 = 92. Division rounds down, so a few pixels may stay free at the
        // right.
        const int w = c == colTrans ? kLinkColumnWidth : room * kShares[c] / shares;
        sgLines->setColumnWidth(c, w);
        // The picture before "Dokumentas" and the calculator button after "Pastabos" have
        // their own room in their columns.
        const int picture = c == colDoc ? std::min(w, kPictureWidth) : 0;
        const int button = c == colNotes ? std::min(w - picture, kButtonWidth) : 0;
        headings_[std::size_t(c)]->setGeometry(left + picture, 0, w - picture - button, kHeadingHeight);
        if (c == colDoc)
            docPicture_->setGeometry(left + 1, (kHeadingHeight - 16) / 2, std::max(0, picture - 2), 16);
        if (c == colNotes)
            sbCalc->setGeometry(left + w - button, (kHeadingHeight - 22) / 2, std::max(0, button - 2), 22);
        left += w;
    }
}

void TOnAccForm::Size()
{
    TLookupForm::Size();
    layOutColumns();
}

// ---- cells -----------------------------------------------------------------------------

QVariant TOnAccForm::cellTag(int aCol, int aRow) const
{
    // A cell that was never written has no item. The invalid QVariant returned then reads as 0
    // through toInt or toLongLong, which callers use for "no value".
    const QTableWidgetItem* cell = sgLines->item(aRow, aCol);
    return cell ? cell->data(kTagRole) : QVariant();
}

// A row outside the grid is ignored. A missing item is created, so a tag can be set on a cell
// without text. showing_ is raised because setting the tag also sends itemChanged.
void TOnAccForm::setCellTag(int aCol, int aRow, const QVariant& aTag)
{
    if (aRow < 0 || aRow >= sgLines->rowCount())
        return;
    const bool was = showing_;
    showing_ = true;
    QTableWidgetItem* cell = sgLines->item(aRow, aCol);
    if (!cell) {
        cell = new QTableWidgetItem();
        sgLines->setItem(aRow, aCol, cell);
    }
    cell->setData(kTagRole, aTag);
    showing_ = was;
}

void TOnAccForm::clearGrid()
{
    const bool was = showing_;
    showing_ = true;
    // The picker is dropped without taking its date, which would otherwise be written into a row
    // about to be emptied.
    closeDatePicker(false);
    sgLines->clearContents();
    // One blank row stays, which AddDocumentRow can fill as the first line.
    sgLines->setRowCount(1);
    sgLines->setCurrentItem(nullptr);
    sgLines->clearSelection();
    selRect = QRect(-1, -1, 0, 0);
    showing_ = was;
}

void TOnAccForm::markChanged()
{
    ChangesPending = true;
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(true);
}

// A row holds an amount in one column only: a non-empty colPaid empties colReturned and the other
// way round. Clearing an amount leaves the other column as it is. Because of the guard, a caller
// that raised showing_ must restore it before calling.
void TOnAccForm::CellEdited(int aCol, int aRow)
{
    if (showing_ || ldMode == ldLOOKUP)
        return;
    const bool was = showing_;
    showing_ = true;
    if (aCol == colPaid && !sgLines->Cells(colPaid, aRow).isEmpty())
        sgLines->setCells(colReturned, aRow, QString());
    else if (aCol == colReturned && !sgLines->Cells(colReturned, aRow).isEmpty())
        sgLines->setCells(colPaid, aRow, QString());
    showing_ = was;
    markChanged();
    // The sums come after the pair is settled, so they don't count an amount that has just been
    // replaced.
    RecalcSumes();
    setRegGlButton();
}

void TOnAccForm::SelectLine(int aRow)
{
    if (aRow < 0 || aRow >= sgLines->rowCount())
        return;
    // In selRect, left is the column and top the row. With nothing selected the date column is
    // used.
    const int col = selRect.left() >= 0 ? selRect.left() : colDate;
    {
        // With signals blocked, gridSelectCell doesn't run, so selecting a row by code opens no
        // date picker; selRect has to be set by hand below.
        const QSignalBlocker block(sgLines);
        sgLines->setCurrentCell(aRow, col);
    }
    selRect = QRect(col, aRow, 1, 1);
    sgLines->scrollTo(sgLines->model()->index(aRow, col));
    sgLines->viewport()->update();
}

int TOnAccForm::AddDocumentRow(int32_t aDate, uint8_t aKind, const QString& aNumber, int64_t aAmount, bool aReturned)
{
    int row = sgLines->rowCount() - 1;
    bool used = false;
    // The balance is left out because it is computed, not entered, and would make a blank row look
    // used.
    for (int c = colDate; c < colCount; ++c)
        used = used || (c != colBalance && !sgLines->Cells(c, row).isEmpty());
    // On an empty card with an untouched row, row 0 is filled and returned. With three lines in
    // three rows, the grid grows to four and row 3 is used, numbered 4.
    if (lnList->Count() > 0 || used)
        sgLines->setRowCount(++row + 1);
    const bool was = showing_;
    showing_ = true;
    sgLines->setCells(colNo, row, QString::number(row + 1));
    sgLines->setCells(colDate, row, IntDate2Str4(aDate));
    sgLines->setCells(colDoc, row, aNumber.left(20));
    setCellTag(colDoc, row, int(aKind));
    sgLines->setCells(aReturned ? colReturned : colPaid, row, Money2Text(aAmount));
    showing_ = was;
    RecalcSumes();
    SelectLine(row);
    markChanged();
    return row;
}

bool TOnAccForm::cellSelectable(int aCol) const { return aCol != colNo && aCol != colTrans && aCol != colBalance; }

void TOnAccForm::gridSelectCell(int aCol, int aRow)
{
    // selRect must be set before setRegGlButton, which reads the column and row from it.
    selRect = QRect(aCol, aRow, 1, 1);
    sgLines->viewport()->update();
    if (sbCalc)
        sbCalc->setEnabled(aCol == colPaid || aCol == colReturned);
    setRegGlButton();
    if (aCol == colDate)
        openDatePicker(aRow);
    else
        closeDatePicker(true);
}

void TOnAccForm::gridEnter()
{
    if (ldMode == ldLOOKUP || showing_)
        return;
    if (QToolButton* del = Button(bbiDELETE))
        del->setEnabled(true);
    const int row = sgLines->currentRow(), col = sgLines->currentColumn();
    // An open picker is left alone when focus returns; opening it again would reload it from the
    // cell and lose a date not yet taken.
    if (row >= 0 && col >= 0 && cellSelectable(col) && pickerRow_ < 0)
        gridSelectCell(col, row);
}

void TOnAccForm::gridExit()
{
    if (ldMode == ldLOOKUP)
        return;
    for (TsbName b : {bbiDELETE, bbiREG_GL})
        if (QToolButton* button = Button(b))
            button->setEnabled(false);
    // Without a selected row, DeleteLine and LinkedTrans do nothing and InsertLineDown appends at
    // the end.
    selRect = QRect(-1, -1, 0, 0);
    if (sbCalc)
        sbCalc->setEnabled(false);
    sgLines->viewport()->update();
}

void TOnAccForm::openDatePicker(int aRow)
{
    const QRect cell = sgLines->visualRect(sgLines->model()->index(aRow, colDate));
    int errorPos = 0;
    const QString text = sgLines->Cells(colDate, aRow).trimmed();
    const int32_t date = text.isEmpty() ? 0 : Str2IntDate(text, errorPos);
    pickerRow_ = aRow;
    DateTimePicker1->setGeometry(cell);
    // A blank or unreadable date text opens the picker with an invalid date instead of raising an
    // error.
    DateTimePicker1->SetDate(errorPos == 0 && date > 0 ? IntDate2DateRaw(date) : QDate());
    // The starting date is read back from the picker, so the comparison on closing is between two
    // values the picker itself gave.
    DateTimePicker1->setProperty("oldDate", DateTimePicker1->Date());
    DateTimePicker1->show();
    DateTimePicker1->setFocus();
}

void TOnAccForm::closeDatePicker(bool aTake)
{
    const int row = pickerRow_;
    if (row < 0 || !DateTimePicker1)
        return;
    // Cleared before the picker is hidden: should hiding it run fOnExit, the nested call finds no
    // row and returns, so a cancelled date isn't taken after all.
    pickerRow_ = -1;
    const QDate date = DateTimePicker1->Date();
    const bool changed = date != DateTimePicker1->property("oldDate").toDate();
    DateTimePicker1->hide();
    // An unchanged date writes nothing and so leaves no pending change. The row is checked because
    // the grid may have shrunk since the picker opened.
    if (!aTake || !changed || row >= sgLines->rowCount())
        return;
    const bool was = showing_;
    showing_ = true;
    sgLines->setCells(colDate, row, date.isValid() ? IntDate2Str4(intDateOf(date)) : QString());
    showing_ = was;
    // The write above was hidden from itemChanged, so the edit is reported here, once showing_ has
    // its former value again.
    CellEdited(colDate, row);
}

// Returns true when the key was used up here, so FormKeyDown doesn't pass it on to the base form.
bool TOnAccForm::gridKeyDown(int aKey, Qt::KeyboardModifiers aShift)
{
    if (ldMode == ldLOOKUP)
        return false;
    const int row = sgLines->currentRow(), col = sgLines->currentColumn();
    if (row < 0 || col < 0)
        return false;
    const bool shift = aShift & Qt::ShiftModifier;
    if (aKey == Qt::Key_Tab || aKey == Qt::Key_Backtab) {
        const bool back = aKey == Qt::Key_Backtab || shift;
        int to = col;
        int toRow = row;
        // Tab runs date, document, paid, returned and back to the date of the same row. From the
        // notes it goes to the date, in the next row if there is one.
        if (!back)
            to = col == colReturned ? colDate : col == colNotes ? colDate : col + 1;
        else
            to = col == colDate ? colReturned : col == colNotes ? colReturned : col - 1;
        if (!back && col == colNotes && row + 1 < sgLines->rowCount())
            toRow = row + 1;
        // The move sends currentCellChanged, so the picker opens or closes and the buttons follow
        // just as for a mouse click.
        sgLines->setCurrentCell(toRow, to);
        return true;
    }
    if (aKey == Qt::Key_F2 && shift && (col == colPaid || col == colReturned)) {
        CalcCell();
        return true;
    }
    return false;
}

bool TOnAccForm::FormKeyDown(QKeyEvent* e)
{
    if (ldMode != ldLOOKUP && sgLines) {
        QWidget* focus = focusWidget();
        const int key = e->key();
        const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
        if (focus == DateTimePicker1 && tab) {
            // Tab in the picker acts in the grid.
            closeDatePicker(true);
            sgLines->setFocus();
            return gridKeyDown(key, e->modifiers());
        }
        // A focused child of the grid other than the picker is taken to be a cell editor. Only Tab
        // is intercepted there; other keys go to the base form's handling.
        if (focus && focus != sgLines && sgLines->isAncestorOf(focus) && focus != DateTimePicker1 && tab) {
            sgLines->setFocus();  // the cell's editor hands its text over as it goes
            return gridKeyDown(key, e->modifiers());
        }
        if (focus == sgLines && gridKeyDown(key, e->modifiers()))
            return true;
    }
    return TLookupForm::FormKeyDown(e);
}

bool TOnAccForm::eventFilter(QObject* aWatched, QEvent* e)
{
    // The columns follow the grid's own width, which its layout sets after the form's resize.
    if (sgLines && aWatched == sgLines->viewport() && e->type() == QEvent::Resize)
        layOutColumns();
    if (aWatched == sgLines) {
        if (e->type() == QEvent::FocusIn) {
            gridEnter();
        } else if (e->type() == QEvent::FocusOut) {
            // During FocusOut, Qt already reports the new focus widget. A move to the picker or a
            // cell editor counts as staying in the grid, so the selection and buttons are kept.
            QWidget* to = QApplication::focusWidget();
            const bool inGrid = to && (to == DateTimePicker1 || sgLines->isAncestorOf(to));
            if (!inGrid)
                gridExit();
        }
    }
    return TLookupForm::eventFilter(aWatched, e);
}

// ---- rows ------------------------------------------------------------------------------

void TOnAccForm::InsertLineDown()
{
    if (ldMode == ldLOOKUP)
        return;
    // The new row goes below the selected one, or to the end when none is selected.
    const int row = selRect.top() >= 0 ? selRect.top() + 1 : sgLines->rowCount();
    // pickerRow_ is a plain index, so the date must be written before the insertion moves the
    // rows.
    closeDatePicker(true);
    sgLines->insertRow(row);
    if (rSel >= row)
        ++rSel;  // the document's row moved down with the rows below
    SelectLine(row);
    RecalcSumes();
    markChanged();
}

void TOnAccForm::InsertLineUp()
{
    if (ldMode == ldLOOKUP)
        return;
    // The new row takes the selected row's place and pushes it down. With no selection it goes
    // before the last row.
    const int row = selRect.top() >= 0 ? selRect.top() : std::max(0, sgLines->rowCount() - 1);
    const bool picker = pickerRow_ >= 0;
    closeDatePicker(true);
    sgLines->insertRow(row);
    if (rSel >= row)
        ++rSel;
    SelectLine(row);
    if (picker) {
        openDatePicker(row);
        // The new row's date cell is blank, so the picker's remembered starting date is invalid.
        // Today set afterwards therefore counts as a change and is written when the picker closes.
        DateTimePicker1->SetDate(IntDate2DateRaw(TodayDate));
    }
    RecalcSumes();
    markChanged();
}

void TOnAccForm::DeleteLine()
{
    const int row = selRect.top();
    if (ldMode == ldLOOKUP || row < 0 || row >= sgLines->rowCount())
        return;
    const bool picker = pickerRow_ >= 0;
    // The picked date is discarded, since its row is about to go.
    closeDatePicker(false);
    // The tag has to be read before the row and its items are removed.
    if (cellTag(colTrans, row).toInt() != 0)
        trnList->Add(0);  // a link dropped in this edit
    const bool was = showing_;
    // Removing a row can move the current cell; showing_ keeps that from running gridSelectCell
    // and opening the picker midway.
    showing_ = true;
    // The last remaining row is emptied instead of removed, so the grid keeps at least one row.
    // takeItem hands over ownership, hence the delete, and the tags go with the items.
    if (sgLines->rowCount() > 1) {
        sgLines->removeRow(row);
    } else {
        for (int c = 0; c < colCount; ++c)
            delete sgLines->takeItem(row, c);
    }
    showing_ = was;
    // The document's row: gone with the row, or one up when it was below it.
    if (rSel == row)
        rSel = -1;
    else if (rSel > row)
        --rSel;
    // The row that moved up is selected, or the new last one: deleting row 4 of rows 0 to 4
    // selects row 3.
    const int selected = std::min(row, sgLines->rowCount() - 1);
    SelectLine(selected);
    if (picker && sgLines->rowCount() > 0)
        openDatePicker(selected);
    RecalcSumes();
    markChanged();
}

// ---- the calculator --------------------------------------------------------------------

void TOnAccForm::CalcCell()
{
    const int row = sgLines->currentRow(), col = sgLines->currentColumn();
    if (ldMode == ldLOOKUP || row < 0 || (col != colPaid && col != colReturned))
        return;
    const QString before = sgLines->Cells(col, row);
    int32_t errorPos = 0;
    // Text that can't be read as money starts the calculator at 0 instead of stopping with an
    // error.
    int64_t amount = Str2Money(before.trimmed(), errorPos);
    if (errorPos != 0)
        amount = 0;
    // Money is held in ten-thousandths: 125000 is shown as 12.5.
    double value = double(amount) / 10000.0;
    if (!Calculator(value))
        return;
    // Rounding to the nearest unit absorbs floating-point error and further decimals: 1.23456
    // becomes 12345.6 and is stored as 12346.
    const QString after = Money2Text(int64_t(std::llround(value * 10000.0)));
    // The texts are compared, so a result that reads the same leaves the card unchanged.
    if (after == before)
        return;
    const bool was = showing_;
    showing_ = true;
    sgLines->setCells(col, row, after);
    showing_ = was;
    // Called directly because showing_ hid the write; it empties the other amount column and
    // updates the sums as for typed text.
    CellEdited(col, row);
}

bool TOnAccForm::Calculator(double& aValue)
{
    return vx::calculate(this, aValue, calculator);
}
