#pragma once
// TiSAF2PurchaseForm ("i.SAF gautų sąskaitų importas"): the received invoices of an i.SAF file
// into the purchases, a card made for every supplier no card matches. The main window's
// action "iSAF2Purchases" opens it modeless. UI thread only.
#include "taxreports/iSafImportForm.h"

class TiSAF2PurchaseForm : public TiSAFImportForm {
    Q_OBJECT
public:
    explicit TiSAF2PurchaseForm(QWidget* aOwner);
    ~TiSAF2PurchaseForm() override;

    void OKClick() override;
};
