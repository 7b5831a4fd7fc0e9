// Posting over a real company: periods, signs, roll-up, reversing entries, the refusals and
// the rollback of a failed or stopped run.
#include "ledger/Post.h"

#include "support/RunCompany.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "shell/MessageHook.h"
#include "support/BtrieveFault.h"
#include "support/QtPrint.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

namespace {

using vxtest::Line;

// Runs the posting over a fresh small company for each test and checks outcome, header and line
// statuses, and account amounts. A test stores entries through sale() or addTransaction(), calls
// post(), then reads the records back. Where a run must leave no trace, a snapshot() taken before
// it is compared with one taken after, so the first has to be taken once the last entry is stored.
class Posting : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        // Three chains of accounts, 100 under 10 under 1, 50 under 5 and 60 under 6, one for each
        // group letter T, P and d. Account D stands alone, with no parent to roll up to.
        addAccount({"1", '1', "", 'm', 'T'});
        addAccount({"10", '2', "1", 'm', 'T'});
        addAccount({"100", '3', "10", 'D', 'T'});
        addAccount({"5", '1', "", 'm', 'P'});
        addAccount({"50", '2', "5", 'D', 'P'});
        addAccount({"6", '1', "", 'm', 'd'});
        addAccount({"60", '2', "6", 'D', 'd'});
        addAccount({"D", '1', "", 'D', 'T'});
        addJournal({"BZ"});
        addJournal({"SU"});
    }

    // Every file the run may write, as it stands.
    std::vector<std::vector<QByteArray>> snapshot()
    {
        // Whole records are compared, so a changed status, date or amount in one of them is enough
        // to make two snapshots differ.
        return {records(dbACCT), records(dbGLJL), records(dbGLTH), records(dbGLTD)};
    }

    // With stopReversing true a reversing entry is posted and given a new date; with false the run
    // throws on meeting one.
    vx::PostResult post(int32_t endDate, bool stopReversing = true, const vx::RunHooks& hooks = {})
    {
        return vx::PostTransactions({endDate, stopReversing}, hooks);
    }

    // Debits 100 and credits 50 with the same amount. Group T rises on the debit side and P on the
    // credit side, so both accounts go up. Returns the header number, which the tests use to find
    // the entry again.
    int32_t sale(int32_t date, double amount, char mode = 'N')
    {
        return addTransaction("BZ", date, {{"100", amount, 0}, {"50", 0, amount}}, mode);
    }
};

TEST_F(Posting, AfterThreeClosedPeriodsAnEndInPeriodFivePostsPeriodsFourAndFive)
{
    // Makes the run start at 1 April, so the February entry lies before the range and must keep
    // its 'N'.
    setPeriods(2, 3);
    const int32_t p2 = sale(20240215, 7);
    const int32_t p4 = sale(20240410, 10);
    const int32_t p5 = sale(20240531, 20);
    const int32_t p6 = sale(20240601, 40);

    // The end is carried to the last day of its month: asked for 12 May, the run ends on 31 May
    // and takes in p5, while p6, one day later, stays out.
    const vx::PostResult r = post(20240512);

    EXPECT_EQ(r.Outcome, vx::RunOutcome::Done);
    EXPECT_EQ(r.StartDate, 20240401);
    EXPECT_EQ(r.EndDate, 20240531);
    EXPECT_EQ(r.Headers, 2);
    EXPECT_EQ(header(p2).Status, 'N');
    EXPECT_EQ(header(p4).Status, 'I');
    EXPECT_EQ(header(p5).Status, 'I');
    EXPECT_EQ(header(p6).Status, 'N');
    for (int32_t h : {p4, p5})
        for (const auto& l : lines(h))
            EXPECT_EQ(l.Status, 'I');
    for (const auto& l : lines(p2))
        EXPECT_EQ(l.Status, 'N');
    const account_record_type a = account("100");
    // PeriodAmounts counts from zero, so index 3 is April and index 4 is May. The balance is their
    // sum, 10 + 20 = 30.
    EXPECT_EQ(a.PeriodAmounts[1], 0);
    EXPECT_EQ(a.PeriodAmounts[3], money(10));
    EXPECT_EQ(a.PeriodAmounts[4], money(20));
    EXPECT_EQ(a.PeriodAmounts[5], 0);
    EXPECT_EQ(a.CurrentBal, money(30));
    EXPECT_EQ(boxes.shown().size(), 0);
}

