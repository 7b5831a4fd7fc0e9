#pragma once
// Points the open company's folder and the shared folder at a temporary installation
// for the lifetime of the object, and puts back what they were.
#include "data/Globals.h"
#include "support/TempInstall.h"

namespace vxtest {

class CompanyFolders {
public:
    explicit CompanyFolders(const TempInstall& install)
        : savedCompany_(CompanyFolder), savedGeneral_(GeneralFolder)
    {
        CompanyFolder = install.company() + QLatin1Char('/');
        GeneralFolder = install.general() + QLatin1Char('/');
    }
    ~CompanyFolders()
    {
        CompanyFolder = savedCompany_;
        GeneralFolder = savedGeneral_;
    }
    CompanyFolders(const CompanyFolders&) = delete;
    CompanyFolders& operator=(const CompanyFolders&) = delete;

private:
    QString savedCompany_;
    QString savedGeneral_;
};

}  // namespace vxtest
