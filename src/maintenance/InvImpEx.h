#pragma once
// TInvoiceImportExportForm: sales invoices exported into a sales set or imported from one.
#include "maintenance/DocumentTransferForm.h"

class TInvoiceImportExportForm : public vx::TDocumentTransferForm {
    Q_OBJECT
public:
    TInvoiceImportExportForm(QWidget* aOwner, import_export_mode_type aMode);

    QLineEdit *eInvcName = nullptr, *eInLnName = nullptr;
};
