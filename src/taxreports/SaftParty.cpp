/*
 * Fills the address part of a party from its customer card. City and postal code use the card's
 * own field first and fall back on a search of the joined address lines, so either may come out
 * empty. The country is handled apart: WriteSaftAddress takes it ready made, so a caller runs
 * SaftCountryCode first, and an unlisted code throws there before the address element is begun.
 */
#include "taxreports/SaftParty.h"

#include "data/Cust_Dat.h"
#include "data/MyErrors.h"
#include "ledger/CountryList.h"
#include "ledger/TownList.h"
#include "sales/InvcEdiXml.h"
#include "taxreports/SaftXml.h"
#include "taxreports/iSafValues.h"

#include <algorithm>

QString SaftCountryCode(const customer_record_type& aCard, bool aFound)
{
    const QString code = PartnerCountryCode(aCard, aFound);
    const QStringList& countries = vx::CountryList();
    // A row's first two characters are its country code, so a longer code matches no row and ends
    // in the exception.
    const bool listed = std::any_of(countries.begin(), countries.end(),
                                    [&code](const QString& aRow) { return aRow.left(2) == code; });
    if (!listed)
        throw EVexadorException(1051, QStringLiteral("Neteisingas šalies kodas ") + vx::ediQuoted(code) +
                                          QStringLiteral(" -> Klientas ") + vx::ediQuoted(aCard.Code.text()));
    return code;
}

QString SaftCustomerCity(const customer_record_type& aCard)
{
    if (!aCard.City.isEmpty())
        return aCard.City.text();
    return vx::TownInAddress(vx::ediJoinedAddress(aCard));
}

QString SaftCustomerPostalCode(const customer_record_type& aCard)
{
    if (!aCard.PostCode.isEmpty())
        return aCard.PostCode.text();
    return vx::PostalCodeInAddress(vx::ediJoinedAddress(aCard));
}

void WriteSaftAddress(vx::saft::SaftXml& aXml, const QString& aElement, const customer_record_type& aCard,
                      const QString& aCountry)
{
    aXml.start(aElement);
    aXml.text(QStringLiteral("City"), SaftCustomerCity(aCard));
    aXml.text(QStringLiteral("PostalCode"), SaftCustomerPostalCode(aCard));
    aXml.text(QStringLiteral("Country"), aCountry);
    aXml.text(QStringLiteral("AddressType"), QStringLiteral("BA"));
    aXml.optionalText(QStringLiteral("FullAddress"), vx::ediJoinedAddress(aCard));
    aXml.close();
}
