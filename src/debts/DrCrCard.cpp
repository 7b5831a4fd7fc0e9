/*
 * Loads, sums and saves the lines of one debt card. A load takes the lines from the kept cards or
 * walks the line file's key, collects plain records, and puts them into the sorted list in one go.
 * A save stamps the list with the card's key, loads the stored lines the same way, pairs the two
 * by No, and then updates, deletes and inserts in that order before it hands the result to the
 * kept cards. The finds, updates and deletes share the line file's single record buffer and
 * position, so each write must directly follow the find that belongs to it.
 */
#include "debts/DrCrCard.h"

#include "data/ByValue.h"
#include "data/ChangeStamp.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/KBL.h"
#include "data/TxBtrieve.h"
#include "data/VxError.h"
#include "data/lBtrErr.h"
#include "debts/DrCrLines.h"
#include "ledger/Customer.h"
#include "ledger/LedgerRun.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vx {

namespace {

// The card's code and a line's compared as the key's collation sees them.
// Equal bytes need no case folding, and a card's lines nearly always carry its code as stored.
bool sameCodeText(const code_type& a, const code_type& b)
{
    return sameCode(a, b) || LtUpperCase(a.text()) == LtUpperCase(b.text());
}

void lineKeyOf(const DrCrCardKey& aCard, TKeyBuff& aKey)
{
    // LineNo and Date stay zero in the probe, so the walk begins at line number 0, the first that
    // saveCardLines gives out.
    drcr_line_record_type probe{};
    probe._Type = aCard.Type;
    probe.CtrlAcct = aCard.CtrlAcct;
    probe.Code = aCard.Code;
    std::memset(aKey, 0, sizeof aKey);
    Record2Key(dbDCLN, &probe, keys::DCLN::CodeCtrlAcctTypeLineNoDate, aKey);
}

// Positions the line file on line aNo (its record in the file's buffer); false when gone.
bool findLineByNo(TxBtrieve& aDcln, int32_t aNo)
{
    TKeyBuff key{};
    std::memcpy(key, &aNo, sizeof aNo);
    int32_t ref = 0;
    aDcln.FindRecord(keys::DCLN::No, key, ref, aDcln.Data());
    return aDcln.IsamOK;
}

void updateLine(TxBtrieve& aDcln, const drcr_line_record_type& aLine)
{
    // The find fills the file's buffer with the stored record, so the new contents are copied in
    // only afterwards. For the same reason aLine must not itself lie in that buffer.
    if (!findLineByNo(aDcln, aLine.No))
        throw EBtrieveException(aDcln.Name(), 4);  // another station deleted it meanwhile
    std::memcpy(aDcln.Data(), &aLine, sizeof aLine);
    aDcln.UpdateRecord();
}

// The stored line that holds aTransNo gives it up.
void releaseTransNo(TxBtrieve& aDcln, int32_t aTransNo)
{
    TKeyBuff key{};
    std::memcpy(key, &aTransNo, sizeof aTransNo);
    int32_t ref = 0;
    aDcln.FindRecord(keys::DCLN::TransNo, key, ref, aDcln.Data());
    // With no holder there is nothing to release; the caller's second update then fails again and
    // its exception goes out.
    if (!aDcln.IsamOK)
        return;
    auto& holder = *static_cast<drcr_line_record_type*>(aDcln.Data());
    holder.TransNo = 0;
    aDcln.UpdateRecord();
}

}  // namespace

EDrCrLineCount::EDrCrLineCount(const QString& aFileName, int32_t aRecords)
    : Error(QStringLiteral("Faile \"%1\" neteisingas įrašų skaičius: (#%2)").arg(aFileName).arg(aRecords))
{
}

DrCrCardKey cardKeyOf(const drcr_header_record_type& aCard) { return {aCard._Type, aCard.CtrlAcct, aCard.Code}; }

namespace {

bool sameCard(const DrCrCardKey& a, const DrCrCardKey& b)
{
    // Codes are compared by their bytes, without the case folding of sameCodeText: a card asked
    // for in another spelling is not found among the kept ones and is read.
    return a.Type == b.Type && vx::sameBytes(a.CtrlAcct, b.CtrlAcct) && vx::sameBytes(a.Code, b.Code);
}

constexpr std::size_t kKeptLines = 100000;

}  // namespace

bool DrCrStoredCards::current(const TxBtrieve& aDcln)
{
    const uint64_t now = changeStamp(aDcln);
    if (now == 0 || now != stamp_)
        cards_.clear();
    // The new stamp is taken over even when the cards were dropped, so that the read that follows
    // can be kept. With stamp_ 5 and now 7 the cards go, stamp_ becomes 7, and keepRead accepts
    // the lines if the stamp is still 7.
    stamp_ = now;
    return now != 0;
}

