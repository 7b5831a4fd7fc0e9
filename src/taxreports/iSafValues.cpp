/*
 * Turns stored company codes, partner cards and amounts into the text that tax files carry. The
 * functions build on each other: the identifier check reruns the conversion, the partner number
 * borrows the digit filter, and the short amount form trims the fixed one. A card that was not
 * found gives "ND" or "LT" instead of an error.
 */
#include "taxreports/iSafValues.h"

#include "data/Cust_Dat.h"

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

QString CompanyCodeToId(const QString& aText)
{
    if (aText.isEmpty())
        return {};
    // The two strings are parallel: a letter's position in the first picks its replacement in the
    // second, so both must keep the same length and order.
    static const QString lithuanian = QStringLiteral("ĄČĘĖĮŠŲŪŽ");
    static const QString latin = QStringLiteral("ACEEISUUZ");
    QString letters;
    QString digits;
    for (QChar c : aText) {
        const qsizetype at = lithuanian.indexOf(c);
        if (at >= 0)
            c = latin[at];
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            letters += c;
        else if (isAsciiDigit(c))
            digits += c;
    }
    const QString id = letters + digits;
    return id.isEmpty() ? QStringLiteral("A") : id;
}

// "AB12" passes, while "12AB" comes back as "AB12" and fails; the empty text passes too.
bool IsTaxFileId(const QString& aText) { return CompanyCodeToId(aText) == aText; }

QString RegistrationDigits(const QString& aCode)
{
    QString digits;
    for (const QChar c : aCode)
        if (isAsciiDigit(c))
            digits += c;
    return digits;
}

QString PartnerRegistrationNumber(const customer_record_type& aCard, bool aFound)
{
    QString vat = aFound ? aCard.newVATRegisterCode.text().trimmed() : QString();
    if (vat.isEmpty())
        vat = QStringLiteral("ND");
    QString code = aFound ? aCard._Register.text().left(35) : QString();
    // Must precede the "ND" default, so that a Lithuanian code without digits also counts as
    // missing.
    if (vat.startsWith(QLatin1String("LT")))
        code = RegistrationDigits(code);
    if (code.isEmpty())
        code = QStringLiteral("ND");
    if (vat == QLatin1String("ND"))
        return code;
    if (code == QLatin1String("ND"))
        return {};
    return code.left(11);
}

QString PartnerCountryCode(const customer_record_type& aCard, bool aFound)
{
    if (!aFound)
        return QStringLiteral("LT");
    const QString country = aCard.Location.Country.text();
    if (country.size() == 2)
        return country;
    const QString vat = aCard.newVATRegisterCode.text().trimmed();
    if (vat.size() > 2 && !isAsciiDigit(vat[0]))
        return vat.left(2);
    return QStringLiteral("LT");
}

QString FixedTaxAmount(int64_t aAmount)
{
    // Worked on the integer: a double's 1234.005 lies just below the half and would round down.
    const bool negative = aAmount < 0;
    // Negating after the cast to unsigned keeps the lowest int64_t value from overflowing.
    const uint64_t magnitude = negative ? 0 - uint64_t(aAmount) : uint64_t(aAmount);
    // Adding 50 before the division rounds halves up on the magnitude: -120450 gives 1205 cents,
    // hence "-12.05".
    const uint64_t cents = (magnitude + 50) / 100;
    QString text = QString::number(cents / 100) + QLatin1Char('.') +
                   QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    // An amount below half a cent is no negative zero.
    if (negative && cents != 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString FormatTaxAmount(int64_t aAmount)
{
    QString text = FixedTaxAmount(aAmount);
    // The text has exactly two decimals, so ".00" can only match at its end.
    const qsizetype zeros = text.indexOf(QLatin1String(".00"));
    if (zeros >= 0)
        text.truncate(zeros);
    return text;
}
