/*
 * Lays the imported bank entries out as a seven-column text table, filling the title, column
 * format, page heading and line grids in turn and marking each as used.
 */
#include "cashbank/BankImpPrint.h"

#include "cashbank/BankImpItems.h"
#include "data/DUtils.h"
#include "shell/ReportLayout.h"

#include <QStringList>

namespace vx {

namespace {

// The dash counts equal the caption widths below (8, 3, 8, 13, 13, 32), so a changed column width
// must be changed in both places.
QStringList rule()
{
    return {QStringLiteral("mRepeat"), QString(8, u'-'), QString(3, u'-'), QString(8, u'-'), QString(13, u'-'),
            QString(13, u'-'), QString(32, u'-')};
}

}  // namespace

int buildBankImportReport(const TBankImportCollection& aItems, int32_t aFrom, int32_t aTo, TReportGrids& g)
{
    constexpr int kCols = 7;
    // The title is appended to without clearing, since that would lose the company rows already
    // there.
    g.sgTitle.setColCount(1);
    g.sgTitle.appendRow({IntDate2Str4(aFrom) + QLatin1Char(':') + IntDate2Str4(aTo) + QStringLiteral(" BANKO IŠRAŠAI")});
    g.Used[0] = true;

    g.sgHeader.setColCount(kCols - 1);
    g.sgHeader.setRowCount(1);
    // This grid has no leading marker column, so index 2 here formats the amount, which is column
    // 3 in the lines.
    g.sgHeader.setCell(2, 0, QStringLiteral("mRight NUMBER0.00"));
    g.Used[1] = true;

    g.sgNewPage.clear();
    g.sgNewPage.setRowCount(1);
    g.sgNewPage.setColCount(kCols);
    g.sgNewPage.FixedCols = 1;
    g.sgNewPage.appendRow(rule());
    g.sgNewPage.appendRow({QString(), QStringLiteral("  Data  "), QStringLiteral(" * "), QStringLiteral("  Suma  "),
                           QStringLiteral(" Debitorius  "), QStringLiteral(" Kreditorius "),
                           QStringLiteral("            Pastabos            ")});
    g.sgNewPage.appendRow(rule());
    g.Used[2] = true;

    g.sgReportLines.clear();
    g.sgReportLines.setRowCount(1);
    g.sgReportLines.setColCount(kCols);
    g.sgReportLines.FixedCols = 1;
    g.Used[3] = true;
    for (const bank_import_item_class_type* item : aItems) {
        const std::array<QString, 6> row = bankImportRow(*item);
        g.sgReportLines.appendRow({QString(), row[0], row[1], row[2], row[3], row[4], row[5]});
    }
    // Added even when there are no items, which then returns 0.
    g.sgReportLines.appendRow(rule());
    return aItems.Count();
}

}  // namespace vx
