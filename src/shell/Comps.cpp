/*
 * Implements the input rules and the drawing of the small dialog controls. The combo and the two
 * grids put key presses to a CtrlEnterRule, while the memo keeps a flag of its own; an event they
 * ignore goes on to the parent widget, where the dialog can act on it. The string grid stores
 * titles and data alike as table items, and its cell delegate settles colours and alignment at
 * paint time. Edit buttons track what the dialog wants apart from what is shown.
 */
#include "shell/ButtonImages.h"
#include "shell/Comps.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextBlock>

namespace vx {

// The flag outlives the press that set it: an Enter whose own event carries no Ctrl still counts
// until a release with Ctrl clears it.
bool CtrlEnterRule::pressed(const QKeyEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier)
        ctrlFlag = true;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    return enter && ctrlFlag;
}

void CtrlEnterRule::released(const QKeyEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier)
        ctrlFlag = false;
}

}  // namespace vx

namespace {

bool isEnter(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }

Qt::Alignment qtAlignment(TCellAlignment a)
{
    static const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    // Relies on TCellAlignment running row by row, three to a row: caMiddleRight is 5, so 5 / 3 =
    // 1 gives the vertical centre and 5 % 3 = 2 the right side.
    return vertical[a / 3] | horizontal[a % 3];
}

// Fills each cell with the brush and draws its text on one line, 2 pixels inside the
// box, placed by the alignment that the grid's colour event may change.
class EmiCellDelegate : public QStyledItemDelegate {
public:
    explicit EmiCellDelegate(TEmiStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TCellAlignment alignment = grid_->DefaultCellsAlignment();
        const bool fixed = index.row() < grid_->FixedRows() || index.column() < grid_->FixedCols();
        TGridDrawState state = fixed ? gdFixed : 0;
        if (option.state & QStyle::State_Selected)
            state |= gdSelected;
        if (option.state & QStyle::State_HasFocus)
            state |= gdFocused;
        const QPalette& pal = option.palette;
        // A title cell keeps the button colour even when it is selected.
        QColor brush = fixed ? pal.color(QPalette::Button)
                             : (state & gdSelected) ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
        QFont font = option.font;
        painter->save();
        QColor textColor = (state & gdSelected) && !fixed ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
        if (grid_->OnGetCellColor) {
            const QColor offered = brush;
            // Alignment, brush and font are locals passed by reference, so what the handler
            // changes holds for this cell and this paint alone.
            grid_->OnGetCellColor(grid_, index.row(), index.column(), state, alignment, brush, font);
            // A selected cell given a brush of its own is no longer on the highlight: its
            // text in the highlight's colour could vanish (white on white).
            if (brush != offered)
                textColor = pal.color(QPalette::Text);
        }
        // A cell given its own text colour (a marked cell) keeps it.
        if (const QVariant own = index.data(Qt::ForegroundRole); own.isValid())
            textColor = own.value<QBrush>().color();
        painter->fillRect(option.rect, brush);
        painter->setFont(font);
        painter->setPen(textColor);
        painter->drawText(option.rect.adjusted(2, 2, -2, -2), int(qtAlignment(alignment)) | Qt::TextSingleLine,
                          index.data().toString());
        painter->restore();
    }

private:
    TEmiStringGrid* grid_;
};

}  // namespace

TEditButton::TEditButton(const QIcon& aIcon, QObject* aParent) : QAction(aIcon, QString(), aParent)
{
    // QAction::setVisible is not virtual, so a call through the base class is noticed by the
    // changed signal instead.
    connect(this, &QAction::changed, this, [this] { visibilityAsked(); });
    showAsAsked();
}

void TEditButton::setVisible(bool aVisible)
{
    wanted_ = aVisible;
    showAsAsked();
}

void TEditButton::forgetConnections()
{
    answered_ = false;
    showAsAsked();
}

void TEditButton::connectNotify(const QMetaMethod& aSignal)
{
    QAction::connectNotify(aSignal);
    // The first connection to triggered is enough, and a later disconnect does not hide the button
    // again.
    if (!answered_ && aSignal == QMetaMethod::fromSignal(&QAction::triggered)) {
        answered_ = true;
        showAsAsked();
    }
}

