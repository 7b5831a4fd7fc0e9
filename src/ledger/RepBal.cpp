/*
 * Computes the rows of balance and turnover reports from two sources: the amounts stored per
 * period in the account records, and the ledger lines not yet posted. A row starts with its
 * account's stored amounts, and the line walks feed unposted debits and credits into it through
 * the placing functions. CompleteAncestorRows has to run before RollUpUnposted, which throws when
 * a parent row is absent. Finishing comes after the roll-up, because it adds the stored amounts to
 * the same pairs that the roll-up carries to the parents. The file objects passed in have one
 * current position and key each, so a lookup in one function moves the file for its caller too.
 */
#include "ledger/RepBal.h"

#include "data/Acct_Dat.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "data/Period_Dat.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/AccountBalance.h"
#include "shell/ReportLayout.h"

#include <QSet>
#include <algorithm>
#include <cstring>
#include <vector>

namespace vx::repbal {

namespace {

// Periods are numbered from 1 to this limit, and period p is kept at index p - 1 of PeriodAmounts.
constexpr int kPeriodCount = 60;

// A period outside the limit counts as zero, so callers can loop over any span without checking it
// first.
int64_t periodAmount(const account_record_type& a, int p)
{
    return p >= 1 && p <= kPeriodCount ? a.PeriodAmounts[p - 1] : 0;
}

// Carries only the unposted pairs upward. The stored TDAmount and ThisAmount stay out, since
// rowOfAccount reads them for the parent from the parent's own record. The flag goes up as well,
// so a parent stays active even when its children's amounts cancel out.
void addUnposted(account_balance_class_type& aParent, const account_balance_class_type& aChild)
{
    aParent.ToDateBal = AddDrCr(aParent.ToDateBal, '+', aChild.ToDateBal);
    aParent.ThisPeriod = AddDrCr(aParent.ThisPeriod, '+', aChild.ThisPeriod);
    for (std::size_t k = 0; k < aChild.thisPeriod.size() && k < aParent.thisPeriod.size(); ++k)
        aParent.thisPeriod[k] = AddDrCr(aParent.thisPeriod[k], '+', aChild.thisPeriod[k]);
    if (aChild.zFlag)
        aParent.zFlag = true;
}

}  // namespace

// Answers from the index alone, without reading a header: it searches for status 'I' at the first
// date and looks at the key that comes back. That key may lie past the last 'I' entry or after
// aEnd, so both parts are tested.
bool postedWithin(TVexaBtrieve& aHeaders, int32_t aBegin, int32_t aEnd)
{
    gl_trans_header_record_type probe{};
    probe.Status = 'I';
    probe.TransDate = aBegin;
    TKeyBuff key{};
    Record2Key(dbGLTH, &probe, keys::GLTH::StatusTransDate, key);
    aHeaders.SearchKey(keys::GLTH::StatusTransDate, key);
    if (!aHeaders.IsamOK)
        return false;
    gl_trans_header_record_type found{};
    // The key holds the status first and the date directly after it; the copies depend on that
    // layout.
    std::memcpy(&found.Status, key, sizeof found.Status);
    std::memcpy(&found.TransDate, key + sizeof found.Status, sizeof found.TransDate);
    return found.Status == 'I' && found.TransDate <= aEnd;
}

// On success the file stands on the found account, and CompleteAncestorRows reads the record from
// Data() straight afterwards. The buffer is cleared first so that no bytes of an earlier, longer
// key remain behind the code.
bool findAccount(TVexaBtrieve& aAccounts, const code_type& aCode)
{
    aAccounts.SetKeyNumber(keys::ACCT::Code);
    std::memset(aAccounts.Key(), 0, sizeof(TKeyBuff));
    std::memcpy(aAccounts.Key(), aCode.Chars, sizeof aCode.Chars);
    return aAccounts.FindEqualRecord();
}

// Gives a byte image whose plain comparison follows the order of the journal index; the range
// tests compare these images instead of the raw codes.
QByteArray journalSortKey(const code_type& aCode)
{
    TKeyBuff key{};
    std::memcpy(key, aCode.Chars, sizeof aCode.Chars);
    QByteArray image;
    Key2SortString(dbGLJL, keys::GLJL::Code, key, image);
    return image;
}

// The same for account codes. The image serves as a row's SortKey and is what the account range is
// compared with.
QByteArray accountSortKey(const code_type& aCode)
{
    TKeyBuff key{};
    std::memcpy(key, aCode.Chars, sizeof aCode.Chars);
    QByteArray image;
    Key2SortString(dbACCT, keys::ACCT::Code, key, image);
    return image;
}

BalanceVariant trialBalanceVariant() { return {}; }

// Turns the dates into period numbers for the stored amounts, where 0 means no period. Dates past
// the last period are placed so that the sums still work: with 24 periods and both dates later,
// From becomes 25 and To 24, so the opening takes periods 1 to 24 and the span itself is empty. A
// date before the first period stays 0.
PostedPeriods postedPeriods(const period_dates_record_type& aPeriods, int32_t aFrom, int32_t aTo)
{
    PostedPeriods p{vx::periodOfDate(aPeriods, aFrom), vx::periodOfDate(aPeriods, aTo)};
    const int last = aPeriods.NPeriods;
    if (last == 0)
        return p;
    int32_t lastBegin = 0, lastEnd = 0;
    vx::periodBounds(aPeriods, uint8_t(last), lastBegin, lastEnd);
    if (p.From == 0 && aFrom > lastEnd)
        p.From = last + 1;
    if (p.To == 0 && aTo > lastEnd)
        p.To = last;
    return p;
}

// Adds the periods before aFrom to the beginning balance. For aFrom 4 that is BegBal plus periods
// 1 to 3; for 0 or 1 it is BegBal alone.
int64_t PostedOpeningAmount(const account_record_type& aAccount, int aFrom)
{
    int64_t sum = aAccount.BegBal;
    for (int p = 1; p < aFrom && p <= kPeriodCount; ++p)
        sum += aAccount.PeriodAmounts[p - 1];
    return sum;
}

// Both ends are included. A start below 1 is raised to 1, and an end before the start gives 0.
int64_t PostedPeriodAmount(const account_record_type& aAccount, int aFrom, int aTo)
{
    int64_t sum = 0;
    for (int p = std::max(aFrom, 1); p <= aTo; ++p)
        sum += periodAmount(aAccount, p);
    return sum;
}

// Fills in the posted side of a row only; the unposted pairs are left for the placing functions.
// An opening of 50 and a movement of -50 still mark the row active, as each amount is tested by
// itself and not their sum.
std::unique_ptr<account_balance_class_type> rowOfAccount(const account_record_type& aAccount,
                                                         const PostedPeriods& aPeriods)
{
    auto row = std::make_unique<account_balance_class_type>();
    row->Account = aAccount.Code;
    row->Level = aAccount.Level;
    row->Parent = aAccount.Parent;
    row->AccType = aAccount.AccType;
    row->Group = aAccount.Group;
    row->TDAmount = PostedOpeningAmount(aAccount, aPeriods.From);
    row->ThisAmount = PostedPeriodAmount(aAccount, aPeriods.From, aPeriods.To);
    row->zFlag = row->TDAmount != 0 || row->ThisAmount != 0;
    row->SortKey = accountSortKey(aAccount.Code);
    return row;
}

// Makes a row with one slot per period: aFrom 4 and aCount 3 give slots 0 to 2 for periods 4 to 6.
std::unique_ptr<account_balance_class_type> turnoverRowOf(const account_record_type& aAccount, int aFrom,
                                                          int aCount)
{
    auto row = rowOfAccount(aAccount, PostedPeriods{aFrom, aFrom + aCount - 1});
    const int count = std::max(aCount, 0);
    row->thisAmount.resize(std::size_t(count));
    row->thisPeriod.resize(std::size_t(count));
    bool posted = row->TDAmount != 0;
    for (int k = 0; k < count; ++k) {
        row->thisAmount[std::size_t(k)] = periodAmount(aAccount, aFrom + k);
        posted = posted || row->thisAmount[std::size_t(k)] != 0;
    }
    // The flag from rowOfAccount is replaced, because it rests on the sum of the span. Amounts of
    // 100 in one period and -100 in the next add up to zero there, yet the account did move.
    // Without any period columns the row counts as inactive.
    row->zFlag = count > 0 && posted;
    return row;
}

// Adds an unposted line to the column of its period, or to the opening when the period comes
// before aFrom. With aFrom 4, period 5 goes to slot 1 and period 3 to the opening. The flag is set
// as soon as a line is not zero, so lines that cancel out still leave the row active.
void PlaceTurnoverLine(account_balance_class_type& aRow, const DrCr& aPair, int aPeriod, int aFrom)
{
    if (IsZeroDrCr(aPair))
        return;
    aRow.zFlag = true;
    const int k = aPeriod - aFrom;
    DrCr& target = aPeriod < aFrom || k >= int(aRow.thisPeriod.size()) ? aRow.ToDateBal
                                                                        : aRow.thisPeriod[std::size_t(k)];
    target = AddDrCr(target, '+', aPair);
}

// Stored amounts exist only per whole period, so a date inside a period cannot split them. If such
// a period has posted amounts, the start moves back to its first day or the end forward to its
// last. The header index is asked first, as that is one search per date; the accounts are walked
// only for a date still unsettled.
AlignedDates AlignReportDates(TVexaBtrieve& aHeaders, TVexaBtrieve& aAccounts,
                              const period_dates_record_type& aPeriods, int32_t aFrom, int32_t aTo,
                              const AccountBounds& aRange)
{
    AlignedDates d{aFrom, aTo, false, false};
    const uint8_t pFrom = vx::periodOfDate(aPeriods, aFrom);
    const uint8_t pTo = vx::periodOfDate(aPeriods, aTo);
    int32_t b1 = 0, e1 = 0, b2 = 0, e2 = 0;
    if (pFrom != 0)
        vx::periodBounds(aPeriods, pFrom, b1, e1);
    if (pTo != 0)
        vx::periodBounds(aPeriods, pTo, b2, e2);
    if (pFrom != 0 && d.From != b1 && postedWithin(aHeaders, b1, e1)) {
        d.From = b1;
        d.Moved = true;
    }
    if (pTo != 0 && d.To != e2 && postedWithin(aHeaders, b2, e2)) {
        d.To = e2;
        d.Moved = true;
    }
    // A date needs no more work if it lies in no period or already stands on its period's
    // boundary.
    bool fromDone = pFrom == 0 || d.From == b1;
    bool toDone = pTo == 0 || d.To == e2;
    if (!fromDone || !toDone) {
        aAccounts.SetKeyNumber(keys::ACCT::Code);
        std::memset(aAccounts.Key(), 0, sizeof(TKeyBuff));
        // The walk ends as soon as both dates are settled, so one account with an amount in each
        // period can be enough.
        for (bool found = aAccounts.FindGreaterOrEqualRecord(); found && (!fromDone || !toDone);
             found = aAccounts.NextRecord()) {
            const auto* a = static_cast<const account_record_type*>(aAccounts.Data());
            const QByteArray image = accountSortKey(a->Code);
            if (image < aRange.From)
                continue;
            // Accounts come in code order, so the first one past the upper bound ends the walk. An
            // empty bound means there is no upper limit.
            if (!aRange.To.isEmpty() && image > aRange.To)
                break;
            if (pFrom != 0 && periodAmount(*a, pFrom) != 0) {
                d.From = b1;
                d.ClearNarrowed = true;
                fromDone = true;
            }
            if (pTo != 0 && periodAmount(*a, pTo) != 0) {
                d.To = e2;
                d.ClearNarrowed = true;
                toDone = true;
            }
        }
    }
    // Stored amounts are kept by account and period with no journal, so moved dates also ask for
    // the narrowing to be cleared.
    if (d.Moved)
        d.ClearNarrowed = true;
    return d;
}

// There is no lower date test on purpose: lines before the report's start belong to its opening
// balance. The status passed in is the one chosen by unpostedStatus.
bool IsReportedLine(char aStatus, const gl_trans_header_record_type& aHeader, int32_t aTo,
                    const JournalBounds& aJournals)
{
    if (aStatus != 'N' || aHeader.Mode != 'N' || aHeader.TransDate > aTo)
        return false;
    if (!aJournals.Narrowed)
        return true;
    const QByteArray image = journalSortKey(aHeader.Journal);
    return image >= aJournals.From && image <= aJournals.To;
}

// Reports differ in whether the line or its header decides that an entry is unposted; the variant
// makes that choice.
char unpostedStatus(char aLineStatus, const gl_trans_header_record_type& aHeader, const BalanceVariant& aVariant)
{
    return aVariant.UnpostedTest == BalanceVariant::Unposted::LineStatus ? aLineStatus : aHeader.Status;
}

// A line dated on aFrom itself belongs to the period, an earlier one to the opening. Later dates
// are not tested here, so lines after the report's end have to be dropped beforehand, as
// IsReportedLine does.
void PlaceLine(account_balance_class_type& aRow, const DrCr& aPair, int32_t aDate, int32_t aFrom,
               const BalanceVariant& aVariant)
{
    if (IsZeroDrCr(aPair))
        return;
    aRow.zFlag = true;
    DrCr& target = aDate < aFrom ? aRow.ToDateBal : aRow.ThisPeriod;
    target = aVariant.RoundLines ? AddDrCrRounded(target, '+', aPair) : AddDrCr(target, '+', aPair);
}

// With no lines taken there is nothing unposted to carry upward, so the roll-up can be left out. A
// variant may also leave it out when only detail rows are shown.
bool RollUpWanted(int aTaken, IncludeRows aInclude, const BalanceVariant& aVariant)
{
    return aTaken > 0 && !(aVariant.RollUpOnlyBeyondDetail && aInclude == IncludeRows::Detail);
}

// Follows each row's parents up to level '1' and adds the summary rows that are not in the list,
// so that the roll-up finds every parent it asks for.
void CompleteAncestorRows(TABalCollection& aList, TVexaBtrieve& aAccounts, const PostedPeriods& aPeriods,
                          const BalanceVariant& aVariant, const std::function<void()>& aStep)
{
    // The list grows while it is walked; rows inserted before the walked one shift it on.
    for (int32_t i = 0; i < aList.Count(); ++i) {
        account_balance_class_type* start = aList.At(i);
        if (aStep)
            aStep();
        // The set starts afresh for each starting row. If A names B as its parent and B names A,
        // the walk from A meets A again and is stopped.
        QSet<QByteArray> visited{start->SortKey};
        account_balance_class_type* row = start;
        while (row->Level > '1') {
            const code_type parentCode = row->Parent;
            account_balance_class_type* parent = aList.Find(parentCode);
            if (!parent) {
                if (!aVariant.CreateMissingSummaries || !findAccount(aAccounts, parentCode))
                    throw EVexadorException(1052, QStringLiteral("sąskaitos"), Code2String(parentCode));
                const auto& account = *static_cast<const account_record_type*>(aAccounts.Data());
                parent = aList.Add(aVariant.MakeRow ? aVariant.MakeRow(account) : rowOfAccount(account, aPeriods));
                // With the walked row at index 5, a parent inserted at 2 pushes it to 6, and i
                // follows. The inserted row needs no turn of its own, because the inner loop goes
                // on from it to its parents.
                if (aList.IndexOf(parent) <= i)
                    ++i;
            }
            // Without a LoopNotice a loop is an error that ends the report; with one it is
            // announced, this row's climb stops, and the remaining rows are still handled.
            if (visited.contains(parent->SortKey)) {
                // A loop, through the starting row or above it.
                if (!aVariant.LoopNotice)
                    throw EVexadorException(1094, QStringLiteral("sąskaitos"), Code2String(row->Account));
                aVariant.LoopNotice(Code2String(row->Account));
                break;
            }
            visited.insert(parent->SortKey);
            row = parent;
        }
    }
}

// Hands the parent lookup and the adding to rollUpRows. A missing parent throws here rather than
// losing the child's amounts from the totals above it.
void RollUpUnposted(TABalCollection& aList, const std::function<void()>& aStep)
{
    rollUpRows(
        aList,
        [&aList](const account_balance_class_type& aRow, bool aSummaryPass) {
            account_balance_class_type* parent = aList.Find(aRow.Parent);
            if (!parent)
                throw EVexadorException(1036, aSummaryPass ? QStringLiteral("RTrbActv -> ") + Code2String(aRow.Parent) +
                                                                 QStringLiteral(" not Found")
                                                           : QStringLiteral("RepTrBal-> Account ") +
                                                                 Code2String(aRow.Parent));
            return parent;
        },
        addUnposted, aStep);
}

// Returns the requested journals along with the file's full range, as text for display and as sort
// images for comparison. The journals count as narrowed when either end differs from the file's
// own: for a file running from AP to SJ, a request for AP to GJ is narrowed.
JournalRange journalRange(TVexaBtrieve& aJournals, const QString& aFrom, const QString& aTo)
{
    TKeyBuff first{}, last{}, frKey{}, toKey{};
    aJournals.FirstKey(keys::GLJL::Code, first);
    if (!aJournals.IsamOK)
        throw EVexadorException(1020, QStringLiteral("žurnalo"));
    aJournals.LastKey(keys::GLJL::Code, last);
    JournalRange r;
    Key2String(dbGLJL, keys::GLJL::Code, first, r.First);
    Key2String(dbGLJL, keys::GLJL::Code, last, r.Last);
    Key2SortString(dbGLJL, keys::GLJL::Code, first, r.Whole.From);
    Key2SortString(dbGLJL, keys::GLJL::Code, last, r.Whole.To);
    String2Key(dbGLJL, keys::GLJL::Code, aFrom, frKey);
    String2Key(dbGLJL, keys::GLJL::Code, aTo, toKey);
    constexpr std::size_t kCode = sizeof(code_type::Chars);
    // Only the bytes of the code are compared, not the rest of the key buffers.
    r.Bounds.Narrowed = std::memcmp(frKey, first, kCode) != 0 || std::memcmp(toKey, last, kCode) != 0;
    Key2SortString(dbGLJL, keys::GLJL::Code, frKey, r.Bounds.From);
    Key2SortString(dbGLJL, keys::GLJL::Code, toKey, r.Bounds.To);
    r.From = aFrom;
    r.To = aTo;
    return r;
}

// Replaces bounds and texts together, so that the range printed on the report matches the one the
// lines are tested with.
void dropJournalFilter(JournalRange& aRange)
{
    aRange.Bounds = aRange.Whole;
    aRange.From = aRange.First;
    aRange.To = aRange.Last;
}

namespace {

// The headers of a walk of lines. The lines come in account order and their headers in none,
// so a keyed read per header costs a search of the file each; once a walk has read as many
// as a quarter of the file holds, the headers come from one read of the whole file in number
// order instead. One saved after that read is read by its key, as before it.
class WalkHeaders {
public:
    explicit WalkHeaders(TVexaBtrieve& aHeaders) : file_(aHeaders) {}

