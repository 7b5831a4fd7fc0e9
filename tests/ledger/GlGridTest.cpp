// The typing rules of the journal grid: the amount filter, the balancing row, the totals.
#include "ledger/GlGrid.h"

#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace {

TEST(GlGrid, AmountFilter)
{
    struct Case {
        const char* name;
        QString typed;
        int caret;
        QString text;
        int caretAfter;
    };
    const QString euro = EuroSign;
    const Case cases[] = {
        {"point becomes comma", QStringLiteral("12.5"), 4, QStringLiteral("12,5"), 4},
        {"point typed last moves the caret on", QStringLiteral("12."), 3, QStringLiteral("12,"), 3},
        {"letters go, two decimals stay", QStringLiteral("1a2b,345"), 8, QStringLiteral("12,34"), 5},
        {"leading minus stays", QStringLiteral("-5"), 2, QStringLiteral("-5"), 2},
        {"trailing minus goes", QStringLiteral("5-"), 2, QStringLiteral("5"), 1},
        {"second comma goes", QStringLiteral("1,2,"), 4, QStringLiteral("1,2"), 3},
        {"inner plus goes", QStringLiteral("+1+2"), 4, QStringLiteral("+12"), 3},
        {"euro sign stays last", QStringLiteral("7x,5") + euro, 4, QStringLiteral("7,5") + euro, 3},
        {"clean text untouched", QStringLiteral("100,00"), 6, QStringLiteral("100,00"), 6},
        {"only the first point", QStringLiteral("1.2.3"), 5, QStringLiteral("1,23"), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vx::AmountText f = vx::filterAmountText(c.typed, c.caret);
        EXPECT_EQ(f.Text, c.text);
        EXPECT_EQ(f.Caret, c.caretAfter);
    }
}

std::vector<vx::GlEntryRow> grid(std::vector<vx::GlEntryRow> rows)
{
    rows.resize(255);
    return rows;
}

TEST(GlGrid, BalancingRowTakesTheDifference)
{
    vx::MoneyDisplayRateScope rate(0);
    auto rows = grid({{"2710", "100", {}}, {"5000", {}, "30"}});
    EXPECT_EQ(vx::proposeBalance(rows), 2);
    EXPECT_EQ(rows[2].Debit, QString());
    EXPECT_EQ(rows[2].Credit, QStringLiteral("70,00"));

    // An account typed into the proposal row keeps its amount; the next row proposes nothing.
    rows[2].Account = QStringLiteral("6000");
    EXPECT_EQ(vx::proposeBalance(rows), 3);
    EXPECT_EQ(rows[2].Credit, QStringLiteral("70,00"));
    EXPECT_EQ(rows[3].Debit, QString());
    EXPECT_EQ(rows[3].Credit, QString());

    // Credits larger: the difference is a debit.
    auto more = grid({{"2710", {}, "50"}, {"5000", "20", {}}});
    vx::proposeBalance(more);
    EXPECT_EQ(more[2].Debit, QStringLiteral("30,00"));

    // A stale proposal is cleared once the lines balance.
    auto stale = grid({{"2710", "10", {}}, {"5000", {}, "10"}, {{}, "5", {}}});
    vx::proposeBalance(stale);
    EXPECT_EQ(stale[2].Debit, QString());

    // Less than a cent apart proposes nothing.
    auto near = grid({{"2710", "10,004", {}}, {"5000", {}, "10"}});
    vx::proposeBalance(near);
    EXPECT_EQ(near[2].Credit, QString());
}

TEST(GlGrid, TotalsCountRowsWithAnAccount)
{
    vx::MoneyDisplayRateScope rate(0);
    const auto rows = grid({{"2710", "100,005", {}}, {"5000", {}, "30"}, {{}, {}, "70"}});
    const vx::DrCr t = vx::gridTotals(rows);
    EXPECT_EQ(t.Dr, 1000000);  // 100,005 rounds half to even
    EXPECT_EQ(t.Cr, 300000);
}

}  // namespace
