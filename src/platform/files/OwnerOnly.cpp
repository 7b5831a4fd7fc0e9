#include "platform/files/OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace vx {

bool makeFolders(const QString& aPath)
{
    if (aPath.isEmpty())
        return false;
    QStringList missing;
    for (QString at = QDir::cleanPath(QFileInfo(aPath).absoluteFilePath()); !QFileInfo(at).isDir();) {
        missing.prepend(at);
        const QString up = QFileInfo(at).absolutePath();
        if (up == at)
            return false;
        at = up;
    }
    for (const QString& folder : missing)
        if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU | S_IRWXG) != 0 &&
            !(errno == EEXIST && QFileInfo(folder).isDir()))
            return false;
    return true;
}

}  // namespace vx
