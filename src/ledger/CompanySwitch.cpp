/*
 * Holds the two steps of a company switch: clearing away the open record dialogs and making
 * another company current. Dialogs are asked in one pass and deleted in a second, so a refusal
 * part-way leaves them all alive. Opening works directly on the globals CompanyFolder and
 * CurrentCompanyCode, with the old folder kept for the way back, and ends by running the stored
 * hook.
 */
#include "ledger/CompanySwitch.h"

#include <QWidget>
#include <cstring>

#include "data/CompanyOpening.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/VxError.h"
#include "shell/Lookup.h"

namespace vx {

namespace {

std::function<void()>& companyOpenedHook()
{
    static std::function<void()> hook;
    return hook;
}

bool staysOpenAcrossSwitch(const QWidget* w)
{
    return w->inherits("TOpfForm") || w->inherits("TReportForm");
}

}  // namespace

bool closeRecordDialogs(QWidget* aMainWindow, const QWidget* aKeep)
{
    if (!aMainWindow)
        return true;
    // Collected first, because deleting a dialog changes the children() list while it is being
    // walked.
    QList<TLookupForm*> dialogs;
    for (QObject* child : aMainWindow->children()) {
        auto* form = dynamic_cast<TLookupForm*>(child);
        if (form && form != aKeep && form->isWindow() && !staysOpenAcrossSwitch(form))
            dialogs.append(form);
    }
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
        (*it)->raise();
        (*it)->activateWindow();
        if (!(*it)->FormCloseQuery())
            return false;
    }
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        delete *it;
    return true;
}

void openCompany(const open_file_record_type& aCompany)
{
    const QString previousFolder = CompanyFolder;
    CompanyFolder = Kbl2String(aCompany.Path.raw());
    try {
        companyOpening(CompanyFolder);
        LoadGnrlSettings();
    } catch (...) {
        // The folder goes back before LoadGnrlSettings runs again; an empty folder means no
        // company was open, so nothing is reloaded.
        CompanyFolder = previousFolder;
        try {
            if (!CompanyFolder.isEmpty())
                LoadGnrlSettings();
        } catch (const Error&) {
            // The previous company cannot be read either: no company stays open, and the
            // user is told of the failure that started it.
            std::memset(&CurrentCompanyCode, 0, sizeof CurrentCompanyCode);
            CompanyFolder.clear();
        }
        throw;
    }
    // Reached only after both loading calls succeeded, so the hook already sees the new folder,
    // settings and code.
    CurrentCompanyCode = aCompany.Name;
    if (companyOpenedHook())
        companyOpenedHook()();
}

void setCompanyOpenedHook(std::function<void()> aHook) { companyOpenedHook() = std::move(aHook); }

}  // namespace vx
