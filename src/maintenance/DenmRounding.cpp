/*
 * Evens out the rounding differences that a currency conversion leaves in the ledger. Attach hangs
 * callbacks on the run; as accounts and journal lines are converted, these gather the balances
 * before and after in two sorted lists for each account group. CorrectionEntries then compares the
 * lists, writes an entry for a group whose accounts miss their scaled balances, and puts what the
 * opening balances lack on the rounding account. RebalanceEntries works apart from the lists, on
 * the stored lines of unposted entries. An account's own conversion must be reported before its
 * journal lines, because it sets the balance that the lines add to.
 */
#include "maintenance/DenmRounding.h"

#include "data/Acct_Dat.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "data/VxError.h"
#include "ledger/CardRecords.h"
#include "ledger/GlEntry.h"
#include "ledger/GlTransWrite.h"
#include "ledger/LedgerRun.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const QString kDenmLedgerDescription = QStringLiteral("LTL -> EUR konvertavimo paklaidų koregavimas");
constexpr char kDenmEuroJournal[] = "EUR";

// The one test of whether a difference matters. The sign plays no part, and an amount equal to the
// threshold counts.
bool denmCounts(std::int64_t aAmount) { return std::llabs(aAmount) >= vx::kDenmLedgerThreshold; }

// Whole cents of a stored amount as the ledger's totals take them (halves to even).
std::int64_t denmLedgerCents(std::int64_t aAmount)
{
    // A display rate of 0 is in force only while this scope lives, so the rounding works on the
    // amount as stored.
    const vx::MoneyDisplayRateScope stored(0);
    return vx::moneyFromDouble(RoundMoney(-2, 1, double(aAmount)));
}

vx::DrCr denmAddRounded(const vx::DrCr& aPair, const new_balance_record_type& aBal)
{
    const vx::MoneyDisplayRateScope stored(0);
    return AddDrCrRounded(aPair, '+', {aBal.Debit, aBal.Credit});
}

// Every group other than these four is treated as debit-normal. The last letter is a lower-case L.
bool denmCreditNormal(char aGroup) { return aGroup == 'K' || aGroup == 'N' || aGroup == 'P' || aGroup == 'l'; }

// A balance put on the group's normal side.
vx::DrCr denmOnNormalSide(char aGroup, std::int64_t aBalance)
{
    // A balance against the normal side stays there as a negative amount: -200 in group K becomes
    // a credit of -200. denmBalance therefore gives back exactly the balance put in.
    return denmCreditNormal(aGroup) ? vx::DrCr{0, aBalance} : vx::DrCr{aBalance, 0};
}

}  // namespace

trans_detail_class_type::trans_detail_class_type(const code_type& aAccount, const vx::DrCr& aPair) : Td{}
{
    Td.Account = aAccount;
    Td.Status = vx::kGlUnposted;
    setPair(aPair);
    // The sort key is taken from a blank account record holding just the code, through the account
    // file's own key definition, so that the lists sort by that file's Code key.
    account_record_type a{};
    a.Code = aAccount;
    TKeyBuff key{};
    Record2Key(dbACCT, &a, keys::ACCT::Code, key);
    Key2SortString(dbACCT, keys::ACCT::Code, key, SortKey);
}

void trans_detail_class_type::setPair(const vx::DrCr& aPair)
{
    Td.Bal.Debit = aPair.Dr;
    Td.Bal.Credit = aPair.Cr;
}

TDetCollection::TDetCollection() : TSortedCollection(16, 16, vx::CollectionCap::Uncapped) {}

int32_t TDetCollection::Compare(const trans_detail_class_type* const& aKey1,
                                const trans_detail_class_type* const& aKey2) const
{
    // Only the shared length is compared here; when that part is equal, the shorter key sorts
    // first.
    const int c = std::memcmp(aKey1->SortKey.constData(), aKey2->SortKey.constData(),
                              std::size_t(std::min(aKey1->SortKey.size(), aKey2->SortKey.size())));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return aKey1->SortKey.size() == aKey2->SortKey.size() ? 0 : aKey1->SortKey.size() < aKey2->SortKey.size() ? -1 : 1;
}

