/*
 * Holds the currency dialog's data rules without its window: fixed thirteen-row arrays go to and
 * from the stored records, and an HTML reply becomes rates. The pairs currencyRows/putCurrencyRows
 * and rateRows/putRateRows mirror each other, so a change to a length or to the scaling in one has
 * to be made in the other. ParseRateReply works on one row at a time and only changes that row's
 * texts; nothing reaches a record until putRateRows is called. The functions share no state, and
 * the display rate comes in as an argument.
 */
#include "ledger/CurrencyRates.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/Utils.h"

#include <QLocale>
#include <cmath>

namespace {

// Characters searched after the matched code, counted once line breaks and spaces are gone; both
// number cells must be complete within them.
constexpr int kReplyWindow = 255;

// A cell value of the reply: a positive finite number written with '.', else nothing.
bool replyNumber(const QString& aText, double& aValue)
{
    bool ok = false;
    aValue = QLocale::c().toDouble(aText, &ok);
    return ok && std::isfinite(aValue) && aValue > 0;
}

// The text of the cell that starts at or after aFrom ("<td>" ... "</td>"), with aFrom moved
// past it; false when the cell is not complete within aWindow.
bool nextCell(const QString& aWindow, qsizetype& aFrom, QString& aText)
{
    // Only a bare "<td>" counts as a cell start; a tag with attributes is passed over.
    const qsizetype open = aWindow.indexOf(QLatin1String("<td>"), aFrom);
    if (open < 0)
        return false;
    const qsizetype start = open + 4;
    const qsizetype close = aWindow.indexOf(QLatin1String("</td>"), start);
    if (close < 0)
        return false;
    aText = aWindow.mid(start, close - start);
    aFrom = close + 5;
    return true;
}

bool setIfDifferent(QString& aCell, const QString& aValue)
{
    if (aCell == aValue)
        return false;
    aCell = aValue;
    return true;
}

}  // namespace

// On failure only the note turns to "?"; the rate text already in the row stays. The result is
// false when the row already held the same texts.
bool ParseRateReply(const QString& aReply, const QString& aSite, double aDisplayRate, TRateRow& aRow)
{
    QString reply = aReply;
    reply.remove(QLatin1String("\r\n"));
    // Without spaces a padded code cell still matches, and a number grouped as "1 000" reads as
    // 1000.
    reply.remove(QLatin1Char(' '));
    const QString code = LtUpperCase(aRow.Code.trimmed());
    const qsizetype match = reply.indexOf(QLatin1String("<td>") + code + QLatin1String("</td>"));
    if (code.isEmpty() || match < 0)
        return setIfDifferent(aRow.Note, QStringLiteral("?"));
    // The cells after a three-letter code's cell, as the service lays its rows out.
    const QString window = reply.mid(match + 12, kReplyWindow);
    qsizetype at = 0;
    QString quantityText;
    QString rateText;
    double quantity = 0;
    double rate = 0;
    if (!nextCell(window, at, quantityText) || !nextCell(window, at, rateText) || !replyNumber(quantityText, quantity)
        || !replyNumber(rateText, rate))
        return setIfDifferent(aRow.Note, QStringLiteral("?"));
    // replyNumber let only positive values through, so the quantity is never 0 here. A rate of 2.5
    // for 100 units gives 0.025 per unit.
    double perUnit = rate / quantity;
    if (aDisplayRate != 0)
        perUnit /= aDisplayRate;
    bool changed = setIfDifferent(aRow.Rate, Float2Str6(perUnit));
    changed |= setIfDifferent(aRow.Note, aSite);
    return changed;
}

