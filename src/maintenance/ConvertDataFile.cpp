#include "maintenance/ConvertDataFile.h"

#include "data/BtrFiles.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "data/lBtrieve.h"
#include "maintenance/SettingsClosed.h"
#include "platform/files/FolderText.h"
#include "shell/Run.h"

#include <QBuffer>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace vx {

namespace {

// One table of the run: its names without the extension and the old table, open.
struct ConvertedTable {
    db_type Db = dbNONE;
    QString Base;
    std::unique_ptr<TBtrieve> Old;
    int32_t Records = 0;
    uint8_t Version = 0;

    QString name(const char* aExtension) const { return Base + QLatin1String(aExtension); }
};

std::unique_ptr<TBtrieve> plainFile(const QString& aPath)
{
    auto file = std::make_unique<TBtrieve>();
    file->SetName(String2Kbl(aPath));
    file->SetUseChunkOperation(false);
    return file;
}

// The old table opened as it is, without the catalogue's check; none when it is not there.
std::optional<ConvertedTable> openOld(db_type aDb, const QString& aFolder)
{
    ConvertedTable t;
    t.Db = aDb;
    t.Base = aFolder + QStringLiteral("vexa") + QLatin1String(DbFileCode[aDb]);
    t.Old = plainFile(t.name(".DB"));
    try {
        t.Old->Open();
    } catch (const EBtrieveException& e) {
        if (e.ErrorCode() != vxbtr::kFileNotFound)
            throw;
        return std::nullopt;
    }
    return t;
}

void dropIfThere(const QString& aPath)
{
    if (btrFileExists(aPath))
        btrDeleteFile(aPath);
}

// The records of aFrom into aTo in physical order: each zero-filled or cut to aTo's length,
// with its variable tail.
int32_t copyRecords(ConvertedTable& aTable, TBtrieve& aTo, const ConvertHooks& aHooks)
{
    TBtrieve& from = *aTable.Old;
    const size_t oldLength = from.RecSize(), newLength = aTo.RecSize();
    auto* source = static_cast<const uint8_t*>(from.Data());
    auto* target = static_cast<uint8_t*>(aTo.Data());
    QByteArray tail;
    QBuffer tailBuffer(&tail);
    tailBuffer.open(QIODevice::ReadWrite);
    const auto read = [&](bool aFirst) {
        tail.clear();
        tailBuffer.seek(0);
        return aFirst ? from.StepFirstRecord(&tailBuffer) : from.StepNextRecord(&tailBuffer);
    };
    int32_t copied = 0;
    for (bool more = read(true); more; more = read(false)) {
        if (!tail.isEmpty() && !aTo.VarRec())
            // The new table would lose it.
            throw EVexadorException(240, Kbl2String(aTo.Name()));
        std::memset(target, 0, newLength);
        std::memcpy(target, source, std::min(oldLength, newLength));
        tailBuffer.seek(0);
        aTo.InsertRecord(&tailBuffer);
        ++copied;
        if (aHooks.Copied)
            aHooks.Copied(aTable.Db, copied);
    }
    return copied;
}

// A table's layout as its statistics give it: the record and distinct-value counts left out.
QByteArray layoutOf(TBtrieve& aFile, db_type aDb)
{
    TBtrieveAlternateFileStat stat;
    aFile.GetFileStatus(stat);
    stat.NumOfRec = 0;
    for (int i = 0; i < int(DbSegmentCount(aDb)); ++i)
        stat.Keys[i].UniqueKeys = 0;
    return QByteArray(reinterpret_cast<const char*>(&stat), sizeof stat);
}

// One table re-created inside the run's transaction: its ".NEW" made from the catalogue and
// filled, then the renames; the old table is closed on the way.
void ConvertDataFile(ConvertedTable& aTable, const ConvertHooks& aHooks)
{
    if (aHooks.Opened)
        aHooks.Opened(aTable.Db, aTable.Records, aTable.Version);
    const QString newName = aTable.name(".NEW");
    dropIfThere(newName);
    std::unique_ptr<TBtrieve> fresh = plainFile(newName);
    const QByteArray spec = dataFileCreateBuffer(aTable.Db, aTable.Db == dbGNRL);
    fresh->CreateTable(spec.constData(), uint32_t(spec.size()));
    fresh->Open();
    // A table already in the catalogue's layout would get its records back byte for byte: the
    // store copies it whole in batches instead of a read and a write per record (a round trip
    // each on a server).
    const bool sameLayout = layoutOf(*fresh, aTable.Db) == layoutOf(*aTable.Old, aTable.Db);
    if (sameLayout) {
        fresh->Close();
        btrDeleteFile(newName);
        btrCopyFile(aTable.name(".DB"), newName);
        fresh->Open();
    }

    struct CopyScope {
        const ConvertHooks& hooks;
        ~CopyScope()
        {
            if (hooks.CopyEnded)
                hooks.CopyEnded();
        }
    };
    {
        if (aHooks.CopyStarted)
            aHooks.CopyStarted(aTable.Db, aTable.Records);
        const CopyScope scope{aHooks};
        int32_t copied = 0;
        if (sameLayout) {
            copied = fresh->RecordCount();
            if (aHooks.Copied)
                aHooks.Copied(aTable.Db, copied);
        } else {
            copied = copyRecords(aTable, *fresh, aHooks);
        }
        // The old count is the registered one: a table whose walk disagrees with it is not
        // copied whole, and its copy must not take its place.
        if (copied != aTable.Records || fresh->RecordCount() != copied)
            throw EVexadorException(240, newName);
    }
    if (aHooks.Converted)
        aHooks.Converted(aTable.Db, uint8_t(fresh->FileVersion()));
    fresh->Close();
    aTable.Old->Close();

    const QString oldName = aTable.name(".OLD");
    dropIfThere(oldName);
    btrRenameFile(aTable.name(".DB"), oldName);
    btrRenameFile(newName, aTable.name(".DB"));
}

}  // namespace

