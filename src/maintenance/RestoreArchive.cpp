#include "maintenance/RestoreArchive.h"

#include "data/BtrFiles.h"
#include "data/Comps.h"
#include "data/DUtils.h"
#include "data/FolderList.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/lBtrieve.h"
#include "ledger/OpfRegister.h"
#include "maintenance/SettingsClosed.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <utility>

namespace vx {

namespace {

const QString kArchivedStore = QStringLiteral("vexador.sqlite");
const QString kRatesMarker = QStringLiteral("vexarate.rst");
const QString kSharedRates = QStringLiteral("vexaRATE.DB");
const QString kSettingsFile = QStringLiteral("vexaGNRL.DB");
constexpr const char* kSharedTables[] = {"vexaprnt", "vexarate"};
// No entry of a company's archive comes near these: a larger one is a bomb, not books.
constexpr qint64 kEntryLimit = qint64(4) << 30;
constexpr qint64 kRatioLimit = 100;

bool isServerCompanyFolder(const QString& aFolder)
{
    return QFileInfo::exists(vx::withTrailingSeparator(aFolder) + QStringLiteral("vexador.server"));
}

[[noreturn]] void refuse(const QString& aArchive, const QString& aReason)
{
    throw EArchiveRefused(QStringLiteral("Archyvas %1 netinkamas: %2").arg(aArchive, aReason));
}

// Why an entry's name may not come into a data folder, empty when it may.
QString badName(const QString& aName)
{
    if (aName.isEmpty() || aName.contains(u'/') || aName.contains(u'\\') || aName.contains(u':') ||
        aName == QLatin1String(".") || aName == QLatin1String(".."))
        return QStringLiteral("įrašas „%1“ nėra paprastas failo vardas.").arg(aName);
    if (aName.startsWith(kArchivedStore + u'-', Qt::CaseInsensitive))
        return QStringLiteral("įrašas „%1“ yra duomenų bazės darbinis failas.").arg(aName);
    if (aName.compare(QLatin1String("vexador.server"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("įrašas „%1“ nurodo serverį.").arg(aName);
    // As the backup leaves them out: the extension exactly ".LOC".
    if (aName.endsWith(QLatin1String(".LOC")))
        return QStringLiteral("įrašas „%1“ yra užrakto failas.").arg(aName);
    return {};
}

FreeSpaceProbe& freeSpaceProbe()
{
    static FreeSpaceProbe probe;
    return probe;
}

qint64 diskFreeSpace(const QString& aFolder)
{
    const QStorageInfo disk(aFolder);
    return disk.isValid() ? disk.bytesAvailable() : -1;
}

// The archive's entries once every one of them has been found fit.
QList<zip::ZipEntry> checkedEntries(const zip::ZipReader& aZip, const QString& aArchive, const QString& aFolder)
{
    QSet<QString> seen;
    qint64 total = 0;
    for (const zip::ZipEntry& e : aZip.entries()) {
        if (e.kind == zip::ZipEntryKind::Link)
            refuse(aArchive, QStringLiteral("įrašas „%1“ yra nuoroda.").arg(e.name));
        if (e.kind == zip::ZipEntryKind::Folder)
            refuse(aArchive, QStringLiteral("įrašas „%1“ yra katalogas.").arg(e.name));
        if (const QString why = badName(e.name); !why.isEmpty())
            refuse(aArchive, why);
        if (!seen.contains(e.name.toLower()))
            seen.insert(e.name.toLower());
        else
            refuse(aArchive, QStringLiteral("įrašas „%1“ kartojasi.").arg(e.name));
        if (e.size > kEntryLimit || e.size > kRatioLimit * qMax<qint64>(e.compressedSize, 1024))
            refuse(aArchive, QStringLiteral("įrašas „%1“ per didelis.").arg(e.name));
        total += e.size;
    }
    if (!seen.contains(kArchivedStore))
        refuse(aArchive, QStringLiteral("jame nėra įmonės duomenų (%1).").arg(kArchivedStore));
    const qint64 free = freeSpaceProbe() ? freeSpaceProbe()(aFolder) : diskFreeSpace(aFolder);
    if (free >= 0 && free < total)
        refuse(aArchive, QStringLiteral("diske nepakanka vietos jam išskleisti."));
    return aZip.entries();
}

std::optional<zip::ZipReader> openArchive(const QString& aArchive)
{
    try {
        return std::optional<zip::ZipReader>(std::in_place, aArchive);
    } catch (const zip::EZipError& e) {
        refuse(aArchive, e.what());
    }
}

void extractEntry(const zip::ZipReader& aZip, int aIndex, const QString& aArchive, const QString& aTarget)
{
    try {
        aZip.extract(aIndex, aTarget);
    } catch (const zip::EZipError& e) {
        if (e.fault() == zip::ZipFault::Write)
            throw;
        refuse(aArchive, e.what());
    }
}

void moveIntoPlace(const QString& aFrom, const QString& aTo)
{
    // rename replaces the old file in one step: it is the old one or the archive's.
    if (std::rename(QFile::encodeName(aFrom).constData(), QFile::encodeName(aTo).constData()) != 0)
        throw EVexadorException(105, aTo);
}

// The company's books prepared for the replacement in aStore: what the archive lacks kept
// from the company as ".dbo", the shared tables taken out, the rates kept as the marker when
// asked for.
void prepareStore(const QString& aCompany, const QString& aStore, bool aRates)
{
    QSet<QString> archived;
    for (const BtrFileInfo& f : btrListFiles(aStore))
        archived.insert(f.name);
    for (const BtrFileInfo& f : btrListFiles(aCompany)) {
        if (archived.contains(f.name) || f.name == kRatesMarker)
            continue;
        const QString kept = QFileInfo(f.name).completeBaseName() + QStringLiteral(".dbo");
        if (!archived.contains(kept))
            btrCopyFile(aCompany + f.name, aStore + kept);
    }
    for (const char* shared : kSharedTables)
        for (const BtrFileInfo& f : btrListFiles(aStore, QLatin1String(shared) + QStringLiteral(".*"))) {
            if (aRates && f.name == QLatin1String("vexarate.db"))
                btrRenameFile(aStore + f.name, aStore + kRatesMarker);
            else
                btrDeleteFile(aStore + f.name);
        }
}

// The prepared books, the archive's rates into aGeneral (none when empty) and the settings read
// from them in one transaction of the server that holds company and shared folder: any failure
// leaves both as they were.
void replaceInOneCommit(const QString& aFolder, const QString& aStore, const QString& aGeneral,
                        SettingsClosed& aSettings)
{
    FolderTransaction transaction(aFolder);
    try {
        btrReplaceFiles(aFolder, aStore);
        if (!aGeneral.isEmpty()) {
            btrCopyFile(aFolder + kRatesMarker, aGeneral + kSharedRates);
            btrDeleteFile(aFolder + kRatesMarker);
        }
        aSettings.reload();
        // Closed before the commit: a failed commit takes the new settings file's table with it.
        SettingsFile->Close();
        transaction.commit();
    } catch (const Error&) {
        if (SettingsFile)
            SettingsFile->Close();
        transaction.abort();
        LoadGnrlSettings();
        throw;
    }
    LoadGnrlSettings();
}

}  // namespace

void SetFreeSpaceProbe(FreeSpaceProbe aProbe) { freeSpaceProbe() = std::move(aProbe); }

ArchiveKind ArchiveKindOf(const QString& aFile)
{
    QFile f(aFile);
    char first = 0;
    if (f.open(QIODevice::ReadOnly) && f.read(&first, 1) == 1 && first == 26)
        return ArchiveKind::Dos;
    return zip::isValidZip(aFile) ? ArchiveKind::Win : ArchiveKind::Unknown;
}

QString ArchiveKindText(ArchiveKind aKind)
{
    switch (aKind) {
    case ArchiveKind::Dos:
        return QStringLiteral("DOS");
    case ArchiveKind::Win:
        return QStringLiteral("Win");
    case ArchiveKind::Unknown:
        break;
    }
    return QStringLiteral("?");
}

QList<ArchiveRow> ListArchives(const QString& aFolder, const QString& aMask)
{
    QList<ArchiveRow> rows;
    for (const TFolderEntry& e : ListFolder(aFolder, aMask)) {
        if (!e.ArchiveOnly())
            continue;
        ArchiveRow row;
        row.FullName = aFolder + e.Name;
        row.Date = e.Date;
        row.Kind = ArchiveKindOf(vx::withTrailingSeparator(aFolder) + e.Name);
        row.SizeKB = e.Size / 1024;
        rows << row;
    }
    return rows;
}

int32_t CompanyDataDate(const QString& aCompanyFolder)
{
    int32_t latest = 0;
    const QString folder = vx::withTrailingSeparator(aCompanyFolder);
    if (!isServerCompanyFolder(folder))
        for (const TFolderEntry& e : ListFolder(folder, QStringLiteral("*.*")))
            if (e.Ordinary() && !e.Hidden)
                latest = qMax(latest, e.Date);
    for (const BtrFileInfo& f : btrListFiles(folder))
        if (f.changed.isValid())
            latest = qMax(latest, DateTime2IntDate(f.changed.toLocalTime()));
    return latest;
}

QString NewerDataQuestion(const QString& aPathText, const QString& aArchive, const QString& aCompanyFolder)
{
    const QFileInfo archive(aArchive);
    const int32_t archiveDate = archive.exists() ? DateTime2IntDate(archive.lastModified()) : 0;
    const int32_t dataDate = CompanyDataDate(aCompanyFolder);
    if (dataDate <= archiveDate)
        return {};
    return numberedErrorMessage(1153, aPathText, IntDate2Str(archiveDate), IntDate2Str(dataDate), 0) +
           QStringLiteral(" Ar jūs įsitikinęs ?");
}

void CheckArchive(const QString& aArchive, const QString& aCompanyFolder)
{
    const std::optional<zip::ZipReader> zip = openArchive(aArchive);
    checkedEntries(*zip, aArchive, aCompanyFolder);
}

void RestoreArchive(const RestoreRun& aRun)
{
    const QString folder = vx::withTrailingSeparator(aRun.CompanyFolder);
    const std::optional<zip::ZipReader> zip = openArchive(aRun.Archive);
    const QList<zip::ZipEntry> entries = checkedEntries(*zip, aRun.Archive, folder);

    // Inside the data folder, hidden, so that nothing is written elsewhere and the moves are
    // renames within one file system.
    QTemporaryDir work(folder + QStringLiteral(".restore-XXXXXX"));
    if (!work.isValid())
        throw EVexadorException(105, work.path());
    const QString store = work.filePath(QStringLiteral("store")) + u'/';
    const QString files = work.filePath(QStringLiteral("files")) + u'/';
    const QString kept = work.filePath(QStringLiteral("kept")) + u'/';
    for (const QString& sub : {store, files, kept})
        if (!QDir().mkpath(sub))
            throw EVexadorException(105, sub);

    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).name == kArchivedStore)
            extractEntry(*zip, i, aRun.Archive, store + kArchivedStore);
    if (!btrVerifyStore(store + kArchivedStore))
        refuse(aRun.Archive, QStringLiteral("jo duomenų bazė netinkama."));
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).name != kArchivedStore)
            extractEntry(*zip, i, aRun.Archive, files + entries.at(i).name);

