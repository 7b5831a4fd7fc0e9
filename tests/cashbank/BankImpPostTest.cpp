// The posting of a read bank statement through the import dialog, on statements the tests
// write: the split of a buyer's repayment by the card's open balance at the entry date,
// what each letter posts and what it leaves, a refused entry skipped with the run going on,
// a second run of the same entries posting nothing, a failing write at every place of a run
// of six items rolling the whole run back, and a run posting what its entries post one by
// one.
#include "StatementFixture.h"

#include "cashbank/BankImp.h"
#include "cashbank/BankImpChecks.h"
#include "cashbank/BankImpPost.h"
#include "data/BkPs_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/OnAcc_Dat.h"
#include "data/Passwords.h"
#include "shell/AccessGate.h"
#include "shell/Comps.h"
#include "support/BtrieveFault.h"
#include "support/StoreRunKill.h"
#include "support/PackedField.h"

#include <QButtonGroup>
#include <QFile>
#include <QRadioButton>
#include <QGroupBox>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace vxtest;

namespace {

StTx bipFrom(const QString& aName, const QString& aOrg, const QString& aIban, const QString& aText)
{
    StTx t;
    t.DbtrNm = aName;
    t.DbtrOrgId = aOrg;
    t.DbtrIban = aIban;
    t.CdtrNm = QStringLiteral("UAB Įmonė");
    t.CdtrIban = kOwnAccount1;
    t.Ustrd = aText;
    return t;
}

StTx bipPaid(const QString& aCdtrNm, const QString& aCdtrOrg, const QString& aCdtrIban, const QString& aText)
{
    StTx t;
    t.DbtrNm = QStringLiteral("UAB Įmonė");
    t.DbtrIban = kOwnAccount1;
    t.CdtrNm = aCdtrNm;
    t.CdtrOrgId = aCdtrOrg;
    t.CdtrIban = aCdtrIban;
    t.Ustrd = aText;
    return t;
}

StEntry bipEntry(const char* aAmt, const char* aInd, const char* aDate, const StTx& aTx, const char* aRef,
                 const char* aFmly = "RCDT", const char* aSub = "ESCT")
{
    StEntry e;
    e.Amt = QString::fromLatin1(aAmt);
    e.Ind = QString::fromLatin1(aInd);
    e.Date = QString::fromLatin1(aDate);
    e.Fmly = QString::fromLatin1(aFmly);
    e.SubFmly = QString::fromLatin1(aSub);
    StTx t = aTx;
    t.TxAmt = e.Amt;
    if (t.TxId.isEmpty())
        t.TxId = QStringLiteral("TX-") + QString::fromLatin1(aRef);
    e.Txs = {t};
    e.Ref = QString::fromLatin1(aRef);
    return e;
}

// The five postable letters, one entry each.
StEntry bipBuyer(const char* aAmt = "100.00", const char* aDate = "2024-03-05", const char* aRef = "REF-P")
{
    return bipEntry(aAmt, "CRDT", aDate,
                    bipFrom(QStringLiteral("Pirkėjas vienas"), QStringLiteral("111111111"),
                            QStringLiteral("LT300000000000000011"), QStringLiteral("Sąskaita 15")),
                    aRef);
}
StEntry bipSupplier()
{
    return bipEntry("30.00", "DBIT", "2024-03-06",
                    bipPaid(QStringLiteral("Tiekėjas"), QStringLiteral("333333333"),
                            QStringLiteral("LT300000000000000033"), QStringLiteral("Už prekes")),
                    "REF-T", "ICDT", "ESCT");
}
StEntry bipCash()
{
    return bipEntry("20.00", "DBIT", "2024-03-07",
                    bipPaid(QStringLiteral("Bankomatas"), QString(), QStringLiteral("LT990000000000000099"),
                            QStringLiteral("Grynieji JONAS JONAITIS")),
                    "REF-A", "CCRD", "CWDL");
}
StEntry bipTransfer()
{
    return bipEntry("50.00", "DBIT", "2024-03-08",
                    bipPaid(QStringLiteral("UAB Įmonė"), QString(), kOwnAccount2, QStringLiteral("Pervedimas")),
                    "REF-S", "ICDT", "BOOK");
}
StEntry bipFee(const char* aInd = "DBIT", const char* aRef = "REF-B")
{
    return bipEntry("1.50", aInd, "2024-03-09", bipPaid(QString(), QString(), QString(), QStringLiteral("Komisinis")),
                    aRef, "ICDT", "ESCT");
}

void setCardAccount(BankCompany& aBank, const char* aCustomer, const char* aAccount)
{
    TVexaBtrieve& f = aBank.Company.file(dbDCHD);
    for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord()) {
        auto* h = static_cast<drcr_header_record_type*>(f.Data());
        if (h->Code.raw() == aCustomer) {
            h->Account.setRaw(aAccount);
            f.UpdateRecord();
        }
    }
}

