/*
 * Checks how an invoice model turns its lines, discount text, tax text and correction into a line
 * sum, a discount, a tax and a total. A test fills the model's line list and header texts, has the
 * figures worked out by recalc or by the single steps RecalcDiscount, RecalcTax and RecalcTotal,
 * and reads them back from the lines, from tmpInv and from the display texts. The steps pass
 * results on through fields of the shared lines, so their order matters. The last test covers the
 * tables that pair status and type letters with positions.
 */
#include "InvoiceModel.h"

#include "data/DocStatus.h"
#include "data/FixedPoint.h"
#include "data/Money.h"
#include "data/Wage_Utl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vxtest;

namespace {

// One invoice through discount, tax and total; amounts in currency units.
struct TotalsCase {
    std::string Name;
    std::vector<InvoiceLineSpec> Lines;
    // Typed texts with a decimal comma: "10%" is a percentage, "5,00" an amount, and "x0,9" a
    // factor that leaves nine tenths of the price.
    const char* Discount = "";
    const char* Tax = "";
    const char* Correction = "";
    char Status = invsPREPARED;
    // Rows fill this struct by position and these four have no default, so a row that stops early
    // expects zeros here.
    double Sume;
    double DiscountTotal;
    double Vat;
    double Amount;
};

class InvoiceTotals : public InvoiceCompany {
protected:
    void run(const TotalsCase& c)
    {
        // The rows of the table share one model, so lines left from the previous row would add to
        // this row's sum.
        model.lnList.FreeAll();
        for (const InvoiceLineSpec& l : c.Lines)
            addLine(l);
        model.DiscountText = QString::fromUtf8(c.Discount);
        model.TaxText = QString::fromUtf8(c.Tax);
        model.ExtraTaxText = QString::fromUtf8(c.Correction);
        // The status decides whether tax is taken at all: the written-off and moved rows expect no
        // VAT although they carry PVM21.
        model.CurInvc.Status = c.Status;
        recalc();
    }
};

}  // namespace