// Tells a visibility change made through QAction from other property changes. If a dialog shows an
// unanswered button that way, isVisible() is true while shown_ is false; the wish is stored in
// wanted_ and showAsAsked hides the button again until something answers.
void TEditButton::visibilityAsked()
{
    if (own_ || isVisible() == shown_)
        return;  // another property changed
    wanted_ = isVisible();
    shown_ = wanted_;
    if (wanted_ && !answered_)
        showAsAsked();
}

void TEditButton::showAsAsked()
{
    // own_ and shown_ are set before the call because QAction::setVisible emits changed at once,
    // and visibilityAsked would otherwise take it for a request of the dialog.
    own_ = true;
    shown_ = wanted_ && answered_;
    QAction::setVisible(shown_);
    own_ = false;
}

TLookupEdit::TLookupEdit(QWidget* parent) : QLineEdit(parent)
{
    left_ = new TEditButton(vx::standardIcon(QStyle::SP_FileDialogContentsView), this);
    addAction(left_, QLineEdit::LeadingPosition);
    right_ = new TEditButton(vx::standardIcon(QStyle::SP_ArrowDown), this);
    addAction(right_, QLineEdit::TrailingPosition);
    // Has to follow both addAction calls, as the connections they make would otherwise count as
    // answers and show idle buttons.
    left_->forgetConnections();
    right_->forgetConnections();
}

void TLookupEdit::searchOnRight()
{
    left_->setVisible(false);
    right_->setProperty("ImageIndex", 0);
}

TLookupButton::TLookupButton(QWidget* parent) : QToolButton(parent)
{
    setToolTip(QStringLiteral("Veikia paieška, o taip pat {F5}, taip pat ieškomo pradžia + {F5}"));
}

void TAlignedEdit::setAlignment(TAlignment value)
{
    alignment_ = value;
    // The order follows TAlignment, whose value is the index.
    static const Qt::Alignment flags[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    QLineEdit::setAlignment(flags[value] | Qt::AlignVCenter);
}

TxComboBox::TxComboBox(QWidget* parent) : QComboBox(parent) {}

void TxComboBox::setMaxLength(int n)
{
    maxLength_ = n;
    // A length of 0 or less puts back QLineEdit's default limit of 32767.
    if (lineEdit())
        lineEdit()->setMaxLength(n > 0 ? n : 32767);
}

QString TxComboBox::Data() const
{
    if (maxLength_ <= 0)
        throw EAssertionFailed(QStringLiteral("TXCOMBOBOX.GETDATA -> MaxLength<=0 (Comps, 1201)"));
    // Typed text in an editable combo can differ from the current item, so the item counts only
    // while its text stands in the edit. With MaxLength 3, "A01 Sand" gives "A01", and a shorter
    // text comes back whole.
    const bool selected = currentIndex() >= 0 && (!isEditable() || currentText() == itemText(currentIndex()));
    return (selected ? itemText(currentIndex()) : currentText()).left(maxLength_);
}

// Compares the value with the code part of the items and selects the first match. A value without
// a match is added as an item and selected, so an unknown code still shows. Clearing the index
// first makes currentIndexChanged fire even when the same item is chosen again.
void TxComboBox::setData(const QString& value)
{
    setCurrentIndex(-1);
    for (int i = 0; i < count(); ++i)
        if (itemText(i).left(maxLength_) == value) {
            setCurrentIndex(i);
            return;
        }
    addItem(value);
    setCurrentIndex(count() - 1);
}

void TxComboBox::keyPressEvent(QKeyEvent* event)
{
    if (rule_.pressed(event))
        return event->ignore();  // the dialog's save key
    QComboBox::keyPressEvent(event);
}

void TxComboBox::keyReleaseEvent(QKeyEvent* event)
{
    rule_.released(event);
    QComboBox::keyReleaseEvent(event);
}

// Without wrapping a text block shows as one line, so what the user sees agrees with the blocks
// that the limits count.
TxMemo::TxMemo(QWidget* parent) : QPlainTextEdit(parent) { setLineWrapMode(QPlainTextEdit::NoWrap); }

QStringList TxMemo::Lines() const { return toPlainText().split(QLatin1Char('\n')); }

// Tells whether a key would make a line too long. A block's length() counts its separator, hence
// the - 1. Backspace at a line's start and Delete at its end join two lines: with NSymbs 40, lines
// of 30 and 15 stay apart, while 25 and 15 may join. Both limits default to 0, which refuses
// printable characters and Enter alike, so the form must set them before use.
bool TxMemo::refuses(const QKeyEvent* event)
{
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const int column = cursor.positionInBlock();
    const QString typed = event->text();
    if (event->key() == Qt::Key_Backspace)
        return column == 0 && block.blockNumber() > 0 && !cursor.hasSelection() &&
               block.previous().length() - 1 + block.length() - 1 > NSymbs;
    if (event->key() == Qt::Key_Delete)
        return column == block.length() - 1 && block.blockNumber() < NLines - 1 && block.next().isValid() &&
               !cursor.hasSelection() && block.length() - 1 + block.next().length() - 1 > NSymbs;
    if (typed.size() == 1 && typed[0].unicode() > 31 && !isEnter(event))
        return block.length() - 1 >= NSymbs;
    return false;
}

// Runs when the document already has NLines blocks or more, so a line before the last allowed one
// has a next line to go to. On the last allowed line the caret returns to its start.
void TxMemo::moveCaretForRefusedEnter()
{
    QTextCursor cursor = textCursor();
    if (cursor.blockNumber() >= NLines - 1)
        cursor.movePosition(QTextCursor::StartOfBlock);
    else {
        cursor.movePosition(QTextCursor::NextBlock);
    }
    setTextCursor(cursor);
}

void TxMemo::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier)
        ctrlFlag = true;
    if (isEnter(event)) {
        if (ctrlFlag) {
            // Cleared at once, so that a later plain Enter breaks the line even if the release of
            // Ctrl never reaches the memo.
            ctrlFlag = false;
            return event->ignore();  // the dialog's save key
        }
        if (document()->blockCount() >= NLines) {
            QApplication::beep();
            return moveCaretForRefusedEnter();
        }
        return QPlainTextEdit::keyPressEvent(event);
    }
    if (refuses(event)) {
        QApplication::beep();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TxMemo::keyReleaseEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier)
        ctrlFlag = false;
    QPlainTextEdit::keyReleaseEvent(event);
}

