/*
 * Tests the customer card and the code that depends on it: reading typed input into a record,
 * summing a customer's debt, carrying a changed code through the documents, and building the
 * lookup columns and the printed list. The fixture opens a company's files and points the global
 * settings file at its own copy, and the derived fixtures add documents or a list helper on top. A
 * test first inserts the records it needs, then calls the function with those files and compares
 * the stored or returned values. Code changes also run inside a transaction opened on the
 * customers file, which the failure test aborts to get the old state back.
 */
#include "ledger/Customer.h"

#include "data/Acct_Dat.h"
#include "data/Bank_Dat.h"
#include "data/DcmRound.h"
#include "data/DrCr_Dat.h"
#include "data/FAss_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/MP_Dat.h"
#include "data/Msg_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "data/WayB_Dat.h"
#include "data/lBtrErr.h"
#include "ledger/CustForm.h"
#include "ledger/CustPrnt.h"
#include "shell/ReportLayout.h"
#include "support/CustomerFiles.h"
#include "support/BtrieveFault.h"
#include "support/QtPrint.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

code_type code(const char* text)
{
    // The value starts zeroed and takes the bytes as given, so a test can also build the empty
    // code from "".
    code_type c{};
    c.setRaw(text);
    return c;
}

using vxtest::units;

// A company with the files of the customers register and a settings file of its own.
class CustomerTest : public ::testing::Test {
protected:
    CustomerTest()
    {
        // The old pointer has to be saved before it is replaced. PutGnrl and readStoredGnrl are
        // passed no file, so the settings records of these tests depend on this global.
        savedSettingsFile_ = SettingsFile;
        OpenOrCreateDataFile(dbGNRL, Kbl2String(vx::dataFilePath(dbGNRL)), settings_);
        SettingsFile = settings_.get();
    }
    // The body of a destructor runs before the members are destroyed, so the global stops pointing
    // at settings_ while that file object still exists.
    ~CustomerTest() override { SettingsFile = savedSettingsFile_; }

    TxBtrieve& file(db_type db) { return files.file(db); }
    vx::CustomerFileOf fileOf()
    {
        // The function refers back to the fixture through this, so it must not be kept beyond the
        // test.
        return [this](db_type db) -> TxBtrieve& { return file(db); };
    }

    // A settings record holding the company's own customer at byte 18.
    void putOwnCustomer(const char* aKeyWord, std::uint16_t aSize, const char* aCustomer)
    {
        // The record is zero-filled first, so the key word and the customer both end in zeros. The
        // key word has to fit before byte 18 ("DEFAULT INVOICE" takes bytes 0 to 14), and aSize
        // must leave room for the customer after it.
        QByteArray r(aSize, '\0');
        std::memcpy(r.data(), aKeyWord, std::strlen(aKeyWord));
        std::memcpy(r.data() + 18, aCustomer, std::strlen(aCustomer));
        PutGnrl(r);
    }
    QByteArray ownCustomer(const char* aKeyWord)
    {
        // A stored record comes back in two pieces. They are joined before cutting, so that offset
        // 18 counts from the start of the whole record. A record that is not found gives an empty
        // array.
        const auto stored = vx::readStoredGnrl(aKeyWord);
        return stored ? (stored->FixedPart + stored->Body).mid(18, 10) : QByteArray();
    }

    // The order of these members matters: files is built from company_, so company_ must come
    // first. Destruction runs the other way, which closes settings_ and files before the company
    // goes.
    vxtest::RunCompany company_{{.LoadSettings = false, .OpenYears = 0}};
    vx::MoneyDisplayRateScope rate_{0};
    vxtest::CustomerFiles files{company_};
    std::unique_ptr<TxBtrieve> settings_;
    TxBtrieve* savedSettingsFile_ = nullptr;
};

// ---- reading the card ----

