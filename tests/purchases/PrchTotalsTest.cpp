// The purchase totals to the cent, without widgets: the worked cases as one table
// (VAT added, included and reverse-charged, the sum and cost adjustments, the VAT
// correction, the non-payable VAT, zero prices, returns, halves), and the amount in the
// purchase currency at the rate of its date.
#include "purchases/PrchTotals.h"

#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/FixedPoint.h"
#include "data/MoneyToCurrency.h"
#include "data/MyErrors.h"
#include "ledger/TaxCodes.h"
#include "purchases/PurchaseFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using vxtest::units;

// Quantity is a whole number with Decimal places in it: 15 with Decimal 1 is 1.5.
struct LineIn {
    int32_t Quantity;
    uint8_t Decimal;
    double Price;  // cents
    const char* Code = "";
};
// What one line must hold afterwards. A cent is 100 in the money fields, so a price of 1000 cents
// stands beside a taxable amount of 100000.
struct LineOut {
    char Mode;
    int64_t Vat;      // money
    int64_t Taxable;  // money
    double UnitCost;  // cents
};
// The four texts are the dialog's fields as typed, with a decimal comma. VatTotal is the VAT of
// the lines, and ShownVat is the same after the typed VAT correction.
struct TotalsCase {
    const char* Name;
    std::vector<LineIn> Lines;
    const char* Tax;
    const char* ExtraAmount;
    const char* Cost;
    const char* ExtraTax;
    std::vector<LineOut> Out;
    double Corrected;  // cents
    char HeaderMode;
    int64_t VatTotal, ShownVat, Amount, PayDue;  // money
};

// The stored single-precision fraction of a typed percentage, as the adjustment keeps it.
double factor(float aPercent) { return 1 + double(aPercent / 100); }

// -10 % held in single precision is not exactly -0.1, so the expected values are built from the
// same fraction; a plain 0.9 would miss them in the double comparison.
const double kMinus10 = factor(-10);

// The first three rows show the modes on 2 pieces at 1000 cents. 'P' adds 21 % to 200000 and gives
// 242000. 'T' takes the 42000 out of the price, leaving 158000 taxable and a unit cost of 790. 'r'
// keeps the VAT out of the line and the amount and shows it in the header's total alone. A header
// without a code, or with an unknown one, ends in mode 's'.
const std::vector<TotalsCase> kCases = {
    {"VAT on top", {{2, 0, 1000, "P21"}}, "", "", "", "",
     {{'P', 42000, 200000, 1000}}, 2000, 's', 42000, 42000, 242000, 242000},
    {"VAT included", {{2, 0, 1000, "T21"}}, "", "", "", "",
     {{'T', 42000, 158000, 790}}, 2000, 's', 42000, 42000, 200000, 200000},
    {"reverse charge", {{2, 0, 1000, "R21"}}, "", "", "", "",
     {{'r', 0, 0, 1000}}, 2000, 's', 42000, 42000, 200000, 200000},
    {"header code for a line without its own", {{2, 0, 1000}}, "P21", "", "", "",
     {{'P', 42000, 200000, 1000}}, 2000, 'P', 42000, 42000, 242000, 242000},
    {"minus 10 % spread pro rata", {{1, 0, 1000, "P21"}, {1, 0, 3000, "P21"}}, "", "-10%", "", "",
     {{'P', 18900, 90000, 1000 * kMinus10}, {'P', 56700, 270000, 3000 * kMinus10}},
     4000 * kMinus10, 's', 75600, 75600, 435600, 435600},
    {"cost adjustment by amount", {{1, 0, 1000}, {1, 0, 3000}}, "", "", "5,00", "",
     {{'s', 0, 0, 1125}, {'s', 0, 0, 3375}}, 4000, 's', 0, 0, 400000, 400000},
    {"cost adjustment over zero costs by quantity", {{1, 0, 0}, {3, 0, 0}}, "", "", "4,00", "",
     {{'s', 0, 0, 100}, {'s', 0, 0, 100}}, 0, 's', 0, 0, 0, 0},
    {"cost adjustment by percent", {{1, 0, 1000}, {1, 0, 3000}}, "", "", "10%", "",
     {{'s', 0, 0, 1000 * factor(10)}, {'s', 0, 0, 3000 * factor(10)}}, 4000, 's', 0, 0, 400000, 400000},
    {"VAT correction under header mode P", {{2, 0, 1000}}, "P21", "", "", "1,00",
     {{'P', 42000, 200000, 1000}}, 2000, 'P', 42000, 52000, 252000, 252000},
    {"VAT correction under header mode T", {{2, 0, 1000}}, "T21", "", "", "1,00",
     {{'T', 42000, 158000, 790}}, 2000, 'T', 42000, 52000, 200000, 200000},
    {"non-payable VAT group", {{2, 0, 1000, "NP21"}, {1, 0, 1000, "P21"}}, "", "", "", "",
     {{'P', 42000, 200000, 1000}, {'P', 21000, 100000, 1000}}, 3000, 's', 63000, 63000, 363000, 321000},
    {"non-payable group of a reverse charge", {{2, 0, 1000, "NPR"}}, "", "", "", "",
     {{'r', 0, 0, 1000}}, 2000, 's', 42000, 42000, 200000, 200000},
    {"all prices zero with an amount", {{1, 0, 0, "P21"}, {2, 0, 0, "P21"}}, "", "5,00", "", "",
     {{'P', 0, 0, 0}, {'P', 0, 0, 0}}, 500, 's', 0, 0, 50000, 50000},
    {"unknown codes", {{1, 0, 1000, "NERA"}}, "NIEKO", "", "", "",
     {{'s', 0, 0, 1000}}, 1000, 's', 0, 0, 100000, 100000},
    {"returned goods keep their VAT in the cost", {{-2, 0, 1000, "T21"}}, "", "", "", "",
     {{'T', -42000, -158000, 1000}}, -2000, 's', -42000, -42000, -200000, -200000},
    {"quantity with decimals", {{15, 1, 1000, "T21"}}, "", "", "", "",
     {{'T', 31500, 118500, 1000 - 315 / 1.5}}, 1500, 's', 31500, 31500, 150000, 150000},
    {"VAT total half a cent goes up", {{1, 0, 50, "P5"}}, "", "", "", "",
     {{'P', 250, 5000, 50}}, 50, 's', 300, 300, 5300, 5300},
};

