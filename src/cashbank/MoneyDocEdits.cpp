/*
 * Serves the money dialogs with capitals while typing, codes cut out of raw settings bytes and
 * amounts turned into words. An amount text is parsed first, then given its unit words, and its
 * first letter is raised last.
 */
#include "cashbank/MoneyDocEdits.h"

#include "data/AmountWords.h"
#include "data/DcmRound.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Money.h"
#include "data/SysUtils.h"
#include "data/Utils.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace vx {

// Rewrites the input in place and accepts it, so small letters turn into capitals instead of being
// refused.
QValidator::State UpperCaseValidator::validate(QString& input, int&) const
{
    input = LtUpperCase(input);
    return Acceptable;
}

QColor windowColour() { return QApplication::palette().color(QPalette::Base); }

// An offset past the end of the record gives an empty code.
QString settingsCodeAt(const QByteArray& aRecord, int aAt)
{
    QByteArray raw = aRecord.mid(aAt, 10);
    if (const int nul = int(raw.indexOf('\0')); nul >= 0)
        raw.truncate(nul);
    return Kbl2String(raw).trimmed();
}

bool euroSignBooks() { return LtUpperCase(homeCurrencyCode()).trimmed() == EuroSign; }

bool amountInWords(const QString& aAmount, const QString& aCurrency, bool aEuroWords, QString& aWords)
{
    // Cleared first, so a failed parse leaves no old words behind.
    aWords.clear();
    int32_t error = 0;
    int64_t amount = Str2Money(aAmount, error);
    if (error != 0)
        return false;
    QString unit, cent;
    if (aEuroWords) {
        amount = roundedToCents(amount);
        unit = QStringLiteral("euras");
        cent = QStringLiteral("centas");
    } else {
        GetCurrencyWords(aCurrency, Currencies, unit, cent);
    }
    aWords = Amount2WordsLt(unit, cent, amount).trimmed();
    if (!aWords.isEmpty())
        aWords = LtUpperCase(aWords.left(1)) + aWords.mid(1);
    return true;
}

}  // namespace vx
