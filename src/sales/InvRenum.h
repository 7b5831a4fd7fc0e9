#pragma once
// TInvoiceRenumerationForm, the series renumbering of sales invoices ("Sąskaitų
// serijalizavimas"): the invoices of a date range whose numbers begin with a digit get the
// series text in front, after the user states that a backup exists. The run itself is
// vx::renumberInvoices (InvRenumRun.h); one dialog transaction per invoice. UI thread only.
#include "sales/InvToolForm.h"

class QGroupBox;
class QLineEdit;

class TInvoiceRenumerationForm : public vx::TInvoiceToolForm {
public:
    // Raises 1020 when there is no invoice and 1025 when the documents area is refused.
    // The range starts at the first and ends at the last invoice's date.
    explicit TInvoiceRenumerationForm(QWidget* aOwner);

    // The run is offered with "Taip" and a series text.
    void rgCheckArchiveClick();
    void Refresh() override;
    void F10Click() override;

    TMyDateTimePicker* dtFrDate = nullptr;
    TMyDateTimePicker* dtToDate = nullptr;
    QToolButton* sbFrDate = nullptr;
    QToolButton* sbToDate = nullptr;
    QLineEdit* rzeSerial = nullptr;
    QGroupBox* rgCheckArchive = nullptr;
    int LastCount = 0;

private:
    void renumber();
};
