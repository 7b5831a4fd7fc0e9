#pragma once
// A "from … to" row of a range dialog: the caption, the "from" edit, "Iki" and the "to" edit
// in the next row of a grid, both edits limited to the same length. UI thread only.
#include <QString>

#include <utility>

class QGridLayout;
class QWidget;
class TLookupEdit;

namespace vx {

std::pair<TLookupEdit*, TLookupEdit*> addRangeEdits(QGridLayout* aGrid, QWidget* aParent, const QString& aCaption,
                                                    const char* aFrom, const char* aTo, int aLength);

}  // namespace vx
