/*
 * Checks the filler that turns a spreadsheet template into a document: tag names in cells become
 * short codes, cells with codes go to a callback that writes the values, and a block of line rows
 * is repeated for the document's lines. The fixture writes a small template to a temporary folder,
 * opens it and lends the filler its workbook and its row and column counts. Rows and columns count
 * from 1. The progress callbacks are recorded, so that announced steps can be compared with those
 * done.
 */
#include "shell/TemplateFiller.h"

#include "platform/workbook/TemplateWorkbook.h"
#include "platform_workbook/TemplateFiles.h"
#include "support/QtPrint.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

using vx::LineBlock;
using vx::TagCell;
using vx::TemplateFiller;
using vx::TemplateTags;
using vxtest::SheetCell;

// Tags 1 and 2 of the header, 3 and 4 of the lines (matched 4 before 3); tag 5 repeats
// tag 1's name.
const TemplateTags& tags()
{
    // Built once and kept for the whole run, so the returned reference stays valid.
    static const TemplateTags t({QStringLiteral("NO"), QStringLiteral("DATE"), QStringLiteral("LINE.CODE"),
                                 QStringLiteral("LINE.QTY"), QStringLiteral("NO")},
                                {4, 3});
    return t;
}

class TemplateFillerTest : public ::testing::Test {
protected:
    // Opens a template of these cells; rows and columns are its used extent.
    vx::TemplateWorkbook& open(const std::vector<SheetCell>& aCells, const std::map<int, double>& aHeights = {})
    {
        // The counter gives each template its own file, because the previous workbook is still
        // open while the next one is written.
        const QString file = dir.path() + QStringLiteral("/forma%1.xlsx").arg(++made);
        vxtest::writeCellsTemplate(file, aCells, aHeights);
        book = std::make_unique<vx::TemplateWorkbook>(file);
        rows = book->rowCount();
        columns = book->columnCount();
        return *book;
    }
    TemplateFiller filler(TemplateFiller::Cells aCells = TemplateFiller::Cells::Texts)
    {
        // The callbacks report the start of a pass, steps done and the end; passes.back() relies
        // on a pass being announced before its first step. They capture the fixture, so a filler
        // must not outlive it.
        return TemplateFiller(*book, tags(), rows, columns, aCells,
                              {[this](int n) { passes.push_back({n, 0}); }, [this](int n) { passes.back().second += n; },
                               [this] { ++stops; }});
    }
    QString text(int r, int c) const { return book->cellText(r, c); }

    QTemporaryDir dir;
    int made = 0;
    std::unique_ptr<vx::TemplateWorkbook> book;
    // Shared with the filler: fillLineBlock updates rows itself, but a callback that inserts rows
    // must raise it, or the walk ends too early.
    int rows = 0, columns = 0;
    std::vector<std::pair<int, int>> passes;  // each pass's steps announced and done
    int stops = 0;
};

TEST(TemplateTags, NamesCodesAndTheTagsATextHolds)
{
    const TemplateTags& t = tags();
    EXPECT_EQ(t.count(), 5);
    EXPECT_EQ(t.code(3), QStringLiteral("@03"));
    EXPECT_EQ(t.named(QStringLiteral("@LINE.QTY")), 4);
    EXPECT_EQ(t.named(QStringLiteral("@NO")), 1) << "the first of equal names";
    EXPECT_EQ(t.named(QStringLiteral("Nr. @NO")), 0) << "a name counts only as the whole text";
    EXPECT_EQ(t.named(QStringLiteral("@NO ")), 0);
    EXPECT_EQ(t.named(QStringLiteral("@no")), 0) << "names are matched case-sensitively";
    EXPECT_EQ(t.held(QStringLiteral("@04 x @02 @01")), (std::vector<int>{1, 2, 4})) << "in number order";
    // Tag 1 is no line tag and is left out; the order 4, 3 comes from the tag table, not from the
    // text.
    EXPECT_EQ(t.heldLines(QStringLiteral("@03 @04 @01")), (std::vector<int>{4, 3})) << "in the line order";
    EXPECT_TRUE(t.held(QStringLiteral("@99 @NO")).empty());
    EXPECT_TRUE(t.isLine(3));
    EXPECT_FALSE(t.isLine(1));

    // Past 99 the tens become a letter, with A for 10, so 105 is written as A and 5.
    std::vector<QString> many(120, QStringLiteral("X"));
    EXPECT_EQ(TemplateTags(many).code(105), QStringLiteral("@A5")) << "codes past 99 as the invoice writes them";
}

