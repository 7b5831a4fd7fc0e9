// The audit file's general ledger on small books: the account list and its balances, the
// entries with their count and totals, both checked against each other and against the
// books as an accountant reads them (opening + the period's lines = closing), posted and
// unposted alike; the refusals word for word; and that a failed read anywhere leaves no file.
#include "SaftFileFixture.h"

#include "data/DocStatus.h"
#include "data/MyErrors.h"
#include "data/GnrlLayout.h"
#include "data/Prod_Dat.h"
#include "data/SysUtils.h"
#include "ledger/SaftClassifier.h"
#include "support/AssetFiles.h"
#include "support/CustomerFiles.h"
#include "support/FileBytes.h"
#include "support/FaultLoop.h"
#include "support/ProductFiles.h"
#include "support/SchemaCheck.h"
#include "taxreports/SaftHeader.h"
#include "taxreports/SaftLedgerAccounts.h"
#include "taxreports/SaftTables.h"
#include "taxreports/TaxFileCheck.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <optional>

using namespace vx::saft;
using vxtest::childNames;

namespace {

// The elements of local name aName anywhere below aParent, in document order.
std::vector<QDomElement> below(const QDomElement& aParent, const QString& aName)
{
    std::vector<QDomElement> out;
    for (QDomElement e = aParent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.localName() == aName)
            out.push_back(e);
        for (const QDomElement& inner : below(e, aName))
            out.push_back(inner);
    }
    return out;
}

QDomElement child(const QDomElement& aParent, const QString& aPath)
{
    QDomElement e = aParent;
    for (const QString& name : aPath.split(u'/'))
        e = e.firstChildElement(name);
    return e;
}

// "12.50" in cents.
std::int64_t cents(const QString& aText)
{
    bool ok = false;
    const double v = aText.toDouble(&ok);
    EXPECT_TRUE(ok) << aText.toStdString();
    return std::llround(v * 100);
}

// A balance as one signed amount (debit positive); exactly one of the two elements is there.
std::int64_t balance(const QDomElement& aAccount, const QString& aWhen)
{
    const QDomElement debit = aAccount.firstChildElement(aWhen + QStringLiteral("DebitBalance"));
    const QDomElement credit = aAccount.firstChildElement(aWhen + QStringLiteral("CreditBalance"));
    EXPECT_NE(debit.isNull(), credit.isNull()) << child(aAccount, QStringLiteral("AccountID")).text().toStdString();
    return debit.isNull() ? -cents(credit.text()) : cents(debit.text());
}

// A written line as one signed amount.
std::int64_t lineAmount(const QDomElement& aLine)
{
    const QDomElement debit = child(aLine, QStringLiteral("DebitAmount/Amount"));
    return debit.isNull() ? -cents(child(aLine, QStringLiteral("CreditAmount/Amount")).text()) : cents(debit.text());
}

struct Ledger {
    QDomElement Root;
    std::map<QString, QDomElement> Accounts;     // by AccountID
    std::map<QString, QDomElement> Transactions;  // by TransactionID
    std::vector<QDomElement> Lines;
};

Ledger ledgerOf(const QDomDocument& aDoc)
{
    Ledger l;
    l.Root = aDoc.documentElement();
    for (const QDomElement& a : below(child(l.Root, QStringLiteral("MasterFiles/GeneralLedgerAccounts")),
                                      QStringLiteral("Account")))
        l.Accounts[child(a, QStringLiteral("AccountID")).text()] = a;
    const QDomElement entries = l.Root.firstChildElement(QStringLiteral("GeneralLedgerEntries"));
    for (const QDomElement& t : below(entries, QStringLiteral("Transaction")))
        l.Transactions[child(t, QStringLiteral("TransactionID")).text()] = t;
    l.Lines = below(entries, QStringLiteral("Line"));
    return l;
}

class SaftLedger : public vxtest::SaftFileCompany {
protected:
    SaftLedger() { clock->set(QDateTime(QDate(2024, 6, 15), QTime(9, 5, 7))); }

