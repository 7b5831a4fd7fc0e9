#pragma once
// The fresh store a salvage writes into: every table of the company's store but the salvaged
// kinds is copied into a new store file prepared beside the company (a restore's work folder),
// the salvaged kinds' tables are made there empty from the catalogue for the salvage to fill, and
// the new store file then takes the place of the company's. The damaged store file is never
// written: it is kept aside whole by a rename, and a damaged table or a leftover of an earlier
// salvage ("new"/"old" tables) never enters the new store. Until exchange() nothing of the
// company changes; a failure or a stop removes the work folder. A kill after the decision is
// completed by the next opening of the company. The company's store must be held alone
// (ExclusiveStore) for the object's life. UI thread only.
#include "data/Vexa_Dat.h"
#include "maintenance/RestoreExchange.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

class TxBtrieve;

namespace vx {

class SalvageStore {
public:
    // Copies the company's other tables; a table that cannot be copied raises its own message.
    SalvageStore(const QString& aCompanyFolder, std::initializer_list<db_type> aSalvaged);

    // The new store's folder, with a trailing "/".
    QString folder() const { return work_.storeFolder(); }
    // The data table of aDb in the new store, made empty from the catalogue and opened.
    std::unique_ptr<TxBtrieve> createTable(db_type aDb) const;

    // The new store takes the company's place; no file of either store may be open. Answers the
    // file the former store was kept in (empty on a server, whose store is replaced in one
    // transaction).
    QString exchange();

private:
    QString company_;
    std::vector<db_type> salvaged_;
    RestoreWork work_;
};

}  // namespace vx
