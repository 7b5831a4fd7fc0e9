#pragma once
// One product card as the stock routines work on it: the card from the card file's buffer,
// its lines loaded into a TProdCollection with the stored image of each, new lines numbered
// below every stored one, the card's dates and totals settled from the list, and a write of
// the card and of only the lines that are new or changed. Also the card texts and the
// numbered errors that every stock routine raises the same way. Writes go through the two
// wrappers given, inside the caller's transaction; nothing here begins or ends one. UI thread.
#include "data/Prod_Dat.h"
#include "stock/Prod_Cost.h"
#include "stock/Prod_Det.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TxBtrieve;

namespace vx {

using LinePtr = std::unique_ptr<product_line_class_type>;

bool sameDoc(const long_doc_type& a, const long_doc_type& b);
bool negativeBalancesAllowed();
bool transferNotes();
// The card is issued in date order ('F', 'L'): nothing may be issued before its latest issue.
bool takesInOrder(char aMethod);
// The card is issued at all ('-', 'F', 'L').
bool issuesStock(char aMethod);
// A lot of the date list: a receipt's remainder holds units; an issue that no receipt
// covered is a lot below zero and is never taken from. Kit lines hold no units here.
int64_t lotUnits(char aKind, int32_t aUnits);
int64_t lotUnits(const product_line_record_type& l);
int64_t lotUnits(const CostLot& aLot);

// The card key as messages show it: account, code and store joined by ":" in double quotes.
QString cardText(const code_type& aCtrlAcct, const product_code_type& aProdCode, const code_type& aStore);
// Reads the card of that key into aHeaderFile's buffer and positions the file on it; false
// when there is none.
bool findCard(TxBtrieve& aHeaderFile, const code_type& aCtrlAcct, const product_code_type& aProdCode,
              const code_type& aStore);

class CardLines;
class KeptCard;

// The stored image of each line a load read, by number, and in the file's card key order
// (date, then number) for a load from the cache. A long card's images lie in blocks in the
// order read rather than one allocation each, and no block moves as more come; the index by
// number is sorted when it is first asked for, which a load that writes nothing never does.
// The card key order is the order read while the images came in it, each number once, and
// none was rewritten to another date or dropped; otherwise it is sorted when asked for.
class StoredLines {
public:
    struct Entry {
        std::pair<int32_t, int32_t> Order;  // date, number
        const product_line_record_type& Line;
    };
    class Iterator {
    public:
        Iterator(const StoredLines& aLines, std::size_t aAt) : lines_(&aLines), at_(aAt) {}
        Entry operator*() const;
        Iterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator!=(const Iterator& b) const { return at_ != b.at_; }

    private:
        const StoredLines* lines_;
        std::size_t at_;
    };

    StoredLines() = default;
    StoredLines(std::initializer_list<std::pair<int32_t, product_line_record_type>> aLines);
    StoredLines(StoredLines&&) = default;
    StoredLines& operator=(StoredLines&&) = default;

    // The image of a line read; a number already kept keeps its first image.
    void add(const product_line_record_type& aRecord);
    // The image now stored, replacing the one of its number.
    void put(const product_line_record_type& aRecord);
    void erase(int32_t aNo);
    const product_line_record_type* find(int32_t aNo) const;
    bool contains(int32_t aNo) const { return find(aNo) != nullptr; }
    // In the card key order.
    Iterator begin() const;
    Iterator end() const;

private:
    static constexpr uint32_t kBlock = 256;  // images a block: under the allocator's own-mapping size

