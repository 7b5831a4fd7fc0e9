#include "cashbank/BankImpRead.h"

#include "cashbank/MoneyDocEdits.h"
#include "cashbank/StatementAmount.h"
#include "cashbank/StatementXml.h"
#include "cashbank/XmlFileIndex.h"
#include "data/Cust_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/LtPlural.h"
#include "data/MyErrors.h"
#include "data/ReadSnapshot.h"
#include "data/SysUtils.h"
#include "data/TxBtrieve.h"
#include "data/Vexa_Dat.h"
#include "shell/BesideRun.h"

#include <QDate>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace st = vx::statement;
using st::refuse;

namespace {

// The message kinds the reader is tested on: the statement and the account report as the
// banks write them now (001.02) and as the later version wraps the parties (001.08).
struct MessageKind {
    QStringView Namespace;
    QStringView Group;  // BkToCstmrStmt or BkToCstmrAcctRpt
    QStringView Part;   // its Stmt or Rpt elements
};
constexpr MessageKind kKinds[] = {
    {u"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02", u"BkToCstmrStmt", u"Stmt"},
    {u"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08", u"BkToCstmrStmt", u"Stmt"},
    {u"urn:iso:std:iso:20022:tech:xsd:camt.052.001.02", u"BkToCstmrAcctRpt", u"Rpt"},
    {u"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08", u"BkToCstmrAcctRpt", u"Rpt"},
};

struct Recognised {
    const st::Element* Group = nullptr;      // BkToCstmrStmt or BkToCstmrAcctRpt
    std::vector<const st::Element*> Parts;  // its Stmt or Rpt elements, at least one
};

// The statements of a file of a known kind; anything else is refused, naming what was found.
Recognised recognise(const st::Element& root, const QString& fileName)
{
    if (root.Name != u"Document")
        refuse(fileName, QStringLiteral("šakninis elementas „%1“, o ne „Document“.").arg(root.Name));
    if (root.NamespaceUri.isEmpty())
        refuse(fileName, QStringLiteral("dokumentas be XML vardų srities."));
    const MessageKind* kind = nullptr;
    for (const MessageKind& k : kKinds)
        if (root.NamespaceUri == k.Namespace)
            kind = &k;
    if (!kind)
        refuse(fileName, QStringLiteral("nežinoma XML vardų sritis „%1“.").arg(root.NamespaceUri));
    Recognised found;
    const st::Element* g = root.child(kind->Group);
    if (g && !st::textAt(g, u"GrpHdr/MsgId").isEmpty())
        found = {g, g->children(kind->Part)};
    if (found.Parts.empty())
        refuse(fileName, QStringLiteral("faile nerasta išrašų."));
    return found;
}

// The statement's own account, the first part of every key of the register of posted
// entries: its IBAN, else its other identification, marked so that it never meets an IBAN.
QString statementAccount(const st::Element& part, const QString& fileName)
{
    const QString iban = st::textAt(&part, u"Acct/Id/IBAN");
    if (!iban.isEmpty())
        return iban;
    const QString other = st::textAt(&part, u"Acct/Id/Othr/Id");
    if (other.isEmpty())
        refuse(fileName, QStringLiteral("išraše nenurodyta sąskaita (Acct/Id)."));
    return QStringLiteral("Othr:") + other;
}

// The currency the books keep their amounts in; books shown in euros are kept in litas.
QString booksCurrency()
{
    return vx::euroSignBooks() ? QStringLiteral("LTL") : vx::homeCurrencyCode().trimmed().toUpper();
}

// Why an entry in aCurrency is not to be posted from an account in aAccountCurrency (empty
// when the statement names none) into books kept in aBooks; empty when it may be. An entry
// naming no currency is in the account's.
QString currencyFault(const QString& aCurrency, const QString& aAccountCurrency, const QString& aBooks)
{
    if (aCurrency.isEmpty())
        return {};
    if (!aAccountCurrency.isEmpty() && aCurrency != aAccountCurrency)
        return QStringLiteral("suma valiuta %1, o išrašo sąskaitos valiuta %2.").arg(aCurrency, aAccountCurrency);
    if (!aBooks.isEmpty() && aCurrency != aBooks)
        return QStringLiteral("suma valiuta %1, o apskaitos valiuta %2.").arg(aCurrency, aBooks);
    return {};
}

std::vector<const st::Element*> transactions(const st::Element& entry)
{
    std::vector<const st::Element*> out;
    for (const st::Element* details : entry.children(u"NtryDtls"))
        for (const st::Element* tx : details->children(u"TxDtls"))
            out.push_back(tx);
    return out;
}

// Every amount of every entry is checked before anything is read, so a refused file leaves
// no item behind.
void checkAmounts(const std::vector<const st::Element*>& entries, const QString& fileName)
{
    int position = 0;
    for (const st::Element* entry : entries) {
        ++position;
        std::vector<std::pair<const char16_t*, QString>> amounts{{u"Amt", st::textAt(entry, u"Amt")}};
        for (const st::Element* tx : transactions(*entry))
            for (const char16_t* path : {u"AmtDtls/TxAmt/Amt", u"AmtDtls/PrtryAmt/Amt"})
                if (const st::Element* e = st::at(tx, path))
                    amounts.emplace_back(path, e->Text);
        for (const auto& [path, text] : amounts)
            if (!st::readDecimal(text))
                throw EBankStatementError(QStringLiteral("Banko išrašas %1, įrašas %2 (%3): neteisinga suma „%4“.")
                                              .arg(fileName)
                                              .arg(position)
                                              .arg(QString::fromUtf16(path), text));
    }
}

// A party wrapped in Pty, as later versions write it, is read there.
const st::Element* party(const st::Element* tx, QStringView path)
{
    const st::Element* p = st::at(tx, path);
    if (const st::Element* inner = p ? p->child(u"Pty") : nullptr)
        return inner;
    return p;
}

int32_t isoDate(const QString& text)
{
    // Every entry has its date in this one form; the general parser costs more than the rest of
    // the entry's fields together.
    const auto digits = [&text](int aFrom, int aCount) {
        int value = 0;
        for (int k = aFrom; k < aFrom + aCount; ++k) {
            if (text[k] < u'0' || text[k] > u'9')
                return -1;
            value = value * 10 + (text[k].unicode() - u'0');
        }
        return value;
    };
    QDate d;
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-' && digits(0, 4) >= 0 && digits(5, 2) >= 0 &&
        digits(8, 2) >= 0)
        d = QDate(digits(0, 4), digits(5, 2), digits(8, 2));
    else
        d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.year() * 10000 + d.month() * 100 + d.day() : 0;
}

