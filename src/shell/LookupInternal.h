#pragma once
// What the units of TLookupForm share and nothing else includes: the one blink timer of the
// record dialogs, the status bar's height and the question asked before changes are dropped.
#include <QPointer>
#include <QString>

class QTimer;
class QWidget;
class TLookupForm;

namespace vx::lookup {

inline constexpr int kStatusBarHeight = 19;

// The one blink timer of the record dialogs: the most recently created dialog owns it.
QTimer* blinkTimer();
QPointer<TLookupForm>& blinkOwner();

QString discardText(const QWidget* form);

}  // namespace vx::lookup
