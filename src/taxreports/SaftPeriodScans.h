#pragma once
// The documents of the reported period as the audit file's sections read them: along a
// file's date key from the period's start to the first record after its end, each a copy,
// under a progress bar sized by the records between the two dates. UI thread only.
#include "data/Data_Utl.h"
#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "taxreports/SaftRun.h"

#include <QString>

namespace vx::saft {

template <class R, class DateOf, class Each>
void ScanSaftPeriodDocuments(SaftRun& aRun, db_type aDb, TKeyNumber aKey, R aFrom, R aTo, const DateOf& aDateOf,
                             const QString& aCaption, const Each& aEach)
{
    TKeyBuff from{}, to{};
    Record2Key(aDb, &aFrom, aKey, from);
    Record2Key(aDb, &aTo, aKey, to);
    TVexaBtrieve& records = aRun.file(aDb);
    aRun.Hooks.startProgress(RecordsInKeyRange(records, aKey, from, to), aCaption);
    for (bool ok = findGreaterOrEqual(records, aKey, from, std::size_t(KeyLength(aDb, aKey))); ok;
         ok = records.NextRecord()) {
        const R record = rec<R>(records);
        if (aDateOf(record) > aRun.Reported.To)
            break;
        aRun.step();
        aEach(record);
    }
}

// The sales invoices of the period, whatever their kind or state.
template <class Each>
void ScanSaftPeriodInvoices(SaftRun& aRun, const QString& aCaption, const Each& aEach)
{
    invoice_header_record_type from{}, to{};
    from.Date = aRun.Reported.From;
    to.Date = aRun.Reported.To;
    ScanSaftPeriodDocuments(
        aRun, dbINVC, keys::INVC::Date, from, to, [](const invoice_header_record_type& r) { return r.Date; },
        aCaption, aEach);
}

// The purchases of the period, whatever their kind or state.
template <class Each>
void ScanSaftPeriodPurchases(SaftRun& aRun, const QString& aCaption, const Each& aEach)
{
    purchase_header_record_type from{}, to{};
    from.Date = aRun.Reported.From;
    to.Date = aRun.Reported.To;
    ScanSaftPeriodDocuments(
        aRun, dbPCHD, keys::PCHD::Date, from, to, [](const purchase_header_record_type& r) { return r.Date; },
        aCaption, aEach);
}

}  // namespace vx::saft
