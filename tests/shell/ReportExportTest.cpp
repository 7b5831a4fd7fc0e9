/*
 * Checks how a finished report becomes files: shortened text lines, document names, typed cells,
 * and the workbook, PDF and OpenDocument writers. The writers share one small set of grids made by
 * hand. The workbook and the table document read those grids directly, while the PDF and the text
 * document take the pages that RenderStringGrid lays out from them with made-up text measures.
 * Results are written to temporary folders and read back from their zip members, or rendered by an
 * outside program, so the files themselves are checked.
 */
#include "shell/ReportExport.h"
#include "support/QtPrint.h"
#include "support/ZipReader.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(ReportExport, SqueezeShrinksBlankColumnsCommonToAllLines)
{
    // A run of 12 removable positions becomes the digits "93".
    const QStringList one = {QStringLiteral("A") + QString(13, QLatin1Char(' ')) + QStringLiteral("B")};
    const QString mask = ReportSqueezeMask(one);
    // Read from the left, a 0 keeps one position and any other digit drops that many; what lies
    // beyond the mask is kept. Here A is kept, 9 + 3 positions go, and the last blank and B
    // remain.
    EXPECT_EQ(mask, QStringLiteral("093"));
    EXPECT_EQ(SqueezeReportLine(one.front(), mask), QStringLiteral("A B"));

    // A position is removed only where every line has two blanks; the x of the last line
    // keeps one more column; trailing blanks go; the last character of a line one shorter
    // than the longest is kept.
    const QStringList lines = {QStringLiteral("Kodas     Suma"), QStringLiteral("K1        12,00"),
                               QStringLiteral("K22  x    1,00  ")};
    const QString m = ReportSqueezeMask(lines);
    // Positions 0 to 5 are kept, 6 to 8 are dropped and the rest stays. In the first line that
    // leaves "Kodas " and " Suma", so two blanks remain between the words.
    EXPECT_EQ(m, QStringLiteral("0000003"));
    EXPECT_EQ(SqueezeReportLine(lines[0], m), QStringLiteral("Kodas  Suma"));
    EXPECT_EQ(SqueezeReportLine(lines[1], m), QStringLiteral("K1     12,00"));
    EXPECT_EQ(SqueezeReportLine(lines[2], m), QStringLiteral("K22  x 1,00"));
    EXPECT_EQ(ReportSqueezeMask({}), QString());
}

TEST(ReportExport, DocumentNameFromCaption)
{
    // The bracketed end of a caption is dropped whole, and the colon and the dot turn into blanks,
    // with several blanks in a row made one.
    EXPECT_EQ(ReportDocumentName(QStringLiteral("Sąskaitos: 2024.01 (EUR)"), {}, {}), QStringLiteral("Sąskaitos 2024 01"));
    EXPECT_EQ(ReportDocumentName(QStringLiteral("Klientai <A|B>?"), {}, {}), QStringLiteral("Klientai A B"));
    // Separators and control characters of a caption are words apart, never folders.
    const std::pair<const char*, const char*> cases[] = {
        {"Klientas UAB A/B", "Klientas UAB A B"},
        {"../../etc/passwd", "etc passwd"},
        {"..\\..\\x", "x"},
        {"/", "Ataskaita"},
        {"Likučiai\t2024\n", "Likučiai 2024"},
    };
    // A caption such as "/" has no word left after the replacement, and the name falls back to
    // "Ataskaita" so that it is never empty.
    for (const auto& [caption, expected] : cases)
        EXPECT_EQ(ReportDocumentName(QString::fromUtf8(caption), {}, {}), QString::fromUtf8(expected)) << caption;
}

