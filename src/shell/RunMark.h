#pragma once
// The pictures a tool dialog shows beside its run (the archive's drive, the mark of a run done
// or stopped): a label with a standard icon at the navigation buttons' size. UI thread only.
#include <QStyle>

class QLabel;
class QWidget;

namespace vx {

// A label named aName with aPixmap's picture, hidden until the run shows it unless aShown.
QLabel* runMark(QWidget* aParent, const char* aName, QStyle::StandardPixmap aPixmap, bool aShown = false);

}  // namespace vx
