#include "shell/RunMark.h"

#include "shell/ButtonImages.h"

#include <QLabel>

namespace vx {

QLabel* runMark(QWidget* aParent, const char* aName, QStyle::StandardPixmap aPixmap, bool aShown)
{
    auto* mark = new QLabel(aParent);
    mark->setObjectName(QLatin1String(aName));
    mark->setPixmap(standardIcon(aPixmap).pixmap(kButtonImageSize, kButtonImageSize));
    mark->setVisible(aShown);
    return mark;
}

}  // namespace vx