// The title says which report of the kind it is: its period and choices join the name, the
// company's rows, markers, rules and a repeat of the caption do not.
TEST(ReportExport, DocumentNameFromTheTitle)
{
    const QStringList company{QStringLiteral("UAB Medis"), QStringLiteral("Gedimino pr. 1")};
    // Only the period varies between the calls, so any difference in the names comes from that
    // row. Its mCenter marker stands in the first cell and must not reach the name.
    const auto name = [&](const QString& aPeriod) {
        return ReportDocumentName(QStringLiteral("Bandomasis Balansas (UAB Medis)"),
                                  {{QStringLiteral("UAB Medis")},
                                   {QStringLiteral("Gedimino pr. 1")},
                                   {QStringLiteral("BANDOMASIS BALANSAS")},
                                   {QStringLiteral("mCenter"), aPeriod},
                                   {QString()},
                                   {QStringLiteral("------")}},
                                  company);
    };
    EXPECT_EQ(name(QStringLiteral("NUO 2024.01.01 IKI 2024.12.31")),
              QStringLiteral("Bandomasis Balansas NUO 2024 01 01 IKI 2024 12 31"));
    // Two periods must give two names, or the later export would replace the earlier one's file.
    EXPECT_NE(name(QStringLiteral("NUO 2024.01.01 IKI 2024.12.31")), name(QStringLiteral("NUO 2024.01.01 IKI 2024.06.30")));
    // This row is more than a repeat of the caption, so it joins whole. In a title row the
    // brackets go but the words inside them stay, unlike the bracketed end of a caption.
    EXPECT_EQ(ReportDocumentName(QStringLiteral("Pelno ataskaita"), {{QStringLiteral("PELNO (NUOSTOLIŲ) ATASKAITA")}}, {}),
              QStringLiteral("Pelno ataskaita PELNO NUOSTOLIŲ ATASKAITA"));
}

