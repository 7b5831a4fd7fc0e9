#include "maintenance/RestoreExchange.h"

#include "data/BtrFiles.h"
#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/TxBtrieve.h"
#include "maintenance/RestoreArchive.h"
#include "platform/files/FolderText.h"
#include "platform/files/WholeFile.h"
#include "platform/files/WriterLock.h"
#include "platform/files/OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <utility>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace vx {

namespace {

const QString kDecidedMark = QStringLiteral("decided");
const QString kExchangedStore = QStringLiteral("vexador.sqlite");
const QString kKeptStoreFile = QStringLiteral("vexador.sqlite-dbo");
const QString kExchangedSettings = QStringLiteral("vexaGNRL.DB");
const QString kRatesMarkerTable = QStringLiteral("vexarate.rst");
const QString kSharedRatesFile = QStringLiteral("vexaRATE.DB");

bool exchangeOnServerFolder(const QString& aFolder) { return QFileInfo::exists(aFolder + QStringLiteral("vexador.server")); }

bool exchangeFileThere(const QString& aPath) { return ::access(QFile::encodeName(aPath).constData(), F_OK) == 0; }

// rename replaces a file of the new name in one step: it is the old one or the new.
void exchangeRename(const QString& aFrom, const QString& aTo)
{
    if (std::rename(QFile::encodeName(aFrom).constData(), QFile::encodeName(aTo).constData()) != 0)
        throw EVexadorException(105, aTo);
}

void exchangeRemove(const QString& aPath)
{
    if (::unlink(QFile::encodeName(aPath).constData()) != 0 && errno != ENOENT)
        throw EVexadorException(105, aPath);
}

// Each step is done once: a step a kill ended before is found done by what it left.
void exchangeStoreFile(const QString& aCompany, const QString& aIncoming)
{
    const QString store = aCompany + kExchangedStore;
    const QString kept = aCompany + kKeptStoreFile;
    if (exchangeFileThere(store)) {
        // The books an earlier restore kept give way to the ones this one keeps.
        exchangeRemove(kept);
        exchangeRemove(kept + QStringLiteral("-wal"));
        exchangeRename(store, kept);
        RestoreKillPoint("restore-store-aside");
    }
    // The old store's log goes with it: beside the new store it would be read as the new one's.
    if (exchangeFileThere(store + QStringLiteral("-wal")))
        exchangeRename(store + QStringLiteral("-wal"), kept + QStringLiteral("-wal"));
    exchangeRemove(store + QStringLiteral("-shm"));
    exchangeRename(aIncoming, store);
    RestoreKillPoint("restore-store-in");
}

// The transaction the exchange joins the company's books in; none when they cannot be reached
// in one: a schema that holds no books yet, or books whose tables the engine cannot list or open
// (dropped behind its back).
std::optional<FolderTransaction> exchangeTransaction(const QString& aCompanyFolder)
{
    try {
        if (!btrListFiles(aCompanyFolder).isEmpty())
            return std::optional<FolderTransaction>(std::in_place, aCompanyFolder);
    } catch (const Error&) {
        // Damaged books are not read: the engine's replacement drops whatever their catalogue names.
    }
    return std::nullopt;
}

void exchangeOnServer(const ExchangeRun& aRun, const QString& aStoreFolder)
{
    // Asked before the transaction begins, which reaches no other folder.
    const bool settings = aRun.Undoable && btrFileExists(aStoreFolder + kExchangedSettings);
    const bool sharedToo =
        btrOneServer(aRun.CompanyFolder, aRun.GeneralFolder) && btrFileExists(aStoreFolder + kRatesMarkerTable);
    std::optional<FolderTransaction> transaction = exchangeTransaction(aRun.CompanyFolder);
    if (!transaction) {
        // The engine's own replacement fills the schema in one transaction of its own.
        btrReplaceStore(aRun.CompanyFolder, aStoreFolder);
        RestoreKillPoint("restore-committed");
        exchangeRemove(aStoreFolder + kExchangedStore);
        return;
    }
    try {
        btrReplaceFiles(aRun.CompanyFolder, aStoreFolder);
        // Company and shared folder on one server commit as one: no marker stays between two
        // commits.
        if (sharedToo) {
            btrCopyFile(aRun.CompanyFolder + kRatesMarkerTable, aRun.GeneralFolder + kSharedRatesFile);
            btrDeleteFile(aRun.CompanyFolder + kRatesMarkerTable);
        }
        if (settings) {
            LoadGnrlSettings();
            // Closed before the commit: a failed commit takes the new settings file's table with it.
            SettingsFile->Close();
        }
        RestoreKillPoint("restore-commit");
        transaction->commit();
    } catch (const Error&) {
        if (SettingsFile)
            SettingsFile->Close();
        transaction->abort();
        // The old books stand: the run that decided takes its decision back.
        if (aRun.Undoable)
            QDir(aRun.Work).removeRecursively();
        throw;
    }
    RestoreKillPoint("restore-committed");
    exchangeRemove(aStoreFolder + kExchangedStore);
}

const QString kRestoreLockFile = QStringLiteral("restore.LOC");

// The restore locks this program holds, by company folder, with their nesting.
struct HeldRestoreLock {
    std::unique_ptr<WriterLock> lock;
    int depth = 0;
};

std::map<QString, HeldRestoreLock>& heldRestoreLocks()
{
    static std::map<QString, HeldRestoreLock> held;
    return held;
}

// Whose run holds the lock, as its holder wrote it: the archive, then the company.
QString runningRestoreMessage(const QString& aFolder, const QString& aLockFile)
{
    QFile file(aLockFile);
    const QStringList lines = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(4096)).split(u'\n') : QStringList();
    const QString folder = QDir::toNativeSeparators(aFolder);
    const QString wait = QStringLiteral(" Palaukite, kol ji baigs, ir bandykite dar kartą.");
    if (lines.size() < 2 || lines.at(0).isEmpty())
        return QStringLiteral("Įmonės kataloge %1 duomenis dabar keičia kita programa (atkuria iš archyvo arba taiso).")
                   .arg(folder) + wait;
    return QStringLiteral("Įmonė „%1“ (katalogas %2) dabar atkuriama iš archyvo %3 kitoje programoje.")
               .arg(lines.at(1).isEmpty() ? folder : lines.at(1), folder, QDir::toNativeSeparators(lines.at(0))) +
           wait;
}