class PurchaseTotals : public vxtest::PurchaseFixture {
protected:
    void SetUp() override
    {
        // Each mode has a code at 21 %, so rows differ by mode and not by rate. NP21 and NPR
        // belong to a non-payable group, one with VAT on top and one reverse-charged.
        customers.addTaxCode("P21", 'P', {"A0*21%"});
        customers.addTaxCode("T21", 'T', {"A0*21%"});
        customers.addTaxCode("R21", 'r', {"A0*21%"});
        customers.addTaxCode("P5", 'P', {"A0*5%"});
        customers.addTaxCode("NP21", 'P', {"A0*21%"}, "PVM21");
        customers.addTaxCode("NPR", 'r', {"A0*21%"}, "PVM21");
    }
};

TEST_F(PurchaseTotals, WorkedCasesToTheCent)
{
    for (const TotalsCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        TPrchCollection lines(10, 10);
        for (const LineIn& in : c.Lines) {
            purchase_detail_record_type l{};
            l.Quantity = in.Quantity;
            l.Decimal = in.Decimal;
            l.PrchPrice = in.Price;
            l.iSAF.Tax.Code.setText(QString::fromLatin1(in.Code));
            l.iSAF.TaxableAmnt = 777;  // every mode of the table writes it
            lines.Insert(std::make_unique<purchase_detail_class_type>(l));
        }
        vx::TaxCodes codes(customers.file(dbWDED));
        // Receives the header's side of the result: the tax, the adjustments and the amount. The
        // lines are changed in place.
        tmp_prch_record_type tmp{};
        const vx::PurchaseTotals t = vx::recalcPurchaseTotals(
            lines, {QString::fromLatin1(c.Tax), QString::fromLatin1(c.ExtraAmount), QString::fromUtf8(c.Cost),
                    QString::fromLatin1(c.ExtraTax)},
            codes, tmp);
        // The recalculation may not add or drop lines, and the loop below would read past the
        // expected lines if it did.
        ASSERT_EQ(lines.Count(), int32_t(c.Out.size()));
        for (int32_t i = 0; i < lines.Count(); ++i) {
            SCOPED_TRACE(i);
            const purchase_detail_record_type& l = lines.At(i)->Line;
            EXPECT_EQ(l.iSAF.Tax.Mode, c.Out[i].Mode);
            EXPECT_EQ(l.iSAF.Tax.Amnt, c.Out[i].Vat);
            EXPECT_EQ(l.iSAF.TaxableAmnt, c.Out[i].Taxable);
            // A cost adjustment of 5,00 is 500 cents, spread by cost over 1000 and 3000: 125 and
            // 375 are added. When all costs are zero the quantity decides, so 400 cents over 1 + 3
            // pieces gives 100 each. Included VAT is taken out per piece: 315 cents over 1.5
            // pieces leaves 790. Returned goods keep the full 1000.
            EXPECT_DOUBLE_EQ(l.UnitCost, c.Out[i].UnitCost);
        }
        // The sum adjustment is already in this total, VAT on top is not. With all prices zero the
        // typed 5,00 alone makes it 500, and the lines stay at zero.
        EXPECT_DOUBLE_EQ(t.TotalCorrected, c.Corrected);
        EXPECT_EQ(tmp.Tax.Mode, c.HeaderMode);
        // The code is kept as typed even when it is unknown; the mode 's' is what tells that no
        // tax was found for it.
        EXPECT_EQ(tmp.Tax.Code.text(), QString::fromLatin1(c.Tax));
        EXPECT_EQ(tmp.Tax.Amnt, c.VatTotal);
        // The correction of 1,00 raises the shown VAT from 42000 to 52000, while the total in tmp
        // stays at the VAT of the lines.
        EXPECT_EQ(t.TaxAmount, c.ShownVat);
        // VAT on top enters the amount with its correction, 200000 + 52000 = 252000; included VAT
        // leaves it at 200000. The VAT total is rounded to whole cents first: 5 % of 50 cents is
        // 2.5, taken as 3, so the amount is 5300 although the line keeps 250.
        EXPECT_EQ(tmp.Amount, c.Amount);
        EXPECT_EQ(t.Amount, c.Amount);
        // Non-payable VAT is taken off what is due: 363000 - 42000 = 321000. Under a reverse
        // charge it was never in the amount, so nothing is taken off there.
        EXPECT_EQ(t.PayDue, c.PayDue);
    }
}