TEST_F(TemplateFillerTest, NamesBecomeCodesOnlyWhereTheyFillTheCell)
{
    open({{1, 1, QStringLiteral("@DATE")},
          {1, 2, QStringLiteral("Nr. @NO")},
          {1, 3, QStringLiteral("@NO")},
          {2, 1, QStringLiteral("@UNKNOWN")},
          {2, 2, 12.5},
          {2, 3, QStringLiteral("be etikečių")}});
    std::vector<std::pair<QString, std::vector<int>>> seen;
    // A cell that is wholly a known name is rewritten before the callback sees it. A name inside a
    // longer text stays and reports no tags.
    filler().namesToCodes([&](const TagCell& c) { seen.emplace_back(c.text, c.tags); });
    EXPECT_EQ(text(1, 1), QStringLiteral("@02"));
    EXPECT_EQ(text(1, 2), QStringLiteral("Nr. @NO"));
    EXPECT_EQ(text(1, 3), QStringLiteral("@01"));
    EXPECT_EQ(text(2, 1), QStringLiteral("@UNKNOWN"));
    EXPECT_EQ(text(2, 2), QStringLiteral("12.5"));
    using Seen = std::vector<std::pair<QString, std::vector<int>>>;
    EXPECT_EQ(seen, (Seen{{QStringLiteral("@02"), {2}},
                          {QStringLiteral("Nr. @NO"), {}},
                          {QStringLiteral("@01"), {1}},
                          {QStringLiteral("@UNKNOWN"), {}}}))
        << "every cell that holds \"@\", as it then stands";
}

TEST_F(TemplateFillerTest, HeaderCellsComeWithEveryTagTheyHold)
{
    open({{1, 1, QStringLiteral("@01 / @02")},
          {1, 2, QStringLiteral("Kiekis @04")},
          {2, 1, QStringLiteral("info@imone.lt")},
          {2, 2, QStringLiteral("be žymės")},
          {3, 1, 7.0}});
    // last() is the final entry of tags, or 0 when the cell holds none.
    struct Seen {
        int row, col;
        QString text;
        std::vector<int> tags;
        int last;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    // The filler is a temporary destroyed at the end of this statement, so its progress has
    // already stopped when stops is checked.
    filler().fillHeader([&](const TagCell& c) { seen.push_back({c.row, c.col, c.text, c.tags, c.last()}); });
    EXPECT_EQ(seen, (std::vector<Seen>{{1, 1, QStringLiteral("@01 / @02"), {1, 2}, 2},
                                       {1, 2, QStringLiteral("Kiekis @04"), {4}, 4},
                                       {2, 1, QStringLiteral("info@imone.lt"), {}, 0}}))
        << "the document decides what a line tag or a text of no tag gets";
    ASSERT_EQ(passes.size(), 1u);
    // Three rows by two columns announce 6 steps; empty cells and numbers count as well.
    EXPECT_EQ(passes[0].first, rows * columns);
    EXPECT_EQ(passes[0].second, passes[0].first) << "a pass ends where it said it would";
    EXPECT_EQ(stops, 1) << "the progress ends with the filler";
}

TEST_F(TemplateFillerTest, RowsAFillAddsAreWalkedToo)
{
    open({{1, 1, QStringLiteral("@01")}, {2, 1, QStringLiteral("@02")}});
    TemplateFiller f = filler();
    std::vector<int> visited;
    f.fillHeader([&](const TagCell& c) {
        visited.push_back(c.row);
        if (c.row == 1) {
            // The copy of row 1 becomes row 2 and pushes the old row 2 down to 3. The copy still
            // holds its tag, so it is visited too, and the test on row 1 keeps it from being
            // copied again.
            book->copyRows(1, 1, 1);  // as the VAT rows of a print do
            ++rows;
        }
    });
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3}));
}

