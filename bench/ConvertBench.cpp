// The re-creation of the data files in the current format at three sizes of books (the
// generator's, CompanyGenerator.h: so many journal lines with their transactions over 500
// accounts), on a folder's store file and on a server folder (the same books copied into a fresh
// schema of the tests' throw-away server): the whole run of vx::ConvertDataFiles over the company
// and the shared folder, every table copied in one transaction. Seconds by the clock, the
// records copied, and the program's peak resident size.
//
//   bench_ConvertBench [lines ...]     (default: 3000 10000 30000, so that both stores end within a
//                                     minute)
#include "BenchMain.h"
#include "BenchSizes.h"
#include "CompanyGenerator.h"
#include "data/BtrFiles.h"
#include "maintenance/ConvertDataFile.h"
#include "support/PgServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace convert_bench {

namespace {

using Clock = std::chrono::steady_clock;

int64_t recordsOf(const QString& aFolder)
{
    int64_t n = 0;
    for (const vx::BtrFileInfo& f : vx::btrListFiles(aFolder, QStringLiteral("*.db")))
        n += f.name == QLatin1String("vexaprnt.db") ? 0 : f.records;
    return n;
}

double convert()
{
    const auto a = Clock::now();
    vx::ConvertDataFiles({.CompanyFolder = CompanyFolder, .GeneralFolder = GeneralFolder, .Hooks = {}});
    return std::chrono::duration<double>(Clock::now() - a).count();
}

long peakMB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

}  // namespace

int benchMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        const std::vector<int> sizes = vxbench::benchSizes(argc, argv, {3000, 10000, 30000});
        std::printf("%-8s %10s %10s %10s %8s\n", "store", "lines", "records", "seconds", "peak MB");
        for (int n : sizes) {
            QTemporaryDir dir;
            vxbench::BooksSize size;
            size.Lines = n;
            vxbench::openInstallation(dir.path());
            vxbench::generateBooks(size);
            vx::freeSettingsFile();
            // The same books on the server, copied before the folder's are re-created.
            const QString company = CompanyFolder;
            const QString server = dir.path() + QStringLiteral("/SERVER/");
            QDir().mkpath(server);
            const vxtest::PgServer& pg = vxtest::PgServer::instance();
            pg.makeServerFolder(server.toStdString(), pg.freshSchema());
            vx::btrSnapshot(company, server);
            const int64_t records = recordsOf(company) + recordsOf(GeneralFolder);
            LoadGnrlSettings();
            const double onFile = convert();
            std::printf("%-8s %10d %10lld %10.3f %8ld\n", "file", n, static_cast<long long>(records), onFile, peakMB());
            std::fflush(stdout);
            vx::freeSettingsFile();
            CompanyFolder = server;
            LoadGnrlSettings();
            const double onServer = convert();
            std::printf("%-8s %10d %10lld %10.3f %8ld\n", "server", n, static_cast<long long>(records), onServer,
                        peakMB());
            std::fflush(stdout);
            vx::freeSettingsFile();
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_ConvertBench: %s\n", e.what());
        return 1;
    }
}

}  // namespace convert_bench

VXBENCH_MAIN(convert_bench::benchMain)
