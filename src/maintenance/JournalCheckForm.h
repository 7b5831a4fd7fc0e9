#pragma once
// TJournalCheckForm, "Registravimo žurnalų peržiūra": the journals of the general ledger with
// their entries and counters (maintenance/JournalCheck.h), ticked for repair: a journal with
// entries whose counters differ from its largest numbers is corrected, one without entries that
// is not a system journal is deleted after its question. The questions come first, then the
// whole repair is the run's one transaction. On the maintenance tool frame without its date.
// UI thread only.
#include "maintenance/JournalCheck.h"
#include "maintenance/MaintenanceTool.h"

#include <QTreeWidgetItem>

class QCheckBox;
class QStatusBar;
class QTreeWidget;

// A row of the list with its journal.
class TMyListItem : public QTreeWidgetItem {
public:
    explicit TMyListItem(const vx::JournalCheckRow& aRow);
    void ShowTexts();
    vx::JournalCheckRow Row;
};

class TJournalCheckForm : public vx::TMaintenanceToolForm {
public:
    explicit TJournalCheckForm(QWidget* aOwner);

    // The tick rules, then Execute's gate.
    void lvJournalsItemChecked(QTreeWidgetItem* aItem);
    void UpdateExecute();
    // Lines 1 and 2.
    void ShowStatusLine(int aLine, const QString& aText);
    TMyListItem* Row(int aIndex) const;

    QTreeWidget* lvJournals = nullptr;
    QCheckBox* cbDelete = nullptr;
    QStatusBar* StatusBar2 = nullptr;

protected:
    vx::ToolOutcome RunTool(const vx::RunHooks& aHooks) override;

private:
    bool reversing_ = false;
};
