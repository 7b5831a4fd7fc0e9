#pragma once
// A scope whose record-manager reads come from one snapshot of the stores: a report run reads
// one consistent state of the books however long it takes, and the store's lock is taken once
// for the run instead of once per read. It holds for the calling thread's client (every file
// wrapper made on the thread); scopes nest. A write, a transaction's begin or an open of a file
// inside it ends the snapshot there, and the reads after it take a new one. Any thread.
#include "data/lBtrType.h"

namespace vx {

class ReadSnapshot {
public:
    // Raises EBtrieveException when the record manager refuses it (status 20: no engine).
    ReadSnapshot();
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    TBtrClientID client_;  // the thread's, as its file wrappers carry it
};

}  // namespace vx
