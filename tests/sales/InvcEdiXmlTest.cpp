// What both EDI documents share: unit codes, VAT rates of tax-code groups, invariant numbers
// and the town list their city fallback searches.
#include "sales/InvcEdiXml.h"

#include "InvcEdiFixture.h"

#include "data/DcmRound.h"
#include "data/Globals.h"
#include "ledger/TownList.h"

namespace vxtest {
namespace {

TEST(EdiValues, UnitCodes)
{
    const struct {
        const char* Measure;
        const char* Edisoft;
        const char* Viada;
    } cases[] = {{"kg.", "KGM", "KGM"}, {"Kg", "KGM", "KGM"}, {"vnt.", "PCE", "VNT"},
                 {"m2", "M2", "M2"},    {"", "", ""},         {"dėž.", "DĖŽ.", "DĖŽ."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Measure);
        EXPECT_EQ(vx::ediUnitCode(QString::fromUtf8(c.Measure), QStringLiteral("PCE")), QString::fromUtf8(c.Edisoft));
        EXPECT_EQ(vx::ediUnitCode(QString::fromUtf8(c.Measure), QStringLiteral("VNT")), QString::fromUtf8(c.Viada));
    }
}

TEST(EdiValues, NumbersAreInvariantAndNeverNegativeZero)
{
    const vx::MoneyDisplayRateScope noRate(0);
    const uint8_t saved = SalePriceDecimals;
    SalePriceDecimals = 2;
    EXPECT_EQ(vx::ediFixed(-0.0001, 2), "0.00");
    EXPECT_EQ(vx::ediFixed(-1.5, 2), "-1.50");
    EXPECT_EQ(vx::ediFixed(1234567.891, 3), "1234567.891");
    EXPECT_EQ(vx::ediHeaderMoney(-123456789), "-12345.68");
    EXPECT_EQ(vx::ediLineMoney(0.125), "0.1300");
    EXPECT_EQ(vx::ediLineMoney(-0.125), "-0.1300");
    SalePriceDecimals = 4;
    EXPECT_EQ(vx::ediLineMoney(0.12345), "0.1235");
    SalePriceDecimals = saved;
}

TEST(EdiValues, TownListKeepsItsOrder)
{
    const QStringList& towns = vx::TownList();
    ASSERT_EQ(towns.size(), 101);
    EXPECT_EQ(towns.first(), QStringLiteral("Anyksčiai"));
    EXPECT_EQ(towns.indexOf(QStringLiteral("Kelmė")) < towns.indexOf(QStringLiteral("Tytuvėnai")), true);
    EXPECT_EQ(towns.last(), QStringLiteral("Žiežmariai"));
}

using EdiRates = EdiExport;

TEST_F(EdiRates, RateOfATaxCodeGroup)
{
    addTaxCode("T1", "PVM1");
    addTaxCode("T2", "PVM2");
    addTaxCode("T28", "PVM28");
    addTaxCode("TX", "XYZ");
    addTaxCode("TL", "pvm2");
    addTaxCode("PVM2", "");
    const struct {
        const char* Code;
        int Rate;
    } cases[] = {{"T1", 21}, {"T2", 9}, {"T28", 0}, {"TX", 21}, {"TL", 21},
                 {"PVM2", 9},  // no group: the code itself
                 {"PVM3", 5},  // not in the file: the code itself
                 {"PVM5", -1},
                 {"", 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        code_type code{};
        code.setRaw(c.Code);
        EXPECT_EQ(vx::ediVatRate(file(dbWDED), code), c.Rate);
    }
}

}  // namespace
}  // namespace vxtest
