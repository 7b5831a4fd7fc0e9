/*
 * Brings a typed account into one written form and checks it by the remainder of its rearranged
 * characters divided by 97. badIban runs normalIban and then validIban, and refuses an account
 * only when its first four characters have an IBAN's shape and the check fails; BadIban carries
 * the message for the user.
 */
#include "data/Iban.h"

namespace vx {

BadIban::BadIban(const QString& aAccount)
    : Error(QStringLiteral("Sąskaita \"%1\" nėra teisingas IBAN numeris: nesutampa kontroliniai skaitmenys (3 ir 4 "
                           "ženklai). Patikrinkite numerį pagal banko dokumentą.")
                .arg(aAccount.trimmed()))
{
}

QString normalIban(const QString& aAccount)
{
    QString iban;
    for (QChar c : aAccount)
        if (!c.isSpace())
            iban += c.toUpper();
    return iban;
}

bool validIban(const QString& aIban)
{
    if (aIban.size() < 15 || aIban.size() > 34)
        return false;
    const auto letter = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (!letter(aIban[0]) || !letter(aIban[1]) || !digit(aIban[2]) || !digit(aIban[3]))
        return false;
    // The country and check digits go to the end; letters count as 10 to 35.
    const QString moved = aIban.mid(4) + aIban.left(4);
    // The whole number would not fit an integer, so only its remainder, below 97, is carried; the
    // largest step is 96 * 100 + 35 = 9635. A letter shifts by two digits: 'L' is 21.
    int remainder = 0;
    for (QChar c : moved) {
        if (digit(c))
            remainder = (remainder * 10 + (c.unicode() - u'0')) % 97;
        else if (letter(c))
            remainder = (remainder * 100 + (c.unicode() - u'A' + 10)) % 97;
        else
            return false;
    }
    return remainder == 1;
}

bool badIban(const QString& aTyped)
{
    const QString iban = normalIban(aTyped);
    // The size test comes first because it guards the four indexings.
    const bool shaped = iban.size() >= 4 && iban[0].isLetter() && iban[1].isLetter() && iban[2].isDigit() &&
                        iban[3].isDigit();
    return shaped && !validIban(iban);
}

}  // namespace vx
