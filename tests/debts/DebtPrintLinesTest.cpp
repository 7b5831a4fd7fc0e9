// The lines of a debt print-out: all of a customer's cards in one list, their kinds and
// sums, the "Terminas" passes (payments against the oldest line, lines not yet due) and the
// unpaid-only pass on both sides, and the sums that no option changes.
#include "debts/DebtPrintLines.h"

#include "data/DcmRound.h"
#include "data/MyErrors.h"
#include "debts/DrCrLines.h"
#include "support/CustomerFiles.h"
#include "support/QtPrint.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cstring>
#include <memory>
#include <random>

namespace {

using vxtest::units;

// "date kind DB/CR" per line, amounts in whole units.
QString describe(const TDrCrLineCollection& aList)
{
    // Amounts are stored in ten-thousandths, so 950000 prints as 95. Discounts and line numbers
    // are not shown, and an empty list gives an empty string.
    QStringList rows;
    for (const drcr_line_class_type* item : aList) {
        const drcr_line_record_type& l = item->Line;
        rows << QStringLiteral("%1 %2 %3/%4")
                    .arg(l.Date)
                    .arg(QChar::fromLatin1(l._Type))
                    .arg(double(l.DB) / 10000)
                    .arg(double(l.CR) / 10000);
    }
    return rows.join(QStringLiteral("; "));
}

class DebtPrintLines : public vxtest::RunCompanyTest {
protected:
    // The ledger brings the chart of accounts. Without it the lines on 2410, 4430 and 4480 would
    // raise error 1052 as 9999 does below.
    void SetUp() override { addStandardLedger(); }

    vx::DebtPrintFiles files()
    {
        return {file(dbDCHD), file(dbDCLN), file(dbACCT), file(dbINVC), file(dbPCHD)};
    }
    vx::DebtPrintSums prepare(const char* aCode, const vx::DebtPrintOptions& aOptions, char aG = 'T')
    {
        code_type code{};
        code.setRaw(aCode);
        // A new list for each call lets a test prepare the same customer twice. The sums are
        // returned, while the lines stay in this member until the next call.
        list = std::make_unique<TDrCrLineCollection>(1, false, 1);
        list->Duplicates = true;
        return vx::PreparePrintLines(files(), code, aG, aOptions, *list);
    }

    vxtest::CustomerFiles debts{*this};
    vx::MoneyDisplayRateScope books{0};
    std::unique_ptr<TDrCrLineCollection> list;
};

TEST_F(DebtPrintLines, AllCardsOfTheCustomerInOneListWithTheirKindsAndSums)
{
    debts.addCard('C', "2410", "ALFA");
    // The discount is folded into the amount: 100 less 5 shows as 95/0.
    debts.addLine('C', "2410", "ALFA", 1, 20240105, units(100), 0, {.Discount = -units(5)});
    debts.addLine('C', "2410", "ALFA", 2, 20240301, 0, units(30));
    debts.addLine('C', "2410", "ALFA", 3, 20240401, units(999), 0);  // after T
    debts.addCard('C', "4430", "ALFA");                               // what the company owes
    debts.addLine('C', "4430", "ALFA", 1, 20240201, units(50), 0);
    // Both sides are netted and turned round: 10 owed less 25 paid leaves 15 in the customer's
    // favour for this card, shown as kind D with 15 on the debit side.
    debts.addLine('C', "4430", "ALFA", 2, 20240215, units(10), units(25));
    debts.addCard('D', "4480", "ALFA");
    debts.addLine('D', "4480", "ALFA", 1, 20240110, units(40), 0);
    debts.addCard('C', "2410", "BETA");  // another customer
    debts.addLine('C', "2410", "BETA", 1, 20240105, units(7), 0);

    // The period begins on 1 February, so the lines of January go into the opening sums and the
    // line dated on the first day itself into the period's.
    const vx::DebtPrintSums s = prepare("ALFA", {20240201, 20240331});
    EXPECT_EQ(describe(*list),
              "20240105 L 95/0; 20240110 D 0/40; 20240201 D 0/50; 20240215 D 15/0; 20240301 L 0/30");
    // EndBal and vsEndBal hold only the movements of the period: 30 for the L lines, 15 and 50 for
    // the D lines. The opening 95 and 40 are not in them, which is why the total below adds all
    // five, giving -10.
    EXPECT_EQ(s.BegBal.Debit, units(95));
    EXPECT_EQ(s.vsBegBal.Credit, units(40));
    EXPECT_EQ(s.EndBal.Credit, units(30));
    EXPECT_EQ(s.vsEndBal.Debit, units(15));
    EXPECT_EQ(s.vsEndBal.Credit, units(50));
    EXPECT_EQ(s.Sume, units(95 - 40 - 30 + 15 - 50));
    EXPECT_EQ(s.tSume, s.Sume);
}

TEST_F(DebtPrintLines, ALineOnAnAccountMissingFromTheChartRaises1052)
{
    debts.addCard('C', "9999", "ALFA");
    debts.addLine('C', "9999", "ALFA", 1, 20240105, units(1), 0);
    try {
        prepare("ALFA", {20240101, 20240331});
        // Reached only if no error was raised; the test must not pass in silence then.
        FAIL() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1052);
        EXPECT_EQ(e.message(), "sąskaitos 9999 nėra duomenų bazėje.");
    }
}

