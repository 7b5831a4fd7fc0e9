#pragma once
// TInvoiceRecurringForm, the recurring sales invoices ("Periodinės sąskaitos"): the
// invoices of a date range that carry a note code are copied to an issue date after the
// range, after the user states that a backup exists. The run itself is
// vx::copyRecurringInvoices (InvRcrRun.h); one dialog transaction per copy. UI thread only.
#include "sales/InvRcrRun.h"
#include "sales/InvToolForm.h"

class QGroupBox;
class TLookupEdit;

class TInvoiceRecurringForm : public vx::TInvoiceToolForm {
public:
    // Raises 1020 when there is no invoice and 1025 when the documents area is refused.
    // The range is the accounting period of today.
    explicit TInvoiceRecurringForm(QWidget* aOwner);

    // The enabling rule: run only with "Taip", a range in order and an issue date after it;
    // the dates out of order painted.
    void dtDateChange();
    void rgCheckArchiveClick();
    void Refresh() override;
    void F10Click() override;

    // The notes list at the property's text; a double click puts the chosen code there.
    void OpenNotes();

    TMyDateTimePicker* dtFrDate = nullptr;
    TMyDateTimePicker* dtToDate = nullptr;
    TMyDateTimePicker* dtInvDate = nullptr;
    QToolButton* sbFrDate = nullptr;
    QToolButton* sbToDate = nullptr;
    TLookupEdit* elProperty = nullptr;
    QGroupBox* rgCheckArchive = nullptr;
    TLookupListView* LookupMsg = nullptr;
    vx::InvoiceCopyResult LastRun;

private:
    void copyInvoices();
};
