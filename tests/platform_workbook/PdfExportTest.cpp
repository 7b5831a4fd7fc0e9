/*
 * Checks turning a filled template or a saved workbook into a PDF through an outside office
 * program. Two tests run a real conversion and read the PDF back with pdftotext; they are skipped
 * where no office is found. The others steer the search through PATH, to an empty folder or to a
 * fake soffice script, and compare the exact error messages. They also check which files remain
 * after a failure.
 */
#include "platform/workbook/PdfExport.h"

#include "TemplateFiles.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"
#include "support/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Puts only `folder` on the search path while it lives.
class SearchPath {
public:
    // The old value is saved in the initializer, before the body overwrites it.
    explicit SearchPath(const QString& folder) : saved_(qgetenv("PATH")) { qputenv("PATH", folder.toUtf8()); }
    ~SearchPath() { qputenv("PATH", saved_); }

private:
    QByteArray saved_;
};

// A stand-in office program: a shell script in `folder` named soffice.
void writeFakeOffice(const QString& folder, const QByteArray& body)
{
    // An ASSERT here returns from this helper only; the calling test runs on with the failure
    // recorded.
    QFile script(folder + QStringLiteral("/soffice"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n" + body + "\n");
    script.close();
    // Without the execute permission the script could not be started as a program.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class PdfExportTest : public ::testing::Test {
protected:
    // Must stay declared before the two paths below, whose initializers use it.
    QTemporaryDir dir;
    // The document's PDF and the workbook of its name kept when no office can convert it.
    QString xlsx = dir.path() + QStringLiteral("/Aktas 1.xlsx");
    QString pdf = dir.path() + QStringLiteral("/Aktas 1.pdf");
};

TEST_F(PdfExportTest, FilledTemplateBecomesPdfShowingTextsAndComputedTotals)
{
    if (vx::PdfConverterProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed here, so no conversion can be tried";
    vx::TemplateWorkbook book(vxtest::writeActTemplate(dir.path()));
    book.writeText(1, 2, QStringLiteral("UAB Įmonė"));
    // Two copies of row 3 make rows 3 to 5, which the loop below fills.
    book.copyRows(3, 3, 2);
    for (int i = 0; i < 3; ++i) {
        book.writeText(3 + i, 1, QString::number(i + 1));
        book.writeText(3 + i, 4, QStringLiteral("Sąskaita SF-%1").arg(i + 1));
        // The amounts are 10.25, 20.50 and 30.75, so the total looked for in the PDF is 61,50; it
        // is not written by the test, so the workbook's formula must have been computed.
        book.writeNumber(3 + i, 3, 10.25 * (i + 1));
    }
    int waited = 0;
    // Listed before the conversion, so any extra file the conversion leaves behind breaks the
    // comparison below.
    QStringList expected = QDir(dir.path()).entryList(QDir::Files, QDir::Name) << QStringLiteral("Aktas 1.pdf");
    expected.sort();
    // The options are the time limit in seconds and a function called during the wait; the count
    // proves that it was called at least once.
    vx::SaveTemplatePdf(book, pdf, {90, [&] { ++waited; }});
    EXPECT_GT(waited, 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected)
        << "the PDF beside the template, and no workbook it was made from";

    QProcess text;
    // The final "-" sends the text to standard output. pdftotext has to be installed: if it cannot
    // start, the wait returns false and the test fails.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString& expected : {QStringLiteral("UAB Įmonė"), QStringLiteral("Sąskaita SF-1"),
                                    QStringLiteral("Sąskaita SF-3"), QStringLiteral("Iš viso"),
                                    QStringLiteral("61,50"), QStringLiteral("Pabaiga")})
        EXPECT_TRUE(shown.contains(expected)) << expected.toStdString() << " not in:\n" << shown.toStdString();
}

// The office took the desktop's locale for its numbers: under an English desktop an invoice
// printed "61.50" where every window of the program shows "61,50".
TEST_F(PdfExportTest, RegressNumbersPrintInLithuanianWhateverTheDesktopLocale)
{
    if (vx::PdfConverterProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed here, so no conversion can be tried";
    // Both locales write a decimal point, so a comma in the PDF cannot have come from the
    // environment.
    for (const char* locale : {"en_US.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        const QByteArray savedLang = qgetenv("LANG"), savedAll = qgetenv("LC_ALL");
        qputenv("LANG", locale);
        // LC_ALL overrides LANG, so setting LANG alone would have no effect on a machine where
        // LC_ALL is set.
        qputenv("LC_ALL", locale);
        vx::TemplateWorkbook book(vxtest::writeActTemplate(dir.path()));
        book.writeNumber(3, 3, 1234.5);
        vx::SaveTemplatePdf(book, pdf, {90, {}});
        qputenv("LANG", savedLang);
        qputenv("LC_ALL", savedAll);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString shown = QString::fromUtf8(text.readAllStandardOutput());
        // Grouping of thousands may differ, so both spellings pass; the decimal comma is what
        // matters.
        EXPECT_TRUE(shown.contains(QStringLiteral("1234,50")) || shown.contains(QStringLiteral("1 234,50")))
            << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("1234.50"))) << shown.toStdString();
    }
}

TEST_F(PdfExportTest, WithoutTheOfficeTheMessageSaysSoAndTheWorkbookIsWritten)
{
    vx::TemplateWorkbook book(vxtest::writeActTemplate(dir.path()));
    QTemporaryDir empty;
    // With only an empty folder on the search path, no soffice can be found through it, even where
    // the office is installed.
    SearchPath path(empty.path());
    try {
        vx::SaveTemplatePdf(book, pdf);
        ADD_FAILURE() << "converted without an office";
    } catch (const vx::EWorkbookError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("PDF failas nesukurtas: nerasta LibreOffice (programa soffice). "
                                 "Skaičiuoklės failas įrašytas: %1")
                      .arg(xlsx));
    }
    // The message tells the user where the workbook is, so it must really be there, while no PDF
    // may appear.
    EXPECT_TRUE(QFile::exists(xlsx));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PdfExportTest, AnOfficeThatHangsIsStoppedAndOneThatFailsIsReported)
{
    vx::TemplateWorkbook book(vxtest::writeActTemplate(dir.path()));
    // ConvertWorkbookToPdf() takes a workbook already on disk, unlike SaveTemplatePdf(), which is
    // given the open template.
    book.save(xlsx);
    // Stands in for the PDF of an earlier conversion, which each failure below must leave
    // untouched.
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("%PDF old");
    old.close();
    // In the hanging script, exec makes sleep take over the shell's own process, so stopping that
    // process leaves no child running. Its full path is needed because PATH holds only the
    // script's folder. The script that exits with 0 but writes no PDF must count as a failure too.
    struct Case {
        const char* name;
        QByteArray script;
        QString message;
    } cases[] = {
        {"hangs", "exec /bin/sleep 60", QStringLiteral("PDF failas nesukurtas: LibreOffice neatsakė per 1 s ir buvo sustabdyta.")},
        {"fails", "exit 81", QStringLiteral("PDF failas %1 nesukurtas: LibreOffice nepavyko paversti failo %2.").arg(pdf, xlsx)},
        {"writes nothing", "exit 0",
         QStringLiteral("PDF failas %1 nesukurtas: LibreOffice nepavyko paversti failo %2.").arg(pdf, xlsx)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir bin;
        writeFakeOffice(bin.path(), c.script);
        SearchPath path(bin.path());
        try {
            // A limit of 1 second against a sleep of 60 makes the first case end by the time
            // limit; the empty function means nothing is called while waiting.
            vx::ConvertWorkbookToPdf(xlsx, pdf, {1, {}});
            ADD_FAILURE() << "converted";
        } catch (const vx::EWorkbookError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        QFile kept(pdf);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("%PDF old")) << "the last good PDF stays";
    }
}

}  // namespace
