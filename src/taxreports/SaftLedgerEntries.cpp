/*
 * Writes the ledger's transactions as XML nested by journal, transaction and line. The headers of
 * each journal are walked by date; a header's lines are first loaded into the shared EntryLookups,
 * and the header is written only when it has some. Those lines come from the ones the run kept
 * while building the account balances, or from the ledger when the transaction is not among them.
 * Partners and account names are looked up once and reused across all journals. The section's
 * count and totals come ready from the run, so the balance list has to be built before this.
 */
#include "taxreports/SaftLedgerEntries.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "ledger/RepBal.h"
#include "taxreports/SaftLedgerAccounts.h"
#include "taxreports/SaftLedgerWalk.h"
#include "taxreports/SaftRun.h"
#include "taxreports/SaftValues.h"
#include "taxreports/SaftXml.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace vx::saft {

namespace {

// GLTH's item of the three description lines.
constexpr uint8_t kGlthDescriptionItem = 7;

const QString kGenericCustomerId = QStringLiteral("Generic Customer");

// Who a transaction's lines name: the customer or the supplier its partner code stands for,
// or the file's generic customer.
struct EntryParty {
    // The XML element name, CustomerID or SupplierID, written with Id as its text on the
    // transaction and again on each of its lines.
    QString Element;
    QString Id;
};

// The partner's first debt card decides: a partner's card ('C') whose control account is of
// a debtor's group makes a customer, of any other group a supplier.
EntryParty readEntryParty(SaftRun& aRun, const gl_trans_header_record_type& aHeader)
{
    const EntryParty generic{QStringLiteral("CustomerID"), kGenericCustomerId};
    const QString code = Code2String(aHeader.Proprty);
    if (code.trimmed().isEmpty())
        return generic;
    TVexaBtrieve& cards = aRun.file(dbDCHD);
    // The search gives only the first card at or after the code. For a partner without cards it
    // can land on the next partner's card, so the code is compared again below before the card is
    // used.
    if (!findGreaterOrEqual(cards, keys::DCHD::CodeCtrlAcctType, aHeader.Proprty.Chars, sizeof aHeader.Proprty.Chars))
        return generic;
    const drcr_header_record_type& card = rec<drcr_header_record_type>(cards);
    if (!sameCode(card.Code, aHeader.Proprty) || card._Type != 'C')
        return generic;
    TVexaBtrieve& accounts = aRun.file(dbACCT);
    if (!repbal::findAccount(accounts, card.CtrlAcct))
        return generic;
    const char group = rec<account_record_type>(accounts).Group;
    const bool customer = group == 'T' || group == 'b' || group == 'd';
    // The id is the partner code of the transaction header itself; the card and its control
    // account only choose the element.
    return {customer ? QStringLiteral("CustomerID") : QStringLiteral("SupplierID"), code};
}

QString journalTypeText(char aType)
{
    if (aType == 'J')
        return QStringLiteral("Juodraštis");
    if (aType == 'K')
        return QStringLiteral("Koregavimų");
    return QStringLiteral("Bendrasis");
}

// The account's name from the list, else from the chart.
QString readAccountName(SaftRun& aRun, const gl_trans_header_record_type& aHeader, const code_type& aAccount)
{
    // The list is asked first, which spares a chart read for accounts already gathered there. An
    // account in neither place ends the writing with error 1052, naming the transaction and the
    // account.
    if (const account_balance_class_type* item = FindSaftAccount(aRun, aAccount))
        return item->Name.text();
    TVexaBtrieve& accounts = aRun.file(dbACCT);
    if (!repbal::findAccount(accounts, aAccount))
        throw EVexadorException(1052, QStringLiteral("DK įraše #") + QString::number(aHeader.HeaderNo) +
                                          QStringLiteral(" nurodytos sąskaitos \"") + Code2String(aAccount) + u'"');
    return rec<account_record_type>(accounts).Name.text();
}

// The key takes the whole fixed-width field, padding included, so it does not depend on a
// terminator.
std::string codeKey(const code_type& aCode) { return std::string(aCode.Chars, sizeof aCode.Chars); }

// A line to be written.
struct EntryLine {
    code_type Account;
    DrCr Bal;
};

// What the writing reads once per partner and per account, and the lines of the transaction
// being written.
struct EntryLookups {
    std::map<std::string, EntryParty> Parties;
    // Each account's code and name as written.
    struct AccountTexts {
        QString Id;
        QString Name;
    };
    std::map<std::string, AccountTexts> Accounts;
    // Holds one transaction at a time: readLines empties and refills it for each header, so it
    // must be written out before the next call.
    std::vector<EntryLine> Lines;

