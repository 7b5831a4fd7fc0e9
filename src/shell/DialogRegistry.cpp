/*
 * Keeps one table of dialog factories by class name; registering a name again replaces its entry.
 */
#include "shell/DialogRegistry.h"

#include <map>

namespace {
std::map<QString, TDialogRegistration>& registry()
{
    // Built on first use, so static initialisers of other units can register in whatever order
    // they run.
    static std::map<QString, TDialogRegistration> dialogs;
    return dialogs;
}
}  // namespace

void RegisterDialog(const QString& className, TDialogRegistration registration)
{
    registry()[className] = std::move(registration);
}

void UnregisterDialog(const QString& className) { registry().erase(className); }

const TDialogRegistration* RegisteredDialog(const QString& className)
{
    const auto it = registry().find(className);
    return it == registry().end() ? nullptr : &it->second;
}
