// The payroll summary as report models over a small year: the blocks of "Sumas" with and
// without the totals block, a payment code changed between months, "Pagal mėnesius" per person
// and month, the pay-sheet table with its column groups (group 10 and compensation group 3 for
// codes of no column, employer taxes inside their deduction column, the net never below 0),
// "Mėnesinis" by line, the person codes upper-cased by the table layouts only, and the code
// limits.
#include "payroll/PayRollReport.h"

#include "data/MyErrors.h"
#include "ledger/LedgerRun.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "support/BtrieveWrites.h"
#include "support/ReportDump.h"
#include "PayRollReportFixture.h"

#include <gtest/gtest.h>

namespace {

using vxtest::units;
using vx::PayReportType;

class PayRollSummary : public vxtest::PayRollSummaryFixture {
protected:
    int build(PayReportType aType, std::int32_t aFrom = 20240101, std::int32_t aTo = 20241231)
    {
        grids = std::make_unique<TReportGrids>();
        return vx::buildPayRollReport(files(), request(aType, aFrom, aTo), *grids, {});
    }
    QString body() const
    {
        const QString dump = vxtest::dumpReport(*grids);
        return dump.mid(dump.indexOf(QStringLiteral("[body]")));
    }
    std::unique_ptr<TReportGrids> grids;
};

TEST_F(PayRollSummary, OnePersonHasNoTotalsBlock)
{
    line(20240131, "P1", "Jonas Jonaitis", {{"ALG", 'U', units(1000)}, {"PRIED", 'U', units(100)}},
         {{"GPM", units(220)}, {"VSD", money(137.72)}}, units(300), money(19.47));
    EXPECT_EQ(build(PayReportType::Sums), 1);
    EXPECT_TRUE(vxtest::reportMatches(*grids, vxtest::rawText(R"(
[title]
Darbo užmokesčio suvestinė nuo 2024.01 iki 2024.12
[columns]
[page header]
[body]
mBeg | Jonas Jonaitis |  | Jonas Jonaitis
 | Priskaityta: |  | Priskaityta:
 | ALG | 1000,00 | ALG | 1000,00
 | PRIED | 100,00 | PRIED | 100,00
 | VISO------- | 1100,00 | VISO------- | 1100,00
 | Išskaityta: |  | Išskaityta:
 | GPM | 220,00 | GPM | 220,00
 | VSD | 137,72 | VSD | 137,72
 | Avansas     | 300,00 | Avansas     | 300,00
 | VISO------- | 657,72 | VISO------- | 657,72
 | Išmokėta=== | 442,28 | Išmokėta=== | 442,28
mEnd | DSD | 19,47 | DSD | 19,47
)")));
}

// P1's earning was ALG in January and PRIED in February: both codes in his block, both columns
// in the table; two persons bring the totals block, merged by code.
TEST_F(PayRollSummary, ACodeChangedBetweenMonthsKeepsBoth)
{
    line(20240131, "P1", "Jonas Jonaitis", {{"ALG", 'U', units(1000)}}, {{"GPM", units(200)}});
    line(20240229, "P1", "Jonas Jonaitis", {{"PRIED", 'U', units(500)}}, {{"GPM", units(100)}});
    line(20240229, "P2", "Ona Onaitė", {{"ALG", 'U', units(800)}}, {});
    EXPECT_EQ(build(PayReportType::Sums), 2);
    EXPECT_TRUE(vxtest::reportMatches(*grids, vxtest::rawText(R"(
[title]
Darbo užmokesčio suvestinė nuo 2024.01 iki 2024.12
[columns]
[page header]
[body]
mBeg | Jonas Jonaitis |  | Jonas Jonaitis
 | Priskaityta: |  | Priskaityta:
 | ALG | 1000,00 | ALG | 1000,00
 | PRIED | 500,00 | PRIED | 500,00
 | VISO------- | 1500,00 | VISO------- | 1500,00
 | Išskaityta: |  | Išskaityta:
 | GPM | 300,00 | GPM | 300,00
 | VISO------- | 300,00 | VISO------- | 300,00
mEnd | Išmokėta=== | 1200,00 | Išmokėta=== | 1200,00

mBeg | Ona Onaitė |  | Ona Onaitė
 | Priskaityta: |  | Priskaityta:
 | ALG | 800,00 | ALG | 800,00
 | VISO------- | 800,00 | VISO------- | 800,00
 | Išskaityta: |  | Išskaityta:
 | VISO------- |  | VISO-------
mEnd | Išmokėta=== | 800,00 | Išmokėta=== | 800,00

mBeg | IŠ VISO |  | IŠ VISO
 | Priskaityta: |  | Priskaityta:
 | ALG | 1800,00 | ALG | 1800,00
 | PRIED | 500,00 | PRIED | 500,00
 | VISO------- | 2300,00 | VISO------- | 2300,00
 | Išskaityta: |  | Išskaityta:
 | GPM | 300,00 | GPM | 300,00
 | VISO------- | 300,00 | VISO------- | 300,00
mEnd | Išmokėta=== | 2000,00 | Išmokėta=== | 2000,00
)")));

    EXPECT_EQ(build(PayReportType::Sheet), 2);
    EXPECT_TRUE(vxtest::reportMatches(*grids, vxtest::rawText(R"(
[title]
[columns]
[page header]
 | --- | -------------- | ----------- | ------------ | ------------ | ---- | ------------ | ------------ | ------------
 | Nr. |  Pavardė, vardas |    A/k | Darbo už- | Priedai | D.d. | Neapmok- | GPM | Suma iš-
 |  |  |  | mokestis |  |  | estinta |  | mokėjimui
 | --- | -------------- | ----------- | ------------ | ------------ | ---- | ------------ | ------------ | ------------
[body]
 | 1 | Jonas Jonaitis | 38001010001 | 1000,00 | 500,00 | 42,0 |  | 300,00 | 1200,00
 | 2 | Ona Onaitė | 48001010002 | 800,00 |  | 21,0 |  |  | 800,00
 | --- | -------------- | ----------- | ------------ | ------------ | ---- | ------------ | ------------ | ------------
 |  | IŠ VISO:  |  | 1800,00 | 500,00 |  |  | 300,00 | 2000,00
)")));
}

TEST_F(PayRollSummary, ByMonthsEachLineABlockOfItsPerson)
{
    line(20240131, "P1", "Jonas Jonaitis", {{"ALG", 'U', money(1000.004)}}, {{"GPM", money(200.004)}}, units(100));
    line(20240229, "P1", "Jonas Jonaitis", {{"ALG", 'U', units(900)}}, {});
    line(20240229, "P5", "Dingęs Asmuo", {{"ALG", 'U', units(700)}}, {});
    EXPECT_EQ(build(PayReportType::Months), 2) << "P5 is in no person card";
    EXPECT_TRUE(vxtest::reportMatches(*grids, vxtest::rawText(R"(
[title]
[columns]
[page header]
[body]
mBeg | 2024 m. sausio mėn.
 | Jonas Jonaitis
 | Priskaityta:
 | ALG | 1000,00
 | VISO------- | 1000,00
 | Išskaityta:
 | GPM | 200,00
 | Avansas     | 100,00
 | VISO------- | 300,00
mEnd | IŠMOKAMA=== | 700,00
mBeg | 2024 m. vasario mėn.
 | Jonas Jonaitis
 | Priskaityta:
 | ALG | 900,00
 | VISO------- | 900,00
 | Išskaityta:
 | VISO-------
mEnd | IŠMOKAMA=== | 900,00
)")));
}

// A deduction of a group no column has goes to column 10, a compensation of such a group to
// compensation column 3, the employer tax of group SODRA into the Sodra column; the deductions
// above the earnings and the advance leave 0 to pay (an empty amount, as every 0), not less,
// while the totals line gives the difference.
TEST_F(PayRollSummary, TheTableColumnsOfCodesWithoutTheirGroup)
{
    line(20240131, "P1", "Jonas Jonaitis", {{"ALG", 'U', units(100)}, {"KOMP", 'K', units(50)}},
         {{"PROF", units(120)}, {"GPM", units(40)}}, units(20), money(17.70));
    EXPECT_EQ(build(PayReportType::Sheet), 1);
    EXPECT_TRUE(vxtest::reportMatches(*grids, vxtest::rawText(R"(
[title]
[columns]
[page header]
 | --- | -------------- | ----------- | ------------ | ------------ | ---- | ------------ | ------------ | ------------ | ------------ | ------------ | ------------
 | Nr. |  Pavardė, vardas |    A/k | Darbo už- | Kompen- | D.d. | Neapmok- | GPM | Sodra | Atskai- | Avansas | Suma iš-
 |  |  |  | mokestis | sacijos |  | estinta |  |  | tymai |  | mokėjimui
 | --- | -------------- | ----------- | ------------ | ------------ | ---- | ------------ | ------------ | ------------ | ------------ | ------------ | ------------
[body]
 | 1 | Jonas Jonaitis | 38001010001 | 100,00 | 50,00 | 21,0 |  | 40,00 | 17,70 | 120,00 | 20,00
 | --- | -------------- | ----------- | ------------ | ------------ | ---- | ------------ | ------------ | ------------ | ------------ | ------------ | ------------
 |  | IŠ VISO:  |  | 100,00 | 50,00 |  |  | 40,00 | 17,70 | 120,00 | 20,00 | -30,00
)")));
}

TEST_F(PayRollSummary, MonthlyHasARowPerLineInDateOrder)
{
    line(20240229, "P2", "Ona Onaitė", {{"ALG", 'U', units(800)}}, {});
    line(20240229, "P1", "Jonas Jonaitis", {{"ALG", 'U', units(900)}}, {});
    line(20240131, "P1", "Jonas Jonaitis", {{"ALG", 'U', units(1000)}}, {});
    ASSERT_EQ(build(PayReportType::Monthly), 3);
    const QStringList rows = body().split(u'\n');
    ASSERT_GE(rows.size(), 4);
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral(" | 2024.01.31 | Jonas Jonaitis | 38001010001 | 1000,00"))) << qPrintable(rows[1]);
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral(" | 2024.02.29 | Jonas Jonaitis | 38001010001 | 900,00"))) << qPrintable(rows[2]);
    EXPECT_TRUE(rows[3].startsWith(QStringLiteral(" | 2024.02.29 | Ona Onaitė"))) << qPrintable(rows[3]);
    EXPECT_TRUE(vxtest::dumpReport(*grids).contains(QStringLiteral("\n |   Data   |  Pavardė, vardas |")));
}

// A monthly row is dated by its pay period's end with a four-digit year, the rule above it as
// long as the date, so that a year's December and the next January read apart.
TEST_F(PayRollSummary, RegressMonthlyRowsAreDatedWithFourDigitYears)
{
    const struct {
        int32_t period;
        const char* date;
    } cases[] = {{20231231, "2023.12.31"}, {20240131, "2024.01.31"}};
    for (const auto& c : cases)
        line(c.period, "P1", "Jonas Jonaitis", {{"ALG", 'U', units(100)}}, {});
    ASSERT_EQ(build(PayReportType::Monthly, 20231201), 2);
    const QStringList rows = body().split(u'\n');
    ASSERT_GE(rows.size(), 3);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(rows[i + 1].section(QStringLiteral(" | "), 1, 1), QString::fromLatin1(cases[i].date));
    EXPECT_EQ(grids->sgNewPage.Cells(1, 0), QString(10, u'-'));
}

// A line stored with "p2" is one person with "P2"; the table layouts store it upper-cased,
// one update and nothing more, "Sumas" and "Pagal mėnesius" write nothing.
TEST_F(PayRollSummary, LowerCaseCodesAreRewrittenByTheTablesOnly)
{
    line(20240131, "P2", "Ona Onaitė", {{"ALG", 'U', units(800)}}, {});
    const std::int32_t lower = line(20240229, "p2", "Ona Onaitė", {{"ALG", 'U', units(700)}}, {});
    const auto codeOf = [this](std::int32_t aNo) {
        EXPECT_TRUE(vx::findEqual(file(dbWPLN), keys::WPLN::No, &aNo, sizeof aNo));
        return vx::rec<wage_payment_line_record_type>(file(dbWPLN)).PersonCode.raw();
    };
    for (PayReportType t : {PayReportType::Sums, PayReportType::Months}) {
        vxtest::BtrieveWrites writes;
        build(t);
        EXPECT_EQ(writes.updates(dbWPLN) + writes.inserts(dbWPLN) + writes.deletes(dbWPLN), 0);
        EXPECT_EQ(codeOf(lower), QByteArray("p2"));
    }
    {
        vxtest::BtrieveWrites writes;
        EXPECT_EQ(build(PayReportType::Sheet), 1) << "one row of both lines";
        EXPECT_EQ(writes.updates(dbWPLN), 1);
        EXPECT_EQ(writes.inserts(dbWPLN) + writes.deletes(dbWPLN) + writes.updates(dbWPHD) + writes.updates(dbPERS), 0);
        EXPECT_EQ(codeOf(lower), QByteArray("P2"));
        EXPECT_TRUE(body().contains(QStringLiteral("| 1500,00 |")));
    }
    const std::int32_t again = line(20240331, "p2", "Ona Onaitė", {{"ALG", 'U', units(100)}}, {});
    vxtest::BtrieveWrites writes;
    EXPECT_EQ(build(PayReportType::Monthly), 3);
    EXPECT_EQ(writes.updates(dbWPLN), 1) << "only the new lower-case line";
    EXPECT_EQ(codeOf(again), QByteArray("P2"));
}

TEST_F(PayRollSummary, TheCodeListsHaveTheirLimits)
{
    // 41 payment codes of one person over six months: the 41st stops the report.
    for (int month = 0; month < 6; ++month) {
        wage_payment_line_record_type l{};
        const std::int32_t date = 20240131 + month * 100;
        (void)l;
        std::vector<std::string> codes;
        for (int i = 0; i < 7; ++i)
            codes.push_back("W" + std::to_string(month * 7 + i));
        line(date, "P1", "Jonas Jonaitis",
             {{codes[0].c_str(), 'U', 1}, {codes[1].c_str(), 'U', 1}, {codes[2].c_str(), 'U', 1},
              {codes[3].c_str(), 'U', 1}, {codes[4].c_str(), 'U', 1}, {codes[5].c_str(), 'U', 1},
              {codes[6].c_str(), 'U', 1}},
             {});
    }
    try {
        build(PayReportType::Sums);
        ADD_FAILURE() << "42 codes were listed";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1105);
        EXPECT_EQ(e.message(), QStringLiteral("Bendras priskaitymų skaičius turi būti ne daugiau nei 40."));
    }
    // Five months are 35 codes: within the limit.
    EXPECT_EQ(build(PayReportType::Sums, 20240101, 20240531), 1);

    wy_line_record_type row{};
    wage_payment_line_record_type l{};
    for (int i = 0; i < 12; ++i) {
        wy_line_record_type other{};
        other.AddTaxes[0].Code.setRaw(QByteArray("T") + QByteArray::number(i));
        other.AddTaxes[0].Amnt = 1;
        vx::addRowToRow(row, other);
    }
    l.AddTaxes[0] = 1;
    code_type extra{};
    extra.setRaw("T12");
    try {
        vx::addPayLineToRow(row, l, {extra, {}, {}, {}});
        ADD_FAILURE() << "a 13th employer tax was taken";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Bendras privalomų mokesčių skaičius turi būti ne daugiau nei 12."));
    }
}

TEST_F(PayRollSummary, NothingInTheRangeListsNothing)
{
    line(20240131, "P1", "Jonas Jonaitis", {{"ALG", 'U', units(1000)}}, {});
    for (PayReportType t : {PayReportType::Sums, PayReportType::Months, PayReportType::Sheet, PayReportType::Monthly}) {
        EXPECT_EQ(build(t, 20240201, 20241231), 0);
        grids = std::make_unique<TReportGrids>();
        EXPECT_EQ(vx::buildPayRollReport(files(), request(t, 20240101, 20241231, "P2", "P9"), *grids, {}), 0);
    }
}

}  // namespace
