// Posting 100, 300 and 1 000 classified buyer repayments of a bank statement through
// the journal-entry and debt-card forms, against 20 buyers' cards of 1 000 lines each: the
// open balance of each card at the entry date, the entry, the repayment line and the
// register of posted entries, all in one transaction. s_per_item stays flat where the time
// grows with the items alone; peak_MiB is the process's peak so far.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "PeakMemory.h"

#include "cashbank/BankImpItems.h"
#include "cashbank/BankImpPost.h"
#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "shell/Lookup.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace bank_post_bench {

namespace {

constexpr int kCards = 20;
constexpr int kCardLines = 1000;

// Writes a code into the ten-byte field at offset aAt of a raw record, leaving the bytes around it
// as they are.
void putCode(QByteArray& aRecord, int aAt, const char* aCode)
{
    // Grows a short record with zero bytes up to the field's end: offset 40 needs 50 bytes.
    if (aRecord.size() < aAt + 10)
        aRecord.resize(aAt + 10, '\0');
    // Padded or cut to exactly ten bytes, so the replacement is as long as what it replaces and
    // later fields don't move.
    QByteArray code(aCode);
    code.resize(10, '\0');
    aRecord.replace(aAt, 10, code);
}

// Cards 0 to 19 become PIRK100 to PIRK119. The constructor and items() both take the code and the
// register number from these two functions, so that an entry's payer matches a stored card.
QByteArray buyerCode(int i) { return "PIRK" + QByteArray::number(100 + i); }
QByteArray buyerRegister(int i) { return QByteArray::number(200000000 + i); }

// A fresh company per run: the postings of one run are not taken back.
class PostBooks {
public:
    // The four journals named in the defaults here are the same four inserted below; change them
    // together.
    PostBooks()
    {
        vxbench::openInstallation(dir_.path());
        putCode(DefaultCredit, 40, "BT");
        putCode(DefaultCredit, 60, "BP");
        putCode(DefaultMP, 28, "BMP");
        putCode(DefaultOnAcct, 18, "BA");
        TVexaBtrieve acct(dbACCT), gljl(dbGLJL), cust(dbCUST), dchd(dbDCHD), dcln(dbDCLN);
        for (TVexaBtrieve* f : {&acct, &gljl, &cust, &dchd, &dcln})
            f->Open();
        // One transaction, begun and ended through acct, spans the inserts into all five files.
        acct.BeginTransaction();
        // 2410 and 4490 are the control account and the account of the buyers' cards; 2710 and
        // 6800 are handed to the posting run by BM_PostStatement.
        for (const auto& [code, group] : {std::pair{"2410", 'T'}, std::pair{"4490", 'l'}, std::pair{"2710", 'T'},
                                          std::pair{"6800", 'd'}})
            vxbench::detail::insertAccount(acct, code, group);
        for (const char* j : {"BP", "BT", "BMP", "BA"}) {
            gl_journal_record_type r{};
            r.Code.setRaw(j);
            r._type = 'B';
            vxbench::detail::insert(gljl, &r);
        }
        // The company's own card, whose code IMONE the posting run is given.
        customer_record_type own{};
        own.Code.setRaw("IMONE");
        own._Register.setRaw("300000001");
        vxbench::detail::insert(cust, &own);
        for (int i = 0; i < kCards; ++i) {
            customer_record_type c{};
            c.Code.setRaw(buyerCode(i));
            c._Register.setRaw(buyerRegister(i));
            vxbench::detail::insert(cust, &c);
            drcr_header_record_type h{};
            h._Type = 'C';
            h.CtrlAcct.setRaw("2410");
            h.Code = c.Code;
            h.Account.setRaw("4490");
            vxbench::detail::insert(dchd, &h);
            // Lines alternate a debit of 500000 and a credit of 400000, so 1000 lines leave 500 x
            // 100000 = 50000000 open on each card, or 5000.00 at four decimals. All dates fall in
            // January 2024, before the March dates of the entries.
            for (int l = 0; l < kCardLines; ++l) {
                drcr_line_record_type line{};
                line._Type = 'C';
                line.CtrlAcct = h.CtrlAcct;
                line.Code = h.Code;
                line.LineNo = uint16_t(l + 1);
                line.Date = 20240101 + l % 28;
                line.DB = l % 2 ? 0 : 500000;
                line.CR = l % 2 ? 400000 : 0;
                vxbench::detail::insert(dcln, &line);
            }
        }
        acct.EndTransaction();
    }