void TxMemo::insertFromMimeData(const QMimeData* source)
{
    // Pasted text does not pass through refuses; it goes in whole, and the line widths are put
    // right afterwards.
    QPlainTextEdit::insertFromMimeData(source);
    reflowAfterPaste();
}

// Each allowed line's excess starts the next line; the last allowed line is cut.
void TxMemo::reflowAfterPaste()
{
    constexpr int kMaxCarry = 255;
    QStringList lines = Lines();
    // Working downwards lets one pass carry the excess on. With NSymbs 10 and NLines 3, a single
    // line of 25 characters becomes 10, 10 and 5. At most 255 characters move on from a line; the
    // rest of a longer excess is dropped.
    for (int i = 0; i < NLines - 1 && i < lines.size(); ++i) {
        if (lines[i].size() <= NSymbs)
            continue;
        const QString excess = lines[i].mid(NSymbs, kMaxCarry);
        lines[i].truncate(NSymbs);
        if (i + 1 < lines.size())
            lines[i + 1].prepend(excess);
        else
            lines.append(excess);
    }
    if (NLines > 0 && lines.size() >= NLines)
        lines[NLines - 1].truncate(NSymbs);
    const QString text = lines.join(QLatin1Char('\n'));
    // setPlainText resets the caret and the undo history, so text that already fits is left
    // untouched.
    if (text != toPlainText()) {
        setPlainText(text);
        moveCursor(QTextCursor::End);
    }
}

TEmiStringGrid::TEmiStringGrid(QWidget* parent) : QTableWidget(5, 5, parent)
{
    // Titles are ordinary cells of the first rows and columns, so Qt's own headers are hidden.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setItemDelegate(new EmiCellDelegate(this));
}

void TEmiStringGrid::setFixedRows(int n)
{
    fixedRows_ = n;
    viewport()->update();
}

void TEmiStringGrid::setFixedCols(int n)
{
    fixedCols_ = n;
    viewport()->update();
}

// Keeps the current column but stays out of the title columns; with no current cell
// currentColumn() is -1 and fixedCols_ is taken.
void TEmiStringGrid::setRow(int row) { setCurrentCell(row, std::max(currentColumn(), fixedCols_)); }

QString TEmiStringGrid::Cells(int col, int row) const
{
    const QTableWidgetItem* cell = item(row, col);
    return cell ? cell->text() : QString();
}

