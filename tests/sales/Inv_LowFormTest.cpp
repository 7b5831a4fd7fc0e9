// The invoice dialog offscreen: a stored invoice shown with its lines, totals and status
// text; the action's dialog; append mode and the grid's growth; the cells that cannot be
// chosen; the price below cost; the product browser's start, filter and a pick of two rows;
// the buttons of a locked invoice and of a refused status password; the close refused while
// a linked form waits; the splitters kept between openings; a form never shown driven as
// the terminal import does; and a screenshot.
#include "InvoiceFormFixture.h"

#include "data/FixedPoint.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Msg_Dat.h"
#include "data/Passwords.h"
#include "data/Prod_Dat.h"
#include "ledger/MsgDlg.h"
#include "support/LookupText.h"
#include "shell/AccessGate.h"
#include "shell/ActionTable.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "support/MouseDrag.h"
#include "support/QtPrint.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

using vxtest::InvoiceForm;
using vxtest::units;

// Blank rows are kept as empty texts, so an index in the list is also a row number of the view.
// Tests that compare only the filled rows remove the blanks afterwards.
QStringList browserColumn(const TLookupListView* view, int aColumn)
{
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        out << view->model()->data(view->model()->index(r, aColumn)).toString().trimmed();
    return out;
}

// Asks the grid's own colour handler for one cell, so nothing has to be painted. If the handler
// leaves the brush alone the colour returned is an invalid one, which differs from any palette
// colour.
QColor cellBrush(TInvcFormLow* f, int aRow, int aCol)
{
    TCellAlignment align = caTopLeft;
    QColor brush;
    QFont font;
    f->sgLines->OnGetCellColor(f->sgLines, aRow, aCol, 0, align, brush, font);
    return brush;
}

// Each row of the totals box starts with a caption, so that no figure stands there unnamed.
TEST_F(InvoiceForm, EveryRowOfTheTotalsStartsWithItsCaption)
{
    const int32_t at = addInvoice({.Code = "A-1", .Status = invsISSUED, .Mode = invmISSUED, .Amount = units(30)},
                                  {{"", 2, 1000}, {"", 1, 1000}});
    TInvcForm* f = showing(at);
    auto* grid = qobject_cast<QGridLayout*>(f->gbTotals->layout());
    ASSERT_NE(grid, nullptr);
    const QStringList expected = {QStringLiteral("Suma"), QStringLiteral("Mokesčiai"), QStringLiteral("VISO pagal sąskaitą"),
                                    QStringLiteral("Apmokėta")};
    QStringList captions;
    for (int row = 0; row < expected.size(); ++row) {
        // A row may have nothing in its first place, or something other than a label. Either case,
        // like a hidden label, is listed as "(none)", so the final comparison shows which row
        // lacks its caption.
        QLayoutItem* first = grid->itemAtPosition(row, 0);
        const auto* caption = first ? qobject_cast<QLabel*>(first->widget()) : nullptr;
        // isVisibleTo asks whether the label would show along with the form, so the check does not
        // need the form on screen.
        captions << (caption && caption->isVisibleTo(f) ? caption->text() : QStringLiteral("(none)"));
    }
    EXPECT_EQ(captions, expected);
}

TEST_F(InvoiceForm, BrowsingShowsLinesTotalsAndStatus)
{
    // Two lines at 10.00, of 2 units and of 1: the amounts are 20.00 and 10.00 and their sum
    // 30.00. Line prices are in hundredths (1000), while the invoice amount is money made by
    // units().
    const int32_t at = addInvoice({.Code = "A-1", .Status = invsISSUED, .Mode = invmISSUED, .Amount = units(30)},
                                  {{"", 2, 1000}, {"", 1, 1000, 0, "Paslauga"}});
    TInvcForm* f = showing(at);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Sąskaita A-1"));
    EXPECT_EQ(f->cbNO->currentText(), QStringLiteral("A-1"));
    // Cells takes the column first and the row second, so this is the name in the second line.
    EXPECT_EQ(f->sgLines->Cells(2, 1), QStringLiteral("Paslauga"));
    EXPECT_EQ(f->sgLines->Cells(4, 0), QStringLiteral("2"));
    EXPECT_EQ(f->sgLines->Cells(5, 0), Float2MoneyStr(2, 1000));
    EXPECT_EQ(f->sgLines->Cells(6, 0), Float2MoneyStr(2, 2000));
    EXPECT_EQ(f->aeSume->text(), Float2MoneyStr(2, 3000));
    EXPECT_EQ(f->aeAmount->text(), Money2Text(units(30)));
    // The buttons' ids are the places of the status letters in InvoiceStatuses.
    EXPECT_EQ(f->rgStatus->checkedId(), InvoiceLetterIndex(InvoiceStatuses, invsISSUED));
    // The model's text marks hot keys with "~", possibly inside a word, so the marks are removed
    // before the search.
    EXPECT_TRUE(QString(f->model.StatusText).remove(u'~').contains(QStringLiteral("Išduota sandėlyje")))
        << qPrintable(f->model.StatusText);
    // The search leaves out the first letter, because the label shows a hot key as an underlined
    // letter and that splits the word.
    EXPECT_TRUE(f->statusText->text().contains(QStringLiteral("šduota sandėlyje"))) << qPrintable(f->statusText->text());
    EXPECT_FALSE(f->statusText->text().contains(u'~')) << "hot-key marks show as underlined letters";
    EXPECT_EQ(f->sPayee[1]->text(), QStringLiteral("300"));
    EXPECT_FALSE(f->ChangesPending);
    EXPECT_EQ(f->ldMode, ldLOOKUP);
    // Nothing prints here; an issued invoice links to the ledger and the debts, and the EDI
    // exports are always offered.
    for (TsbName b : {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF})
        EXPECT_FALSE(enabled(f, b)) << int(b);
    EXPECT_TRUE(enabled(f, bbiREG_GL));
    EXPECT_TRUE(enabled(f, bbiDR_CR));
    EXPECT_TRUE(enabled(f, bbiDELETE));
    EXPECT_TRUE(enabled(f, bbiEDIT));
    EXPECT_TRUE(enabled(f, bbiALT_EDIT));
    EXPECT_TRUE(enabled(f, bbiSEND));
    EXPECT_TRUE(enabled(f, bbiVIADA));
}

