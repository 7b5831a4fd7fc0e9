#pragma once
// The print templates the program ships (resources ":/templates/"): laid into the shared
// folder at start where a file of the same name is missing, never over one that is there,
// so that a template the user edited stays as the user left it. Each is written whole or
// not at all.
#include <QString>
#include <QStringList>

namespace vx {

// The names laid. A template that cannot be written raises vx::SystemError naming it; those laid
// before it stay.
QStringList layShippedTemplates(const QString& aFolder);

}  // namespace vx
