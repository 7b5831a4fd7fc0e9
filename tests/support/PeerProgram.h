#pragma once
// A second program of a test on pipes: commands a line, its answers read a line at a time
// with a time-out, and every line it wrote kept, so that a test that kills it (SIGKILL)
// knows how far it got. The program is one beside the test program, or the test program
// itself run with other arguments and environment.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace vxtest {

class PeerProgram {
public:
    static constexpr auto kPatience = std::chrono::seconds(60);

    // aProgram: a program beside the test program's, run with aArgs; aEnv ("NAME=value")
    // is added to the environment the child inherits.
    explicit PeerProgram(const std::string& aProgram, const std::vector<std::string>& aArgs = {},
                         const std::vector<std::string>& aEnv = {})
    {
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
        const std::string exe = aProgram.empty() ? self.string() : (self.parent_path() / aProgram).string();
        std::vector<std::string> args{exe};
        args.insert(args.end(), aArgs.begin(), aArgs.end());
        int toChild[2], fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            // The test program run again runs the case it is given, whatever shard its parent is.
            unsetenv("GTEST_TOTAL_SHARDS");
            unsetenv("GTEST_SHARD_INDEX");
            unsetenv("GTEST_FILTER");
            for (const std::string& e : aEnv)
                putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        in_ = toChild[1];
        out_ = fromChild[0];
    }
    ~PeerProgram()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(in_);
        close(out_);
    }
    PeerProgram(const PeerProgram&) = delete;
    PeerProgram& operator=(const PeerProgram&) = delete;

    void send(const std::string& aLine)
    {
        const std::string text = aLine + "\n";
        if (write(in_, text.data(), text.size()) != ssize_t(text.size()))
            throw std::runtime_error("the peer does not read");
    }
    // The next line, without its end; "" at the end of the output.
    std::string line()
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos || (eof_ && !buffer_.empty())) {
                std::string l = buffer_.substr(0, end);
                buffer_.erase(0, end == std::string::npos ? end : end + 1);
                seen_.push_back(l);
                return l;
            }
            if (eof_)
                return {};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0)
                throw std::runtime_error("the peer did not answer in time");
            char chunk[512];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0)
                eof_ = true;
            else
                buffer_.append(chunk, size_t(n));
        }
    }
    // Reads up to and with the first line that starts with aPrefix, which it returns; fails
    // on an error or the end.
    std::string untilPrefix(const std::string& aPrefix)
    {
        for (std::string l = line();; l = line()) {
            if (l.rfind(aPrefix, 0) == 0)
                return l;
            if (l.empty() || l.rfind("error", 0) == 0)
                throw std::runtime_error("the peer answered \"" + l + "\" before \"" + aPrefix + "\"");
        }
    }
    // Reads up to and with aLine; fails on an error or the end.
    void until(const std::string& aLine)
    {
        for (std::string l = line(); l != aLine; l = line())
            if (l.empty() || l.rfind("error", 0) == 0)
                throw std::runtime_error("the peer answered \"" + l + "\" before \"" + aLine + "\"");
    }
    // Kills the peer outright and returns every line it had written.
    std::vector<std::string> kill()
    {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        while (!line().empty()) {
        }
        return seen_;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffer_;
    bool eof_ = false;
    std::vector<std::string> seen_;
};

}  // namespace vxtest
