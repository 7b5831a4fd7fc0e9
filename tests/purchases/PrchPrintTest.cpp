// The purchase print: templates written by the tests with another library, filled through
// the purchase dialog and read back with openpyxl.
#include "purchases/PrchForm.h"

#include "PrchLinkFixture.h"
#include "data/DUtils.h"
#include "data/DocumentFile.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/SysUtils.h"
#include "platform/workbook/PdfExport.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"
#include "platform_workbook/TemplateFiles.h"
#include "shell/ShellOpen.h"
#include "shell/ShippedTemplates.h"
#include "shell/TemplateOutput.h"
#include "support/QtPrint.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using vxtest::SheetCell;

// Each test follows the same path: showing() stores a purchase and opens the print dialog on it,
// templateOf() writes a small template workbook, and print() runs the dialog's Excel command and
// hands back the cells as openpyxl reads them. The lookups v() and t() expect the template's sheet
// to be named "Aktas".
class PrchPrint : public vxtest::PrchLinkFixture {
protected:
    PrchPrint()
    {
        // Takes the place of the real shell, so a finished print is only noted in `opened` and no
        // viewer starts. The lambda holds `this`, so it must not outlive the fixture.
        vx::setShellOpener([this](const QString& aFile) {
            opened << aFile;
            return true;
        });
        // The buyer that showing() puts on its purchases; this name is what @PAYER.NAME prints.
        customers.addCustomer({.Code = "PIRK", .Register = "300", .VatCode = "LT300", .Name = "UAB Pirkėjas"});
    }
    ~PrchPrint() override
    {
        // Removes the recorder while `opened` still exists; left in place, a later print would
        // append to a destroyed list.
        vx::setShellOpener({});
    }

    // The dialog on a stored purchase of these lines (money x 10000 in the header).
    TPrchPrtForm* showing(purchase_header_record_type aHeader, const std::vector<vxtest::PrchLinkLine>& aLines)
    {
        // The header came by value, so the caller's copy keeps its own buyer. A test that sets
        // SoldTo itself has it overwritten here.
        aHeader.SoldTo.Code.setRaw("PIRK");
        // storePurchase gives the lines the header's number, so a test may rename the purchase
        // before calling showing() and its lines still belong to it.
        const int32_t at = storePurchase(aHeader, aLines);
        auto* f = open<TPrchPrtForm>();
        EXPECT_TRUE(f->ShowRecordAt(at));
        return f;
    }
    QString templateOf(const std::vector<SheetCell>& aCells, const std::map<int, double>& aHeights = {})
    {
        // The file name is the same on each call, so a test that prints in a loop has to use one
        // template before writing the next. Rows and columns count from 1: {2, 1} is A2.
        return vxtest::writeCellsTemplate(install.spool() + QStringLiteral("/forma.xlsx"), aCells, aHeights);
    }
    // The file of the shown purchase's print.
    static QString printFile(TPrchPrtForm* f, const char* aExtension)
    {
        // The purchase number is what tells the files of one test apart, which is why the looping
        // tests give each purchase a number of its own.
        return DocumentFileName(QStringLiteral("Įsigijimo sąskaita ") + f->CurPcHd().PrchCode.text().trimmed(),
                                QString::fromLatin1(aExtension));
    }
    // Prints to the purchase's workbook and reads it back.
    QJsonObject print(TPrchPrtForm* f, const QString& aTemplate)
    {
        f->PrintForm(f->Button(bbiEXCEL), aTemplate);
        const QString file = printFile(f, "xlsx");
        // value() gives an empty string for index -1, so a print that opened nothing fails the
        // comparison and does not read out of bounds. The last entry is taken because a test may
        // print several times.
        EXPECT_EQ(opened.value(opened.size() - 1), file);
        EXPECT_EQ(f->Note(), QStringLiteral("Skaičiuoklės failas: ") + file) << "the window says where the file went";
        const QJsonObject read = vxtest::readWithOpenpyxl(file);
        // Kept whole because only the cells are returned; the row heights are read from here
        // afterwards.
        sheet_ = read;
        return read["cells"].toObject();
    }
    static QJsonValue v(const QJsonObject& aCells, const char* aCell)
    {
        // A cell absent from the file gives null just like an empty one: toObject() of a missing
        // entry is an empty object, and indexing that temporary creates a null under "v". The
        // isNull() checks rely on this.
        return aCells[QStringLiteral("Aktas!") + QString::fromLatin1(aCell)].toObject()["v"];
    }
    // The cell's type as openpyxl names it: "n" for a number, "s" for text. An absent cell gives
    // an empty string.
    static QString t(const QJsonObject& aCells, const char* aCell)
    {
        return aCells[QStringLiteral("Aktas!") + QString::fromLatin1(aCell)].toObject()["t"].toString();
    }

