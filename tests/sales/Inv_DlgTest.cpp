// Line entry of the invoice dialog: the quantity text, a typed code by store and the any-
// store setting, the quantity offered with and without reservations, the price proposal
// (the buyer's last price by its two searches, the sale price, the value on hand), cells
// that do not read, totals that follow the cells, and a line removed.
#include "InvoiceFormFixture.h"

#include "data/FixedPoint.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "sales/InvPrice.h"
#include "support/QtPrint.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTest>

namespace {

using vxtest::InvoiceForm;
using vxtest::units;

// A quantity is held as a whole number plus a count of decimals, so "2,5" reads as 25 with 1
// decimal. Comma and point both work as the separator, and the sign and surrounding spaces are
// accepted.
TEST(InvoiceQuantityText, TextsAndTheirDecimals)
{
    const struct {
        const char* text;
        int32_t units;
        // Two edge cases: empty text reads as zero instead of failing, and "3," with nothing after
        // the separator counts no decimals.
        uint8_t decimals;
    } cases[] = {{"2,5", 25, 1}, {"1.234", 1234, 3}, {"  7 ", 7, 0}, {"", 0, 0}, {"-1,50", -150, 2}, {"3,", 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at a value no case expects, so a reading that leaves decimals unset fails even
        // where 0 is the answer.
        uint8_t decimals = 99;
        EXPECT_EQ(vx::ParseQuantity(QString::fromUtf8(c.text), decimals), c.units);
        EXPECT_EQ(decimals, c.decimals);
    }
    // No number at all, a second separator, and a number above 2147483647, the largest an int32_t
    // can hold.
    for (const char* bad : {"abc", "1,2,3", "3000000000"}) {
        SCOPED_TRACE(bad);
        uint8_t decimals = 5;
        try {
            vx::ParseQuantity(QString::fromUtf8(bad), decimals);
            // Reached only when nothing was thrown, since otherwise the loop would pass without
            // checking the error.
            ADD_FAILURE() << "read";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 106);
            // The message must quote the rejected text, so the user can see which entry was
            // refused.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(bad)));
        }
        EXPECT_EQ(decimals, 5) << "nothing set";
    }
}

class InvoiceLines : public InvoiceForm {
protected:
    // Prices and values are in hundredths, so 1000 is 10,00. aReserved lands in OnOrderUnits, and
    // aValue is the worth of the whole stock, not of one unit. The returned copy lets a test
    // attach stock lines to the same card.
    product_header_record_type card(const char* aCode, const char* aStore, int32_t aUnits, double aPrice,
                                    int32_t aReserved = 0, double aValue = 0)
    {
        product_header_record_type c = vxtest::productCard("2010", aCode, aStore);
        c.OnHandUnits = aUnits;
        c.OnOrderUnits = aReserved;
        c.UnitSalePrice = aPrice;
        c.OnHand = aValue;
        products.addCard(c);
        return c;
    }
    // The setting takes two bytes: a marker at 58 that says a value is present, and the value
    // itself at 59.
    void wantBuyersPrice()
    {
        setInvoiceByte(58, vx::gnrl::ValidMarker);
        setInvoiceByte(59, 1);
    }
};

// Typing the code fills the row from the card: 10 units on hand at 1000 give 10000. Each later
// cell edit must recompute the row amount first and then the totals.
TEST_F(InvoiceLines, CellsTypedUpdateTheTotals)
{
    card("A", "", 10, 1000);
    TInvcForm* f = adding();
    f->cbTax->setCurrentText(QStringLiteral("PVM21"));
    type(f, 0, 0, QStringLiteral("A"));
    ASSERT_EQ(f->lnList.Count(), 1);
    EXPECT_TRUE(f->lnList.Line(0).decFlag);
    EXPECT_EQ(f->sgLines->Cells(4, 0), QStringLiteral("10"));
    EXPECT_EQ(f->aeSume->text(), Float2MoneyStr(2, 10000));
    type(f, 4, 0, QStringLiteral("3"));
    EXPECT_EQ(f->sgLines->Cells(6, 0), Float2MoneyStr(2, 3000));
    // The typed price replaces the card's: 3 units at 2000 make 6000.
    type(f, 5, 0, QStringLiteral("20,00"));
    EXPECT_EQ(f->sgLines->Cells(6, 0), Float2MoneyStr(2, 6000));
    EXPECT_EQ(f->aeSume->text(), Float2MoneyStr(2, 6000));
    // 21 percent of 6000 is 1260, and the two together give the 7260 checked next.
    EXPECT_EQ(f->aeTaxAmount->text(), Money2Text(units(1260) / 100));
    EXPECT_EQ(f->aeAmount->text(), Money2Text(units(7260) / 100));
    EXPECT_TRUE(f->ChangesPending);
    EXPECT_TRUE(enabled(f, bbiSAVE));
    // A cell that does not read only empties the amount; the totals keep the last reading.
    for (int col : {4, 5}) {
        SCOPED_TRACE(col);
        // The quantity still holds "abc" when the price is spoiled in the second pass, so the
        // totals must stand with both cells unreadable. No message box may interrupt the typing
        // either.
        type(f, col, 0, QStringLiteral("abc"));
        EXPECT_EQ(f->sgLines->Cells(6, 0), QString());
        EXPECT_EQ(f->aeSume->text(), Float2MoneyStr(2, 6000));
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
    cancel(f);
}

// A row begun with a description and no code has no card behind it, so the quantity keeps however
// many decimals were typed.
TEST_F(InvoiceLines, AFreeLineReadsItsQuantityWithTheDecimalsTyped)
{
    TInvcForm* f = adding();
    type(f, 2, 0, QStringLiteral("Paslauga"));
    const struct {
        const char* text;
        int32_t units;
        uint8_t decimals;
    } cases[] = {{"2,5", 25, 1}, {"1.234", 1234, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        type(f, 4, 0, QString::fromUtf8(c.text));
        EXPECT_EQ(f->lnList.Line(0).Item.Units, c.units);
        EXPECT_EQ(f->lnList.Line(0).Item.Decimal, c.decimals);
    }
    cancel(f);
}

// The sales store is set to S and card A exists only in S2. With byte 61 at 'N' the code stays a
// free line with an empty store; with 'T' the line takes the card and its store S2.
TEST_F(InvoiceLines, ACodeOnlyInAnotherStoreStaysFreeUnlessAnyStore)
{
    setInvoiceByte(32, vx::gnrl::ValidMarker);
    changeSettings("DEFAULT INVOICE", [](QByteArray& r) {
        // The store field covers bytes 33 to 42, so the record has to be long enough before the
        // copy.
        if (r.size() < 44)
            r.resize(44, '\0');
        // All ten bytes are written, so the zeros wipe whatever a longer store code would have
        // left behind.
        std::memcpy(r.data() + 33, "S\0\0\0\0\0\0\0\0\0", 10);
    });
    card("A", "S2", 4, 700);
    card("B", "S", 4, 800);
    for (uint8_t any : {uint8_t('N'), uint8_t('T')}) {
        SCOPED_TRACE(any);
        // Set before the new invoice is begun, so each pass types its codes under its own setting.
        setInvoiceByte(61, any);
        TInvcForm* f = adding();
        type(f, 0, 0, QStringLiteral("A"));
        EXPECT_EQ(bool(f->lnList.Line(0).decFlag), any == 'T');
        EXPECT_EQ(f->lnList.Line(0).Item.Store.text(), any == 'T' ? QStringLiteral("S2") : QString());
        // B lies in the sales store itself, so both settings must find it.
        type(f, 0, 1, QStringLiteral("B"));
        EXPECT_TRUE(f->lnList.Line(1).decFlag) << "found in the sales store";
        EXPECT_EQ(f->sgLines->Cells(5, 1), Float2MoneyStr(2, 800));
        type(f, 0, 2, QStringLiteral("Z"));
        EXPECT_FALSE(f->lnList.Line(2).decFlag) << "no such code";
        cancel(f);
    }
}

TEST_F(InvoiceLines, ACodeFindsItsCardInAnyStoreWithoutASalesStoreAndATypedStoreNamesTheCard)
{
    card("A", "S2", 4, 700);
    TInvcForm* f = adding();
    type(f, 0, 0, QStringLiteral("A"));
    EXPECT_TRUE(f->lnList.Line(0).decFlag) << "no sales store set: the code's card";
    EXPECT_EQ(f->lnList.Line(0).Item.Store.text(), QStringLiteral("S2"));
    EXPECT_EQ(f->sgLines->Cells(5, 0), Float2MoneyStr(2, 700));
    cancel(f);

    // With a sales store the code alone stays a free line, until its store is typed.
    setInvoiceByte(32, vx::gnrl::ValidMarker);
    changeSettings("DEFAULT INVOICE", [](QByteArray& r) {
        if (r.size() < 44)
            r.resize(44, '\0');
        std::memcpy(r.data() + 33, "S\0\0\0\0\0\0\0\0\0", 10);
    });
    f = adding();
    type(f, 0, 0, QStringLiteral("A"));
    EXPECT_FALSE(f->lnList.Line(0).decFlag);
    // The store is typed in lower case. A store without the code leaves the line free, while "s2"
    // matches the card and the line takes the card's own spelling, S2.
    type(f, 1, 0, QStringLiteral("s9"));
    EXPECT_FALSE(f->lnList.Line(0).decFlag) << "no card of the code in that store";
    type(f, 1, 0, QStringLiteral("s2"));
    EXPECT_TRUE(f->lnList.Line(0).decFlag);
    EXPECT_EQ(f->lnList.Line(0).Item.Store.text(), QStringLiteral("S2"));
    EXPECT_EQ(f->sgLines->Cells(5, 0), Float2MoneyStr(2, 700));
    cancel(f);
}

// With 'T' the 3 units on order are taken off the 10 on hand and 7 are offered; with 'N' the full
// 10 are.
TEST_F(InvoiceLines, TheOfferedQuantityLeavesOutReservedUnitsWithOnOrder)
{
    card("A", "", 10, 1000, 3);
    for (uint8_t onOrder : {uint8_t('T'), uint8_t('N')}) {
        SCOPED_TRACE(onOrder);
        setInvoiceByte(182, onOrder);
        TInvcForm* f = adding();
        type(f, 0, 0, QStringLiteral("A"));
        EXPECT_EQ(f->lnList.Line(0).Item.Units, onOrder == 'T' ? 7 : 10);
        cancel(f);
    }
}

// The card has no sale price, so the proposal is the stock value divided by the units: 15000 / 3 =
// 5000.
TEST_F(InvoiceLines, AZeroPriceIsTheValueOnHandPerUnit)
{
    card("A", "", 3, 0, 0, 15000);
    TInvcForm* f = adding();
    type(f, 0, 0, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(f->lnList.Line(0).UnitSale.Price, 5000);
    EXPECT_EQ(f->sgLines->Cells(5, 0), Float2MoneyStr(2, 5000));
    cancel(f);
}

class BuyersPrice : public InvoiceLines {
protected:
    void SetUp() override
    {
        wantBuyersPrice();
        setInvoiceByte(61, 'T');  // the card's store is taken for the typed code
        // Kept in the fixture because sold() hangs its stock lines on this same card. Its price of
        // 1000 is what a proposal falls back to without history.
        a = card("A", "S", 10, 1000);
    }
    // An invoice of the buyer with one line of card A at aPrice, and the stock line it left.
    void sold(const char* aCode, int32_t aDate, char aStatus, char aMode, double aPrice, bool aStockLine = true)
    {
        addInvoice({.Code = aCode, .Date = aDate, .Status = aStatus, .Mode = aMode}, {{"A", 1, aPrice}});
        // The stock line names the buyer and the invoice code, which is the path the first search
        // follows from card to invoice. Passing false for aStockLine cuts that path.
        if (aStockLine)
            products.addLine(a, {.Kind = 'F', .Date = aDate, .Units = -1, .Customer = "PIRK", .Doc = aCode});
    }
    // Types the code into a new invoice and reads back the price offered. The cell's mark is
    // stored in a member as a second result, and both are read before the invoice is cancelled.
    double proposed()
    {
        TInvcForm* f = adding();
        type(f, 0, 0, QStringLiteral("A"));
        const double price = f->lnList.Line(0).UnitSale.Price;
        marked = f->CellKind(5, 0) == vx::cellMarked;
        cancel(f);
        return price;
    }
    product_header_record_type a{};
    bool marked = false;
};

// Two invoices can be reached through the card's lines, and the later one wins, 1200 over 1100.
// S-3 is later still, but its 1900 must not appear because the first search has already answered.
TEST_F(BuyersPrice, TheCardsLinesLeadToTheBuyersLatestIssue)
{
    sold("S-1", 20240105, invsISSUED, invmISSUED, 1100);
    sold("S-2", 20240110, invsPAID, invmISSUED, 1200);
    // A later invoice without a stock line is met only by the second search.
    sold("S-3", 20240120, invsPREPARED, invmNONE, 1900, false);
    EXPECT_DOUBLE_EQ(proposed(), 1200);
    EXPECT_TRUE(marked);
}

// This sale does have its stock line, unlike S-3 in the test before, and differs in its mode. Its
// 1300 must still be proposed and marked, not the card's 1000.
TEST_F(BuyersPrice, AnAnnulledSaleIsFoundOnlyByTheSecondSearch)
{
    sold("S-1", 20240105, invsISSUED, invFINAL, 1300);
    EXPECT_DOUBLE_EQ(proposed(), 1300);
    EXPECT_TRUE(marked);
}

TEST_F(BuyersPrice, TheSalePriceWithoutHistoryOrForTheSellerOrAWriteOff)
{
    EXPECT_DOUBLE_EQ(proposed(), 1000);
    EXPECT_FALSE(marked);
    // With a sale at 1300 on record, a proposal of 1000 can only mean that the history was passed
    // over.
    sold("S-1", 20240105, invsISSUED, invmISSUED, 1300);
    TInvcForm* f = adding();
    // The payee has to be in place before the code is typed, because the price is proposed at that
    // moment.
    f->elPayeeCode->setText(QStringLiteral("SAVAS"));
    type(f, 0, 0, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(f->lnList.Line(0).UnitSale.Price, 1000) << "the buyer is the seller";
    cancel(f);
    EXPECT_FALSE(vx::buyersPriceWanted(invsWRITTEN_OFF, QStringLiteral("PIRK"), QStringLiteral("SAVAS")));
    EXPECT_TRUE(vx::buyersPriceWanted(invsRETURNED, QStringLiteral("PIRK"), QStringLiteral("SAVAS")));
}

// Looking for the buyer's price reads other invoices while Z-9 is being edited, so the record, the
// key and the position must all be put back afterwards.
TEST_F(BuyersPrice, TheShownInvoiceAndItsPositionComeBack)
{
    sold("S-1", 20240105, invsISSUED, invmISSUED, 1300);
    const int32_t at = addInvoice({.Code = "Z-9", .Date = 20240301}, {{"", 1, 100}});
    TInvcForm* f = showing(at);
    f->resize(1000, 700);
    f->show();
    f->EditStart();
    ASSERT_EQ(f->ldMode, ldEDIT);
    // Row 0 already holds the line of Z-9, so the code goes into the next row.
    type(f, 0, 1, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(f->lnList.Line(1).UnitSale.Price, 1300);
    EXPECT_EQ(f->CurInvc().InvCode.text(), QStringLiteral("Z-9"));
    EXPECT_EQ(f->ldBtr->KeyNumber(), keys::INVC::InvCode);
    // The wait text shown during a search must not stay in the status bar.
    EXPECT_NE(f->statusText->text(), QStringLiteral("minutėlę..."));
    cancel(f);
    // S-1 sorts before Z-9. Had the position been left on S-1, the step would succeed and land on
    // Z-9.
    EXPECT_FALSE(f->NextItem()) << "still at the last invoice by number";
    EXPECT_EQ(f->cbNO->currentText(), QStringLiteral("Z-9"));
}

TEST_F(InvoiceLines, RemovingTheLastLineEmptiesTheLastRow)
{
    const int32_t at = addInvoice({.Code = "D-1"}, {{"", 1, 1000}, {"", 2, 500, 0, "Antra"}});
    TInvcForm* f = showing(at);
    f->resize(1000, 700);
    f->show();
    f->EditStart();
    ASSERT_EQ(f->ldMode, ldEDIT);
    const int last = f->sgLines->rowCount() - 1;
    {
        // With signals on, the new text would be handled as an edit of that row; blocked, it stays
        // plain cell text.
        const QSignalBlocker quiet(f->sgLines);  // a row of text, no line behind it
        f->sgLines->setCells(2, last, QStringLiteral("likutis"));
    }
    // Cleared so that the flag checked at the end can only come from the removals.
    f->ChangesPending = false;
    // setCurrentCell takes the row first, while Cells and setCells take the column first.
    f->sgLines->setCurrentCell(0, 0);
    f->DeleteInvoiceLine();
    ASSERT_EQ(f->lnList.Count(), 1);
    EXPECT_EQ(f->sgLines->Cells(2, 0), QStringLiteral("Antra"));
    EXPECT_EQ(f->sgLines->Cells(2, 1), QString());
    EXPECT_EQ(f->sgLines->Cells(2, last - 1), QStringLiteral("likutis")) << "every row moved up";
    EXPECT_EQ(f->sgLines->Cells(2, last), QString());
    // Both lines are worth 1000, so the sum shows that one has gone, and the description "Antra"
    // shows which one stayed.
    EXPECT_EQ(f->aeSume->text(), Float2MoneyStr(2, 1000));
    f->sgLines->setCurrentCell(0, 0);
    f->DeleteInvoiceLine();
    EXPECT_EQ(f->lnList.Count(), 0);
    EXPECT_EQ(f->aeSume->text(), Float2MoneyStr(2, 0));
    EXPECT_TRUE(f->ChangesPending);
    EXPECT_TRUE(enabled(f, bbiSAVE));
    cancel(f);
}

TEST_F(InvoiceLines, SelectLineCoversOneRowAndKeepsTheColumns)
{
    const int32_t at = addInvoice({.Code = "D-1"}, {{"", 1, 1000}, {"", 2, 500}, {"", 3, 500}});
    TInvcForm* f = showing(at);
    f->show();
    f->EditStart();
    f->sgLines->setCurrentCell(0, 2);
    f->SelectLine(2);
    const QList<QTableWidgetSelectionRange> ranges = f->sgLines->selectedRanges();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges[0].topRow(), 2);
    EXPECT_EQ(ranges[0].bottomRow(), 2);
    EXPECT_EQ(ranges[0].leftColumn(), 2);
    cancel(f);
}

}  // namespace

// A new invoice begun after one was saved (Add after invoice 3 of 600,00 + 126,00) showed
// that invoice's Suma and Mokesčiai beside its empty grid.
TEST_F(InvoiceLines, RegressANewInvoiceShowsNoFiguresOfTheOneSavedBefore)
{
    card("A", "", 10, 1000);
    TInvcForm* f = adding();
    f->cbTax->setCurrentText(QStringLiteral("PVM21"));
    type(f, 0, 0, QStringLiteral("A"));
    type(f, 4, 0, QStringLiteral("3"));
    type(f, 5, 0, QStringLiteral("200,00"));
    ASSERT_EQ(f->aeSume->text(), Float2MoneyStr(2, 60000));
    ASSERT_EQ(f->aeTaxAmount->text(), Money2Text(units(12600) / 100));
    // Save and Add are clicked on the same form, so the saved figures are still in the boxes when
    // the new invoice begins.
    QTest::mouseClick(f->Button(bbiSAVE), Qt::LeftButton);
    // On failure the texts of the message boxes are printed, which tells why the save was refused.
    ASSERT_EQ(f->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(f->aeSume->text(), Float2MoneyStr(2, 60000));

    QTest::mouseClick(f->Button(bbiADD), Qt::LeftButton);
    ASSERT_EQ(f->ldMode, ldADD);
    EXPECT_EQ(f->lnList.Count(), 0);
    // An empty box and a zero amount both count as cleared.
    for (const QLineEdit* total : {f->aeSume, f->aeDiscountAmount, f->aeTaxAmount, f->aeAmount})
        EXPECT_TRUE(total->text().isEmpty() || total->text() == Float2MoneyStr(2, 0))
            << total->objectName().toStdString() << " " << total->text().toStdString();
    cancel(f);
}

// Under en_US a price typed "100.00" stayed shown so beside its sum "1000,00": a number typed
// with a decimal point is shown with the comma, and reads as before.
TEST_F(InvoiceLines, RegressAPriceTypedWithADecimalPointIsShownWithTheComma)
{
    card("A", "", 10, 1000);
    TInvcForm* f = adding();
    type(f, 0, 0, QStringLiteral("A"));
    // Only the separator changes: "12.5" becomes "12,5" and is not padded to two decimals. Text
    // that is no number, such as "1a.0", stays as typed.
    const struct {
        int col;
        const char* typed;
        const char* shown;
    } cases[] = {{5, "100.00", "100,00"}, {5, "12.5", "12,5"}, {5, "7,25", "7,25"}, {5, "1a.0", "1a.0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(f, c.col, 0, QString::fromLatin1(c.typed));
        EXPECT_EQ(f->sgLines->Cells(c.col, 0), QString::fromLatin1(c.shown));
    }
    type(f, 4, 0, QStringLiteral("3"));
    // Replaces the unreadable price left by the last case. Read as 10000, it gives 30000 for 3
    // units.
    type(f, 5, 0, QStringLiteral("100.00"));
    EXPECT_EQ(f->sgLines->Cells(6, 0), Float2MoneyStr(2, 30000));
    EXPECT_EQ(f->aeSume->text(), Float2MoneyStr(2, 30000));
    cancel(f);
}
