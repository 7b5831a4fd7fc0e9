#pragma once
// The printed advance sheet ("DARBO UŽMOKESČIO AVANSINIS ŽINIARAŠTIS", report 1035) as a
// report model: the page heading with the sheet's month, the captions between rules, a row
// per person in the sheet's order, the total of the amounts each rounded to cents and the
// managers' signatures. A column for signatures is there when someone is paid in cash.
// Fills the grids only; the viewer shows and prints them. UI thread only.
#include "data/Adv_Dat.h"

#include <QString>
#include <cstdint>
#include <vector>

struct TReportGrids;

namespace vx {

struct AdvanceSheetPrint {
    const std::vector<advance_line_record_type>& Lines;  // the sheet's order
    std::int32_t PeriodDate = 0;
    bool Signature = false;  // someone is paid in cash
    QString Manager;         // "DEFAULT MANAGER" texts 1 and 2
    QString FinanceManager;
};

void buildAdvanceSheetReport(TReportGrids& aGrids, const AdvanceSheetPrint& aSheet);

}  // namespace vx
