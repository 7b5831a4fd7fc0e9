#pragma once
// TPurchaseImportExportForm: purchase invoices exported into a purchase set, imported from
// one, or a supplier's sales set taken in as purchases ("Pardavimas -> pirkimas").
#include "maintenance/DocumentTransferForm.h"

class TPurchaseImportExportForm : public vx::TDocumentTransferForm {
    Q_OBJECT
public:
    TPurchaseImportExportForm(QWidget* aOwner, import_export_mode_type aMode);

    QLineEdit *ePcHdName = nullptr, *ePcLnName = nullptr;
};
