#pragma once
// The print-out of the bank statement import: the entries read last as the list page shows
// them, under the company rows, the period and the column captions between dashed rules.
// Fills a report viewer's grids; reads nothing. UI thread.
#include <cstdint>

struct TReportGrids;
class TBankImportCollection;

namespace vx {

inline constexpr uint16_t kBankImportReport = 1083;

// Appends the title, the captions and one row per item to aGrids (whose title already holds
// the company rows); answers the number of items listed.
int buildBankImportReport(const TBankImportCollection& aItems, int32_t aFrom, int32_t aTo, TReportGrids& aGrids);

}  // namespace vx
