// Sums of debt lines per currency: their order, and which lines count.
#include "data/DcmRound.h"
#include "debts/CurrencySums.h"
#include "support/CustomerFiles.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using vxtest::units;

// Adds up amounts per currency code, first by handing codes and amounts straight to the
// collection, then by passing whole debt lines. Both tests flatten the collection into pairs of
// code and amount in its own order, so one comparison covers the order, the merging of equal codes
// and the totals. The line test runs with EUR as home currency and USD beside it, because whether
// a line counts depends on which currency is the home one.
std::vector<std::pair<QByteArray, int64_t>> itemsOf(const TCurrencyLineCollection& aSums)
{
    std::vector<std::pair<QByteArray, int64_t>> out;
    for (const currency_sume_class_type* item : aSums)
        out.emplace_back(item->Pict.raw(), item->Amnt);
    return out;
}

TEST(CurrencySums, CodesAreKeptInByteOrderAShorterOneFirst)
{
    TCurrencyLineCollection sums;
    // US comes twice and must end as one item of two units. The code that starts with byte C0
    // lands after USD only if bytes compare as unsigned; as a signed char it would come before
    // EUR.
    for (const char* code : {"USD", "US", "\xC0UR", "EUR", "", "US"})
        sums.AddAmount(code, units(1));
    const std::vector<std::pair<QByteArray, int64_t>> want{
        {"", units(1)}, {"EUR", units(1)}, {"US", units(2)}, {"USD", units(1)}, {"\xC0UR", units(1)}};
    EXPECT_EQ(itemsOf(sums), want);
    ASSERT_NE(sums.Find("US"), nullptr);
    EXPECT_EQ(sums.Find("US")->Amnt, units(2));
    EXPECT_EQ(sums.Find("GBP"), nullptr);
    EXPECT_EQ(sums.Find("USDX"), sums.Find("USD"));  // three characters count
}

class CurrencySumsOfLines : public vxtest::RunCompanyTest {
protected:
    void SetUp() override { putCurrencies(QStringLiteral("EUR"), {QStringLiteral("USD")}); }

    vx::MoneyDisplayRateScope displayRate{0};
};

TEST_F(CurrencySumsOfLines, EveryLineButAHomeRevaluationAddsItsRoundedCashNet)
{
    // The EUR line of 7 has cash but no DB, CR or discount and is left out, while the USD line of
    // 2 with the same shape counts. GBP gets an item even at 0; the empty code gets none.
    const struct {
        const char* name;
        const char* currency;
        int64_t db, cr, discount0;
        int64_t cashDB, cashCR, cashDiscount;
    } lines[] = {
        {"a debt", "USD", units(92), 0, 0, units(100), 0, 0},
        {"a payment with a discount", "USD", 0, units(46), -units(1), 0, units(50) + 49, -units(1)},
        {"a home line", "EUR", units(10), 0, 0, units(10), 0, 0},
        {"a home revaluation", "EUR", 0, 0, 0, units(7), 0, 0},
        {"a line without a currency", "", 0, 0, 0, units(3), 0, 0},
        {"a foreign revaluation", "USD", 0, 0, 0, units(2), 0, 0},
        {"a foreign line of no amount", "GBP", 0, 0, 0, 0, 0, 0},
    };
    TCurrencyLineCollection sums;
    for (const auto& l : lines) {
        drcr_line_record_type r{};
        r.Cash.Currency.Curr.setRaw(l.currency);
        r.DB = l.db;
        r.CR = l.cr;
        r.Discount[0] = l.discount0;
        r.Cash.DB = l.cashDB;
        r.Cash.CR = l.cashCR;
        r.Cash.Discount = l.cashDiscount;
        sums.AddLine(r);
    }
    // USD: 100 - 50,0049 rounded to 50,00 - 1 + 2.
    const std::vector<std::pair<QByteArray, int64_t>> want{
        {"EUR", units(10)}, {"GBP", 0}, {"USD", units(100) - units(50) - units(1) + units(2)}};
    EXPECT_EQ(itemsOf(sums), want);
}

}  // namespace
