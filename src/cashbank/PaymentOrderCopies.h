#pragma once
// The periodic copies of payment orders: every payment order dated within a range whose
// payee is a customer of a given property, copied to a new order dated the issue date
// under the next free number, without links. The copies are made in one transaction: a
// failure leaves none. No widgets. UI thread only.
#include "shell/Run.h"

#include <QString>
#include <cstdint>

class TVexaBtrieve;

namespace vx {

struct PaymentOrderCopySpec {
    QString Property;  // the payees' property, compared exactly
    int32_t From = 0;
    int32_t To = 0;
    int32_t Issue = 0;  // the copies' date, after the range
};

struct PaymentOrderCopyResult {
    int Count = 0;
    QString First;  // the first and last new numbers as stored; empty when none
    QString Last;
};

// "Kopijavimas užbaigtas. Nukopijuota " and the count, with the numbers in brackets.
QString paymentOrderCopyText(const PaymentOrderCopyResult& aResult);

// Raises 1052 for an order whose payee is no customer, 1051 when the newest payment
// order's number has no trailing number to count on, and the record manager's errors;
// then nothing is copied. aHooks: the status text before each order, the progress.
PaymentOrderCopyResult copyPaymentOrders(TVexaBtrieve& aMpth, TVexaBtrieve& aCustomers,
                                         const PaymentOrderCopySpec& aSpec, const RunHooks& aHooks = {});

}  // namespace vx