    // n repayments of the buyers in turn, each with its own reference.
    static void items(int n, TBankImportCollection& aItems)
    {
        // Emptied first, so the collection holds exactly n items afterwards.
        aItems.FreeAll();
        for (int e = 0; e < n; ++e) {
            auto i = std::make_unique<bank_import_item_class_type>();
            const int who = e % kCards;
            i->_type = QStringLiteral("P");
            // Amt and Money state the same amount, as text and as a number with four decimals, and
            // must agree: e = 5 gives "15.25" and 152500.
            i->Amt = QStringLiteral("%1.25").arg(10 + e % 1000);
            i->Money = (10 + e % 1000) * 10000 + 2500;
            i->CdtDbtInd = QStringLiteral("CRDT");
            // Dt and Date are likewise one date in two forms: e = 5 gives 2024-03-15 and 20240315.
            // The day runs from 10 to 27, so it always has two digits.
            i->Dt = QStringLiteral("2024-03-%1").arg(10 + e % 18);
            i->Date = 20240310 + e % 18;
            i->AcctSvcrRef = QStringLiteral("REF-%1").arg(e);
            i->DbtrNm = QStringLiteral("Pirkėjas %1").arg(who);
            i->DbtrId = QString::fromLatin1(buyerRegister(who));
            i->DbtrCode = QString::fromLatin1(buyerCode(who));
            i->DbtrCtrlAcct = QStringLiteral("2410");
            i->StmtAcct = QStringLiteral("LT017300010000000001");
            i->Ustrd = QStringLiteral("Saskaita %1").arg(e);
            aItems.Insert(std::move(i));
        }
    }

private:
    QTemporaryDir dir_;
};

void BM_PostStatement(benchmark::State& state)
{
    const int n = int(state.range(0));
    TBankImportCollection items;
    PostBooks::items(n, items);
    QWidget main;
    for (auto _ : state) {
        state.PauseTiming();
        // The books come before the host form, because OpenBtrs opens files of the installation
        // they create. Neither step is timed.
        auto books = std::make_unique<PostBooks>();
        auto host = std::make_unique<TPookupForm>(&main, QStringLiteral("TBankPostBench"), sb_set_type{});
        host->OpenBtrs({dbCUST, dbACCT, dbOAHD, dbDCHD, dbDCLN, dbBKPS});
        state.ResumeTiming();
        vx::TBankStatementPosting posting(*host, &main);
        const vx::BankPostResult r =
            posting.run(items, {QStringLiteral("IMONE"), {QStringLiteral("2710"), QString(), QStringLiteral("6800")}});
        state.PauseTiming();
        // The form goes before the books, whose temporary folder is deleted with them.
        host.reset();
        books.reset();
        // The timer runs again before the iteration ends, since the library stops it itself when
        // the loop is over.
        state.ResumeTiming();
        // A run that posted fewer items would look faster than it is, so it is reported as an
        // error with the first refusal, if there is one.
        if (r.Counts.P != n) {
            const std::string why = r.Refused.isEmpty() ? std::string() : r.Refused.front().toStdString();
            state.SkipWithError(("not every repayment was posted: " + why).c_str());
            break;
        }
    }
    state.SetLabel(std::to_string(kCards) + " cards of " + std::to_string(kCardLines) + " lines");
    // Inverting the rate gives seconds per item: 300 items in 0.6 s show as 0.002.
    state.counters["s_per_item"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_MiB"] = vxbench::peakMiB();
}

// A single iteration, since each one first inserts 20 x 1000 card lines outside the timing; left
// to choose, the library could repeat that many times.
BENCHMARK(BM_PostStatement)->Arg(100)->Arg(300)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace bank_post_bench

VXBENCH_MAIN(vxbench::windowLibraryMain)
