#pragma once
// Scopes of a run over the record manager's stores: one snapshot of them for its reads, and a
// pass for a run that reads each page about once.
#include "data/lBtrType.h"

#include <cstdint>

namespace vx {

// A hold of the calling thread's client in the record manager, begun and ended by a pair of
// its operations; what it holds is the subclass's.
class ClientHold {
public:
    ClientHold(const ClientHold&) = delete;
    ClientHold& operator=(const ClientHold&) = delete;

protected:
    // Raises EBtrieveException when the record manager refuses the begin (status 20: no engine).
    ClientHold(uint16_t aBegin, uint16_t aEnd);
    ~ClientHold();

private:
    TBtrClientID client_;  // the thread's, as its file wrappers carry it
    uint16_t end_;
};

// A scope whose record-manager reads come from one snapshot of the stores: a report run reads
// one consistent state of the books however long it takes, and the store's lock is taken once
// for the run instead of once per read. It holds for the calling thread's client (every file
// wrapper made on the thread); scopes nest. A write, a transaction's begin or an open of a file
// inside it ends the snapshot there, and the reads after it take a new one. Any thread.
class ReadSnapshot : private ClientHold {
public:
    ReadSnapshot();
};

// A scope over a run that reads or rewrites each page of the books about once (an export of the
// year, a posting): the stores keep a small page cache meanwhile, and the read snapshots begun
// inside it read without the store file's map, so that the run's memory stays near what it works
// on instead of a cache it never reads again. Begun before the run's snapshot; nests; the calling
// thread's client, any thread.
class OnePass : private ClientHold {
public:
    OnePass();
};

}  // namespace vx
