#pragma once
// The files of a data folder that belong to its store or to one program's use and never travel
// with the folder's other files (into an archive, into another company's folder).
#include <QString>

namespace vx {

// The store's own files: the store file, the files beside it ("-wal", "-shm", "-journal", the
// writers' queue), and the description of a server folder.
inline bool isStoreFile(const QString& aName)
{
    const QString store = QStringLiteral("vexador.sqlite");
    return aName.compare(store, Qt::CaseInsensitive) == 0 || aName.startsWith(store + u'-', Qt::CaseInsensitive) ||
           aName.compare(QLatin1String("vexador.server"), Qt::CaseInsensitive) == 0;
}

// The extension with its dot, compared as it is written: "X.LOC" is left out, "x.loc" is not.
inline bool isLockFile(const QString& aName)
{
    const qsizetype dot = aName.lastIndexOf(u'.');
    return dot >= 0 && aName.mid(dot) == QLatin1String(".LOC");
}

}  // namespace vx
