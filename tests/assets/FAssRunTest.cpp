// The monthly depreciation run on a company: which assets it passes over, the amounts by
// formula and by the fixed amounts written into the lines, posting the stored amounts
// without writing, the collective entry's lines and placeholders, a second run that writes
// nothing, quarterly mode, a stop between assets, the default run date, and a failure at any
// write or at a missing formula leaving the lines as they were.
#include "assets/FAssRun.h"

#include "assets/FAssPlan.h"

#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/FAss_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/lBtrErr.h"
#include "support/AssetFiles.h"
#include "support/BtrieveWrites.h"
#include "support/FaultLoop.h"
#include "support/GlPostings.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

using vxtest::AssetSpec;
using vxtest::Posting;
using vxtest::postings;
using vxtest::RunCompany;

// Money is stored as whole ten-thousandths, so 125000 is 12.5 units.
double units(int64_t aMoney) { return double(aMoney) / 10000; }

class FAssRun : public vxtest::RunCompanyTest {
protected:
    // The journal set here is the one the proposed entry is expected to carry. The members
    // declared below are already built when this runs.
    void SetUp() override { assets.setJournal("IT"); }
    // A card with its accounts; money in units.
    void card(AssetSpec aSpec, const char* aDB = "6120", const char* aCR = "1209")
    {
        // The two accounts are set on the record before it is inserted, because the spec is turned
        // into a card first. Empty texts give a card without accounts.
        fixed_assets_header_record_type c = vxtest::assetCard(aSpec);
        c.DBAccount.setRaw(aDB);
        c.CRAccount.setRaw(aCR);
        insert(dbFAHD, c);
    }
    vx::fa::RunResult run(int32_t aDate, bool aWrite = true, bool aPost = true, const vx::RunHooks& aHooks = {})
    {
        // The write and post flags are independent: the first stores the lines, the second asks
        // for the proposal.
        return vx::fa::runDepreciation({aDate, aWrite, aPost}, {file(dbFAHD), file(dbFALN), file(dbWDED)}, aHooks);
    }
    // The amount of the asset's line for (year, Month), -1 when it has none.
    double lineOf(const char* aCode, uint16_t aYear, uint16_t aMonth)
    {
        // Looks for Month as it is stored, so a quarter is asked for as 900 and not as 9. The -1
        // keeps a missing line apart from one written with the amount 0.
        for (const auto& l : assets.lines(aCode))
            if (l.Year == aYear && l.Month == aMonth)
                return units(l.Depreciation);
        return -1;
    }
    vxtest::AssetFiles assets{*this};
    vx::MoneyDisplayRateScope rate_{0};
};

