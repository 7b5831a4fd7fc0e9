// The printed pay sheet as a report model: the page heading, a subtotal per department with a
// new page between departments for 'A' (a rule for 'd'), per account for 'S', the totals row,
// the employer and additional taxes, and the amount to pay in words ("euras"/"centas" after
// rounding in the shown currency when the books are kept in litas shown in euros).
#include "payroll/PaySheetPrint.h"

#include "data/Gnrl_Dat.h"
#include "data/DUtils.h"
#include "data/Money.h"
#include "shell/ReportLayout.h"
#include "support/PayrollFiles.h"
#include "support/ReportDump.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using vxtest::units;

class PaySheetReport : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        payroll.addStandardPayroll();
        columns.Earnings[0].Caption1 = QStringLiteral("Darbo už-");
        columns.Earnings[0].Caption2 = QStringLiteral("mokestis");
        columns.Deductions[9].Caption1 = QStringLiteral("Atskai-");
        columns.Deductions[9].Caption2 = QStringLiteral("tymai");
        const std::array<QString, 4> taxes{QStringLiteral("DSD")};
        // P1 and P2 of ADM, P3 of GAM, in the sheet's order.
        for (const char* code : {"P1", "P2", "P3"}) {
            wage_payment_line_record_type l{};
            ComputePayLine(payroll.person(code), payroll.context(20240630, taxes), l);
            lines.push_back(l);
        }
        print = vx::BuildPrintLines(lines, taxes, columns, {file(dbWEXT), file(dbWDED)});
    }
    QStringList body(char aSortMode)
    {
        vx::PaySheetPrint sheet{print, columns, lines, 20240630, {}, {}, aSortMode, false,
                                QStringLiteral("Vadovas"), QStringLiteral("Buhalteris")};
        wage_tax_record_type dsd{};
        dsd.Code.setRaw("DSD");
        dsd.Amnt = lines[0].AddTaxes[0] + lines[1].AddTaxes[0] + lines[2].AddTaxes[0];
        sheet.EmployerTaxes[0] = dsd;
        grids = std::make_unique<TReportGrids>();
        TReportGrids& g = *grids;
        vx::buildPaySheetReport(g, sheet);
        dump = vxtest::dumpReport(g);
        QStringList rows;
        for (int r = 0; r < g.sgReportLines.RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g.sgReportLines.ColCount(); ++c)
                cells << g.sgReportLines.Cells(c, r);
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast();
            rows << cells.join(u'|');
        }
        return rows;
    }
    static int indexOf(const QStringList& aRows, const QString& aStart)
    {
        for (int i = 0; i < aRows.size(); ++i)
            if (aRows[i].startsWith(aStart))
                return i;
        return -1;
    }

    vxtest::PayrollFiles payroll{*this};
    vx::PaySheetColumns columns;
    std::vector<wage_payment_line_record_type> lines;
    vx::PrintLines print;
    std::unique_ptr<TReportGrids> grids;  // the last body's
    QString dump;
};

TEST_F(PaySheetReport, DepartmentsOnPagesOfTheirOwn)
{
    const QStringList rows = body('A');
    const int adm = indexOf(rows, QStringLiteral("||PADALINYS: ADM"));
    const int gam = indexOf(rows, QStringLiteral("||PADALINYS: GAM"));
    ASSERT_GE(adm, 0) << qPrintable(dump);
    ASSERT_GE(gam, 0) << qPrintable(dump);
    EXPECT_EQ(rows[adm + 1], QStringLiteral("mNewPage"));
    EXPECT_TRUE(rows[adm + 2].startsWith(QStringLiteral("|3|Petras Petraitis|"))) << qPrintable(rows[adm + 2]);
    // The subtotal of ADM holds P1's and P2's pay.
    EXPECT_TRUE(rows[adm].endsWith(Money2Text(NetToPay(lines[0]) + NetToPay(lines[1])))) << qPrintable(rows[adm]);
    const int total = indexOf(rows, QStringLiteral("||IŠ VISO"));
    ASSERT_GT(total, gam);
    EXPECT_TRUE(rows[total].endsWith(Money2Text(print.Totals.toPay)));
    EXPECT_EQ(rows[total + 1], QStringLiteral("mBeg"));
    EXPECT_TRUE(rows[total + 2].startsWith(QStringLiteral("mEnd||+mokesčiai|DSD|"))) << qPrintable(rows[total + 2]);
    const int words = indexOf(rows, QStringLiteral("mCenter|Mokėtina suma žodžiais: "));
    ASSERT_GT(words, total);
    // The managers sign in the second and the third column of a sheet of six.
    EXPECT_GT(indexOf(rows, QStringLiteral("mCenter||Vadovas _____________|Buhalteris _____________")), words)
        << qPrintable(rows.join(u'\n'));
    EXPECT_TRUE(dump.contains(QStringLiteral("DARBO UŽMOKESČIO ŽINIARAŠTIS Nr. 2024.06"))) << qPrintable(dump);
    EXPECT_TRUE(dump.contains(QStringLiteral("Darbo už-")));
}

