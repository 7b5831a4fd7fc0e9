#pragma once
// TiSAF2InvoiceForm ("i.SAF išrašytų sąskaitų importas"): the issued invoices of an i.SAF file
// into the sales invoices, buyers matched as the "Anoniminiai Pirkėjai" choice says. The main
// window's action "iSAFImport" opens it modeless. UI thread only.
#include "taxreports/iSafImportForm.h"

class TiSAF2InvoiceForm : public TiSAFImportForm {
    Q_OBJECT
public:
    explicit TiSAF2InvoiceForm(QWidget* aOwner);
    ~TiSAF2InvoiceForm() override;

    void OKClick() override;
};