TEST_F(InvoiceTotals, TableOfDiscountVatAndTotals)
{
    // The card's code goes before the invoice's code on its own line. Two lines of 100, one with
    // P9 and one without, therefore carry 9 + 21 = 30 of VAT.
    addTaxedCard("P9", "PVM9");

    // Line prices are in cents. With litres given, 100 litres at 100 cents make 100.00, not the
    // 80.00 that 80 units would make, and 1005 litres with one decimal are 100.5. In the same way
    // 2505 units with three decimals are 2.505, which gives 250.5 cents and rounds to 2.51.
    const std::vector<TotalsCase> cases = {
        {"price 0 with a percent", {{0, 5}}, "10%", "PVM21", "", invsPREPARED, 0, 0, 0, 0},
        {"price 0 with an amount", {{0, 5}}, "5,00", "PVM21", "", invsPREPARED, 0, 0, 0, 0},
        {"price 0 with times", {{0, 5}}, "x0,9", "PVM21", "", invsPREPARED, 0, 0, 0, 0},
        {"litres replace units", {{100, 80, 0, 0.8, 100}}, "", "", "", invsPREPARED, 100, 0, 0, 100},
        {"litres at their decimals", {{100, 80, 0, 0.8, 1005, "", 1}}, "", "", "", invsPREPARED, 100.5, 0, 0, 100.5},
        {"units at their decimals", {{100, 2505, 3}}, "", "", "", invsPREPARED, 2.51, 0, 0, 2.51},
        {"a line sum rounded half away from zero", {{100.5, 3}}, "", "", "", invsPREPARED, 3.02, 0, 0, 3.02},
        {"an amount spread by quantity x price", {{3000, 1}, {7000, 1}}, "10,00", "", "", invsPREPARED, 100, 10, 0, 90},
        {"an amount spread over quantities", {{1000, 3}, {7000, 1}}, "10,00", "", "", invsPREPARED, 100, 10, 0, 90},
        {"a percent with a decimal comma", {{10000, 1}}, "10,5%", "", "", invsPREPARED, 100, 10.5, 0, 89.5},
        {"an amount over prices of 0", {{0, 2}, {0, 1}}, "10,00", "", "", invsPREPARED, 0, 0, 0, 0},
        {"VAT included", {{12100, 1}}, "", "PVMT", "", invsPREPARED, 121, 0, 21, 121},
        {"VAT added", {{12100, 1}}, "", "PVM21", "", invsPREPARED, 121, 0, 25.41, 146.41},
        {"VAT after the discount", {{10000, 2}}, "10%", "PVM21", "", invsPREPARED, 200, 20, 37.8, 217.8},
        {"the card's tax code", {{10000, 1, 0, 0, 0, "P9"}, {10000, 1}}, "", "PVM21", "", invsPREPARED, 200, 0, 30,
         230},
        {"no tax when written off", {{10000, 1, 0, 0, 0, "P9"}, {10000, 1}}, "", "PVM21", "", invsWRITTEN_OFF, 200,
         0, 0, 200},
        {"no tax when moved", {{10000, 1}}, "", "PVM21", "", invsMOVED, 100, 0, 0, 100},
        {"an unknown tax code", {{10000, 1}}, "", "NERA", "", invsPREPARED, 100, 0, 0, 100},
        {"a correction on added VAT", {{10000, 1}}, "", "PVM21", "0,01", invsPREPARED, 100, 0, 21.01, 121.01},
        {"a correction on included VAT", {{12100, 1}}, "", "PVMT", "0,01", invsPREPARED, 121, 0, 21, 120.99},
        {"a times discount", {{10000, 1}}, "x0,9", "", "", invsPREPARED, 100, 10, 0, 90},
        {"a times discount of 1", {{10000, 1}}, "x1", "", "", invsPREPARED, 100, 0, 0, 100},
    };
    for (const TotalsCase& c : cases) {
        SCOPED_TRACE(c.Name);
        run(c);
        // Float2MoneyStr takes cents here while money() takes currency units, hence the factor of
        // 100 on this check alone.
        EXPECT_EQ(model.SumeText, Float2MoneyStr(2, c.Sume * 100));
        EXPECT_EQ(model.tmpInv.DiscAmnt, RunCompany::money(c.DiscountTotal));
        EXPECT_EQ(model.tmpInv.Tax.Amnt, RunCompany::money(c.Vat));
        // Added VAT goes on top of the discounted sum, 200 - 20 + 37.8 = 217.8, while included VAT
        // is already inside it, so 121 stays 121. A correction of 0,01 becomes part of added VAT
        // and gives 121.01, but with included VAT it leaves the 21 alone and lowers the total to
        // 120.99.
        EXPECT_EQ(model.tmpInv.Amount, RunCompany::money(c.Amount));
        EXPECT_EQ(model.AmountText, Money2Text(RunCompany::money(c.Amount)));
        EXPECT_EQ(model.TaxAmountText, Money2Text(RunCompany::money(c.Vat)));
    }
}

// The lines are worth 3 x 1000 and 1 x 7000, 10000 cents together, so a discount of 1000 cents
// takes a tenth of each price: 100 and 700 per unit.
TEST_F(InvoiceTotals, AmountDiscountKeepsEachLinesRoundedShare)
{
    addLine({1000, 3});
    addLine({7000, 1});
    addLine({0, 0}).Item.Name.clear();  // an empty line takes no share
    model.DiscountText = QStringLiteral("10,00");
    recalc();
    EXPECT_DOUBLE_EQ(model.lnList.Line(0).UnitSale.DiscAmnt, 100);
    EXPECT_DOUBLE_EQ(model.lnList.Line(1).UnitSale.DiscAmnt, 700);
    // DiscTaken is per unit as well: 1.00 here, not 3.00 for the three units.
    EXPECT_EQ(model.lnList.Line(0).UnitSale.DiscTaken.Amount, RunCompany::money(1));
    EXPECT_EQ(model.lnList.Line(1).UnitSale.DiscTaken.Amount, RunCompany::money(7));
    EXPECT_DOUBLE_EQ(model.lnList.Line(0).UnitSale.Revenue, 900);
    EXPECT_EQ(model.lnList.Line(2).UnitSale.DiscTaken._Type, 0);
    EXPECT_DOUBLE_EQ(model.lnList.Line(2).UnitSale.DiscAmnt, 0);

    // A share of a third of a cent: the line keeps it whole in DiscAmnt, rounded in its amount.
    model.lnList.FreeAll();
    addLine({100, 1});
    addLine({200, 1});
    model.DiscountText = QStringLiteral("0,01");
    recalc();
    EXPECT_NEAR(model.lnList.Line(0).UnitSale.DiscAmnt, 1.0 / 3, 1e-12);
    // These amounts count hundredths of a cent, so 100 is one cent. The rounded shares, 0 and 100,
    // still add up to the cent that was typed.
    EXPECT_EQ(model.lnList.Line(0).UnitSale.DiscTaken.Amount, 0);
    EXPECT_EQ(model.lnList.Line(1).UnitSale.DiscTaken.Amount, 100);  // 0.67 cents rounds to one cent
    EXPECT_EQ(model.tmpInv.DiscAmnt, 100);
}

