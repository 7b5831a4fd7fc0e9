#pragma once
// TCloseREAForm: the closing of income and expense accounts ("Pajamų/sąnaudų uždarymas "),
// a thin view over CloseIncomeExpense: the journal (picked from its lookup list), the income
// and expense summary account and the optional profit or loss account (detail accounts of
// group 'N', picked from the chart through WM_DBLOCATE / WM_DBPICKED), the closing date and
// the run. Made by the main window's "CloseREAccts" action.
#include "ledger/LedgerCodePick.h"
#include "shell/RecordPicker.h"
#include "ledger/LedgerRunForm.h"

class QLineEdit;

class TCloseREAForm : public vx::TLedgerRunForm {
public:
    explicit TCloseREAForm(QWidget* aOwner);

    // Colours the failing fields and enables the run only when date, accounts and journal
    // hold.
    bool Valid();
    void Refresh() override { Valid(); }
    void F10Click() override;
    // Asks the chart of accounts for the account of an edit.
    void sbAcctClick(QLineEdit* aEdit);
    // The journal list over the fields, at the journal edit's text; a pick fills the edit.
    void sbJournalClick();
    void LookupFromJournalDblClick() { journalLookup_.DblClick(); }
    void LookupFromJournalCancelClick() { journalLookup_.End(); }

    TLookupEdit* elJournal = nullptr;
    TLookupEdit* elClearToAcct = nullptr;
    TLookupEdit* elProfitLossAcct = nullptr;
    TLookupListView* LookupFromJournal = nullptr;  // shown while a journal is looked up

protected:
    bool event(QEvent* e) override;

private:
    QLineEdit* Active = nullptr;
    vx::RecordPicker journalLookup_{*this, LookupFromJournal};
};
