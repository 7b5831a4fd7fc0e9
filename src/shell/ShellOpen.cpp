/*
 * Hands the file to the installed opener, or to the desktop when there is none, and turns a
 * refusal into an exception.
 */
#include "shell/ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

vx::ShellOpener& opener()
{
    static vx::ShellOpener installed;
    return installed;
}

}  // namespace

void vx::setShellOpener(ShellOpener o) { opener() = std::move(o); }

void ShellOpenFile(const QString& fileName)
{
    const bool opened =
        opener() ? opener()(fileName) : QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    if (!opened)
        throw EShellOpenError(QStringLiteral("Nepavyko atidaryti failo %1").arg(fileName));
}