TEST_F(FAssRun, AssetsOutOfUseOrOutOfTheirDatesGetNoLineAndNoAmount)
{
    struct Case {
        const char* Code;
        AssetSpec Spec;
        bool Depreciated;
    };
    // The first month's amount is 10 and the later one 5. The run is for March and the start is in
    // January, so each depreciated asset must give 5.
    auto spec = [](const char* aCode) { return AssetSpec{aCode, 20240115, 20251231, 0, "", 10, 5}; };
    std::vector<Case> cases;
    cases.push_back({"IN-USE", spec("IN-USE"), true});
    AssetSpec marked = spec("MARKED");
    marked.Mode = faUSE_MARKED;
    cases.push_back({"MARKED", marked, true});
    AssetSpec none = spec("NO-LETTER");
    none.Mode = 0;
    cases.push_back({"NO-LETTER", none, true});
    for (char mode : {faUSE_NOT_IN_USE, faUSE_FINISHED, faUSE_ACCEPTED}) {
        // The codes are literals because the case keeps only a pointer to the text, which must
        // still be valid after the loop.
        AssetSpec s = spec(mode == 'N' ? "MODE-N" : mode == 'B' ? "MODE-B" : "MODE-P");
        s.Mode = mode;
        cases.push_back({s.Code, s, false});
    }
    AssetSpec noEnd = spec("NO-END");
    noEnd.EndDate = 18991230;
    cases.push_back({"NO-END", noEnd, false});
    AssetSpec ended = spec("ENDED");
    // The asset ends on the last day of February, before the run's date of 31 March.
    ended.EndDate = 20240229;
    cases.push_back({"ENDED", ended, false});
    AssetSpec bought = spec("BOUGHT-LATE");
    // The start in January would let this asset in, so the purchase date after the run's date is
    // what keeps it out. The next case turns the two dates around.
    bought.PrchDate = 20240401;
    cases.push_back({"BOUGHT-LATE", bought, false});
    AssetSpec late = spec("STARTS-LATE");
    late.StartDate = 20240401;
    late.PrchDate = 20240101;
    cases.push_back({"STARTS-LATE", late, false});
    AssetSpec noStart = spec("NO-START");
    noStart.StartDate = 18991230;
    noStart.PrchDate = 18991230;
    cases.push_back({"NO-START", noStart, false});
    for (const Case& c : cases)
        card(c.Spec);

    const vx::fa::RunResult r = run(20240331);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        // An asset passed over has no line at all, which is not the same as a line of 0.
        EXPECT_EQ(lineOf(c.Code, 2024, 3), c.Depreciated ? 5.0 : -1.0);
    }
    ASSERT_TRUE(r.Proposal);
    // Three assets are depreciated at 5 each, and their shared accounts gather into one debit and
    // one credit of 15.
    EXPECT_EQ(postings(*r.Proposal),
              (std::vector<Posting>{{"6120", RunCompany::money(15), 0}, {"1209", 0, RunCompany::money(15)}}));
    EXPECT_TRUE(r.LinesWritten);
}

TEST_F(FAssRun, AmountsByFormulaAndByTheFixedAmounts)
{
    // The cost of 1200 divided by 60 gives 20. The second line of MINUS takes the amount far below
    // zero, to reach the case where the run writes 0.
    assets.addFormula("TIES", {"B10/60"});
    assets.addFormula("MINUS", {"B10/60", "A1-100000"});
    card({"FORMULA", 20240101, 20281231, 1200, "TIES"});
    card({"NEGATIVE", 20240101, 20281231, 1200, "MINUS"});
    // The asset starts on 10 March, so the run for March takes the first amount, 12.5, in full,
    // and the run for April takes the later one.
    card({"FIXED", 20240310, 20281231, 0, "", 12.5, 7.25});
    QStringList statuses;
    vx::RunHooks hooks;
    hooks.status = [&statuses](const QString& aText) { statuses << aText; };
    run(20240331, true, true, hooks);
    EXPECT_EQ(statuses, (QStringList{"FIXED: 12,50", "FORMULA: 20,00", "NEGATIVE: 0,00", ""}))
        << "each asset's amount, in the order of the asset key, then the line emptied";
    EXPECT_EQ(lineOf("FORMULA", 2024, 3), 20.0);
    EXPECT_EQ(lineOf("NEGATIVE", 2024, 3), 0.0) << "a negative amount is written as 0";
    EXPECT_EQ(lineOf("FIXED", 2024, 3), 12.5) << "the start month";
    run(20240430);
    EXPECT_EQ(lineOf("FIXED", 2024, 4), 7.25) << "the months after it";
}

TEST_F(FAssRun, PostingWithoutWritingTakesTheStoredAmountsAndPassesOverAssetsWithoutALine)
{
    card({"A", 20240101, 20281231, 0, "", 1, 1});
    card({"B", 20240101, 20281231, 0, "", 1, 1});
    card({"C", 20240101, 20281231, 0, "", 1, 1});
    // The stored amounts differ from the 1 on each card, so a total of 11 + 33 = 44 can come only
    // from the lines. B has no line and adds nothing, although its card has an amount.
    assets.addMonthLine("A", 2024, 5, 11);
    assets.addMonthLine("C", 2024, 5, 33);
    // Made after the cards and lines are in, so the count covers the run and not the setup.
    vxtest::BtrieveWrites writes;
    const vx::fa::RunResult r = run(20240531, false, true);
    EXPECT_EQ(writes.all(dbFALN), 0);
    EXPECT_FALSE(r.LinesWritten);
    ASSERT_TRUE(r.Proposal);
    EXPECT_EQ(postings(*r.Proposal),
              (std::vector<Posting>{{"6120", RunCompany::money(44), 0}, {"1209", 0, RunCompany::money(44)}}));
    EXPECT_EQ(lineOf("B", 2024, 5), -1.0);
}