const QList<db_type>& ConvertedKinds()
{
    static const QList<db_type> kinds = [] {
        QList<db_type> all;
        // The files of the program's own additions after the settings file were never made by
        // an earlier one.
        for (int i = 0; i <= dbGNRL; ++i) {
            const auto db = db_type(i);
            if (db != dbPRNT && !DbIndDescr(db).empty())
                all << db;
        }
        return all;
    }();
    return kinds;
}

QList<db_type> ConvertDataFiles(const ConvertRun& aRun)
{
    const QString company = withTrailingSeparator(aRun.CompanyFolder), shared = withTrailingSeparator(aRun.GeneralFolder);
    const ExclusiveStore companyAlone(company);
    std::optional<ExclusiveStore> sharedAlone;
    if (shared != company)
        sharedAlone.emplace(shared);
    SettingsClosed settings;

    QList<db_type> converted;
    {
        // Declared before the tables, so that they are closed before it is undone.
        TBtrieve client;
        std::optional<TransactionScope> transaction;
        std::vector<ConvertedTable> tables;
        // Every old table is open before the transaction begins: it then covers the stores
        // they are in.
        for (db_type db : ConvertedKinds()) {
            std::optional<ConvertedTable> t = openOld(db, DbFolderKind[db] == db_folder_kind::Shared ? shared : company);
            if (!t)
                continue;
            t->Records = t->Old->RecordCount();
            t->Version = uint8_t(t->Old->FileVersion());
            tables.push_back(std::move(*t));
        }
        transaction.emplace(client);
        for (ConvertedTable& t : tables) {
            ConvertDataFile(t, aRun.Hooks);
            converted << t.Db;
        }
        tables.clear();
        transaction->Commit();
    }
    settings.reload();
    return converted;
}

}  // namespace vx
