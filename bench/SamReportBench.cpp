// The social-insurance report over a quarter of three pay sheets for 100, 1 000 and 5 000
// persons, each line with an insured earning, two social-insurance deductions and an employer
// tax: the rows collected, and the rows with the e-form data file made from them.
#include "BenchMain.h"
#include "CompanyGenerator.h"

#include "data/Dedu_Dat.h"
#include "data/Pers_Dat.h"
#include "data/Wage_Dat.h"
#include "payroll/SamEForm.h"
#include "payroll/SamRows.h"
#include "shell/Run.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace sam_report_bench {

namespace {

// Fills a temporary company with persons, deductions and three monthly pay sheets, then times the
// social-insurance rows collected from it and the e-form made of them. Both benchmarks build their
// own Quarter before the timed loop and ask for the period, persons and group set in
// quarterRequest, which must match what the constructor stores. The library may call a benchmark
// several times to settle its iteration count, and the books are made anew on each call. Within
// Quarter the tables are declared after the folder, so they are destroyed before it is removed.
class Quarter {
public:
    explicit Quarter(int aPersons)
    {
        vxbench::openInstallation(dir_.path());
        // All five tables are asked for before the transaction starts, which is begun and ended
        // through the persons' table.
        for (db_type db : {dbPERS, dbWEXT, dbWDED, dbWPHD, dbWPLN})
            files_(db);
        files_(dbPERS).BeginTransaction();
        for (const char* code : {"VSD", "PSD", "DSD"}) {
            deduction_record_type d{};
            d.Code.setRaw(code);
            d.GroupCode.setRaw("SODRA");
            // Only DSD, the employer tax, starts with D and gets mode P; the two deductions held
            // back from the person get s.
            d.Mode = code[0] == 'D' ? 'P' : 's';
            vxbench::detail::insert(files_(dbWDED), &d);
        }
        extra_payment_record_type w{};
        w.Code.setRaw("ALG");
        w._Type = 'U';
        // The earning names VSD alone, while the pay lines below carry both VSD and PSD.
        w.Deductions[0].setRaw("VSD");
        vxbench::detail::insert(files_(dbWEXT), &w);
        for (int i = 0; i < aPersons; ++i) {
            person_record_type p{};
            p.PersonCode.setRaw(QByteArray("P") + QByteArray::number(100000 + i));
            p.Name.setRaw(QByteArray("Vardenis Pavardenis") + QByteArray::number(i));
            p.PersonID.setRaw(QByteArray::number(38000000000LL + i));
            p.SocialID.setRaw(QByteArray("AB") + QByteArray::number(100000 + i));
            vxbench::detail::insert(files_(dbPERS), &p);
        }
        // The month ends of the first quarter, with 29 February as 2024 is a leap year. All three
        // lie within the dates of quarterRequest.
        for (std::int32_t date : {20240131, 20240229, 20240331}) {
            wage_payment_header_record_type h{};
            h.PeriodDate = date;
            // The sheet's header holds the code of the employer tax and each line only its amount,
            // so AddTaxes[0] here and in the lines must stay the same slot.
            h.AddTaxes[0].Code.setRaw("DSD");
            vxbench::detail::insert(files_(dbWPHD), &h);
            for (int i = 0; i < aPersons; ++i) {
                wage_payment_line_record_type l{};
                l.PeriodDate = date;
                l.LineNo = std::uint16_t(i);
                l.PersonCode.setRaw(QByteArray("P") + QByteArray::number(100000 + i));
                l.Name.setRaw(QByteArray("Vardenis Pavardenis") + QByteArray::number(i));
                l.Wages[0]._Type = 'U';
                l.Wages[0].Code.setRaw("ALG");
                // The earning differs by person, but the taxes below are fixed: 12,52, 6,98 and
                // 1,77 per cent of 10000000, exact for person 0 only.
                l.Wages[0].Amount = 10000000 + i;
                l.Taxes[0].Code.setRaw("VSD");
                l.Taxes[0].Amnt = 1252000;
                l.Taxes[1].Code.setRaw("PSD");
                l.Taxes[1].Amnt = 698000;
                l.AddTaxes[0] = 177000;
                vxbench::detail::insert(files_(dbWPLN), &l);
            }
        }
        files_(dbPERS).EndTransaction();
    }

    // The tables are matched to the fields of SamFiles by position, and all are of one type, so
    // the compiler would not notice a changed order.
    vx::SamFiles files() { return {files_(dbPERS), files_(dbWEXT), files_(dbWDED), files_(dbWPHD), files_(dbWPLN)}; }
    TVexaBtrieve& persons() { return files_(dbPERS); }

private:
    QTemporaryDir dir_;
    vxbench::Files files_;
};

vx::SamRequest quarterRequest()
{
    vx::SamRequest r;
    r.FrDate = 20240101;
    r.ToDate = 20240331;
    // P100000 to P104999, the codes at the largest size, lie between P and P9 in text order.
    r.Persons = vx::PersonRange::of(QStringLiteral("P"), QStringLiteral("P9"));
    r.Fired = vx::SamFired::Yes;
    // SODRA is the group code that the constructor gives to all three deductions.
    r.Groups = {"SODRA", "", "", "", ""};
    r.SortMode = 'K';
    return r;
}

void BM_SamRows(benchmark::State& state)
{
    const int persons = int(state.range(0));
    Quarter quarter(persons);
    const vx::SamRequest request = quarterRequest();
    int rows = 0;
    for (auto _ : state)
        rows = vx::collectSamRows(quarter.files(), request, {})->Count();
    state.counters["rows"] = rows;
    // Three sheets with a line per person: 1 000 persons make 3 000 lines an iteration, which the
    // library divides by the measured time.
    state.counters["lines/s"] =
        benchmark::Counter(3.0 * persons * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SamRows)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_SamEForm(benchmark::State& state)
{
    const int persons = int(state.range(0));
    Quarter quarter(persons);
    const vx::SamRequest request = quarterRequest();
    qsizetype bytes = 0;
    for (auto _ : state) {
        // The rows are collected again in each iteration, so this time includes the work of
        // BM_SamRows; the difference between the two is the cost of the form.
        const auto rows = vx::collectSamRows(quarter.files(), request, {});
        vx::SamEFormFile file;
        file.Head.InsurerName = QStringLiteral("UAB Įmonė");
        file.Head.InsurerCode = QStringLiteral("1234567");
        file.Persons = vx::samListed(*rows, quarter.persons(), false);
        file.Totals = vx::samTotals(*rows);
        file.DocDate = file.Created = 20240415;
        file.FrDate = request.FrDate;
        // Keeps the size of the last file made; the input does not change between iterations.
        bytes = vx::samEFormBytes(file).size();
    }
    state.counters["bytes"] = double(bytes);
    state.counters["persons/s"] =
        benchmark::Counter(double(persons) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SamEForm)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace sam_report_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
