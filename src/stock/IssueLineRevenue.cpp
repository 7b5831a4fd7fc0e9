/*
 * Values a stock issue from the sales invoice it names. revenue() first has invoice() find and
 * check the header, then amounts() match the invoice's lines to the stock line's card, and
 * multiplies the per-unit revenue by the stock line's units. Header and lines are held in members
 * for the code last asked for, so stock lines that come grouped by invoice cost one read per
 * invoice. amounts() works on whichever code invoice() last stored, hence the order of the two
 * calls.
 */
#include "stock/IssueLineRevenue.h"

#include "data/DocStatus.h"
#include "data/FixedPoint.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "shell/Run.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace vx {

// Units of 3 at 100 and 1 at 200 give 500 / 4 = 125. Units of 5 at 300 and -5 at 200 add up to 0,
// so the sum 500 is divided by the 10 absolute units instead and gives 50.
double unitWeightedMean(double aSum, double aUnits, double aAbsUnits)
{
    if (aUnits > 0)
        return aSum / aUnits;
    return aAbsUnits != 0 ? aSum / aAbsUnits : 0;
}

IssueLineRevenue::IssueLineRevenue(TVexaBtrieve& aInvoices, TVexaBtrieve& aInvoiceLines, const RunHooks& aHooks,
                                   std::function<void(const QString&)> aInfo)
    : invoices_(aInvoices), lines_(aInvoiceLines), hooks_(aHooks), info_(std::move(aInfo))
{
}

const invoice_header_record_type* IssueLineRevenue::invoice(const product_line_record_type& aLine)
{
    if (aLine.Doc.Db != dbINVC)
        return nullptr;
    // A code that was not found is remembered as well: have_ is set either way, so further stock
    // lines of a missing invoice do not search again.
    if (!have_ || std::memcmp(code_.Chars, aLine.Doc.Code.Chars, sizeof code_.Chars) != 0) {
        have_ = true;
        linesRead_ = false;
        invLines_.clear();
        code_ = aLine.Doc.Code;
        found_ = findEqual(invoices_, keys::INVC::InvCode, code_.Chars, sizeof code_.Chars);
        if (found_)
            head_ = rec<invoice_header_record_type>(invoices_);
    }
    if (!found_)
        return nullptr;
    const char s = head_.Status;
    const bool counts = s == invsPAID || s == invsRETURNED || s == invsISSUED || s == invsWRITTEN_OFF;
    // The pointer is to head_, which the next call with another invoice code overwrites; copy what
    // must outlive that.
    return counts && head_.Mode != invFINAL ? &head_ : nullptr;
}

void IssueLineRevenue::readLines()
{
    TKeyBuff k{};
    std::memcpy(k, code_.Chars, sizeof code_.Chars);
    invoice_detail_record_type il{};
    int32_t ref = 0;
    for (lines_.SearchRecord(keys::INLN::InvCodeLineNo, k, ref, &il);
         lines_.IsamOK && std::memcmp(il.InvCode.Chars, code_.Chars, sizeof code_.Chars) == 0;
         lines_.xNextRecord(keys::INLN::InvCodeLineNo, k, ref, &il)) {
        hooks_.checkStop();
        invLines_.push_back(il);
    }
    // Set only after the whole loop, so a stop raised in checkStop() does not pass off a partial
    // list as complete.
    linesRead_ = true;
}

bool IssueLineRevenue::amounts(const product_line_record_type& aLine, uint8_t aDecimal, InvoiceLineAmounts& a)
{
    a = {};
    if (!linesRead_)
        readLines();
    const QByteArray code = aLine.ProdCode.raw();
    double units = 0, absUnits = 0;
    double price = 0, disc = 0, tax = 0, revenue = 0, cost = 0;
    const invoice_detail_record_type* single = nullptr;
    for (const invoice_detail_record_type& il : invLines_) {
        // Account and store as stored bytes; the code as text, so what follows its end does not count.
        if (std::memcmp(il.Item.CtrlAcct.Chars, aLine.CtrlAcct.Chars, sizeof il.Item.CtrlAcct.Chars) != 0 ||
            std::memcmp(il.Item.Store.Chars, aLine.Store.Chars, sizeof il.Item.Store.Chars) != 0 ||
            il.Item.ProdCode.raw() != code)
            continue;
        ++a.Matches;
        single = &il;
        // The units stay in their stored scale, which cancels out because the sums and the divisor
        // both carry it.
        const double u = il.Item.Units;
        units += u;
        absUnits += std::fabs(u);
        price += u * il.UnitSale.Price;
        disc += u * il.UnitSale.DiscAmnt;
        tax += u * il.UnitSale.Tax.Amnt;
        revenue += u * il.UnitSale.Revenue;
        cost += u * il.Prch.UnitCost;
        a.TaxMode = il.UnitSale.Tax.Mode;
    }
    if (a.Matches == 0) {
        if (info_)
            info_(EVexadorException(1122,
                                    QStringLiteral("Kontr.Sąskaita:Kodas:Sandėlis \"") + Code2String(aLine.CtrlAcct) +
                                        QLatin1Char(':') + aLine.ProdCode.text() + QLatin1Char(':') +
                                        Code2String(aLine.Store) + QStringLiteral("\", kiekis=") +
                                        Fixed2String(aDecimal, aLine.Units),
                                    QStringLiteral("Sąskaita ") + code_.text())
                      .message());
        return false;
    }
    // A single match bypasses the mean, which would give 0 for a line of zero units; Ltr too is
    // filled only here, as it has no mean.
    if (a.Matches == 1) {
        a.Price = single->UnitSale.Price;
        a.DiscAmnt = single->UnitSale.DiscAmnt;
        a.TaxAmnt = single->UnitSale.Tax.Amnt;
        a.Revenue = single->UnitSale.Revenue;
        a.UnitCost = single->Prch.UnitCost;
        a.Ltr = single->Ltr;
        return true;
    }
    a.Price = unitWeightedMean(price, units, absUnits);
    a.DiscAmnt = unitWeightedMean(disc, units, absUnits);
    a.TaxAmnt = unitWeightedMean(tax, units, absUnits);
    a.Revenue = unitWeightedMean(revenue, units, absUnits);
    a.UnitCost = unitWeightedMean(cost, units, absUnits);
    return true;
}

double IssueLineRevenue::revenue(const product_line_record_type& aLine, uint8_t aDecimal)
{
    const invoice_header_record_type* h = invoice(aLine);
    // invoice() lets a returned invoice through for its other callers; here it must count as no
    // sale.
    if (!h || h->Mode == invmRETURNED)
        return 0;
    InvoiceLineAmounts a;
    if (!amounts(aLine, aDecimal, a))
        return 0;
    return Fixed2Float(aDecimal, aLine.Units) * a.Revenue;
}

}  // namespace vx
