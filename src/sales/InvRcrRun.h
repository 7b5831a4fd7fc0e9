#pragma once
// The recurring sales invoices: every invoice of a date range that carries a note code is
// copied to an issue date after the range, under the next free number of its own pattern,
// as a prepared invoice without links, the month its lines name moved along. Each copy is
// made in one transaction: a failure leaves none of it and keeps the copies before it. The
// copies are dated after the range, so the walk never meets them. No widgets. UI thread only.
#include "shell/Run.h"

#include <QString>
#include <cstdint>

class TVexaBtrieve;
struct invoice_header_record_type;

namespace vx {

struct InvoiceCopySpec {
    QString Property;  // compared exactly with the second to fourth additional code
    int32_t From = 0;
    int32_t To = 0;
    int32_t Issue = 0;  // the copies' date, after the range
};

struct InvoiceCopyResult {
    int Count = 0;
    QString First;  // the first and last new numbers; empty when none
    QString Last;
};

// "Kopijavimas užbaigtas. Nukopijuota " and the count, with the numbers in brackets.
QString invoiceCopyText(const InvoiceCopyResult& aResult);

// Whether one of the invoice's three note codes is aProperty; an empty property selects
// the invoices without any note code.
bool invoiceHasProperty(const invoice_header_record_type& aInvoice, const QString& aProperty);

// The month a line names: "2024 m. 01 mėn." for a date in January 2024.
QString invoiceMonthText(int32_t aDate);

// aPayment, after aOld, moved by the calendar months and days from aOld to aNew (a day
// beyond the month's end carried into the next); a payment date not after aOld stays.
int32_t movedPaymentDate(int32_t aPayment, int32_t aOld, int32_t aNew);

// Copies the selected invoices of the range in date order. A stop asked through aHooks
// ends the run after the copy in hand; the record manager's errors end it, the copies made
// before staying.
InvoiceCopyResult copyRecurringInvoices(TVexaBtrieve& aInvoices, TVexaBtrieve& aLines, const InvoiceCopySpec& aSpec,
                                        const RunHooks& aHooks = {});

}  // namespace vx
