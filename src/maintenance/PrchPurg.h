#pragma once
// TPurchasePurgeForm, "Įsigijimo sąskaitų ištrynimas": the purchase purge (maintenance/DocumentPurge.h).
// UI thread only.
#include "maintenance/DocumentPurge.h"

class TPurchasePurgeForm : public vx::TDocumentPurgeForm {
public:
    explicit TPurchasePurgeForm(QWidget* aOwner);
};
