// Reading an i.SAF file of 1 000, 10 000 and 50 000 invoices (half issued, half received, two
// totals each, 500 partners in MasterFiles) into the imports' compact form. The file is made
// once per size in the shape the writer gives; the peak memory of the process is printed
// beside the time and the file's size (sizes run from the smallest).
#include "BenchMain.h"
#include "ISafBenchFile.h"

#include "taxreports/iSafFileRead.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <sys/resource.h>

namespace i_saf_file_read_bench {

namespace {

double isafReadPeakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void BM_iSafFileRead(benchmark::State& state)
{
    static QTemporaryDir dir;
    static std::map<int, QString> files;
    const int n = int(state.range(0));
    if (!files.count(n))
        files[n] = vxbench::isafBenchFile(dir, n);
    size_t read = 0;
    for (auto _ : state) {
        const iSafFileContent content = readISafFile(files[n], 1LL << 31);
        read = content.Sales.size() + content.Purchases.size();
        benchmark::DoNotOptimize(read);
    }
    if (read != size_t(n / 2 * 2))
        state.SkipWithError("invoices lost");
    state.counters["peak_MiB"] = isafReadPeakMiB();
    state.SetLabel(std::to_string(n) + " invoices, file " + std::to_string(QFile(files[n]).size() / 1024) + " KiB");
}

BENCHMARK(BM_iSafFileRead)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

}  // namespace i_saf_file_read_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
