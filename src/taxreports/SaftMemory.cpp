#include "taxreports/SaftMemory.h"

#include <QFile>
#include <QList>
#include <unistd.h>

std::int64_t UsedMemoryMB()
{
    // The second field of statm is the resident set in pages.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return 0;
    const long page = sysconf(_SC_PAGESIZE);
    return fields[1].toLongLong() * (page > 0 ? page : 4096) / (1024 * 1024);
}
