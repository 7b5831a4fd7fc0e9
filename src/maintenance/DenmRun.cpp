#include "maintenance/DenmRun.h"

#include "data/Gnrl_Dat.h"
#include "data/RateList.h"
#include "data/Vexa_DB.h"
#include "data/VxError.h"
#include "ledger/LedgerRun.h"
#include "maintenance/DenmRounding.h"
#include "maintenance/FileDenm.h"

#include <map>
#include <memory>
#include <optional>

namespace vx {

namespace {

constexpr db_type kDenmRunFiles[] = {dbAVHD, dbAVLN, dbCUST, dbDCHD, dbDCLN, dbFAHD, dbFALN, dbGLJL, dbGLTH, dbGLTD,
                                     dbINVC, dbINLN, dbJOB,  dbMPTH, dbOAHD, dbOALN, dbPCHD, dbPCLN, dbPDHD, dbPDLN,
                                     dbPERS, dbTRAN, dbWAYB, dbWDED, dbWEXT, dbWPHD, dbWPLN};

// The settings records the conversion rewrites, read again as stored.
void denmReloadSettings()
{
    for (const auto& [keyWord, global] : {std::pair{"DEFAULT WAGES", &DefaultWages}, std::pair{"CURRENCIES", &Currencies},
                                          std::pair{"DEFAULT INVOICE", &DefaultInvoice},
                                          std::pair{"DEFAULT PURCHASE", &DefaultPurchase}})
        GetGnrl(keyWord, gnrlRecordSize(keyWord), *global);
}

}  // namespace

void runMoneyConversion(TVexaBtrieve& aAccounts, const MoneyConversionOrder& aOrder, const RunHooks& aHooks)
{
    if (SettingsFile == nullptr)
        throw AssertionFailure(QStringLiteral("FILEDENM -> no settings file"));
    std::map<db_type, std::unique_ptr<TVexaBtrieve>> files;
    for (const db_type d : kDenmRunFiles)
        files[d] = openDataFile(d);
    // The shared rates, wanted only by foreign invoices of books in litas, are read whole now:
    // inside the transaction a store file cannot be taken, and a shared store kept open over it
    // would join it and commit apart from a company on a server, a failure of that second
    // commit following a committed conversion.
    std::optional<RateListRecords> rates;
    if (aOrder.Source == QLatin1String("LTL"))
        rates.emplace(*openDataFile(dbRATE));
    MoneyConversion run;
    run.Factor = aOrder.Factor;
    run.Euro = aOrder.Euro;
    run.Target = aOrder.Target;
    run.Source = aOrder.Source;
    run.Hooks = aHooks;
    run.Confirm = aOrder.Confirm;
    run.Rates = rates ? &*rates : nullptr;
    run.File = [&](db_type aDb) -> TVexaBtrieve& {
        if (aDb == dbACCT)
            return aAccounts;
        std::unique_ptr<TVexaBtrieve>& f = files[aDb];
        if (!f)
            f = openDataFile(aDb);
        return *f;
    };
    DenmLedgerRounding rounding(run, aOrder.RoundingAccount);
    std::unique_ptr<RunTransaction> transaction = aHooks.begin(*SettingsFile);
    try {
        rounding.Attach();
        convertCompanyFiles(run);
        transaction->Commit();
    } catch (...) {
        transaction.reset();
        denmReloadSettings();
        throw;
    }
    // The money pictures and the shown rate follow the new home currency.
    denmReloadSettings();
}

}  // namespace vx
