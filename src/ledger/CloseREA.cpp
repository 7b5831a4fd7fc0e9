/*
 * Closes the income and expense accounts for a closing date: it collects, per account, the amount
 * that brings it to zero and writes these amounts as ledger transactions. One run object carries
 * the state. The scan of posted balances and the scan of unposted entry lines add to the same two
 * line collections and two totals, and the transactions are built from these afterwards. Run
 * checks the options, opens a record-manager transaction, calls the steps in that order and
 * commits last, so an exception on the way leaves before the commit.
 */
#include "ledger/CloseREA.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/GlEntry.h"
#include "ledger/GlTransWrite.h"

#include <map>

namespace vx {

namespace {

// A netted line of at most half a cent on both sides closes nothing.
constexpr int64_t kTiny = 50;

using Lines = std::vector<trans_detail_record_type>;

trans_detail_record_type lineOn(const code_type& aAccount)
{
    trans_detail_record_type l{};
    l.Account = aAccount;
    l.Status = vx::kGlUnposted;
    return l;
}

DrCr pairOf(const trans_detail_record_type& aLine)
{
    return {aLine.Bal.Debit, aLine.Bal.Credit};
}

// Nets the local copy of the pair first, so the line takes the netted figures and the caller's
// pair stays as it was.
void setPair(trans_detail_record_type& aLine, DrCr aPair)
{
    NetDrCr(aPair);
    aLine.Bal.Debit = aPair.Dr;
    aLine.Bal.Credit = aPair.Cr;
}

// The closing lines of one group's accounts in the order met, found by account code.
class AccountLines {
public:
    // Gives the account's line, adding an empty one on first use. The reference points into a
    // vector, so it holds only until a later call adds another account; fetch it anew for each
    // record.
    trans_detail_record_type& of(const code_type& aAccount)
    {
        const QByteArray code = aAccount.raw();
        const auto it = index_.find(code);
        if (it != index_.end())
            return lines_[it->second];
        // Positions are indexed, not pointers, because push_back may move the lines. The size is
        // taken before the push: with two lines stored, the third gets position 2.
        index_.emplace(code, lines_.size());
        lines_.push_back(lineOn(aAccount));
        return lines_.back();
    }
    // Netted, without the lines that close nothing.
    Lines closing() const
    {
        Lines out;
        // Works on copies, so the collected lines keep their figures. A line netted to a debit of
        // 50 is dropped, one of 51 stays.
        for (trans_detail_record_type l : lines_) {
            setPair(l, pairOf(l));
            if (l.Bal.Debit > kTiny || l.Bal.Credit > kTiny)
                out.push_back(l);
        }
        return out;
    }

private:
    Lines lines_;
    std::map<QByteArray, std::size_t> index_;
};

// The summary line: the exact counterpart of aLines.
trans_detail_record_type counterpart(const code_type& aSummary, const Lines& aLines)
{
    // The sides of the sum are swapped: expense lines crediting 70 and 30 add up to a credit of
    // 100, so the summary line debits 100 and the transaction balances.
    DrCr sum;
    for (const trans_detail_record_type& l : aLines)
        sum = AddDrCr(sum, '+', pairOf(l));
    trans_detail_record_type s = lineOn(aSummary);
    setPair(s, {sum.Cr, sum.Dr});
    return s;
}

class CloseREARun {
public:
    CloseREARun(const CloseREAOptions& aOptions, const RunHooks& aHooks) : options_(aOptions), hooks_(aHooks) {}
    CloseREAResult Run();

private:
    void CheckPreconditions();
    void ScanPosted();
    void ScanUnposted();
    void WriteTransactions();
    void Write(Lines& aLines, const QString& aDescription, const QString& aStatusText);
    bool readAccount(TBtrieve& aAcct, const code_type& aCode);

