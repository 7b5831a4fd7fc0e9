/*
 * Makes the labels that a dialog shows for its run, and writes the run's text to the line and,
 * when one is given, to the status bar.
 */
#include "shell/RunMark.h"

#include "shell/ButtonImages.h"

#include <QLabel>
#include <QStatusBar>

namespace vx {

QLabel* runMark(QWidget* aParent, const char* aName, QStyle::StandardPixmap aPixmap, bool aShown, int aSize)
{
    // Zero or a negative size, the default -1 included, means the buttons' size.
    const int size = aSize > 0 ? aSize : kButtonImageSize;
    auto* mark = new QLabel(aParent);
    mark->setObjectName(QLatin1String(aName));
    mark->setPixmap(standardIcon(aPixmap).pixmap(size, size));
    mark->setVisible(aShown);
    return mark;
}

QLabel* runLine(QWidget* aParent)
{
    auto* line = new QLabel(aParent);
    line->setObjectName(QStringLiteral("lStatus"));
    line->setWordWrap(true);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return line;
}

void tellRunLine(QLabel& aLine, QStatusBar* aBar, const QString& aText)
{
    aLine.setText(aText);
    if (!aBar)
        return;
    // Shown without a timeout, so the message stays until it is cleared or replaced.
    if (aText.isEmpty())
        aBar->clearMessage();
    else
        aBar->showMessage(aText);
}

}  // namespace vx
