#include "ledger/GlEntry.h"
#include "ledger/LedgerRun.h"
#include "ledger/Post.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "data/ReadSnapshot.h"
#include "data/Vexa_DB.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

int32_t TABalCollection::Compare(const account_balance_sheet_record_type* const& Key1,
                                 const account_balance_sheet_record_type* const& Key2) const
{
    return vx::compareAccountCodes(Key1->Code, Key2->Code);
}

account_balance_sheet_record_type* TABalCollection::Find(const code_type& aCode) const
{
    account_balance_sheet_record_type key{};
    key.Code = aCode;
    const account_balance_sheet_record_type* k = &key;
    int32_t index = 0;
    return Search(k, index) ? At(index) : nullptr;
}

namespace vx {

int compareAccountCodes(const code_type& a, const code_type& b)
{
    // The chart's key compares the whole field by the weights of the collating sequence.
    for (std::size_t i = 0; i < code_type::Size; ++i) {
        const int wa = VexaAltColSeq.Weights[uint8_t(a.Chars[i])];
        const int wb = VexaAltColSeq.Weights[uint8_t(b.Chars[i])];
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    return 0;
}

namespace {

constexpr char kCancelled = 'P';
constexpr char kReversing = 'v';

// An item with the account's chart fields and no amounts.
std::unique_ptr<account_balance_sheet_record_type> newItem(const account_record_type& a)
{
    auto item = std::make_unique<account_balance_sheet_record_type>();
    item->Code = a.Code;
    item->Level = a.Level;
    item->Parent = a.Parent;
    item->AccType = a.AccType;
    item->Group = a.Group;
    return item;
}

// The files of a run, opened for its length.
struct PostFiles {
    std::unique_ptr<TVexaBtrieve> acct = openDataFile(dbACCT);
    std::unique_ptr<TVexaBtrieve> gljl = openDataFile(dbGLJL);
    std::unique_ptr<TVexaBtrieve> glth = openDataFile(dbGLTH);
    std::unique_ptr<TVexaBtrieve> gltd = openDataFile(dbGLTD);
};

class PostRun {
public:
    PostRun(const PostOptions& aOptions, const RunHooks& aHooks) : options_(aOptions), hooks_(aHooks) {}
    PostResult Run();

private:
    void Bounds();
    void CheckPrintedJournals();
    void CheckFallbackAccount();
    void CollectSummaryAccounts();
    struct Header {
        int32_t Position;
        int32_t No;
    };
    std::vector<Header> UnpostedHeaders();
    void PostHeaders(const std::vector<Header>& aHeaders);
    bool ReadHeader(const Header& aHeader);
    void PostHeader(const Header& aHeader);
    account_balance_sheet_record_type& ItemOf(const code_type& aAccount);
    account_balance_sheet_record_type& FindOrAddItem(const code_type& aAccount);
    void RollUp();
    void WriteAccounts();

    const PostOptions& options_;
    const RunHooks& hooks_;
    PostFiles files_;
    TABalCollection items_;
    // The chart's other accounts, read with the summary ones: a line's account becomes an item
    // without a seek of its own.
    TABalCollection chart_;
    // A code's bytes, hashed a word at a time: asked for every line.
    using CodeBytes = std::array<char, sizeof(code_type::Chars)>;
    struct CodeBytesHash {
        size_t operator()(const CodeBytes& aCode) const noexcept
        {
            uint64_t h = 0;
            for (size_t i = 0; i < aCode.size(); i += 8) {
                uint64_t w = 0;
                std::memcpy(&w, aCode.data() + i, std::min<size_t>(8, aCode.size() - i));
                h = (h ^ w) * 0x9E3779B97F4A7C15ull;
            }
            return size_t(h ^ (h >> 29));
        }
    };
    std::unordered_map<CodeBytes, account_balance_sheet_record_type*, CodeBytesHash> itemByCode_;  // of items_
    bool onLine_ = false;  // the lines' file stands on a line read by the header walk
    int32_t lastHeaderNo_ = 0;  // the headers' file stands on this header along its number (0: none)
    int n_ = 0;  // periods of the first open year
    uint8_t endPeriod_ = 0;
    uint8_t startPeriod_ = 0;
    PostResult result_;
};

void PostRun::Bounds()
{
    n_ = periodsInYear(PeriodDates, 0);
    endPeriod_ = PeriodOfDate(options_.EndDate);
    if (endPeriod_ > n_)
        throw EVexadorException(1138);
    if (endPeriod_ == 0) {
        int32_t first = 0, last = 0, unused = 0;
        PeriodBounds(1, first, unused);
        PeriodBounds(uint8_t(n_), unused, last);
        if (options_.EndDate > last)
            throw EVexadorException(1138);
        throw EVexadorException(1104, IntDate2Str4(options_.EndDate),
                                IntDate2Str4(first) + QStringLiteral(" - ") + IntDate2Str4(last));
    }
    uint8_t s = endPeriod_;
    while (s > 1 && periodEntry(PeriodDates, uint8_t(s - 1))->Status != psFINISHED)
        --s;
    startPeriod_ = s;
    int32_t unused = 0;
    PeriodBounds(s, result_.StartDate, unused);
    PeriodBounds(endPeriod_, unused, result_.EndDate);
}

void PostRun::CheckPrintedJournals()
{
    hooks_.showStatus(QStringLiteral("Tikrinam atspausdintus žurnalus..."));
    TBtrieve& gljl = *files_.gljl;
    TBtrieve& glth = *files_.glth;
    hooks_.startProgress(gljl.RecordCount(), QStringLiteral("minutėlę..."));
    const uint8_t first = PeriodOfDate(result_.StartDate);
    for (bool ok = firstByKey(gljl, keys::GLJL::Code); ok; ok = gljl.NextRecord()) {
        hooks_.step();
        const gl_journal_record_type journal = rec<gl_journal_record_type>(gljl);
        const QByteArray code = journal.Code.raw();
        if (code.endsWith(' '))
            continue;
        if (!findEqual(glth, keys::GLTH::Journal, journal.Code.Chars, sizeof journal.Code))
            continue;
        for (int q = std::max<int>(first, 1); q <= endPeriod_; ++q) {
            if (journal.Printed[q - 1] == 'T')
                continue;
            // Asked as a question; the answer No stops with the numbered refusal.
            const QString question = QStringLiteral("%1 žurnalas %2-am laikotarpiui neatspausdintas. Ar vis tiek "
                                                    "užfiksuoti ORŽ įrašus?")
                                         .arg(journal.Code.text())
                                         .arg(q);
            if (ConfirmYesNo(question) != mrYes)
                throw EVexadorException(1110, journal.Code.text(), {}, {}, q);
        }
    }
    hooks_.stopProgress();
}

void PostRun::CheckFallbackAccount()
{
    TBtrieve& gltd = *files_.gltd;
    TBtrieve& glth = *files_.glth;
    struct {
        code_type Account;
        char Status;
    } key{fallbackAccountCode(), vx::kGlUnposted};
    const code_type closing = codeOf(kClosingJournal);
    for (bool ok = findGreaterOrEqual(gltd, keys::GLTD::AccountStatus, &key, sizeof key); ok; ok = gltd.NextRecord()) {
        const trans_detail_record_type& line = rec<trans_detail_record_type>(gltd);
        if (!sameCode(line.Account, key.Account) || line.Status != vx::kGlUnposted)
            break;
        const int32_t headerNo = line.HeaderNo;
        if (findEqual(glth, keys::GLTH::HeaderNo, &headerNo, sizeof headerNo)
            && sameCode(rec<gl_trans_header_record_type>(glth).Journal, closing))
            throw EVexadorException(1112, QString::fromLatin1(kClosingJournal));
    }
}

void PostRun::CollectSummaryAccounts()
{
    TBtrieve& acct = *files_.acct;
    hooks_.showStatus(QStringLiteral("Paruošiam sąskaitą 0000000000"));
    for (bool ok = firstByKey(acct, keys::ACCT::Code); ok; ok = acct.NextRecord()) {
        const account_record_type& a = rec<account_record_type>(acct);
        hooks_.showStatus(QStringLiteral("Paruošiam sąskaitą ") + a.Code.text());
        static_cast<void>((a.AccType == 'm' ? items_ : chart_).Insert(newItem(a)));
    }
}

// The positions of the unposted headers of the range, in date order. Collected before any
// header is written: writing one moves it in the date and status keys, which would make a
// walk along them skip or repeat headers.
std::vector<PostRun::Header> PostRun::UnpostedHeaders()
{
    TBtrieve& glth = *files_.glth;
    std::vector<Header> positions;
#pragma pack(push, 1)
    struct [[gnu::packed]] {
        char Status;
        int32_t TransDate;
    } key{vx::kGlUnposted, result_.StartDate};
#pragma pack(pop)
    for (bool ok = findGreaterOrEqual(glth, keys::GLTH::StatusTransDate, &key, sizeof key); ok; ok = glth.NextRecord()) {
        const gl_trans_header_record_type& h = rec<gl_trans_header_record_type>(glth);
        if (h.Status != vx::kGlUnposted || h.TransDate > result_.EndDate)
            break;
        positions.push_back({glth.Position(), h.HeaderNo});
    }
    return positions;
}

account_balance_sheet_record_type& PostRun::ItemOf(const code_type& aAccount)
{
    // Asked for every line: the codes met before are found by their bytes, without the sorted
    // search that weighs each character through the collating sequence.
    CodeBytes code;
    std::memcpy(code.data(), aAccount.Chars, code.size());
    if (const auto met = itemByCode_.find(code); met != itemByCode_.end())
        return *met->second;
    account_balance_sheet_record_type& found = FindOrAddItem(aAccount);
    itemByCode_.emplace(code, &found);
    return found;
}

account_balance_sheet_record_type& PostRun::FindOrAddItem(const code_type& aAccount)
{
    if (account_balance_sheet_record_type* item = items_.Find(aAccount))
        return *item;
    const account_balance_sheet_record_type* account = chart_.Find(aAccount);
    if (account == nullptr)
        throw EVexadorException(1052, QStringLiteral("sąskaitos"), aAccount.text());
    auto item = std::make_unique<account_balance_sheet_record_type>(*account);
    account_balance_sheet_record_type* kept = item.get();
    static_cast<void>(items_.Insert(std::move(item)));
    return *kept;
}

// The header into the headers' file's buffer, the file standing on it along the header number:
// the one after the header posted before is read ahead by a walk along the number, any other
// by its position.
bool PostRun::ReadHeader(const Header& aHeader)
{
    TBtrieve& glth = *files_.glth;
    const bool next = lastHeaderNo_ != 0 && aHeader.No == lastHeaderNo_ + 1 && glth.NextRecord()
                      && rec<gl_trans_header_record_type>(glth).HeaderNo == aHeader.No;
    lastHeaderNo_ = 0;
    if (!next) {
        glth.SetKeyNumber(keys::GLTH::HeaderNo);
        if (!glth.GetDirect(aHeader.Position))
            return false;
    }
    lastHeaderNo_ = rec<gl_trans_header_record_type>(glth).HeaderNo;
    return true;
}

void PostRun::PostHeader(const Header& aHeader)
{
    TBtrieve& glth = *files_.glth;
    TBtrieve& gltd = *files_.gltd;
    if (!ReadHeader(aHeader))
        return;
    gl_trans_header_record_type header = rec<gl_trans_header_record_type>(glth);
    if (header.Status != vx::kGlUnposted)
        return;
    const uint8_t q = PeriodOfDate(header.TransDate);
    int32_t newDate = header.TransDate;
    if (header.Mode == kReversing) {
        if (!options_.StopReversing)
            throw EVexadorException(1143, QStringLiteral("Išvirkštinė operacija #"), QString::number(header.HeaderNo));
        int32_t unused = 0;
        if (q < n_)
            PeriodBounds(uint8_t(q + 1), newDate, unused);
        else
            newDate = IncIntDate(PeriodDates.BegDate, 0, 0, 1);
    }
    const int32_t headerNo = header.HeaderNo;
    // The lines of the header before are followed along the header key by this header's when
    // their numbers follow one another: the walk then goes on instead of seeking each header.
    if (!onLine_ || rec<trans_detail_record_type>(gltd).HeaderNo != headerNo)
        onLine_ = findEqual(gltd, keys::GLTD::HeaderNo, &headerNo, sizeof headerNo);
    for (; onLine_; onLine_ = gltd.NextRecord()) {
        trans_detail_record_type& line = rec<trans_detail_record_type>(gltd);
        if (line.HeaderNo != headerNo)
            break;
        if (header.Mode != kCancelled) {
            const code_type account = line.Account;
            const new_balance_record_type bal = line.Bal;
            account_balance_sheet_record_type& item = ItemOf(account);
            if (q != 0)
                item.Amounts[q - 1] += roundToCents(signedLineAmount(item.Group, bal));
        }
        // ItemOf may have read the chart; the line buffer belongs to the lines' file.
        rec<trans_detail_record_type>(gltd).Status = vx::kGlPosted;
        gltd.UpdateRecord();
    }
    // The lines' loop reads no header, so the header's buffer and position are still this one.
    gl_trans_header_record_type& stored = rec<gl_trans_header_record_type>(glth);
    stored.TransDate = newDate;
    stored.Status = vx::kGlPosted;
    glth.UpdateRecord();
    ++result_.Headers;
    hooks_.step();
}

// The headers go in the order they are stored, so that the run reads and writes the files
// front to back instead of hopping over them at random dates; the sums do not depend on the
// order. What fails is still what a walk in date order would meet first: a header that
// raises is remembered, the headers after it in date order are skipped, the earlier ones
// are still posted, and the earliest failure is raised at the end.
void PostRun::PostHeaders(const std::vector<Header>& aHeaders)
{
    std::vector<size_t> byPosition(aHeaders.size());
    std::iota(byPosition.begin(), byPosition.end(), size_t{0});
    std::sort(byPosition.begin(), byPosition.end(),
              [&](size_t a, size_t b) { return aHeaders[a].Position < aHeaders[b].Position; });
    size_t failedAt = aHeaders.size();
    std::exception_ptr failure;
    for (size_t dateRank : byPosition) {
        if (dateRank > failedAt)
            continue;
        hooks_.checkStop();
        try {
            PostHeader(aHeaders[dateRank]);
        } catch (const EVexadorException&) {
            failedAt = dateRank;
            failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void PostRun::RollUp()
{
    auto addTo = [this](const account_balance_sheet_record_type& from) {
        account_balance_sheet_record_type* parent = items_.Find(from.Parent);
        if (parent == nullptr)
            throw AssertionFailure(QStringLiteral("ERRROR -> Post: o < 0"));
        for (int q = 0; q < n_; ++q)
            parent->Amounts[q] += from.Amounts[q];
    };
    for (int32_t i = 0; i < items_.Count(); ++i) {
        const account_balance_sheet_record_type& item = *items_.At(i);
        if (item.AccType == 'D' && item.Level > '1')
            addTo(item);
    }
    for (char level = '9'; level >= '2'; --level)
        for (int32_t i = 0; i < items_.Count(); ++i) {
            const account_balance_sheet_record_type& item = *items_.At(i);
            if (item.AccType == 'm' && item.Level == level)
                addTo(item);
        }
}

// The chart is walked along its code key, the items' own order: one read for many accounts
// instead of a seek for each.
void PostRun::WriteAccounts()
{
    auto moved = [this](const account_balance_sheet_record_type& aItem) {
        for (int q = 0; q < n_; ++q)
            if (aItem.Amounts[q] != 0)
                return true;
        return false;
    };
    std::vector<bool> written(size_t(items_.Count()), false);
    TBtrieve& acct = *files_.acct;
    for (bool ok = firstByKey(acct, keys::ACCT::Code); ok; ok = acct.NextRecord()) {
        account_record_type& a = rec<account_record_type>(acct);
        account_balance_sheet_record_type key{};
        key.Code = a.Code;
        const account_balance_sheet_record_type* k = &key;
        int32_t i = 0;
        if (!items_.Search(k, i) || written[size_t(i)] || !moved(*items_.At(i)))
            continue;
        const account_balance_sheet_record_type& item = *items_.At(i);
        for (int q = 0; q < n_; ++q) {
            a.PeriodAmounts[q] += item.Amounts[q];
            a.CurrentBal += item.Amounts[q];
        }
        acct.UpdateRecord();
        written[size_t(i)] = true;
    }
    for (int32_t i = 0; i < items_.Count(); ++i)
        if (!written[size_t(i)] && moved(*items_.At(i)))
            throw EVexadorException(1052, QStringLiteral("sąskaitos"), items_.At(i)->Code.text());
}

PostResult PostRun::Run()
{
    Bounds();
    // The run rewrites every line and header of the range once, in the order they are stored.
    const OnePass pass;
    const std::unique_ptr<RunTransaction> transaction = hooks_.begin(*files_.glth);
    try {
        CheckPrintedJournals();
        CheckFallbackAccount();
        CollectSummaryAccounts();
        const std::vector<Header> headers = UnpostedHeaders();
        hooks_.showStatus(QStringLiteral("Fiksuojam ") + IntDate2Str(result_.StartDate));
        hooks_.startProgress(int(headers.size()));
        PostHeaders(headers);
        hooks_.stopProgress();
        if (result_.Headers == 0) {
            result_.Outcome = RunOutcome::Nothing;
            return result_;
        }
        RollUp();
        WriteAccounts();
        transaction->Commit();
    } catch (const RunStopped&) {
        hooks_.stopProgress();
        result_.Outcome = RunOutcome::Stopped;
        result_.Headers = 0;
        return result_;
    } catch (...) {
        hooks_.stopProgress();
        throw;
    }
    result_.Outcome = RunOutcome::Done;
    hooks_.showStatus(QStringLiteral("FIKSAVIMAS SĖKMINGAI ATLIKTAS."));
    return result_;
}

}  // namespace

PostResult PostTransactions(const PostOptions& aOptions, const RunHooks& aHooks)
{
    PostRun run(aOptions, aHooks);
    return run.Run();
}

}  // namespace vx
