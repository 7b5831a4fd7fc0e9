#pragma once
// One post of an HTML form to the exchange-rate service, waited for in a local event
// loop so the program stays usable meanwhile. Redirects are followed, but never from
// https to http; a service silent for longer than the idle time-out, a post that outlasts
// its deadline and a reply longer than the cap fail the post, and its owner may abort it.
// UI thread only.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

namespace vx {

struct RatePostResult {
    bool Ok = false;
    QByteArray Body;  // the reply, when Ok
    QString Error;    // why it failed, when not Ok
};

struct RatePostLimits {
    int IdleMs = 20000;            // a connection or reply silent this long fails the post
    int DeadlineMs = 30000;        // the whole post, redirects included
    qint64 MaxBytes = 1024 * 1024; // a longer reply body fails the post
};

// Aborts the post it is handed to, from a handler that runs while the post waits (a
// window closing); an abort before the post starts fails it at once.
class RatePostAbort {
public:
    void abort();
    bool aborted() const { return aborted_; }

private:
    friend class RatePostRun;
    std::function<void()> hook_;
    bool aborted_ = false;
};

// Posts aFields (application/x-www-form-urlencoded) to aUrl and waits for the reply.
RatePostResult postRateForm(const QUrl& aUrl, const QByteArray& aFields, const RatePostLimits& aLimits = {},
                            RatePostAbort* aAbort = nullptr);

}  // namespace vx
