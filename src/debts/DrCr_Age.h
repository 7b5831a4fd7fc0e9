#pragma once
// The debt ageing report "Skolų senumas" (report 1005): each customer's balance on its debt
// cards as of a to-date, split into five age columns whose widths in days the user sets,
// and with "Terminas" a column of what is not yet due by its due date. Payments come off
// the oldest amounts first, in the cards' stored line order; customers are listed from the
// largest balance down. The build reads only and works without widgets (buildDebtAging);
// TDrCrAgingReportForm is its dialog. UI thread only.
#include "debts/DebtReportForm.h"

#include <QString>
#include <array>
#include <cstdint>

class TNumInp;
class QCheckBox;
class QButtonGroup;
class TDemoDate;
struct TReportGrids;

namespace vx {

struct RunHooks;

inline constexpr uint16_t kDebtAgingReport = 1005;

struct DebtAgingRequest {
    QString FrCode, ToCode;
    QString FrAcct, ToAcct;
    int32_t ToDate = 0;
    std::array<int, 4> Days{7, 7, 7, 7};  // the widths of the first four columns
    bool Term = false;                    // "Terminas": amounts by their due dates
    bool Name = true, Address = true, Phone = true;  // the customer's text
    bool AccountLine = false;  // the title names the account range
};

// Lines the chart has no account for raise 1052; RunStopped when the hooks ask to stop.
// Answers the customers taken (0: nothing to show).
int buildDebtAging(const DebtReportFiles& aFiles, const DebtAgingRequest& aRequest, TReportGrids& aGrids,
                   const RunHooks& aHooks);

}  // namespace vx

// "Skolų senumas": the to-date, the code and account ranges with the debt-card browser, the
// four day counts, "Terminas" and the parts of the debtor's text; the report button builds
// report 1005. The account line of the title comes when the account range changed since
// the last report (the dialog's opening before the first). Not created without cards (1020).
class TDrCrAgingReportForm : public vx::TDebtReportForm {
    Q_OBJECT
public:
    explicit TDrCrAgingReportForm(QWidget* aOwner);

    void F10Click() override;
    // Any to-date is accepted: the report button stays lit.
    void dtDateChange();
    vx::DebtAgingRequest Request() const;
    void AddChoices(vx::ReportChoices& aChoices) const override;

    TDemoDate* dtToDate = nullptr;
    TLookupEdit* elFrCode = nullptr;
    TLookupEdit* elToCode = nullptr;
    TLookupEdit* elFrAcct = nullptr;
    TLookupEdit* elToAcct = nullptr;
    std::array<TNumInp*, 4> niAging{};
    QButtonGroup* rgTerm = nullptr;
    QCheckBox* cbName = nullptr;
    QCheckBox* cbAddress = nullptr;
    QCheckBox* cbPhone = nullptr;

private:
    // The ranges of the dialog's opening: every run over other accounts says so in its title,
    // the same range run twice alike, so that a page never hides that it lists some accounts.
    vx::DebtCardRanges offered_;
    std::array<int, 4> offeredDays_{};
};