TEST_F(DebtPrintLines, TermLeavesOutWhatIsNotYetDueAndTakesItOutOfTheOverduePart)
{
    debts.addInvoice("SF-1", "ALFA", 20240110, 30);  // due 9 February
    debts.addInvoice("SF-0", "ALFA", 20231201, 10);
    debts.addCard('C', "2410", "ALFA");
    debts.addLine('C', "2410", "ALFA", 1, 20231201, units(100), 0, {.DocKind = dbINVC, .Doc = "SF-0"});
    debts.addLine('C', "2410", "ALFA", 2, 20240110, units(200), 0, {.DocKind = dbINVC, .Doc = "SF-1"});

    // On 1 February SF-0 has been due since 11 December, but SF-1 is due only on the 9th, so its
    // line is left out. Sume still counts both, 300, tSume only the overdue 100, and termDate
    // gives the due date of the line left out.
    vx::DebtPrintSums s = prepare("ALFA", {20231101, 20240201, true});
    EXPECT_EQ(describe(*list), "20231201 L 100/0");
    EXPECT_EQ(s.Sume, units(300));
    EXPECT_EQ(s.tSume, units(100));
    EXPECT_EQ(s.termDate, 20240209);

    s = prepare("ALFA", {20231101, 20240209, true});  // due on T: kept
    EXPECT_EQ(describe(*list), "20231201 L 100/0; 20240110 L 200/0");
    EXPECT_EQ(s.tSume, units(300));
}

TEST_F(DebtPrintLines, TermSetsPaymentsAgainstTheOldestLine)
{
    // In the third case 120 first uses up the 100 of day 1, and the remaining 20 is put on the
    // line of day 2, which becomes 50/20.
    const struct {
        const char* name;
        std::vector<std::pair<int64_t, int64_t>> lines;  // DB, CR on consecutive days
        const char* want;
    } cases[] = {
        {"a payment equal to the oldest line removes both", {{100, 0}, {0, 100}, {50, 0}}, "20240103 L 50/0"},
        {"a larger payment keeps its rest", {{100, 0}, {0, 150}}, "20240102 L 0/50"},
        {"its rest goes on to the next line", {{100, 0}, {50, 0}, {0, 120}}, "20240102 L 50/20"},
        {"a smaller payment stays on the oldest line", {{100, 0}, {0, 40}}, "20240101 L 100/40"},
    };
    int customer = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a customer of its own, so cards of earlier cases do not mix in. The array
        // must outlive the pointer taken from it on the next line.
        const QByteArray name = "P" + QByteArray::number(++customer);
        const char* code = name.constData();
        debts.addCard('C', "2410", code);
        uint16_t n = 1;
        for (const auto& [db, cr] : c.lines) {
            // The number added to 20240100 is the day of January, so the lines are dated in the
            // order they are listed.
            debts.addLine('C', "2410", code, n, 20240100 + n, units(db), units(cr));
            ++n;
        }
        const vx::DebtPrintSums s = prepare(code, {20240101, 20240331, true});
        EXPECT_EQ(describe(*list), c.want);
        // Setting payments against debts moves amounts between lines but does not change what is
        // owed, and no line here has a due date still to come.
        EXPECT_EQ(s.tSume, s.Sume);
    }
}

