// Posting a year of journal lines over 500 accounts: 10 000, 50 000 and 100 000 lines, two
// lines per transaction, spread over the twelve periods so that date order is far from the
// order the entries were stored in. Each run posts a fresh company built and removed outside
// the timing; s_per_line (CPU time per line) stays flat when the time grows with the lines alone.
#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/GL_Dat.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/Post.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kAccounts = 500;

void insert(TVexaBtrieve& f, const void* record)
{
    std::memcpy(f.Data(), record, f.RecSize());
    f.InsertRecord();
}

// A company in aDir: one open year of twelve months, 20 summary accounts over 480 detail
// accounts, one printed journal, and aLines unposted lines.
void buildCompany(const QTemporaryDir& aDir, int aLines)
{
    for (const char* folder : {"SYS", "GENERAL", "FIRMA"})
        QDir(aDir.path()).mkpath(QString::fromLatin1(folder));
    vx::setProgramRoot(aDir.path());
    CompanyFolder = aDir.path() + QStringLiteral("/FIRMA/");
    GeneralFolder = aDir.path() + QStringLiteral("/GENERAL/");
    vx::initGnrlDat();
    LoadGnrlSettings();
    vx::freeSettingsFile();
    period_dates_record_type& p = PeriodDates;
    p.BegDate = 20240101;
    p.NextYears = 0;
    p.NPeriods = 12;
    p.YearNPeriods[0] = 12;
    for (int m = 0; m < 12; ++m) {
        p.YearPeriods[0][m].EndDate = DMY2IntDate(uint16_t(DaysInMonthOf(m + 1, 2024)), uint16_t(m + 1), 2024);
        p.YearPeriods[0][m].Status = 'v';
    }

    TVexaBtrieve acct(dbACCT), gljl(dbGLJL), glth(dbGLTH), gltd(dbGLTD);
    for (TVexaBtrieve* f : {&acct, &gljl, &glth, &gltd})
        f->Open();
    acct.BeginTransaction();
    const char groups[] = {'T', 'N', 'P', 'd'};
    for (int i = 0; i < kAccounts; ++i) {
        account_record_type a{};
        const bool summary = i < 20;
        a.Code.setRaw(summary ? QByteArray::number(i + 1) : QByteArray::number(i % 20 + 1) + "-" + QByteArray::number(i));
        a.Level = summary ? '1' : '2';
        if (!summary)
            a.Parent.setRaw(QByteArray::number(i % 20 + 1));
        a.AccType = summary ? 'm' : 'D';
        a.Group = groups[i % 4];
        insert(acct, &a);
    }
    gl_journal_record_type j{};
    j.Code.setRaw("BZ");
    std::memset(j.Printed, 'T', sizeof j.Printed);
    insert(gljl, &j);
    for (int t = 0; t < aLines / 2; ++t) {
        gl_trans_header_record_type h{};
        h.Journal.setRaw("BZ");
        h.TransNo = t + 1;
        h.TransDate = DMY2IntDate(uint16_t(t % 28 + 1), uint16_t(t % 12 + 1), 2024);
        h.Status = 'N';
        h.Mode = 'N';
        insert(glth, &h);
        const int32_t headerNo = static_cast<gl_trans_header_record_type*>(glth.Data())->HeaderNo;
        for (int side = 0; side < 2; ++side) {
            trans_detail_record_type d{};
            d.HeaderNo = headerNo;
            const int i = 20 + (t * 7 + side * 13) % (kAccounts - 20);
            d.Account.setRaw(QByteArray::number(i % 20 + 1) + "-" + QByteArray::number(i));
            d.Status = 'N';
            (side == 0 ? d.Bal.Debit : d.Bal.Credit) = 1250000;
            insert(gltd, &d);
        }
    }
    acct.EndTransaction();
}

void BM_PostYear(benchmark::State& state)
{
    const int lines = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        buildCompany(*dir, lines);
        state.ResumeTiming();
        const vx::PostResult r = vx::PostTransactions({20241231, true});
        benchmark::DoNotOptimize(r.Headers);
        state.PauseTiming();
        if (r.Headers != lines / 2)
            state.SkipWithError("not every transaction was posted");
        dir.reset();  // removing the company is no part of the run
        state.ResumeTiming();
    }
    const double total = double(lines) * double(state.iterations());
    state.counters["lines_per_s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    state.counters["s_per_line"] = benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PostYear)->Arg(10000)->Arg(50000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
