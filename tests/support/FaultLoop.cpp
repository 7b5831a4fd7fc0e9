/*
 * Arms one failing write at a time around a caller's operation, moving on to the next call number
 * until a run gets through or the limit is reached.
 */
#include "support/FaultLoop.h"

#include "support/BtrieveFault.h"

#include <gtest/gtest.h>

namespace vxtest {

int faultLoop(std::initializer_list<const char*> kinds, const std::function<bool()>& run,
              const std::function<void()>& unchanged, const FaultLoopOptions& options)
{
    int failures = 0;
    for (const char* kind : kinds) {
        bool completed = false;
        for (int n = 1; n <= options.Limit && !completed; ++n) {
            // The third insert under the default code reads "insert:3:ioerr".
            const std::string spec = std::string(kind) + ':' + std::to_string(n) + ':' + options.Code;
            SCOPED_TRACE(spec);
            if (options.Prepare)
                options.Prepare();
            {
                // The fault lives only in this block, so the checks and hooks outside it work on
                // the store undisturbed.
                BtrieveFault fault(spec.c_str());
                completed = run();
            }
            if (completed) {
                if (options.Completed)
                    options.Completed();
            } else {
                ++failures;
                unchanged();
            }
        }
        EXPECT_TRUE(completed) << kind << " writes still failed the run after " << options.Limit << " tries";
    }
    return failures;
}

}  // namespace vxtest
