#pragma once
// The debts report "Skolos" (report 1030): what the customers owe the company and what it
// owes them on the debt cards as of a to-date, as balances or with the documents still open
// after first-in-first-out matching, their due dates and the overdue part, in one of five
// orders. A card's lines are read up to the to-date before they are matched, so the
// matching is the one of that day; every amount is in the home currency. The build reads
// only and works without widgets (buildDebtsReport); TCreditReportForm is its dialog.
// UI thread only.
#include "debts/DebtReportForm.h"

#include <QPointer>
#include <QString>
#include <cstdint>

class QButtonGroup;
class QLineEdit;
class TDemoDate;
class TLookupEdit;
class TLookupListView;
struct TReportGrids;

namespace vx {

struct RunHooks;

inline constexpr uint16_t kDebtsReport = 1030;

// The items of the dialog's groups, in their order.
enum class DebtsOrder { Customer, Account, Side, Net, Attribute };  // "Pagal"
enum class DebtsDocs { No, Yes, NoPayments };                        // "Dokumentus"
enum class DebtsTerm { No, Yes, All };                               // "Terminas"
enum class DebtsNegatives { No, Yes, Only };                         // "Neigiamus"

struct DebtsReportRequest {
    QString FrAcct, ToAcct;  // control accounts, both bounds included
    QString FrCode, ToCode;  // customer codes
    QString FrPty, ToPty;    // customer attributes
    int32_t ToDate = 0;
    int32_t FrDate = 0;      // 0: no lower bound
    DebtsOrder Order = DebtsOrder::Customer;
    DebtsDocs Docs = DebtsDocs::No;
    bool Paid = false;       // "Apmokėtus"
    bool Nulls = false;      // "Nulius"
    DebtsTerm Term = DebtsTerm::No;
    DebtsNegatives Negatives = DebtsNegatives::No;
    bool Merge = false;      // "Sudengti"
};


// The ranges the dialog opens with: the first and last control account and customer code of
// the cards, the first and last attribute of the customers; to-date aToday. 1020 ("Skolos",
// "Kliento") when the cards or the customers are none.
DebtsReportRequest debtsReportDefaults(const DebtReportFiles& aFiles, int32_t aToday);

// Appends the title after what the caller put in the title grid (the company rows), fills
// the other grids and answers the count: customers taken in the order by customer, lines
// read in the others. Raises 1052, 1087 and 1133 as the data demand, and RunStopped when
// the hooks ask to stop; the grids are then incomplete.
int buildDebtsReport(const DebtReportFiles& aFiles, const DebtsReportRequest& aRequest, TReportGrids& aGrids,
                     const RunHooks& aHooks);

}  // namespace vx

// "Skolos": the ranges with their lookups, the dates and the six option groups; the report
// button (F2) builds report 1030 into a new viewer, printed at once with Ctrl held. Closing
// the dialog during a build stops it and closes the dialog. Not created without cards or
// customers (1020).
class TCreditReportForm : public vx::TDebtReportForm {
    Q_OBJECT
public:
    explicit TCreditReportForm(QWidget* aOwner);

    void CreateForm() override;
    void F10Click() override;
    void rgDocsClick();
    void dtDateChange();
    void sbPropertyClick(TLookupEdit* aEdit);
    vx::DebtsReportRequest Request() const;
    void AddChoices(vx::ReportChoices& aChoices) const override;

    TLookupEdit* elFrAcct = nullptr;
    TLookupEdit* elToAcct = nullptr;
    TLookupEdit* elFrCode = nullptr;
    TLookupEdit* elToCode = nullptr;
    TLookupEdit* elFrPty = nullptr;
    TLookupEdit* elToPty = nullptr;
    TDemoDate* dtToDate = nullptr;
    QLineEdit* eFrDate = nullptr;
    QButtonGroup* rgSort = nullptr;
    QButtonGroup* rgDocs = nullptr;
    QButtonGroup* rgPaid = nullptr;
    QButtonGroup* rgNull = nullptr;
    QButtonGroup* rgTerm = nullptr;
    QButtonGroup* rgNeg = nullptr;
    QButtonGroup* rgMerge = nullptr;
    TLookupListView*& LookupFromCustomer = OtherLookup;

private:
    vx::DebtsReportRequest offered_;
};
