/*
 * Posts the classed entries of a statement to the ledger, the debt cards and the accountable
 * persons' cards in one transaction. run checks the settings and the parties first, then gives
 * each new entry to Run::post, which plans a ledger entry by the letter, checks it, saves it and
 * files its BankEntryKey in the posted register. That key is how PostedBefore passes over the
 * entry in a later run. An entry whose conditions are not met is listed as refused and the run
 * continues; an exception out of post ends the run before Commit.
 */
#include "cashbank/BankImpPost.h"

#include "cashbank/BankImpItems.h"
#include "data/BkPs_Dat.h"
#include "data/TxBtrieve.h"
#include "data/Cust_Dat.h"
#include "data/DcmRound.h"
#include "data/Data_Utl.h"
#include "data/DrCr_Dat.h"
#include "data/KBL.h"
#include "data/LtPlural.h"
#include "data/MyErrors.h"
#include "data/OnAcc_Dat.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "debts/DebtRegistration.h"
#include "debts/OnAccRegistration.h"
#include "ledger/GlLink.h"
#include "shell/DialogTransaction.h"
#include "shell/Lookup.h"

#include <QCryptographicHash>
#include <cmath>
#include <cstring>
#include <optional>

namespace vx {

namespace {

// Taken from the record itself, so that keys follow the size of the field they are copied into.
constexpr int kKeyBytes = int(sizeof(bank_posted_record_type::EntryKey));
constexpr int kPersonNotes = 23;
constexpr int kReferenceLength = 21;
constexpr char kDebtCardKind = 'C';  // the cards the debt-card form keeps

// The two tests are not opposites: with any other indicator both are false, and planDebt refuses
// the entry as either buyer or supplier.
bool paidOut(const bank_import_item_class_type& aItem) { return aItem.CdtDbtInd == QLatin1String("DBIT"); }
bool received(const bank_import_item_class_type& aItem) { return aItem.CdtDbtInd == QLatin1String("CRDT"); }

bool postableLetter(const QString& aLetter)
{
    // The length test is needed because contains is true for an empty string and for a piece such
    // as "PT".
    return aLetter.size() == 1 && QStringLiteral("PTASB").contains(aLetter);
}

// How the run names an item in its messages.
QString itemName(const bank_import_item_class_type& aItem, int aIndex)
{
    // The index counts from 0 and the message from 1. The four texts are put in by one arg call,
    // so a percent sign with a digit inside one of them is not replaced in turn.
    return QStringLiteral("Išrašo įrašas %1 (%2, %3%4, %5)")
        .arg(aIndex + 1)
        .arg(aItem.Dt, paidOut(aItem) ? QStringLiteral("-") : QString(), aItem.Amt, aItem._type);
}

std::optional<customer_record_type> customerBy(TxBtrieve& aCustomers, TKeyNumber aKey, const QByteArray& aValue)
{
    TKeyBuff key{};
    // The registration key is built from a probe record by Record2Key, while any other key is
    // taken as the raw bytes of a code and cut to the size of code_type.
    if (aKey == keys::CUST::Register) {
        customer_record_type probe{};
        probe._Register.setRaw(aValue);
        Record2Key(dbCUST, &probe, aKey, key);
    } else {
        std::memcpy(key, aValue.constData(), std::min<std::size_t>(std::size_t(aValue.size()), sizeof(code_type)));
    }
    customer_record_type c{};
    int32_t ref = 0;
    aCustomers.FindRecord(aKey, key, ref, &c);
    if (!aCustomers.IsamOK)
        return std::nullopt;
    return c;
}

std::optional<customer_record_type> customerByRegister(TxBtrieve& aCustomers, const QString& aRegister)
{
    // Without this an empty id could find a card that has no registration code.
    if (aRegister.isEmpty())
        return std::nullopt;
    return customerBy(aCustomers, keys::CUST::Register, String2Kbl(aRegister));
}

QString cut(const QString& aText) { return aText.left(kDescriptionLineWidth); }

// The first 21 characters of the transaction id, else of the bank's reference.
QString reference(const bank_import_item_class_type& aItem)
{
    return (aItem.TxId.isEmpty() ? aItem.AcctSvcrRef : aItem.TxId).left(kReferenceLength);
}

}  // namespace

QByteArray BankEntryKey(const bank_import_item_class_type& aItem)
{
    const QString sep = QStringLiteral("|");
    QString key;
    // The strongest identity at hand is used: the bank's reference, else the transaction id with
    // date, amount and direction, else the place in the statement. The first letter keeps the
    // three forms apart: reference 55 on account X gives "R|X|55". Keys are stored in the posted
    // register, so a change of this format would make entries posted earlier look new.
    if (!aItem.AcctSvcrRef.isEmpty())
        key = QStringLiteral("R") + sep + aItem.StmtAcct + sep + aItem.AcctSvcrRef;
    else if (!aItem.TxId.isEmpty())
        key = QStringLiteral("T") + sep + aItem.StmtAcct + sep + aItem.TxId + sep + aItem.Dt + sep +
              QString::number(aItem.Money) + sep + aItem.CdtDbtInd;
    else
        key = QStringLiteral("P") + sep + aItem.StmtAcct + sep + aItem.StmtId + sep + QString::number(aItem.Position);
    QByteArray bytes = key.toUtf8();
    // The digest is 40 hex characters of the whole key, taken before the cut, so two long keys
    // with the same beginning still differ. The result fills the field exactly, and a key that
    // just fits is left as it is.
    if (bytes.size() > kKeyBytes) {
        // A long identity keeps its head readable and its whole in a digest.
        const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
        bytes = bytes.left(kKeyBytes - int(digest.size())) + digest;
    }
    return bytes;
}

bool PostedBefore(TxBtrieve& aRegister, const bank_import_item_class_type& aItem)
{
    TKeyBuff key{};
    const QByteArray k = BankEntryKey(aItem);
    // The rest of the buffer stays zero, as the rest of the field does in registerPosted, so short
    // keys compare equal.
    std::memcpy(key, k.constData(), std::size_t(k.size()));
    bank_posted_record_type r{};
    int32_t ref = 0;
    aRegister.FindRecord(keys::BKPS::EntryKey, key, ref, &r);
    return aRegister.IsamOK;
}

int countPostedBefore(TxBtrieve& aRegister, const TBankImportCollection& aItems)
{
    int n = 0;
    // The filter matches the one in run, so that the number announced concerns the same entries
    // that a posting would consider.
    for (const bank_import_item_class_type* item : aItems)
        if (postableLetter(item->_type) && item->BatchCount == 0 && PostedBefore(aRegister, *item))
            ++n;
    return n;
}

QString postedBeforeText(int aCount)
{
    // Starts with a space because it is appended to a sentence.
    return QStringLiteral(" Jau perkelta anksčiau: ") + LtCount(aCount, u"įrašas", u"įrašai", u"įrašų") +
           QLatin1Char('.');
}

QString bankPostStatus(const BankPostCounts& c)
{
    QString s = QStringLiteral("Į Vexador iš banko išrašo perkelta %1 Pirkėjų ir %2 Tiekėjų, %3 Atskaitingų, %4 Tarp "
                               "savo sąskaitų, %5 Banko komisinių")
                    .arg(c.P)
                    .arg(c.T)
                    .arg(c.A)
                    .arg(c.S)
                    .arg(c.B);
    // The first sentence has no full stop of its own, so it gets one only when another follows.
    // Refused entries are not mentioned here; they are in the result's list.
    if (c.Before > 0)
        s += QLatin1Char('.') + postedBeforeText(c.Before);
    return s;
}

// ---- the run ---------------------------------------------------------------------------

struct TBankStatementPosting::Run {
    // Lives for one call of run. The host and the request are held by reference, and the batches
    // write through the host.
    TLookupForm& host;
    const BankPostRequest& request;
    BankImportJournals journals;
    QString companyCode;
    TxBtrieve& customers;
    TxBtrieve& cards;
    TxBtrieve& cardLines;
    TxBtrieve& persons;
    TxBtrieve& postedRegister;
    GlBatch gl;
    DebtBatch debts;
    OnAccBatch onAccount;
    BankPostResult result;
    // The open balance of each card touched, by date, with the repayments of this run.
    std::map<int32_t, std::map<int32_t, int64_t>> balances;

