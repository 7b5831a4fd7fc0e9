#pragma once
// A copy of the store file a salvage kept aside, whose tables a test then reads by their names
// through the record manager, the company's own store untouched.
#include "maintenance/SalvageHeaderLine.h"

#include <QFile>
#include <QTemporaryDir>

namespace vxtest {

class KeptStoreCopy {
public:
    explicit KeptStoreCopy(const QString& aKept)
    {
        QFile::copy(aKept, dir_.filePath(QStringLiteral("vexador.sqlite")));
        QFile::copy(aKept + QStringLiteral("-wal"), dir_.filePath(QStringLiteral("vexador.sqlite-wal")));
    }
    QString table(db_type aDb) const { return vx::salvageTableName(dir_.path() + u'/', "vexa", aDb); }

private:
    QTemporaryDir dir_;
};

}  // namespace vxtest