void readParties(const st::Element* tx, bank_import_item_class_type& i)
{
    const st::Element* dbtr = party(tx, u"RltdPties/Dbtr");
    const st::Element* cdtr = party(tx, u"RltdPties/Cdtr");
    i.DbtrNm = st::textAt(dbtr, u"Nm");
    i.DbtrId = st::textAt(dbtr, u"Id/OrgId/Othr/Id").trimmed();
    if (i.DbtrId.isEmpty())
        i.DbtrId = st::textAt(dbtr, u"Id/PrvtId/Othr/Id");
    i.DbtrIBAN = st::textAt(tx, u"RltdPties/DbtrAcct/Id/IBAN");
    i.CdtrNm = st::textAt(cdtr, u"Nm");
    i.CdtrId = st::textAt(cdtr, u"Id/OrgId/Othr/Id");
    if (i.CdtrId.isEmpty())
        i.CdtrId = st::textAt(cdtr, u"Id/PrvtId/Othr/Id");
    if (i.CdtrId.isEmpty())
        i.CdtrId = st::textAt(tx, u"RltdPties/CdtrAcct/Id/Othr/Id");
    i.CdtrIBAN = st::textAt(tx, u"RltdPties/CdtrAcct/Id/IBAN");
}

QString summary(const BankImportCounts& c)
{
    return QStringLiteral("Banko išraše rasta: %1 Pirkėjų, %2 Tiekėjų, %3 Atskaitingų, %4(¿), %5(S), %6(B), "
                          "%7(C), %8(?); viso %9 įrašų.")
        .arg(c.P)
        .arg(c.T)
        .arg(c.A)
        .arg(c.Unknown)
        .arg(c.S)
        .arg(c.B)
        .arg(c.C)
        .arg(c.Open)
        .arg(c.Total);
}

}  // namespace