TEST_F(FAssRun, TheEntryHasOneLineAnAccountAndPlaceholdersForNone)
{
    // A and B share a debit account but not a credit account, so the debit is one line of 10 + 20
    // = 30 while the credits stay apart.
    card({"A", 20240101, 20281231, 0, "", 10, 10}, "6120", "1209");
    card({"B", 20240101, 20281231, 0, "", 20, 20}, "6120", "1208");
    card({"C", 20240101, 20281231, 0, "", 4, 4}, "", "");
    card({"D", 20240101, 20281231, 0, "", 1, 1}, "1208", "6121");  // one account debited by one, credited by another
    const vx::fa::RunResult r = run(20240615);
    ASSERT_TRUE(r.Proposal);
    const vx::GlProposal& p = *r.Proposal;
    EXPECT_EQ(p.Journal, QStringLiteral("IT"));
    // The run was asked for 15 June, and the entry is dated at the end of that month.
    EXPECT_EQ(p.TransDate, 20240630);
    EXPECT_EQ(p.Status, 'N');
    EXPECT_EQ(p.Mode, 'N');
    ASSERT_FALSE(p.DescriptionLines.isEmpty());
    EXPECT_EQ(p.DescriptionLines[0], QStringLiteral("Registruojamas ilgalaikio turto nusidėvėjimas ") + IntDate2Str(20240630));
    const int64_t m = RunCompany::money(1);
    // The placeholders for C come first, then the accounts in the order the assets bring them in.
    // Account 1208 keeps its debit of 1 and its credit of 20 in one line without netting. Both
    // sides add up to 35.
    EXPECT_EQ(postings(p), (std::vector<Posting>{{"D", 4 * m, 0},
                                                 {"D", 0, 4 * m},
                                                 {"6120", 30 * m, 0},
                                                 {"1209", 0, 10 * m},
                                                 {"1208", 1 * m, 20 * m},
                                                 {"6121", 0, 1 * m}}));

    // Without an asset lacking accounts the placeholders go.
    clearFile(dbFAHD);
    // The lines written for the other assets are still in the file. They add nothing to the entry,
    // since the run goes by the cards.
    card({"A", 20240101, 20281231, 0, "", 10, 10});
    EXPECT_EQ(postings(*run(20240615).Proposal),
              (std::vector<Posting>{{"6120", 10 * m, 0}, {"1209", 0, 10 * m}}));
}

TEST_F(FAssRun, ASecondRunOverUnchangedCardsWritesNothingAndProposesTheSame)
{
    assets.addFormula("TIES", {"B10/60"});
    card({"A", 20240101, 20281231, 1200, "TIES"});
    card({"B", 20240101, 20281231, 0, "", 3, 3});
    const vx::fa::RunResult first = run(20240731);
    EXPECT_TRUE(first.LinesWritten);
    vxtest::BtrieveWrites writes;
    // The run compares what it would write with the stored line and leaves an equal one alone. The
    // proposal is still made in full from the unchanged amounts.
    const vx::fa::RunResult second = run(20240731);
    EXPECT_EQ(writes.all(dbFALN), 0);
    EXPECT_FALSE(second.LinesWritten);
    ASSERT_TRUE(first.Proposal && second.Proposal);
    EXPECT_EQ(postings(*second.Proposal), postings(*first.Proposal));
    // A changed card updates its line, and only that one.
    writes.mark();
    TVexaBtrieve& cards = file(dbFAHD);
    // Steps through the file in its physical order. Data() points at the current record's buffer,
    // so the change is made there and then stored by UpdateRecord.
    for (bool ok = cards.StepFirstRecord(); ok; ok = cards.StepNextRecord()) {
        auto* c = static_cast<fixed_assets_header_record_type*>(cards.Data());
        if (c->Code.raw() == "B") {
            // July is not the start month, so this is the amount the run uses for B. The amount of
            // A comes out the same as before and its line is not written.
            c->MonthDepr = RunCompany::money(4);
            cards.UpdateRecord();
        }
    }
    EXPECT_TRUE(run(20240731).LinesWritten);
    EXPECT_EQ(writes.updates(dbFALN), 1);
    // Together with the count of updates this shows that nothing was inserted or deleted.
    EXPECT_EQ(writes.all(dbFALN), 1);
    EXPECT_EQ(lineOf("B", 2024, 7), 4.0);
}

