/*
 * Turns an advance sheet into rows of two text grids, one for the heading repeated on pages and
 * one for the lines, total and signatures. Both grids share a column layout that grows from three
 * to four when signatures are wanted, with a marker column in front that tells how a row is set.
 */
#include "payroll/AdvancePrint.h"

#include "data/Money.h"
#include "payroll/PayGlProposal.h"
#include "payroll/PaySheet.h"
#include "payroll/PaySheetPrint.h"
#include "shell/ReportLayout.h"

#include <QStringList>

namespace vx {

void buildAdvanceSheetReport(TReportGrids& aGrids, const AdvanceSheetPrint& aSheet)
{
    const int columns = aSheet.Signature ? 4 : 3;
    for (TStringGrid* grid : {&aGrids.sgNewPage, &aGrids.sgReportLines}) {
        // The extra column holds the marker, such as mCenter, so text column 1 is grid column 1.
        grid->setColCount(columns + 1);
        grid->FixedCols = 1;
        // Rows are only appended further on, so rows from an earlier build have to go first.
        grid->setRowCount(0);
    }
    aGrids.Used[2] = aGrids.Used[3] = true;
    const auto add = [columns](TStringGrid& aGrid, const QString& aMarker, QStringList aCells) {
        aCells.prepend(aMarker);
        // Short rows are filled with blanks to the full width, so a person's row may leave out the
        // signature cell.
        while (aCells.size() < columns + 1)
            aCells << QString();
        aGrid.appendRow(aCells);
    };
    // Column aColumn (1-based past the marker) of a row.
    const auto at = [](int aColumn, const QString& aText) {
        QStringList cells;
        for (int c = 1; c < aColumn; ++c)
            cells << QString();
        return cells << aText;
    };
    QStringList rule{QString(3, u'-'), QString(53, u'-'), QString(12, u'-')};
    if (aSheet.Signature)
        rule << QString(16, u'-');

    TStringGrid& head = aGrids.sgNewPage;
    add(head, QStringLiteral("mCenter"),
        at(1, QStringLiteral("DARBO UŽMOKESČIO AVANSINIS ŽINIARAŠTIS Nr. ") + sheetPeriodText(aSheet.PeriodDate)));
    add(head, QStringLiteral("mCenter"), at(columns - 1, sheetMonthInWords(aSheet.PeriodDate)));
    add(head, QString(), rule);
    QStringList captions{QStringLiteral("Nr."), QStringLiteral("Pavardė, vardas"), QStringLiteral("Išmokėti")};
    if (aSheet.Signature)
        captions << QStringLiteral("Parašas");
    add(head, QString(), captions);
    add(head, QString(), rule);

    TStringGrid& body = aGrids.sgReportLines;
    for (std::size_t i = 0; i < aSheet.Lines.size(); ++i) {
        const advance_line_record_type& l = aSheet.Lines[i];
        add(body, QString(), {QString::number(i + 1), l.Name.text(), Money2Text(l.Amount)});
    }
    add(body, QString(), rule);
    add(body, QString(), {QString(), QStringLiteral("IŠ VISO"), Money2Text(advanceSheetTotal(aSheet.Lines))});
    add(body, QString(), {});
    QStringList managers = at(1, aSheet.Manager + QStringLiteral(" _____________"));
    // The finance manager goes in the last column but one: with four columns one blank is added
    // and the name lands in column 3, with three none is added and it lands in column 2.
    while (managers.size() < columns - 2)
        managers << QString();
    if (managers.size() < columns - 1)
        managers << aSheet.FinanceManager + QStringLiteral(" _____________");
    add(body, QStringLiteral("mCenter"), managers);
}

}  // namespace vx
