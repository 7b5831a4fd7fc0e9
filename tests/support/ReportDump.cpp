/*
 * Each grid goes through rowCells and dumpGrid into one list of lines, which dumpReport joins into
 * the text. reportMatches makes that text again, cuts both sides with linesOf and walks them in
 * step, keeping the current section and row for its message. kCellMark both joins the cells and
 * splits them again, so dump and comparison must go on sharing it.
 */
#include "support/ReportDump.h"

#include "shell/ReportLayout.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace vxtest {

namespace {

const QString kCellMark = QStringLiteral(" | ");

QStringList rowCells(const TStringGrid& aGrid, int aRow)
{
    QStringList cells;
    for (int c = 0; c < aGrid.ColCount(); ++c)
        cells << aGrid.Cells(c, aRow);
    // Trailing empty cells go, so a row with no text at all comes back as an empty list.
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells;
}

void dumpGrid(const QString& aSection, const TStringGrid& aGrid, QStringList& aLines)
{
    aLines << QLatin1Char('[') + aSection + QLatin1Char(']');
    int rows = aGrid.RowCount();
    // Only one empty row is dropped, and only at the end; empty rows further up stay as empty
    // lines.
    if (rows > 0 && rowCells(aGrid, rows - 1).isEmpty())
        --rows;
    for (int r = 0; r < rows; ++r)
        aLines << rowCells(aGrid, r).join(kCellMark);
}

QStringList cellsOf(const QString& aLine) { return aLine.isEmpty() ? QStringList() : aLine.split(kCellMark); }

// The lines of a text without one newline that opens it (a raw string's) and one that
// closes it.
QStringList linesOf(QString aText)
{
    if (aText.startsWith(QLatin1Char('\n')))
        aText.remove(0, 1);
    if (aText.endsWith(QLatin1Char('\n')))
        aText.chop(1);
    return aText.split(QLatin1Char('\n'));
}

}  // namespace

QString dumpReport(const TReportGrids& aGrids)
{
    QStringList lines;
    dumpGrid(QStringLiteral("title"), aGrids.sgTitle, lines);
    dumpGrid(QStringLiteral("columns"), aGrids.sgHeader, lines);
    dumpGrid(QStringLiteral("page header"), aGrids.sgNewPage, lines);
    dumpGrid(QStringLiteral("body"), aGrids.sgReportLines, lines);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

::testing::AssertionResult reportMatches(const TReportGrids& aGrids, const QString& aExpected)
{
    const QStringList got = linesOf(dumpReport(aGrids));
    const QStringList want = linesOf(aExpected);
    QString section;
    int row = -1;
    for (qsizetype i = 0; i < std::max(got.size(), want.size()); ++i) {
        // Past the end of a list value() gives an empty string, so surplus empty lines at the end
        // count as equal.
        const QString g = got.value(i), w = want.value(i);
        const QString line = i < got.size() ? g : w;
        // A heading opens a section only when both texts have it here; otherwise it is reported as
        // a differing row. Rows restart at -1, so the first row under a heading is row 0.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && g == w) {
            section = line.mid(1, line.size() - 2);
            row = -1;
            continue;
        }
        ++row;
        if (g == w)
            continue;
        if (i >= got.size() || i >= want.size())
            return ::testing::AssertionFailure()
                   << (i >= got.size() ? "the report ends" : "the report goes on") << " at " << section.toStdString()
                   << " row " << row << "; expected \"" << w.toStdString() << "\", got \"" << g.toStdString()
                   << "\"\n" << dumpReport(aGrids).toStdString();
        const QStringList gc = cellsOf(g), wc = cellsOf(w);
        int col = 0;
        // The bound is needed where lines differ only in trailing empty cells: "a" against "a | "
        // stops at column 2.
        while (col < std::max(gc.size(), wc.size()) && gc.value(col) == wc.value(col))
            ++col;
        return ::testing::AssertionFailure()
               << section.toStdString() << " row " << row << " column " << col << ": expected \""
               << wc.value(col).toStdString() << "\", got \"" << gc.value(col).toStdString() << "\"\n"
               << dumpReport(aGrids).toStdString();
    }
    return ::testing::AssertionSuccess();
}

QString rawText(const char* aRaw)
{
    QString s = QString::fromUtf8(aRaw);
    if (s.startsWith(QLatin1Char('\n')))
        s.remove(0, 1);
    return s;
}

}  // namespace vxtest
