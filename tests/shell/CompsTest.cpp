/*
 * Drives the shell's own controls as a user or a calling form would, and reads back their text,
 * caret, rows or painted pixels. The combo box tests treat the head of an item as its code, and
 * the memo tests share a fixture with fixed limits and a helper that places text and caret. The
 * grid tests each build a small grid whose first row and column are for titles, and the painting
 * tests grab the shown widget into an image and look at single pixels. The remaining tests cover
 * Ctrl+Enter passing through to the form, a coloured tab page and the lookup button's hint.
 */
#include "shell/Comps.h"

#include <QApplication>
#include <QClipboard>
#include <QTabWidget>
#include <QTextBlock>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TxComboBox* comboWithItems(QWidget* parent)
{
    auto* combo = new TxComboBox(parent);
    // The maximum length is also what marks off the code: with 2, the data of "A1 Pirmas" is "A1".
    // Reading the data without it raises an assertion.
    combo->setMaxLength(2);
    combo->addItems({QStringLiteral("A1 Pirmas"), QStringLiteral("A2 Antras")});
    return combo;
}

// A 3 x 10 memo holding the given lines, the caret at (line, column).
void fill(TxMemo& memo, const QStringList& lines, int line, int column)
{
    // Text set this way is not held to the memo's limits, which lets a test start from a fourth,
    // overlong line.
    memo.setPlainText(lines.join(QLatin1Char('\n')));
    QTextCursor cursor(memo.document()->findBlockByNumber(line));
    // The column must not exceed the line's length, or the remaining steps carry the caret into
    // the next line.
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    memo.setTextCursor(cursor);
}

struct Memo : ::testing::Test {
    Memo()
    {
        memo.NLines = 3;
        memo.NSymbs = 10;
    }
    int caretLine() const { return memo.textCursor().blockNumber(); }
    int caretColumn() const { return memo.textCursor().positionInBlock(); }
    TxMemo memo;
};

}  // namespace

TEST(ComboData, CodeSelectsItsItemOrIsAdded)
{
    QWidget form;
    TxComboBox* combo = comboWithItems(&form);
    combo->setData(QStringLiteral("A1"));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->Data(), QStringLiteral("A1"));
    combo->setData(QStringLiteral("A2"));
    EXPECT_EQ(combo->Data(), QStringLiteral("A2"));
    // A code found in no item is added at the end and selected, so the count goes from 2 to 3 and
    // the index to 2.
    combo->setData(QStringLiteral("A3"));
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(combo->Data(), QStringLiteral("A3"));
}

TEST(ComboData, TypedTextIsCutToMaxLength)
{
    TxComboBox combo;
    combo.setEditable(true);
    combo.setMaxLength(2);
    combo.addItem(QStringLiteral("B1 Bankas"));
    // With no item selected, the data has to come from the edit text.
    combo.setCurrentIndex(-1);
    combo.setEditText(QStringLiteral("C7x"));
    EXPECT_EQ(combo.Data(), QStringLiteral("C7"));
}

TEST(ComboData, ReadingWithoutMaxLengthStopsWithTheAssertion)
{
    TxComboBox combo;
    combo.addItem(QStringLiteral("A1 Pirmas"));
    try {
        (void)combo.Data();
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        // The whole message is compared, its number included, so rewording it fails here.
        EXPECT_EQ(e.message(), QStringLiteral("TXCOMBOBOX.GETDATA -> MaxLength<=0 (Comps, 1201)"));
    }
}

TEST(CtrlEnter, SwallowedByTheControlsReachesTheForm)
{
    struct Form : QWidget {
        int enters = 0;
        // Counts the Return presses that get through to the form, whatever modifiers they carry.
        void keyPressEvent(QKeyEvent* e) override
        {
            if (e->key() == Qt::Key_Return)
                ++enters;
        }
    } form;
    TxComboBox* combo = comboWithItems(&form);
    combo->setEditable(true);
    auto* grid = new TEmiStringGrid(&form);
    auto* memo = new TxMemo(&form);
    // Without room for a second line the plain Enter at the end would have nothing to break into.
    memo->NLines = 3;
    memo->NSymbs = 10;
    form.show();
    for (QWidget* w : {static_cast<QWidget*>(combo), static_cast<QWidget*>(grid), static_cast<QWidget*>(memo)}) {
        QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
    }
    // One from each of the three controls; the memo must also have stayed empty, so Ctrl+Enter did
    // not break its line.
    EXPECT_EQ(form.enters, 3);
    EXPECT_EQ(memo->toPlainText(), QString());
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->document()->blockCount(), 2);  // plain Enter breaks the line
}

