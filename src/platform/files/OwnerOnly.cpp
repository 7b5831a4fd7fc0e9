/*
 * Makes a folder together with its missing parents, and turns a failure into advice for the user.
 * The shared helper climbs from the wanted path to the nearest folder that stands, then makes the
 * missing ones from the top down, stopping at the first that fails. One caller reduces the result
 * to true or false; the other picks a message from the system error and the folder it struck.
 */
#include "platform/files/OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace vx {

namespace ownerfolders {

// 0 when aPath stands as a folder, else the system's error on the first folder that could
// not be made, which aFailed names.
int makeMissing(const QString& aPath, QString& aFailed)
{
    if (aPath.isEmpty())
        return ENOENT;
    QStringList missing;
    // For /srv/a/b with only /srv standing, the climb collects /srv/a and then /srv/a/b;
    // prepending keeps each parent ahead of its child, as mkdir makes one level at a time.
    for (QString at = QDir::cleanPath(QFileInfo(aPath).absoluteFilePath()); !QFileInfo(at).isDir();) {
        missing.prepend(at);
        const QString up = QFileInfo(at).absolutePath();
        // The root is its own parent, so without this test the climb would never end.
        if (up == at) {
            aFailed = at;
            return ENOENT;
        }
        at = up;
    }
    // Another process may make the same folder after the climb looked, so EEXIST counts as success
    // when a folder now stands there.
    for (const QString& folder : missing)
        if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU | S_IRWXG) != 0 &&
            !(errno == EEXIST && QFileInfo(folder).isDir())) {
            aFailed = folder;
            return errno;
        }
    return 0;
}

}  // namespace ownerfolders

bool makeFolders(const QString& aPath)
{
    QString failed;
    return ownerfolders::makeMissing(aPath, failed) == 0;
}

QString makeFoldersFault(const QString& aPath)
{
    QString failed;
    const int error = ownerfolders::makeMissing(aPath, failed);
    if (error == 0)
        return {};
    // mkdir writes into the parent, so a missing right or a read-only disk is reported for the
    // folder above the failed one.
    const QString above = QFileInfo(failed).absolutePath();
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("nėra teisės kurti katalogų kataloge %1. Nurodykite katalogą, kuriame galite rašyti, "
                              "arba paprašykite kompiuterio administratoriaus leisti rašyti kataloge %1.")
            .arg(above);
    case EROFS:
        return QStringLiteral("diskas, kuriame yra %1, tik skaitomas. Nurodykite katalogą diske, į kurį galima rašyti.")
            .arg(above);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("diske nebėra vietos. Atlaisvinkite vietos arba nurodykite katalogą kitame diske.");
    // A plain file in the path is collected as missing because it is no folder, and mkdir then
    // answers EEXIST for it; the message therefore names the item itself.
    case EEXIST:
    case ENOTDIR:
        return QStringLiteral("%1 yra failas, ne katalogas. Pervardykite ar pašalinkite tą failą arba nurodykite kitą "
                              "katalogą.")
            .arg(failed);
    case ENAMETOOLONG:
        return QStringLiteral("katalogo vardas per ilgas. Nurodykite trumpesnį kelią.");
    case ENOENT:
        return QStringLiteral("nėra disko ar katalogo %1. Nurodykite esamą katalogą.").arg(failed);
    default:
        return QStringLiteral("sistema atsakė klaida Nr. %1 kuriant %2. Nurodykite kitą katalogą.").arg(error).arg(failed);
    }
}

}  // namespace vx
