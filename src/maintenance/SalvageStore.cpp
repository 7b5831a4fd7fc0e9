/*
 * Builds a new store beside the company's and puts it in the company's place. The constructor
 * copies the tables that are not salvaged, createTable makes the others empty, and exchange()
 * settles the finished store, records the decision and swaps. The caller must close the tables
 * from createTable before exchange().
 */
#include "maintenance/SalvageStore.h"

#include "data/BtrFiles.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/TxBtrieve.h"
#include "data/Vexa_DB.h"
#include "maintenance/SettingsClosed.h"
#include "maintenance/StoreSettle.h"
#include "platform/files/FolderText.h"

#include <QFileInfo>

namespace vx {

namespace {

// Goes by the first three letters in any case, so no table whose name begins with them is carried
// over.
bool salvageLeftover(const QString& aName)
{
    return aName.startsWith(QLatin1String("new"), Qt::CaseInsensitive) ||
           aName.startsWith(QLatin1String("old"), Qt::CaseInsensitive);
}

}  // namespace

SalvageStore::SalvageStore(const QString& aCompanyFolder, std::initializer_list<db_type> aSalvaged)
    : company_(withTrailingSeparator(aCompanyFolder)), salvaged_(aSalvaged), work_(company_)
{
    const auto salvaged = [&](const QString& aName) {
        for (db_type db : salvaged_)
            if (aName.compare(dataFileName(db), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // The settings table is copied as the others are, not held open meanwhile.
    SettingsClosed settings;
    // Works from the store's own list, so tables the catalogue does not know are copied too.
    for (const BtrFileInfo& f : btrListFiles(company_))
        if (!salvaged(f.name) && !salvageLeftover(f.name))
            btrCopyFile(company_ + f.name, folder() + f.name);
    settings.reload();
}

std::unique_ptr<TxBtrieve> SalvageStore::createTable(db_type aDb) const
{
    auto file = std::make_unique<TxBtrieve>();
    file->SetName(String2Kbl(folder() + dataFileName(aDb)));
    file->SetUseChunkOperation(false);
    const QByteArray spec = dataFileCreateBuffer(aDb);
    file->CreateTable(spec.constData(), uint32_t(spec.size()));
    file->Open();
    return file;
}

QString SalvageStore::exchange()
{
    // The new store moves as a file: whole in it, open nowhere.
    btrLetGoOfStore(folder());
    settleStoreFile(folder());
    const bool server = QFileInfo::exists(company_ + QStringLiteral("vexador.server"));
    SettingsClosed settings;
    // Without the server's marker file the store itself is renamed, so it must be open nowhere.
    if (!server)
        btrLetGoOfStore(company_);
    // Comes after the settling, since a decided exchange is completed even after a kill.
    work_.decide();
    CompleteExchange({.CompanyFolder = company_, .GeneralFolder = withTrailingSeparator(GeneralFolder),
                      .Work = work_.path(), .Undoable = true});
    settings.reload();
    const QString kept = company_ + KeptStoreName();
    // The name is answered only if the file is really there.
    return !server && QFileInfo::exists(kept) ? kept : QString();
}

}  // namespace vx
