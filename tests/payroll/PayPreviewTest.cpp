// The person card's pay preview without the card, over the standard payroll: the applied
// tax-free amount (the percentage shortcut exact, the halving search within its tolerance,
// its cases at and below one cent), deductions merged or kept apart by mode, the net-pay
// alimony that may go below 0, and the codes and texts that put the preview in its error
// state.
#include "payroll/PayPreview.h"

#include "data/Gnrl_Dat.h"
#include "data/TaxMode.h"
#include "support/PayrollFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using vxtest::units;

class PayPreview : public vxtest::RunCompanyTest {
protected:
    void SetUp() override { payroll.addStandardPayroll(); }

    vx::PayPreviewResult preview(std::vector<std::pair<const char*, const char*>> aWages, const char* aMin = "",
                                 const char* aPnpd = "", const char* aAlimony = "")
    {
        vx::PayPreviewTexts t;
        for (std::size_t n = 0; n < aWages.size(); ++n) {
            t.WageCodes[n] = QString::fromUtf8(aWages[n].first);
            t.WageSpecs[n] = QString::fromUtf8(aWages[n].second);
        }
        t.Min = QString::fromUtf8(aMin);
        t.Pnpd = QString::fromUtf8(aPnpd);
        t.Alimony = QString::fromUtf8(aAlimony);
        return vx::computePayPreview(t, {file(dbWEXT), file(dbWDED), vx::deductionVariables(DefaultWages)});
    }
    static QStringList slotTexts(const vx::PayPreviewResult& r)
    {
        QStringList out;
        for (const auto& [code, amount] : r.Slots)
            out << code + QLatin1Char(' ') + QString::number(amount);
        return out;
    }

    vxtest::PayrollFiles payroll{*this};
};

