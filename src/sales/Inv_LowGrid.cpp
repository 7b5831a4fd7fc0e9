// The invoice line grid: its columns under seven header panels with six splitters (places
// kept per user), the rows' texts, marker cells and colours, the cell rules of adding,
// editing and appending, the keys and the calculator.
#include "sales/Inv_LowForm.h"

#include "data/DocStatus.h"
#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "ledger/CardRecords.h"
#include "shell/Calc.h"
#include "shell/Comps.h"
#include "shell/LineGrid.h"
#include "shell/SplitterHeader.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Starting row count only: SetDataLine and SetDataLines add rows when an invoice has more lines,
// and neither takes them away again.
constexpr int kRows = 64;
constexpr int kCols = 7;
constexpr int kSplitterWidth = 3;
// Item role holding a cell's InvoiceCellKind. An unset value reads back as 0, which is cellPlain,
// so clearing the role is enough to unmark a cell.
constexpr int kCellKindRole = Qt::UserRole + 1;
// The store panel holds its caption beside a search button.
const int kPanelWidths[kCols] = {110, 95, 235, 50, 70, 80, 90};
constexpr uint32_t kCurrentRow = 0xFFEFCF;  // light blue, blue byte first

// Built anew for each use from the panel and splitter arrays, so callers need not keep one. A
// splitter stands between two neighbouring panels, hence one fewer than the columns.
vx::SplitterHeader invoiceColumnHeader(const std::array<QLabel*, kCols>& aPanels, const std::array<QFrame*, kCols - 1>& aSplitters)
{
    return {aPanels, aSplitters, {kSplitterWidth, 8}};
}

}  // namespace

namespace vx {

// Takes the lowest byte as red, the next as green and the third as blue; the top byte is ignored.
// 0xFFEFCF becomes red 207, green 239, blue 255.
QColor storedColour(uint32_t aValue) { return QColor(aValue & 0xFF, (aValue >> 8) & 0xFF, (aValue >> 16) & 0xFF); }

std::array<QString, 7> invoiceLineTexts(const invoice_detail_record_type& l)
{
    // The sum is worked out from quantity and price on each call, so the last column follows the
    // line without a stored total.
    const double quantity = InvoiceLineQuantity(l);
    const double sum = quantity * l.UnitSale.Price;
    // A line with a positive density shows its quantity from Ltr, any other from Item, each with
    // its own decimals. A price or sum of exactly zero is written as a bare "0" instead of going
    // through the money format.
    return {l.Item.ProdCode.text(),
            l.Item.Store.text(),
            l.Item.Name.text(),
            l.Item.Measure.text(),
            l.Ltr.Density > 0 ? Float2Str(Fixed2Float(l.Ltr.Decimal, l.Ltr.Qty))
                              : Fixed2String(l.Item.Decimal, l.Item.Units),
            l.UnitSale.Price == 0 ? QStringLiteral("0") : Float2MoneyStr(SalePriceDecimals, l.UnitSale.Price),
            sum == 0 ? QStringLiteral("0") : Float2MoneyStr(SalePriceDecimals, sum)};
}

bool invoiceLineBelowCost(const invoice_detail_record_type& aLine, char aStatus)
{
    // In these statuses the comparison is skipped altogether, so no line of such an invoice is
    // marked, whatever its cost.
    if (aStatus == invsWRITTEN_OFF || aStatus == invsORDERED || aStatus == invsREPRICED || aStatus == invsMOVED)
        return false;
    // The small margin keeps rounding noise from marking a line: revenue 9.99995 against cost 10
    // differs by -0.00005 and passes, while 9.99 against 10 is below cost.
    return aLine.UnitSale.Revenue - aLine.Prch.UnitCost < -0.0001;
}

}  // namespace vx

