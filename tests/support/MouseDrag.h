#pragma once
// A mouse move over a widget as a drag delivers it: aBy pixels right of the widget's left
// edge with aHeld buttons down (none for a plain hover).
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace vxtest {

inline void moveMouseOver(QWidget* aWidget, int aBy, Qt::MouseButtons aHeld)
{
    const QPointF at(aBy, 5);
    QMouseEvent move(QEvent::MouseMove, at, aWidget->mapToGlobal(at), Qt::NoButton, aHeld, Qt::NoModifier);
    QCoreApplication::sendEvent(aWidget, &move);
}

}  // namespace vxtest
