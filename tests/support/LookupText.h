#pragma once
// What an in-dialog browser shows, as text: the cells of one column from the top row down,
// of the row the user is on, the row that reads a text; and the double click a user gives a
// row.
#include "shell/LookupListView.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QTest>

namespace vxtest {

// Each column's heading as a person reads it: its caption, and " | " and its hint when it has one.
inline QStringList lookupHeadings(const TLookupListView* aList)
{
    QStringList headings;
    for (int c = 0; c < aList->model()->columnCount(); ++c) {
        QString heading = aList->model()->headerData(c, Qt::Horizontal).toString();
        const QString hint = aList->model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString();
        if (!hint.isEmpty())
            heading += QStringLiteral(" | ") + hint;
        headings << heading;
    }
    return headings;
}

inline QStringList lookupColumn(const TLookupListView* aList, int aColumn)
{
    QStringList cells;
    for (int r = 0; r < aList->model()->rowCount(); ++r)
        cells << aList->model()->index(r, aColumn).data().toString();
    return cells;
}

// The chosen row's cell of aColumn, trimmed; empty with no row chosen.
inline QString chosenCell(const TLookupListView* aList, int aColumn = 0)
{
    const int row = aList->selectedRow();
    return row < 0 ? QString() : aList->model()->index(row, aColumn).data().toString().trimmed();
}

// The first row whose cell of aColumn reads aText (trimmed); -1 when none.
inline int rowReading(const TLookupListView* aList, int aColumn, const QString& aText)
{
    for (int r = 0; r < aList->model()->rowCount(); ++r)
        if (aList->model()->index(r, aColumn).data().toString().trimmed() == aText)
            return r;
    return -1;
}

// A double click in the middle of aRow's first cell, as the mouse gives it.
inline void doubleClickRow(TLookupListView* aList, int aRow)
{
    const QPoint at = aList->visualRect(aList->model()->index(aRow, 0)).center();
    QTest::mouseClick(aList->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(aList->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace vxtest
