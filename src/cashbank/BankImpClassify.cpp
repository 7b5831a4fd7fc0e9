/*
 * Sorts statement entries into class letters by matching their parties against the company's
 * registers. setCompany starts a reading, identify completes the party ids of an entry, classify
 * runs its rules on those ids, and countFinal tallies the letter that remains. Later rules look at
 * the letter and the party fields that earlier ones left, so their order is part of the result.
 * Lookups by registration code and the control account lists are cached for the length of one
 * reading.
 */
#include "cashbank/BankImpClassify.h"

#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/KBL.h"
#include "data/OnAcc_Dat.h"
#include "data/SysUtils.h"
#include "data/TxBtrieve.h"
#include "data/Vexa_Dat.h"

#include <QRegularExpression>
#include <cstring>

namespace {

const QString kCredit = QStringLiteral("CRDT");
const QString kDebit = QStringLiteral("DBIT");

QString quotedCode(const QString& aCode) { return QStringLiteral("\"%1\"").arg(aCode); }

// Upper case of the letters a to z only, as the names of accountable persons are matched.
QString asciiUpper(const QString& s)
{
    // Letters outside a to z keep their case, so "aš" becomes "Aš". Two texts compared this way
    // must already agree in the case of such letters.
    QString out = s;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return out;
}

bool holdsLongNumber(const QString& s)
{
    // The pattern is not anchored: a run of 15 digits matches too, but twelve digits broken by a
    // space do not. Being static, it is compiled once.
    static const QRegularExpression twelveDigits(QStringLiteral("[0-9]{12}"));
    return twelveDigits.match(s).hasMatch();
}

}  // namespace

// The files and the index are held by reference, so they must outlive the classifier; an index
// rebuilt by its owner is seen here without further steps.
TBankImportClassifier::TBankImportClassifier(BankImportFiles aFiles, const TBankCustomerCollection& aIndex,
                                             BankAccountChoice aChoose)
    : files_(aFiles), index_(aIndex), choose_(std::move(aChoose))
{
}

void TBankImportClassifier::setCompany(const BankImportCompany& aCompany)
{
    company_ = aCompany;
    // Both caches hold copies of register data, so a card changed between two readings would
    // otherwise still be classed by its old content.
    byRegister_.clear();
    controlAccounts_.clear();
}

std::optional<customer_record_type> TBankImportClassifier::customerByRegister(const QString& aRegister)
{
    // A miss is cached as an empty optional, so an unknown code does not reach the file again
    // either.
    const auto known = byRegister_.find(aRegister);
    if (known != byRegister_.end())
        return known->second;
    // The empty entry is made before the checks, so the early return below is remembered as a miss
    // as well.
    std::optional<customer_record_type>& found = byRegister_[aRegister];
    const QByteArray stored = String2Kbl(aRegister);
    // A code too long for the key field is refused instead of cut, since its beginning could match
    // another customer's card. The test also keeps the copy within the field.
    if (stored.isEmpty() || std::size_t(stored.size()) > customer_register_code_type::Size)
        return std::nullopt;
    TKeyBuff key{};
    std::memcpy(key, stored.constData(), std::size_t(stored.size()));
    customer_record_type c{};
    int32_t ref = 0;
    files_.Customers.FindRecord(keys::CUST::Register, key, ref, &c);
    if (files_.Customers.IsamOK)
        found = c;
    return found;
}

std::optional<customer_record_type> TBankImportClassifier::customerByCode(const QString& aCode)
{
    // Customers indexed without a code must not be searched for with an empty key.
    if (aCode.isEmpty())
        return std::nullopt;
    const code_type code = String2Code(aCode);
    TKeyBuff key{};
    std::memcpy(key, code.Chars, sizeof code.Chars);
    customer_record_type c{};
    int32_t ref = 0;
    files_.Customers.FindRecord(keys::CUST::Code, key, ref, &c);
    return files_.Customers.IsamOK ? std::optional(c) : std::nullopt;
}

