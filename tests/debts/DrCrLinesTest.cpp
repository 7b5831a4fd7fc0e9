// The debt line list: its order, the re-split of every line against the running balance,
// the first-in-first-out matching and the amounts in the line's currency.
#include "data/DcmRound.h"
#include "debts/DrCrLines.h"
#include "support/CustomerFiles.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using vxtest::units;

// Dates are whole numbers written year, month, day, so comparing them as integers orders them by
// day.
constexpr int32_t kDay1 = 20240101, kDay2 = 20240102, kDay3 = 20240103;

// A line as loaded: No names it in the expectations.
struct In {
    int32_t No;
    int32_t Date;
    // Amounts count in 1/10000 of the currency unit: units(1) is 10000, and a bare 49 in a case
    // below is 0,0049, less than half a cent.
    int64_t DB;
    int64_t CR = 0;
    // Both discounts are signed and add to the net, which is DB - CR + Discount0 + Discount1. A
    // debit of 30 with a Discount0 of 30 therefore moves the balance by 60.
    int64_t Discount0 = 0;
    // This one is the revaluation: it counts in the net and the balance, but gets no amount in the
    // line's currency.
    int64_t Discount1 = 0;
};

// A line after SetRange, in list order.
struct Out {
    int32_t No;
    // DB and CR may be negative after the split. A negative DB is the part of a payment that
    // brings a debit balance down, a negative CR the part of a debt that uses up a credit balance.
    int64_t DB;
    int64_t CR;
    // 0 for a credit line or a debit that is fully covered. No case below leaves more than one
    // debit open, so the open one is expected as 1.
    uint16_t LineNo;
    // The part of an open debit that credits have covered. A settled debit is expected with 0
    // here, not with its full amount.
    int64_t tmpPaid = 0;
};

drcr_line_record_type cardLineOf(const In& aIn)
{
    // The empty braces zero the whole record, so fields not set below, the currency amounts and
    // the rate among them, start at 0.
    drcr_line_record_type l{};
    l.No = aIn.No;
    l._Type = 'C';
    l.CtrlAcct.setRaw("2410");
    l.Code.setRaw("SKOL");
    l.Date = aIn.Date;
    l.DB = aIn.DB;
    l.CR = aIn.CR;
    l.Discount[0] = aIn.Discount0;
    l.Discount[1] = aIn.Discount1;
    l.LineNo = 7;                  // a stored position, overwritten by the matching
    l.tmpPaid = units(99);         // a stale covered part
    return l;
}

// Filled the way every caller fills it: tmpNo is the number of lines already loaded.
void load(TDrCrLineCollection& aList, const std::vector<In>& aLines)
{
    // The order of aLines is the load order, which decides between lines that the date and the
    // side leave level.
    for (const In& in : aLines) {
        auto item = std::make_unique<drcr_line_class_type>(cardLineOf(in));
        // Has to be set before Insert, because the list compares tmpNo while it looks for the
        // line's place. A constant here would make two debits of one day equal, and the second
        // would be refused.
        item->Line.tmpNo = aList.Count();
        // Insert returns the line it refuses, so a null result means it was taken. A failed ASSERT
        // leaves this helper but not the test that called it.
        ASSERT_EQ(aList.Insert(std::move(item)), nullptr);
    }
}

// Sums the exact nets without rounding. Taken before and after SetRange, it shows that the split
// moves amounts between DB and CR without changing what the card owes.
int64_t balanceOf(const TDrCrLineCollection& aList)
{
    int64_t sum = 0;
    for (const drcr_line_class_type* item : aList)
        sum += vx::drcrLineNet(item->Line);
    return sum;
}

// One card with the result expected from it. A row of want belongs to a list position, not to the
// line at the same place in lines, since sorting may have moved it.
struct MatchCase {
    const char* name;
    std::vector<In> lines;  // in load order
    std::vector<Out> want;  // in list order
    // Signed: positive when the customer owes, negative when the card stands in credit.
    int64_t balance;
};