TEST_F(DebtPrintLines, UnpaidOnlyKeepsWhatIsStillOpenOnEitherSide)
{
    // On side T a credit pays earlier debits; on side l a debit pays earlier credits. A payment of
    // 150 after debts of 100 and 30 uses up both and stays as 0/20. In the last case the debit has
    // nothing before it to pay, and the later credit is a new debt, so both remain.
    const struct {
        const char* name;
        char g;
        std::vector<std::pair<int64_t, int64_t>> lines;  // DB, CR on consecutive days
        const char* want;
    } cases[] = {
        {"debt 100 paid 100", 'T', {{100, 0}, {0, 100}}, ""},
        {"debt 100 paid 40", 'T', {{100, 0}, {0, 40}}, "20240101 L 100/40"},
        {"150 after 100 and 30", 'T', {{100, 0}, {30, 0}, {0, 150}}, "20240103 L 0/20"},
        {"a paid debt before an open one", 'T', {{100, 0}, {0, 100}, {60, 0}}, "20240103 L 60/0"},
        {"creditor side: owed 100 paid 100", 'l', {{0, 100}, {100, 0}}, ""},
        {"creditor side: owed 100 paid 40", 'l', {{0, 100}, {40, 0}}, "20240101 L 40/100"},
        {"creditor side: a debit first is no payment", 'l', {{50, 0}, {0, 80}}, "20240101 L 50/0; 20240102 L 0/80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDrCrLineCollection lines(1, false, 1);
        lines.Duplicates = true;
        int32_t n = 1;
        for (const auto& [db, cr] : c.lines) {
            drcr_line_record_type l{};
            l._Type = 'L';
            l.Date = 20240100 + n;
            l.DB = units(db);
            l.CR = units(cr);
            l.tmpNo = n++;
            static_cast<void>(lines.Insert(std::make_unique<drcr_line_class_type>(l)));
        }
        // The pass is called directly on a list built by hand, so neither files nor sums take
        // part.
        vx::unpaidOnlyPass(lines, c.g);
        EXPECT_EQ(describe(lines), c.want);
    }
}

// The pass as it ran before it kept the passed lines apart: it restarted from the front
// after every exact settlement. Kept to show that the single walk leaves the same lines.
void unpaidOnlyRestarting(TDrCrLineCollection& aList, char aG)
{
    const bool debtor = aG == 'T';
    // What the line adds to the debt with its discounts counted in. A payment comes out negative
    // on side T and positive on side l.
    const auto owed = [](const drcr_line_record_type& l) { return l.DB + l.Discount[0] + l.Discount[1] - l.CR; };
    int32_t i = 0;
    while (i < aList.Count()) {
        drcr_line_record_type& p = aList.At(i)->Line;
        const int64_t a = owed(p);
        // The first line is skipped even if it is a payment, because there is nothing before it to
        // settle.
        if (i == 0 || !(debtor ? a < 0 : a > 0)) {
            ++i;
            continue;
        }
        // What is left of the payment, kept positive on both sides so that it can be compared with
        // the front line.
        int64_t r = a < 0 ? -a : a;
        while (i > 0) {
            drcr_line_record_type& q = aList.At(0)->Line;
            // Negative when the front line is itself a payment left over from before. It then
            // falls through to the last branch, where subtracting it makes the rest larger: 30
            // after a leftover of 50 becomes 80.
            const int64_t b = debtor ? owed(q) : -owed(q);
            if (b == r) {
                // The later line goes first; freeing the front one would shift it to another
                // index.
                aList.AtFree(i);
                aList.AtFree(0);
                i = 0;
                break;
            }
            // A smaller payment is merged into the debt: 100/0 and 0/40 become 100/40. The index
            // stays, because the next line has moved into the freed place.
            if (b > r) {
                q.DB += p.DB;
                q.CR += p.CR;
                q.Discount[0] += p.Discount[0];
                q.Discount[1] += p.Discount[1];
                aList.AtFree(i);
                break;
            }
            // Reduces the front line to one side before it is taken off the payment. A front of
            // 100/40 becomes 60/0, and a payment of 150 then keeps 90.
            if (q.CR < q.DB) {
                q.DB -= q.CR;
                q.CR = 0;
            } else {
                q.CR -= q.DB;
                q.DB = 0;
            }
            p.CR -= q.DB;
            p.DB -= q.CR;
            // The discounts move along with the amounts, so that the net of the payment line stays
            // equal to what is left in r.
            p.Discount[0] += q.Discount[0];
            p.Discount[1] += q.Discount[1];
            // The reference to the payment stays valid, since the list holds its items by pointer,
            // but the payment is now one place nearer the front, so the index follows. At 0 it has
            // outrun every line before it and becomes the front itself.
            aList.AtFree(0);
            r -= b;
            --i;
        }
    }
}

// Small whole amounts make exact settlements, rests carried to the front and payments
// that outrun every debt common; discounts take part on both sides.
TEST_F(DebtPrintLines, UnpaidOnlyLeavesWhatTheRestartingPassLeft)
{
    // A fixed seed gives the same 300 rounds on every run, so a failing round can be repeated.
    std::mt19937 random(113);
    for (int round = 0; round < 300; ++round) {
        const char g = round % 2 ? 'T' : 'l';
        SCOPED_TRACE(testing::Message() << "round " << round << " side " << g);
        TDrCrLineCollection walked(1, false, 1), restarted(1, false, 1);
        walked.Duplicates = restarted.Duplicates = true;
        // From 0 to 13 lines, so the empty list is covered too.
        for (int32_t n = 1, count = int32_t(random() % 14); n <= count; ++n) {
            drcr_line_record_type l{};
            l._Type = 'L';
            l.Date = 20240100 + n;
            (random() % 2 ? l.DB : l.CR) = units(int64_t(random() % 4 + 1) * 10);
            if (random() % 6 == 0)
                l.Discount[0] = units(5);
            l.tmpNo = n;
            // Separate copies, because both passes change the lines in place.
            static_cast<void>(walked.Insert(std::make_unique<drcr_line_class_type>(l)));
            static_cast<void>(restarted.Insert(std::make_unique<drcr_line_class_type>(l)));
        }
        vx::unpaidOnlyPass(walked, g);
        unpaidOnlyRestarting(restarted, g);
        // Must hold before the loop below: equal texts mean equal line counts, so the index is
        // valid in both lists. The byte comparison then covers the discounts and numbers that the
        // text leaves out.
        ASSERT_EQ(describe(walked), describe(restarted));
        for (int32_t i = 0; i < walked.Count(); ++i)
            ASSERT_EQ(std::memcmp(&walked.At(i)->Line, &restarted.At(i)->Line, sizeof(drcr_line_record_type)), 0);
    }
}

// The payments against the oldest line as the pass ran before it kept the passed lines
// apart: each used-up line freed from the front of the list, shifting the rest.
void payOldestFirstShifting(TDrCrLineCollection& aList)
{
    // Lets one walk serve both kinds: with true it works on DB, with false on CR.
    const auto side = [](const drcr_line_record_type& l, bool aDebit) -> int64_t { return aDebit ? l.DB : l.CR; };
    const auto setSide = [](drcr_line_record_type& l, bool aDebit, int64_t v) {
        if (aDebit)
            l.DB = v;
        else
            l.CR = v;
    };
    int32_t l = 1;
    while (l <= aList.Count() - 1) {
        drcr_line_record_type& o = aList.At(0)->Line;
        drcr_line_record_type& p = aList.At(l)->Line;
        // A payment is a credit on an L line or a debit on a D line; other lines are passed over
        // and may be paid later.
        const bool credit = p._Type == 'L' && p.CR != 0;
        if (!credit && !(p._Type == 'D' && p.DB != 0)) {
            ++l;
        } else {
            const bool debit = !credit;
            // Adds the payment to what the front line has already received: a front of 100/40 met
            // by 0/80 gives 120 paid against 100 owed, and the payment goes on as 0/20.
            const int64_t oPaid = side(o, debit) + side(p, debit);
            const int64_t oOwed = side(o, !debit);
            // Written before the comparison, since the front line stays in the list when the
            // payment is too small and must then show it.
            setSide(o, debit, oPaid);
            if (oPaid > oOwed) {
                setSide(p, debit, oPaid - oOwed);
                // With the front gone the payment sits one place lower, and it is looked at again
                // there against the new front.
                aList.AtFree(0);
                --l;
            } else if (oPaid == oOwed) {
                // The payment is freed before the front line, whose removal would shift it. The
                // next unseen line is then at l - 1.
                aList.AtFree(l);
                aList.AtFree(0);
                --l;
            } else {
                aList.AtFree(l);
            }
        }
        // The index reached the front, so the line there is now the oldest one and the walk goes
        // on behind it. If that line is a leftover payment, the next payment of its kind absorbs
        // it: 0/50 and 0/30 end as 0/80.
        if (l == 0)
            l = 1;
    }
}

// Payments of both kinds among debts, equal, larger and smaller than what they meet, rests
// carried over several lines and payments that come first.
TEST_F(DebtPrintLines, TermPaymentsLeaveWhatTheShiftingPassLeft)
{
    std::mt19937 random(1131);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        TDrCrLineCollection walked(1, false, 1), shifted(1, false, 1);
        walked.Duplicates = shifted.Duplicates = true;
        for (int32_t n = 1, count = int32_t(random() % 16); n <= count; ++n) {
            drcr_line_record_type l{};
            // About one line in three is of kind D, whose payments are debits, so both kinds meet
            // in one list.
            l._Type = random() % 3 ? 'L' : 'D';
            l.Date = 20240100 + n;
            (random() % 2 ? l.DB : l.CR) = units(int64_t(random() % 4 + 1) * 10);
            l.tmpNo = n;
            static_cast<void>(walked.Insert(std::make_unique<drcr_line_class_type>(l)));
            static_cast<void>(shifted.Insert(std::make_unique<drcr_line_class_type>(l)));
        }
        // No side is passed here, unlike in the unpaid-only pass: the kind of each line tells
        // which of its sides is the payment.
        vx::payOldestFirst(walked);
        payOldestFirstShifting(shifted);
        ASSERT_EQ(describe(walked), describe(shifted));
        for (int32_t i = 0; i < walked.Count(); ++i)
            ASSERT_EQ(std::memcmp(&walked.At(i)->Line, &shifted.At(i)->Line, sizeof(drcr_line_record_type)), 0);
    }
}

