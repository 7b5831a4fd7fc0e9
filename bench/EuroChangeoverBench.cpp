// The whole euro changeover of a company (every pass in one transaction, the capture of the
// balances, the rebalancing of every unposted entry on the rounding account, the correction
// entries and the commit) over 10 000, 50 000 and 100 000 journal lines in entries of four
// lines on a chart of 210 accounts: half of the entries unposted up to the cut-off, a quarter
// after it, a quarter posted. Each size has books of its own.
#include "BenchMain.h"
#include "CompanyGenerator.h"

#include "data/Acct_Dat.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "maintenance/DenmRun.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace euro_changeover_bench {

namespace {

constexpr double kChangeoverFactor = 1.0 / 3.4528;
constexpr int kChangeoverAccounts = 210;

QByteArray changeoverAccount(int i) { return "A" + QByteArray::number(i); }

void changeoverBooks(vxbench::Files& aFiles, int aLines)
{
    static const char groups[] = {'T', 'l', 'N', 'P', 'd', 'b', 'K'};
    TVexaBtrieve& acct = aFiles(dbACCT);
    acct.BeginTransaction();
    vxbench::detail::insertAccount(acct, "3410", 'N');
    for (int i = 0; i < kChangeoverAccounts; ++i) {
        account_record_type a = vxbench::detail::detailAccount(changeoverAccount(i), groups[i % 7]);
        a.BegBal = std::int64_t(1 + i * 37 % 9973) * 100;
        for (int p = 0; p < 11; ++p)
            a.PeriodAmounts[p] = std::int64_t(5 + (i + p) % 17) * 100;
        vxbench::detail::insert(acct, &a);
    }
    TVexaBtrieve& headers = aFiles(dbGLTH);
    TVexaBtrieve& lines = aFiles(dbGLTD);
    for (int e = 0; e < aLines / 4; ++e) {
        gl_trans_header_record_type h{};
        h.Journal.setRaw("BZ");
        h.TransNo = e + 1;
        h.TransDate = e % 4 == 1 ? 20150105 : 20141201 + e % 28;
        h.Status = e % 4 == 3 ? 'I' : 'N';
        h.Mode = 'N';
        vxbench::detail::insert(headers, &h);
        const std::int32_t headerNo = static_cast<gl_trans_header_record_type*>(headers.Data())->HeaderNo;
        // Amounts of a few cents, so that converted one by one they lose their balance.
        const std::int64_t a = std::int64_t(5 + e % 11) * 100, b = std::int64_t(7 + e % 13) * 100;
        const std::pair<std::int64_t, std::int64_t> amounts[] = {{a, 0}, {b, 0}, {0, a + b - 100}, {0, 100}};
        for (int n = 0; n < 4; ++n) {
            trans_detail_record_type l{};
            l.HeaderNo = headerNo;
            l.Account.setRaw(changeoverAccount((e * 4 + n * 53) % kChangeoverAccounts));
            l.Status = h.Status;
            l.Bal.Debit = amounts[n].first;
            l.Bal.Credit = amounts[n].second;
            vxbench::detail::insert(lines, &l);
        }
    }
    acct.EndTransaction();
}

void BM_EuroChangeover(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    vxbench::openInstallation(dir.path());
    LoadGnrlSettings();  // the run holds its transaction on the settings file
    PeriodDates.BegDate = 20140101;
    for (int m = 0; m < 12; ++m)
        PeriodDates.YearPeriods[0][m].EndDate = DMY2IntDate(uint16_t(DaysInMonthOf(m + 1, 2014)), uint16_t(m + 1), 2014);
    vxbench::Files files;
    changeoverBooks(files, count);
    vx::MoneyConversionOrder order;
    order.Factor = kChangeoverFactor;
    order.Euro = true;
    order.Target = QStringLiteral("EUR");
    order.Source = QStringLiteral("LTL");
    order.RoundingAccount = QStringLiteral("3410");
    for (auto _ : state)
        vx::runMoneyConversion(files(dbACCT), order, {});
    state.counters["lines/s"] = benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
    vx::freeSettingsFile();
}
BENCHMARK(BM_EuroChangeover)->ArgNames({"lines"})->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

}  // namespace euro_changeover_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
