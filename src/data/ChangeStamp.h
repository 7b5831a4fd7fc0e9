#pragma once
// What a reader of a record-manager file needs to know that the file still holds what it
// read: a value that changes whenever the wrapper's client may have changed a file of that
// name (a write tried, by any of the client's wrappers) and at every begin, end or abort of
// its transaction, and that is 0 outside a transaction. No other client writes while a
// transaction is open, so two equal stamps other than 0 tell that nothing changed the file
// between them.
#include <cstdint>

class TBtrieve;

namespace vx {

uint64_t changeStamp(const TBtrieve& aFile);

}  // namespace vx
