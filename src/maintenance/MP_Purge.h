#pragma once
// TMPPurgeForm, "Banko ir kasos dokumentų ištrynimas": deletes the money documents (payment
// orders, direct debits, cash orders and receipt vouchers, one file told apart by the kind
// letter) dated on or before a date, of all kinds or of the kinds ticked. The whole run is one
// transaction, so a failure leaves no trace of it; every ticked kind is looked for before it
// begins, and a kind with no document at all stops the run with 1052 before anything goes.
// Journal entries, debt and accountable-person lines made from the documents stay.
// UI thread only.
#include "maintenance/MaintenanceTool.h"

#include <array>
#include <vector>

class QCheckBox;

namespace vx {

// A kind of money document as the purge names it; 'A' stands for every kind.
struct MoneyDocumentKind {
    char Letter;
    const char* Caption;  // its check box
    const char* Word;     // in 1052 and 1097
    const char* Status;   // the status line when the kind starts
    const char* Success;  // the status line when it is done
};
// The six kinds in the order a run takes them, then 'A'.
const std::array<MoneyDocumentKind, 7>& moneyDocumentKinds();
const MoneyDocumentKind& moneyDocumentKind(char aLetter);

// 1052 with the kind's word when MPTH holds no document of the kind (of any kind for 'A').
void requireMoneyDocuments(TVexaBtrieve& aMpth, char aLetter);

// Deletes the documents of the kind dated on or before aToDate, in date order, inside the
// transaction the caller holds; stops before a document once the hooks ask. Answers how many
// went, and whether it was stopped.
struct MoneyPurgeCount {
    int Deleted = 0;
    bool Stopped = false;
};
MoneyPurgeCount purgeMoneyKind(TVexaBtrieve& aMpth, char aLetter, std::int32_t aToDate, const RunHooks& aHooks);

// The documents of the kinds that a purge up to aToDate would delete, read by the date key
// alone; each kind is looked for first (1052), as the purge does.
int countMoneyDocuments(TVexaBtrieve& aMpth, const std::vector<char>& aLetters, std::int32_t aToDate);

// The whole purge of the kinds (in the order given): each looked for first, then one
// transaction of the hooks over them all; a stop ends it after the current document and
// commits. Answers the count of each kind run.
std::vector<MoneyPurgeCount> purgeMoneyDocuments(TVexaBtrieve& aMpth, const std::vector<char>& aLetters,
                                                 std::int32_t aToDate, const RunHooks& aHooks);

}  // namespace vx

class TMPPurgeForm : public vx::TMaintenanceToolForm {
public:
    explicit TMPPurgeForm(QWidget* aOwner);

    // cbCash ticked ticks every kind; a kind's box ticks cbCash exactly when all six are.
    void cbCashClick();
    void cbCashesClick();

    QCheckBox* cbCash = nullptr;
    // In the order of the run: C, R, P, U, B, D.
    std::array<QCheckBox*, 6> cbKinds{};

protected:
    vx::ToolOutcome RunTool(const vx::RunHooks& aHooks) override;
    std::optional<vx::RemovalCount> CountRemoved(const vx::RunHooks& aHooks) override;

private:
    std::vector<char> letters() const;
};
