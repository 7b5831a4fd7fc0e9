/*
 * Checks that opening a damaged or foreign file fails with the exact message for its fault, and
 * that a package read and written back keeps its parts. Every refusal case starts from a newly
 * written good template, which a callback then spoils before TemplateWorkbook opens it. The round
 * trip uses XlsxPackage directly and compares the two files member by member.
 */
#include "platform/workbook/XlsxPackage.h"

#include "TemplateFiles.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"
#include "support/QtPrint.h"
#include "support/ZipReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace {

// Adds a member that unpacks as a symbolic link: its data is the target path, and its Unix mode,
// kept in the upper 16 bits of the external attributes, has the link type. The archive must
// already exist, since zip_open gets no create flag.
void addLink(const QString& archive, const char* name)
{
    int error = 0;
    zip_t* zip = zip_open(archive.toUtf8().constData(), 0, &error);
    ASSERT_NE(zip, nullptr);
    // libzip reads the buffer only in zip_close and does not own it (the last argument of
    // zip_source_buffer is 0), so the bytes must live until then.
    static const char target[] = "/etc/passwd";
    zip_source_t* source = zip_source_buffer(zip, target, sizeof target - 1, 0);
    const zip_int64_t index = zip_file_add(zip, name, source, ZIP_FL_OVERWRITE);
    ASSERT_GE(index, 0);
    ASSERT_EQ(zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                               (S_IFLNK | 0777u) << 16),
              0);
    ASSERT_EQ(zip_close(zip), 0);
}

TEST(XlsxPackage, HostileOrBrokenFilesAreRefusedWithTheirFault)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::function<void(const QString&)> spoil;
        QString message;  // %1 is the file
    } cases[] = {
        {"an entry that climbs out",
         [](const QString& f) { vxtest::putZipMember(f, QStringLiteral("xl/../../x"), "x"); },
         QStringLiteral("Failas %1 atmestas: įrašas „xl/../../x“ išeina už paketo ribų.")},
        {"an absolute entry", [](const QString& f) { vxtest::putZipMember(f, QStringLiteral("/tmp/x"), "x"); },
         QStringLiteral("Failas %1 atmestas: įrašas „/tmp/x“ išeina už paketo ribų.")},
        {"a link", [](const QString& f) { addLink(f, "xl/media/link.png"); },
         QStringLiteral("Failas %1 atmestas: įrašas „xl/media/link.png“ yra nuoroda.")},
        {"an oversized part",
         [](const QString& f) {
             // One byte over the limit, the smallest size that must be refused.
             vxtest::putZipMember(f, QStringLiteral("xl/media/big.bin"), QByteArray(vx::xlsx::kMaxPartBytes + 1, 0));
         },
         QStringLiteral("Failas %1 atmestas: dalis „xl/media/big.bin“ per didelė.")},
        {"a DTD with an external entity",
         [](const QString& f) {
             QByteArray xml = vxtest::readZipMember(f, QStringLiteral("xl/workbook.xml"));
             // The document stays well formed, so the refusal must come from the DTD and not from
             // a parse error.
             xml.replace("<workbook ", "<!DOCTYPE workbook [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><workbook ");
             vxtest::putZipMember(f, QStringLiteral("xl/workbook.xml"), xml);
         },
         QStringLiteral("Failas %1 atmestas: dalyje „xl/workbook.xml“ yra DTD.")},
        {"broken XML",
         [](const QString& f) { vxtest::putZipMember(f, QStringLiteral("xl/styles.xml"), "<styleSheet><x>"); },
         QStringLiteral("Failas %1 sugadintas: dalis „xl/styles.xml“ nėra teisingas XML (1 eilutė).")},
        {"not a zip",
         [](const QString& f) {
             // WriteOnly truncates, so nothing of the template's zip structure remains behind the
             // text.
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("Kodas;Suma\n");
         },
         QStringLiteral("Failas %1 nėra .xlsx darbaknygė.")},
        {"a zip without a workbook",
         [](const QString& f) {
             // The template goes first; otherwise the new member would join a package that still
             // has its workbook.
             QFile::remove(f);
             vxtest::putZipMember(f, QStringLiteral("word/document.xml"), "<w/>");
         },
         QStringLiteral("Failas %1 nėra .xlsx darbaknygė.")},
        {"a missing file", [](const QString& f) { QFile::remove(f); },
         QStringLiteral("Nepavyko atidaryti failo %1.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString file = vxtest::writeActTemplate(folder.path());
        c.spoil(file);
        // Listed after the spoiling, because a case may remove the file itself; the list is then
        // empty and must stay so.
        const QStringList before = QDir(folder.path()).entryList(QDir::Files);
        try {
            vx::TemplateWorkbook book(file);
            ADD_FAILURE() << "opened";
        } catch (const vx::EWorkbookError& e) {
            // The whole text is compared, with the path in place of %1, so a refusal for another
            // reason also fails the case.
            EXPECT_EQ(e.message(), c.message.arg(file));
        }
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), before) << "nothing is written";
    }
}

TEST(XlsxPackage, SavedPackageKeepsEveryPartInOrder)
{
    QTemporaryDir dir;
    const QString file = vxtest::writeActTemplate(dir.path());
    const vx::xlsx::XlsxPackage package = vx::xlsx::XlsxPackage::read(file);
    const QString copy = dir.path() + QStringLiteral("/copy.xlsx");
    package.write(copy);
    const vx::xlsx::XlsxPackage again = vx::xlsx::XlsxPackage::read(copy);
    // Equal names in equal order; the loop below then compares the unpacked content, so a
    // different compression of the same bytes would pass.
    EXPECT_EQ(again.names(), package.names());
    for (const QString& name : package.names()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(vxtest::readZipMember(copy, name), vxtest::readZipMember(file, name));
    }
}

}  // namespace
