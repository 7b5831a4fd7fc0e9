// The salvage of the invoice pair at three sizes: so many invoice lines, ten to an invoice, in
// a folder's store file; the whole salvage of vx::SalvageHeaderLineFiles (the check, both
// counts, the copy into the new tables and the swap). Seconds by the clock, the records
// written, and the program's peak resident size.
//
//   bench_SalvageBench [lines ...]     (default: 1000 3000 10000)
#include "BenchMain.h"
#include "BenchSizes.h"
#include "CompanyGenerator.h"
#include "data/Inv_Dat.h"
#include "data/Vexa_DB.h"
#include "maintenance/SalvageHeaderLine.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace salvage_bench {

namespace {

using Clock = std::chrono::steady_clock;

long peakMB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

void invoices(int aLines)
{
    TVexaBtrieve headers(dbINVC), lines(dbINLN);
    headers.Open();
    lines.Open();
    headers.BeginTransaction();
    for (int i = 0; i < aLines / 10; ++i) {
        const QByteArray code = "S" + QByteArray::number(i);
        invoice_header_record_type h{};
        h.InvCode.setRaw(code);
        h.TransNo = i;
        std::memcpy(headers.Data(), &h, sizeof h);
        headers.InsertRecord();
        for (uint16_t n = 1; n <= 10; ++n) {
            invoice_detail_record_type l{};
            l.InvCode.setRaw(code);
            l.LineNo = n;
            std::memcpy(lines.Data(), &l, sizeof l);
            lines.InsertRecord();
        }
    }
    headers.EndTransaction();
}

}  // namespace

int benchMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        const std::vector<int> sizes = vxbench::benchSizes(argc, argv, {1000, 3000, 10000});
        std::printf("%10s %10s %10s %10s %8s\n", "lines", "headers", "written", "seconds", "peak MB");
        for (int n : sizes) {
            QTemporaryDir dir;
            vxbench::openInstallation(dir.path());
            invoices(n);
            vx::SalvageCounts counts;
            const auto a = Clock::now();
            const vx::SalvageEnd end = vx::SalvageHeaderLineFiles(CompanyFolder, vx::SalvagePairs().front(), {}, counts);
            const double seconds = std::chrono::duration<double>(Clock::now() - a).count();
            if (end != vx::SalvageEnd::Swapped)
                throw std::runtime_error("not swapped");
            std::printf("%10d %10d %10d %10.3f %8ld\n", n, counts.HeadersWritten,
                        counts.HeadersWritten + counts.LinesWritten, seconds, peakMB());
            std::fflush(stdout);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_SalvageBench: %s\n", e.what());
        return 1;
    }
}

}  // namespace salvage_bench

VXBENCH_MAIN(salvage_bench::benchMain)
