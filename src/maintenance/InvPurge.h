#pragma once
// TInvoicePurgeForm, "Sąskaitų ištrynimas": the sales invoice purge (maintenance/DocumentPurge.h).
// UI thread only.
#include "maintenance/DocumentPurge.h"

class TInvoicePurgeForm : public vx::TDocumentPurgeForm {
public:
    explicit TInvoicePurgeForm(QWidget* aOwner);
};
