#pragma once
// TInvcForm, the sales invoice dialog the main window opens: the line operations of its
// base (an edited cell read back into its line, a picked product card filled into a line
// with the proposed price, a line removed, a row selected while lines are worked through),
// the next free number of every series, a new invoice and a copy, the reading of the edits
// with every check before a save (the stock issue of each line tried without writing), the
// delete in two steps (a first one annuls, a second removes) and the journal and debt links
// (Inv_DlgLink.cpp), and the save with the stock posting its status asks for (Inv_DlgSave.cpp).
// UI thread only.
#include "sales/Inv_LowForm.h"
#include "stock/CheckedCards.h"
#include "debts/DebtRegistration.h"
#include "stock/StoreMove.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

struct customer_record_type;
struct product_header_record_type;
class TProdTargetForm;

namespace vx {
class CardLineCache;
// Text to a quantity: trimmed, empty is "0", the first comma a point; aDecimals := the
// digits after the point. Error 106 with the text for an unreadable or too large number.
int32_t ParseQuantity(const QString& aText, uint8_t& aDecimals);
}  // namespace vx

class TInvcForm : public TInvcFormLow {
    Q_OBJECT
public:
    explicit TInvcForm(QWidget* aOwner, const QString& aName = QStringLiteral("TInvcForm"));

    void LookupFromProductSetLine() override;
    void GetDataLine(int aCol, int aRow, const QString& aText) override;
    // The invoice's journal entry: its own or its debt line's opened for editing, else the
    // proposal (sales/InvGlProposal.h); the saved entry's number becomes the invoice's link.
    void LinkedGlTrans() override;
    // The invoice's debt line on the buyer's card (a new one on the credit sales account, or
    // the card the company owes the buyer on when sales are set off); the saved line becomes
    // the invoice's link, and a link whose card or line is gone is cleared.
    void LinkedDrCr() override;
    void PrintForm(QObject*, const QString&) override {}
    void SelectLine(int32_t aRow) override;
    bool Offers(TsbName b) const override;

    // Fills the number field with the first free number of every series and shows one;
    // aText (a copy's source number) is the first candidate. The invoice shown and the
    // browse position stay as they were.
    void ProposeInvoiceNumbers(const QString& aText);
    // A new invoice; without any tax code the status line says that it will carry no VAT.
    void AddStart() override;
    void CopyStart() override;
    static QString NoTaxCodesNotice();
    // Reads the edits into the invoice and its lines, checking them in a fixed order; the
    // first failure is raised with the focus on its control, ldError set and Save disabled.
    void GetData() override;
    // Reads every line open to editing back from its grid row, checks it against its card
    // and tries its stock movement without writing.
    void CheckInvoiceLines();
    // While adding or editing, Delete removes the grid's selected line. Browsing, a first
    // delete annuls the invoice (its stock reversed when the user wants it), a second one
    // removes it with its lines.
    void Delete() override;
    void DeleteInTransaction() override;

    // Removes the line of the selected row; the rows below move up.
    void DeleteInvoiceLine();

    // Save: the checks once, the status's stock question, then the base's save with the
    // header written by delete and insert when its number changed; on success the debt and
    // journal follow-ups. A failed save leaves the dialog editing the lines as entered.
    void EditSave() override;
    // In the save's transaction: the stock work of the status, the header, the lines, the
    // buyer's last payment and a changed number carried into what names the invoice.
    void EditSaveInTransaction() override;
    // The move and repricing target dialogs; tests answer them here (mrOk or not).
    std::function<int(TProdTargetForm&)> runTargetDialog;

    // What this save does to the stock, decided before its transaction.
    struct SavePlan {
        bool ProdFlag = false, AsmFlag = false, AmntFlag = false, CostFlag = false;
        bool OrderFlag = false, CommitFlag = false, ReturnFlag = false, MoveFlag = false, PriceFlag = false,
             WriteOffFlag = false, DeleteFlag = false, CommBackFlag = false;
        bool KeepWrittenOff = false;  // status 'N' kept without moving stock
        bool Annulled = false;        // saved as it stands, no stock action
        bool CodeFlag = false;        // the move makes missing target cards
        code_type toStore{}, toCtrlAcct{};
        product_move_type mwpFlag = pmtpPRICE;
    };
    SavePlan plan;

    // Saved, its debt line called for and not yet on the card (the card's form left unsaved,
    // the program ended while it waited): reopening the invoice offers to finish it.
    static bool DebtLinePending(const invoice_header_record_type& aInv);
    // Shows the invoice; one whose debt line is pending is offered to be finished, once
    // for each time it is shown anew.
    void SetData() override;

private:
    bool hasTaxCodes() const;
    // The debt card form's part of LinkedDrCr: false when it ended before the card was
    // prepared (password refused, no card chosen), with aLink as it was.
    bool registerDebtLine(const invoice_header_record_type& aInv, const CustomerDebtCards& aCards,
                          invoice_linked_credit_record_type& aLink);
    // The card of the invoice's debt line chosen (the pick list only when aMayAsk) and the
    // line put on it; Ended: no card chosen; Refused: the card could not be opened.
    enum class DebtPut { Ended, Refused, Put };
    DebtPut putDebtLine(vx::DebtRegistration& aReg, const invoice_header_record_type& aInv,
                        const CustomerDebtCards& aCards, invoice_linked_credit_record_type& aLink, bool aMayAsk);
    // Before the save's transaction: for a debt line the settings make without asking, the
    // unseen card with the line, checked; none when the line needs its user.
    void prepareUnseenDebtLine(bool aRenumbered);
    // In the save's transaction: the unseen card saved and its line linked.
    void writeUnseenDebtLine();
    // The mark of a pending registration removed (the user declined the debt line).
    void clearDebtPending();
    // Whether this save calls for the debt line, decided before its transaction.
    vx::DebtLinePlan debtPlanOf(const invoice_header_record_type& aInv, bool aAdding) const;
    // aLink stored, less a card or line that is gone.
    void storeDebtLink(invoice_linked_credit_record_type aLink);
    void extendLines(int aRow);
    void recalcAll();
    void readAndCheck(bool& aSellerPaysVat);
    // The seller or the buyer from its edit into aParty (its card's code and bank, the bank
    // account shown); 1087 aField when empty, 1052 aWhose when not a customer.
    const customer_record_type& readParty(TLookupEdit* aEdit, const QString& aField, const QString& aWhose,
                                          r255_doc_customer_record_type& aParty, const QString& aAccount);
    void checkLine(int32_t aRow, vx::CardLineCache& aCards);
    void annul();

    // Inv_DlgSave.cpp
    bool planSave();
    bool planWithGoods();
    bool prepareTarget(bool aReprice);
    void moveLines();
    void postLine(invoice_detail_record_type& aLine, vx::CardLineCache& aCards);
    void postProducedKit(invoice_detail_record_type& aLine);
    int32_t postKit(int32_t aRow, vx::CardLineCache& aCards);
    int32_t expandKit(int32_t aRow);
    void writeOffWithKits();
    void askRepeatedGoods();
    static void takeCardTexts(invoice_detail_record_type& aLine, const product_header_record_type& aCard);
    void rewriteLines();
    void noteLastPayment();

    vx::CheckedCards checkedCards_;  // what the line checks loaded, for the save that follows them
    vx::DebtLinePlan debtPlan_;
    std::unique_ptr<vx::DebtRegistration> unseenDebt_;
    vx::DebtDocumentLine unseenLine_;
    int32_t offeredAt_ = 0;  // the position whose pending debt line was offered last
};