    // Files handed to the shell opener, in order; empty means that no print got as far as opening
    // its result.
    QStringList opened;
    QJsonObject sheet_;
};

// For expected texts with Lithuanian letters, which fromLatin1 would garble; the placeholder tags
// are plain ASCII and do not need it.
QString u8(const char* s) { return QString::fromUtf8(s); }

TEST_F(PrchPrint, PlaceholdersOldNamesAndCellsWithoutOne)
{
    purchase_header_record_type h = prchHeader(1210000, "P21", 210000);
    h.PrchCode.setRaw("AB-1234");
    h.DueDays = 21;
    // The line gives 2 x 250.00 = 500.00 while the header says 121.00, so the checks can tell a
    // sum taken from the lines (@32) from the header's total (@TOTAL, @35).
    TPrchPrtForm* f = showing(h, {{"P1", 2, 25000}});
    const QJsonObject cells = print(f, templateOf({{1, 1, QStringLiteral("@TOTAL")},
                                                   {2, 1, QStringLiteral("Suma be PVM @32")},
                                                   {3, 1, QStringLiteral("info@imone.lt")},
                                                   {4, 1, QStringLiteral("Data: @03")},
                                                   {5, 1, QStringLiteral("@99")},
                                                   {6, 1, QStringLiteral("@78")},
                                                   {6, 2, QStringLiteral("@79")},
                                                   {7, 1, QStringLiteral("@37")},
                                                   {8, 1, QStringLiteral("@PAYER.NAME")},
                                                   {8, 2, QStringLiteral("@VENDOR.NAME")},
                                                   {9, 1, QStringLiteral("@04 @35")},
                                                   {10, 1, QStringLiteral("Be vietos")}}));
    // Header money is in units of 1/10000: 1210000 is 121.00.
    EXPECT_EQ(v(cells, "A1").toDouble(), 121.0);
    EXPECT_EQ(t(cells, "A1"), "n");
    EXPECT_EQ(v(cells, "A2").toDouble(), 500.0);  // the label goes with the placeholder
    // An "@" inside ordinary text counts as an unknown placeholder too, and the whole cell is
    // emptied, not just the part after the sign.
    EXPECT_TRUE(v(cells, "A3").isNull());
    EXPECT_EQ(v(cells, "A4").toString(), "2024.06.10");
    EXPECT_TRUE(v(cells, "A5").isNull());  // "@" without a placeholder of this template
    // The serial is the leading letters and the rest is the number; the dash stays with the
    // number.
    EXPECT_EQ(v(cells, "A6").toString(), "AB");
    EXPECT_EQ(v(cells, "B6").toString(), "-1234");
    EXPECT_EQ(v(cells, "A7").toString(), u8("APMOKĖTI PER 21 DIENŲ."));
    // The payer comes from the header's SoldTo (PIRK), the vendor from its From (TIEK).
    EXPECT_EQ(v(cells, "A8").toString(), u8("UAB Pirkėjas"));
    EXPECT_EQ(v(cells, "B8").toString(), u8("Klientas TIEK"));
    EXPECT_EQ(v(cells, "A9").toDouble(), 121.0);  // the highest number wins
    EXPECT_EQ(v(cells, "A10").toString(), "Be vietos");
    EXPECT_TRUE(f->Button(bbiEXCEL)->isEnabled());  // given back after the run
}

