// The pay sheet's column layout over the standard payroll: which column an earning, a
// compensation and a deduction land in, which deduction columns are shown, an employer tax
// and an additional tax printed inside a deduction column, the totals of amounts rounded to
// cents, the widths, and the columns read from the payroll settings.
#include "payroll/PaySheetLayout.h"

#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/TaxMode.h"
#include "ledger/LedgerRun.h"
#include "support/PayrollFiles.h"

#include <gtest/gtest.h>

namespace {

using vxtest::units;

class PaySheetLayout : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        payroll.addStandardPayroll();
        // Groups of the columns: earnings 2 "PRIED", compensations 1 "KOMP", deductions 1
        // "MOK" (GPM), 2 "SODRA" (VSD, PSD), 3 "DARBD" (the employer's), 4 "TUSC" (none).
        columns.Earnings[0].Code = "ALG";
        columns.Earnings[1].Code = "PRIED";
        columns.Comps[0].Code = "KOMP";
        columns.Deductions[0].Code = "MOK";
        columns.Deductions[1].Code = "SODRA";
        columns.Deductions[2].Code = "DARBD";
        columns.Deductions[3].Code = "TUSC";
        regroup("GPM", "MOK");
        regroup("VSD", "SODRA");
        regroup("PSD", "SODRA");
        regroup("DSD", "DARBD");
        regroup("PENS", "DARBD");
        payroll.addPayCode({"PR2", 'U', units(50), {}, "PRIED"});
        payroll.addPayCode({"KOMP3", 'K', units(30), {}, "KITA"});
        payroll.addPayCode({"SOD1", 'S', units(20), {}, "KOMP"});
        payroll.addPayCode({"KOMPL", 'K', units(5), {}, "komp"});
    }
    void regroup(const char* aCode, const char* aGroup)
    {
        const code_type code = vx::codeOf(aCode);
        TVexaBtrieve& f = file(dbWDED);
        ASSERT_TRUE(vx::findEqual(f, keys::WDED::Code, code.Chars, sizeof code.Chars));
        static_cast<deduction_record_type*>(f.Data())->GroupCode.setRaw(aGroup);
        f.UpdateRecord();
    }
    wage_payment_line_record_type line(const vxtest::PersonSpec& aPerson, const std::array<QString, 4>& aAddTaxes = {})
    {
        wage_payment_line_record_type l{};
        ComputePayLine(vxtest::personRecord(aPerson), payroll.context(20240630, aAddTaxes), l);
        return l;
    }
    vx::PrintLines build(const std::vector<wage_payment_line_record_type>& aLines, const std::array<QString, 4>& aAddTaxes = {})
    {
        return vx::BuildPrintLines(aLines, aAddTaxes, columns, {file(dbWEXT), file(dbWDED)});
    }

    vxtest::PayrollFiles payroll{*this};
    vx::PaySheetColumns columns;
};