// The company the postings go to: bank, cash, advance and fee accounts, the journals and
// settings of each letter, the buyer's card of the debt-card form's kind, the supplier's card
// on its advance account and the accountable person.
void setUpPosting(BankCompany& bank)
{
    RunCompany& c = bank.Company;
    c.addAccount({"2710", '1', "", 'D', 'T', "Bankas"});
    c.addAccount({"2715", '1', "", 'D', 'T', "Kitas bankas"});
    c.addAccount({"2440", '1', "", 'D', 'T', "Atskaitingi asmenys"});
    c.addAccount({"4490", '1', "", 'D', 'l', "Gauti avansai"});
    c.addAccount({"2490", '1', "", 'D', 'T', "Sumokėti avansai"});
    c.addAccount({"6800", '1', "", 'D', 'd', "Banko paslaugos"});
    c.addAccount({"28", '1', "", 'm', 'T', "Suvestinė"});
    for (const char* j : {"BP", "BT", "BMP", "BA"})
        c.addJournal({j});
    c.putOwnCompany("IMONE");
    c.changeSettings("DEFAULT CREDIT", [](QByteArray& r) {
        putSettingsCode(r, 40, "BT");
        putSettingsCode(r, 60, "BP");
    });
    c.changeSettings("DEFAULT MP", [](QByteArray& r) {
        // A company without the record reads it all zero, its keyword too.
        EmptyGnrlRecord("DEFAULT MP", uint16_t(r.size()), r.data());
        putSettingsCode(r, 28, "BMP");
        putSettingsCode(r, 38, "2710");
    });
    c.changeSettings("DEFAULT MP2", [](QByteArray& r) { putSettingsCode(r, 105, "6800"); });
    c.changeSettings("DEFAULT ONACCT", [](QByteArray& r) { putSettingsCode(r, 18, "BA"); });
    // The buyer's debts on a card of the kind the debt-card form keeps.
    TVexaBtrieve& cards = c.file(dbDCHD);
    for (bool ok = cards.StepFirstRecord(); ok; ok = cards.StepNextRecord())
        if (static_cast<const drcr_header_record_type*>(cards.Data())->Code.raw() == "PIRK1")
            cards.DeleteRecord();
    bank.Customers.addCard('C', "2410", "PIRK1", "4490");
    setCardAccount(bank, "TIEK1", "2490");
    bank.Customers.addPerson("A001", "Jonas Jonaitis", "", "2440");
    bank.Company.boxes.clear();
}

class BankImpPostTest : public ::testing::Test {
protected:
    BankCompany bank;
    QWidget main;
    std::unique_ptr<TBankImportForm> form;

    BankImpPostTest() { setUpPosting(bank); }


    TBankImportForm& open()
    {
        form = std::make_unique<TBankImportForm>(&main);
        return *form;
    }

    // Reads the entries as one statement through the dialog and executes them.
    vx::BankPostResult run(const std::vector<StEntry>& aEntries, const char* aName = "israsas.xml",
                           bool aReport = false)
    {
        StFile f;
        f.Report = aReport;
        f.Statements = {aEntries};
        const QString path = bank.write(QString::fromLatin1(aName), statementXml(f));
        TBankImportForm& d = form ? *form : open();
        d.ReadFile(path);
        d.rbArchiveYes->setChecked(true);
        vx::TBankStatementPosting posting(d, &main);
        return posting.run(d.bankImportList, {d.elCustomerCode->text(), d.Accounts()});
    }

    std::vector<gl_trans_header_record_type> headers()
    {
        return bank.Customers.all<gl_trans_header_record_type>(dbGLTH);
    }
    std::vector<drcr_line_record_type> debtLines(const char* aCustomer)
    {
        std::vector<drcr_line_record_type> out;
        for (const auto& l : bank.Customers.all<drcr_line_record_type>(dbDCLN))
            if (l.Code.raw() == aCustomer)
                out.push_back(l);
        return out;
    }
    // The entry's lines as "account D amount" / "account C amount", in line order.
    QStringList entryLines(int32_t aHeaderNo)
    {
        QStringList out;
        for (const trans_detail_record_type& td : bank.Company.lines(aHeaderNo))
            out << td.Account.text() + (td.Bal.Debit != 0 ? QStringLiteral(" D %1").arg(double(td.Bal.Debit) / 10000)
                                                          : QStringLiteral(" C %1").arg(double(td.Bal.Credit) / 10000));
        return out;
    }
    // Every file the run writes, for "nothing changed" checks.
    std::vector<std::vector<QByteArray>> store()
    {
        std::vector<std::vector<QByteArray>> out;
        for (db_type db : {dbGLJL, dbGLTH, dbGLTD, dbDCHD, dbDCLN, dbOAHD, dbOALN, dbBKPS})
            out.push_back(bank.Company.records(db));
        return out;
    }
};

