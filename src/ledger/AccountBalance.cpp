#include "ledger/AccountBalance.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/lBtrieve.h"

#include <cstring>

namespace vx {

namespace {

const gl_trans_header_record_type& headerOf(TBtrieve& aHeaders, int32_t aHeaderNo)
{
    aHeaders.SetKeyNumber(keys::GLTH::HeaderNo);
    std::memcpy(aHeaders.Key(), &aHeaderNo, sizeof aHeaderNo);
    if (!aHeaders.FindEqualRecord())
        throw EVexadorException(1052, QStringLiteral("ORŽ įrašo"), QString::number(aHeaderNo));
    return *static_cast<const gl_trans_header_record_type*>(aHeaders.Data());
}

// Whether a line of aHeader adds to the balance at aDate, whose period is aPeriod (0 outside
// the periods) beginning on aPeriodBegin. Posting moves a period's lines into PeriodAmounts
// as a whole, so the part of the date's own period comes from its posted lines up to the
// date. A posted reversing entry carries the first day of the next period instead of its
// own date, and its amounts sit in the period before that day: it counts on every day of
// that period, and from the next period on through PeriodAmounts alone.
bool countsAt(const gl_trans_header_record_type& aHeader, const period_dates_record_type& aPeriods, int aPeriod,
              int32_t aPeriodBegin, int32_t aDate, const BalanceJournals* aJournals)
{
    if (aHeader.Status == 'N') {
        if (aHeader.Mode != 'N' || aHeader.TransDate > aDate)
            return false;
        if (!aJournals)
            return true;
        const QByteArray journal = Code2SortString(aHeader.Journal);
        return journal >= aJournals->From && journal <= aJournals->To;
    }
    if (aHeader.Status != 'I' || aHeader.Mode == 'P' || aPeriod == 0)
        return false;
    if (aHeader.Mode == 'v')
        return vx::periodOfDate(aPeriods, IncIntDate(aHeader.TransDate, -1, 0, 0)) == aPeriod;
    return aHeader.TransDate >= aPeriodBegin && aHeader.TransDate <= aDate;
}

}  // namespace

char normalSideOfGroup(char aGroup)
{
    switch (aGroup) {
    case 'K': case 'N': case 'P': case 'l':
        return 'C';
    case 'T': case 'b': case 'd':
        return 'D';
    default:
        return 0;
    }
}

std::optional<int64_t> accountBalanceAt(const BalanceFiles& aFiles, const period_dates_record_type& aPeriods,
                                        const QString& aCode, int32_t aDate, const BalanceProgress& aProgress,
                                        const BalanceJournals* aJournals)
{
    const QByteArray code = String2Kbl(aCode);
    TBtrieve& accounts = *aFiles.Accounts;
    accounts.SetKeyNumber(keys::ACCT::Code);
    code_type key{};
    key.setRaw(code);
    std::memcpy(accounts.Key(), key.Chars, sizeof key.Chars);
    if (!accounts.FindEqualRecord())
        return std::nullopt;
    const auto account = *static_cast<const account_record_type*>(accounts.Data());
    const char side = normalSideOfGroup(account.Group);

    DrCr pair;
    auto addNormal = [&](int64_t amount) {
        if (side == 'C')
            pair.Cr += amount;
        else if (side == 'D')
            pair.Dr += amount;
    };
    addNormal(account.BegBal);
    const int period = vx::periodOfDate(aPeriods, aDate);
    for (int p = 1; p < period; ++p)
        addNormal(account.PeriodAmounts[p - 1]);
    int32_t periodBegin = 0;
    int32_t periodEnd = 0;
    if (period > 0)
        vx::periodBounds(aPeriods, uint8_t(period), periodBegin, periodEnd);

    TBtrieve& lines = *aFiles.Lines;
    lines.SetKeyNumber(keys::GLTD::Account);
    std::memcpy(lines.Key(), key.Chars, sizeof key.Chars);
    const QString wanted = LtUpperCase(Kbl2String(key.raw()));
    int read = 0;
    for (bool found = lines.FindGreaterOrEqualRecord(); found; found = lines.NextRecord()) {
        const auto line = *static_cast<const trans_detail_record_type*>(lines.Data());
        if (LtUpperCase(Kbl2String(line.Account.raw())) != wanted)
            break;
        if (aProgress)
            aProgress(++read);
        const gl_trans_header_record_type& header = headerOf(*aFiles.Headers, line.HeaderNo);
        if (countsAt(header, aPeriods, period, periodBegin, aDate, aJournals))
            pair = AddDrCrRounded(pair, '+', DrCr{line.Bal.Debit, line.Bal.Credit});
    }
    if (side == 'C')
        return pair.Cr - pair.Dr;
    if (side == 'D')
        return pair.Dr - pair.Cr;
    return 0;
}

}  // namespace vx
