/*
 * Runs the year-end close as one fixed sequence inside a single transaction. Run validates the two
 * accounts and works out the year's dates, then CloseAccounts resets the chart while collecting
 * closing lines and totals. Old transactions are deleted next, journals shifted, the collected
 * lines written, the profit added to the accounts, and the period dates moved last. Later steps
 * rely on what earlier ones leave in YearEndRun's fields, so the order can't be changed freely.
 */
#include "ledger/GlEntry.h"
#include "ledger/GlTransWrite.h"
#include "ledger/LedgerRun.h"
#include "ledger/YearEnd.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/PClose.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"

#include <vector>

namespace vx {

// Leaves aAcct positioned on the account it found, so a caller walking the chart would lose its
// place. An empty or unknown code gives false.
bool IsClosingAccount(TBtrieve& aAcct, const QByteArray& aCode)
{
    if (aCode.isEmpty())
        return false;
    code_type code{};
    code.setRaw(aCode);
    if (!findEqual(aAcct, keys::ACCT::Code, code.Chars, sizeof code.Chars))
        return false;
    const account_record_type& a = rec<account_record_type>(aAcct);
    return a.AccType == 'D' && a.Group == 'N';
}

int32_t NextYearEndDate(int32_t aDate)
{
    uint16_t d = 0, m = 0, y = 0;
    IntDate2DMYRaw(aDate, d, m, y);
    ++y;
    // 28 February 2023 becomes 29 February 2024, and 29 February 2024 becomes 28 February 2025.
    if (m == 2 && (d == 28 || d == 29))
        d = LeapYear(y) ? 29 : 28;
    return DMY2IntDate(d, m, y);
}

namespace {

using YearEndLines = std::vector<trans_detail_record_type>;

trans_detail_record_type yearEndLineOn(const code_type& aAccount, int64_t aDebit, int64_t aCredit)
{
    trans_detail_record_type l{};
    l.Account = aAccount;
    l.Status = vx::kGlPosted;
    l.Bal.Debit = aDebit;
    l.Bal.Credit = aCredit;
    return l;
}

void netLine(trans_detail_record_type& aLine)
{
    DrCr pair{aLine.Bal.Debit, aLine.Bal.Credit};
    NetDrCr(pair);
    aLine.Bal.Debit = pair.Dr;
    aLine.Bal.Credit = pair.Cr;
}

// Serves one run only: the line lists and totals accumulate and are never cleared. Options and
// hooks are held by reference and must outlive the object.
class YearEndRun {
public:
    YearEndRun(const YearEndOptions& aOptions, const RunHooks& aHooks) : options_(aOptions), hooks_(aHooks) {}
    YearEndResult Run();

private:
    void CheckPreconditions();
    void CloseAccounts();
    void CloseAccount(account_record_type& a);
    void ShiftJournals();
    void WriteClosingTransactions();
    void WriteTransaction(YearEndLines& aLines, const QString& aDescription, const QString& aStatusText);
    void AddProfit();
    void MovePeriodDates();

