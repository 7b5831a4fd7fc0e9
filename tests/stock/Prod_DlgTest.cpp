// The product card form offscreen on fixture cards: the line list of a stored card as a
// golden text, the disagreeing stored units on hand, a kit card, the account picks by
// group, the header browser's quantity with reservations counted and its store order, the
// combos, and a screenshot of the card in the build folder.
#include "stock/Prod_Dlg.h"

#include "ProductCardForm.h"

#include "data/DUtils.h"
#include "data/Dedu_Dat.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "shell/DialogRegistry.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "stock/Prod_Det.h"
#include "support/MessageBoxRecorder.h"
#include "support/ProductFiles.h"
#include "support/QtPrint.h"
#include "support/RunCompany.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using vxtest::StockMove;

using vxtest::d1;
using vxtest::d2;
using vxtest::d3;

// Adds nothing to the shared fixture but a suite name of its own.
class ProductCardForm : public vxtest::ProductCardFormTest {};

// The dialog is found by a text name, which the compiler cannot check against the class.
TEST_F(ProductCardForm, IsRegisteredForItsAction)
{
    EXPECT_NE(RegisteredDialog(QStringLiteral("TProductForm")), nullptr);
}

// Follows one card through its movements: 10 at 2,00 and 5 at 3,00 come in, and 2 go out of the
// older layer. That leaves 8 worth 16,00 and 5 worth 15,00, the 13 units and 31,00 of the totals.
TEST_F(ProductCardForm, TheLineListOfAStoredCardEqualsItsGoldenText)
{
    addMovingCard();
    TProductForm* f = open();
    ASSERT_TRUE(f->ShowRecordAt(cardAt("P1", "S1")));
    // A blank date is ten spaces, as wide as a printed date, so the columns after it stay in line.
    const QString day1 = QStringLiteral("2024.01.02"), day2 = QStringLiteral("2024.01.03"), day3 = QStringLiteral("2024.01.04"),
                  none(10, u' ');
    // Movements are numbered and the layers after them, marked =, are not. Rows and lines
    // therefore count differently: row 4, counted from zero, is movement 3. Other tests here pick
    // rows by these positions.
    const QStringList golden = {
        "   1|" + day1 + "+PVZ-7               |+|       10|        2,00|       20,00|TIEK1     |",
        "   2|" + none + "+PVZ-8               |+|        5|        3,00|       15,00|TIEK2     |",
        "    |          |                    |=|       10|        2,00|       20,00|TIEK1     |PVZ-7",
        "    |          |                    |=|        5|        3,00|       15,00|TIEK2     |PVZ-8",
        "   3|" + day2 + "|S-12                |-f        2|        2,00|        4,00|PIRK      |",
        "    |          |                    |=|        8|        2,00|       16,00|TIEK1     |PVZ-7",
        "    |          |                    |=|        5|        3,00|       15,00|TIEK2     |PVZ-8",
        "   4|" + day3 + "|S-13                |~|        4|            +            +PIRK      |",
    };
    EXPECT_EQ(rows(f), golden);
    // The list scrolls across its widest row, a layer's, not only across the first.
    const QFontMetrics fm(f->lbLines->font());
    int widest = 0;
    for (const QString& r : golden)
        widest = std::max(widest, fm.horizontalAdvance(r));
    EXPECT_GE(f->lbLines->item(0)->sizeHint().width(), widest);
    EXPECT_EQ(f->niPurchased->text(), QStringLiteral("15"));
    EXPECT_EQ(f->niSold->text(), QStringLiteral("2"));
    EXPECT_EQ(f->niOrdered->text(), QStringLiteral("4"));
    // Bought less sold, 15 - 2. The 4 reserved units are shown apart and not taken off.
    EXPECT_EQ(f->niOnHandUnits->text(), QStringLiteral("13"));
    EXPECT_EQ(f->asOnHand->text(), QStringLiteral("31,00"));
    // White means that the stored units agree with those worked out from the lines.
    EXPECT_EQ(shade(f->niOnHandUnits), QColor(Qt::white));
    EXPECT_EQ(f->cbTax->currentText(), QStringLiteral("PVM1"));
    // Browsing: no line can be chosen, the card can be printed, edited and copied.
    f->lbLines->setCurrentRow(0);
    f->lbLinesClick();
    EXPECT_EQ(f->iSel, -1);
    EXPECT_TRUE(f->Button(bbiPRINT)->isEnabled());
    EXPECT_TRUE(f->Button(bbiEDIT)->isEnabled());
    EXPECT_TRUE(f->Button(bbiCOPY)->isEnabled());
    // Nothing in showing the card or clicking a row may bring up a message.
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// The card is stored with 12 units while its lines make 13. Browsing only shades the field, but
// entering the edit marks the card changed, so it can be saved without the user typing anything.
TEST_F(ProductCardForm, DisagreeingStoredUnitsAreShadedAndMarkTheEditedCardChanged)
{
    addMovingCard("P1", "S1", 12);
    TProductForm* f = open();
    ASSERT_TRUE(f->ShowRecordAt(cardAt("P1", "S1")));
    EXPECT_EQ(shade(f->niOnHandUnits), vx::productErrorColour());
    EXPECT_FALSE(f->ChangesPending);
    // Kept to show that entering the edit leaves the rows as they were.
    const QStringList before = rows(f);

    f->EditStart();
    ASSERT_EQ(f->ldMode, ldEDIT);
    EXPECT_TRUE(f->ChangesPending);
    EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled());
    EXPECT_EQ(rows(f), before);
    EXPECT_EQ(f->elProdCode->text().trimmed(), QStringLiteral("P1"));
    EXPECT_EQ(f->cbTax->currentText(), QStringLiteral("PVM1"));
}

