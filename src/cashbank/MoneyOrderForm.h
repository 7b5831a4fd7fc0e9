#pragma once
// TMoneyOrderForm: what the dialogs of single money documents share over the paper form
// (the cash orders and vouchers, the payment order): the number and date row, the
// counterparty edits whose payee searches the orders while browsing and the customers
// while editing, the amount with its calculator and its words, the purpose, the link
// status line, and the order list inside the form on the keys of MPTH with the mark "®"
// of a journal link. A pick from the list makes its key the navigation key. UI thread only.
#include "cashbank/MP_Low.h"
#include "shell/RecordPicker.h"

#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class TDemoDate;
class TLookupButton;
class TLookupEdit;
class TLookupListView;
class TxMemo;
struct TLookupItem;

namespace vx {

struct MoneyLinkFiles;

enum class MoneyListColumn { Mark, No, Date, Payee, Person, Purpose };

struct MoneyListColumnFace {
    MoneyListColumn Column;
    const char16_t* Caption;
    int Width;
};

// The list's columns in the order of key 1; widths scaled by the form's width / ScaleBase
// (0: in pixels); Mark false leaves the mark column out.
struct MoneyListFaces {
    std::vector<MoneyListColumnFace> Columns;
    int ScaleBase = 0;
    bool Mark = true;
};

}  // namespace vx

class TMoneyOrderForm : public TMpLowForm {
    Q_OBJECT
public:
    void SetMode(ld_mode_type aMode) override;
    // Shows the copy's number and date.
    void CopyStart() override;
    // ReadControls; a refusal disables Save until an edit changes the record again.
    void GetData() override;

    void aeAmountChange();
    void dtDateChange();
    void sbCalcClick();
    virtual void ePayerCodeChange() {}
    virtual void ePayeeCodeChange() {}

    // The shown order as its printed files are named: its kind and number.
    QString PrintDocument() const;

    // The order list over the dialog's own type on an MPTH key, from the text of the
    // control that opens it.
    void OpenOrderList(int aKeyNo);
    // The status line of the order's links (browse mode only).
    void ShowOrderLinks();
    void LookupMPDblClick();
    void LookupMPCancelClick();
    bool OrderListOpen() const;

    int sKeyNo = 1;
    QWidget* GroupBox1 = nullptr;
    TLookupEdit* elNo = nullptr;
    TDemoDate* dtDate = nullptr;
    TLookupButton* sbDate = nullptr;
    TLookupEdit* elPayerCode = nullptr;
    TLookupEdit* elPayeeCode = nullptr;
    TLookupEdit* elAmount = nullptr;
    QLineEdit* eCurrency = nullptr;
    QLineEdit* sWords = nullptr;
    TxMemo* mDescription = nullptr;
    QLabel* sOrderLinks = nullptr;  // the status line of the order's links
    TLookupListView* LookupMP = nullptr;
    vx::RecordPicker orderPicker_{*this, LookupMP, vx::keptList};

protected:
    TMoneyOrderForm(QWidget* aOwner, const QString& aName, sb_set_type aUsedBtns, char aType,
                    vx::MoneyListFaces aFaces);

    // The paper form of aPaperRows rows behind the controls, then the documents password:
    // refused, the message is shown and the dialog closes unopened.
    void OpenOverPaper(int aPaperRows);
    // The dialog's files besides MPTH, which becomes its file on key 1, browsed.
    void OpenOrderFiles(const db_set_type& aFiles);

    // The group box of the controls over the paper form, with its grid.
    QGridLayout* MakeGroupBox();
    TLookupEdit* MoneyEdit(const char* aName, int aTag, int aMaxLength, bool aUpper, int aImage);
    QLineEdit* ShownEdit(const char* aName, int aMaxLength = 0);
    // Row 0 of the grid: the number and the date; the date edit is placed by FinishControls.
    void AddNumberAndDate(QGridLayout* aGrid, const QString& aHint);
    // The amount with the currency, then the words, from aRow on.
    void AddAmountAndWords(QGridLayout* aGrid, int& aRow);
    // The status line in aRow, the date edit, the order list and the common wiring.
    void FinishControls(QGridLayout* aGrid, int aRow);
    // The form as large as its grid needs, at least aWidth wide.
    void FitToControls(QGridLayout* aGrid, int aWidth);

    // The dialog into the record with the checks of a save.
    virtual void ReadControls() = 0;
    // The first checks of a save: the type, the number and the date.
    void ReadNumberAndDate();
    // aText into the shown order's field aItem.
    void StoreText(const QString& aText, uint8_t aItem);
    // aEdit's text into field aItem, the focus on aEdit first: a refusal leaves it there.
    void StoreEdit(QLineEdit* aEdit, uint8_t aItem);
    // The number, the amount and its currency ("€" in euro books when aEuroSign), the date
    // and the two sides of the record into their edits, the change handlers run; oldCode
    // the record's number.
    void ShowOrderHead(bool aEuroSign);
    // Whether the amount is spelled in euros (books kept in litas shown in euros).
    virtual bool EuroWords() const;
    virtual QString OrderListStart(int aKeyNo) const;
    // The status line's text for the shown order.
    virtual QString OrderLinksText(const vx::MoneyLinkFiles& aFiles) = 0;

    // The lists inside the form cover its group box and own the navigation panel.
    vx::PickPlace listPlace();

    // The change handlers take the stored data while a record goes into the controls.
    class FillingScope {
    public:
        explicit FillingScope(TMoneyOrderForm& aForm) : form_(aForm), mode_(aForm.ldMode) { aForm.ldMode = ldLOOKUP; }
        ~FillingScope() { form_.ldMode = mode_; }
        FillingScope(const FillingScope&) = delete;
        FillingScope& operator=(const FillingScope&) = delete;

    private:
        TMoneyOrderForm& form_;
        ld_mode_type mode_;
    };

private:
    void LookupMPSetData(const void* aRecord, TLookupItem& aItem) const;
    // After the list went: the chosen order shown, navigation on the list's key from it; a
    // cancel shows the order of before.
    void orderPicked(int32_t position);
    void orderListCancelled();

    vx::MoneyListFaces faces_;
    QWidget* datePlace_ = nullptr;
    ld_position_type listPosition_ = ldpNONE;
};