TEST_F(FAssRun, QuarterlyModeKeysTheQuarterAndDatesTheEntryAtItsEnd)
{
    // The flag is read from the company's settings, so run() needs no argument for quarterly mode.
    assets.setPeriodFlag(3);  // any non-zero value
    card({"FIXED", 20240101, 20281231, 0, "", 9, 6});
    const vx::fa::RunResult r = run(20240815);
    // August belongs to the third quarter, so the line is stored under Month 900. The start was in
    // January, so the later amount of 6 applies.
    EXPECT_EQ(lineOf("FIXED", 2024, 900), 6.0) << "the month's amount, not three times it";
    EXPECT_EQ(lineOf("FIXED", 2024, 8), -1.0);
    ASSERT_TRUE(r.Proposal);
    EXPECT_EQ(r.Proposal->TransDate, 20240930);
    EXPECT_EQ(vx::fa::runLineMonth(20240815, true), 900);
    EXPECT_EQ(vx::fa::runPeriodEnd(20241102, true), 20241231);
    EXPECT_EQ(vx::fa::runPeriodEnd(20240215, false), 20240229);
}

TEST_F(FAssRun, AStopBetweenAssetsCommitsWhatWasWrittenAndProposesNothing)
{
    for (const char* code : {"A", "B", "C", "D"})
        card({code, 20240101, 20281231, 0, "", 1, 1});
    int steps = 0;
    vx::RunHooks hooks;
    hooks.progressStep = [&steps] { ++steps; };
    // Both hooks share the counter, so the stop is asked for once two assets are done. A and B,
    // the first two by key, keep their lines and C gets none. A stopped run makes no proposal,
    // since the entry would cover only part of the assets.
    hooks.stopRequested = [&steps] { return steps == 2; };
    const vx::fa::RunResult r = run(20240331, true, true, hooks);
    EXPECT_TRUE(r.Stopped);
    EXPECT_FALSE(r.Proposal);
    EXPECT_EQ(lineOf("A", 2024, 3), 1.0);
    EXPECT_EQ(lineOf("B", 2024, 3), 1.0);
    EXPECT_EQ(lineOf("C", 2024, 3), -1.0);
}

TEST_F(FAssRun, DefaultDateIsTheEndOfTheWorkingDatesPeriodOrOfTheLastOne)
{
    EXPECT_EQ(vx::fa::defaultRunDate(20240517), 20240531);
    EXPECT_EQ(vx::fa::defaultRunDate(20251203), 20251231);
    // A working date outside the open years, on either side, gives the end of the last open period
    // and not the nearest one.
    EXPECT_EQ(vx::fa::defaultRunDate(20270105), 20251231) << "beyond the open years";
    EXPECT_EQ(vx::fa::defaultRunDate(20200105), 20251231) << "before them";
}

