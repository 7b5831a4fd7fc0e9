#pragma once
// Switching the running program to another company: the open record dialogs are asked
// whether they may close (as when the program closes) and closed, then the company's
// settings are loaded. The open company changes only when the new settings loaded; on a
// failure the previous company is opened again and the failure passed on. Report viewers
// and the register of companies stay open. UI thread only.
#include "data/Opf_Dat.h"

#include <functional>

class QWidget;

namespace vx {

// Asks every record dialog owned by aMainWindow, newest first, except aKeep, registers of
// companies and report viewers, whether it may close; the first refusal closes nothing and
// answers false. Otherwise they are all closed and the answer is true.
bool closeRecordDialogs(QWidget* aMainWindow, const QWidget* aKeep);

// Makes aCompany the open company: CompanyFolder, the settings file and its records, then
// CurrentCompanyCode. A failure leaves the previous company open (its settings loaded
// again) and continues to the caller.
void openCompany(const open_file_record_type& aCompany);

// Called once a company has been opened (a tool above this area finishes work of its own that
// an earlier run left undone); an empty function removes it.
void setCompanyOpenedHook(std::function<void()> aHook);

}  // namespace vx