    // One run of the standard sections into path(); calendar 2024 unless given.
    void writeYear(SaftPeriod aSelection = {20240101, 20241231}, std::optional<SaftPeriod> aReported = {},
                   const SaftHeaderChoice& aChoice = {})
    {
        lastRun = run(SaftChart::Other, aSelection, aReported.value_or(aSelection));
        if (aChoice.Divided) {
            lastRun->Types.fill(false);
            lastRun->Types[aChoice.Type] = true;
        }
        QFile::remove(path());
        WriteSaftFile(*lastRun, aChoice, StandardSaftSections(), path(), {}, vx::RunHooks{});
    }
    Ledger year(SaftPeriod aSelection = {20240101, 20241231}, std::optional<SaftPeriod> aReported = {},
                const SaftHeaderChoice& aChoice = {})
    {
        writeYear(aSelection, aReported, aChoice);
        doc_ = written();
        return ledgerOf(doc_);
    }
    // The refusal of a run, or "" when it wrote its file.
    QString refusal()
    {
        try {
            writeYear();
            return {};
        } catch (const EVexadorException& e) {
            return QString::number(e.ErrorCode()) + u' ' + e.message();
        }
    }

    // A small chart of every group, each mapped to a detail entry of the classifier.
    void addSmallChart()
    {
        const struct {
            const char* Code;
            const char* Saft;
            char Group;
        } chart[] = {{"1200", "1200", 'T'}, {"1209", "1209", 'T'}, {"2710", "271", 'T'}, {"300", "3011", 'N'},
                     {"5000", "5000", 'P'}, {"6000", "6000", 'd'}, {"80", "7", 'b'},     {"90", "7", 'K'},
                     {"4480", "4480", 'l'}};
        for (const auto& a : chart)
            addMapped(a.Code, a.Saft, a.Group);
        addJournal({"BENDR"});
        addJournal({"KOR", 'K'});
        addJournal({"SIST", 'S'});
    }
    void setBegBal(const char* aCode, double aUnits)
    {
        account_record_type a = account(aCode);
        a.BegBal = money(aUnits);
        putAccount(a);
    }

    QDomDocument doc_;
};

// The standard books with their accounts mapped and the own company's card.
class SaftStandardLedger : public SaftLedger {
protected:
    SaftStandardLedger()
    {
        clearFile(dbACCT);
        addStandardLedger();
        putOwnCompany("MES");
        const std::pair<const char*, const char*> mapped[] = {
            {"120", "1200"},  {"2410", "2410"}, {"2710", "271"},  {"2711", "272"},  {"300", "3011"},
            {"3985", "3411"}, {"4430", "4430"}, {"4480", "4480"}, {"5000", "5000"}, {"6000", "6000"},
            {"6110", "6300"}, {"80", "7"},      {"90", "7"},      {"D", "209"}};
        for (const auto& [code, saft] : mapped) {
            account_record_type a = account(code);
            a.SAFTAccount.setRaw(saft);
            putAccount(a);
        }
    }

    // Every listed account: its opening balance and the written lines give its closing one.
    void expectBalancesAgree(const Ledger& aLedger)
    {
        std::map<QString, std::int64_t> moved;
        for (const QDomElement& line : aLedger.Lines)
            moved[child(line, QStringLiteral("AccountID")).text()] += lineAmount(line);
        for (const auto& [code, account] : aLedger.Accounts)
            EXPECT_EQ(balance(account, QStringLiteral("Opening")) + moved[code],
                      balance(account, QStringLiteral("Closing")))
                << code.toStdString();
    }
};

}  // namespace