    // The transaction's lines as the balances kept them, else read.
    void readLines(SaftRun& aRun, std::int32_t aHeaderNo)
    {
        Lines.clear();
        const SaftRun::ListedLines& kept = aRun.Listed;
        // Transactions must be sorted by number. Each entry pairs a transaction number with the
        // index of its first line, and the zero makes the search stop at that number's entry
        // whatever its index is.
        const auto at = std::lower_bound(kept.Transactions.begin(), kept.Transactions.end(),
                                         std::make_pair(aHeaderNo, std::uint32_t(0)));
        if (at == kept.Transactions.end() || at->first != aHeaderNo) {
            WalkSaftLines(aRun, aHeaderNo, [&](const trans_detail_record_type& aLine) {
                Lines.push_back({aLine.Account, {aLine.Bal.Debit, aLine.Bal.Credit}});
            });
            return;
        }
        const std::uint32_t end = at + 1 == kept.Transactions.end() ? std::uint32_t(kept.Amounts.size()) : (at + 1)->second;
        // Accounts and Amounts run in parallel; Accounts holds an index into Codes, not the code
        // itself.
        for (std::uint32_t i = at->second; i < end; ++i)
            Lines.push_back({kept.Codes[kept.Accounts[i]], kept.Amounts[i]});
    }

    const EntryParty& party(SaftRun& aRun, const gl_trans_header_record_type& aHeader)
    {
        // The result depends on nothing in the header but the partner code, so one reading serves
        // every transaction of that partner.
        const auto [at, fresh] = Parties.try_emplace(codeKey(aHeader.Proprty));
        if (fresh)
            at->second = readEntryParty(aRun, aHeader);
        return at->second;
    }
    const AccountTexts& account(SaftRun& aRun, const gl_trans_header_record_type& aHeader, const code_type& aAccount)
    {
        const auto [at, fresh] = Accounts.try_emplace(codeKey(aAccount));
        if (fresh) {
            try {
                at->second = {Code2String(aAccount), readAccountName(aRun, aHeader, aAccount)};
            } catch (...) {
                // The entry was inserted empty before the lookup. Left in place, it would make a
                // later call return blank texts instead of raising the error again.
                Accounts.erase(at);
                throw;
            }
        }
        return at->second;
    }
};

// aRecord: the transaction's number and a point, the line's number follows.
void writeEntryLine(SaftRun& aRun, SaftXml& aXml, EntryLookups& aLookups, const gl_trans_header_record_type& aHeader,
                    const QString& aRecord, const EntryParty& aParty, const EntryLine& aLine, int aNumber)
{
    const DrCr sides = SaftLineSides(aLine.Bal);
    const std::int64_t debit = sides.Dr;
    const std::int64_t credit = sides.Cr;
    aXml.start(QStringLiteral("Line"));
    const EntryLookups::AccountTexts& account = aLookups.account(aRun, aHeader, aLine.Account);
    aXml.text(QStringLiteral("RecordID"), aRecord + QString::number(aNumber));
    aXml.text(QStringLiteral("AccountID"), account.Id);
    aXml.text(aParty.Element, aParty.Id);
    aXml.text(QStringLiteral("Description"), account.Name);
    // A line gets one amount element: the debit when it is not zero, otherwise the credit. A line
    // with both sides zero is therefore written as a CreditAmount of zero.
    aXml.start(debit != 0 ? QStringLiteral("DebitAmount") : QStringLiteral("CreditAmount"));
    aXml.text(QStringLiteral("Amount"), FormatSaftAmount(debit != 0 ? debit : credit));
    aXml.close();
    aXml.close();
}

// The transaction with the lines aLookups holds.
void writeEntryTransaction(SaftRun& aRun, SaftXml& aXml, EntryLookups& aLookups,
                           const gl_trans_header_record_type& aHeader)
{
    const EntryParty& party = aLookups.party(aRun, aHeader);
    const QString date = FormatSaftDate(aHeader.TransDate);
    QString description;
    Data2String(aRun.file(dbGLTH), &aHeader, kGlthDescriptionItem, description);
    const QString id = QString::number(aHeader.HeaderNo);
    aXml.start(QStringLiteral("Transaction"));
    aXml.text(QStringLiteral("TransactionID"), id);
    // TransDate is a number of the form yyyymmdd: 20240315 / 100 % 100 gives period 3, without a
    // leading zero, and 20240315 / 10000 gives year 2024.
    aXml.text(QStringLiteral("Period"), QString::number(aHeader.TransDate / 100 % 100));
    aXml.text(QStringLiteral("PeriodYear"), QString::number(aHeader.TransDate / 10000));
    aXml.text(QStringLiteral("TransactionDate"), date);
    aXml.text(QStringLiteral("Description"), SaftFlattenText(description));
    // The two texts are joined with nothing between them, so any separator has to come with
    // CreationTime.
    aXml.text(QStringLiteral("SystemEntryDate"), date + aRun.CreationTime);
    aXml.text(QStringLiteral("GLPostingDate"), date);
    aXml.text(party.Element, party.Id);
    aXml.text(QStringLiteral("SystemID"), id);
    aXml.start(QStringLiteral("Lines"));
    // Lines are numbered from 1 in the order they were loaded, so transaction 1234 has the records
    // 1234.1, 1234.2 and so on.
    const QString record = id + u'.';
    int n = 0;
    for (const EntryLine& line : aLookups.Lines)
        writeEntryLine(aRun, aXml, aLookups, aHeader, record, party, line, ++n);
    aXml.close();
    aXml.close();
}

// The journal's transactions of the reported period; the journal is written with its first.
void writeEntryJournal(SaftRun& aRun, SaftXml& aXml, EntryLookups& aLookups, const gl_journal_record_type& aJournal)
{
    // The start position is this journal at the first reported date; the other fields stay zero.
    // The first lambda keeps the walk to the same journal and to dates not after the period's end.
    gl_trans_header_record_type from{};
    from.Journal = aJournal.Code;
    from.TransDate = aRun.Reported.From;
    bool started = false;
    WalkSaftHeaders(
        aRun, keys::GLTH::JournalTransDate, from,
        [&](const gl_trans_header_record_type& h) {
            return sameCode(h.Journal, aJournal.Code) && h.TransDate <= aRun.Reported.To;
        },
        [&](const gl_trans_header_record_type& h) {
            if (h.Mode == 'P')
                return;
            aLookups.readLines(aRun, h.HeaderNo);
            // The schema wants a transaction to have a line; one without is nothing to report.
            if (aLookups.Lines.empty())
                return;
            aRun.Hooks.step();
            aRun.step();
            ShowSaftDate(aRun, h.TransDate);
            // Opening the journal only here keeps a journal with nothing to report from leaving an
            // empty element.
            if (!started) {
                const QString code = Code2String(aJournal.Code);
                aXml.start(QStringLiteral("Journal"));
                aXml.text(QStringLiteral("JournalID"), code);
                aXml.text(QStringLiteral("Description"), code);
                aXml.text(QStringLiteral("Type"), journalTypeText(aJournal._type));
                aXml.start(QStringLiteral("Transactions"));
                started = true;
            }
            writeEntryTransaction(aRun, aXml, aLookups, h);
        });
    // Closes Transactions and then Journal, which are open only if a transaction was written.
    if (started) {
        aXml.close();
        aXml.close();
    }
}

}  // namespace

