#pragma once
// The text forms of the invoice template's values: money, amounts and prices as printed
// (the decimal comma of the money picture made a point, so a spreadsheet reads the number),
// amounts in the invoice currency, words, the payment term, the parts of the invoice
// number and product codes kept as text in a workbook. Stateless; UI thread only (the
// money picture and the display rate of the loaded settings).
#include <QString>
#include <cstdint>

namespace vx {

// Money (x 10000): Money2Text with its first "," made "."; empty for 0.
QString Money2PrintStr(std::int64_t x);
// Cents with d decimals of the currency unit, the first "," made ".".
QString Float2PrintStr(std::uint8_t d, double x);
// Cents with SalePriceDecimals decimals; empty for 0.
QString Price2PrintStr(double x);
// Cents already in the invoice currency: two decimals by the user's number format, no
// grouping, the first "." made ",".
QString CurrencyPrintStr(double aCurrencyCents);

// An amount spelled in Lithuanian words, trimmed, its first letter upper-cased.
QString PrintWordsLt(const QString& aUnit, const QString& aCent, std::int64_t aAmount);
// The same for any words text.
QString CapitalisedWords(const QString& aWords);

// "APMOKĖTI PER n DIENŲ." or "... DIENAS."; empty for 0 days.
QString PayInText(int aDays);
// A no-break space in front of a text beginning with "0", so a spreadsheet keeps it as text.
QString KeepLeadingZero(const QString& aText);
// A document number split after its last character that is neither a digit nor one of
// "-", "/", "\": the series and the number, each trimmed.
void SplitDocumentNumber(const QString& aNumber, QString& aSerial, QString& aNo);
// An invoice number split after its last character that is neither a digit nor one of
// "-", "/", "\": the series and the number, each trimmed and its leading zero kept.
void SplitInvoiceNumber(const QString& aNumber, QString& aSerial, QString& aNo);
// A product code as its cell gets it: for a workbook a code a spreadsheet would read as a
// number or a date gets 24 blanks and U+02CC appended.
QString ProductCodeCellText(const QString& aCode, bool aWorkbook);

}  // namespace vx
