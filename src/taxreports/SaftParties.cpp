/*
 * Gathers the customers and suppliers of the reported period and writes each with its card data,
 * account, balances and, for a customer, open invoices. The collect functions fill aRun.Customers
 * and aRun.Suppliers from documents and the journal, checking tax codes on the way;
 * enterIndebtedParties then adds parties that only have a balance. writeParty leaves the account
 * and balances it found in the entry, which FindSaftCustomer and FindSaftSupplier hand out. So a
 * list must be collected before it is searched, and an entry's balances are there only once it has
 * been written.
 */
#include "taxreports/SaftParties.h"

#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/DrCr_Dat.h"
#include "data/FAss_Dat.h"
#include "data/GL_Dat.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"
#include "ledger/RepBal.h"
#include "taxreports/SaftAccounts.h"
#include "taxreports/SaftDocuments.h"
#include "taxreports/SaftInvoiceParts.h"
#include "taxreports/SaftLedgerAccounts.h"
#include "taxreports/SaftLedgerWalk.h"
#include "taxreports/SaftOpenInvoices.h"
#include "taxreports/SaftParty.h"
#include "taxreports/SaftPeriodScans.h"
#include "taxreports/SaftRun.h"
#include "taxreports/SaftValues.h"
#include "taxreports/SaftXml.h"

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vx::saft {

namespace {

// The sides double as account group letters: findPartyAccount and enterIndebtedParties compare
// them directly with an account's group, so they cannot be changed on their own.
constexpr char kCustomerSide = 'T';
constexpr char kSupplierSide = 'l';
const QByteArray kGenericPartyCode = QByteArrayLiteral("GENERIC");

QString partyQuoted(const QString& aText) { return u'"' + aText + u'"'; }

bool blankParty(const code_type& aCode) { return Code2String(aCode).trimmed().isEmpty(); }

// Codes that differ in case only name one party: the customers' key compares them so.
bool sameParty(const code_type& a, const code_type& b)
{
    return LtUpperCase(Code2String(a)) == LtUpperCase(Code2String(b));
}

// Looks the code up together with the side; null when the list has no such entry. The entry found
// still belongs to the list.
customer_class_type* findParty(TACustCollection& aList, char aSide, const code_type& aCode)
{
    customer_class_type key;
    key.Code = aCode;
    key.Side = aSide;
    const customer_class_type* k = &key;
    int32_t index = 0;
    return aList.Search(k, index) ? aList.At(index) : nullptr;
}

// A party of the documents; an empty code names none.
void enterParty(TACustCollection& aList, char aSide, const code_type& aCode)
{
    if (blankParty(aCode) || findParty(aList, aSide, aCode))
        return;
    auto item = std::make_unique<customer_class_type>();
    item->Code = aCode;
    item->Side = aSide;
    static_cast<void>(aList.Insert(std::move(item)));
}

// Passes aEach the money orders dated in the reported period. The key runs by date, then order
// type, so the upper bound takes the highest type byte; with zero there, the last day's orders of
// a higher type would fall outside.
template <class Each>
void scanPartyMoneyOrders(SaftRun& aRun, const QString& aCaption, const Each& aEach)
{
    mp_trans_header_record_type from{}, to{};
    from.Date = aRun.Reported.From;
    to.Date = aRun.Reported.To;
    to.OrderType = char(0xFF);
    ScanSaftPeriodDocuments(
        aRun, dbMPTH, keys::MPTH::DateOrderType, from, to, [](const mp_trans_header_record_type& r) { return r.Date; },
        aCaption, aEach);
}

// Passes aEach the reported period's transaction headers that name a partner. The walk starts at
// the period's first day and ends at the first header dated after its last. Headers without a
// partner still take a progress step, since the total counts them.
template <class Each>
void scanPartyHeaders(SaftRun& aRun, const Each& aEach)
{
    gl_trans_header_record_type from{}, to{};
    from.TransDate = aRun.Reported.From;
    to.TransDate = aRun.Reported.To;
    aRun.Hooks.startProgress(SaftHeadersBetween(aRun, keys::GLTH::TransDate, from, to),
                             QStringLiteral("RŽ įrašai->"));
    WalkSaftHeaders(
        aRun, keys::GLTH::TransDate, from,
        [&aRun](const gl_trans_header_record_type& h) { return h.TransDate <= aRun.Reported.To; },
        [&](const gl_trans_header_record_type& h) {
            aRun.step();
            if (!blankParty(h.Proprty))
                aEach(h);
        });
}

// Each partner code the reported period's transactions name, once when the ledger's walks
// kept them, else as the headers name them.
template <class Each>
void eachJournalPartner(SaftRun& aRun, const Each& aEach)
{
    // Without the kept list a partner comes once per header, so aEach must bear repeats;
    // JournalPartners answers them from its map and enterParty ignores them.
    if (!aRun.ReportedPartners) {
        scanPartyHeaders(aRun, [&](const gl_trans_header_record_type& aHeader) { aEach(aHeader.Proprty); });
        return;
    }
    aRun.Hooks.startProgress(int(aRun.ReportedPartners->size()), QStringLiteral("RŽ įrašai->"));
    for (const auto& named : *aRun.ReportedPartners) {
        aRun.step();
        aEach(StoredSaftCode(named.first));
    }
}

// The group of account aCode, from the list or else the chart; nothing when the chart
// lacks it.
std::optional<char> partyAccountGroup(SaftRun& aRun, const code_type& aCode)
{
    if (const account_balance_class_type* listed = FindSaftAccount(aRun, aCode))
        return listed->Group;
    TVexaBtrieve& accounts = aRun.file(dbACCT);
    if (!repbal::findAccount(accounts, aCode))
        return std::nullopt;
    return rec<account_record_type>(accounts).Group;
}

bool partyCardExists(SaftRun& aRun, const code_type& aCode)
{
    return vx::findByCode(aRun.file(dbCUST), keys::CUST::Code, aCode.raw());
}

// What a journal partner is by its first debt card: a customer when that card's control
// account is a debtors' one, else a supplier; without a card of its own, both when it has a
// customer card, else neither.
struct PartnerSides {
    bool Customer = false;
    bool Supplier = false;
};

PartnerSides readPartnerSides(SaftRun& aRun, const code_type& aPartner)
{
    TVexaBtrieve& cards = aRun.file(dbDCHD);
    // The search gives the first card at or after the code, which may be another partner's, so the
    // code is compared before the card is used.
    if (findGreaterOrEqual(cards, keys::DCHD::CodeCtrlAcctType, aPartner.Chars, sizeof aPartner.Chars) &&
        sameCode(rec<drcr_header_record_type>(cards).Code, aPartner)) {
        const code_type account = rec<drcr_header_record_type>(cards).CtrlAcct;
        const std::optional<char> group = partyAccountGroup(aRun, account);
        if (!group)
            throw EVexadorException(1052, QStringLiteral("RŽ Požymio ") + partyQuoted(Code2String(aPartner)) +
                                              QStringLiteral(" skolos kortelėje nurodytos sąskaitos ") +
                                              partyQuoted(Code2String(account)));
        return {*group == kCustomerSide, *group != kCustomerSide};
    }
    const bool card = partyCardExists(aRun, aPartner);
    return {card, card};
}

// The sides of each partner the journal names, read once per run's list.
class JournalPartners {
public:
    explicit JournalPartners(SaftRun& aRun) : run_(aRun) {}
    PartnerSides of(const code_type& aPartner)
    {
        // The key is the code's full bytes, so spellings that differ in case are read separately.
        // try_emplace puts in an entry with both sides false before the cards are read.
        const auto [at, fresh] = sides_.try_emplace(std::string(aPartner.Chars, sizeof aPartner.Chars));
        if (fresh) {
            try {
                at->second = readPartnerSides(run_, aPartner);
            } catch (...) {
                // A failed read must not leave that entry behind: the next call would take it for
                // a partner that is neither customer nor supplier.
                sides_.erase(at);
                throw;
            }
        }
        return at->second;
    }

private:
    SaftRun& run_;
    std::map<std::string, PartnerSides> sides_;
};

// Whether one of the transaction's lines is on a listed fixed-asset account.
bool movesFixedAssetAccount(SaftRun& aRun, std::int32_t aHeaderNo)
{
    bool found = false;
    WalkSaftLines(aRun, aHeaderNo, [&](const trans_detail_record_type& aLine) {
        if (found)
            return;
        // An account that is not in the run's list does not count, and the chart is not asked
        // about it.
        const account_balance_class_type* item = FindSaftAccount(aRun, aLine.Account);
        found = item && IsFixedAssetAccount(Code2String(item->SaftCode));
    });
    return found;
}

// A document's tax code must be in the file; a VAT code of a document the register holds is
// checked as the file's VAT codes are. aDocument names the document in the refusal, aKind
// in the check's.
void checkPartyTaxCode(SaftRun& aRun, const code_type& aTaxCode, bool aCheckVat, const QString& aDocument,
                       const QString& aKind, const QString& aNumber)
{
    if (blankParty(aTaxCode))
        return;
    if (!aRun.taxCodes().find(aTaxCode))
        throw EVexadorException(1052, QStringLiteral("Nerastas PVM kodas ") + partyQuoted(Code2String(aTaxCode)) +
                                          QStringLiteral(" -> ") + aDocument + QStringLiteral(" sąskaita \"") + aNumber);
    if (aCheckVat)
        CheckSaftVatCode(aRun, aTaxCode, aKind, aNumber);
}

// Customers come from the payees of sales invoices, the SoldTo parties of purchases, the payers of
// money received and the partners the journal shows as customers. An invoice's tax code is checked
// before its party is entered, so a code that is not found stops the collection.
void collectCustomers(SaftRun& aRun)
{
    TACustCollection& list = aRun.Customers;
    ScanSaftPeriodInvoices(aRun, QStringLiteral("Pirkėjai->"), [&](const invoice_header_record_type& aInvoice) {
        const QString issued = QStringLiteral("išrašyta");
        checkPartyTaxCode(aRun, aInvoice.Tax.Code, aInvoice.InvType != 'n', issued, issued, aInvoice.InvCode.text());
        enterParty(list, kCustomerSide, aInvoice.Payee.Code);
    });
    ScanSaftPeriodPurchases(aRun, QStringLiteral("Gavėjai->"), [&](const purchase_header_record_type& aPurchase) {
        enterParty(list, kCustomerSide, aPurchase.SoldTo.Code);
    });
    scanPartyMoneyOrders(aRun, QStringLiteral("Gavėjai->"), [&](const mp_trans_header_record_type& aOrder) {
        if (SaftMoneyReceived(aOrder))
            enterParty(list, kCustomerSide, aOrder.Payer.Code);
    });
    JournalPartners partners(aRun);
    eachJournalPartner(aRun, [&](const code_type& aPartner) {
        if (partners.of(aPartner).Customer)
            enterParty(list, kCustomerSide, aPartner);
    });
    // Entered whatever the documents hold, so a list collected to the end is not empty;
    // WriteSaftSuppliers tells by that whether the customers still have to be collected.
    enterParty(list, kCustomerSide, String2Code(QString::fromLatin1(kGenericPartyCode)));
}

// The tax codes on the lines of the period's purchases (by number: whether VAT codes are
// checked), each code checked once: the lines are many, their codes few. When the period holds
// most of the purchases their lines are read in one walk along the lines' key, from the first
// until every purchase's lines are passed, else each purchase's by a search of its own.
void checkPurchaseLineCodes(SaftRun& aRun, const std::map<std::string, bool>& aPurchases)
{
    if (aPurchases.empty())
        return;
    // The pair is remembered, not the code alone: a code first met on a purchase without the VAT
    // check must still get that check when a purchase that needs it uses the code.
    std::set<std::pair<std::string, bool>> passed;
    const auto check = [&](const purchase_detail_record_type& aLine, bool aCheckVat) {
        const code_type& code = aLine.iSAF.Tax.Code;
        if (passed.emplace(std::string(code.Chars, sizeof code.Chars), aCheckVat).second)
            checkPartyTaxCode(aRun, code, aCheckVat, QStringLiteral("gauta"), QStringLiteral("įsigijimo"),
                              aLine.PrchCode.text());
    };
    // With 100 purchases on file, 40 in the period give 80 < 100 and are searched one by one; 50
    // give 100, which is not less, and take the single walk.
    if (aPurchases.size() * 2 < std::size_t(aRun.file(dbPCHD).RecordCount())) {
        for (const auto& purchase : aPurchases) {
            long_code_type code{};
            std::memcpy(code.Chars, purchase.first.data(), sizeof code.Chars);
            const bool checkVat = purchase.second;
            EachSaftPurchaseLine(aRun, code, [&](const purchase_detail_record_type& aLine) { check(aLine, checkVat); });
        }
        return;
    }
    TVexaBtrieve& lines = aRun.file(dbPCLN);
    std::set<std::string> met;
    for (bool ok = firstByKey(lines, keys::PCLN::PrchCodeLineNo); ok; ok = lines.NextRecord()) {
        const purchase_detail_record_type line = rec<purchase_detail_record_type>(lines);
        const std::string number(line.PrchCode.Chars, sizeof line.PrchCode.Chars);
        const auto at = aPurchases.find(number);
        if (at == aPurchases.end()) {
            // The walk can stop at the first line of a purchase not asked for once all the others
            // have been met. A purchase without lines never enters met, and the walk then runs to
            // the end of the file.
            if (met.size() == aPurchases.size())
                break;
            continue;
        }
        met.insert(number);
        check(line, at->second);
    }
}

// Suppliers come from purchases, the Customer code of sales invoices, the payees of money orders
// not received, the journal and, with the assets, the fixed-asset cards. The purchases are first
// gathered by number, so that checkPurchaseLineCodes can choose its way of reading by how many
// there are.
void collectSuppliers(SaftRun& aRun)
{
    TACustCollection& list = aRun.Suppliers;
    const bool assets = aRun.Types[dtAS];
    std::map<std::string, bool> purchases;
    ScanSaftPeriodPurchases(aRun, QStringLiteral("Tiekėjai->"), [&](const purchase_header_record_type& aPurchase) {
        // Purchases of this mode are left out whole: no tax code check, no line check and no
        // supplier from them.
        if (aPurchase.Mode == 'a')
            return;
        const bool checkVat = aPurchase.InvType != 'n';
        checkPartyTaxCode(aRun, aPurchase.Tax.Code, checkVat, QStringLiteral("gauta"), QStringLiteral("įsigijimo"),
                          aPurchase.PrchCode.text());
        purchases.emplace(std::string(aPurchase.PrchCode.Chars, sizeof aPurchase.PrchCode.Chars), checkVat);
        // Status 'N' makes SoldTo the supplier instead of From. collectCustomers enters SoldTo as
        // a customer whatever the status, so such a party can stand in both lists.
        enterParty(list, kSupplierSide, aPurchase.Status == 'N' ? aPurchase.SoldTo.Code : aPurchase.From.Code);
    });
    checkPurchaseLineCodes(aRun, purchases);
    ScanSaftPeriodInvoices(aRun, QStringLiteral("Pardavėjai->"), [&](const invoice_header_record_type& aInvoice) {
        enterParty(list, kSupplierSide, aInvoice.Customer.Code);
    });
    scanPartyMoneyOrders(aRun, QStringLiteral("Mokėtojai->"), [&](const mp_trans_header_record_type& aOrder) {
        if (!SaftMoneyReceived(aOrder))
            enterParty(list, kSupplierSide, aOrder.Payee.Code);
    });
    // With the assets a partner may be a supplier by a transaction's lines: the headers are walked.
    JournalPartners partners(aRun);
    if (assets)
        scanPartyHeaders(aRun, [&](const gl_trans_header_record_type& aHeader) {
            // The order of the two tests spares work: the transaction's lines are walked only when
            // the partner's cards have not already made it a supplier.
            if (partners.of(aHeader.Proprty).Supplier || movesFixedAssetAccount(aRun, aHeader.HeaderNo))
                enterParty(list, kSupplierSide, aHeader.Proprty);
        });
    else
        eachJournalPartner(aRun, [&](const code_type& aPartner) {
            if (partners.of(aPartner).Supplier)
                enterParty(list, kSupplierSide, aPartner);
        });
    TVexaBtrieve& cards = aRun.file(dbFAHD);
    if (!assets || cards.RecordCount() == 0)
        return;
    aRun.Hooks.startProgress(cards.RecordCount(), QStringLiteral("Ilgalaikis turtas->"));
    for (bool ok = firstByKey(cards, keys::FAHD::ControlAccountCode); ok; ok = cards.NextRecord()) {
        aRun.step();
        const fixed_assets_header_record_type card = rec<fixed_assets_header_record_type>(cards);
        if (blankParty(card.FromCode) || !AssetInUseInPeriod(aRun, card))
            continue;
        // A supplier named on an asset in use must have a customer card, as writeParty reads one;
        // the refusal here can still name the asset.
        if (!partyCardExists(aRun, card.FromCode))
            throw EVexadorException(1052, QStringLiteral("Ilgalaikio turto ") + partyQuoted(Code2String(card.Code)) +
                                              QStringLiteral(" kortelėje nurodyto tiekėjo \"") +
                                              Code2String(card.FromCode));
        enterParty(list, kSupplierSide, card.FromCode);
    }
}

// The party's account and debt: its first debt card on an account of its side, and the
// balances of all its lines once such a card is found.
struct PartyDebt {
    code_type Account{};
    bool AnyCard = false;
    bool Qualified = false;
    std::int64_t Opening = 0;
    // The change within the period, not the closing balance, which is Opening + Period.
    std::int64_t Period = 0;
    std::vector<drcr_line_record_type> Lines;  // up to the period's end, for the open invoices
};

// Walks the party's cards in key order and stops at the first on an account whose group is the
// entry's side. With cards on accounts of groups 'l' and 'T', in that order, a customer gets the
// second. When none fits, aRun's DebtorsAccount or CreditorsAccount stands in and Qualified stays
// false, so readPartyLines sums no balance.
void findPartyAccount(SaftRun& aRun, const customer_class_type& aEntry, PartyDebt& aDebt)
{
    const QString who = aEntry.Side == kCustomerSide ? QStringLiteral("Pirkėjo ") : QStringLiteral("Tiekėjo ");
    TVexaBtrieve& cards = aRun.file(dbDCHD);
    for (bool ok = findGreaterOrEqual(cards, keys::DCHD::CodeCtrlAcctType, aEntry.Code.Chars,
                                      sizeof aEntry.Code.Chars);
         ok && sameCode(rec<drcr_header_record_type>(cards).Code, aEntry.Code); ok = cards.NextRecord()) {
        const drcr_header_record_type card = rec<drcr_header_record_type>(cards);
        aDebt.AnyCard = true;
        const account_balance_class_type* item = FindSaftAccount(aRun, card.CtrlAcct);
        if (!item) {
            TVexaBtrieve& accounts = aRun.file(dbACCT);
            if (!repbal::findAccount(accounts, card.CtrlAcct))
                throw EVexadorException(1052, who + partyQuoted(Code2String(card.Code)) +
                                                  QStringLiteral(" skolos kortelėje nurodytos sąskaitos ") +
                                                  partyQuoted(Code2String(card.CtrlAcct)));
            // An account not yet listed joins the run's account list here, even when its group
            // then turns out not to fit the side.
            item = &AddSaftAccount(aRun, account_record_type(rec<account_record_type>(accounts)));
        }
        if (item->Group == aEntry.Side) {
            aDebt.Account = card.CtrlAcct;
            aDebt.Qualified = true;
            return;
        }
    }
    aDebt.Account = aEntry.Side == kCustomerSide ? aRun.DebtorsAccount : aRun.CreditorsAccount;
}

// A line's part of the party's balance by its kind.
std::int64_t partyLineAmount(SaftRun& aRun, const drcr_line_record_type& aLine)
{
    // Debit and discounts less credit: 100 debit, 30 credit and no discounts give 70. Kind 'L'
    // keeps the 70 and 'D' turns it to -70; 'C' follows its control account, 70 on a debtors' one
    // and -70 otherwise. writePartyBalance takes a positive sum as debit.
    const std::int64_t amount = aLine.DB + aLine.Discount[0] + aLine.Discount[1] - aLine.CR;
    switch (aLine._Type) {
    case 'C': {
        const std::optional<char> group = partyAccountGroup(aRun, aLine.CtrlAcct);
        if (!group)
            throw EVexadorException(1052, QStringLiteral("Sąskaita"), Code2String(aLine.CtrlAcct));
        return *group == kCustomerSide ? amount : -amount;
    }
    case 'D':
        return -amount;
    case 'L':
        return amount;
    default:
        return 0;
    }
}

// One walk of the party's lines for both its balances and, of a customer with a card, the
// lines its open invoices are matched from.
void readPartyLines(SaftRun& aRun, const customer_class_type& aEntry, PartyDebt& aDebt)
{
    // For open items a card on whatever account will do, so a customer whose cards are all on
    // accounts of other groups still has its lines gathered, while its balances stay zero.
    const bool openItems = aEntry.Side == kCustomerSide && aDebt.AnyCard;
    if (!aDebt.Qualified && !openItems)
        return;
    TVexaBtrieve& lines = aRun.file(dbDCLN);
    for (bool ok = findGreaterOrEqual(lines, keys::DCLN::CodeCtrlAcctTypeLineNoDate, aEntry.Code.Chars,
                                      sizeof aEntry.Code.Chars);
         ok && sameParty(rec<drcr_line_record_type>(lines).Code, aEntry.Code); ok = lines.NextRecord()) {
        const drcr_line_record_type line = rec<drcr_line_record_type>(lines);
        // The key orders by account, type and line number before date, so a line past the period
        // does not end the walk.
        if (line.Date > aRun.Reported.To)
            continue;
        if (openItems)
            aDebt.Lines.push_back(line);
        // The walk takes in codes that differ in case only. Their lines go to the open items,
        // while the balances count just the lines with exactly the entry's code.
        if (!aDebt.Qualified || !sameCode(line.Code, aEntry.Code))
            continue;
        (line.Date < aRun.Reported.From ? aDebt.Opening : aDebt.Period) += partyLineAmount(aRun, line);
    }
}

// Every party of the list's side whose debt lines leave it a balance at the period's start
// or end, though no document of the period names it: its debt belongs in the file as well.
// The side is that of its first card on an account of the side, as its AccountID is found.
void enterIndebtedParties(SaftRun& aRun, TACustCollection& aList, char aSide)
{
    std::vector<code_type> candidates;
    TVexaBtrieve& cards = aRun.file(dbDCHD);
    for (bool ok = firstByKey(cards, keys::DCHD::CodeCtrlAcctType); ok; ok = cards.NextRecord()) {
        aRun.Hooks.checkStop();
        const drcr_header_record_type card = rec<drcr_header_record_type>(cards);
        // Cards come in code order, so a look at the last candidate drops a party's further cards.
        // A party already listed needs no balance to be entered.
        if ((!candidates.empty() && sameCode(candidates.back(), card.Code)) || findParty(aList, aSide, card.Code))
            continue;
        // An account missing from the chart gives no group, which never equals aSide: the card is
        // passed over here, without the 1052 that findPartyAccount raises.
        if (partyAccountGroup(aRun, card.CtrlAcct) == aSide)
            candidates.push_back(card.Code);
    }
    for (const code_type& code : candidates) {
        if (!partyCardExists(aRun, code))
            continue;
        customer_class_type entry;
        entry.Code = code;
        entry.Side = aSide;
        PartyDebt debt;
        // Set by hand, since a card on the side is already known. AnyCard stays false, so
        // readPartyLines adds up the balances without copying lines for open invoices.
        debt.Qualified = true;
        readPartyLines(aRun, entry, debt);
        // An opening of 500 paid off in the period enters the party, as does 0 growing to 200; a
        // balance that starts at 0 and returns to 0 does not.
        if (debt.Opening != 0 || debt.Opening + debt.Period != 0)
            enterParty(aList, aSide, code);
    }
}

void writePartyBalance(SaftXml& aXml, std::int64_t aAmount, const QString& aWhen)
{
    // The element's name tells the side and the amount goes out without a sign: -250 becomes a
    // CreditBalance of 250. Zero counts as debit.
    if (aAmount >= 0)
        aXml.text(aWhen + QStringLiteral("DebitBalance"), FormatSaftAmount(aAmount));
    else
        aXml.text(aWhen + QStringLiteral("CreditBalance"), FormatSaftAmount(-aAmount));
}

void writeParty(SaftRun& aRun, SaftXml& aXml, customer_class_type& aEntry)
{
    const bool customer = aEntry.Side == kCustomerSide;
    const bool generic = customer && aEntry.Code.raw() == kGenericPartyCode;
    customer_record_type card{};
    // The generic customer is not looked up among the cards: a blank card with just code and name
    // goes through the same steps. A supplier with that code is looked up like the others.
    if (generic) {
        card.Code = aEntry.Code;
        card.Name.setText(QStringLiteral("Generic Customer"));
    } else {
        TVexaBtrieve& customers = aRun.file(dbCUST);
        if (!vx::findByCode(customers, keys::CUST::Code, aEntry.Code.raw()))
            throw EVexadorException(1052, QStringLiteral("Nerastas <Trumpas vardas>") +
                                              partyQuoted(Code2String(aEntry.Code)) +
                                              (customer ? QStringLiteral(" klientas (pirkėjas)")
                                                        : QStringLiteral(" klientas (tiekėjas)")));
        card = rec<customer_record_type>(customers);
    }
    const QString country = SaftCountryCode(card, true);
    aXml.start(customer ? QStringLiteral("Customer") : QStringLiteral("Supplier"));
    aXml.optionalText(QStringLiteral("RegistrationNumber"), SaftRegistrationDigits(card._Register.text()));
    aXml.text(QStringLiteral("Name"), card.Name.text());
    WriteSaftAddress(aXml, QStringLiteral("Address"), card, country);
    // Without a VAT code the whole TaxRegistration element is left out, not written empty.
    if (const QString vat = card.newVATRegisterCode.text().trimmed(); !vat.isEmpty()) {
        aXml.start(QStringLiteral("TaxRegistration"));
        aXml.text(QStringLiteral("TaxRegistrationNumber"), vat);
        aXml.text(QStringLiteral("TaxType"), QStringLiteral("PVM"));
        aXml.text(QStringLiteral("Country"), country);
        aXml.close();
    }
    if (customer) {
        aXml.text(QStringLiteral("CustomerID"), generic ? QStringLiteral("Generic Customer") : Code2String(aEntry.Code));
    } else {
        aXml.text(QStringLiteral("SupplierID"), Code2String(aEntry.Code));
        aXml.text(QStringLiteral("SelfBillingIndicator"), QString());
    }

    PartyDebt debt;
    // The order matters: readPartyLines goes by the AnyCard and Qualified that findPartyAccount
    // sets, and on a fresh PartyDebt it would return at once with zero balances.
    findPartyAccount(aRun, aEntry, debt);
    readPartyLines(aRun, aEntry, debt);
    aEntry.AccountId = debt.Account;
    aEntry.Opening = debt.Opening;
    aEntry.Period = debt.Period;
    aXml.start(QStringLiteral("Accounts"));
    aXml.text(QStringLiteral("AccountID"), Code2String(debt.Account));
    writePartyBalance(aXml, debt.Opening, QStringLiteral("Opening"));
    writePartyBalance(aXml, debt.Opening + debt.Period, QStringLiteral("Closing"));
    aXml.close();
    // Lines are gathered only for a customer with a debt card, so other parties get no such
    // section. debt.Lines is given away here and must not be read afterwards.
    if (customer && !debt.Lines.empty())
        WriteSaftOpenSalesInvoices(aRun, aXml, std::move(debt.Lines));
    aXml.close();
}

}  // namespace

// Null when the list does not hold the code. The entry belongs to aRun.Customers; writeParty sets
// its account and balances, so they are missing when the Customers section was not written.
customer_class_type* FindSaftCustomer(SaftRun& aRun, const code_type& aCode)
{
    return findParty(aRun.Customers, kCustomerSide, aCode);
}

customer_class_type* FindSaftSupplier(SaftRun& aRun, const code_type& aCode)
{
    return findParty(aRun.Suppliers, kSupplierSide, aCode);
}

void WriteSaftCustomers(SaftRun& aRun, SaftXml& aXml)
{
    // The list is collected whatever sections are asked for, because later ones look customers up
    // in it; only the writing depends on the types.
    collectCustomers(aRun);
    enterIndebtedParties(aRun, aRun.Customers, kCustomerSide);
    const bool on = aRun.Types[dtGL] || aRun.Types[dtSI] || aRun.Types[dtPI] || aRun.Types[dtPA] || aRun.Types[dtMG];
    if (on && aRun.Customers.Count() > 0) {
        aXml.open(QStringLiteral("Customers"));
        aRun.Hooks.startProgress(aRun.Customers.Count(), QStringLiteral("Pirkėjai->"));
        for (customer_class_type* entry : aRun.Customers) {
            aRun.step();
            writeParty(aRun, aXml, *entry);
        }
        aXml.close();
    }
    aRun.Hooks.stopProgress();
}

void WriteSaftSuppliers(SaftRun& aRun, SaftXml& aXml)
{
    // A file of the assets alone has no Customers section; its later sections still look
    // customers up. The list always holds the generic customer once it is made.
    if (aRun.Customers.Count() == 0) {
        collectCustomers(aRun);
        enterIndebtedParties(aRun, aRun.Customers, kCustomerSide);
        aRun.Hooks.stopProgress();
    }
    // Documents come before debts: enterIndebtedParties skips parties already listed and so reads
    // the debt lines of the others only.
    collectSuppliers(aRun);
    enterIndebtedParties(aRun, aRun.Suppliers, kSupplierSide);
    aXml.open(QStringLiteral("Suppliers"));
    for (customer_class_type* entry : aRun.Suppliers)
        writeParty(aRun, aXml, *entry);
    aXml.close();
    aRun.Hooks.stopProgress();
}

}  // namespace vx::saft