const std::vector<drcr_line_record_type>* DrCrStoredCards::find(const TxBtrieve& aDcln, const DrCrCardKey& aCard)
{
    if (!current(aDcln))
        return nullptr;
    for (Card& c : cards_)
        if (sameCard(c.Key, aCard)) {
            c.Used = ++uses_;
            // The pointer leads into cards_ and holds only until the next call that changes the
            // kept cards; loadCardLines copies the lines out at once.
            return &c.Lines;
        }
    return nullptr;
}

void DrCrStoredCards::keep(const DrCrCardKey& aCard, std::vector<drcr_line_record_type> aLines)
{
    std::erase_if(cards_, [&](const Card& c) { return sameCard(c.Key, aCard); });
    cards_.push_back({aCard, std::move(aLines), ++uses_});
    std::size_t lines = 0;
    for (const Card& c : cards_)
        lines += c.Lines.size();
    while (lines > kKeptLines && cards_.size() > 1) {
        // The card just added is last and is left out of the search, so it stays even when it
        // alone is over the limit. With 60,000 lines (least recently used) and 30,000 kept, a new
        // card of 50,000 makes 140,000; the first goes, and 80,000 remain.
        const auto oldest = std::min_element(cards_.begin(), cards_.end() - 1,
                                             [](const Card& a, const Card& b) { return a.Used < b.Used; });
        lines -= oldest->Lines.size();
        cards_.erase(oldest);
    }
}

void DrCrStoredCards::keepRead(const TxBtrieve& aDcln, const DrCrCardKey& aCard,
                               std::vector<drcr_line_record_type> aLines)
{
    // A stamp that moved between find and the end of the read means the lines may mix two states
    // of the file, so they are not kept.
    if (stamp_ != 0 && stamp_ == changeStamp(aDcln))
        keep(aCard, std::move(aLines));
}

void DrCrStoredCards::keepWritten(const TxBtrieve& aDcln, const DrCrCardKey& aReplaced, const DrCrCardKey& aWritten,
                                  std::vector<drcr_line_record_type>* aLines)
{
    // The others stay as they were only when they were current before the write.
    const uint64_t before = stamp_;
    // The stamp after the keeper's own write replaces the old one; otherwise the next find would
    // take that write for someone else's and drop every card.
    stamp_ = changeStamp(aDcln);
    if (before == 0 || stamp_ == 0 || !aLines) {
        cards_.clear();
        return;
    }
    // Both keys go first. When the card's key changed, neither is kept again and the next load
    // reads the file.
    std::erase_if(cards_, [&](const Card& c) { return sameCard(c.Key, aReplaced) || sameCard(c.Key, aWritten); });
    // Lines of the new key that were there before it was the card's are not among aLines.
    if (sameCard(aReplaced, aWritten))
        keep(aWritten, std::move(*aLines));
}

namespace {

// The card's lines as loadCardLines puts them into a list: the card's code, tmpNo the load
// position. Truncated when there are more than aFileRecords.
bool readStoredLines(TxBtrieve& aDcln, const DrCrCardKey& aCard, int32_t aFileRecords,
                     std::vector<drcr_line_record_type>& aLines)
{
    aLines.clear();
    TKeyBuff key;
    lineKeyOf(aCard, key);
    int32_t ref = 0;
    drcr_line_record_type line{};
    // The walk ends at the first record of another code, control account or type, so it relies on
    // the key holding a card's lines next to each other.
    for (aDcln.SearchRecord(keys::DCLN::CodeCtrlAcctTypeLineNoDate, key, ref, &line);
         aDcln.IsamOK && sameCodeText(line.Code, aCard.Code) && vx::sameBytes(line.CtrlAcct, aCard.CtrlAcct) &&
         line._Type == aCard.Type;
         aDcln.xNextRecord(keys::DCLN::CodeCtrlAcctTypeLineNoDate, key, ref, &line)) {
        // Tested before the line is added: with aFileRecords 3, three lines are a full read and a
        // fourth match ends it as truncated. This also stops a key chain that runs in a circle.
        if (int32_t(aLines.size()) >= aFileRecords)
            return true;
        line.Code = aCard.Code;
        line.tmpNo = int32_t(aLines.size());
        aLines.push_back(line);
    }
    return false;
}

void fillList(const std::vector<drcr_line_record_type>& aLines, TDrCrLineCollection& aList)
{
    // Lines of one load have different tmpNo values, so no two compare as equal and the list has
    // no reason to decline one.
    if (!aList.InsertAllLines(aLines).empty())
        throw AssertionFailure(QStringLiteral("ERROR in DRCR_DLG.SetData: item not inserted"));
}

}  // namespace