// The split follows the running balance over zero. A debt of 100 and a payment of 150 take it from
// 0 to 100 to -50, so the payment becomes DB -100 and CR 50, still -150 net. A discount stays in
// its own field: from -50, a debit of 30 with a discount of 30 ends at 10. The debit side would be
// 10 - 30 = -20, so DB is expected as 0 and CR as -30, and 0 + 30 + 30 is still 60.
const MatchCase kMatchCases[] = {
    {"an empty list", {}, {}, 0},
    {"only credit lines: none open, all on the credit side",
     {{1, kDay1, 0, units(30)}, {2, kDay2, units(5), units(25)}},
     {{1, 0, units(30), 0}, {2, 0, units(20), 0}},
     -units(50)},
    {"a debit exactly covered is settled",
     {{1, kDay1, units(100)}, {2, kDay2, 0, units(100)}},
     {{1, units(100), 0, 0}, {2, -units(100), 0, 0}},
     0},
    {"100 and 50 paid with 120: the second open with 20 covered",
     {{1, kDay1, units(100)}, {2, kDay2, units(50)}, {3, kDay3, 0, units(120)}},
     {{1, units(100), 0, 0}, {2, units(50), 0, 1, units(20)}, {3, -units(120), 0, 0}},
     units(30)},
    {"a payment of 150 on a balance of 100 is split at zero",
     {{1, kDay1, units(100)}, {2, kDay2, 0, units(150)}},
     {{1, units(100), 0, 0}, {2, -units(100), units(50), 0}},
     -units(50)},
    {"a debt on a credit balance is split at zero",
     {{1, kDay1, 0, units(60)}, {2, kDay2, units(100)}},
     {{1, 0, units(60), 0}, {2, units(40), -units(60), 1, units(60)}},
     units(40)},
    {"an advance paid before the invoice covers it",
     {{1, kDay1, 0, units(100)}, {2, kDay2, units(100)}},
     {{1, 0, units(100), 0}, {2, 0, -units(100), 0}},
     0},
    {"a credit loaded before a debit of its day comes after it",
     {{1, kDay1, 0, units(40)}, {2, kDay1, units(100)}},
     {{2, units(100), 0, 1, units(40)}, {1, -units(40), 0, 0}},
     units(60)},
    {"two debits of one day keep their load order",
     {{1, kDay1, units(10)}, {2, kDay1, units(20)}, {3, kDay1, 0, units(15)}},
     {{1, units(10), 0, 0}, {2, units(20), 0, 1, units(5)}, {3, -units(15), 0, 0}},
     units(15)},
    {"a zero-net line loaded first stays first among its day's lines",
     {{1, kDay1, units(10), units(10)}, {2, kDay1, 0, units(30)}, {3, kDay1, units(50)}},
     {{1, 0, 0, 0}, {3, units(50), 0, 1, units(30)}, {2, -units(30), 0, 0}},
     units(20)},
    {"a zero-net line loaded last stays after the debit and the credit",
     {{1, kDay1, 0, units(30)}, {2, kDay1, units(50)}, {3, kDay1, units(10), units(10)}},
     {{2, units(50), 0, 1, units(30)}, {1, -units(30), 0, 0}, {3, 0, 0, 0}},
     units(20)},
    {"an earlier date wins over the debit side",
     {{1, kDay2, units(10)}, {2, kDay1, 0, units(10)}},
     {{2, 0, units(10), 0}, {1, 0, -units(10), 0}},
     0},
    {"a discount that turns a credit balance leaves no negative debit",
     {{1, kDay1, 0, units(50)}, {2, kDay2, units(30), 0, units(30)}},
     {{1, 0, units(50), 0}, {2, 0, -units(30), 1, units(50)}},
     units(10)},
    {"a discount that turns a debit balance leaves no negative credit",
     {{1, kDay1, units(50)}, {2, kDay2, 0, units(30), -units(30)}},
     {{1, units(50), 0, 0}, {2, -units(30), 0, 0}},
     -units(10)},
    {"a revaluation counts in the net and stays where it is",
     {{1, kDay1, units(100), 0, 0, units(5)}, {2, kDay2, 0, units(100)}},
     {{1, units(100), 0, 1, units(100)}, {2, -units(100), 0, 0}},
     units(5)},
    {"a debit below half a cent is no debit line",
     {{1, kDay1, 49}},
     {{1, 0, -49, 0}},
     49},
};