TEST_F(BankImpPostTest, RepaymentSplitByTheOpenBalanceAtTheEntryDate)
{
    struct Case {
        const char* Name;
        std::vector<std::pair<int32_t, double>> Lines;  // date, DB - CR on the buyer's card
        QStringList Entry;
    };
    const Case cases[] = {
        {"open 60", {{20240301, 60}}, {"2710 D 100", "2410 C 60", "4490 C 40"}},
        {"open 150", {{20240301, 150}}, {"2710 D 100", "2410 C 100"}},
        {"open 0", {{20240301, 80}, {20240302, -80}}, {"2710 D 100", "4490 C 100"}},
        {"open below 0", {{20240301, -20}}, {"2710 D 100", "4490 C 100"}},
        {"a later line", {{20240301, 60}, {20240306, 500}}, {"2710 D 100", "2410 C 60", "4490 C 40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        bank.Company.clearFile(dbDCLN);
        bank.Company.clearFile(dbGLTH);
        bank.Company.clearFile(dbGLTD);
        bank.Company.clearFile(dbBKPS);
        uint16_t no = 1;
        for (const auto& [date, value] : c.Lines)
            bank.Customers.addLine('C', "2410", "PIRK1", no++, date, value > 0 ? RunCompany::money(value) : 0,
                                   value < 0 ? RunCompany::money(-value) : 0);
        form.reset();
        ASSERT_EQ(debtLines("PIRK1").size(), c.Lines.size());
        const vx::BankPostResult r = run({bipBuyer()});
        EXPECT_EQ(r.Counts.P, 1);
        EXPECT_TRUE(r.Refused.isEmpty()) << r.Refused.join(u'\n').toStdString();
        const auto hs = headers();
        ASSERT_EQ(hs.size(), 1u);
        EXPECT_EQ(entryLines(hs[0].HeaderNo), c.Entry);
        EXPECT_EQ(hs[0].Journal.text(), QStringLiteral("BP"));
        EXPECT_EQ(hs[0].TransDate, 20240305);
        EXPECT_EQ(hs[0].Proprty.text(), QStringLiteral("PIRK1"));
        EXPECT_EQ(hs[0].Description[0].text(), QStringLiteral("bi: gauta iš Pirkėjas vienas"));
        EXPECT_EQ(hs[0].Description[1].text(), QStringLiteral("Sąskaita 15"));
        const auto lines = debtLines("PIRK1");
        std::string shown;
        for (const auto& l : lines)
            shown += std::to_string(l.No) + ": " + std::to_string(l.Date) + " " + std::to_string(l.DB) + "/" + std::to_string(l.CR) + " #" +
                     std::to_string(l.TransNo) + "; ";
        ASSERT_EQ(lines.size(), c.Lines.size() + 1) << shown;
        int repayments = 0;
        for (const auto& l : lines)
            if (l.TransNo == hs[0].HeaderNo) {
                ++repayments;
                EXPECT_EQ(l.CR, RunCompany::money(100));
                EXPECT_EQ(l.DB, 0);
                EXPECT_EQ(l.Date, 20240305);
                EXPECT_EQ(l.Doc.Code.text(), QStringLiteral("TX-REF-P"));
                EXPECT_EQ(l.Notes.text(), QStringLiteral("Sąskaita 15"));
            }
        EXPECT_EQ(repayments, 1);
    }
}

TEST_F(BankImpPostTest, RepaymentsPostedEarlierInTheRunCount)
{
    bank.Customers.addLine('C', "2410", "PIRK1", 1, 20240301, RunCompany::money(150), 0);
    const vx::BankPostResult r =
        run({bipBuyer("100.00", "2024-03-05", "R1"), bipBuyer("100.00", "2024-03-06", "R2")});
    EXPECT_EQ(r.Counts.P, 2);
    const auto hs = headers();
    ASSERT_EQ(hs.size(), 2u);
    EXPECT_EQ(entryLines(hs[0].HeaderNo), (QStringList{"2710 D 100", "2410 C 100"}));
    EXPECT_EQ(entryLines(hs[1].HeaderNo), (QStringList{"2710 D 100", "2410 C 50", "4490 C 50"}));
}

TEST_F(BankImpPostTest, EachLetterPostsItsEntryAndTheRestIsLeft)
{
    const vx::BankPostResult r = run({bipBuyer(), bipSupplier(), bipCash(), bipTransfer(), bipFee(),
                                      bipFee("CRDT", "REF-B2")});
    ASSERT_TRUE(form);
    QStringList letters;
    for (const bank_import_item_class_type* i : form->bankImportList)
        letters << i->_type;
    EXPECT_EQ(letters, (QStringList{"P", "T", "A", "S", "B", "?"}));
    EXPECT_EQ(r.Counts.P, 1);
    EXPECT_EQ(r.Counts.T, 1);
    EXPECT_EQ(r.Counts.A, 1);
    EXPECT_EQ(r.Counts.S, 1);
    EXPECT_EQ(r.Counts.B, 1);
    EXPECT_EQ(r.Status, QStringLiteral("Į Vexador iš banko išrašo perkelta 1 Pirkėjų ir 1 Tiekėjų, 1 Atskaitingų, "
                                       "1 Tarp savo sąskaitų, 1 Banko komisinių"));
    const auto hs = headers();
    ASSERT_EQ(hs.size(), 5u);
    EXPECT_EQ(entryLines(hs[1].HeaderNo), (QStringList{"2710 C 30", "2490 D 30"}));
    EXPECT_EQ(hs[1].Journal.text(), QStringLiteral("BT"));
    EXPECT_EQ(hs[1].Description[0].text(), QStringLiteral("bi: sumokėta Tiekėjas"));
    EXPECT_EQ(entryLines(hs[2].HeaderNo), (QStringList{"2440 D 20", "2710 C 20"}));
    EXPECT_EQ(hs[2].Journal.text(), QStringLiteral("BA"));
    EXPECT_EQ(hs[2].Description[0].text(), QStringLiteral("Atsiskaitymų su atskaitingais asmenimis kortelė A001"));
    EXPECT_EQ(entryLines(hs[3].HeaderNo), (QStringList{"2710 C 50", "2715 D 50"}));
    EXPECT_EQ(hs[3].Description[0].text(),
              QStringLiteral("bi: ") + kOwnAccount1 + QStringLiteral(" -> ") + kOwnAccount2);
    EXPECT_EQ(hs[3].Proprty.text(), QStringLiteral("IMONE"));
    EXPECT_EQ(entryLines(hs[4].HeaderNo), (QStringList{"2710 C 1.5", "6800 D 1.5"}));
    EXPECT_EQ(hs[4].Description[0].text(), QStringLiteral("bi: Komisinis"));
    EXPECT_EQ(hs[4].Journal.text(), QStringLiteral("BMP"));

    ASSERT_EQ(debtLines("TIEK1").size(), 1u);
    EXPECT_EQ(debtLines("TIEK1")[0].CR, RunCompany::money(30));
    const auto personLines = bank.Customers.all<on_account_line_record_type>(dbOALN);
    ASSERT_EQ(personLines.size(), 1u);
    EXPECT_EQ(personLines[0].PersonCode.text(), QStringLiteral("A001"));
    EXPECT_EQ(personLines[0].Amount, RunCompany::money(20));
    EXPECT_EQ(personLines[0].TransNo, hs[2].HeaderNo);
    EXPECT_EQ(bank.Customers.all<bank_posted_record_type>(dbBKPS).size(), 5u);
}

TEST_F(BankImpPostTest, TransferWithoutASecondAccountIsNotPosted)
{
    TBankImportForm& d = open();
    d.elBankAcct2->clear();
    const vx::BankPostResult r = run({bipTransfer()});
    EXPECT_EQ(r.Counts.S, 0);
    EXPECT_EQ(r.Refused, QStringList{QStringLiteral("Išrašo įrašas 1 (2024-03-08, -50.00, S): neužpildyta antroji banko "
                                                    "sąskaita.")});
    EXPECT_TRUE(headers().empty());
    EXPECT_TRUE(bank.Customers.all<bank_posted_record_type>(dbBKPS).empty());
}

TEST_F(BankImpPostTest, EveryPostableEntryEndsPostedOrRefused)
{
    // A buyer whose only card on the chosen account is of another kind, a transfer without a
    // second bank account, a fee received and an entry in another currency than the account's,
    // beside two entries that post.
    const StEntry otherKind =
        bipEntry("40.00", "CRDT", "2024-03-05",
                 bipFrom(QStringLiteral("Jungtinė"), QString(), QStringLiteral("LT440000000000000012"),
                         QStringLiteral("Avansas")),
                 "REF-J");
    const StEntry feeReceived =
        bipEntry("2.00", "CRDT", "2024-03-09",
                 bipPaid(QStringLiteral("Bankas"), QStringLiteral("112027341"), QString(), QStringLiteral("Palūkanos")),
                 "REF-BR");
    StEntry foreign = bipFee("DBIT", "REF-SEK");
    foreign.Ccy = QStringLiteral("SEK");
    StFile f;
    f.AcctCcy = QStringLiteral("EUR");
    f.Statements = {{bipBuyer(), otherKind, bipTransfer(), feeReceived, foreign, bipFee()}};
    TBankImportForm& d = open();
    d.elBankAcct2->clear();
    d.ReadFile(bank.write(QStringLiteral("visi.xml"), statementXml(f)));
    QStringList letters;
    int postable = 0;
    for (const bank_import_item_class_type* i : d.bankImportList) {
        letters << i->_type;
        postable += QStringLiteral("PTASB").contains(i->_type) && i->BatchCount == 0 ? 1 : 0;
    }
    ASSERT_EQ(letters, (QStringList{"P", "P", "S", "B", "B", "B"}));

    vx::TBankStatementPosting posting(d, &main);
    const vx::BankPostResult r = posting.run(d.bankImportList, {d.elCustomerCode->text(), d.Accounts()});
    EXPECT_EQ(r.Counts.P, 1);
    EXPECT_EQ(r.Counts.B, 1);
    EXPECT_EQ(r.Refused.join(u'\n').toStdString(),
              QStringList({QStringLiteral("Išrašo įrašas 2 (2024-03-05, 40.00, P): pirkėjo \"JUNGT\" kortelė su sąskaita "
                                          "2410 yra rūšies „D“, o skolos keliamos tik į rūšies „C“ skolų korteles."),
                           QStringLiteral("Išrašo įrašas 3 (2024-03-08, -50.00, S): neužpildyta antroji banko sąskaita."),
                           QStringLiteral("Išrašo įrašas 4 (2024-03-09, 2.00, B): gauta suma nėra banko komisiniai (CRDT)."),
                           QStringLiteral("Išrašo įrašas 5 (2024-03-09, -1.50, B): suma valiuta SEK, o išrašo sąskaitos "
                                          "valiuta EUR.")})
                  .join(u'\n')
                  .toStdString());
    const vx::BankPostCounts& c = r.Counts;
    EXPECT_EQ(c.P + c.T + c.A + c.S + c.B + c.Before + r.Refused.size(), postable);
    EXPECT_EQ(headers().size(), 2u);
    EXPECT_TRUE(debtLines("JUNGT").empty());
    EXPECT_EQ(bank.Customers.all<bank_posted_record_type>(dbBKPS).size(), 2u);
}

TEST_F(BankImpPostTest, AnEntryInAnotherCurrencyThanTheBooksIsRefused)
{
    // The statement names no currency of its account: the books' decides.
    struct Case {
        const char* Name;
        const char* Home;  // the books' home currency code
        const char* Entry;
        const char* Refusal;  // empty: posted
    };
    const Case cases[] = {
        {"euro books, kronor", "EUR", "SEK", "Išrašo įrašas 1 (2024-03-09, -1.50, B): suma valiuta SEK, o apskaitos valiuta EUR."},
        {"euro books, euro", "EUR", "EUR", ""},
        {"books kept in litas", "€", "EUR", "Išrašo įrašas 1 (2024-03-09, -1.50, B): suma valiuta EUR, o apskaitos valiuta LTL."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        bank.Company.putCurrencies(QString::fromUtf8(c.Home), {});
        bank.Company.clearFile(dbBKPS);
        bank.Company.clearFile(dbGLTH);
        form.reset();
        StEntry e = bipFee();
        e.Ccy = QString::fromLatin1(c.Entry);
        const vx::BankPostResult r = run({e});
        EXPECT_EQ(r.Refused.join(u'\n').toStdString(), c.Refusal);
        EXPECT_EQ(r.Counts.B, *c.Refusal ? 0 : 1);
        EXPECT_EQ(headers().size(), *c.Refusal ? 0u : 1u);
    }
    bank.Company.putCurrencies(QStringLiteral("EUR"), {});
}

TEST_F(BankImpPostTest, StatementsOfAccountsNamedByOthrPostApart)
{
    // The same bank reference on two accounts the bank names by its own numbers.
    for (const char* account : {"40100000001", "40100000002"}) {
        SCOPED_TRACE(account);
        StFile f;
        f.AcctOthr = QString::fromLatin1(account);
        f.Statements = {{bipFee()}};
        form.reset();
        TBankImportForm& d = open();
        d.ReadFile(bank.write(QStringLiteral("othr.xml"), statementXml(f)));
        ASSERT_EQ(d.bankImportList.Count(), 1);
        const vx::BankPostResult r =
            vx::TBankStatementPosting(d, &main).run(d.bankImportList, {d.elCustomerCode->text(), d.Accounts()});
        EXPECT_EQ(r.Counts.B, 1);
        EXPECT_EQ(r.Counts.Before, 0);
    }
    EXPECT_EQ(headers().size(), 2u);
    EXPECT_EQ(bank.Customers.all<bank_posted_record_type>(dbBKPS).size(), 2u);
}

TEST_F(BankImpPostTest, SamplesPostTheirEntriesOrSayWhy)
{
    TBankImportForm& d = open();
    d.ReadFile(QStringLiteral(VX_CAMT_SAMPLES "/valiuta.xml"));
    vx::BankPostResult r = vx::TBankStatementPosting(d, &main).run(d.bankImportList, {d.elCustomerCode->text(), d.Accounts()});
    EXPECT_EQ(r.Refused, QStringList{QStringLiteral(
                             "Išrašo įrašas 1 (2024-03-14, -200000.00, T): suma valiuta SEK, o išrašo sąskaitos valiuta EUR.")});
    EXPECT_EQ(r.Counts.T, 0);
    EXPECT_EQ(r.Counts.B, 1);
    EXPECT_TRUE(debtLines("TIEK1").empty());

    d.ReadFile(QStringLiteral(VX_CAMT_SAMPLES "/saskaita-othr.xml"));
    r = vx::TBankStatementPosting(d, &main).run(d.bankImportList, {d.elCustomerCode->text(), d.Accounts()});
    EXPECT_TRUE(r.Refused.isEmpty()) << r.Refused.join(u'\n').toStdString();
    EXPECT_EQ(r.Counts.P, 1);
    EXPECT_EQ(r.Counts.B, 1);
    QStringList keys;
    for (const auto& k : bank.Customers.all<bank_posted_record_type>(dbBKPS))
        keys << QString::fromUtf8(k.EntryKey, int(qstrnlen(k.EntryKey, sizeof k.EntryKey)));
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"R|LT117300010000000001|V24031400002", "R|Othr:40100123456|B24031200001",
                                 "R|Othr:40100123456|B24031200002"}));
}

