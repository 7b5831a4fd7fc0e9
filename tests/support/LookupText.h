#pragma once
// What an in-dialog browser shows, as text: the cells of one column from the top row down.
#include "shell/LookupListView.h"

#include <QAbstractItemModel>
#include <QStringList>

namespace vxtest {

inline QStringList lookupColumn(const TLookupListView* aList, int aColumn)
{
    QStringList cells;
    for (int r = 0; r < aList->model()->rowCount(); ++r)
        cells << aList->model()->index(r, aColumn).data().toString();
    return cells;
}

}  // namespace vxtest
