// The stock list through a template workbook: the tag names and their codes, the sections
// found in column A, the rows written per card, holding and group with the page breaks and
// page numbers, the totals that grow only through AMOUNT, and the dialog's Print and PDF
// runs with the picked template, a left pick and a run that found nothing. Output sheets are
// compared as text dumps read back with the workbook layer, and checked with openpyxl.
#include "stock/Prod_Prt.h"
#include "stock/Prod_PrtTags.h"
#include "stock/Prod_PrtTemplate.h"

#include "data/DUtils.h"
#include "shell/TemplateOutput.h"
#include "data/Data_Utl.h"
#include "data/DocumentFile.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "platform/workbook/PdfExport.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"
#include "shell/Comps.h"
#include "shell/FileSelect.h"
#include "shell/Report.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "shell/ShellOpen.h"
#include "shell/ShippedTemplates.h"
#include "shell/mmDropDownPanel.h"
#include "support/CustomerFiles.h"
#include "support/LoadedCompany.h"
#include "support/MessageBoxRecorder.h"
#include "support/OpenpyxlDump.h"
#include "support/ProductFiles.h"
#include "support/Screenshots.h"
#include "support/SpoolFiles.h"
#include "support/WhenShown.h"
#include "platform_workbook/TemplateFiles.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <functional>
#include <map>
#include <vector>

