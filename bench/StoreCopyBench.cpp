// Copying a company's store to a server folder and back (vxbtrieve_copy_store), at three
// sizes of one file of the record manager's benchmark layout (BtrieveLayout.h). The server
// is the tests' throw-away one. Each copy is timed by the clock, best of three into a fresh
// target; the figure is records per second.
//
//   bench_StoreCopyBench [records ...]     (default: 1000 10000 100000)
#include "BenchMain.h"
#include "BenchSizes.h"
#include "BtrieveFill.h"
#include "platform/btrieve/btrieve.h"
#include "support/PgServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace store_copy_bench {

namespace {

using Clock = std::chrono::steady_clock;


double copySeconds(const std::string& from, const std::string& to) {
    char message[512];
    const auto a = Clock::now();
    const int st = vxbtrieve_copy_store(from.c_str(), to.c_str(), nullptr, nullptr, message, sizeof message);
    const auto b = Clock::now();
    if (st) throw std::runtime_error(message);
    return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int benchMain(int argc, char** argv) {
    try {
        const std::vector<int> sizes = vxbench::benchSizes(argc, argv, {1000, 10000, 100000});
        vxtest::PgServer& pg = vxtest::PgServer::instance();
        std::printf("%10s %18s %18s\n", "records", "to server rec/s", "back rec/s");
        for (int n : sizes) {
            const std::string local = vxbench::benchFolder("vxcopybench");
            vxbench::fillBenchFile(local + "/vexaBENC.DB", n);
            double up = 1e9, down = 1e9;
            std::string server;
            for (int run = 0; run < 3; ++run) {
                if (!server.empty()) std::filesystem::remove_all(server);
                server = vxbench::benchFolder("vxcopybench");
                pg.makeServerFolder(server, pg.freshSchema());
                up = std::min(up, copySeconds(local, server));
                const std::string back = vxbench::benchFolder("vxcopybench");
                down = std::min(down, copySeconds(server, back));
                std::filesystem::remove_all(back);
            }
            std::printf("%10d %18.0f %18.0f\n", n, n / up, n / down);
            std::filesystem::remove_all(server);
            std::filesystem::remove_all(local);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_StoreCopyBench: %s\n", e.what());
        return 1;
    }
}

}  // namespace store_copy_bench

VXBENCH_MAIN(store_copy_bench::benchMain)