TEST_F(Memo, EleventhCharacterOfALineIsRefused)
{
    // The ten digits fill the line, and the X is dropped, not wrapped into the free line below.
    QTest::keyClicks(&memo, QStringLiteral("0123456789X"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("0123456789"));
}

TEST_F(Memo, EnterOnAFullMemoOnlyMovesTheCaret)
{
    // All three lines are in use, so Enter may not split "bbbb" at column 2; it takes the caret to
    // the start of the next line. On the last line there is no next one, and the caret goes back
    // to column 0 of the same line.
    fill(memo, {QStringLiteral("aaa"), QStringLiteral("bbbb"), QStringLiteral("cc")}, 1, 2);
    QTest::keyClick(&memo, Qt::Key_Return);
    EXPECT_EQ(caretLine(), 2);
    EXPECT_EQ(caretColumn(), 0);
    // textCursor() returns a copy, so moving it has no effect on the memo until it is set back.
    QTextCursor c = memo.textCursor();
    c.movePosition(QTextCursor::EndOfBlock);
    memo.setTextCursor(c);
    QTest::keyClick(&memo, Qt::Key_Return);
    EXPECT_EQ(caretLine(), 2);
    EXPECT_EQ(caretColumn(), 0);
    EXPECT_EQ(memo.Lines(), (QStringList{"aaa", "bbbb", "cc"}));
}

TEST_F(Memo, JoiningLinesBeyondTheWidthIsRefused)
{
    // A join is allowed up to the full width: 6 + 5 = 11 characters is refused, 6 + 4 = 10 goes
    // through.
    fill(memo, {QStringLiteral("123456"), QStringLiteral("abcde")}, 1, 0);
    QTest::keyClick(&memo, Qt::Key_Backspace);
    EXPECT_EQ(memo.Lines(), (QStringList{"123456", "abcde"}));
    fill(memo, {QStringLiteral("123456"), QStringLiteral("abcd")}, 1, 0);
    QTest::keyClick(&memo, Qt::Key_Backspace);
    EXPECT_EQ(memo.Lines(), QStringList{"123456abcd"});
    // Delete at the end of a line is the same join from the other side and keeps to the same
    // width.
    fill(memo, {QStringLiteral("123456"), QStringLiteral("abcde")}, 0, 6);
    QTest::keyClick(&memo, Qt::Key_Delete);
    EXPECT_EQ(memo.Lines(), (QStringList{"123456", "abcde"}));
    fill(memo, {QStringLiteral("1234"), QStringLiteral("abc")}, 0, 4);
    QTest::keyClick(&memo, Qt::Key_Delete);
    EXPECT_EQ(memo.Lines(), QStringList{"1234abc"});
}

TEST_F(Memo, PasteCarriesEachExcessIntoTheNextLine)
{
    QApplication::clipboard()->setText(QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    memo.paste();
    // Of the 36 characters three lines hold 30, and the last six, U to Z, are lost.
    EXPECT_EQ(memo.Lines(), (QStringList{"0123456789", "ABCDEFGHIJ", "KLMNOPQRST"}));
    fill(memo, {QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("ef"), QStringLiteral("fourth line is long")},
         0, 2);
    QApplication::clipboard()->setText(QStringLiteral("0123456789"));
    memo.paste();
    // "ab" and ten digits make 12 characters, so "89" moves to the front of "cd". That line then
    // has 4 and fits, so the carrying stops there and the overlong fourth line stays as it was.
    EXPECT_EQ(memo.Lines(), (QStringList{"ab01234567", "89cd", "ef", "fourth line is long"}));
}

TEST(EmiGrid, RowsAreInsertedAndDeletedAroundTheTitles)
{
    TEmiStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(3);
    grid.setColTitles({QStringLiteral(""), QStringLiteral("Kodas"), QStringLiteral("Suma")});
    // Cells are addressed by column and then row, the reverse of the table widget's own item(row,
    // column) used further down.
    grid.setCells(1, 1, QStringLiteral("a"));
    grid.setCells(1, 2, QStringLiteral("b"));
    grid.setRow(2);
    grid.InsertRow(0);  // a title row: nothing
    EXPECT_EQ(grid.RowCount(), 3);
    // The blank row takes number 1, "a" moves to row 2 and "b" to row 3.
    grid.InsertRow(1);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cells(1, 1), QString());
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("a"));
    EXPECT_EQ(grid.Row(), 2);  // the number, not the row, stays
    // Rows 0 to 3 exist, so the grid grows until there is a row 6, which makes seven.
    grid.InsertRow(6);
    EXPECT_EQ(grid.RowCount(), 7);
    // There is no row 9, so nothing is deleted.
    grid.DeleteRow(9);
    EXPECT_EQ(grid.RowCount(), 7);
    // Removes "a", and "b" moves up from row 3 to row 2.
    grid.DeleteRow(2);
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("b"));
    EXPECT_EQ(grid.Cells(1, 0), QStringLiteral("Kodas"));
    grid.AppendRow();
    EXPECT_EQ(grid.RowCount(), 7);
    EXPECT_EQ(grid.Row(), 6);
}

TEST(EmiGrid, DeletingTheOnlyDataRowEmptiesIt)
{
    TEmiStringGrid grid;
    grid.setRowCount(2);
    grid.setColCount(2);
    grid.setCells(1, 1, QStringLiteral("x"));
    // One row below the titles is kept at all times, so the last one is cleared instead of
    // removed.
    grid.DeleteRow(1);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cells(1, 1), QString());
}

