#include "taxreports/SaftLedgerAccounts.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/DrCr_Dat.h"
#include "data/FAss_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "ledger/RepBal.h"
#include "ledger/SaftClassifier.h"
#include "taxreports/SaftAccounts.h"
#include "taxreports/SaftDocuments.h"
#include "taxreports/SaftLedgerWalk.h"
#include "taxreports/SaftRun.h"
#include "taxreports/SaftTables.h"
#include "taxreports/SaftValues.h"
#include "taxreports/SaftXml.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vx::saft {

namespace {

QString ledgerQuoted(const QString& aText) { return u'"' + aText + u'"'; }

const account_record_type& chartBuffer(SaftRun& aRun)
{
    return *static_cast<const account_record_type*>(aRun.file(dbACCT).Data());
}

bool blankCode(const code_type& aCode) { return Code2String(aCode).trimmed().isEmpty(); }

// The account of aCode read from the chart, nothing when it lacks it.
std::optional<account_record_type> accountOfChart(SaftRun& aRun, const code_type& aCode)
{
    if (!repbal::findAccount(aRun.file(dbACCT), aCode))
        return std::nullopt;
    return chartBuffer(aRun);
}

void addToPair(DrCr& aPair, const DrCr& aAmounts)
{
    aPair.Dr += aAmounts.Dr;
    aPair.Cr += aAmounts.Cr;
}

std::string accountKey(const code_type& aCode) { return std::string(aCode.Chars, sizeof aCode.Chars); }

bool postedUpToPeriod(const account_record_type& aAccount, int aLastPeriod)
{
    for (int p = 1; p <= std::min(aLastPeriod, 60); ++p)
        if (aAccount.PeriodAmounts[p - 1] != 0)
            return true;
    return false;
}

// The run's pass over what the check kept of it (none for the check itself, aCheck): each
// item to aEach, the kept list let go. False when nothing was kept.
template <class T, class Each>
bool takeChecked(std::optional<std::vector<T>>& aKept, bool aCheck, const Each& aEach)
{
    if (aCheck || !aKept)
        return false;
    const std::vector<T> kept = std::move(*aKept);
    aKept.reset();
    for (const T& item : kept)
        aEach(item);
    return true;
}

// Every detail account the books use from the chart alone: one with an opening balance or
// postings up to the selection's end. Both the run's list and the missing-items check take
// their accounts from here: the check reads and keeps them (aCheck), the run takes what the
// check kept.
void eachChartAccountInBooks(SaftRun& aRun, bool aCheck, const std::function<void(const account_record_type&)>& aEach)
{
    if (takeChecked(aRun.Checked.BooksAccounts, aCheck, aEach))
        return;
    std::vector<account_record_type> keep;
    TVexaBtrieve& accounts = aRun.file(dbACCT);
    const int lastPeriod = PeriodOfDate(aRun.Selection.To);
    aRun.Hooks.startProgress(accounts.RecordCount(), QStringLiteral("Sąskaitų planas->"));
    TKeyBuff key{};
    account_record_type account{};
    int32_t ref = 0;
    for (accounts.SearchRecord(keys::ACCT::Code, key, ref, &account); accounts.IsamOK;
         accounts.xNextRecord(keys::ACCT::Code, key, ref, &account)) {
        aRun.step();
        ShowSaftText(aRun, Code2String(account.Code));
        if (account.AccType == 'D' && (account.BegBal != 0 || postedUpToPeriod(account, lastPeriod))) {
            if (aCheck)
                keep.push_back(account);
            aEach(account);
        }
    }
    if (aCheck)
        aRun.Checked.BooksAccounts = std::move(keep);
}

// Every transaction not posted up to the selection's end, the cancelled ones too, a step each;
// kept by the check (aCheck) and taken by the run as the chart's accounts are.
void eachUnpostedHeader(SaftRun& aRun, bool aCheck, const std::function<void(const SaftUnpostedHeader&)>& aEach)
{
    if (takeChecked(aRun.Checked.Unposted, aCheck, aEach))
        return;
    std::vector<SaftUnpostedHeader> keep;
    gl_trans_header_record_type from{}, to{};
    from.Status = to.Status = 'N';
    to.TransDate = aRun.Selection.To;
    aRun.Hooks.startProgress(SaftHeadersBetween(aRun, keys::GLTH::StatusTransDate, from, to),
                             QStringLiteral("DK sąskaitos->"));
    WalkSaftHeaders(
        aRun, keys::GLTH::StatusTransDate, from,
        [&aRun](const gl_trans_header_record_type& h) { return h.Status == 'N' && h.TransDate <= aRun.Selection.To; },
        [&](const gl_trans_header_record_type& h) {
            aRun.step();
            const SaftUnpostedHeader u{h.HeaderNo, h.TransDate, h.Mode, h.Journal, h.Proprty};
            if (aCheck)
                keep.push_back(u);
            aEach(u);
        });
    if (aCheck)
        aRun.Checked.Unposted = std::move(keep);
}

// The chart's accounts of the books into the list. They are taken first: classifying one reads
// the chart the walk goes along.
void chartBalancePass(SaftRun& aRun)
{
    std::vector<account_record_type> taken;
    eachChartAccountInBooks(aRun, false, [&taken](const account_record_type& aAccount) { taken.push_back(aAccount); });
    for (const account_record_type& a : taken)
        AddSaftAccount(aRun, a);
}

// The system journals' transactions are counted but not listed.
class ListedJournals {
public:
    explicit ListedJournals(SaftRun& aRun) : run_(aRun) {}
    bool listed(const code_type& aJournal)
    {
        const auto [at, fresh] = listed_.try_emplace(accountKey(aJournal), true);
        if (fresh) {
            TVexaBtrieve& journals = run_.file(dbGLJL);
            at->second = !findEqual(journals, keys::GLJL::Code, aJournal.Chars, sizeof aJournal.Chars) ||
                         rec<gl_journal_record_type>(journals)._type != 'S';
        }
        return at->second;
    }

private:
    SaftRun& run_;
    std::map<std::string, bool> listed_;
};

// A transaction whose lines the balances take: unposted up to the selection's end, or posted
// in the selection. Listing: the file lists it.
struct TakenHeader {
    std::int32_t HeaderNo = 0;
    std::int32_t Date = 0;
    bool Unposted = false;
    bool InSelection = false;
    bool Listing = false;
};

// The transactions the balances take: the unposted up to the selection's end, then the posted
// of the selection, each counted among the entries when it is dated in the selection.
std::vector<TakenHeader> takenHeaders(SaftRun& aRun)
{
    std::vector<TakenHeader> taken;
    ListedJournals journals(aRun);
    const bool within = aRun.Reported.From >= aRun.Selection.From && aRun.Reported.To <= aRun.Selection.To;
    std::map<std::string, bool> partners;
    const auto name = [&](const auto& h) {
        if (within && !blankCode(h.Proprty) && h.TransDate >= aRun.Reported.From && h.TransDate <= aRun.Reported.To)
            partners[accountKey(h.Proprty)] |= h.Mode != 'P';
    };
    const auto take = [&](const auto& h, bool aUnposted) {
        TakenHeader t{h.HeaderNo, h.TransDate, aUnposted, h.TransDate >= aRun.Selection.From, false};
        if (t.InSelection) {
            ++aRun.EntriesCount;
            t.Listing = h.TransDate >= aRun.Reported.From && h.TransDate <= aRun.Reported.To &&
                        journals.listed(h.Journal);
        }
        taken.push_back(t);
    };
    eachUnpostedHeader(aRun, false, [&](const SaftUnpostedHeader& h) {
        name(h);
        if (h.Mode == 'P')
            return;
        ShowSaftDate(aRun, h.TransDate);
        take(h, true);
    });
    gl_trans_header_record_type from{};
    from.Status = 'I';
    from.TransDate = aRun.Selection.From;
    WalkSaftHeaders(
        aRun, keys::GLTH::StatusTransDate, from,
        [&aRun](const gl_trans_header_record_type& h) { return h.Status == 'I' && h.TransDate <= aRun.Selection.To; },
        [&](const gl_trans_header_record_type& h) {
            name(h);
            if (h.Mode != 'P')
                take(h, false);
        });
    if (within)
        aRun.ReportedPartners = std::move(partners);
    std::sort(taken.begin(), taken.end(),
              [](const TakenHeader& a, const TakenHeader& b) { return a.HeaderNo < b.HeaderNo; });
    return taken;
}

// The lines of the taken transactions, read in one walk along the lines' key rather than a
// search per transaction. An unposted line goes into its account's unposted amounts (before
// the selection the opening's, within it the period's); a line of the selection into the
// accounts the file lists and, when its transaction is listed, into the entries' totals. A
// line's account must be in the chart. The accounts are listed after the walk, so that each
// item takes the whole walk's amounts.
void balanceLinesPass(SaftRun& aRun, const std::vector<TakenHeader>& aTaken)
{
    if (aTaken.empty())
        return;
    TVexaBtrieve& accounts = aRun.file(dbACCT);
    TVexaBtrieve& lines = aRun.file(dbGLTD);
    const std::int32_t first = aTaken.front().HeaderNo;
    const std::int32_t last = aTaken.back().HeaderNo;
    std::size_t at = 0;
    std::int32_t counted = 0;  // the listed transaction counted last
    std::map<std::string, std::uint32_t> codes;  // the kept lines' accounts by their index
    SaftRun::ListedLines& kept = aRun.Listed;
    for (bool ok = findGreaterOrEqual(lines, keys::GLTD::HeaderNo, &first, sizeof first); ok; ok = lines.NextRecord()) {
        const trans_detail_record_type line = rec<trans_detail_record_type>(lines);
        if (line.HeaderNo > last)
            break;
        aRun.Hooks.checkStop();
        while (aTaken[at].HeaderNo < line.HeaderNo)
            ++at;
        const TakenHeader& h = aTaken[at];
        if (h.HeaderNo != line.HeaderNo)
            continue;
        const std::string code = accountKey(line.Account);
        if (h.Unposted) {
            const auto [sums, fresh] = aRun.UnpostedByAccount.try_emplace(code);
            if (fresh && !repbal::findAccount(accounts, line.Account))
                throw EVexadorException(1052, IntDate2Str4(h.Date) + QStringLiteral(" RŽ įraše nerasta sąskaita \"") +
                                                  Code2String(line.Account));
            addToPair(h.InSelection ? sums->second.Period : sums->second.Opening, {line.Bal.Debit, line.Bal.Credit});
        } else if (!aRun.MovedAccounts.count(code) && !aRun.UnpostedByAccount.count(code) &&
                   !repbal::findAccount(accounts, line.Account)) {
            throw EVexadorException(1052, QStringLiteral("DK įraše #") + QString::number(h.HeaderNo) +
                                              QStringLiteral(" nurodytos sąskaitos \"") + Code2String(line.Account) +
                                              u'"');
        }
        if (!h.InSelection)
            continue;
        aRun.MovedAccounts.insert(code);
        if (!h.Listing)
            continue;
        if (counted != h.HeaderNo) {
            ++aRun.ListedEntries;
            kept.Transactions.emplace_back(h.HeaderNo, std::uint32_t(kept.Amounts.size()));
        }
        counted = h.HeaderNo;
        const auto [index, fresh] = codes.try_emplace(code, std::uint32_t(kept.Codes.size()));
        if (fresh)
            kept.Codes.push_back(line.Account);
        kept.Accounts.push_back(index->second);
        kept.Amounts.push_back({line.Bal.Debit, line.Bal.Credit});
        const DrCr sides = SaftLineSides(kept.Amounts.back());
        aRun.EntriesDebit += sides.Dr;
        aRun.EntriesCredit += sides.Cr;
    }
}

// The accounts the unposted lines and the selection's transactions move, each with its books'
// balance (all found in the chart by the walks).
void movedAccountPass(SaftRun& aRun)
{
    const auto list = [&aRun](const std::string& aCode) {
        ListedSaftAccount(aRun, StoredSaftCode(aCode), QStringLiteral("RŽ įraše nerasta sąskaita \""));
    };
    for (const auto& moved : aRun.UnpostedByAccount)
        list(moved.first);
    for (const std::string& code : aRun.MovedAccounts)
        list(code);
}

// An account whose opening sides are equal, which did not move in the selection and has no
// line in it.
void pruneBalances(SaftRun& aRun)
{
    for (int32_t i = aRun.Accounts.Count() - 1; i >= 0; --i) {
        const account_balance_class_type& item = *aRun.Accounts.At(i);
        if (item.OpeningBal.Dr == item.OpeningBal.Cr && item.PeriodBal.Dr == 0 && item.PeriodBal.Cr == 0 &&
            !aRun.MovedAccounts.count(accountKey(item.Code)))
            aRun.Accounts.AtFree(i);
    }
}

// The debt-card accounts of the partners the reported period's transactions name. Every
// transaction the file lists counts, posted or not, so that each listed partner's account
// is there. A card without its second account (imported and older cards) gives its control
// account alone.
void partnerCardAccounts(SaftRun& aRun, const code_type& aPartner)
{
    TVexaBtrieve& cards = aRun.file(dbDCHD);
    const QString missing = QStringLiteral("RŽ Požymio ") + ledgerQuoted(Code2String(aPartner)) +
                            QStringLiteral(" skolos kortelėje nurodytos sąskaitos \"");
    for (bool ok = findGreaterOrEqual(cards, keys::DCHD::CodeCtrlAcctType, aPartner.Chars, sizeof aPartner.Chars);
         ok && sameCode(rec<drcr_header_record_type>(cards).Code, aPartner); ok = cards.NextRecord()) {
        const drcr_header_record_type card = rec<drcr_header_record_type>(cards);
        for (const code_type& account : {card.CtrlAcct, card.Account}) {
            if ((&account != &card.CtrlAcct && blankCode(account)) || FindSaftAccount(aRun, account))
                continue;
            const std::optional<account_record_type> found = accountOfChart(aRun, account);
            if (!found)
                throw EVexadorException(1052, missing + Code2String(account) + u'"');
            AddSaftAccount(aRun, *found);
        }
    }
}

void partnerAccountPass(SaftRun& aRun)
{
    if (aRun.ReportedPartners) {
        for (const auto& [code, live] : *aRun.ReportedPartners)
            if (live)
                partnerCardAccounts(aRun, StoredSaftCode(code));
        return;
    }
    gl_trans_header_record_type from{};
    from.TransDate = aRun.Reported.From;
    gl_trans_header_record_type to{};
    to.TransDate = aRun.Reported.To;
    aRun.Hooks.startProgress(SaftHeadersBetween(aRun, keys::GLTH::TransDate, from, to),
                             QStringLiteral("DK sąskaitos->"));
    std::set<std::string> partners;  // each partner's cards are read once
    WalkSaftHeaders(
        aRun, keys::GLTH::TransDate, from,
        [&aRun](const gl_trans_header_record_type& h) { return h.TransDate <= aRun.Reported.To; },
        [&](const gl_trans_header_record_type& h) {
            aRun.step();
            if (h.Mode == 'P')
                return;
            ShowSaftDate(aRun, h.TransDate);
            if (!blankCode(h.Proprty) && partners.insert(accountKey(h.Proprty)).second)
                partnerCardAccounts(aRun, h.Proprty);
        });
}

// Each card of aDb in key order, a copy, under the progress caption; nothing for no cards.
template <class Card, class Each>
void eachCardOf(SaftRun& aRun, db_type aDb, TKeyNumber aKey, const QString& aCaption, const Each& aEach)
{
    TVexaBtrieve& cards = aRun.file(aDb);
    const int count = cards.RecordCount();
    if (count == 0)
        return;
    aRun.Hooks.startProgress(count, aCaption);
    for (bool ok = firstByKey(cards, aKey); ok; ok = cards.NextRecord()) {
        aRun.step();
        aEach(Card(rec<Card>(cards)));
    }
}

// The expense accounts of the product cards that are not kits.
void productAccountPass(SaftRun& aRun)
{
    eachCardOf<product_header_record_type>(
        aRun, dbPDHD, keys::PDHD::CtrlAcctProdCodeStore, QStringLiteral("Prekių sąskaitos->"),
        [&aRun](const product_header_record_type& aCard) {
            if (aCard.Assembly != 'N' || blankCode(aCard.ExpenseAcct) || FindSaftAccount(aRun, aCard.ExpenseAcct))
                return;
            const QString product = ledgerQuoted(aCard.ProdCode.text());
            const std::optional<account_record_type> account = accountOfChart(aRun, aCard.ExpenseAcct);
            if (!account)
                throw EVexadorException(1052, QStringLiteral("Prekės ") + product +
                                                  QStringLiteral(" kortelėje nurodytos sąskaitos \"") +
                                                  Code2String(aCard.ExpenseAcct));
            if (account->AccType != 'D')
                throw EVexadorException(1093,
                                        QStringLiteral("Prekės ") + product + QStringLiteral(" sąnaudų sąskaita"),
                                        QStringLiteral("Detalinė"));
            AddSaftAccount(aRun, *account);
        });
}

// The asset and depreciation accounts of the assets in use in the reported period.
void assetAccountPass(SaftRun& aRun)
{
    eachCardOf<fixed_assets_header_record_type>(
        aRun, dbFAHD, keys::FAHD::ControlAccountCode, QStringLiteral("Ilgalaikio turto sąskaitos->"),
        [&aRun](const fixed_assets_header_record_type& aCard) {
            if (!AssetInUseInPeriod(aRun, aCard))
                return;
            const QString missing = QStringLiteral("Ilgalaikio turto ") + ledgerQuoted(Code2String(aCard.Code)) +
                                    QStringLiteral(" kortelėje nurodytos sąskaitos \"");
            ListedSaftAccount(aRun, aCard.ControlAccount, missing);
            if (blankCode(aCard.CRAccount) || FindSaftAccount(aRun, aCard.CRAccount))
                return;
            const std::optional<account_record_type> depreciation = accountOfChart(aRun, aCard.CRAccount);
            if (!depreciation)
                throw EVexadorException(1052, missing + Code2String(aCard.CRAccount) + u'"');
            AddSaftAccount(aRun, *depreciation);
        });
}

// The accounts the purchase and invoice settings name, each mapped to the classifier.
void settingsAccountPass(SaftRun& aRun)
{
    const struct {
        const QByteArray* Record;
        int At;
        const char* Suffix;
    } named[] = {
        {&DefaultPurchase, gnrl::SupplierAcctAt, " (Įsig. <Pinigai/skola>)"},
        {&DefaultPurchase, gnrl::PrchTaxDebitAcctAt, " (Įsig. <Mok. debetas>)"},
        {&DefaultPurchase, gnrl::PrchServiceExpenseAcctAt, " (Įsig. <Pasl. sąnaudos>)"},
        {&DefaultInvoice, gnrl::CreditSalesAcctAt, " (Sąskaita <Skolon>)"},
        {&DefaultInvoice, gnrl::TaxDebitAcctAt, " (Sąskaita <Mok. debetas>)"},
        {&DefaultInvoice, gnrl::TaxCreditAcctAt, " (Sąskaita <Mok. kreditas>)"},
        {&DefaultInvoice, gnrl::CashSalesAcctAt, " (Sąskaita <Už grynus>)"},
        {&DefaultInvoice, gnrl::ServiceRevenueAcctAt, " (Sąskaita <Pasl. pajamos>)"},
    };
    for (const auto& setting : named) {
        const QString text = settingCode(*setting.Record, setting.At);
        const code_type code = String2Code(text);
        if (text.isEmpty() || FindSaftAccount(aRun, code))
            continue;
        const std::optional<account_record_type> account = accountOfChart(aRun, code);
        if (!account) {
            const QString settings = setting.Record == &DefaultPurchase ? QStringLiteral("Įsigijimo sąskaitų")
                                                                        : QStringLiteral("Išrašomų sąskaitų");
            throw EVexadorException(1052, settings + QStringLiteral(" nuostatose nurodytos sąskaitos \"") + text);
        }
        if (blankCode(account->SAFTAccount))
            throw EVexadorException(1087, QStringLiteral("Sąskaitai ") + ledgerQuoted(text) +
                                              QString::fromUtf8(setting.Suffix) +
                                              QStringLiteral(" nenurodytas SAF-T klasifikatoriaus atitikmuo"));
        AddSaftAccount(aRun, *account);
    }
}

// The classifier entry of a listed item: its code's under the chart choice, 0 for none.
int classifierEntryOf(const SaftRun& aRun, const account_balance_class_type& aItem)
{
    const QString code = Code2String(aItem.SaftCode);
    if (code.trimmed().isEmpty())
        return 0;
    return SaftAccountPosition(code, aRun.Chart == SaftChart::Other ? 'D' : 0);
}

void writeAccountBalance(SaftXml& aXml, DrCr aPair, char aGroup, const QString& aDebit, const QString& aCredit)
{
    NetDrCr(aPair);
    QString debit, credit;
    SaftBalanceTexts(aPair, aGroup, debit, credit);
    aXml.optionalText(aDebit, debit);
    aXml.optionalText(aCredit, credit);
}

}  // namespace