TBankStatementReader::TBankStatementReader(BankImportFiles aFiles, const TBankCustomerCollection& aIndex,
                                           BankAccountChoice aChoose)
    : files_(aFiles), classifier_(aFiles, aIndex, std::move(aChoose))
{
}

BankImportCompany TBankStatementReader::loadCompany(const QString& aCompanyCode)
{
    const code_type code = String2Code(aCompanyCode);
    TKeyBuff key{};
    std::memcpy(key, code.Chars, sizeof code.Chars);
    customer_record_type c{};
    int32_t ref = 0;
    files_.Customers.FindRecord(keys::CUST::Code, key, ref, &c);
    if (!files_.Customers.IsamOK)
        throw EVexadorException(1052, QStringLiteral("Įmonė"), QStringLiteral("\"%1\"").arg(aCompanyCode));
    return {c.Code.text(), c._Register.text(), c.newVATRegisterCode.text()};
}

BankReadResult TBankStatementReader::read(const QString& aPath, const QString& aCompanyCode,
                                          TBankImportCollection& aItems, const vx::RunHooks& aHooks)
{
    aItems.FreeAll();
    try {
        // The registers of one state for the whole reading, read under one hold of the store.
        vx::ReadSnapshot snapshot;
        return readEntries(aPath, aCompanyCode, aItems, aHooks);
    } catch (...) {
        aItems.FreeAll();  // a stopped or refused reading leaves nothing to post
        throw;
    }
}

