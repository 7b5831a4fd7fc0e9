#pragma once
// TProdLineEditForm, the modal editor of one product card line "Gauta/išduota/užsakyta/
// Komplektacija": a movement (customer, date, document, quantity, cost and description by
// kind) or a kit component (the component card's key, quantity and description). "Vykdyti"
// checks the quantity and the date's period, reads the cost at the line's date in the home
// currency, looks the component card up, and only then writes the line; any other way out
// leaves the line as it was. The customers and rates are the card's own files. UI thread.
#include "shell/RecordPicker.h"
#include "stock/ProdForm.h"

#include <QPointer>

class QGroupBox;
class QLabel;
class QLineEdit;
class TCustomNumInp;
class TDemoDate;
class TLookupEdit;
class TLookupListView;
class TVexaBtrieve;
class TxBtrieve;
class product_line_class_type;
struct TLookupItem;

class TProdLineEditForm : public TProdForm {
    Q_OBJECT
public:
    // aLine is edited in place (on "Vykdyti" alone); aCustBtr and aRates are the card's.
    TProdLineEditForm(QWidget* aOwner, product_line_class_type& aLine, TVexaBtrieve* aCustBtr, TxBtrieve* aRates);
    ~TProdLineEditForm() override;

    // "Vykdyti": the line takes the entered values and the editor closes with mrOk; a refusal
    // shows its message and keeps the editor open.
    void F10Click();
    void EscClick();
    void AnyEditChanged(QObject* Sender) override;

    void dbCustomerClick();
    void LookupFromCustomerDblClick();
    void LookupFromCustomerCancelClick();
    void LookupFromCustomerEnd();
    void eVendorChange();
    void dtDateChange();
    void UnitsChange();
    void sbCalcClick();

    // The caption of a line kind.
    static QString kindCaption(char aKind);

    product_line_class_type& aa;
    TVexaBtrieve* custBtr;
    TxBtrieve* rates;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* lVendor = nullptr;
    QLabel* lCtrlAcct = nullptr;
    QLabel* lStore = nullptr;
    QLabel* lProdCode = nullptr;
    QLabel* lDate = nullptr;
    QLabel* lDoc = nullptr;
    QLabel* lUnits = nullptr;
    QLabel* lCost = nullptr;
    QLabel* lNotes = nullptr;
    QLabel* lAmount = nullptr;
    TLookupEdit* elVendor = nullptr;
    QLabel* sName = nullptr;
    TLookupEdit* elCtrlAcct = nullptr;
    TLookupEdit* elProdCode = nullptr;
    TLookupEdit* elStore = nullptr;
    TDemoDate* dtDate = nullptr;
    QLineEdit* eDoc = nullptr;
    TCustomNumInp* niUnits = nullptr;
    TLookupEdit* elCost = nullptr;
    QLineEdit* eNotes = nullptr;
    QLineEdit* aeAmount = nullptr;
    TLookupListView* LookupFromCustomer = nullptr;
    vx::RecordPicker customerPicker_{*this, LookupFromCustomer};

protected:
    // Takes the chosen card's key (and, for a kit line, its name) into the kit fields; none
    // chosen or gone empties them.
    void ProductPicked(int32_t aPosition, TKeyNumber aKey) override;

private:
    void buildControls();
    void showLine();
    bool stockLine() const;
    bool costShown() const;
    int32_t typedDate() const;
    uint8_t unitsDecimals() const;
    void refuse(QWidget* aControl, const QString& aMessage);
    void LookupFromCustomerData(TLookupItem& aItem);

    bool vendorModified_ = false;
};
