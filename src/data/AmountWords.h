#pragma once
// Money amounts spelled in words for printed totals: Lithuanian with the currency's
// nouns in the grammatical form the count asks for, English with its nouns, Russian
// with a fixed currency mark. The caller passes the currency's nouns; the words of the
// numbers live here. Amounts below 10^15 units (the whole money range) are spelled.
#include <QString>
#include <cstdint>

QString Amount2WordsLt(const QString& unitNoun, const QString& centNoun, std::int64_t amount);
QString Amount2WordsEn(const QString& unitNoun, const QString& centNoun, std::int64_t amount);
QString Amount2WordsRu(double units);

QString LtHundreds2Words(int gender, int n);  // gender 0 feminine, 1 masculine; n 0..999
QString LtNounForm(std::int64_t count, const QString& noun);
QString EnHundreds2Words(int n);
QString EnNounForm(std::int64_t count, const QString& noun);