// Earnings by the payment code's group (columns 4, 3, 2, then 1 for the rest), 'K' and 'S'
// amounts by compensation group (1, 2, then 3), a missing payment code in earning column 1.
TEST_F(PaySheetLayout, EarningsAndCompensationsByGroup)
{
    const struct {
        const char* name;
        const char* code;
        int earning;  // 1-based, 0 none
        int comp;
    } cases[] = {
        {"group of column 1 lands in column 1 as the rest", "ALG", 1, 0},
        {"group of column 2", "PR2", 2, 0},
        {"no group", "PRIED", 1, 0},
        {"'K' of no compensation group: column 3", "KOMP3", 0, 3},
        {"'K' of compensation group 1", "KOMP", 0, 1},
        {"'K' of that group in small letters", "KOMPL", 0, 1},
        {"'S' of compensation group 1", "SOD1", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wage_payment_line_record_type l = line({"X1", "X", {{c.code}}});
        const vx::PrintLines p = build({l});
        ASSERT_EQ(p.Rows.size(), 1u);
        const wage_type w = l.Wages[0];
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(p.Rows[0].Earnings[i], i + 1 == c.earning ? w.Amount : 0) << "earning " << i + 1;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(p.Rows[0].Comps[i], i + 1 == c.comp ? w.Amount : 0) << "compensation " << i + 1;
    }
    // A payment code gone from the file: its amount in earning column 1.
    wage_payment_line_record_type gone{};
    gone.Wages[0].Code.setRaw("NERA");
    gone.Wages[0]._Type = 'K';
    gone.Wages[0].Amount = units(7);
    EXPECT_EQ(build({gone}).Rows[0].Earnings[0], units(7));
}

// A deduction column is shown when an amount lands in it, or when an employer tax or an
// additional tax of the sheet belongs to it; column 10 takes deductions of no column.
TEST_F(PaySheetLayout, DeductionColumnsShownAndTheRemainder)
{
    const wage_payment_line_record_type p1 = line({"P1", "Jonas", {{"ALG", "234,56"}, {"ISM"}}, 0, money(594.83)});
    vx::PrintLines p = build({p1});
    EXPECT_TRUE(p.Shown[0]);
    EXPECT_TRUE(p.Shown[1]);
    EXPECT_FALSE(p.Shown[2]) << "no employer tax on the sheet";
    EXPECT_FALSE(p.Shown[3]) << "no amount of its group";
    EXPECT_TRUE(p.Shown[9]) << "PROF of no column";
    EXPECT_EQ(p.Rows[0].Taxes[9], money(2));
    EXPECT_EQ(p.Rows[0].Taxes[1], p1.Taxes[1].Amnt + p1.Taxes[2].Amnt);

    p = build({p1}, {QStringLiteral("DSD")});
    EXPECT_TRUE(p.Shown[2]) << "the employer tax's column";
    EXPECT_EQ(p.At[0], 3);
    // PENS, the person's additional tax, belongs to the same column.
    p = build({line({"P4", "Petras", {{"PRIED"}}})});
    EXPECT_TRUE(p.Shown[2]);
    EXPECT_FALSE(p.Shown[3]);
}

// An employer tax inside a deduction column and the additional tax there are printed in it,
// and the amount to pay stays what the person is paid.
TEST_F(PaySheetLayout, EmployerTaxesInsideAColumnLeaveThePayAlone)
{
    const std::array<QString, 4> taxes{QStringLiteral("DSD"), QStringLiteral("DPSD")};
    const wage_payment_line_record_type l = line({"P4", "Petras", {{"ALG"}, {"PRIED"}}}, taxes);
    const vx::PrintLines without = build({l});
    const vx::PrintLines with = build({l}, taxes);
    ASSERT_NE(l.AddTaxes[0], 0);
    ASSERT_FALSE(l.AddPTax.Code.isEmpty());
    EXPECT_EQ(with.Rows[0].Taxes[2], l.AddTaxes[0] + l.AddPTax.Amnt) << "DSD and PENS in DARBD";
    EXPECT_EQ(with.Rows[0].toPay, NetToPay(l));
    EXPECT_EQ(without.Rows[0].toPay, NetToPay(l));
    EXPECT_EQ(with.Totals.AddTaxes[0], l.AddTaxes[0]);
    EXPECT_EQ(with.Totals.AddTaxes[1], l.AddTaxes[1]) << "DPSD of no column still counts in the totals";
    EXPECT_EQ(with.Totals.AddPTax.Amnt, l.AddPTax.Amnt);
    EXPECT_EQ(with.OwnerTotals[0], units(1100) + l.AddTaxes[0] + l.AddTaxes[1] + l.AddPTax.Amnt);
}

// Each amount enters a total rounded to cents; the widths follow the longest text.
TEST_F(PaySheetLayout, TotalsOfRoundedAmountsAndWidths)
{
    wage_payment_line_record_type a{}, b{};
    a.Wages[0].Code.setRaw("ALG");
    a.Wages[0].Amount = 1000040;  // 100,0040
    a.Name.setText(QStringLiteral("Ilgas Ilgasis Vardenis"));
    b.Wages[0].Code.setRaw("ALG");
    b.Wages[0].Amount = 12345678 * 10000LL;
    b.Advance = units(10);
    const vx::PrintLines p = build({a, b});
    EXPECT_EQ(p.Totals.Earnings[0], 1000000 + 12345678 * 10000LL) << "100,0040 enters as 100,00";
    EXPECT_EQ(p.Widths.Earnings[0], Money2Text(12345678 * 10000LL).size());
    EXPECT_EQ(p.Widths.Name, QStringLiteral("Ilgas Ilgasis Vardenis").size());
    EXPECT_EQ(p.Widths.Comps[0], 0) << "no compensation: not shown";
    EXPECT_EQ(p.Widths.Advance, Money2Text(units(10)).size());
    EXPECT_EQ(p.Rows[1].toPay, 12345678 * 10000LL - units(10));
}

TEST_F(PaySheetLayout, ColumnsReadFromTheSettings)
{
    changeSettings("DEFAULT WAGES3", [](QByteArray& r) {
        std::memcpy(r.data() + 18 + 36, "sodra\0\0\0\0\0", 10);
        r[18 + 36 + 10] = 5;
        std::memcpy(r.data() + 18 + 36 + 11, "Sodra", 5);
    });
    changeSettings("DEFAULT WAGES2", [](QByteArray& r) { r[212] = 0x02; });
    const vx::PaySheetColumns c = vx::PaySheetColumns::loaded();
    EXPECT_EQ(c.Deductions[1].Code, QByteArray("SODRA"));
    EXPECT_EQ(c.Deductions[1].Caption1, QStringLiteral("Sodra"));
    EXPECT_FALSE(c.TotalPay);
    EXPECT_TRUE(c.TotalOwner);
    const code_type vsd = vx::codeOf("VSD");
    EXPECT_EQ(vx::FindDeductionColumn(c, file(dbWDED), vsd), 2);
    EXPECT_EQ(vx::FindDeductionColumn(c, file(dbWDED), vx::codeOf("NERA")), 0);
}

}  // namespace

