// The payroll summary over a year of twelve pay sheets for 100, 1 000 and 3 000 persons, each
// line with two earnings, two deductions, an employer tax and an advance, in each of its four
// layouts ("Sumas", "Pagal mėnesius", "Žiniaraštis", "Mėnesinis"); and the purge of that year's
// twelve advance sheets and twelve pay sheets with all their lines.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "data/Adv_Dat.h"
#include "data/Dedu_Dat.h"
#include "data/Globals.h"
#include "data/Pers_Dat.h"
#include "data/Wage_Dat.h"
#include "payroll/PayRollReport.h"
#include "payroll/SheetPurge.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace pay_roll_summary_bench {

namespace {

// Times a payroll report over a year of pay sheets, and the deletion of such a year. Year builds
// the books in a temporary installation: codes and persons once, then the monthly sheets in a step
// of their own that can be repeated. The report benchmark leaves the books as they are, so it
// shares one Year per size and points the process's folders at it before each run. The purge
// benchmark uses up its sheets, so it owns its Year and rebuilds them outside the clock after each
// iteration.
std::int32_t monthEnd(int aMonth)
{
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Months count from 0 to 11: month 1 gives 20240000 + 200 + 29 = 20240229.
    return 20240000 + (aMonth + 1) * 100 + days[aMonth];
}

class Year {
public:
    explicit Year(int aPersons) : persons_(aPersons)
    {
        vxbench::openInstallation(dir_.path());
        for (db_type db : {dbPERS, dbWEXT, dbWDED, dbWPHD, dbWPLN, dbAVHD, dbAVLN})
            files_(db);
        files_(dbPERS).BeginTransaction();
        for (const char* code : {"GPM", "VSD", "DSD"}) {
            deduction_record_type d{};
            d.Code.setRaw(code);
            d.GroupCode.setRaw(code);
            d.Mode = code[0] == 'D' ? 'P' : 's';
            vxbench::detail::insert(files_(dbWDED), &d);
        }
        for (const char* code : {"ALG", "PRIED"}) {
            extra_payment_record_type w{};
            w.Code.setRaw(code);
            w.GroupCode.setRaw(code);
            w._Type = 'U';
            vxbench::detail::insert(files_(dbWEXT), &w);
        }
        for (int i = 0; i < aPersons; ++i) {
            person_record_type p{};
            p.PersonCode.setRaw(code(i));
            p.Name.setRaw(QByteArray("Asmuo ") + QByteArray::number(i));
            vxbench::detail::insert(files_(dbPERS), &p);
        }
        files_(dbPERS).EndTransaction();
        // Called after the transaction above has ended, because it opens one of its own. It also
        // relies on persons_, set in the initializer list.
        sheets();
    }

    // The twelve advance and pay sheets of the year with a line of every person each.
    void sheets()
    {
        // Adds without looking for sheets already there, so a repeated call expects the earlier
        // ones to have been purged.
        files_(dbWPLN).BeginTransaction();
        for (int m = 0; m < 12; ++m) {
            wage_payment_header_record_type h{};
            h.PeriodDate = monthEnd(m);
            // The header names the tax and each line holds only an amount, matched by position:
            // AddTaxes[0] of a line belongs to this code.
            h.AddTaxes[0].Code.setRaw("DSD");
            vxbench::detail::insert(files_(dbWPHD), &h);
            advance_header_record_type a{};
            // Plain subtraction on the date number stays within the month, as the shortest month
            // ends on day 29: 20240229 becomes 20240214.
            a.PeriodDate = monthEnd(m) - 15;
            vxbench::detail::insert(files_(dbAVHD), &a);
            for (int i = 0; i < persons_; ++i) {
                wage_payment_line_record_type l{};
                l.PeriodDate = h.PeriodDate;
                l.LineNo = std::uint16_t(i);
                l.PersonCode.setRaw(code(i));
                l.Name.setRaw(QByteArray("Asmuo ") + QByteArray::number(i));
                l.Wages[0]._Type = 'U';
                l.Wages[0].Code.setRaw("ALG");
                l.Wages[0].Amount = 10000000 + i * 100;
                l.Wages[1]._Type = 'U';
                l.Wages[1].Code.setRaw("PRIED");
                l.Wages[1].Amount = 1000000;
                l.Taxes[0].Code.setRaw("GPM");
                l.Taxes[0].Amnt = 2000000;
                l.Taxes[1].Code.setRaw("VSD");
                // Taxes are fixed figures, not computed per person: 1377200 is 12.52% of 11000000,
                // the two earnings of person 0, and stays the same while the first earning grows
                // with i.
                l.Taxes[1].Amnt = 1377200;
                l.AddTaxes[0] = 194700;
                l.Advance = 3000000;
                l.DaysWorked = 21;
                vxbench::detail::insert(files_(dbWPLN), &l);
                advance_line_record_type al{};
                al.PeriodDate = a.PeriodDate;
                al.LineNo = std::uint16_t(i);
                al.PersonCode = l.PersonCode;
                al.Amount = 3000000;
                vxbench::detail::insert(files_(dbAVLN), &al);
            }
        }
        files_(dbWPLN).EndTransaction();
    }

