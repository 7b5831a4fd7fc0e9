#pragma once
// A card's line list as text, one row per line, for golden comparisons: display number,
// kind, date, layer date, units at the card's decimals, unit cost in cents, customer and
// document ("db:number"); a kit line shows its component's key, quantity and description.
// Columns are separated by "|"; nothing is padded, so a row changes only with its line.
#include <QString>

class TProdCollection;

namespace vxtest {

QString dumpCardList(const TProdCollection& aList);

}  // namespace vxtest