TEST_F(DebtPrintLines, TheSumsAreTheSameWithAndWithoutTheOptions)
{
    // Due 60 days later, on 10 March, which is after the end of the period, so the Term runs have
    // a line to leave out.
    debts.addInvoice("SF-1", "ALFA", 20240110, 60);
    debts.addCard('C', "2410", "ALFA");
    debts.addLine('C', "2410", "ALFA", 1, 20231215, units(80), 0);
    debts.addLine('C', "2410", "ALFA", 2, 20240110, units(200), 0, {.DocKind = dbINVC, .Doc = "SF-1"});
    // Pays the December debt of 80 exactly, which gives the unpaid-only runs something to remove.
    debts.addLine('C', "2410", "ALFA", 3, 20240120, 0, units(80));
    debts.addCard('C', "4430", "ALFA");
    debts.addLine('C', "4430", "ALFA", 1, 20240125, 0, units(30));

    // The run without options is the measure for the three below.
    const vx::DebtPrintSums plain = prepare("ALFA", {20240101, 20240229});
    for (const vx::DebtPrintOptions& o : {vx::DebtPrintOptions{20240101, 20240229, true, false},
                                          vx::DebtPrintOptions{20240101, 20240229, false, true},
                                          vx::DebtPrintOptions{20240101, 20240229, true, true}}) {
        SCOPED_TRACE(testing::Message() << "term " << o.Term << " unpaid " << o.UnpaidOnly);
        const vx::DebtPrintSums s = prepare("ALFA", o);
        EXPECT_EQ(s.BegBal.Debit, plain.BegBal.Debit);
        EXPECT_EQ(s.EndBal.Credit, plain.EndBal.Credit);
        EXPECT_EQ(s.vsEndBal.Debit, plain.vsEndBal.Debit);
        // The total is 230 whatever the options leave in the list. tSume is not compared, because
        // Term takes the 200 not yet due out of it.
        EXPECT_EQ(s.Sume, plain.Sume);
        EXPECT_EQ(s.Sume, units(80 + 200 - 80 + 30));
    }
}

}  // namespace
