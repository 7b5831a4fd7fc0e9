#pragma once
// A test company in a temporary installation: the program root points at it, the company
// folder is its FIRMA folder (settings made from the template on the first load), today
// is pinned. Everything is put back afterwards.
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/DUtils.h"
#include "support/FixedClock.h"
#include "support/TempInstall.h"

#include <cstring>
#include <gtest/gtest.h>

namespace vxtest {

class CompanyFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = ProgramRoot;
        company_ = CompanyFolder;
        std::memcpy(&code_, &CurrentCompanyCode, sizeof code_);
        vx::setProgramRoot(install.root());
        CompanyFolder = install.company() + QLatin1Char('/');
        vx::initGnrlDat();
    }
    void TearDown() override
    {
        vx::freeSettingsFile();
        vx::setGnrlLoadHooks({});
        vx::setDateSettingsSource({});
        vx::setProgramRoot(root_);
        CompanyFolder = company_;
        std::memcpy(&CurrentCompanyCode, &code_, sizeof code_);
    }

    FixedClock clock{QDate(2026, 3, 15)};
    TempInstall install;

private:
    QString root_, company_;
    code_type code_{};
};

}  // namespace vxtest
