#pragma once
// How much memory the process holds, for the run's status line. Informational only.
#include <cstdint>

// The process's resident memory in whole megabytes (MiB) as the operating system counts it;
// 0 when it cannot be read.
std::int64_t UsedMemoryMB();
