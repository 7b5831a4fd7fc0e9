// The fixed-asset list on a small register: the whole report of one account (no account
// title or subtotal), account groups with the label after the title when no optional column
// is printed and an account missing from the chart, the base value from the revaluation, the
// use letters and the month's depreciation that list an asset, a finished 'T' asset with and
// without a value left, the ranges and dates, quarterly mode, and person grouping.
#include "assets/Fass_PrtReport.h"

#include "data/DcmRound.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "support/AssetFiles.h"
#include "support/QtPrint.h"
#include "support/ReportDump.h"

#include <gtest/gtest.h>

namespace {

using vx::fa::ListRequest;
using vx::fa::ListSort;
using vxtest::AssetSpec;
using vxtest::rawText;

class FAssList : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        addAccount({"1200", '1', "", 'D', 'T', "Įrenginiai"});
        addAccount({"1209", '1', "", 'D', 'T', "Nusidėvėjimas"});
    }
    static ListRequest request()
    {
        ListRequest r;
        r.FrAcct = r.FrCode = r.FrPerson = QString();
        r.ToAcct = r.ToCode = r.ToPerson = QStringLiteral("ZZZZZZZZZZ");
        r.FrDate = 20230101;
        r.Date = 20240331;
        return r;
    }
    int build(const ListRequest& aRequest, TReportGrids& aGrids)
    {
        return vx::fa::buildAssetList(aRequest, {file(dbFAHD), file(dbFALN), file(dbACCT)}, aGrids, {});
    }
    QString body(const ListRequest& aRequest)
    {
        TReportGrids g;
        if (build(aRequest, g) == 0)
            return {};
        const QString dump = vxtest::dumpReport(g);
        return dump.mid(dump.indexOf(QStringLiteral("[body]\n")) + 7);
    }
    // The codes listed (column 2 while "Kodą" is printed).
    QStringList listed(const ListRequest& aRequest)
    {
        QStringList out;
        for (const QString& line : body(aRequest).split(u'\n')) {
            const QStringList cells = line.split(QStringLiteral(" | "));
            if (cells.size() > 2 && cells[1].startsWith(QStringLiteral("Turtas ")))
                out << cells[2];
        }
        return out;
    }
    static QString withRules(const char* aRaw, const QString& aRule)
    {
        QString s = rawText(aRaw);
        s.replace(QStringLiteral("<rule>"), aRule);
        return s;
    }

    vxtest::AssetFiles assets{*this};
    vx::MoneyDisplayRateScope rate_{0};
};

const QString kRule = QStringLiteral(" | ") + QString(40, u'-') + QStringLiteral(" | ") + QString(8, u'-') +
                      QStringLiteral(" | ") + QString(10, u'-') + QStringLiteral(" | ") + QString(8, u'-') +
                      QStringLiteral(" | ") + QString(8, u'-') + QStringLiteral(" | ") + QString(7, u'-');
// Without the code column.
const QString kNarrowRule = QStringLiteral(" | ") + QString(40, u'-') + QStringLiteral(" | ") + QString(10, u'-') +
                            QStringLiteral(" | ") + QString(8, u'-') + QStringLiteral(" | ") + QString(8, u'-') +
                            QStringLiteral(" | ") + QString(7, u'-');

TEST_F(FAssList, OneAccountHasNoAccountTitleOrSubtotalOnlyTheGrandTotal)
{
    // A: the month's line and two before it; April's lies after the report. B: revalued,
    // with no amount in March (an empty cell) and a line to be rounded to cents.
    assets.addCard({.Code = "A", .StartDate = 20240101, .EndDate = 20261231, .StartValue = 1200});
    assets.addCard({.Code = "B", .StartDate = 20240201, .EndDate = 20261231, .StartValue = 500,
                    .Revaluation = 600});
    for (uint16_t m : {1, 2, 3, 4})
        assets.addMonthLine("A", 2024, m, 100);
    assets.addMonthLine("B", 2024, 2, 50.004);
    assets.addMonthLine("B", 2024, 3, 0);

    TReportGrids g;
    EXPECT_EQ(build(request(), g), 2);
    EXPECT_TRUE(vxtest::reportMatches(g, withRules(R"(
[title]
ILGALAIKIS TURTAS
NUO 2023.01.01 IKI 2024.03.31
[columns]
 | TEXT
[page header]
<rule>
 | Pavadinimas | Kodas | Įsigij.vertė | Nusidė | vėjimas | Likutinė
 |  |  | Perkainav. | 2024.03 | iš viso | vertė
<rule>
[body]
 | Turtas A | A | 1200,00 | 100,00 | 300,00 | 900,00
 | Turtas B | B | 600,00 |  | 50,00 | 550,00
<rule>
 |  | IŠ VISO: | 1800,00 | 100,00 | 350,00 | 1450,00
)",
                                                   kRule)));
}

