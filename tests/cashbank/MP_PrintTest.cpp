// The payment order's print: its fixed cells in a template written by the tests, read back
// with openpyxl, and the PDF of the order read back with pdftotext.
#include "cashbank/MP_Dlg.h"
#include "cashbank/MP_Print.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DocStatus.h"
#include "data/DocumentFile.h"
#include "data/Globals.h"
#include "data/Money.h"
#include "data/SysUtils.h"
#include "platform/workbook/CellRefs.h"
#include "platform/workbook/PdfExport.h"
#include "platform/workbook/Workbook.h"
#include "platform_workbook/TemplateFiles.h"
#include "shell/Messages.h"
#include "shell/ShellOpen.h"
#include "shell/ShippedTemplates.h"
#include "shell/TemplateOutput.h"
#include "support/CustomerFiles.h"
#include "support/QtPrint.h"
#include "support/RunCompany.h"
#include "support/SpoolFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

using vxtest::units;

// Runs the payment order window's two print commands and reads the produced files back with other
// programs. SetUp replaces the shell opener, so file names collect in opened and nothing is
// launched, then adds a payer with a bank and writes a small template. showing() stores an order
// and returns the window standing on it; the tests call CtrlF2Click, which gives back the file's
// name, and compare cells, text and the window's note. The payee has neither a customer nor a bank
// record, so one order covers both the found and the missing case.
class MpPrint : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        vx::setShellOpener([this](const QString& aFile) {
            opened << aFile;
            return true;
        });
        docs.addBank("HABA", "Pirmasis bankas");
        docs.addCustomer({.Code = "IMONE", .Register = "300300", .BankCode = "HABA", .Name = "UAB Įmonė"});
        // Each entry is row, column, text: {22, 15} is O22 and {25, 34} is AH25. These two hold
        // the payee's name and bank, and their texts show later whether the print left them alone.
        vxtest::writeCellsTemplate(GeneralFolder + QStringLiteral("Mokejimo nurodymas.xlsx"),
                                   {{1, 1, QStringLiteral("MOKĖJIMO NURODYMAS")},
                                    {22, 15, QStringLiteral("gavėjas")},
                                    {25, 34, QStringLiteral("bankas")},
                                    {40, 60, QStringLiteral("pabaiga")}});
    }
    void TearDown() override
    {
        // The opener captures this fixture, so it has to be taken back before the fixture is
        // destroyed.
        vx::setShellOpener({});
    }

    std::unique_ptr<TMpThForm> showing(int64_t aAmount)
    {
        mp_trans_header_record_type mp{};
        mp.OrderType = motPAYMENT_ORDER;
        mp.Code.setRaw("MN-0042");
        mp.Date = 20240610;
        mp.Payer.Code.setRaw("IMONE");
        mp.Payer.BankCode.setRaw("HABA");
        mp.Payer._Account.setText(QStringLiteral("LT121000011101001000"));
        mp.Payer.Amount = aAmount;
        mp.Payer.Currency.setText(QStringLiteral("EUR"));
        mp.Payee.Code.setRaw("NERA");  // no such customer
        mp.Payee.BankCode.setRaw("NERA");
        mp.Payee._Account.setText(QStringLiteral("LT7300"));
        mp.Description[0].setText(QStringLiteral("Už prekes"));
        mp.Description[2].setText(QStringLiteral("Sąskaita 17"));
        // These two fields are set by number; they come out in AP30 and AN16.
        String2Data(QStringLiteral("0012"), file(dbMPTH), 25, &mp);
        String2Data(QStringLiteral("K-77"), file(dbMPTH), 26, &mp);
        const int32_t at = insert(dbMPTH, mp);
        auto* f = new TMpThForm(&main_);
        // No event loop runs here, so the window's posted WM_AFTERCREATE has to be delivered by
        // hand before a record is shown.
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        EXPECT_TRUE(f->ShowRecordAt(at));
        // The window is also a child of main_. The caller's pointer deletes it first, and Qt then
        // removes it from its parent, so it is not deleted twice.
        return std::unique_ptr<TMpThForm>(f);
    }
    // A cell absent from the file reads as an empty text, the same as an empty cell; checks that
    // need the difference use contains().
    static QString s(const QJsonObject& aCells, const QString& aCell, const QString& aSheet = QStringLiteral("Aktas"))
    {
        return aCells[aSheet + u'!' + aCell].toObject()["v"].toString();
    }

    QStringList opened;
    vxtest::CustomerFiles docs{*this};
    QWidget main_;
};

