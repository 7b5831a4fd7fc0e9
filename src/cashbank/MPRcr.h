#pragma once
// TPaymentOrderRecurringForm, the periodic payment orders ("Periodiniai mokėjimo
// nurodymai"): the payment orders of a date range whose payees have a property are
// copied to a new issue date under new numbers, after the user states that a backup
// exists. The browsers only show the orders of a date and the customers of a property.
// UI thread only.
#include "cashbank/PaymentOrderCopies.h"
#include "ledger/LedgerRunForm.h"

class QGroupBox;
class TLookupEdit;
class TLookupListView;
class TMyDateTimePicker;
struct TLookupItem;

class TPaymentOrderRecurringForm : public vx::TLedgerRunForm {
public:
    // Raises 1020 when there is no money document at all. A refused documents password
    // shows the gate's message and closes the dialog.
    explicit TPaymentOrderRecurringForm(QWidget* aOwner);

    // The enabling rule: run only with "Taip", a range in order and an issue date after it.
    void dtDateChange();
    void rgCheckArchiveClick();
    void Refresh() override;
    void F10Click() override;
    // The run itself, its result or its message in the status pane.
    void CopyPaymentOrders();

    // The order browser on key 2 at a date edit's date; the customer browser on the
    // property. A pick changes nothing.
    void OpenOrders(TMyDateTimePicker* aFrom);
    void OpenCustomers();
    void CloseBrowser();
    TLookupListView* OpenBrowser() const;

    TMyDateTimePicker* dtFrDate = nullptr;
    TMyDateTimePicker* dtToDate = nullptr;
    TMyDateTimePicker* dtMPDate = nullptr;
    QToolButton* sbFrDate = nullptr;
    QToolButton* sbToDate = nullptr;
    TLookupEdit* elProperty = nullptr;
    QGroupBox* rgCheckArchive = nullptr;
    TLookupListView* LookupMP = nullptr;
    TLookupListView* LookupCustomer = nullptr;
    vx::RecordPicker ordersPicker_{*this, LookupMP, vx::keptList};
    vx::RecordPicker customersPicker_{*this, LookupCustomer, vx::keptList};
    vx::PaymentOrderCopyResult LastRun;

private:
    // A browser over the fields unless one is open or a run goes; once it went, the enabling
    // rule runs again.
    void openBrowser(vx::RecordPicker& aPicker, vx::PickRequest aRequest);
};