TEST_F(PrchPrint, NumberPartsAndPaymentTerms)
{
    // Covers the split and the wording of the term: "0012" has no letters and so no serial, "PS
    // 7/2" loses the blank between its parts, "X" has no number part. 22 takes DIENAS but 12 takes
    // DIENŲ, although both end in 2, and 0 days prints no term.
    struct Case {
        const char* Number;
        int Days;
        const char* Serial;
        const char* No;
        const char* Term;
    } cases[] = {{"AB-1234", 21, "AB", "-1234", "APMOKĖTI PER 21 DIENŲ."},
                 {"0012", 22, "", "0012", "APMOKĖTI PER 22 DIENAS."},
                 {"PS 7/2", 12, "PS", "7/2", "APMOKĖTI PER 12 DIENŲ."},
                 {"X", 0, "X", "", ""}};
    int n = 0;
    for (const Case& c : cases) {
        purchase_header_record_type h = prchHeader(0);
        h.PrchCode.setRaw(c.Number);
        h.DueDays = uint8_t(c.Days);
        TPrchPrtForm* f = showing(h, {});
        const QJsonObject cells =
            print(f, templateOf({{1, 1, QStringLiteral("@01")}, {1, 2, QStringLiteral("@78")},
                                 {1, 3, QStringLiteral("@79")}, {1, 4, QStringLiteral("@PAY_IN")}}));
        EXPECT_EQ(v(cells, "A1").toString(), c.Number) << c.Number;
        EXPECT_EQ(t(cells, "A1"), "s") << c.Number;  // a leading zero stays
        // An expected "" also matches a cell left empty, since toString() of null is an empty
        // string.
        EXPECT_EQ(v(cells, "B1").toString(), c.Serial) << c.Number;
        EXPECT_EQ(v(cells, "C1").toString(), c.No) << c.Number;
        EXPECT_EQ(v(cells, "D1").toString(), u8(c.Term)) << c.Number;
        ++n;
    }
    // A case added to the table needs this count raised as well.
    EXPECT_EQ(n, 4);
}

TEST_F(PrchPrint, LineRowsAreCopiedForEveryLineAndPushTheRowsBelowDown)
{
    purchase_header_record_type h = prchHeader(0);
    // Unit costs are in cents. The second line has no product, quantity, cost or tax code, which
    // makes it the empty one; the last has no product either but has an amount, so it is printed.
    TPrchPrtForm* f = showing(h, {{"P1", 2, 250}, {"", 0, 0, ""}, {"P1", 3, 100}, {"", 1, 5050}});
    const QJsonObject cells = print(f, templateOf({{1, 1, QStringLiteral("Nr.")},
                                                   {2, 1, QStringLiteral("@24")},
                                                   {2, 2, QStringLiteral("@QTY")},
                                                   {2, 3, QStringLiteral("@30")},
                                                   {2, 4, QStringLiteral("@31"), "0.00"},
                                                   {3, 1, QStringLiteral("Iš viso")},
                                                   {3, 4, QStringLiteral("@32")},
                                                   {3, 5, QStringLiteral("@57")}},
                                                  {{2, 30}}));
    // The empty second line is left out but counts in the positions.
    EXPECT_EQ(v(cells, "A2").toString(), "1");
    EXPECT_EQ(v(cells, "A3").toString(), "3");
    EXPECT_EQ(v(cells, "A4").toString(), "4");
    EXPECT_EQ(v(cells, "B2").toDouble(), 2.0);
    EXPECT_EQ(v(cells, "B3").toDouble(), 3.0);
    EXPECT_EQ(v(cells, "C2").toDouble(), 2.5);
    EXPECT_EQ(v(cells, "D3").toDouble(), 3.0);
    EXPECT_EQ(v(cells, "D4").toDouble(), 50.5);
    // The copied rows take over the number format of the template's row, not only its
    // placeholders.
    EXPECT_EQ(cells["Aktas!D4"].toObject()["fmt"].toString(), "0.00");
    // The template's row 3 lands on row 5, because three printed lines need two rows more than the
    // template has.
    EXPECT_EQ(v(cells, "A5").toString(), u8("Iš viso"));
    EXPECT_EQ(v(cells, "D5").toDouble(), 5.0 + 3.0 + 50.5);
    // The total quantity: 2 + 3 + 1.
    EXPECT_EQ(v(cells, "E5").toString(), "6");
    const QJsonObject heights = sheet_["heights"].toObject()["Aktas"].toObject();
    // The height given to template row 2 has to reach its copies as well.
    for (const char* row : {"2", "3", "4"})
        EXPECT_EQ(heights[QString::fromLatin1(row)].toDouble(), 30.0) << row;
}

