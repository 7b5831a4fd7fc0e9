#include "maintenance/RestoreArchive.h"

#include "data/BtrFiles.h"
#include "data/TxBtrieve.h"
#include "data/DUtils.h"
#include "data/FolderList.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Vexa_Dat.h"
#include "data/lBtrieve.h"
#include "maintenance/RestoreExchange.h"
#include "maintenance/SettingsClosed.h"
#include "maintenance/StoreSettle.h"
#include "platform/files/FolderText.h"
#include "platform/zip/ZipArchive.h"
#include "shell/BesideRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <utility>

namespace vx {

namespace {

const QString kArchivedStore = QStringLiteral("vexador.sqlite");
constexpr const char* kSharedTables[] = {"vexaprnt", "vexarate"};

bool isSharedTable(const QString& aName)
{
    for (const char* shared : kSharedTables)
        if (aName.startsWith(QLatin1String(shared) + u'.'))
            return true;
    return false;
}

bool isServerCompanyFolder(const QString& aFolder)
{
    return QFileInfo::exists(vx::withTrailingSeparator(aFolder) + QStringLiteral("vexador.server"));
}

[[noreturn]] void refuse(const QString& aArchive, const QString& aReason)
{
    throw EArchiveRefused(QStringLiteral("Archyvas %1 netinkamas: %2").arg(aArchive, aReason));
}

constexpr qsizetype kFileNameBytes = 255;  // the longest name a folder's entry may have
constexpr qsizetype kShownNameLength = 60;

// An entry's name in a message: a hostile one may be tens of thousands of characters long.
QString shown(const QString& aName)
{
    return aName.size() > kShownNameLength ? aName.left(kShownNameLength) + u'…' : aName;
}

// Why an entry's name may not come into a data folder, empty when it may.
QString badName(const QString& aName)
{
    if (const qsizetype bytes = QFile::encodeName(aName).size(); bytes > kFileNameBytes)
        return QStringLiteral("įrašo „%1“ vardas ilgesnis nei %2 baitų (%3).").arg(shown(aName)).arg(kFileNameBytes).arg(bytes);
    if (aName.isEmpty() || aName.contains(u'/') || aName.contains(u'\\') || aName.contains(u':') ||
        aName == QLatin1String(".") || aName == QLatin1String(".."))
        return QStringLiteral("įrašas „%1“ nėra paprastas failo vardas.").arg(shown(aName));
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
    if (aZip.entries().size() > MaxArchiveEntries())
        refuse(aArchive, QStringLiteral("jame per daug įrašų (%1): įmonės archyve jų būna ne daugiau kaip %2.")
                             .arg(aZip.entries().size())
                             .arg(MaxArchiveEntries()));
    QSet<QString> seen;
    qint64 total = 0;
    for (const zip::ZipEntry& e : aZip.entries()) {
        if (e.kind == zip::ZipEntryKind::Link)
            refuse(aArchive, QStringLiteral("įrašas „%1“ yra nuoroda.").arg(shown(e.name)));
        if (e.kind == zip::ZipEntryKind::Folder)
            refuse(aArchive, QStringLiteral("įrašas „%1“ yra katalogas.").arg(shown(e.name)));
        if (const QString why = badName(e.name); !why.isEmpty())
            refuse(aArchive, why);
        if (!seen.contains(e.name.toLower()))
            seen.insert(e.name.toLower());
        else
            refuse(aArchive, QStringLiteral("įrašas „%1“ kartojasi.").arg(e.name));
        total += e.size;
    }
    if (!seen.contains(kArchivedStore))
        refuse(aArchive, QStringLiteral("jame nėra įmonės duomenų (%1).").arg(kArchivedStore));
    const qint64 free = aFolder.isEmpty()  ? -1
                        : freeSpaceProbe() ? freeSpaceProbe()(aFolder)
                                           : diskFreeSpace(aFolder);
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

// A write fault names the archive and the company's folder: the work folder it was written into
// means nothing to the user.
void extractEntry(const zip::ZipReader& aZip, int aIndex, const QString& aArchive, const QString& aTarget,
                  const QString& aCompanyFolder)
{
    try {
        aZip.extract(aIndex, aTarget);
    } catch (const zip::EZipError& e) {
        if (e.fault() != zip::ZipFault::Write)
            refuse(aArchive, e.what());
        throw ERestoreFailed(QStringLiteral("Nepavyko išskleisti archyvo %1 į įmonės katalogą %2: %3. Niekas nepakeista.")
                                    .arg(QDir::toNativeSeparators(aArchive), QDir::toNativeSeparators(aCompanyFolder),
                                         e.reason()));
    }
}

// The archive's books prepared in aStore: the shared tables taken out, the rates kept as the
// marker when asked for, and what the archive lacks kept from the company as ".dbo" where the
// company's books can still be read. Their damage must not stop the restore: a table that cannot
// be read is named in aUnread.
void prepareStore(const QString& aCompany, const QString& aStore, bool aRates, QStringList& aUnread)
{
    const QString marker = RatesMarkerName();
    if (btrFileExists(aStore + marker))
        btrDeleteFile(aStore + marker);
    for (const char* shared : kSharedTables)
        for (const BtrFileInfo& f : btrListFiles(aStore, QLatin1String(shared) + QStringLiteral(".*"))) {
            if (aRates && f.name == QLatin1String("vexarate.db"))
                btrRenameFile(aStore + f.name, aStore + marker);
            else
                btrDeleteFile(aStore + f.name);
        }
    QSet<QString> archived;
    for (const BtrFileInfo& f : btrListFiles(aStore))
        archived.insert(f.name);
    QList<BtrFileInfo> current;
    try {
        current = btrListFiles(aCompany);
    } catch (const Error&) {
        aUnread << aCompany;
        return;
    }
    for (const BtrFileInfo& f : current) {
        if (archived.contains(f.name) || f.name == marker || isSharedTable(f.name))
            continue;
        const QString kept = QFileInfo(f.name).completeBaseName() + QStringLiteral(".dbo");
        if (archived.contains(kept))
            continue;
        try {
            btrCopyFile(aCompany + f.name, aStore + kept);
        } catch (const Error&) {
            if (btrFileExists(aStore + kept))
                btrDeleteFile(aStore + kept);
            aUnread << f.name;
        }
    }
}

// The company's name as a settings file holds it; empty when there is none.
QString companyNameOf(const QByteArray& aRecord)
{
    return Kbl2String(countedTextAt(aRecord, gnrl::CompanyNameAt, gnrl::CompanyNameMax)).trimmed();
}

QString archivedCompanyName(const QString& aStore)
{
    const QString settings = aStore + QStringLiteral("vexaGNRL.DB");
    if (!btrFileExists(settings))
        return {};
    TBtrieve file;
    file.SetName(String2Kbl(settings));
    file.Open();
    const std::optional<StoredGnrl> company = readStoredGnrlOf(file, "COMPANY");
    file.Close();
    return company ? companyNameOf(company->FixedPart + company->Body) : QString();
}

}  // namespace

void SetFreeSpaceProbe(FreeSpaceProbe aProbe) { freeSpaceProbe() = std::move(aProbe); }

// A company's data folder holds its store and, from an older program, a file and a kept copy of
// each catalogue file, beside a few files of the user's own: ten times the catalogue's two forms
// leave a wide margin.
int MaxArchiveEntries() { return 10 * 2 * db_type_count; }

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
    // What a writer of this program leaves under a name of its own while it writes (WholeFile.h).
    static const QRegularExpression writing(QStringLiteral("\\.\\d+\\.tmp$"));
    for (const TFolderEntry& e : ListFolder(aFolder, aMask)) {
        if (!e.ArchiveOnly() || writing.match(e.Name).hasMatch())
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
    QList<BtrFileInfo> tables;
    try {
        tables = btrListFiles(folder);
    } catch (const Error&) {
        // Books past listing have no date to ask about: the restore is what mends them.
        return latest;
    }
    for (const BtrFileInfo& f : tables)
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
    return numberedErrorMessage(1153, aPathText, IntDate2Str4(archiveDate), IntDate2Str4(dataDate), 0) +
           QStringLiteral(" Ar jūs įsitikinęs ?");
}

void CheckArchive(const QString& aArchive, const QString& aCompanyFolder)
{
    const std::optional<zip::ZipReader> zip = openArchive(aArchive);
    checkedEntries(*zip, aArchive, aCompanyFolder);
}

void VerifyArchive(const QString& aArchive)
{
    const std::optional<zip::ZipReader> zip = openArchive(aArchive);
    const QList<zip::ZipEntry> entries = checkedEntries(*zip, aArchive, QString());
    for (int i = 0; i < entries.size(); ++i)
        try {
            zip->verify(i);
        } catch (const zip::EZipError& e) {
            refuse(aArchive, e.what());
        }
}

RestoreResult RestoreArchive(const RestoreRun& aRun)
{
    const QString folder = vx::withTrailingSeparator(aRun.CompanyFolder);
    const QString general = vx::withTrailingSeparator(aRun.GeneralFolder);
    // The open company's name as loaded: its books may be past reading.
    const QString open = companyNameOf(CompanyInfo);
    const RestoreLock running(folder, aRun.Archive, open);
    FinishInterruptedExchange(folder, general);
    const std::optional<zip::ZipReader> zip = openArchive(aRun.Archive);
    const QList<zip::ZipEntry> entries = checkedEntries(*zip, aRun.Archive, folder);

    RestoreWork work(folder);
    const QString store = work.storeFolder();
    // Unpacked beside the window, the store first, entry by entry on the bar; a stop leaves the
    // work folder to go with the run, the company untouched.
    runBesideWork(aRun.Hooks, QStringLiteral("Išskleidžiamas archyvas"), [&](BesideWork& aWork) {
        int done = 0;
        for (const bool books : {true, false})
            for (int i = 0; i < entries.size(); ++i) {
                const QString& name = entries.at(i).name;
                if ((name == kArchivedStore) != books)
                    continue;
                aWork.report(done++, entries.size());
                extractEntry(*zip, i, aRun.Archive, (books ? store : work.filesFolder()) + name, folder);
            }
        aWork.report(done, entries.size());
    });
    if (!btrVerifyStore(store + kArchivedStore))
        refuse(aRun.Archive, QStringLiteral("jo duomenų bazė netinkama."));
    RestoreKillPoint("restore-extracted");

    RestoreResult result;
    const QString archived = archivedCompanyName(store);
    if (!open.isEmpty() && !archived.isEmpty() && open.compare(archived, Qt::CaseInsensitive) != 0) {
        const QString question = QStringLiteral("Archyve %1 yra įmonės „%2“ duomenys, o atidaryta įmonė „%3“. "
                                                "Ar tikrai pakeisti įmonės „%3“ duomenis įmonės „%2“ duomenimis?")
                                     .arg(aRun.Archive, archived, open);
        if (!aRun.OtherCompany || !aRun.OtherCompany(question)) {
            result.Restored = false;
            return result;
        }
    }
    prepareStore(folder, store, aRun.Rates, result.Unread);
    // The prepared store moves as a file: whole in it, open nowhere.
    btrLetGoOfStore(store);
    settleStoreFile(store);
    {
        ExclusiveStore alone(folder);
        SettingsClosed settings;
        if (!isServerCompanyFolder(folder))
            btrLetGoOfStore(folder);
        work.decide();
        RestoreKillPoint("restore-decided");
        CompleteExchange({.CompanyFolder = folder, .GeneralFolder = general, .Work = work.path(), .Undoable = true});
        settings.reload();
    }
    if (QFileInfo::exists(folder + KeptStoreName()))
        result.KeptStore = folder + KeptStoreName();
    return result;
}

QString RestoreNote(const RestoreResult& aResult)
{
    QStringList note;
    if (!aResult.KeptStore.isEmpty())
        note << QStringLiteral("Ankstesni duomenys palikti faile %1.").arg(aResult.KeptStore);
    if (!aResult.Unread.isEmpty())
        note << QStringLiteral("Neperskaityti ankstesni failai (neišsaugoti kaip .dbo): %1.")
                    .arg(aResult.Unread.join(QStringLiteral(", ")));
    return note.join(u' ');
}

}  // namespace vx
