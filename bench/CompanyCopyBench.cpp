// The copy between companies at three sizes of the source's notes file (the benchmark layout,
// BtrieveLayout.h, as vexaMSG.DB), into a target on a folder's store file and into one on a server
// folder (the tests' throw-away server): "Viską" (snapshot, store replaced, the folder's files
// copied) and the one data set "Užrašus" (snapshot, the table replaced in one transaction of the
// target). Seconds by the clock, best of two; each target and size runs in a process of its own,
// so that its peak memory is the run's alone.
//
//   bench_CompanyCopyBench [file|server] [records ...]     (default: both, 10000 100000 1000000)
#include "BenchMain.h"
#include "BtrieveFill.h"
#include "ChildRun.h"
#include "maintenance/CompanyCopy.h"
#include "support/PgServer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace company_copy_bench {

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

// One target and size: prints "Viską s, data set s, peak MB".
int copyOnce(bool aServer, int aRecords)
{
    const std::string root = vxbench::benchFolder("vxcopybench");
    const std::string source = root + "/KITA", target = root + "/FIRMA";
    std::filesystem::create_directory(source);
    std::filesystem::create_directory(target);
    if (aServer) {
        vxtest::PgServer& pg = vxtest::PgServer::instance();
        pg.makeServerFolder(target, pg.freshSchema());
    }
    vxbench::fillBenchFile(source + "/vexaMSG.DB", aRecords);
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
    std::filesystem::remove_all(root);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("%.3f %.3f %ld\n", whole, set, u.ru_maxrss / 1024);
    return 0;
}

}  // namespace

int benchMain(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 3 && args[0] == "one")
            return copyOnce(args[1] == "server", std::stoi(args[2]));
        std::vector<bool> targets{false, true};
        if (!args.empty() && (args[0] == "file" || args[0] == "server")) {
            targets = {args[0] == "server"};
            args.erase(args.begin());
        }
        std::vector<int> sizes;
        for (const std::string& a : args) sizes.push_back(std::stoi(a));
        if (sizes.empty()) sizes = {10000, 100000, 1000000};
        std::printf("%-8s %10s %12s %12s %8s\n", "target", "records", "Viską s", "data set s", "peak MB");
        for (bool server : targets) {
            for (int n : sizes) {
                double whole = 0, set = 0;
                long peak = 0;
                const std::string figures = vxbench::runChild({"one", server ? "server" : "file", std::to_string(n)});
                if (std::sscanf(figures.c_str(), "%lf %lf %ld", &whole, &set, &peak) != 3)
                    throw std::runtime_error("no figures of the run");
                std::printf("%-8s %10d %12.3f %12.3f %8ld\n", server ? "server" : "file", n, whole, set, peak);
                std::fflush(stdout);
            }
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_CompanyCopyBench: %s\n", e.what());
        return 1;
    }
}

}  // namespace company_copy_bench

VXBENCH_MAIN(company_copy_bench::benchMain)
