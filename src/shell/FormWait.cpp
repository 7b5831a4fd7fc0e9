/*
 * Turns what another form did into one outcome, learned from messages that reach the waiter. The
 * event filter and the two signal handlers set flags and end the nested event loop if one is
 * running; wait() then reads the flags. They are never reset, so an event that came before wait()
 * still counts, and one watch serves one wait.
 */
#include "shell/FormWait.h"

#include "shell/Messages.h"
#include "shell/WindowFront.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QWidget>

namespace vx {

FormOutcomeWatch::FormOutcomeWatch(QWidget* aWaiter, int aFileKind, int aTag)
    : waiter_(aWaiter), fileKind_(aFileKind), tag_(aTag)
{
    waiter_->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        terminating_ = true;
        if (loop_)
            loop_->quit();
    });
}

FormOutcomeWatch::~FormOutcomeWatch()
{
    if (waiter_)
        waiter_->removeEventFilter(this);
}

FormOutcome FormOutcomeWatch::wait(QWidget* aForm, const QCursor& aCursor)
{
    QApplication::setOverrideCursor(aCursor);
    if (waiter_)
        waiter_->setEnabled(false);
    if (aForm) {
        connect(aForm, &QObject::destroyed, this, [this] {
            destroyed_ = true;
            if (loop_)
                loop_->quit();
        });
        bringToFront(aForm);
    } else {
        destroyed_ = true;
    }
    // An outcome already recorded must skip the loop: its chance to call quit() is past, and
    // nothing more might come to end a loop started now.
    if (!settled()) {
        QEventLoop loop;
        loop_ = &loop;
        loop.exec();
        loop_ = nullptr;
    }
    QApplication::restoreOverrideCursor();
    const FormOutcome result = outcome();
    if (result != FormOutcome::Terminated && waiter_)
        waiter_->setEnabled(true);
    return result;
}

FormOutcome FormOutcomeWatch::outcome() const
{
    // Several flags may be set at once, so the order decides: a form that saved and then closed
    // gives Done, not Closed.
    if (terminating_ || QCoreApplication::closingDown())
        return FormOutcome::Terminated;
    if (done_)
        return FormOutcome::Done;
    if (canceled_)
        return FormOutcome::Cancelled;
    return FormOutcome::Closed;
}

bool FormOutcomeWatch::eventFilter(QObject* aWatched, QEvent* e)
{
    if (aWatched != waiter_)
        return false;
    const int type = int(e->type());
    if (type != WM_DBCHANGED && type != WM_DBCANCELED && type != WM_DBCLOSED)
        return false;
    const auto* m = static_cast<const TWindowMessage*>(e);
    if ((m->WParam & 0xFF) != fileKind_ || m->LParam != tag_)
        return false;
    done_ = done_ || type == WM_DBCHANGED;
    canceled_ = canceled_ || type == WM_DBCANCELED;
    destroyed_ = destroyed_ || type == WM_DBCLOSED;
    if (loop_)
        loop_->quit();
    // The message is only observed; the waiter still receives it.
    return false;
}

}  // namespace vx
