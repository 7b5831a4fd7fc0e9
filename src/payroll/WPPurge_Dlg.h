#pragma once
// TWPPurgeForm, "Atlyginimų žiniaraščių ištrynimas": deletes the advance sheets and the pay
// sheets (payroll/SheetPurge.h) up to a date once the user states that a backup exists, each
// kind after the periodic-operations right, in a transaction of its own. A kind whose header
// file is empty cannot be chosen; with both empty the dialog is not created (1020). Closing the
// dialog during a run ends it after the sheet being deleted. UI thread only.
#include "ledger/LedgerRunForm.h"

class QCheckBox;
class QGroupBox;
class TMyDateTimePicker;

class TWPPurgeForm : public vx::TLedgerRunForm {
public:
    explicit TWPPurgeForm(QWidget* aOwner);

    // "Vykdyti" only with a kind checked and "Taip"; the answer pink while it is "Ne".
    void Valid();
    void Refresh() override { Valid(); }
    void F10Click() override;

    QCheckBox* cbAdvances = nullptr;
    QCheckBox* cbWagePayments = nullptr;
    TMyDateTimePicker* dtToDate = nullptr;
    QGroupBox* rgCheckArchive = nullptr;

private:
    // One kind's run; false when it ended the whole run (a refused right, a stop, 1097).
    bool purgeKind(db_type aHeaders, db_type aLines, TKeyNumber aLineKey, const QString& aTitle,
                   const QString& aNothing, const QString& aDone, bool aBoth);
};
