#include "support/TempInstall.h"

#include <QDir>
#include <stdexcept>

namespace vxtest {

TempInstall::TempInstall(const QString& companyFolderName) : companyName_(companyFolderName)
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary installation folder");
    QDir root(dir_.path());
    for (const QString& sub : {QStringLiteral("SYS"), QStringLiteral("GENERAL"), QStringLiteral("ARCHIVE"),
                               QStringLiteral("SPOOL"), companyName_}) {
        if (!root.mkpath(sub))
            throw std::runtime_error("cannot create a folder of the temporary installation");
    }
}

}  // namespace vxtest
