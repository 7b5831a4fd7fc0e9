/*
 * Turns the answer to a destructive question into an outcome, writing an archive in between when
 * one was asked for. A plain yes or no returns at once with no archive name; otherwise the archive
 * is named, written and checked as a zip before the caller may go on.
 */
#include "maintenance/BackupFirst.h"

#include "data/Globals.h"
#include "data/MyErrors.h"
#include "maintenance/BackupArchive.h"
#include "platform/zip/ZipArchive.h"
#include "shell/DestructiveGate.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "platform/files/OwnerOnly.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vx {

GateOutcome ConfirmWithBackupFirst(TLookupForm& aForm, const QString& aWhat, const QString& aCompanyFolder,
                                   const std::function<bool()>& aGoOn)
{
    const GateAnswer answer = AskDestructive(aForm, aWhat);
    if (answer != GateAnswer::BackupFirst)
        return {answer == GateAnswer::Yes, {}};
    const QString folder = DefaultArchiveFolder();
    if (!makeFolders(folder))
        throw EVexadorException(1002, folder);
    BackupRun run;
    run.Archive = NextBackupName(folder, aCompanyFolder);
    // Only "000" can be taken, following "999": overwritten only when the user says so, as the
    // backup window asks.
    if (QFileInfo::exists(run.Archive) &&
        ConfirmYesNo(QStringLiteral("Archyvas %1 jau yra. Ar jį perrašyti?").arg(run.Archive)) != mrYes)
        return {};
    run.CompanyFolder = aCompanyFolder;
    run.GeneralFolder = GeneralFolder;
    run.GoOn = aGoOn;
    // Each call handles pending events for up to 20 ms, so the window stays alive and its handlers
    // can run while this function is still waiting.
    run.WhileWaiting = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); };
    WriteBackup(run);
    if (!zip::isValidZip(run.Archive)) {
        // aGoOn must hold a function. It is asked again to tell the causes apart: false means the
        // run was stopped and the tool simply does not go on, true means the archive failed.
        if (aGoOn())
            throw EVexadorException(1002, run.Archive);  // not stopped: the archive failed
        return {};
    }
    return {true, run.Archive};
}

}  // namespace vx
