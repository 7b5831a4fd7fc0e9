#pragma once
// The one handler of all uncaught exceptions: whatever escapes an event handler is shown
// in the error box "KLAIDA", the failed operation is abandoned and the program goes on.
// TVexaApplication routes every event through it; the program creates one at start.
#include <QApplication>
#include <exception>
#include <functional>

class TGlobalHandler {
public:
    static void ProcExcept(std::exception_ptr EInstance);
};

namespace vx {
// Runs deliver; an exception from it goes to TGlobalHandler and the answer is false.
bool notifyCatching(const std::function<bool()>& deliver);
}  // namespace vx

class TVexaApplication : public QApplication {
public:
    TVexaApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
