#include "maintenance/BackupFirst.h"

#include "data/Globals.h"
#include "data/MyErrors.h"
#include "maintenance/BackupArchive.h"
#include "platform/zip/ZipArchive.h"
#include "shell/DestructiveGate.h"

#include <QCoreApplication>
#include <QDir>

namespace vx {

GateOutcome ConfirmWithBackupFirst(TLookupForm& aForm, const QString& aWhat, const QString& aCompanyFolder,
                                   const std::function<bool()>& aGoOn)
{
    const GateAnswer answer = AskDestructive(aForm, aWhat);
    if (answer != GateAnswer::BackupFirst)
        return {answer == GateAnswer::Yes, {}};
    const QString folder = DefaultArchiveFolder();
    if (!QDir().mkpath(folder))
        throw EVexadorException(1002, folder);
    BackupRun run;
    run.Archive = NextBackupName(folder, aCompanyFolder);
    run.CompanyFolder = aCompanyFolder;
    run.GeneralFolder = GeneralFolder;
    run.GoOn = aGoOn;
    run.WhileWaiting = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); };
    WriteBackup(run);
    if (!zip::isValidZip(run.Archive))
        return {};
    return {true, run.Archive};
}

}  // namespace vx
