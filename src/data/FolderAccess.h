#pragma once
// Whether the program can write where a company keeps its books: a folder on a read-only
// disk or without the user's right to write opens and reads as any other, and only the
// first save would fail. Callers warn when a company is opened. Any thread.
#include <QString>

namespace vx {

// Empty when files can be made in aFolder or the folder names a server (its books are
// written there); else the warning that names the folder and what to do.
QString readOnlyFolderNotice(const QString& aFolder);

}  // namespace vx
