#pragma once
// The depreciation rows of one asset for the monthly run, built from its stored lines: one row
// per quarter from the quarter of StartDate to the quarter of the run date, a monthly line
// copied into its month's entry, a quarterly line's amount put into its row's QSume (the
// entry of the quarter's third month keeps what a monthly line gave it, else 0). So in monthly mode the computation sees only monthly lines,
// in quarterly mode only quarterly ones. Lines outside the rows are passed over. Reads only.
#include "assets/FAssLines.h"

#include <memory>
#include <vector>

class TxBtrieve;

// The rows over lines given in the order of the line key (year, then Month as stored).
std::unique_ptr<TfaLineCollection> DepreciationRowsFromLines(int32_t aStartDate, int32_t aRunDate,
                                                             const std::vector<fixed_assets_line_record_type>& aLines);

// The asset's stored lines in the order of the line key, from vexaFALN (aLines, open).
std::vector<fixed_assets_line_record_type> StoredAssetLines(TxBtrieve& aLines, const code_type& aCode);
// The rows of aCard for aRunDate over its stored lines.
std::unique_ptr<TfaLineCollection> StoredDepreciationRows(TxBtrieve& aLines, const fixed_assets_header_record_type& aCard,
                                                          int32_t aRunDate);
