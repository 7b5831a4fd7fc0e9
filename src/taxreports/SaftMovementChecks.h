#pragma once
// Whether the stock on the product cards and the period's purchases and sales invoices tell
// the same story before the audit file's movements of goods may stand: each document's
// units per product against the card's lines of that document, and each stocked card's
// receipts and issues of the period against their documents. A mismatch raises
// EVexadorException naming the document and the product, which ends the run; the dialog's
// three options let each kind pass. The cards the documents name are read once a run, each
// with its lines up to the period's end folded by the document that made them, so that a
// busy product costs one read of its lines however many documents name it. Nothing is
// written. UI thread only.
#include "data/Fld_Dat.h"
#include "data/Prod_Dat.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

struct invoice_header_record_type;
struct purchase_header_record_type;

namespace vx::saft {

class SaftRun;
class TAProdCollection;

// The units of one document on one card, at the card's decimals.
struct SaftCardDocumentUnits {
    std::int64_t Received = 0;  // its '+' lines
    std::int64_t Issued = 0;    // its lines of every other kind
};

// One card the documents name, read once.
struct SaftMovementCard {
    product_header_record_type Record{};
    std::optional<bool> Expense;  // IsExpenseProductCard, once asked
    bool LinesRead = false;
    QHash<QByteArray, SaftCardDocumentUnits> ByPurchase;  // the 21 bytes of the line's document
    QHash<QString, SaftCardDocumentUnits> BySale;         // its text upper-cased, untrimmed
};

class SaftMovementChecks {
public:
    explicit SaftMovementChecks(SaftRun& aRun);
    ~SaftMovementChecks();
    SaftMovementChecks(const SaftMovementChecks&) = delete;
    SaftMovementChecks& operator=(const SaftMovementChecks&) = delete;

    // The card of that key, read once a run; nullptr when there is none.
    const product_header_record_type* card(const code_type& aCtrlAcct, const product_code_type& aProduct,
                                           const code_type& aStore);

    // Each product of the document's list, in the list's order, against the lines its card
    // holds of the document up to the period's end: the received and the issued units each
    // within 0.000001. Expense cards are passed over, and kits for a sales invoice. 1052 for a
    // card that does not exist, 1160 for units that differ. A purchase's lines are the card's
    // by their document's bytes, a sales invoice's by its number in any letter case.
    void CheckDocumentAgainstCards(const purchase_header_record_type& aPurchase, const TAProdCollection& aList);
    void CheckDocumentAgainstCards(const invoice_header_record_type& aInvoice, const TAProdCollection& aList);

    // Every card that is no kit nor an expense card and was stocked or moved in the period:
    // each receipt and issue line of the period against its document, a purchase or a sales
    // invoice found by the line's number upper-cased (a receipt's purchase first, an issue's
    // invoice first), which must bear the line's date (1051), be of a state that moves stock
    // (1122) and carry the product (1052); 1052 for a line whose document is neither. With
    // the option "Nerastas dokumentas" ticked no line is looked at.
    void CheckCardsAgainstDocuments();

private:
    SaftMovementCard* movementCard(const code_type& aCtrlAcct, const product_code_type& aProduct,
                                   const code_type& aStore);
    bool expense(SaftMovementCard& aCard);
    void readLines(SaftMovementCard& aCard);

    SaftRun& run_;
    // By the card key's bytes; a card that does not exist is kept as none.
    std::unordered_map<std::string, std::unique_ptr<SaftMovementCard>> cards_;
};

}  // namespace vx::saft
