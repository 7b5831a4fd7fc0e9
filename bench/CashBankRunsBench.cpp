// The bank card's current balance over 1 000, 10 000 and 100 000 unposted lines of its
// control account (each of its own entry, one in ten cancelled), and the periodic copy of
// 100, 1 000 and 10 000 payment orders of a month (each run's transaction given back, so
// that every iteration copies the same orders).
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "cashbank/BankBalance.h"
#include "cashbank/PaymentOrderCopies.h"
#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/GL_Dat.h"
#include "data/MP_Dat.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace cash_bank_runs_bench {

namespace {

// A transaction of the run that is aborted however the run ends.
class GivenBack : public vx::RunTransaction {
public:
    explicit GivenBack(TBtrieve& aFile) : file_(aFile) { file_.BeginTransaction(); }
    ~GivenBack() override { file_.AbortTransaction(); }
    // Left empty so that a run reporting success still leaves its transaction open; the destructor
    // then takes back what was written.
    void Commit() override {}

private:
    TBtrieve& file_;
};

// Fills a temporary installation with one bank account, its unposted lines, one customer and its
// payment orders, and keeps the five files open for the measured calls. Either count may be zero,
// which leaves that part out.
class Books {
public:
    Books(int aLines, int aOrders)
    {
        vxbench::openInstallation(dir_.path());
        for (db_type db : {dbACCT, dbGLTH, dbGLTD, dbCUST, dbMPTH}) {
            files_[db] = std::make_unique<TVexaBtrieve>(db);
            files_[db]->Open();
        }
        // This stored balance is where BM_BankBalance starts its expected sum, so the two figures
        // must change together.
        account_record_type a{};
        a.Code.setRaw("2710");
        a.AccType = 'D';
        a.Group = 'T';
        a.CurrentBal = 1000000;
        vxbench::detail::insert(file(dbACCT), &a);
        file(dbGLTH).BeginTransaction();
        for (int i = 0; i < aLines; ++i) {
            gl_trans_header_record_type h{};
            h.Journal.setRaw("BENDR");
            h.TransDate = 20240601;
            h.Status = 'N';
            h.Mode = i % 10 == 0 ? 'P' : 'N';
            vxbench::detail::insert(file(dbGLTH), &h);
            trans_detail_record_type l{};
            // The header goes in without a number, so the line takes it from the file's record
            // buffer, which has to be read before the next header overwrites it.
            l.HeaderNo = static_cast<const gl_trans_header_record_type*>(file(dbGLTH).Data())->HeaderNo;
            l.Account.setRaw("2710");
            l.Status = 'N';
            l.Bal.Debit = 10000 + i;
            vxbench::detail::insert(file(dbGLTD), &l);
        }
        customer_record_type c{};
        // The orders name this customer by code, while the copy's spec carries the Proprty text.
        c.Code.setRaw("DARB");
        c.Proprty.setRaw("DU DARBUOT");
        vxbench::detail::insert(file(dbCUST), &c);
        for (int i = 0; i < aOrders; ++i) {
            mp_trans_header_record_type mp{};
            mp.OrderType = 'B';
            // Padding on the left to ten characters makes the codes sort as numbers: 9 comes
            // before 10.
            mp.Code.setRaw(QString::number(i + 1).rightJustified(10).toLatin1());
            // Days run from 1 to 28 and start over (i = 28 gives 20240501 again), so every order
            // falls within the spec's range.
            mp.Date = 20240501 + i % 28;
            mp.Payee.Code.setRaw("DARB");
            mp.Payer.Amount = 250000;
            vxbench::detail::insert(file(dbMPTH), &mp);
        }
        file(dbGLTH).EndTransaction();
    }
    // CompanyFolder is global and making other books moves it, so it is set again before these are
    // used.
    void enter() { CompanyFolder = dir_.path() + QStringLiteral("/FIRMA/"); }
    TVexaBtrieve& file(db_type db) { return *files_.at(db); }

private:
    // Declared before files_ and so destroyed after it: the files are let go before their folder
    // is removed.
    QTemporaryDir dir_;
    std::map<db_type, std::unique_ptr<TVexaBtrieve>> files_;
};

Books& booksOf(int aLines, int aOrders)
{
    Books& b = vxbench::keptBooks<Books>(aLines, aOrders);
    b.enter();
    return b;
}

void BM_BankBalance(benchmark::State& state)
{
    Books& b = booksOf(int(state.range(0)), 0);
    const int lines = int(state.range(0));
    // For 1000 lines: 1000000 + 10499500 for all lines - 1049500 for the cancelled hundred =
    // 10450000.
    int64_t expected = 1000000;
    for (int i = 0; i < lines; ++i)
        if (i % 10 != 0)
            expected += 10000 + i;
    for (auto _ : state) {
        const std::optional<int64_t> balance =
            vx::bankAccountBalance({b.file(dbACCT), b.file(dbGLTH), b.file(dbGLTD)}, QStringLiteral("2710"));
        // An empty result also differs from the expected number, so an account not found fails
        // here too.
        if (balance != expected)
            state.SkipWithError("another balance than the lines give");
    }
    state.SetLabel(std::to_string(lines) + " unposted lines");
}

void BM_PeriodicCopies(benchmark::State& state)
{
    const int orders = int(state.range(0));
    Books& b = booksOf(0, orders);
    vx::RunHooks hooks;
    hooks.beginTransaction = [](TBtrieve& f) { return std::make_unique<GivenBack>(f); };
    const vx::PaymentOrderCopySpec spec{QStringLiteral("DU DARBUOT"), 20240501, 20240531, 20240610};
    for (auto _ : state) {
        const vx::PaymentOrderCopyResult r = vx::copyPaymentOrders(b.file(dbMPTH), b.file(dbCUST), spec, hooks);
        if (r.Count != orders)
            state.SkipWithError("another count than the orders of the range");
    }
    state.SetLabel(std::to_string(orders) + " copies");
}

BENCHMARK(BM_BankBalance)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodicCopies)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace cash_bank_runs_bench

VXBENCH_MAIN(vxbench::offscreenLibraryMain)