TEST(ReportExport, CellTyping)
{
    // Changes one known text and returns any other as it is, so a result of "2024.01.05" proves
    // that the cell went through the date function.
    const auto date = [](const QString& t) {
        return t == QStringLiteral("24.01.05") ? QStringLiteral("2024.01.05") : t;
    };
    struct Case {
        const char* text;
        const char* declaration;
        bool declared;
        vx::CellValue expected;
    };
    // A number needs no declaration when it has a decimal comma, but "17" is a number only in a
    // NUMBER column. Texts such as "=A1" or "2024/01" get an apostrophe in front so that a
    // spreadsheet does not work them out. A TEXT column bypasses the date function, and "inf"
    // stays text even in a NUMBER column.
    const std::vector<Case> cases = {
        {"1 234,50", "", false, QStringLiteral("1 234,50")},
        {"1234,50", "", false, 1234.5},
        {"12,50€", "", false, 12.5},
        {"2024/01", "", false, QStringLiteral("'2024/01")},
        {"=A1", "", false, QStringLiteral("'=A1")},
        {"3*4", "", false, QStringLiteral("'3*4")},
        {"17", "mRight NUMBER0", true, 17.0},
        {"17", "", false, QStringLiteral("17")},
        {"abc", "NUMBER0.00", true, QStringLiteral("abc")},
        {"1.5", "NUMBER", true, 1.5},
        {"24.01.05", "", false, QStringLiteral("2024.01.05")},
        {"24.01.05", "TEXT", true, QStringLiteral("24.01.05")},
        {"inf", "NUMBER", true, QStringLiteral("inf")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportCellValue(QString::fromUtf8(c.text), QString::fromUtf8(c.declaration), c.declared, date),
                  c.expected)
            << c.text;
}

namespace {

TReportGrids fixtureReport()
{
    TReportGrids g;
    g.Used = {true, true, true, true, false, false, false, false};
    g.sgTitle.appendRow({QStringLiteral("UAB Bandymas ir labai ilgas pavadinimas, kuris neplatina stulpelių")});
    g.sgTitle.appendRow({QStringLiteral("Pirkėjų sąrašas")});
    for (TStringGrid* grid : {&g.sgReportLines, &g.sgNewPage}) {
        grid->setColCount(4);
        // Column 0 holds markers such as SORT and is not exported. Grid column 1 therefore becomes
        // sheet column 1, since the sheet counts from 1.
        grid->FixedCols = 1;
    }
    g.sgHeader.setColCount(4);
    g.sgHeader.setCell(0, 0, QStringLiteral("TEXT"));
    g.sgHeader.setCell(2, 0, QStringLiteral("mRight NUMBER0.00"));
    g.sgNewPage.appendRow({QString(), QStringLiteral("Pirkėjai"), QString(), QString()});
    g.sgNewPage.appendRow({QString(), QStringLiteral("-----"), QStringLiteral("-----"), QStringLiteral("-----")});
    g.sgReportLines.appendRow({QString(), QStringLiteral("Kodas"), QStringLiteral("Pavadinimas"), QStringLiteral("Skola")});
    g.sgReportLines.appendRow({QStringLiteral("SORT"), QStringLiteral("------"), QStringLiteral("---"), QStringLiteral("---")});
    g.sgReportLines.appendRow({QString(), QStringLiteral("007"), QStringLiteral("Ąžuolas"), QStringLiteral("1234,50")});
    // Holds the two awkward values: a text that a spreadsheet would take for a formula, and an
    // amount with a currency sign.
    g.sgReportLines.appendRow({QString(), QStringLiteral("008"), QStringLiteral("=SUM(A1)"), QStringLiteral("12,00€")});
    return g;
}

}  // namespace

TEST(ReportExport, WorkbookHoldsTypedCellsFilterAndFormats)
{
    const TReportGrids g = fixtureReport();
    vx::Workbook book;
    FillReportWorkbook(book, g, {});
    // Title rows 1-3, header rows 4-6, body from row 7 (caption, dash rule, two rows).
    ASSERT_TRUE(book.cell(1, 1));
    EXPECT_EQ(std::get<QString>(*book.cell(1, 1)), g.sgTitle.Cells(0, 0));
    // Each grid keeps the empty row that appendRow leaves at its end. Two title rows and one empty
    // make 3, so the header starts at row 4 and, with its own three, the body at row 7.
    EXPECT_EQ(std::get<QString>(*book.cell(4, 1)), QStringLiteral("Pirkėjai"));
    EXPECT_EQ(std::get<QString>(*book.cell(7, 1)), QStringLiteral("Kodas"));
    EXPECT_EQ(std::get<QString>(*book.cell(9, 1)), QStringLiteral("007"));
    EXPECT_EQ(std::get<double>(*book.cell(9, 3)), 1234.5);
    EXPECT_EQ(std::get<QString>(*book.cell(10, 2)), QStringLiteral("'=SUM(A1)"));
    EXPECT_EQ(std::get<double>(*book.cell(10, 3)), 12.0);
    // The header grid is one column behind the lines: its column 0, "TEXT", formats sheet column 1
    // and its column 2, "NUMBER0.00", formats sheet column 3.
    EXPECT_EQ(book.format(book.columnFormat(1)).numberFormat, QStringLiteral("@"));
    EXPECT_EQ(book.format(book.columnFormat(3)).numberFormat, QStringLiteral("0.00"));
    // The long title did not widen column 1.
    EXPECT_LT(book.columnWidth(1), 20);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Pirkėjai.xlsx"));
    book.save(file);
    const QByteArray sheet = vxtest::readZipMember(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    ASSERT_FALSE(sheet.isEmpty());
    // "SORT" on the dash rule puts the filter on the caption row above it.
    EXPECT_TRUE(sheet.contains("<autoFilter ref=\"A7:C7\"/>")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("<v>1234.5</v>"));
    const QByteArray strings = vxtest::readZipMember(file, QStringLiteral("xl/sharedStrings.xml"));
    EXPECT_TRUE(strings.contains(QStringLiteral("Ąžuolas").toUtf8()));
    EXPECT_TRUE(strings.contains("'=SUM(A1)"));
}

TEST(ReportExport, WorkbookSaveFailureLeavesNoFile)
{
    vx::Workbook book;
    book.writeText(1, 1, QStringLiteral("x"));
    // The folder does not exist, so the file cannot be created; save has to throw and not return
    // as if it had written the workbook.
    EXPECT_THROW(book.save(QStringLiteral("/nonexistent-folder/x.xlsx")), vx::EWorkbookError);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/nonexistent-folder/x.xlsx")));
}

namespace {

// Gives every character the same width, so the page count does not depend on the installed fonts.
// At 2540 units to the inch a unit is a hundredth of a millimetre: a line is 5 mm high and ten
// characters are 20 mm wide.
class Pitch : public ReportMeasure {
public:
    int textWidth(const QString& t) const override { return 200 * static_cast<int>(t.size()); }
    int lineHeight() const override { return 500; }
    int unitsPerInch() const override { return 2540; }
    int pageNumberWidth(const QString& t) const override { return 150 * static_cast<int>(t.size()); }
};

}  // namespace

TEST(ReportExport, PdfHasOnePagePerReportPageAndRenders)
{
    TReportGrids g = fixtureReport();
    // With the four rows of the fixture this makes 74 lines of 5 mm, or 370 mm of height, which
    // the default paper takes on two pages.
    for (int i = 0; i < 70; ++i)
        g.sgReportLines.appendRow({QString(), QStringLiteral("K%1").arg(i), QStringLiteral("Eilutė"), QStringLiteral("1,00")});
    const ReportPaper paper;
    const ReportLayout layout = RenderStringGrid(g, paper, Pitch());
    ASSERT_EQ(layout.pages.size(), 2u);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("ataskaita.pdf"));
    WriteReportPdf(layout, paper, QFont(QStringLiteral("DejaVu Sans"), 10), pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");

    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // A missing renderer fails the test instead of skipping it.
    ASSERT_FALSE(pdftoppm.isEmpty()) << "poppler-utils is not installed";
    QProcess render;
    render.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), pdf,
                            dir.filePath(QStringLiteral("p"))});
    ASSERT_TRUE(render.waitForFinished(30000));
    EXPECT_EQ(render.exitCode(), 0);
    // The renderer writes one numbered picture per page. Finding 1 and 2 but no 3 shows that the
    // PDF has just the two pages of the layout.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("p-1.png"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("p-2.png"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("p-3.png"))));
}

