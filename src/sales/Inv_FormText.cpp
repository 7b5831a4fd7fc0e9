/*
 * Turns amounts, day counts, document numbers and product codes into the texts printed on an
 * invoice. The functions keep no state and need no call order; SplitInvoiceNumber builds on
 * SplitDocumentNumber, and the number texts share one helper that swaps the decimal sign. Some
 * results carry extra characters so that a cell keeps them as text.
 */
#include "sales/Inv_FormText.h"

#include "data/AmountWords.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/Money.h"

#include <QLocale>

namespace vx {

namespace {

QString firstReplaced(QString aText, QChar aFrom, QChar aTo)
{
    if (const qsizetype at = aText.indexOf(aFrom); at >= 0)
        aText[at] = aTo;
    return aText;
}

bool digitsOnly(const QString& aText)
{
    for (const QChar c : aText)
        if (c < u'0' || c > u'9')
            return false;
    return !aText.isEmpty();
}

}  // namespace

QString Money2PrintStr(std::int64_t x) { return firstReplaced(Money2Text(x), u',', u'.'); }

QString Float2PrintStr(std::uint8_t d, double x) { return firstReplaced(Float2MoneyStr(d, x), u',', u'.'); }

QString Price2PrintStr(double x) { return x == 0 ? QString() : Float2PrintStr(SalePriceDecimals, x); }

QString CurrencyPrintStr(double aCurrencyCents)
{
    QLocale locale = QLocale::system();
    // Group signs must go, because the first point is taken for the decimal sign: "1.234,56" would
    // become "1,234,56". 123456 cents give "1234,56".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return firstReplaced(locale.toString(aCurrencyCents / 100, 'f', 2).trimmed(), u'.', u',');
}

QString CapitalisedWords(const QString& aWords)
{
    QString t = aWords.trimmed();
    if (!t.isEmpty())
        t.replace(0, 1, LtUpperCase(t.left(1)));
    return t;
}

QString PrintWordsLt(const QString& aUnit, const QString& aCent, std::int64_t aAmount)
{
    return CapitalisedWords(Amount2WordsLt(aUnit, aCent, aAmount));
}

// The last two digits decide the word: 15, 30 and 112 days give DIENŲ, 25 gives DIENAS; 0 days
// give no text.
QString PayInText(int aDays)
{
    if (aDays == 0)
        return {};
    const int tens = aDays % 100, ones = aDays % 10;
    const bool genitive = (tens >= 11 && tens <= 19) || ones == 0 || ones == 1;
    return QStringLiteral("APMOKĖTI PER ") + QString::number(aDays) +
           (genitive ? QStringLiteral(" DIENŲ.") : QStringLiteral(" DIENAS."));
}

QString KeepLeadingZero(const QString& aText) { return aText.startsWith(u'0') ? QChar(0x00A0) + aText : aText; }

void SplitDocumentNumber(const QString& aNumber, QString& aSerial, QString& aNo)
{
    // Cuts before the trailing run of digits, dashes and slashes: "VEX 001-25" gives "VEX" and
    // "001-25", and a number of digits alone leaves aSerial empty.
    const QString t = aNumber.trimmed();
    qsizetype cut = t.size();
    while (cut > 0 && ((t[cut - 1] >= u'0' && t[cut - 1] <= u'9') || QStringView(u"-/\\").contains(t[cut - 1])))
        --cut;
    aSerial = t.left(cut).trimmed();
    aNo = t.mid(cut).trimmed();
}

void SplitInvoiceNumber(const QString& aNumber, QString& aSerial, QString& aNo)
{
    SplitDocumentNumber(aNumber, aSerial, aNo);
    aSerial = KeepLeadingZero(aSerial);
    aNo = KeepLeadingZero(aNo);
}

QString ProductCodeCellText(const QString& aCode, bool aWorkbook)
{
    if (!aWorkbook || aCode.isEmpty())
        return aCode;
    // Codes a spreadsheet might read as a number or date get the tail: "0123", "12-5" and, by the
    // locale test, "1e5". Plain digits such as "12345" stay as they are.
    bool looksNumeric = aCode.contains(u'.') || aCode.contains(u'_') || aCode.contains(u'-') || aCode.startsWith(u'0');
    if (!looksNumeric && !digitsOnly(aCode)) {
        bool ok = false;
        QLocale::system().toDouble(aCode.trimmed(), &ok);
        looksNumeric = ok;
    }
    return looksNumeric ? aCode + QString(24, u' ') + QChar(0x02CC) : aCode;
}

}  // namespace vx