TEST_F(SaftStandardLedger, AYearOfPostedAndUnpostedEntriesAgreesWithItsBalances)
{
    const Ledger l = year();
    const QDomElement gle = l.Root.firstChildElement(QStringLiteral("GeneralLedgerEntries"));
    // The bank entries are payments as well.
    EXPECT_EQ(childNames(l.Root), QString("Header MasterFiles GeneralLedgerEntries SourceDocuments").split(u' '));

    // The lines add up to the totals; the cancelled entry and the next year's are not there.
    std::int64_t debit = 0, credit = 0;
    for (const QDomElement& line : l.Lines)
        (lineAmount(line) > 0 ? debit : credit) += std::abs(lineAmount(line));
    EXPECT_EQ(cents(child(gle, QStringLiteral("TotalDebit")).text()), debit);
    EXPECT_EQ(cents(child(gle, QStringLiteral("TotalCredit")).text()), credit);
    EXPECT_EQ(debit, 100000 + 20000 + 50000 + 30000 + 4000 + 15000 + 8050 + 2500 + 1000);
    EXPECT_EQ(child(gle, QStringLiteral("NumberOfEntries")).text(), QStringLiteral("9"));
    EXPECT_EQ(l.Transactions.size(), 9u);
    expectBalancesAgree(l);

    // Posted in March and unposted after it, both listed; the capital account moved only by
    // its posted entry is an account of the file.
    const std::vector<vxtest::MadeEntry>& made = entries();
    ASSERT_EQ(made.size(), 11u);
    EXPECT_TRUE(made[0].Posted);
    EXPECT_FALSE(made[6].Posted);
    for (int i : {0, 6}) {
        const QString id = QString::number(made[std::size_t(i)].HeaderNo);
        ASSERT_TRUE(l.Transactions.count(id)) << i;
    }
    EXPECT_FALSE(l.Transactions.count(QString::number(made[4].HeaderNo)));   // cancelled
    EXPECT_FALSE(l.Transactions.count(QString::number(made[10].HeaderNo)));  // 2025
    ASSERT_TRUE(l.Accounts.count(QStringLiteral("300")));
    EXPECT_EQ(child(l.Accounts.at(QStringLiteral("300")), QStringLiteral("ClosingCreditBalance")).text(),
              QStringLiteral("1000.00"));
    EXPECT_EQ(child(l.Accounts.at(QStringLiteral("300")), QStringLiteral("OpeningCreditBalance")).text(),
              QStringLiteral("0.00"));

    // One transaction whole: the sale of 12 April, unposted, in the general journal.
    const QDomElement sale = l.Transactions.at(QString::number(made[6].HeaderNo));
    const QString id = QString::number(made[6].HeaderNo);
    EXPECT_EQ(childNames(sale), QString("TransactionID Period PeriodYear TransactionDate Description SystemEntryDate "
                                        "GLPostingDate CustomerID SystemID Lines")
                                    .split(u' '));
    const std::pair<const char*, QString> values[] = {
        {"Period", QStringLiteral("4")},
        {"PeriodYear", QStringLiteral("2024")},
        {"TransactionDate", QStringLiteral("2024-04-12")},
        {"Description", QStringLiteral("Pardavimas")},
        {"SystemEntryDate", QStringLiteral("2024-04-12T09:05:07")},
        {"GLPostingDate", QStringLiteral("2024-04-12")},
        {"CustomerID", QStringLiteral("Generic Customer")},
        {"SystemID", id},
        {"Lines/Line/RecordID", id + QStringLiteral(".1")},
        {"Lines/Line/AccountID", QStringLiteral("2710")},
        {"Lines/Line/CustomerID", QStringLiteral("Generic Customer")},
        {"Lines/Line/Description", QStringLiteral("Bankas")},
        {"Lines/Line/DebitAmount/Amount", QStringLiteral("150.00")},
    };
    for (const auto& [path, value] : values)
        EXPECT_EQ(child(sale, QLatin1String(path)).text(), value) << path;
    const QDomElement second = child(sale, QStringLiteral("Lines/Line")).nextSiblingElement();
    EXPECT_EQ(child(second, QStringLiteral("RecordID")).text(), id + QStringLiteral(".2"));
    EXPECT_EQ(child(second, QStringLiteral("CreditAmount/Amount")).text(), QStringLiteral("150.00"));
    const QDomElement journal = sale.parentNode().parentNode().toElement();
    EXPECT_EQ(child(journal, QStringLiteral("JournalID")).text(), QStringLiteral("BENDR"));
    EXPECT_EQ(child(journal, QStringLiteral("Type")).text(), QStringLiteral("Bendrasis"));

    // An account of the list as the classifier names and types it.
    const QDomElement bank = l.Accounts.at(QStringLiteral("2710"));
    EXPECT_EQ(childNames(bank), QString("AccountID AccountDescription AccountTableID AccountTableDescription "
                                        "AccountType OpeningDebitBalance ClosingDebitBalance")
                                    .split(u' '));
    EXPECT_EQ(child(bank, QStringLiteral("AccountTableID")).text(), QStringLiteral("271"));
    // The classifier's names lack this entry: it shows its code.
    EXPECT_EQ(SaftAccountList(SaftAccountPosition(QStringLiteral("271"))).Name, QString());
    EXPECT_EQ(child(bank, QStringLiteral("AccountTableDescription")).text(), QStringLiteral("271"));
    EXPECT_EQ(child(l.Accounts.at(QStringLiteral("2410")), QStringLiteral("AccountTableDescription")).text(),
              QString::fromUtf8("Pirkėjų skolų vertė"));
    EXPECT_EQ(child(bank, QStringLiteral("AccountType")).text(), QStringLiteral("TT"));
    // The cancelled 50 is not counted.
    EXPECT_EQ(child(bank, QStringLiteral("ClosingDebitBalance")).text(), QStringLiteral("1450.00"));
}

