#pragma once
// Tabs down the left side of a tab widget with their captions written across, as a list
// of pages: a rotated caption needs its whole width as height, and a dozen of them do not
// fit down a dialog. UI thread only.
class QTabWidget;

namespace vx {

// Puts the tabs of `tabs` on its left side, each caption horizontal.
void setSideTabs(QTabWidget* tabs);

}  // namespace vx
