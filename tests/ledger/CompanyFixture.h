#pragma once
// A company before its first opening, for the tests of opening and period settings: the
// folders point at a temporary installation, no settings file yet (the test's first load
// makes it from the template), today pinned to 15 March 2026.
#include "support/RunCompany.h"

#include <gtest/gtest.h>

namespace vxtest {

class CompanyFixture : public ::testing::Test, public RunCompany {
protected:
    CompanyFixture() : RunCompany({.Today = QDate(2026, 3, 15), .LoadSettings = false, .OpenYears = 0}) {}
};

}  // namespace vxtest