account_balance_class_type* FindSaftAccount(SaftRun& aRun, const code_type& aCode)
{
    account_balance_class_type key;
    key.Code = aCode;
    const account_balance_class_type* k = &key;
    int32_t index = 0;
    return aRun.Accounts.Search(k, index) ? aRun.Accounts.At(index) : nullptr;
}

account_balance_class_type& AddSaftAccount(SaftRun& aRun, const account_record_type& aAccount)
{
    if (account_balance_class_type* listed = FindSaftAccount(aRun, aAccount.Code))
        return *listed;
    auto item = std::make_unique<account_balance_class_type>(
        FillAccountBalanceItem(aAccount, aRun.Selection.From, aRun.Selection.To));
    if (const auto unposted = aRun.UnpostedByAccount.find(accountKey(aAccount.Code));
        unposted != aRun.UnpostedByAccount.end()) {
        addToPair(item->OpeningBal, unposted->second.Opening);
        addToPair(item->PeriodBal, unposted->second.Period);
    }
    if (const int entry = SaftAccountClass(aRun.file(dbACCT), aRun.Chart, Code2String(aAccount.Code)); entry > 0)
        item->SaftCode = String2Code(SaftAccountList(entry).Code);
    account_balance_class_type& kept = *item;
    static_cast<void>(aRun.Accounts.Insert(std::move(item)));
    return kept;
}

