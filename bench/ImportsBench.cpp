// The two outside-file imports of the maintenance tools: web-shop purchase files of 1 000, 10 000
// and 100 000 documents read and walked (each document an element of six attributes inside an
// order element with a note, so that the tree has four nodes a document), and delimited text
// files of 1 000, 10 000 and 100 000 invoice lines imported into a fresh company in one
// transaction (every tenth line with a quoted name holding a comma, every line numbered by the
// record manager), and the same lines only read and laid onto the lines' field description; and
// web-shop files of 10 000, 100 000 and 1 000 000 attributes, in elements as wide as the reader
// takes or in one element refused as too wide.
#include "BenchMain.h"
#include "CompanyGenerator.h"

#include "data/Globals.h"
#include "data/Vexa_Dsc.h"
#include "maintenance/FileImpRun.h"
#include "maintenance/ImportTextFile.h"
#include "maintenance/PrestaPurchasesFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace imports_bench {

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
    if (int(read.Records.size()) != n + 1 || int(read.Nodes.size()) != 4 * n + 1)
        state.SkipWithError("the documents were not read as written");
    state.counters["MB"] = double(xml.size()) / 1e6;
    state.counters["docs/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShopFileRead)->ArgName("docs")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Documents of aWidth attributes each (about 11 bytes an attribute), aAttributes in all, the
// first six of each its own.
QByteArray wideElements(int aAttributes, int aWidth)
{
    QByteArray xml = "<PURCHASES>\n";
    for (int done = 0; done < aAttributes; done += aWidth) {
        xml += "<DOC DOCNR=\"WS" + QByteArray::number(done) +
               "\" DOCDATE=\"2024.06.01\" SUPPLIER=\"300111\" SUM=\"1,50\" VAT=\"0,31\" VATproc=\"21\"";
        for (int i = 6; i < std::min(aWidth, aAttributes - done); ++i)
            xml += " a" + QByteArray::number(i) + "=\"v\"";
        xml += "/>\n";
    }
    return xml + "</PURCHASES>\n";
}

// Elements as wide as the reader takes them: the parser's check of a tag is quadratic in its
// attributes, so the bound keeps the whole read linear in the file.
void BM_ShopWideElementsRead(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QByteArray xml = wideElements(n, vx::kPrestaMaxAttributes);
    vx::PrestaPurchases read;
    for (auto _ : state)
        read = vx::readPrestaPurchases(xml, QStringLiteral("PURCHASES1.XML"));
    if (read.Records.size() != std::size_t((n + vx::kPrestaMaxAttributes - 1) / vx::kPrestaMaxAttributes))
        state.SkipWithError("the elements were not read as written");
    state.counters["MB"] = double(xml.size()) / 1e6;
    state.counters["attributes/s"] =
        benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShopWideElementsRead)
    ->ArgName("attributes")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// One element of every attribute, refused before the parser sees it.
void BM_ShopOverwideElementRefused(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QByteArray xml = wideElements(n, n);
    bool refused = true;
    for (auto _ : state) {
        try {
            vx::readPrestaPurchases(xml, QStringLiteral("PURCHASES1.XML"));
            refused = false;
        } catch (const vx::EPrestaFileError&) {
        }
    }
    if (!refused)
        state.SkipWithError("the element was read");
    state.counters["MB"] = double(xml.size()) / 1e6;
}
BENCHMARK(BM_ShopOverwideElementRefused)
    ->ArgName("attributes")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

QByteArray invoiceLines(int aLines)
{
    QByteArray text;
    for (int i = 0; i < aLines; ++i)
        text += "0,SF" + QByteArray::number(i / 20) + "," + QByteArray::number(i % 20 + 1) + ",2010,P" +
                QByteArray::number(i % 5000) + ",S1," + (i % 10 ? QByteArray("Preke") : "@Preke, kita@") +
                ",vnt.,0,5,0,0,0,0,3.5\r\n";
    return text;
}

void BM_DelimitedLinesRead(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QByteArray text = invoiceLines(n);
    QTemporaryDir dir;
    vxbench::openInstallation(dir.path());
    const std::unique_ptr<data_descr_type> descr = DataDescrOf(dbINLN);
    const vx::DelimitedFieldMap map(*descr, DbRecordLength[dbINLN], 1);
    QByteArray record(DbRecordLength[dbINLN], '\0');
    int records = 0;
    for (auto _ : state) {
        records = 0;
        vx::DelimitedTextParser parser('@', [&](const vx::DelimitedRecord& r) {
            map.fill(r, record.data());
            ++records;
        });
        parser.feed(text);
        parser.finish();
    }
    if (records != n)
        state.SkipWithError("not every line was read");
    state.counters["lines/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DelimitedLinesRead)->ArgName("lines")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DelimitedLinesImport(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("eilutes.@@@"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(invoiceLines(n)) < 0) {
            state.SkipWithError("no file");
            return;
        }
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
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace imports_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
