#pragma once
// One HTTP POST to an outside service, waited for in a local event loop so the program
// stays usable meanwhile. Redirects, when followed, never go from https to http; a service
// silent for longer than the idle time-out (connecting included), a post that outlasts its
// deadline and a reply longer than the cap fail the post, and its owner may abort it. The
// texts of these failures are the caller's, so each service speaks of itself. UI thread only.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

namespace vx {

struct ServicePostResult {
    bool Ok = false;
    int Status = 0;   // the HTTP status, 0 when no reply came
    QByteArray Body;  // the reply, also that of an HTTP error status
    QString Error;    // why it failed, when not Ok
};

struct ServicePostLimits {
    int IdleMs = 20000;            // a connection or reply silent this long fails the post
    int DeadlineMs = 30000;        // the whole post, redirects included
    qint64 MaxBytes = 1024 * 1024; // a longer reply body fails the post
};

struct ServicePostRequest {
    QUrl Url;
    QByteArray Body;
    QByteArray ContentType;
    QList<QPair<QByteArray, QByteArray>> Headers;  // further request headers
    bool FollowRedirects = true;
};

// The failures in the service's own words.
struct ServicePostTexts {
    QString BadUrl;   // the address is no http(s) URL
    QString Aborted;  // the owner aborted
    QString TooLong;  // the reply passed MaxBytes
    QString Late;     // the deadline passed
    QString Silent;   // the idle time-out passed
};

// Aborts the post it is handed to, from a handler that runs while the post waits (a
// window closing); an abort before the post starts fails it at once.
class ServicePostAbort {
public:
    void abort();
    bool aborted() const { return aborted_; }

private:
    friend class ServicePostRun;
    std::function<void()> hook_;
    bool aborted_ = false;
};

ServicePostResult postToService(const ServicePostRequest& aRequest, const ServicePostTexts& aTexts,
                                const ServicePostLimits& aLimits = {}, ServicePostAbort* aAbort = nullptr);

}  // namespace vx
