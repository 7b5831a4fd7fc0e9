/*
 * Recolours a widget by changing a copy of its palette and setting the copy back, so the other
 * roles keep their colours. Only setFieldColour accepts a null widget.
 */
#include "shell/FieldColour.h"

#include <QColor>
#include <QWidget>

namespace vx {

void setRoleColour(QWidget* aWidget, QPalette::ColorRole aRole, const QColor& aColour)
{
    QPalette p = aWidget->palette();
    p.setColor(aRole, aColour);
    aWidget->setPalette(p);
}

void setBaseColour(QWidget* aWidget, const QColor& aColour) { setRoleColour(aWidget, QPalette::Base, aColour); }

void setFieldColour(QWidget* aWidget, const QColor& aColour)
{
    if (!aWidget)
        return;
    QPalette p = aWidget->palette();
    p.setColor(QPalette::Base, aColour);
    p.setColor(QPalette::Button, aColour);
    aWidget->setPalette(p);
}

}  // namespace vx