TEST_F(FAssRun, AFailedWriteOrAMissingFormulaLeavesTheLinesAsTheyWere)
{
    // Builds the same state for every attempt. The formula file is cleared as well, so that TIES
    // is not already there when it is added again.
    const auto setUp = [this] {
        clearFile(dbFAHD);
        clearFile(dbFALN);
        clearFile(dbWDED);
        assets.addFormula("TIES", {"B10/60"});
        card({"A", 20240101, 20281231, 1200, "TIES"});
        card({"B", 20240101, 20281231, 0, "", 2, 2});
        card({"C", 20240101, 20281231, 0, "", 3, 3});
        card({"D", 20240101, 20281231, 0, "", 4, 4});
        card({"E", 20240101, 20281231, 0, "", 5, 5});
        assets.addMonthLine("B", 2024, 3, 1);  // updated
        assets.addMonthLine("D", 2024, 3, 4);  // left alone
    };
    std::vector<QByteArray> before;
    vxtest::FaultLoopOptions options;
    // The snapshot is taken after the setup, so it holds the two lines of B and D that a failed
    // run must leave behind.
    options.Prepare = [&] {
        setUp();
        before = records(dbFALN);
    };
    // Once a run gets through without a failure, every asset must have its line, which shows that
    // the earlier failures did not spoil later runs.
    options.Completed = [&] {
        for (const char* code : {"A", "B", "C", "D", "E"})
            EXPECT_GT(lineOf(code, 2024, 3), 0) << code;
    };
    std::optional<vx::fa::RunResult> last;
    const int failures = vxtest::faultLoop(
        {"insert", "update", "commit"},
        [&] {
            // Emptied before each attempt, so that a result left from another attempt cannot be
            // taken for this one's.
            last.reset();
            try {
                last = run(20240331);
                return true;
            } catch (const EBtrieveException&) {
                // Only a failure of the record manager counts as the expected one. Any other
                // exception leaves the lambda and is not hidden.
                return false;
            }
        },
        [&] {
            // Compares whole records, so a line that was inserted or an amount that was changed
            // before the failure would show.
            EXPECT_EQ(records(dbFALN), before);
            EXPECT_FALSE(last) << "no proposal";
        },
        options);
    // Three inserts, one update and the commit make at least five places where the run can fail.
    EXPECT_GE(failures, 5);

    // A formula gone by the third asset: nothing of the first two stays.
    setUp();
    TVexaBtrieve& cards = file(dbFAHD);
    for (bool ok = cards.StepFirstRecord(); ok; ok = cards.StepNextRecord()) {
        auto* c = static_cast<fixed_assets_header_record_type*>(cards.Data());
        if (c->Code.raw() == "C") {
            // C comes after A and B in key order, so when its formula is found missing the run has
            // already inserted A's line and updated B's. Both must be undone.
            c->FormulaCode.setRaw("NERA");
            cards.UpdateRecord();
        }
    }
    before = records(dbFALN);
    try {
        run(20240331);
        // Reached only when the run throws nothing.
        ADD_FAILURE() << "the missing formula must stop the run";
    } catch (const EVexadorException& e) {
        // Builds the expected exception and compares the texts, so the error number, the field's
        // name and the missing code must all agree.
        EXPECT_EQ(e.message(), EVexadorException(1052, QStringLiteral("Formulės kodo"), QStringLiteral("NERA")).message());
    }
    EXPECT_EQ(records(dbFALN), before);
}

}  // namespace

