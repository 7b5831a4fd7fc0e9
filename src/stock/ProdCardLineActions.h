#pragma once
// The checks and the lines of the product card's manual line actions, on the card's line
// list in memory: the issue-order tests of a card issued first in or last in, the shortage
// tests of an issue and of a reservation, and an issue made line by line from the card's
// layers as the stock engine values it. Each check answers the message to show (empty when
// the action may go on); nothing here shows it, and no file is written. UI thread.
#include "data/Prod_Dat.h"
#include "stock/CardLines.h"

#include <QString>

#include <cstdint>
#include <vector>

class TProdCollection;
class TxBtrieve;

namespace vx {

// "FIFO" or "LIFO" for a card's method letter.
QString methodName(char aMethod);
// 1128 naming the method and the date of the blocking line.
QString orderRefusal(char aMethod, int32_t aDate);

// The index of the issue line that a receipt dated aDate would come before (the latest
// issue dated on or after it), or -1. Layers and reservations are not movements here.
int32_t receiptBlocker(const TProdCollection& aList, int32_t aDate);
// The index of an issue line dated after the line aEdited, or -1; a reservation is never
// blocked.
int32_t editBlocker(const TProdCollection& aList, const product_line_record_type& aEdited);
// For a FIFO or LIFO issue or a kit line at aIndex: the last issue line of the list when an
// issue follows it, else -1. Other lines are never blocked.
int32_t deleteBlocker(const TProdCollection& aList, int32_t aIndex);

// The number a line made in memory takes: below every number of the list.
int32_t nextMemoryNo(const TProdCollection& aList);

// 1125 / 1151 of a reservation aReserve (dated, with its units) against the list's receipts
// and issues; aOwn, a reservation of the list not to count (the one being edited).
QString reservationRefusal(const TProdCollection& aList, const product_line_record_type& aReserve,
                           const product_line_class_type* aOwn = nullptr);

// 1126 for the list's negative layer (after SetOnHandData), or empty when it has none.
QString negativeLayerRefusal(const TProdCollection& aList);

// An issue of aEntered (its Date, Units, CustCode, Doc.Code, Descr, Cost for a free issue)
// of kind aEntered._type: the refusal (1125, 1151, 1126) or the lines to insert: a free
// issue as one line at the layer's exact cost, a FIFO or LIFO issue one line per layer
// taken, and with negative balances allowed one more line at the last layer's cost for
// what the layers do not cover. aInvoices (may be null) links the document number to the
// sales invoice of that number.
struct IssueResult {
    QString Refusal;
    std::vector<LinePtr> Lines;
};
IssueResult makeIssue(const TProdCollection& aList, const product_line_record_type& aEntered, bool aNegativeAllowed,
                      TxBtrieve* aInvoices);

}  // namespace vx
