// The report layout on a fixed-pitch measure (every character 100 units, a line 400,
// gap 100), so that positions and the plain-text copy can be checked exactly.
#include "shell/ReportLayout.h"
#include "shell/ReportPainter.h"
#include "support/QtPrint.h"
#include "support/Screenshots.h"

#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <gtest/gtest.h>

namespace {

class PitchMeasure : public ReportMeasure {
public:
    int textWidth(const QString& text) const override { return 100 * static_cast<int>(text.size()); }
    int lineHeight() const override { return 400; }
    int unitsPerInch() const override { return 1000; }
    int pageNumberWidth(const QString& text) const override { return 80 * static_cast<int>(text.size()); }
};

// A body with a marker column and `dataCols` data columns, continuation header sized alike.
TReportGrids makeGrids(int dataCols)
{
    TReportGrids g;
    g.sgReportLines.setColCount(dataCols + 1);
    g.sgReportLines.FixedCols = 1;
    g.sgNewPage.setColCount(dataCols + 1);
    g.sgNewPage.FixedCols = 1;
    g.Used[3] = true;
    return g;
}

// Paper of `lines` body lines: top 0, bottom limit lines * 400.
ReportPaper paperOf(int lines)
{
    ReportPaper p;
    p.width = 20000;
    p.height = lines * 400;
    p.marginLeft = 0;
    p.marginTop = 0;
    p.marginBottom = 0;
    return p;
}

std::vector<QString> bodyTexts(const ReportPage& page)
{
    std::vector<QString> texts;
    for (const ReportItem& item : page.items)
        if (!item.pageNumber)
            texts.push_back(item.text);
    return texts;
}

const ReportItem* findText(const ReportLayout& layout, const QString& text, int* pageIndex = nullptr)
{
    for (size_t p = 0; p < layout.pages.size(); ++p)
        for (const ReportItem& item : layout.pages[p].items)
            if (item.text == text) {
                if (pageIndex)
                    *pageIndex = static_cast<int>(p);
                return &item;
            }
    return nullptr;
}

PitchMeasure pitch;

}  // namespace

TEST(ReportLayout, ColumnWidthsAndCellModes)
{
    TReportGrids g = makeGrids(2);
    g.sgReportLines.appendRow({QStringLiteral("mCenter"), QStringLiteral("Kodas"), QStringLiteral("Suma")});
    g.sgReportLines.appendRow({QString(), QStringLiteral("A1"), QStringLiteral("12,50")});
    g.sgReportLines.appendRow({QStringLiteral("mRight"), QStringLiteral("B"), QStringLiteral("3,00")});
    g.sgReportLines.appendRow({QStringLiteral("mRepeat"), QStringLiteral("-"), QStringLiteral("=")});
    g.sgReportLines.appendRow({QStringLiteral("mCenter"), QStringLiteral("x"), QStringLiteral("Ilgas tekstas")});
    // Widths: column 1 "Kodas " = 600, column 2 "12,50 " = 600 (the centred row 4 and the
    // repeat row do not widen; row 0 counts although it is centred).
    const ReportLayout out = RenderStringGrid(g, paperOf(40), pitch);
    ASSERT_TRUE(out.completed);
    ASSERT_EQ(out.pages.size(), 1u);

    // Plain: text + (Cols + gap - w) / blank blanks; gap = 100 = one blank.
    EXPECT_EQ(out.WordList[1], QStringLiteral("A1     12,50"));
    // Right-aligned row: "B" ends at the column's right edge.
    EXPECT_EQ(out.WordList[2], QStringLiteral("     B   3,00"));
    // Repeat: 600 / 100 of each text, then the gap.
    EXPECT_EQ(out.WordList[3], QStringLiteral("------ ======"));
    // Centred row 0: "Kodas" (500) centred in 600 starts 50 in (50 div 100 = no blank
    // before it, two after); "Suma" gets one blank before it.
    EXPECT_EQ(out.WordList[0], QStringLiteral("Kodas   Suma"));
    // The trailing empty body row is laid out as an empty line.
    EXPECT_EQ(out.WordList.size(), 6);
    EXPECT_EQ(out.WordList.last(), QString());

    const ReportItem* kodas = findText(out, QStringLiteral("Kodas"));
    ASSERT_TRUE(kodas);
    EXPECT_EQ(kodas->textX, 50);
    EXPECT_EQ(kodas->box, QRect(0, 0, 600, 400));
    const ReportItem* b = findText(out, QStringLiteral("B"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->textX, 500);
    EXPECT_EQ(b->box.top(), 800);
    // A centred cell wider than its column widens its box from the box's left edge.
    const ReportItem* wide = findText(out, QStringLiteral("Ilgas tekstas"));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->box.left(), 700);
    EXPECT_EQ(wide->box.width(), 1300);
    EXPECT_EQ(wide->textX, 700);
}

