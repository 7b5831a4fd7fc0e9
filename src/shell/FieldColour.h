#pragma once
// The colour a dialog shades a field with (an error, a key field, the window's own).
#include <QPalette>

class QColor;
class QWidget;

namespace vx {

// One colour role of the widget's palette.
void setRoleColour(QWidget* aWidget, QPalette::ColorRole aRole, const QColor& aColour);
// The widget's base (edit background) colour.
void setBaseColour(QWidget* aWidget, const QColor& aColour);
// The base colour and a box's button face alike; nothing for no widget.
void setFieldColour(QWidget* aWidget, const QColor& aColour);

}  // namespace vx
