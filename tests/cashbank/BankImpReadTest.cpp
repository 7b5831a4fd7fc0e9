/*
 * Feeds bank statement XML files to TBankStatementReader and checks the imported items, the result
 * record and the refusals against expected values. Small builders fill StTx and StEntry values,
 * statementXml turns a StFile into XML text, and the fixture writes it to disk, rebuilds the
 * customer index and runs the reader into a shared item collection. Three outcomes are kept apart:
 * a normal result with counts and a status line, a result whose StopText or OtherCompany bars
 * posting, and an exception that leaves no items behind. Two tests work below the reader, on the
 * decimal parser and on the XML tree. The last ones stop a reading through its RunHooks, in the
 * parse or in the pass over the entries.
 */
#include "StatementFixture.h"

#include "cashbank/BankImpRead.h"
#include "cashbank/StatementAmount.h"
#include "cashbank/StatementXml.h"
#include "data/Globals.h"
#include "data/MyErrors.h"
#include "shell/BesideRun.h"
#include "support/SchemaCheck.h"

#include <QFile>
#include <QScopeGuard>
#include <QTimer>
#include <gtest/gtest.h>

#include <iterator>
#include <memory>

using namespace vxtest;

namespace {

// Fills only the debtor's account, registration code and remittance text. The creditor fields and
// the names are left at their defaults, so a test that needs a name must set it on the result.
StTx from(const QString& iban, const QString& org = {}, const QString& ustrd = {})
{
    StTx t;
    t.DbtrIban = iban;
    t.DbtrOrgId = org;
    t.Ustrd = ustrd;
    return t;
}

// A payment out of the company's first account.
StTx paid(const QString& cdtrNm = {}, const QString& cdtrOrg = {}, const QString& cdtrIban = {},
          const QString& ustrd = {})
{
    StTx t;
    t.DbtrNm = QStringLiteral("UAB Įmonė");
    // DbtrOrgId is not set, so the account is all that identifies the company as payer. The
    // classification test relies on this when it expects DbtrId 300000001 for entry 2.
    t.DbtrIban = kOwnAccount1;
    t.CdtrNm = cdtrNm;
    t.CdtrOrgId = cdtrOrg;
    t.CdtrIban = cdtrIban;
    t.Ustrd = ustrd;
    return t;
}

// Makes an entry with exactly one transaction. The amount stays text, so forms such as "01.00" or
// "12.34565" reach the reader as written. The direction is left at the StEntry default, which
// out() changes to DBIT.
StEntry in(const QString& amt, const StTx& t)
{
    StEntry e;
    e.Amt = amt;
    e.Txs = {t};
    return e;
}

// The default codes ICDT and ESCT show up again in the last column of the row, as "ICDT+ESCT+"
// before the text. Tests of card operations and fees pass their own codes, because these take part
// in choosing the letter.
StEntry out(const QString& amt, const StTx& t, const char* fmly = "ICDT", const char* sub = "ESCT")
{
    StEntry e = in(amt, t);
    e.Ind = QStringLiteral("DBIT");
    e.Fmly = QString::fromLatin1(fmly);
    e.SubFmly = QString::fromLatin1(sub);
    return e;
}

// GoogleTest builds a new fixture object for each test, so the index, the items and the recorded
// questions start empty. Within one test they are shared by the readings: items then holds the
// outcome of the latest reading only, while asked keeps growing.
class BankImpReadTest : public ::testing::Test {
protected:
    BankCompany bank;
    TBankCustomerCollection index;
    TBankImportCollection items;
    struct Asked {
        QString Caption, TopLine;
        QStringList Accounts;
    };
    std::vector<Asked> asked;
    int answer = 1;  // the index the chooser confirms; -1 cancels

