// The legacy bank payment files against files written by hand from the bank's tables: the
// comma-separated variants 0, 1, 3 and 4 for payment orders and direct debits, the
// fixed-width and the tab-separated file; the range of the walk, the refusals of orders
// that cannot be paid, and a file that fails while it is written.
#include "cashbank/BankFileFormats.h"

#include "cashbank/BankOrderFixture.h"
#include "cashbank/MP_Number.h"
#include "data/KBL.h"
#include "data/MyErrors.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <limits>

namespace {

// The expected files, byte for byte: Windows-1257 text, the bank's letters where due,
// every line ending in CR LF. Field by field from the tables (see the fixture's orders).
// csvB0
const char k_csvB0[] =
    ",2024.03.20,300111,\"UAB \"\"\xC0""\xFE""uolas\"\"\",70440,LT017044000000000001,100.00,EUR,,\"\",40100,LT034010000000000003,0,,\"Apmok\xEB""jimas u\xFE"" prekes pagal s\xE0""skaitas fakt\xFB""ras Nr. 12345 ir 12346  bei u\xFE"" transporto paslaugas \"\"Greitas kurjeris\"\" pagal sutart\xE1"" 2024  m.\"\r\n"
    "0012,2024.03.15,300111,\"UAB \"\"\xC0""\xFE""uolas\"\"\",70440,LT017044000000000001,12.50,LTL,,\"UAB \"\"\xD0""iaur\xEB""s v\xEB""jas\"\" ir \"\"\xDE""\"\" partneriai, Kaunas \"\"Nr. 2\",73000,LT027300000000000002,0,1234,\"A  B\"\r\n"
    "";
// csvD0
const char k_csvD0[] =
    "DD-7,2024.04.01,300111,\"UAB \"\"\xC0""\xFE""uolas\"\"\",73000,LT027300000,5.56,EUR,,\"UAB \"\"\xD0""iaur\xEB""s v\xEB""jas\"\" ir \"\"\xDE""\"\" partneriai, Kaunas \"\"Nr. 2\",70440,LT017044000,2024.04.02,,,,2024.01.01,SUT-5,,\"U\xFE"" vanden\xE1""\"\r\n"
    "DD-8,2024.04.05,300111,\"UAB \"\"\xC0""\xFE""uolas\"\"\",40100,LT034010000,200.00,EUR,,\"\",70440,LT017044000,0..,,,,0..,,,\"\"\r\n"
    "";
// csvB1
const char k_csvB1[] =
    ",2024.03.20,300111,\"UAB \"\"\xC0""\xFE""uolas\"\"\",70440,LT017044000000000001,100.00,EUR,,\"\",40100,LT034010000000000003,0,0,\"Apmok\xEB""jimas u\xFE"" prekes pagal s\xE0""skaitas fakt\xFB""ras Nr. 12345 ir 12346  bei u\xFE"" transporto paslaugas \"\"Greitas kurjeris\"\" pagal sutart\xE1"" 2024  m.\"\r\n"
    "0012,2024.03.15,300111,\"UAB \"\"\xC0""\xFE""uolas\"\"\",70440,LT017044000000000001,12.50,LTL,,\"UAB \"\"\xD0""iaur\xEB""s v\xEB""jas\"\" ir \"\"\xDE""\"\" partneriai, Kaunas \"\"Nr. 2\"\"\",73000,LT027300000000000002,0,01234,\"A  B\"\r\n"
    "";
// csvD1
const char k_csvD1[] =
    "DD-7,2024.04.01,300111,\"UAB \"\"\xC0""\xFE""uolas\"\"\",73000,LT027300000,5.56,EUR,,\"UAB \"\"\xD0""iaur\xEB""s v\xEB""jas\"\" ir \"\"\xDE""\"\" partneriai, Kaunas \"\"Nr. 2\",70440,LT017044000,2024.04.02,,,,2024.01.01,SUT-5,,\"U\xFE"" vanden\xE1""\"\r\n"
    "DD-8,2024.04.05,300111,\"UAB \"\"\xC0""\xFE""uolas\"\"\",40100,LT034010000,200.00,EUR,,\"\",70440,LT017044000,0..,,,,0..,,,\"\"\r\n"
    "";
// csvB3
const char k_csvB3[] =
    ",\"2024.03.20\",\"300111\",\"UAB \"\"\xB5""\xD8""uolas\"\"\",\"70440\",\"LT017044000000000001\",\"100.00\",\"EUR\",,\"\",\"40100\",\"LT034010000000000003\",,,\"Apmok\xC7""jimas u\xD8"" prekes pagal s\xB6""skaitas fakt\xD6""ras Nr. 12345 ir 12346  bei u\xD8"" transporto paslaugas \"\"Greitas kurjeris\"\" pagal sutart\xD0"" 2024  m.\"\r\n"
    "\"0012\",\"2024.03.15\",\"300111\",\"UAB \"\"\xB5""\xD8""uolas\"\"\",\"70440\",\"LT017044000000000001\",\"12.50\",\"LTL\",,\"UAB \"\"\xD1""iaur\xC7""s v\xC7""jas\"\" ir \"\"\xD7""\"\" partneriai, Kaunas \"\"Nr. 2\",\"73000\",\"LT027300000000000002\",\"123\",,\"A  B\"\r\n"
    "";
// csvD3
const char k_csvD3[] =
    "\"DD-7\",\"2024.04.01\",\"300111\",\"UAB \"\"\xB5""\xD8""uolas\"\"\",\"73000\",\"LT027300000\",\"5.56\",\"EUR\",,\"UAB \"\"\xD1""iaur\xC7""s v\xC7""jas\"\" ir \"\"\xD7""\"\" partneriai, Kaunas \"\"Nr. 2\",\"70440\",\"LT017044000\",\"99\",,,,\"2024.01.01\",\"SUT-5\",,\"U\xD8"" vanden\xD0""\"\r\n"
    "\"DD-8\",\"2024.04.05\",\"300111\",\"UAB \"\"\xB5""\xD8""uolas\"\"\",\"40100\",\"LT034010000\",\"200.00\",\"EUR\",,\"\",\"70440\",\"LT017044000\",,,,,\"0..\",,,\"\"\r\n"
    "";
// csvB4
const char k_csvB4[] =
    ",2024.03.20,300111,\"UAB \"\"\xC0""\xFE""uolas\"\"\",70440,LT017044000000000001,100.00,EUR,,\"\",40100,LT034010000000000003,0,,\"Apmok\xEB""jimas u\xFE"" prekes pagal s\xE0""skaitas fakt\xFB""ras Nr. 12345 ir 12346  bei u\xFE"" transporto paslaugas \"\"Greitas kurjeris\"\" pagal sutart\xE1"" 2024  m.\"\r\n"
    "0012,2024.03.15,300111,\"UAB \"\"\xC0""\xFE""uolas\"\"\",70440,LT017044000000000001,12.50,LTL,,\"UAB \"\"\xD0""iaur\xEB""s v\xEB""jas\"\" ir \"\"\xDE""\"\" partneriai, Kaunas \"\"Nr. 2\"\"\",73000,LT027300000000000002,0,1234,\"A  B\"\r\n"
    "";
// csvD4
const char k_csvD4[] =
    "DD-7,2024.04.01,300111,\"UAB \"\"\xC0""\xFE""uolas\"\"\",73000,LT027300000,5.56,EUR,,\"UAB \"\"\xD0""iaur\xEB""s v\xEB""jas\"\" ir \"\"\xDE""\"\" partneriai, Kaunas \"\"Nr. 2\",70440,LT017044000,2024.04.02,,,,2024.01.01,SUT-5,,\"U\xFE"" vanden\xE1""\"\r\n"
    "DD-8,2024.04.05,300111,\"UAB \"\"\xC0""\xFE""uolas\"\"\",40100,LT034010000,200.00,EUR,,\"\",70440,LT017044000,0..,,,,0..,,,\"\"\r\n"
    "";
// fixed
const char k_fixed[] =
    "MKU 1  70440    LT017044000000000001               40100    LT034010000000000003               9999999                                                                10000             CDEFGHIJKL240320Apmok\xC7""jimas u\xD8"" prekes pagal s\xB6""skaitas fakt\xD6""ras Nr. 12345 ir 12346  bei u\xD8"" transporto paslaugas \"Greitas kurjeris\" pagal sutart\xD0"" 2024  m. kovEUR                                                                              \r\n"
    "MKU 1  70440    LT017044000000000001               73000    LT027300000000000002               9999999    UAB \"\xD1""iaur\xC7""s v\xC7""jas\" ir \"\xD7""\" partneriai, Kaunas \"Nr. 2\"       1250              MP-0012/A 240315A  B                                                                                                                                        LTL                                                  1234                        \r\n"
    "";
// tabB
const char k_tabB[] =
    "ABCDEFGHIJ\t20240615\t20240320\t1\tLT017044000000000001\tUAB \"\xC0""\xFE""uolas\"\t300111\t\t\t\t\t\tLT034010000000000003\tNERA\tNERA\t\tNERA\t\t\t\t10000\tEUR\t\tApmok\xEB""jimas u\xFE"" prekes pagal s\xE0""skaitas fakt\xFB""ras Nr. 12345 ir 12346  bei u\xFE"" transporto paslaugas \"Greitas kurjeris\" pagal sutart\xE1"" 2024  m. kovo 1 d. \"Nr. 7\"\t\r\n"
    "MP-0012/A\t20240615\t20240315\t1\tLT017044000000000001\tUAB \"\xC0""\xFE""uolas\"\t300111\t\t\t\t\t\tLT027300000000000002\tUAB \"\xD0""iaur\xEB""s v\xEB""jas\" ir \"\xDE""\" partneriai, Kaunas \"Nr. 2\"\t\t\tGAVEJ\t\t\t\t1250\tLTL\t1234\tA  B\t\r\n"
    "";
// tabD
const char k_tabD[] =
    "DD-7\t20240615\t20240401\t1\tLT027300000000000002\tUAB \"\xC0""\xFE""uolas\"\t300111\t\t\t\t\t\tLT017044000000000001\tUAB \"\xD0""iaur\xEB""s v\xEB""jas\" ir \"\xDE""\" partneriai, Kaunas \"Nr. 2\"\t\t\tGAVEJ\t\t\t\t556\tEUR\t99\tU\xFE"" vanden\xE1""\t\r\n"
    "DD-8\t20240615\t20240405\t1\tLT034010000000000003\tUAB \"\xC0""\xFE""uolas\"\t300111\t\t\t\t\t\tLT017044000000000001\tNERA\tNERA\t\tNERA\t\t\t\t20000\tEUR\t\t\t\r\n"
    "";


// Takes the length from the array, less the terminating zero, so the name must be an array: for a
// pointer sizeof would give the pointer's own size and cut the expected bytes.
#define GOLDEN(name) QByteArray(name, qsizetype(sizeof name - 1))

// Selects the function that write() calls; the variant number goes to the comma-separated writer
// alone.
enum class Writer { Csv, Fixed, Tab };

// Gives the format tests one path through the writers: write() turns typed codes into a key range,
// calls the chosen writer on out.txt in the test's folder, and out() reads the bytes back. A
// second write in the same test meets the file the first one left, which several tests rely on.
class BankFiles : public vxtest::BankOrderCompany {
protected:
    // Hands over the addresses of the fixture's open order and customer files, so the source is
    // good only while the fixture lives.
    vx::BankOrderSource source(char aKind) { return {&file(dbMPTH), &file(dbCUST), aKind}; }
    // Both ends are converted with the same kind of order, since the kind is part of the key; an
    // empty code becomes a key of zeros, which lies before every order.
    vx::BankOrderRange range(const QString& aFrom, const QString& aTo, char aKind)
    {
        vx::BankOrderRange r;
        vx::MpCodeToKey(aFrom, aKind, r.From);
        vx::MpCodeToKey(aTo, aKind, r.To);
        return r;
    }
    // The defaults cover the whole file: an empty lower code starts at the first order, and twelve
    // letters Z lie above the codes the tests add. The result is the number of orders written, and
    // a refusal passes through as an exception.
    int write(Writer aWriter, int aVariant, char aKind, const QString& aFrom = {}, const QString& aTo = QStringLiteral("ZZZZZZZZZZZZ"),
              const vx::BankFileOptions& aOptions = {})
    {
        const vx::BankOrderRange r = range(aFrom, aTo, aKind);
        switch (aWriter) {
        case Writer::Csv: return WriteCsvOrders(aVariant, path(QStringLiteral("out.txt")), r, source(aKind), aOptions);
        case Writer::Fixed: return WriteFixedBankOrders(path(QStringLiteral("out.txt")), r, source(aKind), aOptions);
        case Writer::Tab: return WriteTabBankOrders(path(QStringLiteral("out.txt")), r, source(aKind), aOptions);
        }
        return 0;
    }
    QByteArray out() const { return bytesOf(QStringLiteral("out.txt")); }
    // The codes of the lines written, by the first field of the tab-separated file.
    QStringList writtenCodes()
    {
        QStringList codes;
        // The last line ends in a line feed too, so the split leaves an empty piece after it,
        // which must not count as a code.
        for (const QByteArray& line : out().split('\n'))
            if (!line.isEmpty())
                codes << Ansi2String(line.left(line.indexOf('\t')));
        return codes;
    }
    // Catches the program's own exception alone; anything else leaves the function and fails the
    // test. The marker returned without an error cannot be mistaken for an error whose message is
    // empty.
    QString messageOf(const std::function<void()>& aRun)
    {
        try {
            aRun();
        } catch (const EVexadorException& e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }
};

// Orders are expected by key and not by date: the one of 20 March stands before MP-0012/A of 15
// March. The codes also show how each format shortens them: for the first order the tab-separated
// file has ABCDEFGHIJ and the fixed-width one CDEFGHIJKL, while the comma-separated payment orders
// have 0012 for MP-0012/A and an empty field for the code without digits. Direct debits keep DD-7
// whole.
TEST_F(BankFiles, EachFormatWritesItsGoldenFile)
{
    addStandardOrders();
    const struct {
        const char* name;
        Writer writer;
        // Among the payment orders the variants differ in small things a change can easily upset:
        // 1 and 4 keep the payee's last quotation mark after Nr. 2, where 0 and 3 cut it off. The
        // other two writers ignore the number.
        int variant;
        char kind;
        // Compared as raw bytes because the formats do not share an encoding: the letter Ą is C0
        // in variants 0, 1 and 4 and in the tab-separated file, but B5 in variant 3 and in the
        // fixed-width file.
        QByteArray expected;
        int lines;
    } cases[] = {
        {"comma variant 0, payment orders", Writer::Csv, 0, 'B', GOLDEN(k_csvB0), 2},
        {"comma variant 1, payment orders", Writer::Csv, 1, 'B', GOLDEN(k_csvB1), 2},
        {"comma variant 3, payment orders", Writer::Csv, 3, 'B', GOLDEN(k_csvB3), 2},
        {"comma variant 4, payment orders", Writer::Csv, 4, 'B', GOLDEN(k_csvB4), 2},
        {"comma variant 0, direct debits", Writer::Csv, 0, 'D', GOLDEN(k_csvD0), 2},
        {"comma variant 1, direct debits", Writer::Csv, 1, 'D', GOLDEN(k_csvD1), 2},
        {"comma variant 3, direct debits", Writer::Csv, 3, 'D', GOLDEN(k_csvD3), 2},
        {"comma variant 4, direct debits", Writer::Csv, 4, 'D', GOLDEN(k_csvD4), 2},
        {"fixed-width", Writer::Fixed, 0, 'B', GOLDEN(k_fixed), 2},
        // Direct debits chosen: the fixed-width file takes the payment orders all the same.
        {"fixed-width, direct debits chosen", Writer::Fixed, 0, 'D', GOLDEN(k_fixed), 2},
        {"tab-separated, payment orders", Writer::Tab, 0, 'B', GOLDEN(k_tabB), 2},
        {"tab-separated, direct debits", Writer::Tab, 0, 'D', GOLDEN(k_tabD), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty "Nuo" starts at the first order.
        EXPECT_EQ(write(c.writer, c.variant, c.kind, QString()), c.lines);
        const QByteArray got = out();
        // The hexadecimal dump makes a difference in one letter's byte or in a line end visible in
        // the failure message.
        EXPECT_EQ(got, c.expected) << got.toHex(' ').toStdString();
        // Nothing but the target may remain in the folder, so a helper file left behind by a
        // writer fails here.
        EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("out.txt")});
    }
}

// The position 95 used below is the sum of the fields before it as the golden lines show them: 7
// characters of heading, 9 for the payer's bank, 35 for the account, then 9 and 35 again for the
// payee.
TEST_F(BankFiles, FixedLinesHave421CharactersAndTabLines25Fields)
{
    addStandardOrders();
    write(Writer::Fixed, 0, 'B');
    // Two lines that each end in a line feed split into three pieces, the last of them empty.
    const QList<QByteArray> fixed = out().split('\n');
    ASSERT_EQ(fixed.size(), 3);
    for (int i = 0; i < 2; ++i) {
        // The carriage return stays on the piece after the split, hence one more than the line
        // length.
        EXPECT_EQ(fixed[i].size(), vx::kFixedBankLineLength + 1);
        EXPECT_TRUE(fixed[i].endsWith('\r'));
    }
    // The register code field of both payees (none found, none stored).
    EXPECT_EQ(fixed[0].mid(95, 11), QByteArray("9999999    "));
    write(Writer::Tab, 0, 'B');
    for (const QByteArray& line : out().split('\n')) {
        if (!line.isEmpty()) {
            // Tabs stand between fields, so 25 fields have 24 tabs; the last field is empty in the
            // golden files and still has its tab before it.
            EXPECT_EQ(line.count('\t') + 1, vx::kTabBankFields);
        }
    }
}

// Codes are compared right-aligned, so length counts before letters: E is nine blanks and a
// letter, B1 eight blanks and two characters, and at the ninth place the blank is lower than B.
// That is why a range from E to B1 holds B1.
TEST_F(BankFiles, TheRangeFollowsTheKeysCollation)
{
    const auto order = [this](const char* aCode, char aKind = 'B') {
        // Kept in a named variable because the order is given only a pointer to its bytes; a
        // temporary would be gone before addOrder reads them.
        const QByteArray code = vx::moneyStoredNumber(QString::fromUtf8(aCode)).toUtf8();
        // The amount is above zero because the writers refuse an order of nothing, which would
        // stop the whole range; 10000 stored is 1.00.
        addOrder({.Kind = aKind, .Code = code.constData(), .Date = 20240301, .Payer = "MOKET", .PayerBank = "70440",
                  .PayerAccount = "LT01", .Payee = "GAVEJ", .PayeeBank = "73000", .PayeeAccount = "LT02",
                  .Amount = 10000});
    };
    order("B1");
    order("C1");
    order("ČA");  // after C by the collating sequence, after Z by the text
    order("CZ", 'D');
    order("D1");
    order("E1");
    const struct {
        const char* name;
        // Neither end has to be a stored code, as C0, C2 and E0 show, and an order that equals an
        // end belongs to the range, as D1 shows.
        const char* from;
        const char* to;
        QStringList codes;
    } cases[] = {
        {"from C0 to D1", "C0", "D1", {"C1", "ČA", "D1"}},
        {"up to CZ, the other kind skipped", "", "CZ", {"B1", "C1"}},
        {"a lower code between codes", "C2", "E0", {"ČA", "D1"}},
        // Stored right-aligned, a shorter code sorts before every longer one.
        {"a one-letter code comes before the two-letter ones", "E", "B1", {"B1"}},
        {"one code", "D1", "D1", {"D1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read as UTF-8 since one of the codes holds Č; a Latin-1 reading would turn it into two
        // other characters.
        write(Writer::Tab, 0, 'B', QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        EXPECT_EQ(writtenCodes(), c.codes);
    }
}

TEST_F(BankFiles, TheProgressCountsEveryOrderOfTheRangeAndStopsOnEveryWayOut)
{
    addStandardOrders();
    int maximum = -1, steps = 0, stops = 0;
    QString title;
    vx::BankFileOptions options;
    // Setting the steps back to zero at each start makes the count belong to the latest run, and
    // the last check of this test depends on it.
    options.Hooks.progressStart = [&](int aMax, const QString& aTitle) {
        maximum = aMax;
        title = aTitle;
        steps = 0;
    };
    options.Hooks.progressStep = [&] { ++steps; };
    options.Hooks.progressStop = [&] { ++stops; };
    // Orders of the other kinds advance it too: five orders, two written.
    EXPECT_EQ(write(Writer::Tab, 0, 'B', {}, QStringLiteral("ZZZZZZZZZZZZ"), options), 2);
    EXPECT_EQ(title, QStringLiteral("minutėlę..."));
    // Only a usable maximum is asked for; how the writer estimates it is left open.
    EXPECT_GE(maximum, 1);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(stops, 1);
    // An order of zero is refused in the middle of the walk, after the progress has started, so it
    // tests that the stop also comes when an exception ends the run.
    addOrder({.Kind = 'B', .Code = "X-ZERO", .Date = 20240301, .Payer = "MOKET", .PayerBank = "70440",
              .PayerAccount = "LT01", .Payee = "GAVEJ", .PayeeBank = "73000", .PayeeAccount = "LT02", .Amount = 0});
    EXPECT_THROW(write(Writer::Tab, 0, 'B', {}, QStringLiteral("ZZZZZZZZZZZZ"), options), EVexadorException);
    EXPECT_EQ(stops, 2);
    // An empty upper code leaves no order in the range. The steps fall from the earlier count to 0
    // because the progress is started even then, and it must be stopped as well: the third stop.
    EXPECT_THROW(write(Writer::Tab, 0, 'B', {}, {}, options), EVexadorException);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(stops, 3);
}

TEST_F(BankFiles, ARunWithoutOrdersWritesNothingAndLeavesAnEarlierFile)
{
    // The standard orders are there throughout, so each case below fails for its range or kind and
    // not because the file is empty.
    addStandardOrders();
    {
        // The inner block closes the file, which puts its bytes on the disk before a writer or a
        // comparison opens it.
        QFile earlier(path(QStringLiteral("out.txt")));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    const QString none = QStringLiteral("Nerasta nei vieno mokėjimo nurodymo įrašo, tenkinančio sąlygą.");
    const struct {
        const char* name;
        Writer writer;
        char kind;
        const char* from;
        const char* to;
        // The wording follows the kind of order the writer really looks for: the fixed-width file
        // takes payment orders even when direct debits are chosen, so its message speaks of
        // payment orders.
        QString message;
    } cases[] = {
        {"empty Iki", Writer::Csv, 'B', "", "", none},
        // The last order below the range is not a payment anybody asked for.
        {"lower code above every code", Writer::Csv, 'B', "ZZZZ", "ZZZZZ", none},
        {"range with orders of the other kind only", Writer::Tab, 'B', "DD", "DD-9", none},
        {"direct debits outside the range", Writer::Tab, 'D', "E", "Z",
         QStringLiteral("Nerasta nei vieno debeto pavedimo įrašo, tenkinančio sąlygą.")},
        {"fixed-width over direct debits only", Writer::Fixed, 'D', "DD", "DD-9", none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageOf([&] { write(c.writer, 0, c.kind, QString::fromLatin1(c.from), QString::fromLatin1(c.to)); }),
                  c.message);
        // The earlier contents must survive a run that finds nothing, so a writer may not empty
        // the target before it knows it has an order.
        EXPECT_EQ(out(), QByteArray("earlier"));
        EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("out.txt")});
    }
}

TEST_F(BankFiles, AnOrderThatCannotBePaidIsRefusedAndNothingWritten)
{
    addStandardOrders();
    // Adds an order that is sound except for the value under test, so a refusal can be put down to
    // that value.
    const auto bad = [this](const char* aCode, std::int64_t aAmount, const char* aAccount, const char* aBank,
                            const char* aLine) {
        // Stored as the order form stores it, so the range of its one code finds it.
        const QByteArray code = vx::moneyStoredNumber(QString::fromLatin1(aCode)).toLatin1();
        addOrder({.Kind = 'B', .Code = code.constData(), .Date = 20240301, .Payer = "MOKET", .PayerBank = aBank,
                  .PayerAccount = aAccount, .Payee = "GAVEJ", .PayeeBank = "73000", .PayeeAccount = "LT02",
                  .Amount = aAmount, .Lines = {aLine, "", ""}});
    };
    bad("X-ZERO", 0, "LT01", "70440", "");
    // Stored amounts count ten-thousandths: -125000 is -12.50, and 49 is 0.0049, which rounds to
    // 0.00 and is refused like a plain zero although the stored value is positive.
    bad("X-NEG", -125000, "LT01", "70440", "");
    bad("X-CENT", 49, "LT01", "70440", "");  // less than half a cent
    bad("X-COMMA", 10000, "LT01,2", "70440", "");
    bad("X-QUOTE", 10000, "LT01\"", "70440", "");
    bad("X-TAB", 10000, "LT01\t2", "70440", "");
    bad("X-LF", 10000, "LT\n01", "70440", "");
    bad("X-DESC", 10000, "LT01", "70440", "Su, kableliu \"ir\" kabutėmis");
    // The tail of the message; the order's code is put before it where the result is compared.
    const QString zero = QStringLiteral(": suma turi būti didesnė už nulį.");
    // The number before this text is the place of the payer's account in the line, so it differs
    // by format for the same order: 6 among the comma-separated fields, 5 in the tab-separated
    // file and 4 in the fixed-width one.
    const QString shifts = QStringLiteral(
        "-ame lauke yra kablelis, kabutės, tabuliacija arba eilutės pabaiga, todėl banko failo stulpeliai pasislinktų.");
    const struct {
        const char* name;
        const char* code;
        Writer writer;
        QString message;  // empty: written
    } cases[] = {
        {"zero amount", "X-ZERO", Writer::Csv, zero},
        {"negative amount", "X-NEG", Writer::Tab, zero},
        {"amount rounding to no cent", "X-CENT", Writer::Fixed, zero},
        {"comma in a comma-separated account", "X-COMMA", Writer::Csv, QStringLiteral(": 6") + shifts},
        {"quotation mark in a comma-separated account", "X-QUOTE", Writer::Csv, QStringLiteral(": 6") + shifts},
        {"a comma is only text in the tab-separated file", "X-COMMA", Writer::Tab, {}},
        // A stored control byte other than CR and LF reads as a bullet: it shifts nothing.
        {"a stored tab in the tab-separated file", "X-TAB", Writer::Tab, {}},
        {"line feed in a tab-separated account", "X-LF", Writer::Tab, QStringLiteral(": 5") + shifts},
        {"line feed in the fixed-width account", "X-LF", Writer::Fixed, QStringLiteral(": 4") + shifts},
        {"line feed in a comma-separated account", "X-LF", Writer::Csv, QStringLiteral(": 6") + shifts},
        {"quoted description keeps its commas and quotation marks", "X-DESC", Writer::Csv, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case, or the file of an accepted order would still be there when the
        // next case expects an empty folder.
        QFile::remove(path(QStringLiteral("out.txt")));
        const QString code = QString::fromLatin1(c.code);
        // Both ends are the same code, so the case meets its own order and none of the other
        // refused ones.
        const QString got = messageOf([&] { write(c.writer, 0, 'B', code, code); });
        if (c.message.isEmpty()) {
            EXPECT_EQ(got, QStringLiteral("<no error>"));
            // Checks that the accepted order did produce a file, since the absence of an error
            // alone would also fit a writer that did nothing.
            EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("out.txt")});
        } else {
            EXPECT_EQ(got, QStringLiteral("Mokėjimo nurodymas \"") + code + QStringLiteral("\"") + c.message);
            EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
        }
    }
    // One refused order among good ones stops the whole file.
    QFile::remove(path(QStringLiteral("out.txt")));
    EXPECT_THROW(write(Writer::Csv, 0, 'B', QString(), QStringLiteral("ZZZZZZZZZZZZ")), EVexadorException);
    EXPECT_TRUE(folderFiles().isEmpty());
}

TEST_F(BankFiles, AMissingFolderIsNamedWithThePath)
{
    addStandardOrders();
    // The folder named here is not made by the test. The message is expected to carry the full
    // path with the file name, not the folder alone.
    const QString target = path(QStringLiteral("nėra/out.txt"));
    // One range serves the three writers, which are called directly because write() has a fixed
    // target.
    const vx::BankOrderRange r = range({}, QStringLiteral("ZZZZZZZZZZZZ"), 'B');
    const QString expected = QStringLiteral("Katalogas ") + target + QStringLiteral(" nerastas.");
    EXPECT_EQ(messageOf([&] { WriteCsvOrders(0, target, r, source('B')); }), expected);
    EXPECT_EQ(messageOf([&] { WriteFixedBankOrders(target, r, source('B')); }), expected);
    EXPECT_EQ(messageOf([&] { WriteTabBankOrders(target, r, source('B')); }), expected);
    EXPECT_TRUE(folderFiles().isEmpty());
}

// Lets the first write fail, then the second and so on, until a run gets through. After each
// failure the earlier file must be untouched and alone in the folder, which a writer that fills
// the target directly could not manage.
TEST_F(BankFiles, AWriteThatFailsLeavesNoFileAndTheEarlierOneAsItWas)
{
    addStandardOrders();
    for (Writer writer : {Writer::Csv, Writer::Fixed, Writer::Tab}) {
        SCOPED_TRACE(int(writer));
        {
            QFile earlier(path(QStringLiteral("out.txt")));
            // Truncated because the round of the previous writer ended with a complete file of
            // another length under this name.
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
            earlier.write("earlier");
        }
        bool completed = false;
        int failures = 0;
        // The limit of 50 ends the loop for a writer that fails every time; the check of completed
        // after it then reports that.
        for (int n = 1; !completed && n < 50; ++n) {
            // Counts from zero in each round, and is declared outside the file object because the
            // file refers to it while the writer runs.
            int writes = 0;
            vx::BankFileOptions options;
            // Replaces the way the writer opens its target, so the failure comes from the file
            // itself and the writer's real path through an error is used.
            options.Open = [&](const QString& aPath) { return std::make_unique<vxtest::FailingFile>(aPath, n, writes); };
            try {
                write(writer, 0, 'B', {}, QStringLiteral("ZZZZZZZZZZZZ"), options);
                completed = true;
            } catch (const EVexadorException& e) {
                ++failures;
                // The code is the same whichever write fails, so the user gets one kind of message
                // for a failed line and a failed line end.
                EXPECT_EQ(e.ErrorCode(), 101);
                EXPECT_TRUE(e.message().contains(path(QStringLiteral("out.txt")))) << e.message().toStdString();
                EXPECT_EQ(out(), QByteArray("earlier"));
                EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("out.txt")});
            }
        }
        EXPECT_TRUE(completed);
        EXPECT_GE(failures, 4);  // two lines, each its text and its line end
        // The run that got through must have replaced the earlier text, which had no line end,
        // with both orders.
        EXPECT_EQ(out().count('\n'), 2);
    }
}