// Books in euros: amounts are rounded as stored, not through a display rate.
class DrCrLines : public ::testing::Test {
protected:
    // A member, so the rate is in force before a test body starts and until the fixture is
    // destroyed. The last test puts a scope of its own inside this one.
    vx::MoneyDisplayRateScope rate_{0};
};

TEST_F(DrCrLines, MatchFirstInFirstOut)
{
    // Each case gets a fresh list, with currency mode off (the second argument), so just the
    // order, the split and the matching are at work.
    for (const MatchCase& c : kMatchCases) {
        SCOPED_TRACE(c.name);
        TDrCrLineCollection list(1, false, 1);
        load(list, c.lines);
        // Has to be taken before SetRange, which rewrites DB and CR in place.
        const int64_t before = balanceOf(list);
        list.SetRange();
        // An ASSERT, because the loop below indexes c.want by list position and would run past its
        // end if the counts differed.
        ASSERT_EQ(list.Count(), int32_t(c.want.size()));
        for (int32_t i = 0; i < list.Count(); ++i) {
            const drcr_line_record_type& got = list.At(i)->Line;
            const Out& want = c.want[std::size_t(i)];
            SCOPED_TRACE("position " + std::to_string(i));
            EXPECT_EQ(got.No, want.No);
            // The comparison macros take their arguments by reference, so the record's fields are
            // copied out first.
            EXPECT_EQ(vxtest::fieldCopy(got.DB), vxtest::fieldCopy(want.DB));
            EXPECT_EQ(vxtest::fieldCopy(got.CR), vxtest::fieldCopy(want.CR));
            EXPECT_EQ(vxtest::fieldCopy(got.LineNo), vxtest::fieldCopy(want.LineNo));
            EXPECT_EQ(vxtest::fieldCopy(got.tmpPaid), vxtest::fieldCopy(want.tmpPaid));
            // SetRange renumbers tmpNo from load position to list position. In the case with a
            // credit loaded before a debit of its day, the debit was loaded as 1 and ends as 0.
            EXPECT_EQ(vxtest::fieldCopy(got.tmpNo), i);
        }
        EXPECT_EQ(balanceOf(list), before);
        EXPECT_EQ(before, c.balance);
    }
}

// The revaluation re-splits on exact nets: 100,0040 then a payment of 100,0060 splits at the
// exact balance, where the matching splits at the balance rounded to 100,00.
TEST_F(DrCrLines, TheRevaluationResplitsOnExactNets)
{
    // In 1/10000 the lines are 1000040 and -1000060. The first rounds to 100,00 in cents, so the
    // two ways of splitting meet zero at different points of the second line.
    const std::vector<In> lines = {{1, kDay1, 1000040}, {2, kDay2, 0, 1000060}};
    TDrCrLineCollection rounded(1, false, 1), exact(1, false, 1);
    load(rounded, lines);
    load(exact, lines);
    rounded.SetRange();
    exact.ResplitExact();
    // The rounded balance of 1000000 is paid off first and the remaining 60 goes to the credit
    // side: -1000000 - 60 is the line's net of -1000060.
    EXPECT_EQ(vxtest::fieldCopy(rounded.At(1)->Line.DB), -1000000);
    EXPECT_EQ(vxtest::fieldCopy(rounded.At(1)->Line.CR), 60);
    EXPECT_EQ(vxtest::fieldCopy(exact.At(0)->Line.DB), 1000040);
    // Here the payment takes off the whole 1000040, which leaves 20 for the credit side.
    EXPECT_EQ(vxtest::fieldCopy(exact.At(1)->Line.DB), -1000040);
    EXPECT_EQ(vxtest::fieldCopy(exact.At(1)->Line.CR), 20);
    EXPECT_EQ(balanceOf(exact), -20);

    // Outside currency mode the revaluation still gives every line its currency amounts.
    exact.At(1)->Line.Cash.Currency.Rate2015 = 0;
    // A missing rate becomes 1, so the currency amounts below equal the line's own DB and CR,
    // negative part included.
    exact.FillCurrencyAmounts();
    EXPECT_EQ(vxtest::fieldCopy(exact.At(1)->Line.Cash.Currency.Rate2015), 1.0f);
    EXPECT_EQ(vxtest::fieldCopy(exact.At(1)->Line.Cash.DB), -1000040);
    EXPECT_EQ(vxtest::fieldCopy(exact.At(1)->Line.Cash.CR), 20);
}

