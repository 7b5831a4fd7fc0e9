#pragma once
// TDrCrPurgeForm, "Skolų sutvarkymas": shortens the customers' and suppliers' debt cards (kind
// 'C') up to a date. On each card in the ranges the lines up to the date are set against each
// other, a debit against a credit, so that a settled debt and its repayments go and only the
// open part stays; optionally everything up to the date becomes one line "LIKUTIS". A rounding
// line keeps the card's sum of rounded nets up to the date as it was, the card's Balance is
// summed again and a card left empty can go. The whole run is one transaction. UI thread only.
#include "maintenance/CardCleanUp.h"

#include "data/DrCr_Dat.h"

#include <functional>
#include <memory>
#include <vector>

class QListWidget;
class QRadioButton;
class QTreeWidget;
class TDrCrLineCollection;
class TLookupEdit;

namespace vx {

// Sets the in-scope lines of aList (dated on or before aToDate) against each other in list
// order: each line meets the lines before it while it is not settled; the larger of a
// positive and a negative line absorbs the smaller, equal ones both go. The lines that went
// are appended to aRemoved.
void netDrCrLines(TDrCrLineCollection& aList, std::vector<std::unique_ptr<drcr_line_class_type>>& aRemoved,
                  std::int32_t aToDate);

struct DrCrPurgeRange {
    QString FromCode, ToCode;  // customer codes, cut to 10 characters
    QString FromAcct, ToAcct;  // control accounts, cut to 10 characters
};

struct DrCrPurgeOptions {
    std::int32_t ToDate = 0;
    bool DeleteEmpty = false;  // "Ištrinti nulines skolas"
    bool BalanceOnly = false;  // "SAF-T tik neapmokėtą likutį"
    bool CurrencyMode = false;
    // Walks and counts as the run would, writing nothing: the count before the question.
    bool CountOnly = false;
};

struct DrCrPurgeCount {
    int Processed = 0;
    int LinesDeleted = 0;
    int CardsDeleted = 0;
    bool Stopped = false;
};

// What the run tells its dialog: the card's side (the group of its control account, 0 when
// the account is gone, which is also shown as 1052) and its lines after each matching.
struct DrCrPurgeView {
    std::function<void(char aGroup)> cardSide;
    std::function<void(const TDrCrLineCollection& aLines)> lines;
};

DrCrPurgeCount purgeDrCrCards(TxBtrieve& aDchd, TxBtrieve& aDcln, TxBtrieve& aAcct, const DrCrPurgeRange& aRange,
                              const DrCrPurgeOptions& aOptions, const RunHooks& aHooks, const DrCrPurgeView& aView);

}  // namespace vx

class TDrCrPurgeForm : public vx::TCardCleanUpForm {
public:
    explicit TDrCrPurgeForm(QWidget* aOwner);

    // The right button of a range edit: the card browser on the key of the edit's Tag.
    void sbCodeClick(TLookupEdit* aEdit);
    // The control account's group and the amount column's caption; 1052 when it is gone.
    void SetCardSide(char aGroup, const code_type& aAccount);
    void ShowCardLines(const TDrCrLineCollection& aLines);

    TLookupEdit* elFrCode = nullptr;
    TLookupEdit* elToCode = nullptr;
    TLookupEdit* elFrAcct = nullptr;
    TLookupEdit* elToAcct = nullptr;
    QRadioButton* rgDelNo = nullptr;
    QRadioButton* rgDelYes = nullptr;
    QRadioButton* rzrgBalanceNo = nullptr;
    QRadioButton* rzrgBalanceYes = nullptr;
    QTreeWidget* lvHeader = nullptr;
    QListWidget* lbLines = nullptr;
    char dcGroup = 0;
    int nTotal = 0;

protected:
    vx::ToolOutcome RunTool(const vx::RunHooks& aHooks) override;
    std::optional<vx::RemovalCount> CountRemoved(const vx::RunHooks& aHooks) override;

private:
    vx::DrCrPurgeCount purge(const vx::RunHooks& aHooks, bool aCountOnly);
};
