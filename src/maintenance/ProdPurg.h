#pragma once
// TProdPurgeForm, "Atsargų likučių išvalymas": the stock balance clean-up of the product
// cards in an account, store and code range up to a date (ProdPurgRun), with the choice to
// delete the cards left without lines. Not made over an empty card file (1020). UI thread only.
#include "maintenance/MaintenanceTool.h"
#include "maintenance/ProdPurgRun.h"

class QGroupBox;
class QRadioButton;
class TLookupEdit;

class TProdPurgeForm : public vx::TMaintenanceToolForm {
public:
    explicit TProdPurgeForm(QWidget* aOwner);

    vx::ProdPurgeRequest Request() const;

    TLookupEdit *elFrCtrlAcct = nullptr, *elToCtrlAcct = nullptr;
    TLookupEdit *elFrStore = nullptr, *elToStore = nullptr;
    TLookupEdit *elFrCode = nullptr, *elToCode = nullptr;
    QGroupBox* rgDel = nullptr;
    QRadioButton* rbDelNo = nullptr;
    QRadioButton* rbDelYes = nullptr;

protected:
    vx::ToolOutcome RunTool(const vx::RunHooks& aHooks) override;
};
