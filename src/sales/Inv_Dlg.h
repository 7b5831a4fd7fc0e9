#pragma once
// TInvcForm, the sales invoice dialog the main window opens: the line operations of its
// base: an edited cell read back into its line, a picked product card filled into a line
// with the proposed price, a line removed, a row selected while lines are worked through.
// The journal and debt links (Inv_DlgLink.cpp). Numbering, saving with stock posting and
// printing come later; their buttons stay disabled until then. UI thread only.
#include "sales/Inv_LowForm.h"

#include <QString>
#include <cstdint>

namespace vx {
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
    // While adding or editing, Delete removes the grid's selected line; deleting a stored
    // invoice comes with its saving.
    void Delete() override;

    // Removes the line of the selected row; the rows below move up.
    void DeleteInvoiceLine();

private:
    // The debt card form's part of LinkedDrCr: false when it ended before the card was
    // prepared (password refused, no card chosen), with aLink as it was.
    bool registerDebtLine(const invoice_header_record_type& aInv, const CustomerDebtCards& aCards,
                          invoice_linked_credit_record_type& aLink);
    void extendLines(int aRow);
    void recalcAll();
};
