#pragma once
// Makes a later call of the record manager fail (see vxbtrieve_fault in
// src/platform/btrieve/btrieve.h) for the lifetime of the object, so that a test can
// prove a failed run changes nothing. The library must already be loaded (any open
// file loads it). Without Qt (library vx_testbtrieve, which vx_testsupport brings).

namespace vxtest {

class BtrieveFault {
public:
    // spec "<kind>:<n>:<code>[:always]", e.g. "insert:3:ioerr" fails the third insert from now;
    // or a file read as a damaged one: "count:-2" (statistics count two short),
    // "unreadable:next:3,7" (records at addresses 3 and 7 answer 2 when stepped onto forward),
    // "loop:5" (physical stepping goes back to the start after every fifth step).
    explicit BtrieveFault(const char* spec);
    ~BtrieveFault();
    BtrieveFault(const BtrieveFault&) = delete;
    BtrieveFault& operator=(const BtrieveFault&) = delete;

private:
    int (*set_)(const char*) = nullptr;
};

}  // namespace vxtest
