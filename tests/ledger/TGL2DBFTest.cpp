// The ledger exchange file: the bytes of a new file and of its rows, the check of an
// existing file, appending by the file's own groups, the entries chosen, and that a
// failure, a stop, an over-long amount or an empty append leave the target as it was.
#include "ledger/TGL2DBF.h"

#include "data/GL_Dat.h"
#include "data/MyErrors.h"
#include "data/Globals.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/mmDropDownPanel.h"
#include "support/AnotherUser.h"
#include "support/Python.h"
#include "support/RunCompany.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>
#include <QToolButton>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using vx::GlExportRequest;

// Fixture with three accounts, two journals and an export path in a folder of its own. Tests save
// entries, call run() and compare the bytes of the file at path with expected ones, so offsets and
// padding are checked directly.
class GlExchangeTest : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        addAccount({"2710", '1', "", 'D', 'T', "Bankas"});
        addAccount({"5000", '1', "", 'D', 'P', "Pardavimai"});
        addAccount({"6000", '1', "", 'D', 'd', "Sąnaudos"});
        addJournal({"BENDR"});
        addJournal({"KASA"});
        path = dir.filePath(QString::fromLatin1(vx::kGlExchangeFileName));
    }
    vx::LedgerReportFiles files() { return {&file(dbACCT), &file(dbGLJL), &file(dbGLTH), &file(dbGLTD)}; }
    GlExportRequest request(int32_t aFrom = 20240101, int32_t aTo = 20241231)
    {
        GlExportRequest r;
        r.From = aFrom;
        r.To = aTo;
        r.FrJournal = QStringLiteral("BENDR");
        r.ToJournal = QStringLiteral("KASA");
        r.Path = path;
        return r;
    }
    vx::GlExportResult run(const GlExportRequest& aRequest, const vx::RunHooks& aHooks = {},
                           const vx::GlExportOpen& aOpen = {})
    {
        // The fixed run date, 14 March 2025, makes the date bytes of the header predictable.
        return vx::exportGlTransactions(files(), aRequest, 20250314, aHooks, aOpen);
    }
    QByteArray bytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static int32_t longAt(const QByteArray& aBytes, int aAt)
    {
        int32_t v = 0;
        // memcpy allows any offset; the number is taken in the machine's own byte order, which
        // must be low byte first as in the file.
        std::memcpy(&v, aBytes.constData() + aAt, sizeof v);
        return v;
    }
    // The bytes of a row's field, from the first 0x00 on cut.
    static QByteArray text(const QByteArray& aBytes, qsizetype aAt, int aLength)
    {
        const QByteArray f = aBytes.mid(aAt, aLength);
        const qsizetype end = f.indexOf('\0');
        return end < 0 ? f : f.left(end);
    }
    // Returns the code of the EVexadorException thrown by aRun, or 0 if nothing was thrown; other
    // exceptions pass through to the test. aText is set only when such an error was caught.
    static int32_t expectError(const std::function<void()>& aRun, QString* aText = nullptr)
    {
        try {
            aRun();
        } catch (const EVexadorException& e) {
            if (aText)
                *aText = e.message();
            return e.ErrorCode();
        }
        return 0;
    }
    void writeFile(const QByteArray& aBytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(aBytes);
    }
    // A file of aGroups line groups with aRows blank rows, made by hand as another program would.
    static QByteArray fileOfGroups(int aGroups, int aRows)
    {
        // Five fixed fields and three a group, with 32 bytes of descriptor each: ten groups give
        // 35 fields, a header of 32 + 1120 + 1 = 1153 bytes and records of 353 + 250 = 603.
        const int fields = vx::kGlExchangeFixedFields + 3 * aGroups;
        const int headerSize = 32 + 32 * fields + 1;
        const int recordSize = 353 + 25 * aGroups;
        QByteArray b(32, '\0');
        b[0] = 3;
        // Year, month, day: 2 January 2024, a date unlike run()'s, so that a changed header date
        // shows.
        b[1] = 24;
        b[2] = 1;
        b[3] = 2;
        std::memcpy(b.data() + 4, &aRows, 4);
        b[8] = char(headerSize & 0xFF);
        b[9] = char(headerSize >> 8);
        b[10] = char(recordSize & 0xFF);
        b[11] = char(recordSize >> 8);
        for (int i = 0; i < fields; ++i) {
            // After the fixed five, the index runs 0, 1, 2 through the three descriptors of a
            // group and starts again, so each group repeats the same ones, names included.
            const vx::GlExchangeField& f = i < vx::kGlExchangeFixedFields
                                               ? vx::glExchangeFixedFields()[std::size_t(i)]
                                               : vx::glExchangeGroupFields()[std::size_t((i - 5) % 3)];
            QByteArray d(32, '\0');
            std::memcpy(d.data(), f.Name, std::strlen(f.Name));
            // Type, length and decimals stand at offsets 11, 16 and 17 of a descriptor; the test
            // of the check damages bytes at the first two of these places.
            d[11] = f.Type;
            d[16] = char(f.Length);
            d[17] = char(f.Decimals);
            b += d;
        }
        b += char(0x0D);
        // A dBASE row begins with its deletion flag, a space for a row in use; the rest is zero
        // bytes.
        for (int r = 0; r < aRows; ++r)
            b += ' ' + QByteArray(recordSize - 1, '\0');
        b += char(0x1A);
        return b;
    }

    QTemporaryDir dir;
    QString path;
};

