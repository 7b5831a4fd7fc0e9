#pragma once
// A one-sheet spreadsheet that report exports and template prints fill cell by cell
// and save as Office Open XML (.xlsx). Rows and columns count from 1. Cells and formats
// are kept in memory until save(), so a column's format can be read back and columns
// can be fitted to what was written. Nothing outside src/platform/workbook knows the
// library that writes the file.
#include "platform/error/Error.h"

#include <QString>
#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace vx {

class EWorkbookError : public Error {
public:
    using Error::Error;
};

struct CellFormat {
    QString numberFormat;     // "" general, "@" text, "0.00" ...
    double fontSize = 0;      // points; 0 keeps the default
    bool operator==(const CellFormat&) const = default;
};

using CellValue = std::variant<QString, double>;

class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    void setLandscape(bool landscape) { landscape_ = landscape; }
    // Print margins in inches.
    void setMargins(double left, double top, double right, double bottom, double header, double footer);

    // Format 0 is the default cell format. addFormat returns the new format's index.
    int addFormat(const CellFormat& format);
    const CellFormat& format(int index) const { return formats_.at(static_cast<size_t>(index)); }
    void setColumnFormat(int col, int formatIndex);
    int columnFormat(int col) const;
    void setRowFormat(int row, int formatIndex);

    void writeText(int row, int col, const QString& text);
    void writeNumber(int row, int col, double value);
    void writeValue(int row, int col, const CellValue& value);
    const CellValue* cell(int row, int col) const;

    void setAutoFilter(int row, int firstCol, int lastCol);
    // Widens each column to its longest written text times `factor` (in characters).
    void autoFitColumns(int firstCol, int lastCol, double factor);
    double columnWidth(int col) const;

    // Writes the file; the previous file of that name is replaced only when the new
    // one is complete.
    void save(const QString& fileName) const;

private:
    struct Filter { int row, firstCol, lastCol; };

    bool landscape_ = false;
    double margins_[6] = {0.7, 0.75, 0.7, 0.75, 0.3, 0.3};
    std::vector<CellFormat> formats_;
    std::map<int, int> columnFormats_;
    std::map<int, int> rowFormats_;
    std::map<int, double> columnWidths_;
    std::map<std::pair<int, int>, CellValue> cells_;
    std::vector<Filter> filters_;
};

}  // namespace vx