    // Goes the whole way through a file on disk, since the reader takes a path. Pass validate as
    // false when the XML breaks the schema on purpose or has no schema to check it against.
    BankReadResult read(const StFile& f, const char* name = "israsas.xml", bool validate = true)
    {
        return readPath(bank.write(QString::fromLatin1(name), statementXml(f), validate));
    }
    BankReadResult readPath(const QString& path, const QString& company = QStringLiteral("IMONE"),
                            const vx::RunHooks& hooks = {})
    {
        // The index is built before each reading, so it matches the customer table as it stands
        // when the reader uses it.
        index.build(bank.Company.file(dbCUST));
        TBankStatementReader reader(
            {bank.Company.file(dbCUST), bank.Company.file(dbACCT), bank.Company.file(dbDCHD),
             bank.Company.file(dbOAHD)},
            index, [this](const QString& caption, const QString& top, const QStringList& accounts, int& i) {
                // The question is recorded before it is answered, so a cancelled one is counted as
                // well. With answer at -1 the callback returns false, and the index it wrote is
                // not a choice.
                asked.push_back({caption, top, accounts});
                i = answer;
                return answer >= 0;
            });
        return reader.read(path, company, items, hooks);
    }
    // Tests check the count with ASSERT_EQ before they call this, so a short collection ends the
    // test instead of being indexed past its end.
    const bank_import_item_class_type& item(int i) { return *items.At(i); }
};

// Money is a whole number of ten-thousandths: "1.00" gives 10000. A fifth decimal is rounded, and
// an exact half goes to the even neighbour: 12.34565 lies between 123456 and 123457 and gives
// 123456, while 12.34575 gives 123458.
TEST(StatementAmountTest, ReadsExactlyAndRoundsTheFifthDigitHalfToEven)
{
    // Besides rounding, the table holds a missing whole part (".25"), a missing fraction ("7") and
    // leading zeros. Leading zeros do not use up the digits allowed: the long padded ".1" is read,
    // while 123456789012345.1 in the next list is refused.
    const std::vector<std::pair<const char*, int64_t>> good{
        {"0.00001", 0},       {"12.34567", 123457},  {"12.34565", 123456},         {"12.34575", 123458},
        {"1234567890123.5", 12345678901235000}, {"01.00", 10000}, {"1.00", 10000}, {"7", 70000},
        {"0.5", 5000},        {".25", 2500},         {"00000000000000000.1", 1000}};
    for (const auto& [text, money] : good) {
        const auto d = vx::statement::readDecimal(QString::fromLatin1(text));
        // ASSERT rather than EXPECT, because the optional is dereferenced on the next line.
        ASSERT_TRUE(d) << text;
        EXPECT_EQ(d->money(), money) << text;
    }
    // Equality is by value, not by text. This lets an entry with Amt 01.00 and TxAmt 1.00 count as
    // agreeing. The second check makes sure the place of a digit after the point still matters.
    EXPECT_EQ(vx::statement::readDecimal(u"01.00"), vx::statement::readDecimal(u"1.0"));
    EXPECT_NE(vx::statement::readDecimal(u"1.01"), vx::statement::readDecimal(u"1.1"));
    // No exponent, sign, comma or blank is accepted, and at most five decimals: "1.234567" has
    // six. The last two inputs are well formed but have too many digits.
    for (const char* bad : {"1e3", "-5.00", "+5.00", "1.234567", "", ".", "1.2.3", "1,00", " 1.00", "1234567890123456789",
                            "123456789012345.1"})
        EXPECT_FALSE(vx::statement::readDecimal(QString::fromLatin1(bad))) << bad;
}

// The entries are known by their place in the list, and the number in each trailing comment is the
// index used by the checks below. Add a new entry at the end, or every later index moves; the
// totals in the status line change either way.
TEST_F(BankImpReadTest, ClassifiesEveryKindOfEntryAndCountsThem)
{
    StTx toBank = paid(QStringLiteral("Bankas"), QStringLiteral("112027341"));
    // Neither side is named here or in the next transaction, and both texts begin with "Darbo".
    // Only the wages text keeps the entry open as "?"; the other becomes "B", so the first word
    // alone must not decide.
    StTx anonymousWages;
    anonymousWages.Ustrd = QStringLiteral("Darbo užmokestis už kovą");
    StTx anonymous;
    anonymous.Ustrd = QStringLiteral("Darbo reikmėms");
    StTx cardFee;
    cardFee.CdtrNm = QStringLiteral("Kortelė");
    cardFee.Ustrd = QStringLiteral("koregavimas");
    // The same transaction as cardFee, so that only the sub-family code differs: DAJT gives "C"
    // and a text starting with "FEES", POSD gives "?" and leaves the text alone.
    StTx cardPos = cardFee;
    // The person's card reads "Jonas  Jonaitis" with two blanks, the text "JONAS jonaitis" with
    // one. Entry 11 is matched all the same, so neither letter case nor spacing may count.
    StTx cash = paid({}, {}, QStringLiteral("LT990000000000000099"), QStringLiteral("Grynieji JONAS jonaitis Petras"));
    // The creditor's code is the company's own, but the account belongs to customer JUNGT. The
    // entry is expected as "B" with CdtrCode JUNGT, whereas entry 20, which has a code of the
    // company and no account, is "S".
    StTx ownForeign = paid({}, QStringLiteral("300000001"), QStringLiteral("LT440000000000000012"));
    StFile f;
    // The outer braces are the list of statements, the inner ones the entries of the first
    // statement. This file holds one statement.
    f.Statements = {{
        in("100.00", from(QStringLiteral("LT300000000000000011"), QStringLiteral("111111111"))),  // 0 buyer, one card
        in("50.00", from(QStringLiteral("LT300000000000000022"), QStringLiteral("222222222"), QStringLiteral("Sąskaita 7"))),  // 1 two cards
        out("30.00", paid(QStringLiteral("Tiekėjas"), QStringLiteral("333333333"))),  // 2 supplier
        out("10.00", paid({}, {}, kOwnAccount2)),                                     // 3 own accounts
        out("1.20", paid()),                                                          // 4 fee, nobody paid
        out("1.30", paid({}, {}, {}, QStringLiteral("Mokestis 123456789012"))),       // 5 twelve digits
        out("1.40", paid({}, {}, {}, QStringLiteral("Mokestis 12345678901"))),        // 6 eleven digits
        out("900.00", anonymousWages),                                                // 7 wages: not a fee
        out("20.00", anonymous),                                                      // 8 anonymous out
        in("5.00", from(QStringLiteral("LT990000000000000098"))),                     // 9 known by account only
        out("0.50", paid(QStringLiteral("Kitas"), {}, QStringLiteral("LT990000000000000097"), QStringLiteral("komisinis")),
            "MDOP", "FEES"),                                                          // 10 fee of an account
        out("200.00", cash, "CCRD", "CWDL"),                                          // 11 cash withdrawal
        out("2.00", toBank),                                                          // 12 the bank as creditor
        out("3.00", cardFee, "CCRD", "DAJT"),                                         // 13 card adjustment
        out("4.00", cardPos, "CCRD", "POSD"),                                         // 14 card purchase
        in("60.00", from(QStringLiteral("LT440000000000000012"))),                    // 15 joined account
        in("70.00", from(QStringLiteral("LT4400000000000000"))),                      // 16 its first part alone
        in("80.00", from(QStringLiteral("LT550000000000000055"))),                    // 17 two customers, one account
        in("90.00", from(QStringLiteral("LT660000000000000066"))),                    // 18 no registration code
        out("15.00", ownForeign),                                                     // 19 own transfer abroad
        out("16.00", paid(QStringLiteral("PVM"), QStringLiteral("LT100000001"))),     // 20 the company's VAT code: its own
        out("17.00", paid(QStringLiteral("Niekas"), QStringLiteral("987"))),          // 21 unknown creditor id
    }};
    const BankReadResult r = read(f);
    ASSERT_EQ(items.Count(), 22);
    // Several neighbours differ in one thing only. Twelve digits in the text leave a payment
    // without a creditor open (5), eleven make it a fee (6). The whole joined account finds the
    // customer (15), its first part alone does not (16).
    const std::vector<std::pair<int, const char16_t*>> letters{
        {0, u"P"},  {1, u"P"},  {2, u"T"},  {3, u"S"},  {4, u"B"},  {5, u"?"},  {6, u"B"},  {7, u"?"},
        {8, u"B"},  {9, u"¿"},  {10, u"B"}, {11, u"A"}, {12, u"B"}, {13, u"C"}, {14, u"?"}, {15, u"P"},
        {16, u"¿"}, {17, u"?"}, {18, u"P"}, {19, u"B"}, {20, u"S"}, {21, u"?"}};
    for (const auto& [i, letter] : letters)
        EXPECT_EQ(item(i)._type, QStringView(letter)) << "entry " << i;

    EXPECT_EQ(item(0).DbtrCtrlAcct, u"2410");
    ASSERT_EQ(asked.size(), 1u);  // only the buyer with two receivables cards asks
    EXPECT_EQ(asked[0].Caption, u"Pirkėjo \"PIRK2\"");
    EXPECT_EQ(asked[0].TopLine, u"Sąskaita 7");
    EXPECT_EQ(asked[0].Accounts, QStringList({QStringLiteral("2410"), QStringLiteral("2411")}));
    EXPECT_EQ(item(1).DbtrCtrlAcct, u"2411");
    EXPECT_EQ(item(2).CdtrCode, u"TIEK1");
    EXPECT_EQ(item(2).CdtrCtrlAcct, u"4430");
    EXPECT_EQ(item(2).DbtrId, u"300000001");  // the company found by its own account
    EXPECT_EQ(item(8).DbtrId, u"300000001");
    EXPECT_EQ(item(8).DbtrCode, u"IMONE");
    // With no registration code to go by, the account number itself stands as the debtor's id.
    EXPECT_EQ(item(9).DbtrId, u"LT990000000000000098");
    // A fee's text is put together from "FEES", the creditor's name and the original text. Entry
    // 13 gets the same prefix although its own codes are CCRD and DAJT.
    EXPECT_EQ(item(10).Ustrd, u"FEES Kitas komisinis");
    EXPECT_EQ(item(11).DbtrId, u"A001");  // the first matching person in name order
    EXPECT_EQ(item(11).DbtrNm, u"Jonas  Jonaitis");
    EXPECT_EQ(item(13).Ustrd, u"FEES Kortelė koregavimas");
    EXPECT_EQ(item(14).Ustrd, u"koregavimas");
    EXPECT_EQ(item(15).DbtrCode, u"JUNGT");
    // Two customers hold this account. The first code is filled in as a suggestion, but the letter
    // stays "?", so the code alone does not mean that the party was settled.
    EXPECT_EQ(item(17).DbtrCode, u"DUP1");
    EXPECT_EQ(item(18).DbtrCode, u"BEKODO");
    EXPECT_EQ(item(19).CdtrCode, u"JUNGT");
    EXPECT_EQ(item(20).CdtrId, u"300000001");
    // A creditor id that matches nobody is kept in CdtrOthr and CdtrId stays empty. Entry 20 shows
    // the other case: the VAT code LT100000001 was turned into the registration code 300000001.
    EXPECT_EQ(item(21).CdtrOthr, u"987");
    EXPECT_TRUE(item(21).CdtrId.isEmpty());

    // The counts follow from the letters above: P for 0, 1, 15 and 18; T for 2; A for 11; "¿" for
    // 9 and 16; S for 3 and 20; B for 4, 6, 8, 10, 12 and 19; C for 13; "?" for 5, 7, 14, 17 and
    // 21. Together 4+1+1+2+2+6+1+5 = 22.
    EXPECT_EQ(r.Status, u"Banko išraše rasta: 4 Pirkėjų, 1 Tiekėjų, 1 Atskaitingų, 2(¿), 2(S), 6(B), 1(C), 5(?); "
                        u"viso 22 įrašų.");
    // Open entries do not bar posting: five are still "?" here. A StopText or a statement of
    // another company does, as later tests check.
    EXPECT_TRUE(r.postable(items));
    EXPECT_EQ(r.FirstDate, 20240305);
    EXPECT_EQ(r.LastDate, 20240305);

    // The amount column is signed by direction, so the debit of 30.00 reads -30.00. The party
    // columns join their parts with colons, and a part that was not found leaves its place empty:
    // an unknown creditor reads "987::Niekas", an unknown payer ends with a bare colon.
    const std::array<QString, 6> row = vx::bankImportRow(item(2));
    EXPECT_EQ(row[0], u"2024-03-05");
    EXPECT_EQ(row[2], u"-30.00");
    EXPECT_EQ(row[3], u"300000001:IMONE");
    EXPECT_EQ(row[4], u"333333333:TIEK1");
    // For a transfer between own accounts the column shows the company's code and the account, not
    // its registration code, so the two sides can be told apart.
    EXPECT_EQ(vx::bankImportRow(item(3))[3], QStringLiteral("IMONE:") + kOwnAccount1);
    EXPECT_EQ(vx::bankImportRow(item(9))[3], u"LT990000000000000098:");
    EXPECT_EQ(vx::bankImportRow(item(7))[5], u"ICDT+ESCT+Darbo užmokestis už kovą");
    EXPECT_EQ(vx::bankImportRow(item(21))[4], u"987::Niekas");
}

TEST_F(BankImpReadTest, ACancelledAccountChoiceLeavesTheEntryOpen)
{
    // The same payer as entry 1 of the classification test, where answer 1 gave "P" and account
    // 2411. Here the question is still asked once, but the entry counts as open and not as a
    // buyer's.
    answer = -1;
    StFile f;
    f.Statements = {{in("50.00", from(QStringLiteral("LT300000000000000022"), QStringLiteral("222222222")))}};
    const BankReadResult r = read(f);
    ASSERT_EQ(items.Count(), 1);
    EXPECT_EQ(item(0)._type, u"?");
    EXPECT_EQ(r.Counts.P, 0);
    EXPECT_EQ(r.Counts.Open, 1);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(BankImpReadTest, ReadsAmountsDatesAndTheStatementsPlace)
{
    StFile f;
    StEntry late = in("01.00", from(QStringLiteral("LT300000000000000011"), QStringLiteral("111111111")));
    late.Date = QStringLiteral("2024-03-09");
    late.Txs[0].TxAmt = QStringLiteral("1.00");  // equal as decimals
    StEntry early = in("12.34565", StTx{});       // no TxAmt: the entry's amount stands
    early.Date = QStringLiteral("2024-02-28");
    // The earliest date stands third and the latest last, with entries of the default date around
    // them. FirstDate and LastDate must therefore come from comparing dates, not from the first
    // and last entry.
    f.Statements = {{in("0.00001", StTx{}), in("12.34567", StTx{}), early, in("1234567890123.5", StTx{}), late}};
    // The entry dates are ISO dates whatever the company's date picture.
    const QString picture = LocaleDateFormat;
    LocaleDateFormat = QStringLiteral("dd.MM.yyyy");
    const BankReadResult r = read(f);
    // Put back before the assertions: a failed ASSERT returns from the test at once and would
    // leave the changed picture to the tests that follow.
    LocaleDateFormat = picture;
    ASSERT_EQ(items.Count(), 5);
    const int64_t money[] = {0, 123457, 123456, 12345678901235000, 10000};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(item(i).Money, money[i]) << i;
        // Position counts from 1 while the collection is indexed from 0. The message for a refused
        // amount numbers its entries from 1 too.
        EXPECT_EQ(item(i).Position, i + 1);
        EXPECT_EQ(item(i).StmtId, u"ST-1");
        EXPECT_EQ(item(i).StmtAcct, kOwnAccount1);
    }
    // The item keeps the amount as the file wrote it, next to the parsed Money of 10000.
    EXPECT_EQ(item(4).Amt, u"01.00");
    EXPECT_EQ(r.FirstDate, 20240228);
    EXPECT_EQ(r.LastDate, 20240309);
    EXPECT_TRUE(r.StopText.isEmpty());
}

// A date is stored as the number yyyymmdd, so 2024-02-29 gives 20240229. A day the calendar does
// not have gives 0, as 2023-02-29 does because 2023 is no leap year. A time after the day is cut
// off.
TEST_F(BankImpReadTest, EntryDatesOnlyAsValidIsoDays)
{
    const struct {
        const char* text;
        int32_t date;
    } cases[] = {{"2024-02-29", 20240229}, {"2023-02-29", 0}, {"2024-13-01", 0}, {"2024-04-31", 0},
                 {"0000-01-01", 0},        {"2024/03/05", 0}, {"2024-03-0x", 0}, {"2024-03-05T23:59:59", 20240305}};
    StFile f;
    for (const auto& c : cases) {
        StEntry e = in("1.00", StTx{});
        e.Date = QString::fromLatin1(c.text);
        // Relies on a new StFile already having one statement, since front() needs an element.
        f.Statements.front().push_back(e);
    }
    read(f, "israsas.xml", false);  // dates the schema refuses too
    // One item per case: an unreadable date becomes 0 but does not drop the entry or stop the
    // reading.
    ASSERT_EQ(items.Count(), int(std::size(cases)));
    for (int i = 0; i < items.Count(); ++i)
        EXPECT_EQ(item(i).Date, cases[i].date) << cases[i].text;
}

// An element's text is all of its own character data, trimmed, however the reader hands it
// over: around child elements, entities, character references and CDATA.
TEST(StatementXmlTest, AnElementsTextIsItsOwnCharacterDataTrimmed)
{
    // Trimming applies to the joined text, not to each piece. " before " and " after " join with
    // two blanks between them, and the lone blank between two child elements in "a<B/> <B/>b" must
    // survive. Blanks written as character references or CDATA are trimmed at the ends like plain
    // ones.
    const struct {
        const char* xml;
        const char16_t* text;
    } cases[] = {
        {"<A>x</A>", u"x"},
        {"<A>\n  <B/>\n</A>", u""},
        {"<A>\n  <B/>\n  after </A>", u"after"},
        {"<A> before <B/> after </A>", u"before  after"},
        {"<A> &amp; b </A>", u"& b"},
        {"<A>&#32;&#32;a&#32;</A>", u"a"},
        {"<A><![CDATA[  ]]> z </A>", u"z"},
        {"<A>  <![CDATA[ c d ]]>  </A>", u"c d"},
        {"<A>a\n\n b</A>", u"a\n\n b"},
        {"<A>a<B/> <B/>b</A>", u"a b"},
        {"<A>a&#32;b</A>", u"a b"},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<vx::statement::Element> root = vx::statement::loadBytes(c.xml, QStringLiteral("t.xml"));
        EXPECT_EQ(root->Text, QString::fromUtf16(c.text)) << c.xml;
    }
    // Names and namespaces shared between elements still read as their own.
    const std::unique_ptr<vx::statement::Element> root = vx::statement::loadBytes(
        "<D xmlns=\"urn:a\" xmlns:b=\"urn:b\"><N b:k=\"1\"/><b:N k=\"2\"/><N/></D>", QStringLiteral("t.xml"));
    // The three children share the local name N but not the namespace: the first and third are in
    // the default urn:a, the second in urn:b. An implementation that shares strings must not let
    // one element's namespace slip into another.
    ASSERT_EQ(root->Children.size(), 3u);
    const vx::statement::Element& first = *root->Children[0];
    const vx::statement::Element& second = *root->Children[1];
    EXPECT_EQ(first.Name, u"N");
    EXPECT_EQ(first.NamespaceUri, u"urn:a");
    EXPECT_EQ(second.Name, u"N");
    EXPECT_EQ(second.NamespaceUri, u"urn:b");
    EXPECT_EQ(root->Children[2]->NamespaceUri, u"urn:a");
    ASSERT_EQ(first.Attributes.size(), 1u);
    EXPECT_EQ(first.Attributes[0].NamespaceUri, u"urn:b");
    // The lookup goes by local name, so it finds b:k without its prefix.
    EXPECT_EQ(first.attribute(u"k"), u"1");
    ASSERT_EQ(second.Attributes.size(), 1u);
    // In XML a default namespace does not apply to attributes, so an attribute without a prefix
    // has none, whatever namespace its element is in.
    EXPECT_EQ(second.Attributes[0].NamespaceUri, u"");
    EXPECT_EQ(second.attribute(u"k"), u"2");
}

// A readable TxAmt that differs from the entry's amount is not an exception. The reading ends
// there: the entry before it stays, the differing one and the one after it are not taken, and
// StopText quotes both amounts and bars posting.
TEST_F(BankImpReadTest, ADifferentTxAmtStopsTheReadingAndKeepsWhatWasRead)
{
    StFile f;
    StEntry wrong = in("1.00", StTx{});
    wrong.Txs[0].TxAmt = QStringLiteral("2.00");
    f.Statements = {{in("5.00", StTx{}), wrong, in("6.00", StTx{})}};
    const BankReadResult r = read(f);
    EXPECT_EQ(r.StopText, u"TxAmt=2.00 <> Amt=1.00");
    EXPECT_EQ(items.Count(), 1);
    EXPECT_FALSE(r.postable(items));
}

// An amount that cannot be read as a decimal throws, unlike one that merely differs. The valid
// first entry must not remain either, so the collection is empty after each refusal.
TEST_F(BankImpReadTest, RefusesAmountsBreakingTheRulesNamingFileAndEntry)
{
    for (const char* bad : {"1e3", "-5.00", "1.123456"}) {
        StFile f;
        StEntry e = in("1.00", StTx{});
        e.Txs[0].TxAmt = QString::fromLatin1(bad);
        f.Statements = {{in("5.00", StTx{}), e}};
        // Not schema-valid on purpose.
        try {
            read(f, "blogas.xml", false);
            ADD_FAILURE() << bad << " was read";
        } catch (const EBankStatementError& e) {
            EXPECT_TRUE(e.message().contains(u"blogas.xml")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(u"įrašas 2")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(bad))) << e.message().toStdString();
        }
        EXPECT_EQ(items.Count(), 0) << bad;
    }
}