    // The result may point to read_, which the next keyed lookup overwrites, so walkLinesAlong
    // copies the header before going on. A null result means that no header has this number.
    const gl_trans_header_record_type* find(int32_t aHeaderNo)
    {
        // Lookups are counted only until the file is loaded. With 1000 headers the threshold is
        // 250, and the 251st lookup loads them all.
        if (!loaded_ && ++lookups_ > threshold())
            load();
        if (loaded_) {
            auto it = std::lower_bound(all_.begin(), all_.end(), aHeaderNo,
                                       [](const gl_trans_header_record_type& h, int32_t no) { return h.HeaderNo < no; });
            if (it != all_.end() && it->HeaderNo == aHeaderNo)
                return &*it;
        }
        file_.SetKeyNumber(keys::GLTH::HeaderNo);
        std::memset(file_.Key(), 0, sizeof(TKeyBuff));
        std::memcpy(file_.Key(), &aHeaderNo, sizeof aHeaderNo);
        if (!file_.FindEqualRecord())
            return nullptr;
        read_ = *static_cast<const gl_trans_header_record_type*>(file_.Data());
        return &read_;
    }

private:
    int64_t threshold()
    {
        // The value -1 means not worked out yet, so the record count is asked for once. The floor
        // of 16 applies to small files: 40 headers would give 10, but 16 is used.
        if (threshold_ < 0)
            threshold_ = std::max<int64_t>(16, file_.RecordCount() / 4);
        return threshold_;
    }

