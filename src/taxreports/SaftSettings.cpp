/*
 * Reads the settings from the user's own store on each call, without caching, and puts the default
 * in place of an empty value.
 */
#include "taxreports/SaftSettings.h"

#include "data/Globals.h"

#include <QDir>
#include <QSettings>

namespace {

// A missing key and a value of blanks both come back empty, which the callers treat as unset.
QString saftSetting(const QString& aKey)
{
    const QSettings settings(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador"));
    return settings.value(aKey).toString().trimmed();
}

}  // namespace

QString SaftFolderSetting()
{
    const QString folder = saftSetting(kSaftFolderSetting);
    return folder.isEmpty() ? QDir(ProgramRoot).filePath(QStringLiteral("SAF-T")) : folder;
}

QString SaftTaxAccountingBasis()
{
    // Upper-cased first, so "p" counts as "P".
    return saftSetting(kSaftTaxAccountingBasisSetting).toUpper() == QLatin1String("P") ? QStringLiteral("P")
                                                                                      : QStringLiteral("K");
}

QString SaftNamespace()
{
    const QString uri = saftSetting(kSaftNamespaceSetting);
    return uri.isEmpty() ? QStringLiteral("https://www.vmi.lt/cms/saf-t") : uri;
}
