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

class TCompanySettings {
public:
    explicit TCompanySettings(Effects aEffects = {}) : effects_(std::move(aEffects)) {}

    PageLists Lists;

    // The page's values from the loaded records.
    QVariantList show(CompanyPage p) const;
    // "Vykdyti": the loaded records take the values; nothing is written.
    void apply(CompanyPage p, const QVariantList& aValues);
    // Save: the page's records written in one transaction, then taken into memory; the
    // stock page then also sets the price decimals of the field conversion.
    void save(CompanyPage p, const QVariantList& aValues);

private:
    RecordSet take(CompanyPage p, const QVariantList& aValues) const;
    void takeIntoMemory(CompanyPage p, const RecordSet& aRecords);

    Effects effects_;
};

}  // namespace vx::company
