#pragma once
// The columns of a list of stored money orders (MPTH): number, date, payee and purpose.
#include "shell/RecordPicker.h"

namespace vx {

RecordSearchColumns orderListColumns(const QList<int>& aWidths);

}  // namespace vx