TEST_F(TemplateFillerTest, FormulaResultsAreReadOnlyWhenAsked)
{
    const QString file = dir.path() + QStringLiteral("/formule.xlsx");
    lxw_workbook* wb = workbook_new(file.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Aktas");
    worksheet_write_string(ws, 0, 0, "@NO", nullptr);
    // libxlsxwriter counts from 0, so this is cell (2, 1) of the workbook. It does not calculate
    // formulas, so the result is stored explicitly.
    worksheet_write_formula_str(ws, 1, 0, "=\"@\" & \"NO\"", nullptr, "@NO");
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    book = std::make_unique<vx::TemplateWorkbook>(file);
    rows = book->rowCount();
    columns = book->columnCount();

    EXPECT_EQ(filler().tagText(2, 1), QString());
    EXPECT_EQ(filler(TemplateFiller::Cells::TextsAndResults).tagText(2, 1), QStringLiteral("@NO"));
    // The first pass looks at texts only and must leave the formula in place. The second also
    // reads results: this one equals a name, so the code replaces the formula.
    filler().namesToCodes();
    EXPECT_EQ(book->cell(2, 1).formula, QStringLiteral("\"@\" & \"NO\"")) << "a formula is no tag of its own";
    filler(TemplateFiller::Cells::TextsAndResults).namesToCodes();
    EXPECT_EQ(text(1, 1), QStringLiteral("@01"));
    EXPECT_EQ(text(2, 1), QStringLiteral("@01"));
    EXPECT_TRUE(book->cell(2, 1).formula.isEmpty());
}

TEST_F(TemplateFillerTest, TheLineBlockRunsFromTheFirstToTheLastRowOfALineTag)
{
    open({{1, 1, QStringLiteral("@01")},
          {2, 1, QStringLiteral("@03")},
          {3, 1, QStringLiteral("tarp jų")},
          {4, 2, QStringLiteral("x @04 y")},
          {5, 1, QStringLiteral("@02")}});
    // Rows 2 and 4 hold line tags, so row 3 between them belongs to the block although it has
    // none. The header tags in rows 1 and 5 stay outside.
    const LineBlock b = filler().lineBlock();
    EXPECT_EQ(b.first, 2);
    EXPECT_EQ(b.last, 4);
    open({{1, 1, QStringLiteral("@01 @02")}, {2, 1, QStringLiteral("@LINE.CODE")}});
    // An empty block converts to false. namesToCodes therefore has to run before lineBlock on a
    // template written with names.
    EXPECT_FALSE(filler().lineBlock()) << "a name is no line tag before it is made a code";
}

// A line row between a header and a footer, with a format, a height and a text without tags.
std::vector<SheetCell> lineTemplate()
{
    // Row 2 is the block. Its third cell has no "@" and is only copied; its fourth has an "@" but
    // no known tag, so it reaches the callback with an empty list.
    return {{1, 1, QStringLiteral("Sąskaita")},
            {2, 1, QStringLiteral("@03"), "@", "Arial", 9, true},
            {2, 2, QStringLiteral("@04 vnt. @03"), "0.00"},
            {2, 3, QStringLiteral("eilutė")},
            {2, 4, QStringLiteral("@99")},
            {3, 1, QStringLiteral("Pabaiga")}};
}

TEST_F(TemplateFillerTest, ALineRowStandsOncePerLineWithItsFormats)
{
    open(lineTemplate(), {{2, 30}});
    const int style1 = book->cellStyle(2, 1), style2 = book->cellStyle(2, 2);
    TemplateFiller f = filler();
    std::vector<std::tuple<int, int, int, std::vector<int>>> seen;
    f.fillLineBlock({2, 2}, 3, [&](int k, const TagCell& c) {
        seen.emplace_back(k, c.row, c.col, c.tags);
        book->writeText(c.row, c.col, QStringLiteral("%1-%2").arg(k).arg(c.last()));
    });
    using Seen = std::vector<std::tuple<int, int, int, std::vector<int>>>;
    EXPECT_EQ(seen, (Seen{{0, 2, 1, {3}}, {0, 2, 2, {4, 3}}, {0, 2, 4, {}},
                          {1, 3, 1, {3}}, {1, 3, 2, {4, 3}}, {1, 3, 4, {}},
                          {2, 4, 1, {3}}, {2, 4, 2, {4, 3}}, {2, 4, 4, {}}}));
    // Three lines need two copies, so 3 rows become 5 and the footer moves from row 3 to row 5.
    EXPECT_EQ(rows, 5);
    for (int r = 2; r <= 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(text(r, 1), QStringLiteral("%1-3").arg(r - 2));
        EXPECT_EQ(text(r, 2), QStringLiteral("%1-3").arg(r - 2));
        EXPECT_EQ(text(r, 3), QStringLiteral("eilutė"));
        EXPECT_EQ(book->cellStyle(r, 1), style1);
        EXPECT_EQ(book->cellStyle(r, 2), style2);
        EXPECT_EQ(book->cellFont(r, 1).name, QStringLiteral("Arial"));
        EXPECT_DOUBLE_EQ(book->rowHeight(r), 30);
    }
    EXPECT_EQ(text(5, 1), QStringLiteral("Pabaiga"));
}

TEST_F(TemplateFillerTest, ABlockWithoutLinesLosesItsTagsOrGoes)
{
    open(lineTemplate());
    int calls = 0;
    // By default the row stays and only its "@" cells are emptied, without asking the callback.
    filler().fillLineBlock({2, 2}, 0, [&](int, const TagCell&) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(text(2, 1), QString());
    EXPECT_EQ(text(2, 2), QString());
    EXPECT_EQ(text(2, 3), QStringLiteral("eilutė")) << "a text without \"@\" stays";
    EXPECT_EQ(text(2, 4), QString()) << "so does no \"@\"";
    EXPECT_EQ(text(3, 1), QStringLiteral("Pabaiga"));

    // Opened afresh, because the first fill has emptied the tags. Deleting the block lowers rows
    // to 2 and brings the footer up to row 2.
    open(lineTemplate());
    filler().fillLineBlock({2, 2}, 0, [&](int, const TagCell&) { ++calls; }, TemplateFiller::NoLines::DeleteRows);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(text(2, 1), QStringLiteral("Pabaiga"));
}

TEST_F(TemplateFillerTest, ATallBlockCopiesItsLastRowAndEmptiesTheRowsNoLineReaches)
{
    const std::vector<SheetCell> cells{{1, 1, QStringLiteral("@03")},
                                       {2, 1, QStringLiteral("@04")},
                                       {3, 1, QStringLiteral("@03 pabaiga")},
                                       {4, 1, QStringLiteral("@01")}};
    struct Case {
        int lines;
        std::vector<QString> column;  // column A afterwards
    };
    // Line k fills row 1 + k, and the copies go below row 3. Two lines need one copy: the block
    // grows to 4 rows, lines take rows 1 and 2, rows 3 and 4 are emptied, and the footer moves to
    // row 5. Five lines need four copies, again leaving two rows over.
    for (const Case& c : {Case{1, {"0", "", "", "@01"}}, Case{2, {"0", "1", "", "", "@01"}},
                          Case{5, {"0", "1", "2", "3", "4", "", "", "@01"}}}) {
        SCOPED_TRACE(c.lines);
        open(cells);
        std::vector<int> copied;
        TemplateFiller f = filler();
        // A replacement for copyRows takes over both duties: copying the rows and raising the
        // shared row count.
        f.copyRows = [&](int aRow, int aCopies) {
            copied = {aRow, aCopies};
            book->copyRows(aRow, aRow, aCopies);
            rows += aCopies;
        };
        f.fillLineBlock({1, 3}, c.lines, [&](int k, const TagCell& t) { book->writeText(t.row, t.col, QString::number(k)); });
        // A single line needs no copy, so the hook is not called and copied stays empty.
        EXPECT_EQ(copied, c.lines > 1 ? (std::vector<int>{3, c.lines - 1}) : std::vector<int>{});
        EXPECT_EQ(rows, 4 + std::max(0, c.lines - 1));
        std::vector<QString> column;
        for (int r = 1; r <= rows; ++r)
            column.push_back(text(r, 1));
        EXPECT_EQ(column, c.column);
    }
}

}  // namespace
