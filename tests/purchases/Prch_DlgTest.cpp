// The purchase dialog offscreen: a new purchase's defaults, a copy under a number still to
// complete, quantities typed with their own decimals, the cells read back into the lines
// (failures only empty the sum), the fill from a product card with its three price rules,
// and an import's path through the dialog without input.
#include "purchases/Prch_Dlg.h"

#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "purchases/PurchaseFixture.h"
#include "shell/Comps.h"
#include "shell/mmDropDownPanel.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <cstring>
#include <tuple>
#include <gtest/gtest.h>

namespace {

using vxtest::units;

// A test that opens a dialog leaves its edit mode through cancel() as the last step. Cell texts go
// in through GetDataLine(column, row, text), and line() reads back what the dialog stored for that
// row.
class PurchaseEntry : public vxtest::PurchaseFixture {
protected:
    void SetUp() override
    {
        // Both codes charge 21%, but only PVMN carries the group PVM21. The import test depends on
        // that difference: the VAT of PVMN counts in the amount and is left out of the sum to pay.
        customers.addTaxCode("PVM", 'P', {"A0*21%"});
        customers.addTaxCode("PVMN", 'P', {"A0*21%"}, "PVM21");
        // Offset 18 holds the code the dialog shows as the buyer and offset 72 the default tax
        // code. Each copy writes ten bytes, trailing zeros included, so nothing of a longer
        // earlier value stays behind the new one.
        changeSettings("DEFAULT PURCHASE", [](QByteArray& r) {
            std::memcpy(r.data() + 18, "SAVAS\0\0\0\0\0", 10);
            std::memcpy(r.data() + 72, "PVM\0\0\0\0\0\0\0", 10);
        });
    }
    // Opens the dialog visible and puts it in add mode with the defaults filled. The check is an
    // EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    TPrchForm* adding()
    {
        auto* f = open<TPrchForm>();
        f->show();
        f->AddStart();
        EXPECT_EQ(f->ldMode, ldADD);
        return f;
    }
    // GetDataLine marks the form as changed, so the flag is cleared first and EditCancel runs with
    // no change pending.
    static void cancel(TPrchFormLow* f)
    {
        f->ChangesPending = false;
        f->EditCancel();
    }
    // Gives a reference into the line held by lnList, not a copy, so it must not be used after
    // that line has gone. The row has to exist already; GetDataLine appends rows, this does not.
    static const purchase_detail_record_type& line(TPrchFormLow* f, int aRow) { return f->lnList->At(aRow)->Line; }
};

TEST_F(PurchaseEntry, NewPurchaseTakesTheCompanyDefaults)
{
    auto* f = adding();
    const purchase_header_record_type& h = f->CurPcHd();
    EXPECT_EQ(h.InvType, 'P');
    EXPECT_EQ(h.Status, 'P');
    EXPECT_EQ(h.Mode, 'P');
    EXPECT_EQ(f->rgInvType->checkedId(), 0);
    EXPECT_EQ(f->rgStatus->checkedId(), 0);
    // The test sets no day itself, so 2024-06-15 has to come from what the fixture prepares. The
    // copy test expects the same day in place of its source's date.
    EXPECT_EQ(f->dtDate->Date(), QDate(2024, 6, 15));
    EXPECT_EQ(f->dtRcptDate->Date(), QDate(2024, 6, 15));
    EXPECT_EQ(f->elSoldToCode->text(), QStringLiteral("SAVAS"));
    EXPECT_EQ(f->sSoldTo[0]->text(), QStringLiteral("Klientas SAVAS"));
    EXPECT_EQ(f->niDueDays->value(), 0) << "the own company's terms do not apply";
    EXPECT_EQ(f->cbTax->currentText(), QStringLiteral("PVM"));
    // This pink marks a default code that is not in the list, so a known code must leave the box
    // without it.
    EXPECT_NE(f->cbTax->palette().color(QPalette::Base), QColor(0xFA, 0xE0, 0xE0));
    EXPECT_EQ(f->eCurrency->text(), vx::homeCurrencyCode());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Įsigijimo sąskaita"));
    EXPECT_EQ(f->statusText->text(), QString());
    cancel(f);
}

TEST_F(PurchaseEntry, UnknownDefaultTaxCodeIsShadedAndEuroSignLeavesNoCurrency)
{
    // Five bytes are enough here: they cover PVM and its terminator, and SetUp has already zeroed
    // the rest of the ten-byte field. No tax code NERA is defined, so the lookup finds nothing.
    changeSettings("DEFAULT PURCHASE", [](QByteArray& r) { std::memcpy(r.data() + 72, "NERA\0", 5); });
    putCurrencies(EuroSign, {QStringLiteral("USD")});
    auto* f = adding();
    EXPECT_EQ(f->cbTax->currentIndex(), -1);
    EXPECT_EQ(f->cbTax->palette().color(QPalette::Base), QColor(0xFA, 0xE0, 0xE0));
    EXPECT_EQ(f->cbTax->palette().color(QPalette::Button), QColor(0xFA, 0xE0, 0xE0)) << "the box's face too";
    EXPECT_EQ(f->eCurrency->text(), QString());
    cancel(f);
}

TEST_F(PurchaseEntry, CopyAsksForItsOwnNumberAndLinksNothing)
{
    customers.addPurchaseLine({.PrchCode = "SF-12345", .LineNo = 0, .Name = "Kava", .Quantity = 2, .Price = 1000});
    customers.addPurchaseLine({.PrchCode = "SF-12345", .LineNo = 1, .Name = "Arbata", .Quantity = 1, .Price = 500});
    // The source carries non-zero links, a payment and an old date on purpose: the zeros and the
    // new date expected below can then only come from CopyStart clearing or replacing them.
    const int32_t at = customers.addPurchase({.Code = "SF-12345", .Supplier = "TIEK", .Date = 20240301,
                                              .Status = 'G', .Mode = 'G', .TransNo = 7, .DebtLinkNo = 3,
                                              .oaLinkNo = 4, .Amount = units(25), .AmountPayed = units(25)});
    auto* f = open<TPrchForm>();
    f->show();
    show(f, at);
    f->CopyStart();
    ASSERT_EQ(f->ldMode, ldADD);
    // The last three characters give way to dashes, so SF-12345 becomes SF-12--- and the user has
    // only the end of the number to complete.
    EXPECT_EQ(f->cbNO->currentText(), QStringLiteral("SF-12---"));
    EXPECT_TRUE(f->oldCode.isEmpty());
    EXPECT_EQ(f->aePayed->text(), QStringLiteral("0"));
    const purchase_header_record_type& h = f->CurPcHd();
    EXPECT_EQ(h.TransNo, 0);
    EXPECT_EQ(h.DebtLinkNo, 0);
    EXPECT_EQ(h.oaLinkNo, 0);
    EXPECT_EQ(h.Status, 'P');
    EXPECT_EQ(h.Mode, 'P');
    EXPECT_EQ(f->elFromCode->text(), QStringLiteral("TIEK"));
    EXPECT_EQ(f->dtDate->Date(), QDate(2024, 6, 15));
    EXPECT_EQ(f->dtRcptDate->Date(), QDate(2024, 6, 15));
    // The count is asserted, not just expected, because the loop below reads rows 0 and 1 and must
    // not run on a shorter list.
    ASSERT_EQ(f->lnList->Count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(line(f, i).No, 0) << "every line is inserted anew";
    // Cells takes the column first and then the row: this is the name in column 2 of the second
    // line.
    EXPECT_EQ(f->sgLines->Cells(2, 1), QStringLiteral("Arbata"));
    EXPECT_EQ(f->statusText->text(), QString());
    cancel(f);
}

// A number shorter than the three dashed places gets one dash for each character it has: A1 turns
// into two dashes, not three.
TEST_F(PurchaseEntry, ShortNumberIsDashedWholly)
{
    const int32_t at = customers.addPurchase({.Code = "A1", .Supplier = "TIEK", .Date = 20240301});
    auto* f = open<TPrchForm>();
    show(f, at);
    f->CopyStart();
    EXPECT_EQ(f->cbNO->currentText(), QStringLiteral("--"));
    cancel(f);
}

// The value is the digits without their separator and Decimals is how many followed it, so 0,0005
// gives 5 with 4 decimals. Comma and point are both separators, blanks around the number are
// ignored, and an empty text is a plain zero.
TEST(ParseQuantity, TextToScaledInteger)
{
    struct Case {
        const char* Text;
        int32_t Value;
        uint8_t Decimals;
    };
    for (const Case& c : {Case{"1,5", 15, 1}, Case{"0,0005", 5, 4}, Case{"2147483647", 2147483647, 0},
                          Case{"  3 ", 3, 0}, Case{"", 0, 0}, Case{"-2,25", -225, 2}, Case{"1.5", 15, 1},
                          Case{"7,", 7, 0}}) {
        // 99 is a count no case expects, so a result of 0 decimals proves that the function wrote
        // it.
        uint8_t decimals = 99;
        EXPECT_EQ(ParseQuantity(QString::fromLatin1(c.Text), decimals), c.Value) << c.Text;
        EXPECT_EQ(decimals, c.Decimals) << c.Text;
    }
    // The accepted range is symmetric: 2147483648 is one too large for 32 bits, and -2147483648 is
    // refused as well although int32_t could hold it. The others fail on stray letters, a second
    // separator or an unfinished exponent.
    for (const char* bad : {"2147483648", "-2147483648", "214748364,8x", "abc", "1,2,3", "1e"}) {
        uint8_t decimals = 99;
        try {
            ParseQuantity(QString::fromLatin1(bad), decimals);
            ADD_FAILURE() << bad << " was read";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 106) << bad;
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(bad))) << qPrintable(e.message());
            EXPECT_EQ(decimals, 99) << "nothing written on a failure";
        }
    }
}