    // These folders are shared by the whole process, and Years of several sizes may be alive at
    // once, so this must run before a report is built over a kept Year.
    void enter() const
    {
        vx::setProgramRoot(dir_.path());
        CompanyFolder = dir_.path() + QStringLiteral("/FIRMA/");
        GeneralFolder = dir_.path() + QStringLiteral("/GENERAL/");
    }

    vx::PayReportFiles files()
    {
        // Filled by position, so the order must follow the fields of PayReportFiles. The advance
        // files are not part of it.
        return {files_(dbPERS), files_(dbWEXT), files_(dbWDED), files_(dbWPHD), files_(dbWPLN)};
    }
    TVexaBtrieve& file(db_type aDb) { return files_(aDb); }

private:
    // Starting at 100000 keeps the codes equally long, so text order is also number order:
    // P100000, P100001 and so on.
    static QByteArray code(int i) { return QByteArray("P") + QByteArray::number(100000 + i); }

    int persons_;
    QTemporaryDir dir_;
    vxbench::Files files_;
};

void BM_PayRollSummary(benchmark::State& state)
{
    const auto type = vx::PayReportType(state.range(0));
    const int persons = int(state.range(1));
    // The report only reads: one year per size serves its four layouts.
    Year& year = vxbench::keptBooks<Year>(persons);
    year.enter();
    vx::PayReportRequest request;
    request.FrDate = 20240101;
    request.ToDate = 20241231;
    // In text order every generated code lies between these bounds: the largest, P102999, still
    // comes before P9.
    request.Persons = vx::PersonRange::of(QStringLiteral("P"), QStringLiteral("P9"));
    request.Type = type;
    request.SortMode = 'K';
    request.Columns.Earnings[1].Code = "PRIED";
    request.Columns.Deductions[0].Code = "GPM";
    request.Columns.Deductions[1].Code = "VSD";
    request.Columns.Deductions[2].Code = "DSD";
    int listed = 0;
    for (auto _ : state) {
        // New grids for each iteration, so no rows carry over from the one before; making and
        // destroying them is timed too.
        TReportGrids grids;
        listed = vx::buildPayRollReport(year.files(), request, grids, {});
        benchmark::DoNotOptimize(grids.sgReportLines.RowCount());
    }
    state.counters["listed"] = listed;
    // Twelve lines a person for each report: 1000 persons make 12000 lines an iteration.
    state.counters["lines/s"] =
        benchmark::Counter(12.0 * persons * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PayRollSummary)
    ->ArgNames({"layout", "persons"})
    ->ArgsProduct({{0, 1, 2, 3}, {100, 1000, 3000}})
    ->Unit(benchmark::kMillisecond);

void BM_SheetPurge(benchmark::State& state)
{
    const int persons = int(state.range(0));
    // Not taken from keptBooks, since the purge would empty books that the report runs share.
    Year year(persons);
    int deleted = 0;
    for (auto _ : state) {
        const vx::RunHooks hooks;
        // The cut-off is the date of the December pay sheet itself. Assigning here and adding
        // below makes the counter show one iteration's deletions, not the sum over all.
        deleted = vx::purgeSheets({year.file(dbAVHD), year.file(dbAVLN), keys::AVLN::PeriodDateLineNo}, 20241231,
                                  QString(), hooks)
                      .Deleted;
        deleted += vx::purgeSheets({year.file(dbWPHD), year.file(dbWPLN), keys::WPLN::PeriodDateLineNo}, 20241231,
                                   QString(), hooks)
                       .Deleted;
        state.PauseTiming();
        // Only sheets and their lines are put back; the persons and codes written by the
        // constructor are still there.
        year.sheets();
        state.ResumeTiming();
    }
    state.counters["sheets"] = deleted;
    // Each person has 12 advance lines and 12 pay lines, hence 24.
    state.counters["lines/s"] =
        benchmark::Counter(24.0 * persons * double(state.iterations()), benchmark::Counter::kIsRate);
}
// The fixed count stops the library from repeating until its minimum time is reached; at 3000
// persons each iteration also rebuilds 72000 lines off the clock.
BENCHMARK(BM_SheetPurge)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

}  // namespace pay_roll_summary_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