trans_detail_class_type* TDetCollection::Find(const code_type& aAccount) const
{
    // The probe's pair is irrelevant, since Compare looks at the sort key alone.
    const trans_detail_class_type probe(aAccount, {});
    int32_t index = 0;
    return Search(&probe, index) ? At(index) : nullptr;
}

// Finds the account's item or inserts one with a zero pair. An item already there keeps its
// amounts, so the caller can either replace them or add to them.
trans_detail_class_type& TDetCollection::Take(const code_type& aAccount)
{
    auto item = std::make_unique<trans_detail_class_type>(aAccount, vx::DrCr{});
    int32_t index = 0;
    // When the search fails, index is the place that keeps the list sorted. When it succeeds, the
    // new item is simply dropped.
    if (!Search(item.get(), index))
        AtInsert(index, std::move(item));
    return *At(index);
}

namespace vx {

int denmGroupIndex(char aGroup)
{
    for (std::size_t i = 0; i < kDenmGroups.size(); ++i)
        if (kDenmGroups[i] == aGroup)
            return int(i);
    // Callers take -1 to mean that the account lies outside the corrected groups, and must test it
    // before using it as an index.
    return -1;
}

std::int64_t denmBalance(char aGroup, const DrCr& aPair)
{
    // The result is positive on the normal side: debit 300 and credit 500 give 200 in group K and
    // -200 in a debit-normal group.
    return denmCreditNormal(aGroup) ? aPair.Cr - aPair.Dr : aPair.Dr - aPair.Cr;
}

DenmLedgerRounding::DenmLedgerRounding(MoneyConversion& aRun, const QString& aAccount)
    : run_(aRun), account_(glCode(aAccount))
{
    accountCode_.setRaw(account_);
    for (std::size_t g = 0; g < kDenmGroups.size(); ++g) {
        before_[g] = std::make_unique<TDetCollection>();
        after_[g] = std::make_unique<TDetCollection>();
    }
}

// The callbacks capture this object, so it must outlive their use by the run. Rebalancing needs
// just a rounding account; the rest is hung on only for a conversion to the euro.
void DenmLedgerRounding::Attach()
{
    if (!account_.isEmpty())
        run_.RebalanceEntries = [this] { RebalanceEntries(); };
    if (!run_.Euro)
        return;
    // The record itself is not used: the call raises error 1052 when the rounding account is not
    // registered, before the euro callbacks are set.
    readAccount(accountCode_, true);
    cutOffPeriod_ = PeriodOfDate(kEuroCutOff);
    run_.AccountConverted = [this](const account_record_type& b, const account_record_type& a) {
        AccountConverted(b, a);
    };
    run_.AccountsConverted = [this] { AccountsConverted(); };
    run_.JournalLineConverted = [this](const trans_detail_record_type& b, const trans_detail_record_type& a) {
        JournalLineConverted(b, a);
    };
    run_.CorrectionEntries = [this] { CorrectionEntries(); };
}

account_record_type DenmLedgerRounding::readAccount(const code_type& aCode, bool aRaise)
{
    TVexaBtrieve& accounts = run_.File(dbACCT);
    if (!findEqual(accounts, keys::ACCT::Code, codeKeyBytes(aCode.raw()))) {
        if (aRaise)
            throw EVexadorException(1052, QStringLiteral("sąskaitos"), aCode.text());
        return account_record_type{};
    }
    // The record is returned as a copy, so it stays valid when the file moves on.
    return rec<account_record_type>(accounts);
}

void DenmLedgerRounding::AccountConverted(const account_record_type& aBefore, const account_record_type& aAfter)
{
    const int g = denmGroupIndex(aBefore.Group);
    // Accounts of another type or outside the corrected groups are left out of both the lists and
    // the imbalance.
    if (aBefore.AccType != 'D' || g < 0)
        return;
    const auto upToCutOff = [this](const account_record_type& a) {
        std::int64_t sum = a.BegBal;
        // Periods are counted from 1 and the cut-off period itself is left out: with cut-off
        // period 4, the opening balance and PeriodAmounts[0] to [2] are summed. The second bound
        // keeps the index inside the array.
        for (int p = 1; p < int(cutOffPeriod_) && p <= int(std::size(a.PeriodAmounts)); ++p)
            sum += a.PeriodAmounts[p - 1];
        return sum;
    };
    const std::int64_t old = upToCutOff(aBefore);
    // The two balances are tested separately, so an account may enter only one list;
    // AccountsConverted fills the gap.
    if (denmCounts(old))
        before_[std::size_t(g)]->Take(aBefore.Code).setPair(denmOnNormalSide(aBefore.Group, old));
    const std::int64_t now = upToCutOff(aAfter);
    if (denmCounts(now)) {
        const DrCr pair = denmOnNormalSide(aAfter.Group, now);
        after_[std::size_t(g)]->Take(aAfter.Code).setPair(pair);
        // The imbalance covers the converted balances of all the groups together, for
        // fixOpeningBalance to settle at the end.
        imbalance_ = AddDrCr(imbalance_, '+', pair);
    }
}

void DenmLedgerRounding::AccountsConverted()
{
    TVexaBtrieve& accounts = run_.File(dbACCT);
    // Amounts too small to count are cleared from the rounding account's own record. A missing
    // account is passed over here.
    if (findEqual(accounts, keys::ACCT::Code, codeKeyBytes(account_))) {
        mapAccountAmounts(rec<account_record_type>(accounts),
                          [](std::int64_t aAmount) { return denmCounts(aAmount) ? aAmount : 0; });
        accounts.UpdateRecord();
    }
    // From here on the two lists of a group hold the same accounts.
    for (std::size_t g = 0; g < kDenmGroups.size(); ++g) {
        // Take adds a zero pair for an account that one list lacks and leaves the others alone.
        // With equal contents and the same sort key, equal indexes then mean the same account,
        // which correctGroup relies on.
        for (int32_t i = 0; i < before_[g]->Count(); ++i)
            after_[g]->Take(before_[g]->At(i)->Td.Account);
        for (int32_t i = 0; i < after_[g]->Count(); ++i)
            before_[g]->Take(after_[g]->At(i)->Td.Account);
    }
}

void DenmLedgerRounding::takeLine(TDetCollection& aList, const code_type& aAccount, const new_balance_record_type& aBal)
{
    trans_detail_class_type& item = aList.Take(aAccount);
    // The line is added on top of the balance that AccountConverted stored or of earlier lines.
    item.setPair(denmAddRounded(item.pair(), aBal));
}

void DenmLedgerRounding::JournalLineConverted(const trans_detail_record_type& aBefore,
                                              const trans_detail_record_type& aAfter)
{
    // The header is read again only when the number changes, so lines arriving entry by entry cost
    // one lookup each entry. A remembered number of 0 means that none has been read yet.
    if (aBefore.HeaderNo != lastHeaderNo_ || lastHeaderNo_ == 0) {
        TVexaBtrieve& headers = run_.File(dbGLTH);
        if (!findEqual(headers, keys::GLTH::HeaderNo, &aBefore.HeaderNo, sizeof aBefore.HeaderNo))
            throw EVexadorException(1052, QStringLiteral("ORŽ įrašo"), QString::number(aBefore.HeaderNo));
        const gl_trans_header_record_type& h = rec<gl_trans_header_record_type>(headers);
        lastHeaderNo_ = aBefore.HeaderNo;
        // Only unposted entries of mode N dated up to and including the cut-off add to the lists;
        // the verdict holds for the header's other lines.
        lastHeaderCaptured_ = h.Mode == 'N' && h.Status == kGlUnposted && h.TransDate <= kEuroCutOff;
    }
    if (!lastHeaderCaptured_)
        return;
    const account_record_type a = readAccount(aBefore.Account, true);
    const int g = denmGroupIndex(a.Group);
    if (g < 0)
        return;
    // Both lists take the account together, so that they keep the same accounts.
    takeLine(*before_[std::size_t(g)], a.Code, aBefore.Bal);
    takeLine(*after_[std::size_t(g)], a.Code, aAfter.Bal);
}

void DenmLedgerRounding::RebalanceEntries()
{
    if (account_.isEmpty())
        return;
    TVexaBtrieve& headers = run_.File(dbGLTH);
    run_.Hooks.showStatus(QStringLiteral("Balansuojame neužregistruotas operacijas..."));
    run_.Hooks.startProgress(headers.RecordCount(), QStringLiteral("minutėlę..."));
    // The headers are listed first: writing the lines must not move the walk.
    std::vector<std::pair<std::int32_t, char>> unposted;
    headers.SetKeyNumber(keys::GLTH::HeaderNo);
    for (bool found = headers.FirstRecord(); found; found = headers.NextRecord()) {
        const gl_trans_header_record_type& h = rec<gl_trans_header_record_type>(headers);
        if (h.Status == kGlUnposted)
            unposted.emplace_back(h.HeaderNo, h.Status);
    }
    // The status travels with the number because the header is not read again.
    for (const auto& [headerNo, status] : unposted) {
        run_.Hooks.step();
        rebalanceEntry(headerNo, status);
    }
    run_.Hooks.stopProgress();
}

void DenmLedgerRounding::rebalanceEntry(std::int32_t aHeaderNo, char aStatus)
{
    TVexaBtrieve& lines = run_.File(dbGLTD);
    // The lines are copied out first, since the writing below searches the same file by another
    // key and would lose the place in this walk.
    std::vector<trans_detail_record_type> copies;
    for (bool found = findGreaterOrEqual(lines, keys::GLTD::HeaderNo, &aHeaderNo, sizeof aHeaderNo);
         found && rec<trans_detail_record_type>(lines).HeaderNo == aHeaderNo; found = lines.NextRecord())
        copies.push_back(rec<trans_detail_record_type>(lines));
    bool changed = false;
    int rounding = -1;
    std::int64_t debits = 0;
    std::int64_t credits = 0;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        trans_detail_record_type& l = copies[i];
        // Old amounts on the rounding account are cleared and kept out of the sums, so the
        // difference is worked out afresh. With several such lines, the last one takes the new
        // amount and the others stay at zero.
        if (l.Account.raw() == account_) {
            l.Bal.Debit = 0;
            l.Bal.Credit = 0;
            rounding = int(i);
            changed = true;
        } else {
            debits += denmLedgerCents(l.Bal.Debit);
            credits += denmLedgerCents(l.Bal.Credit);
        }
    }
    // A balanced entry needs no rounding line: clearing its account marks the line for deletion
    // below.
    if (!denmCounts(debits - credits)) {
        if (rounding >= 0)
            copies[std::size_t(rounding)].Account.clear();
    } else {
        if (rounding < 0) {
            // The new line's number stays 0, which is how the writing loop tells it from a stored
            // one.
            trans_detail_record_type l{};
            l.HeaderNo = aHeaderNo;
            l.Account = accountCode_;
            l.Status = kGlUnposted;
            copies.push_back(l);
            rounding = int(copies.size()) - 1;
        }
        trans_detail_record_type& r = copies[std::size_t(rounding)];
        // The amount goes on the weaker side: debits of 10050 against credits of 10000 give a
        // credit of 50, if 50 reaches the threshold.
        if (credits > debits)
            r.Bal.Debit = credits - debits;
        else
            r.Bal.Credit = debits - credits;
        changed = true;
    }
    if (!changed)
        return;
    for (trans_detail_record_type& l : copies) {
        l.HeaderNo = aHeaderNo;
        l.Status = aStatus;
        if (l.No < 1) {
            if (l.Account.isEmpty())
                continue;
            std::memcpy(lines.Data(), &l, sizeof l);
            lines.InsertRecord();
            continue;
        }
        // The search also brings the stored record into the file's buffer, where it is compared,
        // replaced or deleted. A line no longer found is skipped.
        if (!findEqual(lines, keys::GLTD::No, &l.No, sizeof l.No))
            continue;
        if (l.Account.isEmpty())
            lines.DeleteRecord();
        else if (std::memcmp(lines.Data(), &l, sizeof l) != 0) {
            std::memcpy(lines.Data(), &l, sizeof l);
            lines.UpdateRecord();
        }
    }
}

