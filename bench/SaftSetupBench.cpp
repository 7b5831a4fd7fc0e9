// The audit-file dialog's work that grows with the books, at 10 000, 100 000 and 400 000
// journal lines of a year (half on revenue accounts, a tenth of the entries on 31 December,
// one accountable-person card per 100 lines): the year-end revenue hint of the dialog's
// opening, and a run of the frame that writes the Header after its checks (the
// accountable-person cards, the chart's trade accounts) through the schema check, no section
// on. Peak memory of the process is reported beside each (sizes run from the smallest); the
// books are made once per size, in one transaction.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/GnrlLayout.h"
#include "data/KBL.h"
#include "data/OnAcc_Dat.h"
#include "data/SysUtils.h"
#include "ledger/SaftClassifier.h"
#include "shell/Run.h"
#include "taxreports/SaftFile.h"
#include "taxreports/SaftSetup.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <set>
#include <sys/resource.h>

namespace saft_setup_bench {

namespace {

using namespace vx::saft;

// The division turns the KiB that Linux reports into MiB. The mark covers the whole process, so a
// case also shows the peak of whatever ran before it, if that was higher.
double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The books of one size in a temporary folder, filled by the constructor and then handed to the
// benchmarks. They must outlive the runs made from them, as a run fetches its files through this
// object.
class YearBooks {
public:
    explicit YearBooks(int aLines) : lines_(aLines)
    {
        vxbench::openInstallation(dir_.path());
        // Three bytes replace three, so the record keeps its length. The code is that of the
        // customer card which write() adds for the company itself.
        vxbench::changeSettings("DEFAULT INVOICE", 28, [](QByteArray& r) { r.replace(18, 3, "MES"); });
        // The name is stored as a length byte followed by its text, so the size asked for is the
        // offset, the longest name and one byte more. The name must not be longer than
        // ManagerNameMax.
        vxbench::changeSettings("DEFAULT MANAGER", vx::gnrl::ChiefAccountantAt + vx::gnrl::ManagerNameMax + 1,
                                [](QByteArray& r) {
                                    const QByteArray name = String2Kbl(QStringLiteral("Jonas Jonaitis"));
                                    r[vx::gnrl::ChiefAccountantAt] = char(name.size());
                                    r.replace(vx::gnrl::ChiefAccountantAt + 1, name.size(), name);
                                });
        write();
    }

