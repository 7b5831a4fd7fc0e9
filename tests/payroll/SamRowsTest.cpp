// The rows of the social-insurance report over a quarter: who is reported by the dismissal
// choice (everyone, the working persons, and those who left within the range marked), the
// insured income only of earnings whose payment code carries a social-insurance deduction (or
// else the additional tax's base), the payments of the social-insurance groups with the sheet's
// employer taxes, the persons of the range without lines at zero, the pension filter, and the
// totals of amounts rounded to cents.
#include "payroll/SamRows.h"

#include "data/Pers_Dat.h"
#include "data/TaxMode.h"
#include "shell/Run.h"
#include "support/PayrollFiles.h"

#include <gtest/gtest.h>

namespace {

using vxtest::units;

class SamRows : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        for (db_type db : {dbWPHD, dbWPLN, dbAVHD, dbAVLN})
            clearFile(db);
        payroll.addDeduction({"VSD", tmxFROM_SUM, {"A0*0.1252"}, "SODRA"});
        payroll.addDeduction({"PENS", tmxFROM_SUM, {"A0*0.03"}, "PENS"});
        payroll.addDeduction({"GPM", tmxFROM_SUM, {"A0*0.2"}, "GPM"});
        payroll.addDeduction({"DSD", tmxADDED, {"A0*0.0177"}, "sodra"});
        payroll.addDeduction({"KAUP", tmxADDED, {"A0*0.02"}, "SODRA"});
        payroll.addPayCode({"ALG", 'U', units(1000), {"GPM", "VSD"}});
        payroll.addPayCode({"PREMIJA", 'U', units(200), {"GPM"}});
        person("P1", "Jonas Jonaitis", 20200101, 0);
        person("P2", "Ona Onaitė", 20200101, 20240215);
        person("P3", "Petras Petraitis", 20240401, 0);
        person("P4", "Be Eilučių", 0, 0);
        payroll.addPaySheet(20240131, {"DSD", nullptr, nullptr, nullptr});
        payroll.addPaySheet(20240229, {"DSD", nullptr, nullptr, nullptr});
        line(20240131, "P1", {{"ALG", units(1000)}, {"PREMIJA", units(200)}},
             {{"GPM", units(240)}, {"VSD", money(125.2)}}, money(17.7));
        line(20240131, "P2", {{"ALG", units(800)}}, {{"VSD", money(100.16)}, {"PENS", units(24)}}, money(14.16));
        line(20240229, "p1", {{"ALG", money(500.005)}}, {{"VSD", money(62.6)}}, 0);
        line(20240229, "P3", {{"ALG", units(100)}}, {}, 0);
        line(20240229, "P5", {{"ALG", units(300)}}, {{"VSD", money(37.56)}}, 0);
        request.FrDate = 20240101;
        request.ToDate = 20240331;
        request.Persons = vx::PersonRange::of(QStringLiteral("P1"), QStringLiteral("P9"));
        request.Groups = {"SODRA", "PENS", "", "", ""};
        request.SortMode = 'K';
    }
    void person(const char* aCode, const char* aName, std::int32_t aStart, std::int32_t aEnd)
    {
        person_record_type p = vxtest::personRecord({aCode, aName});
        p.StartDate = aStart;
        p.EndDate = aEnd;
        insert(dbPERS, p);
    }
    struct Amount {
        const char* Code;
        std::int64_t Value;
    };
    void line(std::int32_t aDate, const char* aPerson, std::initializer_list<Amount> aWages,
              std::initializer_list<Amount> aTaxes, std::int64_t aEmployer, const char* aExtra = "",
              std::int64_t aExtraBase = 0)
    {
        wage_payment_line_record_type l{};
        l.PeriodDate = aDate;
        l.PersonCode.setRaw(aPerson);
        l.Name.setRaw(aPerson);
        int i = 0;
        for (const Amount& w : aWages) {
            l.Wages[i]._Type = 'U';
            l.Wages[i].Code.setRaw(w.Code);
            l.Wages[i++].Amount = w.Value;
        }
        i = 0;
        for (const Amount& t : aTaxes) {
            l.Taxes[i].Code.setRaw(t.Code);
            l.Taxes[i++].Amnt = t.Value;
        }
        l.AddTaxes[0] = aEmployer;
        l.AddPTax.Code.setRaw(aExtra);
        l.AddPTax.Sume = aExtraBase;
        l.AddPTax.Amnt = aExtraBase / 50;
        payroll.addPayLine(l);
    }
    vx::SamFiles files() { return {file(dbPERS), file(dbWEXT), file(dbWDED), file(dbWPHD), file(dbWPLN)}; }
    // Code, Fired, Payed and STaxes of each row in order.
    QStringList rows()
    {
        const auto c = vx::collectSamRows(files(), request, {});
        QStringList out;
        for (int i = 0; i < c->Count(); ++i) {
            const _3_SD_line_record_type& r = c->At(i)->Line;
            const std::int64_t payed = r.Payed, taxes = r.STaxes;
            out << QStringLiteral("%1%2 %3 %4")
                       .arg(r.PersonCode.text(), r.Fired ? QStringLiteral("*") : QString())
                       .arg(payed)
                       .arg(taxes);
        }
        return out;
    }

    vxtest::PayrollFiles payroll{*this};
    vx::SamRequest request;
};