TEST_F(PurchaseEntry, QuantityAndPriceCellsFillTheLineAndOnlyEmptyTheSumOnFailure)
{
    auto* f = adding();
    // Row 1 is filled while the list is still empty, so rows 0 and 1 both have to be created
    // before the quantity can be stored.
    f->GetDataLine(4, 1, QStringLiteral("1,5"));
    ASSERT_EQ(f->lnList->Count(), 2) << "missing lines up to the row are appended";
    EXPECT_EQ(line(f, 1).Quantity, 15);
    EXPECT_EQ(line(f, 1).Decimal, 1);
    // Prices are kept in cents, so 12,50 is 1250. The sum is 15 * 1250 / 10 = 1875 cents, the
    // division undoing the one decimal of the quantity.
    f->GetDataLine(5, 1, QStringLiteral("12,50"));
    EXPECT_DOUBLE_EQ(line(f, 1).PrchPrice, 1250);
    EXPECT_EQ(f->sgLines->Cells(6, 1), Float2MoneyStr(vx::purchasePriceDecimals(), 1875));
    EXPECT_EQ(f->aeSume->text(), Float2MoneyStr(vx::purchasePriceDecimals(), 1875)) << "totals follow";
    // Money counts ten-thousandths: 18,75 is units(18) + 7500. 21% of it is 3,9375, which goes up
    // to 3,94, or 39400, for a total of 22,69.
    EXPECT_EQ(f->aeAmount->text(), Money2Text(units(18) + 7500 + 39400)) << "18,75 and 3,94 VAT of the default code";
    EXPECT_TRUE(f->ChangesPending);

    // ParseQuantity throws on this text, and GetDataLine turns the failure into an empty sum
    // instead of passing it on.
    f->GetDataLine(4, 1, QStringLiteral("du"));
    EXPECT_EQ(f->sgLines->Cells(6, 1), QString());
    EXPECT_EQ(line(f, 1).Quantity, 15) << "the line keeps what it had";
    f->GetDataLine(5, 1, QStringLiteral("XYZ 5,00"));
    EXPECT_EQ(f->sgLines->Cells(6, 1), QString()) << "a currency without a rate is no failure while typing";
    // A failed cell must not raise a message box while the user is still typing; texts of boxes
    // that did appear are printed with the failure.
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    cancel(f);
}

