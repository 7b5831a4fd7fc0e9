#pragma once
// The sizes a benchmark runs at: those on its command line, else its own three.
#include <cstdlib>
#include <vector>

namespace vxbench {

inline std::vector<int> benchSizes(int argc, char** argv, std::vector<int> aDefaults)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    return sizes.empty() ? aDefaults : sizes;
}

}  // namespace vxbench
