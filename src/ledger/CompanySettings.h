#pragma once
// The rules of the company settings form without its widgets: what a page shows of the
// loaded settings records, "Vykdyti" (the loaded records take the page's values and keep
// them until the company is opened again) and Save (the page's records written in one
// record-manager transaction, then taken into the loaded records). A refused value or a
// failed write leaves both the loaded records and the file as they were. UI thread only.
#include "ledger/CompanyFields.h"

#include <functional>

class TBtrieve;

namespace vx::company {

// What taking new values changes outside the settings records; the form binds these to
// the main window.
struct Effects {
    std::function<void(const QString& aCaption)> SetMainCaption;
    std::function<void(const QString& aAction, bool aEnabled)> EnableAction;
};

// FillCurrencyList: the codes of the loaded "CURRENCIES" record, last entry first.
QStringList fillCurrencyList();
// FillTaxList: an empty item, then by code the deduction codes of mode 'P' or 'T' of an
// open deduction-code file (vexaWDED).
QStringList fillTaxList(TBtrieve& aDeductions);

// What taking a page's records into memory replaced, so that a failed commit can put it back.
struct Replaced {
    RecordSet Records;
    uint8_t PurchaseDecimals = 0;
    uint8_t SaleDecimals = 0;
};

class TCompanySettings {
public:
    explicit TCompanySettings(Effects aEffects = {}) : effects_(std::move(aEffects)) {}

    PageLists Lists;

    // The page's values from the loaded records.
    QVariantList show(CompanyPage p) const;
    // Copies of the loaded records with the page's values; raises the refusing field's error.
    RecordSet prepare(CompanyPage p, const QVariantList& aValues) const;
    // Writes the page's records with PutGnrl, inside the caller's transaction.
    void write(CompanyPage p, const RecordSet& aRecords) const;
    // The loaded records take the page's records, with their side effects; aSaved also sets
    // the price decimals of the field conversion (the stock page's save).
    Replaced takeIntoMemory(CompanyPage p, const RecordSet& aRecords, bool aSaved);
    void putBack(CompanyPage p, const Replaced& aReplaced);

    // "Vykdyti": the loaded records take the values; nothing is written.
    void apply(CompanyPage p, const QVariantList& aValues);
    // Save in a transaction of its own, then taken into memory.
    void save(CompanyPage p, const QVariantList& aValues);

private:
    // What the loaded records of a page change outside them: the caption, the action.
    void takeEffects(CompanyPage p);

    Effects effects_;
};

}  // namespace vx::company
