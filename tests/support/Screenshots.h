#pragma once
// The pictures a test takes for a person to look at: a window grabbed, a written page rendered.
// Each goes into the running test's own temporary folder, never into the build or the working
// folder. When the test passes the folder goes with it; when it fails the folder stays, and the
// failure's output says where. From the test's own thread, between its start and its end (its
// fixture's set-up and tear-down included).
#include <QString>

class QWidget;

namespace vxtest {

// The running test's folder of pictures, made at the first call of the test.
QString shotFolder();
// Where the picture (or the folder of pages) aName of the running test goes, in shotFolder().
QString shotPath(const QString& aName);
// aWidget as it is drawn now, saved as aName + ".png" in shotFolder(); a
// picture that cannot be written fails the test. Its path.
QString saveShot(QWidget& aWidget, const QString& aName);

}  // namespace vxtest