// 32 + 32 * 101 + 1: a new file has 32 groups, thus 5 + 3 * 32 = 101 fields.
constexpr int kDbfHead = 3265;
// 353 bytes of fixed part and 32 groups of 25.
constexpr int kDbfRecord = 1153;

TEST_F(GlExchangeTest, ANewFileOfOneEntryIsByteForByteTheLayout)
{
    addEntry({"BENDR", 20240610, {{"2710", 100, 0}, {"5000", 0, 100}}, 'N', "Pardavimas"});
    const vx::GlExportResult r = run(request());
    EXPECT_EQ(r.Written, 1);
    EXPECT_EQ(r.Rows, 1);
    const QByteArray b = bytes();
    // Header 3265, one row of 1153 and the end mark.
    ASSERT_EQ(b.size(), 4419);
    // The row count at offset 4, here set to 1, must be the only difference from the head of a
    // file without rows.
    EXPECT_EQ(b.left(kDbfHead), vx::newGlExchangeHead(0, 20250314).replace(4, 4, QByteArray("\x01\0\0\0", 4)));
    EXPECT_EQ(b.mid(0, 4), QByteArray("\x03\x19\x03\x0E", 4));  // version 3, 2025 as 25, 14 March
    // Read through uint8_t, because char may be signed: the low byte of 3265 is 0xC1 and would
    // turn negative.
    EXPECT_EQ(uint8_t(b[8]) | (uint8_t(b[9]) << 8), kDbfHead);
    EXPECT_EQ(uint8_t(b[10]) | (uint8_t(b[11]) << 8), kDbfRecord);
    // Descriptor 5, counted from 0, opens group 1; descriptor 100 is the last field, the amount of
    // group 32.
    EXPECT_EQ(b.mid(32 + 32 * 5, 11), QByteArray("T01ACCOUNT\0", 11));
    EXPECT_EQ(b.mid(32 + 32 * 100, 11), QByteArray("T32AMOUNT\0\0", 11));
    EXPECT_EQ(b[kDbfHead - 1], char(0x0D));
    EXPECT_EQ(b.back(), char(0x1A));

    const QByteArray row = b.mid(kDbfHead, kDbfRecord);
    EXPECT_EQ(row[0], ' ');
    EXPECT_EQ(row.mid(1, 10), QByteArray("BENDR\0\0\0\0\0", 10));
    EXPECT_EQ(row.mid(11, 8), QByteArray("20240610"));
    EXPECT_EQ(text(row, 29, 244), QByteArray("Pardavimas"));
    EXPECT_EQ(row.mid(273, 80), QByteArray(80, '\0'));
    // A group is ten bytes of account, one of side and fourteen of amount; 100 units are written
    // as 1000000 ten-thousandths, padded with zero bytes.
    EXPECT_EQ(row.mid(353, 25), QByteArray("2710\0\0\0\0\0\0D1000000\0\0\0\0\0\0\0", 25));
    EXPECT_EQ(row.mid(378, 25), QByteArray("5000\0\0\0\0\0\0C1000000\0\0\0\0\0\0\0", 25));
    EXPECT_EQ(row.mid(403), QByteArray(kDbfRecord - 403, '\0'));
}

