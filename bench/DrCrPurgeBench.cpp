// The debt card clean-up of one customer card of 1 000, 10 000 and 100 000 lines, all up to the
// date: invoices of 10 to 99 with a repayment of 5 to 11 after every ninth, so that each
// repayment goes into the oldest invoice and each invoice is passed by every repayment after
// it. Once in memory (the netting alone, as many times as a steady figure takes, the lists made
// and freed outside the time) and once as the run over the store (read, netting, the rewrite
// of every line, the card), inside its one transaction.
#include "BenchMain.h"
#include "CompanyGenerator.h"

#include "data/DrCr_Dat.h"
#include "debts/DrCrLines.h"
#include "maintenance/DrCrPurg.h"
#include "shell/Run.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace dr_cr_purge_bench {

namespace {

constexpr std::int32_t kToDate = 20241231;

drcr_line_record_type lineOf(int i, int aCount)
{
    drcr_line_record_type l{};
    l._Type = 'C';
    l.CtrlAcct.setRaw("2410");
    l.Code.setRaw("PIRK");
    l.LineNo = std::uint16_t(i % 65535);
    l.Date = 20240000 + (1 + i * 12 / aCount) * 100 + 1 + i % 28;
    if (i % 10 == 9)
        l.CR = (5 + i % 7) * 10000;
    else
        l.DB = (10 + i % 90) * 10000;
    return l;
}

void BM_DrCrNetting(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::size_t removed = 0;
    std::unique_ptr<TDrCrLineCollection> list;
    std::vector<std::unique_ptr<drcr_line_class_type>> gone;
    for (auto _ : state) {
        state.PauseTiming();
        gone.clear();
        list = std::make_unique<TDrCrLineCollection>(10, false, 10);
        list->Duplicates = true;
        std::vector<std::unique_ptr<drcr_line_class_type>> lines;
        for (int i = 0; i < count; ++i) {
            lines.push_back(std::make_unique<drcr_line_class_type>(lineOf(i, count)));
            lines.back()->Line.tmpNo = i;
        }
        if (!list->InsertAll(std::move(lines)).empty())
            state.SkipWithError("a line was not taken");
        gone.reserve(std::size_t(count));
        state.ResumeTiming();
        vx::netDrCrLines(*list, gone, kToDate);
        removed = gone.size();
    }
    // Every repayment goes; an invoice goes too where a repayment meets its equal rest.
    if (removed < std::size_t(count / 10))
        state.SkipWithError("not every repayment went");
    state.counters["removed"] = double(removed);
    state.counters["lines"] = count;
}
BENCHMARK(BM_DrCrNetting)->ArgName("lines")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.2);

void BM_DrCrPurgeRun(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    vxbench::openInstallation(dir.path());
    vxbench::Files files;
    int processed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TVexaBtrieve& cards = files(dbDCHD);
        TVexaBtrieve& lines = files(dbDCLN);
        files(dbACCT);
        lines.BeginTransaction();
        drcr_header_record_type card{};
        card._Type = 'C';
        card.CtrlAcct.setRaw("2410");
        card.Code.setRaw("PIRK");
        vxbench::detail::insert(cards, &card);
        for (int i = 0; i < count; ++i) {
            const drcr_line_record_type l = lineOf(i, count);
            vxbench::detail::insert(lines, &l);
        }
        lines.EndTransaction();
        state.ResumeTiming();
        processed = vx::purgeDrCrCards(cards, lines, files(dbACCT), {.FromCode = "", .ToCode = "PIRK", .FromAcct = "",
                                                                    .ToAcct = "9999"},
                                       {.ToDate = kToDate}, {}, {})
                        .Processed;
    }
    if (processed != 1)
        state.SkipWithError("the card was not processed");
    state.counters["lines"] = count;
}
// A run leaves the card purged, so each repetition makes its own; the median of three, as one run
// of the small card varies by half.
BENCHMARK(BM_DrCrPurgeRun)
    ->ArgName("lines")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

}  // namespace dr_cr_purge_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