TEST_F(PurchaseEntry, TaxCodeCellSetsTheLineCodeOrClearsIt)
{
    auto* f = adding();
    f->GetDataLine(7, 0, QStringLiteral("PVMN"));
    EXPECT_EQ(line(f, 0).iSAF.Tax.Code.text(), QStringLiteral("PVMN"));
    EXPECT_EQ(line(f, 0).iSAF.Tax.Mode, 'P');
    // The line holds PVMN from the step above, so an empty code here shows that an unknown one
    // really clears it and does not just leave the line alone.
    f->GetDataLine(7, 0, QStringLiteral("NERA"));
    EXPECT_TRUE(line(f, 0).iSAF.Tax.Code.isEmpty());
    cancel(f);
}

TEST_F(PurchaseEntry, ProductCodeFillsFromTheLowestStoreAndFixesItsDecimals)
{
    // S2 is added before S1, so picking S1 cannot be a matter of insertion order.
    product_header_record_type s2 = vxtest::productCard("2010", "KAVA", "S2", 3);
    s2.OnHandUnits = 2000;  // 2,000 units worth 30,00: 15,00 each
    s2.OnHand = 3000;
    products.addCard(s2);
    product_header_record_type s1 = vxtest::productCard("2010", "KAVA", "S1", 3);
    s1.OnHandUnits = 4000;
    s1.OnHand = 4000;
    products.addCard(s1);

    auto* f = adding();
    f->GetDataLine(0, 0, QStringLiteral("KAVA"));
    const purchase_detail_record_type& l = line(f, 0);
    EXPECT_EQ(l.ItemStore.text(), QStringLiteral("S1"));
    EXPECT_EQ(l.ItemCtrlAcct.text(), QStringLiteral("2010"));
    EXPECT_EQ(l.ItemName.text(), QStringLiteral("Prekė KAVA"));
    EXPECT_EQ(l.Decimal, 3);
    EXPECT_TRUE(l.decFlag);
    EXPECT_DOUBLE_EQ(l.PrchPrice, 1000) << "the average cost of the units on hand";
    EXPECT_EQ(f->sgLines->Cells(1, 0), QStringLiteral("S1"));
    // The card fixes three decimals, so 1,5 is stored as 1500. Without a card the same text would
    // give 15 with one decimal.
    f->GetDataLine(4, 0, QStringLiteral("1,5"));
    EXPECT_EQ(line(f, 0).Quantity, 1500) << "read with the card's decimals";
    EXPECT_EQ(line(f, 0).Decimal, 3);

    // GetDataLine is handed only the code and takes the store from column 1 of the grid, so the
    // store cell has to be filled first. S2 costs 3000 cents for 2 units, hence 1500.
    f->sgLines->setCells(1, 1, QStringLiteral("S2"));
    f->GetDataLine(0, 1, QStringLiteral("KAVA"));
    EXPECT_EQ(line(f, 1).ItemStore.text(), QStringLiteral("S2"));
    EXPECT_DOUBLE_EQ(line(f, 1).PrchPrice, 1500);
    cancel(f);
}

