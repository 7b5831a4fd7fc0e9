#pragma once
// The printed pay sheet ("DARBO UŽMOKESČIO ŽINIARAŠTIS", report 1035) as a report model: the
// page heading with the sheet's number and month, the column captions between rules, a row
// per person in the sheet's order with subtotals by department or control account as the
// pay lists' order asks (a new page per department for 'A'), the totals, the employer and
// additional taxes, the amount to pay in words and the managers' signatures. Fills the
// grids only; the viewer shows and prints them. UI thread only.
#include "payroll/PayRoll.h"
#include "payroll/PaySheetLayout.h"

#include <QString>
#include <array>
#include <vector>

struct TReportGrids;

namespace vx {

struct PaySheetPrint {
    const PrintLines& Print;
    const PaySheetColumns& Columns;
    const std::vector<wage_payment_line_record_type>& Lines;  // the sheet's order
    std::int32_t PeriodDate = 0;
    std::array<wage_tax_record_type, 4> EmployerTaxes{};  // the header's codes and totals
    add_ptax_totals_type AddPTaxes{};
    char SortMode = 0;         // PaySortMode
    bool ExtraRow = false;     // an empty row after each person
    QString Manager;           // "DEFAULT MANAGER" texts 1 and 2
    QString FinanceManager;
};

void buildPaySheetReport(TReportGrids& aGrids, const PaySheetPrint& aSheet);

// Settlement slips (report 1034): aCopies copies side by side, copy a in columns 2a + 1 (text)
// and 2a + 2 (amount), one slip per line: earnings (a row for each of the sheet's first eight
// payment codes the line lacks), employer and additional taxes, deductions, advance, pay.
void buildSettlementSlips(TReportGrids& aGrids, const PaySheetPrint& aSheet, int aCopies);
// Pay slips (report 1032): per line the amount paid out in words, the managers, the name and
// the amount to sign for, the accountant's line with the pay-out date, a new page.
void buildPaySlips(TReportGrids& aGrids, const PaySheetPrint& aSheet, std::int32_t aPayDate);

// The year and month of a date in words, as the sheets' headings give them: the long date
// text before " d.", the day's digits off.
QString sheetMonthInWords(std::int32_t aDate);

// The amount in words as the payroll prints it: the home currency's nouns, or "euras" and
// "centas" after rounding in the shown currency when the home currency is "€"; first letter
// in capitals.
QString payAmountInWords(std::int64_t aAmount);

}  // namespace vx
