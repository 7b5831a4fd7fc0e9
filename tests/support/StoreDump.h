#pragma once
// A folder's whole store as text, for tests that prove a run left the store as it was or that
// two stores hold the same books: every file the store's catalogue names, by name, with its
// record length, count, format byte, stored bytes and last change; its statistics; every record
// with its address in physical order (and, where it differs, the record read directly at that
// address); and each key's order of addresses. Read through the record manager under a client
// of its own, so it shows what is committed, and the same for the same books on a store file
// and on a server folder. Without Qt (library vx_testbtrieve, which vx_testsupport brings): the
// record manager's own tests use it too.
#include <map>
#include <string>

namespace vxtest {

struct StoreDumpOptions {
    std::map<std::string, std::string> Owners{};  // owner names by file name in lower case
    bool Changed = true;  // each file's last-change time: a copy keeps it, files made anew do not
};

std::string storeDump(const std::string& aFolder, const StoreDumpOptions& aOptions = {});

// A dump's files by name (in the store's spelling), each with its lines.
std::map<std::string, std::string> dumpFiles(const std::string& aDump);

// The files of the dump aNow that are neither as in aBefore nor as in aAfter, by name, one a
// line: what a run of one transaction per file left half done.
std::string filesHalfDone(const std::string& aBefore, const std::string& aNow, const std::string& aAfter);

// The dump aNow less the files that aBefore lacks and that hold no record: a run's files are
// made when missing, outside its transaction, as the program makes them on any opening, so
// that a failed or killed run may leave them empty.
std::string withoutMadeFiles(const std::string& aBefore, const std::string& aNow);

// The dump with each file's record addresses, in its records' lines and its keys' orders,
// numbered 1, 2, … in physical order: a server store does not give back the addresses its
// rolled-back inserts took, so that the same books stored after a failed run differ from
// books stored at once only in their addresses.
std::string withAddressesInOrder(const std::string& aDump);

}  // namespace vxtest
