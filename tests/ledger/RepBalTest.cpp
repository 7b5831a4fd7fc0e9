// The balance rule of the ledger reports without widgets: posted periods at the edges of the
// open periods, date alignment, which unposted lines enter, summary rows and the roll-up,
// finishing by form and the printing filter.
#include "ledger/RepBal.h"

#include "data/Acct_Dat.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Period_Dat.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace vx::repbal;
using vx::DrCr;

// Starts from a value-initialised code and fills it through setRaw, so a code made here can be
// used as a list key, a header's journal or the source of a sort key alike.
code_type balCode(const char* c)
{
    code_type k{};
    k.setRaw(QByteArray(c));
    return k;
}

// Common ground of the tests below: accounts, journals and transactions are put into the files of
// a test company, and the rule functions are then called directly, with no report form between.
class BalanceRule : public vxtest::RunCompanyTest {
protected:
    // Period amounts by absolute period (1-based) of account aCode.
    void postAmounts(const char* aCode, int64_t aBegBal, std::initializer_list<std::pair<int, double>> aAmounts)
    {
        // Reads the account, changes it and writes it back, so the account must have been added
        // first. Periods not named keep what they had, and a second call replaces the named ones
        // instead of adding to them.
        account_record_type a = account(aCode);
        // The opening balance is already in stored units, so callers pass money(5), while the
        // period amounts come as plain numbers and are converted here.
        a.BegBal = aBegBal;
        // Periods count from 1 and the array from 0: period 1 goes to index 0 and period 24 to
        // index 23.
        for (const auto& [p, units] : aAmounts)
            a.PeriodAmounts[p - 1] = money(units);
        putAccount(a);
    }
    // The range the tests use when no account is to be left out: both bounds stay unset.
    AccountBounds everything() const { return {QByteArray(), QByteArray()}; }
};