// With prices of 0 there is no value to spread the amount by. RecalcDiscount then puts all 1000
// cents on a unit and the revenue goes to 0 - 1000; the figures are back at zero only after the
// other two steps, so DiscAmnt must not be relied on in between.
TEST_F(InvoiceTotals, AmountDiscountOverZeroPricesTakesTheWholeAmountPerUnitUntilTheTotals)
{
    addLine({0, 2});
    model.DiscountText = QStringLiteral("10,00");
    model.RecalcDiscount();
    EXPECT_DOUBLE_EQ(model.lnList.Line(0).UnitSale.DiscAmnt, 1000);
    EXPECT_DOUBLE_EQ(model.lnList.Line(0).UnitSale.Revenue, -1000);
    model.RecalcTax();
    model.RecalcTotal();
    EXPECT_DOUBLE_EQ(model.lnList.Line(0).UnitSale.DiscAmnt, 0);
    EXPECT_EQ(model.tmpInv.DiscAmnt, 0);
    // A discount of zero is shown as an empty text, not as a formatted 0.
    EXPECT_EQ(model.DiscountAmountText, QString());
}

TEST_F(InvoiceTotals, IncludedVatLowersRevenueAndTheLineTakesTheCodesMode)
{
    invoice_detail_record_type& l = addLine({12100, 1});
    model.TaxText = QStringLiteral("PVMT");
    recalc();
    EXPECT_EQ(l.UnitSale.Tax.Code.raw(), "PVMT");
    EXPECT_EQ(l.UnitSale.Tax.Mode, 'T');
    // The VAT contained in a price of 12100 at 21 percent is 12100 x 21 / 121 = 2100, which leaves
    // a revenue of 10000.
    EXPECT_NEAR(l.UnitSale.Tax.Amnt, 2100, 1e-9);
    EXPECT_NEAR(l.UnitSale.Revenue, 10000, 1e-9);

    // Only the discount resets the revenue: tax twice in a row takes the VAT off twice.
    model.RecalcTax();
    // The second call does not work out the VAT from the lowered revenue; the same 2100 comes off
    // 10000 again.
    EXPECT_NEAR(l.UnitSale.Revenue, 7900, 1e-9);
    recalc();
    EXPECT_NEAR(l.UnitSale.Revenue, 10000, 1e-9);
}

// The result is true as soon as either the header's code or a line's own code is found. Mode 's'
// marks the place where no code was found, so a true result does not mean that the header has a
// tax.
TEST_F(InvoiceTotals, RecalcTaxTellsWhetherAnyCodeWasFound)
{
    invoice_detail_record_type& l = addLine({10000, 1});
    model.TaxText = QStringLiteral("NERA");
    EXPECT_FALSE(model.RecalcTax());
    EXPECT_EQ(model.tmpInv.Tax.Mode, 's');
    EXPECT_EQ(l.UnitSale.Tax.Code.raw(), "NERA");  // the code stays, without a tax
    EXPECT_EQ(l.UnitSale.Tax.Mode, 's');

    model.TaxText = QStringLiteral("PVM21");
    EXPECT_TRUE(model.RecalcTax());
    EXPECT_EQ(model.tmpInv.Tax.Mode, 'P');

    // A line's own code found while the header's is not.
    addTaxedCard("P9", "PVM9");
    // The reference l belongs to the list being emptied and must not be used from here on.
    model.lnList.FreeAll();
    addLine({10000, 1, 0, 0, 0, "P9"});
    model.TaxText = QString();
    EXPECT_TRUE(model.RecalcTax());
    EXPECT_EQ(model.tmpInv.Tax.Mode, 's');
    // The header text is empty, so this can only come from the card's code: 9 percent of 10000.
    EXPECT_NEAR(model.lnList.Line(0).UnitSale.Tax.Amnt, 900, 1e-9);
}

