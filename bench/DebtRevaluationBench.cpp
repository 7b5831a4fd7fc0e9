// The revaluation of foreign-currency debts over 1 000, 5 000 and 20 000 cards of 20 lines
// (the shared generator's customers and cards, their lines spread over USD, GBP and PLN at
// the rates of their booking), at a date with a rate for each: every card is read, matched,
// converted and gets its revaluation line and header, and the proposal is collected; each
// run's transaction is rolled back, so every iteration finds the same differences. Each timed
// run is one pass over files just opened, the processor's caches written over first, as a
// user's run after other work: passes repeated over open files would time the small books from
// the record manager's cache and the large ones, which outgrow it, from the file.
// s_per_card stays flat where the time grows with the cards alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"
#include "MedianRuns.h"

#include "data/Rate_Dat.h"
#include "debts/DebtRevaluation.h"
#include "debts/DrCrCard.h"
#include "debts/DrCrLines.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

namespace debt_revaluation_bench {

namespace {

constexpr int32_t kRevaluationDate = 20241231;
constexpr int kLinesPerCard = 20;

struct CurrencyOfLine {
    const char* Code;
    float Booked;  // units for one euro when the line was booked
    float Today;
};
constexpr CurrencyOfLine kCurrencies[] = {{"USD", 1.08f, 1.04f}, {"GBP", 0.86f, 0.83f}, {"PLN", 4.35f, 4.27f}};

class RevaluationBooks {
public:
    explicit RevaluationBooks(int aCards)
    {
        vxbench::openInstallation(dir_.path());
        const vxbench::BooksSize size{.Accounts = 50, .Lines = 0, .Customers = aCards, .DebtLines = kLinesPerCard};
        label_ = vxbench::describe(size);
        cards_ = aCards;
        vxbench::generateBooks(size);
        giveCurrencies();
    }
    void enter() const
    {
        CompanyFolder = dir_.path() + QStringLiteral("/FIRMA/");
        GeneralFolder = dir_.path() + QStringLiteral("/GENERAL/");
    }
    const std::string& label() const { return label_; }
    int cards() const { return cards_; }

private:
    // The lines take a currency each, the cards their stored balance, the rate file the day's rates.
    void giveCurrencies()
    {
        TVexaBtrieve dchd(dbDCHD), dcln(dbDCLN), rate(dbRATE);
        dchd.Open();
        dcln.Open();
        rate.Open();
        dcln.BeginTransaction();
        int i = 0;
        for (bool ok = dcln.StepFirstRecord(); ok; ok = dcln.StepNextRecord(), ++i) {
            auto& l = *static_cast<drcr_line_record_type*>(dcln.Data());
            const CurrencyOfLine& c = kCurrencies[i % 3];
            l.Cash.Currency.Curr.setRaw(c.Code);
            l.Cash.Currency.Rate2015 = c.Booked;
            dcln.UpdateRecord();
        }
        for (bool ok = dchd.StepFirstRecord(); ok; ok = dchd.StepNextRecord()) {
            auto& h = *static_cast<drcr_header_record_type*>(dchd.Data());
            TDrCrLineCollection lines(1, false, 1);
            vx::loadCardLines(dcln, vx::cardKeyOf(h), lines, dcln.RecordCount());
            h.Balance = vx::cardBalance(lines);
            dchd.UpdateRecord();
        }
        currency_rates_record_type r{};
        r.Date = kRevaluationDate;
        for (std::size_t k = 0; k < std::size(kCurrencies); ++k) {
            r.Origin[k].Picture.setRaw(kCurrencies[k].Code);
            r.Origin[k].Rate2015 = kCurrencies[k].Today;
        }
        std::memcpy(rate.Data(), &r, sizeof r);
        rate.InsertRecord();
        dcln.EndTransaction();
    }

    QTemporaryDir dir_;
    std::string label_;
    int cards_ = 0;
};

RevaluationBooks& booksOf(int aCards)
{
    RevaluationBooks& b = vxbench::keptBooks<RevaluationBooks>(aCards);
    b.enter();
    return b;
}

// A run whose transaction never commits: the books stay as generated.
class RolledBack : public vx::RunTransaction {
public:
    explicit RolledBack(TBtrieve& aFile) : scope_(aFile) {}
    void Commit() override {}

private:
    vx::TransactionScope scope_;
};

void BM_Revalue(benchmark::State& state)
{
    RevaluationBooks& books = booksOf(int(state.range(0)));
    TVexaBtrieve dchd(dbDCHD), dcln(dbDCLN), acct(dbACCT), rate(dbRATE);
    for (TVexaBtrieve* f : {&dchd, &dcln, &acct, &rate})
        f->Open();
    vx::RunHooks hooks;
    hooks.beginTransaction = [](TBtrieve& aFile) { return std::make_unique<RolledBack>(aFile); };
    for (auto _ : state) {
        state.PauseTiming();
        vxbench::evictProcessorCaches();
        state.ResumeTiming();
        const vx::RevaluationResult r =
            vx::revalueDebts(kRevaluationDate, true, true, {dchd, dcln, acct, rate}, hooks);
        if (r.Revalued == 0)
            state.SkipWithError("no card was revalued");
        benchmark::DoNotOptimize(r.Proposal.Lines.size());
    }
    state.SetLabel(books.label());
    state.counters["s_per_card"] = benchmark::Counter(double(books.cards()),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

[[maybe_unused]] const bool kRevalueRegistered =
    vxbench::registerMedianRuns("BM_Revalue", BM_Revalue, {{1000, 25}, {5000, 9}, {20000, 3}},
                                [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(1); });

}  // namespace

}  // namespace debt_revaluation_bench

VXBENCH_MAIN(vxbench::offscreenLibraryMain)
