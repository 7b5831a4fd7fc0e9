/*
 * Holds the lines of one stock card, identified by account, product and store, and carries changes
 * to them back to the header and line files. A load fills the line list from the cache or the line
 * file, setting aside lines after a given date. New lines join under provisional negative numbers,
 * the settling methods then bring the card's totals and dates up to date, and only after that is
 * anything written, because writing stores the card as it stands. Stored images of the lines show
 * which ones changed, and one set of images can be shared between a card and the cache.
 */
#include "stock/CardLines.h"

#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/TxBtrieve.h"
#include "data/Utils.h"
#include "data/Vexa_Dat.h"
#include "data/VxError.h"
#include "stock/LineSort.h"
#include "stock/Prod_Copy.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace vx {

namespace {

// Finds a single line by its number, as changing or deleting a stored line needs.
constexpr TKeyNumber kLineByNo = keys::PDLN::No;
// Walks a card's lines by date and then number, the same order cacheOrder() gives the images kept
// in memory.
constexpr TKeyNumber kLineByCard = keys::PDLN::CtrlAcctProdCodeStoreDateNo;

}  // namespace

// The code alone does not identify a document: the same code under another Db is a different one.
bool sameDoc(const long_doc_type& a, const long_doc_type& b) { return a.Db == b.Db && vx::sameBytes(a.Code, b.Code); }

bool negativeBalancesAllowed()
{
    return (byteAt(DefaultProduct, gnrl::ProductFlagsAt) & gnrl::NegativeBalancesBit) != 0;
}

bool transferNotes() { return byteAt(DefaultProduct, gnrl::TransferNotesAt) == 'T'; }

bool takesInOrder(char aMethod) { return aMethod == plFIFO_ISSUE || aMethod == plLIFO_ISSUE; }

// Covers the ordered methods and the free issue, so it is true wherever takesInOrder() is.
bool issuesStock(char aMethod) { return aMethod == plFREE_ISSUE || takesInOrder(aMethod); }

// Signed effect of a lot on the stock: a receipt of 5 gives 5, an issue of 3 gives -3, together 2.
// Kinds that are neither give 0, so a plain sum over mixed lots works.
int64_t lotUnits(char aKind, int32_t aUnits)
{
    if (aKind == plRECEIPT)
        return aUnits;
    if (isIssueKind(aKind))
        return -int64_t(aUnits);
    return 0;
}

int64_t lotUnits(const product_line_record_type& l) { return lotUnits(l._type, l.Units); }

int64_t lotUnits(const CostLot& aLot) { return lotUnits(aLot.Kind, aLot.Units); }

// Gives account, product and store joined by colons within one pair of double quotes, for use in
// messages.
QString cardText(const code_type& aCtrlAcct, const product_code_type& aProdCode, const code_type& aStore)
{
    return QLatin1Char('"') + Code2String(aCtrlAcct) + QLatin1Char(':') + Kbl2String(aProdCode.raw())
           + QLatin1Char(':') + Code2String(aStore) + QLatin1Char('"');
}

// On success the header record lies in the file's own buffer, which is where the CardLines
// constructor takes its card from. On false that buffer must not be used as the card.
bool findCard(TxBtrieve& aHeaderFile, const code_type& aCtrlAcct, const product_code_type& aProdCode,
              const code_type& aStore)
{
    product_header_record_type key{};
    key.CtrlAcct = aCtrlAcct;
    key.ProdCode = aProdCode;
    key.Store = aStore;
    TKeyBuff buf{};
    // One copy takes all three codes, so they must stay adjacent and in this order in the record.
    std::memcpy(buf, &key.CtrlAcct, sizeof key.CtrlAcct + sizeof key.ProdCode + sizeof key.Store);
    int32_t ref = 0;
    aHeaderFile.FindRecord(keys::PDHD::CtrlAcctProdCodeStore, buf, ref, aHeaderFile.Data());
    return aHeaderFile.IsamOK;
}