    void load()
    {
        loaded_ = true;
        all_.reserve(std::size_t(std::max<int64_t>(0, file_.RecordCount())));
        file_.SetKeyNumber(keys::GLTH::HeaderNo);
        for (bool found = file_.FirstRecord(); found; found = file_.NextRecord())
            all_.push_back(*static_cast<const gl_trans_header_record_type*>(file_.Data()));
        auto byNumber = [](const gl_trans_header_record_type& a, const gl_trans_header_record_type& b) {
            return a.HeaderNo < b.HeaderNo;
        };
        // The binary search in find() needs this order; the sort runs only if the file did not
        // deliver the headers that way.
        if (!std::is_sorted(all_.begin(), all_.end(), byNumber))
            std::sort(all_.begin(), all_.end(), byNumber);
    }

    TVexaBtrieve& file_;
    std::vector<gl_trans_header_record_type> all_;  // in number order once loaded
    gl_trans_header_record_type read_{};
    int64_t lookups_ = 0;
    int64_t threshold_ = -1;
    bool loaded_ = false;
};

// The headers of a walk of lines in number order: an entry's lines are numbered as they are
// written, so their headers mostly come in number order too, and are read along the header
// file beside the lines; one that comes out of that order is searched by its key.
class AscendingHeaders {
public:
    explicit AscendingHeaders(TVexaBtrieve& aHeaders) : file_(aHeaders) {}

