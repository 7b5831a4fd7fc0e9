#pragma once
// What the debt card shows of its lines, without widgets: one text row per line in fixed
// columns (journal mark, date, document with the open mark, the 25-character amount
// column, discounts, notes) in the two display modes of "DEFAULT CREDIT", and the card's
// balance per currency with its difference from the home balance. Positive debits stand
// left, credits right and the returned parts that the matching writes on a side in the
// middle. Run SetRange on the list first. UI thread only (the loaded settings).
#include "data/DrCr_Dat.h"

#include <QString>
#include <cstdint>

class TDrCrLineCollection;

namespace vx {

class RateRecords;

struct DrCrRowStyle {
    bool OneColumn = false;     // "DEFAULT CREDIT" byte 18 'N': DB - CR in one column
    bool Exchanged = false;     // byte 19 'T' on a card of side 'l': debit and credit swap places
    bool CurrencyMode = false;  // byte 100 'T': amounts in the line's currency
};
// The style of a card of side aSide by the loaded "DEFAULT CREDIT".
DrCrRowStyle drcrRowStyle(char aSide);
// The currency mode of the debt cards ("DEFAULT CREDIT" byte 100).
bool drcrCurrencyMode();

// One row of the card's line list in its fixed columns, apart: the list draws each under its
// header section, the print joins them with their separators.
struct DrCrRowCells {
    QChar Journal;      // '>' for a line with its journal entry, else '|'
    QString Date;       // 10 characters, the year in four digits
    QString Doc;        // 20 characters
    QChar Open;         // '^' partly covered, '!' not covered, null for neither
    QString Amount;     // the 25-character amount column
    QString Discount;   // 12 characters, longer for a revaluation in currency mode
    QString Notes;
};
DrCrRowCells drcrLineCells(const drcr_line_record_type& aLine, const DrCrRowStyle& aStyle);
// What the marks of a line's row stand for, as the list's hint tells them.
QString drcrLineMarksLegend();
// The row as text: the cells with "|" between them, the journal mark first and the open mark
// in place of the document's separator.
QString drcrLineRow(const DrCrRowCells& aCells);
QString drcrLineRow(const drcr_line_record_type& aLine, const DrCrRowStyle& aStyle);

// The balance per currency on aDate, "USD 100,00+EUR 10,00", followed by " [+…]" or
// " [-…]" when aCardBalance (the home balance) differs from the currencies' home equivalent.
QString drcrCurrencyBalanceText(const TDrCrLineCollection& aLines, int64_t aCardBalance, int32_t aDate,
                                RateRecords& aRates);

}  // namespace vx