TEST(ReportLayout, RepeatFillsAFortyBlankColumnAndEmptyRepeatDrawsNothing)
{
    TReportGrids g = makeGrids(2);
    g.sgReportLines.appendRow({QString(), QString(39, QLatin1Char('x')), QStringLiteral("a")});
    g.sgReportLines.appendRow({QStringLiteral("mRepeat"), QStringLiteral("-"), QString()});
    const ReportLayout out = RenderStringGrid(g, paperOf(40), pitch);
    EXPECT_EQ(out.WordList[1], QString(40, QLatin1Char('-')));  // trailing blanks removed
    EXPECT_TRUE(findText(out, QString(40, QLatin1Char('-'))));
}

TEST(ReportLayout, HeaderDeclarationsRightAlignAColumn)
{
    TReportGrids g = makeGrids(2);
    g.Used[1] = true;
    g.sgHeader.setColCount(3);
    g.sgHeader.setCell(1, 0, QStringLiteral("mRight NUMBER0.00"));
    g.sgReportLines.appendRow({QString(), QStringLiteral("Pavadinimas"), QStringLiteral("1,00")});
    g.sgReportLines.appendRow({QStringLiteral("mCenter"), QStringLiteral("c"), QStringLiteral("2")});
    const ReportLayout out = RenderStringGrid(g, paperOf(40), pitch);
    // Column 2 is 500 wide: "1,00" ends at its right edge; right wins over centre in row 1.
    EXPECT_EQ(findText(out, QStringLiteral("1,00"))->textX, 1200 + 100 + 100);
    EXPECT_EQ(findText(out, QStringLiteral("2"))->textX, 1200 + 100 + 400);
}

TEST(ReportLayout, PagesBreakWhenFullAndNumberFromStartPageNo)
{
    TReportGrids g = makeGrids(1);
    g.StartPageNo = 7;
    for (int i = 0; i < 10; ++i)
        g.sgReportLines.appendRow({QString(), QStringLiteral("r%1").arg(i)});
    std::vector<int> estimates;
    ReportLayoutHooks hooks;
    hooks.pageEstimate = [&](int e) { estimates.push_back(e); };
    const ReportLayout out = RenderStringGrid(g, paperOf(4), pitch, hooks);
    // 11 rows (the trailing empty one too) at 4 per page: 4, 4, 3, and a page opened
    // after the last full one is not created because the last page is not full.
    ASSERT_EQ(out.pages.size(), 3u);
    EXPECT_EQ(bodyTexts(out.pages[0]), (std::vector<QString>{"r0", "r1", "r2", "r3"}));
    EXPECT_EQ(bodyTexts(out.pages[2]), (std::vector<QString>{"r8", "r9"}));
    EXPECT_EQ(findText(out, QStringLiteral("Psl. 7"))->box.right() + 1, 20000);
    EXPECT_TRUE(findText(out, QStringLiteral("Psl. 9")));
    // Estimate after the first page: 1 * 11 / 4 + 1.
    ASSERT_FALSE(estimates.empty());
    EXPECT_EQ(estimates.front(), 3);
}

TEST(ReportLayout, ForcedBreakRepeatsTitleAndHeaderAndIsNotCopied)
{
    TReportGrids g = makeGrids(1);
    g.Used[0] = g.Used[2] = true;
    g.sgTitle.appendRow({QStringLiteral("UAB Testas")});
    g.sgNewPage.appendRow({QString(), QStringLiteral("Antraštė")});
    g.sgReportLines.appendRow({QString(), QStringLiteral("a")});
    g.sgReportLines.appendRow({QStringLiteral("mNewPage"), QStringLiteral("nematoma")});
    g.sgReportLines.appendRow({QString(), QStringLiteral("b")});
    const ReportLayout out = RenderStringGrid(g, paperOf(20), pitch);
    ASSERT_EQ(out.pages.size(), 2u);
    EXPECT_EQ(bodyTexts(out.pages[1]), (std::vector<QString>{"UAB Testas", QStringLiteral("Antraštė"), "b"}));
    EXPECT_FALSE(findText(out, QStringLiteral("nematoma")));
    // Title copied once; the header into the text copy at every page.
    EXPECT_EQ(out.TitleList, QStringList({QStringLiteral("UAB Testas"), QString()}));
    EXPECT_EQ(out.WordList.count(QStringLiteral("Antraštė")), 2);
    EXPECT_FALSE(out.WordList.contains(QStringLiteral("nematoma")));
}

