#pragma once
// A spreadsheet template (.xlsx) opened for filling: the prints read its cells, write
// values and formats, copy and delete rows, change the page and save it under a new
// name. The file's parts are edited in place: every part, element and attribute that an
// operation does not touch is written back as it was (styles, themes, drawings, print
// settings, defined names, other sheets). Macros are never run and formulas are kept,
// not evaluated; a written formula or a row change drops the calculation chain and
// asks the reader to recalculate on opening.
//
// Rows, columns and sheets count from 1. Cell operations work on the current sheet
// (sheet 1 after opening). Failures raise EWorkbookError (platform/workbook/Workbook.h)
// with a message that names the file.
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace vx {

struct TemplateCell {
    enum Kind { Empty, Number, Text, Boolean, Error };
    Kind kind = Empty;
    double number = 0;  // Number; Boolean 0 or 1
    QString text;       // Text; Error its code ("#DIV/0!")
    QString formula;    // without "="; the value is then the value last calculated
    int style = 0;
};

struct CellStyle {
    QString numberFormat = QStringLiteral("General");
    bool wrapText = false;
    bool shrinkToFit = false;
    QString horizontal;  // "" general, "left", "center", "right", ...
    bool operator==(const CellStyle&) const = default;
};

// A cell's font as its style gives it (the workbook's first font for a style without one).
struct CellFont {
    QString name = QStringLiteral("Calibri");
    double size = 11;  // points
    bool bold = false;
    bool italic = false;
    bool operator==(const CellFont&) const = default;
};

// A block of cells, corners included.
struct CellArea {
    int firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
    bool operator==(const CellArea&) const = default;
};

// Print margins and header and footer distances, in inches.
struct PageMargins {
    double left = 0.7, right = 0.7, top = 0.75, bottom = 0.75, header = 0.3, footer = 0.3;
    bool operator==(const PageMargins&) const = default;
};

class TemplateWorkbook {
public:
    explicit TemplateWorkbook(const QString& fileName);
    ~TemplateWorkbook();
    TemplateWorkbook(const TemplateWorkbook&) = delete;
    TemplateWorkbook& operator=(const TemplateWorkbook&) = delete;

    QString fileName() const;
    bool date1904() const;

    int sheetCount() const;
    QString sheetName(int sheet) const;
    void deleteSheet(int sheet);  // the last sheet cannot go
    void selectSheet(int sheet);
    int currentSheet() const;

    // The used extent: the last row and the last column that hold a value.
    int rowCount() const;
    int columnCount() const;

    TemplateCell cell(int row, int col) const;
    QString cellText(int row, int col) const;   // the value as stored: texts as they are, numbers plain
    QString shownText(int row, int col) const;  // the value as its number format shows it

    // Each keeps the cell's style; an empty text leaves the cell without a value.
    void writeText(int row, int col, const QString& text);
    void writeNumber(int row, int col, double value);
    void writeDate(int row, int col, const QDate& date);  // a serial of the workbook's date system
    void writeFormula(int row, int col, const QString& formula);  // with or without "="

    // Style 0 is the workbook's default. addStyle gives a new style, a copy of `base`
    // with `changed` applied; styles already in use never change.
    int cellStyle(int row, int col) const;
    CellStyle style(int index) const;
    int addStyle(int base, const CellStyle& changed);
    void setCellStyle(int row, int col, int style);

    // The text written with word wrap switched on in the cell's style, and the row fitted.
    void writeWrappedText(int row, int col, const QString& text);

    CellFont cellFont(int row, int col) const;
    // The merged area the cell lies in; the cell alone when it is not merged.
    CellArea mergedArea(int row, int col) const;

    double rowHeight(int row) const;  // points
    void setRowHeight(int row, double points);
    // The row gets the height its wrapped texts need (at least the sheet's default row
    // height); its custom height is dropped.
    void autoFitRow(int row);
    // Inserts `copies` copies of rows first..last right below them, with their cells,
    // styles, merges and heights; everything below moves down.
    void copyRows(int first, int last, int copies = 1);
    // Inserts copies of rows `rows` of sheet `fromSheet`, in that order, as the new rows
    // at, at + 1, ... of the current sheet, with their cells, styles, heights and the merges
    // within each row; the rows from `at` down move below them. A copied formula moves as
    // far as its row did; a reference in it without a sheet names the current sheet.
    void insertRowsFrom(int fromSheet, const std::vector<int>& rows, int at);
    // Deletes rows first..last; the rows below move up.
    void deleteRows(int first, int last);
    bool rowBreak(int row) const;  // a page break after the row
    void setRowBreak(int row, bool on);
    // Page breaks after each of the rows, in one go; breaks already there stay.
    void addRowBreaks(const std::vector<int>& rows);

    double columnWidth(int col) const;  // characters
    void setColumnWidth(int col, double characters);

    PageMargins margins() const;
    void setMargins(const PageMargins& margins);

    // Writes the workbook as .xlsx, beside the target first; a failure leaves no file.
    void save(const QString& fileName) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace vx
