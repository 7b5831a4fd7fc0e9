#pragma once
// TPPKForm, the cash receipt voucher ("Pinigų priėmimo kvitas", type 'P'): cash taken in
// against a receipt slip, the payer's name as typed and the employee charged kept apart; a
// locked voucher is not copied. UI thread only.
#include "cashbank/CashOrderForm.h"

class TPPKForm : public TCashOrderForm {
    Q_OBJECT
public:
    // A refused documents password shows the gate's message and closes the dialog unopened.
    explicit TPPKForm(QWidget* aOwner);
};
