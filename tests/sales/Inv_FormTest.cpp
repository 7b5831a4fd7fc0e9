// The invoice print from a spreadsheet template: placeholders by name and by code, the
// line block and its copies, the formula texts that follow the copies and become formulas,
// data that stay data, the output files and a failed run that leaves the dialog as it was.
#include "InvPrintFixture.h"

#include "data/DocumentFile.h"
#include "data/Globals.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "platform/workbook/PdfExport.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"
#include "sales/Inv_FormFields.h"
#include "shell/ShippedTemplates.h"
#include "support/OpenpyxlDump.h"
#include "support/QtPrint.h"
#include "support/ZipReader.h"

#include <QFile>
#include <QFrame>
#include <QJsonArray>
#include <QProcess>
#include <QToolButton>

namespace {

using vxtest::formula;
using vxtest::InvoicePrint;
using vxtest::number;
using vxtest::text;

// Checks how a spreadsheet template becomes a printed invoice, from the numbering of the
// placeholders to the saved workbook or PDF. A typical test gets a form from printing(), sets
// header values in table->header or computes them in table->onHeader, writes a small template and
// prints it with printWorkbook() or PrintForm(). The values must be set before the print, which
// asks for them cell by cell. Results are read back as a text dump, as a workbook, or through
// openpyxl as an independent reader. blockTemplate() and formulaTemplate() build the layouts that
// have a line block.
QString fromUtf8(const char* s) { return QString::fromUtf8(s); }

TEST(InvoiceTemplateFields, NamesCodesAndTheLineBlock)
{
    EXPECT_EQ(vx::InvoiceFieldName(1), "NO");
    EXPECT_EQ(vx::InvoiceFieldName(35), "TOTAL");
    EXPECT_EQ(vx::InvoiceFieldName(174), "ediSoftOrderNo");
    EXPECT_EQ(vx::InvoiceFieldName(175), "");
    EXPECT_EQ(vx::InvoiceFieldCode(35), "@35");
    // Codes keep two characters after the @ by writing the tens as a letter from 10 on: 130 is 13
    // tens and 0, so D0, and 174 is 17 tens and 4, so H4.
    EXPECT_EQ(vx::InvoiceFieldCode(130), "@D0");
    EXPECT_EQ(vx::InvoiceFieldCode(174), "@H4");
    int lines = 0;
    for (int n = 1; n <= vx::kInvoiceFieldCount; ++n)
        lines += vx::IsInvoiceLineField(n) ? 1 : 0;
    // Pins the number of line placeholders: moving one between header and lines changes which
    // cells make up the line block.
    EXPECT_EQ(lines, 47);
    EXPECT_TRUE(vx::IsInvoiceLineField(24) && vx::IsInvoiceLineField(164) && vx::IsInvoiceLineField(113));
    EXPECT_FALSE(vx::IsInvoiceLineField(32) || vx::IsInvoiceLineField(140));
    // Column letters have no zero digit, so Z is followed by AA: 702 = 26 * 26 + 26 is ZZ and 703
    // starts three letters. Zero and negative numbers give an empty text.
    const struct {
        int n;
        const char* letters;
    } columns[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {52, "AZ"}, {702, "ZZ"}, {703, "AAA"}, {0, ""}, {-3, ""}};
    for (const auto& c : columns)
        EXPECT_EQ(TInvcPrtForm::ColumnLetters(c.n), c.letters) << c.n;
}

TEST_F(InvoicePrint, LongFormsAndCodesGetTheirValuesAndOtherPlaceholderCellsBecomeEmpty)
{
    TInvcPrtForm* f = printing({.Code = "A1"}, {});
    table->header[35] = 123.45;
    table->header[15] = fromUtf8("UAB Pirkėjas");
    // A code is found inside a longer text and its value replaces the whole cell, so the words
    // around it are lost. A long name counts only when it is the cell's whole text. With two codes
    // in one cell, as in B5, the later one's value remains.
    const QString form = vxtest::writeInvoiceTemplate(templatePath("forma.xlsx"),
                                                      {text(1, 1, "@TOTAL"), text(2, 1, "Iš viso: @35"),
                                                       text(3, 1, "Iš viso: @TOTAL"), text(4, 1, "info@imone.lt"),
                                                       text(5, 1, "@PAYEE.NAME"), text(5, 2, "Pirkėjas @15, @35"),
                                                       text(6, 1, "Be vietos"), number(6, 2, 7)});
    const QString out = printWorkbook(f, form);
    // In a dump # marks a number, ' a text and = a formula, after the column letter; a row without
    // cells still has its line. Rows 3 and 4 are emptied because their text contains an @ that
    // gives no value, even in a mail address.
    EXPECT_EQ(vxtest::dumpWorkbook(out), fromUtf8("1: A#123.45\n"
                                                  "2: A#123.45\n"
                                                  "3:\n"
                                                  "4:\n"
                                                  "5: A'UAB Pirkėjas B#123.45\n"
                                                  "6: A'Be vietos B#7"));
    EXPECT_EQ(table->runs, 1);
    // Reads the file with another library, so a mistake shared by our own writer and reader would
    // still show.
    const QJsonObject read = vxtest::readWithOpenpyxl(out);
    const QJsonObject cells = read["cells"].toObject();
    EXPECT_EQ(cells["Sheet1!A1"].toObject()["v"].toDouble(), 123.45);
    EXPECT_EQ(cells["Sheet1!A1"].toObject()["t"].toString(), "n");
    EXPECT_EQ(cells["Sheet1!A5"].toObject()["v"].toString(), fromUtf8("UAB Pirkėjas"));
    EXPECT_TRUE(cells["Sheet1!A3"].toObject()["v"].isNull());
    EXPECT_TRUE(cells["Sheet1!A4"].toObject()["v"].isNull());
}

// Rows 3 .. 2 + block: the line block (name, units, a plain text that stays); the row after it "Pabaiga".
QString blockTemplate(const QString& aFile, int aBlockRows)
{
    std::vector<vxtest::TemplateCellSpec> cells = {text(1, 1, "@NO"), text(2, 1, "Pavadinimas"), text(2, 2, "Kiekis")};
    // One mark for each block row, so aBlockRows may be at most three. The mark tells in the
    // output which template row a copy came from.
    static const char* const marks[] = {"x1", "x2", "x3"};
    for (int i = 0; i < aBlockRows; ++i) {
        cells.push_back(text(3 + i, 1, "@NAME"));
        cells.push_back(text(3 + i, 2, "@29"));
        cells.push_back(text(3 + i, 3, marks[i]));
    }
    cells.push_back(text(3 + aBlockRows, 1, "Pabaiga"));
    // Only row 3 gets a height of its own, which shows whether a copied row takes its height
    // along.
    return vxtest::writeInvoiceTemplate(aFile, cells, {{3, 30}});
}

TEST_F(InvoicePrint, LinesFillTheBlockAndCopiesOfItsLastRowAndLeftoverRowsAreCleared)
{
    // The block ends up with block + lines - 1 rows once there is a line: 3 rows and 3 lines make
    // 5 rows, of which the last two are leftovers. Leftover rows lose their placeholders but keep
    // plain text such as x3. Copies have height 30 only where row 3 itself is the last block row.
    const struct {
        int block, lines;
        const char* rows;  // from row 3 on
    } cases[] = {
        {1, 0, "3 h30: Cx1\n4: A'Pabaiga"},
        {1, 1, "3 h30: A'Prekė 1 B#1 Cx1\n4: A'Pabaiga"},
        {1, 3, "3 h30: A'Prekė 1 B#1 Cx1\n4 h30: A'Prekė 2 B#2 Cx1\n5 h30: A'Prekė 3 B#3 Cx1\n6: A'Pabaiga"},
        {2, 0, "3 h30: Cx1\n4: Cx2\n5: A'Pabaiga"},
        {2, 1, "3 h30: A'Prekė 1 B#1 Cx1\n4: Cx2\n5: A'Pabaiga"},
        {2, 3, "3 h30: A'Prekė 1 B#1 Cx1\n4: A'Prekė 2 B#2 Cx2\n5: A'Prekė 3 B#3 Cx2\n6: Cx2\n7: A'Pabaiga"},
        {3, 0, "3 h30: Cx1\n4: Cx2\n5: Cx3\n6: A'Pabaiga"},
        {3, 1, "3 h30: A'Prekė 1 B#1 Cx1\n4: Cx2\n5: Cx3\n6: A'Pabaiga"},
        {3, 3, "3 h30: A'Prekė 1 B#1 Cx1\n4: A'Prekė 2 B#2 Cx2\n5: A'Prekė 3 B#3 Cx3\n6: Cx3\n7: Cx3\n8: A'Pabaiga"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.block << " rows, " << c.lines << " lines");
        // An empty line between the first two counts for nothing.
        std::vector<vxtest::InvoiceLineRow> lines = vxtest::numberedLines(c.lines);
        if (c.lines > 1)
            lines.insert(lines.begin() + 1, {.ProdCode = "", .Units = 0, .Price = 0, .Name = ""});
        // A separate code for each case keeps the invoices and their output files apart.
        const std::string code = "B" + std::to_string(++n);
        TInvcPrtForm* f = printing({.Code = code.c_str()}, lines);
        table->header[1] = QString::fromStdString(code);
        const QString out = printWorkbook(f, blockTemplate(templatePath("blokas.xlsx"), c.block));
        QString rows = vxtest::dumpWorkbook(out);
        // Cuts off rows 1 and 2 but keeps the line break before row 3, which is why one is put
        // before the expected text. The table writes Cx1 for readability where the dump has C'x1.
        rows = rows.mid(rows.indexOf(u"\n3"));
        EXPECT_EQ(rows, u'\n' + fromUtf8(c.rows).replace(QStringLiteral("Cx"), QStringLiteral("C'x")));
        EXPECT_EQ(vxtest::dumpCell(out, 1, 1), u'\'' + QString::fromStdString(code));
    }
}

// Header rows 1..11 (F5 the rate 1.21), the line block from row 12, totals below it.
QString formulaTemplate(const QString& aFile, int aBlockRows)
{
    std::vector<vxtest::TemplateCellSpec> cells = {text(1, 1, "@NO"), text(3, 1, "@PAYEE.NAME"), number(5, 6, 1.21),
                                                   text(11, 1, "Pavadinimas")};
    // Each row has formulas on its own cells, one on the fixed cell F5 above the block, and one
    // with a decimal comma, so a copy must shift some references and leave others alone.
    for (int i = 0; i < aBlockRows; ++i) {
        const int r = 12 + i;
        const QString n = QString::number(r);
        cells.push_back(text(r, 1, "@27"));
        cells.push_back(text(r, 5, "@29"));
        cells.push_back(text(r, 6, "@30"));
        cells.push_back({r, 7, QStringLiteral("=E%1*F%1").arg(n)});
        cells.push_back({r, 8, QStringLiteral("=G%1*F5").arg(n)});
        cells.push_back({r, 9, QStringLiteral("=F%1*1,21").arg(n)});
    }
    // The total stands directly below the block, and its ranges end on the block's last row. Below
    // it is a real formula with a stored result, unlike the texts that merely begin with an equals
    // sign.
    const int total = 12 + aBlockRows;
    cells.push_back({total, 6, QStringLiteral("=SUM(F12:F%1)").arg(total - 1)});
    cells.push_back({total, 7, QStringLiteral("=SUM(G12:G%1)").arg(total - 1)});
    cells.push_back(formula(total + 1, 7, "G5+1", 1));
    return vxtest::writeInvoiceTemplate(aFile, cells);
}

TEST_F(InvoicePrint, FormulaTextsFollowTheCopiesAndBecomeFormulas)
{
    TInvcPrtForm* f = printing({.Code = "F1"}, vxtest::numberedLines(3));
    // This value arrives in A3 through a placeholder, so it must stay a text even though the same
    // run turns the template's own formula texts into formulas.
    table->header[15] = QStringLiteral("=1+1");
    const QString out = printWorkbook(f, formulaTemplate(templatePath("formules.xlsx"), 1));
    const QString dump = vxtest::dumpWorkbook(out);
    const QStringList rows = dump.split(u'\n');
    // The dump has a line for every row, so rows[i] is sheet row i + 1; the size is checked before
    // the fixed indexes are used.
    ASSERT_GE(rows.size(), 16) << dump.toStdString();
    EXPECT_EQ(rows[2], "3: A'=1+1") << "a name from the data is never a formula";
    EXPECT_EQ(rows[4], "5: F#1.21");
    // F5 stays F5 in the copies because it lies above the inserted rows, while E12 and F12 become
    // E13 and F13. The decimal comma of 1,21 is written to the file as a point.
    EXPECT_EQ(rows[11], fromUtf8("12: A'Prekė 1 E#1 F#2.5 G=E12*F12 H=G12*F5 I=F12*1.21"));
    EXPECT_EQ(rows[12], fromUtf8("13: A'Prekė 2 E#2 F#2.5 G=E13*F13 H=G13*F5 I=F13*1.21"));
    EXPECT_EQ(rows[13], fromUtf8("14: A'Prekė 3 E#3 F#2.5 G=E14*F14 H=G14*F5 I=F14*1.21"));
    EXPECT_EQ(rows[14], "15: F=SUM(F14:F14) G=SUM(G14:G14)");
    // A real formula of the template stays one; the layer moved it with its rows.
    EXPECT_EQ(rows[15], "16: G=G5+1");

    const QJsonObject cells = vxtest::readWithOpenpyxl(out)["cells"].toObject();
    const auto cell = [&](const char* name) { return cells[QStringLiteral("Sheet1!") + name].toObject(); };
    EXPECT_EQ(cell("G14")["v"].toString(), "=E14*F14");
    EXPECT_EQ(cell("G14")["t"].toString(), "f");
    EXPECT_EQ(cell("I12")["v"].toString(), "=F12*1.21");
    EXPECT_EQ(cell("A3")["t"].toString(), "s");
    EXPECT_EQ(cell("E13")["t"].toString(), "n") << "numbers of the lines stay numbers";
    EXPECT_EQ(cell("F5")["t"].toString(), "n");

    // An activated formula has no stored result: the reader is asked to recalculate.
    vx::TemplateWorkbook book(out);
    EXPECT_EQ(book.cell(13, 7).kind, vx::TemplateCell::Empty);
    EXPECT_TRUE(vxtest::readZipMember(out, QStringLiteral("xl/workbook.xml")).contains("fullCalcOnLoad=\"1\""));
}

TEST_F(InvoicePrint, TotalOverATwoRowBlockGrowsWithTheCopy)
{
    TInvcPrtForm* f = printing({.Code = "F2"}, vxtest::numberedLines(2));
    // Rows 12 and 13 and two lines make one copy, row 14, so the total moves from row 14 to 15 and
    // its range F12:F13 is stretched to F12:F14.
    const QString out = printWorkbook(f, formulaTemplate(templatePath("formules2.xlsx"), 2));
    EXPECT_EQ(vxtest::dumpCell(out, 14, 7), "=E14*F14") << "the copy of the block's second row";
    EXPECT_EQ(vxtest::dumpCell(out, 15, 6), "=SUM(F12:F14)");
    EXPECT_EQ(vxtest::dumpCell(out, 15, 7), "=SUM(G12:G14)");
}

TEST_F(InvoicePrint, WithoutALineBlockNothingIsActivated)
{
    TInvcPrtForm* f = printing({.Code = "F3"}, vxtest::numberedLines(2));
    table->header[35] = 10.0;
    // No cell here is a line placeholder, so the text in A2 stays a text although it reads as a
    // formula, and the real formula in A3 is left as it is.
    const QString form = vxtest::writeInvoiceTemplate(
        templatePath("be_eiluciu.xlsx"), {text(1, 1, "@TOTAL"), text(2, 1, "=A1*2"), formula(3, 1, "A1+1", 1)});
    const QString out = printWorkbook(f, form);
    EXPECT_EQ(vxtest::dumpWorkbook(out), "1: A#10\n2: A'=A1*2\n3: A=A1+1");
}

TEST_F(InvoicePrint, OneCopyAtATimeGivesWhatTheCopiesAtOnceGive)
{
    // Both ways use this one template, so the dumps can differ only by how the rows were inserted.
    const QString form = formulaTemplate(templatePath("kopijos.xlsx"), 2);
    QString dumps[2];
    for (int way = 0; way < 2; ++way) {
        TInvcPrtForm* f = printing({.Code = way == 0 ? "K1" : "K2"}, {});
        // A header value makes the copies: once with three calls, once with one.
        table->onHeader = [way](TInvcPrtForm& aForm, int n) {
            // The callback runs for every header placeholder; number 1 is in the template once, so
            // the rows are inserted once.
            if (n != 1)
                return;
            if (way == 0)
                for (int i = 0; i < 3; ++i)
                    aForm.InsertTemplateRow(13 + i);
            else
                aForm.InsertTemplateRows(13, 3);
        };
        dumps[way] = vxtest::dumpWorkbook(printWorkbook(f, form));
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    // Three copies of row 13 move the total from row 14 to 17. There are no lines, so the copies'
    // placeholders are emptied while their formulas remain.
    EXPECT_TRUE(dumps[0].contains("\n16: G=E16*F16 H=G16*F5 I=F16*1.21\n17: F=SUM(F12:F16) G=SUM(G12:G16)\n18: G=G5+1"))
        << dumps[0].toStdString();
}

TEST_F(InvoicePrint, RowsAHeaderValueAddsAreVisitedInTheSamePass)
{
    TInvcPrtForm* f = printing({.Code = "V1"}, {});
    int added = 0;
    // TAX_NAME's way: its own row copied, the copy holding the placeholder again.
    table->onHeader = [&](TInvcPrtForm& aForm, int n) {
        // Only the first visit adds a row. The copy holds the same placeholder and is visited as
        // well, so without the counter every visit would add another.
        if (n == 33 && added++ == 0)
            aForm.InsertTemplateRow(aForm.Row);
        aForm.tmpStr = QStringLiteral("PVM %1").arg(aForm.Row);
    };
    const QString form =
        vxtest::writeInvoiceTemplate(templatePath("pvm.xlsx"), {text(1, 1, "@TAX_NAME"), text(2, 1, "Pabaiga")});
    const QString out = printWorkbook(f, form);
    EXPECT_EQ(vxtest::dumpWorkbook(out), "1: A'PVM 1\n2: A'PVM 2\n3: A'Pabaiga");
    // The copy in row 2 was asked for its value once, right after row 1, and the row pushed down
    // to 3 was not mistaken for it.
    EXPECT_EQ(table->headerRows, (std::vector<int>{1, 2}));
}

TEST_F(InvoicePrint, AWrappedCellGetsAWrappingStyleAndItsRowGrows)
{
    TInvcPrtForm* f = printing({.Code = "W1"}, {});
    // The callback writes the cell itself: it puts the text in tmpStr and WriteWrappedCell() takes
    // it from there, sets the wrapping style and makes the row higher.
    table->onHeader = [](TInvcPrtForm& aForm, int n) {
        if (n != 36)
            return;
        aForm.tmpStr = fromUtf8("Vienas šimtas dvidešimt trys eurai ir keturiasdešimt penki centai, "
                                "sumokėti per dešimt dienų nuo sąskaitos išrašymo dienos");
        aForm.WriteWrappedCell();
    };
    const QString form = vxtest::writeInvoiceTemplate(templatePath("zodziai.xlsx"), {text(1, 1, "@WORDS")});
    const QString out = printWorkbook(f, form);
    vx::TemplateWorkbook book(out);
    EXPECT_TRUE(book.style(book.cellStyle(1, 1)).wrapText);
    EXPECT_GT(book.rowHeight(1), 15);
    EXPECT_TRUE(book.cellText(1, 1).startsWith(fromUtf8("Vienas šimtas")));
    EXPECT_TRUE(vxtest::readWithOpenpyxl(out)["cells"].toObject()["Sheet1!A1"].toObject()["wrap"].toBool());
}

TEST_F(InvoicePrint, AFormulaTextThatCannotBeReadEndsTheRunWithItsCell)
{
    TInvcPrtForm* f = printing({.Code = "E1"}, vxtest::numberedLines(1));
    // The line placeholder in A1 is needed: without a line block the formula texts are not
    // activated, and the missing bracket in A2 would go unnoticed.
    const QString form = vxtest::writeInvoiceTemplate(templatePath("bloga.xlsx"),
                                                      {text(1, 1, "@27"), text(2, 1, "=SUM(A1")});
    try {
        printWorkbook(f, form);
        ADD_FAILURE() << "printed";
    } catch (const vx::EWorkbookError& e) {
        EXPECT_TRUE(e.message().contains(u"A2")) << e.message().toStdString();
    }
    // The error comes before saving, so no half-finished workbook is left or opened.
    EXPECT_FALSE(QFile::exists(invoiceFile(f, "xlsx")));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(InvoicePrint, TheWorkbookIsSavedUnderTheInvoicesNameAndOpened)
{
    TInvcPrtForm* f = printing({.Code = "X1"}, {});
    table->header[1] = QStringLiteral("X1");
    const QString form = vxtest::writeInvoiceTemplate(templatePath("x.xlsx"), {text(1, 1, "@NO")});
    f->PrintForm(f->Button(bbiEXCEL_FORM), form);
    const QString workbook = DocumentFileName(QStringLiteral("Sąskaita X1"), QStringLiteral("xlsx"));
    EXPECT_EQ(opened, QStringList{workbook});
    EXPECT_EQ(vxtest::dumpCell(workbook, 1, 1), "'X1");
    // Any other sender fills the template and writes nothing.
    QFile::remove(workbook);
    f->PrintForm(nullptr, form);
    EXPECT_EQ(table->runs, 2);
    EXPECT_FALSE(QFile::exists(workbook));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(InvoicePrint, ThePdfIsNamedAfterTheInvoiceInTheSpoolFolderAndShowsComputedValues)
{
    if (vx::PdfConverterProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed here, so no conversion can be tried";
    // The price is in hundredths: 3 * 7.25 = 21.75 is the line's amount, and times 1.5 the total
    // is 32.625, both printed with a decimal comma. The line has no product code, yet it counts
    // because it has a name and units.
    TInvcPrtForm* f = printing({.Code = "A/1"}, {{.ProdCode = "", .Units = 3, .Price = 725, .Name = "Obuoliai"}});
    table->header[1] = QStringLiteral("A/1");
    const QString form = vxtest::writeInvoiceTemplate(
        templatePath("pdf.xlsx"), {text(1, 1, "@NO"), text(2, 1, "@27"), text(2, 2, "@29"), text(2, 3, "@30"),
                                   text(2, 4, "=B2*C2"), text(3, 4, "=SUM(D2:D2)*1,5")});
    f->PrintForm(f->Button(bbiADOBE), form);
    // The invoice's kind and number, its "/" no folder; no working workbook beside it.
    const QString pdf = DocumentFileName(QStringLiteral("Sąskaita A/1"), QStringLiteral("pdf"));
    EXPECT_EQ(QFileInfo(pdf).path() + u'/', SpoolFolder);
    EXPECT_EQ(opened, QStringList{pdf});
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(invoiceFile(f, "xlsx")));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The text is taken from the PDF with pdftotext, which must be installed too; it shows results
    // and not formulas only if the office has calculated them.
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"A/1", "Obuoliai", "21,75", "32,625"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(expected))) << expected << " not in:\n" << shown.toStdString();
}

TEST_F(InvoicePrint, TheOfficeConvertsWithoutMacrosOrLinkUpdatesAndRecalculates)
{
    // A stand-in office that keeps the settings of the profile it was given and writes a PDF.
    QTemporaryDir bin;
    const QString kept = bin.path() + QStringLiteral("/settings.xcu");
    QFile script(bin.path() + QStringLiteral("/soffice"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script picks the profile folder and the --outdir value from its arguments and takes the
    // last argument as the workbook. It copies the settings out of the profile to a place the test
    // can read, then writes a PDF under the workbook's base name. cp has its full path because
    // PATH will hold only this folder; printf is built into the shell and turns %% into one
    // percent sign.
    script.write(QStringLiteral("#!/bin/sh\nprev=\nfor a in \"$@\"; do\n"
                                "  case \"$a\" in -env:UserInstallation=file://*) prof=\"${a#-env:UserInstallation=file://}\";; esac\n"
                                "  [ \"$prev\" = --outdir ] && out=\"$a\"; prev=\"$a\"; src=\"$a\"\ndone\n"
                                "/bin/cp \"$prof/user/registrymodifications.xcu\" '%1'\n"
                                "base=\"${src##*/}\"; printf '%%PDF-1.4' > \"$out/${base%.xlsx}.pdf\"\n")
                     .arg(kept)
                     .toUtf8());
    // Closed before use, so the whole script is on disk and no open write handle keeps the system
    // from running it.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TInvcPrtForm* f = printing({.Code = "M1"}, {});
    const QString form = vxtest::writeInvoiceTemplate(templatePath("m.xlsx"), {text(1, 1, "Sąskaita")});
    // The environment belongs to the whole test process, so the old PATH is kept to be put back
    // after the print.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8());
    f->PrintForm(f->Button(bbiPDF), form);
    qputenv("PATH", path);
    EXPECT_EQ(opened, QStringList{DocumentFileName(QStringLiteral("Sąskaita M1"), QStringLiteral("pdf"))});
    QFile settings(kept);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QString xcu = QString::fromUtf8(settings.readAll());
    // Each text includes the setting's name together with its value, so a right value under
    // another name doesn't pass.
    for (const char* wanted : {R"(<prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value>)",
                               R"(Calc/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>1</value>)",
                               R"(<prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value>)",
                               R"(<prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>lt-LT</value>)"})
        EXPECT_TRUE(xcu.contains(QString::fromUtf8(wanted))) << wanted;
}

TEST_F(InvoicePrint, WithoutTheOfficeTheMessageSaysSoAndTheWorkbookIsWritten)
{
    TInvcPrtForm* f = printing({.Code = "P1"}, {});
    const QString form = vxtest::writeInvoiceTemplate(templatePath("p.xlsx"), {text(1, 1, "Sąskaita")});
    // A PATH that leads only to an empty folder makes the search for the office fail, even on a
    // machine where it is installed.
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toUtf8());
    try {
        f->PrintForm(f->Button(bbiPDF), form);
        ADD_FAILURE() << "converted without an office";
    } catch (const vx::EWorkbookError& e) {
        // The message must also name the workbook, since that file is what the user is left with:
        // it is written before the conversion and kept when that fails.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("PDF failas nesukurtas: nerasta LibreOffice"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(invoiceFile(f, "xlsx")));
    }
    qputenv("PATH", path);
    EXPECT_TRUE(QFile::exists(invoiceFile(f, "xlsx")));
    EXPECT_FALSE(QFile::exists(invoiceFile(f, "pdf")));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(InvoicePrint, AFailedRunSavesAndOpensNothingAndGivesTheDialogBack)
{
    TInvcPrtForm* f = printing({.Code = "Z1"}, vxtest::numberedLines(2));
    // The window has to be shown, as the test checks the panel's visibility and tries to close it.
    // SetButtons() then gives the enabled state the failed run must bring back.
    f->show();
    f->SetButtons();
    ASSERT_TRUE(vxtest::InvoiceForm::enabled(f, bbiEXCEL) && vxtest::InvoiceForm::enabled(f, bbiPDF));
    f->Button(bbiADOBE)->setEnabled(false);  // a state of its own, given back as it was
    invoice_detail_class_type* const line = f->P;
    // Both start with the value that fails the test, so a callback that never runs is noticed as
    // well.
    bool closedWhileRunning = true, lockedWhileRunning = false;
    table->onHeader = [&](TInvcPrtForm& aForm, int n) {
        if (n != 35)
            return;
        lockedWhileRunning = !aForm.NavPanel->isEnabled() && !aForm.Button(bbiEXCEL)->isEnabled() &&
                             aForm.cursor().shape() == Qt::BusyCursor;
        // close() returns false when the window refuses, which it must do while a run is still
        // using the form.
        closedWhileRunning = aForm.close();
        throw EVexadorException(1107);
    };
    const QString form = vxtest::writeInvoiceTemplate(templatePath("klaida.xlsx"),
                                                      {text(1, 1, "@TOTAL"), text(2, 1, "@27")});
    try {
        f->PrintForm(f->Button(bbiEXCEL), form);
        ADD_FAILURE() << "printed";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1107);
    }
    EXPECT_TRUE(lockedWhileRunning);
    EXPECT_FALSE(closedWhileRunning);
    EXPECT_FALSE(QFile::exists(invoiceFile(f, "xlsx")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(f->NavPanel->isEnabled() && f->NavPanel->isVisible());
    EXPECT_TRUE(vxtest::InvoiceForm::enabled(f, bbiEXCEL) && vxtest::InvoiceForm::enabled(f, bbiEXCEL_FORM) &&
                vxtest::InvoiceForm::enabled(f, bbiPDF));
    // The button disabled by hand must stay off: the run puts back the states it found and doesn't
    // simply enable everything.
    EXPECT_FALSE(vxtest::InvoiceForm::enabled(f, bbiADOBE));
    // The cursor has to be unset, not just replaced with an arrow, so that the form again takes
    // its parent's cursor.
    EXPECT_FALSE(f->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(f->cursor().shape(), Qt::ArrowCursor);
    // The run moves through the invoice's lines with P, so the dialog needs its former line
    // pointer back.
    EXPECT_EQ(f->P, line);
    // A missing template fails the same way.
    EXPECT_THROW(f->PrintForm(f->Button(bbiEXCEL), templatePath("nera.xlsx")), vx::EWorkbookError);
    EXPECT_TRUE(f->NavPanel->isEnabled());
    EXPECT_TRUE(f->close()) << "the close command is back";
}

TEST_F(InvoicePrint, WithoutPlaceholderValuesThePrintCommandsStayOff)
{
    const vx::InvoiceTemplateValuesFactory program = [] { return vx::makeInvoicePrintValues(); };
    // An empty factory is set before the form is opened, so the form gets no values object. The
    // setting outlives the test, so the program's factory is put back at the end for the tests
    // that follow.
    vx::setInvoiceTemplateValues({});
    const int32_t at = addInvoice({.Code = "N1"});
    TInvcPrtForm* f = open<TInvcPrtForm>();
    ASSERT_TRUE(f->ShowRecordAt(at));
    EXPECT_EQ(f->values, nullptr);
    for (TsbName b : {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF})
        EXPECT_FALSE(vxtest::InvoiceForm::enabled(f, b)) << int(b);
    vx::setInvoiceTemplateValues(program);
}

}  // namespace

TEST_F(InvoicePrint, TheShippedTemplatePrintsTheLinesWithTheirAmounts)
{
    ASSERT_TRUE(QFile::exists(GeneralFolder + QStringLiteral("Invoice.xlsx"))) << "laid by the program's start";
    TInvcPrtForm* f = printing({.Code = "SF-7"}, vxtest::numberedLines(2));
    // These are fixed answers, not sums of the lines: two lines at 2.5 would give 1 * 2.5 + 2 *
    // 2.5 = 7.5, while number 43 says 12.5. The checks below thus show where each value lands, not
    // how it is calculated.
    table->header = {{1, QStringLiteral("SF-7")}, {15, fromUtf8("UAB Pirkėjas")}, {43, 12.5}, {35, 15.13}};
    table->onHeader = [](TInvcPrtForm& aForm, int n) {
        if (n == 33)
            aForm.tmpStr = QStringLiteral("PVM 21%");
    };
    // No template is passed here: this command finds the shipped one itself, so the test covers
    // that choice as well.
    f->CtrlF2Click(f->Button(bbiEXCEL));
    const QString out = DocumentFileName(QStringLiteral("Sąskaita SF-7"), QStringLiteral("xlsx"));
    ASSERT_EQ(opened, QStringList{out});
    vx::TemplateWorkbook book(out);
    EXPECT_EQ(book.cellText(2, 4), "SF-7");
    EXPECT_EQ(book.cellText(6, 5), fromUtf8("UAB Pirkėjas"));
    // The cell positions follow the shipped layout with its lines from row 16 and two lines
    // printed. Moving rows or columns in that template means changing these numbers too.
    EXPECT_EQ(book.cellText(16, 3), fromUtf8("Prekė 1"));
    EXPECT_EQ(book.cellText(17, 3), fromUtf8("Prekė 2"));
    EXPECT_EQ(book.cell(16, 7).formula, "E16*F16");
    EXPECT_EQ(book.cell(17, 7).formula, "E17*F17");
    EXPECT_EQ(book.cell(17, 5).number, 2);
    EXPECT_EQ(book.cellText(18, 6), "Iš viso be PVM");
    EXPECT_EQ(book.cell(18, 7).number, 12.5);
    EXPECT_EQ(book.cellText(20, 4), "PVM 21%");
    EXPECT_EQ(book.cell(21, 7).number, 15.13);
    // A leftover @ anywhere would be a placeholder the run neither filled nor cleared, so every
    // cell is searched and not only those checked above.
    for (int r = 1; r <= book.rowCount(); ++r)
        for (int c = 1; c <= book.columnCount(); ++c)
            EXPECT_FALSE(book.cellText(r, c).contains(u'@')) << r << "," << c << " " << book.cellText(r, c).toStdString();
}
