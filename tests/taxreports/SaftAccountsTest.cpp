// The GL accounts as the audit file names them: the classifier entry under either chart
// choice with each refusal, the fixed-asset and cash classes, an account's opening and period
// amounts, and the sorted work lists the sections keep.
#include "taxreports/SaftAccounts.h"

#include "data/Acct_Dat.h"
#include "data/MyErrors.h"
#include "data/Vexa_Dat.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>
#include <memory>

using namespace vx::saft;

namespace {

// Every row a test needs goes straight into the account file through account(), and classOf() runs
// the lookup on that same file. An error comes back as a value, so a table of cases can hold
// accepted and refused codes side by side.
class SaftAccountsFile : public vxtest::RunCompanyTest {
protected:
    // The record starts zeroed and gets only what the lookups need. aParent is the link a walk
    // towards the top follows, and aSaft is the mapping used under the other chart. Type and group
    // are fixed, so no test here can depend on them.
    void account(const char* aCode, char aLevel, const char* aParent, const char* aSaft = "")
    {
        account_record_type a{};
        a.Code.setRaw(aCode);
        a.Level = aLevel;
        a.Parent.setRaw(aParent);
        a.AccType = 'D';
        a.Group = 'T';
        a.SAFTAccount.setRaw(aSaft);
        insert(dbACCT, a);
    }
    // The refusal's code and message of the class of aCode, or the class when none is raised.
    std::pair<int, QString> classOf(SaftChart aChart, const char* aCode)
    {
        try {
            // Class and error code share the first member. The expected numbers stay apart: 98 or
            // -1 for a class, 1052 or 1087 for a refusal.
            return {SaftAccountClass(file(dbACCT), aChart, QString::fromUtf8(aCode)), QString()};
        } catch (const EVexadorException& e) {
            return {e.ErrorCode(), e.message()};
        }
    }
};

}  // namespace

TEST_F(SaftAccountsFile, ClassUnderTheSaftChartWalksUpToAListedParent)
{
    // Three levels lead to one listed code: 1611011 goes to 161101 and then to 16110, so the class
    // 98 has to survive two steps up.
    account("16110", '1', "");
    account("161101", '2', "16110");
    account("1611011", '3', "161101");
    // Neither 900 nor its child is in the classifier, so the walk from 9001 runs out of parents.
    // The message must name the code asked for, 9001, and not 900 where the walk ended.
    account("900", '1', "");
    account("9001", '2', "900");
    // The parent has no record, so the refusal names ORPHAN, the missing heading, instead of 9002.
    account("9002", '2', "ORPHAN");
    // The walk must end on a loop as well; the expected answer is the same refusal as for a chain
    // without a listed code.
    account("L1", '2', "L2");  // parents in a loop
    account("L2", '2', "L1");
    struct Case {
        const char* code;
        int result;  // the class, or the error code
        const char* text;
    } cases[] = {
        {"16110", 98, ""},
        {"161101", 98, ""},
        {"1611011", 98, ""},
        {"", -1, ""},
        {"   ", -1, ""},
        {"NOPE", 1052, "Nerasta sąskaita \"NOPE"},
        {"9001", 1052, "SAF-T sąskaitų plane nėra tokios sąskaitos \"9001\""},
        {"9002", 1052, "Nerasta suminė sąskaita \"ORPHAN\""},
        {"L1", 1052, "SAF-T sąskaitų plane nėra tokios sąskaitos \"L1\""},
    };
    // Texts are compared with contains(), so a row may stop early: the NOPE row leaves out the
    // closing quote and whatever follows the code in the message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto [result, message] = classOf(SaftChart::Saft, c.code);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.text))) << message.toStdString();
    }
}

TEST_F(SaftAccountsFile, ClassUnderTheOtherChartIsTheMappedDetailEntry)
{
    // Here the account's own code and its parents play no part. 2710 gets class 98 through its
    // mapping to 16110, the code that is listed directly in the previous test.
    account("2710", '1', "", "16110");
    account("2711", '2', "16110", "");      // the parent's mapping does not count
    account("2712", '1', "", "111");        // a heading, not a detail entry
    account("2713", '1', "", "99999");
    account("16110", '1', "", "");
    struct Case {
        const char* code;
        int result;
        const char* text;
    } cases[] = {
        {"2710", 98, ""},
        {"2711", 1087, "Sąskaitai \"2711\" nenurodytas SAF-T klasifikatoriaus atitikmuo"},
        {"16110", 1087, "Sąskaitai \"16110\" nenurodytas"},  // its own code is not its mapping
        {"2712", 1052, "Sąskaitos \"2712\" SAF-T sąskaitos \"111\" nėra SAF-T klasifikatoriuje"},
        {"2713", 1052, "Sąskaitos \"2713\" SAF-T sąskaitos \"99999\" nėra SAF-T klasifikatoriuje"},
        {"NOPE", 1052, "Nerasta sąskaita \"NOPE"},
    };
    // Two refusals must stay distinct: 1087 when the account has no mapping, 1052 when the mapping
    // leads to no detail entry or the account itself is not found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto [result, message] = classOf(SaftChart::Other, c.code);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.text))) << message.toStdString();
    }
}

