#pragma once
// Benchmark programs that measure each run in a process of its own, so that its peak memory
// (ru_maxrss) is the run's alone: the program runs itself again with other arguments.
#include "BenchMain.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace vxbench {

// Runs this program with aArgs and returns what it printed.
inline std::string runChild(const std::vector<std::string>& aArgs)
{
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char*> argv{const_cast<char*>(self.c_str())};
    for (const std::string& a : gSelfArguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& a : aArgs)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        throw std::runtime_error("spawn");
    }
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("a benchmark run failed: " + aArgs.front());
    return text;
}

// The main of a program whose runs are its children: "build FOLDER SIZE" and "run FOLDER" are
// the children's, anything else the sizes of the table (aDefaults when none). A failure is
// printed and answers 1.
template <class Build, class Run, class Table>
int childRunMain(int argc, char** argv, const std::vector<int>& aDefaults, Build aBuild, Run aRun, Table aTable)
{
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (!args.empty() && args[0] == "build" && args.size() == 3)
            return aBuild(args[1], std::stoi(args[2]));
        if (!args.empty() && args[0] == "run" && args.size() == 2)
            return aRun(args[1]);
        std::vector<int> sizes;
        for (const std::string& a : args)
            sizes.push_back(std::stoi(a));
        if (sizes.empty())
            sizes = aDefaults;
        return aTable(sizes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

}  // namespace vxbench