void WriteSaftGeneralLedgerEntries(SaftRun& aRun, SaftXml& aXml)
{
    // When a selection is reported in several periods, only the one ending on the selection's last
    // day gets this section. For January to March reported by month, that is March.
    if (aRun.Reported.To != aRun.Selection.To || aRun.EntriesCount < 1)
        return;
    aXml.start(QStringLiteral("GeneralLedgerEntries"));
    aXml.text(QStringLiteral("NumberOfEntries"), QString::number(aRun.ListedEntries));
    aXml.text(QStringLiteral("TotalDebit"), FormatSaftAmount(aRun.EntriesDebit));
    aXml.text(QStringLiteral("TotalCredit"), FormatSaftAmount(aRun.EntriesCredit));
    aXml.open(QStringLiteral("Journals"));
    aRun.Hooks.startProgress(2 * aRun.EntriesCount, QStringLiteral("DK žurnalai->"));
    TVexaBtrieve& journals = aRun.file(dbGLJL);
    // The journal records are copied out before any is written, so the loop below does not rely on
    // the journals file keeping its position.
    std::vector<gl_journal_record_type> listed;
    for (bool ok = firstByKey(journals, keys::GLJL::Code); ok; ok = journals.NextRecord())
        if (rec<gl_journal_record_type>(journals)._type != 'S')
            listed.push_back(rec<gl_journal_record_type>(journals));
    EntryLookups lookups;
    for (const gl_journal_record_type& journal : listed)
        writeEntryJournal(aRun, aXml, lookups, journal);
    // Released only after the last journal, since readLines uses the kept lines throughout.
    aRun.Listed = {};
    aXml.close();
    aXml.close();
    ShowSaftText(aRun, QString());
    aRun.Hooks.stopProgress();
}

}  // namespace vx::saft