TEST_F(GlExchangeTest, TheLinesAreNettedAndTheDescriptionJoinedWithLineBreaks)
{
    // Three cases of netting: 50 - 20 gives D300000, 30 - 30 gives C0, so zero counts as credit,
    // and 0 - 30 gives C300000.
    const int32_t h = addTransaction("BENDR", 20240610, {{"2710", 50, 20}, {"6000", 30, 30}, {"5000", 0, 30}});
    gl_trans_header_record_type head = header(h);
    head.Description[0].setRaw("Pirma");
    head.Description[2].setRaw("Trecia");
    // header() has left the file positioned on this entry, so the changed copy goes into the
    // buffer and UpdateRecord writes it back in place.
    std::memcpy(file(dbGLTH).Data(), &head, sizeof head);
    file(dbGLTH).UpdateRecord();
    run(request());
    const QByteArray row = bytes().mid(kDbfHead, kDbfRecord);
    EXPECT_EQ(text(row, 29, 244), QByteArray("Pirma\r\nTrecia"));
    EXPECT_EQ(text(row, 363, 15), QByteArray("D300000"));
    EXPECT_EQ(text(row, 388, 15), QByteArray("C0"));
    EXPECT_EQ(text(row, 413, 15), QByteArray("C300000"));
}

TEST_F(GlExchangeTest, CancelledEntriesStayOutAnAccountTakesItsEntriesWhole)
{
    addEntry({"BENDR", 20240105, {{"2710", 1, 0}, {"5000", 0, 1}}});
    addEntry({"KASA", 20240106, {{"6000", 2, 0}, {"2710", 0, 2}}});
    // In the date range, yet left out for its mode 'P'; the next one, mode 'v' with status 'I', is
    // exported.
    addTransaction("BENDR", 20240107, {{"6000", 3, 0}, {"5000", 0, 3}}, 'P');
    addTransaction("BENDR", 20240108, {{"6000", 4, 0}, {"5000", 0, 4}}, 'v', 'I');
    addEntry({"BENDR", 20250105, {{"6000", 5, 0}, {"5000", 0, 5}}});
    auto dates = [this] {
        QList<QByteArray> out;
        const QByteArray b = bytes();
        for (int r = 0; r < longAt(b, 4); ++r)
            out << b.mid(kDbfHead + kDbfRecord * r + 11, 8);
        return out;
    };
    run(request());
    EXPECT_EQ(dates(), (QList<QByteArray>{"20240105", "20240106", "20240108"}));
    GlExportRequest r = request();
    // The filter picks entries with a line on 6000: that drops 5 January, while 7 January stays
    // out for its mode.
    r.WithAcct = QStringLiteral("6000");
    run(r);
    EXPECT_EQ(dates(), (QList<QByteArray>{"20240106", "20240108"}));
    EXPECT_EQ(text(bytes(), kDbfHead + 353 + 25, 10), QByteArray("2710"));  // the entry's other line too
    r.WithAcct.clear();
    r.FrJournal = r.ToJournal = QStringLiteral("KASA");
    run(r);
    EXPECT_EQ(dates(), (QList<QByteArray>{"20240106"}));
}

TEST_F(GlExchangeTest, AppendingWritesByTheFilesOwnGroupsAfterItsRows)
{
    writeFile(fileOfGroups(10, 2));
    const QByteArray old = bytes();
    ASSERT_TRUE(vx::ValidateGlExchangeFile(path));
    addEntry({"BENDR", 20240610, {{"2710", 100, 0}, {"5000", 0, 100}}});
    GlExportRequest r = request();
    r.Append = true;
    const vx::GlExportResult result = run(r);
    EXPECT_EQ(result.Written, 1);
    EXPECT_EQ(result.Rows, 3);
    const QByteArray b = bytes();
    // Both follow from ten groups; 1153 here is the header size and only happens to equal the
    // record size of a 32-group file.
    const int head = 1153;
    const int record = 603;
    ASSERT_EQ(b.size(), head + 3 * record + 1);
    EXPECT_EQ(b.left(4), old.left(4)) << "the header's date stays";
    EXPECT_EQ(longAt(b, 4), 3);
    // From the first descriptor to the end of the two old rows nothing may change; the row count,
    // in the first 32 bytes, does.
    EXPECT_EQ(b.mid(32, head + 2 * record - 32), old.mid(32, head + 2 * record - 32));
    EXPECT_EQ(text(b, head + 2 * record + 353, 10), QByteArray("2710"));
    EXPECT_EQ(b.back(), char(0x1A));

    // An entry of eleven lines does not fit ten groups: the file stays.
    std::vector<vxtest::Line> eleven;
    // Ten debits of 1 and a credit of 10 keep the entry balanced, so the number of lines is what
    // gets it refused.
    for (int i = 0; i < 10; ++i)
        eleven.push_back({"6000", 1, 0});
    eleven.push_back({"5000", 0, 10});
    addTransaction("BENDR", 20240611, eleven);
    QString message;
    // The run covers the earlier entry too, which does fit; it must not be added either.
    EXPECT_EQ(expectError([&] { run(r); }, &message), 1105);
    EXPECT_TRUE(message.endsWith(QStringLiteral("10."))) << qPrintable(message);
    EXPECT_EQ(bytes(), b);
}

