// The record manager's maintenance steps at three sizes of one file of the benchmark layout
// (BtrieveLayout.h), on a folder's store file and on a server folder (the tests' throw-away
// server): a snapshot of the whole store into a new store file, a copy of the file within its
// store, and the replacement of the whole store by a verified store file. Seconds by the clock,
// best of three.
//
//   bench_StoreMaintenanceBench [records ...]     (default: 10000 100000 1000000)
#include "BenchMain.h"
#include "BenchSizes.h"
#include "BtrieveFill.h"
#include "platform/btrieve/btrieve.h"
#include "support/PgServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace store_maintenance_bench {

namespace {

using Clock = std::chrono::steady_clock;


double best(const std::function<void()>& prepare, const std::function<void()>& step) {
    double s = 1e9;
    for (int run = 0; run < 3; ++run) {
        prepare();
        const auto a = Clock::now();
        step();
        s = std::min(s, std::chrono::duration<double>(Clock::now() - a).count());
    }
    return s;
}

void check(int st, const char* what, const char* message = "") {
    if (st) throw std::runtime_error(std::string(what) + " " + std::to_string(st) + " " + message);
}

}  // namespace

int benchMain(int argc, char** argv) {
    try {
        const std::vector<int> sizes = vxbench::benchSizes(argc, argv, {10000, 100000, 1000000});
        vxtest::PgServer& pg = vxtest::PgServer::instance();
        std::printf("%-8s %10s %12s %12s %12s\n", "store", "records", "snapshot s", "file copy s", "replace s");
        for (bool server : {false, true}) {
            for (int n : sizes) {
                const std::string company = vxbench::benchFolder("vxmaintbench");
                if (server) pg.makeServerFolder(company, pg.freshSchema());
                vxbench::fillBenchFile(company + "/vexaBENC.DB", n);
                char message[512];
                std::string snap;
                const double snapshot = best(
                    [&] {
                        if (!snap.empty()) std::filesystem::remove_all(snap);
                        snap = vxbench::benchFolder("vxmaintbench");
                    },
                    [&] {
                        check(vxbtrieve_copy_store(company.c_str(), snap.c_str(), nullptr, nullptr, message,
                                                   sizeof message),
                              "snapshot", message);
                    });
                const std::string from = company + "/vexaBENC.DB", to = company + "/vexaBENC.NEW";
                const double copy = best([] {}, [&] { check(vxbtrieve_file_copy(from.c_str(), to.c_str(), vxbench::benchClient()), "copy"); });
                const double replace = best([] {}, [&] {
                    check(vxbtrieve_replace_store(company.c_str(), snap.c_str(), message, sizeof message), "replace",
                          message);
                });
                std::printf("%-8s %10d %12.3f %12.3f %12.3f\n", server ? "server" : "file", n, snapshot, copy, replace);
                std::fflush(stdout);
                std::filesystem::remove_all(snap);
                std::filesystem::remove_all(company);
            }
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_StoreMaintenanceBench: %s\n", e.what());
        return 1;
    }
}

}  // namespace store_maintenance_bench

VXBENCH_MAIN(store_maintenance_bench::benchMain)
