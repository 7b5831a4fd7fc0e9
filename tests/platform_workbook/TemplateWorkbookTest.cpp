/*
 * Runs TemplateWorkbook against small generated workbooks and checks edits from two sides: through
 * the object's own getters and, after a save, through openpyxl's JSON dump or the raw bytes of a
 * zip member. The second look catches markup that the class itself would read back but another
 * reader would not. Cell calls act on the sheet chosen by selectSheet(), so tests that check
 * effects across sheets switch between them. Rows, columns and sheets count from 1, and a place or
 * number out of range is expected to raise EWorkbookError.
 */
#include "platform/workbook/TemplateWorkbook.h"

#include "TemplateFiles.h"
#include "support/QtPrint.h"
#include "platform/workbook/Workbook.h"
#include "support/ZipReader.h"

#include <QFile>
#include <QJsonArray>
#include <cmath>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using vx::TemplateCell;
using vx::TemplateWorkbook;

// gtest builds a new fixture for each test, so a test may patch the template or overwrite the
// output without touching the next one. The folder and what is in it go when the fixture is
// destroyed.
class TemplateWorkbookTest : public ::testing::Test {
protected:
    // Must stay first: members are initialised in this order, and both paths below are made from
    // the folder.
    QTemporaryDir dir;
    QString act = vxtest::writeActTemplate(dir.path());
    QString out = dir.path() + QStringLiteral("/out.xlsx");

    // Each call overwrites the same output file, so raw members of it have to be read after this
    // call and before the next save.
    QJsonObject saved(const TemplateWorkbook& book)
    {
        book.save(out);
        return vxtest::readWithOpenpyxl(out);
    }
    // A missing sheet or cell gives an empty object, not an error: its text then reads as "", its
    // numbers as 0 and its flags as false.
    static QJsonObject cellOf(const QJsonObject& dump, const QString& place)
    {
        return dump[QStringLiteral("cells")].toObject()[place].toObject();
    }
    static QString text(const QJsonObject& dump, const QString& place)
    {
        return cellOf(dump, place)[QStringLiteral("v")].toString();
    }
};

TEST_F(TemplateWorkbookTest, ReadsValuesTypesAndExtent)
{
    TemplateWorkbook book(act);
    EXPECT_EQ(book.sheetCount(), 2);
    EXPECT_EQ(book.sheetName(1), QStringLiteral("Aktas"));
    EXPECT_EQ(book.sheetName(2), QStringLiteral("Kitas"));
    EXPECT_FALSE(book.date1904());
    EXPECT_EQ(book.rowCount(), 5);
    EXPECT_EQ(book.columnCount(), 4);  // E3 is only a styled part of the merge

    const TemplateCell title = book.cell(1, 1);
    EXPECT_EQ(title.kind, TemplateCell::Text);
    EXPECT_EQ(title.text, QStringLiteral("Aktas"));
    EXPECT_EQ(book.cellText(4, 2), QStringLiteral("Iš viso"));
    const TemplateCell amount = book.cell(3, 3);
    EXPECT_EQ(amount.kind, TemplateCell::Number);
    EXPECT_DOUBLE_EQ(amount.number, 10.5);
    // cellText() gives the stored value, while shownText() passes it through the number format,
    // here 0.00.
    EXPECT_EQ(book.cellText(3, 3), QStringLiteral("10.5"));
    EXPECT_EQ(book.shownText(3, 3), QStringLiteral("10.50"));
    const TemplateCell total = book.cell(4, 3);
    // Formulas are given without the leading equals sign, next to the result stored in the file.
    EXPECT_EQ(total.formula, QStringLiteral("SUM(C3:C3)"));
    EXPECT_EQ(total.kind, TemplateCell::Number);
    EXPECT_DOUBLE_EQ(total.number, 10.5);
    EXPECT_EQ(book.cell(5, 2).kind, TemplateCell::Boolean);
    EXPECT_EQ(book.cellText(5, 2), QStringLiteral("TRUE"));
    EXPECT_EQ(book.shownText(5, 3), QStringLiteral("2024/08/15"));
    // A valid place outside the used range is an empty cell, while row 0 is an error.
    EXPECT_EQ(book.cell(9, 9).kind, TemplateCell::Empty);
    EXPECT_EQ(book.style(book.cellStyle(3, 3)).numberFormat, QStringLiteral("0.00"));
    EXPECT_DOUBLE_EQ(book.rowHeight(3), 30);
    EXPECT_DOUBLE_EQ(book.rowHeight(2), 15);
    EXPECT_NEAR(book.columnWidth(2), 20.71, 0.01);  // the writer adds the cell padding
    EXPECT_TRUE(book.rowBreak(4));
    EXPECT_FALSE(book.rowBreak(3));
    // Left, right, top, bottom, header, footer.
    EXPECT_EQ(book.margins(), (vx::PageMargins{0.5, 0.6, 0.7, 0.8, 0.2, 0.25}));

    book.selectSheet(2);
    EXPECT_EQ(book.cell(1, 1).formula, QStringLiteral("Aktas!C4"));
    // The extent belongs to the current sheet, so it changes with the selection.
    EXPECT_EQ(book.rowCount(), 2);
    EXPECT_EQ(book.columnCount(), 1);
}

