#pragma once
// The system's in-memory lists. TCollection owns its items (at most 99999) and grows by
// Delta; TSortedCollection keeps them in Compare order of KeyOf and finds them by binary
// search. A list made Uncapped (a card's stock lines, report lists) has no item cap. Ownership is explicit: items come in and go out as std::unique_ptr, and an item
// a sorted collection declines is handed back. Every failure raises EFPCollectionError and
// leaves the list as it was. A class that overrides FreeItem calls FreeAll() in its own
// destructor (the base destructor can only reach the base FreeItem).
#include "data/VxError.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

class EFPCollectionError : public vx::Error {
public:
    using vx::Error::Error;
};

namespace vx {
constexpr int32_t kMaxCollectionSize = 99999;
// Whether a list stops at kMaxCollectionSize items.
enum class CollectionCap : uint8_t {
    Capped,    // at most kMaxCollectionSize items
    Uncapped,  // lists that grow with a company's history
};
[[noreturn]] void raiseCollectionError(int32_t aCode, int32_t aInfo);
}  // namespace vx

template <class T>
class TCollection {
public:
    TCollection(int32_t aLimit, int32_t aDelta, vx::CollectionCap aCap = vx::CollectionCap::Capped)
        : delta_(aDelta), cap_(aCap)
    {
        SetLimit(aLimit);
    }
    virtual ~TCollection() { FreeAll(); }
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    int32_t Count() const { return int32_t(items_.size()); }
    // Rises whenever an item comes in, goes out or is put in another's place; a change
    // within an item is not counted.
    uint64_t Changes() const { return changes_; }
    int32_t Limit() const { return limit_; }
    int32_t Delta() const { return delta_; }
    vx::CollectionCap Cap() const { return cap_; }

    T* At(int32_t aIndex) const
    {
        checkIndex(aIndex);
        return items_[std::size_t(aIndex)];
    }
    // The first position holding this very item, -1 when absent.
    virtual int32_t IndexOf(const T* aItem) const { return positionOf(aItem); }
    // Appends; a collection that declines the item returns it.
    virtual std::unique_ptr<T> Insert(std::unique_ptr<T> aItem)
    {
        AtInsert(Count(), std::move(aItem));
        return nullptr;
    }
    void AtInsert(int32_t aIndex, std::unique_ptr<T> aItem)
    {
        if (aIndex < 0 || aIndex > Count())
            Error(-1, aIndex);
        if (Count() == limit_)
            SetLimit(limit_ + delta_);
        if (Count() == limit_)
            Error(-2, aIndex);
        items_.insert(items_.begin() + aIndex, aItem.get());
        ++changes_;
        static_cast<void>(aItem.release());
    }
    // Puts aItem at aIndex and hands back the item that was there.
    [[nodiscard]] std::unique_ptr<T> AtPut(int32_t aIndex, std::unique_ptr<T> aItem)
    {
        checkIndex(aIndex);
        std::unique_ptr<T> old(items_[std::size_t(aIndex)]);
        items_[std::size_t(aIndex)] = aItem.release();
        ++changes_;
        return old;
    }
    // Removes the item at aIndex and hands it to the caller.
    [[nodiscard]] std::unique_ptr<T> AtDelete(int32_t aIndex)
    {
        checkIndex(aIndex);
        std::unique_ptr<T> item(items_[std::size_t(aIndex)]);
        items_.erase(items_.begin() + aIndex);
        ++changes_;
        return item;
    }
    void AtFree(int32_t aIndex) { FreeItem(AtDelete(aIndex).release()); }
    // Removes this very item (by identity, never an equal one) and hands it to the caller.
    [[nodiscard]] std::unique_ptr<T> Delete(const T* aItem)
    {
        const int32_t index = positionOf(aItem);
        if (index < 0)
            Error(-1, -1);
        return AtDelete(index);
    }
    void Clear(const T* aItem) { FreeItem(Delete(aItem).release()); }
    // Empties the list and hands every item to the caller, in order.
    [[nodiscard]] std::vector<std::unique_ptr<T>> DeleteAll()
    {
        std::vector<std::unique_ptr<T>> out;
        out.reserve(items_.size());
        for (T* item : items_)
            out.emplace_back(item);
        items_.clear();
        ++changes_;
        return out;
    }
    // Releases every item, the last first.
    void FreeAll()
    {
        ++changes_;
        while (!items_.empty()) {
            T* item = items_.back();
            items_.pop_back();
            FreeItem(item);
        }
    }
    // Drops the empty places, keeping the order of the rest.
    void Pack()
    {
        std::erase(items_, nullptr);
        ++changes_;
    }
    virtual void FreeItem(T* aItem) { delete aItem; }
    virtual void SetLimit(int32_t aLimit)
    {
        const int32_t most = cap_ == vx::CollectionCap::Capped ? vx::kMaxCollectionSize : INT32_MAX;
        const int32_t limit = std::min(std::max(aLimit, Count()), most);
        if (limit != limit_) {
            limit_ = limit;
            // Geometric growth: a limit raised by a small Delta on every few inserts must
            // not copy the whole list each time.
            if (std::size_t(limit_) > items_.capacity())
                items_.reserve(std::max(std::size_t(limit_), items_.capacity() * 2));
        }
    }
    [[noreturn]] virtual void Error(int32_t aCode, int32_t aInfo) const { vx::raiseCollectionError(aCode, aInfo); }

