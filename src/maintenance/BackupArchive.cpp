#include "maintenance/BackupArchive.h"

#include "maintenance/FolderFiles.h"
#include "maintenance/RestoreArchive.h"
#include "maintenance/RestoreExchange.h"
#include "maintenance/StoreSettle.h"

#include "data/BtrFiles.h"
#include "data/FolderList.h"
#include "data/Globals.h"
#include "data/GnrlLayout.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/lBtrErr.h"
#include "data/lBtrieve.h"
#include "platform/files/FolderText.h"
#include "platform/files/WriterLock.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace vx {

namespace {

const QString kStoreEntry = QStringLiteral("vexador.sqlite");
// The shared files that travel with every archive, by their catalogue names.
constexpr const char* kSharedFiles[] = {"vexaPRNT", "vexaRATE"};

// The store of aCompany as committed now, with the shared files of aGeneral, as the store file
// of the empty folder aTarget.
void takeSnapshot(const QString& aCompany, const QString& aGeneral, const QString& aTarget)
{
    btrSnapshot(aCompany, aTarget);
    const QString general = vx::withTrailingSeparator(aGeneral);
    for (const char* shared : kSharedFiles)
        for (const BtrFileInfo& f : btrListFiles(general, QLatin1String(shared) + QStringLiteral(".*")))
            btrCopyFile(general + f.name, vx::withTrailingSeparator(aTarget) + f.name);
    settleStoreFile(aTarget);
}

// The process of this computer whose number a match's first group holds has ended.
bool writerGone(const QRegularExpressionMatch& aName)
{
    const pid_t writer = aName.hasMatch() ? pid_t(aName.captured(1).toLongLong()) : 0;
    return writer > 0 && ::kill(writer, 0) != 0 && errno == ESRCH;
}

// What a backup killed while it wrote left beside its archives: the archive under its temporary
// name (WholeFile.h), whose writer no longer holds its lock. The archive folder may be shared by
// several computers: the number in the name is another computer's process as often as not.
void removeAbandonedArchives(const QString& aArchive)
{
    const QFileInfo archive(aArchive);
    const QString stem = archive.fileName().left(archive.fileName().lastIndexOf(u'.'));
    const QRegularExpression abandoned(QStringLiteral("^%1\\.\\d{3}\\.\\d+\\.tmp$").arg(QRegularExpression::escape(stem)));
    const QDir folder = archive.dir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        if (abandoned.match(name).hasMatch())
            removeAbandoned(folder.filePath(name));
}

// The snapshot is made in a folder of this computer's temporary files named after the backup's
// process, so that the next backup knows one that a killed backup left there, and removes it.
const QString kWorkPrefix = QStringLiteral("vexador-backup.");

QString workTemplate()
{
    return QDir::tempPath() + u'/' + kWorkPrefix + QString::number(::getpid()) + QStringLiteral(".XXXXXX");
}

void removeAbandonedWork()
{
    static const QRegularExpression abandoned(QStringLiteral("^%1(\\d+)\\.[^.]+$").arg(QRegularExpression::escape(kWorkPrefix)));
    QDir temp(QDir::tempPath());
    for (const QString& name : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden))
        if (writerGone(abandoned.match(name)))
            QDir(temp.filePath(name)).removeRecursively();
}

// Archives are written fast rather than small: a store of 100 000 records (25 MB) takes 0,16 s at
// Deflate's level 1 for 4,6 MB, against 1,2 s for 4,3 MB at the default level 6 and 5,8 s at 9
// (bench/BackupBench, its level table).
constexpr int kArchiveLevel = 1;

