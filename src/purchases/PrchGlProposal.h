#pragma once
// The journal entry a purchase proposes: its header from the purchase and the supplier, one
// stock or expense line per account, a debit note's expense and revenue lines, the
// difference on "D", the supplier line on the account its links or debt cards give, and the
// VAT lines per tax code (a non-payable code also on its credit account); a returned
// purchase has every side swapped, and negative amounts go to the other side. Accounts the
// books do not name are FallbackAccount ("D"), which the journal form refuses until the
// user chooses one. Reads only; the files' cursors move. UI thread only.
#include "data/Prch_Dat.h"
#include "ledger/GlLink.h"
#include "purchases/PrchLines.h"

class TVexaBtrieve;

namespace vx {

struct PurchaseGlFiles {
    TVexaBtrieve& Customers;   // CUST
    TVexaBtrieve& TaxCodes;    // WDED
    TVexaBtrieve& Products;    // PDHD
    TVexaBtrieve& DebtCards;   // DCHD
    TVexaBtrieve& DebtLines;   // DCLN
    TVexaBtrieve& Accounts;    // ACCT
    TVexaBtrieve& OnAccCards;  // OAHD
    TVexaBtrieve& OnAccLines;  // OALN
};

// The entry the purchase's journal link opens: its TransNo, else the journal entry of its
// line on the linked debt card (0 when neither). aCross: the linked card is on an account of
// group 'T' or 'b', so the purchase is set off against what the supplier owes.
int32_t purchaseLinkedEntry(const purchase_header_record_type& aHeader, const PurchaseGlFiles& aFiles, bool& aCross);

struct PurchaseGlResult {
    GlProposal Proposal;
    bool StaleDebtLink = false;  // DebtLinkNo names no card any more: the caller clears it
};

PurchaseGlResult purchaseGlProposal(const purchase_header_record_type& aHeader, const TPrchCollection& aLines,
                                    const PurchaseGlFiles& aFiles, bool aCross);

}  // namespace vx
