#include "ledger/RatePost.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace vx {

RatePostResult postRateForm(const QUrl& aUrl, const QByteArray& aFields, int aTimeoutMs)
{
    RatePostResult result;
    if (!aUrl.isValid() || (aUrl.scheme() != QLatin1String("https") && aUrl.scheme() != QLatin1String("http"))) {
        result.Error = QStringLiteral("Neteisingas valiutų kursų tarnybos adresas");
        return result;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(aUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    request.setTransferTimeout(aTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(manager.post(request, aFields));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (reply->error() != QNetworkReply::NoError) {
        result.Error = reply->error() == QNetworkReply::OperationCanceledError
                           ? QStringLiteral("Valiutų kursų tarnyba neatsako")
                           : reply->errorString();
        return result;
    }
    result.Ok = true;
    result.Body = reply->readAll();
    return result;
}

}  // namespace vx
