#pragma once
// TProductForm, the product card "Atsargos": one card of PDHD (a product in one store under
// one control account) with all its stock lines of PDLN and the cost layers computed between
// them, browsed on the code key until a header search chooses another key. It shows the card's
// fields, its lines as fixed-pitch rows and its totals; a card whose stored units on hand
// disagree with its lines shows them in the error shade and, while edited, is marked changed.
// The header edits search the cards by each of the four keys, the account edits pick from the
// chart of accounts by the account's group. The card never calls the stock engine: it works on
// its line list with the layer routines. UI thread only.
#include "data/Collect.h"
#include "data/GnrlSettings.h"
#include "data/Prod_Dat.h"
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QHeaderView;
class QListWidget;
class QStandardItemModel;
class TCustomNumInp;
class TLookupEdit;
class TLookupListView;
class TProdCollection;
class TProdLineEditForm;
class TWindowMessage;
class TxComboBox;
class product_line_class_type;
struct TLookupItem;

// A journal link made (TransNo) or dropped (0) during an edit of the card.
class drcr_trans_class_type {
public:
    explicit drcr_trans_class_type(int32_t aTransNo) : TransNo(aTransNo) {}
    int32_t TransNo;
};

// Named apart from the debt card's collection of its journal entries (and the line modes below
// from the debt card's): both live in the global namespace of one program.
class TProdTransCollection : public TSortedCollection<drcr_trans_class_type> {
public:
    TProdTransCollection() : TSortedCollection(10, 10) {}
    int32_t Compare(const drcr_trans_class_type* const& aKey1, const drcr_trans_class_type* const& aKey2) const override;
};

enum prod_line_edit_type { pdlnEDIT, pdlnTAKEN, pdlnPURCHASED, pdlnORDERED, pdlnSET };

namespace vx {
// The error shade of a field that disagrees ($E0E0FA).
QColor productErrorColour();

// PDHD items of the header fields shown as text, as the data description numbers them.
namespace pdhd_item {
enum : uint8_t {
    itemCtrlAcct = 1, itemProdCode = 2, itemStore = 3, itemName = 4, itemStand = 5, itemSection = 6,
    itemBarCode = 7, itemMeasure = 10, itemPrice = 11, itemRevenue = 38, itemExpense = 39, itemCustomsCode = 41
};
}
}  // namespace vx

class TProductForm : public TLookupForm {
    // no meta-object of its own: it declares no signals or slots
public:
    // A refused products password closes the form unopened.
    explicit TProductForm(QWidget* aOwner);
    ~TProductForm() override;

    void CreateForm() override;
    void Clear() override;
    void SetMode(ld_mode_type aMode) override;
    void SetData() override;
    // The header's checks, the card record filled (its totals from the lines); raises the
    // first refusal with the failing control focused.
    void GetData() override;
    void EditStart() override;
    void EditCancel() override;
    void EditSave() override;
    // The card's lines against the stored ones and, for an edited card whose key changed,
    // the new key in every invoice line, purchase line and kit component.
    void EditSaveInTransaction() override;
    void AddStart() override;
    void CopyStart() override;
    void Delete() override;
    void DeleteInTransaction() override;

    // The manual line actions; every change stays in lnList until the card is saved.
    void LinePurchase();
    void LineTake();
    void LineOrder();
    void LineSet();
    // aPartial: "Dalinai redaguoti eilutę", without the order check.
    void LineEdit(bool aPartial = false);
    void LineDelete();

    // Runs the modal line editor and answers its modal result; tests script it, the
    // program leaves it empty (the editor is then shown).
    std::function<int(TProdLineEditForm&)> lineEditor;

    // The selected movement's journal entry (Ctrl+F10): its linked entry opened for editing,
    // else a proposal; a saved entry becomes the line's link and a change of the card.
    void CtrlF10Click();

    // The card print (F2): the stock card for a date range, or a kit's costing sheet.
    void CtrlF2Click();
    // Asks the print's date range (the date dialog when empty; tests script it).
    std::function<bool(std::array<int32_t, 2>&)> dateRangeAsker;

