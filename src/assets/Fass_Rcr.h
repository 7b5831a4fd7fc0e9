#pragma once
// TFixedAssetsRecurringForm, "Ilgalaikio turto nusidėvėjimas": the monthly depreciation run
// (assets/FAssRun.h) at a date, with the choice of writing the amounts into the assets' lines
// ("Įrašyti į korteles") and of proposing the collective journal entry ("Užregistruoti
// ORŽ"), which then waits in the journal-entry form after the lines are committed. Open asset
// cards are told when lines were written. Made by the main window's "FixedAssetsRecurring"
// action. UI thread only.
#include "ledger/LedgerRunForm.h"

class QGroupBox;
class TMyDateTimePicker;

class TFixedAssetsRecurringForm : public vx::TLedgerRunForm {
public:
    // Raises 1020 when the company has no asset.
    explicit TFixedAssetsRecurringForm(QWidget* aOwner);

    // The run button: unless both answers are "Ne" (and the date is a date).
    void rgClick();
    void Refresh() override { rgClick(); }
    void F10Click() override;

    TMyDateTimePicker* dtDate = nullptr;
    QGroupBox* rgRec = nullptr;
    QGroupBox* rgTrans = nullptr;
};
