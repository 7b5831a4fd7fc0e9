// The shipped print templates laid into a folder: each one missing is written in the stored
// code page, one already there is left as the user made it.
#include "shell/ShippedTemplates.h"

#include "data/KBL.h"
#include "data/VxError.h"
#include "support/QtPrint.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives an empty array both for an empty file and for one that cannot be opened, so a missing
// template shows up as a failed comparison in the checks below.
QByteArray contents(const QString& aFile)
{
    QFile f(aFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ShippedTemplates, MissingOnesAreLaidAndAUsersOwnIsKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Put in place before the first call, which is why REMIND.FRM is absent from the list expected
    // below.
    QFile own(dir.filePath("REMIND.FRM"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("mano\r\n");
    own.close();

    // The result names the files this call wrote, and the comparison depends on their order:
    // capitals come before small letters, so SD.xlsx stands ahead of kio.xlsx.
    EXPECT_EQ(vx::layShippedTemplates(dir.path()), (QStringList{"AktasDelSkoluSuderinimo.xlsx", "Atsargu_sarasas.xlsx",
                                                                "Avanso_apyskaita.xlsx", "FA_inventorizacija.xlsx",
                                                                "ITIEAktas.xlsx", "Invoice.xlsx",
                                                                "Mokejimo nurodymas.xlsx", "Purchase.xlsx",
                                                                "RECONCIL.FRM", "SD.xlsx", "kio.xlsx", "kpo.xlsx", "ppk.xlsx"}));
    EXPECT_EQ(contents(dir.filePath("REMIND.FRM")), "mano\r\n");
    // An .xlsx file is a ZIP archive, and those begin with the bytes PK.
    EXPECT_TRUE(contents(dir.filePath("Invoice.xlsx")).startsWith("PK")) << "a spreadsheet, laid as built";
    const QByteArray reconcil = contents(dir.filePath("RECONCIL.FRM"));
    EXPECT_TRUE(reconcil.startsWith("@WIDTH="));
    EXPECT_TRUE(reconcil.contains("\r\n"));
    EXPECT_TRUE(Kbl2String(reconcil).contains("SKOLŲ SUDERINIMO AKTAS")) << "stored in the legacy code page";
    // The UTF-8 bytes of the letter must be absent, which shows that the text was converted and
    // not copied through.
    EXPECT_FALSE(reconcil.contains(QStringLiteral("Ų").toUtf8()));

    // With one file gone, the next call lays just that one; the call after it finds nothing
    // missing and returns an empty list.
    ASSERT_TRUE(QFile::remove(dir.filePath("REMIND.FRM")));
    EXPECT_EQ(vx::layShippedTemplates(dir.path()), QStringList{"REMIND.FRM"});
    EXPECT_TRUE(vx::layShippedTemplates(dir.path()).isEmpty());
}

TEST(ShippedTemplates, AFolderThatCannotBeWrittenNamesTheTemplate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    try {
        // NERA is never created inside the temporary folder, so there is nowhere to write and the
        // call has to throw.
        vx::layShippedTemplates(dir.filePath("NERA"));
        FAIL() << "no error";
    } catch (const vx::Error& e) {
        EXPECT_TRUE(e.message().contains("NERA")) << qPrintable(e.message());
    }
}

}  // namespace

namespace {

TEST(ShippedTemplates, AnEditedSpreadsheetTemplateStaysByteForByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(vx::layShippedTemplates(dir.path()).contains(QStringLiteral("Avanso_apyskaita.xlsx")));
    const QString laid = dir.filePath("Avanso_apyskaita.xlsx");
    EXPECT_TRUE(contents(laid).startsWith("PK"));
    // The user's own version: the shipped one with something after it.
    const QByteArray edited = contents(laid) + "naudotojo";
    // The edited copy still begins with PK, so it remains recognisable as a spreadsheet and
    // differs from the shipped one only at its end.
    QFile own(laid);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write(edited);
    // Closing flushes the buffered bytes, so the next call and the final comparison see the whole
    // edited file.
    own.close();
    EXPECT_TRUE(vx::layShippedTemplates(dir.path()).isEmpty());
    EXPECT_EQ(contents(laid), edited);
}

}  // namespace
