/*
 * Writes money amounts out in Lithuanian, English or Russian words, with the cents as two digits.
 * The Lithuanian and English functions share shownUnitsAndCents, which converts and rounds the
 * amount, and withNouns, which adds the nouns and the brackets of a negative amount; in between,
 * each walks its scale table from the highest group down, three digits at a time. The Russian
 * function takes a number of units instead, uses neither helper and has EUR and ct. built in.
 * Lithuanian and English groups begin with a space and Russian ones end with one, so the pieces
 * join without separators.
 */
#include "data/AmountWords.h"

#include "data/DcmRound.h"
#include "data/LtPlural.h"

#include <array>
#include <cmath>

namespace {

// Indexed by the digit; the empty entry at 0 lets a zero digit add nothing, so 20 gets no unit
// word.
const std::array<QString, 10> kLtFeminine = {
    QString(), QStringLiteral(" viena"), QStringLiteral(" dvi"), QStringLiteral(" trys"),
    QStringLiteral(" keturios"), QStringLiteral(" penkios"), QStringLiteral(" šešios"),
    QStringLiteral(" septynios"), QStringLiteral(" aštuonios"), QStringLiteral(" devynios")};
const std::array<QString, 10> kLtMasculine = {
    QString(), QStringLiteral(" vienas"), QStringLiteral(" du"), QStringLiteral(" trys"),
    QStringLiteral(" keturi"), QStringLiteral(" penki"), QStringLiteral(" šeši"),
    QStringLiteral(" septyni"), QStringLiteral(" aštuoni"), QStringLiteral(" devyni")};
// Indexed by the number minus 10, so 15 takes entry 5.
const std::array<QString, 10> kLtTeens = {
    QStringLiteral(" dešimt"), QStringLiteral(" vienuolika"), QStringLiteral(" dvylika"),
    QStringLiteral(" trylika"), QStringLiteral(" keturiolika"), QStringLiteral(" penkiolika"),
    QStringLiteral(" šešiolika"), QStringLiteral(" septyniolika"), QStringLiteral(" aštuoniolika"),
    QStringLiteral(" devyniolika")};
// Indexed by the tens digit minus 2 and completed with "dešimt" by LtHundreds2Words. The stems
// have no leading space; the caller adds it.
const std::array<QString, 8> kLtTensStems = {
    QStringLiteral("dvi"), QStringLiteral("tris"), QStringLiteral("keturias"), QStringLiteral("penkias"),
    QStringLiteral("šešias"), QStringLiteral("septynias"), QStringLiteral("aštuonias"),
    QStringLiteral("devynias")};

// A scale of three-digit groups, highest first, with its words by grammatical form.
struct LtScale {
    std::int64_t size;
    QString genitivePlural, singular, plural;
};
// A 64-bit amount at 10000 per unit reaches about 922 x 10^12 units, so before any conversion by
// the rate the top group stays below 1000.
const std::array<LtScale, 4> kLtScales = {{
    {1000000000000LL, QStringLiteral(" bilijonų"), QStringLiteral(" bilijonas"), QStringLiteral(" bilijonai")},
    {1000000000LL, QStringLiteral(" milijardų"), QStringLiteral(" milijardas"), QStringLiteral(" milijardai")},
    {1000000LL, QStringLiteral(" milijonų"), QStringLiteral(" milijonas"), QStringLiteral(" milijonai")},
    {1000LL, QStringLiteral(" tūkstančių"), QStringLiteral(" tūkstantis"), QStringLiteral(" tūkstančiai")},
}};

const std::array<QString, 20> kEnWords = {
    QString(), QStringLiteral(" one"), QStringLiteral(" two"), QStringLiteral(" three"),
    QStringLiteral(" four"), QStringLiteral(" five"), QStringLiteral(" six"), QStringLiteral(" seven"),
    QStringLiteral(" eight"), QStringLiteral(" nine"), QStringLiteral(" ten"), QStringLiteral(" eleven"),
    QStringLiteral(" twelve"), QStringLiteral(" thirteen"), QStringLiteral(" fourteen"),
    QStringLiteral(" fifteen"), QStringLiteral(" sixteen"), QStringLiteral(" seventeen"),
    QStringLiteral(" eighteen"), QStringLiteral(" nineteen")};
// Starts at twenty, because kEnWords covers everything below; the index is the tens digit minus 2.
const std::array<QString, 8> kEnTens = {
    QStringLiteral("twenty"), QStringLiteral("thirty"), QStringLiteral("forty"), QStringLiteral("fifty"),
    QStringLiteral("sixty"), QStringLiteral("seventy"), QStringLiteral("eighty"), QStringLiteral("ninety")};

struct EnScale {
    std::int64_t size;
    QString word;
};
const std::array<EnScale, 4> kEnScales = {{
    {1000000000000LL, QStringLiteral(" trillion")},
    {1000000000LL, QStringLiteral(" billion")},
    {1000000LL, QStringLiteral(" million")},
    {1000LL, QStringLiteral(" thousand")},
}};

const std::array<QString, 10> kRuHundreds = {
    QString(), QStringLiteral("сто "), QStringLiteral("двести "), QStringLiteral("триста "),
    QStringLiteral("четыреста "), QStringLiteral("пятьсот "), QStringLiteral("шестьсот "),
    QStringLiteral("семьсот "), QStringLiteral("восемьсот "), QStringLiteral("девятьсот ")};
const std::array<QString, 10> kRuTeens = {
    QStringLiteral("десять "), QStringLiteral("одиннадцать "), QStringLiteral("двенадцать "),
    QStringLiteral("тринадцать "), QStringLiteral("четырнадцать "), QStringLiteral("пятнадцать "),
    QStringLiteral("шестнадцать "), QStringLiteral("семнадцать "), QStringLiteral("восемнадцать "),
    QStringLiteral("девятнадцать ")};
// Entries 0 and 1 are empty: a tens digit of 0 has no word, and 10 to 19 come from kRuTeens.
const std::array<QString, 10> kRuTens = {
    QString(), QString(), QStringLiteral("двадцать "), QStringLiteral("тридцать "), QStringLiteral("сорок "),
    QStringLiteral("пятьдесят "), QStringLiteral("шестьдесят "), QStringLiteral("семьдесят "),
    QStringLiteral("восемьдесят "), QStringLiteral("девяносто ")};
// Masculine forms; ruGroup replaces 1 and 2 itself for a feminine scale word.
const std::array<QString, 10> kRuUnits = {
    QString(), QStringLiteral("один "), QStringLiteral("два "), QStringLiteral("три "),
    QStringLiteral("четыре "), QStringLiteral("пять "), QStringLiteral("шесть "), QStringLiteral("семь "),
    QStringLiteral("восемь "), QStringLiteral("девять ")};

// A Russian group's word after 1, after 2 to 4, and otherwise (teens included).
struct RuScale {
    std::int64_t size;
    QString one, few, many;
    bool feminine;
};
// The last entry treats the currency as a scale of size 1, so one loop writes both the groups and
// EUR. Only the thousand is feminine.
const std::array<RuScale, 5> kRuScales = {{
    {1000000000000LL, QStringLiteral("триллион "), QStringLiteral("триллиона "), QStringLiteral("триллионов "), false},
    {1000000000LL, QStringLiteral("миллиард "), QStringLiteral("миллиарда "), QStringLiteral("миллиардов "), false},
    {1000000LL, QStringLiteral("миллион "), QStringLiteral("миллиона "), QStringLiteral("миллионов "), false},
    {1000LL, QStringLiteral("тысяча "), QStringLiteral("тысячи "), QStringLiteral("тысяч "), true},
    {1LL, QStringLiteral("EUR "), QStringLiteral("EUR "), QStringLiteral("EUR "), false},
}};

QString twoDigits(std::int64_t cents) { return QStringLiteral("%1").arg(cents, 2, 10, QChar(u'0')); }

// A money amount as whole units and cents of the shown currency. Taking both from one
// rounded count of cents keeps a shown amount such as 20.9999999 from printing 100 cents.
struct UnitsAndCents {
    // The sign is held apart; units and cents are never negative.
    bool negative;
    std::int64_t units;
    std::int64_t cents;
};

UnitsAndCents shownUnitsAndCents(std::int64_t amount)
{
    // Without a display rate the amount stays in integers: 12345, which is 1.2345, becomes 123
    // cents and so 1 unit and 23 cents.
    if (MoneyDisplayRate == 0) {
        const std::int64_t signedCents = vx::centsHalfEven(amount);
        const std::int64_t cents = signedCents < 0 ? -signedCents : signedCents;
        // An amount that rounds to zero cents, such as -10 (-0.001), does not count as negative
        // and gets no brackets.
        return {amount < 0 && cents != 0, cents / 100, cents % 100};
    }
    double v = RoundMoney(2, 1, static_cast<double>(amount) / 10000);
    if (MoneyDisplayRate != 0)
        v = v / MoneyDisplayRate;
    // The whole value is rounded to cents before it is split: 20.9999999 gives 2100 cents, thus 21
    // units and 0 cents.
    const auto total = static_cast<std::int64_t>(std::nearbyint(std::fabs(v) * 100));
    return {v < 0 && total != 0, total / 100, total % 100};
}

using NounForm = QString (*)(std::int64_t, const QString&);

// The unit noun agreeing with `unitCount`, the cents as two digits with their noun, and
// a negative amount's words in brackets.
QString withNouns(QString text, NounForm form, std::int64_t unitCount, const QString& unitNoun,
                  const QString& centNoun, const UnitsAndCents& v)
{
    // The caller chooses the count the noun agrees with: Lithuanian passes the last three digits,
    // English the whole number.
    text += u' ' + form(unitCount, unitNoun.trimmed());
    // Zero cents are left out only when there is no cent noun; with one they appear as 00.
    if (v.cents != 0 || !centNoun.isEmpty())
        text += u' ' + twoDigits(v.cents) + u' ' + form(v.cents, centNoun.trimmed());
    if (v.negative)
        return u'(' + text.trimmed() + u')';
    // A positive text keeps the leading space of its first word; only the bracketed form is
    // trimmed.
    return text;
}

// Words for one group of 0 to 999 with its scale word, each ending in a space.
QString ruGroup(const RuScale& scale, int k)
{
    // An empty thousand or million is silent, but the units group must still name the currency:
    // 2000 ends in EUR although its last three digits are zero.
    if (k == 0)
        return scale.size == 1 ? scale.many : QString();
    QString text = kRuHundreds[k / 100];
    const int r = k % 100;
    // The teens are settled before the last digit is looked at; otherwise 12 would take the form
    // for 2 to 4.
    if (r >= 10 && r <= 19)
        return text + kRuTeens[r - 10] + scale.many;
    text += kRuTens[r / 10];
    const int unit = r % 10;
    // With the feminine thousand, 21 ends in "одна" and 22 in "две"; the other digits are the same
    // for both genders.
    if (scale.feminine && unit == 1)
        text += QStringLiteral("одна ");
    else if (scale.feminine && unit == 2)
        text += QStringLiteral("две ");
    else
        text += kRuUnits[unit];
    if (unit == 1)
        return text + scale.one;
    if (unit >= 2 && unit <= 4)
        return text + scale.few;
    return text + scale.many;
}

}  // namespace