TEST_F(BankImpReadTest, OwnerRecognitionAndEmptyStatements)
{
    StFile other;
    // A code other than the company's gives a normal result with OtherCompany set and no items,
    // not an exception. The status line names the code found.
    other.Owner = QStringLiteral("399999999");
    other.Statements = {{in("5.00", StTx{})}};
    BankReadResult r = read(other);
    EXPECT_TRUE(r.OtherCompany);
    EXPECT_EQ(items.Count(), 0);
    EXPECT_EQ(r.Status, u"Banko išrašai priklauso kitai įmonei su įmonės kodu 399999999");
    EXPECT_FALSE(r.postable(items));

    StFile anyone;
    // A statement that names no owner is accepted as the company's.
    anyone.Owner.clear();
    anyone.Statements = {{in("5.00", StTx{})}};
    r = read(anyone);
    EXPECT_EQ(items.Count(), 1);
    EXPECT_FALSE(r.OtherCompany);

    StFile empty;
    empty.Report = true;  // an account report is recognised as well
    r = read(empty, "tuscias.xml");
    EXPECT_EQ(items.Count(), 0);
    // With no entries the bounds keep the values they start from: a late day for the minimum and 0
    // for the maximum. Code that shows the period has to expect the first date to be later than
    // the last.
    EXPECT_EQ(r.FirstDate, 20991231);
    EXPECT_EQ(r.LastDate, 0);
    EXPECT_EQ(r.Status, u"Banko išraše rasta: 0 Pirkėjų, 0 Tiekėjų, 0 Atskaitingų, 0(¿), 0(S), 0(B), 0(C), 0(?); "
                        u"viso 0 įrašų.");

}

