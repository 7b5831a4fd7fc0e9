// The printing of a 60-line report form (account lines of every kind of period, variables and
// formulas) over books of 10 000, 50 000 and 100 000 unposted lines on 500 accounts (the
// shared generator), for the whole year: one read of the chart and one of the lines along the
// account key, the header read when its number changes, rows found by bisection. The time per
// line should stay flat as the books grow.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "data/Gnrl_Dat.h"
#include "data/Rep_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/RepGenPr.h"
#include "shell/ReportLayout.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace rep_gen_pr_bench {

namespace {

// The form: 40 account lines (summary and detail, opening, movement and closing, adding to A
// to D in turn), 12 variable lines and 8 formula lines.
void addForm(const vxbench::BooksSize& aBooks)
{
    TVexaBtrieve rphd(dbRPHD), rpln(dbRPLN);
    rphd.Open();
    rpln.Open();
    report_header_record_type h{};
    h.Code.setRaw("BENCH");
    h.NCols = 1;
    h.NPeriods = 1;
    vxbench::detail::insert(rphd, &h);
    const uint8_t periods[] = {ppoBEGINNING, ppoTHIS, ppoENDING};
    for (int i = 0; i < 60; ++i) {
        report_line_record_type l{};
        l.Code = h.Code;
        l.LineNo = uint16_t(i);
        if (i < 40) {
            l.LType = ltACCOUNT;
            l.aNo.setRaw(vxbench::detail::accountCode(aBooks, (i * 37) % aBooks.Accounts));
            l.Period = periods[i % 3];
            l.ActionOnVars[i % 4] = '+';
        } else if (i < 52) {
            l.LType = ltVARIABLE;
            l.vName = uint8_t(i % 4);
        } else {
            l.LType = ltFORMULA;
            l.FormulaStr.setText(i % 2 ? QStringLiteral("A/B") : QStringLiteral("A+B-C*2"));
            l.Period = i % 2 ? ppoPC : ppoMONEY;
            l.ActionOnVars[4] = '+';
        }
        vxbench::detail::insert(rpln, &l);
    }
}

void BM_ReportFormPrint(benchmark::State& state)
{
    const vxbench::BooksSize books{.Accounts = 500, .Lines = int(state.range(0))};
    state.SetLabel(vxbench::describe(books) + ", a 60-line form");
    auto dir = std::make_unique<QTemporaryDir>();
    vxbench::openInstallation(dir->path());
    const vxbench::BooksMade made = vxbench::generateBooks(books);
    addForm(books);
    TVexaBtrieve rphd(dbRPHD), rpln(dbRPLN), acct(dbACCT), glth(dbGLTH), gltd(dbGLTD);
    for (TVexaBtrieve* f : {&rphd, &rpln, &acct, &glth, &gltd})
        f->Open();
    vx::ReportFormRequest request;
    request.Code = QStringLiteral("BENCH");
    request.From = 20240101;
    request.To = 20241231;
    request.FrJournal = QStringLiteral("BZ");
    request.ToJournal = QStringLiteral("BZ");
    const vx::PreviewContext title;
    int count = 0;
    for (auto _ : state) {
        TReportGrids grids;
        const vx::ReportFormResult r =
            vx::runReportForm({&rphd, &rpln, &acct, &glth, &gltd}, PeriodDates, request, title, grids);
        count = r.Count;
        benchmark::DoNotOptimize(grids.sgReportLines.RowCount());
    }
    if (count != 60 + made.Lines)
        state.SkipWithError("the run listed another number of lines than the form and the books hold");
    state.counters["lines"] = double(made.Lines);
    state.counters["lines_per_s"] = benchmark::Counter(double(made.Lines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReportFormPrint)->Arg(10000)->Arg(50000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace rep_gen_pr_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