// A tax of 20 % above "Užduotas": written with a bare percentage as its first line the card
// gives back "Užduotas" exactly, written as one line it finds it by halving the base.
TEST_F(PayPreview, AppliedTaxFreeAmountByPercentageOrBySearch)
{
    payroll.addDeduction({"PROC", tmxFROM_SUM, {"20%", "(A0-C0)*A1"}});
    payroll.addDeduction({"LIN", tmxFROM_SUM, {"(A0-C0)*0.2"}});
    payroll.addPayCode({"PR", 'U', money(1234.56), {"PROC"}});
    payroll.addPayCode({"LI", 'U', money(1234.56), {"LIN"}});
    payroll.addPayCode({"PRM", 'U', money(200), {"PROC"}});
    const struct {
        const char* name;
        const char* code;
        const char* min;
        std::int64_t applied;
        std::int64_t tolerance;
    } cases[] = {
        {"percentage, base above MIN", "PR", "300,01", money(300.01), 0},
        {"percentage, MIN of 0", "PR", "", 0, 0},
        {"search, base above MIN", "LI", "300,01", money(300.01), 25},
        {"percentage, base below MIN: nothing taxed, the whole base", "PRM", "300", money(200), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const vx::PayPreviewResult r = preview({{c.code, ""}}, c.min);
        ASSERT_FALSE(r.Error);
        EXPECT_LE(std::llabs(r.Applied - c.applied), c.tolerance) << r.Applied;
    }
    // The standard income tax starts above PNPD and MIN: found by the search.
    const vx::PayPreviewResult gpm = preview({{"ALG", "234,56"}}, "", "594,83");
    EXPECT_LE(std::llabs(gpm.Applied - money(594.83)), 25) << gpm.Applied;
    EXPECT_EQ(gpm.Gross, money(1234.56));
}

// The search's last steps: what it ends on is no tax-free amount when it is within its own
// tolerance of 0, exactly one cent for a "T(" formula, below one cent for an "R(" one.
TEST_F(PayPreview, AppliedTaxFreeAmountAtTheSearchEnds)
{
    const struct {
        const char* name;
        const char* line;
        std::int64_t base;
        std::int64_t threshold;  // the tax is above 0 from here on
        std::int64_t applied;
    } cases[] = {
        {"ends on one cent", "A0*0.1", 106, 100, 100},
        {"ends on one cent, T(", "T(A0)*0.1", 106, 100, 0},
        {"ends below one cent", "A0*0.1", 106, 85, 87},
        {"ends below one cent, R(", "R(A0)*0.1", 106, 85, 0},
        {"within the tolerance of 0", "A0*0.1", 10000, 30, 0},
        {"far above", "A0*0.1", 1000000, 500000, 500000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        person_deduction_record_type e{};
        e.Formulas[0].setRaw(c.line);
        e.Amount = c.base;
        const auto tax = [&c](std::int64_t x) -> std::int64_t { return x >= c.threshold ? x - c.threshold + 1 : 0; };
        const std::int64_t a = vx::appliedTaxFree(e, tax(c.base), tax);
        EXPECT_LE(std::llabs(a - c.applied), c.applied > 1000 ? 25 : 0) << a;
    }
    // No tax on the base: the base less what kind 'A' codes brought, for a code with formulas.
    person_deduction_record_type e{};
    e.Amount = money(500);
    e.DeduAmnt = money(100);
    EXPECT_EQ(vx::appliedTaxFree(e, 0, [](std::int64_t) { return 0; }), 0) << "no formula lines";
    e.Formulas[3].setRaw("0");
    EXPECT_EQ(vx::appliedTaxFree(e, 0, [](std::int64_t) { return 0; }), money(400));
}

// V1 and V2 both route to VIRS ('s') and VIRSA ('A'): one VIRS on the summed base, a VIRSA
// for each; the slots list them as they were met.
TEST_F(PayPreview, SameDeductionMergedBySumAndKeptApartOtherwise)
{
    const vx::PayPreviewResult r = preview({{"V1", ""}, {"V2", ""}});
    ASSERT_FALSE(r.Error);
    EXPECT_EQ(slotTexts(r), (QStringList{QStringLiteral("VIRS %1").arg(money(31)), QStringLiteral("VIRSA %1").arg(money(11)),
                                     QStringLiteral("VIRSA %1").arg(money(21))}));
    EXPECT_EQ(r.Gross, money(300));
    EXPECT_EQ(r.Deductions, money(63));
    EXPECT_EQ(r.Net, money(237));
}

// The alimony "Nuo į rankas" charges the taxable sum less every other deduction, also below
// 0 (the pay sheet holds that base at 0; the card does not).
TEST_F(PayPreview, NetPayAlimonyOnTheTaxableSumLessTheOtherDeductions)
{
    const vx::PayPreviewResult low = preview({{"DID", ""}}, "", "", "ALIM");
    ASSERT_FALSE(low.Error);
    EXPECT_EQ(low.Alimony, money(-20));  // 20 % of 100 - 200
    EXPECT_EQ(low.Deductions, money(180));
    EXPECT_EQ(low.Net, money(-80));

    const vx::PayPreviewResult p3 = preview({{"ALG", ""}}, "", "", "ALIM");
    ASSERT_FALSE(p3.Error);
    // GPM 200,00, VSD 125,20, PSD 69,80; the net 605,00 gives ALIM 121,00.
    EXPECT_EQ(p3.Alimony, money(121));
    EXPECT_EQ(p3.Deductions, money(516));
    EXPECT_EQ(p3.Net, money(484));
    EXPECT_EQ(slotTexts(p3).last(), QStringLiteral("ALIM %1").arg(money(121)));
}

TEST_F(PayPreview, WhatPutsThePreviewInItsErrorState)
{
    payroll.addPayCode({"SKYL", 'U', money(100), {"GPM", "NERA"}});
    const struct {
        const char* name;
        vx::PayPreviewResult r;
        vx::PreviewControl at;
        int wage;
    } cases[] = {
        {"unknown payment code", preview({{"ALG", ""}, {"MISSING", ""}}), vx::PreviewControl::WageCode, 1},
        {"rate that does not read", preview({{"ALG", "12a%"}}), vx::PreviewControl::WageSpec, 0},
        {"unknown alimony code", preview({{"ALG", ""}}, "", "", "NERA"), vx::PreviewControl::Alimony, -1},
        {"MIN that does not read", preview({{"ALG", ""}}, "1x"), vx::PreviewControl::Min, -1},
        {"PNPD that does not read", preview({{"ALG", ""}}, "", "abc"), vx::PreviewControl::Pnpd, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.r.Error);
        EXPECT_EQ(c.r.ErrorAt, c.at);
        EXPECT_EQ(c.r.ErrorWage, c.wage);
        EXPECT_TRUE(c.r.Slots.empty());
    }
    // An unknown deduction of a payment code is left out and named; the preview goes on.
    const vx::PayPreviewResult missing = preview({{"ALG", ""}, {"SKYL", ""}});
    EXPECT_FALSE(missing.Error);
    EXPECT_EQ(missing.MissingDeduction, std::vector<int>{1});
    EXPECT_EQ(missing.Gross, money(1100));
}

// Kind 'A' carries its deductions without paying; 'I' and 'N' are paid but not taxed here;
// 'P' codes are the employer's and stay out.
TEST_F(PayPreview, KindsAndTheEmployersCodes)
{
    const vx::PayPreviewResult r = preview({{"ATSK", ""}, {"ISM", ""}, {"NEDA", ""}, {"PRIED", ""}});
    ASSERT_FALSE(r.Error);
    EXPECT_EQ(r.Gross, money(380));  // ISM 200 + NEDA 80 + PRIED 100
    for (const auto& [code, amount] : r.Slots)
        EXPECT_NE(code, QStringLiteral("PENS"));
    EXPECT_EQ(slotTexts(r).first(), QStringLiteral("BAZE %1").arg(money(100)));
}

}  // namespace