// A break that ends the body (each document of a print ends with one) opens no page of its
// own, with or without the empty rows builders leave at the end; one with a row after it does.
TEST(ReportLayout, ABreakWithNothingAfterItOpensNoPage)
{
    const struct {
        std::vector<QStringList> after;
        std::size_t pages;
    } cases[] = {
        {{}, 1},
        {{{QString(), QString()}}, 1},
        {{{QString(), QString()}, {QString(), QString()}}, 1},
        {{{QString(), QString()}, {QString(), QStringLiteral("b")}}, 2},
        {{{QStringLiteral("mCenter"), QString()}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after.size());
        TReportGrids g = makeGrids(1);
        g.Used[0] = g.Used[2] = true;
        g.sgTitle.appendRow({QStringLiteral("UAB Testas")});
        g.sgNewPage.appendRow({QString(), QStringLiteral("Antraštė")});
        g.sgReportLines.appendRow({QString(), QStringLiteral("a")});
        g.sgReportLines.appendRow({QStringLiteral("mNewPage"), QString()});
        for (const QStringList& row : c.after)
            g.sgReportLines.appendRow(row);
        const ReportLayout out = RenderStringGrid(g, paperOf(20), pitch);
        EXPECT_EQ(out.pages.size(), c.pages);
        EXPECT_EQ(bodyTexts(out.pages[0]), (std::vector<QString>{"UAB Testas", QStringLiteral("Antraštė"), "a"}));
    }
}

TEST(ReportLayout, FullPageBreakRepeatsOnlyTheHeader)
{
    TReportGrids g = makeGrids(1);
    g.Used[0] = g.Used[2] = true;
    g.sgTitle.appendRow({QStringLiteral("Pavadinimas")});
    g.sgNewPage.appendRow({QString(), QStringLiteral("H")});
    for (int i = 0; i < 6; ++i)
        g.sgReportLines.appendRow({QString(), QStringLiteral("r%1").arg(i)});
    const ReportLayout out = RenderStringGrid(g, paperOf(5), pitch);
    ASSERT_GE(out.pages.size(), 2u);
    // Page 1: title and its empty row, header and its empty row, r0; page 2 starts with
    // the header but not the title.
    EXPECT_EQ(bodyTexts(out.pages[0]), (std::vector<QString>{"Pavadinimas", "H", "r0"}));
    EXPECT_EQ(bodyTexts(out.pages[1]), (std::vector<QString>{"H", "r1", "r2", "r3"}));
}

TEST(ReportLayout, KeepTogetherBlocks)
{
    struct Case {
        const char* name;
        std::vector<QString> markers;   // one per body row, texts are r0, r1, ...
        int linesPerPage;
        std::vector<QString> firstPage;
    };
    const std::vector<Case> cases = {
        // r2..r4 would cross the bottom: the block moves to the next page.
        {"moved", {"", "", "mBeg", "", "mEnd"}, 4, {"r0", "r1"}},
        // The same block at the top of a page is never moved and breaks normally.
        {"at top", {"mBeg", "", "", "", "", "mEnd"}, 4, {"r0", "r1", "r2", "r3"}},
        // mBeg without a later mEnd is an ordinary row.
        {"no end", {"", "", "mBeg", "", ""}, 4, {"r0", "r1", "r2", "r3"}},
        // Another mBeg first: no block.
        {"second beg", {"", "", "mBeg", "", "mBeg", "mEnd"}, 4, {"r0", "r1", "r2", "r3"}},
    };
    for (const Case& c : cases) {
        TReportGrids g = makeGrids(1);
        for (size_t i = 0; i < c.markers.size(); ++i)
            g.sgReportLines.appendRow({c.markers[i], QStringLiteral("r%1").arg(i)});
        const ReportLayout out = RenderStringGrid(g, paperOf(c.linesPerPage), pitch);
        EXPECT_EQ(bodyTexts(out.pages[0]), c.firstPage) << c.name;
    }
}

TEST(ReportLayout, WithoutMarkerColumn)
{
    TReportGrids g;
    g.sgReportLines.setColCount(2);
    g.sgNewPage.setColCount(2);
    g.sgReportLines.appendRow({QStringLiteral("mCenter"), QStringLiteral("x")});
    g.sgReportLines.appendRow({QStringLiteral("mNewPage"), QStringLiteral("y")});
    g.sgReportLines.appendRow({QStringLiteral("mRight"), QStringLiteral("z")});
    const ReportLayout out = RenderStringGrid(g, paperOf(20), pitch);
    // Cell 0 is data: drawn as is, not centred; mNewPage still breaks; mRight right-aligns.
    ASSERT_EQ(out.pages.size(), 2u);
    EXPECT_EQ(findText(out, QStringLiteral("mCenter"))->textX, 0);
    EXPECT_EQ(out.WordList[0], QStringLiteral("mCenter   x"));  // column 0 is "mNewPage " wide
    EXPECT_EQ(findText(out, QStringLiteral("mRight"))->textX, 900 - 600);
}

TEST(ReportLayout, SingleColumnTitleIsCentredOnThePaper)
{
    TReportGrids g = makeGrids(1);
    g.Used[0] = true;
    g.sgTitle.appendRow({QStringLiteral("Centre")});
    g.sgTitle.appendRow({QString(250, QLatin1Char('W'))});
    ReportPaper paper = paperOf(40);
    paper.marginLeft = 1000;
    const ReportLayout out = RenderStringGrid(g, paper, pitch);
    EXPECT_EQ(findText(out, QStringLiteral("Centre"))->box.left(), (20000 - 600) / 2);
    EXPECT_EQ(findText(out, QString(250, QLatin1Char('W')))->box.left(), 1000);  // never left of the margin
}

TEST(ReportLayout, ContinuationHeaderRowZeroDoesNotWiden)
{
    TReportGrids g = makeGrids(1);
    g.Used[2] = true;
    g.sgNewPage.appendRow({QString(), QString(40, QLatin1Char('='))});
    g.sgNewPage.appendRow({QString(), QStringLiteral("Pavadinimas")});
    g.sgReportLines.appendRow({QString(), QStringLiteral("a")});
    const ReportLayout out = RenderStringGrid(g, paperOf(40), pitch);
    // Only header row 1 widens: "Pavadinimas " = 1200; row 0 is drawn clipped to it.
    EXPECT_EQ(out.WordList[1], QStringLiteral("Pavadinimas"));
    EXPECT_EQ(findText(out, QStringLiteral("a"))->box.width(), 1200);
    EXPECT_EQ(findText(out, QString(40, QLatin1Char('=')))->box.width(), 1200);
}

// A caption row between rules, a right-aligned amount, a rule repeated in the second column
// and a title row centred over it: widths 600, 900 and 500 (gap 100).
TReportGrids spreadGrids()
{
    TReportGrids g = makeGrids(3);
    g.Used[0] = g.Used[1] = g.Used[2] = true;
    g.sgTitle.setColCount(4);
    g.sgTitle.FixedCols = 1;
    g.sgTitle.appendRow({QStringLiteral("mCenter"), QString(), QStringLiteral("Sąrašas"), QString()});
    g.sgHeader.setColCount(3);
    g.sgHeader.setCell(2, 0, QStringLiteral("mRight"));
    const QStringList rule{QString(), QStringLiteral("-----"), QStringLiteral("--------"), QStringLiteral("----")};
    g.sgNewPage.appendRow(rule);
    g.sgNewPage.appendRow({QString(), QStringLiteral("Kodas"), QStringLiteral("Klientas"), QStringLiteral("Suma")});
    g.sgNewPage.appendRow(rule);
    g.sgReportLines.appendRow({QString(), QStringLiteral("K1"), QStringLiteral("Ūkis"), QStringLiteral("1,50")});
    g.sgReportLines.appendRow({QStringLiteral("mRepeat"), QString(), QStringLiteral("="), QString()});
    return g;
}

ReportPaper landscapePaper(int width)
{
    ReportPaper p = paperOf(40);
    p.width = width;
    p.marginLeft = 1000;
    p.marginRight = 2000;
    p.landscape = true;
    return p;
}

// The drawn cells (page numbers aside) of two layouts are the same.
::testing::AssertionResult sameCells(const ReportLayout& a, const ReportLayout& b)
{
    if (a.pages.size() != b.pages.size())
        return ::testing::AssertionFailure() << a.pages.size() << " pages against " << b.pages.size();
    for (size_t p = 0; p < a.pages.size(); ++p) {
        std::vector<const ReportItem*> x, y;
        for (const ReportItem& item : a.pages[p].items)
            if (!item.pageNumber)
                x.push_back(&item);
        for (const ReportItem& item : b.pages[p].items)
            if (!item.pageNumber)
                y.push_back(&item);
        if (x.size() != y.size())
            return ::testing::AssertionFailure() << "page " << p << ": " << x.size() << " cells against " << y.size();
        for (size_t i = 0; i < x.size(); ++i)
            if (x[i]->text != y[i]->text || x[i]->box != y[i]->box || x[i]->textX != y[i]->textX)
                return ::testing::AssertionFailure() << "page " << p << ": " << qPrintable(x[i]->text) << " at "
                                                     << x[i]->textX << " against " << qPrintable(y[i]->text)
                                                     << " at " << y[i]->textX;
    }
    return ::testing::AssertionSuccess();
}

// A landscape page is turned for its width: a table narrower than the margins leave reaches
// the right margin, each column as wide as measured and each gap but the last grown by a
// share of the spare width in proportion to the width of the column before it. What stands
// in a column moves with it; the plain-text copy keeps the measured gaps.
TEST(ReportLayout, ALandscapePageSpreadsANarrowTableToTheRightMargin)
{
    const TReportGrids g = spreadGrids();
    const ReportPaper landscape = landscapePaper(30000);
    ReportPaper portrait = landscape;
    portrait.landscape = false;
    const ReportLayout out = RenderStringGrid(g, landscape, pitch);
    const ReportLayout plain = RenderStringGrid(g, portrait, pitch);

    // 3200 of 28000 used: 24800 spare, 600/1500 of it after column 1 and 900/1500 after column 2.
    EXPECT_EQ(findText(plain, QStringLiteral("Suma"))->box.left(), 2700);
    EXPECT_EQ(findText(out, QStringLiteral("Kodas"))->box, QRect(1000, 1200, 600, 400));
    const ReportItem* klientas = findText(out, QStringLiteral("Klientas"));
    EXPECT_EQ(klientas->box.left(), 1000 + 600 + 100 + 9920);
    EXPECT_EQ(klientas->box.width(), 900);
    const ReportItem* suma = findText(out, QStringLiteral("Suma"));
    EXPECT_EQ(suma->box.left(), 11620 + 900 + 100 + 14880);
    EXPECT_EQ(suma->box.left() + suma->box.width(), landscape.width - landscape.marginRight);
    EXPECT_EQ(findText(out, QStringLiteral("1,50"))->textX, 28000 - 400) << "still flush with its column's right edge";
    EXPECT_EQ(findText(out, QStringLiteral("Sąrašas"))->textX, 11620 + 100) << "centred over its column";
    EXPECT_EQ(findText(out, QString(9, QLatin1Char('=')))->box.left(), 11620);
    EXPECT_EQ(out.WordList, plain.WordList);
    EXPECT_TRUE(out.WordList.contains(QStringLiteral("       ========="))) << out.WordList.join(u'|').toStdString();
}

// What the spread leaves as measured: a table that fills the width already or runs past it, and
// a table of one column, which has no gap to spread into.
TEST(ReportLayout, ALandscapePageKeepsATableWithoutSpareWidthOrGaps)
{
    TReportGrids one = makeGrids(1);
    one.sgReportLines.appendRow({QString(), QStringLiteral("Vienas")});
    const struct {
        const char* name;
        TReportGrids grids;
        int width;
    } cases[] = {
        {"filled to the margin", spreadGrids(), 3200 + 2000},
        {"past the margin", spreadGrids(), 4000},
        {"one column", one, 30000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportPaper landscape = landscapePaper(c.width);
        ReportPaper portrait = landscape;
        portrait.landscape = false;
        EXPECT_TRUE(sameCells(RenderStringGrid(c.grids, landscape, pitch), RenderStringGrid(c.grids, portrait, pitch)));
    }
}

TEST(ReportLayout, ColumnMismatchStopsWithTheAssertionText)
{
    TReportGrids g = makeGrids(2);
    g.sgNewPage.setColCount(2);
    try {
        RenderStringGrid(g, paperOf(40), pitch);
        FAIL() << "no error";
    } catch (const EReportLayoutError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("REPORT-> NewPage ColCount <> Lines ColCount"));
    }
    g = makeGrids(2);
    g.sgNewPage.FixedCols = 0;
    try {
        RenderStringGrid(g, paperOf(40), pitch);
        FAIL() << "no error";
    } catch (const EReportLayoutError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("REPORT-> NewPage FixedCols <> Lines FixedCols"));
    }
}

