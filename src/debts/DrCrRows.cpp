/*
 * Turns debt lines into fixed-width text and sums them per currency for the balance line. A style
 * taken from the loaded settings decides which amounts of a line are used; rowAmounts applies it
 * once, and the amount and discount columns are both laid out from its result. Joining the cells
 * adds no padding, so the columns stay aligned only while each cell keeps its width.
 */
#include "debts/DrCrRows.h"

#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "debts/CurrencySums.h"
#include "debts/DebtRates.h"
#include "debts/DrCrLines.h"

#include <QStringList>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace vx {

namespace {

constexpr int kAmountWidth = 25;

// An amount as a row shows it: trimmed, in the line's own currency without the display
// factor when it has one.
QString amountText(int64_t aAmount, bool aForeign)
{
    if (aForeign) {
        MoneyDisplayRateScope off(0);
        return Money2Str(12, aAmount).trimmed();
    }
    return Money2Str(12, aAmount).trimmed();
}

// An odd blank goes to the right: 8 characters in 25 get 8 blanks before and 9 after. A text wider
// than the column is kept whole, without blanks.
QString centred(const QString& aText, int aWidth)
{
    const int left = std::max(0, int(aWidth - aText.size()) / 2);
    return QString(left, u' ') + aText.leftJustified(aWidth - left);
}

struct RowAmounts {
    int64_t Db, Cr, Discount;
    bool Foreign;    // the line's own currency: no display factor
    QString Prefix;  // the currency code and a blank in the amount column, else empty
};

RowAmounts rowAmounts(const drcr_line_record_type& l, const DrCrRowStyle& aStyle)
{
    RowAmounts a{l.DB, l.CR, l.Discount[0], false, {}};
    // A line without a currency code still takes its Cash amounts here, but they are shown as home
    // money, with the display factor and no prefix.
    if (aStyle.CurrencyMode) {
        a.Db = l.Cash.DB;
        a.Cr = l.Cash.CR;
        a.Discount = l.Cash.Discount;
        const QByteArray code = l.Cash.Currency.Curr.raw();
        if (!code.isEmpty()) {
            a.Foreign = true;
            a.Prefix = Kbl2String(code) + u' ';
        }
    }
    // Done after the choice of amounts, so it works the same for home and Cash amounts. The
    // discount has no side and stays.
    if (aStyle.Exchanged)
        std::swap(a.Db, a.Cr);
    return a;
}

// The branches each pad to 25 characters as long as the texts fit. A negative amount is a returned
// part and is printed without its sign: debit 100 with credit -20 reads "100,00+20,00" from the
// left, debit -20 with credit 100 reads "20,00+100,00" at the right, and a lone negative stands in
// the middle.
QString amountColumn(const RowAmounts& a, bool aOneColumn)
{
    const auto text = [&a](int64_t v) { return a.Prefix + amountText(v, a.Foreign); };
    if (aOneColumn) {
        // Debit 30 and credit 50 give -20, shown as 20,00 at the right edge; a difference of zero
        // is printed there too.
        const int64_t d = a.Db - a.Cr;
        if (d > 0)
            return text(d).leftJustified(12) + QString(13, u' ');
        return text(-d).rightJustified(kAmountWidth);
    }
    if (a.Db > 0 && a.Cr != 0)
        return (text(a.Db) + u'+' + text(-a.Cr)).leftJustified(kAmountWidth);
    if (a.Db > 0)
        return text(a.Db).leftJustified(13) + QString(12, u' ');
    if (a.Db < 0 && a.Cr != 0)
        return (text(-a.Db) + u'+' + text(a.Cr)).rightJustified(kAmountWidth);
    if (a.Db < 0)
        return centred(text(-a.Db), kAmountWidth);
    // The debit is zero from here on, as the branches above took every other value.
    if (a.Cr > 0)
        return QString(13, u' ') + text(a.Cr).rightJustified(12);
    if (a.Cr == 0)
        return QString(kAmountWidth, u' ');
    return centred(text(-a.Cr), kAmountWidth);
}

// In currency mode the discount stands in the line's currency, followed by the revaluation in home
// money with a sign opposite to the stored one: 5 and 2 read "5,00-2,00". Otherwise both are home
// money and are added first, so 5 and -5 leave the column blank.
QString discountColumn(const drcr_line_record_type& l, const RowAmounts& a, bool aCurrencyMode)
{
    if (aCurrencyMode) {
        QString text = a.Discount != 0 ? amountText(std::llabs(a.Discount), a.Foreign) : QString();
        const int64_t revaluation = l.Discount[1];
        if (revaluation > 0)
            text += u'-' + amountText(revaluation, false);
        else if (revaluation < 0)
            text += u'+' + amountText(-revaluation, false);
        return text.rightJustified(12);
    }
    const int64_t sum = l.Discount[0] + l.Discount[1];
    if (sum == 0)
        return QString(12, u' ');
    return amountText(std::llabs(sum), false).rightJustified(12);
}

}  // namespace

