#pragma once
// TPrchForm, the purchase invoice dialog the user enters purchases in: a new purchase with
// the company's defaults, a copy of the shown one under a number the user must complete,
// and the grid cells read back into the lines while typing (the product code with the fill
// from its card, the quantity with its own decimals, the price in any currency, the tax
// code), each followed by the totals. The imports drive it too: AddStart, then the header
// and lnList filled by the caller, and ParseQuantity for quantities without a card. Saving
// checks the whole dialog first, asks what the stock should do, writes the header, the
// lines, the stock and a changed number in one transaction, then offers the debt or
// accountable-person and journal registrations. UI thread only.
#include "debts/DebtRegistration.h"
#include "purchases/Prch_Low.h"
#include "stock/StockWarnings.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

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

    // Reads and checks the whole dialog into the header and the lines (Prch_DlgChecks.cpp);
    // the first failure raises its numbered message with ldError set and Save disabled.
    void GetData() override;
    // Every line read again from the grid and checked, the stock engine tried without writing.
    void CheckPurchaseLines();
    // The save with its stock question before and its registrations after (Prch_DlgSave.cpp).
    void EditSave() override;
    void EditSaveInTransaction() override;
    // A grid line while editing, else the purchase with its lines; no stock, debt, person
    // card or journal is touched.
    void Delete() override;
    void DeleteInTransaction() override;
    void DeletePurchaseLine();

    // The stock work of the save (prod_mov.cpp), inside its transaction.
    void ReceivePurchaseStock();
    void ReturnPurchaseStock();
    // Moves every line with units above 0 from aSourceStore's card into the card of the
    // line's store at the layer costs, splitting the line per layer; refuses with 1052, 1124,
    // 1125, 1128 or 1151, and with an assertion when it should write outside a transaction.
    void MoveStockForPurchase(int32_t aDate, const code_type& aSourceStore, bool aCommit, const long_doc_type& aDoc);

    bool ProdFlag = false;  // a line with units above 0 has its product card
    bool PrchFlag = false;  // this save receives the lines
    bool WOffFlag = false;  // this save returns the lines
    bool MoveFlag = false;  // this save moves the lines into their stores
    bool aFlag = false;     // the current question is asked
    bool yFlag = false;     // the current answer: the registration is made
    // The engine's warnings, shown once the save's transaction has ended.
    vx::StockWarnings warnings;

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
    // Shows the purchase; one whose debt line is pending is offered to be finished, once for
    // each time it is shown anew.
    void SetData() override;

private:
    // The debt line on the chosen card and the wait; false when the card could not be had.
    bool registerDebtLine(const purchase_header_record_type& aHeader, const CustomerDebtCards& aCards,
                          int32_t& aDebtLink);
    // The card chosen (the pick list only when aMayAsk) and the purchase's line put on it;
    // false when no card was chosen or it could not be opened.
    bool putDebtLine(vx::DebtRegistration& aReg, const purchase_header_record_type& aHeader,
                     const CustomerDebtCards& aCards, int32_t& aDebtLink, bool aMayAsk);
    // Before the save's transaction: for a debt line made without asking, the unseen card
    // with the line, checked; none when the line needs its user.
    void prepareUnseenDebtLine(bool aRenumbered);
    // In the save's transaction: the unseen card saved and the purchase linked to it.
    void writeUnseenDebtLine();
    // The mark of a pending registration removed (declined, or no card can take it).
    void clearDebtPending();
    // Why no debt card takes the purchase's line, shown on the status line; empty when one
    // can. aCards null: only what the settings decide.
    QString debtRefusal(const CustomerDebtCards* aCards) const;
    bool debtRefused_ = false;  // the save found a debt that no card may take
    vx::DebtLinePlan debtPlan_;
    std::unique_ptr<vx::DebtRegistration> unseenDebt_;
    vx::DebtDocumentLine unseenLine_;
    int32_t offeredAt_ = 0;  // the position whose pending debt line was offered last
    // The line of grid row aRow; empty lines with free decimals are appended up to it.
    purchase_detail_record_type& lineAt(int aRow);
    void quantityOrPriceTyped(int aCol, int aRow, const QString& aText);
    void productCodeTyped(int aRow, const QString& aText);

    void readAndCheck();
    void checkLine(int aRow);
    void checkOneCodePerGroup(const code_type& aHeaderCode);
    // The stock question and its repeat warning, setting the flags; 1052 for a move whose
    // line has no card in its own store.
    void askStock();
    void promptDebtOrPerson();
    void promptJournal();
    int64_t payableAmount();
    void rewriteLines();
    void noteLastPayment();
    void carryNumber();
    // A line reduced by 1125 in the move, as a row of the lines the user entered.
    int shortRow_ = -1;
    int32_t shortUnits_ = 0;
    int splitRows_ = 0;  // copies the move inserted so far
};