TEST_F(ProductCardForm, AKitCardShowsItsComponentsAndEmptyTotals)
{
    product_header_record_type kit = vxtest::productCard("2010", "K1", "S1", 0, 'F', 'T');
    // Units are stored although a kit has no movements to explain them. They must neither be shown
    // nor be shaded as a disagreement.
    kit.OnHandUnits = 3;
    products.addCard(kit);
    products.addKitLine(kit, d1, {"2010", "DALIS1", "S1", 2, 0, "Varžtas"});
    products.addKitLine(kit, d1, {"2010", "DALIS2", "S1", 5, 0, "Veržlė"});
    TProductForm* f = open();
    ASSERT_TRUE(f->ShowRecordAt(cardAt("K1", "S1")));
    EXPECT_EQ(rows(f), (QStringList{QStringLiteral("   1|DALIS1       |S1        |        2|Varžtas"),
                                    QStringLiteral("   2|DALIS2       |S1        |        5|Veržlė")}));
    for (const QLineEdit* e : {f->niPurchased, f->niSold, f->niOrdered, f->niOnHandUnits, f->asOnHand})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_EQ(shade(f->niOnHandUnits), QColor(Qt::white));
}

// The list's columns are headed, each heading starting over the first character of its column
// in the rows: a movement card by its movements' columns, a kit card by its components'.
TEST_F(ProductCardForm, TheLineListsColumnsAreHeadedOverTheirCharacters)
{
    addMovingCard();
    product_header_record_type kit = vxtest::productCard("2010", "K1", "S1", 0, 'F', 'T');
    products.addCard(kit);
    products.addKitLine(kit, d1, {"2010", "DALIS1", "S1", 2, 0, "Varžtas"});
    TProductForm* f = open();
    // The form is shown so that the header gets a real layout; the section positions are compared
    // in pixels below.
    f->show();
    using Heading = std::pair<QString, int>;  // the caption and the row character it starts at
    // The positions are character offsets in the row texts, so a change of a row's format has to
    // be repeated here. The heading without a caption, at 37, stands over the sign of the
    // movement.
    const struct {
        const char* product;
        std::vector<Heading> headings;
    } cards[] = {
        {"P1",
         {{QStringLiteral("Nr."), 0}, {QStringLiteral("Data"), 5}, {QStringLiteral("Dokumentas"), 15}, {QString(), 37}, {QStringLiteral("Kiekis"), 39}, {QStringLiteral("Kaina"), 49},
          {QStringLiteral("Suma"), 62}, {QStringLiteral("Klientas"), 75}, {QStringLiteral("Pastabos"), 86}}},
        {"K1", {{QStringLiteral("Nr."), 0}, {QStringLiteral("Kodas"), 5}, {QStringLiteral("Sandėlis"), 19}, {QStringLiteral("Kiekis"), 30}, {QStringLiteral("Aprašymas"), 40}}},
    };
    const QFontMetrics fm(f->lbLines->font());
    for (const auto& card : cards) {
        SCOPED_TRACE(card.product);
        ASSERT_TRUE(f->ShowRecordAt(cardAt(card.product, "S1")));
        // Lets the header take its new sections and widths for this card before they are measured.
        QApplication::processEvents();
        const QHeaderView* header = f->lvHeader;
        ASSERT_TRUE(header->isVisibleTo(f));
        ASSERT_EQ(header->count(), int(card.headings.size()));
        // Finds where character 0 of a row lies by stepping back from section 1, which starts at
        // character 5 on both cards. Section 0 is left out of the position check because it begins
        // at the header's edge and not at the text. One zero's width stands for any character,
        // which holds for a fixed-width font.
        const int origin = header->sectionPosition(1) - fm.horizontalAdvance(QString(card.headings[1].second, u'0'));
        for (int i = 0; i < header->count(); ++i) {
            EXPECT_EQ(header->model()->headerData(i, Qt::Horizontal).toString(), card.headings[i].first) << i;
            if (i > 0) {
                EXPECT_EQ(header->sectionPosition(i), origin + fm.horizontalAdvance(QString(card.headings[i].second, u'0')))
                    << i;
            }
        }
    }
}

