#pragma once
// The journal entries an asset card proposes when it has none linked, on the journal of
// "DEFAULT FA": a month's depreciation (dated the month's last day, credit the accumulated
// depreciation account and debit the expense account, each the month's amount) and the
// acquisition (dated the acquisition day, debit the asset account and credit "D" for the
// user to choose, each the start value). An empty account becomes "D" (FallbackAccount),
// which the journal-entry form asks the user to replace. No widgets; reads the loaded
// settings, UI thread only.
#include "ledger/GlLink.h"

#include <QString>
#include <cstdint>

namespace vx::fa {

// The journal of the asset entries ("DEFAULT FA").
QString assetJournal();

struct MonthEntry {
    int32_t Date = 0;  // the month's last day
    QString Code;      // the card's code and name as typed
    QString Name;
    QString CRAccount;
    QString DBAccount;
    int64_t Amount = 0;  // money
};
GlProposal monthEntryProposal(const MonthEntry& aEntry);

struct AcquisitionEntry {
    int32_t PrchDate = 0;
    QString PrchSource;
    QString ItemName;
    QString ControlAccount;
    int64_t StartValue = 0;  // money
};
GlProposal acquisitionProposal(const AcquisitionEntry& aEntry);

}  // namespace vx::fa
