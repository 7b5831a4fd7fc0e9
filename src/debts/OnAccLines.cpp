/*
 * Keeps one person's card lines sorted, loads them, totals them and writes an edited set back as
 * the difference from the stored one. The save pairs identical lines first, then updates by No,
 * deletes what is left over and inserts what is new. The database steps share the record buffer
 * aOaln.Data() and the file's current position, so a find between preparing a record and writing
 * it replaces both.
 */
#include "debts/OnAccLines.h"

#include "data/DcmRound.h"
#include "data/TxBtrieve.h"
#include "data/Vexa_Dat.h"
#include "data/lBtrErr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int32_t ToaLineCollection::Compare(const oa_line_class_type* const& aKey1, const oa_line_class_type* const& aKey2) const
{
    const on_account_line_record_type& a = aKey1->Line;
    const on_account_line_record_type& b = aKey2->Line;
    const int32_t da = a.Date, db = b.Date;
    if (da != db)
        return da < db ? -1 : 1;
    const uint16_t la = a.LineNo, lb = b.LineNo;
    if (la != lb)
        return la < lb ? -1 : 1;
    const int32_t na = a.No, nb = b.No;
    return na < nb ? -1 : na > nb ? 1 : 0;
}

int32_t ToaTransCollection::Compare(const oa_trans_class_type* const& aKey1, const oa_trans_class_type* const& aKey2) const
{
    return aKey1->TransNo < aKey2->TransNo ? -1 : aKey1->TransNo > aKey2->TransNo ? 1 : 0;
}

// Insert's result is dropped because a repeated number is no error here, whereas loadOnAccLines
// raises on it.
void ToaTransCollection::Add(int32_t aTransNo)
{
    static_cast<void>(Insert(std::make_unique<oa_trans_class_type>(aTransNo)));
}

// Adding 5, 0, 9 and 5 gives 9, 5: last means the highest number, not the latest added.
std::vector<int32_t> ToaTransCollection::Entries() const
{
    std::vector<int32_t> out;
    for (const oa_trans_class_type* item : *this)
        if (item->TransNo != 0)
            out.push_back(item->TransNo);
    std::reverse(out.begin(), out.end());
    return out;
}

