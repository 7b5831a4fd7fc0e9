#pragma once
// TCloseForm: the period-close dialog ("Laikotarpio pabaiga"), a thin view over
// ClosePeriods: the number of the last period to close with its name and end date, the
// confirmations (printed journals, backup, deletion of the posted entries) and the run.
// Made by the main window's "Close" action.
#include "ledger/LedgerRunForm.h"

class QGroupBox;
class QLineEdit;

class TCloseForm : public vx::TLedgerRunForm {
public:
    explicit TCloseForm(QWidget* aOwner);

    void eToPeriodChange();
    void Refresh() override;
    void F10Click() override;

    QLineEdit* eToPeriod = nullptr;
    QLineEdit* eToName = nullptr;
    QLineEdit* eToDate = nullptr;
    QGroupBox* rgPrinted = nullptr;
    QGroupBox* rgArchive = nullptr;
    QGroupBox* rgDelete = nullptr;
};
