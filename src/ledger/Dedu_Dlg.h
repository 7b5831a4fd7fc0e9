#pragma once
// TDeduForm, the card of the tax and deduction codes ("Atskaitymas", file WDED browsed by
// code): the code's mode, SAF-T type, ledger accounts and sixteen formula lines, with the
// checks of TDeduCodes before a save and the insert and delete of formula lines. The debit
// account is kept inside line 16, which the card never lets the user edit. Accounts are
// picked from the chart of accounts (see ledger/Accounts.h); the code, group and name edits
// search the codes in a list on their keys. UI thread only.
#include "ledger/DeduRules.h"
#include "shell/Lookup.h"
#include "shell/RecordSearch.h"

#include <memory>

class QButtonGroup;
class QLineEdit;
class QStyledItemDelegate;
class QTableWidget;
class TLookupEdit;

class TDeduForm : public TLookupForm {
    Q_OBJECT
public:
    explicit TDeduForm(QWidget* aOwner);
    ~TDeduForm() override;

    void CreateForm() override;
    void Clear() override;
    void SetData() override;
    void GetData() override;
    void EditSave() override;
    void AddStart() override;
    void EditStart() override;
    void SetMode(ld_mode_type aMode) override;
    void DefaultCopyData() override;
    void Delete() override;

    void LineUp();
    void LineDelete();
    void sbAccountClick(TLookupEdit* aEdit);
    void sbDeduClick(TLookupEdit* aEdit);
    void LookupDeduDblClick();
    void LookupDeduCancelClick();
    void AcctChange(TLookupEdit* aEdit);

    // The sixteen formula rows as shown.
    QStringList FormulaRows() const;
    void SetFormulaRows(const QStringList& aRows);
    int CurrentRow() const;  // 1-based
    vx::DeduCardValues Values() const;

    QByteArray oldCode;
    TLookupEdit* Active = nullptr;

    TLookupEdit* eLookupCode = nullptr;
    TLookupEdit* eLookupGroup = nullptr;
    TLookupEdit* eLookupName = nullptr;
    QButtonGroup* rgMode = nullptr;
    QButtonGroup* rzrgTaxType = nullptr;
    TLookupEdit* elLookupCrAcct = nullptr;
    TLookupEdit* elLookupDbAcct = nullptr;
    QLineEdit* sCrAccount = nullptr;
    QLineEdit* sDbAccount = nullptr;
    QTableWidget* veFormulas = nullptr;
    QWidget* gbFields = nullptr;                  // what the search list covers
    TLookupListView* LookupDedu = nullptr;        // shown while the codes are searched
    TKeyNumber sKeyNo = keys::WDED::Code;         // the key of the last search

protected:
    bool event(QEvent* e) override;

private:
    // The formula line A1 of the group's VAT code wants, shown in the grid's heading and hints.
    void showVatLineForm();
    void buildControls();
    void markChanged();
    void lineButtons();

    vx::RecordSearch search_{*this, LookupDedu};
    std::unique_ptr<TVexaBtrieve> scanWded_;  // the checks' reads; ldBtr keeps the record shown
    std::unique_ptr<vx::TDeduCodes> codes_;
    QStringList stored_;                       // the rows as read, for the change test
    bool showing_ = false;
    QStyledItemDelegate* formulaDelegate_ = nullptr;
};
