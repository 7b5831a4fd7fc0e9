// The product card's print over a card's whole history of 1 000, 10 000 and 100 000 lines (a
// receipt at one of five costs and an issue on every date, a reservation every tenth line,
// the layers of every date computed): the rows gathered day by day, the layers merged into
// the rows of their cost and the report grids filled. s_per_line stays flat where the time
// grows with the lines alone.
#include "BenchMain.h"
#include "CardHistory.h"

#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "stock/Prod_Det.h"
#include "stock/Prod_DlgPrint.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace product_card_print_bench {

namespace {

// The history with a customer and a document on every line, its layers and numbers made.
std::unique_ptr<TProdCollection> cardOf(int aLines)
{
    std::unique_ptr<TProdCollection> list = vxbench::cardHistory(aLines);
    for (product_line_class_type* l : *list) {
        l->Line.CustCode.setRaw("PIRK");
        l->Line.Doc.Code.setRaw("SF-1");
    }
    list->SetOnHandData();
    list->SetRange();
    return list;
}

void BM_CardPrint(benchmark::State& state)
{
    const auto list = cardOf(int(state.range(0)));
    const auto range = vx::productCardPrintRange(*list, 20991231);
    const vx::RunHooks hooks;
    int rows = 0;
    for (auto _ : state) {
        TReportGrids g;
        vx::buildProductCardPrint(*list, {"P1", "Varžtai", "vnt."}, range[0], range[1], g, hooks);
        rows = g.sgReportLines.RowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["list_items"] = double(list->Count());
    state.counters["rows"] = double(rows);
    state.counters["s_per_line"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_CardPrint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace product_card_print_bench

VXBENCH_MAIN(vxbench::libraryMain)