TEST_F(SamRows, WhoIsReportedByTheDismissalChoice)
{
    // P1: ALG of both months (PREMIJA has no social-insurance deduction), VSD and January's DSD.
    const QString p1 = QStringLiteral("P1 %1 %2").arg(units(1000) + money(500.005)).arg(money(125.2) + money(17.7) + money(62.6));
    const QString p2 = QStringLiteral("P2 %1 %2").arg(units(800)).arg(money(100.16) + units(24) + money(14.16));
    const QString p3 = QStringLiteral("P3 %1 0").arg(units(100));
    const struct {
        vx::SamFired fired;
        QStringList rows;
    } cases[] = {
        {vx::SamFired::Yes, {p1, p2, p3, QStringLiteral("P4 0 0"), QStringLiteral("P5 %1 %2").arg(units(300)).arg(money(37.56))}},
        {vx::SamFired::No, {p1, QStringLiteral("P4 0 0")}},
        {vx::SamFired::Sam, {p1, QString(p2).replace(QStringLiteral("P2 "), QStringLiteral("P2* ")), QStringLiteral("P4 0 0")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.fired));
        request.Fired = c.fired;
        EXPECT_EQ(rows(), c.rows);
    }
}

// An earning whose code carries no social-insurance deduction leaves the income to the
// additional tax's base when that tax is one of the groups; an unknown code counts for nothing.
TEST_F(SamRows, InsuredIncomeOfTheAdditionalTaxBase)
{
    clearFile(dbWPLN);
    line(20240131, "P1", {{"PREMIJA", units(200)}}, {}, 0, "KAUP", units(300));
    line(20240229, "P1", {{"ALG", units(100)}}, {}, 0, "KAUP", units(900));
    line(20240229, "P4", {{"NERA", units(70)}}, {{"NERA", units(5)}}, 0);
    request.Persons = vx::PersonRange::of(QStringLiteral("P1"), QStringLiteral("P1"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("P1 %1 %2").arg(units(400)).arg(units(6) + units(18))})
        << "February's base is not taken: its ALG counted";
    request.Persons = vx::PersonRange::of(QStringLiteral("P4"), QStringLiteral("P4"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("P4 0 0")});
}

TEST_F(SamRows, ThePensionFilter)
{
    request.Fired = vx::SamFired::Yes;
    request.Pension = vx::SamPension::Yes;
    EXPECT_TRUE(rows().isEmpty()) << "the default pension code is a blank";
    request.PensionGroup = QStringLiteral("pens");
    ASSERT_EQ(rows().size(), 1);
    EXPECT_TRUE(rows()[0].startsWith(QStringLiteral("P2 ")));
    request.Pension = vx::SamPension::No;
    EXPECT_EQ(rows().size(), 4);
}

TEST_F(SamRows, TotalsOfAmountsRoundedToCents)
{
    request.Fired = vx::SamFired::Sam;
    const auto c = vx::collectSamRows(files(), request, {});
    const vx::SamTotals t = vx::samTotals(*c);
    EXPECT_EQ(t.Rows, 3) << "the dismissed person counts";
    // P1's 1 500,005 is 1 500,00 to even, P2's 800.
    EXPECT_EQ(t.Payed, units(2300));
    EXPECT_EQ(t.STaxes, money(125.2) + money(17.7) + money(62.6) + money(100.16) + units(24) + money(14.16));
}

}  // namespace
