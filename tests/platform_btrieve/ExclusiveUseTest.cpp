// Taking a store for this program alone: refused while another program has it open, granted
// once that program is gone, and meanwhile another program's open waits and answers busy.
#include "BtrTestKit.h"
#include "StorePeer.h"

#include <gtest/gtest.h>

using namespace btrtest;

namespace {

TEST(ExclusiveUse, OnlyWithoutOtherProgramsAndKeepingThemOut) {
    TempFolder dir;
    const std::string path = dir.file("vexaCUST.DB");
    File mine(1);
    ASSERT_EQ(mine.create(path, createBuffer(32, {{{1, 8, MOD}}})), 0);
    ASSERT_EQ(mine.open(path), 0);
    {
        Peer other;
        ASSERT_EQ(other.cmd("open " + path), 0);
        EXPECT_EQ(vxbtrieve_exclusive(dir.path().c_str(), 1), 85) << "another program has the store open";
        std::string r(32, '\0');
        r.replace(0, 2, "K1");
        EXPECT_EQ(mine.insert(r), 0) << "a refusal leaves this program's files as they were";
    }
    ASSERT_EQ(vxbtrieve_exclusive(dir.path().c_str(), 1), 0) << "the other program is gone";
    std::string r(32, '\0');
    r.replace(0, 2, "K2");
    EXPECT_EQ(mine.insert(r), 0) << "this program's own files stay usable";
    {
        Peer late;
        EXPECT_EQ(late.cmd("open " + path), 85) << "kept out while the store is taken";
        ASSERT_EQ(vxbtrieve_exclusive(dir.path().c_str(), 0), 0);
        EXPECT_EQ(late.cmd("open " + path), 0) << "let in once it is given back";
        EXPECT_EQ(vxbtrieve_exclusive(dir.path().c_str(), 1), 85);
    }
    EXPECT_EQ(vxbtrieve_exclusive((dir.path() + "/missing").c_str(), 1), 35);
}

// A program that goes on running after it closed the store's files holds no claim on it, and
// claims it again when it opens them again.
TEST(ExclusiveUse, AProgramThatClosedItsFilesHoldsTheStoreNoLonger) {
    TempFolder dir;
    const std::string path = dir.file("vexaCUST.DB");
    File mine(1);
    ASSERT_EQ(mine.create(path, createBuffer(32, {{{1, 8, MOD}}})), 0);
    Peer other;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(other.cmd("open " + path), 0);
        EXPECT_EQ(vxbtrieve_exclusive(dir.path().c_str(), 1), 85) << "the other program has the store open";
        ASSERT_EQ(other.cmd("close"), 0);
        ASSERT_EQ(vxbtrieve_exclusive(dir.path().c_str(), 1), 0) << "its files are closed";
        EXPECT_EQ(other.cmd("open " + path), 85) << "kept out while the store is taken";
        ASSERT_EQ(vxbtrieve_exclusive(dir.path().c_str(), 0), 0);
    }
}

}  // namespace
