#pragma once
// TRebuildForm, "Duomenų restauravimas": salvages the ticked pairs of document header and line
// tables of the open company (maintenance/SalvageHeaderLine.h), one after another, on the
// maintenance tool frame without its date. Execute needs "Taip" and a ticked box; a company
// kept on a server is not salvaged (its tables are kept whole by the server), and the dialog
// then only says so. A close asked during a run stops the copy before its next record, swaps
// nothing and closes the window. UI thread only.
#include "maintenance/MaintenanceTool.h"

#include <array>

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

private:
    bool onServer_ = false;
};
