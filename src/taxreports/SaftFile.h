#pragma once
// One audit-file run without its window: the Header and the checks, then the sections in
// their fixed order, each written when one of its data types is on, streamed straight to the
// disk so that a year of books costs no memory. GeneralLedgerAccounts comes first in the file
// but after the masters in the run (the masters, the invoices and the movements of goods add
// accounts to the balance list as they write), so the masters go to a part file beside the
// target, and the accounts are written from the list before the part is joined on; the later
// sections follow straight into the file when none of them adds accounts, else into the part
// too. The whole file is checked against the schema as it is written, before it takes its name;
// any failure leaves nothing behind. UI thread only.
#include "taxreports/SaftHeader.h"
#include "taxreports/SaftRun.h"

#include <QString>
#include <functional>

namespace vx {
struct RunHooks;
}

namespace vx::saft {

class SaftXml;

// A section writes its element (a lazy container, SaftXml::open) where the frame stands.
using SaftSectionWriter = std::function<void(SaftRun&, SaftXml&)>;

// The section writers; one left empty writes nothing.
struct SaftSections {
    std::function<void(SaftRun&)> Balances;  // after the account checks: the balance list
    SaftSectionWriter GeneralLedgerAccounts;
    SaftSectionWriter Customers;
    SaftSectionWriter Suppliers;
    SaftSectionWriter TaxTable;
    SaftSectionWriter UOMTable;
    SaftSectionWriter Products;
    SaftSectionWriter PhysicalStock;
    SaftSectionWriter Assets;
    SaftSectionWriter GeneralLedgerEntries;
    SaftSectionWriter SalesInvoices;
    SaftSectionWriter PurchaseInvoices;
    SaftSectionWriter Payments;
    SaftSectionWriter MovementOfGoods;
    SaftSectionWriter AssetTransactions;
};

// The sections this program writes today.
SaftSections StandardSaftSections();

// How the run shows itself: the step display (1 to 21) and the line after each section.
struct SaftProgress {
    std::function<void(int step)> Step;
    std::function<void()> SectionDone;
};

inline constexpr int SaftStepCount = 21;

// Writes the file at aPath; aRun.Types says which data types are on. Raises what a section
// or a check raises, ETaxFileError for a refused or failed file, or RunStopped for a stop
// asked through aHooks (heard between the sections and at each record they walk); no file of
// the run is left then, and an older file of the name stays as it was.
void WriteSaftFile(SaftRun& aRun, const SaftHeaderChoice& aChoice, const SaftSections& aSections,
                   const QString& aPath, const SaftProgress& aProgress, const vx::RunHooks& aHooks);

}  // namespace vx::saft
