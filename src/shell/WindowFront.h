#pragma once
// Which window is in front, for every window of the program: a window opened from another
// comes up in front of it with the focus, and a message box shown before the window system
// has made it the active one still stands over it, not over the window it was opened from;
// a window that goes away while it is in front gives the front back to its opener. The
// window system answers an activation request later (under X11 after a round trip), so the
// request is remembered until the focus moves. User-interface thread only.
#include <QPointer>

class QWidget;

namespace vx {

// Raises aWindow and asks the window system for its activation.
void bringToFront(QWidget* aWindow);
// The window last brought to front while the focus has not moved since; null otherwise.
QWidget* windowOnItsWayToFront();
// The window in front now: the one on its way there, else the active window.
QWidget* windowInFront();

// A window's opener, taken when it is first shown, and the front given back to it when the
// window hides or goes while it is in front (unless the program is ending).
class WindowOpener {
public:
    void shown(QWidget* aWindow);
    void leaving(QWidget* aWindow);

private:
    QPointer<QWidget> opener_;
    bool taken_ = false;
};

}  // namespace vx
