#pragma once
// Small templates written with libxlsxwriter, and a look at saved workbooks through
// openpyxl: two programs that share no code with the layer under test.
#include "support/OpenpyxlDump.h"

#include "platform/workbook/TemplateWorkbook.h"

#include <QString>

#include <map>
#include <variant>
#include <vector>

namespace vxtest {

// Sheet "Aktas" (and "Kitas", which reads it):
//   1  A1 "Aktas" (bold)          B1 "@15" (bold)
//   2  A2 "Nr."  B2 "Data"  C2 "Suma"
//   3  the line row, 30 pt high: A3 "@27", B3 "@28", C3 10.5 ("0.00"), D3:E3 merged "@29"
//   4  B4 "Iš viso"  C4 =SUM(C3:C3); page break after row 4
//   5  A5 "Pabaiga", 24 pt high; B5 TRUE; C5 2024-08-15 as a date ("yyyy/mm/dd")
// print area A1:E5, margins 0.5/0.6/0.7/0.8/0.2/0.25, column B 20 wide, a picture at F1;
// "Kitas" A1 =Aktas!C4, A2 ='Aktas'!$C$5.
QString writeActTemplate(const QString& folder);

// Sheet "Sumos": B3..B5 1, 2, 3; B6 =SUM(B3:B5); B7 =SUM($B$3:$B$5)+B2; a picture at C9.
QString writeSumsTemplate(const QString& folder);

// Sheet "Sąrašas": a table A2:B4 (headers, a line 1 / 5, the line row "@27" / "@32"),
// a conditional format on B3:B4, a validation on B4, A6 "Pabaiga".
QString writeTableTemplate(const QString& folder);

// One cell of a small template: a text, or a number; `format` a number format or null;
// `font` a font name (null: the workbook's), its size in points and its weight and slant.
struct SheetCell {
    int row, col;  // from 1
    std::variant<QString, double> value;
    const char* format = nullptr;
    const char* font = nullptr;
    double size = 11;
    bool bold = false, italic = false;
};
// Merged ranges ("B2:E2") and column widths in characters, by column from 1.
struct SheetLayout {
    std::vector<const char*> merges;
    std::map<int, double> widths;
};
// Sheet "Aktas" with these cells; `heights` gives rows a height of their own, in points.
QString writeCellsTemplate(const QString& file, const std::vector<SheetCell>& cells,
                           const std::map<int, double>& heights = {}, const SheetLayout& layout = {});

// Puts `bytes` into the archive as `member` (replacing one of that name): the tests'
// way to make a package the writer cannot (a 1904 date system, hostile entries).
void putZipMember(const QString& archive, const QString& member, const QByteArray& bytes);

// One cell of a fixture template on sheet "Forma": a UTF-8 text; money cells get "0.00",
// bold ones a bold font.
struct FormCell {
    int row, col;
    const char* text;
    enum Look { Plain, Money, Bold } look = Plain;
};

// A template of the lists made by form: sheet "Forma" with these cells (column C 25 wide) and,
// unless told otherwise, sheet "Ataskaita" holding "Lapo 2 tekstas" in A1.
QString writeFormTemplate(const QString& aFile, const std::vector<FormCell>& aCells,
                          const std::map<int, double>& aHeights = {}, bool aOutputSheet = true);

// The current sheet row by row: "r[height]:" then each cell with a value as
// "A=text", "B=#12.5" (a number) with "{format}" when it has a number format of its own;
// then the rows after which a page breaks.
QString dumpSheet(const vx::TemplateWorkbook& aBook);

}  // namespace vxtest
