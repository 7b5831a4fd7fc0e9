#pragma once
// A benchmark's main. The benchmark build makes a program of each file; the test build compiles
// them all into one program (VXBENCH_ONE_PROGRAM), only so that none falls behind the code, and
// one program links once where eighty would link each. There each main is kept under its file's
// name, and the program runs the one named on its command line.
#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vxbench {

using BenchMain = int (*)(int, char**);

// The mains of the programs of the benchmark library's cases alone: without a Qt application,
// with one (core, or of windows on the screen or off it). An argument the library does not know
// is refused, so a mistyped filter does not run every case.
struct NoApplication {
    NoApplication(int&, char**) {}
};

// The repetitions of every case and size run in shuffled order unless the command line says
// otherwise: the machine's speed changes from one start of a run to the next, and runs of one
// size after another would read such a change as growth.
inline std::vector<char*> interleavedArguments(int argc, char** argv)
{
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    const bool given = std::any_of(args.begin(), args.end(), [](const char* a) {
        return std::string(a).rfind("--benchmark_enable_random_interleaving", 0) == 0;
    });
    if (!given && !args.empty())
        args.insert(args.begin() + 1, interleave);
    args.push_back(nullptr);
    return args;
}

template <class Application>
int libraryMainWith(int argc, char** argv)
{
    Application app(argc, argv);
    std::vector<char*> args = interleavedArguments(argc, argv);
    argc = int(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline int libraryMain(int argc, char** argv) { return libraryMainWith<NoApplication>(argc, argv); }
inline int coreLibraryMain(int argc, char** argv) { return libraryMainWith<QCoreApplication>(argc, argv); }
inline int windowLibraryMain(int argc, char** argv) { return libraryMainWith<QApplication>(argc, argv); }
inline int offscreenLibraryMain(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return windowLibraryMain(argc, argv);
}

// The arguments before a benchmark's own that run this program as that benchmark: none in a
// program of its own, its name in the one program.
inline std::vector<std::string> gSelfArguments;

struct KeptMain {
    std::string Name;
    BenchMain Main;
};

inline std::vector<KeptMain>& keptMains()
{
    static std::vector<KeptMain> mains;
    return mains;
}

inline bool keepMain(const char* aFile, BenchMain aMain)
{
    keptMains().push_back({std::filesystem::path(aFile).stem().string(), aMain});
    return true;
}

}  // namespace vxbench

#define VXBENCH_CONCAT_(a, b) a##b
#define VXBENCH_CONCAT(a, b) VXBENCH_CONCAT_(a, b)
#ifdef VXBENCH_ONE_PROGRAM
#define VXBENCH_MAIN(aMain) \
    [[maybe_unused]] static const bool VXBENCH_CONCAT(vxbenchKept, __COUNTER__) = ::vxbench::keepMain(__FILE__, aMain);
#else
#define VXBENCH_MAIN(aMain) \
    int main(int argc, char** argv) { return aMain(argc, argv); }
#endif
