// The one naming rule of the files handed to the user: the document's name and the company in
// the spool folder, whatever the texts hold.
#include "data/DocumentFile.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/KBL.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class DocumentFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder has a dot of its own, so a rule applied to the whole path instead of the file
        // name would change it and fail the comparisons.
        SpoolFolder = QStringLiteral("/r/v.1/SPOOL/");
        CurrentCompanyCode.setText(QStringLiteral("DEMO"));
        // All zero bytes make the counted company name empty. The extra byte leaves room for the
        // count in front of the longest name.
        CompanyInfo = QByteArray(vx::gnrl::CompanyNameAt + vx::gnrl::CompanyNameMax + 1, '\0');
    }
    void TearDown() override
    {
        SpoolFolder = spool_;
        CurrentCompanyCode = code_;
        CompanyInfo = company_;
    }

private:
    // These initialisers run when the test object is built, before SetUp overwrites the globals,
    // so TearDown has the earlier values to put back.
    QString spool_ = SpoolFolder;
    code_type code_ = CurrentCompanyCode;
    QByteArray company_ = CompanyInfo;
};

// Every name is one file of the spool folder, never hidden, never climbing out.
void expectOneFileOfTheSpool(const QString& aName)
{
    const QFileInfo file(aName);
    // path() comes without the closing slash, so it is added back. A slash left inside the name
    // would lengthen the path and break the equality.
    EXPECT_EQ(file.path() + u'/', SpoolFolder) << qPrintable(aName);
    EXPECT_FALSE(file.fileName().startsWith(u'.')) << qPrintable(aName);
    EXPECT_FALSE(file.fileName().contains(QStringLiteral(".."))) << qPrintable(aName);
    // The usual limit for one file name is 255 bytes, not characters, and a letter such as ž takes
    // two bytes in UTF-8.
    EXPECT_LE(file.fileName().toUtf8().size(), 255) << qPrintable(aName);
}

TEST_F(DocumentFile, NamePartsCannotLeaveTheSpoolFolder)
{
    // Slashes, back slashes and the refused characters each become one underscore, while a line
    // feed becomes a space. The literal "\x01" "c" is split because c is a hex digit and would
    // otherwise join the escape.
    const struct {
        const char* name;
        QString document, file;
    } cases[] = {
        {"a plain name", QStringLiteral("Kasos pajamų orderis KASA-2"), QStringLiteral("Kasos pajamų orderis KASA-2 DEMO.pdf")},
        {"letters of the language", QStringLiteral("Sąskaita Jonaitė"), QStringLiteral("Sąskaita Jonaitė DEMO.pdf")},
        {"a number with a slash", QStringLiteral("Kasos išlaidų orderis A/17"),
         QStringLiteral("Kasos išlaidų orderis A_17 DEMO.pdf")},
        {"a path", QStringLiteral("../../etc/x"), QStringLiteral("____etc_x DEMO.pdf")},
        {"a back-slashed path", QStringLiteral("IMONE\\jonas"), QStringLiteral("IMONE_jonas DEMO.pdf")},
        {"characters other systems refuse", QStringLiteral("SAM <1>: \"a|b\"?*"), QStringLiteral("SAM _1__ _a_b___ DEMO.pdf")},
        {"dots kept single", QStringLiteral("a.b...c"), QStringLiteral("a.b__.c DEMO.pdf")},
        {"control characters", QString::fromUtf8("a\nb\x01" "c\x7f"), QStringLiteral("a b_c_ DEMO.pdf")},
        {"empty", QString(), QStringLiteral("_ DEMO.pdf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = DocumentFileName(c.document, QStringLiteral("pdf"));
        EXPECT_EQ(name, SpoolFolder + c.file);
        expectOneFileOfTheSpool(name);
    }
}

TEST_F(DocumentFile, TheCompanyIsItsCodeElseItsName)
{
    EXPECT_EQ(DocumentFileName(QStringLiteral("Sąskaita SF-1"), QStringLiteral("xlsx")),
              SpoolFolder + QStringLiteral("Sąskaita SF-1 DEMO.xlsx"));
    // The code is cleaned by the same rule as the document's name, so its slash cannot open a
    // subfolder.
    CurrentCompanyCode.setText(QStringLiteral("A/B"));
    EXPECT_EQ(DocumentFileName(QStringLiteral("Sąskaita SF-1"), QStringLiteral("xlsx")),
              SpoolFolder + QStringLiteral("Sąskaita SF-1 A_B.xlsx"));
    // The name counts only once the code is empty. It is stored in the KBL code page, hence the
    // conversion before it is written into the buffer.
    CurrentCompanyCode = code_type{};
    vx::setCountedTextAt(CompanyInfo, vx::gnrl::CompanyNameAt, vx::gnrl::CompanyNameMax,
                         String2Kbl(QStringLiteral("UAB Medis/Akmuo")));
    EXPECT_EQ(DocumentFileName(QStringLiteral("Sąskaita SF-1"), QStringLiteral("xlsx")),
              SpoolFolder + QStringLiteral("Sąskaita SF-1 UAB Medis_Akmuo.xlsx"));
    // With both empty, the blank before the company has to go too.
    CompanyInfo.fill('\0');
    EXPECT_EQ(DocumentFileName(QStringLiteral("Sąskaita SF-1"), QStringLiteral("xlsx")),
              SpoolFolder + QStringLiteral("Sąskaita SF-1.xlsx"))
        << "no company loaded, no company named";
}

// Two different documents never share a name; one document always gets the same.
TEST_F(DocumentFile, DocumentsTooLongKeepTheirCompanyAndStayApart)
{
    // 120 letters of two bytes make 240; " 2024.01" adds 8 and " DEMO.pdf" adds 9, so the full
    // name is 257 bytes, two over the limit. The two documents differ only in their last digit, so
    // simply cutting the end of the document's text would give both the same name.
    const QString head = QString(120, u'ž');
    const QString first = DocumentFileName(head + QStringLiteral(" 2024.01"), QStringLiteral("pdf"));
    const QString second = DocumentFileName(head + QStringLiteral(" 2024.02"), QStringLiteral("pdf"));
    for (const QString& name : {first, second}) {
        expectOneFileOfTheSpool(name);
        EXPECT_TRUE(name.endsWith(QStringLiteral(" DEMO.pdf"))) << qPrintable(name);
    }
    EXPECT_NE(first, second);
    // The same text must give the same name again, which rules out a counter or a random part as
    // the means of telling long names apart.
    EXPECT_EQ(first, DocumentFileName(head + QStringLiteral(" 2024.01"), QStringLiteral("pdf")));
    // The dots in the dates belong to the name. A rule that took everything after the first dot
    // for a suffix would turn both into "SAM 2024".
    EXPECT_NE(DocumentFileName(QStringLiteral("SAM 2024.01.01-2024.01.31"), QStringLiteral("pdf")),
              DocumentFileName(QStringLiteral("SAM 2024.02.01-2024.02.29"), QStringLiteral("pdf")));
}

}  // namespace
