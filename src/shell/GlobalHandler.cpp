/*
 * Runs event delivery inside a catch, so that an exception from a handler is shown and delivery
 * answers false instead of unwinding into Qt's event loop.
 */
#include "shell/GlobalHandler.h"

#include "shell/ExceptionReport.h"

void TGlobalHandler::ProcExcept(std::exception_ptr EInstance)
{
    try {
        // Rethrowing recovers the type behind the pointer, which must not be null.
        std::rethrow_exception(EInstance);
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowUnknownException();
    }
}

bool vx::notifyCatching(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (...) {
        TGlobalHandler::ProcExcept(std::current_exception());
        return false;
    }
}

bool TVexaApplication::notify(QObject* receiver, QEvent* event)
{
    return vx::notifyCatching([&] { return QApplication::notify(receiver, event); });
}