    const QString general = vx::withTrailingSeparator(aRun.GeneralFolder);
    // Company and shared folder on one server commit as one: no marker stays between two commits.
    // Books without a settings file are given the program's template, whose local store a
    // server's transaction cannot reach: they go the two-commit way.
    const bool oneCommit = btrOneServer(folder, general) && btrFileExists(store + kSettingsFile);
    {
        ExclusiveStore alone(folder);
        prepareStore(folder, store, aRun.Rates);
        SettingsClosed settings;
        if (oneCommit) {
            replaceInOneCommit(folder, store, aRun.Rates ? general : QString(), settings);
        } else {
            btrSnapshot(folder, kept);
            btrReplaceStore(folder, store);
            try {
                settings.reload();
                // Before the files, so that a failure puts the kept books back with nothing else
                // changed.
                if (aRun.Rates)
                    btrCopyFile(folder + kRatesMarker, general + kSharedRates);
            } catch (const Error&) {
                if (SettingsFile)
                    SettingsFile->Close();
                btrReplaceStore(folder, kept);
                LoadGnrlSettings();
                throw;
            }
        }
    }

    // The rates are in place: a failure here leaves the marker, and the next opening asks.
    if (aRun.Rates && !oneCommit)
        btrDeleteFile(folder + kRatesMarker);
    for (const QString& name : QDir(files).entryList(QDir::Files | QDir::Hidden))
        moveIntoPlace(files + name, folder + name);
}

bool RatesRestorePending(const QString& aCompanyFolder)
{
    return btrFileExists(vx::withTrailingSeparator(aCompanyFolder) + kRatesMarker);
}

void FinishRatesRestore(const QString& aCompanyFolder, const QString& aGeneralFolder)
{
    const QString marker = vx::withTrailingSeparator(aCompanyFolder) + kRatesMarker;
    btrCopyFile(marker, vx::withTrailingSeparator(aGeneralFolder) + kSharedRates);
    btrDeleteFile(marker);
}

}  // namespace vx
