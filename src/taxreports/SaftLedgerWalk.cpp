/*
 * Hands ledger journal records one at a time to the caller's own condition and handler, and puts
 * codes, dates and amounts into the shape the audit file needs. Both walks position a file shared
 * through the run, copy each record out and pass on the copy before stepping further. The two
 * status functions share the run's ShownDate, which decides whether a date has to be shown again.
 */
#include "taxreports/SaftLedgerWalk.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "taxreports/SaftRun.h"

#include <algorithm>
#include <cstring>

namespace vx::saft {

void WalkSaftHeaders(SaftRun& aRun, TKeyNumber aKey, const gl_trans_header_record_type& aFrom,
                     const std::function<bool(const gl_trans_header_record_type&)>& aWhile,
                     const std::function<void(const gl_trans_header_record_type&)>& aEach)
{
    TVexaBtrieve& headers = aRun.file(dbGLTH);
    TKeyBuff key{};
    Record2Key(dbGLTH, &aFrom, aKey, key);
    for (bool ok = findGreaterOrEqual(headers, aKey, key, std::size_t(KeyLength(dbGLTH, aKey))); ok;
         ok = headers.NextRecord()) {
        const gl_trans_header_record_type header = rec<gl_trans_header_record_type>(headers);
        if (!aWhile(header))
            break;
        // Many headers a walk passes over are not written: the stop is heard at each one read.
        aRun.Hooks.checkStop();
        aEach(header);
    }
}

// findEqual lands on the first line of aHeaderNo, but NextRecord runs on into the next
// transaction's lines, so the number is compared again at each record.
void WalkSaftLines(SaftRun& aRun, std::int32_t aHeaderNo,
                   const std::function<void(const trans_detail_record_type&)>& aEach)
{
    TVexaBtrieve& lines = aRun.file(dbGLTD);
    for (bool ok = findEqual(lines, keys::GLTD::HeaderNo, &aHeaderNo, sizeof aHeaderNo); ok; ok = lines.NextRecord()) {
        const trans_detail_record_type line = rec<trans_detail_record_type>(lines);
        if (line.HeaderNo != aHeaderNo)
            break;
        aEach(line);
    }
}

code_type StoredSaftCode(const std::string& aBytes)
{
    // Input shorter than the field leaves zero bytes at the end of the code; longer input is cut
    // to the field's size.
    code_type code{};
    std::memcpy(code.Chars, aBytes.data(), std::min(aBytes.size(), sizeof code.Chars));
    return code;
}

void ShowSaftDate(SaftRun& aRun, std::int32_t aDate)
{
    if (aRun.ShownDate == aDate)
        return;
    aRun.ShownDate = aDate;
    aRun.Hooks.showStatus(IntDate2Str(aDate));
}

void ShowSaftText(SaftRun& aRun, const QString& aText)
{
    // Forgetting the date lets ShowSaftDate put the same date back after this text has replaced
    // it.
    aRun.ShownDate = 0;
    aRun.Hooks.showStatus(aText);
}

// Dr 500 with Cr -200 becomes Dr 700 and Cr 0; Dr -300 with Cr 0 becomes Dr 0 and Cr 300.
DrCr SaftLineSides(const DrCr& aBal)
{
    const auto positive = [](std::int64_t v) { return std::max<std::int64_t>(v, 0); };
    const auto negative = [](std::int64_t v) { return std::min<std::int64_t>(v, 0); };
    return {positive(aBal.Dr) - negative(aBal.Cr), positive(aBal.Cr) - negative(aBal.Dr)};
}

int SaftHeadersBetween(SaftRun& aRun, TKeyNumber aKey, const gl_trans_header_record_type& aFrom,
                       const gl_trans_header_record_type& aTo)
{
    TKeyBuff from{}, to{};
    Record2Key(dbGLTH, &aFrom, aKey, from);
    Record2Key(dbGLTH, &aTo, aKey, to);
    return RecordsInKeyRange(aRun.file(dbGLTH), aKey, from, to);
}

}  // namespace vx::saft
