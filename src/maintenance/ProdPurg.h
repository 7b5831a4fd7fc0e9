#pragma once
// TProdPurgeForm, "Atsargų likučių išvalymas": the stock balance clean-up of the product
// cards in an account, store and code range up to a date (ProdPurgRun), with the choice to
// delete the cards left without lines. The range edits browse the cards as every product dialog
// does. Not made over an empty card file (1020). UI thread only.
#include "maintenance/MaintenanceTool.h"
#include "maintenance/ProdPurgRun.h"
#include "shell/RecordPicker.h"

class QGroupBox;
class QRadioButton;
class TLookupEdit;
class TLookupListView;

class TProdPurgeForm : public vx::TMaintenanceToolForm {
public:
    explicit TProdPurgeForm(QWidget* aOwner);

    vx::ProdPurgeRequest Request() const;
    // The card browser over the group box for a range edit, on the key of its field; the pick
    // writes that field of the chosen card into the edit.
    void sbProductClick(TLookupEdit* aEdit);

    TLookupEdit *elFrCtrlAcct = nullptr, *elToCtrlAcct = nullptr;
    TLookupEdit *elFrStore = nullptr, *elToStore = nullptr;
    TLookupEdit *elFrCode = nullptr, *elToCode = nullptr;
    QGroupBox* rgDel = nullptr;
    QRadioButton* rbDelNo = nullptr;
    QRadioButton* rbDelYes = nullptr;
    TLookupListView* LookupFromProduct = nullptr;  // while browsing

protected:
    vx::ToolOutcome RunTool(const vx::RunHooks& aHooks) override;
    std::optional<vx::RemovalCount> CountRemoved(const vx::RunHooks& aHooks) override;

private:
    vx::RecordPicker browser_{*this, LookupFromProduct};
};