    const YearEndOptions& options_;
    const RunHooks& hooks_;
    GLLinkFileSet links_;
    std::unique_ptr<TVexaBtrieve> acct_ = openDataFile(dbACCT);
    std::unique_ptr<TVexaBtrieve> gljl_ = openDataFile(dbGLJL);
    code_type summary_{};
    code_type profit_{};
    int n_ = 0;      // periods of the first year
    int count_ = 0;  // open periods
    int32_t end_ = 0;
    YearEndLines expenses_, income_, closing_;
    int64_t incomeTotal_ = 0;
    int64_t expenseTotal_ = 0;
    YearEndResult result_;
};

void YearEndRun::CheckPreconditions()
{
    TBtrieve& acct = *acct_;
    const code_type fallback = fallbackAccountCode();
    if (findEqual(acct, keys::ACCT::Code, fallback.Chars, sizeof fallback.Chars)) {
        const int64_t balance = rec<account_record_type>(acct).CurrentBal;
        if (balance != 0)
            throw EVexadorException(1140, Money2Text(balance), FallbackAccount);
    }
    for (int p = 1; p <= n_; ++p) {
        const period_entry_type* e = periodEntry(PeriodDates, uint8_t(p));
        if (e->Status != psFINISHED)
            throw EVexadorException(1114, e->Name.text());
    }
#pragma pack(push, 1)
    // Search key laid out without gaps to match the index, hence the packing; default alignment
    // would put padding between Status and TransDate.
    const struct {
        char Status;
        int32_t TransDate;
    } from{vx::kGlUnposted, PeriodDates.BegDate};
#pragma pack(pop)
    TBtrieve& glth = *links_.Files.glth;
    // The index orders by status, then date, so the first hit is the earliest unposted transaction
    // from the year's start on. If it has another status or lies past end_, the year holds none.
    if (findGreaterOrEqual(glth, keys::GLTH::StatusTransDate, &from, sizeof from)) {
        const gl_trans_header_record_type& h = rec<gl_trans_header_record_type>(glth);
        if (h.Status == vx::kGlUnposted && h.TransDate <= end_)
            throw EVexadorException(1113, QStringLiteral("ORŽ"), QString::number(PeriodOfDate(h.TransDate)));
    }
}

void YearEndRun::CloseAccount(account_record_type& a)
{
    // The balance the postings give; a stored balance that disagrees is corrected on request
    // before anything is built on it.
    int64_t posted = a.BegBal;
    for (int q = 0; q < count_; ++q)
        posted += a.PeriodAmounts[q];
    if (posted != a.CurrentBal) {
        hooks_.showStatus(QStringLiteral("Uždarom sąskaitą ") + a.Code.text());
        if (ConfirmYesNo(QStringLiteral("Neteisingas balanso likutis. Ištaisyti?")) == mrYes)
            a.CurrentBal = posted;
    }
    int64_t later = 0;  // amounts of the periods after the first year
    for (int q = n_; q < count_; ++q)
        later += a.PeriodAmounts[q];
    // Opening 100, first-year amounts 50 and later amounts 30 give a balance of 180, so the year
    // ended at 150. If the correction was refused, the stored balance is still the basis and the
    // difference stays in atYearEnd.
    const int64_t atYearEnd = a.CurrentBal - later;

    const bool incomeOrExpense = a.Group == 'P' || a.Group == 'd';
    // Only detail accounts yield closing lines; parent balances already contain them and would
    // count the same amounts twice. Every account is still reset below.
    if (a.AccType == 'D' && incomeOrExpense && atYearEnd != 0) {
        if (a.Group == 'P') {
            // Inserted before the last element so the summary line stays at the back. The
            // account's debit and the summary's credit are equal, which keeps the transaction
            // balanced; expenses mirror this with the summary in front.
            income_.insert(income_.end() - 1, yearEndLineOn(a.Code, atYearEnd, 0));
            income_.back().Bal.Credit += atYearEnd;
            incomeTotal_ += atYearEnd;
        } else {
            expenses_.push_back(yearEndLineOn(a.Code, 0, atYearEnd));
            expenses_.front().Bal.Debit += atYearEnd;
            expenseTotal_ += atYearEnd;
        }
    }
    // Last year's figures must be taken before BegBal is overwritten. In the example above, an
    // ordinary account opens at 150 with CurrentBal 180, an income or expense account at 0 with
    // CurrentBal 30.
    a.BegBalLY = a.BegBal;
    a.TotalLY = atYearEnd;
    a.BegBal = incomeOrExpense ? 0 : atYearEnd;
    // The later years' amounts move down by the first year's periods.
    const int shifted = count_ - n_;
    // Copying in place works because each slot reads n_ places ahead, where nothing has been
    // overwritten yet. With 12 of 24 periods closed, slots 0 to 11 take 12 to 23 and the rest
    // become 0.
    for (int q = 0; q < 60; ++q)
        a.PeriodAmounts[q] = q < shifted ? a.PeriodAmounts[q + n_] : 0;
    a.CurrentBal = a.BegBal + later;
    a.BalanceYTD = 0;
    a.ThisPerLY = 0;
    a.ThisPeriod = 0;
}

void YearEndRun::CloseAccounts()
{
    TBtrieve& acct = *acct_;
    for (bool ok = firstByKey(acct, keys::ACCT::Code); ok; ok = acct.NextRecord()) {
        account_record_type& a = rec<account_record_type>(acct);
        hooks_.showStatus(QStringLiteral("Uždarom sąskaitą ") + a.Code.text());
        hooks_.checkStop();
        CloseAccount(a);
        acct.UpdateRecord();
    }
}

void YearEndRun::ShiftJournals()
{
    TBtrieve& gljl = *gljl_;
    const int nextYears = std::min<int>(PeriodDates.NextYears, 4);
    const int shifted = count_ - n_;
    // With later years open, the slots after the shifted flags get 'T'. With none, n_ slots count
    // as open, and those not filled by a shifted flag start as 'N'.
    const int openAfter = nextYears > 0 ? shifted : n_;
    for (bool ok = firstByKey(gljl, keys::GLJL::Code); ok; ok = gljl.NextRecord()) {
        gl_journal_record_type& j = rec<gl_journal_record_type>(gljl);
        hooks_.showStatus(QStringLiteral("Redaguojam žurnalą ") + j.Code.text());
        // The yearly counters move down one place: with two following years, LastTrans[0] and [1]
        // take the old [1] and [2], and [2] to [4] become 0.
        for (int i = 1; i <= nextYears; ++i)
            j.LastTrans[i - 1] = j.LastTrans[i];
        for (int i = nextYears; i <= 4; ++i)
            j.LastTrans[i] = 0;
        for (int q = 0; q < 60; ++q) {
            if (q < shifted)
                j.Printed[q] = j.Printed[q + n_];
            else
                j.Printed[q] = q < openAfter ? 'N' : 'T';
        }
        gljl.UpdateRecord();
    }
}

void YearEndRun::WriteTransaction(YearEndLines& aLines, const QString& aDescription, const QString& aStatusText)
{
    // Counted in the first year after the shift, in its first period.
    const NewGlTransaction t{codeOf(kClosingJournal), end_, vx::kGlPosted, 0, 1, 'S', aDescription, aStatusText};
    WriteGlTransaction(*gljl_, *links_.Files.glth, *links_.Files.gltd, t, aLines, hooks_);
    ++result_.ClosingHeaders;
}

void YearEndRun::WriteClosingTransactions()
{
    if (expenses_.size() > 1) {
        netLine(expenses_.front());
        WriteTransaction(expenses_, QStringLiteral("ORŽ Metų Pabaiga: Sąnaudų sąskaitų uždarymas"),
                         QStringLiteral("Įrašom sąnaudų uždarymo įrašą "));
    }
    if (income_.size() > 1) {
        netLine(income_.back());
        WriteTransaction(income_, QStringLiteral("ORŽ Metų Pabaiga: Pajamų sąskaitų uždarymas"),
                         QStringLiteral("Įrašom pajamų uždarymo įrašą "));
    }
    if (!options_.ProfitAccount.isEmpty() && incomeTotal_ != expenseTotal_) {
        trans_detail_record_type& s = closing_.front();
        s.Bal.Debit = incomeTotal_;
        s.Bal.Credit = expenseTotal_;
        netLine(s);
        // The profit account gets the summary's netted sides swapped, so the transaction balances.
        // push_back may reallocate closing_, so s must not be used after this.
        closing_.push_back(yearEndLineOn(profit_, s.Bal.Credit, s.Bal.Debit));
        WriteTransaction(closing_, QStringLiteral("ORŽ Metų Pabaiga: Pajamų ir sąnaudų suvestinės uždarymas"),
                         QStringLiteral("Įrašom p/s suvestinės uždarymo įrašą "));
    }
}

void YearEndRun::AddProfit()
{
    const int64_t profit = incomeTotal_ - expenseTotal_;
    // The last line belongs to the profit account when one was written, otherwise to the summary
    // account, so without a profit account the result lands on the summary account and its
    // parents.
    code_type code = closing_.back().Account;
    if (code.isEmpty() || profit == 0)
        return;
    TBtrieve& acct = *acct_;
    // Up the parent chain; a chain that loops is cut after nine levels.
    for (int guard = 0; guard < 9; ++guard) {
        if (!findEqual(acct, keys::ACCT::Code, code.Chars, sizeof code.Chars))
            return;
        account_record_type& a = rec<account_record_type>(acct);
        hooks_.showStatus(QStringLiteral("Uždarom sąskaitą ") + a.Code.text());
        // CurrentBal also holds the later open years' postings; the opening balance and
        // last year's closing are the year-end balance.
        a.CurrentBal += profit;
        a.TotalLY += profit;
        a.BegBal += profit;
        const char level = a.Level;
        code = a.Parent;
        acct.UpdateRecord();
        if (level <= '1' || code.isEmpty())
            return;
    }
}

void YearEndRun::MovePeriodDates()
{
    hooks_.showStatus(QStringLiteral("Pakeičiam laikotarpių datas..."));
    period_dates_record_type p{};
    GetGnrl("PERIOD_DATES", sizeof p, &p);
    p.BegDate = IncIntDate(p.BegDate, 0, 0, 1);
    const int nextYears = std::min<int>(p.NextYears, 4);
    for (int y = 0; y <= nextYears; ++y)
        for (int i = 0; i < std::min<int>(p.YearNPeriods[y], 12); ++i) {
            p.YearPeriods[y][i].EndDate = NextYearEndDate(p.YearPeriods[y][i].EndDate);
            p.YearPeriods[y][i].Status = 'v';
        }
    for (int y = nextYears + 1; y <= 4; ++y) {
        // The min keeps the unsigned total from wrapping below zero.
        p.NPeriods = uint8_t(p.NPeriods - std::min<int>(p.YearNPeriods[y], p.NPeriods));
        p.YearNPeriods[y] = 0;
    }
    if (p.NextYears > 0)
        --p.NextYears;
    PutGnrl(sizeof p, &p);
    PeriodDates = p;
}

YearEndResult YearEndRun::Run()
{
    if (options_.SummaryAccount.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Pajamų ir sąnaudų suvestinė"));
    for (const QByteArray& code : {options_.SummaryAccount, options_.ProfitAccount})
        if (!code.isEmpty() && !IsClosingAccount(*acct_, code))
            throw EVexadorException(1052, QStringLiteral("sąskaitos"), Kbl2String(code));
    if (!options_.ProfitAccount.isEmpty() && options_.ProfitAccount == options_.SummaryAccount)
        throw EVexadorException(1052, QStringLiteral("sąskaitos"), Kbl2String(options_.ProfitAccount));
    summary_.setRaw(options_.SummaryAccount);
    profit_.setRaw(options_.ProfitAccount);
    n_ = periodsInYear(PeriodDates, 0);
    count_ = periodCount(PeriodDates);
    // A year starting 1 January 2024 gives end_ 31 December 2024 and a deletion range from 31
    // December 2023, one day before the year opens.
    end_ = IncIntDate(IncIntDate(PeriodDates.BegDate, 0, 0, 1), -1, 0, 0);
    const from_to_date_type deletion{IncIntDate(PeriodDates.BegDate, -1, 0, 0), end_};

    // Declared before the transaction so that it is destroyed after it: on failure the uncommitted
    // transaction goes first, then the old PeriodDates come back.
    PeriodDatesGuard periods;
    const std::unique_ptr<RunTransaction> transaction = hooks_.begin(*links_.Files.glth);
    try {
        CheckPreconditions();
        // CloseAccount uses front(), back() and end() - 1 on these lists, so the summary lines
        // must be in place before the chart is walked.
        expenses_.push_back(yearEndLineOn(summary_, 0, 0));
        income_.push_back(yearEndLineOn(summary_, 0, 0));
        closing_.push_back(yearEndLineOn(summary_, 0, 0));
        CloseAccounts();
        hooks_.startProgress(links_.Files.glth->RecordCount());
        // Must come before WriteClosingTransactions: the closing transactions are posted and dated
        // end_, the last day of the range deleted here.
        result_.Deleted = DeleteGLTransactions(links_.Files, deletion, hooks_);
        hooks_.stopProgress();
        // Shifted before the closing transactions are written, because they are counted in the new
        // first year. It also reads NextYears, which MovePeriodDates lowers afterwards.
        ShiftJournals();
        WriteClosingTransactions();
        AddProfit();
        MovePeriodDates();
        transaction->Commit();
    } catch (const RunStopped&) {
        hooks_.stopProgress();
        // Leaving without Commit abandons the writes, so the counts gathered so far are reset as
        // well.
        result_ = {RunOutcome::Stopped, 0, 0};
        return result_;
    } catch (...) {
        hooks_.stopProgress();
        throw;
    }
    periods.Keep();
    result_.Outcome = RunOutcome::Done;
    hooks_.showStatus(QStringLiteral("METAI SĖKMINGAI UŽBAIGTI."));
    return result_;
}

}  // namespace

YearEndResult CloseYear(const YearEndOptions& aOptions, const RunHooks& aHooks)
{
    YearEndRun run(aOptions, aHooks);
    return run.Run();
}

}  // namespace vx
