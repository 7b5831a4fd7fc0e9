#pragma once
// The stock side of a purchase save: receipt of its lines as new cost layers (negative lines
// issued back), their return, and their move from the buyer's store into the line stores
// (TPrchForm's ReceivePurchaseStock, ReturnPurchaseStock and MoveStockForPurchase, written in
// prod_mov.cpp). All of it runs inside the save's transaction and writes only through the
// dialog's product and stock-line files. The rule below has no widgets.
#include "purchases/Prch_Low.h"

namespace vx {

// A debit note from the buyer takes its goods back at this share of their unit costs: the
// lines' cost total less the purchase's extra amount (a percentage p multiplies by 1 - p),
// over that total; 1 when the lines cost nothing.
double debitNoteCostFactor(const TPrchCollection& aLines, const new_extra_payment_type& aExtraAmnt);

}  // namespace vx