TEST_F(PurchaseTotals, AdjustmentsAreKeptAsTyped)
{
    TPrchCollection lines(10, 10);
    vx::TaxCodes codes(customers.file(dbWDED));
    tmp_prch_record_type tmp{};
    // The form of the text picks the type: a percent sign, a leading x for a factor, or a bare
    // amount. Without lines the adjustments are still stored, and the amount stays 0 even with a
    // VAT correction of 2,00.
    vx::recalcPurchaseTotals(lines, {"", "-10%", "x1,5", "2,00"}, codes, tmp);
    EXPECT_EQ(tmp.ExtraAmnt._Type, wpPERCENT);
    EXPECT_EQ(tmp.ExtraAmnt.Percent, -0.1f);
    EXPECT_EQ(tmp.DiscTakenIntoCost._Type, wpTIMES);
    EXPECT_EQ(tmp.DiscTakenIntoCost.Times, 1.5f);
    EXPECT_EQ(tmp.ExtraTax._Type, wpAMOUNT);
    EXPECT_EQ(tmp.ExtraTax.Amount, units(2));
    EXPECT_EQ(tmp.Amount, 0);
}

TEST_F(PurchaseTotals, AmountInTheCurrencyAtTheRateOfItsDay)
{
    // A rate one day before the date asked for at the end, which must not be used in its place.
    customers.addRate(20240609, {{"USD", 1.08f}});
    // The wanted currency stands second, in small letters and with a trailing space, so the search
    // has to go past the zero GBP rate and ignore case and padding.
    customers.addRate(20150610, {{"GBP", 0.0f}, {"usd ", 1.25f}});
    customers.addRate(20140610, {{"USD", 2.5f}});
    vx::RateFileRecords rates(customers.file(dbRATE));

    // At 1.25 units per euro 1000 becomes 1250. The expected value inverts the rate first and then
    // divides, and both operands come from the stored single-precision rate.
    EXPECT_DOUBLE_EQ(vx::moneyToCurrency(1000, QStringLiteral("usd"), 20150610, rates), 1000 / (1 / double(1.25f)))
        << "a rate after 2014 is units per euro";
    // The older rate is the price of one unit, so 1000 is divided by 2.5 and gives 400.
    EXPECT_DOUBLE_EQ(vx::moneyToCurrency(1000, QStringLiteral("USD"), 20140610, rates), 1000 / 2.5);
    {
        // While this object lives, the old rate is itself divided by the display rate; the inner
        // block ends that before the next checks.
        vx::MoneyDisplayRateScope shown(3.4528);
        EXPECT_DOUBLE_EQ(vx::moneyToCurrency(1000, QStringLiteral("USD"), 20140610, rates), 1000 / (2.5 / 3.4528));
    }
    // Caught by hand because both the number and the message with its date are checked.
    try {
        vx::moneyToCurrency(1000, QStringLiteral("USD"), 20240610, rates);
        FAIL() << "a rate of the day before is no rate";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1107);
        EXPECT_EQ(e.message(), QStringLiteral("Valiutos \"USD\" kursas nenustatytas šiai datai: ") +
                                   IntDate2Str4(20240610) + u'.');
    }
    // A rate record exists for this day but has no PLN in it, which is refused like a day without
    // a record.
    EXPECT_THROW(vx::moneyToCurrency(1000, QStringLiteral("PLN"), 20150610, rates), EVexadorException);
}

}  // namespace