TEST_F(DrCrLines, MatchingTwiceChangesNothing)
{
    TDrCrLineCollection list(1, false, 1);
    // The balance runs 100, -50, 32, 22 and crosses zero in both directions, so the second run
    // starts from lines that are already split.
    load(list, {{1, kDay1, units(100)}, {2, kDay2, 0, units(150)}, {3, kDay3, units(80), 0, units(2)},
                {4, kDay3, 0, units(10)}});
    list.SetRange();
    // Copies of the records, not pointers: the second SetRange writes into the same line objects.
    std::vector<drcr_line_record_type> first;
    for (const drcr_line_class_type* item : list)
        first.push_back(item->Line);
    list.SetRange();
    for (int32_t i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(i);
        // Compares the whole record byte by byte, so a change in a field that no other test looks
        // at would show as well.
        EXPECT_EQ(std::memcmp(&list.At(i)->Line, &first[std::size_t(i)], sizeof first[0]), 0);
    }
}

TEST_F(DrCrLines, AnEqualLineIsHandedBackUnlessDuplicatesAreOn)
{
    TDrCrLineCollection list(1, false, 1);
    auto a = std::make_unique<drcr_line_class_type>(cardLineOf({1, kDay1, units(10)}));
    auto b = std::make_unique<drcr_line_class_type>(cardLineOf({2, kDay1, units(20)}));
    // Same day, same side and same load position make the two lines equal for the list, although
    // No and the amount differ.
    a->Line.tmpNo = b->Line.tmpNo = 3;
    EXPECT_FALSE(list.Duplicates);
    EXPECT_EQ(list.Insert(std::move(a)), nullptr);
    // The address is noted before the move, to show that the very object passed in comes back and
    // not a copy of it.
    const drcr_line_class_type* handedBack = b.get();
    auto declined = list.Insert(std::move(b));
    ASSERT_EQ(declined.get(), handedBack);
    EXPECT_EQ(list.Count(), 1);

    // The switch acts on later inserts: the line refused a moment ago is now taken.
    list.Duplicates = true;
    EXPECT_EQ(list.Insert(std::move(declined)), nullptr);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0)->Line.No, 2);  // before the equal line already held
}

// A whole load at once, of items or of copies of lines, must give the list, the refusals and
// their order that inserting the lines one by one gives: lines already listed, runs of equal
// keys within the load, both sides of one day, with and without Duplicates.
TEST_F(DrCrLines, InsertAllPlacesAndRefusesAsInsertingOneByOne)
{
    // A fixed seed, so a failing round number points to the same lines on the next run.
    std::mt19937 random(113);
    for (int round = 0; round < 200; ++round) {
        for (const bool duplicates : {false, true}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " duplicates " << duplicates);
            TDrCrLineCollection single(1, false, 1), bulk(1, false, 1), copies(1, false, 1);
            // The three lists must share the setting, because the one filled line by line serves
            // as the expected result for the other two.
            single.Duplicates = bulk.Duplicates = copies.Duplicates = duplicates;
            int32_t no = 0;
            // Few dates and load positions, so that equal keys are common.
            auto next = [&]() {
                // Gives -2 to 2 units. The cast comes before the subtraction, so that it is done
                // on signed numbers. A 0 makes a line without a side, which is placed by load
                // position against debits and credits alike.
                const int64_t amount = units(int64_t(random() % 5) - 2);
                auto item = std::make_unique<drcr_line_class_type>(
                    cardLineOf({++no, kDay1 + int32_t(random() % 3), amount > 0 ? amount : 0,
                                amount < 0 ? -amount : 0}));
                // Chosen at random instead of counted. Three dates, four positions and two sides
                // make 24 different keys for up to 34 lines, so refusals are frequent.
                item->Line.tmpNo = int32_t(random() % 4);
                return item;
            };
            std::vector<int32_t> refusedSingle, refusedBulk, refusedCopies;
            for (int i = 0, n = int(random() % 6); i < n; ++i) {
                auto a = next();
                // The copies must be made before a is moved into the first list, as a is null
                // afterwards.
                auto b = std::make_unique<drcr_line_class_type>(a->Line);
                auto c = std::make_unique<drcr_line_class_type>(a->Line);
                if (auto back = single.Insert(std::move(a)))
                    refusedSingle.push_back(back->Line.No);
                if (auto back = bulk.Insert(std::move(b)))
                    refusedBulk.push_back(back->Line.No);
                if (auto back = copies.Insert(std::move(c)))
                    refusedCopies.push_back(back->Line.No);
            }
            // The first few lines went in singly, so the bulk load below meets lines already
            // listed as well as equal keys of its own.
            std::vector<std::unique_ptr<drcr_line_class_type>> load;
            std::vector<drcr_line_record_type> loadLines;
            for (int i = 0, n = int(random() % 30); i < n; ++i) {
                auto a = next();
                load.push_back(std::make_unique<drcr_line_class_type>(a->Line));
                loadLines.push_back(a->Line);
                if (auto back = single.Insert(std::move(a)))
                    refusedSingle.push_back(back->Line.No);
            }
            // The refused lines come back in a sequence that is compared as it stands, so their
            // order counts and not just which ones they are.
            for (const auto& back : bulk.InsertAll(std::move(load)))
                refusedBulk.push_back(back->Line.No);
            for (const drcr_line_record_type& back : copies.InsertAllLines(loadLines))
                refusedCopies.push_back(back.No);
            std::vector<int32_t> listedSingle, listedBulk, listedCopies;
            for (const drcr_line_class_type* item : single)
                listedSingle.push_back(item->Line.No);
            for (const drcr_line_class_type* item : bulk)
                listedBulk.push_back(item->Line.No);
            for (const drcr_line_class_type* item : copies)
                listedCopies.push_back(item->Line.No);
            EXPECT_EQ(listedBulk, listedSingle);
            EXPECT_EQ(refusedBulk, refusedSingle);
            EXPECT_EQ(listedCopies, listedSingle);
            EXPECT_EQ(refusedCopies, refusedSingle);
        }
    }
}

