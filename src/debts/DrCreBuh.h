#pragma once
// What the debt card sends to the debt-reporting service (eBuhalteris) and the one call
// of it the program makes, inputDebitor: our own SOAP 1.1 envelope (the service's base URL
// is its namespace, the SOAP action that URL + "#inputDebitor"), POSTed and waited for on
// the UI thread, and its eBuhOperationResult read back. No WSDL is fetched. The service's
// names are spelled as the service spells them. UI thread only.
#include "data/VxError.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>

namespace vx {
struct ServicePostLimits;
class ServicePostAbort;
}  // namespace vx

struct debitor_record_type {
    QString creditorCode;  // VAT code of the company's own customer card; empty without one
    QString recordId;      // the debt line's No
    QString debitorCode;   // register code of the card's customer
    QString debitorName;
    double ammount = 0;    // the line's DB in currency units, rounded to cents
    QString documentNo;
    int64_t payTillTimestamp = 0;  // the line's date as Unix seconds
};

// round((x - 25569) * 86400), halves to even, of a date-time counted in days from 1899-12-30.
int64_t DateTimeToUnixSeconds(double aDateTime);
double UnixSecondsToDateTime(int64_t aSeconds);

namespace vx {

// A failure of the debt-reporting service or of reaching it, in the user's words.
class EDebtServiceError : public Error {
public:
    using Error::Error;
};

// What inputDebitor answered.
struct DebitorResult {
    bool Success = false;
    int64_t TransactionId = 0;
    QStringList Errors;  // the messages of its error items, in order
};

// The amount as the envelope carries it: the cents-rounded value as exact decimal text.
QString ammountText(double aAmmount);
// The request envelope of inputDebitor (testMode false).
QByteArray inputDebitorEnvelope(const QString& aNamespace, const QString& aKey, const debitor_record_type& aDebitor,
                                const QString& aCurrencyCode);
// Reads a reply envelope; a SOAP fault raises its text, a reply that is no envelope of a
// result (a DTD included) raises EDebtServiceError.
DebitorResult readInputDebitorReply(const QByteArray& aReply);

// Calls inputDebitor at aBaseUrl and waits. Every failure raises EDebtServiceError: the
// transport's, a fault's text, a failed result's first error message.
DebitorResult inputDebitor(const QUrl& aBaseUrl, const QString& aKey, const debitor_record_type& aDebitor,
                           const QString& aCurrencyCode, const ServicePostLimits& aLimits,
                           ServicePostAbort* aAbort = nullptr);

}  // namespace vx
