#pragma once
// How the main window's actions reach dialogs of areas above the shell: each dialog
// unit registers its factory from a static initialiser in its own .cpp
//   namespace { const bool registered = (RegisterDialog("TAcctForm", {...}), true); }
// (the program links those areas whole, so such an object is never dropped). An action
// whose dialog class has no factory stays disabled. Registration is by class name
// because several actions open one class (with different arguments).
#include <QString>
#include <functional>

class QWidget;
struct TActionEntry;

struct TDialogRegistration {
    // Creates the dialog owned by `owner`; may throw (the global handler reports it).
    std::function<QWidget*(QWidget* owner, const TActionEntry& action)> create;
    // Only one may exist: the action raises the existing one instead.
    bool singleInstance = false;
};

void RegisterDialog(const QString& className, TDialogRegistration registration);
void UnregisterDialog(const QString& className);
const TDialogRegistration* RegisteredDialog(const QString& className);
