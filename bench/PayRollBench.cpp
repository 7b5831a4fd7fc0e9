// The pay lines of a month's sheet for 100, 1 000 and 10 000 persons: each person read by
// its key and computed (three deductions of the payment code, two employer taxes, the
// advance of the month's advance sheet, which holds a line for every person). A new sheet for
// 50, 500 and 5 000 persons: every line computed, the column layout built over them and the
// lines saved in one transaction.
#include "BenchMain.h"
#include "CompanyGenerator.h"

#include "data/Dedu_Dat.h"
#include "data/Pers_Dat.h"
#include "data/Wage_Dat.h"
#include "payroll/PayRoll.h"
#include "payroll/PaySheet.h"
#include "payroll/PaySheetLayout.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace pay_roll_bench {

namespace {

// Times the computing of pay lines alone, and the making of a whole new pay sheet, on generated
// books. Payroll fills a temporary installation with codes, persons and advances before the clock
// starts, and both benchmarks work on its files by reference, so it must outlive them. The first
// benchmark reads the persons and only adds up the net pay. The second also saves the lines, then
// empties that file so that the next iteration starts alike.
class Payroll {
public:
    explicit Payroll(int aPersons)
    {
        vxbench::openInstallation(dir_.path());
        for (db_type db : {dbWDED, dbWEXT, dbPERS, dbAVLN, dbWPLN})
            files_(db);
        files_(dbPERS).BeginTransaction();
        // Read as arithmetic, the first formula charges only what A0 has above PNPD: 10000000 and
        // 5000000 give 1 * 5000000 * 0.2 = 1000000. With A0 at or below PNPD the comparison makes
        // it 0.
        const std::pair<const char*, const char*> codes[] = {
            {"GPM", "(A0-PNPD>0)*(A0-PNPD)*0.2"}, {"VSD", "A0*0.1252"}, {"PSD", "A0*0.0698"}, {"DSD", "A0*0.0177"}};
        for (const auto& [code, formula] : codes) {
            deduction_record_type d{};
            d.Code.setRaw(code);
            d.Mode = code[0] == 'D' ? 'P' : 's';
            d.Formulas[0].setRaw(formula);
            vxbench::detail::insert(files_(dbWDED), &d);
        }
        extra_payment_record_type w{};
        w.Code.setRaw("ALG");
        w._Type = 'U';
        w.Amount = 10000000;
        // Only the first three codes are attached to the payment, so the order of the table
        // matters. The fourth, DSD, reaches the computation through the list in the sheet context.
        for (int i = 0; i < 3; ++i)
            w.Deductions[i].setRaw(codes[i].first);
        vxbench::detail::insert(files_(dbWEXT), &w);
        for (int i = 0; i < aPersons; ++i) {
            person_record_type p{};
            p.PersonCode.setRaw(QByteArray("P") + QByteArray::number(i));
            p.Name.setRaw(QByteArray("Asmuo ") + QByteArray::number(i));
            person_wage_record_type entry{};
            entry.Code.setRaw("ALG");
            entry.Extra.Amount = i * 100;
            p.Wages[0] = entry;
            p.PNPD = 5000000;
            vxbench::detail::insert(files_(dbPERS), &p);
            advance_line_record_type a{};
            a.PeriodDate = 20240615;
            // The cast holds numbers up to 65535; the largest run here ends at 9999.
            a.LineNo = uint16_t(i);
            a.PersonCode = p.PersonCode;
            a.Amount = 3000000;
            vxbench::detail::insert(files_(dbAVLN), &a);
        }
        files_(dbPERS).EndTransaction();
    }

    TVexaBtrieve& file(db_type aDb) { return files_(aDb); }

private:
    // Declared before files_ and so destroyed after it: the directory is removed only once the
    // files object is gone.
    QTemporaryDir dir_;
    vxbench::Files files_;
};

void BM_PaySheetLines(benchmark::State& state)
{
    const int persons = int(state.range(0));
    Payroll payroll(persons);
    const PayLineContext sheet{payroll.file(dbWEXT), payroll.file(dbWDED), payroll.file(dbAVLN), 20240630,
                               {QStringLiteral("DSD")}, {}};
    TVexaBtrieve& people = payroll.file(dbPERS);
    // Summing gives each computed line a use, and DoNotOptimize below keeps the compiler from
    // dropping the work.
    std::int64_t paid = 0;
    for (auto _ : state) {
        people.SetKeyNumber(keys::PERS::PersonCode);
        for (bool found = people.FirstRecord(); found; found = people.NextRecord()) {
            const person_record_type p = *static_cast<const person_record_type*>(people.Data());
            wage_payment_line_record_type line{};
            ComputePayLine(p, sheet, line);
            paid += NetToPay(line);
        }
    }
    benchmark::DoNotOptimize(paid);
    // As a rate, 1000 persons over 20 iterations in 2 measured seconds show as 10000 lines/s.
    state.counters["lines/s"] =
        benchmark::Counter(double(persons) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PaySheetLines)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_NewPaySheet(benchmark::State& state)
{
    const int persons = int(state.range(0));
    Payroll payroll(persons);
    const PayLineContext sheet{payroll.file(dbWEXT), payroll.file(dbWDED), payroll.file(dbAVLN), 20240630,
                               {QStringLiteral("DSD")}, {}};
    const vx::PaySheetColumns columns;
    TVexaBtrieve& lines = payroll.file(dbWPLN);
    std::int64_t paid = 0;
    for (auto _ : state) {
        std::vector<wage_payment_line_record_type> sheetLines = vx::newSheetLines(payroll.file(dbPERS), sheet);
        const vx::PrintLines print = vx::BuildPrintLines(sheetLines, {QStringLiteral("DSD")}, columns,
                                                         {payroll.file(dbWEXT), payroll.file(dbWDED)});
        paid += print.Totals.toPay;
        // Begin and end stay inside the timed part, so the figure includes the cost of the commit.
        lines.BeginTransaction();
        vx::saveSheetLines(lines, 20240630, sheetLines);
        lines.EndTransaction();

        // Clearing is not timed. Each iteration saves under the same date, so the old lines must
        // go first; the loop takes the first record again after each deletion until none is found.
        state.PauseTiming();
        lines.BeginTransaction();
        lines.SetKeyNumber(keys::WPLN::No);
        while (lines.FirstRecord())
            lines.DeleteRecord();
        lines.EndTransaction();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(paid);
    state.counters["persons/s"] =
        benchmark::Counter(double(persons) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NewPaySheet)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);


}  // namespace

}  // namespace pay_roll_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
