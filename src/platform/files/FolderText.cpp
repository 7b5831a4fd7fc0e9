/*
 * Adds the slash to non-empty text that lacks one, so repeated calls change nothing.
 */
#include "platform/files/FolderText.h"

namespace vx {

QString withTrailingSeparator(const QString& aFolder)
{
    if (aFolder.isEmpty() || aFolder.endsWith(QLatin1Char('/')))
        return aFolder;
    return aFolder + QLatin1Char('/');
}

}  // namespace vx