account_balance_class_type& ListedSaftAccount(SaftRun& aRun, const code_type& aCode, const QString& aMissing)
{
    if (account_balance_class_type* listed = FindSaftAccount(aRun, aCode))
        return *listed;
    const std::optional<account_record_type> account = accountOfChart(aRun, aCode);
    if (!account)
        throw EVexadorException(1052, aMissing + Code2String(aCode));
    return AddSaftAccount(aRun, *account);
}

QStringList SaftUnclassifiedAccounts(SaftRun& aRun)
{
    std::map<std::string, code_type> used;
    const auto use = [&used](const code_type& aCode) { used.try_emplace(accountKey(aCode), aCode); };
    eachChartAccountInBooks(aRun, true, [&use](const account_record_type& aAccount) { use(aAccount.Code); });
    std::vector<std::int32_t> unposted;
    eachUnpostedHeader(aRun, true, [&unposted](const SaftUnpostedHeader& h) {
        if (h.Mode != 'P')
            unposted.push_back(h.HeaderNo);
    });
    for (const std::int32_t headerNo : unposted)
        WalkSaftLines(aRun, headerNo, [&use](const trans_detail_record_type& aLine) { use(aLine.Account); });
    ShowSaftText(aRun, QString());

    QStringList messages;
    for (const auto& entry : used) {
        try {
            static_cast<void>(SaftAccountClass(aRun.file(dbACCT), aRun.Chart, Code2String(entry.second)));
        } catch (const EVexadorException& e) {
            messages << e.message();
        }
    }
    return messages;
}