TEST_F(SaftStandardLedger, PostingBetweenTwoRunsChangesNothingOfTheFile)
{
    const auto sections = [this] {
        const Ledger l = year();
        QString text;
        QTextStream out(&text);
        l.Root.firstChildElement(QStringLiteral("MasterFiles")).save(out, 0);
        l.Root.firstChildElement(QStringLiteral("GeneralLedgerEntries")).save(out, 0);
        return text;
    };
    const QString before = sections();
    // The April sale; posting goes by whole periods.
    EXPECT_EQ(post(20240430), 1);
    EXPECT_TRUE(entries()[6].Posted);
    EXPECT_EQ(sections(), before);
}

// A run after the missing-items check on the same run context takes what the check read of
// the chart (its trade accounts, its accounts of the books) and of the unposted transactions
// instead of walking them again, and writes the file a run without the check writes.
TEST_F(SaftStandardLedger, ARunAfterTheCheckTakesItsReadsAndWritesTheSameFile)
{
    const auto recording = [](QStringList& aTitles) {
        vx::RunHooks hooks;
        hooks.progressStart = [&aTitles](int, const QString& aTitle) { aTitles << aTitle; };
        return hooks;
    };
    QStringList alone, checking, after;
    lastRun = run(SaftChart::Other, {20240101, 20241231}, {20240101, 20241231});
    WriteSaftFile(*lastRun, {}, StandardSaftSections(), path(), {}, recording(alone));
    const QByteArray withoutCheck = vxtest::readFileBytes(path());
    ASSERT_FALSE(withoutCheck.isEmpty());

    lastRun = run(SaftChart::Other, {20240101, 20241231}, {20240101, 20241231});
    ASSERT_EQ(SaftMissingItems(*lastRun, recording(checking)), QStringList());
    QFile::remove(path());
    WriteSaftFile(*lastRun, {}, StandardSaftSections(), path(), {}, recording(after));
    EXPECT_EQ(vxtest::readFileBytes(path()), withoutCheck);
    for (const QString& title : {QStringLiteral("Pirkėjų ir tiekėjų skolų sąskaitos->"), QStringLiteral("Sąskaitų planas->")}) {
        SCOPED_TRACE(title.toStdString());
        EXPECT_EQ(alone.count(title), 1);
        EXPECT_EQ(checking.count(title), 1);
        EXPECT_EQ(after.count(title), 0);
    }
    const QString unposted = QStringLiteral("DK sąskaitos->");
    EXPECT_GE(alone.count(unposted), 1);
    EXPECT_EQ(after.count(unposted), alone.count(unposted) - 1);
    EXPECT_FALSE(lastRun->Checked.BooksAccounts) << "let go by the pass that took it";
    EXPECT_FALSE(lastRun->Checked.Unposted);
}

TEST_F(SaftStandardLedger, GlOnlyAndFullFilesValidate)
{
    for (const SaftHeaderChoice& choice : {SaftHeaderChoice{}, SaftHeaderChoice{.Divided = true, .Type = dtGL}}) {
        writeYear({20240101, 20241231}, {}, choice);
        EXPECT_EQ(vxtest::schemaErrors(path(), vx::SaftSchema), QString());
    }
}