// The tax list holds VAT codes only: the employer's social insurance shares the mode letter
// 'P' with VAT on top, and is told apart by its group (one of the payroll settings' social
// insurance groups) or by its SAF-T type (income tax, other).
TEST_F(InvoiceForm, TheTaxListLeavesOutPayrollCodesOfTheVatModes)
{
    // The lists mix both kinds: a second VAT code, the payroll codes and one more code of mode
    // 's'. Only the VAT codes may appear, after an empty entry that stands for no tax.
    customers.addTaxCode("PVM9", 'T', {"A0*9%"}, "PVM2");
    customers.addPayrollTaxCodes();
    customers.addTaxCode("NUO", 's', {"A0"});
    TInvcForm* f = open();
    QStringList items;
    for (int i = 0; i < f->cbTax->count(); ++i)
        items << f->cbTax->itemText(i);
    EXPECT_EQ(items, (QStringList{QString(), QStringLiteral("PVM21"), QStringLiteral("PVM9")}));
}

TEST_F(InvoiceForm, TheActionOpensTheInvoiceDialog)
{
    addInvoice({.Code = "A-1"}, {{"", 1, 500}});
    const TDialogRegistration* r = RegisteredDialog(QStringLiteral("TInvcPrtForm"));
    // The dialog is registered under the name TInvcPrtForm, and what it creates must also be a
    // TInvcForm, as the cast below checks.
    ASSERT_NE(r, nullptr);
    QPointer<QWidget> w = r->create(&main_, TActionEntry{});
    ASSERT_TRUE(w);
    auto* f = qobject_cast<TInvcForm*>(w.data());
    ASSERT_NE(f, nullptr);
    // The form completes its creation on a posted message. No event loop runs here, so the message
    // is delivered by hand before the first record is asked for.
    QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
    ASSERT_TRUE(f->FirstItem());
    EXPECT_EQ(f->cbNO->currentText(), QStringLiteral("A-1"));
    delete w;
}

TEST_F(InvoiceForm, AppendKeepsTheIssuedRowsAndAPreparedOneIsAPlainEdit)
{
    const int32_t issued = addInvoice({.Code = "A-1", .Status = invsISSUED, .Mode = invmISSUED},
                                      {{"", 1, 100}, {"", 2, 100}});
    const int32_t prepared = addInvoice({.Code = "A-2"}, {{"", 1, 100}});
    TInvcForm* f = showing(issued);
    // Append mode sets FirstItem to the number of stored lines, here 2. Rows before it are
    // read-only and painted in the button colour, and rows from it on take new lines.
    f->AltF10Click();
    ASSERT_EQ(f->ldMode, ldEDIT);
    EXPECT_TRUE(f->altFlag);
    EXPECT_EQ(f->lnList.FirstItem, 2);
    // sgLinesSelectCell takes the column first, so these two checks are for rows 1 and 2 of the
    // code column.
    EXPECT_FALSE(f->sgLinesSelectCell(0, 1)) << "an existing row is read-only";
    EXPECT_TRUE(f->sgLinesSelectCell(0, 2)) << "new lines start below";
    EXPECT_EQ(cellBrush(f, 0, 0), QApplication::palette().color(QPalette::Button));
    EXPECT_NE(cellBrush(f, 2, 0), QApplication::palette().color(QPalette::Button));
    // The status cannot be changed while lines are being appended, neither through its box nor
    // through a single button.
    EXPECT_FALSE(f->gbStatus->isEnabled());
    for (QAbstractButton* b : f->rgStatus->buttons())
        EXPECT_FALSE(b->isEnabled());
    // Cancelling has to clear both the flag and FirstItem, or the next ordinary edit would find
    // its rows locked.
    cancel(f);
    EXPECT_FALSE(f->altFlag);
    EXPECT_EQ(f->lnList.FirstItem, 0);

    ASSERT_TRUE(f->ShowRecordAt(prepared));
    // The same command on a prepared invoice starts an ordinary edit: no flag is set, the stored
    // line can be chosen and the status box is open.
    f->AltF10Click();
    ASSERT_EQ(f->ldMode, ldEDIT);
    EXPECT_FALSE(f->altFlag);
    EXPECT_EQ(f->lnList.FirstItem, 0);
    EXPECT_TRUE(f->sgLinesSelectCell(0, 0));
    EXPECT_TRUE(f->gbStatus->isEnabled());
    cancel(f);
}