    const product_line_record_type& image(uint32_t aAt) const { return blocks_[aAt / kBlock][aAt % kBlock]; }
    uint32_t append(const product_line_record_type& aRecord);
    void addAs(int32_t aNo, const product_line_record_type& aRecord);
    void index() const;
    void orderByCardKey() const;
    std::vector<std::unique_ptr<product_line_record_type[]>> blocks_;
    uint32_t used_ = 0;
    std::pair<int32_t, int32_t> lastOrder_{INT32_MIN, INT32_MIN};  // of the last image appended
    int32_t lastNo_ = INT32_MIN;                                   // of the last number added
    bool numbersRise_ = true;  // every number added above the one before: byNo_ sorted, none twice
    mutable bool readInCardOrder_ = true;  // the images in their order are the card key order
    mutable std::vector<std::pair<int32_t, uint32_t>> byNo_;  // of the images kept, by number when indexed_
    mutable bool indexed_ = false;
    mutable std::vector<uint32_t> byCardKey_;  // when not readInCardOrder_: the images kept in that order
    mutable bool cardOrdered_ = false;
};

// The card's key bytes, as CardLineCache names the card.
std::string cardCacheKey(const product_header_record_type& aCard);

// The stored lines of the cards one document's save has read, as the file holds them, so
// that every later line of the same card is loaded without reading the file again; and the
// cards an issue keeps loaded for the save's later issues (KeptCard). Valid only while
// every write to those cards' lines goes through a CardLines that uses it. A card's lines are
// the images its first load read, one object with that load and each later one, not a copy:
// a long card's copy cost more than the issue that read it.
class CardLineCache {
public:
    using Lines = StoredLines;

    CardLineCache();
    ~CardLineCache();
    CardLineCache(const CardLineCache&) = delete;
    CardLineCache& operator=(const CardLineCache&) = delete;

    const Lines* find(const std::string& aCard) const;
    // The lines of a card to load from, shared with the loading; null when not kept.
    std::shared_ptr<StoredLines> shared(const std::string& aCard) const;
    void keep(const std::string& aCard, StoredLines aStored);
    // The lines a load read, kept as one object with it: its writes are the cache's.
    void keep(const std::string& aCard, std::shared_ptr<StoredLines> aStored);
    // One line as now stored, replacing aOld (the same number as it was stored) when given,
    // on a card kept here; a save writes line after line, so the card is not rebuilt for each.
    void put(const std::string& aCard, const product_line_record_type* aOld, const product_line_record_type& aNow);
    void erase(const std::string& aCard, const product_line_record_type& aStored);

    // The card in aHeaderFile's buffer loaded for an issue dated aDate: the one kept from an
    // earlier issue of the save while it still matches the stored card, else loaded and kept.
    // Null when the card cannot be kept (no line, or a line dated after aDate): the issue
    // then loads the card itself.
    KeptCard* kept(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile, int32_t aDate);
    void dropKept(const std::string& aCard);
    // aWriter wrote to the card's lines: a card kept by another loading no longer matches.
    void wrote(const std::string& aCard, const CardLines* aWriter);

private:
    std::unordered_map<std::string, std::shared_ptr<StoredLines>> cards_;
    std::unordered_map<std::string, std::unique_ptr<KeptCard>> kept_;
};

class CardLines {
public:
    // The card in aHeaderFile's buffer; aNewCard: not stored yet, the write inserts it.
    CardLines(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile, bool aNewCard = false);