void DenmLedgerRounding::CorrectionEntries()
{
    run_.Hooks.showStatus(QStringLiteral("Koreguojame konvertavimo paklaidas..."));
    // The groups come first and the opening balance last; neither step uses the other's result.
    for (std::size_t g = 0; g < kDenmGroups.size(); ++g)
        correctGroup(int(g));
    fixOpeningBalance();
}

void DenmLedgerRounding::correctGroup(int aGroup)
{
    TDetCollection& before = *before_[std::size_t(aGroup)];
    TDetCollection& after = *after_[std::size_t(aGroup)];
    const char group = kDenmGroups[std::size_t(aGroup)];
    // The loops below pair the lists by index, so unequal lengths would set one account's balance
    // against another's.
    if (before.Count() != after.Count())
        throw AssertionFailure(QStringLiteral("ERROR in FileDenm->LTL & EUR lists are not the same capacity"));
    // Balances too small to count become zero in both lists, so that they call for no correction
    // of their own.
    for (TDetCollection* list : {&before, &after})
        for (int32_t i = 0; i < list->Count(); ++i)
            if (!denmCounts(denmBalance(group, list->At(i)->pair())))
                list->At(i)->setPair({});
    for (int32_t i = 0; i < after.Count();) {
        trans_detail_class_type& old = *before.At(i);
        trans_detail_class_type& now = *after.At(i);
        // The old balance is scaled whole, not each side apart: the account must end at its
        // old balance times the factor, and two roundings could leave it a cent away.
        const DrCr target = denmOnNormalSide(group, scaleMoneyToCents(run_, denmBalance(group, old.pair())));
        old.setPair(target);
        // An account within the threshold of its target leaves both lists at the same index. The
        // next account moves into that place, so i is not advanced.
        if (!denmCounts(denmBalance(group, now.pair()) - denmBalance(group, target))) {
            before.AtFree(i);
            after.AtFree(i);
            continue;
        }
        // From here on the item holds a correction, not a balance: a target of 10000 against a
        // converted 9970 leaves 30.
        now.setPair(AddDrCr(target, '-', now.pair()));
        ++i;
    }
    if (after.Count() == 0)
        return;
    DrCr total;
    // The corrections are subtracted, so total is the counter-amount that makes the entry balance.
    // Corrections of 30 debit and 10 credit leave a net credit of 20 for the rounding account.
    for (int32_t i = 0; i < after.Count(); ++i)
        total = AddDrCr(total, '-', after.At(i)->pair());
    if (denmCounts(total.Cr - total.Dr)) {
        // In group N the rounding account may have a correction of its own: the two amounts
        // share its one line.
        trans_detail_class_type& r = after.Take(accountCode_);
        r.setPair(AddDrCr(r.pair(), '+', total));
    }
    std::vector<trans_detail_record_type> lines;
    for (int32_t i = 0; i < after.Count(); ++i) {
        DrCr pair = after.At(i)->pair();
        // The sides are netted before the zero test, so an account whose debit and credit cancel
        // out gets no line.
        NetDrCr(pair);
        if (IsZeroDrCr(pair))
            continue;
        trans_detail_record_type l = after.At(i)->Td;
        l.Bal.Debit = pair.Dr;
        l.Bal.Credit = pair.Cr;
        lines.push_back(l);
    }
    // Each group with corrections left gets its own entry, dated at the cut-off and unposted.
    NewGlTransaction t;
    t.Journal = codeOf(kDenmEuroJournal);
    t.Date = kEuroCutOff;
    t.Status = kGlUnposted;
    t.Year = 0;
    t.Period = 1;
    t.NewJournalKind = jkSYSTEM;
    t.Description = kDenmLedgerDescription;
    t.StatusText = QStringLiteral("Koreguojame konvertavimo paklaidas ");
    WriteGlTransaction(run_.File(dbGLJL), run_.File(dbGLTH), run_.File(dbGLTD), t, lines, run_.Hooks);
}

void DenmLedgerRounding::fixOpeningBalance()
{
    const std::int64_t rest = imbalance_.Dr - imbalance_.Cr;
    // A difference below 100 either way is left as it is, so the rounding account is looked up
    // only when there is something to add.
    if (std::llabs(rest) < 100)
        return;
    TVexaBtrieve& accounts = run_.File(dbACCT);
    if (!findEqual(accounts, keys::ACCT::Code, codeKeyBytes(account_)))
        throw EVexadorException(1052, QStringLiteral("sąskaitos"), accountCode_.text());
    // A surplus of debits raises the opening balance: debits of 250300 against credits of 250000
    // add 300. This evens the totals for a rounding account in a credit-normal group. The record
    // is changed in the file's buffer, so the update must follow before the file moves.
    rec<account_record_type>(accounts).BegBal += rest;
    accounts.UpdateRecord();
}

}  // namespace vx
