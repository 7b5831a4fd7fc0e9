/*
 * Walks the templates in the program's resources in name order and writes those the folder lacks,
 * returning their names.
 */
#include "shell/ShippedTemplates.h"

#include "data/SysUtils.h"
#include "platform/files/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vx {

QStringList layShippedTemplates(const QString& aFolder)
{
    QStringList laid;
    const QDir shipped(QStringLiteral(":/templates"));
    for (const QString& name : shipped.entryList(QDir::Files, QDir::Name)) {
        const QString target = QDir(aFolder).filePath(name);
        // Existence alone decides: even an empty file of that name is kept, and it is left out of
        // the result.
        if (QFileInfo::exists(target))
            continue;
        QFile source(shipped.filePath(name));
        if (!source.open(QIODevice::ReadOnly) || !writeWholeFile(target, source.readAll()))
            throw SystemError(QStringLiteral("Nepavyko įrašyti šablono %1").arg(QDir::toNativeSeparators(target)));
        laid << name;
    }
    return laid;
}

}  // namespace vx