    // Held by reference: the options and hooks must outlive the run, as they do in
    // CloseIncomeExpense, where the run is a local object.
    const CloseREAOptions& options_;
    const RunHooks& hooks_;
    std::unique_ptr<TVexaBtrieve> acct_ = openDataFile(dbACCT);
    std::unique_ptr<TVexaBtrieve> gljl_ = openDataFile(dbGLJL);
    std::unique_ptr<TVexaBtrieve> glth_ = openDataFile(dbGLTH);
    std::unique_ptr<TVexaBtrieve> gltd_ = openDataFile(dbGLTD);
    code_type journal_{};
    code_type summary_{};
    code_type profit_{};
    uint8_t period_ = 0;
    uint8_t year_ = NoPeriodYear;
    AccountLines expenses_, income_;
    int64_t incomeTotal_ = 0;
    int64_t expenseTotal_ = 0;
    CloseREAResult result_;
};

// Leaves the file on the record found, which callers then read with rec. Because it moves the
// file's position, it must not be called on acct_ inside the ScanPosted loop, whose NextRecord
// continues from there.
bool CloseREARun::readAccount(TBtrieve& aAcct, const code_type& aCode)
{
    return findEqual(aAcct, keys::ACCT::Code, aCode.Chars, sizeof aCode.Chars);
}

void CloseREARun::CheckPreconditions()
{
    TBtrieve& acct = *acct_;
    const code_type fallback = fallbackAccountCode();
    // The fallback account may be absent, but when it exists its balance must be zero or the run
    // ends before the scans.
    if (readAccount(acct, fallback)) {
        const int64_t balance = rec<account_record_type>(acct).CurrentBal;
        if (balance != 0)
            throw EVexadorException(1140, Money2Text(balance), QLatin1Char('"') + FallbackAccount + QLatin1Char('"'));
    }
    if (!readAccount(acct, summary_))
        throw EVexadorException(1052, QStringLiteral("Sąskaita"), summary_.text());
}

void CloseREARun::ScanPosted()
{
    TBtrieve& acct = *acct_;
    hooks_.startProgress(int(acct.RecordCount()), QStringLiteral("minutėlę..."));
    for (bool ok = firstByKey(acct, keys::ACCT::Code); ok; ok = acct.NextRecord()) {
        hooks_.step();
        hooks_.checkStop();
        const account_record_type& a = rec<account_record_type>(acct);
        hooks_.showStatus(QStringLiteral("Sąskaita") + a.Code.text());
        // Only detail accounts of the two groups count. One with a zero current balance gets no
        // line here, though ScanUnposted may still add one for it.
        if (a.AccType != 'D' || (a.Group != 'P' && a.Group != 'd') || a.CurrentBal == 0)
            continue;
        int64_t s = 0;
        // Sums the periods up to and including the closing one: period 3 takes the amounts at 0, 1
        // and 2.
        for (int q = 0; q < period_; ++q)
            s += a.PeriodAmounts[q];
        trans_detail_record_type& l = a.Group == 'd' ? expenses_.of(a.Code) : income_.of(a.Code);
        // Expenses are credited and income is debited, the sides that empty these accounts. A
        // negative amount stays on its side until setPair nets it.
        if (a.Group == 'd') {
            l.Bal.Credit += s;
            expenseTotal_ += s;
        } else {
            l.Bal.Debit += s;
            incomeTotal_ += s;
        }
    }
    hooks_.stopProgress();
}

void CloseREARun::ScanUnposted()
{
    TBtrieve& acct = *acct_;
    TBtrieve& glth = *glth_;
    TBtrieve& gltd = *gltd_;
    const code_type fallback = fallbackAccountCode();
    hooks_.startProgress(int(gltd.RecordCount()), QStringLiteral("minutėlę..."));
    code_type account{};
    char group = 0;
    bool haveAccount = false;
    // The last header and account read are remembered between lines. The two flags say whether
    // anything is remembered yet, so that a first line with header number 0 is not mistaken for a
    // known one.
    int32_t headerNo = 0;
    bool haveHeader = false;
    bool taken = false;
    for (bool ok = firstByKey(gltd, keys::GLTD::AccountStatus); ok; ok = gltd.NextRecord()) {
        hooks_.step();
        hooks_.checkStop();
        const trans_detail_record_type line = rec<trans_detail_record_type>(gltd);
        if (sameCode(line.Account, fallback))
            continue;
        // Lines come in account order: the account is read once for its lines.
        if (!haveAccount || !sameCode(line.Account, account)) {
            if (!readAccount(acct, line.Account))
                throw EVexadorException(1052, QStringLiteral("Sąskaita"), line.Account.text());
            account = line.Account;
            group = rec<account_record_type>(acct).Group;
            haveAccount = true;
        }
        if (group != 'P' && group != 'd')
            continue;
        // Only one header is remembered, so a header met again after a different one is read
        // again. A line without a header ends the run.
        if (!haveHeader || line.HeaderNo != headerNo) {
            const int32_t no = line.HeaderNo;
            if (!findEqual(glth, keys::GLTH::HeaderNo, &no, sizeof no))
                throw EVexadorException(1052, QStringLiteral("Įrašo #"), QString::number(no));
            const gl_trans_header_record_type& h = rec<gl_trans_header_record_type>(glth);
            // The answer is kept along with the header number and holds for the following lines of
            // the same header.
            taken = h.Status == vx::kGlUnposted && h.Mode == 'N' && h.TransDate <= options_.ToDate;
            headerNo = no;
            haveHeader = true;
        }
        if (!taken)
            continue;
        trans_detail_record_type& l = group == 'd' ? expenses_.of(line.Account) : income_.of(line.Account);
        // Subtracting the entry extends the closing line: a closing credit of 100 met by an
        // unposted expense debit of 30 becomes a net credit of 130. The totals follow, by debit
        // less credit, upwards for expenses and downwards for income.
        setPair(l, AddDrCr(pairOf(l), '-', pairOf(line)));
        const int64_t v = roundedToCents(line.Bal.Debit - line.Bal.Credit);
        if (group == 'd')
            expenseTotal_ += v;
        else
            incomeTotal_ -= v;
    }
    hooks_.stopProgress();
}

void CloseREARun::Write(Lines& aLines, const QString& aDescription, const QString& aStatusText)
{
    // The header number is appended as each transaction is written, so the order of the calls to
    // Write is the order of the result's headers.
    const NewGlTransaction t{journal_, options_.ToDate, vx::kGlUnposted, year_, period_, 'K', aDescription, aStatusText};
    result_.Headers.push_back(WriteGlTransaction(*gljl_, *glth_, *gltd_, t, aLines, hooks_));
}

void CloseREARun::WriteTransactions()
{
    Lines expenses = expenses_.closing();
    if (!expenses.empty() && expenseTotal_ != 0) {
        // The summary line goes first here and last for income, so that in the usual case the
        // debit side leads in both transactions.
        expenses.insert(expenses.begin(), counterpart(summary_, expenses));
        Write(expenses, QStringLiteral("ORŽ Metų Pabaiga: Sąnaudų sąskaitų uždarymas"),
              QStringLiteral("Įrašom sąnaudų uždarymo įrašą "));
    }
    Lines income = income_.closing();
    if (!income.empty() && incomeTotal_ != 0) {
        income.push_back(counterpart(summary_, income));
        Write(income, QStringLiteral("ORŽ Metų Pabaiga: Pajamų sąskaitų uždarymas"),
              QStringLiteral("Įrašom pajamų uždarymo įrašą "));
    }
    // Moves the difference on from the summary account: income of 150 and expenses of 100 net to a
    // debit of 50 there and a credit of 50 on the profit account; a loss swaps the sides. Without
    // a profit account the difference stays on the summary.
    if (!profit_.isEmpty() && incomeTotal_ != expenseTotal_) {
        trans_detail_record_type s = lineOn(summary_);
        setPair(s, {incomeTotal_, expenseTotal_});
        // Looked up only now, after earlier transactions may have been written, so a missing
        // account relies on the uncommitted record-manager transaction to undo them.
        if (!readAccount(*acct_, profit_))
            throw EVexadorException(1052, QStringLiteral("Sąskaita"), profit_.text());
        trans_detail_record_type p = lineOn(profit_);
        p.Bal.Debit = s.Bal.Credit;
        p.Bal.Credit = s.Bal.Debit;
        Lines closing{s, p};
        Write(closing, QStringLiteral("ORŽ Metų Pabaiga: Pajamų ir sąnaudų suvestinės uždarymas"),
              QStringLiteral("Įrašom p/s suvestinės uždarymo įrašą "));
    }
}

CloseREAResult CloseREARun::Run()
{
    if (options_.Journal.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Žurnalas"));
    if (options_.SummaryAccount.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Pajamų ir sąnaudų suvestinė"));
    year_ = PeriodYearIndex(options_.ToDate);
    period_ = PeriodOfDate(options_.ToDate);
    // Year indexes 0 to 4 with a nonzero period pass. The message names the allowed span, from the
    // start of period 1 to the end of the last period.
    if (year_ == NoPeriodYear || year_ > 4 || period_ == 0) {
        int32_t first = 0, last = 0, ignored = 0;
        PeriodBounds(1, first, ignored);
        PeriodBounds(uint8_t(periodCount(PeriodDates)), ignored, last);
        throw EVexadorException(1104, IntDate2Str4(options_.ToDate), IntDate2Str4(first) + QStringLiteral(" - ") + IntDate2Str4(last));
    }
    journal_.setRaw(options_.Journal);
    summary_.setRaw(options_.SummaryAccount);
    profit_.setRaw(options_.ProfitAccount);

    // The option checks above need no undoing, which is why they come first. From here on, leaving
    // without Commit destroys the transaction uncommitted.
    const std::unique_ptr<RunTransaction> transaction = hooks_.begin(*glth_);
    try {
        CheckPreconditions();
        ScanPosted();
        ScanUnposted();
        WriteTransactions();
        transaction->Commit();
    } catch (const RunStopped&) {
        // A stop is a normal outcome and not an error. The header list is returned empty because
        // the numbers gathered so far belong to transactions that were not committed.
        hooks_.stopProgress();
        return {RunOutcome::Stopped, {}};
    } catch (...) {
        hooks_.stopProgress();
        throw;
    }
    result_.Outcome = result_.Headers.empty() ? RunOutcome::Nothing : RunOutcome::Done;
    hooks_.showStatus(QStringLiteral("PAJAMOS IR SĄNAUDOS UŽDARYTOS SĖKMINGAI"));
    return result_;
}

}  // namespace

CloseREAResult CloseIncomeExpense(const CloseREAOptions& aOptions, const RunHooks& aHooks)
{
    CloseREARun run(aOptions, aHooks);
    return run.Run();
}

}  // namespace vx