TEST_F(BankImpPostTest, RefusedEntryIsSkippedWithNothingWrittenAndTheRunGoesOn)
{
    // 2030 lies outside the open years.
    const vx::BankPostResult r = run({bipBuyer("100.00", "2030-03-05", "OLD"), bipFee()});
    EXPECT_EQ(r.Counts.P, 0);
    EXPECT_EQ(r.Counts.B, 1);
    ASSERT_EQ(r.Refused.size(), 1);
    EXPECT_TRUE(r.Refused[0].startsWith(QStringLiteral("Išrašo įrašas 1 (2030-03-05, 100.00, P)")))
        << r.Refused[0].toStdString();
    EXPECT_EQ(headers().size(), 1u);
    EXPECT_TRUE(debtLines("PIRK1").empty());
    EXPECT_EQ(bank.Customers.all<bank_posted_record_type>(dbBKPS).size(), 1u);
}

TEST_F(BankImpPostTest, CheckFailurePostsNothing)
{
    // The buyer's card loses its registration code after the reading.
    TBankImportForm& d = open();
    StFile f;
    f.Statements = {{bipFee(), bipBuyer()}};
    d.ReadFile(bank.write(QStringLiteral("a.xml"), statementXml(f)));
    TVexaBtrieve& cust = bank.Company.file(dbCUST);
    for (bool ok = cust.StepFirstRecord(); ok; ok = cust.StepNextRecord()) {
        auto* c = static_cast<customer_record_type*>(cust.Data());
        if (c->Code.raw() == "PIRK1") {
            c->_Register.setRaw("");
            cust.UpdateRecord();
        }
    }
    const auto before = store();
    vx::TBankStatementPosting posting(d, &main);
    try {
        posting.run(d.bankImportList, {d.elCustomerCode->text(), d.Accounts()});
        ADD_FAILURE() << "posted";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1052);
        EXPECT_EQ(e.message(), QStringLiteral("\"PIRK1\" Įmonės kodo \"111111111\" nėra duomenų bazėje."));
    }
    EXPECT_EQ(store(), before);
}

