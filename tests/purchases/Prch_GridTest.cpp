// The line grid and the browsers of the purchase dialog offscreen: which cells may be
// chosen in which mode, the keys that skip "Suma", the line tax-code box, the calculator,
// a product chosen for a row, the product and purchase browsers' columns and rows, "+Data"
// on the supplier key, and the column widths kept between openings; and a screenshot.
#include "purchases/Prch_Low.h"

#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Prod_Dat.h"
#include "purchases/PurchaseFixture.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/mmDropDownPanel.h"
#include "support/MouseDrag.h"
#include "support/QtPrint.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using vxtest::units;

// Works on one stored purchase, G1, with three lines. open() gives a test form that records cell
// edits and chosen products and lets a test replace the calculator, so no other window is needed.
class PurchaseGrid : public vxtest::PurchaseFixture {
protected:
    void SetUp() override
    {
        customers.addTaxCode("PVM", 'P', {"A0*21%"});
        customers.addTaxCode("PVM9", 'P', {"A0*9%"});
        // Quantities 1, 2, 3 at 1,00, 2,00, 3,00 add up to 1 + 4 + 9 = 14,00, the amount given to
        // the purchase below. Only the middle line has its own tax code, PVM9, which the tax box
        // test looks for.
        for (uint16_t i = 0; i < 3; ++i)
            customers.addPurchaseLine({.PrchCode = "G1", .LineNo = i, .Name = "Prekė", .Quantity = int32_t(i + 1),
                                       .Price = 100.0 * (i + 1), .TaxCode = i == 1 ? "PVM9" : ""});
        at = customers.addPurchase({.Code = "G1", .Supplier = "TIEK", .Date = 20240301, .Status = 'G', .Mode = 'G',
                                    .Amount = units(14), .TaxCode = "PVM"});
    }
    // The purchase has to be on the form before EditStart, which then works on the one shown. The
    // size is set so that the headings and grid have room for the geometry and visibility checks.
    vxtest::TestPurchaseForm* editing()
    {
        auto* f = open();
        f->resize(1000, 700);
        f->show();
        show(f, at);
        f->EditStart();
        EXPECT_EQ(f->ldMode, ldEDIT);
        return f;
    }
    // Reads through the model, so a row need not be scrolled into view. Padding around the text is
    // trimmed to compare with plain strings.
    static QString cell(const TLookupListView* view, int row, int column)
    {
        return view->model()->data(view->model()->index(row, column)).toString().trimmed();
    }
    static QStringList captions(const TLookupListView* view)
    {
        QStringList out;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            out << view->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // One column from top to bottom, so a single comparison checks which rows are listed, how
    // many, and in what order.
    static QStringList column(const TLookupListView* view, int aColumn)
    {
        QStringList out;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            out << cell(view, r, aColumn);
        return out;
    }
    // Choosing a tax-code cell or a price sets ChangesPending; clearing it lets EditCancel run
    // with nothing pending.
    void cancel(TPrchFormLow* f)
    {
        f->ChangesPending = false;
        f->EditCancel();
    }

    // Where addPurchase put G1; show() takes it to bring that purchase onto the form.
    int32_t at = 0;
};

TEST_F(PurchaseGrid, BrowseModeSelectsNothing)
{
    auto* f = open();
    f->show();
    show(f, at);
    // setCurrentCell takes row then column, while sgLinesSelectCell and Cells take column then
    // row. The move is refused outside edit mode, so there is still no current cell, and a selRect
    // top of -1 means that no cell is chosen.
    f->sgLines->setCurrentCell(1, 0);
    EXPECT_FALSE(f->sgLines->currentIndex().isValid());
    EXPECT_EQ(f->selRect.top(), -1);
    for (QToolButton* b : {f->sbProdCode, f->sbProdStore, f->sbProdName, f->sbCalc})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(f->sgLinesSelectCell(0, 1));
    EXPECT_EQ(f->sgLines->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(PurchaseGrid, CellsChosenWhileEditingEnableTheirButtons)
{
    auto* f = editing();
    // Column 3 is served by no button, so its null entry expects all four to be disabled.
    const struct {
        int col;
        QToolButton* button;
    } cases[] = {{0, f->sbProdCode}, {1, f->sbProdStore}, {2, f->sbProdName}, {5, f->sbCalc}, {3, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.col);
        f->sgLines->setCurrentCell(1, c.col);
        EXPECT_EQ(f->selRect.left(), c.col);
        EXPECT_EQ(f->selRect.top(), 1);
        // Checking all four buttons on each step also shows that the button of the previous column
        // was switched off again.
        for (QToolButton* b : {f->sbProdCode, f->sbProdStore, f->sbProdName, f->sbCalc})
            EXPECT_EQ(b->isEnabled(), b == c.button);
        EXPECT_FALSE(f->cbItemTax->isVisible());
    }
    // "Suma" is refused in every mode.
    f->sgLines->setCurrentCell(2, 6);
    // The grid stays on the cell it was on; calling the handler directly then shows that the
    // refusal comes from there.
    EXPECT_NE(f->sgLines->currentColumn(), 6);
    EXPECT_FALSE(f->sgLinesSelectCell(6, 2));

    // The tax-code column opens the box on the line's code; a choice goes into the cell.
    f->ChangesPending = false;
    f->sgLines->setCurrentCell(1, 7);
    ASSERT_TRUE(f->cbItemTax->isVisible());
    EXPECT_EQ(f->cbItemTax->currentText(), QStringLiteral("PVM9"));
    // Entering the tax-code column is enough to mark the purchase as changed, before anything is
    // picked.
    EXPECT_TRUE(f->ChangesPending);
    // Edits recorded while moving between cells are dropped, so the last one left must come from
    // the choice in the box.
    f->edits.clear();
    f->cbItemTax->setCurrentIndex(f->cbItemTax->findText(QStringLiteral("PVM")));
    EXPECT_EQ(f->sgLines->Cells(7, 1), QStringLiteral("PVM"));
    ASSERT_FALSE(f->edits.empty());
    EXPECT_EQ(f->edits.back().Row, 1);
    EXPECT_EQ(f->edits.back().Text, QStringLiteral("PVM"));
    cancel(f);
    // The box lies over the grid as a widget of its own, so leaving edit mode has to hide it too.
    EXPECT_FALSE(f->cbItemTax->isVisible());
}

// Each button stands in the heading of the column it serves, clear of the caption, over that
// column, and says what it does; so do the header's list buttons.
TEST_F(PurchaseGrid, EachGridButtonStandsInItsColumnsHeadingWithItsHint)
{
    auto* f = editing();
    // Lets pending resize and layout events run first; positions read before that could still be
    // those of the unsized form.
    QApplication::processEvents();
    const QString search = QStringLiteral("Paieška, taip pat {F5}, taip pat ieškomo pradžia + {F5}");
    const struct {
        QToolButton* button;
        int column;
        QString caption, hint;
    } cases[] = {
        {f->sbProdCode, 0, QStringLiteral("Kodas"), search},
        {f->sbProdStore, 1, QStringLiteral("Sandėlis"), search},
        {f->sbProdName, 2, QStringLiteral("Pavadinimas"), search},
        {f->sbCalc, 5, QStringLiteral("Kaina"), QStringLiteral("Kalkulaitorius, taip pat {Shift+F2}")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_TRUE(c.button->isVisible());
        EXPECT_EQ(c.button->toolTip(), c.hint);
        // A heading is a QLabel and the button is its child, so button coordinates are relative to
        // that label. The assert guards the uses of panel below.
        auto* panel = qobject_cast<QLabel*>(c.button->parentWidget());
        ASSERT_NE(panel, nullptr) << "not in a heading";
        EXPECT_EQ(panel->text(), c.caption);
        EXPECT_TRUE(panel->rect().contains(c.button->geometry()));
        // The caption starts after the label's indent, so its right end is the indent plus the
        // width of the text in the label's font.
        const int captionEnd = panel->indent() + panel->fontMetrics().horizontalAdvance(c.caption);
        EXPECT_LT(captionEnd, c.button->x()) << "over the caption";
        // Heading and grid have different parents, so both positions are mapped to the form before
        // they are compared. columnViewportPosition also takes horizontal scrolling into account.
        const int left = f->sgLines->viewport()->mapTo(f, QPoint(f->sgLines->columnViewportPosition(c.column), 0)).x();
        const QRect button(c.button->mapTo(f, QPoint(0, 0)), c.button->size());
        EXPECT_GE(button.left(), left);
        EXPECT_LE(button.right(), left + f->sgLines->columnWidth(c.column));
        EXPECT_LE(button.bottom(), f->sgLines->mapTo(f, QPoint(0, 0)).y()) << "over the lines";
    }
    // The number's and the date's list buttons in the header likewise.
    for (QToolButton* b : {f->sbNo, f->sbDate})
        EXPECT_EQ(b->toolTip(), search) << b->objectName().toStdString();
    cancel(f);
}

TEST_F(PurchaseGrid, TabSkipsSumaBothWays)
{
    auto* f = editing();
    // Column 6 holds the sum, which cannot be chosen, so Tab from 5 goes to 7 and Shift+Tab from 7
    // to 5. Shift+Tab from column 0 goes to the price, not to the tax code at the end of the row.
    const struct {
        int row, col;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int toRow, toCol;
    } cases[] = {
        {0, 5, Qt::Key_Tab, Qt::NoModifier, 0, 7},       // "Kaina" to "PVM kodas"
        {0, 0, Qt::Key_Backtab, Qt::ShiftModifier, 0, 5},  // first row: "Kaina" of the same row
        {2, 0, Qt::Key_Backtab, Qt::ShiftModifier, 1, 5},  // else of the row above
        {1, 7, Qt::Key_Backtab, Qt::ShiftModifier, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        f->sgLines->setCurrentCell(c.row, c.col);
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the cases send it that
        // way.
        QTest::keyClick(f->sgLines, c.key, c.mods);
        EXPECT_EQ(f->sgLines->currentRow(), c.toRow);
        EXPECT_EQ(f->sgLines->currentColumn(), c.toCol);
    }
    cancel(f);
}

TEST_F(PurchaseGrid, NextControlAndTheTaxBoxTab)
{
    auto* f = editing();
    // The date edit is a compound control; focus goes to the widget inside it, and that is what
    // NextControl takes and returns.
    QWidget* date = f->dtDate->GetControl();
    EXPECT_EQ(f->NextControl(f->cbNO, true), date);
    EXPECT_EQ(f->NextControl(date, false), f->cbNO);
    // A null result means the form has no special step from here and leaves the move to the normal
    // tab order.
    EXPECT_EQ(f->NextControl(date, true), nullptr) << "the usual move";
    EXPECT_EQ(f->NextControl(f->cbNO, false), nullptr);
    // Tab in the open tax-code box goes back into the grid, to the next cell.
    f->sgLines->setCurrentCell(0, 7);
    ASSERT_TRUE(f->cbItemTax->isVisible());
    // True means the key was handled. Column 7 is the last one, so the next cell is column 0 of
    // the row below.
    EXPECT_TRUE(f->DialogKey(Qt::Key_Tab, Qt::NoModifier));
    EXPECT_EQ(f->sgLines->currentRow(), 1);
    EXPECT_EQ(f->sgLines->currentColumn(), 0);
    f->sgLines->setCurrentCell(1, 7);
    EXPECT_TRUE(f->DialogKey(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(f->sgLines->currentColumn(), 5) << "Shift+Tab from the tax code skips \"Suma\"";
    cancel(f);
}

TEST_F(PurchaseGrid, CodesAreTypedInUpperCase)
{
    auto* f = editing();
    f->sgLines->setCurrentCell(0, 0);
    // The handler returns the character to be entered and goes by the current column: codes in
    // column 0 are raised to upper case, names in column 2 are kept as typed.
    EXPECT_EQ(f->sgLinesKeyPress(u'a'), QChar(u'A'));
    f->sgLines->setCurrentCell(0, 2);
    EXPECT_EQ(f->sgLinesKeyPress(u'a'), QChar(u'a'));
    cancel(f);
}

TEST_F(PurchaseGrid, CalculatorOnThePrice)
{
    auto* f = editing();
    // -1 is no price in this purchase, so 2.0 below proves that the calculator was called with the
    // cell's value.
    double offered = -1;
    // The argument goes both ways: it comes in as the cell's price in whole units and leaves as
    // the result. Returning true accepts it, so 2.5 is written to the cell as 250 cents.
    f->calculator = [&offered](double& v) {
        offered = v;
        v = 2.5;
        return true;
    };
    f->sgLines->setCurrentCell(1, 5);
    f->ChangesPending = false;
    QTest::keyClick(f->sgLines, Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(offered, 2.0) << "200 cents offered as 2 units";
    EXPECT_EQ(f->sgLines->Cells(5, 1), Float2MoneyStr(vx::purchasePriceDecimals(), 250));
    EXPECT_TRUE(f->ChangesPending);
    // Cancelled: the cell stays.
    f->calculator = [](double& v) {
        v = 9;
        return false;
    };
    // The second calculator changes the value to 9 but returns false, so the cell must follow the
    // return value and not the argument.
    f->sbCalcClick(f->sbCalc);
    EXPECT_EQ(f->sgLines->Cells(5, 1), Float2MoneyStr(vx::purchasePriceDecimals(), 250));
    cancel(f);
}

TEST_F(PurchaseGrid, ProductFromRowThreeLandsOnItsPrice)
{
    for (const char* code : {"P1", "P2"}) {
        product_header_record_type c = vxtest::productCard("2010", code, "S1");
        c.Name.setText(QStringLiteral("Kava ") + QString::fromLatin1(code));
        products.addCard(c);
    }
    // P1K sorts between P1 and P2, so a kit that was let through would show up in the middle of
    // the list.
    product_header_record_type kit = vxtest::productCard("2010", "P1K", "S1");
    kit.Assembly = 'T';
    products.addCard(kit);
    auto* f = editing();
    // The purchase fills rows 0 to 2, so row 3 is the first one without a line.
    f->sgLines->setCurrentCell(3, 0);
    // The text in the code cell is where the browser starts, so P1 is the selected row that the
    // double click takes.
    f->sgLines->setCells(0, 3, QStringLiteral("P1"));
    f->sbProductClick(f->sbProdCode);
    ASSERT_TRUE(f->ProductLookupOpen());
    // The button decides the key: 2 lists the products by code and 3, further down, by store. The
    // column order follows the key, with the searched field first.
    EXPECT_EQ(f->pKeyNo, 2);
    EXPECT_EQ(captions(f->LookupFromProduct),
              (QStringList{"Kodas", "Sandėlis", "Sąskaita", "Kiekis", "Kaina", "Pavadinimas"}));
    EXPECT_EQ(column(f->LookupFromProduct, 0), (QStringList{"P1", "P2"})) << "kits are not listed";
    f->LookupFromProductDblClick();
    EXPECT_FALSE(f->ProductLookupOpen());
    // Exactly one entry: the product must be handed on once, not once by the browser and again by
    // the cell.
    EXPECT_EQ(f->chosen, std::vector<QString>{QStringLiteral("P1")});
    EXPECT_EQ(f->sgLines->Cells(0, 3), QStringLiteral("P1"));
    EXPECT_EQ(f->sgLines->currentRow(), 3);
    // After a choice the cursor goes to the price in the same row.
    EXPECT_EQ(f->sgLines->currentColumn(), 5);
    EXPECT_TRUE(f->ChangesPending);
    EXPECT_TRUE(f->gbGrid->isVisible());

    // By store (F5 in the grid presses the column's button) and by name: their own column orders.
    f->sgLines->setCurrentCell(0, 1);
    QTest::keyClick(f->sgLines, Qt::Key_F5);
    ASSERT_TRUE(f->ProductLookupOpen());
    EXPECT_EQ(f->pKeyNo, 3);
    EXPECT_EQ(captions(f->LookupFromProduct),
              (QStringList{"Sandėlis", "Kodas", "Sąskaita", "Kiekis", "Kaina", "Pavadinimas"}));
    // The browser is closed by its cancel before the next button is tried, so each list is opened
    // afresh.
    f->LookupFromProductCancelClick();
    f->sgLines->setCurrentCell(0, 2);
    f->sbProductClick(f->sbProdName);
    EXPECT_EQ(captions(f->LookupFromProduct),
              (QStringList{"Pavadinimas", "Sandėlis", "Kiekis", "Kaina", "Sąskaita", "Kodas"}));
    f->LookupFromProductCancelClick();
    EXPECT_FALSE(f->ProductLookupOpen());
    cancel(f);
}

TEST_F(PurchaseGrid, PurchaseBrowserRows)
{
    addAccount({.Code = "4430", .Group = 'K'});
    // G2 has no entry number of its own, only a link to this debt card. The number 5 stands on the
    // card's line for document G2, and the browser has to find it there; G1 has neither and shows
    // 0.
    const int32_t card = customers.addCard('C', "4430", "TIEK");
    customers.addLine('C', "4430", "TIEK", 1, 20240305, 0, units(5), {.DocKind = dbPCHD, .Doc = "G2", .TransNo = 5});
    customers.addPurchase({.Code = "G2", .Supplier = "TIEK", .Date = 20240305, .Status = 'N', .DebtLinkNo = card});
    auto* f = open();
    f->resize(1000, 700);
    f->show();
    show(f, at);
    // The number is emptied so that the list is not narrowed or started by the G1 already shown.
    f->cbNO->setEditText(QString());
    f->sbLookupClick(f->sbNo);
    ASSERT_TRUE(f->PurchaseLookupOpen());
    EXPECT_EQ(captions(f->LookupInv),
              (QStringList{"Serija ir Nr.", "Data", "Reg.Nr.", "B", "Tiekėjas", "Prekės ar paslaugos pavadinimas"}));
    EXPECT_EQ(column(f->LookupInv, 0), (QStringList{"G1", "G2"}));
    EXPECT_EQ(column(f->LookupInv, 2), (QStringList{"0", "5"})) << "no entry: the debt line's, else 0";
    // The status column shows G for G1, and R for G2, whose stored status is N.
    EXPECT_EQ(column(f->LookupInv, 3), (QStringList{"G", "R"}));
    // The description comes from the first line of the purchase; G2 has no lines, so its cell is
    // empty.
    EXPECT_EQ(column(f->LookupInv, 5), (QStringList{"Prekė", ""}));
    EXPECT_FALSE(f->gbTotals->isVisible()) << "the totals give way to the browser";
    // Row 1 is G2, while the form still shows G1, so the change of number proves that the double
    // click loaded the selected row.
    f->LookupInv->selectRow(1);
    f->LookupInvDblClick();
    EXPECT_FALSE(f->PurchaseLookupOpen());
    EXPECT_EQ(f->cbNO->currentText(), QStringLiteral("G2"));
    EXPECT_TRUE(f->gbTotals->isVisible());

    // The sender tells which key to browse by, and the date button puts the date column first.
    f->sbLookupClick(f->sbDate);
    EXPECT_EQ(captions(f->LookupInv).first(), QStringLiteral("Data"));
    f->LookupInvCancelClick();
    EXPECT_EQ(f->cbNO->currentText(), QStringLiteral("G2")) << "a cancel leaves the purchase shown";
}

TEST_F(PurchaseGrid, LatestDateFirstOnTheSupplierKey)
{
    // M2 has the latest date but is neither the first nor the last added, so finding it selected
    // can only come from the dates. With the setting off, the earliest, M1, is selected.
    customers.addPurchase({.Code = "M1", .Supplier = "ZED", .Date = 20240303});
    customers.addPurchase({.Code = "M2", .Supplier = "ZED", .Date = 20240509});
    customers.addPurchase({.Code = "M3", .Supplier = "ZED", .Date = 20240401});
    for (const bool latest : {true, false}) {
        SCOPED_TRACE(latest);
        changeSettings("DEFAULT INVOICE", [latest](QByteArray& r) {
            // The settings record may be too short to hold offset 171, so it is extended with
            // zeros to 172 bytes before that byte is written.
            if (r.size() <= 171)
                r.resize(172, '\0');
            r[171] = latest ? 'T' : 'F';
        });
        // The callback reads the byte each time it is asked, so it follows the value just stored.
        // It is set on the class, not on one view, which is why it is taken away again after the
        // loop.
        TLookupListView::setLatestDocumentSetting([] { return vx::byteAt(DefaultInvoice, 171) == 'T'; });
        auto* f = open();
        f->resize(1000, 700);
        f->show();
        show(f, at);
        f->elFromCode->setText(QStringLiteral("ZED"));
        f->sbLookupClick(f->elFromCode);
        ASSERT_TRUE(f->PurchaseLookupOpen());
        EXPECT_EQ(captions(f->LookupInv).first(), QStringLiteral("Tiekėjas"));
        // On the supplier key column 0 is the supplier, so the purchase number is read from column
        // 1.
        EXPECT_EQ(cell(f->LookupInv, f->LookupInv->selectedRow(), 1), latest ? QStringLiteral("M2") : QStringLiteral("M1"));
        f->LookupInvCancelClick();
    }
    TLookupListView::setLatestDocumentSetting({});
}

TEST_F(PurchaseGrid, ColumnWidthsSurviveReopening)
{
    auto* f = open();
    f->show();
    const int before = f->pn[0]->width(), second = f->pn[1]->width();
    // Moving the widget alone changes no width; SplitterMoved does the work. It counts from one,
    // so 1 stands for sp[0].
    f->sp[0]->move(f->sp[0]->x() + 40, 0);
    f->SplitterMoved(1);
    EXPECT_EQ(f->pn[0]->width(), before + 40);
    // A grid column is two pixels wider than its heading panel, so the lines stay aligned with the
    // headings. The last column, checked below, is only one pixel wider.
    EXPECT_EQ(f->sgLines->columnWidth(0), before + 40 + 2);
    EXPECT_EQ(f->sp[1]->x(), f->pn[1]->x() + second) << "the columns after it move along";
    // The new form starts from the stored widths: panel 0 keeps its extra 40 pixels, and panel 1
    // its old width although it was moved.
    f = open();
    EXPECT_EQ(f->pn[0]->width(), before + 40);
    EXPECT_EQ(f->pn[1]->width(), second);
    EXPECT_EQ(f->sgLines->columnWidth(0), before + 40 + 2);
    EXPECT_EQ(f->sgLines->columnWidth(7), f->pn[7]->width() + 1);

    // Without the seventh splitter's place nothing is restored.
    f->openSettings()->remove(f->settingsGroup() + QStringLiteral("/Splitter7"));
    // The other widths are still stored, yet even the first panel is back to its original size:
    // the set is restored whole or not at all.
    f = open();
    EXPECT_EQ(f->pn[0]->width(), before);
}

// A splitter dragged with the left button held resizes the panel before it and its column;
// the panels after it move along, a move without the button changes nothing.
TEST_F(PurchaseGrid, ASplitterDraggedWithTheMouseResizesItsColumn)
{
    auto* f = open();
    f->show();
    QFrame* s = f->sp[2];
    const int panel = f->pn[2]->width(), x = s->x();
    // Moving the pointer over the splitter with no button held must leave it in place.
    vxtest::moveMouseOver(s, 25, Qt::NoButton);
    EXPECT_EQ(s->x(), x);
    vxtest::moveMouseOver(s, 25, Qt::LeftButton);
    EXPECT_EQ(s->x(), x + 25);
    EXPECT_EQ(f->pn[2]->width(), panel + 25);
    EXPECT_EQ(f->sgLines->columnWidth(2), panel + 25 + 2);
    // The next panel begins right where the splitter ends, so no gap opens and nothing overlaps
    // after the drag.
    EXPECT_EQ(f->pn[3]->x(), s->x() + s->width());
    // Opening the dialog again shows that a drag with the mouse is stored just like a call of
    // SplitterMoved.
    f = open();
    EXPECT_EQ(f->pn[2]->width(), panel + 25);
    EXPECT_EQ(f->sp[2]->x(), x + 25);
    // Dragged back, for the later tests of this program.
    vxtest::moveMouseOver(f->sp[2], -25, Qt::LeftButton);
    EXPECT_EQ(f->pn[2]->width(), panel);
}

// Takes the picture in browse mode and compares nothing; it is there for looking at the result by
// eye.
TEST_F(PurchaseGrid, ScreenshotOfThreeLines)
{
    auto* f = open();
    f->resize(1000, 700);
    f->show();
    show(f, at);
    // Pending layout and paint work is finished first, so the picture shows the dialog at its
    // final size.
    QCoreApplication::processEvents();
    vxtest::saveShot(*f, QStringLiteral("purchase-three-lines"));
}

}  // namespace
