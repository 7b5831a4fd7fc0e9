#include "data/FolderAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace vx {

QString readOnlyFolderNotice(const QString& aFolder)
{
    if (aFolder.trimmed().isEmpty())
        return {};
    const QDir dir(aFolder);
    if (QFileInfo::exists(dir.filePath(QStringLiteral("vexador.server"))))
        return {};
    // A file made and removed is the only test that sees read-only disks and access lists.
    QTemporaryFile probe(dir.filePath(QStringLiteral(".vexador-XXXXXX")));
    if (probe.open())
        return {};
    return QStringLiteral("Į įmonės katalogą \"") + QDir::toNativeSeparators(dir.absolutePath()) +
           QStringLiteral("\" rašyti negalima: duomenis galima peržiūrėti, bet pakeitimų išsaugoti nepavyks. "
                          "Leiskite rašyti į šį katalogą arba perkelkite įmonę į katalogą, į kurį rašyti galima.");
}

}  // namespace vx
