#pragma once
// Printing of a report form (report 1023): one balance row per account of the chart (the
// posted opening and movement of the span, the unposted lines of the journal range, rolled
// up into the summary accounts), then the form's lines in order with the six variables A to
// F, each line's actions run before it prints, formulas evaluated over the variables in cents.
// One-period forms print a line's value in value 1; two-period forms print value 1 in the
// first period group and value 0 in the second. The run only reads. runReportForm works
// without widgets; TRepGenPrintForm (ledger/RepGenPrForm.h) is its dialog. UI thread only.
#include "data/Collect.h"
#include "data/Fld_Dat.h"
#include "ledger/RepGener.h"
#include "shell/Run.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TVexaBtrieve;
struct TReportGrids;
struct period_dates_record_type;

namespace vx::repbal {

// The work row of a report form: [0] before the from-date, [1] from it.
struct account_balance_sheet_class_type {
    code_type Account{};
    char Level = '1';
    code_type Parent{};
    char AccType = 'D';
    int64_t BegBal[2] = {0, 0};  // posted: the opening amount, the movement of the span's periods
    char Group = 0;
    int64_t Amount[2] = {0, 0};  // unposted amounts; after finishing, the two report values L0, L1
    QByteArray SortKey;          // the ACCT key 1 image of Account
};

// The rows in the chart's key 1 order, one per code, found by binary search.
class TABalSheetCollection : public TSortedCollection<account_balance_sheet_class_type> {
public:
    TABalSheetCollection() : TSortedCollection(32, 8, vx::CollectionCap::Uncapped) {}
    int32_t Compare(const account_balance_sheet_class_type* const& aKey1,
                    const account_balance_sheet_class_type* const& aKey2) const override;
    account_balance_sheet_class_type* Find(const code_type& aCode) const;
};

}  // namespace vx::repbal

namespace vx {

inline constexpr uint16_t kReportFormsReport = 1023;

struct ReportFormFiles {
    TVexaBtrieve* Forms = nullptr;      // RPHD
    TVexaBtrieve* FormLines = nullptr;  // RPLN
    TVexaBtrieve* Accounts = nullptr;   // ACCT
    TVexaBtrieve* Headers = nullptr;    // GLTH
    TVexaBtrieve* Lines = nullptr;      // GLTD
};

struct ReportFormRequest {
    QString Code;
    int32_t From = 0;  // integer dates
    int32_t To = 0;
    QString FrJournal, ToJournal;
    bool Cumulative = true;  // "Kaupiamoji"
    bool Round = false;      // "Apvalinti": money texts in whole units
    bool YearStart = false;  // "Tik nuo metų pradžios"
};

struct ReportFormResult {
    int Count = 0;     // every line not set to "Ne" and every unposted line taken; 0 after 1123
    int32_t From = 0;  // the dates after alignment
    int32_t To = 0;
};

// Fills the four grids; aNotice shows the plain message boxes of the run (1123, 1094).
// Raises 1052 (a missing form, header or account), 1033 and 1034 (a formula), RunStopped.
ReportFormResult runReportForm(const ReportFormFiles& aFiles, const period_dates_record_type& aPeriods,
                               const ReportFormRequest& aRequest, const PreviewContext& aTitle,
                               TReportGrids& aGrids, const RunHooks& aHooks = {},
                               const std::function<void(const QString&)>& aNotice = {});

// A formula line's text for the evaluator: every letter A to F becomes its cell A0 to A5
// (all A first, then all B ...).
QString formulaOverCells(const QString& aFormula);

}  // namespace vx
