#pragma once
// The built-in list of countries: ISO 3166 two-letter code, the Lithuanian name padded to
// 40 characters, the three-letter and the numeric code, in the order of the Lithuanian
// names, with "XX Nežinoma" (a country not given) last. A stored country code is a row's
// first two characters. The customer card's Intrastat country reads it; so may any other
// place that offers a country.
#include <QString>
#include <QStringList>

namespace vx {

const QStringList& CountryList();

}  // namespace vx
