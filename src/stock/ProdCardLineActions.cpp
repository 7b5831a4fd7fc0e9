/*
 * Decides whether a manual action on a product card may go on and builds the lines of an issue,
 * leaving the list it reads unchanged. The blocker tests answer a line index or -1, and
 * orderRefusal words the refusal from a date; the quantity tests answer a message, empty when
 * nothing stands in the way. makeIssue tests the balance at the issue date, then the unreserved
 * units, and only then makes lines, one for a free issue or one per cost lot taken. Those lines
 * carry negative numbers from nextMemoryNo, which saveCardLines takes as new.
 */
#include "stock/ProdCardLineActions.h"

#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "debts/DebtDocs.h"
#include "stock/Prod_Cost.h"
#include "stock/Prod_Det.h"
#include "stock/StockWarnings.h"

#include <algorithm>
#include <cstdlib>

namespace vx {

namespace {

// Computed layers and reservations must neither end nor answer the backward walks of the blocker
// tests, whatever their dates.
bool movement(const product_line_record_type& l) { return !isLayerLine(l) && !isReservationLine(l); }

QString unitsText(const TProdCollection& aList, int64_t aUnits) { return Fixed2String(aList.pcDecimal, clampUnits(aUnits)); }

QString balanceRefusal(const TProdCollection& aList, int64_t aOnHand, int32_t aDate)
{
    return numberedErrorMessage(1125, unitsText(aList, aOnHand), IntDate2Str4(aDate), QString(), 0);
}

QString reservedRefusal(const TProdCollection& aList, int64_t aUnits, int64_t aOnHand, int64_t aReserved)
{
    return numberedErrorMessage(1151, unitsText(aList, aUnits), unitsText(aList, aOnHand),
                                unitsText(aList, aReserved), 0);
}

// The document as typed, or the sales invoice of that number.
long_doc_type issueDoc(const long_doc_type& aTyped, TxBtrieve* aInvoices)
{
    long_doc_type doc = aTyped;
    // Db stays 0 unless an invoice of that number is found, so a link already in the typed
    // document is dropped.
    doc.Db = 0;
    if (aInvoices && !doc.Code.raw().trimmed().isEmpty() && FindInvoiceOfDoc(*aInvoices, doc)) {
        doc.Db = dbINVC;
        doc.Code = static_cast<const invoice_header_record_type*>(aInvoices->Data())->InvCode;
    }
    return doc;
}

}  // namespace

QString methodName(char aMethod)
{
    return aMethod == plLIFO_ISSUE ? QStringLiteral("LIFO") : QStringLiteral("FIFO");
}

QString orderRefusal(char aMethod, int32_t aDate)
{
    return numberedErrorMessage(1128, IntDate2Str4(aDate), methodName(aMethod), QString(), 0);
}

int32_t receiptBlocker(const TProdCollection& aList, int32_t aDate)
{
    // The walk from the end relies on the list being in date order. With issues on 10 and 20
    // March, a receipt of 10 March is blocked by the issue of the 20th, and one of 21 March by
    // none.
    for (int32_t i = aList.Count() - 1; i >= 0; --i) {
        const product_line_record_type& l = aList.Line(i);
        if (!movement(l))
            continue;
        if (l.Date < aDate)
            return -1;
        if (isIssueLine(l))
            return i;
    }
    return -1;
}

int32_t editBlocker(const TProdCollection& aList, const product_line_record_type& aEdited)
{
    if (isReservationLine(aEdited))
        return -1;
    for (int32_t i = aList.Count() - 1; i >= 0; --i) {
        const product_line_record_type& l = aList.Line(i);
        if (!movement(l))
            continue;
        // Movements of the edited line's own day do not block, unlike in receiptBlocker, where an
        // issue of the same day does.
        if (l.Date <= aEdited.Date)
            return -1;
        if (isIssueLine(l))
            return i;
    }
    return -1;
}

int32_t deleteBlocker(const TProdCollection& aList, int32_t aIndex)
{
    const char kind = aList.Line(aIndex)._type;
    if (kind != plFIFO_ISSUE && kind != plLIFO_ISSUE && kind != plKIT)
        return -1;
    // Position decides here, not date: an issue standing after aIndex blocks even when both have
    // the same day.
    int32_t last = -1;
    for (int32_t i = 0; i < aList.Count(); ++i)
        if (isIssueLine(aList.Line(i)))
            last = i;
    return last > aIndex ? last : -1;
}

int32_t nextMemoryNo(const TProdCollection& aList)
{
    // Magnitudes are compared, so positive and negative numbers both count: 3 and -7 give -8, and
    // an empty list gives -1.
    int64_t largest = 0;
    for (const product_line_class_type* item : aList)
        largest = std::max(largest, std::abs(int64_t(item->Line.No)));
    return int32_t(-largest - 1);
}

QString reservationRefusal(const TProdCollection& aList, const product_line_record_type& aReserve,
                           const product_line_class_type* aOwn)
{
    int64_t atDate = 0, onHand = 0, reserved = 0;
    for (const product_line_class_type* item : aList) {
        const product_line_record_type& l = item->Line;
        if (isLayerLine(l))
            continue;
        if (isReservationLine(l)) {
            // The reservation being edited is told by its address, so aOwn must point to the
            // list's own item, not to a copy.
            if (item != aOwn)
                reserved += l.Units;
            continue;
        }
        onHand += lotUnits(l);
        if (l.Date <= aReserve.Date)
            atDate += lotUnits(l);
    }
    // Two limits hold: the balance at the reservation's date, then everything on hand less the
    // other reservations. With 10 received on 1 March, 5 on 20 March and 8 reserved, 7 units on 10
    // March pass, while 8 pass the first test and fail the second (15 - 8 = 7).
    if (atDate < aReserve.Units)
        return balanceRefusal(aList, atDate, aReserve.Date);
    if (aReserve.Units > onHand - reserved)
        return reservedRefusal(aList, aReserve.Units, onHand, reserved);
    return {};
}

QString negativeLayerRefusal(const TProdCollection& aList)
{
    const product_line_record_type& n = aList.Negative.Line;
    if (n.Units >= 0)
        return {};
    return numberedErrorMessage(1126, unitsText(aList, n.Units), Float2MoneyStr(PurchasePriceDecimals, n.Cost),
                                IntDate2Str4(n.Date), 0);
}

IssueResult makeIssue(const TProdCollection& aList, const product_line_record_type& aEntered, bool aNegativeAllowed,
                      TxBtrieve* aInvoices)
{
    IssueResult r;
    const int32_t date = aEntered.Date;
    const int32_t units = aEntered.Units;
    StockWarnings warnings;
    CostLots lots;
    lots.fill(aList, warnings);
    lots.orderFirstIn(date, true);
    // n ends just after the last lot dated on or before the issue date; the balance and both issue
    // orders use this same stretch.
    std::size_t n = 0;
    for (std::size_t i = 0; i < lots.size(); ++i)
        if (lots[i].Date <= date)
            n = i + 1;
    int64_t atDate = 0;
    for (std::size_t i = 0; i < n; ++i)
        atDate += lotUnits(lots[i]);
    if (atDate < units && !aNegativeAllowed) {
        r.Refusal = balanceRefusal(aList, atDate, date);
        return r;
    }
    int32_t onHand = 0, reserved = 0;
    aList.AvailableUnits(onHand, reserved);
    if (int64_t(onHand) - reserved < units) {
        r.Refusal = reservedRefusal(aList, units, onHand, reserved);
        return r;
    }

    int32_t no = nextMemoryNo(aList);
    if (aEntered._type == plFREE_ISSUE) {
        double cost = aEntered.Cost;
        int32_t inLayer = 0;
        QString message;
        // The layer lookup stands first in the condition so that it runs even when negative
        // balances are allowed; the line takes cost as it is after the call.
        if (!aList.UnitsWithCostOnHand(cost, date, inLayer, message) && !aNegativeAllowed) {
            r.Refusal = message;
            return r;
        }
        auto l = std::make_unique<product_line_class_type>(aEntered);
        l->Line.No = no;
        l->Line.Cost = cost;
        r.Lines.push_back(std::move(l));
        return r;
    }

    const long_doc_type doc = issueDoc(aEntered.Doc, aInvoices);
    // Captures no by reference and counts it down, so each line of a split issue gets its own
    // number.
    const auto issueLine = [&](double aCost, int32_t aLayerDate, int32_t aUnits) {
        auto l = std::make_unique<product_line_class_type>();
        l->Line.No = no--;
        l->Line.Date = date;
        l->Line.Cost = aCost;
        l->Line.CustCode = aEntered.CustCode;
        l->Line._type = aEntered._type;
        l->Line.Doc = doc;
        l->Line.Units = aUnits;
        l->Line.Descr = aEntered.Descr;
        l->Line.flDate = aLayerDate;
        r.Lines.push_back(std::move(l));
    };
    const bool fromEnd = aEntered._type == plLIFO_ISSUE;
    int64_t remaining = units;
    const CostLot* last = nullptr;
    for (std::size_t k = 0; k < n && remaining > 0; ++k) {
        // LIFO walks the same n lots backwards. For 12 units from lots of 10 and then 5, FIFO
        // takes 10 and 2, LIFO takes 5 and 7.
        const CostLot& lot = lots[fromEnd ? n - 1 - k : k];
        if (lotUnits(lot) <= 0)
            continue;
        const int32_t take = int32_t(std::min<int64_t>(lot.Units, remaining));
        issueLine(lot.Cost, lot.FlDate, take);
        remaining -= take;
        last = &lot;
    }
    if (remaining > 0) {
        // Beyond the layers (negative balances allowed): the rest at the last layer's cost,
        // as a layer of its own below zero, as the stock engine issues it.
        double cost = last ? last->Cost : 0;
        // With no lot to take from, the cost is that of the last receipt in the list, or 0 when
        // there is none.
        if (!last)
            for (const product_line_class_type* item : aList)
                if (isReceiptLine(item->Line))
                    cost = item->Line.Cost;
        issueLine(cost, date, int32_t(remaining));
    }
    return r;
}

}  // namespace vx
