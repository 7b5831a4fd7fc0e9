#pragma once
// Opens a produced file (an export, a print) in the program the desktop registers for
// its type, as a double click would. Tests install an opener instead, so that nothing
// is started. User-interface thread only.
#include "data/VxError.h"

#include <QString>
#include <functional>

// Raised when the desktop cannot open a file.
class EShellOpenError : public vx::Error {
public:
    using vx::Error::Error;
};

// Opens fileName; raises EShellOpenError when no program takes it.
void ShellOpenFile(const QString& fileName);

namespace vx {

// Returns whether the file was opened. An empty function restores the desktop's opener.
using ShellOpener = std::function<bool(const QString& fileName)>;
void setShellOpener(ShellOpener opener);

}  // namespace vx
