/*
 * Small helpers for the ledger's runs and reports: keyed finds, code comparison and balance
 * arithmetic. The keyed finds put the key and the key number into the file itself and then search,
 * so each call replaces the file's previous key.
 */
#include "ledger/LedgerRun.h"
#include "shell/Run.h"

#include "data/DcmRound.h"
#include "data/Vexa_DB.h"
#include "data/lBtrieve.h"
#include "ledger/AccountBalance.h"
#include "ledger/GlEntry.h"

#include <algorithm>
#include <cstring>

namespace vx {

std::unique_ptr<TVexaBtrieve> openDataFile(db_type aDb)
{
    auto f = std::make_unique<TVexaBtrieve>(aDb);
    f->Open();
    return f;
}

void setKey(TBtrieve& aFile, TKeyNumber aKeyNo, const void* aKey, std::size_t aLen)
{
    // Cleared first so that a key shorter than the last one keeps no tail of it; a key longer than
    // the buffer is cut to fit.
    std::memset(aFile.Key(), 0, sizeof(TKeyBuff));
    std::memcpy(aFile.Key(), aKey, std::min(aLen, sizeof(TKeyBuff)));
    aFile.SetKeyNumber(aKeyNo);
}

bool findEqual(TBtrieve& aFile, TKeyNumber aKeyNo, const void* aKey, std::size_t aLen)
{
    setKey(aFile, aKeyNo, aKey, aLen);
    return aFile.FindEqualRecord();
}

bool findGreaterOrEqual(TBtrieve& aFile, TKeyNumber aKeyNo, const void* aKey, std::size_t aLen)
{
    setKey(aFile, aKeyNo, aKey, aLen);
    return aFile.FindGreaterOrEqualRecord();
}

bool firstByKey(TBtrieve& aFile, TKeyNumber aKeyNo)
{
    aFile.SetKeyNumber(aKeyNo);
    return aFile.FirstRecord();
}

code_type codeOf(const char* aCode)
{
    code_type c{};
    c.setRaw(QByteArrayView(aCode));
    return c;
}

code_type fallbackAccountCode()
{
    code_type c{};
    c.setText(FallbackAccount);
    return c;
}

// Compared in place: the debt and ledger walks ask this of every line they read.
bool sameCode(const code_type& a, const code_type& b)
{
    // A code that fills the whole field has no terminator, so its length stops at MaxLength; bytes
    // after a terminator do not count.
    const auto length = [](const code_type& c) {
        return std::size_t(std::find(c.Chars, c.Chars + code_type::MaxLength, '\0') - c.Chars);
    };
    const std::size_t n = length(a);
    return n == length(b) && std::memcmp(a.Chars, b.Chars, n) == 0;
}

int64_t signedLineAmount(char aGroup, const new_balance_record_type& aBal)
{
    // With debit 200 and credit 500 a group of side 'C' gets 300 and one of side 'D' gets -300.
    switch (normalSideOfGroup(aGroup)) {
    case 'C': return aBal.Credit - aBal.Debit;
    case 'D': return aBal.Debit - aBal.Credit;
    default: return 0;
    }
}

int64_t roundToCents(int64_t aAmount) { return centsHalfEven(aAmount) * 100; }

}  // namespace vx