TEST_F(GlExchangeTest, FailuresStopsAndRefusedAmountsLeaveTheTargetAsItWas)
{
    addEntry({"BENDR", 20240610, {{"2710", 100, 0}, {"5000", 0, 100}}});
    run(request());
    // The state that each failed run below must leave: one entry, while a second is already saved
    // and would change the file.
    const QByteArray before = bytes();
    addEntry({"BENDR", 20240611, {{"2710", 7, 0}, {"5000", 0, 7}}});
    GlExportRequest append = request();
    append.Append = true;

    // A write that fails at the first, second ... chunk, appending and overwriting alike.
    class FailingFile : public QFile {
    public:
        FailingFile(const QString& aName, qint64 aBudget) : QFile(aName), budget_(aBudget) {}

    protected:
        qint64 writeData(const char* aData, qint64 aLength) override
        {
            // A write longer than what is left fails whole, with -1 as QIODevice reports errors,
            // and takes nothing off the budget.
            if (aLength > budget_)
                return -1;
            budget_ -= aLength;
            return QFile::writeData(aData, aLength);
        }

    private:
        qint64 budget_;
    };
    // Overwriting with two entries needs 3265 + 2 * 1153 + 1 = 5572 bytes, so even the budget of
    // 5500 fails before the end.
    for (const bool toAppend : {true, false})
        for (qint64 budget : {0, 100, 4000, 5500}) {
            SCOPED_TRACE(budget);
            GlExportRequest r = toAppend ? append : request();
            const int32_t code = expectError([&] {
                run(r, {}, [budget](const QString& aName) { return std::make_unique<FailingFile>(aName, budget); });
            });
            EXPECT_EQ(code, 101);
            EXPECT_EQ(bytes(), before);
            // The export may leave no helper file beside the target either.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QString::fromLatin1(vx::kGlExchangeFileName)});
        }

    vx::RunHooks stop;
    int steps = 0;
    // Says no at the first poll and yes from the second, so the run has begun when it is stopped.
    stop.stopRequested = [&steps] { return ++steps > 1; };
    EXPECT_THROW(run(append, stop), vx::RunStopped);
    EXPECT_EQ(bytes(), before);

    // Ten thousand million units are 100000000000000 ten-thousandths, 15 digits; the amount field
    // holds 14, hence the largest amount named in the message, 9999999999,9999.
    addTransaction("BENDR", 20240612, {{"2710", 10000000000.0, 0}, {"5000", 0, 10000000000.0}});
    QString message;
    EXPECT_EQ(expectError([&] { run(append); }, &message), 1017);
    EXPECT_TRUE(message.contains(QStringLiteral("9999999999,9999"))) << qPrintable(message);
    EXPECT_EQ(bytes(), before);

    std::vector<vxtest::Line> many;
    // 32 debits and the credit make 33 lines, one more than a new file has groups.
    for (int i = 0; i < 32; ++i)
        many.push_back({"6000", 1, 0});
    many.push_back({"5000", 0, 32});
    addTransaction("BENDR", 20240613, many);
    // The range takes 13 June alone, to keep the too large amount of 12 June out of the run.
    EXPECT_EQ(expectError([&] { run(request(20240613, 20240613)); }, &message), 1105);
    EXPECT_TRUE(message.endsWith(QStringLiteral("32."))) << qPrintable(message);
    EXPECT_EQ(bytes(), before);

    // Nothing new to append: the file stays and the run says so.
    GlExportRequest none = append;
    none.From = none.To = 20240301;
    EXPECT_EQ(expectError([&] { run(none); }), 1097);
    EXPECT_EQ(bytes(), before);
    // A new file of nothing holds its header and the end mark.
    GlExportRequest empty = request(20240301, 20240301);
    EXPECT_EQ(run(empty).Rows, 0);
    EXPECT_EQ(bytes().size(), kDbfHead + 1);
}

