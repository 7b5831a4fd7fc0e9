// The test build's one program of every benchmark: "vx_benchmarks NAME [ARGUMENTS]" runs the
// benchmark NAME as its own program would; with no name, it lists the names. The benchmark
// library's cases are one list here, so a benchmark built on it runs them all unless
// --benchmark_filter picks. "--expect N" fails unless N benchmarks are kept: a file whose main
// is not kept would be compiled but could never run.
#include "BenchMain.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const std::vector<vxbench::KeptMain>& mains = vxbench::keptMains();
    if (argc == 3 && std::strcmp(argv[1], "--expect") == 0) {
        if (mains.size() == size_t(std::stoul(argv[2])))
            return 0;
        std::fprintf(stderr, "%zu benchmarks kept, %s expected\n", mains.size(), argv[2]);
        return 1;
    }
    if (argc < 2) {
        for (const vxbench::KeptMain& m : mains)
            std::printf("%s\n", m.Name.c_str());
        return 0;
    }
    for (const vxbench::KeptMain& m : mains) {
        if (m.Name == argv[1]) {
            vxbench::gSelfArguments = {argv[1]};
            return m.Main(argc - 1, argv + 1);
        }
    }
    std::fprintf(stderr, "no benchmark %s\n", argv[1]);
    return 2;
}
