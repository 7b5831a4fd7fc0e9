#pragma once
// What the tests of the range browsers read of a record browser: its column captions, and the
// row that holds a text, selected.
#include "shell/LookupListView.h"

#include <QStringList>

namespace vxtest {

inline QStringList browserCaptions(const TLookupListView* aBrowser)
{
    QStringList captions;
    for (int c = 0; c < aBrowser->model()->columnCount(); ++c)
        captions << aBrowser->model()->headerData(c, Qt::Horizontal).toString();
    return captions;
}

// The row whose column aColumn holds aText, selected; -1 when none does.
inline int selectRow(TLookupListView* aBrowser, int aColumn, const QString& aText)
{
    for (int r = 0; r < aBrowser->model()->rowCount(); ++r)
        if (aBrowser->model()->index(r, aColumn).data().toString() == aText) {
            aBrowser->selectRow(r);
            return r;
        }
    return -1;
}

}  // namespace vxtest