TEST_F(FAssList, AccountGroupsWithoutOptionalColumnsPutTheLabelAfterTheTitle)
{
    assets.addCard({.Code = "A", .StartDate = 20240101, .EndDate = 20261231, .StartValue = 1200});
    assets.addCard({.Code = "B", .StartDate = 20240101, .EndDate = 20261231, .StartValue = 300,
                    .ControlAccount = "1300"});
    assets.addMonthLine("A", 2024, 3, 100);
    assets.addMonthLine("B", 2024, 2, 10);
    ListRequest r = request();
    r.PrintCode = false;
    TReportGrids g;
    ASSERT_EQ(build(r, g), 2);
    EXPECT_TRUE(vxtest::reportMatches(g, withRules(R"(
[title]
ILGALAIKIS TURTAS
NUO 2023.01.01 IKI 2024.03.31
[columns]
[page header]
<rule>
 | Pavadinimas | Įsigij.vertė | Nusidė | vėjimas | Likutinė
 |  | Perkainav. | 2024.03 | iš viso | vertė
<rule>
[body]
 | Turtas A | 1200,00 | 100,00 | 100,00 | 1100,00
<rule>
 | 1200: Įrenginiai    IŠ VISO: | 1200,00 | 100,00 | 100,00 | 1100,00

 | Turtas B | 300,00 |  | 10,00 | 290,00
<rule>
 | Sąskaita: 1300    IŠ VISO: | 300,00 |  | 10,00 | 290,00

 | IŠ VISO: | 1500,00 | 100,00 | 110,00 | 1390,00
)",
                                                   kNarrowRule)));

    // With the dates printed the label stands in the last of them, the title in column 1.
    r.PrintStartDate = r.PrintEndDate = true;
    const QString withDates = body(r);
    EXPECT_TRUE(withDates.contains(QStringLiteral(" | Turtas A | 2024.01.01 | 2026.12.31 | 1200,00 | 100,00 | 100,00 | 1100,00\n")))
        << qPrintable(withDates);
    EXPECT_TRUE(withDates.contains(QStringLiteral(" | 1200: Įrenginiai |  | IŠ VISO: | 1200,00 | 100,00 | 100,00 | 1100,00\n")))
        << qPrintable(withDates);
    EXPECT_TRUE(withDates.endsWith(QStringLiteral(" |  |  | IŠ VISO: | 1500,00 | 100,00 | 110,00 | 1390,00\n")))
        << qPrintable(withDates);
}

