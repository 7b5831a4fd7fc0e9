// A party's country, city and postal code as the audit file writes them, from the card and,
// where the card's own fields are empty, from its address lines.
#include "taxreports/SaftParty.h"

#include "data/Cust_Dat.h"
#include "data/MyErrors.h"

#include <gtest/gtest.h>

namespace {

customer_record_type partyCard(const char* aCountry, const char* aVat)
{
    customer_record_type c{};
    c.Code.setRaw("PARTNERIS");
    c.Location.Country.setText(QString::fromUtf8(aCountry));
    c.newVATRegisterCode.setText(QString::fromUtf8(aVat));
    return c;
}

}  // namespace

TEST(SaftPartyTest, CountryFromTheCardOrItsVatCode)
{
    struct Case {
        const char* country;
        const char* vat;
        const char* code;
    } cases[] = {
        {"LV", "LT100001", "LV"},
        {"Lietuva", "", "LT"},              // not two characters, no VAT code
        {"Vokietija", "DE123456789", "DE"},
        {"", " PL5260001 ", "PL"},         // the VAT code is trimmed first
        {"", "123456789", "LT"},           // digits only: the default
        {"", "FR", "LT"},                  // too short to carry a country
        {"XX", "", "XX"},                  // the list's own "not known"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country + std::string("/") + c.vat);
        EXPECT_EQ(SaftCountryCode(partyCard(c.country, c.vat), true), QString::fromUtf8(c.code));
    }
    // No card current: Lithuania, whatever the buffer still holds.
    EXPECT_EQ(SaftCountryCode(partyCard("QQ", ""), false), QStringLiteral("LT"));
}

TEST(SaftPartyTest, CountryOutsideTheListIsRefused)
{
    struct Case {
        const char* country;
        const char* vat;
        const char* code;
    } cases[] = {
        {"QQ", "", "QQ"},
        {"", "EL094014201", "EL"},  // a VAT prefix that is no ISO country code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        try {
            SaftCountryCode(partyCard(c.country, c.vat), true);
            ADD_FAILURE() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 1051);
            EXPECT_TRUE(e.message().contains(QStringLiteral("Neteisingas šalies kodas \"") + QLatin1String(c.code) +
                                             QStringLiteral("\" -> Klientas \"PARTNERIS\"")))
                << e.message().toStdString();
        }
    }
}

TEST(SaftPartyTest, CityAndPostalCodeFromTheAddress)
{
    struct Case {
        const char* line1;
        const char* line2;
        const char* city;
        const char* postal;
    } cases[] = {
        {"Kelmės g. 4, Šiauliai", "", "Šiauliai", ""},   // Kelmė comes first but is a street's genitive
        {"Kelmė, Vytauto g. 1", "", "Kelmė", ""},
        {"Gedimino pr. 5", "lt-01103 vilnius", "Vilnius", "LT-01103"},
        {"Sodų g. 2, LT- ", "", "", "LT-"},
        {"Niekur", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line1);
        customer_record_type card = partyCard("LT", "");
        card.Location.Address[0].setText(QString::fromUtf8(c.line1));
        card.Location.Address[2].setText(QString::fromUtf8(c.line2));
        EXPECT_EQ(SaftCustomerCity(card), QString::fromUtf8(c.city));
        EXPECT_EQ(SaftCustomerPostalCode(card), QString::fromUtf8(c.postal));
    }
}

TEST(SaftPartyTest, CardFieldsWinEvenWhenBlank)
{
    customer_record_type card = partyCard("LT", "");
    card.Location.Address[0].setText(QStringLiteral("LT-01100 Vilnius"));
    card.City.setText(QStringLiteral("   "));
    card.PostCode.setText(QStringLiteral("LT-28001"));
    EXPECT_EQ(SaftCustomerCity(card), QStringLiteral("   "));
    EXPECT_EQ(SaftCustomerPostalCode(card), QStringLiteral("LT-28001"));
}