// The dialog's list: an empty sheet's fixed headings; otherwise every row as wide as the
// headings, each amount under its caption, and the totals row.
TEST_F(PaySheetLayout, ListRowsUnderTheirCaptions)
{
    const vx::SheetText empty = vx::ShowSheet(build({}), columns, {});
    EXPECT_EQ(empty.Header1, QStringLiteral("   | Pavardė, vardas          | Priskaičiuota | Atskaityta | Išmokėti |"));
    EXPECT_EQ(empty.Header2, QStringLiteral("   |                          |               |            |          |"));
    EXPECT_TRUE(empty.Rows.isEmpty());

    columns.Earnings[0].Caption1 = QStringLiteral("Darbo už-");
    columns.Earnings[0].Caption2 = QStringLiteral("mokestis");
    columns.Deductions[0].Caption1 = QStringLiteral("GPM");
    columns.Deductions[1].Caption1 = QStringLiteral("Sodra");
    const wage_payment_line_record_type p1 = line({"P1", "Jonas Jonaitis", {{"ALG", "234,56"}}, 0, money(594.83)});
    const wage_payment_line_record_type p2 = line({"P2", "Ona Onaitė", {{"ALG", "2000,01"}}, units(100)});
    const vx::PrintLines p = build({p1, p2});
    const vx::SheetText t = vx::ShowSheet(p, columns, {QStringLiteral("Jonas Jonaitis"), QStringLiteral("Ona Onaitė")});
    ASSERT_EQ(t.Rows.size(), 2);
    EXPECT_TRUE(t.Header1.startsWith(QStringLiteral("Nr |")));
    EXPECT_TRUE(t.Header1.contains(QStringLiteral("Darbo už-")));
    EXPECT_TRUE(t.Header2.contains(QStringLiteral("mokestis")));
    EXPECT_TRUE(t.Header1.endsWith(QStringLiteral("Išmokėti |")));
    EXPECT_TRUE(t.Rows[0].startsWith(QStringLiteral("  1|Jonas Jonaitis ")));
    EXPECT_TRUE(t.Rows[1].startsWith(QStringLiteral("  2|Ona Onaitė ")));
    for (const QString& r : {t.Header2, t.Rows[0], t.Rows[1], t.Total})
        EXPECT_EQ(r.size(), t.Header1.size()) << qPrintable(r);
    EXPECT_TRUE(t.Rows[0].endsWith(Money2Text(NetToPay(p1)) + u'|')) << qPrintable(t.Rows[0]);
    EXPECT_TRUE(t.Total.startsWith(QStringLiteral("   |")));
    EXPECT_TRUE(t.Total.endsWith(Money2Text(NetToPay(p1) + NetToPay(p2)) + u'|')) << qPrintable(t.Total);
    // Each amount sits under its caption: the column of "Sodra" holds P1's VSD and PSD.
    const int sodra = int(t.Header1.indexOf(QStringLiteral("Sodra")));
    const QString vsdPsd = Money2Text(p1.Taxes[1].Amnt + p1.Taxes[2].Amnt);
    const int at = int(t.Rows[0].indexOf(vsdPsd));
    EXPECT_GE(at, 0);
    EXPECT_EQ(t.Header1.lastIndexOf(u'|', sodra), t.Rows[0].lastIndexOf(u'|', at));
}
