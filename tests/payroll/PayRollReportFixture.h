/*
 * Gives the summary's tests a company whose every sheet and line they write themselves. SetUp
 * empties the sheet and advance files and stores the codes, persons and table columns; a test then
 * adds pay lines with line() and passes files() and request() to the report builder. No formula is
 * evaluated on the way: line() stores the amounts it is given, so a test may combine figures that
 * a real calculation would not produce. The dates already used and a running line number are kept
 * between calls of line().
 */
#pragma once
// A small payroll year for the summary's tests: deduction codes of three groups and an
// employer tax, payment codes of an earning column, a compensation without a column and a plain
// wage, two persons with personal numbers, and pay lines written with their amounts as given.
#include "data/Pers_Dat.h"
#include "data/TaxMode.h"
#include "data/Wage_Dat.h"
#include "payroll/PayRollReport.h"
#include "support/PayrollFiles.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <utility>

namespace vxtest {

struct WageSpec {
    const char* Code;
    char Kind;
    std::int64_t Amount;
};
struct TaxSpec {
    const char* Code;
    std::int64_t Amount;
};

class PayRollSummaryFixture : public RunCompanyTest {
protected:
    void SetUp() override
    {
        // Sheets or lines already in these files would enter the totals, which the tests compare
        // figure by figure.
        clearFile(dbWPHD);
        clearFile(dbWPLN);
        clearFile(dbAVHD);
        clearFile(dbAVLN);
        payroll.addDeduction({"GPM", tmxFROM_SUM, {"A0*0.2"}, "GPM"});
        payroll.addDeduction({"VSD", tmxFROM_SUM, {"A0*0.1252"}, "SODRA"});
        // No column below has the group KITA, so PROF falls to Deductions[9]: 120,00 of it is
        // printed under "Atskai-tymai".
        payroll.addDeduction({"PROF", tmxSEPARATE, {"A0*0.01"}, "KITA"});
        payroll.addDeduction({"DSD", tmxADDED, {"A0*0.0177"}, "SODRA"});
        payroll.addPayCode({"ALG", 'U', units(1000), {"GPM", "VSD"}});
        payroll.addPayCode({"PRIED", 'U', units(100), {"GPM"}, "PRIED"});
        payroll.addPayCode({"KOMP", 'K', units(100), {}, "NERA"});
        person("P1", "Jonas Jonaitis", "38001010001");
        person("P2", "Ona Onaitė", "48001010002");
        // A column with an empty code takes what no other column of its kind claims: ALG, which
        // has no group, goes here, while PRIED goes to the next one by its group.
        columns.Earnings[0] = {"", QStringLiteral("Darbo už-"), QStringLiteral("mokestis")};
        columns.Earnings[1] = {"PRIED", QStringLiteral("Priedai"), QString()};
        columns.Comps[2] = {"", QStringLiteral("Kompen-"), QStringLiteral("sacijos")};
        columns.Deductions[0] = {"GPM", QStringLiteral("GPM"), QString()};
        columns.Deductions[1] = {"SODRA", QStringLiteral("Sodra"), QString()};
        // No deduction code belongs to this group, so the column stays without amounts and the
        // printed table leaves it out.
        columns.Deductions[2] = {"TUSCIA", QStringLiteral("Tuščia"), QString()};
        columns.Deductions[9] = {"", QStringLiteral("Atskai-"), QStringLiteral("tymai")};
    }

    void person(const char* aCode, const char* aName, const char* aPersonalNo)
    {
        person_record_type p = personRecord({aCode, aName});
        p.PersonID.setRaw(aPersonalNo);
        insert(dbPERS, p);
    }

    // A line of the sheet of aPeriodDate (the sheet made with DSD when it is not there yet).
    std::int32_t line(std::int32_t aPeriodDate, const char* aPerson, const char* aName,
                      std::initializer_list<WageSpec> aWages, std::initializer_list<TaxSpec> aTaxes,
                      std::int64_t aAdvance = 0, std::int64_t aEmployer = 0)
    {
        if (!sheets.contains(aPeriodDate)) {
            // DSD is put in the sheet's first employer tax slot, which is why the line's
            // AddTaxes[0] below is an amount of DSD.
            payroll.addPaySheet(aPeriodDate, {"DSD", nullptr, nullptr, nullptr});
            sheets.insert(aPeriodDate);
        }
        wage_payment_line_record_type l{};
        l.PeriodDate = aPeriodDate;
        // Runs on across sheets and is not restarted: lines added for February, February and
        // January get 0, 1 and 2, so no two lines of a sheet share a number.
        l.LineNo = std::uint16_t(lineNo++);
        l.PersonCode.setRaw(aPerson);
        l.Name.setText(QString::fromUtf8(aName));
        int i = 0;
        for (const WageSpec& w : aWages) {
            l.Wages[i]._Type = w.Kind;
            l.Wages[i].Code.setRaw(w.Code);
            l.Wages[i].Amount = w.Amount;
            ++i;
        }
        i = 0;
        for (const TaxSpec& t : aTaxes) {
            l.Taxes[i].Code.setRaw(t.Code);
            l.Taxes[i].Amnt = t.Amount;
            ++i;
        }
        l.Advance = aAdvance;
        l.AddTaxes[0] = aEmployer;
        // The same for each line, so a person with two months in the range shows 42,0 days in the
        // table.
        l.DaysWorked = 21;
        return payroll.addPayLine(l);
    }

    vx::PayReportFiles files() { return {file(dbPERS), file(dbWEXT), file(dbWDED), file(dbWPHD), file(dbWPLN)}; }
    vx::PayReportRequest request(vx::PayReportType aType, std::int32_t aFrom = 20240101, std::int32_t aTo = 20241231,
                                 const char* aFromCode = "P1", const char* aToCode = "P9")
    {
        vx::PayReportRequest r;
        r.FrDate = aFrom;
        r.ToDate = aTo;
        r.Persons = vx::PersonRange::of(QString::fromLatin1(aFromCode), QString::fromLatin1(aToCode));
        r.Type = aType;
        r.SortMode = 'K';
        r.Columns = columns;
        return r;
    }

    PayrollFiles payroll{*this};
    vx::PaySheetColumns columns;
    std::set<std::int32_t> sheets;
    int lineNo = 0;
};

}  // namespace vxtest