    // Reads every line of the card; those dated after aUpTo are kept apart in Later. With a
    // cache, from the cache when the card is in it, and the writes keep the cache as the file.
    void load(int32_t aUpTo = std::numeric_limits<int32_t>::max());
    // aKeepRead: a card read from the file is kept in the cache for the next loads.
    void useCache(CardLineCache* aCache, bool aKeepRead = true)
    {
        cache_ = aCache;
        keepRead_ = aKeepRead;
    }
    // A new movement of the card, its layer date its own date, every other field zero;
    // numbered below every line of the card until the file numbers it.
    LinePtr newLine(char aKind, int32_t aDate, int32_t aUnits, const code_type& aCustCode, const long_doc_type& aDoc);
    // The new line into the list; with aCommit the card and its lines written.
    void addLine(LinePtr aLine, bool aCommit);
    double latestReceiptCost() const { return hasReceipt_ ? latestReceipt_.Cost : 0; }
    // Puts the lines kept apart back into the list.
    void joinLater();
    // The card's dates raised and its totals from the list; raises 1017 when the units on
    // hand pass the Integer range. Nothing is written.
    void settle();
    // settle() again for a list settled before and given only aAdded since, movements after
    // every line listed and none a reservation: the dates go on from aAdded, the reserved
    // units stay, and no line before them is walked.
    void settleAdded(const std::vector<const product_line_class_type*>& aAdded);
    // The earliest receipt of the list as the card's first acquisition, when it is earlier.
    void noteFirstReceipt();
    // The stored line of that number, looked up in the file; false when there is none.
    bool find(int32_t aNo, product_line_record_type& aRecord);
    void remove(int32_t aNo);
    // The card inserted (a new card) or updated when it changed.
    void writeCard();
    // writeCard, then every line that is new or differs from its stored record; with
    // aOnlyNew only the new lines, for a list whose stored lines are known to be as stored.
    void write(bool aOnlyNew = false);
    // write(true) where aAdded, in the list, are its only new lines: they are found by the
    // list's order instead of walking every line.
    void writeAdded(const std::vector<const product_line_class_type*>& aAdded);
    // aLines into the list with the lines kept apart, the first receipt noted, settled and
    // written.
    void writeWith(std::vector<LinePtr> aLines);
    // From now on each line that write() inserts becomes in the list what a load would read
    // back (its stored image, the file's number), so that the list stays a fresh load's after
    // a write. Only for lines added after every line of the card; an updated stored line, or
    // a numbering that moves a line, clears AsLoaded.
    void followWrites() { follows_ = AsLoaded = true; }
    bool AsLoaded = false;

    QString cardKey() const { return cardText(Card.CtrlAcct, Card.ProdCode, Card.Store); }
    std::string cacheKey() const { return cardCacheKey(Card); }
    QString units(int64_t aUnits) const;

    product_header_record_type Card;
    TProdCollection List;
    std::vector<LinePtr> Later;                                     // dated after the load's date
    // By No, as read; the cache's own object when loaded through it or kept there.
    std::shared_ptr<StoredLines> Stored = std::make_shared<StoredLines>();
    bool Any = false;                                               // the card has a line at all
    int32_t LatestDate = 0;
    int32_t LatestIssueDate = 0;

private:
    bool ofCard(const product_line_record_type& l) const;
    void put(const product_line_record_type& aRecord);
    // aNow (replacing aOld, when given) as stored, in the images and the cache.
    void noteStored(const product_line_record_type* aOld, const product_line_record_type& aNow);
    void take(const product_line_record_type& aRecord, int32_t aUpTo, std::vector<LinePtr>& aUpToList,
              product_line_class_type::SerialBlock& aSerials);
    // What a load notes of each stored line it reads, in the card key order.
    void note(const product_line_record_type& aRecord);
    void noteSaleDates(const product_line_record_type& aLine);
    // The units and value on hand onto the card; 1017 when they were out of range.
    void takeTotals(bool aInRange, int32_t aOnHandUnits, double aOnHand);
    // Inserts the new line at aAt; with followWrites it takes the file's number there.
    void insertAt(int32_t aAt, std::vector<int32_t>& aRenumbered);
    void checkRenumbered(const std::vector<int32_t>& aRenumbered);

    TxBtrieve& header_;
    TxBtrieve& lines_;
    bool newCard_;
    int64_t maxNo_ = 0;
    product_line_record_type latestReceipt_{};
    bool hasReceipt_ = false;
    int32_t firstLayerDate_ = 0;
    CardLineCache* cache_ = nullptr;
    bool keepRead_ = true;
    bool follows_ = false;
};

[[noreturn]] void raiseBalance(const CardLines& aCard, int32_t aDate, int64_t aBalance);
// 1128 naming aCardText (without quotes; the message adds them) and the latest issue date.
[[noreturn]] void raiseOrder(const QString& aCardText, int32_t aLatest);
// 1128 for the product code and store of the card.
[[noreturn]] void raiseOrder(const CardLines& aCard, int32_t aLatest);
[[noreturn]] void raiseReserved(const CardLines& aCard, int64_t aUnits, int64_t aOnHand, int64_t aReserved);

}  // namespace vx