QStringList TBankImportClassifier::controlAccounts(const QString& aCustomer, char aGroup)
{
    const auto known = controlAccounts_.find({aCustomer, aGroup});
    if (known != controlAccounts_.end())
        return known->second;
    QStringList& out = controlAccounts_[{aCustomer, aGroup}];
    const code_type code = String2Code(aCustomer);
    TKeyBuff key{};
    std::memcpy(key, code.Chars, sizeof code.Chars);
    drcr_header_record_type card{};
    int32_t ref = 0;
    // Only the customer code is in the key and the rest is zero, so the walk starts at the
    // customer's first card. It ends at the first card of another code or at the end of the file.
    for (files_.DebtCards.SearchRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &card);
         files_.DebtCards.IsamOK && std::memcmp(card.Code.Chars, code.Chars, sizeof code.Chars) == 0;
         files_.DebtCards.xNextRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &card)) {
        TKeyBuff accountKey{};
        std::memcpy(accountKey, card.CtrlAcct.Chars, sizeof card.CtrlAcct.Chars);
        account_record_type account{};
        int32_t accountRef = 0;
        // This lookup runs on another file, so it leaves the position and IsamOK of the card walk
        // alone. A card whose account is not in the chart or is of another group is passed over.
        files_.Accounts.FindRecord(keys::ACCT::Code, accountKey, accountRef, &account);
        if (files_.Accounts.IsamOK && account.Group == aGroup)
            out.append(card.CtrlAcct.text());
    }
    return out;
}

bool TBankImportClassifier::chooseAccount(const QString& aCaption, const QString& aTopLine,
                                          const QStringList& aAccounts, QString& aChosen)
{
    // False means that no account was settled, and aChosen then keeps its value. A single account
    // is taken without asking.
    if (aAccounts.isEmpty())
        return false;
    if (aAccounts.size() == 1) {
        aChosen = aAccounts.front();
        return true;
    }
    int index = 0;
    // The index is tested after the callback has set it, so an answer outside the list counts as a
    // cancelled choice, as does a missing callback.
    if (!choose_ || !choose_(aCaption, aTopLine, aAccounts, index) || index < 0 || index >= aAccounts.size())
        return false;
    aChosen = aAccounts[index];
    return true;
}

void TBankImportClassifier::identifyParty(QString& aId, const QString& aIban)
{
    if (!aId.isEmpty() || aIban.isEmpty())
        return;
    const bank_customer_class_type* e = index_.find(aIban);
    // An account the index does not know becomes the id itself. Rule 3 of classify recognises
    // unknown parties by exactly this equality of id and IBAN, so the fallback must stay.
    aId = e ? e->Id : aIban;
}

void TBankImportClassifier::identify(bank_import_item_class_type& i)
{
    identifyParty(i.DbtrId, i.DbtrIBAN);  // I1
    // Ids of up to 11 characters are not tried as accounts, and a longer one that the index lacks
    // stays for the next step.
    if (i.CdtrId.size() > 11)              // I2: an account number in the creditor's id
        if (const bank_customer_class_type* e = index_.find(i.CdtrId))
            i.CdtrId = e->Id;
    // An id without a customer card is either the company's VAT code, replaced by its registration
    // code, or moves to CdtrOthr. Clearing CdtrId there is what lets the last step fill it from
    // the IBAN, so that step has to come after this one.
    if (!i.CdtrId.isEmpty() && !customerByRegister(i.CdtrId)) {  // I3
        if (i.CdtrId == company_.VATCode) {
            i.CdtrId = company_.Register;
        } else {
            i.CdtrOthr = i.CdtrId;
            i.CdtrId.clear();
        }
    }
    identifyParty(i.CdtrId, i.CdtrIBAN);  // I4
}

bool TBankImportClassifier::buyer(bank_import_item_class_type& i)
{
    // The card is sought in three ways: by the debtor's id, by the id the index holds for the
    // account, and by the customer code the index holds. The last one finds customers whose card
    // has no registration code.
    std::optional<customer_record_type> card = customerByRegister(i.DbtrId);
    if (!card && !i.DbtrId.isEmpty())
        if (const bank_customer_class_type* e = index_.find(i.DbtrIBAN)) {
            i.DbtrId = e->Id;
            card = customerByRegister(i.DbtrId);
        }
    if (!card)
        if (const bank_customer_class_type* e = index_.find(i.DbtrIBAN)) {
            i.DbtrCode = e->Code;
            card = customerByCode(i.DbtrCode);
        }
    if (!card) {
        i.DbtrCode.clear();
        return false;
    }
    // The code is stored before the tests that return false, because rule 5 of classify needs it
    // to see that the debtor is the company itself.
    i.DbtrCode = card->Code.text();
    if (i.DbtrCode == company_.Code || i.CdtDbtInd != kCredit)
        return false;
    // No control account of group 'T', or a cancelled choice, also gives false, and the entry goes
    // on to the later rules.
    return chooseAccount(QStringLiteral("Pirkėjo ") + quotedCode(i.DbtrCode), i.Ustrd,
                         controlAccounts(i.DbtrCode, 'T'), i.DbtrCtrlAcct);
}

