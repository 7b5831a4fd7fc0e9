#include "shell/TemplateOutput.h"

#include "data/Globals.h"
#include "data/SysUtils.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"
#include "shell/ShellOpen.h"
#include "support/MessageBoxRecorder.h"
#include "support/QtPrint.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TemplateOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = SpoolFolder;
        SpoolFolder = spool.path() + QLatin1Char('/');
        vx::Workbook plain;
        plain.writeText(1, 1, QStringLiteral("Aktas"));
        plain.save(templateName);
        vx::setShellOpener([this](const QString& file) {
            opened << file;
            return openerWorks;
        });
    }
    void TearDown() override
    {
        vx::setShellOpener({});
        SpoolFolder = saved_;
    }

    QTemporaryDir spool;
    QString templateName = spool.path() + QStringLiteral("/forma.xlsx");
    QStringList opened;
    bool openerWorks = true;
    vxtest::MessageBoxRecorder boxes;

private:
    QString saved_;
};

TEST_F(TemplateOutputTest, SpreadsheetIsSavedUnderTheUsersNameAndOpened)
{
    vx::TemplateWorkbook book(templateName);
    book.writeText(2, 1, QStringLiteral("Užpildyta"));
    const QString file = ShowTemplateOutput(book, TemplateOutputKind::Spreadsheet);
    EXPECT_EQ(file, TempXlsFileName());
    EXPECT_EQ(opened, QStringList{file});
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(vx::TemplateWorkbook(file).cellText(2, 1), QStringLiteral("Užpildyta"));
}

TEST_F(TemplateOutputTest, AFileTheDesktopCannotOpenIsNamedInABox)
{
    openerWorks = false;
    vx::TemplateWorkbook book(templateName);
    const QString file = ShowTemplateOutput(book, TemplateOutputKind::Spreadsheet);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nepavyko atidaryti failo %1").arg(file)});
}

TEST_F(TemplateOutputTest, PdfWithoutTheOfficeOpensNothingAndKeepsTheWorkbook)
{
    vx::TemplateWorkbook book(templateName);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", spool.path().toUtf8());
    EXPECT_THROW(ShowTemplateOutput(book, TemplateOutputKind::Pdf), vx::EWorkbookError);
    qputenv("PATH", path);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QFile::exists(TempXlsFileName()));
    EXPECT_FALSE(QFile::exists(SpoolFolder + QStringLiteral("TEMP.PDF")));
}

}  // namespace
