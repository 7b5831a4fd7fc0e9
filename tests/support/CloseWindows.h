#pragma once
// Closes and deletes the top-level widgets a test leaves behind. Deleting one window frees
// the windows it owns (a combo box's popup is a top-level widget of its own), so the choice
// is made over the whole list first and a window already gone is passed over.
#include <QWidget>

#include <functional>

namespace vxtest {

// Every top-level widget for which aWhich answers true, closed and deleted.
void closeWindows(const std::function<bool(QWidget&)>& aWhich);

}  // namespace vxtest
