/*
 * Moves one settings page at a time between the loaded global records and the values of its
 * controls, and on a save into the settings file as well. Edits go into copies of all records
 * first, so a refused value throws before a global or the file changes. Applying then replaces
 * only the globals, while saving commits the page's records to the file before it does so.
 * Replacing hands back the previous state, from which the same page can be restored.
 */
#include "ledger/CompanySettings.h"

#include "data/Dedu_Dat.h"
#include "data/DocumentVatCodes.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/TaxMode.h"
#include "data/TxBtrieve.h"
#include "data/lBtrErr.h"

#include <cstring>

namespace vx::company {

namespace {

// One transaction over the settings file: aborted unless committed, so that an exception
// on any write leaves the file as it was.
class SettingsTransaction {
public:
    // If beginning throws, the destructor never runs, so no abort is tried for a transaction that
    // did not start.
    explicit SettingsTransaction(TBtrieve& aFile) : file_(aFile) { file_.BeginTransaction(); }
    ~SettingsTransaction()
    {
        if (open_) {
            try {
                file_.AbortTransaction();
            } catch (...) {
                // The failure that brought us here is the one the user must see.
            }
        }
    }
    void commit()
    {
        file_.EndTransaction();
        // Cleared only after the end call returns; if that call throws, the destructor still
        // aborts.
        open_ = false;
    }

private:
    TBtrieve& file_;
    bool open_ = true;
};

}  // namespace

QStringList fillCurrencyList() { return currencyCodes(Currencies); }

QStringList fillTaxList(TBtrieve& aDeductions)
{
    QStringList list{QString()};
    const vx::DocumentVatCodes vat(false);
    aDeductions.SetKeyNumber(keys::WDED::Code);
    for (bool ok = aDeductions.FirstRecord(); ok; ok = aDeductions.NextRecord()) {
        deduction_record_type d{};
        // A record shorter than the struct leaves the zeroed tail of d, and a longer one is cut at
        // the struct's size.
        std::memcpy(&d, aDeductions.Data(), std::min<size_t>(sizeof d, aDeductions.RecSize()));
        if (vat.offers(d))
            list << d.Code.text();
    }
    return list;
}

QVariantList TCompanySettings::show(CompanyPage p) const { return readPage(p, loadedRecords(), Lists); }

RecordSet TCompanySettings::prepare(CompanyPage p, const QVariantList& aValues) const
{
    RecordSet records = loadedRecords();
    writePage(p, aValues, records, Lists);
    return records;
}

void TCompanySettings::write(CompanyPage p, const RecordSet& aRecords) const
{
    for (Rec rec : pageRecords(p))
        PutGnrl(aRecords[size_t(rec)]);
}

void TCompanySettings::apply(CompanyPage p, const QVariantList& aValues)
{
    takeIntoMemory(p, prepare(p, aValues), false);
}

void TCompanySettings::save(CompanyPage p, const QVariantList& aValues)
{
    const RecordSet records = prepare(p, aValues);
    if (pageRecords(p).empty())
        return;
    if (SettingsFile == nullptr)
        throw EBtrieveException(QByteArray("vexaGNRL"), 3);
    {
        SettingsTransaction transaction(*SettingsFile);
        write(p, records);
        transaction.commit();
    }
    // Reached only after the commit, so a failed write leaves the globals as they were.
    takeIntoMemory(p, records, true);
}

Replaced TCompanySettings::takeIntoMemory(CompanyPage p, const RecordSet& aRecords, bool aSaved)
{
    // The decimals are captured here, before a stock page save overwrites them below.
    Replaced replaced{{}, PurchasePriceDecimals, SalePriceDecimals};
    for (Rec rec : pageRecords(p))
        replaced.Records[size_t(rec)] = loadedRecord(rec);
    for (Rec rec : pageRecords(p))
        loadedRecord(rec) = aRecords[size_t(rec)];
    // Applying without saving leaves both decimals globals alone, even though the product record
    // in memory is replaced.
    if (aSaved && p == cpStock) {
        const QByteArray& product = aRecords[size_t(Rec::Product)];
        PurchasePriceDecimals = byteAt(product, gnrl::PurchaseDecimalsAt);
        SalePriceDecimals = byteAt(product, gnrl::SaleDecimalsAt);
    }
    takeEffects(p);
    return replaced;
}

void TCompanySettings::putBack(CompanyPage p, const Replaced& aReplaced)
{
    for (Rec rec : pageRecords(p))
        loadedRecord(rec) = aReplaced.Records[size_t(rec)];
    PurchasePriceDecimals = aReplaced.PurchaseDecimals;
    SalePriceDecimals = aReplaced.SaleDecimals;
    takeEffects(p);
}

// Reads the globals, not a record set, so callers must replace the records first.
void TCompanySettings::takeEffects(CompanyPage p)
{
    if (p == cpName && effects_.SetMainCaption)
        effects_.SetMainCaption(Kbl2String(countedTextAt(CompanyInfo, gnrl::CompanyNameAt, gnrl::CompanyNameMax)));
    if (p == cpDebts && effects_.EnableAction)
        effects_.EnableAction(QStringLiteral("DrCrCurrencyRecurring"),
                              byteAt(DefaultCredit, gnrl::CurrencyRecurringAt) == 'T');
}

}  // namespace vx::company