// A statement needs only the settings of the entries it posts; what it needs and lacks is
// named all at once, and nothing is posted.
TEST_F(BankImpPostTest, OnlyTheSettingsTheEntriesNeedAreAskedForAndAllAtOnce)
{
    const QString path = QStringLiteral("Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys -> ");
    const QString filled = QStringLiteral(" laukas turi būti užpildytas.");
    RunCompany& c = bank.Company;
    c.changeSettings("DEFAULT CREDIT", [](QByteArray& r) { putSettingsCode(r, 40, ""); });
    c.changeSettings("DEFAULT MP", [](QByteArray& r) { putSettingsCode(r, 28, ""); });
    c.changeSettings("DEFAULT MP2", [](QByteArray& r) { putSettingsCode(r, 105, ""); });
    c.changeSettings("DEFAULT ONACCT", [](QByteArray& r) { putSettingsCode(r, 18, ""); });
    c.boxes.clear();

    // A buyer's repayment needs the buyers' journal alone.
    const vx::BankPostResult r = run({bipBuyer()});
    EXPECT_EQ(r.Counts.P, 1);
    EXPECT_EQ(headers().size(), 1u);
    form.reset();

    // A supplier's payment and a bank fee need three settings more: each is named once.
    c.changeSettings("DEFAULT CREDIT", [](QByteArray& r) { putSettingsCode(r, 60, ""); });
    const auto before = store();
    try {
        run({bipBuyer("10.00", "2024-03-10", "REF-P2"), bipSupplier(), bipFee()}, "b.xml");
        ADD_FAILURE() << "posted";
    } catch (const vx::Error& e) {
        EXPECT_EQ(e.message(), QStringList({
                                   u'<' + path + QStringLiteral("Skolos -> Tiekėjai -> DB žurnalas>") + filled,
                                   u'<' + path + QStringLiteral("Skolos -> Pirkėjai -> CR žurnalas>") + filled,
                                   u'<' + path + QStringLiteral("Mokėjimo nurodymas -> Žurnalas>") + filled,
                                   QStringLiteral("<Banko sąnaudų sąskaita>") + filled,
                               })
                                   .join(u'\n'));
    }
    EXPECT_EQ(store(), before);

    // Faulty account edits are named in the same message, before the journals.
    ASSERT_NE(form, nullptr);
    form->elBankAcct1->clear();
    form->elBankAcct2->setText(QStringLiteral("9999"));
    try {
        run({bipBuyer("10.00", "2024-03-10", "REF-P2"), bipSupplier(), bipFee()}, "c.xml");
        ADD_FAILURE() << "posted";
    } catch (const vx::Error& e) {
        EXPECT_EQ(e.message(), QStringList({
                                   QStringLiteral("<Banko sąskaita>") + filled,
                                   QStringLiteral("Sąskaitų plane \"9999\" nėra duomenų bazėje."),
                                   u'<' + path + QStringLiteral("Skolos -> Tiekėjai -> DB žurnalas>") + filled,
                                   u'<' + path + QStringLiteral("Skolos -> Pirkėjai -> CR žurnalas>") + filled,
                                   u'<' + path + QStringLiteral("Mokėjimo nurodymas -> Žurnalas>") + filled,
                                   QStringLiteral("<Banko sąnaudų sąskaita>") + filled,
                               })
                                   .join(u'\n'));
    }
    EXPECT_EQ(store(), before);
}