namespace {

// The plan a card of fixed amounts shows is what the run then writes: every period the run
// is asked for, from before the card's start to after its end, monthly and quarterly, and the
// plan told as runs of equal amounts.
TEST_F(FAssRun, ThePlanOfFixedAmountsIsWhatTheRunWrites)
{
    // Each text can be worked out from its spec. MAY has 100 for the start month and 50 for each
    // of the 11 months from June to April: 100 + 550 = 650. QMAR has 9 for the first quarter and 6
    // for each of the next three, 27 in all.
    const struct {
        AssetSpec Spec;
        bool Quarterly;
        const char* Text;
    } cases[] = {
        {{"MAY", 20240515, 20250430, 0, "", 100, 50}, false,
         "Nusidėvėjimo planas: 2024.05 – 100,00; 2024.06–2025.04 po 50,00 (11 mėn.). Iš viso 650,00."},
        // An end inside its month: the run passes over that month's last day.
        {{"MID", 20240101, 20240415, 0, "", 7, 3}, false,
         "Nusidėvėjimo planas: 2024.01 – 7,00; 2024.02–2024.03 po 3,00 (2 mėn.). Iš viso 13,00."},
        // Equal amounts join; a negative one is written as nothing.
        {{"EVEN", 20241201, 20250228, 0, "", 4, 4}, false, "Nusidėvėjimo planas: 2024.12–2025.02 po 4,00 (3 mėn.). Iš viso 12,00."},
        {{"NEG", 20240301, 20240430, 0, "", 5, -2}, false,
         "Nusidėvėjimo planas: 2024.03 – 5,00; 2024.04 – 0,00. Iš viso 5,00."},
        // Quarterly, a start in the quarter's last month takes the first amount, else the later one.
        {{"QMAR", 20240310, 20241231, 0, "", 9, 6}, true,
         "Nusidėvėjimo planas: 2024.03 – 9,00; 2024.06–2024.12 po 6,00 (3 ketv.). Iš viso 27,00."},
        {{"QFEB", 20240210, 20240930, 0, "", 9, 6}, true, "Nusidėvėjimo planas: 2024.03–2024.09 po 6,00 (3 ketv.). Iš viso 18,00."},
        {{"NO-END", 20240101, 18991230, 0, "", 9, 6}, false, "Nusidėvėjimo planas: nėra."},
        {{"OUT", 20240101, 20241231, 0, "", 9, 6, 0, 0, 0, faUSE_NOT_IN_USE}, false, "Nusidėvėjimo planas: nėra."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Spec.Code);
        clearFile(dbFAHD);
        // The lines of the case before must go, or they would be read as written by this one.
        clearFile(dbFALN);
        // The run takes the mode from the settings and the plan takes it as an argument, so the
        // two must be set alike.
        assets.setPeriodFlag(c.Quarterly ? 3 : 0);
        card(c.Spec);
        // The plan is worked out from a card built from the same spec, without reading the lines,
        // so it cannot simply repeat what the run stored.
        const fixed_assets_header_record_type stored = vxtest::assetCard(c.Spec);
        const std::vector<vx::fa::PlannedDepreciation> plan = vx::fa::fixedAmountPlan(stored, c.Quarterly);
        EXPECT_EQ(vx::fa::fixedAmountPlanText(plan, c.Quarterly), QString::fromUtf8(c.Text));
        // Every period end from a year before the start to a year after the end's year.
        std::map<std::pair<int, int>, int64_t> planned, written;
        // The plan is keyed as the run stores its lines: a quarter ending on 20240930 becomes year
        // 2024 and Month 900.
        for (const vx::fa::PlannedDepreciation& p : plan)
            planned[{p.PeriodEnd / 10000, vx::fa::runLineMonth(p.PeriodEnd, c.Quarterly)}] = p.Amount;
        const int firstYear = c.Spec.StartDate / 10000 - 1;
        // Four years are run, with a first day for each month moved to its period's end. In
        // quarterly mode three months lead to the same date, and the repeated runs find the line
        // already right. Posting is off, as only the lines are compared.
        for (int y = firstYear; y <= firstYear + 3; ++y)
            for (int m = 1; m <= 12; ++m)
                run(vx::fa::runPeriodEnd(y * 10000 + m * 100 + 1, c.Quarterly), true, false);
        for (const auto& l : assets.lines(c.Spec.Code))
            written[{l.Year, l.Month}] = l.Depreciation;
        // The maps must agree both ways: a period the run wrote outside the plan fails, and so
        // does a planned one it passed over. A planned amount of 0, as for NEG in April 2024,
        // needs a stored line of 0.
        EXPECT_EQ(written, planned);
    }
}

}  // namespace