// Membership goes by how the code begins, so longer codes follow their first three digits: 12501
// counts as 125, 27201 as 272. A shorter code such as 11 or 27 does not qualify, and 1271 shows
// that a match further inside the code does not count.
TEST(SaftAccountsTest, FixedAssetAndCashClasses)
{
    for (const char* code : {"111", "1110", "115", "121", "125", "12501", "127", "128"})
        EXPECT_TRUE(IsFixedAssetAccount(QLatin1String(code))) << code;
    for (const char* code : {"116", "126", "129", "11", "", "211", "2711"})
        EXPECT_FALSE(IsFixedAssetAccount(QLatin1String(code))) << code;
    for (const char* code : {"271", "2710", "272", "27201"})
        EXPECT_TRUE(IsCashOrBankAccount(QLatin1String(code))) << code;
    for (const char* code : {"27", "273", "2", "", "1271"})
        EXPECT_FALSE(IsCashOrBankAccount(QLatin1String(code))) << code;
}

// The fixture's periods are the months from January 2024; the selection starts in period 3.
TEST_F(SaftAccountsFile, BalanceItemOpensWithTheEarlierPeriodsOnTheNormalSide)
{
    // One record serves all the cases; the loop changes only its group and the end date passed in.
    account_record_type a{};
    a.Code.setRaw("2410");
    a.Name.setText(QStringLiteral("Pirkėjai"));
    a.Level = '2';
    a.Parent.setRaw("241");
    a.AccType = 'D';
    // The opening at 1 March is this balance plus January and February: 1000000 + 100000 + 200000
    // = 1300000. It depends on the start date alone, so it is the same in all five cases.
    a.BegBal = 1000000;
    a.PeriodAmounts[0] = 100000;
    a.PeriodAmounts[1] = 200000;
    a.PeriodAmounts[2] = 300000;
    a.PeriodAmounts[3] = 400000;
    a.PeriodAmounts[4] = 500000;   // after the selection
    // Index 12 follows December directly, so periods run on across the year end. The case ending
    // in January 2025 adds indexes 2 to 4 and this one: 300000 + 400000 + 500000 + 70000 =
    // 1270000.
    a.PeriodAmounts[12] = 70000;   // January of the second year
    // The group letter picks the side: T and d give debit, K and l give credit. X gives neither,
    // yet its signed amounts are still filled in.
    struct Case {
        char group;
        int32_t to;
        int64_t period;
        bool debit;
        bool credit;
    } cases[] = {
        {'T', 20240430, 700000, true, false},
        {'d', 20240331, 300000, true, false},
        {'K', 20240430, 700000, false, true},
        {'l', 20250131, 1270000, false, true},
        {'X', 20240430, 700000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.group) + " " + std::to_string(c.to));
        a.Group = c.group;
        const account_balance_class_type item = FillAccountBalanceItem(a, 20240301, c.to);
        EXPECT_EQ(item.Code.raw(), QByteArray("2410"));
        EXPECT_EQ(item.Name.text(), QStringLiteral("Pirkėjai"));
        EXPECT_EQ(item.Parent.raw(), QByteArray("241"));
        EXPECT_EQ(item.Level, '2');
        EXPECT_EQ(item.Group, c.group);
        EXPECT_TRUE(item.SaftCode.isEmpty());
        EXPECT_EQ(item.OpeningAmount, 1300000);
        EXPECT_EQ(item.PeriodAmount, c.period);
        // The signed amount goes whole to one side, the other side staying zero. With the unknown
        // group both sides are zero although OpeningAmount is 1300000.
        EXPECT_EQ(item.OpeningBal, (vx::DrCr{c.debit ? 1300000 : 0, c.credit ? 1300000 : 0}));
        EXPECT_EQ(item.PeriodBal, (vx::DrCr{c.debit ? c.period : 0, c.credit ? c.period : 0}));
        // Filling the item leaves the closing balance at its default, so a caller must not read it
        // as a computed figure.
        EXPECT_EQ(item.ClosingBal, vx::DrCr{});
    }
}

