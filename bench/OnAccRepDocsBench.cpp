// The accountable persons report and the register of money documents on 1 000, 10 000 and
// 50 000 lines or documents, into grids without a viewer: the persons report by person and
// by control account with the lines (ten lines a person, five control accounts), and the
// register of payment orders (half of the documents; the rest of four other kinds) in date,
// number and customer order over 500 customers. s_per_item stays flat while the time grows
// with the data alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "data/Cust_Dat.h"
#include "data/MP_Dat.h"
#include "data/OnAcc_Dat.h"
#include "debts/OnAccRep.h"
#include "debts/Rep_Docs.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace on_acc_rep_docs_bench {

namespace {

// Times two money reports over generated books, both reading the same set for a given item count:
// that many person lines and that many money documents. The MoneyBooks constructor opens the four
// files first, then writes persons and documents inside one transaction scope and commits it. Each
// benchmark takes its limits from the stored data before the timed loop, fills new grids in every
// iteration and reports an error if nothing was listed. The second benchmark argument picks the
// report's order, and perItem adds the label and the time per item.
constexpr int kLinesPerPerson = 10, kCustomers = 500;

class MoneyBooks {
public:
    explicit MoneyBooks(int aItems) : items_(aItems)
    {
        vxbench::openInstallation(dir_.path());
        for (db_type db : {dbCUST, dbOAHD, dbOALN, dbMPTH}) {
            files_[db] = std::make_unique<TVexaBtrieve>(db);
            files_[db]->Open();
        }
        vx::TransactionScope written(*files_[dbOAHD]);
        makePersons();
        makeDocuments();
        written.Commit();
    }

    // Throws std::out_of_range for a file that the constructor's list lacks, so a report that
    // reads another file needs it added there.
    TVexaBtrieve& file(db_type aDb) const { return *files_.at(aDb); }
    int items() const { return items_; }

private:
    void makePersons()
    {
        for (int p = 0; p < items_ / kLinesPerPerson; ++p) {
            const QByteArray code = "P" + QByteArray::number(100000 + p);
            on_account_header_record_type card{};
            card.ControlAcct.setRaw("244" + QByteArray::number(p % 5));
            card.PersonCode.setRaw(code);
            card.Name.setText(QStringLiteral("Asmuo %1").arg(p));
            vxbench::detail::insert(file(dbOAHD), &card);
            for (int i = 0; i < kLinesPerPerson; ++i) {
                on_account_line_record_type l{};
                l.PersonCode.setRaw(code);
                l.LineNo = uint16_t(i);
                // The ten lines fall on the first of January to October, 20240101 to 20241001, all
                // within the report's ToDate.
                l.Date = 20240101 + (i % 12) * 100;
                l.Doc.Code.setRaw("KIO-" + QByteArray::number(p * kLinesPerPerson + i));
                l.Amount = (i % 3 == 2 ? -1 : 1) * int64_t(10000) * (10 + (p + i) % 90);
                vxbench::detail::insert(file(dbOALN), &l);
            }
        }
    }

    void makeDocuments()
    {
        for (int c = 0; c < kCustomers; ++c) {
            customer_record_type cust{};
            cust.Code.setRaw("C" + QByteArray::number(10000 + c));
            cust.Name.setText(QStringLiteral("Klientas %1").arg(c));
            vxbench::detail::insert(file(dbCUST), &cust);
        }
        // The even places hold 'B', so half of the documents are of that kind and each other kind
        // has an eighth. As kCustomers is even too, the 'B' documents name the even-numbered
        // customers: C10000, C10002 and on.
        static const char kinds[] = {'B', 'R', 'B', 'C', 'B', 'P', 'B', 'D'};
        for (int d = 0; d < items_; ++d) {
            mp_trans_header_record_type mp{};
            mp.OrderType = kinds[d % 8];
            // Padding on the left to ten places makes the text order the number order, so 9 sorts
            // before 10.
            mp.Code.setRaw(QByteArray::number(d).rightJustified(10, ' '));
            // The day stays within 1 to 28, which every month has: document 26 gets month 3 and
            // day 27, 20240327.
            mp.Date = 20240101 + (d % 12) * 100 + d % 28;
            mp.Payee.Code.setRaw("C" + QByteArray::number(10000 + d % kCustomers));
            mp.PersonName.setText(QStringLiteral("Kasininkas"));
            mp.Payer._Account.setRaw("LT" + QByteArray::number(d));
            mp.Payer.Amount = int64_t(10000) * (1 + d % 1000);
            vxbench::detail::insert(file(dbMPTH), &mp);
        }
    }