TEST_F(CustomerTest, CardChecksInTheirOrder)
{
    // UAB1 holds the only registration code in the file, so "111" below can clash with this
    // customer alone.
    files.addCustomer({"UAB1", "111"});
    files.addCustomer({"UAB2"});  // two customers without a registration code are fine
    {
        bank_record_type b{};
        b.Code.setRaw("SWED");
        files.insert(dbBANK, b);
        message_record_type m{};
        m.Code.setRaw("SKOLA");
        files.insert(dbMSG, m);
    }
    // One faulty card and the refusal expected for it: the error number, the step the reader had
    // reached, and a piece of the message naming the value.
    struct Case {
        const char* what;
        vx::CustomerInput input;
        QString oldCode;
        int error;
        vx::CustomerStep step;
        QString text;  // part of the message
    };
    // Each case starts from a card with just a usable code, padded with spaces, and spoils one
    // thing. The reported step is therefore due to that one change.
    auto typed = [](auto&& change) {
        vx::CustomerInput in;
        in.Code = QStringLiteral(" naujas ");
        change(in);
        return in;
    };
    // Typed codes are compared in upper case: "uab1" is refused as "UAB1" and the unknown bank
    // "seb" is reported as "SEB". An old code of UAB2 does not excuse a change to UAB1, because
    // that belongs to another customer.
    const Case cases[] = {
        {"empty code", typed([](auto& in) { in.Code = QStringLiteral("  "); }), {}, 1087, vx::CustomerStep::Code, "Vardas"},
        {"code in use", typed([](auto& in) { in.Code = QStringLiteral("uab1"); }), {}, 1094, vx::CustomerStep::Code,
         "Vardas \"UAB1\""},
        {"code changed to one in use", typed([](auto& in) { in.Code = QStringLiteral("UAB1"); }), "UAB2", 1094,
         vx::CustomerStep::Code, "Vardas \"UAB1\""},
        {"registration in use", typed([](auto& in) { in.Register = QStringLiteral("111"); }), {}, 1094,
         vx::CustomerStep::Register, QStringLiteral("Įmonės kodas \"111\"")},
        {"ILN of twelve digits", typed([](auto& in) { in.Iln = QStringLiteral("477012345678"); }), {}, 1017,
         vx::CustomerStep::Iln, "477012345678"},
        {"unknown bank", typed([](auto& in) { in.BankCode = QStringLiteral("seb"); }), {}, 1052,
         vx::CustomerStep::Bank, "SEB"},
        {"wrong credit limit", typed([](auto& in) { in.CreditLimit = QStringLiteral("12a"); }), {}, 1086,
         vx::CustomerStep::Accounts, "12a"},
        {"wrong discount", typed([](auto& in) { in.Discount = QStringLiteral("5a%"); }), {}, 11,
         vx::CustomerStep::Accounts, "5a%"},
        {"unknown note", typed([](auto& in) { in.MsgCode = QStringLiteral("kita"); }), {}, 1052,
         vx::CustomerStep::Message, "\"KITA\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        customer_record_type r;
        // The reader fills step by reference, so it still tells where the reading stopped after
        // the exception has been thrown.
        vx::CustomerStep step{};
        try {
            vx::readCustomerInput(c.input, {file(dbCUST), file(dbBANK), file(dbMSG), c.oldCode, 0, {}}, r, step);
            // Reached only when no exception came. It records a failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), c.error);
            EXPECT_EQ(step, c.step);
            EXPECT_TRUE(e.message().contains(c.text)) << e.message().toStdString();
        }
    }
}

TEST_F(CustomerTest, CardIsReadIntoTheRecord)
{
    files.addCustomer({"UAB1", "111"});
    vx::CustomerInput in;
    in.Code = QStringLiteral("uab1");
    in.Register = QStringLiteral("111");
    in.Name = QStringLiteral("Šilas   ");
    in.Iln = QStringLiteral(" ");
    // Six lines are typed, the second one empty. The empty line keeps its place, so Vilnius, the
    // third, lands in Location.Address[2] and Lietuva, the fifth, in Address22[1].
    in.Address = QStringLiteral("Gatvė 1\r\n\r\nVilnius\r\nLT-01100\r\nLietuva\r\nperteklius");
    in.Phone = QStringLiteral("8 52 123-456");
    in.CreditLimit = QStringLiteral("1000");
    in.Discount = QStringLiteral("5%");
    in.Color = vx::colourMarkOfIndex(3);
    // Editing UAB1 itself: its own code and registration code are no clash.
    file(dbCUST).StepFirstRecord();
    // The position identifies the stored record being edited. Together with the old code it lets
    // the card keep "UAB1" and "111", which are both found in the file but belong to this same
    // record.
    const int32_t own = file(dbCUST).Position();
    customer_record_type r;
    vx::CustomerStep step{};
    // The last group carries values that are not typed on the card. The balance of 7 and the date
    // come out in the record unchanged, as checked at the end.
    vx::readCustomerInput(in, {file(dbCUST), file(dbBANK), file(dbMSG), QStringLiteral("UAB1"), own, {units(7), 20240105, 0}},
                          r, step);
    EXPECT_EQ(r.Code.raw(), "UAB1");
    EXPECT_EQ(r.Name.text(), QStringLiteral("Šilas"));
    // An ILN typed as a blank counts as not given and is stored as ten zero bytes, while twelve
    // digits are refused in the test above.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(r.ILNcode.Bytes), 10), QByteArray(10, '\0'));
    EXPECT_EQ(r.Location.Address[0].text(), QStringLiteral("Gatvė 1"));
    EXPECT_EQ(r.Location.Address[2].text(), QStringLiteral("Vilnius"));
    EXPECT_EQ(r.Address22[1].text(), QStringLiteral("Lietuva"));
    EXPECT_EQ(uint8_t(r.Location.Phone.Chars[0]), 0xFF);
    EXPECT_EQ(vxtest::fieldCopy(r.CreditLimit), units(1000));
    EXPECT_EQ(r.Discount._Type, wpPERCENT);
    EXPECT_EQ(r.Color, 12);  // red
    EXPECT_EQ(vxtest::fieldCopy(r.Balance), units(7));
    EXPECT_EQ(vxtest::fieldCopy(r.LstPymtDate), 20240105);

    // Indexes 1 to 6 survive the way to a mark and back. Both 0 and 7 come back as 0, so an index
    // past the last colour falls back to none.
    for (int i = 0; i <= 7; ++i)
        EXPECT_EQ(vx::colourIndexOfMark(vx::colourMarkOfIndex(i)), i >= 1 && i <= 6 ? i : 0);
}

// ---- debt ----

TEST_F(CustomerTest, DebtOverTheCustomersOwnCards)
{
    company_.addAccount({"2410", '1', "", 'D', 'T'});
    company_.addAccount({"4430", '1', "", 'D', 'K'});
    files.addCard('C', "2410", "UAB1");
    // The later date stands on the first line and the earlier on the second, so the last date
    // cannot simply be taken from the last line read.
    files.addLine('C', "2410", "UAB1", 1, 20240110, units(100), units(30));
    files.addLine('C', "2410", "UAB1", 2, 20240105, units(20), 0, {.Discount = 5000});  // discount half a unit
    files.addCard('D', "4430", "UAB1");  // a supplier card: the company owes
    files.addLine('D', "4430", "UAB1", 1, 20240201, units(50), 0);
    // UAB10 begins with UAB1. If the scan matched only the beginning of the code, its 999 and its
    // date in 2025 would show in the results.
    files.addCard('C', "2410", "UAB10");  // another customer
    files.addLine('C', "2410", "UAB10", 1, 20250101, units(999), 0);

    const vx::CreditBalance b = vx::evaluateCreditBalance(file(dbDCHD), file(dbDCLN), file(dbACCT), code("UAB1"));
    // The customer card gives 100 - 30 = 70 and then 20 plus a discount of 0.5, since 5000 is half
    // of a unit of 10000. The supplier card takes off 50, which leaves 40.5.
    EXPECT_EQ(b.Debt, units(100 - 30 + 20) + 5000 - units(50));
    EXPECT_EQ(b.LastDate, 20240201);
    // The newest line lies on the supplier card, so its amount is reported with the sign it has in
    // the debt: minus 50.
    EXPECT_EQ(b.LastAmount, -units(50));

    // A customer without cards is not an error; the sum and the date stay zero.
    const vx::CreditBalance none = vx::evaluateCreditBalance(file(dbDCHD), file(dbDCLN), file(dbACCT), code("UAB2"));
    EXPECT_EQ(none.Debt, 0);
    EXPECT_EQ(none.LastDate, 0);

    // A card whose control account is gone ends the sum there.
    files.addCard('C', "2411", "UAB3");
    files.addLine('C', "2411", "UAB3", 1, 20240101, units(5), 0);
    EXPECT_EQ(vx::evaluateCreditBalance(file(dbDCHD), file(dbDCLN), file(dbACCT), code("UAB3")).Debt, 0);

    // A card kind other than 'C' or 'D' is not skipped quietly but stops the sum with an
    // assertion.
    files.addCard('X', "2410", "UAB4");
    EXPECT_THROW(vx::evaluateCreditBalance(file(dbDCHD), file(dbDCLN), file(dbACCT), code("UAB4")),
                 vx::AssertionFailure);
}

// ---- code change ----

class CustomerCodeChange : public CustomerTest {
protected:
    // Documents of OLD and of KITAS in every file that refers to customers.
    void SetUp() override
    {
        // KITAS gets the same documents as OLD, so a rewrite that touches too much shows up as
        // well as one that misses a file. The base fixture sets itself up in its constructor, so
        // no call to a base SetUp is needed here.
        for (const char* who : {"OLD", "KITAS"})
            files.addDocumentsOf(who);
        putOwnCustomer("DEFAULT INVOICE", 300, "OLD");
        putOwnCustomer("DEFAULT MP", 49, "OLD");
        putOwnCustomer("DEFAULT RECEIPT", 177, "KITAS");
    }

    // Every customer code the files and the settings hold.
    std::vector<QByteArray> codes()
    {
        // The codes are collected in a fixed order, which lets two calls be compared element by
        // element. The settings are added last, each cut at its first zero byte, so ten stored
        // bytes compare equal to plain "OLD".
        std::vector<QByteArray> out = files.documentCodes();
        for (const char* k : {"DEFAULT INVOICE", "DEFAULT MP", "DEFAULT RECEIPT"})
            out.push_back(ownCustomer(k).left(ownCustomer(k).indexOf('\0')));
        return out;
    }
};

TEST_F(CustomerCodeChange, EveryReferenceTakesTheNewCode)
{
    const std::vector<QByteArray> before = codes();
    std::vector<QByteArray> expected = before;
    for (QByteArray& c : expected)
        if (c == "OLD")
            c = "NEW";
    // Guards the test itself: if no reference held OLD, the comparison below would pass without a
    // single rewrite.
    ASSERT_NE(expected, before);

    std::vector<QString> texts;
    // The caller opens and closes the transaction, not propagateCustomerCode. It is started
    // through the customers file but also covers the document and settings files, as the abort in
    // the next test shows.
    file(dbCUST).BeginTransaction();
    vx::propagateCustomerCode(fileOf(), code("OLD"), code("NEW"),
                              [&](const QString& text, int) { texts.push_back(text); });
    file(dbCUST).EndTransaction();
    EXPECT_EQ(codes(), expected);
    EXPECT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts.front(), QStringLiteral("Konvertuojame Banką ir kasą..."));

    // applyOwnCustomerCode changes the settings held in memory, which are globals. They are saved
    // here and put back at the end, and a failed EXPECT_EQ in between does not skip that.
    const QByteArray savedInvoice = DefaultInvoice, savedReceipt = DefaultReceipt;
    DefaultInvoice = QByteArray(300, '\0');
    std::memcpy(DefaultInvoice.data() + 18, "NEW", 3);
    DefaultReceipt = DefaultInvoice;
    vx::applyOwnCustomerCode(code("NEW"), code("NEXT"));
    // Five bytes are compared, the fifth being the zero that ends the literal. This proves the
    // longer code was also terminated properly.
    EXPECT_EQ(DefaultInvoice.mid(18, 5), QByteArray("NEXT", 5));
    DefaultInvoice = savedInvoice;
    DefaultReceipt = savedReceipt;
}