namespace {

using vx::StockListTemplate;

// The table pins two rules that pull against each other. At one place the longest name wins:
// "@LONG_DATE_STRING" also begins with "@LONG_DATE", and taking the highest code there would give
// 31 in place of 30. Between separate places the highest code wins whatever the order, so TOTAL
// (21) is the result both before and after SUME. Whatever text stands around the name is dropped,
// and a text with no known name comes back unchanged, as the mail address and the lower-case
// "@date" do.
TEST(ProdPrtTags, NamesBecomeTheCodeOfTheLongestNameAtEachPlaceTheHighestWinning)
{
    const struct {
        const char* text;
        const char* coded;
    } cases[] = {
        {"@DATE", "@02"},
        {"Data: @DATE", "@02"},  // the whole cell takes the value
        {"@DATE_STRING", "@01"},
        {"@LONG_DATE_STRING", "@30"},
        {"@LONG_DATE", "@31"},
        {"@SUME ir @TOTAL", "@21"},
        {"@TOTAL @SUME", "@21"},
        {"@TAX_NAME", "@22"},
        {"@TAX", "@23"},
        {"@WORDS.NUMBER", "@32"},
        {"@WORDS", "@24"},
        {"@FOOTER.QTY", "@34"},
        {"@PAGE#", "@11"},
        {"@DATE_STRING @DATE", "@02"},  // DATE stands on its own too
        {"Lapas @11", "Lapas @11"},     // a code stays as written
        {"info@imone.lt", "info@imone.lt"},
        {"@date", "@date"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vx::stocktags::codedText(QString::fromUtf8(c.text)), QString::fromUtf8(c.coded)) << c.text;
    // The codes come back sorted and without repeats: 19, 2, 19 gives {2, 19}.
    EXPECT_EQ(vx::stocktags::codesIn(QStringLiteral("@19 @02 @19")), (std::vector<int>{2, 19}));
    // A code is two digits within the known range: 36 is past it, 00 is below it and "@7" lacks
    // its leading zero.
    EXPECT_TRUE(vx::stocktags::codesIn(QStringLiteral("@36 @00 @7")).empty());
    EXPECT_EQ(vx::stocktags::tagName(35), QStringLiteral("CONCLUSION.QTY"));
    // The code is padded to two digits, the form that codesIn() reads back.
    EXPECT_EQ(vx::stocktags::tagCode(7), QStringLiteral("@07"));
}

using TplCell = vxtest::FormCell;
using vxtest::dumpSheet;

// With aOutputSheet false the workbook lacks the sheet that the list is written to; one dialog
// test uses that to make the run fail.
QString writeStockTemplate(const QString& aFile, const std::vector<TplCell>& aCells,
                           const std::map<int, double>& aHeights = {}, bool aOutputSheet = true)
{
    return vxtest::writeFormTemplate(aFile, aCells, aHeights, aOutputSheet);
}

// Expected dumps are raw strings whose first row starts on the line after the opening bracket.
// Only that one leading newline is removed, so the dump's last newline, and an empty row if one
// were expected, stay part of the comparison.
QString text(const char* aRaw)
{
    QString s = QString::fromUtf8(aRaw);
    if (s.startsWith(u'\n'))
        s.remove(0, 1);
    return s;
}

// Four cards over two stores: S1 holds K1 (5 at 1,00) and K2 (10 at 0,50 and 4 at 0,60),
// S2 holds K3 (3 at 0,80) and K4 (2 at 1,50); a card of S2 received after the report date.
class ProdPrtTemplateRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Prices and costs in this fixture are whole numbers in hundredths, so two decimals turn
        // K1's unit cost 100 into 1.00 and its sale price 200 into 2.00. With other decimals the
        // amounts in the dumps would not come out.
        PurchasePriceDecimals = 2;
        SalePriceDecimals = 2;
        company.putCompanyName(QStringLiteral("UAB Sandėlis"));
        card("K1", "S1", "Arbata", 200, {{'+', 20240110, 5, 100, "TIEK", "PVZ-1"}});
        card("K2", "S1", "Bananai", 90,
             {{'+', 20240115, 10, 50, "TIEK", "PVZ-2"}, {'+', 20240201, 4, 60, "TIEK", "PVZ-3"}});
        card("K3", "S2", "Cukrus", 80, {{'+', 20240120, 3, 80, "TIEK", "PVZ-4"}});
        card("K4", "S2", "Druska", 300, {{'+', 20240125, 2, 150, "TIEK", "PVZ-5"}});
        // The receipt of 2024-08-01 lies after the report date 2024-06-30, so K5 has quantity 0
        // there: it is missing under NonZero rows and appears with 0 under All.
        card("K5", "S2", "Ryžiai", 120, {{'+', 20240801, 7, 90, "TIEK", "PVZ-6"}});
    }
    void TearDown() override
    {
        // The decimals are globals that outlive the test, so they go back to what they were before
        // SetUp().
        PurchasePriceDecimals = savedPurchase_;
        SalePriceDecimals = savedSale_;
    }
    void card(const char* aCode, const char* aStore, const char* aName, double aPrice,
              const std::vector<vxtest::StockMove>& aMoves)
    {
        // The cards share account 2010 and differ in store, so sorting by store gives two groups
        // while sorting by account gives one.
        product_header_record_type p = vxtest::productCard("2010", aCode, aStore);
        p.Name.setText(QString::fromUtf8(aName));
        p.UnitSalePrice = aPrice;
        products.addCard(p);
        products.addLines(p, aMoves);
    }
    vx::StockListRequest request(vx::StockRows aRows = vx::StockRows::NonZero)
    {
        vx::StockListRequest r;
        // The ranges are taken from the card file, so the cards have to be in it before a request
        // is built; SetUp() sees to that.
        r.Ranges = vx::prodRangeDefaults(company.file(dbPDHD));
        r.Date = 20240630;
        r.Sort = vx::StockSort::StoreCode;
        r.Form = vx::StockForm::Template;
        r.Rows = aRows;
        return r;
    }
    // The list through the template, the workbook saved and read back; the printed cards.
    int run(const QString& aTemplate, const vx::StockListRequest& aRequest, QString& aDump)
    {
        // The template is opened afresh for each run and saved under another name, so one template
        // file can serve several runs, as the loops and double runs below need.
        vx::TemplateWorkbook book(aTemplate);
        const vx::StockListFiles files{&company.file(dbPDHD), &company.file(dbPDLN), &company.file(dbACCT)};
        StockListTemplate output(book, company.file(dbPDHD), vx::stockTemplateCompany(&company.file(dbCUST)),
                                 aRequest, hooks);
        TReportGrids grids;
        // The output object gets its rows while the list is built, and finish() has to come before
        // save() so that the closing sections are in the file. The returned number counts cards,
        // not rows: K2 takes two rows for its two unit costs and still counts once, so the four
        // cards give 4 with five LINES rows.
        const int printed = vx::buildStockList(files, aRequest, grids, hooks, &output);
        output.finish();
        book.save(saved);
        const vx::TemplateWorkbook back(saved);
        // Only the report sheet is left in the saved workbook; the sheet with the section marks is
        // gone.
        EXPECT_EQ(back.sheetCount(), 1);
        EXPECT_EQ(back.sheetName(1), QStringLiteral("Ataskaita"));
        // The dumps end with the row "Lapo 2 tekstas", which is in none of the cells given to
        // tpl(). It has to follow the last row of the list, whichever section wrote that.
        aDump = dumpSheet(back);
        return printed;
    }
    QString tpl(const std::vector<TplCell>& aCells, const std::map<int, double>& aHeights = {})
    {
        // The counter gives every template of a test its own file name, so a second one does not
        // overwrite the first.
        return writeStockTemplate(dir.filePath(QStringLiteral("t%1.xlsx").arg(++templates_)), aCells, aHeights);
    }

    vxtest::LoadedCompany company;
    vxtest::ProductFiles products{company};
    vx::RunHooks hooks;
    QTemporaryDir dir;
    // Members are initialised in the order they are declared, so dir has to stand above this line,
    // just as company has to stand above products, which refers to it.
    QString saved = dir.filePath(QStringLiteral("out.xlsx"));

private:
    int templates_ = 0;
    // These are read when the fixture is constructed, before SetUp() changes the globals; read any
    // later, they would save the changed values.
    uint8_t savedPurchase_ = PurchasePriceDecimals, savedSale_ = SalePriceDecimals;
};