TEST_F(SaftLedger, TheListsPassesAndWhatTheyAdd)
{
    addSmallChart();
    // Moved within the year on both sides to nothing: kept with a zero on its normal side.
    addMapped("2441", "2449", 'T');
    addMapped("91", "7", 'K');
    addMapped("2445", "24459", 'T');  // classifier entry 250
    addTransaction("BENDR", 20240610, {{"2441", 50, 50}, {"91", 20, 20}});
    addTransaction("BENDR", 20240211, {{"2445", 10, 0}, {"5000", 0, 10}});
    // An account with postings alone, none unposted and no opening balance.
    const std::int32_t posted = addEntry({"BENDR", 20240305, {{"2710", 500, 0}, {"300", 0, 500}}});
    post(20240331);
    // Partner's card accounts, a product's expense account, an asset's accounts and a
    // settings account, none of them moved.
    vxtest::CustomerFiles parties(*this);
    addMapped("2420", "24200", 'T');
    addMapped("2421", "24209", 'T');
    parties.addCard('C', "2420", "PIRK", "2421");
    parties.addCustomer({.Code = "PIRK"});
    const std::int32_t partnered = addTransaction("BENDR", 20240412, {{"6000", 5, 0}, {"4480", 0, 5}});
    setPartner(partnered, "PIRK");
    addMapped("6001", "6001", 'd');
    product_header_record_type card = vxtest::productCard("2040", "PR1", "");
    card.ExpenseAcct.setRaw("6001");
    insert(dbPDHD, card);
    addMapped("2040", "2040", 'T');
    fixed_assets_header_record_type asset = vxtest::assetCard({"IT1", 20240101, 20301231});
    asset.CRAccount.setRaw("1209");
    insert(dbFAHD, asset);
    setBegBal("1200", 3000);
    addMapped("4431", "4431", 'l');
    changeSettings("DEFAULT PURCHASE", [](QByteArray& r) {
        r.replace(vx::gnrl::SupplierAcctAt, 10, QByteArray("4431").leftJustified(10, '\0'));
    });

    const Ledger l = year();
    EXPECT_EQ(child(l.Transactions.at(QString::number(partnered)), QStringLiteral("CustomerID")).text(),
              QStringLiteral("PIRK"));
    const std::pair<const char*, const char*> zeros[] = {
        {"2441", "OpeningDebitBalance"}, {"2441", "ClosingDebitBalance"},  {"91", "OpeningCreditBalance"},
        {"91", "ClosingCreditBalance"},  {"2420", "OpeningDebitBalance"},  {"2421", "ClosingDebitBalance"},
        {"6001", "ClosingDebitBalance"}, {"1209", "ClosingDebitBalance"},  {"4431", "ClosingCreditBalance"},
        {"2040", "<none>"}};
    for (const auto& [code, element] : zeros) {
        if (QLatin1String(element) == QLatin1String("<none>")) {
            EXPECT_FALSE(l.Accounts.count(QLatin1String(code))) << code;  // a stock account only
            continue;
        }
        ASSERT_TRUE(l.Accounts.count(QLatin1String(code))) << code;
        EXPECT_EQ(child(l.Accounts.at(QLatin1String(code)), QLatin1String(element)).text(), QStringLiteral("0.00"))
            << code << " " << element;
    }
    // Posted balances: the asset's account by its opening balance, the bank by its posting.
    EXPECT_EQ(child(l.Accounts.at(QStringLiteral("1200")), QStringLiteral("ClosingDebitBalance")).text(),
              QStringLiteral("3000.00"));
    EXPECT_EQ(child(l.Accounts.at(QStringLiteral("2710")), QStringLiteral("OpeningDebitBalance")).text(),
              QStringLiteral("0.00"));
    EXPECT_EQ(child(l.Accounts.at(QStringLiteral("2710")), QStringLiteral("ClosingDebitBalance")).text(),
              QStringLiteral("500.00"));
    EXPECT_TRUE(l.Transactions.count(QString::number(posted)));
    EXPECT_EQ(child(l.Accounts.at(QStringLiteral("2445")), QStringLiteral("AccountType")).text(), QStringLiteral("TT"));
    EXPECT_EQ(SaftAccountPosition(QStringLiteral("24459")), 250);
    EXPECT_EQ(child(l.Accounts.at(QStringLiteral("6000")), QStringLiteral("AccountType")).text(), QStringLiteral("S"));

    // Without assets in the file the asset's accounts are not listed; the list is built
    // whatever the reported end, but written with the entries only when it is the selection's.
    year({20240101, 20241231}, {}, {.Divided = true, .Type = dtGL});
    EXPECT_FALSE(ledgerOf(doc_).Accounts.count(QStringLiteral("1209")));
    EXPECT_FALSE(ledgerOf(doc_).Accounts.count(QStringLiteral("6001")));
    const Ledger quarter = year({20240101, 20241231}, SaftPeriod{20240101, 20240331});
    EXPECT_EQ(childNames(quarter.Root), QString("Header MasterFiles SourceDocuments").split(u' '));
    EXPECT_EQ(childNames(quarter.Root.firstChildElement(QStringLiteral("MasterFiles"))),
              QString("Customers UOMTable Products Assets").split(u' '));
    EXPECT_NE(FindSaftAccount(*lastRun, String2Code(QStringLiteral("2710"))), nullptr);
    EXPECT_EQ(lastRun->EntriesCount, 4);
}

