/*
 * Lays out an asset card as a report: title lines from the card's fields, column headings, then
 * the depreciation rows without their link columns. It works only on the texts in CardPrint, so
 * amounts and dates must arrive already formatted. The headings, the rules and the rows share one
 * column order, set by kPrinted after an empty marker column; changing kPrinted means changing the
 * heading and rule lists as well.
 */
#include "assets/FAssPrint.h"

#include "shell/ReportLayout.h"

namespace vx::fa {

namespace {

// The grid's columns that are printed: all but the links.
constexpr int kPrinted[] = {colYear, colMonth1, colAmount1, colMonth2, colAmount2, colMonth3, colAmount3, colQuarter,
                            colYearSum};
constexpr int kColumns = 1 + int(std::size(kPrinted));  // the marker column first

QString caption(const QString& aText) { return aText + QStringLiteral(": "); }

// Brings each row to exactly kColumns cells: missing ones become empty and extra ones are dropped.
void appendRow(TStringGrid& aGrid, const QStringList& aCells)
{
    QStringList row(kColumns);
    for (int i = 0; i < aCells.size() && i < kColumns; ++i)
        row[i] = aCells[i];
    aGrid.appendRow(row);
}

// Looks at amounts only, because the month cells are filled in every row and would make each one
// count as used.
bool hasAmount(const GridRow& aRow)
{
    for (int c : {colAmount1, colAmount2, colAmount3, colQuarter, colYearSum})
        if (!aRow[std::size_t(c)].trimmed().isEmpty())
            return true;
    return false;
}

}  // namespace

// Returns the number of depreciation rows printed, without the closing rule. It is 0 for a card
// without amounts, and F2Click raises that to 1.
int buildCardPrint(const CardPrint& aCard, TReportGrids& aGrids)
{
    TStringGrid& title = aGrids.sgTitle;
    title.appendRow({QString(80, u'-')});
    title.appendRow({caption(QStringLiteral("Kodas")).leftJustified(9) + aCard.Code + QStringLiteral(", ") +
                     caption(QStringLiteral("Pavadinimas")) + aCard.ItemName});
    title.appendRow({caption(QStringLiteral("Kontrolinė sąskaita")) + aCard.ControlAccount});
    title.appendRow({caption(QStringLiteral("Gavimo data")) + aCard.PrchDate + QStringLiteral("; ") +
                     caption(QStringLiteral("Įsigyta iš")) + aCard.PrchSource});
    title.appendRow({caption(QStringLiteral("Ekspl.pradžia")) + aCard.StartDate + QStringLiteral("; ") +
                     caption(QStringLiteral("Pabaiga")) + aCard.EndDate});
    // The values line is built in parts because the revaluation appears only when there is one.
    QString values = caption(QStringLiteral("Pradinė vertė")) + aCard.StartValue + QStringLiteral("; ");
    if (!aCard.Revaluation.isEmpty())
        values += caption(QStringLiteral("Po perkainavimo")) + aCard.Revaluation + QStringLiteral("; ");
    title.appendRow({values + caption(QStringLiteral("Likvidacinė vertė")) + aCard.EndValue});
    title.appendRow({QStringLiteral("Likutis    ") + QStringLiteral(": ") + aCard.Residual});

    // Both grids get the same column count, so the headings stand over the columns they name.
    for (TStringGrid* g : {&aGrids.sgNewPage, &aGrids.sgReportLines}) {
        g->clear();
        g->setColCount(kColumns);
        g->setRowCount(1);
        g->FixedCols = 1;
    }
    aGrids.Used[0] = aGrids.Used[2] = aGrids.Used[3] = true;
    const QStringList rule{QString(), QStringLiteral("----"), QStringLiteral("---"), QStringLiteral("--------"),
                           QStringLiteral("---"), QStringLiteral("--------"), QStringLiteral("---"),
                           QStringLiteral("--------"), QStringLiteral("---------"), QStringLiteral("--------")};
    appendRow(aGrids.sgNewPage, rule);
    appendRow(aGrids.sgNewPage, {QString(), QStringLiteral("Metai"), QStringLiteral("mėn."), QString(),
                                 QStringLiteral("mėn."), QString(), QStringLiteral("mėn."), QString(),
                                 QStringLiteral("Ketvirtinis"), QStringLiteral("Metinis")});
    appendRow(aGrids.sgNewPage, rule);

    // Only empty rows at the end are cut; a gap between filled rows is printed. With eight rows
    // and the last amount in row 4, last is 4 and five rows are printed.
    int last = int(aCard.Lines.size()) - 1;
    while (last >= 0 && !hasAmount(aCard.Lines[std::size_t(last)]))
        --last;
    for (int r = 0; r <= last; ++r) {
        // The leading empty cell fills the marker column; without it every value would stand one
        // column left of its heading.
        QStringList cells{QString()};
        for (int c : kPrinted)
            cells << aCard.Lines[std::size_t(r)][std::size_t(c)];
        appendRow(aGrids.sgReportLines, cells);
    }
    appendRow(aGrids.sgReportLines, rule);
    return last + 1;
}

}  // namespace vx::fa