TEST_F(BankImpPostTest, SameEntriesPostOnceAcrossRunsAndReports)
{
    const vx::BankPostResult first = run({bipBuyer(), bipFee()}, "diena.xml", true);
    EXPECT_EQ(first.Counts.P + first.Counts.B, 2);
    const auto after = store();

    const vx::BankPostResult again = run({bipBuyer(), bipFee()}, "diena.xml", true);
    EXPECT_EQ(again.Counts.P + again.Counts.B, 0);
    EXPECT_EQ(again.Counts.Before, 2);
    EXPECT_TRUE(again.Status.endsWith(QStringLiteral("Jau perkelta anksčiau: 2 įrašai."))) << again.Status.toStdString();
    EXPECT_EQ(store(), after);

    // The day's statement repeats the intraday report's entries and adds one.
    const vx::BankPostResult day = run({bipBuyer(), bipFee(), bipSupplier()}, "israsas.xml");
    EXPECT_EQ(day.Counts.T, 1);
    EXPECT_EQ(day.Counts.P + day.Counts.B, 0);
    EXPECT_EQ(day.Counts.Before, 2);
    EXPECT_EQ(headers().size(), 3u);
    EXPECT_TRUE(form->StatusText().contains(QStringLiteral("Jau perkelta anksčiau: 2 įrašai."))) << form->StatusText().toStdString();
}

TEST_F(BankImpPostTest, AFailingWriteAnywhereRollsTheWholeRunBack)
{
    StFile f;
    // Two repayments to one card, the second after another card's save: the lines the run
    // kept of it must not outlive a failed write.
    f.Statements = {{bipBuyer(), bipSupplier(), bipCash(), bipTransfer(), bipFee(),
                     bipBuyer("40.00", "2024-03-04", "REF-P2")}};
    const QString path = bank.write(QStringLiteral("sesi.xml"), statementXml(f));
    {
        // The forms make the files they lack when they first open: not a write of the run.
        TBankImportForm& d = open();
        TBankImportCollection none;
        vx::TBankStatementPosting(d, &main).run(none, {d.elCustomerCode->text(), d.Accounts()});
    }
    for (const char* kind : {"insert", "update"}) {
        SCOPED_TRACE(kind);
        bool completed = false;
        for (int n = 1; n < 60 && !completed; ++n) {
            SCOPED_TRACE(n);
            form.reset();
            TBankImportForm& d = open();
            d.ReadFile(path);
            const auto before = store();
            vx::TBankStatementPosting posting(d, &main);
            try {
                const QByteArray spec = QByteArray(kind) + ":" + QByteArray::number(n) + ":ioerr";
                BtrieveFault fault(spec.constData());
                const vx::BankPostResult r = posting.run(d.bankImportList, {d.elCustomerCode->text(), d.Accounts()});
                completed = true;
                EXPECT_EQ(r.Counts.P + r.Counts.T + r.Counts.A + r.Counts.S + r.Counts.B, 6);
            } catch (const EBankPostError& e) {
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("Išrašo įrašas "))) << e.message().toStdString();
                EXPECT_TRUE(e.message().endsWith(QStringLiteral("Nieko neperkelta."))) << e.message().toStdString();
                EXPECT_EQ(store(), before);
            }
        }
        EXPECT_TRUE(completed);
        EXPECT_EQ(headers().size(), 6u);
        EXPECT_EQ(bank.Customers.all<bank_posted_record_type>(dbBKPS).size(), 6u);
        EXPECT_EQ(debtLines("PIRK1").size(), 2u);
        EXPECT_EQ(bank.Customers.all<on_account_line_record_type>(dbOALN).size(), 1u);
        for (db_type db : {dbGLTH, dbGLTD, dbDCLN, dbOALN, dbBKPS})
            bank.Company.clearFile(db);
    }
}