// The order of the steps matters: the panels come first, the search buttons sit on them, the
// splitters are sized with the help of a button, and the grid columns are fitted once both header
// and grid exist.
void TInvcFormLow::buildLines(QWidget* aParent)
{
    gbLines = new QGroupBox(aParent);
    gbLines->setObjectName(QStringLiteral("gbLines"));
    auto* v = new QVBoxLayout(gbLines);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(0);

    gridHeader = new QWidget(gbLines);
    gridHeader->setObjectName(QStringLiteral("gridHeader"));
    gridHeader->setFixedHeight(22);
    const QString captions[kCols] = {QStringLiteral("Kodas"),  QStringLiteral("Sandėlis"), QStringLiteral("Pavadinimas"),
                                     QStringLiteral("Matas"),  QStringLiteral("Kiekis"),   QStringLiteral("Kaina"),
                                     QStringLiteral("Suma")};
    vx::SplitterHeader::makePanels(gridHeader, captions, kPanelWidths, 22, pn);
    using Header = vx::SplitterHeader;
    const QString dots = QStringLiteral("..."), hint = QStringLiteral("Paieška, taip pat {F5}, taip pat ieškomo pradžia + {F5}");
    sbProdCode = Header::panelButton(pn[0], "sbProdCode", dots, hint);
    sbProdStore = Header::panelButton(pn[1], "sbProdStore", dots, hint);
    sbProdName = Header::panelButton(pn[2], "sbProdName", dots, hint);
    sbCalc = Header::panelButton(pn[5], "sbCalc", QStringLiteral("="), QStringLiteral("Kalkuliatorius, taip pat {Shift+F2}"));
    Header::makeSplitters(gridHeader, kSplitterWidth, Header::fitToButton(gridHeader, pn, sbProdCode, 22), this, sp);
    layOutColumnHeader();
    v->addWidget(gridHeader);

    sgLines = new TEmiStringGrid(gbLines);
    vx::setUpLineGrid(*sgLines, kCols, kRows, 20, this);
    // Cell editors are children of the viewport, not of the grid, so eventFilter has to watch the
    // viewport too in order to see them appear.
    sgLines->viewport()->installEventFilter(this);
    fitColumnsToPanels();
    v->addWidget(sgLines, 1);

    sgLines->OnGetCellColor = [this](QObject*, int aRow, int aCol, TGridDrawState, TCellAlignment& aAlign,
                                     QColor& aBrush, QFont& aFont) {
        // Rows before FirstItem and the sum column get the button colour because sgLinesSelectCell
        // refuses them. This test stands first so that the sum cell stays grey even on the
        // highlighted current row.
        if (aRow < lnList.FirstItem || aCol == kSumCol)
            aBrush = QApplication::palette().color(QPalette::Button);
        else if (editing() && aRow == selRect.top())
            aBrush = vx::storedColour(kCurrentRow);
        else
            aBrush = Qt::white;
        // Only the weight is set here; the red of a marked price comes from the foreground role
        // that SetDataLine stores in the item.
        if (CellKind(aCol, aRow) != vx::cellPlain)
            aFont.setBold(true);
        // Columns from the quantity on hold numbers and are aligned right.
        aAlign = aCol >= 4 ? caMiddleRight : caMiddleLeft;
    };
    wireLineGrid(true);
}

// ---- column layout -----------------------------------------------------------------------

void TInvcFormLow::layOutColumnHeader() { invoiceColumnHeader(pn, sp).layOut(); }

void TInvcFormLow::fitColumnsToPanels() { invoiceColumnHeader(pn, sp).fitColumns(*sgLines); }

void TInvcFormLow::RestoreColumnWidths()
{
    invoiceColumnHeader(pn, sp).restore(*openSettings(), settingsGroup(), *sgLines);
}

void TInvcFormLow::SplitterMoved(int aSplitter)
{
    invoiceColumnHeader(pn, sp).splitterMoved(aSplitter, *openSettings(), settingsGroup(), *sgLines);
}

// ---- rows --------------------------------------------------------------------------------

int TInvcFormLow::CellKind(int aCol, int aRow) const
{
    // A cell that was never written may have no item yet and counts as plain.
    const QTableWidgetItem* item = sgLines->item(aRow, aCol);
    return item ? item->data(kCellKindRole).toInt() : vx::cellPlain;
}

void TInvcFormLow::SetDataLine(int32_t aRow, invoice_detail_class_type& aLine)
{
    // The row must exist before its cells are written; callers may pass an index just past the
    // current end.
    if (aRow >= sgLines->rowCount())
        sgLines->setRowCount(aRow + 1);
    const std::array<QString, 7> texts = vx::invoiceLineTexts(aLine.Line);
    // The former value is put back at the end, not false: SetDataLines calls this for each line
    // with showing_ already set, and a plain reset would drop the flag after the first row.
    const bool was = showing_;
    showing_ = true;
    for (int c = 0; c < kCols; ++c) {
        sgLines->setCells(c, aRow, texts[std::size_t(c)]);
        if (QTableWidgetItem* item = sgLines->item(aRow, c)) {
            // Items are reused from one invoice to the next, so the old marker and colour are
            // removed first; otherwise a red price would stay on a line that no longer deserves
            // it.
            item->setData(kCellKindRole, QVariant());
            item->setData(Qt::ForegroundRole, QVariant());
        }
    }
    // The mark is given in browse mode only, and only to the price cell. A line drawn again in
    // another mode therefore loses it.
    if (ldMode == ldLOOKUP && vx::invoiceLineBelowCost(aLine.Line, CurInvc().Status))
        if (QTableWidgetItem* item = sgLines->item(aRow, kPriceCol)) {
            item->setData(kCellKindRole, int(vx::cellBelowCost));
            item->setData(Qt::ForegroundRole, QBrush(Qt::red));
        }
    showing_ = was;
}

void TInvcFormLow::SetDataLines()
{
    const bool was = showing_;
    showing_ = true;
    // All rows are blanked before filling because the grid does not shrink: after an invoice of 12
    // lines, one of 3 would otherwise still show rows 3 to 11 of the former.
    for (int r = 0; r < sgLines->rowCount(); ++r)
        for (int c = 0; c < kCols; ++c) {
            sgLines->setCells(c, r, QString());
            if (QTableWidgetItem* item = sgLines->item(r, c)) {
                item->setData(kCellKindRole, QVariant());
                item->setData(Qt::ForegroundRole, QVariant());
            }
        }
    if (lnList.Count() > sgLines->rowCount())
        sgLines->setRowCount(lnList.Count());
    for (int32_t i = 0; i < lnList.Count(); ++i)
        SetDataLine(i, *lnList.At(i));
    showing_ = was;
}

