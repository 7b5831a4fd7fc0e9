/*
 * Saves the program's folder, currency and period globals, points the folders at the test
 * installation and loads the settings.
 */
#include "support/LoadedCompany.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"

namespace vxtest {

// The initializers copy the globals before the body overwrites them, and the destructor puts those
// copies back.
LoadedCompany::LoadedCompany()
    : root_(ProgramRoot), company_(CompanyFolder), general_(GeneralFolder), currency_(DefaultCurrency),
      displayRate_(MoneyDisplayRate), periods_(PeriodDates), currencies_(Currencies)
{
    vx::setProgramRoot(install_.root());
    CompanyFolder = install_.company() + QLatin1Char('/');
    GeneralFolder = install_.general() + QLatin1Char('/');
    vx::initGnrlDat();
    LoadGnrlSettings();
}

LoadedCompany::~LoadedCompany()
{
    // The settings file is freed before the folder globals change back.
    vx::freeSettingsFile();
    vx::setProgramRoot(root_);
    CompanyFolder = company_;
    GeneralFolder = general_;
    DefaultCurrency = currency_;
    MoneyDisplayRate = displayRate_;
    PeriodDates = periods_;
    Currencies = currencies_;
    vx::setDateSettingsSource({});
}

}  // namespace vxtest