// A run keeps the lines of the cards it saves from one repayment to the next instead of
// reading the card again: it must post what its entries post when each is a statement of
// its own, whose run reads every card afresh. Repayments to two cards in turn, some dated
// before stored lines, so that lines move within their card and their marks change.
TEST_F(BankImpPostTest, OneRunPostsWhatItsEntriesPostedOneRunEachWould)
{
    bank.Customers.addLine('C', "2410", "PIRK1", 1, 20240301, RunCompany::money(150), 0, {.TransNo = 9001});
    bank.Customers.addLine('C', "2410", "PIRK1", 2, 20240308, 0, RunCompany::money(20));
    bank.Customers.addLine('C', "2410", "PIRK1", 3, 20240311, RunCompany::money(40), 0, {.Doc = "SF-3"});
    bank.Customers.addLine('C', "4430", "TIEK1", 1, 20240302, 0, RunCompany::money(80));
    bank.Customers.addLine('C', "4430", "TIEK1", 2, 20240309, 0, RunCompany::money(15));
    auto supplier = [](const char* aAmt, const char* aDate, const char* aRef) {
        return bipEntry(aAmt, "DBIT", aDate,
                        bipPaid(QStringLiteral("Tiekėjas"), QStringLiteral("333333333"),
                                QStringLiteral("LT300000000000000033"), QStringLiteral("Už prekes")),
                        aRef, "ICDT", "ESCT");
    };
    const std::vector<StEntry> entries = {
        bipBuyer("100.00", "2024-03-05", "R1"), supplier("30.00", "2024-03-06", "T1"),
        bipBuyer("70.00", "2024-03-12", "R2"),  bipFee(),
        bipBuyer("25.50", "2024-03-04", "R3"),  supplier("60.00", "2024-03-03", "T2"),
        bipBuyer("10.00", "2024-03-12", "R4"),
    };
    const db_type files[] = {dbGLJL, dbGLTH, dbGLTD, dbDCHD, dbDCLN, dbOAHD, dbOALN, dbBKPS};
    std::map<db_type, std::vector<QByteArray>> books;
    for (db_type db : files)
        books[db] = bank.Company.records(db);
    auto posted = [&] {
        std::map<db_type, std::vector<QByteArray>> out;
        for (db_type db : files) {
            out[db] = bank.Company.records(db);
            std::sort(out[db].begin(), out[db].end());
        }
        return out;
    };

    const vx::BankPostResult whole = run(entries, "visas.xml");
    EXPECT_EQ(whole.Counts.P + whole.Counts.T + whole.Counts.B, 7) << whole.Refused.join(u'\n').toStdString();
    const auto once = posted();
    EXPECT_EQ(debtLines("PIRK1").size(), 7u);
    EXPECT_EQ(debtLines("TIEK1").size(), 4u);

    for (db_type db : files) {
        bank.Company.clearFile(db);
        for (const QByteArray& r : books[db])
            bank.Company.insertRecord(db, r.constData());
    }
    for (std::size_t e = 0; e < entries.size(); ++e) {
        form.reset();
        const vx::BankPostResult one = run({entries[e]}, qPrintable(QStringLiteral("viena%1.xml").arg(e)));
        EXPECT_EQ(one.Counts.P + one.Counts.T + one.Counts.B, 1) << e;
    }
    EXPECT_EQ(posted(), once);
}

// The card is checked before the repayment's journal entry is saved and saved after it: a
// line whose document names that very entry finds it, as a card read after the entry does.
TEST_F(BankImpPostTest, AnEntrySavedBetweenTheCardsCheckAndItsSaveIsFoundByItsLines)
{
    int32_t next = 1;
    for (const gl_trans_header_record_type& h : headers())
        next = std::max(next, vxtest::fieldCopy(h.HeaderNo) + 1);
    bank.Customers.addInvoice("SF-9", "PIRK1", 20240301, 10, next);
    bank.Customers.addLine('C', "2410", "PIRK1", 1, 20240301, RunCompany::money(150), 0,
                           {.DocKind = uint8_t(dbINVC), .Doc = "SF-9"});
    ASSERT_EQ(debtLines("PIRK1").size(), 1u);
    ASSERT_EQ(vxtest::fieldCopy(debtLines("PIRK1")[0].docTransNo), 0);

    const vx::BankPostResult r = run({bipBuyer("100.00", "2024-03-05", "R1")});
    ASSERT_EQ(r.Counts.P, 1) << r.Refused.join(u'\n').toStdString();
    ASSERT_EQ(headers().size(), 1u);
    ASSERT_EQ(vxtest::fieldCopy(headers()[0].HeaderNo), next);  // the number the invoice names
    const std::vector<drcr_line_record_type> lines = debtLines("PIRK1");
    ASSERT_EQ(lines.size(), 2u);
    const auto invoiceLine = std::find_if(lines.begin(), lines.end(),
                                          [](const drcr_line_record_type& l) { return l.Doc.Code.raw() == "SF-9"; });
    ASSERT_NE(invoiceLine, lines.end());
    EXPECT_EQ(vxtest::fieldCopy(invoiceLine->docTransNo), next);
}

