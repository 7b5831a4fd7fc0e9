// The copy between companies at three sizes of the source's notes file (the benchmark layout,
// BtrieveLayout.h, as vexaMSG.DB), into a target on a folder's store file and into one on a server
// folder (the tests' throw-away server): "Viską" (snapshot, store replaced, the folder's files
// copied) and the one data set "Užrašus" (snapshot, the table replaced in one transaction of the
// target). Seconds by the clock, best of two.
//
//   bench_CompanyCopyBench [records ...]     (default: 10000 100000 1000000)
#include "BenchSizes.h"
#include "BtrieveFill.h"
#include "maintenance/CompanyCopy.h"
#include "support/PgServer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double bestOfTwo(const vx::CompanyCopyRun& aRun)
{
    double seconds = 1e9;
    for (int run = 0; run < 2; ++run) {
        const auto a = Clock::now();
        vx::CopyCompany(aRun);
        seconds = std::min(seconds, std::chrono::duration<double>(Clock::now() - a).count());
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        const std::vector<int> sizes = vxbench::benchSizes(argc, argv, {10000, 100000, 1000000});
        std::printf("%-8s %10s %12s %12s\n", "target", "records", "Viską s", "data set s");
        for (bool server : {false, true}) {
            for (int n : sizes) {
                const std::string root = vxbench::benchFolder("vxcopybench");
                const std::string source = root + "/KITA", target = root + "/FIRMA";
                std::filesystem::create_directory(source);
                std::filesystem::create_directory(target);
                if (server) {
                    vxtest::PgServer& pg = vxtest::PgServer::instance();
                    pg.makeServerFolder(target, pg.freshSchema());
                }
                vxbench::fillBenchFile(source + "/vexaMSG.DB", n);
                vxbench::fillBenchFile(source + "/vexaCUST.DB", 1000);
                vxbench::fillBenchFile(target + "/vexaMSG.DB", 1000);
                vxbench::fillBenchFile(target + "/vexaCUST.DB", 1000);
                QFile notes(QString::fromStdString(source + "/Pastabos.txt"));
                if (!notes.open(QIODevice::WriteOnly))
                    throw std::runtime_error("notes");
                notes.write(QByteArray(100000, 'x'));
                notes.close();

                vx::CompanyCopyRun run;
                run.From = QString::fromStdString(source + "/");
                run.To = QString::fromStdString(target + "/");
                run.All = true;
                const double whole = bestOfTwo(run);
                run.All = false;
                run.Files.include(dbMSG);
                const double set = bestOfTwo(run);
                std::printf("%-8s %10d %12.3f %12.3f\n", server ? "server" : "file", n, whole, set);
                std::fflush(stdout);
                std::filesystem::remove_all(root);
            }
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_CompanyCopyBench: %s\n", e.what());
        return 1;
    }
}
