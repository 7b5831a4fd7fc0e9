#pragma once
// TKIOForm, the cash disbursement order ("Kasos išlaidų orderis", type 'C'): cash paid out to a
// person or a counterparty, the company's own code of "DEFAULT CASH ORD" as the paying side;
// the payroll drives it for its wage orders. UI thread only.
#include "cashbank/CashOrderForm.h"

class TKIOForm : public TCashOrderForm {
    Q_OBJECT
public:
    // A refused documents password shows the gate's message and closes the dialog unopened.
    explicit TKIOForm(QWidget* aOwner);
};
