#include "ledger/RatePost.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace vx {

void RatePostAbort::abort()
{
    aborted_ = true;
    if (hook_)
        hook_();
}

// Ties an abort to one running reply for as long as the post waits.
class RatePostRun {
public:
    RatePostRun(RatePostAbort* aAbort, std::function<void()> aHook) : abort_(aAbort)
    {
        if (abort_)
            abort_->hook_ = std::move(aHook);
    }
    ~RatePostRun()
    {
        if (abort_)
            abort_->hook_ = nullptr;
    }
    RatePostRun(const RatePostRun&) = delete;
    RatePostRun& operator=(const RatePostRun&) = delete;

private:
    RatePostAbort* abort_;
};

RatePostResult postRateForm(const QUrl& aUrl, const QByteArray& aFields, const RatePostLimits& aLimits,
                            RatePostAbort* aAbort)
{
    RatePostResult result;
    if (!aUrl.isValid() || (aUrl.scheme() != QLatin1String("https") && aUrl.scheme() != QLatin1String("http"))) {
        result.Error = QStringLiteral("Neteisingas valiutų kursų tarnybos adresas");
        return result;
    }
    const QString aborted = QStringLiteral("Valiutų kursų siuntimas nutrauktas");
    if (aAbort && aAbort->aborted()) {
        result.Error = aborted;
        return result;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(aUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    request.setTransferTimeout(aLimits.IdleMs);
    std::unique_ptr<QNetworkReply> reply(manager.post(request, aFields));

    // The reason this side gave up; empty while the reply runs its course.
    QString stopped;
    const auto stop = [&](const QString& why) {
        if (stopped.isEmpty())
            stopped = why;
        reply->abort();
    };
    const QString tooLong = QStringLiteral("Valiutų kursų tarnybos atsakymas per ilgas");
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > aLimits.MaxBytes)
            stop(tooLong);
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(), [&](qint64 received, qint64) {
        if (received > aLimits.MaxBytes)
            stop(tooLong);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(),
                     [&] { stop(QStringLiteral("Valiutų kursų tarnyba neatsakė laiku")); });
    deadline.start(aLimits.DeadlineMs);
    const RatePostRun run(aAbort, [&] { stop(aborted); });

    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (!stopped.isEmpty()) {
        result.Error = stopped;
        return result;
    }
    if (reply->error() != QNetworkReply::NoError) {
        result.Error = reply->error() == QNetworkReply::OperationCanceledError
                           ? QStringLiteral("Valiutų kursų tarnyba neatsako")
                           : reply->errorString();
        return result;
    }
    result.Body = reply->readAll();
    if (result.Body.size() > aLimits.MaxBytes) {
        result.Body.clear();
        result.Error = tooLong;
        return result;
    }
    result.Ok = true;
    return result;
}

}  // namespace vx