// The picks run in order on one edit, and each expectation builds on those before it: the last one
// shows 5000 because the third put it there. A refused pick leaves the old text in place.
TEST_F(ProductCardForm, AccountPicksFollowTheEditsGroups)
{
    addMovingCard();
    TProductForm* f = open();
    ASSERT_TRUE(f->ShowRecordAt(cardAt("P1", "S1")));
    f->EditStart();
    struct Pick {
        TLookupEdit* Edit;
        const char* Account;
        const char* Shown;
    };
    const Pick picks[] = {
        {f->elCtrlAcct, "5000", "2010"},      // an income account is no stock account
        {f->elCtrlAcct, "200", "2010"},       // a summary account is never taken
        {f->elRevenueAcct, "5000", "5000"},   // income for the revenue
        {f->elExpenseAcct, "5000", ""},       // but not for the expense
        {f->elExpenseAcct, "6000", "6000"},
        {f->elRevenueAcct, "6000", "5000"},
    };
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.Edit->objectName().toStdString() + " " + p.Account);
        // The message does not name a control, so the form has to know from Active which edit
        // asked for the account.
        f->Active = p.Edit;
        TWindowMessage picked(WM_DBPICKED, dbACCT, accountPosition(p.Account));
        QCoreApplication::sendEvent(f, &picked);
        EXPECT_EQ(p.Edit->text().trimmed(), QString::fromLatin1(p.Shown));
        // A refused pick must not leave the edit locked.
        EXPECT_TRUE(p.Edit->isEnabled());
    }
}

// Three cards are laid out so that the order by store, S1, S2, S3, is not the order by code: P2,
// P0, P1.
TEST_F(ProductCardForm, TheHeaderBrowserCountsReservationsAndBrowsesOnInStoreOrder)
{
    product_header_record_type a = vxtest::productCard("2010", "P1", "S3");
    a.OnHandUnits = 10;
    a.OnOrderUnits = 4;
    a.OnHand = 2000;
    products.addCard(a);
    product_header_record_type b = vxtest::productCard("2010", "P2", "S1");
    b.UnitSalePrice = 1250;
    products.addCard(b);
    product_header_record_type c = vxtest::productCard("2010", "P0", "S2");
    products.addCard(c);
    // Set before the form and its browser are opened. It turns the 10 units on hand with 4
    // reserved into the 6 expected below.
    DefaultInvoice[182] = 'T';  // reserved units count against the quantity

    TProductForm* f = open();
    ASSERT_TRUE(f->ShowRecordAt(cardAt("P0", "S2")));
    // The browser opens on the store typed here and not on that of the card shown, S2.
    f->elStore->setText(QStringLiteral("S3"));
    f->sbProductClick(3);
    ASSERT_NE(f->LookupProduct, nullptr);
    TLookupListView* view = f->LookupProduct;
    QStringList captions;
    for (int i = 0; i < view->model()->columnCount(); ++i)
        captions << view->model()->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"Sandėlis", "Kodas", "Sąskaita", "Kiekis", "Kaina", "Pavadinimas"}));
    // The row is asked for, since the card sought need not be the first one listed.
    const int row = view->selectedRow();
    ASSERT_GE(row, 0);
    const auto cell = [view](int r, int c) { return view->model()->data(view->model()->index(r, c)).toString(); };
    EXPECT_EQ(cell(row, 0).trimmed(), QStringLiteral("S3"));
    EXPECT_EQ(cell(row, 3), QStringLiteral("6"));
    EXPECT_EQ(cell(row, 4), QStringLiteral("2,00"));  // the average cost of 10 units worth 20.00

    f->LookupProductDblClick();
    // A choice closes the browser, and the form's pointer to it is cleared.
    EXPECT_EQ(f->LookupProduct, nullptr);
    EXPECT_EQ(f->elProdCode->text().trimmed(), QStringLiteral("P1"));
    EXPECT_EQ(f->elStore->text().trimmed(), QStringLiteral("S3"));
    // In store order S3 is the last card: Prev goes to S2, then S1.
    f->ClickNavButton(bbiPREV);
    EXPECT_EQ(f->elStore->text().trimmed(), QStringLiteral("S2"));
    // This second step tells the two orders apart. By code, P1 is also preceded by P0 in S2, but
    // nothing comes before P0; only by store does S1 follow.
    f->ClickNavButton(bbiPREV);
    EXPECT_EQ(f->elStore->text().trimmed(), QStringLiteral("S1"));
}