namespace vx {

namespace {

// On success the record found is in aOaln.Data() and is current, which is what a following
// UpdateRecord or DeleteRecord acts on.
bool findByNo(TxBtrieve& aOaln, int32_t aNo)
{
    TKeyBuff key{};
    std::memcpy(key, &aNo, sizeof aNo);
    int32_t ref = 0;
    aOaln.FindRecord(keys::OALN::No, key, ref, aOaln.Data());
    return aOaln.IsamOK;
}

// The stored line holding aTransNo gives it up to the line being saved.
void releasePersonTransNo(TxBtrieve& aOaln, int32_t aTransNo)
{
    TKeyBuff key{};
    std::memcpy(key, &aTransNo, sizeof aTransNo);
    int32_t ref = 0;
    aOaln.FindRecord(keys::OALN::TransNo, key, ref, aOaln.Data());
    if (!aOaln.IsamOK)
        return;
    static_cast<on_account_line_record_type*>(aOaln.Data())->TransNo = 0;
    aOaln.UpdateRecord();
}

// The caller must have made the line's stored record current. A clash over the journal link is
// settled by one retry; a second failure goes up to the caller.
void updateOnAccLine(TxBtrieve& aOaln, const on_account_line_record_type& aLine)
{
    std::memcpy(aOaln.Data(), &aLine, sizeof aLine);
    try {
        aOaln.UpdateRecord();
    } catch (const EBtrieveException& e) {
        if (e.ErrorCode() != vxbtr::kDuplicateKey || aLine.TransNo == 0)
            throw;
        // Taken before the release, whose own find moves to another record. GetDirect then returns
        // here but refills the buffer, so aLine has to be copied in again.
        const int32_t position = aOaln.Position();
        releasePersonTransNo(aOaln, aLine.TransNo);
        aOaln.GetDirect(position);
        std::memcpy(aOaln.Data(), &aLine, sizeof aLine);
        aOaln.UpdateRecord();
    }
}

}  // namespace

int64_t onAccRounded(int64_t aAmount) { return int64_t(std::llround(RoundMoney(-2, 1, double(aAmount)))); }

// Each line is rounded before it is added, so the balance can differ from the raw total rounded
// once.
int64_t onAccBalance(const ToaLineCollection& aLines)
{
    int64_t sum = 0;
    for (const oa_line_class_type* item : aLines)
        sum += onAccRounded(item->Line.Amount);
    return sum;
}

void loadOnAccLines(TxBtrieve& aOaln, const person_code_type& aPerson, ToaLineCollection& aList)
{
    // Cleared first, so an empty person code leaves an empty list and not the previous card.
    aList.FreeAll();
    if (aPerson.isEmpty())
        return;
    on_account_line_record_type probe{};
    probe.PersonCode = aPerson;
    TKeyBuff key{};
    std::memcpy(key, probe.PersonCode.Chars, sizeof probe.PersonCode.Chars);
    // The key is the person code followed by LineNo; zero bytes there start the search at the
    // person's first line.
    std::memset(key + sizeof probe.PersonCode.Chars, 0, sizeof probe.LineNo);
    int32_t ref = 0;
    on_account_line_record_type line{};
    for (aOaln.SearchRecord(keys::OALN::PersonCodeLineNo, key, ref, &line);
         aOaln.IsamOK && std::memcmp(line.PersonCode.Chars, aPerson.Chars, sizeof aPerson.Chars) == 0;
         aOaln.xNextRecord(keys::OALN::PersonCodeLineNo, key, ref, &line)) {
        if (aList.Insert(std::make_unique<oa_line_class_type>(line)))
            throw EBtrieveException(aOaln.Name(), vxbtr::kDuplicateKey);  // two lines of one No
    }
}

int32_t saveOnAccLines(TxBtrieve& aOaln, const ToaLineCollection& aStored, ToaLineCollection& aNew,
                       const person_code_type& aPerson, int32_t aLink)
{
    const int32_t count = aNew.Count();
    for (int32_t i = 0; i < count; ++i) {
        on_account_line_record_type& l = aNew.At(i)->Line;
        l.PersonCode = aPerson;
        l.LineNo = uint16_t(i);
    }
    // Which stored line each new one is, and which are identical to their stored selves.
    std::vector<bool> storedDone(std::size_t(aStored.Count()), false);
    std::vector<int32_t> pairOf(std::size_t(count), -1);
    for (int32_t i = 0; i < count; ++i) {
        const on_account_line_record_type& l = aNew.At(i)->Line;
        for (int32_t s = 0; s < aStored.Count(); ++s) {
            if (storedDone[std::size_t(s)])
                continue;
            // The whole record is compared byte by byte, and storedDone lets a stored line pair
            // only once.
            if (std::memcmp(&aStored.At(s)->Line, &l, sizeof l) == 0) {
                storedDone[std::size_t(s)] = true;
                pairOf[std::size_t(i)] = s;
                break;
            }
        }
    }
    std::vector<int32_t> fresh;
    for (int32_t i = 0; i < count; ++i) {
        if (pairOf[std::size_t(i)] >= 0)
            continue;
        const on_account_line_record_type& l = aNew.At(i)->Line;
        int32_t s = -1;
        // No 0 marks a new line. A line whose No matches no unpaired stored line is inserted as
        // well.
        if (l.No != 0)
            for (int32_t k = 0; k < aStored.Count() && s < 0; ++k)
                if (!storedDone[std::size_t(k)] && aStored.At(k)->Line.No == l.No)
                    s = k;
        if (s < 0) {
            fresh.push_back(i);
            continue;
        }
        storedDone[std::size_t(s)] = true;
        pairOf[std::size_t(i)] = s;
        if (!findByNo(aOaln, l.No))
            throw EBtrieveException(aOaln.Name(), vxbtr::kConflict);  // another user deleted it
        updateOnAccLine(aOaln, l);
    }
    // Deleting before inserting frees the keys of vanished lines. A line already gone from the
    // file is skipped.
    for (int32_t s = 0; s < aStored.Count(); ++s)
        if (!storedDone[std::size_t(s)] && findByNo(aOaln, aStored.At(s)->Line.No))
            aOaln.DeleteRecord();
    for (const int32_t i : fresh) {
        on_account_line_record_type& l = aNew.At(i)->Line;
        l.No = 0;  // numbered by the file
        std::memcpy(aOaln.Data(), &l, sizeof l);
        try {
            aOaln.InsertRecord();
        } catch (const EBtrieveException& e) {
            // A new line takes its journal link from the line that holds it, as an update does.
            if (e.ErrorCode() != vxbtr::kDuplicateKey || l.TransNo == 0)
                throw;
            // Unlike an update, an insert needs no return to an earlier position; only the buffer
            // has to be refilled.
            releasePersonTransNo(aOaln, l.TransNo);
            std::memcpy(aOaln.Data(), &l, sizeof l);
            aOaln.InsertRecord();
        }
        // Rereads the inserted record to learn its No, which goes into the caller's aNew.
        aOaln.GetDirect(aOaln.Position());
        l.No = static_cast<const on_account_line_record_type*>(aOaln.Data())->No;
    }
    return aLink >= 0 && aLink < count ? aNew.At(aLink)->Line.No : 0;
}

}  // namespace vx