TEST_F(InvoiceForm, EditingGrowsTheGridWhenFewRowsAreSpare)
{
    std::vector<vxtest::InvoiceLineRow> lines(40, {"", 1, 100});
    const int32_t at = addInvoice({.Code = "A-40"}, lines);
    const struct {
        // With 40 lines, 60 rows leave 20 spare, which is too few, and the grid grows to 103. With
        // 80 rows 40 are spare and the grid stays as it is.
        int rows, expected;
    } cases[] = {{60, 103}, {80, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        TInvcForm* f = showing(at);
        f->sgLines->setRowCount(c.rows);
        f->EditStart();
        ASSERT_EQ(f->ldMode, ldEDIT);
        EXPECT_EQ(f->sgLines->rowCount(), c.expected);
        cancel(f);
    }
}

TEST_F(InvoiceForm, TheSumColumnIsNeverChosenAndTabSkipsIt)
{
    const int32_t at = addInvoice({.Code = "A-1"}, {{"", 1, 100}, {"", 1, 100}});
    TInvcForm* f = showing(at);
    f->resize(1000, 700);
    f->show();
    EXPECT_FALSE(f->sgLinesSelectCell(0, 0)) << "nothing is chosen while browsing";
    f->EditStart();
    ASSERT_EQ(f->ldMode, ldEDIT);
    // The rule is asked directly here, then tried through the grid. Mind the order of the
    // arguments: sgLinesSelectCell takes column and row, setCurrentCell takes row and column.
    EXPECT_FALSE(f->sgLinesSelectCell(6, 1));
    f->sgLines->setCurrentCell(1, 6);
    EXPECT_NE(f->sgLines->currentColumn(), 6);
    f->sgLines->setCurrentCell(0, 5);
    // From the price in column 5 Tab passes over the sum in column 6 to the start of the next row,
    // and Shift+Tab takes the same way back.
    QTest::keyClick(f->sgLines, Qt::Key_Tab);
    EXPECT_EQ(f->sgLines->currentRow(), 1);
    EXPECT_EQ(f->sgLines->currentColumn(), 0);
    QTest::keyClick(f->sgLines, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f->sgLines->currentRow(), 0);
    EXPECT_EQ(f->sgLines->currentColumn(), 5);
    // Codes are typed in upper case.
    f->sgLines->setCurrentCell(0, 0);
    // The upper case has to cover Lithuanian letters as well. Column 2 holds the name, which keeps
    // its letters as typed.
    EXPECT_EQ(f->sgLinesKeyPress(u'ą'), QChar(u'Ą'));
    f->sgLines->setCurrentCell(0, 2);
    EXPECT_EQ(f->sgLinesKeyPress(u'a'), QChar(u'a'));
    cancel(f);
}

// The buttons over the grid follow the current column; F5 presses the column's search, and
// Shift+F2 on a price hands the price to the calculator and takes its result.
TEST_F(InvoiceForm, TheGridsButtonsFollowTheColumnAndItsKeysPressThem)
{
    const int32_t at = addInvoice({.Code = "A-1"}, {{"", 1, 300}});
    TInvcForm* f = showing(at);
    f->resize(1000, 700);
    f->show();
    f->EditStart();
    ASSERT_EQ(f->ldMode, ldEDIT);
    // Each column with a search or a calculator enables its own button and no other. Column 3 has
    // none, and the null pointer there makes the loop expect all four to be disabled.
    const struct {
        int col;
        QToolButton* button;
    } cases[] = {{1, f->sbProdStore}, {0, f->sbProdCode}, {2, f->sbProdName}, {5, f->sbCalc}, {3, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.col);
        f->sgLines->setCurrentCell(0, c.col);
        ASSERT_EQ(f->sgLines->currentColumn(), c.col);
        for (QToolButton* b : {f->sbProdCode, f->sbProdStore, f->sbProdName, f->sbCalc})
            EXPECT_EQ(b->isEnabled(), b == c.button) << qPrintable(b->objectName());
    }
    // The loop ended on column 3, so F5 is pressed where no button is enabled.
    QTest::keyClick(f->sgLines, Qt::Key_F5);
    EXPECT_FALSE(f->ProductLookupOpen()) << "no search over a measure";
    f->sgLines->setCurrentCell(0, 1);
    QTest::keyClick(f->sgLines, Qt::Key_F5);
    ASSERT_TRUE(f->ProductLookupOpen());
    // The product browser is closed again before the price column is tried.
    f->LookupFromProductCancelClick();

    // No price here is negative, so -1 left in place would show that the calculator was not
    // called.
    double offered = -1;
    // Replaces the calculator window with a function: it notes the value it is given, puts 2.5 in
    // its place and returns true, as if the result had been accepted.
    f->calculator = [&offered](double& v) {
        offered = v;
        v = 2.5;
        return true;
    };
    f->sgLines->setCurrentCell(0, 5);
    // The cell's 300 hundredths reach the calculator as 3.0, and its 2.5 returns to the cell as
    // 250 hundredths.
    QTest::keyClick(f->sgLines, Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(offered, 3.0);
    EXPECT_EQ(f->sgLines->Cells(5, 0), Float2MoneyStr(SalePriceDecimals, 250));
    cancel(f);
}

TEST_F(InvoiceForm, APriceBelowCostIsRedWhileBrowsingUnlessWrittenOff)
{
    // Both invoices have a line sold at 10.00 with a cost of 12.00 and one with a cost of 8.00.
    // The first line is marked in the issued invoice but not in the written-off one, and the
    // second in neither.
    const struct {
        const char* code;
        char status;
        int kind;
    } cases[] = {{"A-1", invsISSUED, vx::cellBelowCost}, {"A-2", invsWRITTEN_OFF, vx::cellPlain}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const int32_t at = addInvoice({.Code = c.code, .Status = c.status, .Mode = c.status},
                                      {{"", 1, 1000, 1200}, {"", 1, 1000, 800}});
        TInvcForm* f = showing(at);
        EXPECT_EQ(f->CellKind(5, 0), c.kind);
        EXPECT_EQ(f->CellKind(5, 1), vx::cellPlain) << "sold above cost";
        if (c.kind == vx::cellBelowCost) {
            // The kind must reach the painted cell as well. item() takes the row first, while
            // CellKind takes the column first.
            EXPECT_EQ(f->sgLines->item(0, 5)->foreground().color(), QColor(Qt::red));
        }
    }
}

// Puts product cards on file that a lookup has to treat differently: A, B and C with five units
// each at 10.00, a kit K, and N, which has no units. The tests then open the product browser from
// an invoice being edited and check which cards it lists.
class InvoiceProducts : public InvoiceForm {
protected:
    void SetUp() override
    {
        for (const char* code : {"A", "B", "C"}) {
            product_header_record_type c = vxtest::productCard("2010", code, "S");
            c.OnHandUnits = 5;
            c.UnitSalePrice = 1000;
            products.addCard(c);
        }
        // The kit gets no units on hand and is still expected in the list when kits are allowed,
        // so it must not be judged by its stock like the other cards.
        product_header_record_type kit = vxtest::productCard("2010", "K", "S", 0, 'F', 'T');
        products.addCard(kit);
        product_header_record_type none = vxtest::productCard("2010", "N", "S");
        products.addCard(none);
    }
    // Stores a new invoice with one line, product B, and returns the form showing it in edit mode.
    // Row 0 is then filled and row 1 is the first empty one, which the tests rely on.
    TInvcForm* editingInvoice(char aStatus = invsPREPARED)
    {
        const QByteArray code = "P-" + QByteArray::number(++invoices_);
        const int32_t at = addInvoice({.Code = code.constData(), .Status = aStatus, .Mode = invmNONE}, {{"B", 1, 1000}});
        TInvcForm* f = showing(at);
        f->resize(1000, 700);
        f->show();
        f->EditStart();
        EXPECT_EQ(f->ldMode, ldEDIT);
        return f;
    }
    // Counts the invoices made in a test, so that each call of editingInvoice gets a number of its
    // own: P-1, P-2 and so on.
    int invoices_ = 0;
};

TEST_F(InvoiceProducts, TheLookupFromAnEmptyRowStartsAtTheRowAbove)
{
    TInvcForm* f = editingInvoice();
    // Row 1 is empty and the row above holds B, so the browser is expected to open with B selected
    // and not at its first card.
    f->sgLines->setCurrentCell(1, 0);
    ASSERT_EQ(f->selRect.top(), 1);
    f->sbProductClick(f->sbProdCode);
    ASSERT_TRUE(f->ProductLookupOpen());
    EXPECT_FALSE(f->gbTotals->isVisible()) << "the browser takes the totals' place";
    EXPECT_EQ(browserColumn(f->LookupFromProduct, 0).value(f->LookupFromProduct->selectedRow()), QStringLiteral("B"));
    EXPECT_EQ(f->LookupFromProduct->model()->columnCount(), 7);
    f->LookupFromProductCancelClick();
    EXPECT_FALSE(f->ProductLookupOpen());
    EXPECT_TRUE(f->gbTotals->isVisible());
    cancel(f);
}

TEST_F(InvoiceProducts, AListLeftEmptyByCardsWithoutStockSaysWhy)
{
    TInvcForm* f = editingInvoice();
    f->sgLines->setCurrentCell(1, 0);
    // Emptied before each lookup, so a text found there afterwards was put there by the lookup.
    f->statusText->clear();
    f->sbProductClick(f->sbProdCode);
    ASSERT_TRUE(f->ProductLookupOpen());
    EXPECT_EQ(f->statusText->text(), QString()) << "cards are listed: nothing to explain";
    f->LookupFromProductCancelClick();
    cancel(f);
    // The first form is freed before the product file is emptied, and the next call then opens a
    // new one on the new contents.
    delete form_;

    clearFile(dbPDHD);
    // One card without units: the file is not empty, yet the list is, and that is what the notice
    // has to explain.
    products.addCard("2010", "TUSCIA", "", 0, 'F');
    f = editingInvoice();
    f->sgLines->setCurrentCell(1, 0);
    f->statusText->clear();
    f->sbProductClick(f->sbProdCode);
    ASSERT_TRUE(f->ProductLookupOpen());
    EXPECT_TRUE(f->LookupFromProduct->RecList().empty());
    EXPECT_EQ(f->statusText->text(), TInvcFormLow::EmptyProductListNotice());
    f->LookupFromProductCancelClick();
    cancel(f);
}

TEST_F(InvoiceProducts, KitsFollowTheSettingAndAReturnShowsNone)
{
    // Kits appear only while the setting is 'T'. A return lists no kit even then, but it does list
    // N, as goods coming back need no units on hand.
    const struct {
        uint8_t kits;
        char status;
        QStringList shown;
    } cases[] = {{'T', invsPREPARED, {"A", "B", "C", "K"}},
                 {'N', invsPREPARED, {"A", "B", "C"}},
                 {'T', invsRETURNED, {"A", "B", "C", "N"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kits << c.status);
        setInvoiceByte(150, c.kits);
        TInvcForm* f = editingInvoice(c.status);
        // A lookup from an empty row starts from the row above, so its code, store and name are
        // cleared to leave nothing to start from.
        for (int col = 0; col < 3; ++col)
            f->sgLines->setCells(col, 0, QString());
        f->sgLines->setCurrentCell(1, 2);
        f->sbProductClick(f->sbProdName);
        ASSERT_TRUE(f->ProductLookupOpen());
        // In the list opened from the name column the product code stands in column 5, not in
        // column 0.
        QStringList codes = browserColumn(f->LookupFromProduct, 5);
        codes.removeAll(QString());
        EXPECT_EQ(codes, c.shown);
        f->LookupFromProductCancelClick();
        cancel(f);
        // Each case sets the setting before its form is opened, so the form of the last case must
        // not be used again.
        delete form_;
    }
}

TEST_F(InvoiceProducts, TwoPickedRowsFillTwoLines)
{
    TInvcForm* f = editingInvoice();
    f->sgLines->setCurrentCell(1, 0);
    f->sbProductClick(f->sbProdCode);
    ASSERT_TRUE(f->ProductLookupOpen());
    QStringList shown = browserColumn(f->LookupFromProduct, 0);
    shown.removeAll(QString());
    EXPECT_EQ(shown, (QStringList{"A", "B", "C", "K"})) << "no card without units";
    f->LookupFromProduct->selectRow(int(shown.indexOf(QStringLiteral("A"))));
    QTest::keyRelease(f->LookupFromProduct, Qt::Key_Insert);  // marks "A", on to "B"
    f->LookupFromProduct->selectRow(int(shown.indexOf(QStringLiteral("C"))));
    // A double click marks its own row and then takes the marked rows, so A and C are picked
    // together.
    f->LookupFromProductDblClick();  // "C", marked by the pick
    EXPECT_FALSE(f->ProductLookupOpen());
    // The stored B and the two picked lines. B was passed over in the browser without a mark, so
    // it is not added a second time.
    ASSERT_EQ(f->lnList.Count(), 3);
    // The picks fill the grid from the row the lookup was opened on, row 1, in the order of the
    // list.
    EXPECT_EQ(f->lnList.Line(1).Item.ProdCode.text(), QStringLiteral("A"));
    EXPECT_EQ(f->lnList.Line(2).Item.ProdCode.text(), QStringLiteral("C"));
    EXPECT_EQ(f->sgLines->Cells(0, 2), QStringLiteral("C"));
    EXPECT_EQ(f->sgLines->Cells(0, 0), QStringLiteral("B")) << "the stored line stays";
    EXPECT_EQ(f->sgLines->currentRow(), 3) << "on to the row after the last line filled";
    EXPECT_TRUE(f->ChangesPending);
    EXPECT_TRUE(enabled(f, bbiSAVE));
    cancel(f);
}

TEST_F(InvoiceForm, ALockedInvoiceIsNeitherEditedNorDeleted)
{
    const int32_t at = addInvoice({.Code = "L-1", .Status = invsISSUED, .Mode = invLOCKED}, {{"", 1, 100}});
    TInvcForm* f = showing(at);
    for (TsbName b : {bbiEDIT, bbiALT_EDIT, bbiDELETE})
        EXPECT_FALSE(enabled(f, b)) << int(b);
    // Copying stays possible, since it leaves the locked invoice as it is.
    EXPECT_TRUE(enabled(f, bbiCOPY));
}

TEST_F(InvoiceForm, ARefusedStatusPasswordKeepsBrowsing)
{
    // Three things set up the refusal: a password is on file, it has not been asked for yet, and
    // the prompt answers with no value, as when the user cancels it.
    vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwINV_STATUS, QStringLiteral("BUV"));
    AccessState[pwINV_STATUS] = kAskPasswordOnFirstUse;
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    const int32_t issued = addInvoice({.Code = "A-1", .Status = invsISSUED, .Mode = invmISSUED}, {{"", 1, 100}});
    const int32_t prepared = addInvoice({.Code = "A-2"}, {{"", 1, 100}});
    TInvcForm* f = showing(issued);
    // A refusal is no error. Nothing may be thrown and no message box shown; the form stays in
    // browsing and its edit button is switched off.
    EXPECT_NO_THROW(f->EditStart());
    EXPECT_EQ(f->ldMode, ldLOOKUP);
    EXPECT_FALSE(enabled(f, bbiEDIT));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    // A prepared invoice asks nothing; its status items past the first stay closed.
    ASSERT_TRUE(f->ShowRecordAt(prepared));
    f->EditStart();
    ASSERT_EQ(f->ldMode, ldEDIT);
    // Only the first status can be chosen without the password, so the other seven buttons are
    // checked to be disabled.
    EXPECT_TRUE(f->rgStatus->button(0)->isEnabled());
    for (int i = 1; i < 8; ++i)
        EXPECT_FALSE(f->rgStatus->button(i)->isEnabled()) << i;
    cancel(f);
    // The prompt, the access state and the password are shared by the whole program. Left as they
    // are, they would have later tests refused too.
    vx::setPasswordPrompt({});
    AccessState[pwINV_STATUS] = kAskPasswordOnFirstUse;
    vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwINV_STATUS, QString());
}

TEST_F(InvoiceForm, ARefusedDocumentsPasswordClosesTheDialog)
{
    vx::PasswordTable(DbAccessPasswords, kDbAccessTypeCount).setPassword(dbpwDOCUMENTS, QStringLiteral("DOK"));
    DbAccessState[dbpwDOCUMENTS] = kAskPasswordOnFirstUse;
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    // The form frees itself, so it is held by a QPointer, which turns null when that happens; a
    // plain pointer would be left dangling.
    QPointer<TInvcFormLow> f = new TInvcForm(&main_);
    QCoreApplication::sendPostedEvents();
    // Qt does not carry out deferred deletions in an ordinary sendPostedEvents call outside an
    // event loop, so they are asked for by their type. The call before it delivers the messages
    // that make the form close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull()) << "closed and freed, its files never opened";
    vx::setPasswordPrompt({});
    DbAccessState[dbpwDOCUMENTS] = kAskPasswordOnFirstUse;
    vx::PasswordTable(DbAccessPasswords, kDbAccessTypeCount).setPassword(dbpwDOCUMENTS, QString());
}

TEST_F(InvoiceForm, ClosingIsRefusedWhileALinkedFormWaitsAndItsAnswersAreKept)
{
    const int32_t at = addInvoice({.Code = "A-1"}, {{"", 1, 100}});
    TInvcForm* f = showing(at);
    f->show();
    auto* journal = new QWidget(&main_);
    vx::setControlTag(journal, 0x4321);
    // The plain widget plays the linked journal window. While glForm points to it the form has to
    // refuse to close.
    f->glForm = journal;
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    // The three messages are the linked window's answers: changed, cancelled and closed. Each one
    // sets its own flag, and the form knows them by the tag 0x4321.
    for (int type : {int(WM_DBCHANGED), int(WM_DBCANCELED), int(WM_DBCLOSED)}) {
        TWindowMessage m(type, dbGLTH, 0x4321);
        QCoreApplication::sendEvent(f, &m);
    }
    // A message with the tag of some other window comes last; the three flags have to stand after
    // it as well.
    TWindowMessage other(WM_DBCHANGED, dbGLTH, 0x1111);
    QCoreApplication::sendEvent(f, &other);
    EXPECT_TRUE(f->opDone);
    EXPECT_TRUE(f->opCanceled);
    EXPECT_TRUE(f->opDestroyed);
    // With the linked window gone the form has nothing to wait for, so the same close now
    // succeeds.
    delete journal;
    EXPECT_TRUE(f->close());
}

TEST_F(InvoiceForm, SplitterPlacesComeBackAfterReopening)
{
    addInvoice({.Code = "A-1"}, {{"", 1, 100}});
    TInvcForm* f = open();
    f->sp[1]->move(f->sp[1]->x() + 40, 0);
    // Moving the splitter from code is not a drag, so the step that follows a drag is called by
    // hand to fit the panels and columns to the new place.
    f->SplitterMoved(2);
    // The places are read before the close, since the form is freed by it.
    const int left = f->sp[1]->x(), width = f->sgLines->columnWidth(1), panel = f->pn[1]->width();
    const int nameLeft = f->sp[2]->x();
    f->close();
    // Completes the deletion of the closed form, so that the second opening creates a new one and
    // has to read the places from where they were kept.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TInvcForm* g = open();
    EXPECT_EQ(g->sp[1]->x(), left);
    EXPECT_EQ(g->sp[2]->x(), nameLeft);
    EXPECT_EQ(g->pn[1]->width(), panel);
    EXPECT_EQ(g->sgLines->columnWidth(1), width);
}

// A splitter dragged with the left button held resizes the panel before it and its column;
// the panels after it and the search button at a panel's right end move along, a move
// without the button changes nothing.
TEST_F(InvoiceForm, ASplitterDraggedWithTheMouseResizesItsColumn)
{
    TInvcForm* f = open();
    QFrame* s = f->sp[1];
    const int panel = f->pn[1]->width(), x = s->x();
    // The pointer only passes over the splitter here, with no button held, so nothing may move.
    vxtest::moveMouseOver(s, 30, Qt::NoButton);
    EXPECT_EQ(s->x(), x);
    vxtest::moveMouseOver(s, 30, Qt::LeftButton);
    EXPECT_EQ(s->x(), x + 30);
    EXPECT_EQ(f->pn[1]->width(), panel + 30);
    // A grid column is as wide as its panel and the splitter after it together, which keeps the
    // headings above their columns.
    EXPECT_EQ(f->sgLines->columnWidth(1), panel + 30 + s->width());
    EXPECT_EQ(f->pn[2]->x(), s->x() + s->width());
    // QRect::right() is the last pixel inside, one less than the left edge plus the width, so the
    // button ends two pixels before the panel does.
    EXPECT_EQ(f->sbProdStore->geometry().right(), f->pn[1]->width() - 3) << "the store's button keeps to the right end";
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TInvcForm* g = open();
    EXPECT_EQ(g->pn[1]->width(), panel + 30);
    EXPECT_EQ(g->sp[1]->x(), x + 30);
    // Dragged back, for the later tests of this program.
    vxtest::moveMouseOver(g->sp[1], -30, Qt::LeftButton);
    EXPECT_EQ(g->pn[1]->width(), panel);
}

TEST_F(InvoiceForm, AFormNeverShownIsDrivenAsTheTerminalImportDoes)
{
    TInvcForm* f = open();
    f->AddStart();
    ASSERT_EQ(f->ldMode, ldADD);
    f->elPayeeCode->setText(QStringLiteral("PIRK"));
    // The buyer's data are filled in by this handler, which is called directly after the code has
    // been set.
    f->ePayeeCodeChange();
    invoice_detail_record_type l{};
    l.Item.Name.setText(QStringLiteral("Prekė"));
    // 2 units at 50.00 make 100.00, so VAT of 21 percent gives 21 and a total of 121.
    l.Item.Units = 2;
    l.UnitSale.Price = 5000;
    f->lnList.Insert(std::make_unique<invoice_detail_class_type>(l));
    f->cbTax->setCurrentText(QStringLiteral("PVM21"));
    // The order counts: the lines go into the grid first, then the discount, the tax on what is
    // left, and the total last, since each step builds on the ones before it.
    f->SetDataLines();
    f->RecalcDiscount();
    f->RecalcTax();
    f->RecalcTotal();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->sgLines->Cells(6, 0), Float2MoneyStr(2, 10000));
    EXPECT_EQ(f->aeTaxAmount->text(), Money2Text(units(21)));
    EXPECT_EQ(f->aeAmount->text(), Money2Text(units(121)));
    EXPECT_EQ(f->sPayee[0]->text(), QStringLiteral("Klientas PIRK"));
    // The invoice was never saved, so the add mode is left by cancelling.
    cancel(f);
}

