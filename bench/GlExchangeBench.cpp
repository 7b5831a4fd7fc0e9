// The ledger exchange file over books of 2 to 6 lines an entry on 500 accounts (the shared
// generator): the export of 1 000, 3 000 and 10 000 entries, the whole year into a new
// file, and the import of 50, 150 and 500 rows through the journal-entry form's own
// checks and save. The entries are read once along the date key and each row is written
// as it is made; the import saves each row as one entry, so both should grow with the rows
// alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "data/Gnrl_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/DBF2TGL.h"
#include "ledger/TGL2DBF.h"

#include <QApplication>
#include <QFile>
#include <QWidget>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace gl_exchange_bench {

namespace {

void BM_GlExport(benchmark::State& state)
{
    const vxbench::BooksSize books{.Accounts = 500, .Transactions = int(state.range(0))};
    state.SetLabel(vxbench::describe(books));
    auto dir = std::make_unique<QTemporaryDir>();
    vxbench::openInstallation(dir->path());
    const vxbench::BooksMade made = vxbench::generateBooks(books);
    TVexaBtrieve acct(dbACCT), gljl(dbGLJL), glth(dbGLTH), gltd(dbGLTD);
    for (TVexaBtrieve* f : {&acct, &gljl, &glth, &gltd})
        f->Open();
    vx::GlExportRequest request;
    request.From = 20240101;
    request.To = 20241231;
    request.FrJournal = QStringLiteral("BZ");
    request.ToJournal = QStringLiteral("BZ");
    request.Path = dir->filePath(QString::fromLatin1(vx::kGlExchangeFileName));
    int rows = 0;
    for (auto _ : state) {
        rows = vx::exportGlTransactions({&acct, &gljl, &glth, &gltd}, request, 20250101).Rows;
        benchmark::DoNotOptimize(rows);
    }
    if (rows != made.Transactions)
        state.SkipWithError("the file holds another number of rows than entries were made");
    state.counters["entries"] = double(made.Transactions);
    state.counters["lines"] = double(made.Lines);
    state.counters["MB"] = double(QFileInfo(request.Path).size()) / 1e6;
}
BENCHMARK(BM_GlExport)->Arg(1000)->Arg(3000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The rows are the books' own entries exported; each run imports a fresh copy of the file.
// The generator repeats accounts inside an entry, which the journal-entry form refuses, so
// such rows are passed over with their error marked, as "Praleisti" does.
void BM_GlImport(benchmark::State& state)
{
    const vxbench::BooksSize books{.Accounts = 500, .Transactions = int(state.range(0))};
    state.SetLabel(vxbench::describe(books));
    auto dir = std::make_unique<QTemporaryDir>();
    vxbench::openInstallation(dir->path());
    vxbench::generateBooks(books);
    TVexaBtrieve acct(dbACCT), gljl(dbGLJL), glth(dbGLTH), gltd(dbGLTD);
    for (TVexaBtrieve* f : {&acct, &gljl, &glth, &gltd})
        f->Open();
    vx::GlExportRequest request;
    request.From = 20240101;
    request.To = 20241231;
    request.FrJournal = QStringLiteral("BZ");
    request.ToJournal = QStringLiteral("BZ");
    request.Path = dir->filePath(QStringLiteral("source.dbf"));
    vx::exportGlTransactions({&acct, &gljl, &glth, &gltd}, request, 20250101);
    const QString copy = dir->filePath(QString::fromLatin1(vx::kGlExchangeFileName));
    QWidget main;
    vx::GlImportLedger ledger;
    ledger.Save = [&main](const vx::GlProposal& p) { return vx::SaveProposal(&main, p); };
    vx::GlImportResult result;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        QFile::copy(request.Path, copy);
        state.ResumeTiming();
        result = vx::importGlExchangeFile(copy, vx::GlImportOnError::Skip, ledger);
    }
    if (result.Rows != books.Transactions || result.Registered == 0)
        state.SkipWithError("the import read another number of rows than the file holds, or registered none");
    state.counters["rows"] = double(result.Rows);
    state.counters["registered"] = double(result.Registered);
}
BENCHMARK(BM_GlImport)->Arg(50)->Arg(150)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace gl_exchange_bench

VXBENCH_MAIN(vxbench::offscreenLibraryMain)
