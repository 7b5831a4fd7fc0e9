/*
 * Each message is filled when it is added, so the list holds finished text and reading it back
 * needs no arguments.
 */
#include "stock/StockWarnings.h"

#include "data/MyErrors.h"

namespace vx {

void StockWarnings::Add(int32_t aErrorCode, const QString& aS1, const QString& aS2, const QString& aS3)
{
    warnings_.push_back({aErrorCode, numberedErrorMessage(aErrorCode, aS1, aS2, aS3, 0)});
}

QStringList StockWarnings::Texts() const
{
    QStringList out;
    for (const StockWarning& w : warnings_)
        out << w.Text;
    return out;
}

}  // namespace vx
