#pragma once
// A throw-away installation: a root folder with SYS, GENERAL, ARCHIVE, SPOOL and one
// company data folder, removed with everything in it when the object dies.
#include <QString>
#include <QTemporaryDir>

namespace vxtest {

class TempInstall {
public:
    explicit TempInstall(const QString& companyFolderName = QStringLiteral("FIRMA"));

    QString root() const { return dir_.path(); }
    QString sys() const { return root() + QStringLiteral("/SYS"); }
    QString general() const { return root() + QStringLiteral("/GENERAL"); }
    QString archive() const { return root() + QStringLiteral("/ARCHIVE"); }
    QString spool() const { return root() + QStringLiteral("/SPOOL"); }
    QString company() const { return root() + QLatin1Char('/') + companyName_; }
    // path(SYS, "vexaSCR.db") style joining with "/".
    static QString join(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

private:
    QTemporaryDir dir_;
    QString companyName_;
};

}  // namespace vxtest