DrCrLoadResult loadCardLines(TxBtrieve& aDcln, const DrCrCardKey& aCard, TDrCrLineCollection& aList,
                             int32_t aFileRecords, DrCrStoredCards* aKept)
{
    return loadCardLines(aDcln, aCard, aList, [aFileRecords] { return aFileRecords; }, aKept);
}

DrCrLoadResult loadCardLines(TxBtrieve& aDcln, const DrCrCardKey& aCard, TDrCrLineCollection& aList,
                             const std::function<int32_t()>& aFileRecords, DrCrStoredCards* aKept)
{
    aList.FreeAll();
    DrCrLoadResult result;
    // Kept lines count as a complete load: the record count is not asked, and FileRecords stays 0.
    if (const std::vector<drcr_line_record_type>* kept = aKept ? aKept->find(aDcln, aCard) : nullptr) {
        fillList(*kept, aList);
        return result;
    }
    result.FileRecords = aFileRecords();
    std::vector<drcr_line_record_type> read;
    result.Truncated = readStoredLines(aDcln, aCard, result.FileRecords, read);
    fillList(read, aList);
    // A truncated read is not kept, as it would later pass for the whole card. The list is filled
    // first because the vector is moved away here.
    if (aKept && !result.Truncated)
        aKept->keepRead(aDcln, aCard, std::move(read));
    return result;
}

int64_t cardBalance(const TDrCrLineCollection& aList)
{
    int64_t sum = 0;
    // Rounding goes line by line, not over the total: two nets of 0.0040 give 0, where their sum
    // of 0.0080 would round to 0.01.
    for (const drcr_line_class_type* item : aList)
        sum += drcrLineRoundedNet(item->Line);
    return sum;
}

int32_t cardLastDate(const TDrCrLineCollection& aList, int32_t aStored)
{
    int32_t last = aStored;
    for (const drcr_line_class_type* item : aList)
        last = std::max(last, int32_t{item->Line.Date});
    return last;
}

char counterSideOf(TxBtrieve& aAcct, const DrCrCardKey& aCard)
{
    if (aCard.Type == 'C' || aCard.Type == 'D' || aCard.Type == 'L')
        return debtCardSide(aAcct, aCard.Type, aCard.CtrlAcct);
    return 'b';
}

int otherCardSign(TxBtrieve& aAcct, const DrCrCardKey& aOther, char aSide)
{
    switch (aOther.Type) {
    case 'C': {
        const char otherSide = debtCardSide(aAcct, 'C', aOther.CtrlAcct);
        if (otherSide == 0)
            return 0;
        return otherSide == aSide ? -1 : 1;
    }
    case 'D': return aSide == 'l' ? -1 : 1;
    case 'L': return aSide != 'l' ? -1 : 1;
    default: return 0;
    }
}

int64_t counterBalance(TxBtrieve& aDchd, TxBtrieve& aAcct, const DrCrCardKey& aCard)
{
    const char side = counterSideOf(aAcct, aCard);
    if (side == 0)
        return 0;
    int64_t sum = 0;
    drcr_header_record_type other{};
    TKeyBuff key{};
    // Only the code is set and the rest of the key stays zero, so the walk starts at the
    // customer's first card.
    std::memcpy(key, aCard.Code.Chars, sizeof aCard.Code.Chars);
    int32_t ref = 0;
    for (aDchd.SearchRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &other);
         aDchd.IsamOK && vx::sameBytes(other.Code, aCard.Code);
         aDchd.xNextRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &other)) {
        if (other._Type == aCard.Type && vx::sameBytes(other.CtrlAcct, aCard.CtrlAcct))
            continue;  // the card itself
        // For a 'D' card, another 'D' card with balance 100 counts -100 and an 'L' card with
        // balance 30 counts +30, together -70.
        sum += otherCardSign(aAcct, cardKeyOf(other), side) * int64_t{other.Balance};
    }
    return sum;
}