TEST_F(BankImpReadTest, ReportsAccountReportsBatchesTwoStatementsAndThePartyLayout)
{
    StFile report;
    report.Report = true;
    StEntry batch = in("30.00", StTx{});
    // Both payers are known customers, and the second one alone would raise the question about its
    // two cards. As a batch the entry stays "?" with no party, a text giving the number of
    // operations, and no question.
    batch.Txs = {from(QStringLiteral("LT300000000000000011"), QStringLiteral("111111111")),
                 from(QStringLiteral("LT300000000000000022"), QStringLiteral("222222222"))};
    // Two statements in one file: the entry of 1.00 in the second is not read, only counted in
    // UnreadStatements.
    report.Statements = {{in("100.00", from(QStringLiteral("LT300000000000000011"), QStringLiteral("111111111"))), batch},
                         {in("1.00", StTx{})}};
    BankReadResult r = read(report, "ataskaita.xml");
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(item(0)._type, u"P");
    EXPECT_EQ(item(1)._type, u"?");
    EXPECT_EQ(item(1).BatchCount, 2);
    EXPECT_EQ(item(1).Ustrd, u"Paketinis įrašas: 2 operacijos");
    EXPECT_TRUE(item(1).DbtrCode.isEmpty());
    EXPECT_TRUE(asked.empty());  // a batch asks nothing
    EXPECT_EQ(r.UnreadStatements, 1);
    EXPECT_TRUE(r.Status.endsWith(u" Faile dar 1 neperskaitytas išrašas.")) << r.Status.toStdString();

    StFile wrapped;
    wrapped.PartyLayout = true;
    // The lambda adds a name, which from() does not take. The check on DbtrNm below then shows
    // that the name is found in this layout, and the letter "P" that the payer's identification is
    // too.
    wrapped.Statements = {{in("100.00", [] {
        StTx t = from(QStringLiteral("LT300000000000000011"), QStringLiteral("111111111"));
        t.DbtrNm = QStringLiteral("Pirkėjas vienas");
        return t;
    }())}};
    r = read(wrapped, "pty.xml", false);  // version 001.08's layout: no schema of it at hand
    ASSERT_EQ(items.Count(), 1);
    EXPECT_EQ(item(0).DbtrNm, u"Pirkėjas vienas");
    EXPECT_EQ(item(0)._type, u"P");
}

