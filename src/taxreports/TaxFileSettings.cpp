#include "taxreports/TaxFileSettings.h"

#include <QSettings>

namespace {

QString taxFileSetting(const QString& aKey, const QString& aDefault)
{
    const QSettings settings(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador"));
    const QString value = settings.value(aKey).toString().trimmed();
    return value.isEmpty() ? aDefault : value;
}

}  // namespace

QString TaxFileSoftwareCompanyName() { return taxFileSetting(kTaxFileSoftwareCompanySetting, QStringLiteral("Kevrolith")); }

QString iSafNamespace() { return taxFileSetting(kiSafNamespaceSetting, QStringLiteral("http://www.vmi.lt/cms/imas/isaf")); }
