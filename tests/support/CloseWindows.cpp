#include "support/CloseWindows.h"

#include <QApplication>
#include <QList>
#include <QPointer>

namespace vxtest {

void closeWindows(const std::function<bool(QWidget&)>& aWhich)
{
    QList<QPointer<QWidget>> chosen;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (aWhich(*w))
            chosen << w;
    for (const QPointer<QWidget>& w : chosen) {
        if (!w)
            continue;
        w->close();
        // A window's close may free others, or the window itself.
        delete w.data();
    }
}

}  // namespace vxtest