TEST_F(SaftAccountsFile, WorkListsKeepOneItemPerKeyInTheirOrder)
{
    TABalCollection accounts;
    for (const char* code : {"20", "1000", "110", "1000"}) {
        auto item = std::make_unique<account_balance_class_type>();
        item->Code.setRaw(code);
        // Insert hands back an item it did not take, so a non-null result means the key was
        // already present.
        const bool refused = accounts.Insert(std::move(item)) != nullptr;
        // Only the fourth round may be refused. The first 1000 leaves a count of 2 and 110 makes
        // it 3 under another code; the repeated 1000 alone meets both conditions.
        EXPECT_EQ(refused, accounts.Count() == 3 && std::string(code) == "1000") << code;
    }
    ASSERT_EQ(accounts.Count(), 3);
    // Codes sort as text, not as numbers, hence 1000 before 110 before 20.
    EXPECT_EQ(accounts.At(0)->Code.raw(), QByteArray("1000"));
    EXPECT_EQ(accounts.At(1)->Code.raw(), QByteArray("110"));
    EXPECT_EQ(accounts.At(2)->Code.raw(), QByteArray("20"));
    // Search needs only the key field of the probe item; the position comes back through the
    // second argument.
    account_balance_class_type key;
    key.Code.setRaw("110");
    int32_t at = -1;
    EXPECT_TRUE(accounts.Search(&key, at));
    EXPECT_EQ(at, 1);

    // One party may stand on both sides; the side letter orders them by byte value.
    TACustCollection parties;
    // The key is the code and then the side. UAB1 is kept once as T (84) and once as l (108), and
    // its second T is dropped, which leaves three of four.
    for (auto [code, side] : {std::pair{"UAB2", 'l'}, {"UAB1", 'l'}, {"UAB1", 'T'}, {"UAB1", 'T'}}) {
        auto item = std::make_unique<customer_class_type>();
        item->Code.setRaw(code);
        item->Side = side;
        static_cast<void>(parties.Insert(std::move(item)));
    }
    ASSERT_EQ(parties.Count(), 3);
    EXPECT_EQ(parties.At(0)->Side, 'T');
    EXPECT_EQ(parties.At(1)->Side, 'l');
    EXPECT_EQ(parties.At(2)->Code.raw(), QByteArray("UAB2"));

    TAProdCollection products;
    // The key has three parts in the order account, product, store. The inserts come unsorted,
    // with 2040/A/S1 given twice, so four of five remain.
    for (auto [account, product, store] : {std::tuple{"2040", "B", "S1"}, {"2030", "Z", "S9"},
                                           {"2040", "A", "S2"}, {"2040", "A", "S1"}, {"2040", "A", "S1"}}) {
        auto item = std::make_unique<prod_class_type>();
        item->ControlAccount.setRaw(account);
        item->Product.setRaw(product);
        item->Store.setRaw(store);
        static_cast<void>(products.Insert(std::move(item)));
    }
    ASSERT_EQ(products.Count(), 4);
    const char* order[][3] = {{"2030", "Z", "S9"}, {"2040", "A", "S1"}, {"2040", "A", "S2"}, {"2040", "B", "S1"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(products.At(i)->ControlAccount.raw(), QByteArray(order[i][0])) << i;
        EXPECT_EQ(products.At(i)->Product.raw(), QByteArray(order[i][1])) << i;
        EXPECT_EQ(products.At(i)->Store.raw(), QByteArray(order[i][2])) << i;
    }

    // Texts by code value: capitals before small letters.
    TAUOMCollection units;
    TAPaymentCollection payments;
    TATransAccountCollection classes;
    // The same four texts go into three lists, and the second vnt must be refused by each. The
    // sorted order is Kg, m, vnt.
    for (const char* text : {"vnt", "Kg", "m", "vnt"}) {
        static_cast<void>(units.Insert(std::make_unique<uom_class_type>(uom_class_type{QLatin1String(text)})));
        static_cast<void>(payments.Insert(std::make_unique<payment_class_type>(payment_class_type{QLatin1String(text), 1})));
        static_cast<void>(classes.Insert(std::make_unique<trans_account_class_type>(trans_account_class_type{QLatin1String(text)})));
    }
    ASSERT_EQ(units.Count(), 3);
    ASSERT_EQ(payments.Count(), 3);
    ASSERT_EQ(classes.Count(), 3);
    // Each list is checked at a different position, which together covers the whole order.
    EXPECT_EQ(units.At(0)->Unit, QStringLiteral("Kg"));
    EXPECT_EQ(payments.At(1)->Reference, QStringLiteral("m"));
    EXPECT_EQ(classes.At(2)->AccountClass, QStringLiteral("vnt"));
}