TEST_F(PrchPrint, TwoTaxCodesGiveTwoVatRows)
{
    purchase_header_record_type h = prchHeader(0, "P21", 0);
    // VAT of 21.00 on 100.00 under P21 and 10.50 on 50.00 under NP21. The NP21 line comes second,
    // so the order of the printed rows shows sorting by code and not by line.
    TPrchPrtForm* f = showing(h, {{"P1", 1, 10000, "P21", 210000, 1000000}, {"", 1, 5000, "NP21", 105000, 500000}});
    const QJsonObject cells = print(f, templateOf({{1, 1, QStringLiteral("PVM")},
                                                   {1, 2, QStringLiteral("@33")},
                                                   {1, 3, QStringLiteral("@34")},
                                                   {1, 4, QStringLiteral("kita")},
                                                   {2, 1, QStringLiteral("@35")}}));
    EXPECT_EQ(v(cells, "A1").toString(), "PVM");
    EXPECT_EQ(v(cells, "C1").toDouble(), 10.5);  // NP21 sorts first
    EXPECT_EQ(v(cells, "C2").toDouble(), 21.0);
    EXPECT_EQ(v(cells, "D1").toString(), "kita");
    // Plain labels stay in the first VAT row only; the copy carries just the values of the
    // placeholders.
    for (const char* empty : {"A2", "D2"})
        EXPECT_TRUE(v(cells, empty).isNull()) << empty;
    EXPECT_FALSE(v(cells, "B1").toString().isEmpty());
    EXPECT_FALSE(v(cells, "B2").toString().isEmpty());
    EXPECT_NE(v(cells, "B1").toString(), v(cells, "B2").toString());
    // @35 stood in A2 and is now in A3. The header's total is zero here, yet it is still written
    // as a number.
    EXPECT_EQ(t(cells, "A3"), "n");  // the row below moved down
}

TEST_F(PrchPrint, AReturnUnderTheSettingPrintsNegativeQuantitiesAndTotalsButPositivePrices)
{
    for (const char setting : {'T', 'N'}) {
        // Byte 64 of the purchase settings decides whether a return prints with a minus: 'T' turns
        // the signs, 'N' leaves them.
        changeSettings("DEFAULT PURCHASE", [setting](QByteArray& r) { r[64] = setting; });
        purchase_header_record_type h = prchHeader(121000, "P21", 21000);
        // Status 'N' makes the purchase a return; without it the setting would have nothing to act
        // on.
        h.Status = 'N';
        h.PrchCode.setRaw(setting == 'T' ? "GR-1" : "GR-2");
        TPrchPrtForm* f = showing(h, {{"P1", 2, 5000}});
        const QJsonObject cells = print(f, templateOf({{1, 1, QStringLiteral("@29")},
                                                       {1, 2, QStringLiteral("@30")},
                                                       {1, 3, QStringLiteral("@31")},
                                                       {2, 1, QStringLiteral("@32")},
                                                       {2, 2, QStringLiteral("@34")},
                                                       {2, 3, QStringLiteral("@35")}}));
        // The sign expected on the quantity and the totals. The price (50.00) and the line's sum
        // (2 x 50.00) are compared without it, as they stay positive under both settings.
        const double s = setting == 'T' ? -1 : 1;
        EXPECT_EQ(v(cells, "A1").toDouble(), s * 2) << setting;
        EXPECT_EQ(v(cells, "B1").toDouble(), 50.0) << setting;
        EXPECT_EQ(v(cells, "C1").toDouble(), 100.0) << setting;
        EXPECT_EQ(v(cells, "A2").toDouble(), s * 100) << setting;
        EXPECT_EQ(v(cells, "B2").toDouble(), s * 2.1) << setting;
        EXPECT_EQ(v(cells, "C2").toDouble(), s * 12.1) << setting;
    }
}

