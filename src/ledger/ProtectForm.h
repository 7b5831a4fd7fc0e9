#pragma once
// TProtectForm: the dialog "Pirminių dokumentų fiksavimas", a thin view over
// ProtectDocuments: the locking date with its period, two confirmations, the check boxes
// of the document kinds (ticking "Banką/kasą" ticks the six money-order kinds, "Visus
// dokumentus" ticks every file) and the run. Made by the main window's "Protect" action.
#include "ledger/LedgerRunForm.h"

class QCheckBox;
class QGroupBox;

class TProtectForm : public vx::TLedgerRunForm {
public:
    explicit TProtectForm(QWidget* aOwner);

    void Refresh() override;
    void F10Click() override;
    void cbCashClick();
    void cbCashesClick();
    void cbAllClick();
    void cbDocsClick();

    QGroupBox* rgCheckPrint = nullptr;
    QGroupBox* rgCheckArchive = nullptr;
    QCheckBox* cbCash = nullptr;
    QCheckBox* cbCashOrders = nullptr;
    QCheckBox* cbCashReceipts = nullptr;
    QCheckBox* cbPaymentOrders = nullptr;
    QCheckBox* cbPaymentReceipts = nullptr;
    QCheckBox* cbPPK = nullptr;
    QCheckBox* cbPPP = nullptr;
    QCheckBox* cbInvoices = nullptr;
    QCheckBox* cbPurchases = nullptr;
    QCheckBox* cbWayBills = nullptr;
    QCheckBox* cbAll = nullptr;

private:
    bool updating_ = false;
};
