// The fixed assets through a template workbook: the placeholder a cell stands for, the
// useful life's percent, the sections with their pages (the page length, END_PAGE and
// NEW_PAGE with the old page's quantity), the groupings, the residual total of the cells
// filled, money as number cells, a finished asset in use left out, the one-sheet workbook
// refused, and the shipped inventory template read back with openpyxl.
#include "assets/FassFormReport.h"

#include "data/DcmRound.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"
#include "platform_workbook/TemplateFiles.h"
#include "shell/Run.h"
#include "shell/ShippedTemplates.h"
#include "support/AssetFiles.h"
#include "support/CustomerFiles.h"
#include "data/GnrlLayout.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using vx::fa::FormRequest;
using vx::fa::FormSort;
using vxtest::FormCell;

// A raw literal opens with a line break so that its first row can stand on a line of its own; that
// one break is dropped here, as the dumps start straight with row 1.
QString text(const char* aRaw)
{
    QString s = QString::fromUtf8(aRaw);
    if (s.startsWith(u'\n'))
        s.remove(0, 1);
    return s;
}

TEST(FAssFormPlaceholders, ACellStandsForTheLatestNameItHolds)
{
    // A short name may be the start of a longer one: "@DATE_STRING" holds "@DATE" too, yet must
    // give 2 and not 1. A placeholder may also be written as its number, so "@07" gives 7, while
    // "@61" gives 0. An @ that starts no known name, as in a mail address, gives 0 just like plain
    // text.
    const struct {
        const char* text;
        int placeholder;
    } cases[] = {
        {"@DATE", 1},
        {"Data: @DATE", 1},
        {"@DATE_STRING", 2},
        {"@DATE_YEAR_AND_MONTH", 3},
        {"@MANAGER.POSITION", 47},
        {"@LINE.END.LONGDATE", 42},
        {"@PAGE.LAST.# (@PAGE.LAST.WORDS)", 30},
        {"@%", 21},
        {"kaina @07", 7},
        {"@61", 0},
        {"info@imone.lt", 0},
        {"be vietos", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vx::fa::formPlaceholderOf(QString::fromUtf8(c.text)), c.placeholder) << c.text;
    // Fixes the name at index 59, so a name put in or taken out before it, which would shift the
    // entries after it, fails here.
    EXPECT_STREQ(vx::fa::kFormPlaceholderNames[59], "YEARS");
}

TEST(FAssFormPlaceholders, UsefulLifePercentOfTheYearsBetween)
{
    // The results follow the difference of the calendar years, not the days: 2028 - 2024 = 4 gives
    // 25,00, and 2027 - 2024 = 3 gives 33,33. A life inside one year has a difference of 0 and
    // gives 100, without decimals.
    EXPECT_EQ(vx::fa::usefulLifePercent(20240101, 20241231), QStringLiteral("100"));
    EXPECT_EQ(vx::fa::usefulLifePercent(20240301, 20280229), QStringLiteral("25,00"));
    EXPECT_EQ(vx::fa::usefulLifePercent(20240101, 20270101), QStringLiteral("33,33"));
}

// Three assets: A and B on 1200, C on 1300, each with lines of 10,00 for January to March
// 2024; B is revalued and holds two units; D ended in February and is left out.
class FAssForm : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        // Account 1200 gets a name here and 1300 gets none, so the reports can show both a found
        // name and an account missing from the chart.
        addAccount({"1200", '1', "", 'D', 'T', "Įrenginiai"});
        add({.Code = "A", .StartDate = 20240101, .EndDate = 20271231, .StartValue = 1000, .PersonCode = "P2"});
        // The revaluation takes the place of the start value in the report: B shows 400 and not
        // 300, and 400 - 30 = 370 remains.
        add({.Code = "B", .StartDate = 20240101, .EndDate = 20241231, .StartValue = 300, .Revaluation = 400,
             .PersonCode = "P1"}, 2);
        add({.Code = "C", .StartDate = 20240101, .EndDate = 20261231, .StartValue = 200, .ControlAccount = "1300",
             .PersonCode = "P1"});
        add({.Code = "D", .StartDate = 20240101, .EndDate = 20240229, .StartValue = 20});
    }
    void add(const vxtest::AssetSpec& aSpec, float aUnits = 1)
    {
        fixed_assets_header_record_type c = vxtest::assetCard(aSpec);
        c.Units = aUnits;
        insert(dbFAHD, c);
        // Three months of 10 make 30 of depreciation for each asset, the amount by which every
        // expected residual value is lower, as 1000 - 30 = 970 for A.
        for (uint16_t m : {1, 2, 3})
            assets.addMonthLine(aSpec.Code, 2024, m, 10);
    }
    static FormRequest request(FormSort aSort = FormSort::Code)
    {
        FormRequest r;
        // The upper bounds lie above every code, account and person used here, so a test that
        // narrows nothing gets all the assets that the dates and the Finished flag let through.
        r.ToAcct = r.ToCode = r.ToPerson = QStringLiteral("ZZZZZZZZZZ");
        r.FrDate = 20230101;
        r.Date = 20240331;
        r.Sort = aSort;
        return r;
    }
    QString tpl(const std::vector<FormCell>& aCells)
    {
        // The counter gives each template its own file name, so a test that writes several does
        // not overwrite one it still uses.
        return vxtest::writeFormTemplate(dir.filePath(QStringLiteral("t%1.xlsx").arg(++templates_)), aCells);
    }
    // The report through the template, saved and read back as a dump; the assets written.
    int run(const QString& aTemplate, const FormRequest& aRequest, QString& aDump)
    {
        vx::TemplateWorkbook book(aTemplate);
        const int written = vx::fa::fillAssetTemplate(
            book, aRequest, {file(dbFAHD), file(dbFALN), file(dbACCT), file(dbCUST)}, {});
        // With nothing written there is no report to save, and aDump keeps what the caller had in
        // it.
        if (written == 0)
            return 0;
        book.save(saved);
        const vx::TemplateWorkbook back(saved);
        // The template comes with two sheets and the filled report must be left with one.
        EXPECT_EQ(back.sheetCount(), 1);
        aDump = vxtest::dumpSheet(back);
        return written;
    }
    // A template of one line row per asset, a page end row, and the page length row when given.
    QString pagedTemplate(const char* aPageLength)
    {
        std::vector<FormCell> cells{{2, 1, "@LINES"}, {3, 1, "@LINE.CODE"}, {4, 1, "@END_PAGE"}, {5, 1, "galas"}};
        // Row 1 is used in both cases, so the sections below keep their rows. Without a length it
        // holds a title marker with no rows under it, which adds nothing to the output.
        cells.push_back({1, 1, aPageLength ? aPageLength : "@TITLE"});
        return tpl(cells);
    }

    vxtest::AssetFiles assets{*this};
    vx::MoneyDisplayRateScope rate_{0};
    QTemporaryDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    QString saved = dir.filePath(QStringLiteral("out.xlsx"));