bool drcrCurrencyMode() { return byteAt(DefaultCredit, gnrl::CurrencyRecurringAt) == 'T'; }

DrCrRowStyle drcrRowStyle(char aSide)
{
    DrCrRowStyle s;
    s.OneColumn = byteAt(DefaultCredit, gnrl::CreditSplitAt) == 'N';
    s.Exchanged = byteAt(DefaultCredit, gnrl::DebitLeftAt) == 'T' && aSide == 'l';
    s.CurrencyMode = drcrCurrencyMode();
    return s;
}

DrCrRowCells drcrLineCells(const drcr_line_record_type& l, const DrCrRowStyle& aStyle)
{
    const RowAmounts a = rowAmounts(l, aStyle);
    DrCrRowCells c;
    c.Journal = l.TransNo != 0 ? u'>' : u'|';
    c.Date = IntDate2Str4(l.Date).leftJustified(10);  // "26.12.18" read as a day of 2018
    QString doc;
    DocRef2String(l.Doc, 20, doc);
    // The last argument cuts a longer text, so the open mark keeps its place.
    c.Doc = doc.leftJustified(20, u' ', true);
    // The document column's end marks an open debt: partly covered or not at all.
    if (a.Db > 0 && l.LineNo == 1)
        c.Open = l.tmpPaid != 0 ? u'^' : u'!';
    c.Amount = amountColumn(a, aStyle.OneColumn);
    c.Discount = discountColumn(l, a, aStyle.CurrencyMode);
    c.Notes = l.Notes.text();
    return c;
}

QString drcrLineMarksLegend()
{
    return QStringLiteral("Ženklai eilutėse: > – eilutė užregistruota ORŽ; ! – skola visai nepadengta; ^ – skola "
                          "padengta iš dalies.");
}

QString drcrLineRow(const DrCrRowCells& aCells)
{
    // With all cells at their usual width the notes begin after 72 characters.
    return aCells.Journal + aCells.Date + u'|' + aCells.Doc + (aCells.Open.isNull() ? QChar(u'|') : aCells.Open) +
           aCells.Amount + u'|' + aCells.Discount + u'|' + aCells.Notes;
}

QString drcrLineRow(const drcr_line_record_type& aLine, const DrCrRowStyle& aStyle)
{
    return drcrLineRow(drcrLineCells(aLine, aStyle));
}

QString drcrCurrencyBalanceText(const TDrCrLineCollection& aLines, int64_t aCardBalance, int32_t aDate,
                                RateRecords& aRates)
{
    TCurrencyLineCollection sums;
    for (const drcr_line_class_type* item : aLines)
        sums.AddLine(item->Line);
    const double equivalent = currencySumsEquivalent(sums, aDate, aRates);
    QStringList parts;
    for (const currency_sume_class_type* item : sums) {
        const QByteArray code = item->Pict.raw();
        // A currency whose lines cancel out is left out of the text.
        if (item->Amnt == 0)
            continue;
        if (code.isEmpty()) {
            parts << (MoneyDisplayRate != 0 ? QStringLiteral(" ") : homeCurrencyCode() + u' ') + Money2Text(item->Amnt);
        } else {
            MoneyDisplayRateScope off(0);
            parts << Kbl2String(code) + u' ' + Money2Str(12, item->Amnt).trimmed();
        }
    }
    QString text = parts.join(u'+');
    // The equivalent in whole cents: a residue of the rates below a cent is no difference.
    const int64_t difference = aCardBalance - centsHalfEven(moneyFromDouble(equivalent)) * 100;
    if (difference != 0)
        text += (difference > 0 ? QStringLiteral(" [+") : QStringLiteral(" [-")) + Money2Text(std::llabs(difference)) +
                u']';
    return text;
}

}  // namespace vx