// Hostile and broken files: each refused with a message naming the file and the fault,
// nothing of the file read, nothing read from outside it, no crash.
struct HostileFile {
    // Serves as the file name and as the name of the GoogleTest case, so it must be unique and
    // made of ASCII letters, digits and underscores.
    const char* Name;
    // A function and not ready bytes, because the path of the secret file exists only once a test
    // has its own directory. The lambdas in the table convert to this pointer type as long as they
    // capture nothing.
    QByteArray (*Bytes)(const QString& aSecretPath);
    const char16_t* Message;  // the whole message after "Banko išrašas <file>: "; none: a parser error
};

// Has no opening Document tag; the cases put kCamt053 in front of it. The entity x stands both in
// the message id and in the remittance text, so an expanded value would have two ways into what is
// read.
const QString kBody = QStringLiteral("<BkToCstmrStmt><GrpHdr><MsgId>&x;</MsgId></GrpHdr><Stmt><Acct><Id><IBAN>LT1</IBAN>"
                                     "</Id></Acct><Ntry><Amt>1.00</Amt><NtryDtls><TxDtls><RmtInf><Ustrd>&x;</Ustrd>"
                                     "</RmtInf></TxDtls></NtryDtls></Ntry></Stmt></BkToCstmrStmt></Document>");
