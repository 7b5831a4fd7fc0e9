// The purchase line grid: its columns and header panels with their splitters (widths kept
// per user), the cell rules of adding and editing, the keys, the line tax-code box and the
// calculator.
#include "purchases/Prch_Low.h"

#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/MyErrors.h"
#include "ledger/CardRecords.h"
#include "shell/Calc.h"
#include "shell/Comps.h"
#include "shell/LineGrid.h"
#include "shell/SplitterHeader.h"
#include "shell/mmDropDownPanel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// Builds the grid in which a purchase's lines are shown and edited, and steers the focus through
// it. The header panels are the source of the column widths, and the grid's columns are fitted to
// them. Texts flow from lnList into the cells through SetDataLine and SetDataLines with showing_
// raised, which marks a change as display rather than typing. One tax-code box floats over the
// current tax cell; selecting a cell hides or reopens it, and its changes go back through
// GetDataLine.
constexpr int kRows = 255;
constexpr int kCols = 8;
constexpr int kSplitterWidth = 2;
// The store's panel holds its caption and its list button.
const int kPanelWidths[kCols] = {100, 90, 240, 50, 70, 80, 90, 80};
const QColor kSelectedRow{0xCF, 0xEF, 0xFF};

// Built anew for each use from the same panels, splitters and width, so laying out, restoring and
// dragging follow one set of measures.
vx::SplitterHeader purchaseColumnHeader(const std::array<QLabel*, kCols>& aPanels, const std::array<QFrame*, kCols - 1>& aSplitters)
{
    return {aPanels, aSplitters, {kSplitterWidth, 4}};
}

// Codes and stores are typed in upper case.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only the first two columns, code and store, are forced to upper case; the cast leaves an
        // editor that is not a line edit alone.
        if (auto* e = qobject_cast<QLineEdit*>(editor); e && index.column() <= 1)
            vx::upperCaseAsTyped(e);
        return editor;
    }
};

}  // namespace

void TPrchFormLow::buildGrid()
{
    gbGrid = new QWidget(this);
    gbGrid->setObjectName(QStringLiteral("gbGrid"));
    auto* v = new QVBoxLayout(gbGrid);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    gridHeader = new QWidget(gbGrid);
    gridHeader->setObjectName(QStringLiteral("gridHeader"));
    const QString captions[kCols] = {QStringLiteral("Kodas"),  QStringLiteral("Sandėlis"), QStringLiteral("Pavadinimas"),
                                     QStringLiteral("Matas"),  QStringLiteral("Kiekis"),   QStringLiteral("Kaina"),
                                     QStringLiteral("Suma"),   QStringLiteral("PVM kodas")};
    using Header = vx::SplitterHeader;
    Header::makePanels(gridHeader, captions, kPanelWidths, 20, pn);
    // Each list button in the panel of the column it searches, the calculator in the price's.
    const QString dots = QStringLiteral("..."), hint = searchHint();
    sbProdCode = Header::panelButton(pn[0], "sbProdCode", dots, hint);
    sbProdStore = Header::panelButton(pn[1], "sbProdStore", dots, hint);
    sbProdName = Header::panelButton(pn[2], "sbProdName", dots, hint);
    sbCalc = Header::panelButton(pn[5], "sbCalc", QStringLiteral("="), QStringLiteral("Kalkulaitorius, taip pat {Shift+F2}"));
    // The splitters come after the buttons because their height is fitted to sbProdCode, which
    // must exist by then.
    Header::makeSplitters(gridHeader, kSplitterWidth, Header::fitToButton(gridHeader, pn, sbProdCode, 20), this, sp);
    layOutColumnHeader();
    v->addWidget(gridHeader);

    sgLines = new TEmiStringGrid(gbGrid);
    vx::setUpLineGrid(*sgLines, kCols, kRows, 21, this);
    sgLines->setItemDelegate(new LineDelegate(sgLines));
    fitColumnsToPanels();
    v->addWidget(sgLines, 1);

    // A child of the viewport, so the rectangle visualRect gives for a cell can be used as the
    // box's geometry without conversion.
    cbItemTax = new TxComboBox(sgLines->viewport());
    cbItemTax->setObjectName(QStringLiteral("cbItemTax"));
    cbItemTax->setMaxLength(10);
    cbItemTax->hide();
    // The filter is what notices the box losing focus and lets cbItemTaxExit write its text into
    // the cell.
    cbItemTax->installEventFilter(this);

    sgLines->OnGetCellColor = [this](QObject*, int aRow, int aCol, TGridDrawState, TCellAlignment& aAlign,
                                     QColor& aBrush, QFont&) {
        // The computed sum keeps the button colour even in the selected row, as its test comes
        // first. The selected row is marked only while editing.
        if (aCol == kSumCol)
            aBrush = palette().color(QPalette::Button);
        else if (editing() && aRow == selRect.top())
            aBrush = kSelectedRow;
        else
            aBrush = Qt::white;
        aAlign = aCol >= 4 && aCol <= 6 ? caMiddleRight : caMiddleLeft;
    };
    wireLineGrid(false);
    connect(cbItemTax, &QComboBox::currentTextChanged, this, [this] { cbTaxChange(cbItemTax); });
}

