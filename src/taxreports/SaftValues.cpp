#include "taxreports/SaftValues.h"

#include "data/DUtils.h"

#include "taxreports/iSafValues.h"

namespace {

// Fixed notation with '.' whatever the locale; a value that rounds to zero is no "-0.00".
QString fixedText(double aValue, int aDecimals)
{
    QString text = QString::number(aValue, 'f', aDecimals);
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - 2)
        text.remove(0, 1);
    return text;
}

}  // namespace

QString FormatSaftAmount(std::int64_t aAmount) { return FixedTaxAmount(aAmount); }

QString FormatSaftCents(double aCents) { return fixedText(aCents / 100.0, 2); }

QString FormatSaftQuantity(double aQuantity) { return fixedText(aQuantity, 10); }

QString FormatSaftDate(std::int32_t aDate)
{
    if (aDate == 0)
        return {};
    return IntDate2IsoStr(aDate);
}

QString SaftFlattenText(const QString& aText)
{
    // A memo typed on another system may break its lines with a bare LF or CR.
    QString text = aText;
    text.replace(QLatin1String("\r\n"), QLatin1String("; "));
    text.replace(QLatin1Char('\n'), QLatin1String("; "));
    text.replace(QLatin1Char('\r'), QLatin1String("; "));
    return text;
}

QString SaftRegistrationDigits(const QString& aText)
{
    QString digits;
    for (QChar c : aText.left(35))
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

QString SaftEntityId(const QString& aCompanyCode)
{
    const QString id = CompanyCodeToId(aCompanyCode);
    return id.isEmpty() ? QStringLiteral("A") : id;
}

void SaftBalanceTexts(const vx::DrCr& aPair, char aGroup, QString& aDebit, QString& aCredit)
{
    // DrCr2Strings decides which sides are written; only their form is the file's.
    DrCr2Strings(aPair, aGroup, aDebit, aCredit);
    if (!aDebit.isEmpty())
        aDebit = FormatSaftAmount(aPair.Dr);
    if (!aCredit.isEmpty())
        aCredit = FormatSaftAmount(aPair.Cr);
}
