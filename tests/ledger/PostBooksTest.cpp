// Posting the benchmarks' generated books: every account's twelve period amounts against a
// sum made here of the lines of the headers posted, each line's signed amount counted in its
// own account and in every summary account above it.
#include "CompanyGenerator.h"
#include "ledger/LedgerRun.h"
#include "ledger/Post.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

namespace {

using Periods = std::array<int64_t, 12>;

class PostBooks : public vxtest::RunCompanyTest {
protected:
    struct Account {
        char Group;
        std::string Parent;
        Periods Amounts;
    };

    // Every account of the chart by code: its group, parent and period amounts as stored.
    std::map<std::string, Account> chart()
    {
        std::map<std::string, Account> all;
        TVexaBtrieve& acct = file(dbACCT);
        for (bool ok = acct.StepFirstRecord(); ok; ok = acct.StepNextRecord()) {
            const auto& a = *static_cast<const account_record_type*>(acct.Data());
            Account item{a.Group, a.Parent.raw().trimmed().toStdString(), {}};
            for (size_t q = 0; q < 12; ++q)
                item.Amounts[q] = a.PeriodAmounts[q];
            all[a.Code.raw().trimmed().toStdString()] = item;
        }
        return all;
    }

    // What posting up to aFrom..aTo adds to each account, from the lines of the unposted
    // headers dated in the range.
    std::map<std::string, Periods> expectedAdded(const std::map<std::string, Account>& aChart, int32_t aFrom,
                                                 int32_t aTo)
    {
        std::map<int32_t, int32_t> dates;  // of the headers posted, by number
        TVexaBtrieve& glth = file(dbGLTH);
        for (bool ok = glth.StepFirstRecord(); ok; ok = glth.StepNextRecord()) {
            const auto& h = *static_cast<const gl_trans_header_record_type*>(glth.Data());
            if (h.Status == 'N' && h.TransDate >= aFrom && h.TransDate <= aTo)
                dates[h.HeaderNo] = h.TransDate;
        }
        std::map<std::string, Periods> added;
        TVexaBtrieve& gltd = file(dbGLTD);
        for (bool ok = gltd.StepFirstRecord(); ok; ok = gltd.StepNextRecord()) {
            const auto& d = *static_cast<const trans_detail_record_type*>(gltd.Data());
            const auto date = dates.find(d.HeaderNo);
            if (date == dates.end())
                continue;
            std::string code = d.Account.raw().trimmed().toStdString();
            const int64_t amount = vx::roundToCents(vx::signedLineAmount(aChart.at(code).Group, d.Bal));
            const size_t month = size_t(date->second / 100 % 100 - 1);
            for (int depth = 0; !code.empty(); ++depth) {
                EXPECT_LT(depth, 10) << "a parent loop above " << code;
                if (depth >= 10)
                    break;
                added[code][month] += amount;
                code = aChart.at(code).Parent;
            }
        }
        return added;
    }

    // Posts up to aTo and checks every account's periods against what the lines add.
    void postAndCompare(int32_t aFrom, int32_t aTo)
    {
        const std::map<std::string, Account> before = chart();
        const std::map<std::string, Periods> added = expectedAdded(before, aFrom, aTo);
        ASSERT_FALSE(added.empty());
        post(aTo);
        const std::map<std::string, Account> after = chart();
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [code, a] : after) {
            const auto more = added.find(code);
            for (size_t q = 0; q < 12; ++q) {
                const int64_t expected = before.at(code).Amounts[q] + (more == added.end() ? 0 : more->second[q]);
                EXPECT_EQ(a.Amounts[q], expected) << code << " period " << q + 1;
            }
        }
    }
};

// Half a year first: its headers lie among the later ones in the files, so the walk over
// the lines meets headers it skips; then the rest of the year.
TEST_F(PostBooks, EveryAccountsPeriodsAreTheSumsOfTheLinesPostedToTheCent)
{
    const vxbench::BooksMade made = vxbench::generateBooks({.Accounts = 60, .Transactions = 400, .Seed = 20240917});
    ASSERT_EQ(made.Transactions, 400);
    postAndCompare(20240101, 20240630);
    postAndCompare(20240701, 20241231);
}

}  // namespace
