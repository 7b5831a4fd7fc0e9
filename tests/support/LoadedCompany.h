#pragma once
// An open company for tests of dialogs and runs: the settings file made from the SYS
// template and loaded into the settings globals, the periods as the template has them, and
// the clock left to the test (pin it before this is made).
#include "support/RunCompany.h"

namespace vxtest {

class LoadedCompany : public RunCompany {
public:
    LoadedCompany() : RunCompany({.Today = std::nullopt, .LoadSettings = true, .OpenYears = 0}) {}
};

}  // namespace vxtest
