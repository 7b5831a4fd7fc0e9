#pragma once
// A step of the user's on a modal window a run opens: run once on the first shown top-level
// window of type W, looked for every 10 ms.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace vxtest {

template <class W>
void whenShown(std::function<void(W&)> aStep)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, step = std::move(aStep)] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<W*>(w); found && found->isVisible()) {
                poll->stop();
                poll->deleteLater();
                step(*found);
                return;
            }
    });
    poll->start(10);
}

}  // namespace vxtest
