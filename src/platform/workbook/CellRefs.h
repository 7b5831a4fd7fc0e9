#pragma once
// A1 references of the template workbook: column letters, cell names, and the rewriting
// of every reference inside a formula when rows are inserted, copied or deleted. Rows and
// columns count from 1 here as everywhere in the workbook layer; a reference outside the
// sheet's limits (1 048 576 rows, 16 384 columns) is not a reference but a name.
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

namespace vx::xlsx {

constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;

int columnNumber(QStringView letters);  // "A" 1, "XFD" 16384; 0 when not a column
QString columnLetters(int column);      // 1 "A"
QString cellName(int row, int column);  // (3, 2) "B3"
// Reads "B3" (no "$"); false when it is not a cell inside the sheet's limits.
bool parseCellName(QStringView name, int& row, int& column);

// One end of a reference: a cell, or the row or column of a whole-row or whole-column range.
struct RefEnd {
    int row = 0;  // 0 in a whole-column range
    int column = 0;  // 0 in a whole-row range
    bool rowFixed = false;     // "$" before the row
    bool columnFixed = false;  // "$" before the column
};

// A reference found in a formula: a cell (first == last, single) or a range.
struct Ref {
    QString sheet;  // unquoted qualifier; empty when the reference names no sheet
    bool external = false;  // names another workbook ("[1]Sheet!A1") or a 3-D span
    bool single = true;
    RefEnd first, last;
};

QString refText(const Ref& ref);  // without the sheet qualifier

// Calls `map` for every reference in `formula` outside string literals and gives the
// formula with each reference replaced by what `map` returns (std::nullopt keeps it).
// The replacement stands for the reference only; its sheet qualifier stays.
QString rewriteRefs(const QString& formula, const std::function<std::optional<QString>(const Ref&)>& map);

// Rows of one sheet changing place.
struct RowEdit {
    enum Kind { Insert, Delete };
    Kind kind = Insert;
    int first = 0;  // Insert: the copied block first..last, the new rows go right below it
    int last = 0;   // Delete: the rows that go
    int count = 0;  // Insert: how many rows come in
    // A range that ends inside the copied block grows over the copies, so a total below
    // a line row keeps summing every line. Off for the block's own cells.
    bool growRanges = false;

    int shift() const { return kind == Insert ? count : last - first + 1; }
};

// The row a row moves to; 0 when it is deleted.
int mapRow(const RowEdit& edit, int row);
// Moves the range first..last; false when every row of it is deleted.
bool mapRowRange(const RowEdit& edit, int& first, int& last);

// The formula after `edit`; `onEditedSheet` tells whether references without a sheet
// qualifier name the edited sheet, `sheetName` is that sheet's name.
QString editFormulaRows(const QString& formula, const RowEdit& edit, const QString& sheetName, bool onEditedSheet);
// The formula copied `rows` down and `columns` right: relative references move, fixed
// ones stay; one pushed off the sheet becomes #REF!.
QString moveFormula(const QString& formula, int rows, int columns);
// "A1:B3 D5" style reference lists (merged ranges, conditional formats) after `edit`,
// a single cell counting as an area of one cell; empty when nothing is left.
QString editRangeList(const QString& ranges, const RowEdit& edit);

}  // namespace vx::xlsx
