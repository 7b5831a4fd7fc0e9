/*
 * Checks how cell references are parsed, named and rewritten when rows are inserted or deleted or
 * a formula is copied. Table cases run whole formulas through editFormulaRows(), where the outcome
 * depends on the edit, on the sheet a reference names and on the sheet the formula stands on.
 * moveFormula() and editRangeList() are checked with shorter examples.
 */
#include "platform/workbook/CellRefs.h"

#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace {

using namespace vx::xlsx;

TEST(CellRefs, NamesAndColumns)
{
    EXPECT_EQ(columnNumber(u"A"), 1);
    EXPECT_EQ(columnNumber(u"Z"), 26);
    EXPECT_EQ(columnNumber(u"AA"), 27);
    EXPECT_EQ(columnNumber(u"XFD"), kMaxColumn);
    // XFD is 24*676 + 6*26 + 4 = 16384, the last column; XFE is one past it and gives 0, the
    // answer for no column. Lower case gives 0 as well.
    EXPECT_EQ(columnNumber(u"XFE"), 0);
    EXPECT_EQ(columnNumber(u"a"), 0);
    EXPECT_EQ(columnLetters(702), QStringLiteral("ZZ"));
    EXPECT_EQ(columnLetters(703), QStringLiteral("AAA"));
    EXPECT_EQ(cellName(3, 2), QStringLiteral("B3"));
    int row = 0, col = 0;
    EXPECT_TRUE(parseCellName(u"XFD1048576", row, col));
    EXPECT_EQ(row, kMaxRow);
    // Refused here are row zero, a leading zero, dollar signs, a row one past the last, and a name
    // lacking its letters or its digits.
    for (const char16_t* bad : {u"B0", u"B01", u"$B$3", u"B1048577", u"3", u"B", u""})
        EXPECT_FALSE(parseCellName(bad, row, col)) << QString::fromUtf16(bad).toStdString();
}

TEST(CellRefs, RowEditsRewriteEveryReferenceThatNamesTheRows)
{
    // Insert: two new rows below the block 5..5; Delete: rows 4..5 go.
    const RowEdit insert{RowEdit::Insert, 5, 5, 2, true};
    // Only the last flag differs from the edit above: with it a range ending at row 5 grows to row
    // 7, without it the range keeps its end.
    const RowEdit insertInBlock{RowEdit::Insert, 5, 5, 2, false};
    const RowEdit remove{RowEdit::Delete, 4, 5, 0, false};
    struct Case {
        const char* name;
        const RowEdit& edit;
        // True when the formula stands on the edited sheet, Aktas, so its unqualified references
        // are edited; when false only those qualified with Aktas are.
        bool onSheet;
        QString before, after;
    } cases[] = {
        {"cells below move, above stay", insert, true, "A4+B6*$C$7", "A4+B8*$C$9"},
        {"a range ending in the block grows", insert, true, "SUM(B3:B5)", "SUM(B3:B7)"},
        {"in the block itself it does not", insertInBlock, true, "SUM(B3:B5)", "SUM(B3:B5)"},
        {"a range over the block grows", insert, true, "SUM(B2:B9)", "SUM(B2:B11)"},
        {"a range written upside down", insert, true, "SUM(B6:B2)", "SUM(B8:B2)"},
        {"whole rows", insert, true, "SUM(6:$7)", "SUM(8:$9)"},
        {"whole columns never move", insert, true, "SUM(B:C)", "SUM(B:C)"},
        {"texts and functions are not references", insert, true, "LOG10(A6)&\"B6\"&T(\"'x'!A6\")",
         "LOG10(A8)&\"B6\"&T(\"'x'!A6\")"},
        {"a name that looks like a reference", insert, true, "Tax2018+_B6+B6.x", "Tax2018+_B6+B6.x"},
        {"another sheet's cells stay", insert, true, "Kitas!B6+'Kitas lapas'!B6", "Kitas!B6+'Kitas lapas'!B6"},
        {"this sheet named by another", insert, false, "Aktas!B6+'Aktas'!$B$6:B9+B6", "Aktas!B8+'Aktas'!$B$8:B11+B6"},
        {"another workbook", insert, false, "[1]Aktas!B6", "[1]Aktas!B6"},
        {"a deleted cell", remove, true, "B4+B6", "#REF!+B4"},
        {"a range losing its end", remove, true, "SUM(B2:B5)", "SUM(B2:B3)"},
        {"a range losing its start", remove, true, "SUM(B4:B9)", "SUM(B4:B7)"},
        {"a range deleted whole", remove, true, "SUM(B4:C5)", "SUM(#REF!)"},
        {"a qualified deleted cell", remove, false, "Aktas!B5", "Aktas!#REF!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For the deletion of rows 4 to 5, B4:B9 becomes B4:B7: the lost start falls to the first
        // row that survives, and the end drops by two.
        EXPECT_EQ(editFormulaRows(c.before, c.edit, QStringLiteral("Aktas"), c.onSheet), c.after);
    }
}

TEST(CellRefs, CopiedFormulasMoveTheirRelativeReferences)
{
    // The arguments are rows, then columns; a part after a dollar sign stays. Moving A1 up one row
    // leaves the sheet, hence #REF!.
    EXPECT_EQ(moveFormula(QStringLiteral("B5*$C$2+C$1+$D5"), 3, 0), QStringLiteral("B8*$C$2+C$1+$D8"));
    EXPECT_EQ(moveFormula(QStringLiteral("SUM(A1:B2)"), 1, 2), QStringLiteral("SUM(C2:D3)"));
    EXPECT_EQ(moveFormula(QStringLiteral("A1"), -1, 0), QStringLiteral("#REF!"));
    // Unlike a formula, a range list drops a range deleted whole instead of keeping #REF! in its
    // place.
    EXPECT_EQ(editRangeList(QStringLiteral("A4:B5 D9 C3"), {RowEdit::Delete, 4, 5, 0, false}),
              QStringLiteral("D7 C3"));
    EXPECT_EQ(editRangeList(QStringLiteral("B4 A1:A4 C9"), {RowEdit::Insert, 4, 4, 2, true}),
              QStringLiteral("B4:B6 A1:A6 C11"));
}

}  // namespace
