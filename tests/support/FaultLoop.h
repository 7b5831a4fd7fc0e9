#pragma once
// The all-or-nothing check of a run: for each kind of write in turn, the run is repeated with
// the kind's N-th call failing, N = 1, 2, … until it runs clean, and after every failed run the
// test's own check that the store is as before. A kind that never runs clean within the limit
// fails the test. For tests of any program over the record manager (see BtrieveFault).
#include <functional>
#include <initializer_list>
#include <string>

namespace vxtest {

struct FaultLoopOptions {
    std::function<void()> Prepare{};    // before each run, without the fault: may write, may take the "before"
    std::function<void()> Completed{};  // after the run of each kind that ran clean
    int Limit = 100;                    // runs per kind before the loop gives up
    std::string Code = "ioerr";         // the failing call's answer (BtrieveFault's codes)
};

// run: the operation once under the fault, true when it completed, false when it failed (it
// catches the failure it expects; anything else it lets out ends the test). unchanged: the
// checks after a failed run, traced with the failing call. kinds: "insert", "update",
// "delete", "commit", and for runs over whole files "rename", "drop", "create", "copy" and
// "snapshot" (see vxbtrieve_fault) … Answers the number of failed runs over all kinds.
int faultLoop(std::initializer_list<const char*> kinds, const std::function<bool()>& run,
              const std::function<void()>& unchanged, const FaultLoopOptions& options = {});

}  // namespace vxtest
