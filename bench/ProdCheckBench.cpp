// The stock check against the documents over a year of 10 000, 50 000 and 100 000 stock lines:
// one card for every twenty lines, each card received ten times by purchases and issued ten
// times by sales invoices of five lines each, every document on the card under its number, so
// that the three checks read everything and find nothing. Made once per size, through the
// record manager. s_per_line stays flat when the time grows with the lines alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "data/Acct_Dat.h"
#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "maintenance/ProdChekRun.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace prod_check_bench {

namespace {

// Times one run of the stock check over generated books and fails the result if the check reports
// a difference. The benchmark asks for the books of its size before the timed loop. They are
// filled on first request and kept in a static map, and the check then reads through the same open
// files. Cards are written first, because the documents and stock lines copy their keys from them.
constexpr int kLinesPerCard = 20;
constexpr int kLinesPerDocument = 5;

// The directory is declared before the files, so on destruction the file objects go first and
// their folder is removed after them. file() throws std::out_of_range for a type that booksOf did
// not open.
struct Books {
    QTemporaryDir dir;
    std::map<db_type, std::unique_ptr<TVexaBtrieve>> files;
    TVexaBtrieve& file(db_type aDb) { return *files.at(aDb); }
};

// Copies the record's raw bytes into the file's own buffer and inserts from there. R must be
// plainly copyable and be the record type of that file, since nothing here checks the match.
template <typename R>
void put(TVexaBtrieve& aFile, const R& aRecord)
{
    std::memcpy(aFile.Data(), &aRecord, sizeof aRecord);
    aFile.InsertRecord();
}

// Gives a yyyymmdd number, moving on a month after 28 days so that the day exists in any month.
// Index 0 gives 20240101, 27 gives 20240128, 28 gives 20240201, 335 gives 20241228, and 336 starts
// the year again.
int32_t dateOf(int aIndex) { return 20240100 + (aIndex / 28 % 12) * 100 + aIndex % 28 + 1; }

// aLines should be a multiple of 20, and not zero, for the counts to come out even: 10000 gives
// 500 cards and 1000 documents of each kind, thus 5000 receipts and 5000 issues, ten of each per
// card.
Books& booksOf(int aLines)
{
    static std::map<int, std::unique_ptr<Books>> made;
    std::unique_ptr<Books>& b = made[aLines];
    if (b)
        return *b;
    b = std::make_unique<Books>();
    vxbench::openInstallation(b->dir.path() + QStringLiteral("/C") + QString::number(aLines));
    for (db_type db : {dbPDHD, dbPDLN, dbACCT, dbPCHD, dbPCLN, dbINVC, dbINLN}) {
        b->files[db] = std::make_unique<TVexaBtrieve>(db);
        b->files[db]->Open();
    }
    // The cards below carry this same code as their control account, so the account they name
    // exists.
    account_record_type a{};
    a.Code.setRaw("2010");
    a.AccType = 'D';
    a.Group = 'T';
    put(b->file(dbACCT), a);

    const int cards = aLines / kLinesPerCard;
    std::vector<product_header_record_type> cardOf(static_cast<std::size_t>(cards), product_header_record_type{});
    b->file(dbPDLN).BeginTransaction();
    for (int i = 0; i < cards; ++i) {
        product_header_record_type& c = cardOf[std::size_t(i)];
        c.CtrlAcct.setRaw("2010");
        // Counting from 100000 keeps the codes at one width, so they sort in the order of
        // creation.
        c.ProdCode.setRaw(QByteArray("P") + QByteArray::number(100000 + i));
        c.Store.setRaw("S1");
        c.Assembly = 'N';
        c.OnHandUnits = 10;
        put(b->file(dbPDHD), c);
    }
    // Document d of each kind takes the five cards from (d * 5) mod cards on.
    const int documents = aLines / 2 / kLinesPerDocument;
    for (int d = 0; d < documents; ++d) {
        const int32_t date = dateOf(d);
        for (bool purchase : {true, false}) {
            const QByteArray number = (purchase ? QByteArray("PVZ-") : QByteArray("SF-")) + QByteArray::number(d);
            if (purchase) {
                purchase_header_record_type h{};
                h.PrchCode.setRaw(number);
                h.Date = date;
                h.Status = 'A';
                h.Mode = 'G';
                h.From.Code.setRaw("TIEK");
                put(b->file(dbPCHD), h);
            } else {
                invoice_header_record_type h{};
                h.InvCode.setRaw(number);
                h.Date = date;
                h.Status = 'A';
                h.Mode = 'I';
                h.Payee.Code.setRaw("PIRK");
                put(b->file(dbINVC), h);
            }
            for (int n = 0; n < kLinesPerDocument; ++n) {
                // With 500 cards, document 99 takes cards 495 to 499 and document 100 starts again
                // at card 0.
                const product_header_record_type& c = cardOf[std::size_t((d * kLinesPerDocument + n) % cards)];
                if (purchase) {
                    purchase_detail_record_type l{};
                    l.PrchCode.setRaw(number);
                    l.LineNo = uint16_t(n + 1);
                    l.ItemCtrlAcct = c.CtrlAcct;
                    l.ItemProdCode = c.ProdCode;
                    l.ItemStore = c.Store;
                    l.Quantity = 5;
                    put(b->file(dbPCLN), l);
                } else {
                    invoice_detail_record_type l{};
                    l.InvCode.setRaw(number);
                    l.LineNo = uint16_t(n + 1);
                    l.Item.CtrlAcct = c.CtrlAcct;
                    l.Item.ProdCode = c.ProdCode;
                    l.Item.Store = c.Store;
                    l.Item.Units = 2;
                    put(b->file(dbINLN), l);
                }
                // The stock line repeats the card key, date, number and units of the document line
                // just written; the two must stay equal or the check would find differences.
                product_line_record_type m{};
                m.CtrlAcct = c.CtrlAcct;
                m.ProdCode = c.ProdCode;
                m.Store = c.Store;
                m.Date = date;
                // Units are positive for receipts and issues alike, so the direction is not in
                // their sign.
                m._type = purchase ? '+' : 'F';
                m.Doc.Db = purchase ? dbPCHD : dbINVC;
                m.Doc.Code.setRaw(number);
                m.Units = purchase ? 5 : 2;
                put(b->file(dbPDLN), m);
            }
        }
    }
    b->file(dbPDLN).EndTransaction();
    return *b;
}

void BM_ProdCheck(benchmark::State& state)
{
    const int lines = int(state.range(0));
    Books& b = booksOf(lines);
    const prodchek::ProdCheckFiles files{&b.file(dbPDHD), &b.file(dbPDLN), &b.file(dbACCT), &b.file(dbPCHD),
                                         &b.file(dbPCLN), &b.file(dbINVC), &b.file(dbINLN)};
    prodchek::ProdCheckRequest r;
    r.FrDate = 20240101;
    r.ToDate = 20241231;
    // The upper bounds sort after the codes made above, which begin with P, S or T, so no range
    // cuts books out.
    r.ToProduct = r.ToPurchase = r.ToVendor = r.ToInvoice = r.ToCustomer = QStringLiteral("ZZZZZZZZZZ");
    r.Purchases = r.Invoices = true;
    int found = 0;
    for (auto _ : state) {
        // The grid is made anew in each pass, so rows of an earlier pass cannot pile up; making it
        // counts in the time.
        TReportGrids g;
        prodchek::prodCheckHeads(g, r.FrDate, r.ToDate);
        found = prodchek::runProdCheck(files, r, g, {});
        benchmark::DoNotOptimize(g.sgReportLines.RowCount());
    }
    if (found != 0)
        state.SkipWithError("the books disagree with themselves");
    state.counters["lines"] = double(lines);
    // The inverted rate turns lines per second into seconds per line: 10000 lines in 2 s show as
    // 0.0002.
    state.counters["s_per_line"] =
        benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_ProdCheck)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

}  // namespace prod_check_bench

VXBENCH_MAIN(vxbench::libraryMain)