TEST_F(InvoiceForm, AdditionalBoxFoldsWithoutCodesAndUnfoldsWithATransporter)
{
    const int32_t plain = addInvoice({.Code = "A-1"});
    const int32_t carried = addInvoice({.Code = "A-2", .Transporter = "PIRK"});
    // The invoice with a transporter comes first. The second one then shows that the box folds
    // again when the record changes, and not just when the form opens.
    TInvcForm* f = showing(carried);
    EXPECT_FALSE(f->AddFolded());
    EXPECT_EQ(f->elTransporter->text(), QStringLiteral("PIRK"));
    EXPECT_EQ(f->sTransporterName->text(), QStringLiteral("Klientas PIRK"));
    ASSERT_TRUE(f->ShowRecordAt(plain));
    EXPECT_TRUE(f->AddFolded());
}

TEST_F(InvoiceForm, ScreenshotOfAnIssuedInvoice)
{
    customers.addCustomer({.Code = "UAB", .Register = "123456789", .VatCode = "LT123456789"});
    product_header_record_type c = vxtest::productCard("2010", "DRAZE", "S");
    products.addCard(c);
    const int32_t at =
        addInvoice({.Code = "SF-0017", .Buyer = "UAB", .Status = invsISSUED, .Mode = invmISSUED, .Amount = units(5445) / 100},
                   {{"DRAZE", 3, 1250, 900, "Dažai baltieji"}, {"", 2, 600, 700, "Teptukas"}, {"", 1, 1050, 0, "Pristatymas", ""}});
    TInvcForm* f = showing(at);
    f->resize(1000, 700);
    f->show();
    // Lets the posted layout and paint events run before the picture is taken. Nothing in the
    // picture is compared.
    QCoreApplication::processEvents();
    vxtest::saveShot(*f, QStringLiteral("invoice-issued"));
}