TEST_F(SaftLedger, EqualOpeningSidesWithoutMovementAreDropped)
{
    addSmallChart();
    addMapped("2440", "2441", 'T');
    addMapped("2442", "2442", 'T');
    addTransaction("BENDR", 20240115, {{"2440", 100, 100}, {"2442", 70, 0}, {"5000", 0, 70}});
    addTransaction("BENDR", 20240210, {{"6000", 10, 0}, {"2710", 0, 10}});
    const Ledger l = year({20240201, 20241231});
    EXPECT_FALSE(l.Accounts.count(QStringLiteral("2440")));
    ASSERT_TRUE(l.Accounts.count(QStringLiteral("2442")));
    EXPECT_EQ(child(l.Accounts.at(QStringLiteral("2442")), QStringLiteral("OpeningDebitBalance")).text(),
              QStringLiteral("70.00"));
    // The January entry lies before the selection: neither counted nor listed.
    EXPECT_EQ(l.Transactions.size(), 1u);
    EXPECT_EQ(child(l.Root, QStringLiteral("GeneralLedgerEntries/NumberOfEntries")).text(), QStringLiteral("1"));
}

TEST_F(SaftLedger, EntriesOfJournalsPartnersAndSides)
{
    addSmallChart();
    vxtest::CustomerFiles parties(*this);
    addMapped("4431", "4431", 'l');
    parties.addCard('C', "4431", "TIEK", "4431");
    parties.addCard('D', "2410", "KITAS", "2410");  // not a partner's card: no partner
    parties.addCustomer({.Code = "TIEK"});
    parties.addCustomer({.Code = "KITAS"});
    const std::int32_t january = addTransaction("BENDR", 20240110, {{"6000", 40, 0}, {"2710", 0, 40}});
    const std::int32_t system = addTransaction("SIST", 20240401, {{"80", 7, 0}, {"90", 0, 7}});
    const std::int32_t negative = addTransaction("KOR", 20240402, {{"6000", -50, 0}, {"4480", 0, -50}});
    const std::int32_t supplier = addTransaction("BENDR", 20240403, {{"6000", 30, 0}, {"4431", 0, 30}});
    setPartner(supplier, "TIEK");
    const std::int32_t other = addTransaction("BENDR", 20240404, {{"6000", 1, 0}, {"2710", 0, 1}});
    setPartner(other, "KITAS");
    addTransaction("BENDR", 20240405, {{"6000", 99, 0}, {"2710", 0, 99}}, 'P');  // cancelled
    addTransaction("BENDR", 20240406, {});                                      // no lines

    // A reported period from April: the count and the totals are those of the transactions
    // listed, each line on the side it is written on (the negative line's 50 as a credit).
    const Ledger l = year({20240101, 20241231}, SaftPeriod{20240401, 20241231});
    const QDomElement entries = l.Root.firstChildElement(QStringLiteral("GeneralLedgerEntries"));
    EXPECT_EQ(child(entries, QStringLiteral("NumberOfEntries")).text(), QStringLiteral("3"));
    EXPECT_EQ(child(entries, QStringLiteral("TotalDebit")).text(), QStringLiteral("81.00"));  // 50 + 30 + 1
    EXPECT_EQ(child(entries, QStringLiteral("TotalCredit")).text(), QStringLiteral("81.00"));
    EXPECT_EQ(lastRun->EntriesCount, 6);
    EXPECT_FALSE(l.Transactions.count(QString::number(january)));
    EXPECT_FALSE(l.Transactions.count(QString::number(system)));
    EXPECT_EQ(l.Transactions.size(), 3u);
    QStringList journals;
    for (const QDomElement& j : below(entries, QStringLiteral("Journal")))
        journals << child(j, QStringLiteral("JournalID")).text() + u'/' + child(j, QStringLiteral("Type")).text();
    EXPECT_EQ(journals, QString::fromUtf8("BENDR/Bendrasis KOR/Koregavimų").split(u' '));

    const QDomElement moved = l.Transactions.at(QString::number(negative));
    const QDomElement first = child(moved, QStringLiteral("Lines/Line"));
    EXPECT_EQ(child(first, QStringLiteral("CreditAmount/Amount")).text(), QStringLiteral("50.00"));
    EXPECT_EQ(child(first.nextSiblingElement(), QStringLiteral("DebitAmount/Amount")).text(), QStringLiteral("50.00"));

    const QDomElement bySupplier = l.Transactions.at(QString::number(supplier));
    EXPECT_EQ(child(bySupplier, QStringLiteral("SupplierID")).text(), QStringLiteral("TIEK"));
    EXPECT_TRUE(bySupplier.firstChildElement(QStringLiteral("CustomerID")).isNull());
    for (const QDomElement& line : below(bySupplier, QStringLiteral("Line")))
        EXPECT_EQ(child(line, QStringLiteral("SupplierID")).text(), QStringLiteral("TIEK"));
    EXPECT_EQ(child(l.Transactions.at(QString::number(other)), QStringLiteral("CustomerID")).text(),
              QStringLiteral("Generic Customer"));

    // A journal with the Draft kind.
    gl_journal_record_type j = journal("KOR");
    j._type = 'J';
    putJournal(j);
    EXPECT_EQ(child(below(year().Root, QStringLiteral("Journal")).back(), QStringLiteral("Type")).text(),
              QString::fromUtf8("Juodraštis"));
}

