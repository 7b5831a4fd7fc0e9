#pragma once
// TUpgradeForm, "Konvertuoti į dabartinį formatą": re-creates every data file of the open
// company and the shared register of companies and rates in the record manager's current
// format (maintenance/ConvertDataFile.h), one row per file with its record count and version.
// The run passes the destructive tools' gate first. Modeless; the run happens on the UI thread,
// and a close asked while it works undoes it whole and closes the window.
#include "maintenance/DataFileRows.h"
#include "shell/Lookup.h"

#include <map>

class TUpgradeForm : public TPookupForm {
    Q_OBJECT
public:
    explicit TUpgradeForm(QWidget* aOwner);

    void F10Click();
    void Cancel();

    // The row of each kind the run takes.
    const vx::DataFileRow& Row(db_type aDb) const { return rows_.at(aDb); }

private:
    std::map<db_type, vx::DataFileRow> rows_;
};
