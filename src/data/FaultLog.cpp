/*
 * Appends time-stamped lines to a file in the program root, opened anew for each line under one
 * process-wide mutex.
 */
#include "data/FaultLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include "data/Globals.h"
#include "platform/files/OwnerOnly.h"

namespace vx {

QString faultLogFile()
{
    return ProgramRoot.isEmpty() ? QString() : QDir::toNativeSeparators(ProgramRoot + QStringLiteral("/vexador.log"));
}

void logFault(const QString& aText)
{
    static QMutex lock;
    const QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + aText;
    const QMutexLocker held(&lock);
    // Declared after held and so destroyed first: the file is closed while the mutex is still
    // locked.
    QFile log(faultLogFile());
    if (log.fileName().isEmpty() || !log.open(QIODevice::Append | QIODevice::Text, kOwnerAndGroup))
        return;
    log.write(line.toUtf8() + '\n');
}

}  // namespace vx