// The note a waybill's vehicle code names.
message_record_type vehicleNote()
{
    // The record is zeroed first, so the fields not set here are empty.
    message_record_type note{};
    note.Code.setRaw("AUTO1");
    note.Warning = 'N';
    note.Description[0].setText(QStringLiteral("ABC123 Volvo FH"));
    return note;
}

}  // namespace

// The waybill's note codes are named as what they hold, each with its note's first line
// beside it; a vehicle number typed in place of a code is marked as no note.
TEST_F(InvoiceForm, RegressTheWaybillsNoteCodesSayWhatTheyHoldAndShowTheirNote)
{
    insert(dbMSG, vehicleNote());
    const int32_t at = addInvoice({.Code = "A-1"}, {{"", 1, 500}});
    TInvcForm* f = showing(at);
    const char* const captions[] = {"Transporto priemonė (užrašo kodas)", "Iškrovimo vieta (užrašo kodas)",
                                    "Pakrovimo vieta (užrašo kodas)"};
    for (std::size_t i = 0; i < 3; ++i) {
        bool found = false;
        // The text alone would not prove that the caption belongs to the right field, so the
        // label's buddy is checked as well.
        for (const QLabel* l : f->gbAdd->findChildren<QLabel*>())
            found = found || (l->text() == QString::fromUtf8(captions[i]) && l->buddy() == f->elAdd[i]);
        EXPECT_TRUE(found) << captions[i];
    }
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"AUTO1", "ABC123 Volvo FH"}, {"ABC123", "Nėra tokio užrašo"}, {"", ""}};
    for (const auto& c : cases) {
        // The field is filled from code and does not have the focus, so its note is looked up at
        // once. Typed codes, tested further down, wait until the field is left.
        f->elAdd[0]->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(f->sAddNote[0]->text(), QString::fromUtf8(c.shown)) << c.typed;
    }
    f->elAdd[0]->setText(QStringLiteral("AUTO1"));
    f->show();
    // The fields are in a box that may be folded, and it has to be open for the picture to show
    // them.
    if (f->AddFolded())
        f->sbAddClick();
    vxtest::saveShot(*f->gbAdd, QStringLiteral("invoice-waybill-notes"));
}

