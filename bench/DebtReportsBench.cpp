// The debt reports on 500, 2 000 and 8 000 customers with a card of 50 invoices and payments
// each (the shared generator's), into grids without a viewer: the debts report in each of
// its five orders with the documents and their due dates, the ageing with and without due
// dates, and the activity by code, each in one read snapshot as a report run takes it.
// s_per_customer stays flat where the time grows with the customers alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"
#include "MedianRuns.h"

#include "data/Gnrl_Dat.h"
#include "data/ReadSnapshot.h"
#include "debts/DrCrActv.h"
#include "debts/DrCr_Age.h"
#include "debts/DrCr_Rep.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace debt_reports_bench {

namespace {

// Keeps one generated set of books per customer count, with its six tables open, and times three
// report builders over them. Each benchmark takes its books from booksOf and fills the request
// before the timed loop, so only building the report is measured. An iteration uses fresh grids
// and a fresh snapshot, and a report that lists nothing is marked as an error. The first benchmark
// argument is the customer count; where there is a second, it picks the variant of the report.
class DebtBooks {
public:
    explicit DebtBooks(int aCustomers) : customers_(aCustomers)
    {
        vxbench::openInstallation(dir_.path());
        // DebtLines counts per customer, so 500 customers give 25 000 lines and 8 000 give 400
        // 000.
        const vxbench::BooksSize size{.Accounts = 50, .Lines = 0, .Customers = aCustomers, .DebtLines = 50};
        label_ = vxbench::describe(size);
        vxbench::generateBooks(size);
        // Opened only after the books are generated, and while this installation is still the
        // current one; another size makes its own current.
        for (db_type db : {dbCUST, dbACCT, dbDCHD, dbDCLN, dbINVC, dbPCHD}) {
            files_[db] = std::make_unique<TVexaBtrieve>(db);
            files_[db]->Open();
        }
    }

    vx::DebtReportFiles files() const
    {
        // The pointers are borrowed from files_ and stay valid only as long as this object. at()
        // is used because operator[] could insert and so is not available in a const method.
        return {files_.at(dbCUST).get(), files_.at(dbACCT).get(), files_.at(dbDCHD).get(),
                files_.at(dbDCLN).get(), files_.at(dbINVC).get(), files_.at(dbPCHD).get()};
    }
    const std::string& label() const { return label_; }
    int customers() const { return customers_; }

private:
    QTemporaryDir dir_;
    std::string label_;
    int customers_;
    // Declared after dir_ so that it is destroyed first: the tables go before the temporary folder
    // is removed.
    std::map<db_type, std::unique_ptr<TVexaBtrieve>> files_;
};

DebtBooks& booksOf(int aCustomers)
{
    return vxbench::keptBooks<DebtBooks>(aCustomers);
}

void perCustomer(benchmark::State& state, const DebtBooks& aBooks, const std::string& aWhat)
{
    state.SetLabel(aWhat + ", " + aBooks.label());
    // The rate is customers times iterations over the time, then inverted: 2 000 customers in one
    // pass of 4 s give 500 per second, shown as 0.002 s.
    state.counters["s_per_customer"] = benchmark::Counter(
        double(aBooks.customers()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DebtsReport(benchmark::State& state)
{
    DebtBooks& books = booksOf(int(state.range(0)));
    vx::DebtsReportRequest r = vx::debtsReportDefaults(books.files(), 20241231);
    // The cast is unchecked: the registered values 0 to 4 must match the enumeration and the order
    // of the labels below.
    r.Order = vx::DebtsOrder(state.range(1));
    r.Docs = vx::DebtsDocs::Yes;
    r.Term = vx::DebtsTerm::Yes;
    r.Negatives = vx::DebtsNegatives::Yes;  // every customer stays in the grouped orders
    for (auto _ : state) {
        // New grids each time, so rows never pile up; making and destroying them is part of the
        // measured time.
        TReportGrids grids;
        vx::ReadSnapshot snapshot;
        const int count = vx::buildDebtsReport(books.files(), r, grids, {});
        if (count == 0)
            state.SkipWithError("nothing listed");
        benchmark::DoNotOptimize(grids.sgReportLines.RowCount());
    }
    static const char* const orders[] = {"Klientą", "Kontr.sąsk.", "Mums/mūsų", "DB/CR", "Požymį"};
    perCustomer(state, books, orders[state.range(1)]);
}

void BM_DebtAging(benchmark::State& state)
{
    DebtBooks& books = booksOf(int(state.range(0)));
    // The bounds are read from the cards once, outside the timing.
    const vx::DebtCardRanges ranges = vx::debtCardRanges(*books.files().Cards);
    vx::DebtAgingRequest r;
    r.FrCode = ranges.FrCode;
    r.ToCode = ranges.ToCode;
    r.FrAcct = ranges.FrAcct;
    r.ToAcct = ranges.ToAcct;
    r.ToDate = 20241231;
    r.Days = {30, 30, 30, 30};
    r.Term = state.range(1) != 0;
    for (auto _ : state) {
        TReportGrids grids;
        vx::ReadSnapshot snapshot;
        if (vx::buildDebtAging(books.files(), r, grids, {}) == 0)
            state.SkipWithError("nothing listed");
        benchmark::DoNotOptimize(grids.sgReportLines.RowCount());
    }
    perCustomer(state, books, r.Term ? "senumas, terminai" : "senumas");
}

void BM_DebtActivity(benchmark::State& state)
{
    DebtBooks& books = booksOf(int(state.range(0)));
    const vx::DebtCardRanges ranges = vx::debtCardRanges(*books.files().Cards);
    vx::DebtActivityRequest r;
    r.FrCode = ranges.FrCode;
    r.ToCode = ranges.ToCode;
    r.FrAcct = ranges.FrAcct;
    r.ToAcct = ranges.ToAcct;
    r.FrDate = 20240701;
    r.ToDate = 20241231;
    for (auto _ : state) {
        // An earlier run leaves data in the processor's caches; they are overwritten with the
        // clock stopped, so that the work itself is not counted.
        state.PauseTiming();
        vxbench::evictProcessorCaches();
        state.ResumeTiming();
        TReportGrids grids;
        vx::ReadSnapshot snapshot;
        if (vx::buildDebtActivity(books.files(), r, grids, {}) == 0)
            state.SkipWithError("nothing listed");
        benchmark::DoNotOptimize(grids.sgReportLines.RowCount());
    }
    perCustomer(state, books, "aktyvumas");
}

// Every size is crossed with every order, 15 runs of a single pass each.
BENCHMARK(BM_DebtsReport)
    ->ArgsProduct({{500, 2000, 8000}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_DebtAging)->ArgsProduct({{500, 2000, 8000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);
// The constant exists only for its initialiser, which registers the benchmark before main runs.
// The first number of each pair is the customer count, and the second falls as the books grow.
[[maybe_unused]] const bool kActivityRegistered = vxbench::registerMedianRuns(
    "BM_DebtActivity", BM_DebtActivity, {{500, 7}, {2000, 5}, {8000, 3}},
    [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(1); });

}  // namespace

}  // namespace debt_reports_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
