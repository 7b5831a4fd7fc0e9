#include "data/Collect.h"

#include <malloc.h>

namespace vx {

void raiseCollectionError(int32_t aCode, int32_t aInfo)
{
    throw EFPCollectionError(QStringLiteral("FP Collection error %1 %2").arg(aCode).arg(aInfo));
}

}  // namespace vx

namespace {

// A long card history or report list frees and takes again tens of megabytes of items and
// item arrays. By default the allocator hands the freed top of the heap back to the system
// and maps every array beyond a few megabytes anew, so each rebuild of such a list pays the
// first touch of all its memory again, which on a virtual machine costs more than the list's
// own work. Keep freed memory up to the trim threshold for the next list instead, and take
// arrays below the mmap threshold from the heap.
constexpr int kTrimThreshold = 256 << 20;
constexpr int kMmapThreshold = 32 << 20;  // the allocator's largest

const bool heapKept = [] {
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    return true;
}();

}  // namespace
