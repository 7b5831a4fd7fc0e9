/*
 * Checks how a filled template reaches the user: it is saved in the spool folder under its
 * document's name, converted if a PDF is wanted, and handed to the desktop opener. The fixture's
 * own opener notes the file and answers as openerWorks says, so no desktop program starts. PDF
 * tests use a fake office or hide the real one through PATH. Recorded boxes and listings of the
 * spool folder show what the user is told and which files stay.
 */
#include "shell/TemplateOutput.h"

#include "data/DocumentFile.h"
#include "data/Globals.h"
#include "data/SysUtils.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"
#include "shell/ShellOpen.h"
#include "support/CompanyFolders.h"
#include "support/MessageBoxRecorder.h"
#include "support/QtPrint.h"
#include "support/SpoolFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QStringList sorted(QStringList aNames)
{
    // sort works in place, so the list is taken by value and the caller's stays as it was.
    aNames.sort();
    return aNames;
}

class TemplateOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vx::Workbook plain;
        plain.writeText(1, 1, QStringLiteral("Aktas"));
        // The template lies in the spool folder too, so a listing taken before a print already
        // contains it.
        plain.save(templateName);
        vx::setShellOpener([this](const QString& file) {
            opened << file;
            return openerWorks;
        });
    }
    void TearDown() override
    {
        // The opener captures this fixture, so it must be removed before the fixture is destroyed.
        vx::setShellOpener({});
    }

    // Members are built in this order: started and spool need install, and templateName needs
    // spool.
    vxtest::TempInstall install;
    vxtest::CompanyFolders started{install};
    const QDir spool{install.spool()};  // the program's own, as its start gives it
    QString templateName = spool.path() + QStringLiteral("/forma.xlsx");
    QStringList opened;
    bool openerWorks = true;
    vxtest::MessageBoxRecorder boxes;
};

TEST_F(TemplateOutputTest, SpreadsheetIsSavedUnderItsDocumentsNameAndOpened)
{
    vx::TemplateWorkbook book(templateName);
    book.writeText(2, 1, QStringLiteral("Užpildyta"));
    const QString file = ShowTemplateOutput(book, TemplateOutputKind::Spreadsheet, QStringLiteral("Aktas A/7"));
    EXPECT_EQ(file, DocumentFileName(QStringLiteral("Aktas A/7"), QStringLiteral("xlsx")));
    EXPECT_EQ(file, TemplateOutputFileName(TemplateOutputKind::Spreadsheet, QStringLiteral("Aktas A/7")));
    EXPECT_EQ(QFileInfo(file).path() + u'/', SpoolFolder) << "the number's slash makes no folder";
    EXPECT_EQ(opened, QStringList{file});
    EXPECT_TRUE(boxes.shown().isEmpty());
    // Read back from disk, which proves that the filled cell reached the saved file and not just
    // the open workbook.
    EXPECT_EQ(vx::TemplateWorkbook(file).cellText(2, 1), QStringLiteral("Užpildyta"));
}

// Each print under its document's name: another document keeps its own file, the same one
// replaces its own; a PDF leaves no workbook behind, done or failed.
TEST_F(TemplateOutputTest, EveryDocumentHasItsOwnFileAndNoWorkingFileStays)
{
    const QStringList before = vxtest::spoolFiles();
    vx::TemplateWorkbook book(templateName);
    const QString first = TemplateOutputFileName(TemplateOutputKind::Pdf, QStringLiteral("Aktas 1"));
    const QString second = TemplateOutputFileName(TemplateOutputKind::Pdf, QStringLiteral("Aktas 2"));
    {
        // The block ends this fake office before the failing one is set up.
        vxtest::FakeOffice office;
        EXPECT_EQ(ShowTemplateOutput(book, TemplateOutputKind::Pdf, QStringLiteral("Aktas 1")), first);
        EXPECT_EQ(ShowTemplateOutput(book, TemplateOutputKind::Pdf, QStringLiteral("Aktas 2")), second);
        EXPECT_EQ(ShowTemplateOutput(book, TemplateOutputKind::Pdf, QStringLiteral("Aktas 1")), first);
    }
    EXPECT_NE(first, second);
    EXPECT_EQ(opened, (QStringList{first, second, first}));
    EXPECT_EQ(vxtest::spoolFiles(), sorted(before + QStringList{QFileInfo(first).fileName(), QFileInfo(second).fileName()}))
        << "the two PDF files and nothing else";

    opened.clear();
    {
        vxtest::FakeOffice failing(81);
        // The error reaches the caller before the opener is called.
        EXPECT_THROW(ShowTemplateOutput(book, TemplateOutputKind::Pdf, QStringLiteral("Aktas 3")), vx::EWorkbookError);
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(vxtest::spoolFiles(), sorted(before + QStringList{QFileInfo(first).fileName(), QFileInfo(second).fileName()}))
        << "a failed conversion leaves nothing";
}

TEST_F(TemplateOutputTest, AFileTheDesktopCannotOpenIsNamedInABox)
{
    // The opener still notes the file but reports failure; that raises a box, not an exception,
    // and the file name is returned as usual.
    openerWorks = false;
    vx::TemplateWorkbook book(templateName);
    const QString file = ShowTemplateOutput(book, TemplateOutputKind::Spreadsheet, QStringLiteral("Aktas 1"));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nepavyko atidaryti failo %1").arg(file)});
}

// Without an office nothing converts: the workbook, under the document's name, is the user's.
TEST_F(TemplateOutputTest, PdfWithoutTheOfficeOpensNothingAndKeepsTheWorkbook)
{
    vx::TemplateWorkbook book(templateName);
    const QByteArray path = qgetenv("PATH");
    // With PATH reduced to the spool folder no office program is found. PATH belongs to the whole
    // process, so it is restored before the other checks; EXPECT_THROW, unlike ASSERT_THROW, lets
    // the test go on to that line even when it fails.
    qputenv("PATH", spool.path().toUtf8());
    EXPECT_THROW(ShowTemplateOutput(book, TemplateOutputKind::Pdf, QStringLiteral("Aktas 1")), vx::EWorkbookError);
    qputenv("PATH", path);
    EXPECT_TRUE(opened.isEmpty());
    // Unlike the failed conversion above, which leaves no file, the workbook is kept here.
    EXPECT_TRUE(QFile::exists(TemplateOutputFileName(TemplateOutputKind::Spreadsheet, QStringLiteral("Aktas 1"))));
    EXPECT_FALSE(QFile::exists(TemplateOutputFileName(TemplateOutputKind::Pdf, QStringLiteral("Aktas 1"))));
}

}  // namespace