TEST_F(BankImpPostTest, LettersLeftToTheUserAreNeverPosted)
{
    // A fee received, and the letters the posting leaves, whatever the entry holds.
    const std::pair<const char*, StEntry> cases[] = {
        {"B", bipFee("CRDT")}, {"C", bipFee()}, {"\u00BF", bipFee()}, {"?", bipFee()}, {"C", bipBuyer()},
    };
    for (const auto& [letter, entry] : cases) {
        SCOPED_TRACE(letter);
        form.reset();
        TBankImportForm& d = open();
        StFile f;
        f.Statements = {{entry}};
        d.ReadFile(bank.write(QStringLiteral("viena.xml"), statementXml(f)));
        ASSERT_EQ(d.bankImportList.Count(), 1);
        d.bankImportList.At(0)->_type = QString::fromUtf8(letter);
        const auto before = store();
        vx::TBankStatementPosting posting(d, &main);
        const vx::BankPostResult r = posting.run(d.bankImportList, {d.elCustomerCode->text(), d.Accounts()});
        EXPECT_EQ(r.Counts.P + r.Counts.T + r.Counts.A + r.Counts.S + r.Counts.B, 0);
        EXPECT_EQ(store(), before);
    }
}

TEST_F(BankImpPostTest, RefusedDebtsPasswordPostsNothing)
{
    TBankImportForm& d = open();
    StFile f;
    f.Statements = {{bipFee(), bipBuyer()}};
    d.ReadFile(bank.write(QStringLiteral("a.xml"), statementXml(f)));
    vx::PasswordTable(DbAccessPasswords, kDbAccessTypeCount).setPassword(dbpwCREDITS, QStringLiteral("SKOL"));
    DbAccessState[dbpwCREDITS] = kAskPasswordOnFirstUse;
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    const auto before = store();
    try {
        vx::TBankStatementPosting(d, &main).run(d.bankImportList, {d.elCustomerCode->text(), d.Accounts()});
        ADD_FAILURE() << "posted";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1025);
    }
    EXPECT_EQ(store(), before);
    vx::setPasswordPrompt({});
    DbAccessState[dbpwCREDITS] = kAskPasswordOnFirstUse;
}

TEST_F(BankImpPostTest, ExecuteFromTheDialogShowsTheCountsAndTheRefusedEntries)
{
    TBankImportForm& d = open();
    StFile f;
    f.Statements = {{bipFee(), bipBuyer("100.00", "2030-03-05", "OLD")}};
    d.ReadFile(bank.write(QStringLiteral("a.xml"), statementXml(f)));
    d.rbArchiveYes->setChecked(true);
    QToolButton* run = d.Button(bbiCOPY);
    ASSERT_TRUE(run->isEnabled());
    bank.Company.boxes.clear();
    run->click();
    EXPECT_EQ(d.StatusText(), QStringLiteral("Į Vexador iš banko išrašo perkelta 0 Pirkėjų ir 0 Tiekėjų, 0 Atskaitingų, "
                                             "0 Tarp savo sąskaitų, 1 Banko komisinių"));
    ASSERT_EQ(bank.Company.boxes.texts().size(), 1);
    EXPECT_TRUE(bank.Company.boxes.texts()[0].startsWith(QStringLiteral("Neperkelti įrašai:\nIšrašo įrašas 2 ")))
        << bank.Company.boxes.texts()[0].toStdString();
    EXPECT_EQ(headers().size(), 1u);
    EXPECT_TRUE(run->isEnabled());
    EXPECT_TRUE(d.GroupBox1->isEnabled());
}

// The posting of a statement of every letter killed outright in another program (the test
// program run again) at seeded moments of the run: the company is as it was or wholly posted,
// and a posting killed before it stood, done again, posts the whole statement.
QString killStatementPath() { return CompanyFolder + QStringLiteral("../israsas.xml"); }

TEST(DISABLED_BankPostKill, Child)
{
    StoreRunChild child;
    QWidget main;
    TBankImportForm d(&main);
    d.ReadFile(killStatementPath());
    child.run([&] {
        const vx::BankPostResult r =
            vx::TBankStatementPosting(d, &main).run(d.bankImportList, {d.elCustomerCode->text(), d.Accounts()});
        EXPECT_EQ(r.Counts.P + r.Counts.T + r.Counts.A + r.Counts.S + r.Counts.B, 6) << r.Refused.join(u'|').toStdString();
    });
}

TEST(BankPostKill, AKilledPostingLeavesTheCompanyAsItWasOrWhollyPosted)
{
    const auto books = [](RunCompany& aCompany) {
        BankCompany bank(aCompany);
        setUpPosting(bank);
        StFile f;
        f.Statements = {{bipBuyer(), bipSupplier(), bipCash(), bipTransfer(), bipFee(),
                         bipBuyer("40.00", "2024-03-04", "REF-P2")}};
        QFile::copy(bank.write(QStringLiteral("israsas.xml"), statementXml(f)), killStatementPath());
    };
    killStoreRun({.Child = "BankPostKill.Child", .Books = books, .Seed = 21182, .Kills = 6, .SaysCommit = false});
}

}  // namespace