// ---- column layout ---------------------------------------------------------------------------

void TPrchFormLow::layOutColumnHeader() { purchaseColumnHeader(pn, sp).layOut(); }

void TPrchFormLow::fitColumnsToPanels()
{
    // A resize can come before buildGrid has made the grid, when there are no columns to fit.
    if (sgLines)
        purchaseColumnHeader(pn, sp).fitColumns(*sgLines);
}

void TPrchFormLow::RestoreColumnWidths()
{
    std::unique_ptr<QSettings> settings = openSettings();
    // Places kept without the last splitter's are not this header's: none is taken.
    if (!settings->contains(settingsGroup() + QStringLiteral("/Splitter7/Left")))
        return;
    purchaseColumnHeader(pn, sp).restore(*settings, settingsGroup(), *sgLines);
}

void TPrchFormLow::SplitterMoved(int aSplitter)
{
    purchaseColumnHeader(pn, sp).splitterMoved(aSplitter, *openSettings(), settingsGroup(), *sgLines);
}

void TPrchFormLow::Size()
{
    TCustForm::Size();
    fitColumnsToPanels();
}

// ---- lines -----------------------------------------------------------------------------------

void TPrchFormLow::SetDataLine(int aRow, const purchase_detail_class_type& aLine)
{
    if (aRow >= sgLines->rowCount())
        sgLines->setRowCount(aRow + 1);  // a stored purchase of more lines shows them all
    const purchase_detail_record_type& l = aLine.Line;
    const uint8_t decimals = vx::purchasePriceDecimals();
    // The sum is worked out for display from the price in cents: quantity 3 at 1250 gives 3750,
    // shown as 37.50 with two decimals.
    const double sum = vx::purchaseLineQuantity(l) * l.PrchPrice;
    const QString texts[kCols] = {l.ItemProdCode.text(),
                                  l.ItemStore.text(),
                                  l.ItemName.text(),
                                  l.ItemMeasure.text(),
                                  vx::purchaseQuantityText(l),
                                  l.PrchPrice == 0 ? QStringLiteral("0") : Float2MoneyStr(decimals, l.PrchPrice),
                                  sum == 0 ? QStringLiteral("0") : Float2MoneyStr(decimals, sum),
                                  l.iSAF.Tax.Code.text()};
    // The earlier value is put back instead of false, because SetDataLines calls this with
    // showing_ already raised and needs it to stay so for the rows that follow.
    const bool was = showing_;
    showing_ = true;
    for (int c = 0; c < kCols; ++c)
        sgLines->setCells(c, aRow, texts[c]);
    showing_ = was;
}

void TPrchFormLow::SetCellQuietly(int aCol, int aRow, const QString& aText)
{
    const bool was = showing_;
    showing_ = true;
    sgLines->setCells(aCol, aRow, aText);
    showing_ = was;
}

void TPrchFormLow::SetDataLines()
{
    const bool was = showing_;
    showing_ = true;
    // The grid is brought up to 255 rows but not cut down here, so the clearing below runs over
    // the actual row count and leaves no text of a longer purchase behind.
    if (sgLines->rowCount() < kRows)
        sgLines->setRowCount(kRows);
    for (int r = 0; r < sgLines->rowCount(); ++r)
        for (int c = 0; c < kCols; ++c)
            sgLines->setCells(c, r, QString());
    if (lnList) {
        if (lnList->Count() > sgLines->rowCount())
            sgLines->setRowCount(lnList->Count());
        for (int32_t i = 0; i < lnList->Count(); ++i)
            SetDataLine(i, *lnList->At(i));
    }
    showing_ = was;
}

// ---- cells -----------------------------------------------------------------------------------

void TPrchFormLow::setSearchButtons(int aCol)
{
    // Any move to another cell closes the box first, so openItemTaxBox has to be called after this
    // method, not before.
    cbItemTax->hide();
    TDocFormLow::setSearchButtons(aCol);
}