// Checking the count together with the first and last entries catches a list that was cut short or
// shifted.
TEST_F(ProductCardForm, TheCombosHoldTheCountriesTheUnitsAndTheSalesTaxCodes)
{
    TProductForm* f = open();
    ASSERT_EQ(f->cbCustomsOrigin->count(), 136);
    EXPECT_TRUE(f->cbCustomsOrigin->itemText(0).startsWith(QStringLiteral("AF ")));
    EXPECT_TRUE(f->cbCustomsOrigin->itemText(135).startsWith(QStringLiteral("XX ")));
    ASSERT_EQ(f->cbCustomsMeasure->count(), 56);
    EXPECT_TRUE(f->cbCustomsMeasure->itemText(0).startsWith(QStringLiteral("ASV")));
    EXPECT_TRUE(f->cbCustomsMeasure->itemText(55).startsWith(QStringLiteral("TNE")));
    QStringList taxes;
    for (int i = 0; i < f->cbTax->count(); ++i)
        taxes << f->cbTax->itemText(i);
    // The first entry is blank, so a card can be left without a tax code.
    EXPECT_EQ(taxes, (QStringList{QString(), QStringLiteral("PVM1"), QStringLiteral("PVM2")}));
}

TEST_F(ProductCardForm, AnUnknownTaxCodeIsShownInTheErrorShade)
{
    product_header_record_type c = vxtest::productCard("2010", "P1", "S1");
    // Written straight into the record, because the form itself refuses to save a code that does
    // not exist.
    c.TaxCode.setRaw("NERA");
    products.addCard(c);
    TProductForm* f = open();
    ASSERT_TRUE(f->ShowRecordAt(cardAt("P1", "S1")));
    // The unknown code is still displayed, so the user sees what the card holds and not an empty
    // box.
    EXPECT_EQ(f->cbTax->currentText(), QStringLiteral("NERA"));
    EXPECT_EQ(shade(f->cbTax), vx::productErrorColour());
}

TEST_F(ProductCardForm, ATaxCodeTypedWhileEditingIsShadedUnlessATaxCodeHasIt)
{
    addMovingCard();
    TProductForm* f = open();
    ASSERT_TRUE(f->ShowRecordAt(cardAt("P1", "S1")));
    f->EditStart();
    ASSERT_EQ(f->ldMode, ldEDIT);
    // Cleared so that the check after the typing proves that the typing set it.
    f->ChangesPending = false;
    f->cbTax->setEditText(QStringLiteral("NERA"));
    EXPECT_EQ(shade(f->cbTax), vx::productErrorColour());
    EXPECT_TRUE(f->ChangesPending);
    f->cbTax->setEditText(QStringLiteral("PVM2"));
    EXPECT_EQ(shade(f->cbTax), QColor(Qt::white));
    // An empty code means no tax and is not an error, though no tax code has that name.
    f->cbTax->setEditText(QString());
    EXPECT_EQ(shade(f->cbTax), QColor(Qt::white));
}

TEST_F(ProductCardForm, MessagesRefillTheTaxCodesAndMarkTheAwaitedJournalForm)
{
    addMovingCard();
    TProductForm* f = open();
    ASSERT_TRUE(f->ShowRecordAt(cardAt("P1", "S1")));
    // Goes straight to the file, so the form learns of it only from the message sent next.
    addTax("PVM0", 'T');
    TWindowMessage taxes(WM_DBCHANGED, dbWDED, 0);
    QCoreApplication::sendEvent(f, &taxes);
    // The blank entry, the two codes there before and the new one.
    ASSERT_EQ(f->cbTax->count(), 4);
    EXPECT_EQ(f->cbTax->itemText(1), QStringLiteral("PVM0"));
    // PVM0 sorts ahead of PVM1 and moves it down one place. The choice must follow the text and
    // not the index, or the card would now show PVM0.
    EXPECT_EQ(f->cbTax->currentText(), QStringLiteral("PVM1"));

    // The tag tells the form which journal form it waits for. Messages tagged 78 belong to another
    // one and must set none of the three flags.
    f->glFormTag = 77;
    for (int message : {WM_DBCHANGED, WM_DBCANCELED, WM_DBCLOSED}) {
        TWindowMessage other(message, dbGLTH, 78);
        QCoreApplication::sendEvent(f, &other);
    }
    // Checked before the matching messages are sent, since afterwards a flag set by the wrong tag
    // could not be told from one set by the right tag.
    EXPECT_FALSE(f->opDone || f->opCanceled || f->opDestroyed);
    TWindowMessage done(WM_DBCHANGED, dbGLTH, 77);
    QCoreApplication::sendEvent(f, &done);
    EXPECT_TRUE(f->opDone);
    TWindowMessage canceled(WM_DBCANCELED, dbGLTH, 77);
    QCoreApplication::sendEvent(f, &canceled);
    EXPECT_TRUE(f->opCanceled);
    TWindowMessage closed(WM_DBCLOSED, dbGLTH, 77);
    QCoreApplication::sendEvent(f, &closed);
    EXPECT_TRUE(f->opDestroyed);
}

