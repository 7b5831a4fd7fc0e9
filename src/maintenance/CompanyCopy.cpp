/*
 * Replaces a target company's store, or some of its tables, with those of a source. CopyCompany
 * refuses two folders of one store, takes a snapshot, applies the balance and link changes there,
 * and only then touches the target; a single file with nothing to change is read straight from the
 * source. The target's store is changed while an ExclusiveStore is held, by one replacement or
 * inside one FolderTransaction, so reading and preparing must be finished before that. The loose
 * files of a whole copy come last, after the store has been let go.
 */
#include "maintenance/CompanyCopy.h"

#include "data/Acct_Dat.h"
#include "data/BtrFiles.h"
#include "data/Data_Utl.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dsc.h"
#include "maintenance/FolderFiles.h"
#include "maintenance/SettingsClosed.h"
#include "maintenance/StoreSettle.h"
#include "platform/files/OwnerOnly.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <memory>

namespace vx {

namespace {

// copyCounts reports files in this order. dbGNRL belongs to no set, so it is not counted even for
// a whole copy, though the store's replacement brings it along.
const std::vector<CopyDataSet> kDataSets = {
    {"cbCustomers", "Klientus", {dbCUST}},
    {"cbAccounts", "Sąskaitų planą", {dbACCT}},
    {"cbGL", "ORŽ įrašus", {dbGLJL, dbGLTH, dbGLTD}},
    {"cbMPTH", "Banko ir kasos dokumentus", {dbMPTH}},
    {"cbBanks", "Bankus", {dbBANK}},
    {"cbReports", "Ataskaitų formas", {dbRPHD, dbRPLN}},
    {"cbProducts", "Atsargas", {dbPDHD, dbPDLN}},
    {"cbFixedAssets", "Ilgalaikį turtą", {dbFAHD, dbFALN}},
    {"cbTrans", "Standartines operacijas", {dbTRAN}},
    {"cbOnAccounts", "Atskaitingus asmenis", {dbOAHD, dbOALN}},
    {"cbInvoices", "Sąskaitas", {dbINVC, dbINLN}},
    {"cbwayBills", "Gabenimo važtaraščius", {dbWAYB}},
    {"cbPersonnel", "Darbuotojus", {dbPERS}},
    {"cbJobs", "Pareigybes", {dbJOB}},
    {"cbExtras", "Išmokas", {dbWEXT}},
    {"cbDeductions", "Atskaitymus", {dbWDED}},
    {"cbAdvances", "Avansų žiniaraščius", {dbAVHD, dbAVLN}},
    {"cbWagePayments", "Atlyginimų žiniaraščius", {dbWPHD, dbWPLN}},
    {"cbMessages", "Užrašus", {dbMSG}},
    {"cbPurchases", "Įsigijimo sąskaitas", {dbPCHD, dbPCLN}},
    {"cbCredits", "Skolas", {dbDCHD, dbDCLN}},
};

const CopyLink kLinks[] = {
    {dbMPTH, keys::MPTH::TransNo}, {dbPDLN, keys::PDLN::TransNo}, {dbFAHD, keys::FAHD::TransNo},
    {dbFALN, keys::FALN::TransNo}, {dbOALN, keys::OALN::TransNo}, {dbDCLN, keys::DCLN::TransNo},
    {dbINVC, keys::INVC::TransNo}, {dbPCHD, keys::PCHD::TransNo}, {dbAVHD, keys::AVHD::TransNo},
    {dbWPHD, keys::WPHD::TransNo},
};

void say(const CompanyCopyRun& aRun, const QString& aText)
{
    if (aRun.Status)
        aRun.Status(aText);
}

// Names are kept as btrListFiles gives them, while the lookups ask with a lower-cased name, so the
// tests rely on that list being in lower case.
QSet<QString> storedNames(const QString& aFolder)
{
    QSet<QString> names;
    for (const BtrFileInfo& f : btrListFiles(aFolder))
        names.insert(f.name);
    return names;
}

// A file of the snapshot, opened through its catalogue layout (an old layout raises 1135).
std::unique_ptr<TVexaBtrieve> openSnapshotFile(const QString& aSnapshot, db_type aDb)
{
    auto file = std::make_unique<TVexaBtrieve>(aDb);
    // The name is simply joined to the folder, which must therefore end with its separator.
    // copyCounts opens files of the live folders this way too.
    file->SetName(String2Kbl(aSnapshot + dataFileName(aDb)));
    file->Open();
    return file;
}

// The record at the file's current position with its variable part, written back as changed.
class WholeRecord {
public:
    explicit WholeRecord(TBtrieve& aFile) : file_(aFile) { rest_.open(QIODevice::ReadWrite); }
    QIODevice* rest()
    {
        // Emptied before each read: if one record had 300 variable bytes and the next has 80, the
        // 220 left over would be written back as part of the second.
        rest_.buffer().clear();
        rest_.seek(0);
        return file_.VarRec() ? &rest_ : nullptr;
    }
    void update()
    {
        // The read leaves the buffer's position behind the data, so it is rewound or the variable
        // part would be written from its end. Call this only after a read into rest() of the same
        // record.
        rest_.seek(0);
        file_.UpdateRecord(file_.VarRec() ? &rest_ : nullptr);
    }

private:
    TBtrieve& file_;
    QBuffer rest_;
};

void clearBalances(const QString& aSnapshot, const CompanyCopyRun& aRun)
{
    if (!btrFileExists(aSnapshot + dataFileName(dbACCT)))
        return;
    say(aRun, QStringLiteral("Išvalom likučius: "));
    const std::unique_ptr<TVexaBtrieve> accounts = openSnapshotFile(aSnapshot, dbACCT);
    if (aRun.BalancesStart)
        aRun.BalancesStart(accounts->RecordCount());
    // The destructor also runs when a stop or an error leaves the function, so once BalancesStart
    // has returned, BalancesEnd follows on every way out.
    struct Ended {
        const CompanyCopyRun& run;
        ~Ended()
        {
            if (run.BalancesEnd)
                run.BalancesEnd();
        }
    } ended{aRun};
    WholeRecord record(*accounts);
    accounts->SetKeyNumber(keys::ACCT::Code);
    accounts->BeginTransaction();
    try {
        for (bool found = accounts->FirstRecord(record.rest()); found; found = accounts->NextRecord(record.rest())) {
            // The stop is raised inside the try, so the catch below aborts the transaction before
            // passing it on. The target has not been touched at this point.
            if (aRun.Step && !aRun.Step())
                throw ECopyStopped();
            auto& a = *static_cast<account_record_type*>(accounts->Data());
            // Copied with memcpy so that padding bytes match as well; the memcmp below then
            // differs only where a field was really changed.
            account_record_type read;
            std::memcpy(&read, &a, sizeof read);
            a.BalanceYTD = a.BegBal = a.BegBalLY = a.CurrentBal = a.ThisPerLY = a.ThisPeriod = a.TotalLY = 0;
            std::memset(a.oPeriodAmounts, 0, sizeof a.oPeriodAmounts);
            say(aRun, QStringLiteral("Išvalom likučius: ") + a.Code.text());
            // Accounts already at zero are not written. The account code, which is the key being
            // walked, stays the same, so an update during the walk does not move the record.
            if (std::memcmp(&read, &a, sizeof read) != 0)
                record.update();
        }
        accounts->EndTransaction();
    } catch (...) {
        accounts->AbortTransaction();
        throw;
    }
}

void cutLinks(const QString& aSnapshot, const CopyLink& aLink, const CompanyCopyRun& aRun)
{
    if (!btrFileExists(aSnapshot + dataFileName(aLink.File)))
        return;
    const std::unique_ptr<TVexaBtrieve> file = openSnapshotFile(aSnapshot, aLink.File);
    // Item numbers and field positions both count from 1: item 3 is Items[2], and a field with Pos
    // 5 starts at Data() + 4.
    const int item = KeyItemNo(*file, aLink.Key);
    const data_item_type field = file->DDDPtr->Items[item - 1];
    const auto fieldOf = [&] { return static_cast<uint8_t*>(file->Data()) + field.Pos - 1; };
    // The linked records in the key's order first: a cut link moves its record in that order.
    std::vector<int32_t> linked;
    WholeRecord record(*file);
    file->SetKeyNumber(aLink.Key);
    for (bool found = file->FirstRecord(record.rest()); found; found = file->NextRecord(record.rest()))
        if (!IsZeroBuffer(fieldOf(), field.Len))
            linked.push_back(file->Position());
    file->BeginTransaction();
    try {
        for (const int32_t at : linked) {
            // Each record is read again by its position, so that the update has its own fixed and
            // variable parts in hand. The number is taken for the status text before the field is
            // zeroed.
            file->GetDirect(at, record.rest());
            QString number;
            Data2String(*file, file->Data(), uint8_t(item), number);
            say(aRun, QStringLiteral("Nutraukiam ryšį: ") + number);
            std::memset(fieldOf(), 0, field.Len);
            record.update();
        }
        file->EndTransaction();
    } catch (...) {
        file->AbortTransaction();
        throw;
    }
    say(aRun, QString());
}

bool copies(const CompanyCopyRun& aRun, db_type aDb) { return aRun.All || aRun.Files.contains(aDb); }

// Whether the balance or link steps change a copied file.
bool prepares(const CompanyCopyRun& aRun)
{
    // These conditions must match those of prepareSnapshot. A step added there but not here would
    // be skipped without notice when a single file is copied, since that path takes no snapshot.
    if (aRun.ClearBalances && copies(aRun, dbACCT))
        return true;
    return aRun.CutLinks && std::ranges::any_of(kLinks, [&](const CopyLink& l) { return copies(aRun, l.File); });
}

// The balance and link steps, on the snapshot: the target sees them only with the copy.
void prepareSnapshot(const QString& aSnapshot, const CompanyCopyRun& aRun)
{
    if (aRun.ClearBalances && copies(aRun, dbACCT))
        clearBalances(aSnapshot, aRun);
    if (aRun.CutLinks)
        for (const CopyLink& link : kLinks)
            if (copies(aRun, link.File))
                cutLinks(aSnapshot, link, aRun);
    say(aRun, QString());
}

bool isOpenCompany(const QString& aFolder) { return !CompanyFolder.isEmpty() && sameStore(CompanyFolder, aFolder); }

// The source folder's other files and sub-folders over the target's, links left out; the
// store's own files and the lock files stay where they are.
void copyOtherFiles(const QString& aFrom, const QString& aTo)
{
    const QDir from(aFrom);
    // The target may lie inside the source, and the walk then meets it. With books/ copied to
    // books/old/, neither the entry old nor the files below it are copied; canonical paths make
    // this hold when a folder is reached through a link.
    const QString target = QFileInfo(aTo).canonicalFilePath();
    QDirIterator it(aFrom, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (isStoreFile(entry.fileName()) || isLockFile(entry.fileName()))
            continue;
        if (entry.isDir() && entry.canonicalFilePath() == target)
            continue;
        const QString there = aTo + from.relativeFilePath(entry.filePath());
        if (entry.isDir()) {
            if (!makeFolders(there))
                throw EVexadorException(1096, there);
        } else if (!entry.canonicalFilePath().startsWith(target + u'/')) {
            ShellCopyFile(entry.filePath(), there);
        }
    }
}

void copyWhole(const QString& aSnapshot, const CompanyCopyRun& aRun)
{
    say(aRun, QStringLiteral("Kopijuojam failus ") + aRun.From);
    {
        // Held from the snapshot of the old books through to the last replacement, including the
        // way back after a failed reload.
        ExclusiveStore alone(aRun.To);
        if (isOpenCompany(aRun.To)) {
            // The open company's books come back when the source's settings cannot be loaded.
            QTemporaryDir kept;
            if (!kept.isValid())
                throw EVexadorException(105, kept.path());
            // Taken before anything is replaced, as it is the only way back: once the replacement
            // has succeeded, the old books exist nowhere else in this run.
            btrSnapshot(aRun.To, kept.path());
            settleStoreFile(kept.path());
            SettingsClosed settings;
            btrReplaceStore(aRun.To, aSnapshot);
            try {
                settings.reload();
            } catch (const Error&) {
                // A failed reload may leave the settings file open on the new store, so it is
                // closed before the old store returns. The old settings are then loaded, and the
                // first error goes on to the caller.
                if (SettingsFile)
                    SettingsFile->Close();
                btrReplaceStore(aRun.To, kept.path() + u'/');
                LoadGnrlSettings();
                throw;
            }
        } else {
            btrReplaceStore(aRun.To, aSnapshot);
        }
    }
    copyOtherFiles(aRun.From, aRun.To);
    say(aRun, QString());
}

// A target whose store holds no file yet: the chosen files become its whole store.
void copyIntoEmpty(const QString& aSnapshot, const std::vector<db_type>& aFiles, const CompanyCopyRun& aRun)
{
    QTemporaryDir work;
    if (!work.isValid())
        throw EVexadorException(105, work.path());
    const QString store = work.path() + u'/';
    const QSet<QString> inSnapshot = storedNames(aSnapshot);
    bool any = false;
    // Chosen files that the source lacks are passed over. If none is found, nothing is written and
    // the target stays empty.
    for (const db_type db : aFiles)
        if (inSnapshot.contains(dataFileName(db).toLower())) {
            say(aRun, QStringLiteral("Kopijuojam failą ") + aRun.From + dataFileName(db));
            btrCopyFile(aSnapshot + dataFileName(db), store + dataFileName(db));
            any = true;
        }
    if (any) {
        settleStoreFile(store);
        btrReplaceStore(aRun.To, store);
    }
}

std::vector<db_type> chosenFiles(const CompanyCopyRun& aRun)
{
    std::vector<db_type> files;
    // Files come in catalogue order, whatever the order of the sets. Types without a file code are
    // skipped, and dbGNRL is left out even if chosen, so the target keeps its own settings.
    for (int db = 0; db < db_type_count; ++db)
        if (aRun.Files.contains(db_type(db)) && DbFileCode[db][0] != '\0' && db != dbGNRL)
            files.push_back(db_type(db));
    return files;
}

// aSource: the folder the files are read from, the source company or its snapshot.
void copySets(const QString& aSource, const std::vector<db_type>& aFiles, const CompanyCopyRun& aRun)
{
    const QSet<QString> inSource = storedNames(aSource);
    ExclusiveStore alone(aRun.To);
    // Listed while the store is held, so the choice between filling an empty store and replacing
    // tables still holds when the files are written.
    const QList<BtrFileInfo> targetFiles = btrListFiles(aRun.To);
    if (targetFiles.isEmpty()) {
        copyIntoEmpty(aSource, aFiles, aRun);
        say(aRun, QString());
        return;
    }
    QSet<QString> inTarget;
    for (const BtrFileInfo& f : targetFiles)
        inTarget.insert(f.name);

    FolderTransaction transaction(aRun.To);
    for (const db_type db : aFiles) {
        const QString name = dataFileName(db);
        say(aRun, QStringLiteral("Kopijuojam failą ") + aRun.From + name);
        // A chosen table missing in the source is deleted from the target, so both end up alike:
        // if the source has no bank file and the target has one, the target loses it. Missing in
        // both, nothing happens.
        if (inSource.contains(name.toLower()))
            btrCopyFile(aSource + name, aRun.To + name);
        else if (inTarget.contains(name.toLower()))
            btrDeleteFile(aRun.To + name);
    }
    // An error in the loop leaves before this line, and the tables already copied are then not
    // kept.
    transaction.commit();
    say(aRun, QString());
}

}  // namespace

std::span<const CopyDataSet> copyDataSets() { return kDataSets; }

std::span<const CopyLink> copyLinks() { return kLinks; }

bool sameStore(const QString& aFolder, const QString& aOther)
{
    const QString one = btrStoreIdentity(aFolder);
    // An empty identity means there is no store. Without the first test, two folders that do not
    // exist would count as the same one.
    return !one.isEmpty() && one == btrStoreIdentity(aOther);
}

std::vector<CopyCount> copyCounts(const CompanyCopyRun& aRun)
{
    const auto records = [](const QString& aFolder, db_type aDb) -> int32_t {
        if (!btrFileExists(aFolder + dataFileName(aDb)))
            return 0;
        return openSnapshotFile(aFolder, aDb)->RecordCount();
    };
    std::vector<CopyCount> counts;
    db_set_type listed;
    for (const CopyDataSet& set : copyDataSets())
        for (db_type db : set.Files) {
            // The set of listed files keeps a file named by two data sets from being counted
            // twice.
            if (!copies(aRun, db) || listed.contains(db))
                continue;
            listed.include(db);
            const CopyCount c{db, records(aRun.From, db), records(aRun.To, db)};
            // A missing file counts as 0 records, the same as an empty one. Source 0 with target
            // 40 is listed, as the copy would lose those 40; 0 and 0 is left out.
            if (c.Source != 0 || c.Target != 0)
                counts.push_back(c);
        }
    return counts;
}

void CopyCompany(const CompanyCopyRun& aRun)
{
    if (sameStore(aRun.From, aRun.To))
        throw ECopyRefused(QStringLiteral("Aplankai %1 ir %2 laiko duomenis toje pačioje saugykloje: kopijuoti negalima.")
                               .arg(aRun.From, aRun.To));
    // A whole copy leaves this list empty, so it can never take the single-file path below and
    // goes through a snapshot.
    const std::vector<db_type> files = aRun.All ? std::vector<db_type>{} : chosenFiles(aRun);
    if (files.size() == 1 && !prepares(aRun)) {
        // One file that nothing changes is read straight from the source: a file's copy reads one
        // picture of it, and the company's other files are not copied into a snapshot for nothing.
        copySets(aRun.From, files, aRun);
        return;
    }
    // Lives until the function returns, as the copy reads from it; the folder is then removed with
    // the snapshot, after an error too.
    QTemporaryDir work;
    if (!work.isValid())
        throw EVexadorException(105, work.path());
    const QString snapshot = work.path() + u'/';
    btrSnapshot(aRun.From, snapshot);
    // Has to come before the store file is settled and copied, or the target would receive the old
    // balances and links.
    prepareSnapshot(snapshot, aRun);
    if (aRun.All) {
        // The store is replaced from the snapshot's file alone.
        settleStoreFile(snapshot);
        copyWhole(snapshot, aRun);
    } else {
        copySets(snapshot, files, aRun);
    }
}

}  // namespace vx