bool TBankImportClassifier::supplier(bank_import_item_class_type& i)
{
    // Unlike the buyer, the creditor is sought by id alone; identify has already tried its
    // account.
    const std::optional<customer_record_type> card = customerByRegister(i.CdtrId);
    if (!card) {
        i.CdtrCode.clear();
        return false;
    }
    i.CdtrCode = card->Code.text();
    if (i.CdtrCode == company_.Code || i.CdtDbtInd != kDebit)
        return false;
    return chooseAccount(QStringLiteral("Tiekėjo ") + quotedCode(i.CdtrCode), i.Ustrd,
                         controlAccounts(i.CdtrCode, 'l'), i.CdtrCtrlAcct);
}

void TBankImportClassifier::cashWithdrawal(bank_import_item_class_type& i)
{
    const QString text = asciiUpper(i.Ustrd);
    on_account_header_record_type card{};
    TKeyBuff key{};
    int32_t ref = 0;
    // The zero key starts the walk at the first name, and the first person whose name fits is
    // taken.
    for (files_.Persons.SearchRecord(keys::OAHD::Name, key, ref, &card); files_.Persons.IsamOK;
         files_.Persons.xNextRecord(keys::OAHD::Name, key, ref, &card)) {
        const QString name = card.Name.text().trimmed();
        const QStringList words = asciiUpper(name).split(u' ', Qt::SkipEmptyParts);
        // A name without words would leave all true below and match every text.
        if (words.isEmpty())
            continue;
        bool all = true;
        // Words are found as substrings in any order: a name "AB CD" fits the text "CD/AB".
        for (const QString& w : words)
            all = all && text.contains(w);
        if (all) {
            // The debtor is replaced by the person, because the posting looks the person up by
            // DbtrId.
            i._type = QStringLiteral("A");
            i.DbtrId = card.PersonCode.text();
            i.DbtrNm = name;
            return;
        }
    }
}

