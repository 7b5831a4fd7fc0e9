#include "maintenance/RestoreExchange.h"

#include "data/BtrFiles.h"
#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/TxBtrieve.h"
#include "maintenance/RestoreArchive.h"
#include "platform/files/FolderText.h"
#include "platform/files/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

}  // namespace

QString KeptStoreName() { return kKeptStoreFile; }

QString RatesMarkerName() { return kRatesMarkerTable; }

void RestoreKillPoint(const char* aStep)
{
    const char* wanted = std::getenv("VEXADOR_BTRIEVE_KILL");
    if (wanted && std::strcmp(wanted, aStep) == 0)
        ::raise(SIGKILL);
}

RestoreWork::RestoreWork(const QString& aCompanyFolder)
{
    // Inside the data folder, hidden, so that nothing is written elsewhere and every move is a
    // rename within one file system.
    QTemporaryDir work(withTrailingSeparator(aCompanyFolder) + QStringLiteral(".restore-XXXXXX"));
    if (!work.isValid())
        throw EVexadorException(105, work.path());
    work.setAutoRemove(false);
    path_ = work.path() + u'/';
    for (const QString& sub : {storeFolder(), filesFolder()})
        if (!QDir().mkpath(sub)) {
            QDir(path_).removeRecursively();
            throw EVexadorException(105, sub);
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
        throw EVexadorException(105, path_ + kDecidedMark);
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
