#pragma once
// What the product card's save writes besides the card record: its line list against the
// lines stored under the key the card had when shown (unchanged ones left alone, changed
// ones updated by number, vanished ones deleted, new ones numbered by the file), the card's
// decimals applied to the quantities of its lines, and a changed card key carried to every
// invoice line, purchase line and kit component that named the old one. Every write goes
// through the wrappers given, inside the caller's transaction; nothing here begins or ends
// one. UI thread.
#include "data/LineRewrite.h"
#include "data/Prod_Dat.h"
#include "data/VxError.h"

#include <QString>

#include <cstdint>
#include <functional>

class TProdCollection;
class TxBtrieve;

namespace vx {

// A card's key: control account, product code, store.
struct ProductKey {
    code_type CtrlAcct{};
    product_code_type ProdCode{};
    code_type Store{};
};

ProductKey productKeyOf(const product_header_record_type& aCard);
bool sameProductKey(const ProductKey& a, const ProductKey& b);

// Lowering a card's decimals would change a line's quantity.
class EDecimalsLowered : public Error {
public:
    using Error::Error;
};

// The quantities of every line (Units, OnHandUnits, OnOrderUnits; a kit line's own units
// are at its component's decimals and stay) brought from the list's decimals (pcDecimal)
// to aDecimal; pcDecimal then holds aDecimal. Raises EDecimalsLowered when a quantity would
// lose a non-zero digit, 1017 when one would pass the Integer range; nothing changes then.
void rescaleCardLines(TProdCollection& aList, uint8_t aDecimal);

// Writes aList (its layer lines skipped) as the lines of the card aNew: the lines stored
// under aOld (none when aOld has no product code) are compared with the records the list's
// lines would make; a stored line whose number no line of the list holds is deleted; a line
// of the list that has no stored line is inserted with number 0. aList is not changed.
LineWrites saveCardLines(TxBtrieve& aLineFile, const TProdCollection& aList, const ProductKey& aOld,
                             const ProductKey& aNew);

// A progress text as each file's walk starts, with the records it visits; one step each.
using KeyProgress = std::function<void(const QString& aText, int aMax)>;
using KeyProgressStep = std::function<void()>;

// How many records the key change rewrote in each file.
struct KeyChangeWrites {
    int InvoiceLines = 0;
    int PurchaseLines = 0;
    int KitLines = 0;
};

// Every invoice line (Item), then every purchase line (Item...), then every kit component
// line of another card (Set...) naming aOld names aNew. Nothing when the keys are equal.
KeyChangeWrites propagateProductKey(TxBtrieve& aInvoiceLines, TxBtrieve& aPurchaseLines, TxBtrieve& aProductLines,
                                    const ProductKey& aOld, const ProductKey& aNew,
                                    const KeyProgress& aProgress = {}, const KeyProgressStep& aStep = {});

}  // namespace vx