void saveCardLines(TxBtrieve& aDcln, TDrCrLineCollection& aLines, const DrCrCardKey& aNew, const DrCrCardKey& aOld,
                   DrCrStoredCards* aKept)
{
    // The list's order becomes the stored order: a reload gives the same lines in the same places.
    for (int32_t i = 0; i < aLines.Count(); ++i) {
        // This must come before the pairing below, which compares whole records: a new key or a
        // new place in the list makes a line a changed one.
        drcr_line_record_type& l = aLines.At(i)->Line;
        l._Type = aNew.Type;
        l.CtrlAcct = aNew.CtrlAcct;
        l.Code = aNew.Code;
        l.LineNo = uint16_t(i);
    }

    TDrCrLineCollection stored(1, aLines.cryFlag, 1);
    stored.Duplicates = true;
    if (const DrCrLoadResult read = loadCardLines(aDcln, aOld, stored, [&aDcln] { return aDcln.RecordCount(); }, aKept);
        read.Truncated)
        throw EDrCrLineCount(Kbl2String(aDcln.Name()), read.FileRecords);
    bool othersChanged = false;  // a stored line, of whatever card, gave its journal entry up
    std::unordered_map<int32_t, int32_t> storedAt;  // No -> index in stored
    storedAt.reserve(std::size_t(stored.Count()));
    for (int32_t i = 0; i < stored.Count(); ++i)
        storedAt.emplace(vx::byValue(stored.At(i)->Line.No), i);

    // Pair each line of the card with its stored self; an identical pair writes nothing.
    std::vector<const drcr_line_record_type*> changedFor(std::size_t(stored.Count()), nullptr);
    std::vector<bool> storedDone(std::size_t(stored.Count()), false);
    std::vector<const drcr_line_record_type*> fresh;
    for (const drcr_line_class_type* item : aLines) {
        const drcr_line_record_type& l = item->Line;
        const auto at = l.No > 0 ? storedAt.find(l.No) : storedAt.end();
        if (at == storedAt.end()) {
            fresh.push_back(&l);
            continue;
        }
        const std::size_t s = std::size_t(at->second);
        if (storedDone[s]) {
            fresh.push_back(&l);  // a second line claiming the same No is a new one
            continue;
        }
        storedDone[s] = true;
        // Every byte counts, tmpNo included, which in the stored copy is the load position.
        if (std::memcmp(&stored.At(at->second)->Line, &l, sizeof l) != 0)
            changedFor[s] = &l;
    }

    // Updates and deletes come before the inserts, so a TransNo that a stored line gives up is
    // free when a new line brings it.
    for (int32_t i = 0; i < stored.Count(); ++i) {
        const drcr_line_record_type* l = changedFor[std::size_t(i)];
        if (!l)
            continue;
        try {
            updateLine(aDcln, *l);
        } catch (const EBtrieveException& e) {
            if (e.ErrorCode() != vxbtr::kDuplicateKey || l->TransNo == 0)
                throw;
            // Two lines may swap journal entries: the first update meets a duplicate, the other
            // line is set to 0, and the repeat succeeds; the other line's own update then finds
            // its new number free. The repeat has to find its line again, because the release
            // moved the file's position and buffer.
            releaseTransNo(aDcln, l->TransNo);
            othersChanged = true;
            updateLine(aDcln, *l);
        }
    }
    for (int32_t i = 0; i < stored.Count(); ++i) {
        if (storedDone[std::size_t(i)])
            continue;
        // A line already gone is passed over here, while a changed line that is gone raises an
        // error in updateLine.
        if (findLineByNo(aDcln, stored.At(i)->Line.No))
            aDcln.DeleteRecord();
    }
    std::unordered_map<const drcr_line_record_type*, int32_t> numbered;  // a fresh line -> its No
    for (const drcr_line_record_type* l : fresh) {
        drcr_line_record_type record = *l;
        record.No = 0;  // numbered by the file
        std::memcpy(aDcln.Data(), &record, sizeof record);
        aDcln.InsertRecord();
        // After the insert the buffer holds the number the file gave. The line's address serves as
        // the map key, which works because aLines owns its items until FreeAll at the end.
        if (aKept)
            numbered.emplace(l, static_cast<const drcr_line_record_type*>(aDcln.Data())->No);
    }
    // A reload reads the lines in the list's order (LineNo), as the list holds them but for
    // tmpNo and a fresh line's No, unless LineNo ran out of numbers.
    if (aKept) {
        std::vector<drcr_line_record_type> written;
        // LineNo has 16 bits, so 65,536 lines get 0 to 65,535 and one more would start again at 0
        // and be read out of place. A released TransNo may belong to a line the list still shows
        // with its old value.
        const bool known = !othersChanged && aLines.Count() <= 0x10000;
        if (known) {
            written.reserve(std::size_t(aLines.Count()));
            for (const drcr_line_class_type* item : aLines) {
                drcr_line_record_type l = item->Line;
                if (const auto at = numbered.find(&item->Line); at != numbered.end())
                    l.No = at->second;
                l.tmpNo = int32_t(written.size());
                written.push_back(l);
            }
        }
        aKept->keepWritten(aDcln, aOld, aNew, known ? &written : nullptr);
    }
    aLines.FreeAll();
}

}  // namespace vx
