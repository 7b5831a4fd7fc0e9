#pragma once
// The document transfer runs: a company's purchase or sales invoices exported into a transfer
// set, and a set's documents imported into a company, as the same kind or, from a sales set, as
// purchases. Each run writes in one transaction: an export on the set's store (its overwrite
// included), an import on the company; a failure leaves the written side as it was, a stop
// keeps the whole documents written so far.
#include "maintenance/DocumentTransferFiles.h"
#include "shell/Run.h"

namespace vx {

// The company's header, line and product files of the run's kind, open.
struct TransferCompanyFiles {
    TVexaBtrieve& Headers;
    TVexaBtrieve& Lines;
    TVexaBtrieve& Cards;
};

struct TransferRunCount {
    int Written = 0;       // headers, lines and cards
    bool Stopped = false;  // ended by the user's stop request
};

// Export into folder + prefix, by overwrite or append, of the company headers aSelection takes.
TransferRunCount exportDocuments(TransferKind aKind, const TransferCompanyFiles& aCompany, const QString& aFolder,
                                 const QString& aPrefix, bool aOverwrite, const TransferSelection& aSelection,
                                 const RunHooks& aHooks);

// Import of the read-opened set aSet into the company: a purchase set into purchases, a sales
// set into sales or, with aAsPurchases, into purchases (aCompany then holds the purchase files).
// A number the company holds already raises 1094 and nothing is imported.
TransferRunCount importDocuments(DocumentTransferFiles& aSet, bool aAsPurchases, const TransferCompanyFiles& aCompany,
                                 const TransferSelection& aSelection, const RunHooks& aHooks);

}  // namespace vx
