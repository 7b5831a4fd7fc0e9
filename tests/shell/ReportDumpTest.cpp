// The report dump of the test support: a small viewer filled by hand reads back as its
// text, and a changed cell is named by its section, row and column.
#include "support/ReportDump.h"

#include "shell/Report.h"
#include "support/FixedClock.h"
#include "support/LoadedCompany.h"

#include <gtest/gtest.h>

namespace {

// Fills the viewer's grids directly and never shows the form, so no layout runs and the dump sees
// just the cells written here.
class ReportDump : public ::testing::Test {
protected:
    ReportDump()
    {
        form.sgTitle.setColCount(1);
        form.sgTitle.appendRow({QStringLiteral("UAB „Bandymas“")});
        form.sgTitle.appendRow({QStringLiteral("SKOLŲ ATASKAITA")});
        form.sgReportLines.setColCount(4);
        form.sgReportLines.FixedCols = 1;
        form.sgNewPage.setColCount(4);
        form.sgNewPage.FixedCols = 1;
        form.sgNewPage.appendRow({QStringLiteral("mRepeat"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")});
        form.sgNewPage.appendRow({QString(), QStringLiteral("Klientas"), QStringLiteral("Debetas"), QStringLiteral("Kreditas")});
        form.sgHeader.setColCount(3);
        // The header grid has no marker column, so its column n describes column n + 1 of the
        // lines: 1 and 2 here type Debetas and Kreditas. Its column 0 stays blank and reads back
        // as an empty first cell.
        form.sgHeader.setCell(1, 0, QStringLiteral("mRight NUMBER0.00"));
        form.sgHeader.setCell(2, 0, QStringLiteral("mRight NUMBER0.00"));
        // Three cells are given for four columns. The dump leaves out blank cells at a row's end
        // but keeps those in the middle, as the mEnd row shows with its empty Debetas.
        form.sgReportLines.appendRow({QStringLiteral("mBeg"), QStringLiteral("PIRK"), QStringLiteral("100,00")});
        form.sgReportLines.appendRow({QString(), QStringLiteral("PIRK"), QStringLiteral("50,00")});
        form.sgReportLines.appendRow({QStringLiteral("mEnd"), QStringLiteral("PIRK"), QString(), QStringLiteral("120,00")});
        form.sgReportLines.appendRow({QStringLiteral("mRight"), QStringLiteral("Viso"), QStringLiteral("150,00"),
                                      QStringLiteral("120,00")});
    }

    // The clock and the company come before the form, so they are in place while it is built and
    // until it is destroyed.
    vxtest::FixedClock clock{QDate(2024, 6, 15)};
    vxtest::LoadedCompany company;
    TReportForm form{nullptr, 1030};
};

// The raw text begins with a line break. reportMatches accepts it, while the exact comparison with
// the dump cuts it off with mid(1).
const QString kExpected = QStringLiteral(R"(
[title]
UAB „Bandymas“
SKOLŲ ATASKAITA
[columns]
 | mRight NUMBER0.00 | mRight NUMBER0.00
[page header]
mRepeat | - | - | -
 | Klientas | Debetas | Kreditas
[body]
mBeg | PIRK | 100,00
 | PIRK | 50,00
mEnd | PIRK |  | 120,00
mRight | Viso | 150,00 | 120,00
)");

TEST_F(ReportDump, TheViewersGridsReadBackAsTheirText)
{
    EXPECT_TRUE(vxtest::reportMatches(form.Grids, kExpected));
    EXPECT_EQ(vxtest::dumpReport(form.Grids), kExpected.mid(1));
}

TEST_F(ReportDump, ADifferenceIsNamedBySectionRowAndColumn)
{
    const struct {
        const char* name;
        std::function<void(TReportGrids&)> change;
        const char* message;
    } cases[] = {
        {"a body cell", [](TReportGrids& g) { g.sgReportLines.setCell(3, 2, QStringLiteral("121,00")); },
         "body row 2 column 3: expected \"120,00\", got \"121,00\""},
        {"a marker", [](TReportGrids& g) { g.sgReportLines.setCell(0, 0, QString()); },
         "body row 0 column 0: expected \"mBeg\", got \"\""},
        {"a title row", [](TReportGrids& g) { g.sgTitle.setCell(0, 1, QStringLiteral("SKOLOS")); },
         "title row 1 column 0: expected \"SKOLŲ ATASKAITA\", got \"SKOLOS\""},
        {"a column type", [](TReportGrids& g) { g.sgHeader.setCell(2, 0, QStringLiteral("mCenter")); },
         "columns row 0 column 2: expected \"mRight NUMBER0.00\", got \"mCenter\""},
        {"a row more", [](TReportGrids& g) { g.sgReportLines.appendRow({QString(), QStringLiteral("TIEK")}); },
         "the report goes on at body row 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes a copy, so the differences do not add up from one case to the next.
        TReportGrids changed = form.Grids;
        c.change(changed);
        const ::testing::AssertionResult r = vxtest::reportMatches(changed, kExpected);
        ASSERT_FALSE(r);
        // Only the beginning of the message is compared, so more text may follow it. setCell takes
        // the column first, so setCell(3, 2) is reported as row 2 column 3, both counted from 0.
        EXPECT_EQ(std::string(r.message()).rfind(c.message, 0), 0u) << r.message();
    }
}

}  // namespace