TEST_F(TemplateWorkbookTest, WritesKeepTheCellStyleAndNewStylesAreCopies)
{
    TemplateWorkbook book(act);
    // Taken before any edit, to be compared byte for byte with the saved part at the end.
    const QByteArray strings = vxtest::readZipMember(act, QStringLiteral("xl/sharedStrings.xml"));
    const int boldStyle = book.cellStyle(1, 2);
    const vx::CellStyle before = book.style(boldStyle);

    book.writeText(1, 2, QStringLiteral("UAB „Įmonė“"));
    book.writeNumber(3, 3, 1234.5);
    book.writeText(3, 1, QString());  // an empty text leaves no value
    // The new style starts from the one B4 has and differs in the given settings. B4 gets both the
    // style and its text before the row is fitted, since the height depends on wrapping and on
    // length.
    const int wrapped = book.addStyle(book.cellStyle(4, 2), {QStringLiteral("General"), true, false, {}});
    book.setCellStyle(4, 2, wrapped);
    book.writeText(4, 2, QStringLiteral("Penki šimtai eurų ir nulis centų"));
    book.autoFitRow(4);
    EXPECT_DOUBLE_EQ(book.rowHeight(4), 30);
    book.autoFitRow(5);  // nothing wrapped: the default height
    // The template gave row 5 a height of 24, which the fitting replaces.
    EXPECT_DOUBLE_EQ(book.rowHeight(5), 15);
    const int twoPlaces = book.addStyle(0, {QStringLiteral("0.00"), false, false, {}});
    book.setCellStyle(2, 4, twoPlaces);
    book.writeNumber(2, 4, 7);
    const int dated = book.addStyle(0, {QStringLiteral("yyyy/mm/dd"), false, false, {}});
    // Row 6 is not in the template; styling and writing A6 extends the sheet, which is why
    // rowCount() is 6 below.
    book.setCellStyle(6, 1, dated);
    book.writeDate(6, 1, QDate(2025, 1, 31));

    EXPECT_EQ(book.addStyle(0, {QStringLiteral("0.00"), false, false, {}}), twoPlaces) << "one copy per change";
    EXPECT_NE(wrapped, book.cellStyle(4, 3));
    EXPECT_EQ(book.style(boldStyle), before) << "a style in use never changes";
    EXPECT_TRUE(book.style(wrapped).wrapText);
    EXPECT_EQ(book.shownText(2, 4), QStringLiteral("7.00"));
    EXPECT_EQ(book.shownText(6, 1), QStringLiteral("2025/01/31"));
    EXPECT_EQ(book.shownText(3, 3), QStringLiteral("1234.50"));
    EXPECT_EQ(book.cell(3, 1).kind, TemplateCell::Empty);
    EXPECT_EQ(book.rowCount(), 6);

    const QJsonObject dump = saved(book);
    EXPECT_EQ(text(dump, QStringLiteral("Aktas!B1")), QStringLiteral("UAB „Įmonė“"));
    EXPECT_TRUE(cellOf(dump, QStringLiteral("Aktas!B1"))[QStringLiteral("bold")].toBool());
    EXPECT_EQ(cellOf(dump, QStringLiteral("Aktas!C3"))[QStringLiteral("v")].toDouble(), 1234.5);
    EXPECT_EQ(cellOf(dump, QStringLiteral("Aktas!C3"))[QStringLiteral("fmt")].toString(), QStringLiteral("0.00"));
    EXPECT_TRUE(cellOf(dump, QStringLiteral("Aktas!A3"))[QStringLiteral("v")].isNull());
    EXPECT_TRUE(cellOf(dump, QStringLiteral("Aktas!B4"))[QStringLiteral("wrap")].toBool());
    EXPECT_FALSE(cellOf(dump, QStringLiteral("Aktas!C4"))[QStringLiteral("wrap")].toBool());
    // 32 characters wrap into two lines of the 20-character column B.
    EXPECT_EQ(dump[QStringLiteral("heights")].toObject()[QStringLiteral("Aktas")].toObject()[QStringLiteral("4")]
                  .toDouble(),
              30);
    EXPECT_EQ(cellOf(dump, QStringLiteral("Aktas!D2"))[QStringLiteral("fmt")].toString(), QStringLiteral("0.00"));
    // openpyxl returns a date here, not a serial, because the cell's number format is a date
    // format.
    EXPECT_EQ(cellOf(dump, QStringLiteral("Aktas!A6"))[QStringLiteral("v")].toString(),
              QStringLiteral("2025-01-31T00:00:00"));
    EXPECT_EQ(cellOf(dump, QStringLiteral("Aktas!A6"))[QStringLiteral("fmt")].toString(), QStringLiteral("yyyy/mm/dd"));
    // Texts already in the workbook keep their numbers: the shared strings are not rewritten.
    EXPECT_EQ(text(dump, QStringLiteral("Aktas!A2")), QStringLiteral("Nr."));
    EXPECT_EQ(vxtest::readZipMember(out, QStringLiteral("xl/sharedStrings.xml")), strings);
}

