// A card's line list as its history grows: 1 000, 10 000 and 100 000 stored lines, a receipt
// at one of five costs and an issue on every date, a reservation every tenth date. Measured:
// SetOnHandData (the layers of every date recomputed, old layers dropped first) and the
// layers an issue is taken from (cost list with its netting, then first-in order).
// s_per_line stays flat when the time grows with the lines alone.
#include "stock/Prod_Cost.h"
#include "stock/Prod_Det.h"
#include "stock/StockWarnings.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<TProdCollection> cardOf(int aLines)
{
    code_type acct{}, store{};
    product_code_type code{};
    acct.setRaw("2010");
    code.setRaw("P1");
    store.setRaw("S1");
    auto list = std::make_unique<TProdCollection>(10, 10, 2, acct, code, store);
    static const double costs[] = {150, 162.5, 170, 181.25, 199.99};
    int32_t date = 20200101;
    for (int no = 1, day = 0; no <= aLines; ++date, ++day) {
        for (char kind : {plRECEIPT, plFIFO_ISSUE, plRESERVATION}) {
            if (no > aLines || (kind == plRESERVATION && no % 10 != 0))
                continue;
            product_line_record_type l{};
            l.No = no;
            l.Date = date;
            l.flDate = date;
            l._type = kind;
            l.Units = kind == plRECEIPT ? 1000 : kind == plFIFO_ISSUE ? 900 : 50;
            l.Cost = kind == plRESERVATION ? 0 : costs[day % 5];
            list->Add(std::make_unique<product_line_class_type>(l));
            ++no;
        }
    }
    return list;
}

void setPerLine(benchmark::State& state)
{
    state.counters["s_per_line"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_SetOnHandData(benchmark::State& state)
{
    auto list = cardOf(int(state.range(0)));
    for (auto _ : state) {
        list->SetOnHandData();
        benchmark::DoNotOptimize(list->Count());
    }
    state.counters["list_items"] = double(list->Count());
    setPerLine(state);
}

void BM_FillList(benchmark::State& state)
{
    auto list = cardOf(int(state.range(0)));
    list->SetOnHandData();
    int32_t layers = 0;
    for (auto _ : state) {
        vx::StockWarnings warnings;
        TCostCollection costs(list->Count(), 1, list->pcDecimal, list->pcCtrlAcct, list->pcCode, list->pcStore);
        costs.FillList(*list, warnings);
        TDateCollection dates(costs.Count(), 1, list->pcDecimal, list->pcCtrlAcct, list->pcCode, list->pcStore);
        dates.FillList(costs, 99991231, true);
        layers = dates.Count();
        benchmark::DoNotOptimize(layers);
    }
    state.counters["layers_left"] = double(layers);
    setPerLine(state);
}

BENCHMARK(BM_SetOnHandData)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