private:
    int templates_ = 0;
};

TEST_F(FAssForm, SectionsPagesAndTotalsOfTheCellsFilled)
{
    // NLINES 5: the title and header rows and two assets fill the first page.
    const QString t = tpl({{1, 1, "@NLINES=5"},
                           {2, 1, "@TITLE"},
                           {3, 1, "Data: @DATE"},
                           {4, 1, "@HEADER"},
                           {5, 1, "H"},
                           {5, 2, "@CONTROL_ACCOUNT"},
                           {6, 1, "@NEW_PAGE"},
                           {7, 1, "N"},
                           {7, 2, "@PAGE.#"},
                           {7, 3, "@PAGE.QUANTITY"},
                           {8, 1, "@LINES"},
                           {9, 1, "@LINE.#"},
                           {9, 2, "@LINE.CODE"},
                           {9, 3, "@LINE.VALUE", FormCell::Money},
                           {9, 4, "@LINE.RE.VALUE"},
                           {9, 5, "@LINE.CURR.VALUE"},
                           {9, 6, "@%"},
                           {10, 1, "@END_PAGE"},
                           {11, 1, "E"},
                           {11, 2, "@PAGE.#"},
                           {11, 3, "@PAGE.QUANTITY.WORDS"},
                           {12, 1, "@FOOTER"},
                           {13, 1, "F"},
                           {13, 2, "@LINE.CODE"},
                           {14, 1, "@CONCLUSION"},
                           {15, 1, "@TOTAL.MONEY"},
                           {15, 2, "@TOTAL.LAST.#"},
                           {15, 3, "@LINE.DEPR"}});
    QString dump;
    ASSERT_EQ(run(t, request(), dump), 3);
    // The first page ends after A (5 < 1 + 3 + 2), its quantity 1 shown on the next page's
    // head; the second after C, both with the page numbers on either side of the break.
    EXPECT_EQ(dump, text(R"(
1: A=2024.03.31
2: A=H B=Įrenginiai
3: A=1 B=A C=#1000{0.00} D=#0 E=#970 F=33,33
4: A=E B=1 C=vienas ,
5: A=N B=2 C=1,0
6: A=2 B=B C=#400{0.00} D=#400 E=#370 F=100
7: A=3 B=C C=#200{0.00} D=#0 E=#170 F=50,00
8: A=E B=2 C=trys ,
9: A=N B=3 C=3,0
10: A=F B=C
11: A=#1510 B=3 C=#30
12: A=Lapo 2 tekstas
breaks: 4 8
)")) << dump.toStdString();

    // A second reader confirms the cell types in the saved file: "n" is a number and "s" a string.
    // Amounts must be numbers, while the date in the title stays text.
    const QJsonObject cells = vxtest::readWithOpenpyxl(saved)[QStringLiteral("cells")].toObject();
    for (const char* cell : {"Ataskaita!C3", "Ataskaita!D3", "Ataskaita!E3", "Ataskaita!A11"})
        EXPECT_EQ(cells[QLatin1String(cell)].toObject()[QStringLiteral("t")].toString(), QStringLiteral("n")) << cell;
    EXPECT_EQ(cells[QStringLiteral("Ataskaita!A1")].toObject()[QStringLiteral("t")].toString(), QStringLiteral("s"));
}

TEST_F(FAssForm, ThePageLengthEndsPagesOrWithoutOneEveryAsset)
{
    const struct {
        const char* row;
        const char* breaks;
    } cases[] = {
        {"@NLINES=4", "breaks: 3\n"},      // 4 < 1 + 2 + 2 after the second asset
        {"@NLINES=abc", "breaks:\n"},     // 36 rows
        {nullptr, "breaks: 2 4\n"},       // 0: a page after every asset
    };
    // With a length of 4, the first asset gives 1 + 1 + 2 = 4, which is not over the limit, so the
    // page ends only after the second; "galas" is then row 3 and the break follows it. Only the
    // breaks are compared, at the end of the dump.
    for (const auto& c : cases) {
        QString dump;
        const char* name = c.row ? c.row : "none";
        ASSERT_EQ(run(pagedTemplate(c.row), request(), dump), 3) << name;
        EXPECT_TRUE(dump.endsWith(QLatin1String(c.breaks))) << name << "\n" << dump.toStdString();
    }
}

TEST_F(FAssForm, EachGroupingHasItsHeadersAndFooters)
{
    // Forty rows are more than any of these reports fills, so the breaks expected for
    // FormSort::One come from the grouping and not from the page length.
    const QString t = tpl({{1, 1, "@NLINES=40"},
                           {2, 1, "@HEADER"},
                           {3, 1, "H"},
                           {3, 2, "@LINE.CODE"},
                           {4, 1, "@LINES"},
                           {5, 2, "@LINE.CODE"},
                           {6, 1, "@FOOTER"},
                           {7, 1, "F"},
                           {7, 2, "@LINE.CODE"}});
    // A header shows the first asset of its group and a footer the last. By person, P1 with B and
    // C comes before P2 with A, so the assets are not in code order. Only FormSort::One puts each
    // group on its own page, with no break after the last.
    const struct {
        FormSort sort;
        const char* dump;
    } cases[] = {
        {FormSort::Code, "1: A=H B=A\n2: B=A\n3: B=B\n4: B=C\n5: A=F B=C\n6: A=Lapo 2 tekstas\nbreaks:\n"},
        {FormSort::One, "1: A=H B=A\n2: B=A\n3: A=F B=A\n4: A=H B=B\n5: B=B\n6: A=F B=B\n7: A=H B=C\n8: B=C\n"
                        "9: A=F B=C\n10: A=Lapo 2 tekstas\nbreaks: 3 6\n"},
        {FormSort::Account, "1: A=H B=A\n2: B=A\n3: B=B\n4: A=F B=B\n5: A=H B=C\n6: B=C\n7: A=F B=C\n"
                            "8: A=Lapo 2 tekstas\nbreaks:\n"},
        {FormSort::Person, "1: A=H B=B\n2: B=B\n3: B=C\n4: A=F B=C\n5: A=H B=A\n6: B=A\n7: A=F B=A\n"
                           "8: A=Lapo 2 tekstas\nbreaks:\n"},
    };
    for (const auto& c : cases) {
        QString dump;
        ASSERT_EQ(run(t, request(c.sort), dump), 3);
        EXPECT_EQ(dump, QString::fromUtf8(c.dump)) << int(c.sort);
    }
}

TEST_F(FAssForm, AFinishedAssetInUseNeedsBaigtaAndNothingTakenWritesNothing)
{
    FormRequest r = request();
    // Finished lets in D, whose end date is before the report date, beside the usual three.
    r.Finished = true;
    QString dump;
    EXPECT_EQ(run(pagedTemplate("@NLINES=40"), r, dump), 4);
    EXPECT_TRUE(dump.contains(QStringLiteral(": A=D\n"))) << dump.toStdString();

    // No asset has the code X, so the range is empty. The result must be 0 and the workbook must
    // keep both its sheets.
    r.FrCode = r.ToCode = QStringLiteral("X");
    vx::TemplateWorkbook book(pagedTemplate("@NLINES=40"));
    EXPECT_EQ(vx::fa::fillAssetTemplate(book, r, {file(dbFAHD), file(dbFALN), file(dbACCT), file(dbCUST)}, {}), 0);
    EXPECT_EQ(book.sheetCount(), 2) << "the template left as it was";
}

TEST_F(FAssForm, AWorkbookOfOneSheetIsRefusedNamingIt)
{
    const QString single =
        vxtest::writeFormTemplate(dir.filePath(QStringLiteral("Vienas.xlsx")), {{1, 1, "@LINES"}, {2, 1, "@LINE.CODE"}},
                                  {}, false);
    vx::TemplateWorkbook book(single);
    // The refusal has to come as an EWorkbookError with the file's name in its message; an
    // exception of another type is not caught here and fails the test as well.
    try {
        vx::fa::fillAssetTemplate(book, request(), {file(dbFAHD), file(dbFALN), file(dbACCT), file(dbCUST)}, {});
        ADD_FAILURE() << "filled a workbook of one sheet";
    } catch (const vx::EWorkbookError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Vienas.xlsx"))) << e.message().toStdString();
    }
    EXPECT_EQ(book.sheetCount(), 1);
}

TEST_F(FAssForm, TheShippedInventoryTemplateFillsEverySection)
{
    ASSERT_TRUE(vx::layShippedTemplates(dir.path()).contains(QStringLiteral("FA_inventorizacija.xlsx")));
    putCompanyName(QStringLiteral("UAB Turtas"));
    // No own card for the payment orders: the invoices' own card gives the company's code.
    vxtest::CustomerFiles(*this).addCustomer({.Code = "SAVAS", .Register = "300000001"});
    // The code is written straight into the settings record, over exactly the five bytes it is
    // long; a different length would move all the fields after it.
    changeSettings("DEFAULT INVOICE", [](QByteArray& r) { r.replace(vx::gnrl::InvoiceCompanyAt, 5, "SAVAS"); });
    QString dump;
    ASSERT_EQ(run(dir.filePath(QStringLiteral("FA_inventorizacija.xlsx")), request(FormSort::Account), dump), 3);
    EXPECT_TRUE(dump.startsWith(QStringLiteral("1: A=UAB Turtas F=Įmonės kodas G=300000001\n"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("A=2024 m. kovo mėn. 31 d."))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral(": C=2024.03.31\n"))) << "the label goes with the placeholder";
    EXPECT_TRUE(dump.contains(QStringLiteral("A=1 B=A C=Turtas A D=2024.01.01 E=1,0 F=#1000{#,##0.00} G=#30{#,##0.00} "
                                             "H=#970{#,##0.00}")))
        << dump.toStdString();
    // A label wider than its column spans two, so that the value beside it never cuts it.
    EXPECT_TRUE(dump.contains(QStringLiteral("A=Iš viso eilučių C=du F=Įrenginiai"))) << dump.toStdString();
    // The group of account 1200 has two rows but three units, one of A and two of B, so the two
    // counts cannot be mixed up unnoticed.
    EXPECT_TRUE(dump.contains(QStringLiteral("A=Iš viso turto vienetų C=trys"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("12: A=Sąskaita B=1300 C=1300"))) << "not in the chart: its code";
    EXPECT_TRUE(dump.contains(QStringLiteral("C=LIKUTINĖ VERTĖ IŠ VISO H=#1510{#,##0.00}"))) << dump.toStdString();
    // The same total of 1510 as in the amount cell, now in words with the cents as digits.
    EXPECT_TRUE(dump.contains(QStringLiteral("B=Vienas tūkstantis penki šimtai dešimt eurų 00 centų"))) << dump.toStdString();
    const QJsonObject read = vxtest::readWithOpenpyxl(saved);
    // Only the report sheet may be left in the saved file, none of the template's own.
    EXPECT_EQ(read[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Ataskaita")});
}

}  // namespace