    // Tries the current header, then a few steps forward, then a keyed search. Every miss ends in
    // the search, so numbers that come out of order cost time but do not change the result.
    const gl_trans_header_record_type* find(int32_t aHeaderNo)
    {
        if (have_ && at_.HeaderNo == aHeaderNo)
            return &at_;
        file_.SetKeyNumber(keys::GLTH::HeaderNo);
        if (have_ && at_.HeaderNo < aHeaderNo) {
            // A few headers without lines are stepped over; a longer gap is searched.
            for (int step = 0; step < 8 && file_.NextRecord(); ++step) {
                at_ = *static_cast<const gl_trans_header_record_type*>(file_.Data());
                if (at_.HeaderNo == aHeaderNo)
                    return &at_;
                if (at_.HeaderNo > aHeaderNo)
                    break;
            }
        }
        std::memset(file_.Key(), 0, sizeof(TKeyBuff));
        std::memcpy(file_.Key(), &aHeaderNo, sizeof aHeaderNo);
        // A failed search clears have_, so the next call neither answers from the old header nor
        // steps on from it.
        have_ = file_.FindEqualRecord();
        if (!have_)
            return nullptr;
        at_ = *static_cast<const gl_trans_header_record_type*>(file_.Data());
        return &at_;
    }

private:
    TVexaBtrieve& file_;
    gl_trans_header_record_type at_{};
    bool have_ = false;
};

}  // namespace

namespace {

// Reads the lines in the order of aKey from aFrom on and passes each accepted one to aVisit with
// its header. It returns false only when aStep asks to stop, and throws if a line's header cannot
// be found.
template <class Headers>
bool walkLinesAlong(TKeyNumber aKey, TVexaBtrieve& aLines, TVexaBtrieve& aHeaders, const TKeyBuff& aFrom,
                    const QByteArray& aToImage, const std::function<bool()>& aStep, const LineFilter& aFilter,
                    const LineVisit& aVisit)
{
    Headers headers(aHeaders);
    gl_trans_header_record_type header{};
    int32_t headerNo = 0;
    bool haveHeader = false;
    aLines.SetKeyNumber(aKey);
    std::memcpy(aLines.Key(), aFrom, sizeof(TKeyBuff));
    for (bool found = aLines.FindGreaterOrEqualRecord(); found; found = aLines.NextRecord()) {
        // Called for every line read, including those filtered out below, so a long run of
        // unwanted lines can still be interrupted.
        if (!aStep())
            return false;
        // The line is copied because Data() belongs to the file and its contents change when the
        // file moves.
        const auto line = *static_cast<const trans_detail_record_type*>(aLines.Data());
        // The bound is an account image, and leaving the loop at the first larger one is right
        // only when the lines come in account order. An empty image leaves the walk open to the
        // end of the file.
        if (!aToImage.isEmpty()) {
            TKeyBuff key{};
            Record2Key(dbGLTD, &line, keys::GLTD::Account, key);
            QByteArray image;
            Key2SortString(dbGLTD, keys::GLTD::Account, key, image);
            if (image > aToImage)
                break;
        }
        // Filtering comes before the header lookup, so rejected lines cost no header read.
        if (aFilter && !aFilter(line))
            continue;
        // Neighbouring lines of one entry share the copied header. The flag is needed for the
        // first line, whose number could equal the initial 0.
        if (!haveHeader || line.HeaderNo != headerNo) {
            const gl_trans_header_record_type* h = headers.find(line.HeaderNo);
            if (!h)
                throw EVexadorException(1052, QStringLiteral("Įrašo #"), QString::number(line.HeaderNo));
            header = *h;
            headerNo = line.HeaderNo;
            haveHeader = true;
        }
        aVisit(line, header);
    }
    return true;
}

}  // namespace

// Account order scatters the header numbers, so this walk uses the cache that can load the whole
// header file.
bool walkLines(TVexaBtrieve& aLines, TVexaBtrieve& aHeaders, const TKeyBuff& aFrom, const QByteArray& aToImage,
               const std::function<bool()>& aStep, const LineFilter& aFilter, const LineVisit& aVisit)
{
    return walkLinesAlong<WalkHeaders>(keys::GLTD::Account, aLines, aHeaders, aFrom, aToImage, aStep, aFilter, aVisit);
}

// Walks in line number order with no upper bound. The filter and the visitor stand in the opposite
// order to walkLines.
bool walkAllLines(TVexaBtrieve& aLines, TVexaBtrieve& aHeaders, const std::function<bool()>& aStep,
                  const LineVisit& aVisit, const LineFilter& aFilter)
{
    const TKeyBuff first{};
    return walkLinesAlong<AscendingHeaders>(keys::GLTD::No, aLines, aHeaders, first, {}, aStep, aFilter, aVisit);
}

// Puts the stored amounts on the account group's normal side, next to the unposted pairs. For a
// group on the credit side, a stored 500 and an unposted debit of 120 give Dr 120 and Cr 500
// before netting. It adds to the pairs, so it must run once per row.
void FinishBalanceRow(account_balance_class_type& aRow, BalanceForm aForm)
{
    switch (vx::normalSideOfGroup(aRow.Group)) {
    case 'C':
        aRow.ToDateBal.Cr += aRow.TDAmount;
        aRow.ThisPeriod.Cr += aRow.ThisAmount;
        break;
    case 'D':
        aRow.ToDateBal.Dr += aRow.TDAmount;
        aRow.ThisPeriod.Dr += aRow.ThisAmount;
        break;
    default:
        break;
    }
    // The closing pair is summed before any netting, from the full debits and credits.
    aRow.Current = AddDrCr(aRow.ToDateBal, '+', aRow.ThisPeriod);
    switch (aForm) {
    case BalanceForm::Balances:
        NetDrCr(aRow.ToDateBal);
        NetDrCr(aRow.ThisPeriod);
        NetDrCr(aRow.Current);
        break;
    case BalanceForm::DebitCredit:
        break;
    // The period keeps its debits and credits apart here, since they are the turnover; only the
    // opening and closing pairs are netted.
    case BalanceForm::Turnover:
        NetDrCr(aRow.ToDateBal);
        NetDrCr(aRow.Current);
        break;
    }
}

// The per-period counterpart of FinishBalanceRow; it leaves Current alone. The two vectors are
// read in step, so thisAmount must be at least as long as thisPeriod, as turnoverRowOf makes them.
void FinishTurnoverRow(account_balance_class_type& aRow, bool aNet)
{
    const char side = vx::normalSideOfGroup(aRow.Group);
    auto onNormalSide = [side](DrCr& aPair, int64_t aAmount) {
        if (side == 'C')
            aPair.Cr += aAmount;
        else if (side == 'D')
            aPair.Dr += aAmount;
    };
    onNormalSide(aRow.ToDateBal, aRow.TDAmount);
    for (std::size_t k = 0; k < aRow.thisPeriod.size(); ++k)
        onNormalSide(aRow.thisPeriod[k], aRow.thisAmount[k]);
    if (!aNet)
        return;
    NetDrCr(aRow.ToDateBal);
    for (DrCr& pair : aRow.thisPeriod)
        NetDrCr(pair);
}

// The account range limits detail rows only; with All, summary rows outside it are still shown.
// Level and activity are tested for every kind of row that gets this far.
bool IsShownRow(const account_balance_class_type& aRow, const ShowOptions& aOptions)
{
    const bool detail = aRow.AccType == 'D';
    switch (aOptions.Include) {
    case IncludeRows::Detail:
        if (!detail || !aOptions.Range.contains(aRow.SortKey))
            return false;
        break;
    case IncludeRows::All:
        if (detail && !aOptions.Range.contains(aRow.SortKey))
            return false;
        break;
    case IncludeRows::Summary:
        if (detail)
            return false;
        break;
    }
    if (aRow.Level < aOptions.FromLevel || aRow.Level > aOptions.ToLevel)
        return false;
    return aRow.zFlag || aOptions.Inactive;
}

// Unlike IsShownRow this has no account range and no lower level, and summaries can be switched
// off as a group.
bool isShownStatementRow(char aAccType, char aLevel, bool aActive, const StatementShow& aOptions)
{
    if (aAccType != 'D' && !aOptions.Summaries)
        return false;
    return aLevel <= aOptions.ToLevel && (aActive || aOptions.Inactive);
}

// Only the first character counts, so "12" gives '1'; blank text gives the caller's default.
char levelOf(const QString& aText, char aEmpty)
{
    const QByteArray t = aText.trimmed().toLatin1();
    return t.isEmpty() ? aEmpty : t[0];
}

void startBalanceGrids(TReportGrids& aGrids, int aColumns, int aFirstRight, int aLastRight)
{
    TStringGrid& types = aGrids.sgHeader;
    types.setColCount(aColumns);
    types.setRowCount(1);
    types.setCell(0, 0, QStringLiteral("TEXT"));
    for (int c = aFirstRight; c <= aLastRight; ++c)
        types.setCell(c, 0, QStringLiteral("mRight"));
    TStringGrid& body = aGrids.sgReportLines;
    body.setColCount(aColumns);
    body.FixedCols = 1;
    // Rows already in the body are kept; an empty body gets one row.
    if (body.RowCount() == 0)
        body.setRowCount(1);
    TStringGrid& page = aGrids.sgNewPage;
    page.setColCount(aColumns);
    page.FixedCols = 1;
    page.setRowCount(1);
    aGrids.Used[0] = aGrids.Used[1] = aGrids.Used[2] = aGrids.Used[3] = true;
}

// Only detail rows are added, because a summary row already contains its children and would count
// them twice. Rows must be finished first, as Current is worked out there.
void addToTotals(BalanceTotals& aTotals, const account_balance_class_type& aRow)
{
    if (aRow.AccType != 'D')
        return;
    aTotals.ToDateBal = AddDrCr(aTotals.ToDateBal, '+', aRow.ToDateBal);
    aTotals.ThisPeriod = AddDrCr(aTotals.ThisPeriod, '+', aRow.ThisPeriod);
    aTotals.Current = AddDrCr(aTotals.Current, '+', aRow.Current);
}

}  // namespace vx::repbal