// The opening is the beginning balance plus the periods before From, and the movement is the sum
// of From to To. For February 2024, period 2, that is 5 + 10 = 15 and 20.
TEST_F(BalanceRule, PostedAmountsAtTheEdgesOfTheOpenPeriods)
{
    addAccount({"100", '1', "", 'D', 'T'});
    postAmounts("100", money(5), {{1, 10}, {2, 20}, {23, 40}, {24, 80}});
    const account_record_type a = account("100");
    // Amounts sit only in periods 1, 2, 23 and 24, all of different size, so a sum shows which
    // periods were counted. A range turned round still has an opening: from March it is 5 + 10 +
    // 20 = 35, with no movement.
    const struct {
        const char* name;
        int32_t from, to;
        double opening, movement;
    } cases[] = {
        {"inside", 20240201, 20240229, 5 + 10, 20},
        {"from before the first period", 20231201, 20240131, 5, 10},
        {"to before the first period", 20231201, 20231215, 5, 0},
        // A date after the last open period counts as its end: everything posted is there.
        {"to after the last period", 20251201, 20260115, 5 + 10 + 20 + 40, 80},
        {"both after the last period", 20260101, 20260115, 5 + 10 + 20 + 40 + 80, 0},
        {"to before from", 20240301, 20240201, 35, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both amounts are taken with the same From, so a period cannot be counted in the opening
        // and in the movement at once.
        const PostedPeriods p = postedPeriods(PeriodDates, c.from, c.to);
        EXPECT_EQ(PostedOpeningAmount(a, p.From), money(c.opening));
        EXPECT_EQ(PostedPeriodAmount(a, p.From, p.To), money(c.movement));
    }
}

// Activity follows the sum of the range, not the single periods: 100 and -100 give 0 and an idle
// row, though two periods hold amounts.
TEST_F(BalanceRule, PeriodAmountsThatCancelOutLeaveTheRowInactive)
{
    addAccount({"100", '1', "", 'D', 'T'});
    postAmounts("100", 0, {{2, 100}, {3, -100}});
    const auto row = rowOfAccount(account("100"), postedPeriods(PeriodDates, 20240101, 20240331));
    EXPECT_EQ(row->ThisAmount, 0);
    EXPECT_FALSE(row->zFlag);
    // Overwrites periods 2 and 3 in the same account; the sum is now 100 - 99 = 1, which is enough
    // to make the row active.
    postAmounts("100", 0, {{2, 100}, {3, -99}});
    EXPECT_TRUE(rowOfAccount(account("100"), postedPeriods(PeriodDates, 20240101, 20240331))->zFlag);
}

// Posted amounts are kept by whole period and cannot be cut at a day. A date inside a period that
// has them therefore moves outwards, the from-date to the period's first day and the to-date to
// its last.
TEST_F(BalanceRule, DatesInsidePeriodsWithPostedAmountsMoveToTheBounds)
{
    addAccount({"100", '1', "", 'D', 'T'});
    addAccount({"200", '1', "", 'D', 'P'});
    addJournal({"BZ"});
    TVexaBtrieve& glth = file(dbGLTH);
    TVexaBtrieve& acct = file(dbACCT);

    // Nothing posted: no move.
    addTransaction("BZ", 20240210, {{"100", 5, 0}, {"200", 0, 5}});
    // The dates lie in two different periods, February and March, so each can be moved without the
    // other as the steps below add postings.
    AlignedDates d = AlignReportDates(glth, acct, PeriodDates, 20240205, 20240320, everything());
    EXPECT_EQ(d.From, 20240205);
    EXPECT_EQ(d.To, 20240320);
    EXPECT_FALSE(d.ClearNarrowed);

    // A posted transaction in the to-date's period moves the to-date, not the from-date.
    addTransaction("BZ", 20240315, {{"100", 5, 0}, {"200", 0, 5}}, 'N', 'I');
    d = AlignReportDates(glth, acct, PeriodDates, 20240205, 20240320, everything());
    EXPECT_EQ(d.From, 20240205);
    EXPECT_EQ(d.To, 20240331);
    EXPECT_TRUE(d.Moved);
    EXPECT_TRUE(d.ClearNarrowed);

    // Posted amounts of an account in range move the from-date too (no posted header there).
    postAmounts("200", 0, {{2, 7}});
    d = AlignReportDates(glth, acct, PeriodDates, 20240205, 20240320, everything());
    // The amount sits in period 2, February, so 5 February goes back to the 1st.
    EXPECT_EQ(d.From, 20240201);
    // Outside the account range they do not.
    const AccountBounds only100{accountSortKey(balCode("100")), accountSortKey(balCode("100"))};
    d = AlignReportDates(glth, acct, PeriodDates, 20240205, 20240320, only100);
    EXPECT_EQ(d.From, 20240205);

    // Dates outside the open periods never move.
    d = AlignReportDates(glth, acct, PeriodDates, 20231215, 20260110, everything());
    EXPECT_EQ(d.From, 20231215);
    EXPECT_EQ(d.To, 20260110);
    EXPECT_FALSE(d.ClearNarrowed);
}

// The from-date already is the first day of a period with a posted amount, so nothing moves. The
// journal choice must go all the same, because an amount kept by account and period cannot be
// split by journal. ClearNarrowed therefore does not depend on a date having changed.
TEST_F(BalanceRule, AnAccountOnItsBoundStillDropsTheJournalFilter)
{
    addAccount({"100", '1', "", 'D', 'T'});
    postAmounts("100", 0, {{2, 7}});
    const AlignedDates d =
        AlignReportDates(file(dbGLTH), file(dbACCT), PeriodDates, 20240201, 20240320, everything());
    EXPECT_EQ(d.From, 20240201);
    EXPECT_EQ(d.To, 20240320);
    EXPECT_TRUE(d.ClearNarrowed);
}

// A line enters when it is unposted, its header has the normal mode, its date is not after the
// to-date and its journal is in range. There is no lower limit: a line of June 2023 is taken too,
// and PlaceLine later puts such early dates into the opening.
TEST_F(BalanceRule, WhichUnpostedLinesEnter)
{
    addJournal({"A"});
    addJournal({"M"});
    addJournal({"Z"});
    // Journal bounds are compared as sort strings of the journal file's code key, not as plain
    // text, so the bounds are made through the same key conversion.
    auto image = [](const char* journal) {
        TKeyBuff key{};
        // Copies the whole fixed-width code field, not just the letters given, because the key
        // conversion reads a key buffer.
        std::memcpy(key, balCode(journal).Chars, sizeof(code_type::Chars));
        QByteArray s;
        Key2SortString(dbGLJL, keys::GLJL::Code, key, s);
        return s;
    };
    // With the first member false the range is not narrowed and the unset bounds shut out no
    // journal; with true, both ends belong to the range, as onlyM shows by taking "M" itself.
    const JournalBounds all{false, {}, {}};
    const JournalBounds onlyM{true, image("M"), image("M")};
    const struct {
        const char* name;
        char lineStatus, mode;
        int32_t date;
        const char* journal;
        const JournalBounds& bounds;
        bool taken;
    } cases[] = {
        {"normal unposted", 'N', 'N', 20240301, "A", all, true},
        {"posted", 'I', 'N', 20240301, "A", all, false},
        {"cancelled", 'N', 'P', 20240301, "A", all, false},
        {"reversing", 'N', 'v', 20240301, "A", all, false},
        {"after the to-date", 'N', 'N', 20240401, "A", all, false},
        {"on the to-date", 'N', 'N', 20240331, "A", all, true},
        {"before the first open period", 'N', 'N', 20230601, "A", all, true},
        {"journal inside a narrowed range", 'N', 'N', 20240301, "M", onlyM, true},
        {"journal below a narrowed range", 'N', 'N', 20240301, "A", onlyM, false},
        {"journal above a narrowed range", 'N', 'N', 20240301, "Z", onlyM, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gl_trans_header_record_type h{};
        h.Journal = balCode(c.journal);
        h.TransDate = c.date;
        // The header stays unposted in each case, so the "posted" case is turned down by the line
        // status passed in and not by the header.
        h.Status = 'N';
        h.Mode = c.mode;
        EXPECT_EQ(IsReportedLine(c.lineStatus, h, 20240331, c.bounds), c.taken);
    }
}

// A line dated before the from-date goes to ToDateBal, one on or after it to ThisPeriod, and debit
// and credit stay on their own sides.
TEST_F(BalanceRule, PlacingATakenLine)
{
    BalanceVariant unrounded = trialBalanceVariant();
    unrounded.RoundLines = false;
    const struct {
        const char* name;
        DrCr pair;
        int32_t date;
        // A temporary bound to this reference in the braces lives as long as the table, so the
        // variants made inside the rows can still be used in the loop.
        const BalanceVariant& variant;
        DrCr opening, movement;
        // Each side is rounded by itself to a multiple of 100 stored units, which is one cent:
        // 12345 becomes 12300 and 55 becomes 100.
        bool active;
    } cases[] = {
        {"before the from-date", {money(5), 0}, 20240131, trialBalanceVariant(), {money(5), 0}, {}, true},
        {"on the from-date", {0, money(5)}, 20240201, trialBalanceVariant(), {}, {0, money(5)}, true},
        {"rounded to cents", {12345, 55}, 20240210, trialBalanceVariant(), {}, {12300, 100}, true},
        {"not rounded", {12345, 55}, 20240210, unrounded, {}, {12345, 55}, true},
        {"a zero pair", {}, 20240210, trialBalanceVariant(), {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new row for each case, because PlaceLine adds to what the row holds and its activity
        // mark would otherwise carry over.
        account_balance_class_type row;
        PlaceLine(row, c.pair, c.date, 20240201, c.variant);
        EXPECT_EQ(row.ToDateBal, c.opening);
        EXPECT_EQ(row.ThisPeriod, c.movement);
        EXPECT_EQ(row.zFlag, c.active);
    }
    // Which status says "unposted", and when summary rows are made.
    gl_trans_header_record_type posted{};
    posted.Status = 'I';
    BalanceVariant byHeader = trialBalanceVariant();
    // The line says 'N' and the header 'I' in the checks below, so the answer shows which of the
    // two the variant reads.
    byHeader.UnpostedTest = BalanceVariant::Unposted::HeaderStatus;
    byHeader.RollUpOnlyBeyondDetail = false;
    EXPECT_EQ(unpostedStatus('N', posted, trialBalanceVariant()), 'N');
    EXPECT_EQ(unpostedStatus('N', posted, byHeader), 'I');
    // The first argument decides before the choice of rows does: at 0 even All gets no roll-up. At
    // 1 the Detail choice gets one only in a variant whose RollUpOnlyBeyondDetail is off.
    EXPECT_FALSE(RollUpWanted(1, IncludeRows::Detail, trialBalanceVariant()));
    EXPECT_TRUE(RollUpWanted(1, IncludeRows::All, trialBalanceVariant()));
    EXPECT_FALSE(RollUpWanted(0, IncludeRows::All, trialBalanceVariant()));
    EXPECT_TRUE(RollUpWanted(1, IncludeRows::Detail, byHeader));
}

// A chart of three levels: "2" holds "24" and "27", and "24" holds "241" and "242". Posted amounts
// are put only on the summaries "2" and "24", so a test can tell them from unposted amounts that
// rolled up from the details.
class BalanceTree : public BalanceRule {
protected:
    void SetUp() override
    {
        addAccount({"2", '1', "", 'm', 'T'});
        addAccount({"24", '2', "2", 'm', 'T'});
        addAccount({"241", '3', "24", 'D', 'T'});
        addAccount({"242", '3', "24", 'D', 'T'});
        addAccount({"27", '2', "2", 'D', 'T'});
        postAmounts("24", money(30), {});
        postAmounts("2", money(30), {});
    }
    // Makes the row as the report would, then sets unposted amounts on it by hand. The list owns
    // the row; the returned pointer is good only until the list frees it.
    account_balance_class_type* load(const char* aCode, DrCr aOpening = {}, DrCr aMovement = {})
    {
        auto row = rowOfAccount(account(aCode), periods);
        row->ToDateBal = aOpening;
        row->ThisPeriod = aMovement;
        // Only ever switches activity on: a mark that rowOfAccount set for posted amounts survives
        // unposted amounts of zero.
        row->zFlag = row->zFlag || !IsZeroDrCr(aOpening) || !IsZeroDrCr(aMovement);
        return list.Add(std::move(row));
    }
    // Initialised when the fixture is constructed, before SetUp runs, so PeriodDates must be
    // filled by then. The range is January 2024, period 1.
    PostedPeriods periods = postedPeriods(PeriodDates, 20240101, 20240131);
    vx::repbal::TABalCollection list;
};

// Completion must come before the roll-up, since amounts can be added only to parents that have a
// row. Three details are loaded, and the rows of "24" and "2" are added from the chart, which
// makes five.
TEST_F(BalanceTree, MissingSummaryRowsAreBuiltAndOnlyUnpostedAmountsRollUp)
{
    load("241", {money(10), 0}, {0, money(4)});
    load("242", {}, {money(1), 0});
    load("27", {}, {money(2), 0});
    CompleteAncestorRows(list, file(dbACCT), periods, trialBalanceVariant());
    ASSERT_EQ(list.Count(), 5);
    // The added summaries stand at their place in code order, each before its accounts, and not at
    // the end of the list.
    const char* order[] = {"2", "24", "241", "242", "27"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.At(i)->Account.raw().trimmed(), QByteArray(order[i]));
    // Posted amounts come from the summary accounts themselves.
    EXPECT_EQ(list.Find(balCode("24"))->TDAmount, money(30));

    RollUpUnposted(list);
    const account_balance_class_type& r24 = *list.Find(balCode("24"));
    EXPECT_EQ(r24.ToDateBal, (DrCr{money(10), 0}));
    // Debit 1 comes from "242" and credit 4 from "241"; the sides are summed apart and not netted.
    EXPECT_EQ(r24.ThisPeriod, (DrCr{money(1), money(4)}));
    EXPECT_EQ(r24.TDAmount, money(30));
    const account_balance_class_type& r2 = *list.Find(balCode("2"));
    // Debit is 1 through "24" plus 2 from "27". Amounts of "241" and "242" reach "2" by way of
    // "24", so the lower levels must be summed first.
    EXPECT_EQ(r2.ThisPeriod, (DrCr{money(3), money(4)}));
    // Had the posted 30 of "24" been rolled up as well, this would be 60.
    EXPECT_EQ(r2.TDAmount, money(30));
}

// "30" has neither posted nor unposted amounts, so the row built for its parent "3" has nothing to
// make it active.
TEST_F(BalanceTree, ActivityTravelsUpButAZeroRowStaysInactive)
{
    addAccount({"3", '1', "", 'm', 'N'});
    addAccount({"30", '2', "3", 'D', 'N'});
    load("30");
    load("242", {}, {money(1), 0});
    CompleteAncestorRows(list, file(dbACCT), periods, trialBalanceVariant());
    RollUpUnposted(list);
    EXPECT_FALSE(list.Find(balCode("3"))->zFlag);
    EXPECT_TRUE(list.Find(balCode("24"))->zFlag);
}

// The same gap is reported in two ways: as an error in the chart, 1052 with the missing code, when
// completion looks for the parent, and as an internal error, 1036, when the roll-up meets a list
// that completion should have filled.
TEST_F(BalanceTree, AMissingParentIsA1052OrAnInternalErrorAfterCompletion)
{
    addAccount({"99", '2', "9", 'D', 'T'});  // its parent "9" is not in the chart
    load("99");
    try {
        CompleteAncestorRows(list, file(dbACCT), periods, trialBalanceVariant());
        FAIL() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1052);
        EXPECT_TRUE(e.message().contains(QStringLiteral("9"))) << e.message().toStdString();
    }
    // FAIL() leaves only the lambda, so the checks after a failed call still run.
    const auto expectInternal = [this](const QString& text) {
        try {
            RollUpUnposted(list);
            FAIL() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 1036);
            EXPECT_TRUE(e.message().contains(text)) << e.message().toStdString();
        }
    };
    // The failed completion left "99" in the list, so the roll-up now looks for the row of "9"
    // itself.
    expectInternal(QStringLiteral("RepTrBal-> Account 9"));
    list.FreeAll();
    load("24");  // a summary of level 2 whose parent "2" has no row
    expectInternal(QStringLiteral("RTrbActv -> 2 not Found"));
}

// The walk up from "7000" enters a circle it did not start in, so comparing each parent with the
// starting account alone would never stop it.
TEST_F(BalanceRule, ALoopAboveTheStartingRowEnds)
{
    addParentLoop();  // "70" and "700" each other's parent, "7000" below them
    vx::repbal::TABalCollection list;
    const PostedPeriods periods = postedPeriods(PeriodDates, 20240101, 20240131);
    list.Add(rowOfAccount(account("7000"), periods));
    try {
        CompleteAncestorRows(list, file(dbACCT), periods, trialBalanceVariant());
        FAIL() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1094);
    }
    // A report that only tells of the loop goes on to the end.
    BalanceVariant told = trialBalanceVariant();
    QStringList notices;
    // Setting this callback is what turns the loop from an exception into a notice.
    told.LoopNotice = [&](const QString& c) { notices << c; };
    // Empties the list after the broken run, so that the count below belongs to the second run:
    // "7000", "700" and "70", each once.
    list.FreeAll();
    list.Add(rowOfAccount(account("7000"), periods));
    CompleteAncestorRows(list, file(dbACCT), periods, told);
    EXPECT_FALSE(notices.isEmpty());
    EXPECT_EQ(list.Count(), 3);
}

// Finishing merges posted amounts into the unposted ones and derives the closing. The form decides
// the netting: 50 debit and 20 credit stay as they are in Turnover and become 30 debit in
// Balances, with a closing of 30 debit in both.
TEST_F(BalanceRule, FinishingByForm)
{
    const struct {
        const char* name;
        char group;
        BalanceForm form;
        // Positive means the group's own side: for 'P', 10 and 5 become credits, so with an
        // unposted debit of 1 the closing is 1 debit and 15 credit.
        int64_t td, in;  // posted opening and movement, normal sense
        DrCr unpostedOpening, unpostedMovement;
        DrCr opening, movement, closing;
    } cases[] = {
        // A credit balance on a debit account: negative debit gross, positive credit netted.
        {"DR/CR credit balance on a debit account", 'T', BalanceForm::DebitCredit, money(-30), 0, {}, {},
         {money(-30), 0}, {}, {money(-30), 0}},
        {"Likučiai credit balance on a debit account", 'T', BalanceForm::Balances, money(-30), 0, {}, {},
         {0, money(30)}, {}, {0, money(30)}},
        {"Apyvarta keeps the movement gross", 'd', BalanceForm::Turnover, 0, 0, {}, {money(50), money(20)},
         {}, {money(50), money(20)}, {money(30), 0}},
        {"Likučiai nets the movement", 'd', BalanceForm::Balances, 0, 0, {}, {money(50), money(20)}, {},
         {money(30), 0}, {money(30), 0}},
        {"credit group posted on the credit side", 'P', BalanceForm::DebitCredit, money(10), money(5),
         {money(1), 0}, {}, {money(1), money(10)}, {0, money(5)}, {money(1), money(15)}},
        {"another letter takes no posted amount", 'x', BalanceForm::DebitCredit, money(10), money(5), {},
         {money(2), 0}, {}, {money(2), 0}, {money(2), 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        account_balance_class_type row;
        row.Group = c.group;
        row.TDAmount = c.td;
        row.ThisAmount = c.in;
        // These two fields are input and result at once: they go in with unposted amounts and come
        // out with posted ones included. RollUpUnposted must therefore run before finishing.
        row.ToDateBal = c.unpostedOpening;
        row.ThisPeriod = c.unpostedMovement;
        FinishBalanceRow(row, c.form);
        EXPECT_EQ(row.ToDateBal, c.opening);
        EXPECT_EQ(row.ThisPeriod, c.movement);
        EXPECT_EQ(row.Current, c.closing);
    }
}

// A row must pass the choice of rows, the account range, both levels and the activity test.
// Summaries are treated differently by range: "2" lies below "24" to "249" but is shown as the
// parent of accounts inside.
TEST_F(BalanceRule, WhichRowsArePrinted)
{
    const AccountBounds narrowed{accountSortKey(balCode("24")), accountSortKey(balCode("249"))};
    auto row = [](const char* c, char level, char type, bool active) {
        account_balance_class_type r;
        r.Account = balCode(c);
        r.Level = level;
        r.AccType = type;
        r.zFlag = active;
        // The sort key must be set along with the account, since the bounds are sort keys too.
        r.SortKey = accountSortKey(r.Account);
        return r;
    };
    const account_balance_class_type top = row("2", '1', 'm', true);       // above the range
    const account_balance_class_type detail = row("241", '3', 'D', true);  // inside
    const account_balance_class_type outside = row("27", '2', 'D', true);
    const account_balance_class_type idle = row("242", '3', 'D', false);
    const struct {
        const char* name;
        const account_balance_class_type& r;
        IncludeRows include;
        char fromLevel, toLevel;
        bool inactive, shown;
    } cases[] = {
        {"detail inside", detail, IncludeRows::Detail, '1', '9', false, true},
        {"detail outside", outside, IncludeRows::Detail, '1', '9', false, false},
        {"summary with Detalines", top, IncludeRows::Detail, '1', '9', false, false},
        {"summary above the range with Visas", top, IncludeRows::All, '1', '9', false, true},
        {"detail outside with Visas", outside, IncludeRows::All, '1', '9', false, false},
        {"detail with Sumines", detail, IncludeRows::Summary, '1', '9', false, false},
        {"summary with Sumines", top, IncludeRows::Summary, '1', '1', false, true},
        {"below the to-level", detail, IncludeRows::Detail, '1', '2', false, false},
        {"above the from-level", top, IncludeRows::All, '2', '9', false, false},
        {"inactive", idle, IncludeRows::Detail, '1', '9', false, false},
        {"inactive with Taip", idle, IncludeRows::Detail, '1', '9', true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsShownRow(c.r, {c.include, narrowed, c.fromLevel, c.toLevel, c.inactive}), c.shown);
    }
    // Only detail rows count in the totals, shown or not.
    BalanceTotals totals;
    // The detail is idle and would not be printed, yet its 4 counts. The summary's 100 stays out,
    // because a summary repeats what its details already bring.
    account_balance_class_type d = idle, s = top;
    d.Current = {money(4), 0};
    s.Current = {money(100), 0};
    addToTotals(totals, d);
    addToTotals(totals, s);
    EXPECT_EQ(totals.Current, (DrCr{money(4), 0}));
}

}  // namespace