    // What a plan hands to post. A card of 0 and an empty person mean that only the ledger entry
    // is written.
    struct Plan {
        GlProposal Entry;
        int32_t Card = 0;         // DCHD position of a P or T item's card
        QString Person;           // an A item's person code
    };

    // The host must have these five files at hand, since the pointers are followed at once.
    // journals and companyCode are empty until run fills them, which has to happen before the
    // first post.
    Run(TLookupForm& aHost, QWidget* aMain, const BankPostRequest& aRequest)
        : host(aHost),
          request(aRequest),
          customers(*aHost.Btr(dbCUST)),
          cards(*aHost.Btr(dbDCHD)),
          cardLines(*aHost.Btr(dbDCLN)),
          persons(*aHost.Btr(dbOAHD)),
          postedRegister(*aHost.Btr(dbBKPS)),
          gl(aMain, &aHost),
          debts(aMain, &aHost),
          onAccount(aMain, &aHost)
    {
    }

    // The debt card of aCustomer on aCtrlAcct (DCHD key 2); 0 when there is none, with
    // aOtherKind set when a card of another kind is there.
    int32_t findCard(const QString& aCustomer, const QString& aCtrlAcct, drcr_header_record_type& aCard,
                     char& aOtherKind)
    {
        // Cleared first, so that after a result of 0 the caller can tell a missing card from one
        // of another kind.
        aOtherKind = 0;
        drcr_header_record_type probe{};
        probe.Code.setText(aCustomer);
        probe.CtrlAcct.setText(aCtrlAcct);
        TKeyBuff key{};
        // The probe's kind is zero, so the walk starts before the first card of this customer and
        // account and meets every kind.
        Record2Key(dbDCHD, &probe, keys::DCHD::CodeCtrlAcctType, key);
        int32_t ref = 0;
        for (cards.SearchRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &aCard); cards.IsamOK;
             cards.xNextRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &aCard)) {
            if (aCard.Code.raw() != probe.Code.raw() || aCard.CtrlAcct.raw() != probe.CtrlAcct.raw())
                return 0;
            // Loan and other kinds of cards are kept apart from the customers' debts.
            if (aCard._Type == kDebtCardKind)
                return ref;
            aOtherKind = aCard._Type;
        }
        return 0;
    }

    // The card's lines by date, each rounded to cents: DB - CR + both discounts.
    std::map<int32_t, int64_t>& balanceOf(int32_t aCard, const drcr_header_record_type& aHeader)
    {
        // The file is read once for a card. Afterwards post keeps the map current, so a second
        // read would not add anything.
        auto found = balances.find(aCard);
        if (found != balances.end())
            return found->second;
        std::map<int32_t, int64_t>& byDate = balances[aCard];
        drcr_line_record_type probe{};
        probe.Code = aHeader.Code;
        probe.CtrlAcct = aHeader.CtrlAcct;
        probe._Type = aHeader._Type;
        TKeyBuff key{};
        // Line number and date are zero in the probe, which puts the start before the card's first
        // line.
        Record2Key(dbDCLN, &probe, keys::DCLN::CodeCtrlAcctTypeLineNoDate, key);
        const QString code = LtUpperCase(aHeader.Code.text());
        drcr_line_record_type l{};
        int32_t ref = 0;
        for (cardLines.SearchRecord(keys::DCLN::CodeCtrlAcctTypeLineNoDate, key, ref, &l); cardLines.IsamOK;
             cardLines.xNextRecord(keys::DCLN::CodeCtrlAcctTypeLineNoDate, key, ref, &l)) {
            // The walk ends at the first line of another card. Customer codes are compared in
            // upper case, the account and the kind as they are stored.
            if (LtUpperCase(l.Code.text()) != code || l.CtrlAcct.raw() != aHeader.CtrlAcct.raw() ||
                l._Type != aHeader._Type)
                break;
            // Each line is rounded before it is added: a debit of 100, a credit of 30 and
            // discounts of 5 and 0 add 75 to that day.
            byDate[l.Date] += roundedToCents(l.DB - l.CR + l.Discount[0] + l.Discount[1]);
        }
        return byDate;
    }

    static int64_t balanceAt(const std::map<int32_t, int64_t>& aByDate, int32_t aDate)
    {
        int64_t sum = 0;
        // The map is ordered by date, so the sum can stop at the first later day; lines of aDate
        // itself count. With 500 on day 10 and -200 on day 20, day 15 gives 500.
        for (auto it = aByDate.begin(); it != aByDate.end() && it->first <= aDate; ++it)
            sum += it->second;
        return sum;
    }

    // The debt line side of a repayment: the control account up to the open balance, the
    // card's own account for the rest.
    static void split(std::vector<GlProposalLine>& aLines, bool aDebit, int64_t aAmount, int64_t aOpen,
                      const drcr_header_record_type& aCard)
    {
        // One flag puts all parts on the same side, so they add up to aAmount against the single
        // bank line.
        auto line = [&](const QString& aAccount, int64_t aValue) {
            aLines.push_back({aAccount, aDebit ? aValue : 0, aDebit ? 0 : aValue});
        };
        // A payment of 100 against an open 70 puts 70 on the control account and 30 on the card's
        // own account. An open balance of exactly 100 gives one line, and zero or less puts
        // everything on the card's own account.
        if (aOpen >= aAmount)
            line(aCard.CtrlAcct.text(), aAmount);
        else if (aOpen > 0) {
            line(aCard.CtrlAcct.text(), aOpen);
            line(aCard.Account.text(), aAmount - aOpen);
        } else
            line(aCard.Account.text(), aAmount);
    }

    static QString withVat(const QString& aText, const customer_record_type& aCustomer)
    {
        // The number goes at the end, so a long name can push it out when the caller cuts the line
        // to width.
        const QString vat = aCustomer.newVATRegisterCode.text().trimmed();
        return vat.isEmpty() ? aText : aText + QStringLiteral(" (") + vat + QLatin1Char(')');
    }

    GlProposal entry(const QString& aJournal, const bank_import_item_class_type& aItem)
    {
        GlProposal p;
        p.Journal = aJournal;
        p.TransDate = aItem.Date;
        return p;
    }

    // A P or T item: the customer's card and its entry. Each plan gives why the letter's
    // conditions leave the item unposted, empty when they do not.
    QString planDebt(const bank_import_item_class_type& aItem, bool aBuyer, Plan& aPlan, drcr_header_record_type& aCard)
    {
        // A returned reason refuses this one item and the run goes on; a thrown error ends the
        // whole run. The direction is tested first because it needs no file.
        if (aBuyer && !received(aItem))
            return QStringLiteral("pirkėjo įmoka turi būti gauta (CRDT).");
        if (!aBuyer && !paidOut(aItem))
            return QStringLiteral("tiekėjui turi būti sumokėta (DBIT).");
        const QString id = aBuyer ? aItem.DbtrId : aItem.CdtrId;
        // The card is read again instead of taking the code the classification stored, so the
        // posting goes by the register as it is now. run has already looked for it, hence a miss
        // here is an error and not a refusal.
        const std::optional<customer_record_type> c = customerByRegister(customers, id);
        if (!c)
            throw EVexadorException(1052, QStringLiteral("Įmonės kodo"), Quoted(id));
        const QString code = c->Code.text();
        if (code == companyCode)
            return aBuyer ? QStringLiteral("mokėtojas yra pati įmonė.") : QStringLiteral("gavėjas yra pati įmonė.");
        const QString ctrlAcct = aBuyer ? aItem.DbtrCtrlAcct : aItem.CdtrCtrlAcct;
        char otherKind = 0;
        // The control account is the one settled in the classification; together with the customer
        // it names the card.
        aPlan.Card = findCard(code, ctrlAcct, aCard, otherKind);
        if (aPlan.Card == 0) {
            const QString whose = (aBuyer ? QStringLiteral("pirkėjo ") : QStringLiteral("tiekėjo ")) + Quoted(code);
            if (otherKind != 0)
                return whose + QStringLiteral(" kortelė su sąskaita %1 yra rūšies „%2“, o skolos keliamos tik į "
                                              "rūšies „%3“ skolų korteles.")
                                   .arg(ctrlAcct, QString(QLatin1Char(otherKind)), QString(QLatin1Char(kDebtCardKind)));
            return whose + QStringLiteral(" skolų kortelės su sąskaita %1 nėra.").arg(ctrlAcct);
        }
        // The balance is taken at the date of the entry, so later lines on the card do not change
        // how the payment is split.
        const int64_t open = balanceAt(balanceOf(aPlan.Card, aCard), aItem.Date);
        GlProposal& p = aPlan.Entry = entry(aBuyer ? journals.Buyers : journals.Suppliers, aItem);
        p.Proprty = code;
        p.DescriptionLines = {cut(withVat((aBuyer ? QStringLiteral("bi: gauta iš ") + aItem.DbtrNm
                                                   : QStringLiteral("bi: sumokėta ") + aItem.CdtrNm),
                                          *c)),
                              cut(aItem.Ustrd), QString()};
        const QString bank = request.Accounts.Bank;
        if (aBuyer)
            p.Lines.push_back({bank, aItem.Money, 0});
        else
            p.Lines.push_back({bank, 0, aItem.Money});
        // The card's side is opposite to the bank's. A buyer's 100 with 70 open gives bank debit
        // 100, control account credit 70 and card account credit 30; for a supplier the sides are
        // swapped.
        split(p.Lines, !aBuyer, aItem.Money, open, aCard);
        return {};
    }

    QString planPerson(const bank_import_item_class_type& aItem, Plan& aPlan)
    {
        on_account_header_record_type probe{};
        // For the letter A the debtor id holds the person code that cashWithdrawal put there.
        probe.PersonCode.setText(aItem.DbtrId);
        TKeyBuff key{};
        Record2Key(dbOAHD, &probe, keys::OAHD::PersonCode, key);
        on_account_header_record_type person{};
        int32_t ref = 0;
        persons.FindRecord(keys::OAHD::PersonCode, key, ref, &person);
        if (!persons.IsamOK)
            throw EVexadorException(1052, QStringLiteral("Atskaitingo asmens"), Quoted(aItem.DbtrId));
        // Setting the person is what makes post write a line on the person's card.
        aPlan.Person = aItem.DbtrId;
        GlProposal& p = aPlan.Entry = entry(journals.Persons, aItem);
        p.DescriptionLines = {cut(QStringLiteral("Atsiskaitymų su atskaitingais asmenimis kortelė ") + aItem.DbtrId),
                              cut(aItem.DbtrNm), cut(aItem.Ustrd)};
        // The direction is not tested here, because classify gives A to outgoing entries only.
        p.Lines = {{person.ControlAcct.text(), aItem.Money, 0}, {request.Accounts.Bank, 0, aItem.Money}};
        return {};
    }

    QString planTransfer(const bank_import_item_class_type& aItem, Plan& aPlan)
    {
        const QString other = request.Accounts.Other;
        // BankImportNeedsOf asks for no transfer journal on behalf of S in this case, so the item
        // must be refused before the journal is used.
        if (other.isEmpty())
            return QStringLiteral("neužpildyta antroji banko sąskaita.");
        GlProposal& p = aPlan.Entry = entry(journals.Transfers, aItem);
        p.Proprty = companyCode;
        const bool out = paidOut(aItem);
        // The statement's account stands on the left in both directions: it is the debtor when
        // money goes out and the creditor when it comes in, and the arrow shows the way.
        p.DescriptionLines = {cut(out ? QStringLiteral("bi: ") + aItem.DbtrIBAN + QStringLiteral(" -> ") + aItem.CdtrIBAN
                                      : QStringLiteral("bi: ") + aItem.CdtrIBAN + QStringLiteral(" <- ") + aItem.DbtrIBAN),
                              cut(aItem.Ustrd), QString()};
        const QString bank = request.Accounts.Bank;
        if (out)
            p.Lines = {{bank, 0, aItem.Money}, {other, aItem.Money, 0}};
        else
            p.Lines = {{bank, aItem.Money, 0}, {other, 0, aItem.Money}};
        return {};
    }

    QString planFee(const bank_import_item_class_type& aItem, Plan& aPlan)
    {
        const QString expense = request.Accounts.Expense;
        // The classification can give B to a received entry whose creditor is a bank, so the
        // direction has to be tested here.
        if (!paidOut(aItem))
            return QStringLiteral("gauta suma nėra banko komisiniai (CRDT).");
        if (expense.isEmpty())
            return QStringLiteral("neužpildyta banko sąnaudų sąskaita.");
        GlProposal& p = aPlan.Entry = entry(journals.Transfers, aItem);
        QString rest = QStringLiteral("bi: ") + aItem.Ustrd;
        QStringList lines;
        // The text is wrapped into at most three lines, and what is left after the third is
        // dropped.
        while (!rest.isEmpty() && lines.size() < 3) {
            QString first, after;
            WrapAtWidth(rest, kDescriptionLineWidth, first, after);
            if (first.isEmpty() && after == rest)
                break;  // nothing more can be cut off
            lines << cut(first);
            rest = after;
            // Line breaks left at the cut are removed, so that the next line does not begin with
            // them.
            while (rest.startsWith(QLatin1Char('\r')) || rest.startsWith(QLatin1Char('\n')))
                rest.remove(0, 1);
        }
        // Padded to three, the number of description lines the other plans also give.
        while (lines.size() < 3)
            lines << QString();
        p.DescriptionLines = lines;
        p.Lines = {{request.Accounts.Bank, 0, aItem.Money}, {expense, aItem.Money, 0}};
        return {};
    }

    void registerPosted(const bank_import_item_class_type& aItem, int32_t aHeaderNo)
    {
        // The record starts zeroed, so the unused end of EntryKey matches the search key of
        // PostedBefore.
        bank_posted_record_type r{};
        const QByteArray key = BankEntryKey(aItem);
        // BankEntryKey never returns more than the field holds, which keeps this copy within it.
        std::memcpy(r.EntryKey, key.constData(), std::size_t(key.size()));
        r.HeaderNo = aHeaderNo;
        r.Date = aItem.Date;
        r.Amount = aItem.Money;
        r.Direction = paidOut(aItem) ? 'D' : 'C';
        r.Class = aItem._type.isEmpty() ? ' ' : char(aItem._type.at(0).toLatin1());
        // The insert takes the record from the file's own buffer, so it has to be copied there
        // first.
        std::memcpy(postedRegister.Data(), &r, sizeof r);
        postedRegister.InsertRecord();
    }

    void refuse(const bank_import_item_class_type& aItem, int aIndex, const QString& aReason)
    {
        result.Refused << itemName(aItem, aIndex) + QStringLiteral(": ") + aReason;
    }

    // One item of a postable letter; true when it was posted, else it is listed as refused.
    bool post(const bank_import_item_class_type& aItem, int aIndex)
    {
        // Comes before any planning, so an amount in a currency that cannot be posted never
        // reaches a balance or an entry.
        if (!aItem.CurrencyFault.isEmpty()) {
            refuse(aItem, aIndex, aItem.CurrencyFault);
            return false;
        }
        // Needs a letter, which run ensures by passing only items that postableLetter accepts. The
        // cases below must cover the same five letters, or the default throws and ends the run.
        const QChar letter = aItem._type.at(0);
        Plan plan;
        drcr_header_record_type card{};
        QString skipped;
        switch (letter.unicode()) {
        case 'P': skipped = planDebt(aItem, true, plan, card); break;
        case 'T': skipped = planDebt(aItem, false, plan, card); break;
        case 'A': skipped = planPerson(aItem, plan); break;
        case 'S': skipped = planTransfer(aItem, plan); break;
        case 'B': skipped = planFee(aItem, plan); break;
        default: throw AssertionFailure(QStringLiteral("TBankStatementPosting -> a letter that is not posted"));
        }
        if (!skipped.isEmpty()) {
            refuse(aItem, aIndex, skipped);
            return false;
        }
        // The transaction number is still 0, because the ledger gives it only on saving.
        const DebtRepayment repayment{aItem.Date, 0, reference(aItem), aItem.Money, aItem.Ustrd.left(kDescriptionLineWidth)};
        // The checks of the entry and of the card come before the item's first write.
        try {
            // Up to here nothing is written for the item, so a refusal leaves no trace and the run
            // can go on. After the save below a failure has to be thrown.
            gl.check(plan.Entry);
            if (plan.Card != 0 && !debts.checkCard(plan.Card))
                throw EBankPostError(QStringLiteral("Skolų kortelės nebėra."));
        } catch (const EVexadorException& refusal) {
            refuse(aItem, aIndex, refusal.message());
            return false;
        }
        // The ledger comes first because its header number goes into the repayment, the person's
        // line and the posted register.
        const int32_t headerNo = gl.save();
        if (plan.Card != 0) {
            DebtRepayment saved = repayment;
            saved.TransNo = headerNo;
            // The ledger entry is already written, so a card that is gone now must end the run and
            // not just refuse the item.
            if (debts.saveRepayment(plan.Card, saved) == 0)
                throw EBankPostError(QStringLiteral("Skolų kortelės nebėra."));
            // Keeps the cached balance true for the next item. With 100 open, two payments of 60
            // put 60 on the control account first, then 40 there and 20 on the card's own account.
            balances[plan.Card][aItem.Date] -= aItem.Money;
        }
        if (!plan.Person.isEmpty()) {
            // The notes are cut to the shorter limit of the person's card, not to the width of a
            // description line.
            const OnAccBatchLine line{aItem.Date, headerNo, reference(aItem), aItem.Money, aItem.Ustrd.left(kPersonNotes)};
            if (onAccount.saveLine(plan.Person, line) == 0)
                throw EVexadorException(1052, QStringLiteral("Atskaitingo asmens"), Quoted(plan.Person));
        }
        // Written last and in the same transaction, so the mark and the posting are committed
        // together.
        registerPosted(aItem, headerNo);
        return true;
    }
};

