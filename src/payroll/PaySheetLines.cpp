#include "payroll/PaySheetLines.h"

#include "data/Vexa_Dat.h"
#include "ledger/LedgerRun.h"

#include <cstring>

std::vector<wage_payment_line_record_type> ReadPayLines(TBtrieve& aLines, std::int32_t aPeriodDate)
{
    std::vector<wage_payment_line_record_type> lines;
    const std::uint16_t firstLine = 0;
    char key[sizeof aPeriodDate + sizeof firstLine];
    std::memcpy(key, &aPeriodDate, sizeof aPeriodDate);
    std::memcpy(key + sizeof aPeriodDate, &firstLine, sizeof firstLine);
    for (bool found = vx::findGreaterOrEqual(aLines, keys::WPLN::PeriodDateLineNo, key, sizeof key); found;
         found = aLines.NextRecord()) {
        const auto& line = *static_cast<const wage_payment_line_record_type*>(aLines.Data());
        if (line.PeriodDate != aPeriodDate)
            break;
        lines.push_back(line);
    }
    return lines;
}
