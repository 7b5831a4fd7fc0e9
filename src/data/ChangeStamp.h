#pragma once
// What a reader of a record-manager file needs to know that the file still holds what it
// read: a value that changes whenever the wrapper's client may have changed a file of that
// name (a write tried, by any of the client's wrappers) and at every begin, end or abort of
// its transaction, and that is 0 outside a transaction. No other client writes while a
// transaction is open, so two equal stamps other than 0 tell that nothing changed the file
// between them.
#include <array>
#include <cstdint>
#include <optional>

class TBtrieve;

namespace vx {

uint64_t changeStamp(const TBtrieve& aFile);

// The store's own stamp of a file, for a reader that keeps what it read past a transaction's
// end: two equal stamps tell that no commit of any client or station, and no write of this
// client, changed the file between them. Read as the client's other reads are; empty where the
// store keeps none or could not read it, which tells nothing.
struct StoredStamp {
    std::array<uint8_t, 24> Bytes{};
    bool operator==(const StoredStamp&) const = default;
};
std::optional<StoredStamp> storedStamp(TBtrieve& aFile);

}  // namespace vx
