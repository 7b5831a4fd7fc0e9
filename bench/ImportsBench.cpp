// The two outside-file imports of the maintenance tools: web-shop purchase files of 1 000, 10 000
// and 100 000 documents read and walked (each document an element of six attributes inside an
// order element with a note, so that the tree has three nodes a document), and delimited text
// files of 10 000, 100 000 and 1 000 000 invoice lines imported into a fresh company in one
// transaction (every tenth line with a quoted name holding a comma, every line numbered by the
// record manager).
#include "CompanyGenerator.h"

#include "data/Globals.h"
#include "maintenance/FileImpRun.h"
#include "maintenance/PrestaPurchasesFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QByteArray shopFile(int aDocuments)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PURCHASES xmlns=\"urn:shop\">\n";
    for (int i = 0; i < aDocuments; ++i)
        xml += "<ORDER><DOC DOCNR=\"WS" + QByteArray::number(100000 + i) + "\" DOCDATE=\"2024.06." +
               QByteArray::number(1 + i % 28) + "\" SUPPLIER=\"30011" + QByteArray::number(1000 + i % 5000) +
               "\" SUM=\"" + QByteArray::number(i % 997) + ",50\" VAT=\"2,10\" VATproc=\"21\"/><NOTE>p</NOTE></ORDER>\n";
    return xml + "</PURCHASES>\n";
}

void BM_ShopFileRead(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QByteArray xml = shopFile(n);
    vx::PrestaPurchases read;
    for (auto _ : state)
        read = vx::readPrestaPurchases(xml, QStringLiteral("PURCHASES1.XML"));
    if (int(read.Records.size()) != n + 1 || int(read.Nodes.size()) != 3 * n + 1)
        state.SkipWithError("the documents were not read as written");
    state.counters["MB"] = double(xml.size()) / 1e6;
    state.counters["docs/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShopFileRead)->ArgName("docs")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DelimitedLinesImport(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("eilutes.@@@"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no file");
            return;
        }
        QByteArray chunk;
        for (int i = 0; i < n; ++i) {
            chunk += "0,SF" + QByteArray::number(i / 20) + "," + QByteArray::number(i % 20 + 1) + ",2010,P" +
                     QByteArray::number(i % 5000) + ",S1," + (i % 10 ? QByteArray("Preke") : "@Preke, kita@") +
                     ",vnt.,0,5,0,0,0,0,3.5\r\n";
            if (chunk.size() > (1 << 20)) {
                f.write(chunk);
                chunk.clear();
            }
        }
        f.write(chunk);
    }
    int run = 0;
    vx::TextImportCount count;
    for (auto _ : state) {
        state.PauseTiming();
        vxbench::openInstallation(dir.filePath(QStringLiteral("R") + QString::number(run++)));
        state.ResumeTiming();
        count = vx::importTextFile({.Path = path, .Target = dbINLN, .Key = 1, .Quote = '@'}, {});
    }
    if (count.Inserted != n)
        state.SkipWithError("not every line was inserted");
    state.counters["lines/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DelimitedLinesImport)
    ->ArgName("lines")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
