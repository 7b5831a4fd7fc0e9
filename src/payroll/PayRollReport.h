#pragma once
// The payroll summary ("Darbo užmokesčio suvestinė", report 1033) without widgets: the stored
// pay sheets of a period range totalled for a person range, one row per person (or per pay line
// for "Mėnesinis") with its earnings, deductions, employer and additional taxes merged by code,
// laid out as label-and-amount blocks per person ("Sumas"), blocks per person and month ("Pagal
// mėnesius") or the pay-sheet table of the settings' column groups ("Žiniaraštis",
// "Mėnesinis"). The two table layouts store in upper case the person code of a pay line they
// read in another case (one update each, in one transaction of the hooks); nothing else is
// written. UI thread only.
#include "data/Wage_Utl.h"
#include "payroll/PaySheetLayout.h"
#include "payroll/PersonRange.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

class TVexaBtrieve;
struct TReportGrids;

namespace vx {

struct RunHooks;

inline constexpr std::uint16_t kPayRollReport = 1033;

enum class PayReportType { Sums, Months, Sheet, Monthly };

struct PayReportFiles {
    TVexaBtrieve& Persons;     // vexaPERS
    TVexaBtrieve& PayCodes;    // vexaWEXT
    TVexaBtrieve& Deductions;  // vexaWDED
    TVexaBtrieve& Sheets;      // vexaWPHD
    TVexaBtrieve& Lines;       // vexaWPLN
};

struct PayReportRequest {
    std::int32_t FrDate = 0;
    std::int32_t ToDate = 0;
    PersonRange Persons;
    PayReportType Type = PayReportType::Sums;
    char SortMode = 0;                   // PaySortMode
    PaySheetColumns Columns;             // the table layouts' column groups
    QString FinanceManager;              // "DEFAULT MANAGER", the table's signature row
};

// Adds a pay line to a row: its employer-tax amounts under aEmployerCodes (the codes of its
// sheet's header), its earnings, deductions and additional tax merged by code (a new code
// takes the next free entry), its days, tax-free amount and advance summed. A full list raises
// 1105 with its name and size.
void addPayLineToRow(wy_line_record_type& aRow, const wage_payment_line_record_type& aLine,
                     const std::array<code_type, 4>& aEmployerCodes);
// Adds a row to a totals row the same way.
void addRowToRow(wy_line_record_type& aTotal, const wy_line_record_type& aRow);

// The rows of "Sumas", "Žiniaraštis" and "Mėnesinis": the pay lines of the sheets from the
// from date to the to date whose person lies in the range, one row per person code compared in
// upper case ("Mėnesinis": per line), in the pay lines' order.
std::unique_ptr<TYearLineCollection> collectYearLines(const PayReportFiles& aFiles, const PayReportRequest& aRequest,
                                                      const RunHooks& aHooks);

// Fills the grids with the chosen layout; answers the persons (or lines) listed. Raises 1105
// for a full code list, RunStopped when the hooks ask to stop.
int buildPayRollReport(const PayReportFiles& aFiles, const PayReportRequest& aRequest, TReportGrids& aGrids,
                       const RunHooks& aHooks);

}  // namespace vx
