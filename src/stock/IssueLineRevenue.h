#pragma once
// The sales invoice behind a stock line and the per-unit amounts of its lines for that
// line's card, as the margin and the sales-by-documents reports value an issue: the lines
// of the invoice that name the stock line's control account and store byte for byte and its
// product code as text, one match as it stands, several as their unit-weighted mean. The
// invoice and its lines are read once for consecutive stock lines of one invoice. Reads only;
// UI thread only.
#include "data/Inv_Dat.h"
#include "data/Prod_Dat.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TVexaBtrieve;

namespace vx {

struct RunHooks;

// The per-unit amounts (cents) of the invoice lines of one card.
struct InvoiceLineAmounts {
    int Matches = 0;
    double Price = 0, DiscAmnt = 0, TaxAmnt = 0, Revenue = 0, UnitCost = 0;
    char TaxMode = 0;                       // of the last match
    invoice_detail_record_type::ltr_type Ltr{};  // of the single match; zero with several
};

// Unit-weighted mean of aSum over units adding up to aUnits, or over aAbsUnits (the sum of
// their absolute values) when aUnits is not positive, so that a quantity taken back on one
// line and sold on another still gives a per-unit amount; 0 when no unit moved.
double unitWeightedMean(double aSum, double aUnits, double aAbsUnits);

class IssueLineRevenue {
public:
    // aInfo shows the information box of a stock line without its invoice line; the run goes on.
    IssueLineRevenue(TVexaBtrieve& aInvoices, TVexaBtrieve& aInvoiceLines, const RunHooks& aHooks,
                     std::function<void(const QString&)> aInfo);

    // The sales invoice that the stock line names as its document (Db dbINVC), with a
    // status 'A', 'G', 'I' or 'N' and a stock state other than 'n'; nullptr otherwise.
    const invoice_header_record_type* invoice(const product_line_record_type& aLine);

    // The amounts of the current invoice's lines for the stock line's card; false, after
    // the information box (error 1122), when no line matches. A stop asked for while the
    // invoice's lines are read raises RunStopped. Call after invoice() gave the invoice.
    bool amounts(const product_line_record_type& aLine, uint8_t aDecimal, InvoiceLineAmounts& aAmounts);

    // The sales value of an issue line for the margin report: its units x the per-unit
    // revenue of its invoice lines; 0 for a line of no qualifying invoice, of an invoice
    // whose goods came back ('G'), or with no matching line (after the box).
    double revenue(const product_line_record_type& aLine, uint8_t aDecimal);

private:
    void readLines();

    TVexaBtrieve& invoices_;
    TVexaBtrieve& lines_;
    const RunHooks& hooks_;
    std::function<void(const QString&)> info_;
    bool have_ = false;  // head_ holds the invoice of code_
    bool found_ = false;
    bool linesRead_ = false;
    long_code_type code_{};
    invoice_header_record_type head_{};
    std::vector<invoice_detail_record_type> invLines_;
};

}  // namespace vx
