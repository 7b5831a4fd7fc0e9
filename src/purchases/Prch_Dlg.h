#pragma once
// TPrchForm, the purchase invoice dialog the user enters purchases in: a new purchase with
// the company's defaults, a copy of the shown one under a number the user must complete,
// and the grid cells read back into the lines while typing (the product code with the fill
// from its card, the quantity with its own decimals, the price in any currency, the tax
// code), each followed by the totals. The imports drive it too: AddStart, then the header
// and lnList filled by the caller, and ParseQuantity for quantities without a card. The save
// and the registrations come later; until then their buttons stay as the base leaves them.
// UI thread only.
#include "purchases/Prch_Low.h"

#include <QString>
#include <cstdint>
#include <functional>

struct product_header_record_type;
class TOnAccountForm;
struct CustomerDebtCards;

// A typed quantity: the first "," read as the decimal point, aDecimals the digits after it,
// the value times 10 per decimal to the nearest integer (halves to even). Error 106 with the
// text for one that is no number or beyond +-2147483647.
int32_t ParseQuantity(const QString& aText, uint8_t& aDecimals);

namespace vx {

// The price a line of this card proposes: the average cost of the units on hand; else the
// cost of the card's first stock line dated on or after its last purchase; for a debit note
// from the buyer (aKind 'i') the cost of the card's latest issue to aSupplier on a sales
// invoice, when there is one. Cents; 0 when nothing gives one.
double proposedPurchasePrice(const product_header_record_type& aCard, char aKind, const code_type& aSupplier,
                             TVexaBtrieve& aStockLines);

}  // namespace vx

class TPrchForm : public TPrchFormLow {
    Q_OBJECT
public:
    explicit TPrchForm(QWidget* aOwner, const QString& aName = QStringLiteral("TPrchForm"));

    void AddStart() override;
    void CopyStart() override;
    void GetDataLine(int aCol, int aRow, const QString& aText) override;
    void LookupFromProductSetLine() override;
    void SelectLine(int aRow) override;

    // The registrations (Ctrl+F10, Ctrl+F9, Alt+F9 in browse mode, and the save's prompts):
    // each opens its form on the shown purchase as stored, waits in a local event loop with
    // the dialog disabled until that form is saved, cancelled or closed, and stores the link
    // only after a save (purchases/Prch_DlgLink.cpp). Nothing happens while another of them
    // waits, outside browse mode or without a stored purchase.
    // The journal entry: TransNo's, else the debt line's, opened for editing; otherwise the
    // proposal of purchases/PrchGlProposal.h. The saved entry becomes TransNo.
    void LinkedGlTrans() override;
    // The supplier's debt card (DebtLinkNo): the purchase's line on it opened, or a new line
    // of what is left to pay; a new card when the supplier has none.
    void LinkedDrCr() override;
    // The accountable person who paid (oaLinkNo): the linked person's card, else the person
    // picked in "Atskaitingas"; a new card for a person without one.
    void LinkedOA() override;
    void PrintForm(QObject*, const QString&) override {}
    bool Offers(TsbName b) const override;
    // Runs the person picker modally; tests answer it here. Returns the dialog's result.
    std::function<int(TOnAccountForm&)> runPersonPicker;

private:
    // The debt line on the chosen card and the wait; false when the card could not be had.
    bool registerDebtLine(const purchase_header_record_type& aHeader, const CustomerDebtCards& aCards,
                          int32_t& aDebtLink);
    // The line of grid row aRow; empty lines with free decimals are appended up to it.
    purchase_detail_record_type& lineAt(int aRow);
    void quantityOrPriceTyped(int aCol, int aRow, const QString& aText);
    void productCodeTyped(int aRow, const QString& aText);
};
