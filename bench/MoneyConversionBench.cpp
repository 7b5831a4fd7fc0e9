// The money conversion's passes over 10 000, 50 000 and 100 000 records: the journal lines
// (read and written back each, to the cent), and the debt lines on cards of ten lines each
// (every card's lines read on their key, written back, a rounding line where one is due, then
// the clean-up pass over all of them). Each run is inside a transaction that is aborted, so the
// next size starts from its own books.
#include "BenchMain.h"
#include "CompanyGenerator.h"

#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "maintenance/FileDenm.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace money_conversion_bench {

namespace {

constexpr double kEuroFactor = 1.0 / 3.4528;

class Books {
public:
    Books() { vxbench::openInstallation(dir_.path()); }

    void journalLines(int aCount)
    {
        TVexaBtrieve& gltd = files_(dbGLTD);
        gltd.BeginTransaction();
        for (int i = 0; i < aCount; ++i) {
            trans_detail_record_type d{};
            d.HeaderNo = 1 + i / 4;
            d.Account.setRaw(i % 2 ? "2410" : "5000");
            d.Status = 'N';
            (i % 2 ? d.Bal.Debit : d.Bal.Credit) = std::int64_t(1 + i % 9973) * 100;
            vxbench::detail::insert(gltd, &d);
        }
        gltd.EndTransaction();
    }
    void debtLines(int aCount)
    {
        TVexaBtrieve& cards = files_(dbDCHD);
        TVexaBtrieve& lines = files_(dbDCLN);
        cards.BeginTransaction();
        for (int c = 0; c < aCount / 10; ++c) {
            drcr_header_record_type h{};
            h._Type = 'D';
            h.CtrlAcct.setRaw("2410");
            h.Code.setRaw(QByteArray("K") + QByteArray::number(c));
            vxbench::detail::insert(cards, &h);
            for (std::uint16_t n = 1; n <= 10; ++n) {
                drcr_line_record_type l{};
                l._Type = 'D';
                l.CtrlAcct = h.CtrlAcct;
                l.Code = h.Code;
                l.LineNo = n;
                l.Date = 20240101 + n;
                l.DB = std::int64_t(1 + (c * 10 + n) % 997) * 1000;
                vxbench::detail::insert(lines, &l);
            }
        }
        cards.EndTransaction();
    }
    vx::MoneyConversion run()
    {
        vx::MoneyConversion r;
        r.Factor = kEuroFactor;
        r.Euro = true;
        r.Target = QStringLiteral("EUR");
        r.Source = QStringLiteral("LTL");
        r.File = [this](db_type d) -> TVexaBtrieve& { return files_(d); };
        return r;
    }
    TVexaBtrieve& file(db_type aDb) { return files_(aDb); }

private:
    QTemporaryDir dir_;
    vxbench::Files files_;
};

void BM_JournalLines(benchmark::State& state)
{
    const int count = int(state.range(0));
    Books books;
    books.journalLines(count);
    for (auto _ : state) {
        vx::MoneyConversion r = books.run();
        books.file(dbGLTD).BeginTransaction();
        vx::convertJournalLines(r);
        books.file(dbGLTD).AbortTransaction();
    }
    state.counters["lines/s"] = benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_JournalLines)->ArgNames({"lines"})->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DebtCards(benchmark::State& state)
{
    const int count = int(state.range(0));
    Books books;
    books.debtLines(count);
    for (auto _ : state) {
        vx::MoneyConversion r = books.run();
        books.file(dbDCLN).BeginTransaction();
        vx::convertDebtCards(r);
        books.file(dbDCLN).AbortTransaction();
    }
    state.counters["lines/s"] = benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DebtCards)->ArgNames({"lines"})->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

}  // namespace money_conversion_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
