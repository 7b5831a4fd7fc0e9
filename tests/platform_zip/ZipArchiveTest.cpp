// The zip kit against python3's zipfile (an independent reader and writer): what the writer
// makes opens there with every entry Deflate compressed and whole; a write failing at any step,
// a cancel and an unreadable source leave nothing under the archive's name, not even a
// temporary file, and an older archive as it was; the reader lists kinds and sizes, extracts
// whole entries and refuses one larger than it declares, a damaged one, a link and a way out.
#include "platform/zip/ZipArchive.h"

#include "support/FailingFile.h"
#include "support/Python.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using vx::zip::EZipError;
using vx::zip::ZipEntryKind;
using vx::zip::ZipFault;
using vx::zip::ZipReader;
using vx::zip::ZipWriter;

// Replaces any earlier content. A failed open ends only this helper, not the calling test, because
// ASSERT_TRUE merely returns from the function it stands in.
void writeFile(const QString& aPath, const QByteArray& aBytes)
{
    QFile f(aPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aBytes);
}

// A file that cannot be opened reads as empty, so compare the result with content known not to be
// empty.
QByteArray readFile(const QString& aPath)
{
    QFile f(aPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Bytes that do not compress to nothing: a long archive needs many writes.
QByteArray noise(int aSize)
{
    QByteArray b(aSize, 0);
    // A fixed seed gives the same bytes on every run, so the number of writes does not vary
    // because of the data.
    uint32_t x = 12345;
    for (char& c : b) {
        x = x * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods. The unsigned product wraps modulo 2^32: the first step gives 3554416254, whose
        // top byte is 211.
        c = char(x >> 24);
    }
    return b;
}

// Gives each test its own folder with three sources: one that hardly compresses, one that
// compresses very well and one with no bytes at all. Tests compare the folder's listing before and
// after to find leftovers.
class ZipKit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writeFile(path(QStringLiteral("big.bin")), noise(600000));
        writeFile(path(QStringLiteral("text.txt")), QByteArray(100000, 'a'));
        writeFile(path(QStringLiteral("empty")), {});
    }
    // The opener is static state of ZipWriter. Left set, it would reach the next test and call a
    // lambda whose captured locals are gone.
    void TearDown() override { ZipWriter::setOpenerForTests({}); }

    QString path(const QString& aName) const { return dir.path() + u'/' + aName; }

    // The order of the calls fixes the entry indexes the tests use: 0 is big.bin, 1 text.txt, 2
    // empty and 3 the entry made from memory. Errors from close pass through to the caller, and an
    // empty aGoOn means that nobody asks for a cancel.
    void writeArchive(const QString& aArchive, const std::function<bool()>& aGoOn = {})
    {
        ZipWriter zip(aArchive);
        zip.addFile(QStringLiteral("big.bin"), path(QStringLiteral("big.bin")));
        zip.addFile(QStringLiteral("text.txt"), path(QStringLiteral("text.txt")));
        zip.addFile(QStringLiteral("empty"), path(QStringLiteral("empty")));
        zip.addBytes(QStringLiteral("Šaltinis.txt"), "lietuviškai");
        zip.close(aGoOn);
    }

    // Hidden files are included so that a temporary file with a leading dot is seen too. Folders
    // are not listed.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir dir;
};

TEST_F(ZipKit, AnArchiveOpensInAnotherReaderWithEveryEntryDeflatedAndWhole)
{
    const QString archive = path(QStringLiteral("FIRMA.001"));
    writeArchive(archive);
    EXPECT_TRUE(vx::zip::isValidZip(archive));
    // The script prints name, size, whether the method is 8 (Deflate) and whether the CRC of the
    // unpacked data agrees. Sizes count UTF-8 bytes: lietuviškai has 11 letters, and š takes two
    // bytes, so 12 is expected for the last entry.
    EXPECT_EQ(vxtest::runPython(QStringLiteral("import sys,zipfile,zlib\n"
                                    "z=zipfile.ZipFile(sys.argv[1])\n"
                                    "assert z.testzip() is None\n"
                                    "for i in z.infolist(): print(i.filename, i.file_size, i.compress_type==8, "
                                    "zlib.crc32(z.read(i))==i.CRC)"),
                     {archive}),
              QStringLiteral("big.bin 600000 True True\ntext.txt 100000 True True\nempty 0 True True\n"
                             "Šaltinis.txt 22 True True")
                  .replace(QStringLiteral("22"), QString::number(QByteArray("lietuviškai").size())));

    ZipReader reader(archive);
    ASSERT_EQ(reader.entries().size(), 4);
    EXPECT_EQ(reader.entries()[0].kind, ZipEntryKind::File);
    EXPECT_EQ(reader.entries()[0].size, 600000);
    reader.extract(0, path(QStringLiteral("out.bin")));
    EXPECT_EQ(readFile(path(QStringLiteral("out.bin"))), readFile(path(QStringLiteral("big.bin"))));
    EXPECT_EQ(reader.read(3, 100), QByteArray("lietuviškai"));
    // Entry 1 holds 100000 bytes, one more than the limit passed here.
    EXPECT_THROW(reader.read(1, 99999), EZipError) << "more than the caller takes";
    // The sort is case sensitive, so the upper-case archive name comes before the sources.
    EXPECT_EQ(files(), (QStringList{QStringLiteral("FIRMA.001"), QStringLiteral("big.bin"), QStringLiteral("empty"),
                                    QStringLiteral("out.bin"), QStringLiteral("text.txt")}))
        << "no temporary file stays";
}

