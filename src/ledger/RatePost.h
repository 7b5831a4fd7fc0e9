#pragma once
// One post of an HTML form to the exchange-rate service, waited for in a local event
// loop so the program stays usable meanwhile. Redirects are followed, but never from
// https to http; a service silent for longer than the time-out fails the post.
// UI thread only.
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace vx {

struct RatePostResult {
    bool Ok = false;
    QByteArray Body;  // the reply, when Ok
    QString Error;    // why it failed, when not Ok
};

// Time-out of a silent connection or reply, in milliseconds.
constexpr int kRatePostTimeoutMs = 20000;

// Posts aFields (application/x-www-form-urlencoded) to aUrl and waits for the reply.
RatePostResult postRateForm(const QUrl& aUrl, const QByteArray& aFields, int aTimeoutMs = kRatePostTimeoutMs);

}  // namespace vx
