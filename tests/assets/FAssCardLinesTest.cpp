// The save of an asset card's lines on a company: what is left alone, updated, deleted and
// inserted (counted in writes), the other kind of line untouched, a code change taking every
// line along, lines already under the new code, and a failing write leaving the lines as
// they were.
#include "assets/FAssCardLines.h"

#include "data/lBtrErr.h"
#include "support/AssetFiles.h"
#include "support/BtrieveWrites.h"
#include "support/FaultLoop.h"

#include <gtest/gtest.h>

namespace {

using vxtest::monthLine;
using vxtest::quarterLine;

code_type lineCode(const char* aText)
{
    code_type c{};
    c.setRaw(aText);
    return c;
}

// A line as year, Month, amount (units) and link, for comparisons.
struct Seen {
    // Quarter lines carry the quarter times 300 in Month, so quarter 1 reads as 300 and quarter 3
    // as 900, well clear of months 1 to 12.
    int Year, Month;
    double Amount;
    int TransNo;
    bool operator==(const Seen&) const = default;
};
// Lets a failed comparison print readable lines, for example "2024/2 11 #5" for February with 11
// units linked to entry 5.
std::ostream& operator<<(std::ostream& os, const Seen& s)
{
    return os << s.Year << "/" << s.Month << " " << s.Amount << " #" << s.TransNo;
}

class FAssCardLines : public vxtest::RunCompanyTest {
protected:
    // Reads the stored lines back in the order the support class returns them. Amounts are stored
    // in ten-thousandths of a unit, so 110000 becomes 11.
    std::vector<Seen> seen(const char* aCode)
    {
        std::vector<Seen> out;
        for (const auto& l : assets.lines(aCode))
            out.push_back({l.Year, l.Month, double(l.Depreciation) / 10000, l.TransNo});
        return out;
    }
    // Stamps the new code on its own copy of the edited lines and hands both codes to the code
    // under test. It opens no transaction, so a caller that needs rollback must supply one.
    void save(const char* aOld, const char* aNew, std::vector<fixed_assets_line_record_type> aEdited,
              bool aQuarterly = false)
    {
        for (auto& l : aEdited)
            l.Code = lineCode(aNew);
        vx::fa::saveCardLines(file(dbFALN), lineCode(aOld), lineCode(aNew), std::move(aEdited), aQuarterly);
    }
    vxtest::AssetFiles assets{*this};
};

// February differs in amount and link, yet that is one update. December 2023 is absent from the
// edited lines and makes the one delete, while January and March are equal and cost no write.
TEST_F(FAssCardLines, EqualLinesStayChangedOnesAreUpdatedTheRestDeletedOrInserted)
{
    assets.addMonthLine("A", 2024, 1, 10);
    const int32_t feb = assets.addMonthLine("A", 2024, 2, 10);
    assets.addMonthLine("A", 2024, 3, 10);
    assets.addMonthLine("A", 2023, 12, 4);  // outside the grid now
    // Created after the starting lines are stored, so their inserts stay out of the counts.
    vxtest::BtrieveWrites writes;
    save("A", "A", {monthLine("A", 2024, 1, 10), monthLine("A", 2024, 2, 11, 5), monthLine("A", 2024, 3, 10)});
    EXPECT_EQ(writes.updates(dbFALN), 1);
    EXPECT_EQ(writes.deletes(dbFALN), 1);
    EXPECT_EQ(writes.inserts(dbFALN), 0);
    EXPECT_EQ(seen("A"), (std::vector<Seen>{{2024, 1, 10, 0}, {2024, 2, 11, 5}, {2024, 3, 10, 0}}));
    EXPECT_EQ(assets.lines("A")[1].No, feb) << "updated in place";

    // Restarts the count. Without it the update and the delete of the first save would still show
    // in the total below.
    writes.mark();
    save("A", "A", {monthLine("A", 2024, 1, 10), monthLine("A", 2024, 2, 11, 5), monthLine("A", 2024, 3, 10)});
    EXPECT_EQ(writes.all(dbFALN), 0) << "nothing changed, nothing written";

    writes.mark();
    save("A", "A",
         {monthLine("A", 2024, 1, 10), monthLine("A", 2024, 2, 11, 5), monthLine("A", 2024, 3, 10),
          monthLine("A", 2024, 4, 0)});
    // April has a zero amount and is inserted all the same: a line is stored because it is in the
    // edited list, not because it has a value.
    EXPECT_EQ(writes.inserts(dbFALN), 1);
    EXPECT_EQ(writes.all(dbFALN), 1);
    EXPECT_GT(assets.lines("A")[3].No, 0);
}

TEST_F(FAssCardLines, TheOtherKindOfLineIsNotTouched)
{
    assets.addMonthLine("A", 2024, 7, 1);
    assets.addQuarterLine("A", 2024, 3, 30);
    vxtest::BtrieveWrites writes;
    // Monthly mode: the quarter's line stays.
    save("A", "A", {monthLine("A", 2024, 7, 2), monthLine("A", 2024, 8, 0), monthLine("A", 2024, 9, 0)});
    EXPECT_EQ(seen("A"),
              (std::vector<Seen>{{2024, 7, 2, 0}, {2024, 8, 0, 0}, {2024, 9, 0, 0}, {2024, 900, 30, 0}}));
    // Quarterly mode: the month lines stay, the quarter's line is rewritten.
    writes.mark();
    // The list holds no month lines, so a save that ignored the kind would delete July to
    // September here.
    save("A", "A", {quarterLine("A", 2024, 3, 31)}, true);
    EXPECT_EQ(writes.updates(dbFALN), 1);
    EXPECT_EQ(writes.all(dbFALN), 1);
    EXPECT_EQ(seen("A"),
              (std::vector<Seen>{{2024, 7, 2, 0}, {2024, 8, 0, 0}, {2024, 9, 0, 0}, {2024, 900, 31, 0}}));
}

TEST_F(FAssCardLines, ACodeChangeTakesEveryLineAlong)
{
    assets.addMonthLine("OLD", 2024, 1, 1);
    assets.addMonthLine("OLD", 2024, 2, 2);
    assets.addMonthLine("OLD", 2022, 5, 9);       // outside the grid: deleted as ever
    assets.addQuarterLine("OLD", 2024, 1, 3);     // the other kind: moved
    assets.addMonthLine("NEW", 2024, 2, 50);      // under the new code already: gives way
    assets.addMonthLine("NEW", 2024, 3, 60);      // the card's own now
    assets.addMonthLine("OTHER", 2024, 1, 7);
    // Neither May 2022 nor the quarter is in this list. The month is of the kind being edited and
    // is dropped, whereas the quarter is of the other kind and must arrive under NEW as Month 300.
    save("OLD", "NEW", {monthLine("NEW", 2024, 1, 1), monthLine("NEW", 2024, 2, 2), monthLine("NEW", 2024, 3, 3)});
    EXPECT_TRUE(assets.lines("OLD").empty());
    EXPECT_EQ(seen("NEW"), (std::vector<Seen>{{2024, 1, 1, 0}, {2024, 2, 2, 0}, {2024, 3, 3, 0}, {2024, 300, 3, 0}}));
    // Shows that the save picks its lines by code and leaves a third card alone.
    EXPECT_EQ(seen("OTHER"), (std::vector<Seen>{{2024, 1, 7, 0}}));
}

TEST_F(FAssCardLines, AFailedWriteOfACodeChangeLeavesTheLinesAsTheyWere)
{
    const auto setUp = [this] {
        // Emptying the file first gives every preparation the same five lines, whatever an earlier
        // attempt left behind.
        clearFile(dbFALN);
        assets.addMonthLine("OLD", 2024, 1, 1);
        assets.addMonthLine("OLD", 2024, 2, 2);
        assets.addMonthLine("OLD", 2023, 2, 2);
        assets.addQuarterLine("OLD", 2024, 1, 3);
        assets.addMonthLine("NEW", 2024, 2, 50);
    };
    std::vector<QByteArray> before;
    vxtest::FaultLoopOptions options;
    options.Prepare = [&] {
        setUp();
        // The snapshot is taken after the setup and as whole records, so a change in any byte or a
        // lost line shows up.
        before = records(dbFALN);
    };
    const int failures = vxtest::faultLoop(
        {"insert", "update", "delete", "commit"},
        [&] {
            try {
                TxBtrieve& f = file(dbFALN);
                f.BeginTransaction();
                try {
                    save("OLD", "NEW",
                         {monthLine("NEW", 2024, 1, 1), monthLine("NEW", 2024, 2, 2), monthLine("NEW", 2024, 3, 3)});
                    f.EndTransaction();
                } catch (...) {
                    // The rollback comes before the rethrow, so the file is already restored when
                    // the outer handler reports the failure. That handler turns just Btrieve
                    // errors into false; another exception would escape it.
                    f.AbortTransaction();
                    throw;
                }
                return true;
            } catch (const EBtrieveException&) {
                return false;
            }
        },
        [&] { EXPECT_EQ(records(dbFALN), before); }, options);
    EXPECT_GE(failures, 4);
    // The loop has to end with an attempt that succeeds, because this is the finished result:
    // February 2023 gone, the quarter moved and the old February under NEW replaced.
    EXPECT_EQ(seen("NEW"), (std::vector<Seen>{{2024, 1, 1, 0}, {2024, 2, 2, 0}, {2024, 3, 3, 0}, {2024, 300, 3, 0}}));
}

}  // namespace
