// The stock balance clean-up and the correction of negative stock balances over 10 000,
// 50 000 and 100 000 stock lines: cards of 50 lines in January 2024 (25 receipts of 10 units
// at one of five costs, 25 FIFO issues), every other card issuing 14 units a time and so
// ending below zero. The clean-up runs up to the middle of the month over the cards that stay
// above zero (the others are skipped and named); the correction rewrites every negative card
// with a correction receipt before each short issue. Each run is one transaction over fresh books.
#include "BenchMain.h"
#include "CompanyGenerator.h"

#include "data/Prod_Dat.h"
#include "maintenance/ProdNegRun.h"
#include "maintenance/ProdPurgRun.h"
#include "shell/Run.h"
#include "stock/Prod_Det.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>

namespace stock_clean_up_bench {

namespace {

constexpr int kLinesPerCard = 50;

class Books {
public:
    explicit Books(int aLines)
    {
        vxbench::openInstallation(dir_.path());
        static const double costs[] = {150, 162.5, 170, 181.25, 199.99};
        TVexaBtrieve& cards = files_(dbPDHD);
        TVexaBtrieve& lines = files_(dbPDLN);
        lines.BeginTransaction();
        for (int i = 0; i < aLines / kLinesPerCard; ++i) {
            product_header_record_type c{};
            c.CtrlAcct.setRaw(i % 2 ? "2010" : "2040");
            c.ProdCode.setRaw(QByteArray("P") + QByteArray::number(100000 + i));
            c.Store.setRaw(QByteArray("S") + QByteArray::number(i % 7));
            c.SaleMethod = plFIFO_ISSUE;
            c.Assembly = 'N';
            c.pType = 'P';
            vxbench::detail::insert(cards, &c);
            const int32_t issued = i % 2 ? 14 : 6;
            for (int n = 0; n < kLinesPerCard; ++n) {
                product_line_record_type l{};
                l.CtrlAcct = c.CtrlAcct;
                l.ProdCode = c.ProdCode;
                l.Store = c.Store;
                l.Date = 20240101 + (n / 2) % 28;
                l.flDate = l.Date;
                l._type = n % 2 ? plFIFO_ISSUE : plRECEIPT;
                l.Units = n % 2 ? issued : 10;
                l.Cost = costs[(n / 2) % 5];
                vxbench::detail::insert(lines, &l);
            }
        }
        lines.EndTransaction();
    }
    TVexaBtrieve& file(db_type aDb) { return files_(aDb); }

private:
    QTemporaryDir dir_;
    vxbench::Files files_;
};

void BM_StockCleanUp(benchmark::State& state)
{
    const int lines = int(state.range(0));
    vx::ProdPurgeCount count;
    for (auto _ : state) {
        state.PauseTiming();
        Books books(lines);
        state.ResumeTiming();
        vx::ProdPurgeRequest r;
        r.FromCtrlAcct = QStringLiteral("2010");
        r.ToCtrlAcct = QStringLiteral("2040");
        r.FromStore = QStringLiteral("S0");
        r.ToStore = QStringLiteral("S6");
        r.FromCode = QStringLiteral("P");
        r.ToCode = QStringLiteral("P999999");
        r.ToDate = 20240115;
        count = vx::purgeProductCards(books.file(dbPDHD), books.file(dbPDLN), r, {});
    }
    if (count.Inserted == 0 || count.Skipped.size() != lines / kLinesPerCard / 2)
        state.SkipWithError("the clean-up did not go as the books say");
    state.counters["lines/s"] = benchmark::Counter(double(lines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StockCleanUp)->ArgName("lines")->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NegativeStockCorrection(benchmark::State& state)
{
    const int lines = int(state.range(0));
    vx::NegativeStockCount count;
    for (auto _ : state) {
        state.PauseTiming();
        Books books(lines);
        state.ResumeTiming();
        count = vx::correctNegativeStock(books.file(dbPDHD), books.file(dbPDLN), {});
    }
    if (count.Cards != lines / kLinesPerCard / 2)
        state.SkipWithError("not every negative card was corrected");
    state.counters["lines/s"] = benchmark::Counter(double(lines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NegativeStockCorrection)
    ->ArgName("lines")
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

}  // namespace stock_clean_up_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
