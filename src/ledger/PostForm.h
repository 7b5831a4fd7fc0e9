#pragma once
// TPostForm: the posting dialog ("ORŽ fiksavimas"), a thin view over PostTransactions: the
// end date with its period, the three confirmations, and the run with its progress. The
// run button is enabled only for a date in an open period of the first year with the
// journals printed and a backup made. Made by the main window's "Post" action.
#include "ledger/LedgerRunForm.h"

class QGroupBox;

class TPostForm : public vx::TLedgerRunForm {
public:
    explicit TPostForm(QWidget* aOwner);

    void Refresh() override;
    void F10Click() override;

    QGroupBox* rgPrinted = nullptr;
    QGroupBox* rgArchive = nullptr;
    QGroupBox* rgReversing = nullptr;
};
