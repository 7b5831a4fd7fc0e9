#pragma once
// The journal entry a sales invoice proposes: its header from the invoice and the buyer, and
// its lines in the order receivable, revenue, VAT, VAT correction, cost of goods and the
// finishing lines, from the invoice's lines, the product cards, the tax codes, the buyer's
// receivable card and the settings of invoices, purchases and products. Revenue, expense
// and stock amounts are summed in cents per account and rounded once per account; an
// account the books do not name is FallbackAccount, never merged. Reads only; the files'
// cursors move. UI thread only.
#include "data/Inv_Dat.h"
#include "ledger/GlLink.h"

class TInvCollection;
class TVexaBtrieve;

namespace vx {

struct InvoiceGlFiles {
    TVexaBtrieve& Customers;  // CUST
    TVexaBtrieve& TaxCodes;   // WDED
    TVexaBtrieve& Products;   // PDHD
    TVexaBtrieve& DebtCards;  // DCHD
    TVexaBtrieve& DebtLines;  // DCLN
    TVexaBtrieve& Accounts;   // ACCT
};

GlProposal invoiceGlProposal(const invoice_header_record_type& aInv, const TInvCollection& aLines,
                             const InvoiceGlFiles& aFiles);

// What the buyer owes of aAmount: less the invoice's VAT when the header's tax code is of a
// group in NonPayableTaxGroups.
int64_t invoicePayable(const invoice_header_record_type& aInv, int64_t aAmount, TVexaBtrieve& aTaxCodes);

}  // namespace vx
