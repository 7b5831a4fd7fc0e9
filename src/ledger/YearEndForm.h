#pragma once
// TYearEndForm: the year-end dialog ("ORŽ metų užbaigimas"), a thin view over CloseYear:
// the income-and-expense summary account and the optional profit/loss account (detail
// accounts of group 'N', picked from the chart through WM_DBLOCATE / WM_DBPICKED), the
// three confirmations and the run. Made by the main window's "YearEnd" action.
#include "ledger/LedgerRunForm.h"

class QGroupBox;
class QLineEdit;

class TYearEndForm : public vx::TLedgerRunForm {
public:
    explicit TYearEndForm(QWidget* aOwner);

    // Colours the first failing field and enables the run only when everything holds.
    bool Valid();
    void Refresh() override { Valid(); }
    void F10Click() override;
    // Asks the chart of accounts for the account of an edit.
    void sbAcctClick(QLineEdit* aEdit);

    QLineEdit* eSummary = nullptr;
    QLineEdit* eProfit = nullptr;
    QGroupBox* rgPosted = nullptr;
    QGroupBox* rgClosed = nullptr;
    QGroupBox* rgArchive = nullptr;

protected:
    bool event(QEvent* e) override;

private:
    QLineEdit* asking_ = nullptr;
};