// Uses only the last three digits of n. Gender 0 picks the feminine unit words, any other value
// the masculine ones.
QString LtHundreds2Words(int gender, int n)
{
    const auto& words = gender == 0 ? kLtFeminine : kLtMasculine;
    QString text;
    const int h = (n % 1000) / 100;
    // The hundreds stay masculine whatever the gender, as they agree with "šimtas": 100 is "
    // vienas šimtas" and 200 " du šimtai".
    if (h == 1)
        text = QStringLiteral(" vienas šimtas");
    else if (h >= 2)
        text = kLtMasculine[h] + QStringLiteral(" šimtai");
    // For 21 in the masculine, stem 0 and "dešimt" give " dvidešimt", and digit 1 adds " vienas".
    const int r = n % 100;
    if (r <= 9)
        text += words[r];
    else if (r <= 19)
        text += kLtTeens[r - 10];
    else
        text += u' ' + kLtTensStems[r / 10 - 2] + QStringLiteral("dešimt") + words[r % 10];
    return text;
}

QString LtNounForm(std::int64_t count, const QString& noun)
{
    struct Ending {
        QString lower, upper, genitivePlural, singular, plural;
    };
    static const std::array<Ending, 4> endings = {{
        {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("ų"), QStringLiteral("a"), QStringLiteral("os")},
        {QStringLiteral("ė"), QStringLiteral("Ė"), QStringLiteral("ių"), QStringLiteral("ė"), QStringLiteral("ės")},
        {QStringLiteral("is"), QStringLiteral("IS"), QStringLiteral("ių"), QStringLiteral("is"), QStringLiteral("iai")},
        {QStringLiteral("as"), QStringLiteral("AS"), QStringLiteral("ų"), QStringLiteral("as"), QStringLiteral("ai")},
    }};
    for (const Ending& e : endings) {
        // Only the ending is exchanged: "euras" leaves the stem "eur", which takes "as", "ai" or
        // "ų" by count.
        if (!noun.endsWith(e.lower) && !noun.endsWith(e.upper))
            continue;
        const QString stem = noun.left(noun.size() - e.lower.size());
        return stem + LtForm(count, e.singular, e.plural, e.genitivePlural);
    }
    // A noun with none of these endings, such as EUR, is used unchanged for every count.
    return noun;
}

