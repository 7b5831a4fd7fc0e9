#pragma once
// One post of an HTML form to the exchange-rate service (shell/ServicePost.h), failures
// told in the rate service's words. UI thread only.
#include "shell/ServicePost.h"

#include <QByteArray>
#include <QUrl>

namespace vx {

using RatePostResult = ServicePostResult;  // Body holds the reply when Ok
using RatePostLimits = ServicePostLimits;
using RatePostAbort = ServicePostAbort;

// Posts aFields (application/x-www-form-urlencoded) to aUrl and waits for the reply.
RatePostResult postRateForm(const QUrl& aUrl, const QByteArray& aFields, const RatePostLimits& aLimits = {},
                            RatePostAbort* aAbort = nullptr);

}  // namespace vx
