// A second program on the same store, for the tests of several processes: reads one
// command a line from standard input and answers the status on standard output.
//   open <path> | close | begin | end | abort | insert <code> <text> | get <code>
//   keyget <code> | keynext | update <text> | delete | quit
//   drop <path>: the file deleted (vxbtrieve_file_delete)
//   create <path> <create buffer in hex>
//   hammer <letter> <ms>: inserts for <ms> milliseconds, or with "told" until the next line
//     comes (which it takes); answers "<inserted> <busy> <other> <longest insert in ms>", then
//     the start and end of each insert that answered busy
//   replace <folder> <from>: the folder's whole store replaced by the store file of <from>
// Records: 32 bytes, code at byte 0 (8 bytes, unique key 0), text at byte 8.
#include "platform/btrieve/btrieve.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

uint8_t pb[128];
uint8_t client[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'P', 'R', 1, 0};
std::string current(32, '\0');

int16_t call(uint16_t op, void* data, uint32_t len, void* key, int8_t keyNum = 0) {
    return BTRCALLID(op, pb, data, &len, key, 255, keyNum, client);
}

std::string keyOf(const std::string& code) {
    std::string k(255, '\0');
    k.replace(0, std::min<size_t>(code.size(), 8), code.substr(0, 8));
    return k;
}

constexpr int16_t kAnswered = INT16_MIN;  // the command wrote its own answer

int16_t run(const std::string& line) {
    std::istringstream in(line);
    std::string cmd, a, b;
    in >> cmd >> a >> b;
    std::string key = keyOf(a);
    if (cmd == "open") {
        key = a;
        key.resize(255, '\0');
        char owner[1] = {0};
        return call(0, owner, 1, key.data(), -64);
    }
    if (cmd == "create") {
        key = a;
        key.resize(255, '\0');
        std::string spec;
        for (size_t i = 0; i + 1 < b.size(); i += 2) spec += char(std::stoi(b.substr(i, 2), nullptr, 16));
        return call(14, spec.data(), uint32_t(spec.size()), key.data());
    }
    if (cmd == "close") return call(1, nullptr, 0, key.data());
    if (cmd == "drop") return vxbtrieve_file_delete(a.c_str(), client);
    if (cmd == "begin") return call(19, nullptr, 0, key.data());
    if (cmd == "end") return call(20, nullptr, 0, key.data());
    if (cmd == "abort") return call(21, nullptr, 0, key.data());
    if (cmd == "insert") {
        std::string r(32, '\0');
        r.replace(0, std::min<size_t>(a.size(), 8), a.substr(0, 8));
        r.replace(8, std::min<size_t>(b.size(), 24), b.substr(0, 24));
        return call(2, r.data(), 32, key.data());
    }
    if (cmd == "get") return call(5, current.data(), 32, key.data());
    if (cmd == "keyget") {
        uint32_t scratch;
        return call(55, &scratch, 0, key.data());
    }
    if (cmd == "keynext") {
        uint32_t scratch;
        return call(56, &scratch, 0, key.data());
    }
    if (cmd == "update") {
        std::string r = current;
        r.replace(8, 24, std::string(24, '\0'));
        r.replace(8, std::min<size_t>(a.size(), 24), a.substr(0, 24));
        int16_t st = call(3, r.data(), 32, key.data());
        if (st == 0) current = r;
        return st;
    }
    if (cmd == "delete") return call(4, nullptr, 0, key.data());
    if (cmd == "replace") {
        char message[512];
        return vxbtrieve_replace_store(a.c_str(), b.c_str(), message, sizeof message);
    }
    if (cmd == "hammer") {
        // hammer <letter> <ms>|told: inserts records of its own codes for ms milliseconds, or
        // until a line is sent, one write transaction each; answers "<inserted> <busy> <other> <longest insert in ms>",
        // then "<start> <end>" of each insert answered busy. Each record holds its insert's
        // start at byte 8. Times in nanoseconds of the monotonic clock, which every process
        // of the machine shares.
        const bool told = b == "told";
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(told ? 0 : std::stoi(b));
        // The line that stops it is sent after this one was read: it waits in the pipe, not in
        // the input's buffer.
        const auto goOn = [told, until] {
            if (!told) return std::chrono::steady_clock::now() < until;
            pollfd input{STDIN_FILENO, POLLIN, 0};
            return ::poll(&input, 1, 0) == 0;
        };
        long inserted = 0, busy = 0, other = 0;
        std::chrono::steady_clock::duration longest{};
        std::string waits;
        const auto ns = [](std::chrono::steady_clock::time_point t) {
            return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
        };
        for (long n = 0; goOn(); ++n) {
            std::string r(32, '\0');
            const std::string code = a.substr(0, 1) + std::to_string(1000000 + n).substr(1);
            r.replace(0, code.size(), code);
            const auto from = std::chrono::steady_clock::now();
            const int64_t start = ns(from);
            for (int i = 0; i < 8; ++i) r[size_t(8 + i)] = char(uint64_t(start) >> (8 * i));
            const int16_t st = call(2, r.data(), 32, key.data());
            const auto to = std::chrono::steady_clock::now();
            longest = std::max(longest, to - from);
            (st == 0 ? inserted : st == 84 ? busy : other)++;
            if (st == 84) waits += ' ' + std::to_string(start) + ' ' + std::to_string(ns(to));
        }
        if (told) {
            std::string stop;
            std::getline(std::cin, stop);
        }
        std::cout << inserted << ' ' << busy << ' ' << other << ' '
                  << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count() << waits << std::endl;
        return kAnswered;
    }
    return 1;
}

}  // namespace

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "quit") break;
        if (const int16_t st = run(line); st != kAnswered) std::cout << st << std::endl;
    }
    return 0;
}