TEST_F(Posting, SignsFollowTheGroupAndAmountsRollUpToEveryParent)
{
    // Income credited 100 rises by 100; an expense credited 100 falls by 100.
    addTransaction("BZ", 20240305, {{"100", 200, 0}, {"50", 0, 100}, {"60", 0, 100}});
    post(20240331);

    // Each summary account here has one account below it, so the same figure must appear all the
    // way up. Account 60 is debited 0 and credited 100, giving 0 - 100 = -100, and 6 takes that
    // over with its sign.
    struct Case {
        const char* code;
        double amount;
    } const cases[] = {{"100", 200}, {"10", 200}, {"1", 200}, {"50", 100}, {"5", 100}, {"60", -100}, {"6", -100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const account_record_type a = account(c.code);
        EXPECT_EQ(a.PeriodAmounts[2], money(c.amount));
        EXPECT_EQ(a.CurrentBal, money(c.amount));
    }
}

TEST_F(Posting, ACancelledEntryIsMarkedPostedAndAddsNothing)
{
    const int32_t h = sale(20240110, 55, 'P');
    const vx::PostResult r = post(20240131);
    // The cancelled entry still counts as a posted header, though its 55 reaches no account.
    EXPECT_EQ(r.Headers, 1);
    EXPECT_EQ(header(h).Status, 'I');
    for (const auto& l : lines(h))
        EXPECT_EQ(l.Status, 'I');
    for (const char* code : {"100", "10", "1", "50", "5"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(account(code).CurrentBal, 0);
        EXPECT_EQ(account(code).PeriodAmounts[0], 0);
    }
}

TEST_F(Posting, ReversingEntriesCountInTheirPeriodAndMoveToTheNextOne)
{
    // Two months are needed: April shows the plain step to the next month, December the step into
    // the next year.
    const int32_t april = sale(20240415, 10, 'v');
    const int32_t december = sale(20241220, 30, 'v');
    post(20241231);

    // The new date is the first day of the following month, not the same day: 15 April becomes 1
    // May.
    EXPECT_EQ(vxtest::fieldCopy(header(april).TransDate), 20240501);
    EXPECT_EQ(vxtest::fieldCopy(header(december).TransDate), 20250101);
    EXPECT_EQ(header(december).Status, 'I');
    const account_record_type a = account("100");
    // The amounts stay in the period of the old date. The slot after December remains zero, so the
    // move to January 2025 does not carry the 30 along.
    EXPECT_EQ(a.PeriodAmounts[3], money(10));
    EXPECT_EQ(a.PeriodAmounts[11], money(30));
    EXPECT_EQ(a.PeriodAmounts[12], 0);
}

TEST_F(Posting, AReversingEntryWithoutLeaveToReDateStopsTheRunWith1143)
{
    // A sound entry dated before the failing one, so the snapshot also shows that nothing of it is
    // kept.
    sale(20240105, 10);
    const int32_t h = sale(20240115, 10, 'v');
    const auto before = snapshot();
    try {
        post(20240131, false);
        FAIL() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1143);
        EXPECT_EQ(e.message(), QStringLiteral("Išvirkštinė operacija # %1 nenaudojama(-as).").arg(h));
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Posting, AnUnpostedFallbackLineInTheClosingJournalGives1112)
{
    addTransaction("BZ", 20240110, {{"D", 5, 0}, {"50", 0, 5}});
    EXPECT_EQ(post(20240131).Outcome, vx::RunOutcome::Done);  // another journal may use it

    // The same lines as before, now in SU: the journal decides the refusal, not the account alone.
    // The snapshot comes after the first, successful run, whose changes are meant to stay.
    addTransaction("SU", 20240210, {{"D", 5, 0}, {"50", 0, 5}});
    const auto before = snapshot();
    try {
        post(20240229);
        FAIL() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1112);
        EXPECT_EQ(e.message(), QStringLiteral("Negalima: žurnale SU yra operacija, naudojanti D sąskaitą."));
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Posting, NothingToPostChangesNothing)
{
    sale(20240210, 10);  // after the end
    const auto before = snapshot();
    const vx::PostResult r = post(20240131);
    EXPECT_EQ(r.Outcome, vx::RunOutcome::Nothing);
    EXPECT_EQ(r.Headers, 0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Posting, AnEndDateInALaterOpenYearIsRefusedWith1138)
{
    sale(20240110, 10);
    sale(20250110, 10);
    const auto before = snapshot();
    // One end falls in a year that has an entry, the other in a year without any; both are
    // refused, and the January 2024 entry is not posted on the way.
    for (int32_t end : {20250120, 20270101}) {
        SCOPED_TRACE(end);
        try {
            post(end);
            FAIL() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 1138);
        }
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Posting, AnUnknownAccountGives1052AndChangesNothing)
{
    sale(20240110, 10);
    addTransaction("BZ", 20240111, {{"999", 1, 0}, {"50", 0, 1}});
    const auto before = snapshot();
    try {
        post(20240131);
        FAIL() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("sąskaitos 999 nėra duomenų bazėje."));
    }
    EXPECT_EQ(snapshot(), before);
}

// Headers are posted in the order they are stored, yet the error raised is the one of the
// earliest date; each entry added here is stored after the others and dated before them.
TEST_F(Posting, OfSeveralFailingEntriesTheEarliestDatedOneIsRaised)
{
    sale(20240102, 10);
    addTransaction("BZ", 20240120, {{"998", 1, 0}, {"50", 0, 1}});
    const int32_t reversing = sale(20240115, 10, 'v');
    sale(20240125, 10);
    const auto before = snapshot();
    // Gives the message of the error, or a text no error has, so a run that wrongly succeeds shows
    // up in the comparison. Reversing entries are refused here, which makes them one more kind of
    // failure.
    auto failure = [this] {
        try {
            post(20240131, false);
        } catch (const EVexadorException& e) {
            return e.message();
        }
        return QStringLiteral("no error");
    };
    // The entry of 20 January with account 998 is stored first, but the reversing one of 15
    // January is earlier and wins.
    EXPECT_EQ(failure(), QStringLiteral("Išvirkštinė operacija # %1 nenaudojama(-as).").arg(reversing));
    EXPECT_EQ(snapshot(), before);

    // Stored last and dated 10 January, it now comes before both other failures. The files have
    // changed, so a new snapshot is needed.
    addTransaction("BZ", 20240110, {{"50", 0, 1}, {"997", 1, 0}});
    const auto withEarlier = snapshot();
    EXPECT_EQ(failure(), QStringLiteral("sąskaitos 997 nėra duomenų bazėje."));
    EXPECT_EQ(snapshot(), withEarlier);
}

TEST_F(Posting, UnprintedJournalsAreAskedOncePerPeriodOnlyWhenTheyHaveEntries)
{
    setPeriods(2, 3);
    gl_journal_record_type j = journal("BZ");
    for (int p : {3, 4, 5, 6})  // periods 4, 5, 6, 7: the range is 4 to 5
        j.Printed[p] = 'N';
    putJournal(j);
    addJournal({"KT", 'B', {}, 'N'});  // no entries: never asked
    sale(20240410, 10);
    const auto before = snapshot();

    // Answers are used in the order queued: Yes for period 4 leads on to the question for period
    // 5, where No ends the run with 1110.
    boxes.queueAnswer(vx::mrYes);
    boxes.queueAnswer(vx::mrNo);
    try {
        post(20240531);
        FAIL() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1110);
    }
    // Each asked as a question, answered Taip or Ne.
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("BZ žurnalas 4-am laikotarpiui neatspausdintas. Ar vis tiek užfiksuoti ORŽ įrašus?"),
                           QStringLiteral("BZ žurnalas 5-am laikotarpiui neatspausdintas. Ar vis tiek užfiksuoti ORŽ įrašus?")}));
    EXPECT_EQ(snapshot(), before);

    boxes.clear();
    // The refusal is not remembered, so both questions come again, and with two Yes answers the
    // entry is posted.
    boxes.queueAnswer(vx::mrYes);
    boxes.queueAnswer(vx::mrYes);
    EXPECT_EQ(post(20240531).Headers, 1);
    EXPECT_EQ(boxes.shown().size(), 2);
}