TEST_F(SaftLedger, RefusalsWordForWord)
{
    addSmallChart();
    addTransaction("BENDR", 20240110, {{"6000", 40, 0}, {"2710", 0, 40}});
    vxtest::CustomerFiles parties(*this);
    struct Case {
        const char* name;
        std::function<void(SaftLedger&)> spoil;
        const char* refusal;
    } cases[] = {
        {"an unposted line's account not in the chart",
         [](SaftLedger& t) { t.addTransaction("BENDR", 20240111, {{"6999", 1, 0}, {"2710", 0, 1}}); },
         "1052 2024.01.11 RŽ įraše nerasta sąskaita \"6999  nėra duomenų bazėje."},
        {"a posted line's account not in the chart",
         [](SaftLedger& t) { t.addTransaction("BENDR", 20240111, {{"6999", 1, 0}, {"2710", 0, 1}}, 'N', 'I'); },
         "1052 DK įraše #2 nurodytos sąskaitos \"6999\"  nėra duomenų bazėje."},
        {"a product's expense account not in the chart",
         [](SaftLedger& t) {
             product_header_record_type c = vxtest::productCard("2710", "PR1", "");
             c.ExpenseAcct.setRaw("6999");
             t.insert(dbPDHD, c);
         },
         "1052 Prekės \"PR1\" kortelėje nurodytos sąskaitos \"6999  nėra duomenų bazėje."},
        {"a product's expense account a summary one",
         [](SaftLedger& t) {
             t.addAccount({.Code = "69", .AccType = 'm', .Group = 'd'});
             product_header_record_type c = vxtest::productCard("2710", "PR1", "");
             c.ExpenseAcct.setRaw("69");
             t.insert(dbPDHD, c);
         },
         "1093 Sąskaita Prekės \"PR1\" sąnaudų sąskaita ne Detalinė."},
        {"an asset's depreciation account not in the chart",
         [](SaftLedger& t) {
             fixed_assets_header_record_type a = vxtest::assetCard({"IT1", 20240101, 20301231});
             a.CRAccount.setRaw("1299");
             t.insert(dbFAHD, a);
         },
         "1052 Ilgalaikio turto \"IT1\" kortelėje nurodytos sąskaitos \"1299\"  nėra duomenų bazėje."},
        {"an invoice settings account not in the chart",
         [](SaftLedger& t) {
             t.changeSettings("DEFAULT INVOICE", [](QByteArray& r) {
                 r.replace(vx::gnrl::CashSalesAcctAt, 10, QByteArray("2719").leftJustified(10, '\0'));
             });
         },
         "1052 Išrašomų sąskaitų nuostatose nurodytos sąskaitos \"2719  nėra duomenų bazėje."},
        {"a purchase settings account without its classifier code",
         [](SaftLedger& t) {
             t.addAccount({.Code = "4439", .Group = 'l'});
             t.changeSettings("DEFAULT PURCHASE", [](QByteArray& r) {
                 r.replace(vx::gnrl::PrchTaxDebitAcctAt, 10, QByteArray("4439").leftJustified(10, '\0'));
             });
         },
         "1087 <Sąskaitai \"4439\" (Įsig. <Mok. debetas>) nenurodytas SAF-T klasifikatoriaus atitikmuo> laukas turi "
         "būti užpildytas."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(*this);
        const QString why = refusal();
        EXPECT_TRUE(why.startsWith(QString::fromUtf8(c.refusal))) << why.toStdString();
        EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
        // Back to the books that write their file.
        for (db_type db : {dbGLTH, dbGLTD, dbDCHD, dbPDHD, dbFAHD})
            clearFile(db);
        addTransaction("BENDR", 20240110, {{"6000", 40, 0}, {"2710", 0, 40}});
        for (const char* setting : {"DEFAULT INVOICE", "DEFAULT PURCHASE"})
            changeSettings(setting, [](QByteArray& r) {
                for (int at : {vx::gnrl::CashSalesAcctAt, vx::gnrl::PrchTaxDebitAcctAt})
                    if (r.size() >= at + 10)
                        r.replace(at, 10, QByteArray(10, '\0'));
            });
        EXPECT_EQ(refusal(), QString());
    }
}

TEST_F(SaftLedger, APartnersCardWithoutItsSecondAccountGivesItsControlAccount)
{
    addSmallChart();
    vxtest::CustomerFiles parties(*this);
    addMapped("2420", "24200", 'T');
    parties.addCard('C', "2420", "PIRK");  // as imported and older cards are
    parties.addCustomer({.Code = "PIRK"});
    const std::int32_t sale = addTransaction("BENDR", 20240112, {{"2710", 1, 0}, {"5000", 0, 1}});
    setPartner(sale, "PIRK");
    const Ledger l = year();
    ASSERT_TRUE(l.Accounts.count(QStringLiteral("2420")));
    EXPECT_EQ(child(l.Accounts.at(QStringLiteral("2420")), QStringLiteral("ClosingDebitBalance")).text(),
              QStringLiteral("0.00"));
    EXPECT_EQ(child(l.Transactions.at(QString::number(sale)), QStringLiteral("CustomerID")).text(),
              QStringLiteral("PIRK"));
}

TEST_F(SaftLedger, AFailedReadAnywhereLeavesNoFile)
{
    addSmallChart();
    vxtest::CustomerFiles parties(*this);
    parties.addCard('C', "2710", "PIRK", "2710");
    parties.addCustomer({.Code = "PIRK"});
    setPartner(addTransaction("BENDR", 20240110, {{"6000", 40, 0}, {"2710", 0, 40}}), "PIRK");
    addEntry({"BENDR", 20240205, {{"2710", 500, 0}, {"300", 0, 500}}});
    post(20240229);
    addTransaction("KOR", 20240310, {{"6000", 5, 0}, {"4480", 0, 5}});
    // A clean run first: the fixture opens each file once and keeps it, so the faults meet
    // the run's reads and not a file's opening.
    EXPECT_EQ(refusal(), QString());
    const int failed = failedReadsLeaveNoFile([&] { writeYear(); });
    EXPECT_GT(failed, 10);
}