TEST_F(MpPrint, AccountsGoOneCharacterPerCellInGroupsOfFour)
{
    const std::vector<int> columns = vx::accountColumns(20);
    // One column is left out after each group of four: AH, AM, AR and AW. Twenty characters and
    // four gaps thus run from AD (30) to BA (53).
    const QStringList letters = {"AD", "AE", "AF", "AG", "AI", "AJ", "AK", "AL", "AN", "AO",
                                 "AP", "AQ", "AS", "AT", "AU", "AV", "AX", "AY", "AZ", "BA"};
    // Asserted because the loop below indexes letters by the size of columns.
    ASSERT_EQ(columns.size(), size_t(letters.size()));
    for (size_t i = 0; i < columns.size(); ++i)
        EXPECT_EQ(columns[i], vx::xlsx::columnNumber(letters[qsizetype(i)])) << i;
    EXPECT_TRUE(vx::accountColumns(0).empty());
}

TEST_F(MpPrint, FixedCellsOfTheOrder)
{
    // The 7700 is the 77 cents looked for below, and the large amount makes the words long enough
    // for two cells.
    std::unique_ptr<TMpThForm> f = showing(units(1777777) + 7700);
    ASSERT_TRUE(f->Button(bbiEXCEL)->isEnabled());
    const QString file = DocumentFileName(QStringLiteral("Mokėjimo nurodymas MN-0042"), QStringLiteral("xlsx"));
    EXPECT_EQ(f->CtrlF2Click(f->Button(bbiEXCEL)), file) << "named by the order's kind and number";
    EXPECT_EQ(opened, QStringList{file});
    EXPECT_EQ(f->Note(), QStringLiteral("Skaičiuoklės failas: ") + file) << "the window says where the file went";
    const QJsonObject cells = vxtest::readWithOpenpyxl(file)["cells"].toObject();
    EXPECT_EQ(s(cells, "Y1"), "MN-0042");
    EXPECT_EQ(s(cells, "AL1"), IntDate2LongStr4(20240610));
    const QString iban = QStringLiteral("LT121000011101001000");
    const std::vector<int> columns = vx::accountColumns(20);
    for (size_t i = 0; i < columns.size(); ++i)
        EXPECT_EQ(s(cells, vx::xlsx::cellName(8, columns[i])), iban.mid(qsizetype(i), 1)) << i;
    // AH, AM, AR and AW are the gaps between the groups; AC and BB stand just before and just
    // after the account, so nothing may spill over either end.
    for (const char* gap : {"AH8", "AM8", "AR8", "AW8", "BB8", "AC8"})
        EXPECT_FALSE(cells.contains(QStringLiteral("Aktas!") + QString::fromLatin1(gap))) << gap;
    // Six characters cross one gap: LT73 fills AD to AG, AH is passed over, and 00 goes to AI and
    // AJ.
    EXPECT_EQ(s(cells, "AD20") + s(cells, "AE20") + s(cells, "AF20") + s(cells, "AG20") + s(cells, "AI20") +
                  s(cells, "AJ20"),
              "LT7300");
    EXPECT_EQ(s(cells, "O10"), QString::fromUtf8("UAB Įmonė"));
    EXPECT_EQ(s(cells, "O13"), "300300");
    EXPECT_EQ(s(cells, "AH13"), "Pirmasis bankas");
    // The payee's block stands twelve rows below the payer's: O10 and O22, O13 and O25, AH13 and
    // AH25, with the accounts in rows 8 and 20.
    EXPECT_EQ(s(cells, "O22"), QString::fromUtf8("gavėjas")) << "a missing customer leaves the cell alone";
    EXPECT_FALSE(cells.contains(QStringLiteral("Aktas!O25")));
    EXPECT_EQ(s(cells, "AH25"), "bankas") << "and so does a missing bank";
    EXPECT_EQ(s(cells, "K30"), Money2Text(units(1777777) + 7700));
    EXPECT_EQ(s(cells, "AE30"), "EUR");
    EXPECT_EQ(s(cells, "AP30"), "0012") << "kept as text, its zeros with it";
    EXPECT_EQ(s(cells, "AN16"), "K-77");
    const QString words = s(cells, "J33") + s(cells, "J34");
    // The first piece is a full 60 characters and the rest goes to J34; the two are joined before
    // the words are checked.
    EXPECT_EQ(s(cells, "J33").size(), 60);
    EXPECT_TRUE(words.startsWith(QString::fromUtf8("Vienas milijonas septyni šimtai"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("77"))) << "the cents end the second piece";
    EXPECT_EQ(s(cells, "O36"), QString::fromUtf8("Už prekes"));
    // A description line keeps its own row: index 0 is O36 and index 2 is O38, even with the line
    // between them empty.
    EXPECT_EQ(s(cells, "O38"), "Sąskaita 17");
    EXPECT_TRUE(f->Button(bbiEXCEL)->isEnabled()) << "the command comes back";
}

TEST_F(MpPrint, TheShippedTemplateIsFilledAndThePdfCarriesTheOrder)
{
    // The fixture's own template gone, the shipped one is laid again as the start lays it.
    ASSERT_TRUE(QFile::remove(GeneralFolder + QStringLiteral("Mokejimo nurodymas.xlsx")));
    ASSERT_TRUE(vx::layShippedTemplates(GeneralFolder).contains(QStringLiteral("Mokejimo nurodymas.xlsx")));
    std::unique_ptr<TMpThForm> f = showing(units(12));
    const QJsonObject cells = vxtest::readWithOpenpyxl(f->CtrlF2Click(f->Button(bbiEXCEL)))["cells"].toObject();
    // Hides the fixture's s(), because the sheet of the shipped template is called Nurodymas and
    // that of the tests' own template Aktas.
    const auto s = [&cells](const char* aCell) { return MpPrint::s(cells, QString::fromLatin1(aCell), QStringLiteral("Nurodymas")); };
    EXPECT_EQ(s("Y1"), "MN-0042");
    EXPECT_EQ(s("O10"), QString::fromUtf8("UAB Įmonė"));
    // The twentieth and last character of the payer's account, in the last column of the grid.
    EXPECT_EQ(s("BA8"), "0");
    EXPECT_EQ(s("K30"), Money2Text(units(12)));
    EXPECT_FALSE(s("J33").isEmpty());
    EXPECT_TRUE(s("J34").isEmpty()) << "short words take one piece";
    // Placed after the workbook checks, so that they run even where no converter is installed.
    if (vx::PdfConverterProgram().isEmpty())
        GTEST_SKIP() << "no office program to convert with";
    // The Excel command has already put its file in the list; only the opening of the PDF is to be
    // counted below.
    opened.clear();
    const QString pdf = f->CtrlF2Click(f->Button(bbiADOBE));
    EXPECT_EQ(pdf, DocumentFileName(QStringLiteral("Mokėjimo nurodymas MN-0042"), QStringLiteral("pdf")));
    EXPECT_EQ(vxtest::spoolFiles(),
              (QStringList{QFileInfo(pdf).fileName(),
                           QStringLiteral("Mokėjimo nurodymas MN-0042 ") + DocumentFileCompany() + QStringLiteral(".xlsx")}))
        << "the order's two files and no working file";
    EXPECT_TRUE(pdf.contains(QStringLiteral("MN-0042"))) << qPrintable(pdf);
    EXPECT_EQ(opened, QStringList{pdf});
    EXPECT_EQ(f->Note(), QStringLiteral("PDF failas: ") + pdf);
    QProcess text;
    // The dash makes pdftotext write to standard output instead of a file beside the PDF.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(shown.contains(QStringLiteral("MN-0042"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(Money2Text(units(12)))) << shown.toStdString();
}

TEST_F(MpPrint, AMissingTemplateRestoresTheCommands)
{
    QFile::remove(GeneralFolder + QStringLiteral("Mokejimo nurodymas.xlsx"));
    std::unique_ptr<TMpThForm> f = showing(units(1));
    // The error passes out of CtrlF2Click, and on that way too both buttons have to be enabled
    // again, not only after a finished print.
    EXPECT_THROW(f->CtrlF2Click(f->Button(bbiEXCEL)), vx::EWorkbookError);
    EXPECT_TRUE(f->Button(bbiEXCEL)->isEnabled());
    EXPECT_TRUE(f->Button(bbiADOBE)->isEnabled());
    EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