TEST(ReportLayout, CancelKeepsThePagesMadeSoFar)
{
    TReportGrids g = makeGrids(1);
    for (int i = 0; i < 100; ++i)
        g.sgReportLines.appendRow({QString(), QStringLiteral("r%1").arg(i)});
    int asked = 0;
    ReportLayoutHooks hooks;
    // Column widths ask once per body row (100), then the layout asks per row: stop at row 30.
    hooks.keepGoing = [&] { return ++asked <= 100 + 30; };
    const ReportLayout out = RenderStringGrid(g, paperOf(10), pitch, hooks);
    EXPECT_FALSE(out.completed);
    EXPECT_EQ(out.WordList.size(), 30);
    EXPECT_EQ(out.pages.size(), 4u);  // three full pages and the one opened after them
    EXPECT_TRUE(ReportWantsThumbnails(g));
    g.sgReportLines.setRowCount(1000);
    EXPECT_FALSE(ReportWantsThumbnails(g));
}

// A real font: the layout and the painter together, written as PNG pages for a person
// to look at (build/report-pages/).
TEST(ReportLayout, TwoPageReportInARealFontRendersToImages)
{
    const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(QFile::exists(dejavu)) << "fonts-dejavu-core is not installed";
    const int id = QFontDatabase::addApplicationFont(dejavu);
    ASSERT_GE(id, 0);
    QFont font(QFontDatabase::applicationFontFamilies(id).front());
    font.setPointSize(10);
    const FontReportMeasure measure(font);

    TReportGrids g = makeGrids(3);
    g.Used[0] = g.Used[1] = g.Used[2] = true;
    g.sgTitle.appendRow({QStringLiteral("UAB „Žalgiris“")});
    g.sgTitle.appendRow({QStringLiteral("Klientų sąrašas")});
    g.sgHeader.setColCount(4);
    g.sgHeader.setCell(2, 0, QStringLiteral("mRight"));
    g.sgNewPage.appendRow({QStringLiteral("mRepeat"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")});
    g.sgNewPage.appendRow({QString(), QStringLiteral("Kodas"), QStringLiteral("Pavadinimas"), QStringLiteral("Skola")});
    for (int i = 0; i < 80; ++i)
        g.sgReportLines.appendRow({QString(), QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')),
                                   QStringLiteral("Įmonė Nr. %1 ąčęėįšųūž").arg(i),
                                   QStringLiteral("%1,00").arg(i * 125)});
    const ReportPaper paper;  // A4, 10 mm margins
    const ReportLayout out = RenderStringGrid(g, paper, measure);
    ASSERT_EQ(out.pages.size(), 2u);
    // Right-aligned amounts all end at one edge.
    const ReportItem* first = findText(out, QStringLiteral("0,00"));
    const ReportItem* last = findText(out, QStringLiteral("9875,00"));
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->textX + measure.textWidth(first->text), last->textX + measure.textWidth(last->text));

    const QString pages = vxtest::shotPath(QStringLiteral("report-pages"));
    QDir().mkpath(pages);
    for (size_t p = 0; p < out.pages.size(); ++p) {
        const QImage image = RenderReportPage(out.pages[p], paper, font, 100);
        EXPECT_EQ(image.width(), 827);
        EXPECT_TRUE(image.save(QStringLiteral("%1/page-%2.png").arg(pages).arg(p + 1)));
        // Something dark was drawn.
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; y += 3)
            for (int x = 0; x < image.width() && !ink; x += 2)
                ink = qGray(image.pixel(x, y)) < 128;
        EXPECT_TRUE(ink);
    }
}