BankReadResult TBankStatementReader::readEntries(const QString& aPath, const QString& aCompanyCode,
                                                 TBankImportCollection& aItems, const vx::RunHooks& aHooks)
{
    company_ = loadCompany(aCompanyCode);
    const BankImportCompany& company = company_;
    classifier_.setCompany(company);
    const QString fileName = QFileInfo(aPath).fileName();
    // The file's parse and the checks of its whole, the long part, beside the window: its tree
    // is taken only when they ended unstopped.
    struct Parsed {
        std::shared_ptr<const st::Element> Root;
        Recognised Found;
    };
    const Parsed parsed = vx::runBeside<Parsed>(aHooks, {}, [&](vx::BesideWork& aWork) {
        Parsed p;
        p.Root = st::loadFile(aPath, [&](qint64 aDone, qint64 aTotal) { aWork.report(aDone, aTotal); });
        p.Found = recognise(*p.Root, fileName);
        checkAmounts(p.Found.Parts.front()->children(u"Ntry"), fileName);
        return p;
    });
    const std::shared_ptr<const st::Element>& root = parsed.Root;
    const Recognised& found = parsed.Found;
    const st::Element* part = found.Parts.front();
    const std::vector<const st::Element*> entries = part->children(u"Ntry");
    aHooks.startProgress(int(std::min<size_t>(entries.size(), INT_MAX)));
    const QString stmtAcct = statementAccount(*part, fileName);
    const QString acctCcy = st::textAt(part, u"Acct/Ccy").trimmed().toUpper();
    const QString books = booksCurrency();

    BankReadResult result;
    result.Tree = root;
    result.UnreadStatements = int(found.Parts.size()) - 1;
    result.Owner = st::textAt(part, u"Acct/Ownr/Id/OrgId/Othr/Id");
    result.OtherCompany = !result.Owner.isEmpty() && result.Owner != company.Register;
    QString stmtId = st::textAt(part, u"Id");
    if (stmtId.isEmpty())
        stmtId = st::textAt(found.Group, u"GrpHdr/MsgId");
    int position = 0;
    for (const auto& child : part->Children) {
        if (result.OtherCompany || !result.StopText.isEmpty())
            break;
        if (child->Name != u"Ntry")
            continue;
        const st::Element* entry = child.get();
        aHooks.step();
        aHooks.checkStop();
        ++result.Counts.Total;
        auto item = std::make_unique<bank_import_item_class_type>();
        bank_import_item_class_type& i = *item;
        i.StmtAcct = stmtAcct;
        i.StmtId = stmtId;
        i.Position = ++position;
        i.Amt = st::textAt(entry, u"Amt");
        const st::Decimal amount = *st::readDecimal(i.Amt);
        i.Money = amount.money();
        if (const st::Element* amt = entry->child(u"Amt"))
            i.Ccy = amt->attribute(u"Ccy").trimmed().toUpper();
        i.CurrencyFault = currencyFault(i.Ccy, acctCcy, books);
        i.CdtDbtInd = st::textAt(entry, u"CdtDbtInd");
        QString date = st::textAt(entry, u"BookgDt/DtTm");
        if (date.isEmpty())
            date = st::textAt(entry, u"ValDt/Dt");
        if (date.isEmpty())
            date = st::textAt(entry, u"BookgDt/Dt");
        i.Dt = date.left(10);
        i.Date = isoDate(i.Dt);
        if (i.Date != 0) {
            result.FirstDate = std::min(result.FirstDate, i.Date);
            result.LastDate = std::max(result.LastDate, i.Date);
        }
        i.AcctSvcrRef = st::textAt(entry, u"AcctSvcrRef");
        i.FmlyCd = st::textAt(entry, u"BkTxCd/Domn/Fmly/Cd");
        i.SubFmlyCd = st::textAt(entry, u"BkTxCd/Domn/Fmly/SubFmlyCd");
        const std::vector<const st::Element*> txs = transactions(*entry);
        if (txs.size() > 1) {
            // A batch: its transactions' parties differ, so it is listed for the user, never posted.
            i.BatchCount = int32_t(txs.size());
            i.Ustrd = QStringLiteral("Paketinis įrašas: ") +
                      LtCount(qint64(txs.size()), u"operacija", u"operacijos", u"operacijų");
            TBankImportClassifier::countFinal(i, result.Counts);
            aItems.Insert(std::move(item));
            continue;
        }
        const st::Element* tx = txs.empty() ? nullptr : txs.front();
        i.TxId = st::textAt(tx, u"Refs/TxId");
        i.TxAmt = st::textAt(tx, u"AmtDtls/TxAmt/Amt");
        i.PrtryAmt = st::textAt(tx, u"AmtDtls/PrtryAmt/Amt");
        if (!i.TxAmt.isEmpty() && *st::readDecimal(i.TxAmt) != amount) {
            result.StopText = QStringLiteral("TxAmt=") + i.TxAmt + QStringLiteral(" <> Amt=") + i.Amt;
            break;
        }
        readParties(tx, i);
        i.Ustrd = st::textAt(tx, u"RmtInf/Ustrd");
        classifier_.identify(i);
        classifier_.classify(i, result.Counts);
        TBankImportClassifier::countFinal(i, result.Counts);
        aItems.Insert(std::move(item));
    }

    if (result.OtherCompany)
        result.Status = QStringLiteral("Banko išrašai priklauso kitai įmonei su įmonės kodu ") + result.Owner;
    else
        result.Status = summary(result.Counts);
    if (result.UnreadStatements > 0)
        result.Status += QStringLiteral(" Faile dar ") +
                         LtCount(result.UnreadStatements, u"neperskaitytas išrašas", u"neperskaityti išrašai",
                                 u"neperskaitytų išrašų") +
                         QLatin1Char('.');
    return result;
}

std::shared_ptr<const vx::XmlFileIndex> vx::statementTree(std::shared_ptr<const st::Element> aRoot,
                                                          const QString& aFileName, const RunHooks& aHooks)
{
    return runBeside<std::shared_ptr<const XmlFileIndex>>(aHooks, {}, [&](BesideWork& aWork) {
        const auto letGo = qScopeGuard([&] { aRoot.reset(); });
        return XmlFileIndex::of(*aRoot, aFileName, st::bankStatementRules(),
                                [&](qint64 aDone, qint64 aTotal) { aWork.report(aDone, aTotal); });
    });
}
