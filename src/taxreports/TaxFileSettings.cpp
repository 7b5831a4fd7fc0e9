/*
 * Reads and stores the tax file settings, opening the store anew for each call, so a changed value
 * is seen at the next call without a restart.
 */
#include "taxreports/TaxFileSettings.h"

#include "data/Globals.h"

#include <QSettings>
#include <memory>

namespace {

std::unique_ptr<QSettings> taxFileSettings()
{
    return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador"));
}

// An unreadable store and a blank value both give the default; a value of spaces alone is trimmed
// to empty and counts as unset.
QString taxFileSetting(const QString& aKey, const QString& aDefault)
{
    const auto settings = taxFileSettings();
    if (settings->status() != QSettings::NoError)
        return aDefault;
    const QString value = settings->value(aKey).toString().trimmed();
    return value.isEmpty() ? aDefault : value;
}

}  // namespace

QString TaxFileSoftwareCompanyName() { return taxFileSetting(kTaxFileSoftwareCompanySetting, QStringLiteral("Kevrolith")); }

QString iSafNamespace() { return taxFileSetting(kiSafNamespaceSetting, QStringLiteral("http://www.vmi.lt/cms/imas/isaf")); }

QString iVazNamespace() { return taxFileSetting(kiVazNamespaceSetting, QStringLiteral("http://www.vmi.lt/cms/imas/ivaz")); }

QString iSafFolderSetting()
{
    QString spool = SpoolFolder;
    // Removes every trailing separator of either kind: "D:/spool//" gives "D:/spool". Only the
    // default is treated so, not a stored folder.
    while (spool.endsWith(QLatin1Char('/')) || spool.endsWith(QLatin1Char('\\')))
        spool.chop(1);
    return taxFileSetting(kiSafFolderSetting, spool);
}

void storeISafFolderSetting(const QString& aFolder)
{
    const auto settings = taxFileSettings();
    if (settings->status() == QSettings::NoError)
        settings->setValue(kiSafFolderSetting, aFolder);
    settings->sync();  // a store that cannot be written keeps the folder it had
}
