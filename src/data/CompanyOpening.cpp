/*
 * Holds one process-wide hook and runs it on a company's folder; with no hook set or an empty
 * folder name, nothing happens.
 */
#include "data/CompanyOpening.h"

#include <utility>

namespace vx {

namespace {

std::function<void(const QString&)>& openingHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

}  // namespace

void setCompanyOpeningHook(std::function<void(const QString& aCompanyFolder)> aHook)
{
    openingHook() = std::move(aHook);
}

void companyOpening(const QString& aCompanyFolder)
{
    if (openingHook() && !aCompanyFolder.isEmpty())
        openingHook()(aCompanyFolder);
}

}  // namespace vx
