#pragma once
// How the audit file's sections tie a document to its GL transaction when no link says it:
// the document's number standing in a transaction's description as a number of its own, not
// inside a longer one ("15" is not in "150" nor in "A-115", but it is in "Sf. 15, apmokėta").
// Both texts compare upper-cased. And a sales invoice's transaction by its links first.
// UI thread only (the journal walk reads the run's files).
#include "data/GL_Dat.h"
#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace vx::saft {

class SaftRun;

// Whether aNumber (trimmed) stands in aText with no digit right before or right after it.
bool SaftTextNamesNumber(const QString& aText, const QString& aNumber);

// A transaction's description on one line: the three lines joined by SaftFlattenText.
QString SaftTransactionDescription(SaftRun& aRun, const gl_trans_header_record_type& aHeader);

// The first not cancelled transaction dated aDate whose description names aNumber; 0 for none.
std::int32_t FindSaftTransactionNaming(SaftRun& aRun, std::int32_t aDate, const QString& aNumber);

// The date of transaction aHeaderNo; nothing when there is no such transaction.
std::optional<std::int32_t> SaftTransactionDate(SaftRun& aRun, std::int32_t aHeaderNo);

// A sales invoice's GL transaction and the date it was posted on: its own link, else its
// debt line's (the line of LinkedCredit), else the first transaction of its date naming its
// number; Number 0 when none does (a link to no transaction counts as none).
struct SaftInvoiceTransaction {
    std::int32_t PostingDate = 0;
    std::int32_t Number = 0;
};
SaftInvoiceTransaction FindSaftInvoiceTransaction(SaftRun& aRun, const invoice_header_record_type& aInvoice);

// A purchase's GL transaction and its date the same way: PurchaseGlTransNo, else the first
// transaction of its date naming its number.
SaftInvoiceTransaction FindSaftPurchaseTransaction(SaftRun& aRun, const purchase_header_record_type& aPurchase);

// The transaction's number, which must be found (1052 naming the document's date and number)
// and posted inside the reported period (1017); aPurchase chooses the words of the messages.
std::int32_t SaftTransactionInPeriod(SaftRun& aRun, const SaftInvoiceTransaction& aTransaction, bool aPurchase,
                                     std::int32_t aDocumentDate, const QString& aNumber);

}  // namespace vx::saft
