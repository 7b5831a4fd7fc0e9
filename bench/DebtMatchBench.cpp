// One customer's debt card of 1 000, 10 000 and 50 000 lines (the shared generator's
// invoices and payments at random dates of a year): the lines read on the card's key,
// the line list filled from them and matched. The generator's line numbers do not follow
// the dates, so that load puts every line at a random place of the sorted list; a card
// once saved holds its lines in list order, and that load only appends. Measured apart:
// the read, each load with its match, and the match alone. s_per_line stays flat where the
// time grows with the lines alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "data/Data_Utl.h"
#include "debts/DrCrLines.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <memory>
#include <vector>

namespace debt_match_bench {

namespace {

// The books of a card of aLines lines, made once per size and kept for the whole run.
class CardBooks {
public:
    explicit CardBooks(int aLines)
    {
        vxbench::openInstallation(dir_.path());
        const vxbench::BooksSize size{.Accounts = 50, .Lines = 0, .Customers = 1, .DebtLines = aLines};
        label_ = vxbench::describe(size);
        made_ = vxbench::generateBooks(size).DebtLines;
        lines_ = read();
    }

    // The lines as read once when the books were made.
    const std::vector<drcr_line_record_type>& lines() const { return lines_; }

    const std::string& label() const { return label_; }
    int made() const { return made_; }

    // The card's lines as its key gives them: customer, account, kind, line number, date.
    std::vector<drcr_line_record_type> read()
    {
        // Each size has an installation of its own; the files open in the current one.
        CompanyFolder = dir_.path() + QStringLiteral("/FIRMA/");
        GeneralFolder = dir_.path() + QStringLiteral("/GENERAL/");
        TVexaBtrieve f(dbDCLN);
        f.Open();
        std::vector<drcr_line_record_type> out;
        out.reserve(std::size_t(made_));
        f.SetKeyNumber(keys::DCLN::CodeCtrlAcctTypeLineNoDate);
        TKeyBuff key{};
        drcr_line_record_type probe{};
        probe.Code.setRaw("K1");
        Record2Key(dbDCLN, &probe, keys::DCLN::CodeCtrlAcctTypeLineNoDate, key);
        std::memcpy(f.Key(), key, sizeof key);
        for (bool ok = f.FindGreaterOrEqualRecord(); ok; ok = f.NextRecord()) {
            const auto& l = *static_cast<const drcr_line_record_type*>(f.Data());
            if (l.Code.raw() != "K1")
                break;
            out.push_back(l);
            out.back().tmpNo = int32_t(out.size() - 1);  // the load position, as the card numbers them
        }
        return out;
    }

private:
    QTemporaryDir dir_;
    std::string label_;
    int made_ = 0;
    std::vector<drcr_line_record_type> lines_;
};

CardBooks& booksOf(int aLines)
{
    return vxbench::keptBooks<CardBooks>(aLines);
}

// As the card fills its list from the lines read (tmpNo their load position).
std::unique_ptr<TDrCrLineCollection> loaded(const std::vector<drcr_line_record_type>& aLines)
{
    auto list = std::make_unique<TDrCrLineCollection>(1, false, 1);
    if (!list->InsertAllLines(aLines).empty())
        throw std::logic_error("two lines of one load position");
    return list;
}

// The lines in the order of the matched list, as the card saves them.
std::vector<drcr_line_record_type> savedOrder(const std::vector<drcr_line_record_type>& aLines)
{
    auto list = loaded(aLines);
    list->SetRange();
    std::vector<drcr_line_record_type> out;
    out.reserve(aLines.size());
    for (const drcr_line_class_type* item : *list)
        out.push_back(item->Line);
    return out;
}

void perLine(benchmark::State& state, const CardBooks& aBooks)
{
    state.SetLabel(aBooks.label());
    state.counters["s_per_line"] = benchmark::Counter(double(aBooks.made()), benchmark::Counter::kIsIterationInvariantRate
                                                                                 | benchmark::Counter::kInvert);
}

void BM_ReadCardLines(benchmark::State& state)
{
    CardBooks& books = booksOf(int(state.range(0)));
    for (auto _ : state) {
        const auto lines = books.read();
        if (int(lines.size()) != books.made())
            state.SkipWithError("the card's key gave another number of lines");
        benchmark::DoNotOptimize(lines.data());
    }
    perLine(state, books);
}

// The list filled from aLines and matched, once per iteration.
void loadAndMatch(benchmark::State& state, const CardBooks& aBooks, const std::vector<drcr_line_record_type>& aLines)
{
    for (auto _ : state) {
        auto list = loaded(aLines);
        list->SetRange();
        benchmark::DoNotOptimize(list->Count());
    }
    perLine(state, aBooks);
}

void BM_LoadAndMatchByLineNumber(benchmark::State& state)
{
    const CardBooks& books = booksOf(int(state.range(0)));
    loadAndMatch(state, books, books.lines());
}

void BM_LoadAndMatchSaved(benchmark::State& state)
{
    const CardBooks& books = booksOf(int(state.range(0)));
    loadAndMatch(state, books, savedOrder(books.lines()));
}

void BM_MatchOnly(benchmark::State& state)
{
    CardBooks& books = booksOf(int(state.range(0)));
    auto list = loaded(books.lines());
    for (auto _ : state) {
        list->SetRange();
        const auto paid = list->At(0)->Line.tmpPaid;
        benchmark::DoNotOptimize(paid);
    }
    perLine(state, books);
}

#define CARD_SIZES Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ReadCardLines)->CARD_SIZES;
BENCHMARK(BM_LoadAndMatchByLineNumber)->CARD_SIZES;
BENCHMARK(BM_LoadAndMatchSaved)->CARD_SIZES;
BENCHMARK(BM_MatchOnly)->CARD_SIZES;
#undef CARD_SIZES

}  // namespace

}  // namespace debt_match_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
