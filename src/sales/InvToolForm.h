#pragma once
// The common view of the invoice maintenance tools (series renumbering, recurring
// invoices): a run dialog over the invoice files whose date edits pick their date from an
// invoice list on the date key, guarded by the documents area at creation and by the edit
// right before a run. The tools rewrite documents, so both rights are asked although the
// tools need no data area of their own. UI thread only.
#include "ledger/LedgerRunForm.h"

#include <memory>
#include <vector>

class QFormLayout;
class QToolButton;
class TLookupListView;
class TMyDateTimePicker;

namespace vx {

class TInvoiceToolForm : public TLedgerRunForm {
public:
    // Asks the documents area (a refusal raises 1025 and no dialog is made), opens aFiles
    // and raises 1020 "Sąskaitos" when the invoice file is empty.
    TInvoiceToolForm(QWidget* aOwner, const QString& aName, const QString& aCaption, const db_set_type& aFiles);

    // The invoice list on the date key at the date of aEdit; a double click puts the chosen
    // invoice's date into aEdit.
    void OpenInvoices(TMyDateTimePicker* aEdit);
    void CloseBrowser(bool aPicked);
    TLookupListView* OpenBrowser() const;

    TLookupListView* LookupInv = nullptr;

protected:
    // A date row of aLayout with its lookup button into the invoices; changes call Refresh().
    TMyDateTimePicker* AddInvoiceDate(QFormLayout* aLayout, QWidget* aParent, const QString& aLabel,
                                      QToolButton** aButton);
    // aList picking aRequest's record in place of the fields unless a list is open or a run
    // goes; once it went, the date edit it picks for is forgotten and Refresh() runs.
    void OpenBrowserOn(TLookupListView* aList, PickRequest aRequest);
    // The dates of the first and the last invoice on the date key.
    void InvoiceDateBounds(int32_t& aFirst, int32_t& aLast);

    // A hidden list of the dialog, kept from one pick to the next in aList.
    void AddBrowser(const char* aName, TLookupListView*& aList);

private:
    struct Browser {
        TLookupListView** List;
        std::unique_ptr<RecordPicker> Picker;
    };
    const Browser* openBrowser() const;

    std::vector<Browser> browsers_;
    TMyDateTimePicker* pickFor_ = nullptr;
};

}  // namespace vx