TBankStatementPosting::TBankStatementPosting(TLookupForm& aHost, QWidget* aMainWindow)
    : host_(aHost), mainWindow_(aMainWindow)
{
}

TBankStatementPosting::~TBankStatementPosting() = default;

BankPostResult TBankStatementPosting::run(const TBankImportCollection& aItems, const BankPostRequest& aRequest,
                                          const BankPostHooks& aHooks)
{
    // The hooks are optional, and these wrappers let the code below call them without asking each
    // time.
    auto start = [&](int aMax) {
        if (aHooks.progressStart)
            aHooks.progressStart(aMax);
    };
    auto step = [&] {
        if (aHooks.progressStep)
            aHooks.progressStep();
    };
    auto stop = [&] {
        if (aHooks.progressStop)
            aHooks.progressStop();
    };

    // The checks of the company, the accounts and the journals.
    TxBtrieve& customers = *host_.Btr(dbCUST);
    const std::optional<customer_record_type> company =
        customerBy(customers, keys::CUST::Code, QByteArray(String2Code(aRequest.CompanyCode).Chars, sizeof(code_type)));
    if (!company)
        throw EVexadorException(1052, QStringLiteral("Įmonė"), Quoted(aRequest.CompanyCode));
    QStringList letters;
    // Only entries that can be posted decide which settings are needed. Those posted in an earlier
    // run still count here, since the register is not asked until later.
    for (const bank_import_item_class_type* item : aItems)
        if (postableLetter(item->_type) && item->BatchCount == 0)
            letters << item->_type;
    const BankImportJournals journals =
        CheckBankImportSettings(*host_.Btr(dbACCT), BankImportNeedsOf(letters, aRequest.Accounts), aRequest.Accounts);

    // The three forms; a refused password posts nothing.
    Run run(host_, mainWindow_, aRequest);
    // Both fields must be set before the first post: the plans take their journals from here and
    // compare parties with the company's code.
    run.journals = journals;
    run.companyCode = company->Code.text();
    // The tests run in this order and stop at the first refusal, so the later forms are not asked.
    if (!run.gl.form() || !run.debts.ready() || !run.onAccount.ready())
        throw EVexadorException(1025);

    // Every buyer and supplier must still be there.
    start(aItems.Count());
    try {
        // This pass ends before the transaction opens, so a missing party stops the run with no
        // writes to undo. It looks at every P and T item, including batch entries that are not
        // posted.
        for (const bank_import_item_class_type* item : aItems) {
            step();
            if (item->_type == QLatin1String("P") && !customerByRegister(customers, item->DbtrId))
                throw EVexadorException(1052, Quoted(item->DbtrCode) + QStringLiteral(" Įmonės kodo"),
                                        Quoted(item->DbtrId));
            if (item->_type == QLatin1String("T") && !customerByRegister(customers, item->CdtrId))
                throw EVexadorException(1052, QStringLiteral("Įmonės kodo"), Quoted(item->CdtrId));
        }
    } catch (...) {
        // The progress display must be ended on the error path too, before the error goes on to
        // the caller.
        stop();
        throw;
    }
    stop();

    start(aItems.Count());
    try {
        // Declared inside the try block, so on an error it is gone, uncommitted, before the
        // handler below stops the progress.
        DialogTransaction tx(host_);
        BankPostCounts& counts = run.result.Counts;
        for (int i = 0; i < aItems.Count(); ++i) {
            step();
            const bank_import_item_class_type& item = *aItems.At(i);
            if (!postableLetter(item._type) || item.BatchCount != 0)
                continue;
            // Asked item by item and not in advance, because post adds to this register while the
            // run goes on.
            if (PostedBefore(*host_.Btr(dbBKPS), item)) {
                ++counts.Before;
                continue;
            }
            // False means refused: the item is not counted and the next one follows. Any error is
            // rethrown as EBankPostError with the item's name and the note that nothing was
            // transferred, so the user learns which entry stopped the run.
            try {
                if (!run.post(item, i))
                    continue;
            } catch (const EBankPostError& e) {
                throw EBankPostError(itemName(item, i) + QStringLiteral(": ") + e.message() +
                                     QStringLiteral(" Nieko neperkelta."));
            } catch (const Error& e) {
                throw EBankPostError(itemName(item, i) + QStringLiteral(": ") + e.message() +
                                     QStringLiteral(" Nieko neperkelta."));
            } catch (const std::exception& e) {
                throw EBankPostError(itemName(item, i) + QStringLiteral(": ") + QString::fromUtf8(e.what()) +
                                     QStringLiteral(" Nieko neperkelta."));
            }
            // Reached only after a successful post, so the counts leave out refused and earlier
            // entries.
            switch (item._type.at(0).unicode()) {
            case 'P': ++counts.P; break;
            case 'T': ++counts.T; break;
            case 'A': ++counts.A; break;
            case 'S': ++counts.S; break;
            case 'B': ++counts.B; break;
            default: break;
            }
        }
        // Refused items do not prevent the commit; what was posted beside them is kept.
        tx.Commit();
    } catch (...) {
        stop();
        throw;
    }
    stop();
    // Made after the commit, so the text never reports entries that were not kept.
    run.result.Status = bankPostStatus(run.result.Counts);
    return run.result;
}

}  // namespace vx