TEST_F(ZipKit, AFailureAtAnyWriteOrACancelLeavesTheOlderArchiveAndNoTemporaryFile)
{
    const QString archive = path(QStringLiteral("FIRMA.000"));
    writeFile(archive, "older archive");
    // Taken with the older archive in place, so the same list holds after a failed run and also
    // after the one that replaces it.
    const QStringList before = files();
    int failures = 0;
    // Each round moves the failure one write further. When n passes the number of writes an
    // archive needs, nothing fails any more and the break ends the loop.
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        int writes = 0;
        // The lambda refers to n and writes of this round, so it has to be set anew each time,
        // with the count back at zero.
        ZipWriter::setOpenerForTests(
            [&](const QString& temp) { return std::make_unique<vxtest::FailingFile>(temp, n, &writes); });
        try {
            writeArchive(archive);
            break;
        } catch (const EZipError& e) {
            ++failures;
            EXPECT_EQ(e.fault(), ZipFault::Write);
            EXPECT_TRUE(e.message().contains(QStringLiteral("diske nebėra vietos"))) << e.what();
        }
        EXPECT_EQ(readFile(archive), QByteArray("older archive"));
        EXPECT_EQ(files(), before);
        // Stops the test if the archive never completes, which would otherwise loop for ever.
        ASSERT_LT(n, 10000);
    }
    EXPECT_GT(failures, 3) << "the archive is written in pieces";
    EXPECT_TRUE(vx::zip::isValidZip(archive)) << "the run that completes replaces the older archive";

    // The last opener still refers to a counter that went out of scope with the loop, so it must
    // go before the next archive is written.
    ZipWriter::setOpenerForTests({});
    int asked = 0;
    try {
        // The first question is answered with yes and the second with no (1 < 2, then 2 < 2), so
        // the cancel arrives after the work has been allowed to begin.
        writeArchive(path(QStringLiteral("FIRMA.002")), [&] { return ++asked < 2; });
        ADD_FAILURE() << "not cancelled";
    } catch (const EZipError& e) {
        EXPECT_EQ(e.fault(), ZipFault::Cancelled);
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("FIRMA.002"))));
    EXPECT_EQ(files(), before);
}

TEST_F(ZipKit, AnUnreadableSourceIsNamedAndNothingIsWritten)
{
    // A folder under a file's name: found, opened, and failing at the first read, as an
    // unreadable file does for every user (the tests may run as the superuser).
    const QString secret = path(QStringLiteral("secret.db"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("secret.db")));
    // The folder secret.db is not in this list, since files() leaves folders out.
    const QStringList before = files();
    ZipWriter zip(path(QStringLiteral("FIRMA.001")));
    zip.addFile(QStringLiteral("text.txt"), path(QStringLiteral("text.txt")));
    zip.addFile(QStringLiteral("secret.db"), secret);
    try {
        // The failure is expected here and not earlier: addFile stands outside the try, so an
        // exception from it would fail the test.
        zip.close();
        ADD_FAILURE() << "written";
    } catch (const EZipError& e) {
        EXPECT_TRUE(e.message().contains(secret)) << e.what();
    }
    EXPECT_EQ(files(), before);
}

TEST_F(ZipKit, AMissingFolderFailsTheClose)
{
    // Naming an archive in an absent folder must not throw by itself; the fault is reported by
    // close, with the full path in the message.
    ZipWriter zip(path(QStringLiteral("nėra/FIRMA.001")));
    zip.addFile(QStringLiteral("text.txt"), path(QStringLiteral("text.txt")));
    try {
        zip.close();
        ADD_FAILURE() << "written";
    } catch (const EZipError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nepavyko įrašyti archyvo %1: nėra tokio aplanko.")
                                   .arg(path(QStringLiteral("nėra/FIRMA.001"))));
    }
}