QString Amount2WordsLt(const QString& unitNoun, const QString& centNoun, std::int64_t amount)
{
    const UnitsAndCents v = shownUnitsAndCents(amount);
    const std::int64_t m = v.units;
    QString text;
    for (const LtScale& scale : kLtScales) {
        // Cuts out one group of three digits: for 1234567 and size 1000 this is 1234 % 1000 = 234.
        // An empty group is skipped together with its scale word.
        const std::int64_t k = (m / scale.size) % 1000;
        if (k == 0)
            continue;
        // Always masculine, as the scale words are; the unit noun's gender matters only for the
        // last group.
        text += LtHundreds2Words(1, static_cast<int>(k));
        text += LtForm(k, scale.singular, scale.plural, scale.genitivePlural);
    }
    const std::int64_t u = m % 1000;
    if (u != 0) {
        const bool feminine = unitNoun.endsWith(u'a') || unitNoun.endsWith(u'ė');
        // The last group agrees with the unit noun: ending in "a" or "ė" it takes the feminine
        // words.
        text += LtHundreds2Words(feminine ? 0 : 1, static_cast<int>(u));
    } else if (m == 0) {
        // Zero is spoken only when there are no units at all; 1000 has an empty last group but
        // already has its words.
        text += QStringLiteral(" nulis");
    }
    return withNouns(text, LtNounForm, u, unitNoun, centNoun, v);
}

