#pragma once
// The person-code range of the payroll reports: both ends and every code compared through the
// collation strings of the person key (its first 11 characters in the files' collating
// sequence), both ends included. UI thread only.
#include "data/Fld_Dat.h"

#include <QByteArray>
#include <QString>

namespace vx {

// The collation string of a stored person code.
QByteArray personKeySort(const QByteArray& aRaw);

struct PersonRange {
    QByteArray From;  // collation strings
    QByteArray To;

    // The range of two typed codes.
    static PersonRange of(const QString& aFrom, const QString& aTo);
    bool contains(const person_code_type& aCode) const;
    // True when aCode sorts above the range's end: a walk in key order stops there.
    bool past(const person_code_type& aCode) const;
};

}  // namespace vx
