/*
 * Keeps cell values, formats, column widths, margins and filters as plain data and turns them into
 * a one-sheet file in save() through libxlsxwriter. The setters do no more than fill the maps and
 * vectors, so their order does not matter, except that autoFitColumns() measures the cells present
 * when it is called. save() is const and builds a fresh library workbook from that data on each
 * call. It writes to a scratch directory first and copies the result into a WholeFile, whose
 * commit() is the last step. Failures in save() surface as EWorkbookError with the target's name.
 */
#include "platform/workbook/Workbook.h"

#include "platform/files/WholeFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <xlsxwriter.h>

namespace vx {

// The default format takes index 0 here, so the first addFormat() returns 1 and 0 can stand for
// "no format of its own" in columnFormat() and save().
Workbook::Workbook() { formats_.push_back(CellFormat{}); }
Workbook::~Workbook() = default;

void Workbook::setMargins(double left, double top, double right, double bottom, double header, double footer)
{
    const double m[6] = {left, top, right, bottom, header, footer};
    std::copy(std::begin(m), std::end(m), margins_);
}

int Workbook::addFormat(const CellFormat& format)
{
    formats_.push_back(format);
    return static_cast<int>(formats_.size()) - 1;
}

void Workbook::setColumnFormat(int col, int formatIndex) { columnFormats_[col] = formatIndex; }

int Workbook::columnFormat(int col) const
{
    const auto it = columnFormats_.find(col);
    return it == columnFormats_.end() ? 0 : it->second;
}

void Workbook::setRowFormat(int row, int formatIndex) { rowFormats_[row] = formatIndex; }

void Workbook::writeText(int row, int col, const QString& text) { cells_[{row, col}] = text; }
void Workbook::writeNumber(int row, int col, double value) { cells_[{row, col}] = value; }
void Workbook::writeValue(int row, int col, const CellValue& value) { cells_[{row, col}] = value; }

const CellValue* Workbook::cell(int row, int col) const
{
    const auto it = cells_.find({row, col});
    return it == cells_.end() ? nullptr : &it->second;
}

void Workbook::setAutoFilter(int row, int firstCol, int lastCol) { filters_.push_back({row, firstCol, lastCol}); }

// Measures the cells already written, so call it after them. Numbers are measured with two
// decimals: 1234.5 counts as "1234.50", 7 characters. With a factor of 1.2, a longest text of 10
// gives 10 * 1.2 + 1 = 13, while a column without cells counts as 1 character and gets 2.2.
// Columns outside the range keep their width.
void Workbook::autoFitColumns(int firstCol, int lastCol, double factor)
{
    std::map<int, int> longest;
    for (const auto& [place, value] : cells_) {
        const int col = place.second;
        if (col < firstCol || col > lastCol)
            continue;
        const int length = std::holds_alternative<QString>(value)
                               ? static_cast<int>(std::get<QString>(value).size())
                               : static_cast<int>(QString::number(std::get<double>(value), 'f', 2).size());
        longest[col] = std::max(longest[col], length);
    }
    for (int col = firstCol; col <= lastCol; ++col)
        columnWidths_[col] = std::max(1, longest[col]) * factor + 1;
}

double Workbook::columnWidth(int col) const
{
    const auto it = columnWidths_.find(col);
    return it == columnWidths_.end() ? LXW_DEF_COL_WIDTH : it->second;
}

void Workbook::save(const QString& fileName) const
{
    // Whole or absent, so a failed save never leaves a half-written file under the user's name.
    WholeFile target(fileName);
    // The target is opened before the workbook is built, so a target that cannot be opened ends
    // the save early.
    if (!target.open())
        throw EWorkbookError(QStringLiteral("Nepavyko įrašyti failo %1").arg(fileName));
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw EWorkbookError(QStringLiteral("Nepavyko įrašyti failo %1").arg(fileName));
    const QByteArray scratchName = (scratch.path() + QStringLiteral("/book.xlsx")).toUtf8();

    lxw_workbook* wb = workbook_new(scratchName.constData());
    if (!wb)
        throw EWorkbookError(QStringLiteral("Nepavyko įrašyti failo %1").arg(fileName));
    lxw_worksheet* sheet = workbook_add_worksheet(wb, nullptr);
    if (landscape_)
        worksheet_set_landscape(sheet);
    // margins_ is stored as left, top, right, bottom, while the library takes left, right, top,
    // bottom, hence the index order 0, 2, 1, 3. The last two entries go in through the header and
    // footer options below.
    worksheet_set_margins(sheet, margins_[0], margins_[2], margins_[1], margins_[3]);
    lxw_header_footer_options header{};
    header.margin = margins_[4];
    lxw_header_footer_options footer{};
    footer.margin = margins_[5];
    worksheet_set_header_opt(sheet, "", &header);
    worksheet_set_footer_opt(sheet, "", &footer);

    std::vector<lxw_format*> lxwFormats;
    for (const CellFormat& f : formats_) {
        lxw_format* lf = workbook_add_format(wb);
        if (!f.numberFormat.isEmpty())
            format_set_num_format(lf, f.numberFormat.toUtf8().constData());
        if (f.fontSize > 0)
            format_set_font_size(lf, f.fontSize);
        lxwFormats.push_back(lf);
    }
    // Index 0 and indexes that addFormat() never returned give nullptr, which the library takes as
    // its default format.
    const auto formatOf = [&](int index) -> lxw_format* {
        return index > 0 && index < static_cast<int>(lxwFormats.size()) ? lxwFormats[static_cast<size_t>(index)]
                                                                          : nullptr;
    };

    // The library sets a column's width and format in one call, so a second call for the same
    // column would replace the first. The keys of both maps are merged to make one call per
    // column; one with a format alone gets the default width.
    std::map<int, bool> columns;
    for (const auto& [col, _] : columnFormats_)
        columns[col] = true;
    for (const auto& [col, _] : columnWidths_)
        columns[col] = true;
    for (const auto& [col, _] : columns)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(col - 1), static_cast<lxw_col_t>(col - 1),
                             columnWidth(col), formatOf(columnFormat(col)));
    for (const auto& [row, fmt] : rowFormats_)
        worksheet_set_row(sheet, static_cast<lxw_row_t>(row - 1), LXW_DEF_ROW_HEIGHT, formatOf(fmt));

