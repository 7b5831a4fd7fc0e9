#pragma once
// TStdTransForm, the card of the standard transactions ("Standartinė operacija", file TRAN
// browsed by code): twelve lines of account, debit/credit letter and formula, checked by
// TStdTrans before a save. An account cell is edited in a pop-up editor whose search button
// asks the chart of accounts (see ledger/Accounts.h); a letter cell in a pop-up pair of
// radios. The code and name edits search the transactions in a list. UI thread only.
#include "ledger/TranRules.h"
#include "shell/Lookup.h"
#include "shell/RecordSearch.h"

#include <memory>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QTableWidget;
class TLookupEdit;

class TStdTransForm : public TLookupForm {
    Q_OBJECT
public:
    explicit TStdTransForm(QWidget* aOwner);
    ~TStdTransForm() override;

    void CreateForm() override;
    void Clear() override;
    void SetData() override;
    void GetData() override;
    void EditSave() override;
    void EditCancel() override;
    void AddStart() override;
    void SetMode(ld_mode_type aMode) override;
    void DefaultCopyData() override;

    // Column 1 (account) or 2 (letter) of a row: places its pop-up editor over the cell.
    void sgFormulasSelectCell(int aRow, int aColumn);
    // Writes a shown pop-up editor's value into its cell and hides it.
    void PickEdit1Exit();
    void RadioGroup1Exit();
    void PickEdit1Click();
    void sbTransClick(TLookupEdit* aEdit);
    void LookupTransDblClick();
    void LookupTransCancelClick();

    vx::TranCardValues Values() const;

    QByteArray oldCode;
    bool Active = false;  // the account editor asked the chart

    TLookupEdit* elCode = nullptr;
    TLookupEdit* elName = nullptr;
    QLineEdit* aeA0 = nullptr;
    QTableWidget* sgFormulas = nullptr;
    TLookupEdit* ButtonedEdit1 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* RadioButtons1 = nullptr;
    QWidget* gbFields = nullptr;            // what the search list covers
    TLookupListView* LookupTrans = nullptr;  // shown while the transactions are searched
    TKeyNumber sKeyNo = keys::TRAN::Code;   // the key of the last search

protected:
    bool event(QEvent* e) override;

private:
    vx::RecordSearch search_{*this, LookupTrans};
    void buildControls();
    void markChanged();
    void place(QWidget* aEditor, int aRow, int aColumn);

    std::unique_ptr<TVexaBtrieve> scanTran_;  // the checks' reads; ldBtr keeps the record shown
    std::unique_ptr<vx::TStdTrans> templates_;
    int editRow_ = -1;
    int editColumn_ = -1;
    int pickRow_ = -1;
    bool showing_ = false;
};
