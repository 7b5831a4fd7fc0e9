// The company backup at three sizes of one file of the benchmark layout (BtrieveLayout.h), on a
// folder's store file and on a server folder (the tests' throw-away server): the whole run of
// vx::WriteBackup (the snapshot of the store, the shared files copied into it, the zip archive
// written, read back and named), with the archive's size and the snapshot's. Seconds by the clock,
// best of two. Then, at each size, the snapshot alone compressed at Deflate's levels 1, 3, 6 and 9:
// the archive's size against the user's wait, from which the backup's level is chosen.
//
//   bench_BackupBench [records ...]     (default: 1000 10000 30000)
#include "BenchMain.h"
#include "BenchCompany.h"
#include "BenchSizes.h"
#include "maintenance/BackupArchive.h"
#include "platform/btrieve/btrieve.h"
#include "platform/zip/ZipArchive.h"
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

namespace backup_bench {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int benchMain(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        const std::vector<int> sizes = vxbench::benchSizes(argc, argv, {1000, 10000, 30000});
        std::printf("%-8s %10s %10s %12s %12s\n", "store", "records", "backup s", "archive MB", "snapshot MB");
        for (bool server : {false, true}) {
            for (int n : sizes) {
                const vxbench::BenchCompany c = vxbench::makeBenchCompany("vxbackupbench", n, server);
                const std::string &root = c.root, &company = c.company, &general = c.general, &archives = c.archives;

                double seconds = 1e9;
                qint64 size = 0;
                for (int run = 0; run < 2; ++run) {
                    for (const QString& old : QDir(QString::fromStdString(archives)).entryList(QDir::Files))
                        QFile::remove(QString::fromStdString(archives) + u'/' + old);
                    vx::BackupRun r;
                    r.Archive = QString::fromStdString(archives + "/FIRMA.001");
                    r.CompanyFolder = QString::fromStdString(company + "/");
                    r.GeneralFolder = QString::fromStdString(general + "/");
                    const auto a = Clock::now();
                    vx::WriteBackup(r);
                    seconds = std::min(seconds, std::chrono::duration<double>(Clock::now() - a).count());
                    size = QFileInfo(r.Archive).size();
                }
                // The snapshot alone, for its size.
                const std::string snap = vxbench::benchFolder("vxbackupbench");
                char message[512];
                if (vxbtrieve_copy_store(company.c_str(), snap.c_str(), nullptr, nullptr, message, sizeof message))
                    throw std::runtime_error(message);
                const double snapshotMb = double(std::filesystem::file_size(snap + "/vexador.sqlite")) / 1e6;
                std::printf("%-8s %10d %10.3f %12.1f %12.1f\n", server ? "server" : "file", n, seconds,
                            double(size) / 1e6, snapshotMb);
                std::fflush(stdout);
                for (int level : {1, 3, 6, 9}) {
                    const QString zipped = QString::fromStdString(snap + "/level.zip");
                    double best = 1e9;
                    for (int run = 0; run < 2; ++run) {
                        vx::zip::ZipWriter w(zipped);
                        w.setLevel(level);
                        w.addFile(QStringLiteral("vexador.sqlite"), QString::fromStdString(snap + "/vexador.sqlite"));
                        const auto a = Clock::now();
                        w.close();
                        best = std::min(best, std::chrono::duration<double>(Clock::now() - a).count());
                    }
                    std::printf("         level %d: deflate %8.3f s, archive %8.2f MB\n", level, best,
                                double(QFileInfo(zipped).size()) / 1e6);
                    QFile::remove(zipped);
                }
                std::fflush(stdout);
                std::filesystem::remove_all(snap);
                std::filesystem::remove_all(root);
            }
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_BackupBench: %s\n", e.what());
        return 1;
    }
}

}  // namespace backup_bench

VXBENCH_MAIN(backup_bench::benchMain)
