// The stock list at a date over 100, 1 000 and 10 000 product cards of 50 stored lines each
// (25 receipts at one of five costs, 25 issues), through the record manager. Measured: the
// standard report on the cost basis in code order, and in account-and-store order with its
// pre-pass and the re-reads by position. A run untimed first fills the empty first-acquisition
// dates, so the timed runs read only. s_per_card stays flat when the time grows with the
// cards alone.
#include "CompanyGenerator.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "shell/ReportLayout.h"
#include "stock/Prod_Det.h"
#include "stock/StockList.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstring>
#include <map>
#include <memory>

namespace {

constexpr int kLinesPerCard = 50;

struct Store {
    QTemporaryDir dir;
    std::unique_ptr<TVexaBtrieve> pdhd, pdln, acct;
};

Store& storeOf(int aCards)
{
    static std::map<int, std::unique_ptr<Store>> stores;
    std::unique_ptr<Store>& s = stores[aCards];
    if (s)
        return *s;
    s = std::make_unique<Store>();
    vxbench::openInstallation(s->dir.path() + QStringLiteral("/C") + QString::number(aCards));
    s->pdhd = std::make_unique<TVexaBtrieve>(dbPDHD);
    s->pdln = std::make_unique<TVexaBtrieve>(dbPDLN);
    s->acct = std::make_unique<TVexaBtrieve>(dbACCT);
    for (TVexaBtrieve* f : {s->pdhd.get(), s->pdln.get(), s->acct.get()})
        f->Open();
    static const double costs[] = {150, 162.5, 170, 181.25, 199.99};
    s->pdln->BeginTransaction();
    for (int i = 0; i < aCards; ++i) {
        product_header_record_type c{};
        c.CtrlAcct.setRaw(i % 2 ? "2010" : "2040");
        c.ProdCode.setRaw(QByteArray("P") + QByteArray::number(100000 + i));
        c.Store.setRaw(QByteArray("S") + QByteArray::number(i % 7));
        c.Name.setRaw(QByteArray("Preke ") + QByteArray::number(i * 7919 % 100003));
        c.SaleMethod = plFIFO_ISSUE;
        c.Assembly = 'N';
        c.pType = 'P';
        c.UnitSalePrice = 250;
        std::memcpy(s->pdhd->Data(), &c, sizeof c);
        s->pdhd->InsertRecord();
        for (int n = 0; n < kLinesPerCard; ++n) {
            product_line_record_type l{};
            l.CtrlAcct = c.CtrlAcct;
            l.ProdCode = c.ProdCode;
            l.Store = c.Store;
            l.Date = 20240101 + (n / 2 / 28) * 100 + (n / 2) % 28 + 1;
            l.flDate = l.Date;
            l._type = n % 2 ? plFIFO_ISSUE : plRECEIPT;
            l.Units = n % 2 ? 6 : 10;
            l.Cost = costs[(n / 2) % 5];
            std::memcpy(s->pdln->Data(), &l, sizeof l);
            s->pdln->InsertRecord();
        }
    }
    s->pdln->EndTransaction();
    return *s;
}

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
        rows = vx::buildStockList(files, r, g, {});
        benchmark::DoNotOptimize(g.sgReportLines.RowCount());
    }
    if (rows != state.range(0))
        state.SkipWithError("not every card was listed");
    state.counters["lines"] = double(state.range(0) * kLinesPerCard);
    state.counters["s_per_card"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                               benchmark::Counter::kInvert);
}

void BM_StockListByCode(benchmark::State& state) { run(state, vx::StockSort::CodeStore); }
void BM_StockListByAccountAndStore(benchmark::State& state) { run(state, vx::StockSort::AccountStore); }

BENCHMARK(BM_StockListByCode)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockListByAccountAndStore)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
