#pragma once
// A second program on the same store for the tests of several processes: the peer
// (btrieve_peer, beside the test program) started with its standard input and output
// on pipes, one command a line, its answer a status (see peer/BtrievePeer.cpp).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace btrtest {

class Peer {
public:
    Peer() {
        const std::string exe =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "btrieve_peer").string();
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        in_ = fdopen(toChild[1], "w");
        out_ = fdopen(fromChild[0], "r");
    }
    ~Peer() {
        if (pid_ > 0) {
            fputs("quit\n", in_);
            fflush(in_);
            waitpid(pid_, nullptr, 0);
        }
        fclose(in_);
        fclose(out_);
    }
    int cmd(const std::string& line) {
        send(line);
        return atoi(answer().c_str());
    }
    void send(const std::string& line) {
        fprintf(in_, "%s\n", line.c_str());
        fflush(in_);
    }
    // One line, however long.
    std::string answer() {
        std::string line;
        char buf[256];
        while (fgets(buf, sizeof buf, out_)) {
            line += buf;
            if (line.back() == '\n') break;
        }
        return line;
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

}  // namespace btrtest
