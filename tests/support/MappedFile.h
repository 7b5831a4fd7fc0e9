#pragma once
// Whether this process maps a file itself (not its log's shared index beside it): a store file
// is mapped while a read snapshot reads it through the map.
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

namespace vxtest {

inline bool mapsFile(const std::string& aFile)
{
    char real[PATH_MAX];
    if (!::realpath(aFile.c_str(), real))
        return false;
    std::ifstream maps("/proc/self/maps");
    const std::string name = real;
    for (std::string line; std::getline(maps, line);)
        if (line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0)
            return true;
    return false;
}

}  // namespace vxtest