TEST_F(PurchaseEntry, CodeWithoutItsCardParsesTheQuantityAndReportsIt)
{
    products.addCard("2010", "KAVA", "S1");
    auto* f = adding();
    f->sgLines->setCells(1, 0, QStringLiteral("S9"));
    // The quantity is already in its cell when the code arrives. With no card to fix the decimals,
    // handling the code reads that cell again and takes 25 with one decimal from the text.
    f->sgLines->setCells(4, 0, QStringLiteral("2,5"));
    f->GetDataLine(0, 0, QStringLiteral("KAVA"));
    EXPECT_FALSE(line(f, 0).decFlag) << "no card in that store";
    EXPECT_EQ(line(f, 0).Quantity, 25);
    EXPECT_EQ(line(f, 0).Decimal, 1);
    EXPECT_TRUE(line(f, 0).ItemCtrlAcct.isEmpty());
    f->sgLines->setCells(4, 1, QStringLiteral("daug"));
    // A bad quantity met while a code is handled throws to the caller, unlike one typed into its
    // own cell, which only empties the sum.
    EXPECT_THROW(f->GetDataLine(0, 1, QStringLiteral("NERA")), EVexadorException);
    cancel(f);
}

TEST_F(PurchaseEntry, PriceRulesOfTheProductCard)
{
    customers.addCustomer({.Code = "KITAS"});
    product_header_record_type c = vxtest::productCard("2010", "ARB", "S1");
    c.LstPrchDate = 20240301;
    products.addCard(c);
    // Each line rules out a wrong choice. For P, 400 lies before the last purchase date 20240301
    // and 740 is not the first after it. For i and TIEK, 720 belongs to another customer, 730 to a
    // waybill, and 740 is a receipt.
    products.addLines(c, {{'+', 20240201, 5, 400},
                          {'+', 20240305, 5, 700},
                          {'F', 20240306, 1, 710, "TIEK", "SF1"},
                          {'F', 20240310, 1, 720, "KITAS", "SF2"},
                          {'F', 20240311, 1, 730, "TIEK", "W1", 0, dbWAYB},
                          {'+', 20240312, 5, 740, "TIEK"}});
    TVexaBtrieve& lines = products.file(dbPDLN);
    code_type tiek{};
    tiek.setRaw("TIEK");
    EXPECT_DOUBLE_EQ(vx::proposedPurchasePrice(c, 'P', tiek, lines), 700)
        << "the first line on or after the last purchase";
    EXPECT_DOUBLE_EQ(vx::proposedPurchasePrice(c, 'i', tiek, lines), 710)
        << "the latest issue to that customer on a sales invoice";
    // A customer without issues of this product falls back to the purchase rule, giving 700 again.
    code_type nobody{};
    nobody.setRaw("NIEKAS");
    EXPECT_DOUBLE_EQ(vx::proposedPurchasePrice(c, 'i', nobody, lines), 700);

    auto* f = adding();
    f->elFromCode->setText(QStringLiteral("KITAS"));
    // The fourth invoice type prices by issues to the customer in elFromCode, so the code has to
    // be there before the product is entered.
    f->rgInvType->button(3)->setChecked(true);
    f->GetDataLine(0, 0, QStringLiteral("ARB"));
    EXPECT_DOUBLE_EQ(line(f, 0).PrchPrice, 720) << "a debit note from the buyer KITAS";
    cancel(f);
}