TEST_F(TemplateWorkbookTest, DatesFollowTheWorkbookDateSystemAndFormulasAskForRecalculation)
{
    // The same day is 1462 serials smaller in a 1904 workbook.
    QByteArray workbookXml = vxtest::readZipMember(act, QStringLiteral("xl/workbook.xml"));
    // The trailing space in the search text keeps the element's other attributes behind the new
    // one. The patched member goes into the archive before the book is opened, so the book is a
    // 1904 one from the start.
    workbookXml.replace("<workbookPr ", "<workbookPr date1904=\"1\" ");
    vxtest::putZipMember(act, QStringLiteral("xl/workbook.xml"), workbookXml);
    TemplateWorkbook book(act);
    EXPECT_TRUE(book.date1904());
    // The stored serial is still 45519 but is now counted from the 1904 start, which makes it 1462
    // days later than 2024-08-15: four years and a day.
    EXPECT_EQ(book.shownText(5, 3), QStringLiteral("2028/08/16"));
    book.writeDate(5, 3, QDate(2024, 8, 15));
    // The date written is the one the template meant, and in this system it needs serial 44057.
    EXPECT_DOUBLE_EQ(book.cell(5, 3).number, 45519 - 1462);
    EXPECT_EQ(book.shownText(5, 3), QStringLiteral("2024/08/15"));
    // The equals sign may be given; reading the formula back drops it.
    book.writeFormula(6, 3, QStringLiteral("=C5+1"));
    EXPECT_EQ(book.cell(6, 3).formula, QStringLiteral("C5+1"));

    const QJsonObject dump = saved(book);
    EXPECT_EQ(cellOf(dump, QStringLiteral("Aktas!C5"))[QStringLiteral("v")].toString(),
              QStringLiteral("2024-08-15T00:00:00"));
    EXPECT_EQ(text(dump, QStringLiteral("Aktas!C6")), QStringLiteral("=C5+1"));
    const QByteArray savedXml = vxtest::readZipMember(out, QStringLiteral("xl/workbook.xml"));
    // This attribute makes the opening program recalculate the whole workbook, so that the formula
    // written above gets its result there.
    EXPECT_TRUE(savedXml.contains("fullCalcOnLoad=\"1\"")) << savedXml.constData();
}

