#pragma once
// The series renumbering of sales invoices: every invoice of a date range whose number
// begins with a digit gets the series text in front, and the new number is carried into
// its lines, its stock lines, the buyer's debt lines and the journal descriptions of the
// invoice date. Each invoice is renumbered in one transaction of its own, so a failure
// leaves it wholly under its old number and keeps the invoices done before it. The walk
// never meets its own output: a renumbered number no longer begins with a digit. No
// widgets. UI thread only.
#include "shell/Run.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TVexaBtrieve;

namespace vx {

struct InvoiceRenumberFiles {
    TVexaBtrieve& Invoices;    // INVC
    TVexaBtrieve& Lines;       // INLN
    TVexaBtrieve& StockLines;  // PDLN
    TVexaBtrieve& DebtLines;   // DCLN
    TVexaBtrieve& Journal;     // GLTH
};

struct InvoiceRenumberSpec {
    QString Series;
    int32_t From = 0;
    int32_t To = 0;
};

// The positions of the invoices dated aFrom to aTo on the date key, in its order, the
// progress started over their estimated count with "minutėlę...".
std::vector<int32_t> invoicePositionsInRange(TVexaBtrieve& aInvoices, int32_t aFrom, int32_t aTo,
                                             const RunHooks& aHooks);

// The number aNumber takes under aSeries (both without leading blanks), or an empty text
// when aNumber does not begin with a digit.
QString seriesInvoiceNumber(const QString& aSeries, const QString& aNumber);

// "Konvertavimas užbaigtas. Konvertuota " and the count of invoices.
QString invoiceRenumberText(int aCount);

// Renumbers the invoices of the range in date order and returns their count. aSkipTaken is
// asked, with the invoice's number, when its new number is taken already: true skips the
// invoice, false ends the run with 1094. A new number longer than an invoice number ends
// the run with a message naming it. The invoices renumbered before an error stay; a stop
// asked through aHooks ends the run after the invoice in hand.
int renumberInvoices(const InvoiceRenumberFiles& aFiles, const InvoiceRenumberSpec& aSpec,
                     const std::function<bool(const QString&)>& aSkipTaken, const RunHooks& aHooks = {});

}  // namespace vx