// The use dates and the month's head print their years whole, as the list's title does: a
// two-digit year cannot tell a card of 1999 from one of 2099, and no end date is no date.
TEST_F(FAssList, RegressTheUseDatesAndTheMonthHeadPrintFourDigitYears)
{
    assets.addCard({.Code = "OLD", .StartDate = 19991201, .EndDate = 20291130, .StartValue = 100});
    assets.addCard({.Code = "OPEN", .StartDate = 20240105, .EndDate = 0, .StartValue = 100});
    const struct {
        const char* name;
        const char* code;
        int32_t date;
        const char* start;
        const char* end;
        const char* month;
    } cases[] = {
        {"across the centuries", "OLD", 20240331, "1999.12.01", "2029.11.30", "2024.03"},
        {"no end date", "OPEN", 20241231, "2024.01.05", "", "2024.12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListRequest r = request();
        r.FrDate = 19990101;
        r.Date = c.date;
        r.FrCode = r.ToCode = QString::fromLatin1(c.code);
        r.PrintStartDate = r.PrintEndDate = true;
        TReportGrids g;
        ASSERT_EQ(build(r, g), 1);
        const auto rowOf = [](const TStringGrid& aGrid, int aCol, const QString& aText) {
            for (int row = 0; row < aGrid.RowCount(); ++row)
                if (aGrid.Cells(aCol, row) == aText)
                    return row;
            return -1;
        };
        // Columns: marker, name, code, start, end, value, month.
        const int line = rowOf(g.sgReportLines, 1, QStringLiteral("Turtas ") + QString::fromLatin1(c.code));
        const int head = rowOf(g.sgNewPage, 3, QStringLiteral("pradžia"));
        ASSERT_GE(line, 0);
        ASSERT_GE(head, 2);
        EXPECT_EQ(g.sgReportLines.Cells(3, line), QString::fromLatin1(c.start));
        EXPECT_EQ(g.sgReportLines.Cells(4, line), QString::fromLatin1(c.end));
        EXPECT_EQ(g.sgNewPage.Cells(6, head), QString::fromLatin1(c.month));
        // The rules above the heads are as long as a date.
        EXPECT_EQ(g.sgNewPage.Cells(3, head - 2), QString(10, u'-'));
        EXPECT_EQ(g.sgNewPage.Cells(4, head - 2), QString(10, u'-'));
    }
}

TEST_F(FAssList, UseLettersAndTheMonthsDepreciationChooseTheAssets)
{
    const auto add = [&](const char* aCode, char aMode) {
        assets.addCard({.Code = aCode, .StartDate = 20240101, .EndDate = 20261231, .StartValue = 1000, .Mode = aMode});
    };
    add("T", 'T');
    add("MARKED", '*');
    add("FINISHED", 'B');
    add("OTHER", 'P');
    add("N-MONTH", 'N');    // a line of March with an amount
    add("N-ZERO", 'N');     // March's line is 0
    add("N-QUARTER", 'N');  // only the first quarter's line
    add("N-FEB", 'N');      // only February's
    assets.addMonthLine("N-MONTH", 2024, 3, 10);
    assets.addMonthLine("N-ZERO", 2024, 3, 0);
    assets.addQuarterLine("N-QUARTER", 2024, 1, 30);
    assets.addMonthLine("N-FEB", 2024, 2, 10);

    const struct {
        const char* name;
        bool used, marked, notUsed, finished, depr;
        QStringList codes;
    } cases[] = {
        {"the defaults", true, true, false, false, false, {"MARKED", "OTHER", "T"}},
        {"only Skaičiuotą", false, false, false, false, true, {"N-MONTH", "OTHER"}},
        {"Nenaudojamą", false, false, true, false, false, {"N-FEB", "N-MONTH", "N-QUARTER", "N-ZERO", "OTHER"}},
        {"Baigtą", false, false, false, true, false, {"FINISHED", "OTHER"}},
    };
    for (const auto& c : cases) {
        ListRequest r = request();
        r.Used = c.used;
        r.Marked = c.marked;
        r.NotUsed = c.notUsed;
        r.Finished = c.finished;
        r.Depr = c.depr;
        EXPECT_EQ(listed(r), c.codes) << c.name;
    }
}

TEST_F(FAssList, AnInUseAssetPastItsEndIsListedOnlyWithAValueLeftOrWithBaigta)
{
    // Both ended in February with two lines of 100; DONE's base is covered, LEFT's is not.
    // NOT-YET ends with the report date, so its value left does not matter.
    assets.addCard({.Code = "DONE", .StartDate = 20240101, .EndDate = 20240229, .StartValue = 200});
    assets.addCard({.Code = "LEFT", .StartDate = 20240101, .EndDate = 20240229, .StartValue = 300});
    assets.addCard({.Code = "NOT-YET", .StartDate = 20240101, .EndDate = 20240331, .StartValue = 200});
    for (const char* code : {"DONE", "LEFT", "NOT-YET"})
        for (uint16_t m : {1, 2})
            assets.addMonthLine(code, 2024, m, 100);
    ListRequest r = request();
    EXPECT_EQ(listed(r), (QStringList{"LEFT", "NOT-YET"}));
    r.Finished = true;
    EXPECT_EQ(listed(r), (QStringList{"DONE", "LEFT", "NOT-YET"}));
    // A revaluation is the base the value left is taken from.
    r.Finished = false;
    fixed_assets_header_record_type c = vxtest::assetCard(
        {.Code = "REVALUED", .StartDate = 20240101, .EndDate = 20240229, .StartValue = 500, .Revaluation = 200});
    insert(dbFAHD, c);
    for (uint16_t m : {1, 2})
        assets.addMonthLine("REVALUED", 2024, m, 100);
    EXPECT_EQ(listed(r), (QStringList{"LEFT", "NOT-YET"}));
}

TEST_F(FAssList, RangesAndDatesBoundTheList)
{
    assets.addCard({.Code = "A", .StartDate = 20240101, .EndDate = 20261231, .StartValue = 100, .PersonCode = "P1"});
    assets.addCard({.Code = "B", .StartDate = 20240101, .EndDate = 20261231, .StartValue = 100,
                    .ControlAccount = "1300", .PersonCode = "P2"});
    assets.addCard({.Code = "C", .StartDate = 20240101, .EndDate = 20261231, .StartValue = 100, .PersonCode = "P3"});
    assets.addCard({.Code = "LATE", .StartDate = 20240401, .EndDate = 20261231, .StartValue = 100,
                    .PrchDate = 20240401});
    assets.addCard({.Code = "EARLY", .StartDate = 20221201, .EndDate = 20261231, .StartValue = 100});
    assets.addCard({.Code = "USED-EARLY", .StartDate = 20221201, .EndDate = 20261231, .StartValue = 100,
                    .PrchDate = 20230301});

    const struct {
        const char* name;
        std::function<void(ListRequest&)> set;
        QStringList codes;
    } cases[] = {
        {"all: neither bought after the date nor bought or used before the from date", [](ListRequest&) {},
         {"A", "C", "B"}},
        {"code range", [](ListRequest& r) { r.FrCode = "B", r.ToCode = "C"; }, {"C", "B"}},
        {"one code", [](ListRequest& r) { r.FrCode = r.ToCode = "A"; }, {"A"}},
        {"account range", [](ListRequest& r) { r.FrAcct = r.ToAcct = "1300"; }, {"B"}},
        {"person range", [](ListRequest& r) { r.FrPerson = "P2", r.ToPerson = "P3"; }, {"C", "B"}},
        {"from date lowered", [](ListRequest& r) { r.FrDate = 20221201; }, {"A", "C", "EARLY", "USED-EARLY", "B"}},
        {"report date later", [](ListRequest& r) { r.Date = 20240430; }, {"A", "C", "LATE", "B"}},
    };
    for (const auto& c : cases) {
        ListRequest r = request();
        c.set(r);
        EXPECT_EQ(listed(r), c.codes) << c.name;
    }
    ListRequest none = request();
    none.FrCode = none.ToCode = QStringLiteral("X");
    TReportGrids g;
    EXPECT_EQ(build(none, g), 0);
}

TEST_F(FAssList, InQuarterlyModeAQuartersLineCountsInItsLastMonth)
{
    assets.setPeriodFlag(1);
    assets.addCard({.Code = "Q", .StartDate = 20231001, .EndDate = 20261231, .StartValue = 1000});
    assets.addQuarterLine("Q", 2023, 4, 60);
    assets.addQuarterLine("Q", 2024, 1, 90);
    for (uint16_t m : {1, 2, 3})
        assets.addMonthLine("Q", 2024, m, 30);  // of the other mode: in no sum
    ListRequest r = request();
    r.Date = 20240229;
    EXPECT_TRUE(body(r).startsWith(QStringLiteral(" | Turtas Q | Q | 1000,00 |  | 60,00 | 940,00\n"))) << qPrintable(body(r));
    r.Date = 20240331;
    EXPECT_TRUE(body(r).startsWith(QStringLiteral(" | Turtas Q | Q | 1000,00 | 90,00 | 150,00 | 850,00\n")))
        << qPrintable(body(r));
    // A monthly line of the month still lists an asset out of use with "Skaičiuotą".
    r.Used = r.Marked = false;
    r.Depr = true;
    EXPECT_EQ(listed(r), QStringList{"Q"});
}

TEST_F(FAssList, PersonGroupingListsThePersonsInTheirKeysOrder)
{
    // Key-1 order is 1200/A, 1200/B, 1300/C; the persons' order JONAS before PETRAS.
    assets.addCard({.Code = "A", .StartDate = 20240101, .EndDate = 20261231, .StartValue = 100,
                    .PersonCode = "PETRAS", .PersonName = "Petras Petraitis"});
    assets.addCard({.Code = "B", .StartDate = 20240101, .EndDate = 20261231, .StartValue = 200,
                    .PersonCode = "JONAS", .PersonName = "J. Jonaitis"});
    assets.addCard({.Code = "C", .StartDate = 20240101, .EndDate = 20261231, .StartValue = 400,
                    .ControlAccount = "1300", .PersonCode = "JONAS", .PersonName = "Jonas Jonaitis"});
    assets.addMonthLine("A", 2024, 3, 1);
    assets.addMonthLine("B", 2024, 3, 2);
    assets.addMonthLine("C", 2024, 3, 4);
    ListRequest r = request();
    r.Sort = ListSort::Person;
    EXPECT_EQ(body(r), withRules(R"(
 | Turtas B | B | 200,00 | 2,00 | 2,00 | 198,00
<rule>
 | 1200: Įrenginiai | IŠ VISO: | 200,00 | 2,00 | 2,00 | 198,00

 | Turtas C | C | 400,00 | 4,00 | 4,00 | 396,00
<rule>
 | Sąskaita: 1300 | IŠ VISO: | 400,00 | 4,00 | 4,00 | 396,00

 | Atsakingas: Jonas Jonaitis | IŠ VISO: | 600,00 | 6,00 | 6,00 | 594,00

 | Turtas A | A | 100,00 | 1,00 | 1,00 | 99,00
<rule>
 | 1200: Įrenginiai | IŠ VISO: | 100,00 | 1,00 | 1,00 | 99,00
 | Atsakingas: Petras Petraitis

 |  | IŠ VISO: | 700,00 | 7,00 | 7,00 | 693,00
)",
                                 kRule));
}

}  // namespace