TEST_F(DrCrLines, CompareOrdersByDateThenSideThenLoadPosition)
{
    // Where the date or the side should decide, the load positions point the other way (9 against
    // 0), so a comparison that looked at tmpNo too early would fail. A net of 1/10000 still has a
    // side here, though the matching calls a debit below half a cent no debit line.
    const struct {
        const char* name;
        In a;
        In b;
        int32_t tmpNoA, tmpNoB;
        int32_t want;
    } cases[] = {
        {"earlier date first", {1, kDay1, 0, units(5)}, {2, kDay2, units(5)}, 9, 0, -1},
        {"later date last", {1, kDay3, units(5)}, {2, kDay2, 0, units(5)}, 0, 9, 1},
        {"debit before credit", {1, kDay1, units(5)}, {2, kDay1, 0, units(5)}, 9, 0, -1},
        {"credit after debit", {1, kDay1, 0, units(5)}, {2, kDay1, units(5)}, 0, 9, 1},
        {"the side of a sub-cent net counts", {1, kDay1, 1}, {2, kDay1, 0, 1}, 9, 0, -1},
        {"the discounts decide the side", {1, kDay1, 0, units(5), units(6)}, {2, kDay1, 0, units(1)}, 9, 0, -1},
        {"two debits by load position", {1, kDay1, units(5)}, {2, kDay1, units(9)}, 1, 2, -1},
        {"two credits by load position", {1, kDay1, 0, units(5)}, {2, kDay1, 0, units(9)}, 4, 2, 1},
        {"a zero net by load position", {1, kDay1, 0}, {2, kDay1, 0, units(9)}, 4, 2, 1},
        {"the same load position is equal", {1, kDay1, units(5)}, {2, kDay1, units(9)}, 3, 3, 0},
    };
    TDrCrLineCollection list(1, false, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drcr_line_class_type a(cardLineOf(c.a)), b(cardLineOf(c.b));
        a.Line.tmpNo = c.tmpNoA;
        b.Line.tmpNo = c.tmpNoB;
        EXPECT_EQ(list.Compare(&a, &b), c.want);
        // Swapping the lines must flip the sign, and 0 must stay 0; sorted insertion relies on
        // both.
        EXPECT_EQ(list.Compare(&b, &a), -c.want);
    }
}

struct CashCase {
    const char* name;
    int32_t date;
    float rate;
    In line;
    // Differs from rate just where the line has none: 0 is replaced by 1.
    float wantRate;
    int64_t wantDB, wantCR, wantDiscount;
};