std::function<void(const char*)>& restoreStepHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

}  // namespace

RestoreLock::RestoreLock(const QString& aCompanyFolder, const QString& aArchive, const QString& aCompany)
    : folder_(QDir(aCompanyFolder).absolutePath())
{
    auto& held = heldRestoreLocks();
    if (auto it = held.find(folder_); it != held.end()) {
        ++it->second.depth;
        held_ = true;
        return;
    }
    const QString file = withTrailingSeparator(folder_) + kRestoreLockFile;
    auto lock = std::make_unique<WriterLock>();
    if (!lock->take(file, true)) {
        if (lock->opened())
            throw ERestoreRunning(runningRestoreMessage(folder_, file));
        return;
    }
    // What the programs that meet the lock are told; a finisher names no run.
    const QByteArray who = aArchive.isEmpty() ? QByteArray() : (aArchive + u'\n' + aCompany + u'\n').toUtf8();
    // Only words for a message: one not written leaves the others a message without the names.
    if (::ftruncate(lock->fd(), 0) == 0 && !who.isEmpty() &&
        ::pwrite(lock->fd(), who.constData(), size_t(who.size()), 0) != ssize_t(who.size()))
        (void)::ftruncate(lock->fd(), 0);
    held.emplace(folder_, HeldRestoreLock{std::move(lock), 1});
    held_ = true;
}

RestoreLock::~RestoreLock()
{
    auto& held = heldRestoreLocks();
    if (auto it = held.find(folder_); held_ && it != held.end() && --it->second.depth == 0) {
        // The folder as the run found it: the lock file goes with the lock.
        it->second.lock->releaseAndRemove(withTrailingSeparator(folder_) + kRestoreLockFile);
        held.erase(it);
    }
}

QString KeptStoreName() { return kKeptStoreFile; }

QString RatesMarkerName() { return kRatesMarkerTable; }

void SetRestoreStepHook(std::function<void(const char* aStep)> aHook) { restoreStepHook() = std::move(aHook); }

void RestoreKillPoint(const char* aStep)
{
    if (restoreStepHook())
        restoreStepHook()(aStep);
    const char* wanted = std::getenv("VEXADOR_BTRIEVE_KILL");
    if (wanted && std::strcmp(wanted, aStep) == 0)
        ::raise(SIGKILL);
}