TEST_F(PrchPrint, UnsavedEditsArePrintedAndNothingIsWritten)
{
    TPrchPrtForm* f = showing(prchHeader(0), {{"P1", 1, 1000}});
    // Taken after showing() has stored the purchase, so that only writes made by the print itself
    // could change it.
    const auto before = std::make_pair(records(dbPCHD), records(dbPCLN));
    // Changes the line in the dialog's memory only; the stored line still has quantity 1, so a
    // printed 7 proves that the print reads the dialog and not the file.
    f->lnList->At(0)->Line.Quantity = 7;
    const QJsonObject cells = print(f, templateOf({{1, 1, QStringLiteral("@29")}}));
    EXPECT_EQ(v(cells, "A1").toDouble(), 7.0);
    EXPECT_EQ(std::make_pair(records(dbPCHD), records(dbPCLN)), before);
}

TEST_F(PrchPrint, AMissingTemplateRaisesAndGivesTheCommandsBack)
{
    TPrchPrtForm* f = showing(prchHeader(0), {});
    EXPECT_THROW(f->PrintForm(f->Button(bbiEXCEL), install.spool() + QStringLiteral("/nera.xlsx")), vx::Error);
    // The commands must come back on the error path too, or the window would be left unable to
    // print after one bad template.
    EXPECT_TRUE(f->Button(bbiEXCEL)->isEnabled());
    EXPECT_TRUE(f->Button(bbiPDF)->isEnabled());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(PrchPrint, TheShippedTemplateIsFilled)
{
    // Stops the test here, since nothing below means anything without the template.
    ASSERT_TRUE(QFile::exists(GeneralFolder + QStringLiteral("Purchase.xlsx"))) << "laid by the program's start";
    purchase_header_record_type h = prchHeader(1210000, "P21", 210000);
    h.DueDays = 30;
    TPrchPrtForm* f = showing(h, {{"P1", 2, 25000}, {"P1", 1, 50000}});
    const QJsonObject cells = print(f, GeneralFolder + QStringLiteral("Purchase.xlsx"));
    QStringList texts;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        texts << it.value().toObject()["v"].toVariant().toString();
    // A remaining "@" would be a placeholder that the print neither filled nor cleared.
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(u'@')) << text.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("PS-1")) || texts.contains(QStringLiteral("1")));
    // The total is a number cell; turned into text, 121.0 reads "121".
    EXPECT_TRUE(texts.contains(QStringLiteral("121"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(u8("APMOKĖTI PER 30 DIENŲ.")));
}

// Every date tag of the purchase print writes the year in four digits, the long forms as the
// short ones, as the date in words of tag 2 always has.
TEST_F(PrchPrint, RegressEveryDateTagPrintsAFourDigitYear)
{
    purchase_header_record_type h = prchHeader(0);
    h.DueDays = 21;
    TPrchPrtForm* f = showing(h, {});
    // The purchase is dated 10 June 2024; June has 30 days, so 21 days later is 1 July.
    const struct {
        const char* tag;
        const char* value;
    } cases[] = {
        {"@02", "2024 m. birželio mėn. 10 d."},
        {"@03", "2024.06.10"},
        {"@42", "2024.07.01"},  // due after 21 days
        {"@49", "2024 m. birželio mėn. 10 d."},
        {"@60", "2024 m. birželio mėn. 10 d."},
    };
    std::vector<SheetCell> template_;
    // One tag per row in column A, so case i is read back from A(i + 1).
    for (int i = 0; i < int(std::size(cases)); ++i)
        template_.push_back({i + 1, 1, QString::fromLatin1(cases[i].tag)});
    const QJsonObject cells = print(f, templateOf(template_));
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(v(cells, ("A" + QByteArray::number(i + 1)).constData()).toString(), u8(cases[i].value))
            << cases[i].tag;
}

TEST_F(PrchPrint, AReturnShowsTheReceiptOfTheGoodsItGaveBack)
{
    // Two receipts of P1 from different suppliers, then the return GR-7, whose 'F' line names the
    // receipt date 20240501. The older PR-8 is there so that simply taking the first receipt would
    // give the wrong answer.
    products.addLines(vxtest::productCard("2010", "P1", "S"),
                      {{'+', 20240401, 5, 100, "KITAS", "PR-8", 0, dbPCHD},
                       {'+', 20240501, 5, 100, "TIEK", "PR-9", 0, dbPCHD},
                       {'F', 20240610, 2, 100, "TIEK", "GR-7", 20240501, dbPCHD}});
    purchase_header_record_type h = prchHeader(0);
    // The same number as on the 'F' line above, which ties this purchase to the goods given back.
    h.PrchCode.setRaw("GR-7");
    h.Status = 'N';
    TPrchPrtForm* f = showing(h, {{"P1", 2, 100}, {"", 1, 100}});
    const QJsonObject cells = print(f, templateOf({{1, 1, QStringLiteral("@58")}, {1, 2, QStringLiteral("@59")}}));
    EXPECT_EQ(v(cells, "A1").toString(), "2024.05.01");
    EXPECT_EQ(v(cells, "B1").toString(), "PR-9");
    EXPECT_TRUE(v(cells, "A2").isNull());  // a service line has no receipt
    EXPECT_TRUE(v(cells, "B2").isNull());
}

TEST_F(PrchPrint, ThePdfIsNamedByThePurchaseAndShowsTheNumberAndTotal)
{
    if (vx::PdfConverterProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed here, so no conversion can be tried";
    TPrchPrtForm* f = showing(prchHeader(1210000, "P21", 210000), {{"P1", 2, 50000}});
    f->PrintForm(f->Button(bbiADOBE), GeneralFolder + QStringLiteral("Purchase.xlsx"));  // laid by the program's start
    // Exactly one file may have been opened. A failure ends the test, because opened[0] is used
    // below.
    ASSERT_EQ(opened, QStringList{DocumentFileName(QStringLiteral("Įsigijimo sąskaita PS-1"), QStringLiteral("pdf"))})
        << "named by the purchase's kind and number";
    // The PDF is made by way of a workbook, which has to be gone once the conversion succeeds.
    EXPECT_FALSE(QFile::exists(printFile(f, "xlsx"))) << "no working workbook left";
    EXPECT_EQ(f->Note(), QStringLiteral("PDF failas: ") + opened[0]);
    QProcess text;
    // The final "-" sends the text to standard output. Unlike a missing LibreOffice, a missing
    // pdftotext fails the test at the next check and does not skip it.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), opened[0], QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"PS", "121"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(expected))) << expected << " not in:\n" << shown.toStdString();
}

TEST_F(PrchPrint, WithoutTheOfficeTheMessageSaysSoAndTheWorkbookIsWritten)
{
    TPrchPrtForm* f = showing(prchHeader(0), {});
    // Written before PATH is changed, so that making the template does not depend on programs
    // found there.
    const QString form = templateOf({{1, 1, QStringLiteral("@01")}});
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    // With only an empty folder to search, the converter cannot be found even where LibreOffice is
    // installed.
    qputenv("PATH", empty.path().toUtf8());
    EXPECT_THROW(f->PrintForm(f->Button(bbiPDF), form), vx::EWorkbookError);
    // EXPECT_THROW does not leave the test when it fails, so PATH is put back for the tests that
    // follow in either case.
    qputenv("PATH", path);
    // Unlike after a successful conversion, the workbook is kept, so the user still has the filled
    // document.
    EXPECT_TRUE(QFile::exists(printFile(f, "xlsx")));
    EXPECT_FALSE(QFile::exists(printFile(f, "pdf")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(f->Button(bbiPDF)->isEnabled());
}

}  // namespace
