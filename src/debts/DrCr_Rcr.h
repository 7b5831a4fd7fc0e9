#pragma once
// TCurrencyRecurringForm, "Valiutinių skolų perskaičiavimas": the revaluation of the debt
// cards at a date (debts/DebtRevaluation.h) with the choice of writing the revaluation lines
// on the cards ("Įrašyti į korteles") and of proposing the journal entry ("Užregistruoti
// ORŽ"), which then waits in the journal-entry form. Runs only in the debt cards' currency
// mode. Made by the main window's "DrCrCurrencyRecurring" action. UI thread only.
#include "ledger/LedgerRunForm.h"

class QGroupBox;

class TCurrencyRecurringForm : public vx::TLedgerRunForm {
public:
    // Raises 1020 when there is no debt card; asks the debts password once shown.
    explicit TCurrencyRecurringForm(QWidget* aOwner);

    // The run button: in currency mode, unless both answers are "Ne".
    void rgClick();
    void Refresh() override { rgClick(); }
    void F10Click() override;

    QGroupBox* rgRec = nullptr;
    QGroupBox* rgTrans = nullptr;
};