// With no note yet the notes button opens the notes window on a new note; the note saved
// there is listed by the same button and its pick fills the field.
TEST_F(InvoiceForm, AWaybillNoteIsAddedFromTheNotesButtonWhenThereIsNone)
{
    const int32_t at = addInvoice({.Code = "A-1"}, {{"", 1, 500}});
    TInvcForm* f = showing(at);
    f->resize(1000, 700);
    f->show();
    f->EditStart();
    ASSERT_EQ(f->ldMode, ldEDIT);
    if (f->AddFolded())
        f->sbAddClick();
    // Triggers the button inside the field, which normally lists the notes to choose from.
    f->elAdd[0]->RightButton()->trigger();
    EXPECT_FALSE(f->MessageLookupOpen()) << "no empty list";
    EXPECT_TRUE(f->Note().startsWith(QStringLiteral("Užrašų dar nėra"))) << f->Note().toStdString();
    // The notes window belongs to the main window and not to the invoice form, so it is searched
    // for among the main window's direct children.
    TMsgForm* notes = main_.findChild<TMsgForm*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(notes->ldMode, ldADD);
    QTest::keyClicks(notes->eLookupCode, QStringLiteral("AUTO1"));
    // The code is typed first and the focus then moves on to the text, as a user would do it, so
    // the code field sees itself being left.
    notes->mDescription->setFocus();
    QTest::keyClicks(notes->mDescription, QStringLiteral("ABC123 Volvo FH"));
    ASSERT_TRUE(notes->ClickNavButton(bbiSAVE));
    EXPECT_EQ(notes->ldMode, ldLOOKUP);
    delete notes;

    // The same button finds a note on file this time, so it opens the list and no notes window.
    f->elAdd[0]->RightButton()->trigger();
    ASSERT_TRUE(f->MessageLookupOpen());
    ASSERT_NE(f->LookupFromMsg, nullptr);
    EXPECT_EQ(vxtest::lookupColumn(f->LookupFromMsg, 0), QStringList{QStringLiteral("AUTO1")});
    f->LookupFromMsg->selectRow(0);
    f->LookupFromMsgDblClick();
    EXPECT_EQ(f->elAdd[0]->text(), QStringLiteral("AUTO1"));
    // Moves the focus out of the first field, after which the note's text has to stand beside it.
    f->elAdd[1]->setFocus();
    EXPECT_EQ(f->sAddNote[0]->text(), QStringLiteral("ABC123 Volvo FH"));
}

