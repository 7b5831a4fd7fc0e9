#pragma once
// The code and account range edits of the card clean-ups: upper case, at most a field's width,
// tagged with the key they search; a row of "from" and "to" with "Iki" between; their defaults
// from the first and last record on a key; and a card field's sort string for the range test.
// UI thread only.
#include "data/Vexa_DB.h"

#include <QByteArray>
#include <QString>
#include <cstddef>

class QFormLayout;
class QWidget;
class TLookupEdit;

namespace vx {

TLookupEdit* upperRangeEdit(QWidget* aParent, const char* aName, int aTag, int aWidth);
// Adds the row before the layout's last row (the date).
void addRangeRow(QFormLayout* aFields, QWidget* aParent, const QString& aLabel, TLookupEdit* aFrom, TLookupEdit* aTo);
// The item of the first record on aKey into aFrom and of the last into aTo.
void setKeyEnds(TVexaBtrieve& aFile, TKeyNumber aKey, std::uint8_t aItem, TLookupEdit* aFrom, TLookupEdit* aTo);
// A field's value as the sort string of the key that it leads, cut to aWidth.
QByteArray leadSortString(db_type aDb, TKeyNumber aKey, const void* aField, std::size_t aSize, int aWidth);

}  // namespace vx