TEST_F(CustomerCodeChange, AFailureInTheMiddleLeavesEverythingAsItWas)
{
    const std::vector<QByteArray> before = codes();
    // Faults at several points of the rewrite: money orders, stock lines, debt cards, settings.
    for (const char* spec : {"update:1:ioerr", "update:6:ioerr", "update:12:ioerr", "update:15:ioerr"}) {
        SCOPED_TRACE(spec);
        // Every round has its own transaction and aborts it, so the next fault meets the same
        // untouched files.
        file(dbCUST).BeginTransaction();
        try {
            // The fault lives only inside the try block. It is gone before the abort and the
            // reading of the codes, which must work on healthy files.
            vxtest::BtrieveFault fault(spec);
            vx::propagateCustomerCode(fileOf(), code("OLD"), code("NEW"));
            ADD_FAILURE() << "the rewrite went through";
        } catch (const EBtrieveException&) {
        }
        // The abort is outside the handler, so the transaction is also closed when the rewrite
        // unexpectedly succeeds.
        file(dbCUST).AbortTransaction();
        EXPECT_EQ(codes(), before);
    }
}

TEST_F(CustomerCodeChange, NothingForAnEmptyOrUnchangedCode)
{
    const std::vector<QByteArray> before = codes();
    // No transaction is open for these two calls, so anything they wrote would stay in the files
    // and show in codes().
    vx::propagateCustomerCode(fileOf(), code(""), code("NEW"));
    vx::propagateCustomerCode(fileOf(), code("OLD"), code("OLD"));
    EXPECT_EQ(codes(), before);
}

}  // namespace

