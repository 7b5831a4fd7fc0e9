// The barcode terminal's files at 1 000, 10 000 and 100 000: the stock list written from that
// many cards (each with a barcode, every tenth with a comma in its name, every fifth without
// a sale price), and terminal data of as many lines over documents of 50 lines checked and
// read, and the documents of such a file made for the forms. The cards are made once per size;
// each run writes the list anew.
#include "BenchMain.h"
#include "CompanyGenerator.h"

#include "data/FixedPoint.h"
#include "data/Prod_Dat.h"
#include "maintenance/CipherLabDocuments.h"
#include "maintenance/CipherLabStockFile.h"
#include "maintenance/CipherLabTerminalFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace cipher_lab_bench {

namespace {

struct Cards {
    QTemporaryDir dir;
    vxbench::Files files;
};

Cards& cardsOf(int aCards)
{
    static std::map<int, std::unique_ptr<Cards>> made;
    std::unique_ptr<Cards>& c = made[aCards];
    if (c)
        return *c;
    c = std::make_unique<Cards>();
    vxbench::openInstallation(c->dir.path() + QStringLiteral("/C") + QString::number(aCards));
    TVexaBtrieve& cards = c->files(dbPDHD);
    cards.BeginTransaction();
    for (int i = 0; i < aCards; ++i) {
        product_header_record_type p{};
        p.CtrlAcct.setRaw(i % 2 ? "2010" : "2040");
        p.ProdCode.setRaw(QByteArray("P") + QByteArray::number(100000 + i));
        p.Store.setRaw(QByteArray("S") + QByteArray::number(i % 7));
        p.Name.setRaw(QByteArray("Preke ") + (i % 10 ? "" : "su, kableliu ") + QByteArray::number(i * 7919 % 100003));
        p.BarCode.setRaw(QByteArray::number(4770000000000LL + i));
        p.Assembly = 'N';
        p.pType = 'P';
        p.Decimal = uint8_t(i % 3);
        p.OnHandUnits = 125 + i % 1000;
        p.OnHand = 1000.0 + i;
        p.UnitSalePrice = i % 5 ? 250 : 0;
        vxbench::detail::insert(cards, &p);
    }
    cards.EndTransaction();
    return *c;
}

void BM_StockListWrite(benchmark::State& state)
{
    const int n = int(state.range(0));
    Cards& c = cardsOf(n);
    vx::CipherLabExportRequest r;
    r.ToCtrlAcct = r.ToProdCode = r.ToStore = r.ToName = QStringLiteral("ZZZZZZZZZZ");
    r.Path = c.dir.filePath(QStringLiteral("Likuciai.TXT"));
    vx::CipherLabExportCount count;
    for (auto _ : state)
        count = vx::writeCipherLabStockFile(c.files(dbPDHD), r, {});
    if (count.Written != n || QFile(r.Path).size() != qint64(n) * 78)
        state.SkipWithError("not every card was written");
    state.counters["cards/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StockListWrite)->ArgName("cards")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TerminalFileRead(benchmark::State& state)
{
    const int n = int(state.range(0));
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes += QByteArray(i / 50 % 2 ? "I" : "P") + QByteArray::number(i / 50) + " , " +
                 QByteArray::number(4770000000000LL + i) + " ," + QByteArray::number(i % 9 + 1) + ".5, EUR 2." +
                 QByteArray::number(i % 100) + "\r\n";
    vx::CipherTerminalData d;
    for (auto _ : state)
        d = vx::parseCipherTerminal(QStringLiteral("TERM1.DAT"), bytes);
    if (int(d.Rows.size()) != n || d.Purchases.size() + d.Invoices.size() != (n + 49) / 50)
        state.SkipWithError("the lines were not read as written");
    state.counters["lines/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TerminalFileRead)->ArgName("lines")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The documents of a terminal file made for the forms: as many lines as cards, in documents of 50
// lines, over the barcodes of one store's cards (a seventh of them) and as many unknown ones.
void BM_TerminalDocumentsMade(benchmark::State& state)
{
    struct NoRates : vx::RateRecords {
        bool findAtOrBefore(std::int32_t, currency_rates_record_type&) override { return false; }
        bool nextOlder(currency_rates_record_type&) override { return false; }
    } rates;
    const int n = int(state.range(0));
    Cards& c = cardsOf(n);
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes += QByteArray(i / 50 % 2 ? "I" : "P") + QByteArray::number(i / 50) + "," +
                 QByteArray::number(4770000000000LL + (i % 2 ? i / 2 * 7 : i)) + ",2,1.5\r\n";
    const vx::CipherTerminalData d = vx::parseCipherTerminal(QStringLiteral("TERM1.DAT"), bytes);
    std::vector<vx::CipherDocumentWanted> wanted;
    for (const QString& number : d.Purchases)
        wanted.push_back({true, number});
    for (const QString& number : d.Invoices)
        wanted.push_back({false, number});
    code_type store{};
    store.setRaw("S0");
    TCipherCollection index(n);
    (void)index.Fill(c.files(dbPDHD), store);
    std::vector<vx::CipherDocument> made;
    for (auto _ : state)
        made = vx::cipherDocuments(wanted, d.Rows, index, c.files(dbPDHD), store, 20240615, rates);
    std::size_t lines = 0;
    for (const vx::CipherDocument& m : made)
        lines += m.Lines.size();
    if (int(lines) != n)
        state.SkipWithError("not every line was made");
    state.counters["lines/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TerminalDocumentsMade)->ArgName("lines")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace cipher_lab_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