// The line's date picks the direction. Up to 2014 the amount is divided by the rate, from 2015 it
// is multiplied. 10000 / 1.5 is 6666.67 and gives 6667; 10005 / 2 is 5002.5 and gives the even
// 5002. Rounding also absorbs the inexact float: 1.2f is slightly above 1.2, yet 100 units still
// give exactly 120.
const CashCase kCashCases[] = {
    {"litas for one unit up to 2014", 20141231, 3.4528f, {1, 20141231, units(345) + 2800}, 3.4528f, units(100), 0, 0},
    {"units for one euro from 2015", 20150101, 1.2f, {1, 20150101, units(100)}, 1.2f, units(120), 0, 0},
    {"no rate is a rate of 1", 20240301, 0, {1, 20240301, units(70), 0, units(3), units(2)}, 1, units(70), 0, units(3)},
    {"to 1/10000, not to cents", 20141231, 1.5f, {1, 20141231, units(1)}, 1.5f, 6667, 0, 0},
    {"a half of 1/10000 goes to even", 20141231, 2, {1, 20141231, units(1) + 5}, 2, 5002, 0, 0},
    {"the revaluation has no currency part", 20150101, 2, {1, 20150101, units(10), 0, units(1), units(7)}, 2,
     units(20), 0, units(2)},
    {"a credit is converted", 20240301, 4, {1, 20240301, 0, units(8)}, 4, 0, units(32), 0},
};

TEST_F(DrCrLines, CurrencyModeFillsTheCashAmounts)
{
    for (const CashCase& c : kCashCases) {
        SCOPED_TRACE(c.name);
        TDrCrLineCollection list(1, true, 1);
        load(list, {c.line});
        // Set after loading and before SetRange, which reads the rate. A single line starts from a
        // zero balance and is not split, so the expected amounts follow directly from the case's
        // own DB and CR.
        list.At(0)->Line.Cash.Currency.Rate2015 = c.rate;
        list.SetRange();
        const drcr_line_record_type& l = list.At(0)->Line;
        EXPECT_EQ(vxtest::fieldCopy(l.Cash.Currency.Rate2015), c.wantRate);
        EXPECT_EQ(vxtest::fieldCopy(l.Cash.DB), c.wantDB);
        EXPECT_EQ(vxtest::fieldCopy(l.Cash.CR), c.wantCR);
        EXPECT_EQ(vxtest::fieldCopy(l.Cash.Discount), c.wantDiscount);
    }
}

TEST_F(DrCrLines, WithoutCurrencyModeTheCashAmountsStayAsStored)
{
    TDrCrLineCollection list(1, false, 1);
    load(list, {{1, 20240301, units(100)}});
    // The reference is read again after SetRange, so the test also needs the list to keep the same
    // line object.
    drcr_line_record_type& l = list.At(0)->Line;
    l.Cash.Currency.Rate2015 = 0;
    // An amount that does not follow from the debit of 100, so any recalculation would be noticed.
    l.Cash.DB = units(42);
    list.SetRange();
    EXPECT_EQ(vxtest::fieldCopy(l.Cash.Currency.Rate2015), 0.0f);
    EXPECT_EQ(vxtest::fieldCopy(l.Cash.DB), units(42));
    EXPECT_EQ(vxtest::fieldCopy(l.Cash.CR), 0);
}

TEST_F(DrCrLines, CentsAreRoundedInTheShownCurrencyWhileADisplayRateIsSet)
{
    // 0,01 euro is 0,034528 litas: a debit of 0,0300 litas rounds to 0,01 euro, one of
    // 0,0100 litas to nothing.
    vx::MoneyDisplayRateScope euro(LtlPerEuro);
    TDrCrLineCollection list(1, false, 1);
    load(list, {{1, kDay1, 300}, {2, kDay2, 100}});
    list.SetRange();
    EXPECT_EQ(vxtest::fieldCopy(list.At(0)->Line.LineNo), 1);
    // Too small to be a debit line in the shown currency, so it is not open although nothing has
    // paid it.
    EXPECT_EQ(vxtest::fieldCopy(list.At(1)->Line.LineNo), 0);
}

}  // namespace