TEST_F(PurchaseEntry, ImportDrivesTheDialogWithoutInput)
{
    auto* f = adding();
    ASSERT_TRUE(f->isVisible());
    // This is the dialog's own header, changed in place. The order matters: SetData shows the
    // header, the lines go into lnList, SetDataLines puts them in the grid, and RecalcTotal works
    // out the sums last.
    purchase_header_record_type& h = f->CurPcHd();
    h.PrchCode.setRaw("WEB-8");
    h.Date = 20240612;
    h.InvType = 'P';
    h.Tax.Code.setRaw("PVM");  // the caller's header replaces the defaults
    f->SetData();
    EXPECT_EQ(f->cbTax->currentText(), QStringLiteral("PVM"));
    // The first line has no tax code and is charged with the header's PVM; the second brings its
    // own PVMN. Together they make 3 * 2,50 + 10,00 = 17,50.
    for (auto [quantity, price, code] : {std::tuple{3, 250.0, ""}, std::tuple{1, 1000.0, "PVMN"}}) {
        purchase_detail_record_type l{};
        l.ItemName.setText(QStringLiteral("Prekė"));
        l.Quantity = quantity;
        l.PrchPrice = price;
        l.iSAF.Tax.Code.setRaw(code);
        // Insert returns a false value when the line was taken.
        ASSERT_FALSE(f->lnList->Insert(std::make_unique<purchase_detail_class_type>(l)));
    }
    f->SetDataLines();
    f->RecalcTotal();
    const uint8_t decimals = vx::purchasePriceDecimals();
    EXPECT_EQ(f->aeSume->text(), Float2MoneyStr(decimals, 1750));
    EXPECT_EQ(f->aeTotalCorrected->text(), Float2MoneyStr(2, 1750));
    // 1,575 + 2,10 of VAT: 3,675, whole cents upwards.
    EXPECT_EQ(f->aeTaxAmount->text(), Money2Text(36800));
    // 17,50 plus 3,68 of VAT is 21,18; without the 2,10 of PVMN, 19,08 is left to pay.
    EXPECT_EQ(f->aeAmount->text(), Money2Text(211800));
    EXPECT_EQ(f->aePayDue->text(), Money2Text(211800 - 21000)) << "the VAT of group PVM21 is not paid";
    EXPECT_EQ(f->tmpPrch.Tax.Code.text(), QStringLiteral("PVM"));
    EXPECT_EQ(f->tmpPrch.Tax.Mode, 'P');
    EXPECT_EQ(f->tmpPrch.Tax.Amnt, 36800);
    EXPECT_EQ(f->tmpPrch.Amount, 211800);
    // Lines keep their VAT unrounded, 7,50 * 21% = 1,575; only the total is brought to whole
    // cents.
    EXPECT_EQ(line(f, 0).iSAF.Tax.Amnt, 15750);
    EXPECT_EQ(line(f, 1).iSAF.TaxableAmnt, units(10));

    f->eExtraAmount->setText(QStringLiteral("-10%"));
    EXPECT_EQ(f->aeTotalCorrected->text(), Float2MoneyStr(2, 1575)) << "the adjustment edit recomputes";
    EXPECT_EQ(f->ldMode, ldADD);
    cancel(f);
}

TEST_F(PurchaseEntry, AmountInThePurchaseCurrency)
{
    // Two days with different rates show that the one of the purchase's own date is taken.
    customers.addRate(20240611, {{"USD", 1.08f}});
    customers.addRate(20240612, {{"USD", 1.1f}});
    auto* f = adding();
    purchase_header_record_type& h = f->CurPcHd();
    h.Currency.setRaw("USD");
    h.Date = 20240612;
    // The rate is stored as a float, and 1.1f widened to double is not 1.1. Multiplying by the
    // plain literal would miss by more than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(f->MoneyToCurrency(1000), 1000 * double(1.1f));
    h.Date = 20240613;
    // The 13th has no rate of its own, and the one of the day before is not carried over: the
    // conversion throws.
    EXPECT_THROW(f->MoneyToCurrency(1000), EVexadorException);
    cancel(f);
}

}  // namespace