// The header file's buffer must already hold the card, found or newly prepared, since Card is
// copied from it here. List is built from Card's fields, so Card has to be initialised first.
// aNewCard decides whether the first writeCard() inserts or updates.
CardLines::CardLines(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile, bool aNewCard)
    : Card(*static_cast<const product_header_record_type*>(aHeaderFile.Data())),
      List(10, 10, Card.Decimal, Card.CtrlAcct, Card.ProdCode, Card.Store),
      header_(aHeaderFile),
      lines_(aLineFile),
      newCard_(aNewCard)
{
}

namespace {

std::pair<int32_t, int32_t> cacheOrder(const product_line_record_type& l)
{
    return {l.Date, l.No};  // copies of packed fields
}

}  // namespace

StoredLines::StoredLines(std::initializer_list<std::pair<int32_t, product_line_record_type>> aLines)
{
    // The number given beside each record is the one it is indexed under; the record's own No
    // still takes part in the card order.
    for (const auto& [no, rec] : aLines)
        addAs(no, rec);
}

// While the lines were read in card order the position is itself the slot; otherwise it goes
// through the sorted slot list. The entry's order pair is computed from the image on each access.
StoredLines::Entry StoredLines::Iterator::operator*() const
{
    const uint32_t at = lines_->readInCardOrder_ ? uint32_t(at_) : lines_->byCardKey_[at_];
    const product_line_record_type& l = lines_->image(at);
    return {cacheOrder(l), l};
}

void StoredLines::add(const product_line_record_type& aRecord) { addAs(aRecord.No, aRecord); }

// Stores the image in the next free slot and returns that slot. Slot n lies in block n / kBlock at
// place n % kBlock. Full blocks are never moved, so images stay where they are as more lines
// arrive.
uint32_t StoredLines::append(const product_line_record_type& aRecord)
{
    if (used_ % kBlock == 0)
        blocks_.push_back(std::make_unique_for_overwrite<product_line_record_type[]>(kBlock));
    blocks_.back()[used_ % kBlock] = aRecord;
    const std::pair<int32_t, int32_t> order = cacheOrder(aRecord);
    // Once one line arrives out of order the flag stays false, whatever follows. Dates 10, 12, 11
    // clear it at the third line, and an equal pair clears it too.
    readInCardOrder_ = readInCardOrder_ && lastOrder_ < order;
    lastOrder_ = order;
    cardOrdered_ = false;
    return used_++;
}

// Before the index is built, lines are simply appended and duplicates wait for index(). Afterwards
// byNo_ must stay sorted, so the entry goes to its place and a number already present is ignored,
// keeping the first one.
void StoredLines::addAs(int32_t aNo, const product_line_record_type& aRecord)
{
    if (indexed_) {
        const auto at = std::lower_bound(byNo_.begin(), byNo_.end(), std::pair<int32_t, uint32_t>{aNo, 0});
        if (at != byNo_.end() && at->first == aNo)
            return;
        byNo_.insert(at, {aNo, append(aRecord)});
        return;
    }
    // Strictly rising numbers mean byNo_ is already sorted and free of duplicates, which lets
    // index() skip its work.
    numbersRise_ = numbersRise_ && lastNo_ < aNo;
    lastNo_ = aNo;
    byNo_.emplace_back(aNo, append(aRecord));
}

// Unlike add(), this replaces the image already held under the number, in the same slot, so
// pointers from find() then show the new contents.
void StoredLines::put(const product_line_record_type& aRecord)
{
    index();
    const int32_t no = aRecord.No;
    const auto at = std::lower_bound(byNo_.begin(), byNo_.end(), std::pair<int32_t, uint32_t>{no, 0});
    if (at != byNo_.end() && at->first == no) {
        product_line_record_type& kept = blocks_[at->second / kBlock][at->second % kBlock];
        // A changed date moves the line within the card, so neither the slot order nor the sorted
        // slot list can be used any longer. Other changes leave both valid.
        if (cacheOrder(kept) != cacheOrder(aRecord)) {
            readInCardOrder_ = false;
            cardOrdered_ = false;
        }
        kept = aRecord;
        return;
    }
    const uint32_t slot = append(aRecord);
    byNo_.insert(byNo_.begin() + (at - byNo_.begin()), {no, slot});
}

