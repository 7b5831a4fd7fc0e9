/*
 * Gives a line grid its common look and behaviour, and keeps at most one of the four buttons
 * enabled, chosen by column. The enabled state of the buttons is the only record of that choice.
 * All four pointers must be set before a method is called.
 */
#include "shell/LineGrid.h"

#include "shell/Comps.h"

#include <QHeaderView>
#include <QToolButton>

namespace vx {

void setUpLineGrid(TEmiStringGrid& aGrid, int aCols, int aRows, int aRowHeight, QObject* aKeys)
{
    aGrid.setObjectName(QStringLiteral("sgLines"));
    aGrid.setFixedRows(0);
    aGrid.setFixedCols(0);
    aGrid.setColCount(aCols);
    aGrid.setRowCount(aRows);
    aGrid.horizontalHeader()->hide();
    aGrid.verticalHeader()->hide();
    aGrid.verticalHeader()->setDefaultSectionSize(aRowHeight);
    aGrid.setTabKeyNavigation(true);
    aGrid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    aGrid.setSelectionMode(QAbstractItemView::ContiguousSelection);
    aGrid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    aGrid.setMinimumHeight(120);
    aGrid.installEventFilter(aKeys);
}

void LineGridButtons::disable() const
{
    for (QToolButton* b : {Code, Store, Name, Calc})
        b->setEnabled(false);
}

void LineGridButtons::enableFor(int aCol, int aPriceCol) const
{
    disable();
    // With aPriceCol 5, column 1 gives Store, column 5 Calc and column 4 none; columns 0 to 2 are
    // tested before the price column.
    QToolButton* on = aCol == 0 ? Code : aCol == 1 ? Store : aCol == 2 ? Name : aCol == aPriceCol ? Calc : nullptr;
    if (on)
        on->setEnabled(true);
}

QToolButton* LineGridButtons::enabledSearch() const
{
    // Calc is left out: on the price column the answer is null.
    for (QToolButton* b : {Code, Store, Name})
        if (b->isEnabled())
            return b;
    return nullptr;
}

}  // namespace vx
