/*
 * Pushes Qt's wait cursor on construction and pops it on destruction, so nested instances unwind
 * in order.
 */
#include "data/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace vx {

WaitCursor::WaitCursor() : active_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
{
    if (active_)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    if (active_)
        QGuiApplication::restoreOverrideCursor();
}

}  // namespace vx
