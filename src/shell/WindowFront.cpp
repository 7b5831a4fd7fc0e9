#include "shell/WindowFront.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace vx {

namespace {

QPointer<QWidget>& onItsWay()
{
    static QPointer<QWidget> window;
    return window;
}

}  // namespace

void bringToFront(QWidget* aWindow)
{
    if (!aWindow)
        return;
    QWidget* window = aWindow->window();
    static const bool watching = [] {
        // Whichever window the focus goes to next, the request was answered.
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [] { onItsWay() = nullptr; });
        return true;
    }();
    static_cast<void>(watching);
    window->raise();
    // Not activateWindow(): it asks nothing when the window counts as active already, which
    // a window whose transient parent holds the focus does.
    if (QWindow* handle = window->windowHandle(); handle && window->isVisible()) {
        handle->requestActivate();
        if (QApplication::activeWindow() != window)
            onItsWay() = window;
    }
}

QWidget* windowOnItsWayToFront()
{
    QWidget* w = onItsWay();
    return w && w->isVisible() && QApplication::activeWindow() != w ? w : nullptr;
}

QWidget* windowInFront()
{
    QWidget* w = windowOnItsWayToFront();
    return w ? w : QApplication::activeWindow();
}

void WindowOpener::shown(QWidget* aWindow)
{
    if (taken_)
        return;
    taken_ = true;
    QWidget* front = windowInFront();
    if (front && front != aWindow && !aWindow->isAncestorOf(front))
        opener_ = front;
    bringToFront(aWindow);
}

void WindowOpener::leaving(QWidget* aWindow)
{
    if (!opener_ || !opener_->isVisible() || QCoreApplication::closingDown())
        return;
    // Only a window that holds the front gives it away. Once it is hidden the widgets have let
    // go of it, but the window system tells the focus's move later: its window still has it.
    const bool inFront = QApplication::activeWindow() == aWindow || onItsWay() == aWindow ||
                         (aWindow->windowHandle() && QGuiApplication::focusWindow() == aWindow->windowHandle());
    if (inFront)
        bringToFront(opener_);
}

}  // namespace vx
