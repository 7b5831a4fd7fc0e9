#pragma once
// A party's country, city and postal code as the audit file writes them, from the customer
// card current in the run. A card comes with whether it was found (the last read on the
// customers file succeeded). UI thread only (the built-in lists load on first use).
#include <QString>

struct customer_record_type;

namespace vx::saft {
class SaftXml;
}

// PartnerCountryCode, which must be the code of a CountryList row: else EVexadorException
// 1051 naming the code and the card.
QString SaftCountryCode(const customer_record_type& aCard, bool aFound);
// The card's city as it stands when the field is not empty (blanks are kept), else the
// first TownList name in its address, else empty.
QString SaftCustomerCity(const customer_record_type& aCard);
// The card's postal code when not empty, else "LT-" and its digits from the address.
QString SaftCustomerPostalCode(const customer_record_type& aCard);
// The card's postal address as element aElement: city, postal code, aCountry (the card's
// SaftCountryCode), the address type "BA" and, when any, the address lines joined.
void WriteSaftAddress(vx::saft::SaftXml& aXml, const QString& aElement, const customer_record_type& aCard,
                      const QString& aCountry);
