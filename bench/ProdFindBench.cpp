// The recovery of missing product cards over companies of 10 000, 50 000 and 100 000 purchase
// and sales invoice lines (half each, five lines a document, one card for every twenty lines,
// one key in ten without its card), and the rebuild of one key without a card that 500
// purchase lines and 500 sales invoice lines use (documents of their own, the same in every
// size). The rebuild recomputes the layers after each sales line: its time grows with the
// square of its sales lines, not with the company. Made once per size, through the record
// manager.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/ReadSnapshot.h"
#include "data/Vexa_DB.h"
#include "maintenance/ProdFindRun.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>

namespace prod_find_bench {

namespace {

constexpr int kLinesPerCard = 20;
constexpr int kLinesPerDocument = 5;
constexpr int kRebuiltLines = 1000;

struct Books {
    QTemporaryDir dir;
    std::map<db_type, std::unique_ptr<TVexaBtrieve>> files;
    TVexaBtrieve& file(db_type aDb) { return *files.at(aDb); }
    prodfind::ProdFindFiles all()
    {
        return {&file(dbPDHD), &file(dbPDLN), &file(dbPCHD), &file(dbPCLN), &file(dbINVC), &file(dbINLN)};
    }
};

template <typename R>
void put(TVexaBtrieve& aFile, const R& aRecord)
{
    std::memcpy(aFile.Data(), &aRecord, sizeof aRecord);
    aFile.InsertRecord();
}

int32_t dateOf(int aIndex) { return 20240100 + (aIndex / 28 % 12) * 100 + aIndex % 28 + 1; }

QByteArray codeOf(int aKey) { return QByteArray("P") + QByteArray::number(100000 + aKey); }

// One purchase and one sales invoice of number d, their lines on the keys aKey(n).
template <typename Key>
void documents(Books& b, const QByteArray& aPrefix, int d, Key aKey)
{
    const int32_t date = dateOf(d);
    const QByteArray prch = "PVZ-" + aPrefix + QByteArray::number(d);
    const QByteArray inv = "SF-" + aPrefix + QByteArray::number(d);
    purchase_header_record_type ph{};
    ph.PrchCode.setRaw(prch);
    ph.Date = date;
    ph.Status = 'A';
    ph.Mode = 'G';
    ph.From.Code.setRaw("TIEK");
    put(b.file(dbPCHD), ph);
    invoice_header_record_type ih{};
    ih.InvCode.setRaw(inv);
    ih.Date = date;
    ih.Status = 'A';
    ih.Mode = 'I';
    ih.Customer.Code.setRaw("PIRK");
    put(b.file(dbINVC), ih);
    for (int n = 0; n < kLinesPerDocument; ++n) {
        purchase_detail_record_type pl{};
        pl.PrchCode.setRaw(prch);
        pl.LineNo = uint16_t(n + 1);
        pl.ItemCtrlAcct.setRaw("2010");
        pl.ItemProdCode.setRaw(aKey(n));
        pl.ItemStore.setRaw("S1");
        pl.Quantity = 5;
        pl.UnitCost = 100 + n;
        put(b.file(dbPCLN), pl);
        invoice_detail_record_type il{};
        il.InvCode.setRaw(inv);
        il.LineNo = uint16_t(n + 1);
        il.Item.CtrlAcct.setRaw("2010");
        il.Item.ProdCode.setRaw(aKey(n));
        il.Item.Store.setRaw("S1");
        il.Item.Units = 2;
        il.Prch.UnitCost = 100;
        put(b.file(dbINLN), il);
    }
}

Books& booksOf(int aLines)
{
    static std::map<int, std::unique_ptr<Books>> made;
    std::unique_ptr<Books>& b = made[aLines];
    if (b)
        return *b;
    b = std::make_unique<Books>();
    vxbench::openInstallation(b->dir.path() + QStringLiteral("/C") + QString::number(aLines));
    for (db_type db : {dbPDHD, dbPDLN, dbPCHD, dbPCLN, dbINVC, dbINLN}) {
        b->files[db] = std::make_unique<TVexaBtrieve>(db);
        b->files[db]->Open();
    }
    const int keys = aLines / kLinesPerCard;
    b->file(dbPDLN).BeginTransaction();
    for (int i = 0; i < keys; ++i) {
        if (i % 10 == 9)
            continue;
        product_header_record_type c{};
        c.CtrlAcct.setRaw("2010");
        c.ProdCode.setRaw(codeOf(i));
        c.Store.setRaw("S1");
        c.Assembly = 'N';
        put(b->file(dbPDHD), c);
    }
    const int docs = aLines / 2 / kLinesPerDocument;
    for (int d = 0; d < docs; ++d)
        documents(*b, "", d, [&](int n) { return codeOf((d * kLinesPerDocument + n) % keys); });
    for (int d = 0; d < kRebuiltLines / 2 / kLinesPerDocument; ++d)
        documents(*b, "R", d, [](int) { return QByteArray("R1"); });
    b->file(dbPDLN).EndTransaction();
    return *b;
}

void BM_ProdFindSearch(benchmark::State& state)
{
    const int lines = int(state.range(0));
    Books& b = booksOf(lines);
    int found = 0;
    for (auto _ : state) {
        TReportGrids g;
        prodfind::prodFindHeads(g);
        // Under one read snapshot, as the report dialog builds it.
        const vx::ReadSnapshot snapshot;
        QStringList keys;
        found = prodfind::searchMissingCards(b.all(), 0, g, {}, keys);
        benchmark::DoNotOptimize(g.sgReportLines.RowCount());
    }
    if (found != lines / kLinesPerCard / 10 + 1)
        state.SkipWithError("not the keys made without their cards");
    state.counters["lines"] = double(lines + kRebuiltLines);
    state.counters["missing"] = double(found);
}

void BM_ProdFindRebuild(benchmark::State& state)
{
    const int lines = int(state.range(0));
    Books& b = booksOf(lines);
    int rows = 0;
    for (auto _ : state) {
        TReportGrids g;
        prodfind::prodFindHeads(g);
        const vx::ReadSnapshot snapshot;
        QStringList memo;
        rows = prodfind::rebuildCard(b.all(), prodfind::parseProdKey(QStringLiteral("R1|S1|2010")), false, g, {},
                                     memo);
        benchmark::DoNotOptimize(memo.size());
    }
    if (rows < kRebuiltLines)
        state.SkipWithError("the key's lines not all rebuilt");
    state.counters["key_lines"] = double(kRebuiltLines);
    state.counters["rows"] = double(rows);
}

BENCHMARK(BM_ProdFindSearch)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ProdFindRebuild)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

}  // namespace prod_find_bench

VXBENCH_MAIN(vxbench::libraryMain)
