#pragma once
// TRebuildForm, "Duomenų restauravimas": salvages the general ledger when its box is ticked
// (maintenance/SalvageGeneralLedger.h), then the ticked pairs of document header and line
// tables of the open company (maintenance/SalvageHeaderLine.h), one after another, on the
// maintenance tool frame without its date. Execute needs "Taip" and a ticked box; a company
// kept on a server is not salvaged (its tables are kept whole by the server), and the dialog
// then only says so. A close asked during a run stops the copy before its next record, swaps
// nothing and closes the window. UI thread only.
#include "maintenance/MaintenanceTool.h"

#include <array>

namespace vx {
struct SalvageHooks;
enum class GlSalvageEnd;
}  // namespace vx

class QCheckBox;
class QStatusBar;

class TRebuildForm : public vx::TMaintenanceToolForm {
public:
    explicit TRebuildForm(QWidget* aOwner);

    // Execute follows "Taip" and the boxes.
    void cbClick();
    // Lines 1 to 7, top to bottom; the text shown at once, the window's events run.
    void ShowStatusLine(int aLine, const QString& aText);
    QString StatusLineText(int aLine) const;

    QCheckBox* cbGL = nullptr;
    // In the order of the salvage pairs.
    std::array<QCheckBox*, 9> cbPairs{};
    std::array<QStatusBar*, 7> StatusBars{};

protected:
    vx::ToolOutcome RunTool(const vx::RunHooks& aHooks) override;
    // The ledger's salvage with the run's texts and its two small windows; the result line and
    // the list of what it left out shown.
    vx::GlSalvageEnd SalvageGeneralLedger(const vx::SalvageHooks& aHooks, vx::ToolOutcome& aOutcome);

private:
    bool onServer_ = false;
};
