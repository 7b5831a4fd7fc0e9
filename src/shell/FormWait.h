#pragma once
// A dialog that waits on another form's outcome: it hears the other form's WM_DBCHANGED,
// WM_DBCANCELED and WM_DBCLOSED that name one file kind and carry that form's tag, keeps
// the event loop running meanwhile (the program stays usable) and ends when one came or
// the program is closing. Watch before the other form can send anything (it may close
// itself while it is being shown). The waiter must be a window of the main window, where
// the forms send their messages. UI thread only.
#include <QCursor>
#include <QObject>
#include <QPointer>

class QEventLoop;
class QWidget;

namespace vx {

enum class FormOutcome {
    Done,        // the form saved its record
    Cancelled,   // its edit was cancelled
    Closed,      // it went away
    Terminated,  // the program is closing
};

class FormOutcomeWatch : public QObject {
public:
    FormOutcomeWatch(QWidget* aWaiter, int aFileKind, int aTag);
    ~FormOutcomeWatch() override;

    // Whether one of the three messages came (or the program is closing).
    bool settled() const { return done_ || canceled_ || destroyed_ || terminating_; }
    // Disables the waiter, shows aCursor, brings aForm to the front and waits; aForm gone
    // (also one that could not announce it) counts as closed. The waiter is enabled again
    // unless the program is closing.
    FormOutcome wait(QWidget* aForm, const QCursor& aCursor);

protected:
    bool eventFilter(QObject* aWatched, QEvent* e) override;

private:
    FormOutcome outcome() const;

    QPointer<QWidget> waiter_;
    int fileKind_;
    int tag_;
    QEventLoop* loop_ = nullptr;  // while waiting
    bool done_ = false;
    bool canceled_ = false;
    bool destroyed_ = false;
    bool terminating_ = false;
};

}  // namespace vx
