#pragma once
// The pointer a document shows while it waits on the form it registers with: an arrow with a
// bound book for the general journal, with a coin for a debt card. UI thread only.
#include <QCursor>

namespace vx {

QCursor registrationCursor(bool aLedger);

}  // namespace vx