void TPrchFormLow::openItemTaxBox(int aCol, int aRow)
{
    const QRect cell = sgLines->visualRect(sgLines->model()->index(aRow, aCol));
    cbItemTax->setGeometry(cell.left(), cell.top(), cell.width(), cbItemTax->sizeHint().height());
    const bool was = showing_;
    showing_ = true;
    // A cell text that is not in the list leaves the first entry chosen. showing_ keeps this
    // preset from being taken by cbItemTaxChange as the user's choice.
    cbItemTax->setCurrentIndex(0);
    const int item = cbItemTax->findText(sgLines->Cells(aCol, aRow));
    if (item >= 0)
        cbItemTax->setCurrentIndex(item);
    showing_ = was;
    Modified();
    cbItemTax->show();
}

bool TPrchFormLow::sgLinesSelectCell(int aCol, int aRow)
{
    // Refusing the sum column keeps the selection off a value that is computed from quantity and
    // price.
    if (!editing() || aCol == kSumCol)
        return false;
    // selRect decides which row is coloured, so the viewport is repainted right after it changes.
    selRect = QRect(aCol, aRow, 1, 1);
    sgLines->viewport()->update();
    setSearchButtons(aCol);
    if (aCol == kTaxCol)
        openItemTaxBox(aCol, aRow);
    return true;
}

void TPrchFormLow::cellEntered(int aCol, int aRow)
{
    setSearchButtons(aCol);
    if (aCol == kTaxCol && aRow >= 0)
        openItemTaxBox(aCol, aRow);
}

void TPrchFormLow::linesLeft()
{
    // Focus passing into the tax box is not a departure from the lines, as the box belongs to the
    // grid.
    if (!cbItemTax->isVisible())
        sgLinesExit();
}

QChar TPrchFormLow::sgLinesKeyPress(QChar aKey) const
{
    return sbProdCode->isEnabled() || sbProdStore->isEnabled() ? aKey.toUpper() : aKey;
}

bool TPrchFormLow::sgLinesKeyDown(int aKey, Qt::KeyboardModifiers aShift)
{
    if (!editing())
        return false;
    const int row = sgLines->currentRow(), col = sgLines->currentColumn();
    const bool shift = aShift & Qt::ShiftModifier;
    if (aKey == Qt::Key_Tab && !shift && col == kPriceCol) {
        // "Suma" is skipped.
        sgLines->setCurrentCell(row, kTaxCol);
        return true;
    }
    // Going back from the first column lands on the price of the row above: from row 4 to row 3.
    // In row 0 it lands on the price of the same row.
    if ((aKey == Qt::Key_Backtab || (aKey == Qt::Key_Tab && shift)) && col == 0) {
        sgLines->setCurrentCell(row > 0 ? row - 1 : row, kPriceCol);
        return true;
    }
    if ((aKey == Qt::Key_Backtab || (aKey == Qt::Key_Tab && shift)) && col == kTaxCol) {
        sgLines->setCurrentCell(row, kPriceCol);
        return true;
    }
    if (aKey == Qt::Key_F5 && !shift)
        return pressLineSearch();
    if (aKey == Qt::Key_F2 && shift && col == kPriceCol && row >= 0) {
        const QString before = sgLines->Cells(col, row);
        vx::RateFileRecords rates(*Btr(dbRATE));
        // The text is converted at the document date's rates to cents and halved in scale for the
        // calculator: 12.50 becomes 1250, then 12.5, and the result is multiplied by 100 again for
        // formatting.
        double value = Str2HomeAmount(before, DateTime2IntDate(dtDate->Date()), rates) / 100.0;
        // A cancelled calculator still reports the key as handled, and the cell keeps its text.
        if (!Calculator(value))
            return true;
        const QString after = Float2MoneyStr(vx::purchasePriceDecimals(), value * 100.0);
        sgLines->setCells(col, row, after);
        if (after != before)
            Modified();
        return true;
    }
    return false;
}

void TPrchFormLow::cbItemTaxChange()
{
    // Presets made by openItemTaxBox and changes while the box is hidden are not the user's and
    // must not reach the line.
    if (showing_ || !cbItemTax->isVisible())
        return;
    const int row = sgLines->currentRow();
    if (row < 0)
        return;
    const QString text = cbItemTax->currentText();
    const bool was = showing_;
    showing_ = true;
    sgLines->setCells(kTaxCol, row, text);
    showing_ = was;
    // The cell was set quietly, so the new code has to be handed to the line explicitly.
    GetDataLine(sgLines->currentColumn(), row, text);
}