void TBankImportClassifier::classify(bank_import_item_class_type& i, BankImportCounts& counts)
{
    // Both helpers hold the entry by reference, so a test always sees the letter set last.
    auto is = [&i](const char16_t* letter) { return i._type == QStringView(letter); };
    auto set = [&i](const char16_t* letter) { i._type = QString::fromUtf16(letter); };
    const bool out = i.CdtDbtInd == kDebit;
    const std::pair family{i.FmlyCd, i.SubFmlyCd};
    auto codes = [&family](const char* f, const char* s) {
        return family.first == QLatin1String(f) && family.second == QLatin1String(s);
    };

    set(u"?");
    if (buyer(i)) {  // 1
        set(u"P");
        ++counts.P;
    }
    // The supplier is tried only when the buyer rule failed, so an entry that fits both stays P.
    if (is(u"?") && supplier(i)) {  // 2
        set(u"T");
        ++counts.T;
    }
    if (is(u"?") && ((!i.DbtrId.isEmpty() && i.DbtrId == i.DbtrIBAN) ||  // 3
                     (!i.CdtrId.isEmpty() && i.CdtrId == i.CdtrIBAN)))
        set(u"¿");
    // The same real id on both sides means a transfer within one party; it is S only when that
    // party is the company.
    if (is(u"?") && !i.DbtrId.isEmpty() && i.DbtrId != i.DbtrIBAN && i.DbtrId == i.CdtrId) {  // 4
        const auto own = customerByRegister(i.DbtrId);
        if (own && own->Code.text() == company_.Code)
            set(u"S");
    }
    // Relies on DbtrCode as buyer stored it. An outgoing entry of the company with no known
    // creditor is a fee if the creditor's name is empty or its own, and an own transfer if only
    // the account was unknown.
    if (out && i.DbtrCode == company_.Code && i.CdtrCode.isEmpty() && i.CdtrOthr.isEmpty()) {  // 5
        if (is(u"?") && (i.CdtrNm.isEmpty() || i.CdtrNm == i.DbtrNm))
            set(u"B");
        else if (is(u"¿") && i.CdtrNm == i.DbtrNm)
            set(u"S");
    }
    if (is(u"?") && out && i.DbtrId.isEmpty() && i.DbtrCode.isEmpty() && i.CdtrId.isEmpty() &&  // 6
        i.CdtrCode.isEmpty() && i.CdtrNm.isEmpty()) {
        // The full Lithuanian upper case is needed because some of the words hold Ž and Ė. A text
        // about wages keeps "?" and goes on to the later rules.
        const QString u = LtUpperCase(i.Ustrd);
        const bool wages = (u.contains(u"DARBO") && u.contains(u"UŽMOKESTIS")) || u.contains(u"PIRKINYS") ||
                           u.contains(u"ATOSTOGINIAI") || u.contains(u"MĖN. DU");
        if (!wages) {
            set(u"B");
            i.DbtrId = company_.Register;
            i.DbtrCode = company_.Code;
        }
    }
    // Takes back a B of the two rules before. After rule 6 the debtor id is the company's, and if
    // that is not empty, rule 11 cannot make the entry B again.
    if (is(u"B") && holdsLongNumber(i.Ustrd))  // 7
        set(u"?");
    if (is(u"?") && !i.CdtrId.isEmpty()) {  // 8
        const auto bank = customerByRegister(i.CdtrId);
        if (bank && bank->Proprty.text() == u"BANKAS")
            set(u"B");
    }
    // An own transfer to an account on neither field of the card takes over the customer the index
    // names for that account and becomes B. If the index has none, it stays S.
    if (is(u"S") && !i.CdtrId.isEmpty() && !i.CdtrIBAN.isEmpty()) {  // 9
        const auto card = customerByRegister(i.CdtrId);
        if (card && i.CdtrIBAN != card->BankAccount.text() && i.CdtrIBAN != card->SecondAccount.text())
            if (const bank_customer_class_type* e = index_.find(i.CdtrIBAN)) {
                i.CdtrCode = e->Code;
                i.CdtrNm = e->Nm;
                i.CdtrId = e->Id;
                set(u"B");
            }
    }
    // With the name "X" and the text "Y", the prefix "FEES " gives "FEES X Y". planFee later uses
    // this text as the description.
    auto fees = [&i](const QString& prefix) { i.Ustrd = prefix + i.CdtrNm + QStringLiteral(" ") + i.Ustrd; };
    // Leftovers without any party count as fees except for the four code pairs listed. CCRD with
    // DAJT becomes C, a letter the posting does not take.
    if (is(u"?") && out && i.DbtrId.isEmpty() && i.CdtrId.isEmpty() &&  // 11
        !codes("CCRD", "OTHR") && !codes("ICDT", "BOOK") && !codes("CCRD", "POSD") && !codes("ICDT", "ESCT")) {
        set(codes("CCRD", "DAJT") ? u"C" : u"B");
        fees(QStringLiteral("FEES "));
    }
    if (is(u"¿") && out) {  // 12
        if (codes("MDOP", "FEES")) {
            set(u"B");
            fees(QStringLiteral("FEES "));
        } else if (codes("NTAV", "NTAV")) {
            set(u"B");
            fees(QStringLiteral("NTAV "));
        } else if (codes("CCRD", "FEES")) {
            set(u"B");
            fees(QStringLiteral("CCRD_FEES "));
        }
    }
    // Comes last, so that only an entry no other rule could place is compared with the persons;
    // without a match it stays "¿".
    if (is(u"¿") && out && codes("CCRD", "CWDL"))  // 13
        cashWithdrawal(i);
}

// Call it once for an entry, after its letter is settled. P and T match no branch, which keeps
// them from being counted twice, and Total is left to the caller.
void TBankImportClassifier::countFinal(const bank_import_item_class_type& i, BankImportCounts& c)
{
    if (i._type == u"A")
        ++c.A;
    else if (i._type == u"¿")
        ++c.Unknown;
    else if (i._type == u"S")
        ++c.S;
    else if (i._type == u"B")
        ++c.B;
    else if (i._type == u"C")
        ++c.C;
    else if (i._type == u"?")
        ++c.Open;
}
