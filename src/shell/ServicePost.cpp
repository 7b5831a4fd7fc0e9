/*
 * Turns Qt's asynchronous reply into one returned result by running a local event loop until the
 * reply finishes. The size cap, the deadline and the owner's abort share one lambda, which records
 * a reason and aborts the reply; that abort makes the reply finish and so ends the loop.
 * Afterwards the recorded reason outranks whatever the reply itself reports.
 */
#include "shell/ServicePost.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace vx {

void ServicePostAbort::abort()
{
    // The flag is never reset, so a later post given the same object fails before it is sent.
    aborted_ = true;
    if (hook_)
        hook_();
}

// Ties an abort to one running reply for as long as the post waits.
class ServicePostRun {
public:
    ServicePostRun(ServicePostAbort* aAbort, std::function<void()> aHook) : abort_(aAbort)
    {
        if (abort_)
            abort_->hook_ = std::move(aHook);
    }
    ~ServicePostRun()
    {
        // The hook refers to local variables of postToService(), so it must be gone before they
        // are. The run is declared after them and is therefore destroyed first.
        if (abort_)
            abort_->hook_ = nullptr;
    }
    ServicePostRun(const ServicePostRun&) = delete;
    ServicePostRun& operator=(const ServicePostRun&) = delete;

private:
    ServicePostAbort* abort_;
};

ServicePostResult postToService(const ServicePostRequest& aRequest, const ServicePostTexts& aTexts,
                                const ServicePostLimits& aLimits, ServicePostAbort* aAbort)
{
    ServicePostResult result;
    const QUrl& url = aRequest.Url;
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        result.Error = aTexts.BadUrl;
        return result;
    }
    if (aAbort && aAbort->aborted()) {
        result.Error = aTexts.Aborted;
        return result;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, aRequest.ContentType);
    for (const auto& [name, value] : aRequest.Headers)
        request.setRawHeader(name, value);
    if (aRequest.FollowRedirects) {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(10);
    } else {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    }
    request.setTransferTimeout(aLimits.IdleMs);
    std::unique_ptr<QNetworkReply> reply(manager.post(request, aRequest.Body));

    // The reason this side gave up; empty while the reply runs its course.
    QString stopped;
    const auto stop = [&](const QString& why) {
        // The first reason wins: a deadline that fires after the size cap does not replace it.
        if (stopped.isEmpty())
            stopped = why;
        reply->abort();
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > aLimits.MaxBytes)
            stop(aTexts.TooLong);
    });
    // Catches a reply that declares no length, or too small a one, while it is still growing.
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(), [&](qint64 received, qint64) {
        if (received > aLimits.MaxBytes)
            stop(aTexts.TooLong);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&] { stop(aTexts.Late); });
    deadline.start(aLimits.DeadlineMs);
    const ServicePostRun run(aAbort, [&] { stop(aTexts.Aborted); });

    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A quit sent before exec() would be lost and the loop would wait on, so a finished reply
    // skips it.
    if (!reply->isFinished())
        loop.exec();
    if (!stopped.isEmpty()) {
        result.Error = stopped;
        return result;
    }
    result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply is already closed and can't be read.
    if (reply->isOpen())
        result.Body = reply->readAll();
    if (result.Body.size() > aLimits.MaxBytes) {
        result.Body.clear();
        result.Error = aTexts.TooLong;
        return result;
    }
    // An HTTP error status such as 404 also lands here; Status and Body stay filled although Ok is
    // false.
    if (reply->error() != QNetworkReply::NoError) {
        // Aborts made through the lambda have returned above, so a cancelled operation here is the
        // idle time-out.
        result.Error = reply->error() == QNetworkReply::OperationCanceledError ? aTexts.Silent : reply->errorString();
        return result;
    }
    result.Ok = true;
    return result;
}

}  // namespace vx
