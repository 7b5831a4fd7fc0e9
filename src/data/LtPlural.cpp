/*
 * Picks the form of a Lithuanian noun from the last two digits of a count. LtNumberOf makes the
 * choice, LtForm turns it into text, and LtCount puts the number before it with its sign kept.
 */
#include "data/LtPlural.h"

LtNumber LtNumberOf(std::int64_t aCount)
{
    // The magnitude as unsigned, so that the lowest int64 has one too.
    const std::uint64_t n = aCount < 0 ? 0 - std::uint64_t(aCount) : std::uint64_t(aCount);
    const std::uint64_t last = n % 10;
    const std::uint64_t lastTwo = n % 100;
    // Tested first, so that 111, which ends in 1, leaves here by its 11, while 21 goes on to the
    // singular.
    if (last == 0 || (lastTwo >= 11 && lastTwo <= 19))
        return LtNumber::GenitivePlural;
    return last == 1 ? LtNumber::Singular : LtNumber::Plural;
}

QString LtForm(std::int64_t aCount, QStringView aSingular, QStringView aPlural, QStringView aGenitivePlural)
{
    switch (LtNumberOf(aCount)) {
    case LtNumber::Singular: return aSingular.toString();
    case LtNumber::Plural: return aPlural.toString();
    case LtNumber::GenitivePlural: break;
    }
    return aGenitivePlural.toString();
}

QString LtCount(std::int64_t aCount, QStringView aSingular, QStringView aPlural, QStringView aGenitivePlural)
{
    return QString::number(aCount) + u' ' + LtForm(aCount, aSingular, aPlural, aGenitivePlural);
}