QString EnHundreds2Words(int n)
{
    QString text;
    const int h = (n % 1000) / 100;
    if (h >= 1)
        text = kEnWords[h] + QStringLiteral(" hundred");
    const int r = n % 100;
    if (r >= 20) {
        text += u' ' + kEnTens[r / 10 - 2];
        // The unit word's leading space is cut for the hyphen: 45 gives " forty-five", while 40
        // stays " forty".
        if (r % 10 != 0)
            text += u'-' + kEnWords[r % 10].mid(1);
    } else {
        text += kEnWords[r];
    }
    return text;
}

QString EnNounForm(std::int64_t count, const QString& noun)
{
    // A noun already ending in s gets no second one.
    if (count == 1 || noun.endsWith(u's') || noun.endsWith(u'S'))
        return noun;
    return noun + u's';
}

QString Amount2WordsEn(const QString& unitNoun, const QString& centNoun, std::int64_t amount)
{
    const UnitsAndCents v = shownUnitsAndCents(amount);
    const std::int64_t m = v.units;
    QString text;
    for (const EnScale& scale : kEnScales) {
        const std::int64_t k = (m / scale.size) % 1000;
        if (k != 0)
            text += EnHundreds2Words(static_cast<int>(k)) + scale.word;
    }
    if (m % 1000 != 0)
        text += EnHundreds2Words(static_cast<int>(m % 1000));
    else if (m == 0)
        text += QStringLiteral(" zero");
    // Passes all units, not just the last group, because only exactly 1 is singular in English:
    // 1001 takes the plural.
    return withNouns(text, EnNounForm, m, unitNoun, centNoun, v);
}

// Takes whole units as a floating-point number, not the amount x 10000 of the other two functions,
// and applies no display rate.
QString Amount2WordsRu(double units)
{
    const auto total = static_cast<std::int64_t>(std::nearbyint(std::fabs(units) * 100));
    const std::int64_t w = total / 100;
    const std::int64_t c = total % 100;
    QString text;
    bool started = false;
    for (const RuScale& scale : kRuScales) {
        const auto k = static_cast<int>((w / scale.size) % 1000);
        // Stays true from the first group the number reaches, so ruGroup is also called for empty
        // lower groups: 1000000 gives the million, nothing for the thousands, then EUR. Below one
        // unit no group starts, and only the cents are written.
        started = started || (w >= scale.size);
        if (started)
            text += ruGroup(scale, k);
    }
    text += c == 0 ? QStringLiteral("00 ct.") : twoDigits(c) + QStringLiteral(" ct.");
    // The rounded total decides about the brackets, so a value that rounds to nothing is not shown
    // as negative.
    if (units < 0 && total != 0)
        return u'(' + text + u')';
    return text;
}