// ---- cells -------------------------------------------------------------------------------

bool TInvcFormLow::sgLinesSelectCell(int aCol, int aRow)
{
    // Refuses cells outside editing, in the computed sum column and in the rows before FirstItem,
    // which stay locked.
    if (!editing() || aCol == kSumCol || aRow < lnList.FirstItem)
        return false;
    // The top of this rectangle is the row that OnGetCellColor highlights. The whole viewport is
    // repainted because the highlight spans the row, not just the cell entered.
    selRect = QRect(aCol, aRow, 1, 1);
    sgLines->viewport()->update();
    setSearchButtons(aCol);
    return true;
}

QChar TInvcFormLow::sgLinesKeyPress(QChar aKey) const
{
    // Codes and stores are kept in upper case; other columns take the character as typed.
    const int col = sgLines->currentColumn();
    return col == 0 || col == 1 ? LtUpperCase(QString(aKey)).at(0) : aKey;
}

bool TInvcFormLow::sgLinesKeyDown(int aKey, Qt::KeyboardModifiers aShift)
{
    if (!editing())
        return false;
    const int row = sgLines->currentRow(), col = sgLines->currentColumn();
    const bool shift = aShift & Qt::ShiftModifier;
    // Qt usually reports Shift+Tab as Key_Backtab, but Tab with the Shift modifier is accepted as
    // well.
    const bool back = aKey == Qt::Key_Backtab || (aKey == Qt::Key_Tab && shift);
    if (aKey == Qt::Key_Tab && !shift && col == kPriceCol) {
        // "Suma" is never current: on to the next row's code.
        if (row + 1 < sgLines->rowCount())
            sgLines->setCurrentCell(row + 1, 0);
        return true;
    }
    // Going back from the code leads to the price of the row above, but never above FirstItem.
    // With FirstItem 3, row 5 goes to row 4, while row 3 stays and jumps to its own price.
    if (back && col == 0) {
        const int to = row > lnList.FirstItem ? row - 1 : row;
        sgLines->setCurrentCell(to, kPriceCol);
        return true;
    }
    if (aKey == Qt::Key_F5 && !shift)
        return pressLineSearch();
    if (aKey == Qt::Key_F2 && shift && col == kPriceCol && row >= 0) {
        const QString before = sgLines->Cells(col, row);
        double value = 0;
        try {
            vx::RateFileRecords rates(*TLookupForm::Btr(dbRATE));
            // The cell text is read with the rates at the invoice's date. The calculator works in
            // whole currency units and the price in hundredths, so 1250 goes in as 12.5 and is
            // multiplied back below.
            value = Str2HomeAmount(before, DateTime2IntDate(dtDate->Date()), rates) / 100.0;
        } catch (const EVexadorException&) {
            value = 0;  // an unreadable price starts the calculator at zero
        }
        // A calculator left without a result changes nothing, yet the key counts as consumed.
        if (!Calculator(value))
            return true;
        const QString after = Float2MoneyStr(SalePriceDecimals, value * 100.0);
        const bool was = showing_;
        showing_ = true;
        sgLines->setCells(col, row, after);
        showing_ = was;
        // The texts are compared, so accepting a result that displays the same does not mark the
        // invoice as modified.
        if (after != before)
            Modified();
        return true;
    }
    return false;
}

void TInvcFormLow::sbCalcClick(QObject* Sender)
{
    // The header button takes the same path as Shift+F2. The focus returns to the grid first, and
    // nothing happens unless the current cell is a price.
    if (Sender == sbCalc) {
        sgLines->setFocus();
        sgLinesKeyDown(Qt::Key_F2, Qt::ShiftModifier);
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(Sender);
    if (!edit || !editing())
        return;
    edit->setFocus();
    // Other fields get a made-up Shift+F2 so that their own key handling opens the calculator.
    // sendEvent delivers it before returning, which is why the event can live on the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F2, Qt::ShiftModifier);
    QApplication::sendEvent(edit, &press);
}

bool TInvcFormLow::eventFilter(QObject* aWatched, QEvent* e)
{
    // Events can arrive while the form is still being built, before the grid and its header exist.
    if (!sgLines || !gridHeader)
        return TCustForm::eventFilter(aWatched, e);
    if (aWatched == sgLines) {
        if (lineGridEvent(e))
            return true;
    } else if (aWatched == sgLines->viewport() && e->type() == QEvent::ChildPolished) {
        // The cell editor of a code or a store turns what is typed into upper case.
        auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(e)->child());
        // At ChildPolished the editor is fully constructed, so the cast to QLineEdit works; at
        // ChildAdded it might not yet.
        if (editor && sgLines->currentColumn() <= 1)
            vx::upperCaseAsTyped(editor);
    } else if (invoiceColumnHeader(pn, sp).dragged(aWatched, e, [this](int aSplitter) { SplitterMoved(aSplitter); })) {
        return true;
    }
    return TCustForm::eventFilter(aWatched, e);
}
