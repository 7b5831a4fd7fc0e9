/*
 * Turns a card's lines into rows of text whose columns line up only in a fixed-pitch font, and
 * adds up the card's totals. productCardRow picks one of three layouts, for a kit component, a
 * computed layer, or a movement or reservation, and the last two share the same column positions.
 * The widths in productCardColumns repeat those built into the rows, so a change to one needs the
 * same change in the other. Nothing here alters the list.
 */
#include "stock/ProdCardRows.h"

#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/Utils.h"
#include "data/Vexa_Dat.h"
#include "stock/Prod_Det.h"

namespace vx {

namespace {

// Padding does not cut: a text wider than its column pushes the rest of the row to the right, so
// long texts are shortened before they get here.
QString right(const QString& aText, int aWidth) { return aText.rightJustified(aWidth, u' '); }
QString left(const QString& aText, int aWidth) { return aText.leftJustified(aWidth, u' '); }

// A quantity too wide for its column keeps its last eight characters behind a star.
QString quantityColumn(uint8_t aDecimal, int32_t aUnits)
{
    const QString text = Fixed2String(aDecimal, aUnits);
    // Nine characters is the limit: a text of ten loses its first two and gains the star, which
    // shows that the figure is incomplete.
    return text.size() >= 10 ? QLatin1Char('*') + text.right(8) : right(text, 9);
}

QString cardMoney(double aCents) { return Float2MoneyStr(PurchasePriceDecimals, aCents); }

QString kindMark(char aKind)
{
    switch (aKind) {
    case plRECEIPT: return QStringLiteral("+|");
    case plFREE_ISSUE: return QStringLiteral("-|");
    case plFIFO_ISSUE: return QStringLiteral("-f");
    case plLIFO_ISSUE: return QStringLiteral("-l");
    default: return QStringLiteral("~|");
    }
}

QChar docMark(uint8_t aDb)
{
    if (aDb == dbINVC)
        return u'|';
    if (aDb == dbPCHD)
        return u'+';
    return u'!';
}

// The sign of ItemNo is dropped here, but productCardRow still reads it: a movement whose ItemNo
// is not positive shows blanks for its date.
QString itemNo(const product_line_record_type& l) { return right(QString::number(std::abs(int{l.ItemNo})), 4); }

}  // namespace

QList<ProductCardColumn> productCardColumns(bool aKitCard)
{
    // Each width is the field plus its bar: 4 + 1, 13 + 1, 10 + 1 and 9 + 1.
    if (aKitCard)
        return {{QStringLiteral("Nr."), 5}, {QStringLiteral("Kodas"), 14}, {QStringLiteral("Sandėlis"), 11},
                {QStringLiteral("Kiekis"), 10}, {QStringLiteral("Aprašymas"), 0}};
    // The date, then the document's mark, number and bar; the kind's two marks have no heading.
    return {{QStringLiteral("Nr."), 5},     {QStringLiteral("Data"), 10},   {QStringLiteral("Dokumentas"), 22},
            {QString(), 2},                 {QStringLiteral("Kiekis"), 10}, {QStringLiteral("Kaina"), 13},
            {QStringLiteral("Suma"), 13},   {QStringLiteral("Klientas"), 11}, {QStringLiteral("Pastabos"), 0}};
}

QString productCardRow(const product_line_record_type& l, uint8_t aDecimal)
{
    const QString bar = QStringLiteral("|");
    // A component's quantity is shown at its own SetDecimal; aDecimal belongs to the card being
    // listed.
    if (isKitLine(l))
        return itemNo(l) + bar + left(Kbl2String(l.SetProdCode.raw()), 13) + bar + left(Code2String(l.SetStore), 10) +
               bar + right(Fixed2String(l.SetDecimal, l.SetUnits), 9) + bar + l.SetDescr.text();
    // Units are scaled to a real quantity before the multiplication: 250 units at 2 decimals are
    // 2.5, which at a cost of 400 makes 1000.
    const double value = Fixed2Float(aDecimal, l.Units) * l.Cost;
    // The blanks stand for the number, date and document of a movement row, and the equals sign
    // falls in the kind column.
    if (isLayerLine(l)) {
        const QString cust = Code2String(l.CustCode);
        const QString doc = l.Doc.Code.text();
        return QStringLiteral("    |          |") + QString(20, u' ') + QStringLiteral("|=|") +
               right(Fixed2String(aDecimal, l.Units), 9) + bar + right(cardMoney(l.Cost), 12) + bar +
               right(cardMoney(value), 12) + bar + left(cust, 10) + bar + (doc.isEmpty() ? QString(56, u' ') : doc);
    }
    const bool reservation = isReservationLine(l);
    QString row = itemNo(l) + bar;
    // Four-digit years: "26.12.18" would read as a day of 2018.
    row += l.ItemNo > 0 || reservation ? IntDate2Str4(l.Date) : QString(10, u' ');
    row += docMark(l.Doc.Db);
    row += left(l.Doc.Code.text().left(20), 20) + bar;
    row += kindMark(l._type);
    row += quantityColumn(aDecimal, l.Units) + bar;
    // A reservation shows no cost or value; the blanks and plus signs fill the same 26 characters
    // as the two money columns.
    if (reservation)
        row += QString(12, u' ') + u'+' + QString(12, u' ') + u'+';
    else
        row += right(cardMoney(l.Cost), 12) + bar + right(cardMoney(value), 12) + bar;
    row += left(Code2String(l.CustCode), 10) + bar + l.Descr.text().left(56);
    return row;
}

QStringList productCardRows(const TProdCollection& aList)
{
    QStringList rows;
    rows.reserve(aList.Count());
    for (const product_line_class_type* l : aList)
        rows << productCardRow(l->Line, aList.pcDecimal);
    return rows;
}

ProductCardTotals productCardTotals(const TProdCollection& aList, bool aKitCard)
{
    ProductCardTotals t;
    t.Kit = aKitCard;
    if (aKitCard)
        return t;
    // Summed in 64 bits so that many lines cannot overflow, then clamped for the text. Layer lines
    // match none of the tests, so computed stock is not added to the movements.
    int64_t purchased = 0, sold = 0, ordered = 0;
    for (const product_line_class_type* item : aList) {
        const product_line_record_type& l = item->Line;
        if (isReceiptLine(l))
            purchased += l.Units;
        else if (isIssueLine(l))
            sold += l.Units;
        else if (isReservationLine(l))
            ordered += l.Units;
    }
    int32_t onHandUnits = 0, onOrderUnits = 0;
    double onHand = 0;
    QString message;
    // On hand and its value come from the list's own calculation, not from purchased less sold.
    aList.TotalProduct(aList.pcDecimal, onHandUnits, onHand, onOrderUnits, message);
    const uint8_t d = aList.pcDecimal;
    t.Purchased = Fixed2String(d, clampUnits(purchased));
    t.Sold = Fixed2String(d, clampUnits(sold));
    t.Ordered = Fixed2String(d, clampUnits(ordered));
    t.OnHandUnits = onHandUnits;
    t.OnHandUnitsText = Fixed2String(d, onHandUnits);
    t.OnHandText = Float2MoneyStr(2, onHand);
    return t;
}

}  // namespace vx
