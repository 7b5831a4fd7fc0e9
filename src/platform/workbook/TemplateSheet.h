#pragma once
// One worksheet part of a template, edited in its DOM. Keeps a map from row numbers to
// row elements; every row and cell carries its "r" reference (given on loading where a
// writer left it out), and shared formulas are spelled out per cell on loading so that
// a cell can be moved or copied on its own. The rows of one sheet change place only
// through editRows(), which moves everything on the sheet that names a row.
#include "platform/workbook/CellRefs.h"
#include "platform/workbook/TemplateWorkbook.h"

#include <QDomDocument>
#include <QDomElement>
#include <map>
#include <vector>

namespace vx::xlsx {

class TemplateSheet {
public:
    explicit TemplateSheet(QDomDocument doc);

    QDomElement cellElement(int row, int col) const;  // null when the cell is not there
    QDomElement makeCell(int row, int col);
    int lastRow() const;     // of the cells that hold a value
    int lastColumn() const;

    QDomElement rowElement(int row) const;
    QDomElement makeRow(int row);

    // Copies rows first..last `copies` times right below them.
    void copyRows(int first, int last, int copies, const QString& sheetName);
    // A row of some sheet to insert here: its element (null for a row without one), the
    // row it stands at there, and its merged ranges that lie within it.
    struct ForeignRow {
        QDomElement row;
        int from = 0;
        QStringList merges;
    };
    // Inserts the rows as rows at, at + 1, ...; the rows from `at` down move below them.
    void insertRows(const std::vector<ForeignRow>& rows, int at, const QString& sheetName);
    // The merged ranges that lie within one row, by that row.
    std::multimap<int, QString> singleRowMerges() const;
    void deleteRows(int first, int last, const QString& sheetName);
    // Formulas of this sheet that name `sheetName` follow an edit of that other sheet.
    void followOtherSheet(const RowEdit& edit, const QString& sheetName);

    double rowHeight(int row) const;
    double defaultRowHeight() const;
    bool rowBreak(int row) const;
    void setRowBreak(int row, bool on);
    void addRowBreaks(const std::vector<int>& rows);
    double columnWidth(int col) const;
    CellArea mergedArea(int row, int col) const;
    // The width a cell's text has: its column's, or its merged range's when it opens one.
    double textWidth(int row, int col) const;
    void setColumnWidth(int col, double characters);
    PageMargins margins() const;
    void setMargins(const PageMargins& m);

    // Brings <dimension> up to date and gives the part.
    QByteArray bytes();

    QDomDocument& doc() { return doc_; }
    void touch() { dirty_ = true; }
    bool dirty() const { return dirty_; }

private:
    void index();
    void expandSharedFormulas();
    void editFormulas(const RowEdit& outside, const RowEdit& inside, const QString& sheetName);
    void shiftRowNumbers(const RowEdit& edit);
    void editMerges(const RowEdit& edit, int copies);
    void editBreaks(const RowEdit& edit);
    void editRangeAttributes(const RowEdit& edit);
    QDomElement child(const QString& local) const;
    QDomElement ensure(const QString& local);

    QDomDocument doc_;
    QDomElement root_, sheetData_;
    std::map<int, QDomElement> rows_;
    bool dirty_ = false;
};

// Row and column of a cell element from its "r".
bool cellPlace(const QDomElement& c, int& row, int& col);
bool holdsValue(const QDomElement& c);

}  // namespace vx::xlsx
