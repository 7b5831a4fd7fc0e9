#include "data/Collect.h"

namespace vx {

void raiseCollectionError(int32_t aCode, int32_t aInfo)
{
    throw EFPCollectionError(QStringLiteral("FP Collection error %1 %2").arg(aCode).arg(aInfo));
}

}  // namespace vx