    auto begin() const { return items_.cbegin(); }
    auto end() const { return items_.cend(); }

protected:
    int32_t positionOf(const T* aItem) const
    {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == aItem)
                return int32_t(i);
        return -1;
    }

private:
    void checkIndex(int32_t aIndex) const
    {
        if (aIndex < 0 || aIndex >= Count())
            Error(-1, aIndex);
    }

    std::vector<T*> items_;  // owned; nullptr only where a caller put it
    int32_t limit_ = -1;     // Count() <= limit_, and <= kMaxCollectionSize when capped
    uint64_t changes_ = 0;
    int32_t delta_;
    vx::CollectionCap cap_;
};

namespace vx {
// The key of an item: the item itself unless the list names a key type of its own, which
// it must then supply.
template <class T, class K>
class SortedKeyOf {
public:
    virtual ~SortedKeyOf() = default;
    virtual K KeyOf(const T* aItem) const = 0;
};
template <class T>
class SortedKeyOf<T, const T*> {
public:
    virtual ~SortedKeyOf() = default;
    virtual const T* KeyOf(const T* aItem) const { return aItem; }
};
}  // namespace vx

template <class T, class K = const T*>
class TSortedCollection : public TCollection<T>, public vx::SortedKeyOf<T, K> {
public:
    TSortedCollection(int32_t aLimit, int32_t aDelta, vx::CollectionCap aCap = vx::CollectionCap::Capped)
        : TCollection<T>(aLimit, aDelta, aCap)
    {
    }

    bool Duplicates = false;  // false: at most one item per key

    using vx::SortedKeyOf<T, K>::KeyOf;
    // Negative, 0 or positive as aKey1 sorts before, with or after aKey2.
    virtual int32_t Compare(const K& aKey1, const K& aKey2) const = 0;

    // Binary search. aIndex is the equal item (without Duplicates), the first of the equal
    // items (with Duplicates), or else the place where aKey would go.
    virtual bool Search(const K& aKey, int32_t& aIndex) const
    {
        int32_t lo = 0, hi = this->Count() - 1;
        bool found = false;
        while (lo <= hi) {
            const int32_t mid = lo + (hi - lo) / 2;
            const int32_t c = Compare(KeyOf(this->At(mid)), aKey);
            if (c < 0) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
                if (c == 0) {
                    found = true;
                    if (!Duplicates)
                        lo = mid;
                }
            }
        }
        aIndex = lo;
        return found;
    }

    // Without Duplicates: the item with the equal key, which need not be aItem. With
    // Duplicates: the position of aItem itself among the items from the first equal key.
    int32_t IndexOf(const T* aItem) const override
    {
        int32_t index = 0;
        if (!Search(KeyOf(aItem), index))
            return -1;
        if (!Duplicates)
            return index;
        for (; index < this->Count(); ++index)
            if (this->At(index) == aItem)
                return index;
        return -1;
    }

    // Puts the item at its place, before the items of an equal key with Duplicates. Without
    // Duplicates an item whose key is present is not taken: it comes back to the caller.
    [[nodiscard]] std::unique_ptr<T> Insert(std::unique_ptr<T> aItem) override
    {
        int32_t index = 0;
        if (Search(KeyOf(aItem.get()), index) && !Duplicates)
            return aItem;
        this->AtInsert(index, std::move(aItem));
        return nullptr;
    }
};