TEST_F(Posting, AFailureInTheMiddleLeavesStatusesAndAmountsUntouched)
{
    for (int d = 1; d <= 6; ++d)
        sale(20240100 + d, 10 * d);
    const auto before = snapshot();
    // Two failures at different depths of the writing and one at the commit, when all the writes
    // have been made.
    for (const char* spec : {"update:4:ioerr", "update:13:ioerr", "commit:1:ioerr"}) {
        SCOPED_TRACE(spec);
        {
            // The inner block ends the fault before the files are read again for the comparison.
            vxtest::BtrieveFault fault(spec);
            EXPECT_THROW(post(20240131), vx::Error);
        }
        EXPECT_EQ(snapshot(), before);
    }
    // The same company posts normally after three failed runs. 10 + 20 + ... + 60 = 210, so no
    // amount was left behind or counted twice.
    EXPECT_EQ(post(20240131).Headers, 6);
    EXPECT_EQ(account("1").CurrentBal, money(210));
}

TEST_F(Posting, AStopByTheUserLeavesNothing)
{
    for (int d = 1; d <= 4; ++d)
        sale(20240100 + d, 10);
    const auto before = snapshot();
    int steps = 0;
    vx::RunHooks hooks;
    hooks.progressStep = [&] { ++steps; };
    // Asks for the stop from the second step on, with two of the four entries still to come. The
    // stop is reported as an outcome, not thrown, and the work already done is undone.
    hooks.stopRequested = [&] { return steps >= 2; };
    EXPECT_EQ(post(20240131, true, hooks).Outcome, vx::RunOutcome::Stopped);
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