void writeArchive(const BackupRun& aRun)
{
    const QString folder = vx::withTrailingSeparator(aRun.CompanyFolder);
    const QStringList files = BackupFolderFiles(aRun.CompanyFolder);
    // An archive of more entries than a company holds would be refused by its restore.
    if (files.size() + 1 > MaxArchiveEntries())
        throw EArchiveRefused(QStringLiteral("Įmonės kataloge %1 per daug failų (%2): archyve jų gali būti ne daugiau kaip %3.")
                                  .arg(folder)
                                  .arg(files.size())
                                  .arg(MaxArchiveEntries() - 1));
    removeAbandonedArchives(aRun.Archive);
    removeAbandonedWork();
    QTemporaryDir work(workTemplate());
    if (!work.isValid())
        throw EVexadorException(1002, work.path());
    takeSnapshot(aRun.CompanyFolder, aRun.GeneralFolder, work.path());
    if (!btrVerifyStore(work.filePath(kStoreEntry)))
        throw EVexadorException(1002, work.filePath(kStoreEntry));
    zip::ZipWriter archive(aRun.Archive);
    archive.setLevel(kArchiveLevel);
    archive.addFile(kStoreEntry, work.filePath(kStoreEntry));
    for (const QString& name : files)
        archive.addFile(name, folder + name);
    // Read back as the restore reads it before it takes its name: no archive the restore
    // refuses stands as a backup.
    archive.close(aRun.GoOn, [&aRun](const QString& aWritten) {
        try {
            VerifyArchive(aWritten);
        } catch (const EArchiveRefused& e) {
            // The user knows the archive by its own name, not by the one it is written under.
            throw EArchiveRefused(QString(e.message()).replace(aWritten, aRun.Archive));
        }
        RestoreKillPoint("backup-written");
    });
}

}  // namespace

QString NextBackupSuffix(const std::function<bool(const QString&)>& aExists)
{
    // "000" is never looked for: it neither counts as the highest nor ends the search.
    for (int k = 999; k >= 1; --k)
        if (aExists(QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'))))
            return QStringLiteral("%1").arg((k + 1) % 1000, 3, 10, QLatin1Char('0'));
    return QStringLiteral("001");
}

QString NextBackupName(const QString& aFolder, const QString& aCompanyFolder)
{
    const QString stem = aFolder + ArchiveBaseName(aCompanyFolder) + u'.';
    return stem + NextBackupSuffix([&stem](const QString& suffix) { return QFileInfo::exists(stem + suffix); });
}

QString DefaultArchiveFolder()
{
    // A company that will not open (its restore) has no settings to name another.
    if (!companySettingsLoaded())
        return ArchiveFolder;
    QByteArray record;
    GetGnrl("DEFAULT BACKUP", 165, record);
    const int length = std::min<int>(uint8_t(record.at(gnrl::BackupFolderAt)), 79);
    const QString stored = Kbl2String(record.mid(gnrl::BackupFolderAt + 1, length));
    return stored.isEmpty() ? ArchiveFolder : stored;
}

QStringList BackupFolderFiles(const QString& aCompanyFolder)
{
    QStringList names;
    for (const TFolderEntry& e : ListFolder(aCompanyFolder))
        if (e.Ordinary() && !isLockFile(e.Name) && !isStoreFile(e.Name))
            names << e.Name;
    return names;
}

void WriteBackup(const BackupRun& aRun)
{
    std::mutex m;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;
    std::thread run([&] {
        try {
            writeArchive(aRun);
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            // The thread's client goes with it, its server session too.
            TBtrieve().Reset();
        } catch (const EBtrieveException&) {
            // nothing of the run is held by then; the run's outcome stands
        }
        std::lock_guard lock(m);
        done = true;
        ended.notify_all();
    });
    const auto wait = [&](std::chrono::milliseconds aFor) {
        std::unique_lock lock(m);
        return ended.wait_for(lock, aFor, [&] { return done; });
    };
    try {
        while (!wait(std::chrono::milliseconds(20)))
            if (aRun.WhileWaiting)
                aRun.WhileWaiting();
    } catch (...) {
        while (!wait(std::chrono::hours(1))) {
        }
        run.join();
        throw;
    }
    run.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace vx
