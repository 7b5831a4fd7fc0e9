/*
 * Copies the globals on construction and writes them back on destruction. The settings records are
 * saved and restored by index, so both passes must go through settingsRecords() in the same order.
 */
#include "support/SettingsGuard.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"

#include <array>
#include <cstring>

namespace vxtest {

namespace {

// Every settings record the load fills, as a global byte image.
std::array<QByteArray*, 27> settingsRecords()
{
    // The array's size must match this list: a spare slot would be a null pointer, which both
    // loops dereference.
    return {&SettingsVersion, &DefaultPictures, &CompanyInfo,     &AccessPasswords, &DbAccessPasswords,
            &Currencies,      &DefaultStart,    &DefaultMP,       &DefaultMP2,      &DefaultInvoice,
            &DefaultProduct,  &DefaultWaybill,  &DefaultWages,    &DefaultWages2,   &DefaultWages3,
            &DefaultPurchase, &DefaultManager,  &DefaultFA,       &DefaultFA2,      &DefaultBackup,
            &DefaultCredit,   &DefaultCrMode,   &DefaultOnAcct,   &SpecialAccounts, &DefaultCashOrd,
            &DefaultReceipt,  &DefaultAuthorize};
}

}  // namespace

SettingsGuard::SettingsGuard()
    : currency_(DefaultCurrency),
      today_(TodayDate), displayRate_(MoneyDisplayRate), periods_(PeriodDates)
{
    std::memcpy(&code_, &CurrentCompanyCode, sizeof code_);
    for (QByteArray* r : settingsRecords())
        records_.push_back(*r);
}

SettingsGuard::~SettingsGuard()
{
    // The date source and the load hooks are not saved but reset to empty, so a test that sets
    // them needs no clean-up.
    vx::setDateSettingsSource({});
    vx::setGnrlLoadHooks({});
    std::memcpy(&CurrentCompanyCode, &code_, sizeof code_);
    DefaultCurrency = currency_;
    TodayDate = today_;
    MoneyDisplayRate = displayRate_;
    PeriodDates = periods_;
    const auto records = settingsRecords();
    for (std::size_t i = 0; i < records.size(); ++i)
        *records[i] = records_[i];
}

}  // namespace vxtest