void TPrchFormLow::cbItemTaxExit()
{
    cbItemTax->hide();
    const int row = sgLines->currentRow(), col = sgLines->currentColumn();
    if (row >= 0 && col >= 0) {
        const bool was = showing_;
        showing_ = true;
        sgLines->setCells(col, row, cbItemTax->currentText());
        showing_ = was;
    }
}

void TPrchFormLow::sbCalcClick(QObject* Sender)
{
    if (Sender == sbCalc) {
        // The button takes the same path as Shift+F2, so it has an effect only while editing and
        // with the price column current.
        sgLines->setFocus();
        sgLinesKeyDown(Qt::Key_F2, Qt::ShiftModifier);
        return;
    }
    if (Sender == eExtraTax && editing()) {
        eExtraTax->setFocus();
        vx::RateFileRecords rates(*Btr(dbRATE));
        double value = 0;
        try {
            value = Str2HomeAmount(eExtraTax->text(), DateTime2IntDate(dtDate->Date()), rates) / 100.0;
        } catch (const EVexadorException&) {
            value = 0;  // a percentage or a factor: the calculator starts from nothing
        }
        if (Calculator(value))
            eExtraTax->setText(Float2MoneyStr(2, value * 100.0));
    }
}

bool TPrchFormLow::DialogKey(int aKey, Qt::KeyboardModifiers aShift)
{
    if (aKey != Qt::Key_Tab && aKey != Qt::Key_Backtab)
        return false;
    if (cbItemTax->isVisible()) {
        sgLines->setFocus();
        // The grid's own rules go first; the general step below serves the moves they leave, such
        // as Tab out of the tax column.
        if (!sgLinesKeyDown(aKey, aShift)) {
            const int row = sgLines->currentRow(), col = sgLines->currentColumn();
            const bool back = aKey == Qt::Key_Backtab || (aShift & Qt::ShiftModifier);
            // Tab in column 7 gives 8, which wraps to column 0 of the next row. In the last row
            // that lies outside the grid, so the cell stays, and the key still counts as handled.
            int c = col + (back ? -1 : 1), r = row;
            if (c == kSumCol)
                c += back ? -1 : 1;
            if (c >= kCols)
                c = 0, ++r;
            if (c < 0)
                c = kCols - 1, --r;
            if (r >= 0 && r < sgLines->rowCount())
                sgLines->setCurrentCell(r, c);
        }
        return true;
    }
    return false;
}

QWidget* TPrchFormLow::NextControl(QWidget* aFrom, bool aForward)
{
    // Ties the number box and the date to each other in both directions; null leaves any other
    // step to the usual tab order.
    QWidget* date = dtDate->GetControl();
    if (aForward && aFrom == cbNO)
        return date;
    if (!aForward && aFrom == date)
        return cbNO;
    return nullptr;
}

bool TPrchFormLow::focusNextPrevChild(bool aNext)
{
    // An editable combo box gives the focus to its inner edit, so the inner widget is traded for
    // the box before the comparisons below.
    QWidget* from = focusWidget();
    if (from && cbItemTax->isAncestorOf(from))
        from = cbItemTax;
    if (from && cbNO->isAncestorOf(from))
        from = cbNO;
    if (from == cbItemTax && cbItemTax->isVisible())
        return DialogKey(Qt::Key_Tab, aNext ? Qt::NoModifier : Qt::ShiftModifier);
    if (QWidget* to = NextControl(from, aNext)) {
        to->setFocus(aNext ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        if (aNext)
            if (auto* picker = qobject_cast<QLineEdit*>(to))
                picker->setCursorPosition(0);  // the date is typed from its first part
        return true;
    }
    return TCustForm::focusNextPrevChild(aNext);
}

bool TPrchFormLow::eventFilter(QObject* aWatched, QEvent* e)
{
    if (aWatched == sgLines) {
        if (lineGridEvent(e))
            return true;
    } else if (aWatched == cbItemTax && e->type() == QEvent::FocusOut) {
        // The event is not swallowed: it goes on to the base filter, so the box can finish losing
        // its focus.
        cbItemTaxExit();
    } else if (purchaseColumnHeader(pn, sp).dragged(aWatched, e, [this](int aSplitter) { SplitterMoved(aSplitter); })) {
        return true;
    }
    return TCustForm::eventFilter(aWatched, e);
}