namespace {

// ---- lookup columns and the address ----

TEST(CustomerLookup, ColumnsInTheKeysOrder)
{
    // The column of the chosen key comes first. Tags 3 and 4 move it there and keep the order of
    // the others, while tag 2 swaps Pavadinimas with Vardas. The last three columns stay put, and
    // a tag outside 1 to 4 gives no columns at all.
    const struct {
        int tag;
        QStringList captions;
    } cases[] = {
        {1, {"Vardas", "Požymis", "Pavadinimas", "Įm.kodas", "PVM kodas", "Tel.", "Adresas"}},
        {2, {"Pavadinimas", "Požymis", "Vardas", "Įm.kodas", "PVM kodas", "Tel.", "Adresas"}},
        {3, {"Įm.kodas", "Vardas", "Požymis", "Pavadinimas", "PVM kodas", "Tel.", "Adresas"}},
        {4, {"Požymis", "Vardas", "Pavadinimas", "Įm.kodas", "PVM kodas", "Tel.", "Adresas"}},
        {0, {}},
        {5, {}},
    };
    for (const auto& c : cases) {
        QStringList captions;
        for (const vx::CustomerColumnSpec& s : vx::customerLookupColumns(c.tag))
            captions << s.Caption;
        EXPECT_EQ(captions, c.captions) << c.tag;
    }
    // A width is scaled by the second argument over the third: 90 * 500 / 650 = 69.2 gives 69.
    // With the third left out, 642 fits the results: 90 * 500 / 642 = 70.1 gives 70, and 200 stays
    // 200.
    EXPECT_EQ(vx::customerColumnWidth(200, 642), 200);
    EXPECT_EQ(vx::customerColumnWidth(90, 500), 70);
    EXPECT_EQ(vx::customerColumnWidth(90, 500, 650), 69);
}

TEST(CustomerLookup, AddressOnOneLine)
{
    customer_record_type c{};
    c.Location.Address[0].setText(QStringLiteral("  Gatvė 1 "));
    // A line of spaces counts as empty, so it must not leave a separator of its own between the
    // lines around it.
    c.Location.Address[1].setText(QStringLiteral("   "));
    EXPECT_EQ(vx::customerAddressText(c), QStringLiteral("Gatvė 1"));
    c.Location.Address[2].setText(QStringLiteral("Vilnius"));
    c.Address22[1].setText(QStringLiteral("Lietuva"));
    EXPECT_EQ(vx::customerAddressText(c), QStringLiteral("Gatvė 1, Vilnius, Lietuva"));
    // With the first line gone the text has to start at Vilnius, without a leading comma.
    c.Location.Address[0].clear();
    EXPECT_EQ(vx::customerAddressText(c), QStringLiteral("Vilnius, Lietuva"));
}

// ---- the customer list ----

class CustomerList : public CustomerTest {
protected:
    void add(const char* aCode, const QString& aName, const char* aRegister, const char* aProperty)
    {
        // The name goes through setText because it holds Lithuanian letters, whereas the codes are
        // plain characters and can be stored raw. All customers share one bank account.
        customer_record_type c{};
        c.Code.setRaw(aCode);
        c.Name.setText(aName);
        c._Register.setRaw(aRegister);
        c.Proprty.setRaw(aProperty);
        c.BankAccount.setRaw("LT01");
        files.insert(dbCUST, c);
    }
    QStringList listed(const vx::CustomerListRequest& r, int* rows = nullptr)
    {
        TReportGrids g;
        const int n = vx::buildCustomerList(files.file(dbCUST), r, g);
        if (rows)
            *rows = n;
        QStringList codes;
        // The code stands in column 1. The last grid row is not a customer, so the loop stops one
        // short, and the number of codes must equal the returned count.
        for (int i = 0; i < g.sgReportLines.RowCount() - 1; ++i)
            codes << g.sgReportLines.Cells(1, i);
        EXPECT_EQ(codes.size(), n);
        return codes;
    }
};

TEST_F(CustomerList, EmptyFileRefusesTheDialog)
{
    try {
        // The defaults are taken from the records themselves, so an empty file has no range to
        // offer and is refused with 1020.
        vx::customerListDefaults(files.file(dbCUST));
        ADD_FAILURE();
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1020);
    }
}

