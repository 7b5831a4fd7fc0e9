/*
 * Polls the write-ahead log until it is gone or empty, taking the store again between looks.
 */
#include "maintenance/StoreSettle.h"

#include "data/BtrFiles.h"
#include "data/MyErrors.h"

#include <QFileInfo>

#include <chrono>
#include <thread>

namespace vx {

void settleStoreFile(const QString& aFolder)
{
    const QString folder = aFolder.endsWith(u'/') ? aFolder : aFolder + u'/';
    QFileInfo log(folder + QStringLiteral("vexador.sqlite-wal"));
    for (int tries = 0;; ++tries) {
        log.refresh();
        if (!log.exists() || log.size() == 0)
            return;
        // The limit allows 100 waits of 50 ms, about 5 seconds besides the listings.
        if (tries == 100)
            throw EVexadorException(1002, log.filePath());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        btrListFiles(folder);
    }
}

}  // namespace vx
