#pragma once
// TAcctForm, the chart of accounts ("Sąskaitų planas"): the accounts as a tree, their add,
// child, edit and delete, the SAF-T mapping and the balance breakdown, over TAcctChart (the
// rules). It is also the program's account picker. How a dialog asks for an account:
//   1. chart = vx::AskChartForAccount(mainForm, edit->text()): finds the open chart among the
//      main form's children, or opens it, brings it forward and sends it WM_DBLOCATE
//      (WParam dbACCT, Text = the code to show). A locate sent before the tree exists is
//      served when the tree is built.
//   2. Remember which of your edits asked. A double-click in the chart sends WM_DBPICKED to
//      every window the main form owns: WParam dbACCT, LParam the account's record position
//      (0 when no account was selected). Act only when one of your edits asked, WParam is
//      dbACCT and LParam is not 0; read ACCT by that position (GetDirect) and take its Code.
//      Whether a summary account ('m') is accepted is your own rule.
// The code and name edits search the chart in a list on their keys. UI thread only.
#include "ledger/AcctChart.h"
#include "ledger/SaftClassifier.h"
#include "shell/Lookup.h"
#include "shell/RecordSearch.h"

#include <QComboBox>
#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QLabel;
class QGroupBox;
class QLineEdit;
class TLookupEdit;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The SAF-T combo: items that may not be chosen (headings) are drawn greyed, skipped by Up
// and Down and refused when the list closes on them.
class TRzComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TRzComboBox(QWidget* parent = nullptr);

    void SetItems(const std::vector<TSaftComboItem>& aItems);
    const std::vector<TSaftComboItem>& Items() const { return items_; }
    bool Selectable(int aIndex) const;

    void showPopup() override;
    void hidePopup() override;
    bool ListOpen() const { return dFlag; }

signals:
    void Beeped();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void beep();

    std::vector<TSaftComboItem> items_;
    bool dFlag = false;
};

class TAcctForm : public TLookupForm {
    Q_OBJECT
public:
    explicit TAcctForm(QWidget* aOwner);
    ~TAcctForm() override;

    void CreateForm() override;
    void Clear() override;
    void SetMode(ld_mode_type aMode) override;
    void EditStart() override;
    void EditCancel() override;
    void EditSave() override;
    void AddStart() override;
    void Delete() override;
    void NextAfterDelete() override;
    void GetData() override;
    void SetData() override;
    void Size() override;

    void AddChildButtonClick();
    void LocateAccount();
    void TreeView1Change();
    void TreeView1DblClick();
    void sbCodeClick();
    void sbNameClick();
    void LookupAcctDblClick();
    void LookupAcctCancelClick();
    void sbBalClick();
    void sbBalCancelClick();
    void trgGroupClick();
    void trgTypeClick();

    // The tree in walking order (depth first, parents before children).
    QList<QTreeWidgetItem*> TreeItems() const;
    int32_t NodePosition(const QTreeWidgetItem* aNode) const;
    QTreeWidgetItem* SelectedNode() const;
    vx::TAcctChart& Chart() { return *chart_; }

    QString Act;                       // pending locate text
    bool subFlag = false;              // the add in progress is a Child add
    QByteArray oldCode;                // code when the edit began, empty when adding
    QTreeWidgetItem* tmpAdd = nullptr;
    QTreeWidgetItem* oldSel = nullptr;
    bool treeBuilt = false;

    QWidget* gbOuter = nullptr;  // the tree and the fields, which the search list covers
    QSplitter* Splitter1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    TLookupEdit* eCode = nullptr;
    TLookupEdit* eName = nullptr;
    TLookupListView* LookupAcct = nullptr;  // shown while the accounts are searched
    QLineEdit* sParent = nullptr;
    QLineEdit* sParentParent = nullptr;
    QLineEdit* sLevel = nullptr;
    QLineEdit* sBegBal = nullptr;
    QLineEdit* sCurrentBal = nullptr;
    QGroupBox* gbType = nullptr;
    QButtonGroup* trgType = nullptr;
    QGroupBox* gbGroup = nullptr;
    QButtonGroup* trgGroup = nullptr;
    TRzComboBox* rzcbSAFTAccount = nullptr;
    QLabel* lSaftHint = nullptr;  // "SAF-T pagal grupę", its hint which codes the group offers
    QGroupBox* gbBalance = nullptr;
    QToolButton* sbBal = nullptr;
    QToolButton* sbBalCancel = nullptr;
    QTreeWidget* ListView1 = nullptr;

protected:
    bool event(QEvent* e) override;

private:
    void buildControls();
    void buildTree();
    void WMLocateAccount(const class TWindowMessage& m);
    void refillSaft();
    void setGroupIndex(int aIndex);
    void setTypeIndex(int aIndex);
    void setRadiosEnabled(bool aGroup, bool aType);
    void eCodeChange();
    void showCommands(const account_record_type* aRec, QTreeWidgetItem* aNode);
    void saftColour();
    void searchAccounts(TKeyNumber aKey, const QString& aStart);

    vx::RecordSearch search_{*this, LookupAcct};

    std::unique_ptr<TVexaBtrieve> scanAcct_;  // the chart's reads; ldBtr keeps the record shown
    std::unique_ptr<vx::TAcctChart> chart_;
    bool refreshing_ = false;
};

namespace vx {

// Finds the chart of accounts among aMainForm's windows or opens it, brings it forward and
// asks it to show aText. Returns the chart.
TAcctForm* AskChartForAccount(QWidget* aMainForm, const QString& aText);

// The chart's answer to an edit that asked (step 2 above): when aMessage picks an account
// that aAccept takes (every account when it is empty), its code goes into aEdit, which is
// disabled while the account is read. False when aMessage is no pick of an account.
bool TakePickedAccount(TVexaBtrieve& aAccounts, QLineEdit* aEdit, const TWindowMessage& aMessage,
                       const std::function<bool(const account_record_type&)>& aAccept = {});

}  // namespace vx