TEST_F(CustomerList, RangesAndSort)
{
    // Inserted out of code order, with a different order for names and properties, so that each
    // sort gives a distinct list.
    add("B", QStringLiteral("Šilas"), "300", "PIRK");
    add("A", QStringLiteral("Zuikis"), "", "");
    add("C", QStringLiteral("Ąžuolas"), "100", "PARD");
    add("D", QStringLiteral("Berželis"), "200", "PIRK");
    vx::CustomerListRequest r = vx::customerListDefaults(files.file(dbCUST));
    EXPECT_EQ(r.Code.From, QStringLiteral("A"));
    EXPECT_EQ(r.Code.To, QStringLiteral("D"));
    // Ąžuolas comes first by the Lithuanian alphabet, ahead of Berželis; comparing plain character
    // values would put it last.
    EXPECT_EQ(r.Name.From, QStringLiteral("Ąžuolas"));
    EXPECT_EQ(r.Register.To, QStringLiteral("300"));
    EXPECT_EQ(r.Property.From, QString());

    EXPECT_EQ(listed(r), (QStringList{"A", "B", "C", "D"}));  // empty registration code and property too
    r.Sort = 1;
    EXPECT_EQ(listed(r), (QStringList{"C", "D", "B", "A"}));
    r.Sort = 3;
    // Sort 3 goes by property: A has none, C has PARD, and B and D share PIRK and follow by code.
    EXPECT_EQ(listed(r), (QStringList{"A", "C", "B", "D"}));

    // Within the codes but outside the properties: left out, the scan goes on.
    vx::CustomerListRequest p = vx::customerListDefaults(files.file(dbCUST));
    p.Property = {QStringLiteral("PIRK"), QStringLiteral("PIRK")};
    EXPECT_EQ(listed(p), (QStringList{"B", "D"}));

    vx::CustomerListRequest n = vx::customerListDefaults(files.file(dbCUST));
    n.Sort = 1;
    // The range runs backwards, from Zuikis to Berželis, so no name can lie in it. The result is 0
    // rows, not the -1 of a stopped run, and rows starts at -2 to differ from both.
    n.Name = {QStringLiteral("Zuikis"), QStringLiteral("Berželis")};
    int rows = -2;
    EXPECT_EQ(listed(n, &rows), QStringList());
    EXPECT_EQ(rows, 0);

    TReportGrids g;
    // A callback that returns true stops the building, reported as -1. The same grids are then
    // filled by a full run.
    EXPECT_EQ(vx::buildCustomerList(files.file(dbCUST), r, g, [] { return true; }), -1);
    vx::buildCustomerList(files.file(dbCUST), r, g);
    EXPECT_EQ(g.sgReportLines.Cells(8, 0), QStringLiteral("LT01"));
    EXPECT_EQ(g.sgNewPage.Cells(3, 1), QStringLiteral("Pavadinimas"));
    EXPECT_EQ(g.sgNewPage.Cells(3, 0), QString(20, u'-'));
    EXPECT_EQ(g.sgTitle.Cells(0, 0), QStringLiteral("KLIENTAI"));
}

}  // namespace
