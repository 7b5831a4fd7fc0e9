#pragma once
// TInvcForm, the sales invoice dialog the main window opens: the line operations of its
// base: an edited cell read back into its line, a picked product card filled into a line
// with the proposed price, a line removed, a row selected while lines are worked through.
// Numbering, saving with stock posting, the journal and debt links and printing come later;
// their buttons stay disabled until then. UI thread only.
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
    void LinkedGlTrans() override {}
    void LinkedDrCr() override {}
    void PrintForm(QObject*, const QString&) override {}
    void SelectLine(int32_t aRow) override;
    // While adding or editing, Delete removes the grid's selected line; deleting a stored
    // invoice comes with its saving.
    void Delete() override;

    // Removes the line of the selected row; the rows below move up.
    void DeleteInvoiceLine();

private:
    void extendLines(int aRow);
    void recalcAll();
};
