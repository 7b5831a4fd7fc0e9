// The stock list at a date over 100, 1 000 and 10 000 product cards of 50 stored lines each
// (25 receipts at one of five costs, 25 issues), through the record manager. Measured: the
// standard report on the cost basis in code order, and in account-and-store order with its
// pre-pass and the re-reads by position. The cards carry their first-acquisition dates, so no
// run writes; an untimed run reads the store first. s_per_card stays flat when the time grows
// with the cards alone. The template form is timed with the shipped stock list template over
// 10, 100 and 1 000 cards: the template read, the run, the output written to its sheet and the
// workbook saved.
#include "BenchMain.h"
#include "StockCards.h"
#include "data/ReadSnapshot.h"
#include "data/SysUtils.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "stock/Prod_PrtTemplate.h"
#include "stock/StockList.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

namespace stock_list_bench {

namespace {

using vxbench::kLinesPerCard;
using vxbench::Store;
using vxbench::storeOf;

void run(benchmark::State& state, vx::StockSort aSort)
{
    Store& s = storeOf(int(state.range(0)));
    vx::StockListRequest r;
    r.Ranges = vx::prodRangeDefaults(*s.pdhd);
    r.Date = 20241231;
    r.Sort = aSort;
    const vx::StockListFiles files{s.pdhd.get(), s.pdln.get(), s.acct.get()};
    int rows = 0;
    {
        TReportGrids g;
        rows = vx::buildStockList(files, r, g, {});
    }
    for (auto _ : state) {
        TReportGrids g;
        // Under one read snapshot, as the report dialog builds it.
        const vx::ReadSnapshot snapshot;
        rows = vx::buildStockList(files, r, g, {});
        benchmark::DoNotOptimize(g.sgReportLines.RowCount());
    }
    if (rows != state.range(0))
        state.SkipWithError("not every card was listed");
    state.counters["lines"] = double(state.range(0) * kLinesPerCard);
    state.counters["s_per_card"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                               benchmark::Counter::kInvert);
}

void BM_StockListTemplate(benchmark::State& state)
{
    Store& s = storeOf(int(state.range(0)));
    const QString shipped = s.dir.filePath(QStringLiteral("Atsargu_sarasas.xlsx"));
    const QString out = s.dir.filePath(QStringLiteral("out.xlsx"));
    if (!QFile::exists(shipped) && !QFile::copy(QStringLiteral(":/templates/Atsargu_sarasas.xlsx"), shipped)) {
        state.SkipWithError("no shipped template");
        return;
    }
    vx::StockListRequest r;
    r.Ranges = vx::prodRangeDefaults(*s.pdhd);
    r.Date = 20241231;
    r.Form = vx::StockForm::Template;
    const vx::StockListFiles files{s.pdhd.get(), s.pdln.get(), s.acct.get()};
    int rows = 0;
    for (auto _ : state) {
        vx::TemplateWorkbook book(shipped);
        vx::StockListTemplate output(book, *s.pdhd, {}, r, {});
        TReportGrids g;
        const vx::ReadSnapshot snapshot;
        rows = vx::buildStockList(files, r, g, {}, &output);
        output.finish();
        book.save(out);
    }
    if (rows != state.range(0))
        state.SkipWithError("not every card was listed");
    state.counters["s_per_card"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                               benchmark::Counter::kInvert);
}

void BM_StockListByCode(benchmark::State& state) { run(state, vx::StockSort::CodeStore); }
void BM_StockListByAccountAndStore(benchmark::State& state) { run(state, vx::StockSort::AccountStore); }

BENCHMARK(BM_StockListByCode)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockListByAccountAndStore)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// The template form holds its workbook in memory (1.6 GB at 10 000 cards): a tenth of the sizes.
BENCHMARK(BM_StockListTemplate)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int benchMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);  // the shipped template is read from the program's resources
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace stock_list_bench

VXBENCH_MAIN(stock_list_bench::benchMain)
