#pragma once
// The event loop run until the work posted before the call has been handled: a marker posted
// behind it has come through the queue, then once more for each of a few turns of work that
// posts more of its own (a window shown on the next turn that then takes the focus). It ends on
// the order of the events, however long each takes, never on a clock.
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace vxtest {

inline void handlePostedWork(int aTurns = 4)
{
    for (int i = 0; i < aTurns; ++i) {
        bool through = false;
        QObject marker;
        QTimer::singleShot(0, &marker, [&through] { through = true; });
        while (!through)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace vxtest
