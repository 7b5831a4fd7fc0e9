#include "debts/DrCrCard.h"

#include "data/ByValue.h"
#include "data/Comps.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/KBL.h"
#include "data/VxError.h"
#include "data/lBtrErr.h"
#include "debts/DrCrLines.h"
#include "ledger/Customer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vx {

namespace {

// The card's code and a line's compared as the key's collation sees them.
bool sameCodeText(const code_type& a, const code_type& b) { return LtUpperCase(a.text()) == LtUpperCase(b.text()); }

void lineKeyOf(const DrCrCardKey& aCard, TKeyBuff& aKey)
{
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

DrCrLoadResult loadCardLines(TxBtrieve& aDcln, const DrCrCardKey& aCard, TDrCrLineCollection& aList,
                             int32_t aFileRecords)
{
    aList.FreeAll();
    DrCrLoadResult result;
    result.FileRecords = aFileRecords;
    TKeyBuff key;
    lineKeyOf(aCard, key);
    int32_t ref = 0;
    drcr_line_record_type line{};
    std::vector<std::unique_ptr<drcr_line_class_type>> read;
    for (aDcln.SearchRecord(keys::DCLN::CodeCtrlAcctTypeLineNoDate, key, ref, &line);
         aDcln.IsamOK && sameCodeText(line.Code, aCard.Code) && vx::sameBytes(line.CtrlAcct, aCard.CtrlAcct) &&
         line._Type == aCard.Type;
         aDcln.xNextRecord(keys::DCLN::CodeCtrlAcctTypeLineNoDate, key, ref, &line)) {
        if (int32_t(read.size()) >= result.FileRecords) {
            result.Truncated = true;
            break;
        }
        line.Code = aCard.Code;
        auto item = std::make_unique<drcr_line_class_type>(line);
        item->Line.tmpNo = int32_t(read.size());
        read.push_back(std::move(item));
    }
    if (!aList.InsertAll(std::move(read)).empty())
        throw AssertionFailure(QStringLiteral("ERROR in DRCR_DLG.SetData: item not inserted"));
    return result;
}

int64_t cardBalance(const TDrCrLineCollection& aList)
{
    int64_t sum = 0;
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
    std::memcpy(key, aCard.Code.Chars, sizeof aCard.Code.Chars);
    int32_t ref = 0;
    for (aDchd.SearchRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &other);
         aDchd.IsamOK && vx::sameBytes(other.Code, aCard.Code);
         aDchd.xNextRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &other)) {
        if (other._Type == aCard.Type && vx::sameBytes(other.CtrlAcct, aCard.CtrlAcct))
            continue;  // the card itself
        sum += otherCardSign(aAcct, cardKeyOf(other), side) * int64_t{other.Balance};
    }
    return sum;
}

void saveCardLines(TxBtrieve& aDcln, TDrCrLineCollection& aLines, const DrCrCardKey& aNew, const DrCrCardKey& aOld)
{
    // The list's order becomes the stored order: a reload gives the same lines in the same places.
    for (int32_t i = 0; i < aLines.Count(); ++i) {
        drcr_line_record_type& l = aLines.At(i)->Line;
        l._Type = aNew.Type;
        l.CtrlAcct = aNew.CtrlAcct;
        l.Code = aNew.Code;
        l.LineNo = uint16_t(i);
    }

    TDrCrLineCollection stored(1, aLines.cryFlag, 1);
    stored.Duplicates = true;
    if (const DrCrLoadResult read = loadCardLines(aDcln, aOld, stored, aDcln.RecordCount()); read.Truncated)
        throw EDrCrLineCount(Kbl2String(aDcln.Name()), read.FileRecords);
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
        if (std::memcmp(&stored.At(at->second)->Line, &l, sizeof l) != 0)
            changedFor[s] = &l;
    }

    for (int32_t i = 0; i < stored.Count(); ++i) {
        const drcr_line_record_type* l = changedFor[std::size_t(i)];
        if (!l)
            continue;
        try {
            updateLine(aDcln, *l);
        } catch (const EBtrieveException& e) {
            if (e.ErrorCode() != vxbtr::kDuplicateKey || l->TransNo == 0)
                throw;
            releaseTransNo(aDcln, l->TransNo);
            updateLine(aDcln, *l);
        }
    }
    for (int32_t i = 0; i < stored.Count(); ++i) {
        if (storedDone[std::size_t(i)])
            continue;
        if (findLineByNo(aDcln, stored.At(i)->Line.No))
            aDcln.DeleteRecord();
    }
    for (const drcr_line_record_type* l : fresh) {
        drcr_line_record_type record = *l;
        record.No = 0;  // numbered by the file
        std::memcpy(aDcln.Data(), &record, sizeof record);
        aDcln.InsertRecord();
    }
    aLines.FreeAll();
}

}  // namespace vx