TEST(EmiGrid, TitlesFillTheFirstColumnAndRow)
{
    TEmiStringGrid grid;
    grid.setRowCount(3);
    // The first entry falls in the corner cell, which is why it is empty; the months start at row
    // 1.
    grid.setRowTitles({QString(), QStringLiteral("Sausis"), QStringLiteral("Vasaris")});
    EXPECT_EQ(grid.Cells(0, 2), QStringLiteral("Vasaris"));
    EXPECT_EQ(grid.RowTitles().size(), 3);
}

TEST(EmiGrid, CellColourEventDecidesBrushAndAlignment)
{
    TEmiStringGrid grid;
    grid.setRowCount(2);
    grid.setColCount(2);
    grid.resize(300, 120);
    grid.setCells(1, 1, QStringLiteral("x"));
    QList<QPair<int, int>> asked;
    // The handler answers through its reference arguments, and it gets the row before the column.
    grid.OnGetCellColor = [&](QObject*, int row, int col, TGridDrawState, TCellAlignment& a, QColor& brush, QFont&) {
        asked.append({row, col});
        if (row == 1 && col == 1) {
            brush = Qt::red;
            a = caCenter;
        }
    };
    grid.show();
    const QImage image = grid.grab().toImage();
    // Asks only that the cell was among those painted, since the number and order of the calls are
    // up to the painting.
    EXPECT_TRUE(asked.contains(qMakePair(1, 1)));
    const QRect cell = grid.visualItemRect(grid.item(1, 1));
    // The item's rectangle is in viewport coordinates but the image covers the whole grid, so the
    // point is mapped. Three pixels in keeps clear of the cell's edge and of the centred text.
    const QPoint corner = grid.viewport()->mapTo(&grid, cell.topLeft() + QPoint(3, 3));
    EXPECT_EQ(image.pixelColor(corner), QColor(Qt::red));
}

// A selected cell the colour event paints white (the invoice's current line) showed its
// text in the highlight's white: a typed price vanished from its cell.
TEST(EmiGrid, RegressASelectedCellGivenItsOwnBrushShowsItsText)
{
    TEmiStringGrid grid;
    grid.setRowCount(2);
    grid.setColCount(2);
    grid.resize(300, 120);
    // Wide enough to give the ten letters room.
    grid.setColumnWidth(1, 200);
    grid.setCells(1, 1, QStringLiteral("WWWWWWWWWW"));
    grid.OnGetCellColor = [](QObject*, int, int, TGridDrawState, TCellAlignment&, QColor& brush, QFont&) { brush = Qt::white; };
    grid.show();
    grid.setCurrentCell(1, 1);
    ASSERT_TRUE(grid.item(1, 1)->isSelected());
    const QImage image = grid.grab().toImage();
    const QRect cell = grid.visualItemRect(grid.item(1, 1));
    // White text on the white brush would leave hardly a dark pixel in the cell; asking for more
    // than 20 keeps a stray edge pixel from passing as text.
    int dark = 0;
    for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if (image.pixelColor(grid.viewport()->mapTo(&grid, QPoint(x, y))).lightness() < 128)
                ++dark;
    EXPECT_GT(dark, 20) << "no text seen on the white cell";
}

TEST(ColorTabSheet, ButtonFaceColourPaintsLikeAPlainPage)
{
    QTabWidget tabs;
    auto* plain = new QWidget;
    auto* coloured = new TColorTabSheet;
    tabs.addTab(plain, QStringLiteral("a"));
    tabs.addTab(coloured, QStringLiteral("b"));
    tabs.resize(200, 100);
    tabs.show();
    const QImage plainImage = plain->grab().toImage();
    // The page has to be the current one before the grab, so that it is laid out at the size the
    // plain page had.
    tabs.setCurrentWidget(coloured);
    const QImage colouredImage = coloured->grab().toImage();
    ASSERT_EQ(colouredImage.size(), plainImage.size());
    EXPECT_EQ(colouredImage.pixelColor(5, 5), plainImage.pixelColor(5, 5));
    // The conversion drops the alpha channel, so that only the colours are compared.
    EXPECT_EQ(colouredImage.convertToFormat(QImage::Format_RGB32), plainImage.convertToFormat(QImage::Format_RGB32));
    coloured->setColor(Qt::yellow);
    EXPECT_EQ(coloured->grab().toImage().pixelColor(5, 5), QColor(Qt::yellow));
}

TEST(LookupButton, HintNamesTheSearchKey)
{
    TLookupButton button;
    TLookupEdit edit;
    button.setFocusControl(&edit);
    EXPECT_EQ(button.toolTip(), QStringLiteral("Veikia paieška, o taip pat {F5}, taip pat ieškomo pradžia + {F5}"));
    EXPECT_EQ(button.FocusControl(), &edit);
    // The edit has two buttons of its own, and they must be separate objects.
    EXPECT_NE(edit.LeftButton(), edit.RightButton());
}
