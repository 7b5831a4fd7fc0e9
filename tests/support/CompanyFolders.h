#pragma once
// The program started on a temporary installation (vx::startProgram: its folders, templates and
// start values, under the test's clock) with the company folder of that installation open, for
// the lifetime of the object; the folders and settings globals come back as they were.
#include "data/Globals.h"
#include "support/ProgramStarted.h"
#include "support/SettingsGuard.h"
#include "support/TempInstall.h"

namespace vxtest {

class CompanyFolders {
public:
    explicit CompanyFolders(const TempInstall& install)
    {
        startProgramOn(install.root());
        CompanyFolder = install.company() + QLatin1Char('/');  // the company the register would open
    }
    CompanyFolders(const CompanyFolders&) = delete;
    CompanyFolders& operator=(const CompanyFolders&) = delete;

private:
    SettingsGuard settings_;  // first in, last out
};

}  // namespace vxtest