TEST_F(InvoiceTotals, BrowseModeShowsTheStoredTotalsAndOnlyTheLinesSumIsComputed)
{
    addLine({10000, 2});
    model.TaxText = QStringLiteral("PVM21");
    model.ldMode = ldLOOKUP;
    // The stored figures deliberately disagree with the line, 2 x 10000 cents plus VAT, so a total
    // computed by mistake would show up in the texts.
    model.CurInvc.DiscAmnt = RunCompany::money(1);
    model.CurInvc.Tax.Amnt = RunCompany::money(2);
    model.CurInvc.Amount = RunCompany::money(3);
    recalc();
    EXPECT_EQ(model.SumeText, Float2MoneyStr(2, 20000));
    EXPECT_EQ(model.DiscountAmountText, Money2Text(RunCompany::money(1)));
    EXPECT_EQ(model.TaxAmountText, Money2Text(RunCompany::money(2)));
    EXPECT_EQ(model.AmountText, Money2Text(RunCompany::money(3)));
    EXPECT_EQ(model.tmpInv.Amount, 0);
}

TEST_F(InvoiceTotals, EmptyLinesAreSkippedByDiscountAndTaxButCountInTheTotals)
{
    invoice_detail_record_type& empty = addLine({0, 0});
    empty.Item.Name.clear();
    // 77 and 'P' serve as markers: discount and tax would overwrite them if they did not pass over
    // the line.
    empty.UnitSale.Revenue = 77;  // computed fields do not make a line non-empty
    empty.UnitSale.Tax.Mode = 'P';
    EXPECT_TRUE(IsEmptyInvoiceLine(empty));
    model.DiscountText = QStringLiteral("10%");
    model.TaxText = QStringLiteral("PVM21");
    recalc();
    EXPECT_DOUBLE_EQ(empty.UnitSale.Revenue, 77);
    EXPECT_EQ(empty.UnitSale.Tax.Mode, 'P');

    // Starting from a zeroed record shows that one field is enough: a price alone, or the code of
    // a purchase document alone, makes the line count as filled.
    invoice_detail_record_type priced{};
    priced.UnitSale.Price = 1;
    EXPECT_FALSE(IsEmptyInvoiceLine(priced));
    invoice_detail_record_type costed{};
    costed.Prch.Doc.Code.setRaw("SF-1");
    EXPECT_FALSE(IsEmptyInvoiceLine(costed));
}

// Unknown letters and the index past the last status both fall back to position 0. An index of 0
// therefore does not prove that the letter is valid; IsInvoiceLetter has to be asked for that.
TEST(InvoiceLetters, RadioIndicesGoByLetter)
{
    EXPECT_EQ(InvoiceLetterIndex(InvoiceStatuses, invsPREPARED), 0);
    EXPECT_EQ(InvoiceLetterIndex(InvoiceStatuses, invsPAID), 3);
    EXPECT_EQ(InvoiceLetterIndex(InvoiceStatuses, invsRETURNED), 7);
    EXPECT_EQ(InvoiceLetterIndex(InvoiceStatuses, 'Z'), 0);
    EXPECT_EQ(InvoiceLetterOfIndex(InvoiceStatuses, 5), invsMOVED);
    EXPECT_EQ(InvoiceLetterOfIndex(InvoiceStatuses, 8), invsPREPARED);
    EXPECT_STREQ(InvoiceStatuses[6].Caption, "Perkaina");
    EXPECT_EQ(InvoiceLetterIndex(InvoiceTypes, invtNO_VAT), 2);
    EXPECT_EQ(InvoiceLetterIndex(InvoiceTypes, 'X'), 0);
    EXPECT_FALSE(IsInvoiceLetter(InvoiceTypes, 'X'));
    EXPECT_TRUE(IsInvoiceLetter(InvoiceTypes, invtWAYBILL));
    // The cast is needed where plain char is signed: the constant is then negative and would not
    // equal the int 254.
    EXPECT_EQ(invmRESERVED, char(254));
}