TEST_F(InvoiceForm, AWaybillNoteCodeBeingTypedIsLookedUpOnceTheFieldIsLeft)
{
    insert(dbMSG, vehicleNote());
    const int32_t at = addInvoice({.Code = "A-1"}, {{"", 1, 500}});
    TInvcForm* f = showing(at);
    f->resize(1000, 700);
    f->show();
    // A widget has the focus only in the active window, so without this the hasFocus check and the
    // effect of leaving a field would not work.
    QApplication::setActiveWindow(f);
    f->EditStart();
    ASSERT_EQ(f->ldMode, ldEDIT);
    if (f->AddFolded())
        f->sbAddClick();
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"AUTO1", "ABC123 Volvo FH"}, {"ABC123", "Nėra tokio užrašo"}, {"", ""}};
    for (const auto& c : cases) {
        f->elAdd[0]->setFocus();
        ASSERT_TRUE(f->elAdd[0]->hasFocus());
        // Each case starts by removing the code of the one before it; otherwise the new one would
        // be typed after it.
        f->elAdd[0]->selectAll();
        QTest::keyClick(f->elAdd[0], Qt::Key_Delete);
        QTest::keyClicks(f->elAdd[0], QString::fromLatin1(c.typed));
        // Nothing is looked up while the code is typed ("AUTO" on the way is no note).
        EXPECT_EQ(f->sAddNote[0]->text(), QString()) << c.typed;
        // Leaving the field is what starts the lookup: a known code shows its note, an unknown one
        // the notice, and an empty field nothing.
        f->elAdd[1]->setFocus();
        EXPECT_EQ(f->sAddNote[0]->text(), QString::fromUtf8(c.shown)) << c.typed;
    }
}
