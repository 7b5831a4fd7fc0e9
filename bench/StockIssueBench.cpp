// A stock issue as a card's history grows: cards with 1 000, 10 000 and 100 000 open cost
// layers (a receipt at a cost of its own on one of 250 dates, each partly taken by an issue
// of its own), stored through the record manager. Measured: TakeProduct of 50 units after
// the last date, first in and from the end, as a check pass and as a commit, each inside a
// transaction as a save runs them (aborted, so that every run meets the same card).
// s_per_line stays flat when the time grows with the lines alone. Each case warms up on its
// card before it is timed, so that the largest is not timed by its first, cold run alone.
// Each size runs several times and reports the median, the small sizes most often (a run of
// the largest takes most of a second); every issue starts with the processor's caches
// cleared, as one after other work does, else the small cards would be timed from the cache.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "MedianRuns.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "stock/Prod_Det.h"
#include "stock/Prod_Off.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace stock_issue_bench {

namespace {

constexpr int kDates = 250;

struct Store {
    QTemporaryDir dir;
    std::unique_ptr<TVexaBtrieve> pdhd, pdln;
    product_header_record_type card{};
    int lines = 0;
};

product_line_record_type lineOf(const product_header_record_type& aCard, char aKind, int32_t aDate)
{
    product_line_record_type l{};
    l.CtrlAcct = aCard.CtrlAcct;
    l.ProdCode = aCard.ProdCode;
    l.Store = aCard.Store;
    l._type = aKind;
    l.Date = aDate;
    return l;
}

int32_t dateOf(int aDay) { return 20240101 + (aDay / 28) * 100 + aDay % 28; }

// One store per size, built on first use and kept for the run.
Store& storeOf(int aLayers)
{
    static std::map<int, std::unique_ptr<Store>> stores;
    std::unique_ptr<Store>& s = stores[aLayers];
    if (s)
        return *s;
    s = std::make_unique<Store>();
    vxbench::openInstallation(s->dir.path() + QStringLiteral("/L") + QString::number(aLayers));
    s->pdhd = std::make_unique<TVexaBtrieve>(dbPDHD);
    s->pdln = std::make_unique<TVexaBtrieve>(dbPDLN);
    s->pdhd->Open();
    s->pdln->Open();
    product_header_record_type& c = s->card;
    c.CtrlAcct.setRaw("2010");
    c.ProdCode.setRaw("P1");
    c.Store.setRaw("S1");
    c.SaleMethod = plFIFO_ISSUE;
    c.pType = 'P';
    c.Assembly = 'N';
    s->pdln->BeginTransaction();
    std::memcpy(s->pdhd->Data(), &c, sizeof c);
    s->pdhd->InsertRecord();
    for (int i = 0; i < aLayers; ++i) {
        const int32_t date = dateOf(i * kDates / aLayers);
        product_line_record_type r = lineOf(c, plRECEIPT, date);
        r.Units = 10;
        r.Cost = 100 + i * 0.01;  // every layer a cost of its own
        r.flDate = date;
        std::memcpy(s->pdln->Data(), &r, sizeof r);
        s->pdln->InsertRecord();
        product_line_record_type is = lineOf(c, plFIFO_ISSUE, date);
        is.Units = 4;
        is.Cost = r.Cost;
        is.flDate = date;
        std::memcpy(s->pdln->Data(), &is, sizeof is);
        s->pdln->InsertRecord();
        s->lines += 2;
    }
    s->pdln->EndTransaction();
    return *s;
}

// The card positioned in its file with the write-off method of the run.
void positionCard(Store& s, char aMethod)
{
    TKeyBuff key{};
    std::memcpy(key, &s.card.CtrlAcct, sizeof s.card.CtrlAcct + sizeof s.card.ProdCode + sizeof s.card.Store);
    int32_t ref = 0;
    s.pdhd->FindRecord(keys::PDHD::CtrlAcctProdCodeStore, key, ref, s.pdhd->Data());
    auto* card = static_cast<product_header_record_type*>(s.pdhd->Data());
    if (card->SaleMethod != aMethod) {
        card->SaleMethod = aMethod;
        s.pdhd->UpdateRecord();
    }
}

void issue(benchmark::State& state, char aMethod, bool aCommit)
{
    // Every card built before the first case is timed, so that no case times its card just
    // after building it (the others meet theirs after the largest card's run).
    static const bool allBuilt = (storeOf(1000), storeOf(10000), storeOf(100000), true);
    static_cast<void>(allBuilt);
    Store& s = storeOf(int(state.range(0)));
    code_type customer{};
    customer.setRaw("PIRK1");
    long_doc_type doc{};
    doc.Db = dbINVC;
    doc.Code.setRaw("S-1");
    int32_t taken = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vxbench::evictProcessorCaches();
        state.ResumeTiming();
        positionCard(s, aMethod);
        double cost = 0;
        long_doc_type layerDoc{};
        s.pdhd->BeginTransaction();  // as a save runs both
        TakeProduct(*s.pdhd, *s.pdln, dateOf(kDates), customer, 50, doc, 'N', aCommit, true, taken, cost, layerDoc);
        s.pdhd->AbortTransaction();
        benchmark::DoNotOptimize(cost);
    }
    if (taken != 50)
        state.SkipWithError("the issue did not take its units");
    state.counters["lines"] = double(s.lines);
    state.counters["s_per_line"] =
        benchmark::Counter(double(s.lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FifoCheck(benchmark::State& state) { issue(state, plFIFO_ISSUE, false); }
void BM_FifoCommit(benchmark::State& state) { issue(state, plFIFO_ISSUE, true); }
void BM_LifoCheck(benchmark::State& state) { issue(state, plLIFO_ISSUE, false); }
void BM_LifoCommit(benchmark::State& state) { issue(state, plLIFO_ISSUE, true); }

// A run at each size: some 0.05 s of issues at 1 000 lots, 0.15 s at 10 000, one issue at the
// largest; the program within a minute on a loaded machine.
struct IssueRuns {
    vxbench::SizeRuns Runs;
    double Seconds;
};
constexpr IssueRuns kIssueRuns[] = {{{1000, 7}, 0.05}, {{10000, 5}, 0.15}, {{100000, 3}, 0.01}};

[[maybe_unused]] const bool kIssuesRegistered = vxbench::registerMedianCases(
    {{"BM_FifoCheck", BM_FifoCheck},
     {"BM_FifoCommit", BM_FifoCommit},
     {"BM_LifoCheck", BM_LifoCheck},
     {"BM_LifoCommit", BM_LifoCommit}},
    kIssueRuns, [](benchmark::internal::Benchmark* b, const IssueRuns& r) {
        b->MinTime(r.Seconds)->MinWarmUpTime(0.1)->Unit(benchmark::kMillisecond);
    });

}  // namespace

}  // namespace stock_issue_bench

VXBENCH_MAIN(vxbench::libraryMain)