// The file holds the books as they stood when the export began: an entry another user saves
// meanwhile, dated after the ones already written, waits for the next export.
TEST_F(GlExchangeTest, AnEntrySavedWhileTheFileIsWrittenIsLeftForTheNextExport)
{
    for (int32_t d : {20240110, 20240210, 20240310})
        addTransaction("BENDR", d, {{"2710", 5, 0}, {"5000", 0, 5}});
    bool saved = false;
    vx::RunHooks hooks;
    // Runs inside the export: the first step saves an entry and the flag lets later steps pass. 20
    // December lies within the requested range and after the three written dates, so an export
    // still reading live records would reach it.
    hooks.progressStep = [&saved] {
        if (saved)
            return;
        saved = true;
        vxtest::entrySavedByAnotherUser("BENDR", 99, 20241220,
                                        {{"6000", vxtest::RunCompany::money(7)}, {"2710", -vxtest::RunCompany::money(7)}});
    };
    EXPECT_EQ(run(request(), hooks).Rows, 3);
    ASSERT_TRUE(saved);
    EXPECT_EQ(run(request()).Rows, 4);
}

TEST_F(GlExchangeTest, TheCheckNamesWhatIsWrong)
{
    QString message;
    EXPECT_EQ(expectError([&] { vx::ValidateGlExchangeFile(path); }, &message), 2);
    EXPECT_TRUE(message.contains(path));

    // Two groups give 11 fields, a header of 385 bytes (0x0181), a record of 403 (0x0193) and,
    // with one row and the end mark, 789 bytes in all. The damaged copies below are measured
    // against these numbers.
    const QByteArray good = fileOfGroups(2, 1);
    writeFile(good);
    EXPECT_TRUE(vx::ValidateGlExchangeFile(path));
    const vx::GlExchangeLayout l = vx::readGlExchangeLayout(path);
    EXPECT_EQ(l.Groups, 2);
    EXPECT_EQ(l.Rows, 1);
    EXPECT_EQ(l.Offsets.back(), 353 + 25 + 11);

    const struct {
        const char* name;
        std::function<QByteArray()> make;
        int32_t code;
        const char* says;
    } cases[] = {
        {"384 bytes", [] { return QByteArray(384, '\0'); }, 1102, "384"},
        {"header size beyond the file", [&] { QByteArray b = good; b[9] = char(0x7F); return b; }, 1144, ""},
        {"header size too small",
         [&] {
             QByteArray b = good;
             // 0x0180 is 384, one byte less than the 385 that two groups need.
             b[8] = char(0x80);
             b[9] = 0x01;
             return b;
         },
         1144, ""},
        {"header size one byte short",
         [] {
             QByteArray b = fileOfGroups(3, 1);
             // Three groups need 481 bytes (0x01E1); 480 is still more than two groups take, so
             // the size must be matched to whole groups.
             b[8] = char(b[8] - 1);
             return b;
         },
         1144, ""},
        {"no end mark after the descriptors", [&] { QByteArray b = good; b[32 + 32 * 11] = ' '; return b; }, 1144, ""},
        {"a text date", [&] { QByteArray b = good; b[32 + 32 + 11] = 'C'; return b; }, 1145, "2-ojo"},
        {"a short amount of group 2",
         [&] { QByteArray b = good; b[32 + 32 * 10 + 16] = 13; return b; }, 1145, "11-ojo"},
        {"record size too small", [&] { QByteArray b = good; b[10] = char(0x90); return b; }, 1146, ""},
        {"rows beyond the file", [&] { QByteArray b = good; b[4] = 2; return b; }, 1146, ""},
        {"negative rows", [&] { QByteArray b = good; b[7] = char(0x80); return b; }, 1146, ""},
    };
    // Of the other cases, record size 0x0190 is 400 instead of 403, two rows are claimed where one
    // is stored, and 0x80 in the count's top byte makes it negative. The field errors name the
    // field counting from 1: the length changed to 13 is that of field 11, the amount of group 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.make());
        EXPECT_EQ(expectError([&] { vx::ValidateGlExchangeFile(path); }, &message), c.code);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << qPrintable(message);
    }
}