const QString kCamt053 = QStringLiteral("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">");

// A complete file for the cases that change one thing in it, so that a refusal can be put down to
// that change. The replaced strings must match what statementXml writes: if one is not found, the
// file stays good, is read, and the case fails.
QString completeStatement()
{
    StFile f;
    StEntry e;
    e.Amt = QStringLiteral("5.00");
    f.Statements = {{e}};
    return statementXml(f);
}

const HostileFile kHostileFiles[] = {
    {"external_entity",
     [](const QString& secret) {
         return (QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE Document [<!ENTITY x SYSTEM \"file://") + secret +
                 QStringLiteral("\">]>") + kCamt053 + kBody)
             .toUtf8();
     },
     u"dokumento tipo aprašas (DTD) neleidžiamas."},
    {"entity_bomb",
     [](const QString&) {
         // Each entity is the one before it twice: e0 is "ha", e1 "haha", and e30 would be 2^30
         // copies, 2,147,483,648 characters. The expected message is about the DTD itself, so the
         // refusal must not depend on expanding anything.
         QString dtd = QStringLiteral("<!ENTITY e0 \"ha\">");
         for (int i = 1; i <= 30; ++i)
             dtd += QStringLiteral("<!ENTITY e%1 \"&e%2;&e%2;\">").arg(i).arg(i - 1);
         return (QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE Document [") + dtd +
                 QStringLiteral("<!ENTITY x \"&e30;\">]>") + kCamt053 + kBody)
             .toUtf8();
     },
     u"dokumento tipo aprašas (DTD) neleidžiamas."},
    {"undeclared_entity", [](const QString&) { return (kCamt053 + kBody).toUtf8(); }, nullptr},
    {"deep_nesting",
     [](const QString&) {
         // A million elements inside the remittance text: about 7 MB, under the size limit.
         constexpr int depth = 1000000;
         QByteArray ustrd;
         // Each level takes seven bytes, three for the opening tag and four for the closing one:
         // 7,000,000 bytes in all.
         ustrd.reserve(depth * 7);
         for (int i = 0; i < depth; ++i)
             ustrd += "<a>";
         for (int i = 0; i < depth; ++i)
             ustrd += "</a>";
         QByteArray xml = completeStatement().toUtf8();
         const QByteArray end = "</Ntry>";
         // The first closing Ntry tag is that of the only entry, so the nested elements land
         // inside its details. The message expected is the one about depth, not a parser error:
         // the markup is well formed.
         return xml.insert(xml.indexOf(end), "<NtryDtls><TxDtls><RmtInf><Ustrd>" + ustrd +
                                                 "</Ustrd></RmtInf></TxDtls></NtryDtls>");
     },
     u"elementai įdėti vienas į kitą giliau nei 64 lygiai."},
    {"unknown_version",
     [](const QString&) { return completeStatement().replace(QStringLiteral("camt.053.001.02"), QStringLiteral("camt.053.001.99")).toUtf8(); },
     u"nežinoma XML vardų sritis „urn:iso:std:iso:20022:tech:xsd:camt.053.001.99“."},
    {"payment_order_namespace",
     [](const QString&) { return completeStatement().replace(QStringLiteral("camt.053.001.02"), QStringLiteral("pain.001.001.03")).toUtf8(); },
     u"nežinoma XML vardų sritis „urn:iso:std:iso:20022:tech:xsd:pain.001.001.03“."},
    {"no_namespace",
     [](const QString&) {
         return completeStatement()
             .remove(QStringLiteral(" xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\""))
             .toUtf8();
     },
     u"dokumentas be XML vardų srities."},
    {"wrong_root",
     [](const QString&) { return completeStatement().replace(QStringLiteral("Document"), QStringLiteral("Statement")).toUtf8(); },
     u"šakninis elementas „Statement“, o ne „Document“."},
    {"no_statement",
     [](const QString&) {
         return (kCamt053 + QStringLiteral("<BkToCstmrStmt><GrpHdr><MsgId>M</MsgId></GrpHdr></BkToCstmrStmt></Document>"))
             .toUtf8();
     },
     u"faile nerasta išrašų."},
    {"notification",
     [](const QString&) {
         // The namespace and the root are accepted, but the message under the root is of another
         // kind. It gets the same answer as a file with a header and no statement.
         return (kCamt053 + QStringLiteral("<BkToCstmrDbtCdtNtfctn><GrpHdr><MsgId>1</MsgId></GrpHdr>"
                                           "</BkToCstmrDbtCdtNtfctn></Document>"))
             .toUtf8();
     },
     u"faile nerasta išrašų."},
    {"no_message_id",
     [](const QString&) { return completeStatement().replace(QStringLiteral("<MsgId>MSG-1</MsgId>"), QStringLiteral("")).toUtf8(); },
     u"faile nerasta išrašų."},
    {"no_account",
     [](const QString&) {
         // The header is complete here, so the reading gets as far as the statement and fails on
         // the account it does not name.
         return (kCamt053 + QStringLiteral("<BkToCstmrStmt><GrpHdr><MsgId>M</MsgId></GrpHdr><Stmt><Id>S</Id><Ntry>"
                                           "<Amt Ccy=\"EUR\">1.00</Amt></Ntry></Stmt></BkToCstmrStmt></Document>"))
             .toUtf8();
     },
     u"išraše nenurodyta sąskaita (Acct/Id)."},
    {"truncated",
     [](const QString&) {
         const QByteArray whole = completeStatement().toUtf8();
         // Cutting the file in half leaves elements open, which the XML parser reports itself;
         // hence no fixed message for this case.
         return whole.left(whole.size() / 2);
     },
     nullptr},
    {"empty", [](const QString&) { return QByteArray(); }, u"failas tuščias."},
    {"blank", [](const QString&) { return QByteArray(" \r\n\t "); }, u"failas tuščias."},
    {"binary",
     [](const QString&) {
         QByteArray bytes(4096, '\0');
         // A xorshift generator with a fixed start gives the same 4096 bytes on every run, so a
         // failure can be repeated. The start must not be zero, because zero only ever yields
         // zero.
         quint32 x = 2463534242u;
         for (char& c : bytes) {
             x ^= x << 13, x ^= x >> 17, x ^= x << 5;
             c = char(x);
         }
         return bytes;
     },
     nullptr},
};

class HostileFileTest : public BankImpReadTest, public ::testing::WithParamInterface<HostileFile> {};

TEST_P(HostileFileTest, IsRefusedWithAMessageAndNothingRead)
{
    const HostileFile& c = GetParam();
    const QString secretPath = bank.Dir.filePath(QStringLiteral("slaptas.txt"));
    {
        QFile s(secretPath);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("SLAPTAS-TEKSTAS");
    }
    const QString name = QString::fromLatin1(c.Name) + QStringLiteral(".xml");
    const QString path = bank.Dir.filePath(name);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.Bytes(secretPath));
    }
    try {
        readPath(path);
        ADD_FAILURE() << "read";
    } catch (const EBankStatementError& e) {
        const QString m = e.message();
        // The reader's own messages are compared whole. For parser errors the detail depends on
        // the parser, so only the heading, the file name and the presence of a line number are
        // checked, and that the heading occurs once, not wrapped a second time.
        if (c.Message) {
            EXPECT_EQ(m, QStringLiteral("Banko išrašas ") + name + QStringLiteral(": ") + QString::fromUtf16(c.Message));
        } else {
            EXPECT_TRUE(m.startsWith(QStringLiteral("XML interpretatoriaus klaida:\n") + name + QStringLiteral(": ")))
                << m.toStdString();
            EXPECT_EQ(m.count(u"XML interpretatoriaus klaida"), 1) << m.toStdString();
            EXPECT_TRUE(m.contains(u"eilutė")) << m.toStdString();
        }
        // The comparison heeds letter case, so it looks for the content of the secret file, not
        // for its name slaptas.txt.
        EXPECT_FALSE(m.contains(u"SLAPTAS")) << m.toStdString();
    }
    EXPECT_EQ(items.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFileTest, ::testing::ValuesIn(kHostileFiles),
                         [](const ::testing::TestParamInfo<HostileFile>& i) { return std::string(i.param.Name); });

TEST_F(BankImpReadTest, AFileOverTheSizeLimitIsRefusedBeforeItIsRead)
{
    const QString big = bank.Dir.filePath(QStringLiteral("didelis.xml"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size refused. The file holds no XML, so a reader
        // that parsed it before checking the size would give another message.
        ASSERT_TRUE(f.resize(vx::statement::kMaxFileBytes + 1));
    }
    try {
        readPath(big);
        ADD_FAILURE() << "a file over the limit was read";
    } catch (const EBankStatementError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Banko išrašas didelis.xml: failas didesnis nei 64 MiB."));
    }
    EXPECT_EQ(items.Count(), 0);
}

// Statements written as banks write them (tests/cashbank/camt).
QString sample(const char* aName)
{
    // VX_CAMT_SAMPLES must be defined by the build as a string literal: it is joined to "/" at
    // compile time.
    return QStringLiteral(VX_CAMT_SAMPLES "/") + QString::fromLatin1(aName);
}

TEST_F(BankImpReadTest, SamplesGiveTheirAccountCurrencyAndMessages)
{
    // The samples are checked against their schemas first, so that a failure further down points
    // to the reader and not to a malformed sample.
    for (const auto& [name, schema] : {std::pair{"saskaita-othr.xml", "camt.053.001.02.xsd"},
                                       std::pair{"valiuta.xml", "camt.053.001.02.xsd"},
                                       std::pair{"keli-israsai.xml", "camt.052.001.02.xsd"}})
        EXPECT_EQ(schemaErrors(sample(name), QString::fromLatin1(schema)).toStdString(), "") << name;

    // An account the bank names by its own number.
    BankReadResult r = readPath(sample("saskaita-othr.xml"));
    ASSERT_EQ(items.Count(), 2);
    // Without an IBAN the bank's own number is used, with the prefix "Othr:" to tell it from one.
    EXPECT_EQ(item(0).StmtAcct, u"Othr:40100123456");
    EXPECT_EQ(item(0)._type, u"P");
    EXPECT_EQ(item(1)._type, u"B");
    EXPECT_TRUE(r.postable(items));

    // An entry in another currency than the account's is shown with it.
    r = readPath(sample("valiuta.xml"));
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(item(0)._type, u"T");
    EXPECT_EQ(vx::bankImportRow(item(0))[2], u"-200000.00 SEK");
    EXPECT_EQ(vx::bankImportRow(item(1))[2], u"-12.00");

    // Three account reports in one file: the first is read, the others counted.
    r = readPath(sample("keli-israsai.xml"));
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(r.UnreadStatements, 2);
    EXPECT_EQ(r.Status, u"Banko išraše rasta: 2 Pirkėjų, 0 Tiekėjų, 0 Atskaitingų, 0(¿), 0(S), 0(B), 0(C), 0(?); "
                        u"viso 2 įrašų. Faile dar 2 neperskaityti išrašai.");

    try {
        readPath(sample("be-israso.xml"));
        ADD_FAILURE() << "a file without a statement was read";
    } catch (const EBankStatementError& e) {
        EXPECT_EQ(e.message(), u"Banko išrašas be-israso.xml: faile nerasta išrašų.");
    }
    // The two items of the previous reading are gone as well: a refused file does not leave older
    // items that could be taken for its own.
    EXPECT_EQ(items.Count(), 0);
}

// Lithuanian uses three forms after a number: the singular for 1, the plural for 2 and the
// genitive plural for 10. The cases take one number for each form.
TEST_F(BankImpReadTest, UnreadStatementsAreCountedInTheRightForm)
{
    const std::pair<int, const char16_t*> cases[] = {
        {1, u" Faile dar 1 neperskaitytas išrašas."},
        {2, u" Faile dar 2 neperskaityti išrašai."},
        {10, u" Faile dar 10 neperskaitytų išrašų."},
    };
    for (const auto& [unread, text] : cases) {
        SCOPED_TRACE(unread);
        StFile f;
        // One statement more than the unread ones, since the first is the one read: 11 empty
        // statements leave 10 unread.
        f.Statements.assign(std::size_t(unread) + 1, {});
        const BankReadResult r = read(f);
        EXPECT_TRUE(r.Status.endsWith(QStringView(text))) << r.Status.toStdString();
    }
}

TEST_F(BankImpReadTest, AMissingCompanyCardIsNamed)
{
    StFile f;
    f.Statements = {{in("5.00", StTx{})}};
    const QString path = bank.write(QStringLiteral("israsas.xml"), statementXml(f));
    // The file itself is good, so the error comes from the company card. It is an
    // EVexadorException with its own code, not the EBankStatementError used for faults of a file.
    try {
        readPath(path, QStringLiteral("NERA"));
        ADD_FAILURE() << "read without a company card";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1052);
        EXPECT_TRUE(e.message().contains(u"Įmonė \"NERA\"")) << e.message().toStdString();
    }
    EXPECT_EQ(items.Count(), 0);
}

TEST_F(BankImpReadTest, AStoppedReadingLeavesNoItems)
{
    // Entries enough that the file's own reading reports its progress, and so can be stopped.
    std::vector<StEntry> many(600, in("5.00", from(QStringLiteral("LT120000000000000001"))));
    StFile f;
    f.Statements = {many};
    const QString path = bank.write(QStringLiteral("didelis.xml"), statementXml(f), false);
    // The first read of the file, whole: how many steps each pass makes.
    std::vector<int> passes;
    vx::RunHooks counting;
    // Each pass opens its own counter and steps go to the latest one. A pass must therefore
    // announce its start before its first step, as back() needs an element.
    counting.progressStart = [&](int, const QString&) { passes.push_back(0); };
    counting.progressStep = [&] { ++passes.back(); };
    ASSERT_EQ(readPath(path, QStringLiteral("IMONE"), counting).Counts.Total, 600);
    ASSERT_EQ(items.Count(), 600);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_GT(passes[0], 0) << "the file's reading moves the bar";
    // The steps of the file's reading are bounded.
    EXPECT_LE(passes[0], 1000);
    EXPECT_EQ(passes[1], 600) << "a step per entry";

    const struct {
        // The entries' steps follow those of the file, so the pass over the entries begins at
        // passes[0] + 1. If the file took 10 steps, the stops would come at steps 1, 12 and 610.
        // This needs the file pass to make as many steps each time as in the measured run.
        const char* name;
        int stopAtStep;  // counted over both passes
    } cases[] = {{"while the file is read", 1}, {"after the first entry", passes[0] + 2}, {"at the last entry", passes[0] + 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int steps = 0;
        vx::RunHooks hooks;
        // progressStart is left unset, so the reader has to manage with only some of the hooks
        // given.
        hooks.progressStep = [&] { ++steps; };
        hooks.stopRequested = [&] { return steps >= c.stopAtStep; };
        EXPECT_THROW(readPath(path, QStringLiteral("IMONE"), hooks), vx::RunStopped);
        // Equality shows that no further step was made between the request and the stop. At the
        // last entry 599 entries are already behind, and still no item may remain.
        EXPECT_EQ(steps, c.stopAtStep) << "stopped at the first check after the request";
        EXPECT_EQ(items.Count(), 0);
    }
}

// The file's parse goes beside the window: a stop asked while it is held there (whatever the
// machine's speed) reaches it, and nothing of the file is taken.
TEST_F(BankImpReadTest, AStopReachesTheParseBesideTheWindow)
{
    StFile f;
    f.Statements = {std::vector<StEntry>(50, in("5.00", from(QStringLiteral("LT120000000000000001"))))};
    const QString path = bank.write(QStringLiteral("besides.xml"), statementXml(f), false);
    // The switch outlives this test, so the guard on the next line turns it off however the test
    // ends; otherwise later readings would be held too.
    vx::holdBesideWorkUntilStopped(true);
    const auto released = qScopeGuard([] { vx::holdBesideWorkUntilStopped(false); });
    // This local flag hides the fixture's list of the same name, so the hooks below see the flag.
    bool asked = false;
    int steps = 0;
    vx::RunHooks hooks;
    hooks.progressStep = [&] { ++steps; };
    hooks.stopRequested = [&] { return asked; };
    // A zero timer fires only when events are processed, not here. The flag is thus still false
    // when readPath starts and turns true while it waits for the held parse, which requires that
    // the waiting keeps handling events.
    QTimer::singleShot(0, [&] { asked = true; });
    EXPECT_THROW(readPath(path, QStringLiteral("IMONE"), hooks), vx::RunStopped);
    EXPECT_EQ(steps, 1) << "the bar's first step only: the entries' pass never began";
    EXPECT_EQ(items.Count(), 0);
}

}  // namespace