    lxw_error status = LXW_NO_ERROR;
    for (const auto& [place, value] : cells_) {
        const auto row = static_cast<lxw_row_t>(place.first - 1);
        const auto col = static_cast<lxw_col_t>(place.second - 1);
        // A cell takes its row's format, else its column's.
        const auto rowFormat = rowFormats_.find(place.first);
        // A row entry wins even when its format is 0: the cell then gets nullptr and the column's
        // format is not consulted.
        lxw_format* fmt = formatOf(rowFormat != rowFormats_.end() ? rowFormat->second : columnFormat(place.second));
        if (const auto* text = std::get_if<QString>(&value))
            status = text->isEmpty() ? worksheet_write_blank(sheet, row, col, fmt)
                                     : worksheet_write_string(sheet, row, col, text->toUtf8().constData(), fmt);
        else
            status = worksheet_write_number(sheet, row, col, std::get<double>(value), fmt);
        if (status != LXW_NO_ERROR)
            break;
    }
    // The range starts and ends on the same row, so it spans just the header cells. Filters are
    // skipped once a cell has failed, which keeps the first error in status.
    for (const Filter& f : filters_)
        if (status == LXW_NO_ERROR)
            status = worksheet_autofilter(sheet, static_cast<lxw_row_t>(f.row - 1),
                                          static_cast<lxw_col_t>(f.firstCol - 1), static_cast<lxw_row_t>(f.row - 1),
                                          static_cast<lxw_col_t>(f.lastCol - 1));
    // workbook_close() both writes the file and frees the workbook, so it has to run even when a
    // cell failed; the two results are judged together afterwards.
    const lxw_error closed = workbook_close(wb);
    if (status != LXW_NO_ERROR || closed != LXW_NO_ERROR)
        throw EWorkbookError(QStringLiteral("Nepavyko įrašyti failo %1").arg(fileName));

    // The scratch copy must be read in full and written in full before commit() puts it under the
    // target name. The scratch directory goes away with its file when the function ends.
    QFile written(QString::fromUtf8(scratchName));
    if (!written.open(QIODevice::ReadOnly) || target.device().write(written.readAll()) != written.size() ||
        !target.commit())
        throw EWorkbookError(QStringLiteral("Nepavyko įrašyti failo %1").arg(fileName));
}

}  // namespace vx
