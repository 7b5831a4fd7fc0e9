#pragma once
// Work that a run killed earlier left unfinished in a company's folder (a restore's exchange of
// files), finished whenever the company is opened, before its settings are read. The tool that
// leaves such work sets the hook; every opening of a company calls companyOpening.
#include <QString>

#include <functional>

namespace vx {

void setCompanyOpeningHook(std::function<void(const QString& aCompanyFolder)> aHook);
// Runs the hook on aCompanyFolder; its failure goes to the caller, which then does not open it.
void companyOpening(const QString& aCompanyFolder);

}  // namespace vx