TEST_F(GlExchangeTest, AnotherDbaseReaderOpensTheFile)
{
    addEntry({"BENDR", 20240610, {{"2710", 100, 0}, {"5000", 0, 100}}});
    addEntry({"KASA", 20240611, {{"6000", 2.5, 0}, {"2710", 0, 2.5}}});
    run(request());
    QProcess p;
    // dbfread is a Python package with its own reading of the format; raw=True keeps values as
    // bytes, so the script itself strips the zero padding.
    p.start(vxtest::pythonProgram(),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, dbfread\n"
                            "t = dbfread.DBF(sys.argv[1], raw=True)\n"
                            "print(len(t.fields), len(list(t)))\n"
                            "for r in t: print(r['JOURNAL'].rstrip(b'\\0').decode(), r['DATE'].decode(),"
                            " r['T02AMOUNT'].rstrip(b'\\0').decode())\n"),
             path});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"101 2", "BENDR 20240610 1000000", "KASA 20240611 25000"}));
}

// ---- the dialog ----

class GlExportForm : public GlExchangeTest {
protected:
    TTGl2DBFForm* open()
    {
        auto* f = new TTGl2DBFForm(&main);
        // Delivers the events posted to the form, and only then sets the path, so the test's path
        // stands in place of the default. The caller deletes the form.
        QCoreApplication::sendPostedEvents(f);
        f->elPath->setText(path);
        return f;
    }
    // A stand-in mail program that writes its arguments, one a line, beside itself.
    QString mailStub()
    {
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        QFile script(bin + QStringLiteral("/xdg-email"));
        script.open(QIODevice::WriteOnly);
        // Written aside and renamed, so that the file shows only whole (PATH holds this folder only).
        const QByteArray args = "'" + QFile::encodeName(bin) + "/args";
        script.write("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " + args + ".part' && /bin/mv " + args + ".part' " +
                     args + ".txt'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return bin;
    }
    static QStringList waitForLines(const QString& aFile)
    {
        QElapsedTimer t;
        t.start();
        // Existence is enough to wait for, because the stub renames its finished file into place.
        // After 60 seconds without it the open fails and the list comes back empty, which fails
        // the caller's comparison.
        while (!QFileInfo::exists(aFile) && t.elapsed() < 60000)
            QThread::msleep(20);
        QFile f(aFile);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QWidget main;
};

TEST_F(GlExportForm, DefaultsRunAndTheQuestionForAnExistingFile)
{
    ASSERT_NE(RegisteredDialog(QStringLiteral("TTGl2DBFForm")), nullptr);
    addEntry({"BENDR", 20240105, {{"2710", 1, 0}, {"5000", 0, 1}}});
    addEntry({"KASA", 20240620, {{"6000", 2, 0}, {"2710", 0, 2}}});
    // Built without open(), which would replace the default path that is checked here.
    auto* f = new TTGl2DBFForm(&main);
    QCoreApplication::sendPostedEvents(f);
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 1, 5));
    EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 6, 20));
    EXPECT_EQ(f->elFrJournal->text(), QStringLiteral("BENDR"));
    EXPECT_EQ(f->elToJournal->text(), QStringLiteral("KASA"));
    EXPECT_TRUE(f->elWithAcct->text().isEmpty());
    EXPECT_EQ(QFileInfo(f->elPath->text()), QFileInfo(QDir(ProgramRoot).filePath("GL_TRANS.DBF")));
    QToolButton* mail = f->Button(bbiOUTLOOK);
    ASSERT_NE(mail, nullptr);
    EXPECT_FALSE(mail->isEnabled());
    EXPECT_EQ(mail->toolTip(), QStringLiteral("Siųsti"));

    f->elPath->setText(path);
    f->F10Click();
    EXPECT_EQ(longAt(bytes(), 4), 2);
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("Operacijos perduotos sėkmingai."));
    EXPECT_TRUE(mail->isEnabled());
    EXPECT_EQ(f->DBFileName, path);

    const QByteArray two = bytes();
    boxes.clear();
    // Answers are queued before the click, since the question is asked within F10Click; 1 ends the
    // run without touching the file.
    boxes.queueAnswer(1);  // "Grįžti"
    f->F10Click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().front().text, QStringLiteral("Failas ") + path + QStringLiteral(" jau yra"));
    EXPECT_EQ(bytes(), two);
    boxes.queueAnswer(2);  // "Papildyti"
    f->F10Click();
    // The same two entries are added again, as appending does not look for ones already in the
    // file: 2 + 2 rows.
    EXPECT_EQ(longAt(bytes(), 4), 4);
    boxes.queueAnswer(3);  // "Perrašyti"
    f->F10Click();
    EXPECT_EQ(bytes(), two);

    // Appending nothing says so and leaves the file and the mail button.
    f->dtFrDate->setDate(QDate(2024, 3, 1));
    f->dtToDate->setDate(QDate(2024, 3, 2));
    boxes.clear();
    boxes.queueAnswer(2);
    f->F10Click();
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("Nerasta nei vieno  įrašo, tenkinančio sąlygą."));
    EXPECT_EQ(bytes(), two);
    EXPECT_TRUE(mail->isEnabled());

    // A file of another layout is not appended to.
    writeFile(QByteArray(100, 'x'));
    boxes.clear();
    boxes.queueAnswer(2);
    f->F10Click();
    EXPECT_TRUE(boxes.texts().back().contains(QStringLiteral("384"))) << qPrintable(boxes.texts().back());
    EXPECT_EQ(bytes(), QByteArray(100, 'x'));

    // Earlier than the start date, still 1 March from above, so the run button goes off.
    f->dtToDate->setDate(QDate(2024, 2, 1));
    f->dtDateChange();
    EXPECT_FALSE(f->RunButton()->isEnabled());
    delete f;
}

