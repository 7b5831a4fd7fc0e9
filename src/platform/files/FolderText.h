#pragma once
// A folder's text as the system keeps and joins it: a file name is appended to it, so every
// folder but the empty one (none chosen) ends with its separator. Stateless.
#include <QString>

namespace vx {

// The folder text as stored: with a trailing separator unless it is empty.
QString withTrailingSeparator(const QString& aFolder);

}  // namespace vx
