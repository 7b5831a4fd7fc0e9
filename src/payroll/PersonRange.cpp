/*
 * Turns person codes into collation strings cut to one key length, so that range tests become
 * plain byte comparisons.
 */
#include "payroll/PersonRange.h"

#include "data/Data_Utl.h"
#include "data/KBL.h"

namespace vx {

namespace {

constexpr qsizetype kPersonKeyLength = 11;

}  // namespace

QByteArray personKeySort(const QByteArray& aRaw) { return SortString(aRaw.left(kPersonKeyLength)); }

PersonRange PersonRange::of(const QString& aFrom, const QString& aTo)
{
    return {personKeySort(String2Kbl(aFrom.trimmed())), personKeySort(String2Kbl(aTo.trimmed()))};
}

bool PersonRange::contains(const person_code_type& aCode) const
{
    const QByteArray key = personKeySort(aCode.raw());
    // Both ends count as inside; when From sorts above To, no code passes.
    return From <= key && key <= To;
}

bool PersonRange::past(const person_code_type& aCode) const { return personKeySort(aCode.raw()) > To; }

}  // namespace vx
