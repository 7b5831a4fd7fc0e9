#pragma once
// How the main window's actions reach dialogs of areas above the shell: each dialog
// unit registers its factory from a static initialiser in its own .cpp
//   namespace { const bool acctFormRegistered = registerDialogClass<TAcctForm>("TAcctForm"); }
// (the program links those areas whole, so such an object is never dropped; the name is the
// unit's own, as several units share one batch of a unity build). An action whose dialog
// class has no factory stays disabled. Registration is by class name because several
// actions open one class (with different arguments).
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

// How registerDialogClass makes its dialog.
struct TDialogClassOptions {
    bool SingleInstance = false;  // the action raises an open one instead of making another
    bool ShowAtOnce = false;      // shown by the factory itself, before the caller takes it
};

// Registers the dialog class T, made as `new T(owner)`; answers true, for a static initialiser.
template <class T>
bool registerDialogClass(const QString& className, TDialogClassOptions options = {})
{
    RegisterDialog(className, {[show = options.ShowAtOnce](QWidget* owner, const TActionEntry&) -> QWidget* {
                                   T* dialog = new T(owner);
                                   if (show)
                                       dialog->show();
                                   return dialog;
                               },
                               options.SingleInstance});
    return true;
}