TEST_F(ProdPrtTemplateRun, EverySectionInItsPlaceWithPagesGroupsAndTotals)
{
    // A mark in column A opens a section and its own row is not written; the rows below it, up to
    // the next mark, are the section. "@FOOTER.QTY" alone in A12 opens the footer just as
    // "@FOOTER" does, while the same tag in C13 prints the group's quantity. Row 9 has height 20
    // and row 13 has 18, which the dump shows again on each row written from them.
    const QString t = tpl({{1, 1, "@NLINES=7"},
                           {2, 1, "@TITLE"},
                           {3, 1, "@COMPANY.NAME", TplCell::Bold},
                           {3, 2, "Data: @DATE"},
                           {4, 1, "@HEADER"},
                           {5, 1, "Nr.", TplCell::Bold},
                           {5, 2, "Kodas", TplCell::Bold},
                           {5, 3, "Kiekis", TplCell::Bold},
                           {5, 4, "Suma", TplCell::Bold},
                           {6, 1, "@NEW_PAGE"},
                           {7, 1, "Lapas"},
                           {7, 2, "@PAGE#"},
                           {8, 1, "@LINES"},
                           {9, 1, "@NO"},
                           {9, 2, "@CODE"},
                           {9, 3, "@QTY"},
                           {9, 4, "@AMOUNT", TplCell::Money},
                           {9, 5, "@WORDS.NUMBER"},
                           {9, 6, "kaina @17"},
                           {10, 1, "@END_PAGE"},
                           {11, 1, "Lapo galas"},
                           {11, 2, "@11"},
                           {12, 1, "@FOOTER.QTY"},
                           {13, 1, "@STORE"},
                           {13, 2, "@SUME", TplCell::Money},
                           {13, 3, "@FOOTER.QTY"},
                           {14, 1, "@CONCLUSION"},
                           {15, 1, "@DATE_STRING"},
                           {15, 2, "Suma: @SUME ir @TOTAL", TplCell::Money},
                           {15, 3, "@CONCLUSION.QTY"},
                           {15, 4, "@LONG_DATE_STRING"},
                           {16, 1, "info@imone.lt"}},
                          {{9, 20}, {13, 18}});
    QString dump;
    // In the dump [20] is a row height, # marks a number, braces hold its format, and "breaks: 8"
    // means a page break below row 8. The amounts run 5 + 5 + 2.4 = 12.4 for S1 and 2.4 + 3 = 5.4
    // for S2, together 17.8. END_PAGE is written while the page is still number 1, NEW_PAGE after
    // the count has gone up to 2. "Suma: @SUME ir @TOTAL" prints 17.8, since TOTAL has the higher
    // code.
    EXPECT_EQ(run(t, request(), dump), 4);
    // The fourth card finds 6 rows on the page (the header, three lines, the footer and K3's
    // line), and 7 < 1 + 6 + 2 closes it. K3 closes the first group and is not checked.
    EXPECT_EQ(dump, text(R"(
1: A=UAB Sandėlis B=2024.06.30
2: A=Nr. B=Kodas C=Kiekis D=Suma
3[20]: A=1 B=K1 C=#5 D=#5{0.00} E=Vienas F=#1
4[20]: A=2 B=K2 C=#10 D=#5{0.00} E=Du F=#0.5
5[20]: A=2 B=K2 C=#4 D=#2.4{0.00} E=Du F=#0.6
6[18]: A=S1 B=#12.4{0.00} C=19,0
7[20]: A=3 B=K3 C=#3 D=#2.4{0.00} E=Trys F=#0.8
8: A=Lapo galas B=1
9: A=Lapas B=2
10[20]: A=4 B=K4 C=#2 D=#3{0.00} E=Keturi F=#1.5
11[18]: A=S2 B=#5.4{0.00} C=5,0
12: A=2024 m. birželio mėn. 30 d. B=#17.8{0.00} C=#24 D=2024 m. birželio mėn. 30 d.
13: A=info@imone.lt
14: A=Lapo 2 tekstas
breaks: 8
)")) << dump.toStdString();

    // The dump above is read by the same workbook layer that wrote the file, so a mistake made
    // alike in writing and reading would not show there. A second, independent reader checks the
    // stored cell types, format, font, break and column width.
    const QJsonObject read = vxtest::readWithOpenpyxl(saved);
    EXPECT_EQ(read[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Ataskaita")});
    const QJsonObject cells = read[QStringLiteral("cells")].toObject();
    EXPECT_EQ(cells[QStringLiteral("Ataskaita!D3")].toObject()[QStringLiteral("t")].toString(), QStringLiteral("n"));
    EXPECT_EQ(cells[QStringLiteral("Ataskaita!D3")].toObject()[QStringLiteral("fmt")].toString(), QStringLiteral("0.00"));
    // The group's quantity is stored as the text "19,0" and not as a number, unlike the quantity
    // in CONCLUSION, which the dump shows as #24.
    EXPECT_EQ(cells[QStringLiteral("Ataskaita!C6")].toObject()[QStringLiteral("t")].toString(), QStringLiteral("s"));
    EXPECT_TRUE(cells[QStringLiteral("Ataskaita!A2")].toObject()[QStringLiteral("bold")].toBool());
    EXPECT_EQ(read[QStringLiteral("breaks")].toObject()[QStringLiteral("Ataskaita")].toArray(), QJsonArray{8});
    EXPECT_NEAR(read[QStringLiteral("widths")].toObject()[QStringLiteral("Ataskaita")].toObject()[QStringLiteral("C")]
                    .toDouble(),
                25.71, 0.01);  // the template's column width, as its writer stored 25
}

TEST_F(ProdPrtTemplateRun, HeaderRowsCountTowardTheFirstPageAndTitleRowsTowardNone)
{
    const QString t = tpl({{1, 1, "@NLINES=4"},
                           {2, 1, "T1"},
                           {3, 1, "T2"},
                           {4, 1, "T3"},
                           {5, 1, "@HEADER"},
                           {6, 1, "H1"},
                           {7, 1, "H2"},
                           {8, 1, "@NEW_PAGE"},
                           {9, 1, "Lapas"},
                           {10, 1, "@PAGE#"},
                           {11, 1, "@LINES"},
                           {12, 1, "@CODE"}});
    vx::StockListRequest r = request();
    // This sort makes one group of the whole list, so no card is exempt from the page check for
    // closing a group; by store, K3 would be.
    r.Sort = vx::StockSort::CodeStore;
    QString dump;
    // Before K1 only the two header rows count, and 4 < 0 + 2 + 2 is false, so it stays on page 1.
    // K2's two rows then follow the two NEW_PAGE rows, and 4 < 0 + 4 + 2 breaks before K3. The
    // check is made once per card and not per row: after K2's first row 4 < 0 + 3 + 2 would
    // already hold, yet its two rows stay together.
    EXPECT_EQ(run(t, r, dump), 4);
    // Two header rows and K1 fill the first page (4 < 0 + 3 + 2 before K2); counting the title
    // would break before K1, leaving the header out would break first before K3. The new page's
    // own two rows count on it.
    EXPECT_EQ(dump, text(R"(
1: A=T1
2: A=T2
3: A=T3
4: A=H1
5: A=H2
6: A=K1
7: A=Lapas
8: A=2
9: A=K2
10: A=K2
11: A=Lapas
12: A=3
13: A=K3
14: A=Lapas
15: A=4
16: A=K4
17: A=Lapo 2 tekstas
breaks: 6 10 13
)")) << dump.toStdString();
}

TEST_F(ProdPrtTemplateRun, WithoutARowCountEveryCardThatClosesNoGroupStartsAPage)
{
    const QString t = tpl({{1, 1, "@NEW_PAGE"},
                           {2, 1, "Lapas"},
                           {2, 2, "@PAGE#"},
                           {3, 1, "@LINES"},
                           {4, 1, "@NO"},
                           {4, 2, "@AMOUNT"},
                           {5, 1, "@FOOTER"},
                           {6, 1, "Iš viso"},
                           {6, 2, "@SUME"}});
    QString dump;
    // K1 too gets the NEW_PAGE rows, which is why the list opens with page number 2, but there is
    // no row above it to break after, so the breaks start at row 2. K3 closes the group of S1: the
    // footer is written before it in place of a new page, and the page number moves on to 4 only
    // at K4.
    EXPECT_EQ(run(t, request(), dump), 4);
    EXPECT_EQ(dump, text(R"(
1: A=Lapas B=2
2: A=1 B=#5
3: A=Lapas B=3
4: A=2 B=#5
5: A=2 B=#2.4
6: A=Iš viso B=#12.4
7: A=3 B=#2.4
8: A=Lapas B=4
9: A=4 B=#3
10: A=Iš viso B=#5.4
11: A=Lapo 2 tekstas
breaks: 2 7
)")) << dump.toStdString();
}

TEST_F(ProdPrtTemplateRun, ALinesSectionWithoutAmountLeavesEveryTotalAtZero)
{
    // A row count that cannot be read is not the same as a missing one. "abc" falls back to the
    // default page length, which holds the few rows here, so the dump has no breaks; without the
    // mark nearly every card would break.
    const QString t = tpl({{1, 1, "@NLINES=abc"},
                           {2, 1, "@LINES"},
                           {3, 1, "@CODE"},
                           {3, 2, "@QTY"},
                           {4, 1, "@FOOTER"},
                           {5, 1, "@SUME"},
                           {5, 2, "@FOOTER.QTY"},
                           {6, 1, "@CONCLUSION"},
                           {7, 1, "@TOTAL"},
                           {7, 2, "@CONCLUSION.QTY"},
                           {7, 3, "@WORDS.QUANTITY"}});
    {
        // Here the template is only read, to look at what was found in it: a section whose mark is
        // absent has 0 rows. The block ends the life of this workbook before run() opens the same
        // file.
        vx::TemplateWorkbook book(t);
        const StockListTemplate read(book, company.file(dbPDHD), {}, request(), hooks);
        EXPECT_EQ(read.pageLength(), StockListTemplate::kDefaultPageLength);
        EXPECT_EQ(read.rowCount(vx::SectionTemplate::Lines), 1);
        EXPECT_EQ(read.rowCount(vx::SectionTemplate::Title), 0);
    }
    QString dump;
    // "Ne nuliniai": a group whose value total is 0 writes no FOOTER; the last one is written all the same.
    EXPECT_EQ(run(t, request(), dump), 4);
    // K1 to K4 print their own quantities, yet the group's and the list's quantity totals are 0 as
    // well: @QTY shows a value but adds nothing. K3 therefore follows K2 directly, with no footer
    // for S1.
    EXPECT_EQ(dump, text(R"(
1: A=K1 B=#5
2: A=K2 B=#10
3: A=K2 B=#4
4: A=K3 B=#3
5: A=K4 B=#2
6: A=#0 B=0,0
7: A=#0 B=#0 C=Nulis ,
8: A=Lapo 2 tekstas
breaks:
)")) << dump.toStdString();
    // All rows: the empty group closes with its FOOTER, the card with nothing at the date gets one LINES pass.
    EXPECT_EQ(run(t, request(vx::StockRows::All), dump), 5);
    // Only the beginning is compared. Row 4 is the footer of S1 that the run above left out, and
    // K5 prints quantity 0 in row 7.
    EXPECT_TRUE(dump.startsWith(text(R"(
1: A=K1 B=#5
2: A=K2 B=#10
3: A=K2 B=#4
4: A=#0 B=0,0
5: A=K3 B=#3
6: A=K4 B=#2
7: A=K5 B=#0
8: A=#0 B=0,0
)"))) << dump.toStdString();
}

TEST_F(ProdPrtTemplateRun, StoreSubgroupsWriteNothingAverageCostsAreNotMergedAndNothingIsStored)
{
    const QString t = tpl({{1, 1, "@LINES"},
                           {2, 1, "@CODE"},
                           {2, 2, "@PURCHASE_PRICE"},
                           {2, 3, "@AMOUNT"},
                           {3, 1, "@FOOTER"},
                           {4, 1, "@CONTROL_ACCOUNT"},
                           {4, 2, "@STORE"},
                           {4, 3, "@SUME"}});
    // In all three cases the single footer comes after the last card, so it names store S2 though
    // its sum covers both stores. A page break can fall between cards but not inside one: K2's two
    // rows are 2 and 3, and the breaks are at 1, 3 and 4. By sale price K2 is one row, 14 pieces
    // at 0.90 = 12.6, so the breaks move to 1, 2 and 3, while the price column still shows its
    // first unit cost, 0.5.
    const struct {
        vx::StockSort sort;
        vx::StockBasis basis;
        const char* dump;
    } cases[] = {
        // One account: its store subgroups close without a FOOTER, the group only at the end, and
        // without a row count every card but the first breaks the page (none closes a group).
        {vx::StockSort::AccountStore, vx::StockBasis::Cost, R"(
1: A=K1 B=#1 C=#5
2: A=K2 B=#0.5 C=#5
3: A=K2 B=#0.6 C=#2.4
4: A=K3 B=#0.8 C=#2.4
5: A=K4 B=#1.5 C=#3
6: A=2010 B=S2 C=#17.8
7: A=Lapo 2 tekstas
breaks: 1 3 4
)"},
        // One LINES pass per unit cost on the average basis too; sort 0 is one group.
        {vx::StockSort::CodeStore, vx::StockBasis::Average, R"(
1: A=K1 B=#1 C=#5
2: A=K2 B=#0.5 C=#5
3: A=K2 B=#0.6 C=#2.4
4: A=K3 B=#0.8 C=#2.4
5: A=K4 B=#1.5 C=#3
6: A=2010 B=S2 C=#17.8
7: A=Lapo 2 tekstas
breaks: 1 3 4
)"},
        // The sale price basis values the net quantity at the card's price.
        {vx::StockSort::Name, vx::StockBasis::Sale, R"(
1: A=K1 B=#1 C=#10
2: A=K2 B=#0.5 C=#12.6
3: A=K3 B=#0.8 C=#2.4
4: A=K4 B=#1.5 C=#6
5: A=2010 B=S2 C=#31
6: A=Lapo 2 tekstas
breaks: 1 2 3
)"},
    };
    // The card records are copied before the runs and compared byte for byte after them, so a
    // write to any card by any of the three sorts would show.
    const std::vector<QByteArray> before = company.records(dbPDHD);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.sort));
        vx::StockListRequest r = request();
        r.Sort = c.sort;
        r.Basis = c.basis;
        QString dump;
        EXPECT_GT(run(t, r, dump), 0);
        EXPECT_EQ(dump, text(c.dump)) << dump.toStdString();
    }
    // The template form leaves the empty first-acquisition dates as they are.
    EXPECT_EQ(company.records(dbPDHD), before);
}

TEST_F(ProdPrtTemplateRun, TheCompanyTagsReadTheSettingsAndTheOwnCustomerCard)
{
    vxtest::CustomerFiles customers{company};
    // Two cards with different register numbers, so that the result tells which of them was read.
    customers.addCustomer({.Code = "PIRK", .Register = "111222333"});
    customers.addCustomer({.Code = "SAV", .Register = "300100200"});
    company.putOwnCompany("SAV");
    company.changeSettings("DEFAULT MANAGER", [](QByteArray& r) {
        vx::setCountedTextAt(r, vx::gnrl::ManagerAt, 63, "Jonas Vadovas");
        vx::setCountedTextAt(r, vx::gnrl::ChiefAccountantAt, 63, "Ona Buhaltere");
    });
    vx::StockTemplateCompany c = vx::stockTemplateCompany(&company.file(dbCUST));
    EXPECT_TRUE(c.Phone.isEmpty()) << "no number: not the picture alone";
    company.changeSettings("COMPANY", [](QByteArray& r) {
        // The packed number is padded with zero bytes to the full ten before it replaces ten
        // bytes. A shorter value would shorten the record and shift the fields behind it.
        r.replace(182, 10, vx::packPhone(QStringLiteral("852123456"), 10).leftJustified(10, '\0'));
    });
    c = vx::stockTemplateCompany(&company.file(dbCUST));
    // The number comes back with the punctuation of its picture, so only its digits are compared.
    QString digits = c.Phone;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    EXPECT_EQ(digits, QStringLiteral("852123456")) << c.Phone.toStdString();
    EXPECT_TRUE(c.Fax.isEmpty());
    EXPECT_EQ(c.Name, QStringLiteral("UAB Sandėlis"));
    EXPECT_EQ(c.Register, QStringLiteral("300100200"));  // "DEFAULT PURCHASE" names none: the invoice's
    EXPECT_EQ(c.Manager, QStringLiteral("Jonas Vadovas"));
    EXPECT_FALSE(c.Accountant.isEmpty());
    // Four characters replace four, so the record keeps its length. The customer code named in
    // this setting comes first: PIRK gives 111222333. NERA below has no card, and the number falls
    // back to the own company's 300100200.
    company.changeSettings("DEFAULT PURCHASE", [](QByteArray& r) { r.replace(18, 4, "PIRK"); });
    EXPECT_EQ(vx::stockTemplateCompany(&company.file(dbCUST)).Register, QStringLiteral("111222333"));
    company.changeSettings("DEFAULT PURCHASE", [](QByteArray& r) { r.replace(18, 4, "NERA"); });
    EXPECT_EQ(vx::stockTemplateCompany(&company.file(dbCUST)).Register, QStringLiteral("300100200"));
}

class ProdPrtTemplateDialog : public ProdPrtTemplateRun {
protected:
    void SetUp() override
    {
        ProdPrtTemplateRun::SetUp();
        // The opener only records the path, so no program is started by the tests, and true tells
        // the dialog that opening worked.
        vx::setShellOpener([this](const QString& aFile) {
            opened << aFile;
            return true;
        });
        // When this fails the test body is skipped but TearDown() still runs; form is then null,
        // which delete accepts.
        ASSERT_TRUE(QFile::exists(GeneralFolder + QStringLiteral("Atsargu_sarasas.xlsx"))) << "laid by the program's start";
        form = new TProdPrintForm(&main);
        // Events posted while the dialog was being built are delivered now, so they cannot change
        // its state after the choices below are made.
        QCoreApplication::sendPostedEvents(form);
        form->dtDate->setDate(QDate(2024, 6, 30));
        // click() sends the clicked signal as a user would, which setChecked() does not. Button 1
        // of the sort is store and code, and button 1 of the form is the template.
        form->rgSort->button(1)->click();
        form->rgForm->button(1)->click();
        form->rgType->button(1)->setChecked(true);  // K5, received after the date, is left out
    }
    void TearDown() override
    {
        // The dialog is deleted before its parent, main, is destroyed; a deleted child leaves its
        // parent, so it is not deleted twice. The opener is taken away because its lambda holds
        // this fixture.
        delete form;
        vx::setShellOpener({});
        ProdPrtTemplateRun::TearDown();
    }
    // The picker's next showing: the template chosen (the shipped one unless named), or the picker left.
    void pick(bool aOk, const QString& aFile = GeneralFolder + QStringLiteral("Atsargu_sarasas.xlsx"))
    {
        // This has to be set up before F10Click(), because the picker opens and closes inside that
        // call. The handler runs after pick() has returned, so the file name is captured by value.
        vxtest::whenShown<TFileSelectForm>([this, aOk, aFile](TFileSelectForm& picker) {
            EXPECT_EQ(picker.eName->text(), QStringLiteral("*.xlsx"));
            EXPECT_EQ(picker.archStr, GeneralFolder);
            EXPECT_EQ(picker.width(), form->width());
            // The name is filled in even when the picker is then left, so a run that goes on
            // regardless would have a valid template to work with and the test would notice.
            picker.sFileName->setText(aFile);
            if (aOk)
                picker.OKClick();
            else
                picker.reject();
        });
    }
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }
    // The shipped list's file at the report date, its sort and rows the fixture's choices.
    static QString listFile(const char* aExtension, const QString& aRanges = {})
    {
        // Narrowed ranges stand between the date and the sort in the name; aRanges is empty when
        // none was narrowed.
        return DocumentFileName(QStringLiteral("Atsargu_sarasas 2024.06.30 ") + aRanges +
                                    QStringLiteral(" Sandėlį ir kodą Ne nuliniai"),
                                QString::fromLatin1(aExtension));
    }

    QStringList opened;
    vxtest::MessageBoxRecorder boxes;
    QWidget main;
    TProdPrintForm* form = nullptr;
};

TEST_F(ProdPrtTemplateDialog, TheTemplateFormOffersPrintAndPdfButNotWithAccountSums)
{
    EXPECT_TRUE(form->Button(bbiPRINT)->isEnabled());
    EXPECT_TRUE(form->Button(bbiPDF)->isEnabled());
    // Sort 5 turns the choice of form back to 0 by itself, although SetUp() had chosen the
    // template, and PDF goes with it. Another sort makes the template selectable again.
    form->rgSort->button(5)->click();
    EXPECT_EQ(form->rgForm->checkedId(), 0);
    EXPECT_FALSE(form->rgForm->button(1)->isEnabled());
    EXPECT_FALSE(form->Button(bbiPDF)->isEnabled());
    form->rgSort->button(0)->click();
    EXPECT_TRUE(form->rgForm->button(1)->isEnabled());
    form->rgForm->button(0)->click();
    EXPECT_TRUE(form->Button(bbiPRINT)->isEnabled());
    EXPECT_FALSE(form->Button(bbiPDF)->isEnabled());
}

TEST_F(ProdPrtTemplateDialog, PrintWritesTheUsersWorkbookByTheShippedTemplateAndOpensIt)
{
    pick(true);
    form->F10Click(false);
    // This has to stop the test on failure, since opened[0] is used right after it.
    ASSERT_EQ(opened, QStringList{listFile("xlsx")}) << "named by the list and its date";
    EXPECT_EQ(form->Note(), QStringLiteral("Skaičiuoklės failas: ") + opened[0]) << "the window says where the file went";
    EXPECT_TRUE(viewers().isEmpty()) << "the viewer goes unseen";
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_TRUE(form->GroupBox1->isEnabled());
    const vx::TemplateWorkbook book(opened[0]);
    ASSERT_EQ(book.sheetCount(), 1);
    const QString dump = dumpSheet(book);
    // Every section of the shipped template, the cards of each store under its FOOTER.
    EXPECT_EQ(dump, text(R"(
1: A=UAB Sandėlis F=Įmonės kodas
2: F=Tel.
3:
4[24]: A=ATSARGŲ SĄRAŠAS
5: A=2024 m. birželio mėn. 30 d.
6[27]: A=Eil. Nr. B=Kodas C=Pavadinimas D=Matas E=Kiekis F=Savikaina G=Suma
7: A=1 B=K1 C=Arbata E=#5{#,##0.###} F=#1{#,##0.00} G=#5{#,##0.00}
8: A=2 B=K2 C=Bananai E=#10{#,##0.###} F=#0.5{#,##0.00} G=#5{#,##0.00}
9: A=2 B=K2 C=Bananai E=#4{#,##0.###} F=#0.6{#,##0.00} G=#2.4{#,##0.00}
10: B=S1 C=2010 D=Iš viso E=19,0 G=#12.4{#,##0.00}
11: A=3 B=K3 C=Cukrus E=#3{#,##0.###} F=#0.8{#,##0.00} G=#2.4{#,##0.00}
12: A=4 B=K4 C=Druska E=#2{#,##0.###} F=#1.5{#,##0.00} G=#3{#,##0.00}
13: B=S2 C=2010 D=Iš viso E=5,0 G=#5.4{#,##0.00}
14: C=VERTĖ IŠ VISO E=#24{#,##0.###} G=#17.8{#,##0.00}
15[30]: A=Žodžiais: B=Septyniolika eurų 80 centų
16:
17: A=Vadovas
18: A=Vyr. buhalteris
breaks:
)")) << dump.toStdString();
}

// Runs of one date over other cards are other documents: each range narrowed from the cards
// offered names its file, the offered ranges name none, and a run again replaces its own.
TEST_F(ProdPrtTemplateDialog, RunsOverOtherCardsWriteFilesOfTheirOwn)
{
    // The fields keep their text from one run to the next, so all four are set each time. The list
    // of opened files is emptied first, and value(0) gives an empty string when nothing was
    // opened, which fails the comparison instead of reading past the end.
    const auto run = [this](const char* aFromStore, const char* aToStore, const char* aFromCode, const char* aToCode) {
        form->elFr[vx::prStore]->setText(QString::fromUtf8(aFromStore));
        form->elTo[vx::prStore]->setText(QString::fromUtf8(aToStore));
        form->elFr[vx::prCode]->setText(QString::fromUtf8(aFromCode));
        form->elTo[vx::prCode]->setText(QString::fromUtf8(aToCode));
        opened.clear();
        pick(true);
        form->F10Click(false);
        return opened.value(0);
    };
    // The first case is the full range offered, S1 to S2 and K1 to K5, so its name has no range
    // part, and K5 counts as the offered end although it prints no row. The last column is a card
    // that the run has to list.
    const struct {
        const char *fromStore, *toStore, *fromCode, *toCode;
        QString file;
        const char* listed;
    } cases[] = {
        {"S1", "S2", "K1", "K5", listFile("xlsx"), "K4"},
        {"S1", "S1", "K1", "K5", listFile("xlsx", QStringLiteral("sandėliai S1")), "K2"},
        {"S2", "S2", "K1", "K5", listFile("xlsx", QStringLiteral("sandėliai S2")), "K3"},
        {"S1", "S2", "K2", "K3", listFile("xlsx", QStringLiteral("kodai K2–K3")), "K3"},
    };
    QStringList files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        ASSERT_EQ(run(c.fromStore, c.toStore, c.fromCode, c.toCode), c.file);
        EXPECT_TRUE(dumpSheet(vx::TemplateWorkbook(c.file)).contains(QString::fromUtf8(c.listed)));
        files << QFileInfo(c.file).fileName();
    }
    // The names are sorted to match the order in which the folder is listed, and the whole folder
    // is compared, so a leftover file of any kind fails too.
    files.sort();
    EXPECT_EQ(vxtest::spoolFiles(), files) << "one file a document, no working file";
    // S1 alone again: its own file, now without S2's cards.
    ASSERT_EQ(run("S1", "S1", "K1", "K5"), cases[1].file);
    EXPECT_FALSE(dumpSheet(vx::TemplateWorkbook(cases[1].file)).contains(QStringLiteral("K3")));
    EXPECT_EQ(vxtest::spoolFiles(), files);
}

TEST_F(ProdPrtTemplateDialog, ALeftPickWritesNothingAndNoCardShows1097)
{
    pick(false);
    form->F10Click(false);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFile::exists(listFile("xlsx")));
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_TRUE(form->GroupBox1->isEnabled());

    // No code lies between X and Y. The picker still appears, since the template is chosen before
    // the list is found empty, so it is answered here as well.
    form->elFr[vx::prCode]->setText(QStringLiteral("X"));
    form->elTo[vx::prCode]->setText(QStringLiteral("Y"));
    pick(true);
    form->F10Click(true);
    EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1097).message()});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFile::exists(listFile("xlsx")));
    EXPECT_TRUE(QDir(SpoolFolder).entryList({QStringLiteral("*.pdf")}).isEmpty());
    EXPECT_TRUE(viewers().isEmpty());
}

