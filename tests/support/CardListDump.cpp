/*
 * Renders each line of a card in the collection's own order, without sorting, and ends every row
 * with a newline, so an empty list gives an empty string.
 */
#include "support/CardListDump.h"

#include "data/FixedPoint.h"
#include "data/Utils.h"
#include "stock/Prod_Det.h"

#include <QStringList>

namespace vxtest {

namespace {

// Blank only when both parts are missing: kind 0 with the code "7" still gives "0:7".
QString docText(const long_doc_type& aDoc)
{
    if (aDoc.Db == 0 && aDoc.Code.isEmpty())
        return {};
    return QString::number(aDoc.Db) + QLatin1Char(':') + aDoc.Code.text();
}

QString rowOf(const product_line_record_type& l, uint8_t aDecimal)
{
    QStringList cols{QString::number(l.ItemNo), QString(QLatin1Char(l._type)), QString::number(l.Date)};
    // A kit row has six columns and uses its component's own decimals; other rows have eight and
    // use the card's.
    if (vx::isKitLine(l)) {
        cols << Code2String(l.SetCtrlAcct) + QLatin1Char(':') + l.SetProdCode.text() + QLatin1Char(':')
                    + Code2String(l.SetStore)
             << Fixed2String(l.SetDecimal, l.SetUnits) << l.SetDescr.text();
    } else {
        cols << QString::number(l.flDate) << Fixed2String(aDecimal, l.Units) << QString::number(l.Cost, 'g', 15)
             << Code2String(l.CustCode) << docText(l.Doc);
    }
    return cols.join(QLatin1Char('|'));
}

}  // namespace

QString dumpCardList(const TProdCollection& aList)
{
    QString out;
    for (const product_line_class_type* l : aList)
        out += rowOf(l->Line, aList.pcDecimal) + QLatin1Char('\n');
    return out;
}

}  // namespace vxtest