TEST(ReportExport, WordProcessorDocuments)
{
    const TReportGrids g = fixtureReport();
    const ReportLayout layout = RenderStringGrid(g, ReportPaper(), Pitch());
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("tekstas.odt"));
    WriteReportTextDocument(layout, QFont(QStringLiteral("DejaVu Sans"), 9), text);
    const QByteArray content = vxtest::readZipMember(text, QStringLiteral("content.xml"));
    ASSERT_FALSE(content.isEmpty());
    EXPECT_TRUE(content.contains(QStringLiteral("Pirkėjų sąrašas").toUtf8()));
    EXPECT_TRUE(content.contains(QStringLiteral("Ąžuolas").toUtf8()));

    int steps = 0;
    const QString tables = dir.filePath(QStringLiteral("lentele.odt"));
    // The callback runs once for each cell written, so its count shows which rows were taken over.
    WriteReportTableDocument(g, QFont(QStringLiteral("DejaVu Sans"), 9), tables, [&] { ++steps; });
    const QByteArray tableContent = vxtest::readZipMember(tables, QStringLiteral("content.xml"));
    EXPECT_TRUE(tableContent.contains("table:table"));
    // Dash rules and empty rows are dropped: "Pirkėjai", the caption and two rows, 3 columns.
    EXPECT_EQ(steps, 4 * 3);
    EXPECT_FALSE(tableContent.contains("-----"));
    // Row 0 is the caption and counts; row 1 is made of dashes and does not, which is why it is
    // absent from the table above.
    EXPECT_TRUE(ReportRowCounts(g.sgReportLines, 0));
    EXPECT_FALSE(ReportRowCounts(g.sgReportLines, 1));
}