namespace vx {

TCurrencyRows currencyRows(const QByteArray& aCurrencies)
{
    TCurrencyRows rows;
    for (int r = 0; r < kCurrencyRows; ++r) {
        const int at = gnrl::CurrencyEntryAt + r * gnrl::CurrencyEntrySize;
        rows[r].Code = Kbl2String(countedTextAt(aCurrencies, at + gnrl::CurrencyCodeOffset, 3));
        rows[r].Unit = Kbl2String(countedTextAt(aCurrencies, at + gnrl::CurrencyUnitOffset, 11));
        rows[r].Cent = Kbl2String(countedTextAt(aCurrencies, at + gnrl::CurrencyCentOffset, 11));
    }
    return rows;
}

void putCurrencyRows(const TCurrencyRows& aRows, QByteArray& aCurrencies)
{
    for (int r = 0; r < kCurrencyRows; ++r) {
        const int at = gnrl::CurrencyEntryAt + r * gnrl::CurrencyEntrySize;
        setCountedTextAt(aCurrencies, at + gnrl::CurrencyCodeOffset, 3, String2Kbl(aRows[r].Code));
        setCountedTextAt(aCurrencies, at + gnrl::CurrencyUnitOffset, 11, String2Kbl(aRows[r].Unit));
        setCountedTextAt(aCurrencies, at + gnrl::CurrencyCentOffset, 11, String2Kbl(aRows[r].Cent));
    }
}

TRateRows rateRows(const currency_rates_record_type& aRecord, double aDisplayRate)
{
    TRateRows rows;
    for (int r = 0; r < kCurrencyRows; ++r) {
        const rate_slot_record_type& slot = aRecord.Origin[r];
        rows[r].Code = LtUpperCase(slot.Picture.text());
        double shown = slot.Rate2015;
        // With a display rate of 2 a stored 5 shows as 2.5, and putRateRows turns 2.5 back into 5,
        // provided it is given the same display rate.
        if (aDisplayRate != 0)
            shown /= aDisplayRate;
        rows[r].Rate = Float2Str6(shown);
        rows[r].Note = slot.Descr.text();
    }
    return rows;
}

QList<int> putRateRows(const TRateRows& aRows, double aDisplayRate, currency_rates_record_type& aRecord)
{
    QList<int> notNumbers;
    for (int r = 0; r < kCurrencyRows; ++r) {
        rate_slot_record_type& slot = aRecord.Origin[r];
        slot.Picture.setRaw(String2Kbl(LtUpperCase(aRows[r].Code)).left(3));
        QString text = aRows[r].Rate.trimmed();
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        // "0,025" becomes "0.025", the form the C locale reads. Only the first comma is replaced.
        if (comma >= 0)
            text[comma] = QLatin1Char('.');
        bool ok = false;
        const double rate = QLocale::c().toDouble(text, &ok);
        // An emptied rate also keeps the stored value but is not reported; text such as "inf"
        // parses, fails the finite test and is reported.
        if (ok && std::isfinite(rate))
            slot.Rate2015 = float(rate * (aDisplayRate != 0 ? aDisplayRate : 1.0));
        else if (!text.isEmpty())
            notNumbers.append(r);
        slot.Descr.setRaw(String2Kbl(aRows[r].Note).left(23));
    }
    return notNumbers;
}

QString rateBasisLabel(int32_t aDate)
{
    return aDate <= kLastLtlRateDate ? QStringLiteral("Litų už vieną") : QStringLiteral("Už vieną Eurą");
}

QString rateTarget(int32_t aDate, double aDisplayRate, const QString& aHomeCode)
{
    // A display rate in force wins over the date: even an old record is then shown in euros.
    if (aDisplayRate != 0)
        return EuroSign;
    if (aDate <= kLastLtlRateDate)
        return QStringLiteral("LTL");
    return aHomeCode;
}

QByteArray rateRequestFields(int32_t aDate)
{
    return QByteArrayLiteral("rate_date=") + IntDate2DateTime(aDate).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
}

QUrl rateServiceUrl(const QString& aSite)
{
    QString site = aSite.trimmed();
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return QUrl(site + kRateServicePath);
}

QString rateServiceSite(const QUrl& aUrl) { return aUrl.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString(); }

}  // namespace vx
