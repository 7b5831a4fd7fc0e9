#pragma once
// The debt activity report "Skolų aktyvumas" (report 1006): for each customer with debt
// cards in a code range, what stood before the from-date, what came from the from-date to
// the to-date and both together, each split into what is owed to the company ("Mums") and
// by it ("Mūsų"), by code or grouped by the customer's attribute. The build reads only,
// works without widgets (buildDebtActivity) and runs to its end once started; its progress
// still steps. TDrCrActivityReportForm is its dialog. UI thread only.
#include "debts/DebtReportForm.h"

#include <QString>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class TDemoDate;
class TLookupEdit;
struct TReportGrids;

namespace vx {

struct RunHooks;

inline constexpr uint16_t kDebtActivityReport = 1006;

struct DebtActivityRequest {
    int32_t FrDate = 0, ToDate = 0;
    QString FrCode, ToCode;
    QString FrAcct, ToAcct;
    bool AccountFilter = false;  // the account range applies (and the title names it)
    bool ByAttribute = false;    // "Pagal" "Kliento požymį"
    bool Returned = true;        // "Grąžintas skolas"
    bool Code = true, Name = false;  // "Spausdinti"
};

// Answers the customers printed; 1052 for a kind 'C' card whose account the chart lacks.
int buildDebtActivity(const DebtReportFiles& aFiles, const DebtActivityRequest& aRequest, TReportGrids& aGrids,
                      const RunHooks& aHooks);

}  // namespace vx

// "Skolų aktyvumas": the dates, the code and account ranges with the debt-card browser,
// "Pagal", "Grąžintas skolas" and what to print; the report button builds report 1006.
// The account range applies exactly while an account edit differs from its text of the
// dialog's opening. Not created without cards (1020).
class TDrCrActivityReportForm : public vx::TDebtReportForm {
    Q_OBJECT
public:
    explicit TDrCrActivityReportForm(QWidget* aOwner);

    void F10Click() override;
    void dtDateChange();
    vx::DebtActivityRequest Request() const;
    void AddChoices(vx::ReportChoices& aChoices) const override;

    TDemoDate* dtFrDate = nullptr;
    TDemoDate* dtToDate = nullptr;
    TLookupEdit* elFrCode = nullptr;
    TLookupEdit* elToCode = nullptr;
    TLookupEdit* elFrAcct = nullptr;
    TLookupEdit* elToAcct = nullptr;
    QButtonGroup* rgSort = nullptr;
    QButtonGroup* rgPaid = nullptr;
    QCheckBox* cbCode = nullptr;
    QCheckBox* cbName = nullptr;

private:
    QString flAcctFrom_, flAcctTo_;  // the account texts of the dialog's opening
    vx::DebtCardRanges offered_;
};