    std::unique_ptr<SaftRun> run()
    {
        auto r = std::make_unique<SaftRun>([this](db_type aDb) -> TVexaBtrieve& { return files_(aDb); },
                                           SaftChart::Saft, SaftPeriod{20240101, 20241231},
                                           SaftPeriod{20240101, 20241231});
        // With all types off, what is measured is the header and the checks around it, and no
        // section's own work.
        r->Types.fill(false);
        return r;
    }
    TVexaBtrieve& file(db_type aDb) { return files_(aDb); }
    QString path() const { return dir_.path() + QStringLiteral("/SAF-T_MES0001.xml"); }
    int lines() const { return lines_; }

private:
    // The order matters: the chart comes first, as the entries below take their accounts from the
    // same set of codes.
    void write()
    {
        TVexaBtrieve& accounts = files_(dbACCT);
        // The files are asked for before the transaction begins, so none of the inserts below is
        // the first to name its file.
        for (db_type db : {dbCUST, dbGLTH, dbGLTD, dbOAHD, dbWDED})
            files_(db);
        accounts.BeginTransaction();
        // The set drops codes that the list repeats, which would otherwise be inserted twice, and
        // its sorted order gives an entry the same accounts on each build.
        std::set<QString> codes;
        for (int n = 1; n <= SaftAccountCount; ++n)
            codes.insert(SaftAccountList(n).Code);
        codes.insert(QStringLiteral("2440"));  // the accountable persons' account
        for (const QString& code : codes) {
            account_record_type a{};
            a.Code = String2Code(code);
            a.Level = '1';
            a.AccType = 'D';
            a.Group = code.startsWith(u'5') ? 'P' : 'T';
            vxbench::detail::insert(accounts, &a);
        }
        // Both lists are divided by their size below, so neither may be empty: the list of
        // accounts has to hold at least one code beginning with 5.
        std::vector<QString> revenue, other;
        for (const QString& code : codes)
            (code.startsWith(u'5') ? revenue : other).push_back(code);

        customer_record_type own{};
        own.Code.setRaw("MES");
        own._Register.setRaw("123456789");
        own.Location.Address[0].setText(QStringLiteral("Gedimino pr. 1, LT-01103 Vilnius"));
        String2Data(QStringLiteral("852123456"), files_(dbCUST), 9, &own);
        vxbench::detail::insert(files_(dbCUST), &own);

        // One pass makes a header and two lines, so 10000 lines come from 5000 entries.
        for (int i = 0; i < lines_ / 2; ++i) {
            gl_trans_header_record_type h{};
            h.Journal.setRaw("BENDR");
            h.TransNo = i + 1;
            // Entry 20 falls on 31 December, while entry 13 gets 20240101 + 100 + 13, which is
            // 20240214.
            h.TransDate = i % 10 == 0 ? 20241231 : 20240101 + (i % 12) * 100 + i % 28;
            h.Status = 'N';
            h.Mode = 'N';
            vxbench::detail::insert(files_(dbGLTH), &h);
            // The number is read from the file's record straight after the insert, before another
            // header replaces it, and links both lines to their header.
            const int32_t headerNo = static_cast<const gl_trans_header_record_type*>(files_(dbGLTH).Data())->HeaderNo;
            // The product is worked out as int and reaches 19760000 at most, well within range
            // before it is widened.
            const int64_t amount = (1000 + i % 977) * 10000;
            // Side 0 credits a revenue account and side 1 debits another account with the same
            // amount, so each entry balances.
            for (int side = 0; side < 2; ++side) {
                trans_detail_record_type d{};
                d.HeaderNo = headerNo;
                d.Account = String2Code(side == 0 ? revenue[std::size_t(i) % revenue.size()]
                                                  : other[std::size_t(i) % other.size()]);
                d.Status = 'N';
                (side == 0 ? d.Bal.Credit : d.Bal.Debit) = amount;
                vxbench::detail::insert(files_(dbGLTD), &d);
            }
        }
        // 10000 lines give 100 cards, A100000 to A100099, on the account added to the chart for
        // them.
        for (int p = 0; p < lines_ / 100; ++p) {
            on_account_header_record_type c{};
            c.ControlAcct = String2Code(QStringLiteral("2440"));
            c.PersonCode.setRaw("A" + QByteArray::number(100000 + p));
            vxbench::detail::insert(files_(dbOAHD), &c);
        }
        accounts.EndTransaction();
    }

    // The folder is declared before files_, so on destruction the files go first and the folder is
    // deleted after them.
    QTemporaryDir dir_;
    int lines_;
    vxbench::Files files_;
};

YearBooks& booksOf(int aLines)
{
    return vxbench::keptBooks<YearBooks>(aLines);
}

// Called after the timed loop, so the peak takes in the work just measured.
void label(benchmark::State& state, YearBooks& aBooks)
{
    state.counters["peak_MiB"] = peakMiB();
    state.SetLabel(std::to_string(aBooks.lines()) + " journal lines");
}

void BM_SaftRevenueHint(benchmark::State& state)
{
    // Fetched before the loop, which keeps the making of the books out of the time.
    YearBooks& books = booksOf(int(state.range(0)));
    for (auto _ : state) {
        const QString hint = SaftRevenueHint(books.file(dbGLTD), books.file(dbGLTH), {});
        // The books hold revenue on 31 December, so an empty hint means that the search failed and
        // its time says nothing.
        if (hint.isEmpty())
            state.SkipWithError("no revenue found");
        benchmark::DoNotOptimize(hint);
    }
    label(state, books);
}

void BM_SaftHeaderRun(benchmark::State& state)
{
    YearBooks& books = booksOf(int(state.range(0)));
    for (auto _ : state) {
        // A new run for each pass keeps what one has gathered from reaching the next; its making
        // is part of the measured time.
        auto run = books.run();
        WriteSaftFile(*run, {}, {}, books.path(), {}, {});
    }
    label(state, books);
}

// The fixed two iterations stop the library from choosing its own number, and the sizes rise
// because the peak never falls.
#define VX_SAFT_SIZES Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(2)
BENCHMARK(BM_SaftRevenueHint)->VX_SAFT_SIZES;
BENCHMARK(BM_SaftHeaderRun)->VX_SAFT_SIZES;

}  // namespace

}  // namespace saft_setup_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
