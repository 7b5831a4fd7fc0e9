// The rate of a debt line's currency on a day, read from the shared rate file.
#include "data/DcmRound.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "debts/DebtRates.h"
#include "support/CustomerFiles.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tests open their own reader over the rate file and write no rates, so the expected values
// can be read off SetUp.
class DebtRates : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        putCurrencies(QStringLiteral("EUR"), {QStringLiteral("USD"), QStringLiteral("GBP")});
        // Litas per unit up to 2014, units per euro later; GBP's slot of 2024 is empty and
        // March 2024 has none, a lower-case code in April.
        debts.addRate(20141231, {{"USD", 2.8f}, {"GBP", 4.4f}});
        // The 0 stands for an empty slot. For GBP on 20240315 the lookup passes the March record,
        // which has no GBP, and this one, whose rate is 0, and ends at 4.4 of 20141231.
        debts.addRate(20240102, {{"USD", 1.09f}, {"GBP", 0.0f}});
        debts.addRate(20240301, {{"USD", 1.08f}});
        debts.addRate(20240401, {{"PLN", 4.3f}, {"gbp", 0.86f}});
    }

    vxtest::CustomerFiles debts{*this};
    // With a display rate of 0 the stored rates come back undivided, which the table test relies
    // on; the shown-currency test opens its own scope inside this one.
    vx::MoneyDisplayRateScope displayRate{0};
};

TEST_F(DebtRates, TheNewestNonZeroRateOnOrBeforeTheDay)
{
    vx::RateFileRecords rates(file(dbRATE));
    const struct {
        const char* name;
        const char* code;
        int32_t date;
        float rate;
        int32_t rateDate;
    } cases[] = {
        {"the home currency", "EUR", 20240301, 1, 0},
        {"no currency", "", 20240301, 1, 0},
        {"between two records", "USD", 20240215, 1.09f, 20240102},
        {"on the record's day", "USD", 20240301, 1.08f, 20240301},
        {"after the newest record", "USD", 20251231, 1.08f, 20240301},
        {"a zero slot and a missing one are passed over", "GBP", 20240315, 4.4f, 20141231},
        {"a stored code is upper-cased", "GBP", 20240401, 0.86f, 20240401},
        {"three characters of the code count", "USDX", 20240301, 1.08f, 20240301},
        {"a currency the file never had", "SEK", 20240401, -1, 0},
        {"before the oldest record", "USD", 20141230, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A Date of 0 means that no record was used: the rate is then 1 for the home or an empty
        // currency and -1 when nothing was found.
        const vx::StoredRate got = RateAtDate(QByteArray(c.code), c.date, rates);
        EXPECT_EQ(got.Rate2015, c.rate);
        EXPECT_EQ(got.Date, c.rateDate);
    }
}

TEST_F(DebtRates, AShownCurrencyDividesTheStoredRate)
{
    vx::RateFileRecords rates(file(dbRATE));
    vx::MoneyDisplayRateScope euro(LtlPerEuro);
    // The division applies to a rate found in the file; the home currency's 1 and the -1 of a
    // missing rate must come through unchanged.
    EXPECT_EQ(RateAtDate("USD", 20240301, rates).Rate2015, float(1.08f / LtlPerEuro));
    EXPECT_EQ(RateAtDate("EUR", 20240301, rates).Rate2015, 1.0f);
    EXPECT_EQ(RateAtDate("SEK", 20240301, rates).Rate2015, -1.0f);
}

TEST_F(DebtRates, TheHomeCurrencyIsTheFirstCodeOfTheSettings)
{
    vx::RateFileRecords rates(file(dbRATE));
    // The reader already exists when the settings change, so the home currency has to be taken
    // from the settings at the time of the question.
    putCurrencies(QStringLiteral("LTL"), {QStringLiteral("EUR")});
    EXPECT_TRUE(vx::isHomeOrNoCurrency("LTL"));
    EXPECT_FALSE(vx::isHomeOrNoCurrency("EUR"));
    const vx::StoredRate home = RateAtDate("LTL", 20240301, rates);
    EXPECT_EQ(home.Rate2015, 1.0f);
    EXPECT_EQ(home.Date, 0);
    EXPECT_EQ(RateAtDate("EUR", 20240301, rates).Rate2015, -1.0f);  // the file has no euro rate
}

}  // namespace