void TEmiStringGrid::setCells(int col, int row, const QString& text)
{
    // Text for a cell outside the grid is dropped, so the grid must be sized before it is filled.
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount())
        return;
    if (QTableWidgetItem* cell = item(row, col))
        cell->setText(text);
    else
        setItem(row, col, new QTableWidgetItem(text));
}

// Writes titles to the rows the grid has now and blanks those without one. Index 0 is the corner
// cell, which setColTitles writes too, so the later call decides its text.
void TEmiStringGrid::setRowTitles(const QStringList& titles)
{
    rowTitles_ = titles;
    for (int row = 0; row < rowCount(); ++row)
        setCells(0, row, row < titles.size() ? titles[row] : QString());
    viewport()->update();
}

void TEmiStringGrid::setColTitles(const QStringList& titles)
{
    colTitles_ = titles;
    for (int col = 0; col < columnCount(); ++col)
        setCells(col, 0, col < titles.size() ? titles[col] : QString());
    viewport()->update();
}

void TEmiStringGrid::setDefaultCellsAlignment(TCellAlignment value)
{
    if (value == alignment_)
        return;
    alignment_ = value;
    viewport()->update();
}

void TEmiStringGrid::emptyRow(int row)
{
    // takeItem hands the item over to the caller, which must delete it; for an empty cell it gives
    // null, and deleting that does nothing.
    for (int col = 0; col < columnCount(); ++col)
        delete takeItem(row, col);
}

void TEmiStringGrid::AppendRow()
{
    insertRow(rowCount());
    emptyRow(rowCount() - 1);
    setRow(rowCount() - 1);
}

void TEmiStringGrid::InsertRow(int aRow)
{
    if (aRow < fixedRows_)
        return;
    const int current = currentRow();
    if (aRow < rowCount()) {
        insertRow(aRow);
    } else {
        // A row past the end grows the grid until that row exists: with 5 rows, aRow 7 adds three.
        while (rowCount() <= aRow)
            insertRow(rowCount());
    }
    // Qt moves the current cell along with its shifted row; this puts it back on the same row
    // number.
    if (current >= 0)
        setRow(current);
}

void TEmiStringGrid::DeleteRow(int aRow)
{
    // Title rows are never deleted.
    if (aRow >= rowCount() || aRow < fixedRows_)
        return;
    const int current = currentRow();
    emptyRow(aRow);
    // The last row below the titles is emptied but kept: with one title row, a grid of 2 rows
    // stays at 2, and one of 3 shrinks to 2.
    if (rowCount() - fixedRows_ > 1)
        removeRow(aRow);
    if (current >= 0 && current < rowCount())
        setRow(current);
}

void TEmiStringGrid::keyPressEvent(QKeyEvent* event)
{
    if (rule_.pressed(event))
        return event->ignore();
    QTableWidget::keyPressEvent(event);
}

void TEmiStringGrid::keyReleaseEvent(QKeyEvent* event)
{
    rule_.released(event);
    QTableWidget::keyReleaseEvent(event);
}

void TEmiStringGrid::wheelEvent(QWheelEvent* event)
{
    // A single row leaves nothing to scroll through, so the wheel is passed to the parent.
    if (rowCount() < 2)
        return event->ignore();
    QTableWidget::wheelEvent(event);
}

TCtrlValueListEditor::TCtrlValueListEditor(QWidget* parent) : QTableWidget(0, 2, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    verticalHeader()->hide();
}

void TCtrlValueListEditor::keyPressEvent(QKeyEvent* event)
{
    if (rule_.pressed(event))
        return event->ignore();
    QTableWidget::keyPressEvent(event);
}

void TCtrlValueListEditor::keyReleaseEvent(QKeyEvent* event)
{
    rule_.released(event);
    QTableWidget::keyReleaseEvent(event);
}

void TColorTabSheet::setColor(const QColor& value)
{
    if (value == color_)
        return;
    color_ = value;
    update();
}

void TColorTabSheet::paintEvent(QPaintEvent* event)
{
    if (color_.isValid()) {
        QPainter p(this);
        p.fillRect(rect(), color_);
        return;
    }
    QWidget::paintEvent(event);
}

TTransparentGroupbox::TTransparentGroupbox(QWidget* parent) : QGroupBox(parent)
{
    setAutoFillBackground(false);
    // Qt then does not erase the area before painting, which keeps what the parent drew.
    setAttribute(Qt::WA_NoSystemBackground);
}
