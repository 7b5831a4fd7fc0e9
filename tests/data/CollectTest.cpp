/*
 * Checks the owning list TCollection and its sorted form: growth and limits, error texts, who owns
 * an item after each call, and where equal keys go. Items carry a key, an optional id that tells
 * equal keys apart, and a pointer to a log that records their destruction. IntList orders whole
 * items while KeyedList orders by an extracted int, so both ways of sorting are covered. Failures
 * are compared through expectCollectionError, and contents through keys().
 */
#include "data/Collect.h"

#include <gtest/gtest.h>

namespace {

// An item that writes its name into a shared log when it is destroyed.
struct Item {
    Item(int k, std::vector<int>* log, int id = 0) : key(k), id(id), log(log) {}
    ~Item()
    {
        // Without a log the item dies silently. With one, the id is written if it is not zero,
        // otherwise the key.
        if (log)
            log->push_back(id ? id : key);
    }
    int key;
    int id;
    std::vector<int>* log;
};

std::unique_ptr<Item> item(int key, std::vector<int>* log = nullptr, int id = 0)
{
    return std::make_unique<Item>(key, log, id);
}

class IntList : public TSortedCollection<Item> {
public:
    using TSortedCollection::TSortedCollection;
    // Only keys are compared, so items with different ids can be equal; the tests on duplicates
    // depend on this.
    int32_t Compare(const Item* const& a, const Item* const& b) const override
    {
        return a->key < b->key ? -1 : a->key > b->key ? 1 : 0;
    }
};

// A list keyed by a value of its own type.
class KeyedList : public TSortedCollection<Item, int> {
public:
    using TSortedCollection::TSortedCollection;
    int KeyOf(const Item* a) const override { return a->key; }
    int32_t Compare(const int& a, const int& b) const override { return a - b; }
};

std::vector<int> keys(const TCollection<Item>& c)
{
    std::vector<int> out;
    // An empty place is shown as -1, so it can't be mistaken for an item with key 0.
    for (const Item* i : c)
        out.push_back(i ? i->key : -1);
    return out;
}

// Passes only if f throws EFPCollectionError with exactly this text. An exception of another type
// is not caught here and fails the calling test.
void expectCollectionError(const std::function<void()>& f, const QString& message)
{
    try {
        f();
    } catch (const EFPCollectionError& e) {
        EXPECT_EQ(e.message(), message);
        return;
    }
    ADD_FAILURE() << "no EFPCollectionError, expected " << message.toStdString();
}

TEST(Collect, GrowsByDelta)
{
    // Starting from no room and growing by 10, the limit changes at the 1st, 11th and 21st insert,
    // giving 10, 20 and 30.
    TCollection<Item> c(0, 10);
    std::vector<int> limits;
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(c.Insert(item(i)), nullptr);
        if (limits.empty() || limits.back() != c.Limit())
            limits.push_back(c.Limit());
    }
    EXPECT_EQ(limits, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(c.Count(), 25);
    EXPECT_EQ(c.At(24)->key, 24);
}

TEST(Collect, ErrorsAndTheirMessages)
{
    // A delta of 0 forbids growth, so the sixth insert fails. The message holds the error code and
    // then a number: -2 with the limit 5 here, -1 with the refused index in the calls after it.
    TCollection<Item> c(5, 0);
    for (int i = 0; i < 5; ++i)
        static_cast<void>(c.Insert(item(i)));
    expectCollectionError([&] { static_cast<void>(c.Insert(item(5))); }, QStringLiteral("FP Collection error -2 5"));
    expectCollectionError([&] { c.At(c.Count()); }, QStringLiteral("FP Collection error -1 5"));
    expectCollectionError([&] { c.At(-1); }, QStringLiteral("FP Collection error -1 -1"));
    expectCollectionError([&] { c.AtInsert(7, item(1)); }, QStringLiteral("FP Collection error -1 7"));
    // It lives on the stack, so the list must never come to own it. Delete doesn't find it and
    // reports index -1.
    Item stranger(9, nullptr);
    expectCollectionError([&] { static_cast<void>(c.Delete(&stranger)); }, QStringLiteral("FP Collection error -1 -1"));
    EXPECT_EQ(keys(c), (std::vector<int>{0, 1, 2, 3, 4}));  // unchanged by the failures
}

TEST(Collect, ItemLimitIsHard)
{
    // The first growth gives 50000 places. The second would give 100000 but is cut to 99999, so
    // the last insert has nowhere to go.
    TCollection<int> c(0, 50000);
    for (int i = 0; i < vx::kMaxCollectionSize; ++i)
        static_cast<void>(c.Insert(std::make_unique<int>(i)));
    EXPECT_EQ(c.Limit(), 99999);
    expectCollectionError([&] { static_cast<void>(c.Insert(std::make_unique<int>(0))); },
                          QStringLiteral("FP Collection error -2 99999"));
    EXPECT_EQ(c.Count(), 99999);
    c.SetLimit(200000);
    EXPECT_EQ(c.Limit(), 99999);
}

// A list of a card's history passes the cap; a capped list beside it keeps its own.
TEST(Collect, UncappedListGrowsPastTheItemLimit)
{
    TCollection<int> c(10, 10, vx::CollectionCap::Uncapped);
    // The loop's end is inclusive: it inserts 100000 items, one more than a capped list holds.
    for (int i = 0; i <= vx::kMaxCollectionSize; ++i)
        static_cast<void>(c.Insert(std::make_unique<int>(i)));
    EXPECT_EQ(c.Count(), 100000);
    EXPECT_EQ(*c.At(99999), 99999);
    c.SetLimit(200000);
    EXPECT_EQ(c.Limit(), 200000);
    TCollection<int> capped(10, 10);
    capped.SetLimit(200000);
    EXPECT_EQ(capped.Limit(), vx::kMaxCollectionSize);
}

TEST(Collect, SetLimitNeverDropsBelowCount)
{
    TCollection<Item> c(4, 1);
    for (int i = 0; i < 3; ++i)
        static_cast<void>(c.Insert(item(i)));
    // Three items are present, so limits of 1 and -5 both end up as 3 and no item is lost.
    c.SetLimit(1);
    EXPECT_EQ(c.Limit(), 3);
    c.SetLimit(-5);
    EXPECT_EQ(c.Limit(), 3);
}

TEST(Collect, PositionalOperationsAndOwnership)
{
    // The log is declared ahead of the list and the items handed out, because their destructors
    // write to it.
    std::vector<int> freed;
    {
        TCollection<Item> c(2, 2);
        static_cast<void>(c.Insert(item(1, &freed)));
        static_cast<void>(c.Insert(item(3, &freed)));
        c.AtInsert(1, item(2, &freed));
        c.AtInsert(0, item(0, &freed));
        EXPECT_EQ(keys(c), (std::vector<int>{0, 1, 2, 3}));

        // AtPut hands back the item it replaces. The list is then 10, 1, 2, 3, and AtDelete(1)
        // takes out the 1, leaving 10, 2, 3.
        std::unique_ptr<Item> old = c.AtPut(0, item(10, &freed));
        EXPECT_EQ(old->key, 0);
        std::unique_ptr<Item> taken = c.AtDelete(1);
        EXPECT_EQ(taken->key, 1);
        EXPECT_TRUE(freed.empty());  // removing hands items out, never releases them

        c.AtFree(0);
        EXPECT_EQ(freed, (std::vector<int>{10}));
        const Item* three = c.At(1);
        // Despite its name, Clear with an item removes and destroys just that one: 3 joins the log
        // and 2 stays in the list.
        c.Clear(three);
        EXPECT_EQ(freed, (std::vector<int>{10, 3}));
        EXPECT_EQ(keys(c), (std::vector<int>{2}));
        EXPECT_EQ(c.IndexOf(c.At(0)), 0);
        EXPECT_EQ(c.IndexOf(taken.get()), -1);
    }
    // The caller's two go first (locals die before the list), then the list's own.
    EXPECT_EQ(freed, (std::vector<int>{10, 3, 1, 0, 2}));
}

TEST(Collect, FreeAllReleasesLastFirstAndDeleteAllHandsOut)
{
    std::vector<int> freed;
    TCollection<Item> c(3, 1);
    for (int i = 1; i <= 3; ++i)
        static_cast<void>(c.Insert(item(i, &freed)));
    c.FreeAll();
    EXPECT_EQ(freed, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(c.Count(), 0);

    freed.clear();
    for (int i = 1; i <= 2; ++i)
        static_cast<void>(c.Insert(item(i, &freed)));
    // The items move to the returned container, so the list is empty while the log is too: nothing
    // has been destroyed yet.
    auto lent = c.DeleteAll();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_TRUE(freed.empty());
    ASSERT_EQ(lent.size(), 2u);
    EXPECT_EQ(lent[0]->key, 1);
}

TEST(Collect, PackDropsEmptyPlaces)
{
    TCollection<Item> c(4, 1);
    static_cast<void>(c.Insert(item(1)));
    // A null item is accepted and takes a place of its own until Pack closes the gaps.
    static_cast<void>(c.Insert(nullptr));
    static_cast<void>(c.Insert(item(2)));
    static_cast<void>(c.Insert(nullptr));
    c.Pack();
    EXPECT_EQ(keys(c), (std::vector<int>{1, 2}));
    EXPECT_EQ(c.Count(), 2);
    c.FreeItem(nullptr);  // ignored
}

TEST(Collect, SortedInsertWithoutDuplicatesHandsBackTheEqualItem)
{
    std::vector<int> freed;
    IntList c(2, 2);
    // Ids are ten times the key, so the item first stored under key 3 has id 30 and can be told
    // from the later one with id 99.
    for (int k : {5, 1, 3})
        EXPECT_EQ(c.Insert(item(k, &freed, k * 10)), nullptr);
    std::unique_ptr<Item> second = item(3, &freed, 99);
    const Item* raw = second.get();
    // A null result means the list took the item; a refused item comes back to the caller, who
    // must keep or destroy it.
    std::unique_ptr<Item> back = c.Insert(std::move(second));
    EXPECT_EQ(back.get(), raw);  // not taken: the caller still owns it
    EXPECT_EQ(keys(c), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(c.At(1)->id, 30);  // the first one stays
    EXPECT_EQ(c.IndexOf(raw), 1);  // the equal key, not this very item
    EXPECT_TRUE(freed.empty());
}

TEST(Collect, SortedInsertWithDuplicatesPutsTheNewerFirst)
{
    IntList c(2, 2);
    c.Duplicates = true;
    // Equal keys are inserted ahead of those already there. The ids run 1, then 2 1, then 2 3 1,
    // and finally 2 4 3 1.
    for (auto [k, id] : {std::pair{2, 1}, {1, 2}, {2, 3}, {2, 4}})
        EXPECT_EQ(c.Insert(item(k, nullptr, id)), nullptr);
    std::vector<int> ids;
    for (const Item* i : c)
        ids.push_back(i->id);
    EXPECT_EQ(ids, (std::vector<int>{2, 4, 3, 1}));
    EXPECT_EQ(c.IndexOf(c.At(3)), 3);  // the very item among the equal keys
    Item stranger(2, nullptr);
    // With duplicates allowed an equal key is not enough: IndexOf looks for this very item and
    // gives -1.
    EXPECT_EQ(c.IndexOf(&stranger), -1);
}

// For a key that is not found, index is the place where it would be inserted: 4 in 1, 3, 5 belongs
// at 2.
struct SearchCase {
    const char* name;
    std::vector<int> keys;
    bool duplicates;
    int key;
    bool found;
    int32_t index;
};

TEST(Collect, Search)
{
    const SearchCase cases[] = {
        {"empty", {}, false, 4, false, 0},
        {"after every item", {1, 3, 5}, false, 9, false, 3},
        {"before every item", {1, 3, 5}, false, 0, false, 0},
        {"between", {1, 3, 5}, false, 4, false, 2},
        {"equal", {1, 3, 5}, false, 5, true, 2},
        {"first of the equal ones", {1, 2, 2, 2, 3}, true, 2, true, 1},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeyedList list(4, 4);
        list.Duplicates = c.duplicates;
        for (int k : c.keys)
            static_cast<void>(list.Insert(item(k)));
        // A start value that no case expects shows that Search sets the index even when the list
        // is empty.
        int32_t index = -7;
        EXPECT_EQ(list.Search(c.key, index), c.found);
        EXPECT_EQ(index, c.index);
    }
}

TEST(Collect, SortedStaysSortedThroughTheBaseInterface)
{
    IntList sorted(4, 4);
    // Calls through the base type must still reach the sorted Insert, or 4, 2, 3 would stay in the
    // order of insertion.
    TCollection<Item>& base = sorted;
    for (int k : {4, 2, 3})
        static_cast<void>(base.Insert(item(k)));
    EXPECT_EQ(keys(sorted), (std::vector<int>{2, 3, 4}));
}

TEST(Collect, DeleteRemovesTheVeryItemNotAnEqualOne)
{
    IntList c(4, 4);
    c.Duplicates = true;
    static_cast<void>(c.Insert(item(1, nullptr, 1)));
    static_cast<void>(c.Insert(item(1, nullptr, 2)));
    // The newer item went in front, so the one with id 1 is now at place 1. Deleting by key alone
    // could take the wrong one.
    const Item* older = c.At(1);
    std::unique_ptr<Item> out = c.Delete(older);
    EXPECT_EQ(out.get(), older);
    EXPECT_EQ(c.At(0)->id, 2);
}

}  // namespace
