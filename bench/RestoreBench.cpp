// The company restore at three sizes of one file of the benchmark layout (BtrieveLayout.h), on a
// folder's store file and on a server folder beside a shared folder of the same server (the
// tests' throw-away server): the whole run of vx::RestoreArchive over an archive of the backup
// (the archive examined, the store extracted and examined, prepared, the old one kept, the store
// replaced, the settings loaded again, the files moved, the rates replaced; on the server the
// books and the rates in one transaction). Seconds by the clock, best of two. The program's
// folders lie in the company's temporary root too: the books have no settings file, so the
// restore installs the program's template of it there.
//
//   bench_RestoreBench [records ...]     (default: 3000 10000 30000)
#include "BenchMain.h"
#include "BenchCompany.h"
#include "BenchSizes.h"
#include "data/Globals.h"
#include "maintenance/BackupArchive.h"
#include "maintenance/RestoreArchive.h"
#include "support/PgServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace restore_bench {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int benchMain(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        const std::vector<int> sizes = vxbench::benchSizes(argc, argv, {3000, 10000, 30000});
        std::printf("%-8s %10s %10s %12s\n", "store", "records", "restore s", "archive MB");
        for (bool server : {false, true}) {
            for (int n : sizes) {
                const vxbench::BenchCompany c = vxbench::makeBenchCompany("vxrestorebench", n, server);
                const std::string &root = c.root, &company = c.company, &general = c.general, &archives = c.archives;

                std::filesystem::create_directory(root + "/SYS");
                vx::setProgramRoot(QString::fromStdString(root));
                CompanyFolder = QString::fromStdString(company + "/");
                GeneralFolder = QString::fromStdString(general + "/");
                vx::BackupRun backup;
                backup.Archive = QString::fromStdString(archives + "/FIRMA.001");
                backup.CompanyFolder = CompanyFolder;
                backup.GeneralFolder = GeneralFolder;
                vx::WriteBackup(backup);
                double seconds = 1e9;
                for (int run = 0; run < 2; ++run) {
                    const auto a = Clock::now();
                    vx::RestoreArchive({.Archive = backup.Archive, .CompanyFolder = CompanyFolder,
                                        .GeneralFolder = GeneralFolder, .Rates = true});
                    seconds = std::min(seconds, std::chrono::duration<double>(Clock::now() - a).count());
                }
                std::printf("%-8s %10d %10.3f %12.1f\n", server ? "server" : "file", n, seconds,
                            double(QFileInfo(backup.Archive).size()) / 1e6);
                std::fflush(stdout);
                std::filesystem::remove_all(root);
            }
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_RestoreBench: %s\n", e.what());
        return 1;
    }
}

}  // namespace restore_bench

VXBENCH_MAIN(restore_bench::benchMain)
