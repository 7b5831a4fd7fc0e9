// The standard company's entries against hledger: the journal written for it keeps the
// reports' rule, so its per-account totals are the sums of the entries that rule takes.
#include "support/LedgerReference.h"

#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using vxtest::AccountTotals;

class LedgerReference : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        addStandardLedger();
        path = install.root() + QStringLiteral("/ledger.journal");
        vxtest::writeHledgerJournal(entries(), path);
    }

    // The sums of the fixture's own list over the days aFrom to aTo: normal entries, and
    // reversing ones once posted; zero totals left out as hledger leaves them.
    AccountTotals listTotals(int32_t aFrom, int32_t aTo, bool aEveryEntry = false) const
    {
        AccountTotals totals;
        for (const vxtest::MadeEntry& e : entries()) {
            const bool reported = e.Mode == 'N' || (e.Mode == 'v' && e.Posted);
            if (e.Date < aFrom || e.Date > aTo || !(reported || aEveryEntry))
                continue;
            for (const vxtest::Line& l : e.Lines)
                totals[QByteArray(l.Account)] += money(l.Debit) - money(l.Credit);
        }
        std::erase_if(totals, [](const auto& t) { return t.second == 0; });
        return totals;
    }

    QString path;
};

TEST_F(LedgerReference, HledgerTotalsAreTheSumsOfTheReportedEntries)
{
    const struct {
        const char* name;
        int32_t from, to;
    } ranges[] = {
        {"posted only", 20240101, 20240331},
        {"unposted only", 20240402, 20241231},
        {"mixed", 20240201, 20240531},
        {"both years", 20240101, 20251231},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.name);
        const AccountTotals hledger = vxtest::hledgerBalance(path, r.from, r.to);
        EXPECT_FALSE(hledger.empty());
        EXPECT_EQ(hledger, listTotals(r.from, r.to));
    }
}

TEST_F(LedgerReference, CancelledAndUnpostedReversingEntriesStayOut)
{
    // The mixed range holds a cancelled purchase of 50 and an unposted reversing one of
    // 25 on 6000: a journal that took them would show 6000.
    EXPECT_NE(listTotals(20240201, 20240531), listTotals(20240201, 20240531, true));
    const AccountTotals mixed = vxtest::hledgerBalance(path, 20240201, 20240531);
    EXPECT_EQ(mixed.count("6000"), 0u);
    // The reversing rent of 25 March counts from the 1 April posting gave it, with the
    // rent paid in May.
    EXPECT_EQ(mixed.at("6110"), money(120.5));
    EXPECT_EQ(vxtest::hledgerBalance(path, 20240101, 20240331).count("6110"), 0u);
}

TEST_F(LedgerReference, AMissingJournalFileIsAFailureNotAnEmptyBalance)
{
    QFile::remove(path);
    EXPECT_THROW(vxtest::hledgerBalance(path, 20240101, 20241231), std::runtime_error);
}

}  // namespace