void BuildSaftAccountBalances(SaftRun& aRun)
{
    balanceLinesPass(aRun, takenHeaders(aRun));
    chartBalancePass(aRun);
    movedAccountPass(aRun);
    pruneBalances(aRun);
    partnerAccountPass(aRun);
    if (aRun.Types[dtSI] || aRun.Types[dtPI] || aRun.Types[dtMG])
        productAccountPass(aRun);
    if (aRun.Types[dtAS])
        assetAccountPass(aRun);
    settingsAccountPass(aRun);
    ShowSaftText(aRun, QString());
    aRun.Hooks.stopProgress();
}

void WriteSaftGeneralLedgerAccounts(SaftRun& aRun, SaftXml& aXml)
{
    if (aRun.Reported.To != aRun.Selection.To || aRun.EntriesCount < 1)
        return;
    aXml.open(QStringLiteral("GeneralLedgerAccounts"));
    for (account_balance_class_type* item : aRun.Accounts) {
        item->ClosingBal = {item->OpeningBal.Dr + item->PeriodBal.Dr, item->OpeningBal.Cr + item->PeriodBal.Cr};
        const int entry = classifierEntryOf(aRun, *item);
        aXml.start(QStringLiteral("Account"));
        aXml.text(QStringLiteral("AccountID"), Code2String(item->Code));
        aXml.text(QStringLiteral("AccountDescription"), item->Name.text());
        aXml.text(QStringLiteral("AccountTableID"), Code2String(item->SaftCode));
        // A classifier entry the names lack shows its code.
        const QString tableName = entry > 0 ? SaftAccountList(entry).Name : QString();
        aXml.text(QStringLiteral("AccountTableDescription"),
                  tableName.isEmpty() ? Code2String(item->SaftCode) : tableName);
        aXml.text(QStringLiteral("AccountType"), SaftAccountType(entry));
        writeAccountBalance(aXml, item->OpeningBal, item->Group, QStringLiteral("OpeningDebitBalance"),
                     QStringLiteral("OpeningCreditBalance"));
        writeAccountBalance(aXml, item->ClosingBal, item->Group, QStringLiteral("ClosingDebitBalance"),
                     QStringLiteral("ClosingCreditBalance"));
        aXml.close();
    }
    aXml.close();
}

}  // namespace vx::saft
