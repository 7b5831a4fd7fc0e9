#pragma once
// TRebuildNegativeProductsForm, "Neigiamų atsargų likučių koregavimas": the correction of the
// product cards whose stock ends below zero (ProdNegRun). Unlike the other tools it has no
// date, cannot be stopped and refuses every close while it runs; after a run the backup must
// be confirmed again. UI thread only.
#include "maintenance/MaintenanceTool.h"

class TRebuildNegativeProductsForm : public vx::TMaintenanceToolForm {
public:
    explicit TRebuildNegativeProductsForm(QWidget* aOwner);

    bool FormCloseQuery() override;

protected:
    vx::ToolOutcome RunTool(const vx::RunHooks& aHooks) override;
};