TEST_F(PaySheetReport, RulesBetweenGroupsAndNoneWithoutThem)
{
    QStringList rows = body('d');
    const int adm = indexOf(rows, QStringLiteral("||PADALINYS: ADM"));
    ASSERT_GE(adm, 0);
    EXPECT_TRUE(rows[adm + 1].startsWith(QStringLiteral("|---|---"))) << "a rule, no new page";
    rows = body('S');
    EXPECT_GE(indexOf(rows, QStringLiteral("||SĄSKAITA: 6000")), 0) << qPrintable(dump);
    EXPECT_EQ(indexOf(rows, QStringLiteral("||PADALINYS")), -1);
    rows = body('N');
    EXPECT_EQ(indexOf(rows, QStringLiteral("||PADALINYS")), -1);
    EXPECT_EQ(indexOf(rows, QStringLiteral("||SĄSKAITA")), -1);
    EXPECT_EQ(indexOf(rows, QStringLiteral("mNewPage")), -1);
}

TEST_F(PaySheetReport, AmountInWords)
{
    putCurrencies(QStringLiteral("EUR"), {});
    EXPECT_EQ(vx::payAmountInWords(units(121)), QStringLiteral("Vienas šimtas dvidešimt vienas euras 00 centų"));
    // Books in litas shown in euros (3,4528): 34,5453 Lt is 10,00501 €, rounded in euros.
    putCurrencies(QStringLiteral("€"), {});
    const struct {
        std::int64_t amount;
        QString words;
    } cases[] = {
        {345453, QStringLiteral("Dešimt eurų 01 centas")},
        {345452, QStringLiteral("Dešimt eurų 00 centų")},
        {units(121) + 50, QStringLiteral("Trisdešimt penki eurai 05 centai")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vx::payAmountInWords(c.amount), c.words) << c.amount;
}

// Three copies side by side: seven columns, every copy's text and amount alike, a slip per
// person from its month to the row marked "mEnd".
TEST_F(PaySheetReport, SettlementSlipsSideBySide)
{
    vx::PaySheetPrint sheet{print, columns, lines, 20240630, {}, {}, 'N', false, {}, {}};
    TReportGrids g;
    vx::buildSettlementSlips(g, sheet, 3);
    const TStringGrid& b = g.sgReportLines;
    ASSERT_EQ(b.ColCount(), 7);
    const QString month = QStringLiteral("2024 m. birželio mėn.");
    int slips = 0;
    for (int r = 0; r < b.RowCount(); ++r) {
        for (int a = 1; a < 3; ++a) {
            EXPECT_EQ(b.Cells(2 * a + 1, r), b.Cells(1, r)) << r;
            EXPECT_EQ(b.Cells(2 * a + 2, r), b.Cells(2, r)) << r;
        }
        if (b.Cells(0, r) == QStringLiteral("mBeg")) {
            ++slips;
            EXPECT_EQ(b.Cells(1, r), month);
        }
    }
    EXPECT_EQ(slips, 3);
    const QString text = vxtest::dumpReport(g);
    // Jonas: 1 234,56 paid, GPM VSD PSD and the advance deducted, the rest paid out.
    EXPECT_TRUE(text.contains(QStringLiteral("| ALG | ") + Money2Text(money(1234.56)))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("| Avansas     | ") + Money2Text(units(300))));
    EXPECT_TRUE(text.contains(QStringLiteral("| IŠMOKAMA=== | ") + Money2Text(NetToPay(lines[0]))));
    EXPECT_TRUE(text.contains(QStringLiteral("mEnd | Kodas | P1")));
}

TEST_F(PaySheetReport, PaySlipsOnePerPage)
{
    vx::PaySheetPrint sheet{print, columns, lines, 20240630, {}, {}, 'N', false, QStringLiteral("Vadovas"), {}};
    TReportGrids g;
    vx::buildPaySlips(g, sheet, 20240705);
    const QString text = vxtest::dumpReport(g);
    EXPECT_EQ(text.count(QStringLiteral("mNewPage")), 3);
    EXPECT_TRUE(text.contains(QStringLiteral("Išmokėti: ") + vx::payAmountInWords(NetToPay(lines[1]))));
    EXPECT_TRUE(text.contains(QStringLiteral("| Ona Onaitė | ") + Money2Text(NetToPay(lines[1]))));
    EXPECT_EQ(text.count(QStringLiteral("mCenter | Vadovas _____________")), 3);
    EXPECT_TRUE(text.contains(QStringLiteral("Buhalteris _____________ | ") + IntDate2LongStr4(20240705)));
}

