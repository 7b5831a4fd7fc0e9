#pragma once
// The form a Lithuanian noun takes after a count: the one rule for every text that puts a
// number before a noun ("1 įrašas", "2 įrašai", "5 įrašų"), the amounts in words included.
// A count ending in 1 (not 11) takes the singular, one ending in 2 to 9 (not 12 to 19) the
// plural, every other count (0, 10 to 20, 30, 111 ...) the genitive plural. The sign does
// not matter. Any thread.
#include <QString>
#include <QStringView>
#include <cstdint>

enum class LtNumber { Singular, Plural, GenitivePlural };

LtNumber LtNumberOf(std::int64_t aCount);

// The one of the three forms aCount asks for.
QString LtForm(std::int64_t aCount, QStringView aSingular, QStringView aPlural, QStringView aGenitivePlural);
// aCount, a blank and its form: LtCount(2, u"įrašas", u"įrašai", u"įrašų") is "2 įrašai".
QString LtCount(std::int64_t aCount, QStringView aSingular, QStringView aPlural, QStringView aGenitivePlural);