TEST_F(ProdPrtTemplateDialog, ATemplateWithoutAnOutputSheetEndsTheRunAndTheDialogIsRestored)
{
    const QString single = writeStockTemplate(GeneralFolder + QStringLiteral("Vienas.xlsx"),
                                              {{1, 1, "@LINES"}, {2, 1, "@CODE"}}, {}, false);
    pick(true, single);
    // The exception leaves F10Click(), so the dialog has to be restored on that way out too. The
    // checks below are what a user needs to start another run: the groups and buttons enabled,
    // inProgress cleared and no file left behind.
    EXPECT_THROW(form->F10Click(false), vx::EWorkbookError);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QDir(SpoolFolder).entryList({QStringLiteral("*.xlsx")}).isEmpty());
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_TRUE(form->GroupBox1->isEnabled());
    EXPECT_TRUE(form->Button(bbiPRINT)->isEnabled());
    EXPECT_TRUE(form->Button(bbiPDF)->isEnabled());
    EXPECT_FALSE(form->inProgress);
}

TEST_F(ProdPrtTemplateDialog, PdfGoesToTheUsersOwnFileWithNarrowerMargins)
{
    if (vx::PdfConverterProgram().isEmpty())
        GTEST_SKIP() << "no office program to make PDF files";
    // Named by the list and its date, so that no other print-out takes it.
    const QString file = listFile("pdf");
    // F10Click(true) is the PDF run and F10Click(false) the workbook run.
    pick(true);
    form->F10Click(true);
    ASSERT_EQ(opened, QStringList{file});
    EXPECT_EQ(form->Note(), QStringLiteral("PDF failas: ") + file);
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    EXPECT_FALSE(QFile::exists(listFile("xlsx"))) << "no working workbook left";
    // The PDF's source, kept where no office can convert it, has the narrower margins.
    QTemporaryDir noOffice;
    const QByteArray path = qgetenv("PATH");
    // PATH belongs to the whole process. It points to an empty folder for one run, so that no
    // converter is found, and is put back right after. EXPECT_THROW lets the test go on when it
    // fails, so the restoring line is still reached, and pdftoppm further down needs the old
    // value.
    qputenv("PATH", noOffice.path().toUtf8());
    pick(true);
    EXPECT_THROW(form->F10Click(true), vx::EWorkbookError);
    qputenv("PATH", path);
    // The failed conversion leaves the working workbook under the list's name with xlsx, which the
    // successful run above had removed; only this way can its margins be read.
    const vx::TemplateWorkbook book(listFile("xlsx"));
    const vx::PageMargins m = book.margins();
    EXPECT_DOUBLE_EQ(m.left, 0.4);
    EXPECT_DOUBLE_EQ(m.right, 0);
    EXPECT_DOUBLE_EQ(m.header, 0);
    EXPECT_DOUBLE_EQ(m.footer, 0);
    EXPECT_DOUBLE_EQ(m.top, 0.6);  // top and bottom kept
    // Its pages as pictures, to be looked at when the test fails.
    const QString pages = vxtest::shotPath(QStringLiteral("stock_list_pdf"));
    QDir().mkpath(pages);
    // When pdftoppm is not installed, execute() returns a negative value and the pictures are
    // simply not checked. The file is still the PDF of the first run, since the second ended
    // before making one.
    if (const int rc = QProcess::execute(QStringLiteral("pdftoppm"),
                                         {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                          file, pages + QStringLiteral("/page")});
        rc == 0) {
        EXPECT_FALSE(QDir(pages).entryList({QStringLiteral("page*.png")}).isEmpty());
    }
}

}  // namespace
