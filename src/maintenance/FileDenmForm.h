#pragma once
// TFileDenominForm, the money conversion: every amount and price of the open company times
// one factor, in one transaction. "Perėjimas prie Euro" fixes the factor at 1 / 3.4528 and
// asks for the rounding-difference account (a detail account of equity); "Pinigų
// denominavimas" takes the factor typed, the account optional. It uses the maintenance tools'
// frame without the date; a run cannot be stopped or the window closed while it goes, passes
// the destructive gate, and leaves the backup answer at "Ne" so that no second run follows
// unasked. UI thread only.
#include "maintenance/MaintenanceTool.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TLookupEdit;
class TNumInp;

class TFileDenominForm : public vx::TMaintenanceToolForm {
public:
    TFileDenominForm(QWidget* aOwner, bool aEuro);

    // The buttons' and the factor edits' handler: whether Execute may run.
    void Check();
    // Whether the account edit may be run with; paints it.
    bool CheckCerrAcct();
    void AcctChange();
    void sbAcctClick();
    // The factor as the edits read (a text that is no number counts as 1); aValid tells.
    double Factor(bool* aValid = nullptr) const;

    bool FormCloseQuery() override;

    QGroupBox* GroupBox2 = nullptr;
    QComboBox* cbTarget = nullptr;
    QComboBox* cbSource = nullptr;
    TNumInp* niMultiply = nullptr;
    TNumInp* niDivide = nullptr;
    TLookupEdit* elCerrAcct = nullptr;
    QLabel* imOK = nullptr;
    QLabel* imFail = nullptr;
    bool fEuro = false;
    QLineEdit* Active = nullptr;

protected:
    bool event(QEvent* e) override;
    vx::ToolOutcome RunTool(const vx::RunHooks& aHooks) override;
};