    // Declared before the files and so destroyed after them, since the files lie in this folder.
    QTemporaryDir dir_;
    int items_;
    std::map<db_type, std::unique_ptr<TVexaBtrieve>> files_;
};

// The item count alone is the key, so the fifteen cases registered below share three sets of
// books.
MoneyBooks& booksOf(int aItems)
{
    return vxbench::keptBooks<MoneyBooks>(aItems);
}

void perItem(benchmark::State& state, const MoneyBooks& aBooks, const std::string& aWhat)
{
    // The unit is chosen by the label's first letters: a label of the persons report has to begin
    // with ATS, or its lines would be called documents.
    state.SetLabel(aWhat + ", " + std::to_string(aBooks.items()) + (aWhat.starts_with("ATS") ? " lines" : " documents"));
    // The register is divided by all documents of the books, though it asks for the 'B' half: 50
    // 000 items mean 25 000 payment orders.
    state.counters["s_per_item"] = benchmark::Counter(
        double(aBooks.items()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OnAcctReport(benchmark::State& state)
{
    MoneyBooks& books = booksOf(int(state.range(0)));
    const vx::OnAcctRanges ranges = vx::onAcctRanges(books.file(dbOAHD));
    vx::OnAcctRepRequest r;
    r.FrAcct = ranges.FrAcct;
    r.ToAcct = ranges.ToAcct;
    r.FrCode = ranges.FrCode;
    r.ToCode = ranges.ToCode;
    r.FrName = ranges.FrName;
    r.ToName = ranges.ToName;
    r.ToDate = 20241231;
    r.ByAccount = state.range(1) != 0;
    r.Documents = true;
    for (auto _ : state) {
        TReportGrids grids;
        if (vx::buildOnAcctReport({&books.file(dbOAHD), &books.file(dbOALN)}, r, grids, {}) == 0)
            state.SkipWithError("nothing listed");
        benchmark::DoNotOptimize(grids.sgReportLines.RowCount());
    }
    perItem(state, books, r.ByAccount ? "ATSISKAITYMAI, Kontr.sąskaitą" : "ATSISKAITYMAI, Darbuotoją");
}

void BM_DocRegister(benchmark::State& state)
{
    MoneyBooks& books = booksOf(int(state.range(0)));
    // The optional is read below without a test, which needs at least one 'B' document; document 0
    // is one at every size.
    const std::optional<vx::DocRanges> ranges = vx::docKindRanges(books.file(dbMPTH), 'B');
    vx::DocRegisterRequest r;
    r.Kind = 'B';
    r.Order = vx::DocOrder(state.range(1));
    r.FrNo = ranges->FrNo;
    r.ToNo = ranges->ToNo;
    r.FrCustomer = ranges->FrCustomer;
    r.ToCustomer = ranges->ToCustomer;
    r.FrDate = ranges->FrDate;
    r.ToDate = ranges->ToDate;
    for (auto _ : state) {
        TReportGrids grids;
        if (vx::buildDocRegister({&books.file(dbCUST), &books.file(dbMPTH)}, r, grids, {}) == 0)
            state.SkipWithError("nothing listed");
        benchmark::DoNotOptimize(grids.sgReportLines.RowCount());
    }
    // The argument that was cast to DocOrder also indexes these labels, so they must stand in the
    // order of its values, and an argument above 2 would read past the array.
    static const char* const orders[] = {"registras, Nr.", "registras, Datą", "registras, Klientą"};
    perItem(state, books, orders[state.range(1)]);
}

BENCHMARK(BM_OnAcctReport)->ArgsProduct({{1000, 10000, 50000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocRegister)->ArgsProduct({{1000, 10000, 50000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace on_acc_rep_docs_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
