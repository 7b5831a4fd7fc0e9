#include "ledger/AccountBalance.h"

#include "data/Acct_Dat.h"
#include "data/DcmRound.h"
#include "data/GL_Dat.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "support/CompanyFolders.h"
#include "support/PeriodFixture.h"
#include "support/QtPrint.h"
#include "support/TempInstall.h"

#include <gtest/gtest.h>
#include <cstring>

namespace {

constexpr int64_t kUnit = 10000;  // one currency unit in money

class AccountBalanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (TVexaBtrieve* f : {&accounts_, &headers_, &lines_})
            f->Open();
        account("2410", 'T', 1000, {200, 50, 70});
        account("5000", 'P', 0, {});
        account("9000", 'X', 10, {});
    }

    void account(const char* code, char group, int64_t opening, std::initializer_list<int64_t> periods)
    {
        auto* a = static_cast<account_record_type*>(accounts_.Data());
        std::memset(a, 0, sizeof *a);
        a->Code.setRaw(code);
        a->Level = '1';
        a->AccType = 'D';
        a->Group = group;
        a->BegBal = opening * kUnit;
        int p = 0;
        for (int64_t amount : periods)
            a->PeriodAmounts[p++] = amount * kUnit;
        accounts_.InsertRecord();
    }

    // One transaction of one line; returns its header number.
    int32_t entry(int32_t date, char status, char mode, const char* code, int64_t debit, int64_t credit)
    {
        auto* h = static_cast<gl_trans_header_record_type*>(headers_.Data());
        std::memset(h, 0, sizeof *h);
        h->Journal.setRaw("BZ");
        h->TransDate = date;
        h->Status = status;
        h->Mode = mode;
        headers_.InsertRecord();
        const int32_t no = h->HeaderNo;
        line(no, status, code, debit, credit);
        return no;
    }

    void line(int32_t headerNo, char status, const char* code, int64_t debit, int64_t credit)
    {
        auto* l = static_cast<trans_detail_record_type*>(lines_.Data());
        std::memset(l, 0, sizeof *l);
        l->HeaderNo = headerNo;
        l->Account.setRaw(code);
        l->Status = status;
        l->Bal.Debit = debit * kUnit;
        l->Bal.Credit = credit * kUnit;
        lines_.InsertRecord();
    }

    std::optional<int64_t> balance(const char* code, int32_t date)
    {
        return vx::accountBalanceAt({&accounts_, &headers_, &lines_}, periods_, QString::fromLatin1(code), date);
    }

    vxtest::TempInstall install_;
    vxtest::CompanyFolders folders_{install_};
    TVexaBtrieve accounts_{dbACCT};
    TVexaBtrieve headers_{dbGLTH};
    TVexaBtrieve lines_{dbGLTD};
    period_dates_record_type periods_ = vxtest::monthlyPeriods(2024);
    vx::MoneyDisplayRateScope rate_{0};  // books in euros
};

}  // namespace

TEST_F(AccountBalanceTest, OpeningEarlierPeriodsThisPeriodUpToTheDateAndUnposted)
{
    entry(20240310, 'I', 'N', "2410", 30, 0);   // posted, in March before the date
    entry(20240320, 'I', 'N', "2410", 40, 0);   // posted, in March after the date
    entry(20240312, 'N', 'N', "2410", 5, 1);    // unposted up to the date
    entry(20240315, 'N', 'N', "2410", 2, 0);    // unposted on the date itself
    entry(20240401, 'N', 'N', "2410", 7, 0);    // unposted after the date
    entry(20240305, 'N', 'P', "2410", 900, 0);  // cancelled
    entry(20240306, 'I', 'P', "2410", 800, 0);  // cancelled and marked posted
    entry(20240307, 'N', 'N', "2411", 600, 0);  // another account
    // 1000 opening + 200 + 50 (January, February) + 30 posted in March + 5 - 1 + 2 unposted
    EXPECT_EQ(balance("2410", 20240315), std::optional<int64_t>((1000 + 250 + 30 + 6) * kUnit));
    // Before any posted March line: March's own posted amount is not counted yet.
    EXPECT_EQ(balance("2410", 20240301), std::optional<int64_t>(1250 * kUnit));
    // A date outside every period: the opening balance and the unposted entries up to it.
    EXPECT_EQ(balance("2410", 20250201), std::optional<int64_t>((1000 + 4 + 2 + 7) * kUnit));
}

TEST_F(AccountBalanceTest, NormalSidesUnknownAccountsAndMissingHeaders)
{
    entry(20240301, 'N', 'N', "5000", 0, 100);
    entry(20240302, 'N', 'N', "5000", 30, 0);
    EXPECT_EQ(balance("5000", 20240331), std::optional<int64_t>(70 * kUnit));  // credit-normal
    EXPECT_EQ(balance("9000", 20240331), std::optional<int64_t>(0));           // group outside the table
    EXPECT_EQ(balance("1234", 20240331), std::nullopt);
    line(4711, 'N', "2410", 1, 0);
    try {
        balance("2410", 20240331);
        FAIL() << "a line without its header must raise";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1052);
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("ORŽ įrašo 4711 nėra duomenų bazėje."));
    }
}

TEST(AccountBalanceSides, GroupLetters)
{
    for (char g : {'K', 'N', 'P', 'l'})
        EXPECT_EQ(vx::normalSideOfGroup(g), 'C') << g;
    for (char g : {'T', 'b', 'd'})
        EXPECT_EQ(vx::normalSideOfGroup(g), 'D') << g;
    EXPECT_EQ(vx::normalSideOfGroup('r'), 0);
}

// Posting adds a reversing entry to its own period's amounts and moves its date to the first
// day of the next period; the balance counts it once, in every day of the period that holds it.
TEST_F(AccountBalanceTest, PostedReversingEntryCountsOnceInItsOwnPeriod)
{
    entry(20240301, 'I', 'v', "2410", 10, 0);  // posted on 2024-02-10; February's 50 holds its 10
    account("2420", 'T', 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4});
    entry(20250101, 'I', 'v', "2420", 4, 0);   // posted in December, the year's last period
    struct Case {
        const char* code;
        int32_t date;
        int64_t expected;
    };
    const Case cases[] = {
        {"2410", 20240201, 1000 + 200 + 10},   // first day of its period
        {"2410", 20240210, 1000 + 200 + 10},   // its own day
        {"2410", 20240229, 1000 + 200 + 10},   // later in its period
        {"2410", 20240301, 1000 + 200 + 50},   // the first day of the next period
        {"2410", 20240320, 1000 + 200 + 50},
        {"2410", 20240401, 1000 + 200 + 50 + 70},
        {"2410", 20240131, 1000},              // the period before
        {"2420", 20241215, 4},
        {"2420", 20241231, 4},
        {"2420", 20250101, 0},                 // outside every period: the opening balance only
    };
    for (const Case& c : cases)
        EXPECT_EQ(balance(c.code, c.date), std::optional<int64_t>(c.expected * kUnit)) << c.code << " " << c.date;
}
