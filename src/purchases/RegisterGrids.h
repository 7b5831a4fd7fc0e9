#pragma once
// The grids of a sales or purchase register before its rows. No reads.
#include <QStringList>

#include <cstdint>
#include <vector>

struct TReportGrids;

namespace vx {

// aColumns wide: the title aTitle with the period aFrom to aTo, the types of the amount
// columns aNumbers, the page head (aCaptions between two aRule rows) when aCaptions is given,
// and an empty body.
void startRegisterGrids(TReportGrids& aGrids, const QString& aTitle, int32_t aFrom, int32_t aTo, int aColumns,
                        const std::vector<int>& aNumbers, const QStringList* aCaptions, const QStringList& aRule);

}  // namespace vx