TEST_F(ProductCardForm, ARowCountOtherThanTheListsIsAnAssertion)
{
    addMovingCard();
    TProductForm* f = open();
    ASSERT_TRUE(f->ShowRecordAt(cardAt("P1", "S1")));
    // A row that has no line behind it, so the list box holds one more than lnList. Rows are
    // matched to lines by index, and after this no index can be relied on.
    f->lbLines->addItem(QStringLiteral("svetima"));
    try {
        f->lbLinesClick();
        // Reached only if the click did not throw. The exception is caught by hand so that its
        // text can be checked too.
        ADD_FAILURE() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.message(), QStringLiteral("PROD_DLG->lbLinesClick ERROR: lbLines.Count<>lnList.Count"));
    }
}

// The same buttons act on the card or on the chosen line, and their hints change with the choice.
// The rows used are those of the golden text: 2 is a layer, 4 the issue and 7 the reservation.
TEST_F(ProductCardForm, EditingTheSelectedLineSwitchesTheButtons)
{
    addMovingCard();
    TProductForm* f = open();
    ASSERT_TRUE(f->ShowRecordAt(cardAt("P1", "S1")));
    f->EditStart();
    ASSERT_EQ(f->ldMode, ldEDIT);
    f->lbLines->setCurrentRow(2);  // a layer: never chosen
    f->lbLinesClick();
    EXPECT_EQ(f->iSel, -1);
    EXPECT_FALSE(f->Button(bbiMINUS)->isEnabled());
    f->lbLines->setCurrentRow(4);  // the issue
    f->lbLinesClick();
    // iSel is the row's index in the list box, with the layers counted in, and -1 means that no
    // line is chosen.
    EXPECT_EQ(f->iSel, 4);
    EXPECT_EQ(f->Button(bbiEDIT)->toolTip(), QStringLiteral("Redaguoti eilutę"));
    EXPECT_EQ(f->Button(bbiDELETE)->toolTip(), QStringLiteral("Ištrinti eilutę"));
    for (TsbName b : {bbiUP, bbiORDER, bbiMINUS, bbiALT_EDIT, bbiREG_GL, bbiEDIT, bbiDELETE})
        EXPECT_TRUE(f->Button(b)->isEnabled()) << int(b);
    EXPECT_FALSE(f->Button(bbiCHILD)->isEnabled());
    f->lbLines->setCurrentRow(7);  // the reservation has no journal entry of its own
    f->lbLinesClick();
    EXPECT_FALSE(f->Button(bbiREG_GL)->isEnabled());
    // Leaving the list drops the choice, so the buttons go back to serving the card; otherwise a
    // later click could still act on the line.
    f->lbLinesExit();
    EXPECT_EQ(f->iSel, -1);
    EXPECT_EQ(f->Button(bbiEDIT)->toolTip(), QStringLiteral("Redaguoti"));
    EXPECT_FALSE(f->Button(bbiDELETE)->isEnabled());
    EXPECT_FALSE(f->Button(bbiUP)->isEnabled());  // the card has lines
    EXPECT_FALSE(f->rgNonInventory->isEnabled());
}

// Only the loading of the card is asserted. The picture is meant to be looked at, so a change in
// layout does not fail the test.
TEST_F(ProductCardForm, ScreenOfACardWithItsLinesAndLayers)
{
    addMovingCard();
    TProductForm* f = open();
    ASSERT_TRUE(f->ShowRecordAt(cardAt("P1", "S1")));
    f->show();
    // Lets the form lay itself out and paint before the picture is taken.
    QCoreApplication::processEvents();
    vxtest::saveShot(*f, QStringLiteral("ProductCard"));
}

}  // namespace
