#pragma once
// A store file that this program wrote in a private folder, whole in the file itself: the
// engine's last close writes the log back into it, unless a checkpoint of the engine held the
// store open just then. The store is taken once more, and let go again, until the store file
// alone holds every file; a log that stayed would leave a reader of the file alone (an archive,
// a store replaced from it) without the last commits. Raises error 1002 naming the log when it
// will not go.
#include <QString>

namespace vx {

void settleStoreFile(const QString& aFolder);

}  // namespace vx
