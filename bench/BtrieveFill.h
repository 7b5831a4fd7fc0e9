#pragma once
// The benchmark file (BtrieveLayout.h) made and filled through the record manager's entry with
// a client of the benchmark's own, in one transaction; and a temporary folder of a benchmark.
#include "BtrieveLayout.h"
#include "platform/btrieve/btrieve.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vxbench {

inline uint8_t* benchClient()
{
    static uint8_t client[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'B', 'M', 1, 0};
    return client;
}

inline int16_t btrCall(uint16_t op, uint8_t* pb, std::string& data, std::string& key, int8_t keyNum)
{
    uint32_t len = uint32_t(data.size());
    return BTRCALLID(op, pb, data.data(), &len, key.data(), 255, keyNum, benchClient());
}

// The file aPath (a name of its folder's store) made with aRecords records.
inline void fillBenchFile(const std::string& aPath, int aRecords)
{
    uint8_t pb[128] = {};
    std::string path = aPath;
    path.resize(255, '\0');
    std::string spec = btrCreateBuffer();
    if (btrCall(14, pb, spec, path, 0)) throw std::runtime_error("create");
    std::string owner(1, '\0');
    if (btrCall(0, pb, owner, path, 0)) throw std::runtime_error("open");
    std::string none, key(255, '\0');
    btrCall(19, pb, none, key, 0);
    for (int i = 1; i <= aRecords; ++i) {
        std::string r = btrRecord(i);
        if (btrCall(2, pb, r, key, 0)) throw std::runtime_error("insert");
    }
    if (btrCall(20, pb, none, key, 0)) throw std::runtime_error("commit");
    btrCall(1, pb, none, key, 0);
}

inline std::string benchFolder(const char* aPrefix)
{
    std::string t = (std::filesystem::temp_directory_path() / (std::string(aPrefix) + "XXXXXX")).string();
    if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
    return t;
}

// The files (a name and its records each) made in the store of aFolder. A server folder's are
// made in a store file and copied over whole: written one at a time, every record would cost
// the server a round trip, and the set-up would outlast what is measured.
inline void fillBenchFiles(const std::string& aFolder, const std::vector<std::pair<std::string, int>>& aFiles,
                           bool aServer)
{
    const std::string at = aServer ? benchFolder("vxbenchfill") : aFolder;
    for (const auto& [name, records] : aFiles)
        fillBenchFile(at + "/" + name, records);
    if (!aServer) return;
    char message[512] = "";
    const int st = vxbtrieve_copy_store(at.c_str(), aFolder.c_str(), nullptr, nullptr, message, sizeof message);
    std::filesystem::remove_all(at);
    if (st) throw std::runtime_error("copy to the server " + std::to_string(st) + " " + message);
}

}  // namespace vxbench