RestoreWork::RestoreWork(const QString& aCompanyFolder) : lock_(aCompanyFolder)
{
    // Inside the data folder, hidden, so that nothing is written elsewhere and every move is a
    // rename within one file system. A failure names the company's folder, not the work folder.
    const QString folder = QDir::toNativeSeparators(aCompanyFolder);
    QTemporaryDir work(withTrailingSeparator(aCompanyFolder) + QStringLiteral(".restore-XXXXXX"));
    if (!work.isValid())
        throw EVexadorException(105, folder);
    work.setAutoRemove(false);
    path_ = work.path() + u'/';
    for (const QString& sub : {storeFolder(), filesFolder()})
        if (!makeFolders(sub)) {
            QDir(path_).removeRecursively();
            throw EVexadorException(105, folder);
        }
}

RestoreWork::~RestoreWork()
{
    if (!decided_)
        QDir(path_).removeRecursively();
}

QString RestoreWork::storeFolder() const { return path_ + QStringLiteral("store/"); }

QString RestoreWork::filesFolder() const { return path_ + QStringLiteral("files/"); }

void RestoreWork::decide()
{
    int error = 0;
    if (!writeWholeFile(path_ + kDecidedMark, QByteArrayLiteral("1\n"), &error))
        throw EVexadorException(105, QDir::toNativeSeparators(QDir(path_ + QStringLiteral("..")).absolutePath()));
    decided_ = true;
}

void CompleteExchange(const ExchangeRun& aRun)
{
    const QString store = aRun.Work + QStringLiteral("store/");
    if (exchangeFileThere(store + kExchangedStore)) {
        if (exchangeOnServerFolder(aRun.CompanyFolder))
            exchangeOnServer(aRun, store);
        else
            exchangeStoreFile(aRun.CompanyFolder, store + kExchangedStore);
    }
    const QString files = aRun.Work + QStringLiteral("files/");
    for (const QString& name : QDir(files).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        exchangeRename(files + name, aRun.CompanyFolder + name);
        RestoreKillPoint("restore-file");
    }
    // Everything is in place: what stays of the work folder is nothing a next opening needs.
    exchangeRemove(aRun.Work + kDecidedMark);
    QDir(aRun.Work).removeRecursively();
    if (RatesRestorePending(aRun.CompanyFolder)) {
        RestoreKillPoint("restore-rates");
        FinishRatesRestore(aRun.CompanyFolder, aRun.GeneralFolder);
    }
}

void FinishInterruptedExchange(const QString& aCompanyFolder, const QString& aGeneralFolder)
{
    const QString folder = withTrailingSeparator(aCompanyFolder);
    const RestoreLock writersGone(folder);
    const QStringList works =
        QDir(folder).entryList({QStringLiteral(".restore-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : works) {
        const QString work = folder + name + u'/';
        if (!exchangeFileThere(work + kDecidedMark)) {
            QDir(work).removeRecursively();
            continue;
        }
        ExclusiveStore alone(folder);
        if (!exchangeOnServerFolder(folder))
            btrLetGoOfStore(folder);
        CompleteExchange({.CompanyFolder = folder, .GeneralFolder = withTrailingSeparator(aGeneralFolder),
                          .Work = work, .Undoable = false});
    }
}

void FinishInterruptedRestore(const QString& aCompanyFolder, const QString& aGeneralFolder)
{
    const RestoreLock writersGone(aCompanyFolder);
    FinishInterruptedExchange(aCompanyFolder, aGeneralFolder);
    if (RatesRestorePending(aCompanyFolder))
        FinishRatesRestore(aCompanyFolder, aGeneralFolder);
}

bool RatesRestorePending(const QString& aCompanyFolder)
{
    return btrFileExists(withTrailingSeparator(aCompanyFolder) + kRatesMarkerTable);
}

void FinishRatesRestore(const QString& aCompanyFolder, const QString& aGeneralFolder)
{
    const QString marker = withTrailingSeparator(aCompanyFolder) + kRatesMarkerTable;
    btrCopyFile(marker, withTrailingSeparator(aGeneralFolder) + kSharedRatesFile);
    btrDeleteFile(marker);
}

}  // namespace vx