    // The line rows and the totals from lnList.
    void ShowCardLines();
    void LineSelect(bool Sel);
    void lbLinesClick();
    void showColumnHeadings(bool aKitCard);
    void lbLinesEnter();
    void lbLinesExit();
    // A header search: 1 control account, 2 code, 3 store, 4 name.
    void sbProductClick(int aKeyNo);
    void LookupProductDblClick();
    void LookupProductCancelClick();
    void LookupProductEnd();
    // The chart of accounts for a revenue, expense or (editing) control account edit.
    void sbAcctClick(TLookupEdit* aEdit);
    void AcctChange();
    void FillTaxList();

    product_header_record_type& CurPdHd() const;

    QPointer<QWidget> glForm;
    int glFormTag = 0;
    std::unique_ptr<TProdTransCollection> trnList;
    QString tmpStr;
    product_code_type oldProdCode{};
    code_type oldStore{};
    code_type oldAcct{};
    uint8_t oldDecimal = 0;
    QPointer<TLookupEdit> Active;
    int pKeyNo = 2;
    QPixmap imTrans;
    bool opDone = false;
    bool opCanceled = false;
    bool opDestroyed = false;
    std::unique_ptr<TProdCollection> lnList;
    int iSel = -1;
    product_line_class_type* emp = nullptr;
    prod_line_edit_type lnMode = pdlnEDIT;

    QGroupBox* gbHeader = nullptr;
    TLookupEdit* elCtrlAcct = nullptr;
    TLookupEdit* elProdCode = nullptr;
    TLookupEdit* elStore = nullptr;
    TLookupEdit* elName = nullptr;
    TLookupEdit* elRevenueAcct = nullptr;
    TLookupEdit* elExpenseAcct = nullptr;
    QLineEdit* eBarCode = nullptr;
    QLabel* lStand = nullptr;
    QLineEdit* eStand = nullptr;
    QLineEdit* eSection = nullptr;
    QLineEdit* eMeasure = nullptr;
    TCustomNumInp* niDecimal = nullptr;
    QLabel* lWeight = nullptr;
    TCustomNumInp* niWeight = nullptr;
    TCustomNumInp* niMin = nullptr;
    TLookupEdit* elPrice = nullptr;
    QComboBox* cbTax = nullptr;
    QGroupBox* rgSet = nullptr;
    QGroupBox* rgNonInventory = nullptr;
    QGroupBox* rgMethod = nullptr;
    QButtonGroup* bgSet = nullptr;
    QButtonGroup* bgNonInventory = nullptr;
    QButtonGroup* bgMethod = nullptr;
    QLineEdit* eCustomsCode = nullptr;
    TxComboBox* cbCustomsOrigin = nullptr;
    TxComboBox* cbCustomsMeasure = nullptr;
    QLabel* lBrutto = nullptr;
    TCustomNumInp* niBrutto = nullptr;
    QGroupBox* gbLines = nullptr;
    QListWidget* lbLines = nullptr;
    QHeaderView* lvHeader = nullptr;  // the headings over the list's text columns
    QGroupBox* gbTotals = nullptr;
    QLineEdit* niPurchased = nullptr;
    QLineEdit* niSold = nullptr;
    QLineEdit* niOrdered = nullptr;
    QLineEdit* niOnHandUnits = nullptr;
    QLineEdit* asOnHand = nullptr;
    TLookupListView* LookupProduct = nullptr;
    vx::RecordPicker cardBrowser_{*this, LookupProduct};

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void WMDbChanged(const TWindowMessage& m) override;
    bool FormClose() override;

private:
    void buildControls();
    void setHint(TsbName b, const QString& aHint);
    void setCtrlAcctMode(bool aBrowsing);
    void markChanged();
    void accountPicked(int32_t aPosition);
    void LookupProductSetData(TLookupItem& aItem);
    void loadLines();
    void cbTaxChange();
    bool kitCard() const;
    bool nonInventory() const;
    char cardMethod() const;
    void checkRows(const char* aText) const;
    int runLineEditor(product_line_class_type& aLine, bool aBuyer = false);
    void recomputeLines();
    void selectLine(const product_line_class_type* aLine);
    int32_t rowOf(const product_line_class_type* aLine) const;
    // The line of an action: made, edited (false, freed, when cancelled), taken into the list.
    void newEmp(char aKind);
    bool editEmp(bool aBuyer = false);
    void acceptEmp();
    std::vector<int32_t> entriesOfEdit() const;
    void refuseAt(QWidget* aControl, int32_t aError);

    bool settingControls_ = false;
    int itemHeight_ = 14;  // of a line row, by the screen's resolution
};