// One copy of each person's slip, row by row: Jonas's earnings with a row for the sheet's
// KOMP he lacks, the employer tax and the gross with it, deductions and advance, the pay;
// Rasa's KOMP with a row for ALG, no days worked, no employer tax and no second gross.
TEST_F(PaySheetReport, SlipOfEachLineRowByRow)
{
    wage_payment_line_record_type p5{};
    ComputePayLine(vxtest::personRecord({"P5", "Rasa Rasaitė", {{"KOMP"}}}),
                   payroll.context(20240630, {QStringLiteral("DSD")}), p5);
    const std::vector<wage_payment_line_record_type> two{lines[0], p5};
    const vx::PrintLines p = vx::BuildPrintLines(two, {QStringLiteral("DSD")}, columns, {file(dbWEXT), file(dbWDED)});
    vx::PaySheetPrint sheet{p, columns, two, 20240630, {}, {}, 'N', false, {}, {}};
    wage_tax_record_type dsd{};
    dsd.Code.setRaw("DSD");
    sheet.EmployerTaxes[0] = dsd;
    TReportGrids g;
    vx::buildSettlementSlips(g, sheet, 1);
    EXPECT_TRUE(vxtest::reportMatches(g, vxtest::rawText(R"(
[title]
[columns]
[page header]
[body]
mBeg | 2024 m. birželio mėn.
 | Atsiskaitymo lapelis
 | -------- | --------
 | Jonas Jonaitis
 | Dirbo dienų: 21,0
 | Priskaityta:
 | ALG | 1234,56
 | KOMP
 | VISO------- | 1234,56
 | DSD | 21,85
 | VISO------- | 1256,41
 | Išskaityta:
 | GPM | 127,95
 | VSD | 154,57
 | PSD | 86,17
 | Avansas     | 300,00
 | VISO------- | 668,69
 | IŠMOKAMA=== | 565,87
 | -------- | --------
 | Parašas | ................
mEnd | Kodas | P1

mBeg | 2024 m. birželio mėn.
 | Atsiskaitymo lapelis
 | -------- | --------
 | Rasa Rasaitė
 | Priskaityta:
 | KOMP | 100,00
 | ALG
 | VISO------- | 100,00
 | Išskaityta:
 | GPM | 20,00
 | VISO------- | 20,00
 | IŠMOKAMA=== | 80,00
 | -------- | --------
 | Parašas | ................
mEnd | Kodas | P5
)")));
}

// The whole sheet of six layout columns by department on pages of their own: the heading in
// columns 2 and 3, the rules as wide as the columns, the subtotals, the totals, DSD of the
// header, the amount to pay in words and the managers in columns 2 and 3.
TEST_F(PaySheetReport, SheetByDepartmentRowByRow)
{
    body('A');
    EXPECT_TRUE(vxtest::reportMatches(*grids, vxtest::rawText(R"(
[title]
[columns]
[page header]
mCenter |  | DARBO UŽMOKESČIO ŽINIARAŠTIS Nr. 2024.06
mCenter |  |  | 2024 m. birželio mėn.
 | --- | ---------------- | --------- | ------- | ------- | --------
 | Nr. | Pavardė, vardas | Darbo už- | Atskai- | Avansas | Išmokėti
 |  |  | mokestis | tymai
 | --- | ---------------- | --------- | ------- | ------- | --------
[body]
 | 1 | Jonas Jonaitis | 1234,56 | 368,69 | 300,00 | 565,87
 | 2 | Ona Onaitė | 3000,01 | 1165,00 |  | 1835,01
 | --- | ---------------- | --------- | ------- | ------- | --------
 |  | PADALINYS: ADM | 4234,57 | 1533,69 | 300,00 | 2400,88
mNewPage
 | 3 | Petras Petraitis | 1000,00 | 516,00 |  | 484,00
 | --- | ---------------- | --------- | ------- | ------- | --------
 |  | PADALINYS: GAM | 1000,00 | 516,00 |  | 484,00
 | --- | ---------------- | --------- | ------- | ------- | --------
 |  | IŠ VISO | 5234,57 | 2049,69 | 300,00 | 2884,88
mBeg
mEnd |  | +mokesčiai | DSD | 92,65



mCenter | Mokėtina suma žodžiais: Du tūkstančiai aštuoni šimtai aštuoniasdešimt keturi eurai 88 centai


mCenter |  | Vadovas _____________ | Buhalteris _____________
)")));
}

}  // namespace
