// A dump's addresses put in order: the same books with gaps in their addresses compare equal,
// and any other difference still shows.
#include "support/StoreDump.h"

#include <gtest/gtest.h>

namespace {

// Addresses 1, 7, 9 in the first file and 5 in the second leave gaps. The 9 after "status" is a
// status that happens to equal an address, so a renumbering that replaced every 9 would be caught.
const std::string kGapped =
    "vexaa.db length 4 records 3 version 144 bytes 12\n stat 04\n 1 aa\n 7 bb\n 9 cc direct dd\n"
    " key0: 9 1 7\n key1: 7 status 9\n"
    "vexab.db length 4 records 1 version 144 bytes 4\n stat 04\n 5 ee\n key0: 5\n";

TEST(StoreDumpOrder, OnlyTheAddressesAreRenumberedFileByFile) {
    // By rank within the file 1, 7, 9 become 1, 2, 3, so key0's 9 1 7 reads 3 1 2, while "status
    // 9" stays. The second file counts from 1 again: 5 becomes 1.
    const std::string dense =
        "vexaa.db length 4 records 3 version 144 bytes 12\n stat 04\n 1 aa\n 2 bb\n 3 cc direct dd\n"
        " key0: 3 1 2\n key1: 2 status 9\n"
        "vexab.db length 4 records 1 version 144 bytes 4\n stat 04\n 1 ee\n key0: 1\n";
    EXPECT_EQ(vxtest::withAddressesInOrder(kGapped), dense);
    // A dump without gaps must come through unchanged.
    EXPECT_EQ(vxtest::withAddressesInOrder(dense), dense);
}

TEST(StoreDumpOrder, OtherDifferencesStillShow) {
    struct Case {
        const char* what;
        std::string from, to;
    } const cases[] = {
        {"a record's bytes", " 7 bb\n", " 7 bf\n"},
        {"a key's order", " key0: 9 1 7\n", " key0: 1 9 7\n"},
        {"a record missing", " 9 cc direct dd\n", ""},
        {"a direct read's answer", " direct dd\n", " direct 22\n"},
        {"a key's status", "status 9\n", "status 8\n"},
        {"a file's count", "records 1 ", "records 2 "},
    };
    // Each case changes only the first match of its text in a fresh copy; "records 1 " occurs only
    // in the second file.
    for (const Case& c : cases) {
        std::string changed = kGapped;
        const std::size_t at = changed.find(c.from);
        // A text no longer found in kGapped stops the test here by name, before replace would
        // throw on npos.
        ASSERT_NE(at, std::string::npos) << c.what;
        changed.replace(at, c.from.size(), c.to);
        EXPECT_NE(vxtest::withAddressesInOrder(changed), vxtest::withAddressesInOrder(kGapped)) << c.what;
    }
}

}  // namespace
