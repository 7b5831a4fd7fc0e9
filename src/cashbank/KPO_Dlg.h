#pragma once
// TKPOForm, the cash receipt order ("Kasos pajamų orderis", type 'R'): cash taken in from a
// counterparty, the company's own code of "DEFAULT RECEIPT" as the receiving side, the
// accountant and cashier shown under it. UI thread only.
#include "cashbank/CashOrderForm.h"

class TKPOForm : public TCashOrderForm {
    Q_OBJECT
public:
    // A refused documents password shows the gate's message and closes the dialog unopened.
    explicit TKPOForm(QWidget* aOwner);
};
