#pragma once
// A tax file's tree view read as its model gives it: the top rows, a row's caption, every
// element's caption in the file's order (opened or not), and the rows below a row with "+" after
// an open one, as the view shows them.
#include <QAbstractItemModel>
#include <QStringList>
#include <QTreeView>

namespace vxtest {

inline int topRows(const QTreeView* aView) { return aView->model() ? aView->model()->rowCount() : 0; }

inline QModelIndex topRow(const QTreeView* aView) { return aView->model()->index(0, 0); }

inline QString rowText(const QModelIndex& aRow) { return aRow.data(Qt::DisplayRole).toString(); }

// Each element's caption, depth first, whether its branch is open or not.
inline QStringList allRowTexts(const QTreeView* aView, const QModelIndex& aFrom = {})
{
    QStringList texts;
    const QAbstractItemModel* m = aView->model();
    if (!m)
        return texts;
    for (int r = 0; r < m->rowCount(aFrom); ++r) {
        const QModelIndex row = m->index(r, 0, aFrom);
        texts << rowText(row);
        texts += allRowTexts(aView, row);
    }
    return texts;
}

// aRow and everything below it, "+" after an open row, dots for the level.
inline QStringList openedRows(const QTreeView* aView, const QModelIndex& aRow, int aLevel = 0)
{
    QStringList rows{QString(aLevel, QLatin1Char('.')) + rowText(aRow) + (aView->isExpanded(aRow) ? QStringLiteral("+") : QString())};
    for (int r = 0; r < aView->model()->rowCount(aRow); ++r)
        rows += openedRows(aView, aView->model()->index(r, 0, aRow), aLevel + 1);
    return rows;
}

// Whether every row with rows below it is open.
inline bool openedWhole(const QTreeView* aView, const QModelIndex& aFrom = {})
{
    const QAbstractItemModel* m = aView->model();
    for (int r = 0; r < m->rowCount(aFrom); ++r) {
        const QModelIndex row = m->index(r, 0, aFrom);
        if (m->rowCount(row) > 0 && (!aView->isExpanded(row) || !openedWhole(aView, row)))
            return false;
    }
    return true;
}

}  // namespace vxtest