// Amounts are whole ten-thousandths and are rounded to cents with halves going to the even cent:
// 150 is 1.5 cents and gives 2, 250 is 2.5 cents and also gives 2. The sign must survive where the
// whole part is zero, as in -0.05.
TEST(BankFileTexts, AmountsFromTheStoredValue)
{
    const struct {
        // The two ends of the type are among the cases because the lowest value has no positive
        // counterpart: code that negates it first would overflow. Values this large also lose
        // digits when they pass through a double.
        std::int64_t amount;
        const char* text;
        const char* cents;
    } cases[] = {
        {125000, "12.50", "1250"},
        {-125000, "-12.50", "-1250"},
        {500, "0.05", "5"},
        {-500, "-0.05", "-5"},
        {0, "0.00", "0"},
        {150, "0.02", "2"},    // half a cent above an odd cent: up
        {250, "0.02", "2"},    // half a cent above an even cent: stays
        {-150, "-0.02", "-2"},
        {123456789012340000, "12345678901234.00", "1234567890123400"},
        {std::numeric_limits<std::int64_t>::max(), "922337203685477.58", "92233720368547758"},
        {std::numeric_limits<std::int64_t>::min(), "-922337203685477.58", "-92233720368547758"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(vx::amountText(c.amount), QString::fromLatin1(c.text));
        // Both texts come from the same rounding, so the cents are the digits of the first text
        // without the point and leading zeros: 0.05 gives 5.
        EXPECT_EQ(vx::amountCents(c.amount), QString::fromLatin1(c.cents));
    }
}

// The width includes the two outer marks: ABCDEFGH in 6 keeps four letters. A mark inside takes
// two places and goes in whole or not at all: after ABC one place is left, so the text ends there
// and is 5 long, while after AB two places are left and the pair fits.
TEST(BankFileTexts, QuotedWithinItsWidthKeepsTheClosingQuote)
{
    const struct {
        const char* name;
        const char* text;
        // Zero stands for no limit, as the third case shows: its result is longer than its text
        // and nothing is cut.
        int width;
        const char* expected;
    } cases[] = {
        {"plain", "UAB Vėjas", 60, "\"UAB Vėjas\""},
        {"empty", "", 60, "\"\""},
        {"marks doubled", "A \"B\"", 0, "\"A \"\"B\"\"\""},
        {"cut inside the quotes", "ABCDEFGH", 6, "\"ABCD\""},
        {"exactly the width", "ABCD", 6, "\"ABCD\""},
        {"a doubled pair is not split", "ABC\"D", 6, "\"ABC\""},
        {"a whole pair stays", "AB\"CD", 6, "\"AB\"\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vx::quotedWithin(QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.expected));
    }
}

TEST(BankFileTexts, DatesCurrencyAndTheBankLetters)
{
    EXPECT_EQ(vx::dottedDate(20240315), QStringLiteral("2024.03.15"));
    // A missing date is written as a zero and two points, not left empty; the direct debit files
    // in variants 0, 1 and 4 have this in their date fields.
    EXPECT_EQ(vx::dottedDate(0), QStringLiteral("0.."));
    // The two-letter LT is the one shown to be lengthened; a code such as EUR passes as it is.
    EXPECT_EQ(vx::bankCurrency(QStringLiteral("LT")), QStringLiteral("LTL"));
    EXPECT_EQ(vx::bankCurrency(QStringLiteral("EUR")), QStringLiteral("EUR"));
    // Each capital is followed by its small letter, so the bytes go in rising pairs from B5 and B6
    // for Ą and ą to D7 and D8 for Ž and ž. Any shift in the table breaks the comparison.
    EXPECT_EQ(vx::bankTextBytes(QStringLiteral("ĄąČčĘęĖėĮįŠšŲųŪūŽž")),
              QByteArray("\xB5\xB6\xB7\xB8\xBD\xBE\xC6\xC7\xCF\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8"));
    // The bank's table writes the euro sign as Ū's byte; that is the bank's own table.
    EXPECT_EQ(vx::bankTextBytes(QStringLiteral("€ Ū")), QByteArray("\xD5 \xD5"));
    // Letters the table does not list keep the byte they have in Windows-1257.
    EXPECT_EQ(vx::bankTextBytes(QStringLiteral("Ä-Ö")), QByteArray("\xC4-\xD6"));
}

TEST(BankFileTexts, TheRangeKeyOfATypedCode)
{
    TKeyBuff key{};
    // A byte is dirtied first, so the check for zeros proves that the conversion clears the buffer
    // and does not merely leave it alone.
    key[3] = 1;
    vx::MpCodeToKey(QStringLiteral("   "), 'B', key);
    EXPECT_TRUE(std::all_of(std::begin(key), std::end(key), [](uint8_t b) { return b == 0; }));
    // The typed code is trimmed, put in capitals and moved to the right end of ten places: MP-1
    // has four characters, so six blanks come first. This is the same buffer as before, so
    // leftovers would show too.
    vx::MpCodeToKey(QStringLiteral(" mp-1  "), 'D', key);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(key), 10), QByteArray("      MP-1"));
    EXPECT_EQ(key[10], 0);
    // The kind has its own place in the key behind the code, which is why both ends of a range are
    // made with the kind being exported.
    EXPECT_EQ(key[21], 'D');
}

}  // namespace
