// The lines of a debt print-out for one customer whose card holds 1 000, 10 000 and 50 000
// lines (the shared generator's invoices and payments at random dates of a year): every
// card of the customer read on its key, the lines normalised and summed, plain and with
// "Tik neapmokėtus", whose pass sets each payment against the oldest lines and starts over
// after a payment that settles one exactly, and with "Terminas" (payments against the oldest
// line, then the lines not yet due left out). s_per_line stays flat where the time grows
// with the lines alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "debts/DebtPrintLines.h"
#include "debts/DrCrLines.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace debt_print_lines_bench {

namespace {

class CustomerBooks {
public:
    explicit CustomerBooks(int aLines)
    {
        vxbench::openInstallation(dir_.path());
        const vxbench::BooksSize size{.Accounts = 50, .Lines = 0, .Customers = 1, .DebtLines = aLines};
        label_ = vxbench::describe(size);
        made_ = vxbench::generateBooks(size).DebtLines;
        enter();
        for (db_type db : {dbDCHD, dbDCLN, dbACCT, dbINVC, dbPCHD}) {
            files_[db] = std::make_unique<TVexaBtrieve>(db);
            files_[db]->Open();
        }
    }
    void enter()
    {
        CompanyFolder = dir_.path() + QStringLiteral("/FIRMA/");
        GeneralFolder = dir_.path() + QStringLiteral("/GENERAL/");
    }
    vx::DebtPrintFiles files()
    {
        return {*files_[dbDCHD], *files_[dbDCLN], *files_[dbACCT], *files_[dbINVC], *files_[dbPCHD]};
    }
    const std::string& label() const { return label_; }
    int made() const { return made_; }

private:
    QTemporaryDir dir_;
    std::string label_;
    int made_ = 0;
    std::map<db_type, std::unique_ptr<TVexaBtrieve>> files_;
};

CustomerBooks& booksOf(int aLines)
{
    CustomerBooks& b = vxbench::keptBooks<CustomerBooks>(aLines);
    b.enter();
    return b;
}

void prepare(benchmark::State& state, bool aUnpaidOnly, bool aTerm = false)
{
    CustomerBooks& books = booksOf(int(state.range(0)));
    code_type code{};
    code.setRaw("K1");
    const vx::DebtPrintOptions options{0, 20991231, aTerm, aUnpaidOnly};
    int32_t kept = 0;
    for (auto _ : state) {
        TDrCrLineCollection list(1, false, 1);
        list.Duplicates = true;
        const vx::DebtPrintSums sums = vx::PreparePrintLines(books.files(), code, 'T', options, list);
        benchmark::DoNotOptimize(sums.Sume);
        kept = list.Count();
    }
    if (!aUnpaidOnly && !aTerm && kept != books.made())
        state.SkipWithError("the preparation gave another number of lines");
    state.SetLabel(books.label() + ", " + std::to_string(kept) + " lines kept");
    state.counters["s_per_line"] = benchmark::Counter(double(books.made()), benchmark::Counter::kIsIterationInvariantRate
                                                                                 | benchmark::Counter::kInvert);
}

void BM_PreparePrintLines(benchmark::State& state) { prepare(state, false); }
void BM_PreparePrintLinesUnpaidOnly(benchmark::State& state) { prepare(state, true); }
void BM_PreparePrintLinesTerm(benchmark::State& state) { prepare(state, false, true); }

#define CARD_SIZES Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_PreparePrintLines)->CARD_SIZES;
BENCHMARK(BM_PreparePrintLinesUnpaidOnly)->CARD_SIZES;
BENCHMARK(BM_PreparePrintLinesTerm)->CARD_SIZES;
#undef CARD_SIZES

}  // namespace

}  // namespace debt_print_lines_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