TEST_F(TemplateWorkbookTest, PrefixedPartsSharedFormulasAndMissingPlacesAreRead)
{
    // Some writers prefix the main namespace, share one formula over a range and leave "r" out.
    const QString sums = vxtest::writeSumsTemplate(dir.path());
    // The whole sheet part is replaced. C3 holds the shared formula B3*2 and C4 refers to it by
    // si="0". The last row and its cells give no places, so they follow on: row 5, with 3 in A5
    // and the shared formula in B5.
    vxtest::putZipMember(
        sums, QStringLiteral("xl/worksheets/sheet1.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
        "<x:row r=\"3\"><x:c r=\"B3\"><x:v>1</x:v></x:c>"
        "<x:c r=\"C3\"><x:f t=\"shared\" ref=\"B3:C5\" si=\"0\">B3*2</x:f><x:v>2</x:v></x:c></x:row>"
        "<x:row r=\"4\"><x:c r=\"B4\"><x:v>2</x:v></x:c><x:c r=\"C4\"><x:f t=\"shared\" si=\"0\"/><x:v>4</x:v></x:c></x:row>"
        "<x:row><x:c><x:v>3</x:v></x:c><x:c><x:f t=\"shared\" si=\"0\"/><x:v>6</x:v></x:c></x:row>"
        "</x:sheetData></x:worksheet>");
    TemplateWorkbook book(sums);
    EXPECT_EQ(book.cell(4, 3).formula, QStringLiteral("B4*2"));
    // From C3 to B5 is two rows down and one column left, which turns B3 into A5.
    EXPECT_EQ(book.cell(5, 2).formula, QStringLiteral("A5*2"));
    EXPECT_DOUBLE_EQ(book.cell(5, 1).number, 3);
    EXPECT_EQ(book.rowCount(), 5);
    // The copy becomes row 5 and the old row 5 moves to 6. The copied B4*2 turns into B5*2, and
    // the A5*2 that moved turns into A6*2.
    book.copyRows(4, 4);
    EXPECT_EQ(book.cell(5, 3).formula, QStringLiteral("B5*2"));
    // A new cell in a part with a prefixed namespace: openpyxl finds it after the save only if its
    // element is in that namespace too.
    book.writeText(4, 4, QStringLiteral("nauja"));

    const QJsonObject dump = saved(book);
    EXPECT_EQ(text(dump, QStringLiteral("Sumos!C5")), QStringLiteral("=B5*2"));
    EXPECT_EQ(text(dump, QStringLiteral("Sumos!B6")), QStringLiteral("=A6*2"));
    EXPECT_EQ(text(dump, QStringLiteral("Sumos!D4")), QStringLiteral("nauja"));
}

TEST_F(TemplateWorkbookTest, CopiedRowsCarryCellsStylesMergesAndHeights)
{
    TemplateWorkbook book(act);
    // Two copies of row 3 go in directly below it as rows 4 and 5; the old rows 4 and 5 move down
    // to 6 and 7.
    book.copyRows(3, 3, 2);
    EXPECT_EQ(book.rowCount(), 7);
    for (int row = 3; row <= 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(book.cellText(row, 1), QStringLiteral("@27"));
        EXPECT_DOUBLE_EQ(book.rowHeight(row), 30);
        EXPECT_EQ(book.style(book.cellStyle(row, 3)).numberFormat, QStringLiteral("0.00"));
    }
    // The range ended at the copied row, so it grows to take in both copies.
    EXPECT_EQ(book.cell(6, 3).formula, QStringLiteral("SUM(C3:C5)"));
    EXPECT_EQ(book.cellText(7, 1), QStringLiteral("Pabaiga"));
    EXPECT_DOUBLE_EQ(book.rowHeight(7), 24);
    // The break stays with the total row, which was row 4 and is now row 6.
    EXPECT_TRUE(book.rowBreak(6));
    EXPECT_FALSE(book.rowBreak(4));
    book.selectSheet(2);
    // References from the other sheet move as well, the absolute $C$5 included: dollar signs do
    // not hold a row against an insertion.
    EXPECT_EQ(book.cell(1, 1).formula, QStringLiteral("Aktas!C6"));
    EXPECT_EQ(book.cell(2, 1).formula, QStringLiteral("'Aktas'!$C$7"));

    const QJsonObject dump = saved(book);
    // A copied row gets a merge of its own; D3:E3 is not stretched to D3:E5.
    EXPECT_EQ(dump[QStringLiteral("merges")].toObject()[QStringLiteral("Aktas")].toArray(),
              (QJsonArray{QStringLiteral("D3:E3"), QStringLiteral("D4:E4"), QStringLiteral("D5:E5")}));
    const QJsonObject heights = dump[QStringLiteral("heights")].toObject()[QStringLiteral("Aktas")].toObject();
    EXPECT_EQ(heights[QStringLiteral("5")].toDouble(), 30);
    EXPECT_EQ(heights[QStringLiteral("7")].toDouble(), 24);
    EXPECT_EQ(text(dump, QStringLiteral("Aktas!D5")), QStringLiteral("@29"));
    EXPECT_EQ(text(dump, QStringLiteral("Aktas!C6")), QStringLiteral("=SUM(C3:C5)"));
    EXPECT_EQ(cellOf(dump, QStringLiteral("Aktas!C5"))[QStringLiteral("fmt")].toString(), QStringLiteral("0.00"));
    // Only the end is compared, so that the way the sheet name is written before the range does
    // not matter.
    EXPECT_TRUE(dump[QStringLiteral("print_area")].toObject()[QStringLiteral("Aktas")].toString().endsWith(
        QStringLiteral("$A$1:$E$7")))
        << dump[QStringLiteral("print_area")].toObject()[QStringLiteral("Aktas")].toString().toStdString();
    EXPECT_EQ(dump[QStringLiteral("breaks")].toObject()[QStringLiteral("Aktas")].toArray(), (QJsonArray{6}));
    // This extent reaches column E, which columnCount() leaves out because E3 holds no value.
    EXPECT_EQ(dump[QStringLiteral("dims")].toObject()[QStringLiteral("Aktas")].toString(), QStringLiteral("A1:E7"));
    EXPECT_EQ(text(dump, QStringLiteral("Kitas!A2")), QStringLiteral("='Aktas'!$C$7"));
}

TEST_F(TemplateWorkbookTest, RowsOfOneSheetGoInAsNewRowsOfAnother)
{
    TemplateWorkbook book(act);
    book.selectSheet(2);
    // A break after row 1 of the receiving sheet, to show below that it moves with its row.
    book.setRowBreak(1, true);
    // The line row twice around the title row, then the total row, which sums its own sheet's row above.
    book.insertRowsFrom(1, {3, 1, 3, 4}, 1);
    // Four rows put in before row 1, plus the two already there. The list sets the order and may
    // name a source row more than once.
    EXPECT_EQ(book.rowCount(), 6);
    for (int row : {1, 3}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(book.cellText(row, 1), QStringLiteral("@27"));
        EXPECT_DOUBLE_EQ(book.cell(row, 3).number, 10.5);
        EXPECT_EQ(book.style(book.cellStyle(row, 3)).numberFormat, QStringLiteral("0.00"));
        EXPECT_DOUBLE_EQ(book.rowHeight(row), 30);
    }
    EXPECT_EQ(book.cellText(2, 1), QStringLiteral("Aktas"));
    // Source row 4 lands on row 4, so the relative reference stays C3, which here is the line row
    // just copied into this sheet.
    EXPECT_EQ(book.cell(4, 3).formula, QStringLiteral("SUM(C3:C3)"));
    // What the sheet held moved below, its break with it.
    EXPECT_EQ(book.cell(5, 1).formula, QStringLiteral("Aktas!C4"));
    // The formulas moved down, but they point at the first sheet, where no row moved, so their
    // references keep their rows.
    EXPECT_EQ(book.cell(6, 1).formula, QStringLiteral("'Aktas'!$C$5"));
    EXPECT_TRUE(book.rowBreak(5));
    EXPECT_FALSE(book.rowBreak(1));
    // The source sheet is as it was.
    book.selectSheet(1);
    EXPECT_EQ(book.rowCount(), 5);
    EXPECT_EQ(book.cellText(3, 1), QStringLiteral("@27"));

    const QJsonObject dump = saved(book);
    // Source row 3 went to rows 1 and 3, and its merge went to both.
    EXPECT_EQ(dump[QStringLiteral("merges")].toObject()[QStringLiteral("Kitas")].toArray(),
              (QJsonArray{QStringLiteral("D1:E1"), QStringLiteral("D3:E3")}));
    const QJsonObject heights = dump[QStringLiteral("heights")].toObject()[QStringLiteral("Kitas")].toObject();
    EXPECT_EQ(heights[QStringLiteral("1")].toDouble(), 30);
    EXPECT_EQ(heights[QStringLiteral("3")].toDouble(), 30);
    EXPECT_EQ(text(dump, QStringLiteral("Kitas!B2")), QStringLiteral("@15"));
    EXPECT_TRUE(cellOf(dump, QStringLiteral("Kitas!B2"))[QStringLiteral("bold")].toBool());
    EXPECT_EQ(text(dump, QStringLiteral("Kitas!C4")), QStringLiteral("=SUM(C3:C3)"));
    EXPECT_EQ(text(dump, QStringLiteral("Kitas!A5")), QStringLiteral("=Aktas!C4"));
    EXPECT_EQ(dump[QStringLiteral("breaks")].toObject()[QStringLiteral("Kitas")].toArray(), (QJsonArray{5}));
    EXPECT_EQ(dump[QStringLiteral("merges")].toObject()[QStringLiteral("Aktas")].toArray(),
              (QJsonArray{QStringLiteral("D3:E3")}));
}

TEST_F(TemplateWorkbookTest, ASheetTakesCopiesOfItsOwnRowsAboveThem)
{
    TemplateWorkbook book(act);
    // Source rows are named by their places before the insertion: rows 3 and 5 are copied to the
    // new rows 2 and 3, and the old rows 2 to 5 become 4 to 7.
    book.insertRowsFrom(1, {3, 5}, 2);
    EXPECT_EQ(book.cellText(2, 1), QStringLiteral("@27"));
    EXPECT_EQ(book.cellText(3, 1), QStringLiteral("Pabaiga"));
    EXPECT_DOUBLE_EQ(book.rowHeight(3), 24);
    EXPECT_EQ(book.cellText(4, 1), QStringLiteral("Nr."));
    EXPECT_EQ(book.cellText(5, 1), QStringLiteral("@27"));
    // The total follows its line row down; the other sheet's references follow too.
    EXPECT_EQ(book.cell(6, 3).formula, QStringLiteral("SUM(C5:C5)"));
    book.selectSheet(2);
    EXPECT_EQ(book.cell(1, 1).formula, QStringLiteral("Aktas!C6"));
    // In turn: a source sheet that does not exist, a source row 0 and a target row 0.
    EXPECT_THROW(book.insertRowsFrom(3, {1}, 1), vx::EWorkbookError);
    EXPECT_THROW(book.insertRowsFrom(1, {0}, 1), vx::EWorkbookError);
    EXPECT_THROW(book.insertRowsFrom(1, {1}, 0), vx::EWorkbookError);
}

TEST_F(TemplateWorkbookTest, DeletedRowsTakeWhatNamesThem)
{
    TemplateWorkbook book(act);
    book.deleteRows(3, 3);
    EXPECT_EQ(book.rowCount(), 4);
    EXPECT_EQ(book.cellText(3, 2), QStringLiteral("Iš viso"));
    // The one row in the range is gone, so the range becomes an error instead of taking the row
    // that came up.
    EXPECT_EQ(book.cell(3, 3).formula, QStringLiteral("SUM(#REF!)"));
    EXPECT_EQ(book.cellText(4, 1), QStringLiteral("Pabaiga"));
    EXPECT_DOUBLE_EQ(book.rowHeight(4), 24);
    // The total row, now row 3, keeps the default height; the 30 points went with the deleted row.
    EXPECT_DOUBLE_EQ(book.rowHeight(3), 15);
    EXPECT_TRUE(book.rowBreak(3));
    book.selectSheet(2);
    EXPECT_EQ(book.cell(1, 1).formula, QStringLiteral("Aktas!C3"));
    EXPECT_EQ(book.cell(2, 1).formula, QStringLiteral("'Aktas'!$C$4"));

    const QJsonObject dump = saved(book);
    // The merge D3:E3 lay wholly in the deleted row.
    EXPECT_TRUE(dump[QStringLiteral("merges")].toObject()[QStringLiteral("Aktas")].toArray().isEmpty());
    EXPECT_TRUE(dump[QStringLiteral("print_area")].toObject()[QStringLiteral("Aktas")].toString().endsWith(
        QStringLiteral("$A$1:$E$4")));
    EXPECT_EQ(text(dump, QStringLiteral("Aktas!A4")), QStringLiteral("Pabaiga"));
}

TEST_F(TemplateWorkbookTest, SumsBelowCopiedRowsGrow)
{
    const QString sums = vxtest::writeSumsTemplate(dir.path());
    // The rows to copy and the two totals expected afterwards. With rows 4 and 5 copied three
    // times, six rows go in after row 5, so B3:B5 ends at 5 + 6 = 11. A copy of the range's last
    // row lands just outside the range and is taken in all the same. B2 lies above the insertion
    // in each case and stays.
    struct Case {
        const char* name;
        int first, last, copies;
        QString total, fixedTotal;  // the formulas of the two total rows after the copy
    } cases[] = {
        {"the range's last row", 5, 5, 1, "SUM(B3:B6)", "SUM($B$3:$B$6)+B2"},
        {"a row inside the range", 4, 4, 1, "SUM(B3:B6)", "SUM($B$3:$B$6)+B2"},
        {"two rows three times", 4, 5, 3, "SUM(B3:B11)", "SUM($B$3:$B$11)+B2"},
        {"a row above the range", 2, 2, 1, "SUM(B4:B6)", "SUM($B$4:$B$6)+B2"},
        {"a row below the totals", 8, 8, 1, "SUM(B3:B5)", "SUM($B$3:$B$5)+B2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened afresh for each case and never saved, so the cases do not add up.
        TemplateWorkbook book(sums);
        book.copyRows(c.first, c.last, c.copies);
        // The totals stand in rows 6 and 7, so copies made above them push them down by rows times
        // copies: 2 * 3 = 6 puts the first total in row 12. Copies of row 8 leave them in place.
        const int moved = c.first <= 7 ? (c.last - c.first + 1) * c.copies : 0;
        EXPECT_EQ(book.cell(6 + moved, 2).formula, c.total);
        EXPECT_EQ(book.cell(7 + moved, 2).formula, c.fixedTotal);
    }
}

TEST_F(TemplateWorkbookTest, PicturesBelowMovedRowsMoveWithThem)
{
    const QString sums = vxtest::writeSumsTemplate(dir.path());
    // The row (from 1) of the picture's top left corner in the saved drawing.
    const auto pictureRow = [&](const TemplateWorkbook& book) {
        book.save(out);
        const QByteArray xml = vxtest::readZipMember(out, QStringLiteral("xl/drawings/drawing1.xml"));
        // The search starts at the anchor's from element so that the row of another element is not
        // taken; 9 is the length of "<xdr:row>".
        const qsizetype from = xml.indexOf("<xdr:row>", xml.indexOf("<xdr:from>")) + 9;
        // Drawing anchors count rows from 0.
        return xml.mid(from, xml.indexOf('<', from) - from).toInt() + 1;
    };
    {
        TemplateWorkbook book(sums);
        book.copyRows(4, 4, 3);
        // The picture was in row 9; three rows inserted above it make that 12.
        EXPECT_EQ(pictureRow(book), 12);
    }
    {
        TemplateWorkbook book(sums);
        book.deleteRows(8, 9);  // the picture's own row goes: it rests on the row that came up
        EXPECT_EQ(pictureRow(book), 8);
    }
    TemplateWorkbook book(sums);
    book.copyRows(10, 10);
    book.save(out);
    EXPECT_EQ(vxtest::readZipMember(out, QStringLiteral("xl/drawings/drawing1.xml")),
              vxtest::readZipMember(sums, QStringLiteral("xl/drawings/drawing1.xml")))
        << "rows below the picture leave it as it was";
}

TEST_F(TemplateWorkbookTest, TablesFormatsAndValidationsOfALineRowTakeItsCopies)
{
    TemplateWorkbook book(vxtest::writeTableTemplate(dir.path()));
    // Row 4 is the last row of the table, of the conditional format and of the validation, so two
    // copies below it move the end of all three from row 4 to row 6.
    book.copyRows(4, 4, 2);
    const QJsonObject dump = saved(book);
    const QString sheet = QStringLiteral("Sąrašas");
    const auto list = [&](const char* key) { return dump[QLatin1String(key)].toObject()[sheet].toArray(); };
    EXPECT_EQ(list("tables"), QJsonArray{QStringLiteral("A2:B6")});
    EXPECT_EQ(list("formats"), QJsonArray{QStringLiteral("B3:B6")});
    EXPECT_EQ(list("validations"), QJsonArray{QStringLiteral("B4:B6")});
    EXPECT_EQ(text(dump, sheet + QStringLiteral("!A6")), QStringLiteral("@27"));
    // Below the table, the closing text went from row 6 to row 8.
    EXPECT_EQ(text(dump, sheet + QStringLiteral("!A8")), QStringLiteral("Pabaiga"));
}

TEST_F(TemplateWorkbookTest, ManyPageBreaksAtOnceJoinThoseThere)
{
    TemplateWorkbook book(act);  // a break after row 4
    // An empty list changes nothing and does not clear the break that is there.
    book.addRowBreaks({});
    EXPECT_TRUE(book.rowBreak(4));
    // Out of order and with 4 already set: the saved list is sorted and names 4 once.
    book.addRowBreaks({5, 1, 4});
    for (int r : {1, 4, 5})
        EXPECT_TRUE(book.rowBreak(r)) << r;
    EXPECT_FALSE(book.rowBreak(2));
    // The refused call leaves the earlier breaks as they were, as the dump below shows.
    EXPECT_THROW(book.addRowBreaks({0}), vx::EWorkbookError);
    const QJsonObject dump = saved(book);
    EXPECT_EQ(dump[QStringLiteral("breaks")].toObject()[QStringLiteral("Aktas")].toArray(), (QJsonArray{1, 4, 5}));
}

TEST_F(TemplateWorkbookTest, PageLayoutChangesAndUntouchedPartsStayAsTheyWere)
{
    TemplateWorkbook book(act);
    vx::PageMargins m = book.margins();
    // Top and bottom keep their values because the margins were read first and are written back
    // whole.
    m.left = m.right = m.header = m.footer = 0;
    book.setMargins(m);
    book.setColumnWidth(3, 14.5);
    // Break 2 lies above the copied row 3 and stays where it is; break 4 is removed before the
    // copy could move it to 5.
    book.setRowBreak(2, true);
    book.setRowBreak(4, false);
    book.setRowHeight(2, 40);
    book.copyRows(3, 3);  // rows move; the picture part is not touched
    EXPECT_EQ(book.margins(), (vx::PageMargins{0, 0, 0.7, 0.8, 0, 0}));
    // A width set through the class reads back as given, with no padding added.
    EXPECT_DOUBLE_EQ(book.columnWidth(3), 14.5);
    EXPECT_NEAR(book.columnWidth(2), 20.71, 0.01);

    const QJsonObject dump = saved(book);
    EXPECT_EQ(dump[QStringLiteral("margins")].toObject()[QStringLiteral("Aktas")].toArray(),
              (QJsonArray{0, 0, 0.7, 0.8, 0, 0}));
    EXPECT_EQ(dump[QStringLiteral("widths")].toObject()[QStringLiteral("Aktas")].toObject()[QStringLiteral("C")]
                  .toDouble(),
              14.5);
    EXPECT_EQ(dump[QStringLiteral("breaks")].toObject()[QStringLiteral("Aktas")].toArray(), (QJsonArray{2}));
    EXPECT_EQ(dump[QStringLiteral("heights")].toObject()[QStringLiteral("Aktas")].toObject()[QStringLiteral("2")]
                  .toDouble(),
              40);
    // Parts that these edits do not concern must come out byte for byte. styles.xml is among them
    // because no style was added, and the drawing because its picture in row 1 is above the copied
    // row.
    for (const char* part : {"xl/drawings/drawing1.xml", "xl/media/image1.png", "xl/theme/theme1.xml",
                             "xl/worksheets/_rels/sheet1.xml.rels", "xl/styles.xml", "docProps/app.xml"}) {
        SCOPED_TRACE(part);
        const QByteArray before = vxtest::readZipMember(act, QString::fromLatin1(part));
        // A missing member reads as empty, so without this check two missing parts would pass as
        // equal.
        ASSERT_FALSE(before.isEmpty());
        EXPECT_EQ(vxtest::readZipMember(out, QString::fromLatin1(part)), before);
    }
}

TEST_F(TemplateWorkbookTest, SheetsCanGoButNotTheLast)
{
    TemplateWorkbook book(act);
    book.selectSheet(2);
    // The selected sheet was number 2; with the first one gone it is number 1 and stays selected.
    book.deleteSheet(1);
    EXPECT_EQ(book.sheetCount(), 1);
    EXPECT_EQ(book.sheetName(1), QStringLiteral("Kitas"));
    EXPECT_EQ(book.currentSheet(), 1);
    // The formula still names the deleted sheet and is not turned into #REF!, unlike a reference
    // to a deleted row.
    EXPECT_EQ(book.cell(1, 1).formula, QStringLiteral("Aktas!C4"));
    // A try block instead of EXPECT_THROW, because the message is checked too; ADD_FAILURE covers
    // the case where nothing is thrown.
    try {
        book.deleteSheet(1);
        ADD_FAILURE() << "the last sheet went";
    } catch (const vx::EWorkbookError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Paskutinio darbaknygės %1 lapo ištrinti negalima.").arg(act));
    }
    EXPECT_THROW(book.selectSheet(2), vx::EWorkbookError);

    const QJsonObject dump = saved(book);
    EXPECT_EQ(dump[QStringLiteral("sheets")].toArray(), (QJsonArray{QStringLiteral("Kitas")}));
    // This was the part of the deleted sheet; the remaining sheet does not take over the freed
    // name.
    EXPECT_TRUE(vxtest::readZipMember(out, QStringLiteral("xl/worksheets/sheet1.xml")).isEmpty());
    EXPECT_FALSE(vxtest::readZipMember(out, QStringLiteral("xl/workbook.xml")).contains("Print_Area"))
        << "the deleted sheet's print area goes with it";
}

TEST_F(TemplateWorkbookTest, CellsGiveTheirMergedAreaAndFont)
{
    // The first cell names no font and so takes the workbook's; the other two differ from it in
    // name, size and either weight or slant.
    const QString file = vxtest::writeCellsTemplate(
        dir.path() + QStringLiteral("/fonts.xlsx"),
        {{1, 1, QStringLiteral("plain")},
         {2, 2, QStringLiteral("@28"), nullptr, "DejaVu Serif", 14, true, false},
         {3, 1, QStringLiteral("slanted"), nullptr, "Liberation Sans", 9, false, true}},
        {}, {.merges = {"B2:E3"}, .widths = {{2, 12}}});
    TemplateWorkbook book(file);
    EXPECT_EQ(book.cellFont(1, 1), vx::CellFont{});  // the workbook's own font
    EXPECT_EQ(book.cellFont(2, 2), (vx::CellFont{QStringLiteral("DejaVu Serif"), 14, true, false}));
    EXPECT_EQ(book.cellFont(3, 1), (vx::CellFont{QStringLiteral("Liberation Sans"), 9, false, true}));
    // First row, first column, last row, last column: B2:E3 is 2, 2, 3, 5.
    EXPECT_EQ(book.mergedArea(2, 2), (vx::CellArea{2, 2, 3, 5}));
    EXPECT_EQ(book.mergedArea(3, 4), (vx::CellArea{2, 2, 3, 5})) << "any cell of the area names all of it";
    // F2 is just right of the merge; a cell outside a merge is an area of its own.
    EXPECT_EQ(book.mergedArea(2, 6), (vx::CellArea{2, 6, 2, 6}));
    EXPECT_EQ(book.mergedArea(1, 1), (vx::CellArea{1, 1, 1, 1}));
    EXPECT_THROW(book.mergedArea(0, 1), vx::EWorkbookError);
}

TEST_F(TemplateWorkbookTest, BadPlacesAreRefused)
{
    TemplateWorkbook book(act);
    EXPECT_THROW(book.cell(0, 1), vx::EWorkbookError);
    // A sheet has 16384 columns, up to XFD, so 16385 is the first one refused.
    EXPECT_THROW(book.writeText(1, 16385, QStringLiteral("x")), vx::EWorkbookError);
    // The last row comes before the first.
    EXPECT_THROW(book.copyRows(3, 2), vx::EWorkbookError);
    EXPECT_THROW(book.deleteRows(0, 1), vx::EWorkbookError);
    // A cell's style must be an entry that the workbook has, and this number is far beyond those
    // in the template.
    EXPECT_THROW(book.setCellStyle(1, 1, 999), vx::EWorkbookError);
    // A cell has no way to hold NaN, so it is refused at the write, before a save could put it
    // into the file.
    EXPECT_THROW(book.writeNumber(1, 1, std::nan("")), vx::EWorkbookError);
    // The folder does not exist: the save has to throw and leave no file behind.
    EXPECT_THROW(book.save(QStringLiteral("/nonexistent-folder/x.xlsx")), vx::EWorkbookError);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/nonexistent-folder/x.xlsx")));
}

}  // namespace