// Removes only the index entry. A walk by slot would still meet the dead image, hence
// readInCardOrder_ has to go false. An unknown number changes nothing.
void StoredLines::erase(int32_t aNo)
{
    index();
    const auto at = std::lower_bound(byNo_.begin(), byNo_.end(), std::pair<int32_t, uint32_t>{aNo, 0});
    if (at != byNo_.end() && at->first == aNo) {
        byNo_.erase(at);  // its image stays in its block, no longer found
        readInCardOrder_ = false;
        cardOrdered_ = false;
    }
}

// Null when the number is not held. The first call may sort the index, although the method is
// const.
const product_line_record_type* StoredLines::find(int32_t aNo) const
{
    index();
    const auto at = std::lower_bound(byNo_.begin(), byNo_.end(), std::pair<int32_t, uint32_t>{aNo, 0});
    return at != byNo_.end() && at->first == aNo ? &image(at->second) : nullptr;
}

// The entries in the order read, sorted by number: of equal numbers the first read stays.
void StoredLines::index() const
{
    if (indexed_)
        return;
    indexed_ = true;
    if (numbersRise_)
        return;
    // Numbers mostly rise in the order read, a line entered for an earlier date aside.
    sortKeysInRuns(byNo_, std::less<std::pair<int32_t, uint32_t>>());
    const std::size_t read = byNo_.size();
    byNo_.erase(std::unique(byNo_.begin(), byNo_.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                byNo_.end());
    if (byNo_.size() != read) {
        readInCardOrder_ = false;  // a number read twice is listed once
        cardOrdered_ = false;
    }
}

void StoredLines::orderByCardKey() const
{
    // This has to come before the flags are tested, because dropping duplicates can clear them.
    index();
    if (readInCardOrder_ || cardOrdered_)
        return;
    std::vector<std::pair<std::pair<int32_t, int32_t>, uint32_t>> keys;
    keys.reserve(byNo_.size());
    for (const auto& [no, at] : byNo_)
        keys.push_back({cacheOrder(image(at)), at});
    sortKeysInRuns(keys, [](const auto& a, const auto& b) { return a.first < b.first; });
    byCardKey_.clear();
    byCardKey_.reserve(keys.size());
    for (const auto& k : keys)
        byCardKey_.push_back(k.second);
    cardOrdered_ = true;
}

StoredLines::Iterator StoredLines::begin() const
{
    orderByCardKey();
    return {*this, 0};
}

// The slot count serves as the end only while no slot is dead, which readInCardOrder_ guarantees;
// otherwise the end is the number of lines still indexed.
StoredLines::Iterator StoredLines::end() const
{
    orderByCardKey();
    return {*this, readInCardOrder_ ? used_ : byCardKey_.size()};
}

const CardLineCache::Lines* CardLineCache::find(const std::string& aCard) const
{
    const auto it = cards_.find(aCard);
    return it == cards_.end() ? nullptr : it->second.get();
}

// Hands out shared ownership, so a change made through the returned pointer is a change of the
// cached lines themselves. Null means the card is not cached.
std::shared_ptr<StoredLines> CardLineCache::shared(const std::string& aCard) const
{
    const auto it = cards_.find(aCard);
    return it == cards_.end() ? nullptr : it->second;
}

void CardLineCache::keep(const std::string& aCard, StoredLines aStored)
{
    keep(aCard, std::make_shared<StoredLines>(std::move(aStored)));
}

void CardLineCache::keep(const std::string& aCard, std::shared_ptr<StoredLines> aStored)
{
    cards_[aCard] = std::move(aStored);
}

void CardLineCache::put(const std::string& aCard, const product_line_record_type* aOld,
                        const product_line_record_type& aNow)
{
    const auto it = cards_.find(aCard);
    if (it == cards_.end())
        return;  // never read through the cache: the next load reads the file
    // A line that changed its number would otherwise stay listed under the old one as well.
    if (aOld && aOld->No != aNow.No)
        it->second->erase(aOld->No);
    it->second->put(aNow);
}

void CardLineCache::erase(const std::string& aCard, const product_line_record_type& aStored)
{
    const auto it = cards_.find(aCard);
    if (it != cards_.end())
        it->second->erase(aStored.No);
}

// Lines dated up to and including aUpTo go into List, and the rest wait in Later, so the final
// layers are worked out as of that day. joinLater() brings the rest back in.
void CardLines::load(int32_t aUpTo)
{
    std::vector<LinePtr> upTo;
    product_line_class_type::SerialBlock serials;
    // Cached lines are shared, not copied: Stored and the cache then refer to one object.
    if (std::shared_ptr<StoredLines> cached = cache_ ? cache_->shared(cacheKey()) : nullptr) {
        Stored = std::move(cached);
        for (const StoredLines::Entry& e : *Stored)
            take(e.Line, aUpTo, upTo, serials);
    } else {
        Stored = std::make_shared<StoredLines>();
        product_line_record_type rec{};
        rec.CtrlAcct = Card.CtrlAcct;
        rec.ProdCode = Card.ProdCode;
        rec.Store = Card.Store;
        // Only the three codes of the key are filled in, the remainder staying zero; ofCard() ends
        // the walk at the first line of another card.
        TKeyBuff key{};
        std::memcpy(key, &rec.CtrlAcct, sizeof rec.CtrlAcct + sizeof rec.ProdCode + sizeof rec.Store);
        int32_t ref = 0;
        for (lines_.SearchRecord(kLineByCard, key, ref, &rec); lines_.IsamOK && ofCard(rec);
             lines_.xNextRecord(kLineByCard, key, &rec)) {
            Stored->add(rec);
            take(rec, aUpTo, upTo, serials);
        }
        if (cache_ && keepRead_)
            cache_->keep(cacheKey(), Stored);
    }
    // Added in one go, so the layers are computed once for the whole list and not after each line.
    List.AddAll(std::move(upTo));
    if (List.Count() > 0)
        List.SetFinalLayers();
}

void CardLines::take(const product_line_record_type& rec, int32_t aUpTo, std::vector<LinePtr>& aUpToList,
                     product_line_class_type::SerialBlock& aSerials)
{
    // The first line in card order supplies the layer date passed on to every line copied after
    // it, so the lines have to arrive in that order.
    if (!Any)
        firstLayerDate_ = rec.flDate;
    Any = true;
    note(rec);
    auto l = std::make_unique<product_line_class_type>(aSerials);
    CopyProductLine(firstLayerDate_, rec, l->Line);
    (rec.Date <= aUpTo ? aUpToList : Later).push_back(std::move(l));
}

// Keeps running maxima over all lines seen, those set aside in Later included. Of receipts on the
// same date the one seen last wins, because the comparison accepts equal dates.
void CardLines::note(const product_line_record_type& rec)
{
    // Absolute values count, so provisional negative numbers are never handed out twice.
    maxNo_ = std::max(maxNo_, std::abs(int64_t(rec.No)));
    LatestDate = std::max(LatestDate, int32_t{rec.Date});  // copies of packed fields
    if (isIssueLine(rec))
        LatestIssueDate = std::max(LatestIssueDate, int32_t{rec.Date});
    if (isReceiptLine(rec) && (!hasReceipt_ || rec.Date >= latestReceipt_.Date)) {
        latestReceipt_ = rec;
        hasReceipt_ = true;
    }
}

// Builds the key from the raw bytes of the three codes at their full sizes, zero bytes included,
// so different codes cannot run together into the same key.
std::string cardCacheKey(const product_header_record_type& aCard)
{
    std::string key(sizeof aCard.CtrlAcct + sizeof aCard.ProdCode + sizeof aCard.Store, '\0');
    std::memcpy(key.data(), &aCard.CtrlAcct, sizeof aCard.CtrlAcct);
    std::memcpy(key.data() + sizeof aCard.CtrlAcct, &aCard.ProdCode, sizeof aCard.ProdCode);
    std::memcpy(key.data() + sizeof aCard.CtrlAcct + sizeof aCard.ProdCode, &aCard.Store, sizeof aCard.Store);
    return key;
}

LinePtr CardLines::newLine(char aKind, int32_t aDate, int32_t aUnits, const code_type& aCustCode,
                           const long_doc_type& aDoc)
{
    auto l = std::make_unique<product_line_class_type>();
    // A negative number marks a line not yet in the file. With 9 as the highest number so far, the
    // new lines get -10, then -11. write() inserts lines whose number is not positive.
    l->Line.No = -int32_t(++maxNo_);
    l->Line.CtrlAcct = Card.CtrlAcct;
    l->Line.ProdCode = Card.ProdCode;
    l->Line.Store = Card.Store;
    l->Line._type = aKind;
    l->Line.Date = aDate;
    l->Line.flDate = aDate;
    l->Line.Units = aUnits;
    l->Line.CustCode = aCustCode;
    l->Line.Doc = aDoc;
    return l;
}

// Without aCommit only the list and its layers change, and the card's totals and both files stay
// as they were.
void CardLines::addLine(LinePtr aLine, bool aCommit)
{
    List.Add(std::move(aLine));
    List.SetFinalLayers();
    if (!aCommit)
        return;
    // Settling comes first: it sets the totals that write() stores, and it throws before anything
    // is written if the units are out of range.
    settle();
    write();
}

void CardLines::joinLater()
{
    for (LinePtr& l : Later)
        List.Add(std::move(l));
    Later.clear();
    List.SetFinalLayers();
}

void CardLines::settle()
{
    for (const product_line_class_type* item : List)
        noteSaleDates(item->Line);
    QString msg;
    // The totals come back through references, which may not bind to the packed fields.
    int32_t onHandUnits = 0, onOrderUnits = 0;
    double onHand = 0;
    const bool inRange = List.TotalProduct(Card.Decimal, onHandUnits, onHand, onOrderUnits, msg);
    Card.OnOrderUnits = onOrderUnits;
    takeTotals(inRange, onHandUnits, onHand);
}

// Cheaper form of settle() for known additions: only their dates are looked at, and the on-order
// units stay as the card has them while the total is in range.
void CardLines::settleAdded(const std::vector<const product_line_class_type*>& aAdded)
{
    for (const product_line_class_type* item : aAdded)
        noteSaleDates(item->Line);
    QString msg;
    int32_t onHandUnits = 0;
    double onHand = 0;
    const bool inRange = List.OnHandTotal(Card.Decimal, onHandUnits, onHand, msg);
    if (!inRange)
        Card.OnOrderUnits = 0;  // as settle() leaves it
    takeTotals(inRange, onHandUnits, onHand);
}

// The dates only move forward, so taking a line away does not bring an earlier date back.
void CardLines::noteSaleDates(const product_line_record_type& l)
{
    if (isReceiptLine(l))
        Card.LstPrchDate = std::max(int32_t{Card.LstPrchDate}, int32_t{l.Date});  // copies of packed fields
    else if (isIssueLine(l) || isReservationLine(l))
        Card.LstSaleDate = std::max(int32_t{Card.LstSaleDate}, int32_t{l.Date});
}

// The card receives the totals even when they are out of range; the exception then stops the
// caller before it writes.
void CardLines::takeTotals(bool aInRange, int32_t aOnHandUnits, double aOnHand)
{
    Card.OnHandUnits = aOnHandUnits;
    Card.OnHand = aOnHand;
    if (!aInRange) {
        const QStringList texts = unitsOutOfRangeTexts(Card.Decimal, finalLayerUnits(List));
        throw EVexadorException(1017, texts[0], texts[1], texts[2]);
    }
}

// Looks only at the first receipt in List and so relies on the list holding the earliest one
// first. A date of 0 means none is recorded yet. On an equal date the document already recorded
// stays.
void CardLines::noteFirstReceipt()
{
    for (const product_line_class_type* item : List) {
        const product_line_record_type& l = item->Line;
        if (!isReceiptLine(l))
            continue;
        if (Card.FstPrch.Date == 0 || Card.FstPrch.Date > l.Date) {
            Card.FstPrch.Date = l.Date;
            Card.FstPrch.Doc = l.Doc;
        }
        break;
    }
}

bool CardLines::find(int32_t aNo, product_line_record_type& aRecord)
{
    TKeyBuff key{};
    std::memcpy(key, &aNo, sizeof aNo);
    int32_t ref = 0;
    lines_.FindRecord(kLineByNo, key, ref, &aRecord);
    return lines_.IsamOK;
}

// Deletes from the file and the stored images, not from List. A number the file does not have is
// passed over silently. find() comes first because DeleteRecord() acts on the record it located.
void CardLines::remove(int32_t aNo)
{
    product_line_record_type rec{};
    if (!find(aNo, rec))
        return;
    lines_.DeleteRecord();
    if (cache_) {
        const std::string key = cacheKey();
        Stored->erase(aNo);
        // When Stored is the cache's own object the line is already gone from it; only a separate
        // copy needs the second erase.
        if (cache_->find(key) != Stored.get())
            cache_->erase(key, rec);
        cache_->wrote(key, this);
    }
    AsLoaded = false;
}

// An unchanged card costs no file write. After the insert newCard_ is cleared, so later calls
// compare and update.
void CardLines::writeCard()
{
    if (newCard_) {
        std::memcpy(header_.Data(), &Card, sizeof Card);
        header_.InsertRecord();
        newCard_ = false;
    } else if (std::memcmp(header_.Data(), &Card, sizeof Card) != 0) {
        std::memcpy(header_.Data(), &Card, sizeof Card);
        header_.UpdateRecord();
    }
}

// Layer lines are skipped, as they are not stored. A line with a positive number is updated only
// if it differs, first from its image in Stored and then from the file's record. One that the file
// no longer has is inserted anew.
void CardLines::write(bool aOnlyNew)
{
    writeCard();
    std::vector<int32_t> renumbered;  // places of lines that took the file's number
    for (int32_t at = 0; at < List.Count(); ++at) {
        product_line_class_type* item = List.At(at);
        const product_line_record_type& l = item->Line;
        if (isLayerLine(l))
            continue;
        if (l.No > 0) {
            if (aOnlyNew)
                continue;
            const product_line_record_type* loaded = Stored->find(l.No);
            if (loaded && SameProductLine(*loaded, l))
                continue;
            product_line_record_type rec{};
            if (find(l.No, rec)) {
                if (SameProductLine(rec, l))
                    continue;
                // ProductLineToRecord() overwrites rec, so the old contents are copied first for
                // noteStored().
                const product_line_record_type before = rec;
                ProductLineToRecord(l, rec, Card.CtrlAcct, Card.ProdCode, Card.Store);
                put(rec);
                lines_.UpdateRecord();
                if (cache_)
                    noteStored(&before, rec);
                AsLoaded = false;
                continue;
            }
        }
        insertAt(at, renumbered);
    }
    checkRenumbered(renumbered);
}

void CardLines::writeAdded(const std::vector<const product_line_class_type*>& aAdded)
{
    writeCard();
    // The places are all taken before any line is numbered, which may move it in the order.
    std::vector<int32_t> places;
    places.reserve(aAdded.size());
    for (const product_line_class_type* l : aAdded) {
        const int32_t at = List.IndexOf(l);
        // The address is compared as well, so that another line at that place is not written by
        // mistake.
        if (at < 0 || List.At(at) != l)
            throw AssertionFailure(QStringLiteral("ERROR -> CardLines: an added line is not in the list"));
        places.push_back(at);
    }
    // Inserting in list order makes the file number the lines in the order the list holds them.
    std::sort(places.begin(), places.end());
    std::vector<int32_t> renumbered;
    for (const int32_t at : places)
        insertAt(at, renumbered);
    checkRenumbered(renumbered);
}

// The number is zeroed in a copy, so the list's own line keeps its provisional one until the file
// has assigned the real one.
void CardLines::insertAt(int32_t aAt, std::vector<int32_t>& aRenumbered)
{
    product_line_class_type* item = List.At(aAt);
    product_line_record_type rec{};
    product_line_record_type line = item->Line;
    line.No = 0;
    ProductLineToRecord(line, rec, Card.CtrlAcct, Card.ProdCode, Card.Store);
    put(rec);
    lines_.InsertRecord();
    if (cache_) {
        rec.No = static_cast<const product_line_record_type*>(lines_.Data())->No;  // as the file numbered it
        noteStored(nullptr, rec);
    }
    // With follows_ the list's line takes over the stored record and its number, so a later
    // write() can match it instead of inserting it again.
    if (follows_) {
        rec.No = static_cast<const product_line_record_type*>(lines_.Data())->No;
        CopyProductLine(firstLayerDate_, rec, item->Line);
        note(rec);
        aRenumbered.push_back(aAt);
    }
}

void CardLines::noteStored(const product_line_record_type* aOld, const product_line_record_type& aNow)
{
    const std::string key = cacheKey();
    if (aOld && aOld->No != aNow.No)
        Stored->erase(aOld->No);
    Stored->put(aNow);
    // The same test as in remove(): a shared object has just been changed through Stored and must
    // not be handled twice.
    if (cache_->find(key) != Stored.get())
        cache_->put(key, aOld, aNow);
    cache_->wrote(key, this);
}

// The numbers the file gave must keep each line where a load would put it.
void CardLines::checkRenumbered(const std::vector<int32_t>& aRenumbered)
{
    // This runs after all inserts, because a neighbour may have been renumbered too. A line that
    // no longer sorts strictly between its neighbours clears AsLoaded.
    for (const int32_t at : aRenumbered)
        if ((at > 0 && List.Compare(List.At(at - 1), List.At(at)) >= 0)
            || (at + 1 < List.Count() && List.Compare(List.At(at), List.At(at + 1)) >= 0))
            AsLoaded = false;
}

// Does a whole posting in its required order: all lines must be in the list before the first
// receipt and totals are taken, and the card must be complete before it is written.
void CardLines::writeWith(std::vector<LinePtr> aLines)
{
    for (LinePtr& l : aLines)
        List.Add(std::move(l));
    joinLater();
    noteFirstReceipt();
    settle();
    write();
}

QString CardLines::units(int64_t aUnits) const { return Fixed2String(Card.Decimal, clampUnits(aUnits)); }

// Compares raw bytes of all three codes; load() depends on it to stop at the end of the card.
bool CardLines::ofCard(const product_line_record_type& l) const
{
    return vx::sameBytes(l.CtrlAcct, Card.CtrlAcct)
           && vx::sameBytes(l.ProdCode, Card.ProdCode)
           && vx::sameBytes(l.Store, Card.Store);
}

// Only fills the line file's buffer; the insert or update that follows is what stores it.
void CardLines::put(const product_line_record_type& aRecord)
{
    std::memcpy(lines_.Data(), &aRecord, sizeof aRecord);
}

void raiseBalance(const CardLines& aCard, int32_t aDate, int64_t aBalance)
{
    throw EVexadorException(1125, aCard.units(aBalance), IntDate2Str4(aDate), aCard.cardKey());
}

void raiseOrder(const QString& aCardText, int32_t aLatest)
{
    throw EVexadorException(1128, IntDate2Str4(aLatest), aCardText);
}

// Names the card by product and store only, without the account or the quotes that cardText()
// adds.
void raiseOrder(const CardLines& aCard, int32_t aLatest)
{
    raiseOrder(Kbl2String(aCard.Card.ProdCode.raw()) + QLatin1Char(':') + Code2String(aCard.Card.Store), aLatest);
}

void raiseReserved(const CardLines& aCard, int64_t aUnits, int64_t aOnHand, int64_t aReserved)
{
    throw EVexadorException(1151, aCard.units(aUnits), aCard.units(aOnHand), aCard.units(aReserved));
}

}  // namespace vx
