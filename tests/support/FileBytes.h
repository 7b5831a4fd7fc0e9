#pragma once
// A test's small files written and read whole.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace vxtest {

// False when the file cannot be written.
inline bool writeFileBytes(const QString& aPath, const QByteArray& aBytes)
{
    QFile f(aPath);
    return f.open(QIODevice::WriteOnly) && f.write(aBytes) == aBytes.size();
}

// aMissing when the file cannot be read.
inline QByteArray readFileBytes(const QString& aPath, const QByteArray& aMissing = {})
{
    QFile f(aPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : aMissing;
}

}  // namespace vxtest