TEST_F(GlExportForm, TheMailProgramGetsTheSubjectAndTheFileElseThePathIsShown)
{
    addEntry({"BENDR", 20240105, {{"2710", 1, 0}, {"5000", 0, 1}}});
    main.setWindowTitle(QStringLiteral("Bandymas"));
    TTGl2DBFForm* f = open();
    f->F10Click();
    // PATH belongs to the whole process, so it is kept and put back after the last click.
    const QByteArray oldPath = qgetenv("PATH");
    const QString bin = mailStub();
    qputenv("PATH", bin.toLocal8Bit());
    f->OutlookClick();
    EXPECT_EQ(waitForLines(bin + QStringLiteral("/args.txt")),
              (QStringList{QStringLiteral("--subject"), QStringLiteral("Operacijų perdavimas (Bandymas)"),
                           QStringLiteral("--attach"), path, QStringLiteral("Vexador")}));
    EXPECT_TRUE(f->Button(bbiOUTLOOK)->isEnabled());

    // A folder that does not exist, so no mail program is found and the path is shown in a message
    // box instead.
    qputenv("PATH", dir.filePath(QStringLiteral("none")).toLocal8Bit());
    boxes.clear();
    f->OutlookClick();
    qputenv("PATH", oldPath);
    EXPECT_EQ(boxes.texts(), QStringList{path});
    delete f;
}

TEST_F(GlExportForm, TheFolderChooserKeepsTheFileName)
{
    addEntry({"BENDR", 20240105, {{"2710", 1, 0}, {"5000", 0, 1}}});
    TTGl2DBFForm* f = open();
    const QString other = dir.filePath(QStringLiteral("kita"));
    QDir().mkpath(other);
    // One folder is queued for two clicks; the second finds none, which counts as a cancelled
    // chooser.
    boxes.queueFolder(other);
    f->sbPathClick();
    EXPECT_EQ(boxes.folderTitles(), QStringList{QStringLiteral("Į failą")});
    EXPECT_EQ(f->elPath->text(), QDir(other).filePath(QStringLiteral("GL_TRANS.DBF")));
    f->sbPathClick();  // cancelled
    EXPECT_EQ(f->elPath->text(), QDir(other).filePath(QStringLiteral("GL_TRANS.DBF")));
    delete f;
}

TEST_F(GlExportForm, NoEntryNoDialog)
{
    // The error must come from inside open(); if the form did open, it is deleted and the result
    // is 0.
    EXPECT_EQ(expectError([&] { delete open(); }), 1020);
}

}  // namespace
