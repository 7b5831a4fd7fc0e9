#pragma once
// The issued invoices' list of a tax file dialog's invoice box, opened from a date button or
// a range edit, and its pick written back into the control that opened it. UI thread only.
#include "shell/RecordPicker.h"

class QWidget;
class TDemoDate;
class TVexaBtrieve;

namespace vx {

struct InvoiceRangeControls {
    QWidget* FrDateButton = nullptr;
    QWidget* ToDateButton = nullptr;
    TDemoDate* FrDate = nullptr;
    TDemoDate* ToDate = nullptr;
    QWidget* FrNumber = nullptr;
    QWidget* ToNumber = nullptr;  // any other control opens the list by buyer
};

// Which key the list follows and which field of the invoice the pick writes back.
struct InvoiceRangeKey {
    int Key = 0;
    int Field = 0;
};

// The list from aSender: on the date key at its date edit's date, else on the number or the
// buyer key from the edit's text. aKey gets what the pick needs.
PickRequest invoiceRangeRequest(TVexaBtrieve& aInvoices, TVexaBtrieve& aLines, const InvoiceRangeControls& aControls,
                                QWidget* aSender, InvoiceRangeKey& aKey);

// The invoice at aPosition into aActive: its date into the date edit (answered, for the
// dialog's date rule), or its number or buyer into the edit. Nothing for no row.
TDemoDate* invoiceRangePicked(TVexaBtrieve& aInvoices, const InvoiceRangeControls& aControls, QWidget* aActive,
                              const InvoiceRangeKey& aKey, int32_t aPosition);

}  // namespace vx
