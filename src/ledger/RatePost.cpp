/*
 * Sends an exchange-rate form through the general service post, adding the form content type and
 * the rate service's own failure texts; limits and abort handle pass through unchanged.
 */
#include "ledger/RatePost.h"

namespace vx {

RatePostResult postRateForm(const QUrl& aUrl, const QByteArray& aFields, const RatePostLimits& aLimits,
                            RatePostAbort* aAbort)
{
    ServicePostRequest request;
    request.Url = aUrl;
    // Nothing is encoded here, so the caller supplies fields already form-encoded.
    request.Body = aFields;
    request.ContentType = QByteArrayLiteral("application/x-www-form-urlencoded");
    // The texts are matched by position, so their order must follow the members of
    // ServicePostTexts.
    const ServicePostTexts texts{QStringLiteral("Neteisingas valiutų kursų tarnybos adresas"),
                                 QStringLiteral("Valiutų kursų siuntimas nutrauktas"),
                                 QStringLiteral("Valiutų kursų tarnybos atsakymas per ilgas"),
                                 QStringLiteral("Valiutų kursų tarnyba neatsakė laiku"),
                                 QStringLiteral("Valiutų kursų tarnyba neatsako")};
    return postToService(request, texts, aLimits, aAbort);
}

}  // namespace vx
