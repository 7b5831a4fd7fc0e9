// The values the tax files take from records: company codes as identifiers, a partner's
// registration number and country from its card, amounts as the files write them.
#include "taxreports/iSafValues.h"

#include "data/Cust_Dat.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <limits>

namespace {

// The card is built in memory, so these tests need no customer file. The braces zero every field
// not set here, and the default for the country lets the registration cases leave it out.
customer_record_type partnerCard(const char* aVat, const char* aRegister, const char* aCountry = "")
{
    customer_record_type c{};
    c.Code.setRaw("PIRKEJAS");
    c.newVATRegisterCode.setText(QString::fromUtf8(aVat));
    c._Register.setText(QString::fromUtf8(aRegister));
    c.Location.Country.setText(QString::fromUtf8(aCountry));
    return c;
}

}  // namespace

TEST(iSafValuesTest, CompanyCodeToIdKeepsCapitalsThenDigits)
{
    // An accented Lithuanian capital becomes its plain letter, and small letters, spaces and signs
    // are dropped. "ŠA-1 2b" gives S and A, then 1 and 2, so SA12. Text that leaves nothing gives
    // "A".
    struct Case {
        const char* text;
        const char* id;
    } cases[] = {
        {"ŠA-1 2b", "SA12"},
        {"", ""},
        {"123", "123"},
        {"ąč", "A"},            // small letters only: nothing is left
        {"A1B2", "AB12"},       // the letters move before the digits
        {"ĄČĘĖĮŠŲŪŽ9", "ACEEISUUZ9"},
        {"ÄÖ-_. ", "A"},        // letters outside the two alphabets count as none
        {"UAB \"Žalgiris\" 2", "UABZ2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CompanyCodeToId(QString::fromUtf8(c.text)), QString::fromUtf8(c.id));
    }
}

// An id is accepted when converting it again changes nothing. A1B2 would become AB12 and ab12
// would become 12, so both are refused.
TEST(iSafValuesTest, FileIdIsValidWhenItsOwnId)
{
    EXPECT_FALSE(IsTaxFileId(QStringLiteral("A1B2")));
    EXPECT_TRUE(IsTaxFileId(QStringLiteral("AB12")));
    EXPECT_TRUE(IsTaxFileId(QString()));
    EXPECT_TRUE(IsTaxFileId(QStringLiteral("123")));
    EXPECT_FALSE(IsTaxFileId(QStringLiteral("ab12")));
    EXPECT_FALSE(IsTaxFileId(QStringLiteral("Š1")));
    EXPECT_FALSE(IsTaxFileId(QStringLiteral("AB 12")));
}

TEST(iSafValuesTest, RegistrationNumberByVatNumber)
{
    // The VAT number chooses the rule for the register code. With an LT number the digits are
    // kept, so LT-123 gives 123; with a foreign one the text is cut at 11 characters, spaces
    // included.
    struct Case {
        const char* name;
        const char* vat;
        const char* reg;
        bool found;
        const char* expected;
    } cases[] = {
        {"no VAT number: the whole code", "", "LT-123", true, "LT-123"},
        {"Lithuanian VAT number: digits of the code", "LT100", "LT-123", true, "123"},
        {"foreign VAT number: 11 characters", "DE123", "HRB 123456789012", true, "HRB 1234567"},
        {"no VAT number, no code", "", "", true, "ND"},
        {"VAT number without a code", "LT100", "", true, ""},
        {"Lithuanian VAT number, code of no digits", "LT100", "UAB-X", true, ""},
        {"blank VAT number counts as none", "   ", "12-34", true, "12-34"},
        {"no card", "LT100", "123", false, "ND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The found flag outranks the card: the last case has a filled card and still expects ND.
        EXPECT_EQ(PartnerRegistrationNumber(partnerCard(c.vat, c.reg), c.found), QString::fromUtf8(c.expected));
    }
}

TEST(iSafValuesTest, CountryFromCardOrVatNumber)
{
    // A country of exactly two letters wins. Otherwise the first two letters of the VAT number
    // serve if more characters follow them, as EE100 gives EE. Whatever remains is LT.
    struct Case {
        const char* name;
        const char* country;
        const char* vat;
        bool found;
        const char* expected;
    } cases[] = {
        {"two-letter country", "DE", "LT100", true, "DE"},
        {"empty country, foreign VAT number", "", "EE100", true, "EE"},
        {"empty country, VAT number of digits", "", "123456", true, "LT"},
        {"three characters fall back to the VAT number", "DEU", "FR12", true, "FR"},
        {"a VAT number of two characters is too short", "", "PL", true, "LT"},
        {"no card", "DE", "EE100", false, "LT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PartnerCountryCode(partnerCard(c.vat, "", c.country), c.found), QString::fromUtf8(c.expected));
    }
}

TEST(iSafValuesTest, AmountsWithPointAndNoZeroCents)
{
    // Amounts are integers of 10000 to the unit, so 12345000 is 1234.50. Cents are dropped when
    // both digits are zero, which is why 1234.50 keeps its last zero. 12340049 is 1234.0049 and
    // rounds down, while 12340050 rounds up.
    struct Case {
        int64_t amount;
        const char* format;
        const char* fixed;
    } cases[] = {
        {0, "0", "0.00"},
        {12345000, "1234.50", "1234.50"},
        {12340000, "1234", "1234.00"},
        {-120500, "-12.05", "-12.05"},
        {120500, "12.05", "12.05"},
        {5, "0", "0.00"},                     // below a cent
        {-5, "0", "0.00"},                    // and no negative zero
        {12340050, "1234.01", "1234.01"},     // half a cent away from zero
        {-12340050, "-1234.01", "-1234.01"},
        {12340049, "1234", "1234.00"},
        {10000000000000, "1000000000", "1000000000.00"},  // no thousands separator
        {std::numeric_limits<int64_t>::max(), "922337203685477.58", "922337203685477.58"},
        {std::numeric_limits<int64_t>::min(), "-922337203685477.58", "-922337203685477.58"},
    };
    // The two limits guard the rounding: adding half a cent to the largest value, or negating the
    // smallest, would overflow int64_t.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(FormatTaxAmount(c.amount), QString::fromLatin1(c.format));
        EXPECT_EQ(FixedTaxAmount(c.amount), QString::fromLatin1(c.fixed));
    }
}
