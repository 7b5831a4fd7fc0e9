#pragma once
// The modal dialogs that ask where an invoice's goods go: TProdMoveForm "Perkelti atsargas"
// (store, control account, whether to make a missing card) and, through their common base,
// TProdMoveWithPriceForm "Perkelti atsargas su kaina" (PrMvcDlg). The store is picked from
// the product cards by store, the account from the chart of accounts (detail accounts of
// groups 'K', 'T', 'b' only). The caller's variables change only when the user accepts;
// nothing is written. UI thread.
#include "shell/MyForms.h"
#include "shell/RecordPicker.h"
#include "data/Fld_Dat.h"

#include <QPointer>

class QGroupBox;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QVBoxLayout;
class TLookupListView;
class TxBtrieve;
struct account_record_type;
struct product_header_record_type;

class TProdTargetForm : public TOKForm {
public:
    // The store edit shows atoStore; the account edit starts empty.
    TProdTargetForm(QWidget* aOwner, const QString& aName, const QString& aCaption, TxBtrieve* apdhdBtr,
                    TxBtrieve* aacctBtr, code_type& atoStore, code_type& atoCtrlAcct);

    // The store browser over the product cards by store, from the typed text.
    void sbStoreClick();
    // Asks the chart of accounts for the account edit's account.
    void sbAcctClick();
    // Store and account into the caller's variables, then the dialog's own choice; OK.
    void bbOKClick();
    // The card of the browser's pick gives its store.
    void StorePicked();
    void StoreBrowseEnd();

    TxBtrieve* pdhdBtr;
    TxBtrieve* acctBtr;
    product_header_record_type* CurPdHd;  // the card file's buffer
    account_record_type* CurAcct;         // the account file's buffer
    code_type* toStore;
    code_type* toCtrlAcct;
    QString tmpStr;
    QLineEdit* Active = nullptr;  // the edit waiting for the chart's pick

    QLineEdit* eStore = nullptr;
    QLineEdit* eCtrlAcct = nullptr;
    QToolButton* bbOK = nullptr;
    QToolButton* bbSelect = nullptr;
    QToolButton* bbCancel = nullptr;
    TLookupListView* llvStores = nullptr;
    vx::RecordPicker storePicker_{llvStores, vx::keptList};

protected:
    bool event(QEvent* e) override;
    virtual void AcceptChoice() = 0;
    QVBoxLayout* Body = nullptr;  // where a descendant adds its choice
};

class TProdMoveForm : public TProdTargetForm {
public:
    TProdMoveForm(QWidget* aOwner, TxBtrieve* apdhdBtr, TxBtrieve* aacctBtr, code_type& atoStore,
                  code_type& atoCtrlAcct, bool& aCodeFlag);

    bool* CodeFlag;
    QRadioButton* rbCreateYes = nullptr;  // "Sukurti naują kortelę": "Taip"
    QRadioButton* rbCreateNo = nullptr;

protected:
    void AcceptChoice() override;
};
