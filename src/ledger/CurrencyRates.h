#pragma once
// The rules of the currency dialog apart from its window: the "CURRENCIES" settings record
// as thirteen rows of code, unit word and cent word; a rates record as thirteen rows of
// code, rate and note in the shown currency; and the reading of the rate service's HTML
// reply. A stored rate is the shown rate times MoneyDisplayRate while that is not 0.
// Any thread; no file is touched here.
#include "data/Rate_Dat.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <array>
#include <cstdint>

struct TCurrencyRow {
    QString Code;  // the first row's is the home currency: "EUR", "LTL" or "€"
    QString Unit;
    QString Cent;
};

struct TRateRow {
    QString Code;
    QString Rate;  // as shown ("0,025"); empty when unknown
    QString Note;  // the source of the rate, "?" when the service did not give it
};

constexpr int kCurrencyRows = 13;
using TCurrencyRows = std::array<TCurrencyRow, kCurrencyRows>;
using TRateRows = std::array<TRateRow, kCurrencyRows>;

// Looks aRow's code up in the service's reply; fills the rate per unit (divided by
// aDisplayRate when that is not 0) and aSite as the note, or "?" as the note when the
// reply has no usable row for it. True when the row changed.
bool ParseRateReply(const QString& aReply, const QString& aSite, double aDisplayRate, TRateRow& aRow);

namespace vx {

// Where the rate service answers, below its scheme and host.
inline const QString kRateServicePath = QStringLiteral("/valiutu_kursai/get_currencies");

TCurrencyRows currencyRows(const QByteArray& aCurrencies);
// Writes the rows into the record (codes cut to 3, words to 11 characters, stored code page).
void putCurrencyRows(const TCurrencyRows& aRows, QByteArray& aCurrencies);

TRateRows rateRows(const currency_rates_record_type& aRecord, double aDisplayRate);
// Writes the rows into aRecord. A rate that is not a number leaves the slot's stored rate
// as it was; the 0-based rows of such rates are returned, so the caller can report them.
QList<int> putRateRows(const TRateRows& aRows, double aDisplayRate, currency_rates_record_type& aRecord);

// "Litų už vieną" up to 2014-12-31, "Už vieną Eurą" later.
QString rateBasisLabel(int32_t aDate);
// The base currency shown with a rates record of aDate.
QString rateTarget(int32_t aDate, double aDisplayRate, const QString& aHomeCode);
// The form fields the service takes: "rate_date=yyyy-mm-dd".
QByteArray rateRequestFields(int32_t aDate);
// The service address of a configured site ("https://host"), and the site of an address.
QUrl rateServiceUrl(const QString& aSite);
QString rateServiceSite(const QUrl& aUrl);

}  // namespace vx