// Archives another writer made: python3's zipfile, then bytes changed where the case says.
TEST_F(ZipKit, TheReaderListsKindsAndRefusesWhatIsNotWhole)
{
    const QString archive = path(QStringLiteral("in.zip"));
    // System 3 is Unix, and mode 0o120777 in the upper 16 bits of the attributes marks a symbolic
    // link. The script prints nothing when it succeeds, hence the empty string expected.
    ASSERT_EQ(vxtest::runPython(QStringLiteral("import sys,zipfile\n"
                                    "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                                    "z.writestr('dir/','')\n"
                                    "z.writestr('dir/a.txt','A'*5000)\n"
                                    "i=zipfile.ZipInfo('link')\n"
                                    "i.create_system=3\n"
                                    "i.external_attr=(0o120777<<16)\n"
                                    "z.writestr(i,'/etc/passwd')\n"
                                    "z.close()"),
                     {archive}),
              QString());
    {
        ZipReader reader(archive);
        ASSERT_EQ(reader.entries().size(), 3);
        EXPECT_EQ(reader.entries()[0].kind, ZipEntryKind::Folder);
        EXPECT_EQ(reader.entries()[1].kind, ZipEntryKind::File);
        EXPECT_EQ(reader.entries()[1].size, 5000);
        EXPECT_EQ(reader.entries()[2].kind, ZipEntryKind::Link);
        // A link can be listed, so the archive opens; only extracting it is refused, and no file
        // may appear under the target name.
        try {
            reader.extract(2, path(QStringLiteral("link")));
            ADD_FAILURE() << "a link extracted";
        } catch (const EZipError& e) {
            EXPECT_EQ(e.fault(), ZipFault::Link);
        }
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("link"))));
    }

    struct Case {
        const char* name;
        // The byte offsets follow the zip layout. The unpacked size stands at 22 in the local
        // header and at 24 in the central one, and both are set to 100 over 5000 stored bytes.
        // With the 30-byte local header and the 5 letters of a.txt, data starts at 35, so byte 100
        // lies inside it and its flipped bit breaks the CRC.
        QString script;  // changes the archive sys.argv[1]
        ZipFault fault;
        // True when the constructor must already refuse the archive, false when it opens and only
        // the extraction finds the damage.
        bool atOpen;
    } cases[] = {
        {"a way out",
         QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'w')\nz.writestr('../x','x')\nz.close()"),
         ZipFault::Outside, true},
        {"an absolute name",
         QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'w')\nz.writestr('/etc/x','x')\nz.close()"),
         ZipFault::Outside, true},
        {"a stored entry larger than it declares",
         QStringLiteral("import sys,zipfile,struct\nz=zipfile.ZipFile(sys.argv[1],'w')\nz.writestr('a.txt','A'*5000)\n"
                        "z.close()\nb=bytearray(open(sys.argv[1],'rb').read())\n"
                        "c=b.rfind(b'PK\\x01\\x02')\nb[c+24:c+28]=struct.pack('<I',100)\n"
                        "b[22:26]=struct.pack('<I',100)\nopen(sys.argv[1],'wb').write(b)"),
         ZipFault::Damaged, false},
        // Garbage in place of the compressed data: damage, whatever the inflater makes of it.
        {"garbage data",
         QStringLiteral("import sys,zipfile,random\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                        "z.writestr('a.txt','A'*50000)\nz.close()\nb=bytearray(open(sys.argv[1],'rb').read())\n"
                        "random.seed(7)\nn=len(b[30+5:b.find(b'PK\\x01\\x02')])\n"
                        "b[35:35+n]=bytes(random.getrandbits(8) for _ in range(n))\nopen(sys.argv[1],'wb').write(b)"),
         ZipFault::Damaged, false},
        {"a changed byte",
         QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'w')\nz.writestr('a.txt','A'*5000)\n"
                        "z.close()\nb=bytearray(open(sys.argv[1],'rb').read())\nb[100]^=1\n"
                        "open(sys.argv[1],'wb').write(b)"),
         ZipFault::Damaged, false},
        {"no zip", QStringLiteral("import sys\nopen(sys.argv[1],'w').write('Kodas;Suma')"), ZipFault::NotZip, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString spoilt = path(QStringLiteral("spoilt.zip"));
        QFile::remove(spoilt);
        ASSERT_EQ(vxtest::runPython(c.script, {spoilt}), QString());
        const QString target = path(QStringLiteral("a.txt"));
        try {
            ZipReader reader(spoilt);
            // Reached only if the constructor did not throw, which is wrong for the cases refused
            // at opening.
            EXPECT_FALSE(c.atOpen) << "opened";
            reader.extract(0, target);
            ADD_FAILURE() << "extracted";
        } catch (const EZipError& e) {
            EXPECT_EQ(e.fault(), c.fault) << e.what();
        }
        // The target is absent before every case, so its presence would mean that a refused
        // extraction left output behind.
        EXPECT_FALSE(QFile::exists(target)) << "nothing half-written";
        if (c.fault == ZipFault::NotZip) {
            EXPECT_FALSE(vx::zip::isValidZip(spoilt));
        }
    }
    // A missing file is answered with false, not with an exception.
    EXPECT_FALSE(vx::zip::isValidZip(path(QStringLiteral("nėra.zip"))));
}

}  // namespace
