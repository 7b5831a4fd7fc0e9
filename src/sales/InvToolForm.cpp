/*
 * Builds the run dialog shared by the invoice tools, with date edits that can be filled from a
 * list of invoices. OpenInvoices notes the edit in pickFor_ and describes the list; OpenBrowserOn
 * starts it through the picker that browsers_ holds for that list. A pick writes the invoice's
 * date into the noted edit, and closing the list forgets the edit and refreshes the dialog. The
 * constructor must have registered a list with AddBrowser before it can be opened.
 */
#include "sales/InvToolForm.h"

#include "data/DUtils.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "ledger/LedgerRun.h"
#include "sales/Inv_Low.h"
#include "shell/ButtonImages.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/RecordBrowser.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace vx {

TInvoiceToolForm::TInvoiceToolForm(QWidget* aOwner, const QString& aName, const QString& aCaption,
                                   const db_set_type& aFiles)
    : TLedgerRunForm(aOwner, aName, aCaption, {bbiCOPY, bbiSAVE, bbiCANCEL, _bbiEXIT})
{
    if (QToolButton* run = RunButton())
        run->setToolTip(QStringLiteral("Vykdyti"));
    // The right is asked before any file is opened, and the files are opened before the invoice
    // count is read. A file that did not open raises the same error as an empty one.
    PostAfterCreate(dbpwDOCUMENTS);
    OpenBtrs(aFiles);
    if (!Btr(dbINVC) || Btr(dbINVC)->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("Sąskaitos"));

    AddBrowser("LookupInv", LookupInv);
}

void TInvoiceToolForm::AddBrowser(const char* aName, TLookupListView*& aList)
{
    aList = makeRecordBrowser(GroupBox1, aName);
    // Keeps the address of the caller's pointer, so aList must be a member that lives as long as
    // the dialog, not a local variable.
    browsers_.push_back({&aList, std::make_unique<RecordPicker>(*this, aList, keptList)});
}

TMyDateTimePicker* TInvoiceToolForm::AddInvoiceDate(QFormLayout* aLayout, QWidget* aParent, const QString& aLabel,
                                                    QToolButton** aButton)
{
    auto* edit = new TMyDateTimePicker(aParent);
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    auto* button = new TLookupButton(aParent);
    button->setIcon(vx::standardIcon(QStyle::SP_ArrowDown));
    button->setToolTip(QStringLiteral("Paieška, taip pat {F5}, taip pat ieškomo pradžia + {F5}"));
    row->addWidget(button);
    aLayout->addRow(aLabel, row);
    edit->OnChange = [this](QObject*) { Refresh(); };
    connect(button, &QToolButton::clicked, this, [this, edit] { OpenInvoices(edit); });
    if (aButton)
        *aButton = button;
    return edit;
}

void TInvoiceToolForm::InvoiceDateBounds(int32_t& aFirst, int32_t& aLast)
{
    TVexaBtrieve& f = *Btr(dbINVC);
    aFirst = aLast = 0;
    if (firstByKey(f, keys::INVC::Date))
        aFirst = rec<invoice_header_record_type>(f).Date;
    // LastRecord names no key, so it relies on the date key chosen by the call above. In a file
    // without records both bounds stay 0.
    if (f.LastRecord())
        aLast = rec<invoice_header_record_type>(f).Date;
}

const TInvoiceToolForm::Browser* TInvoiceToolForm::openBrowser() const
{
    for (const Browser& b : browsers_)
        if (b.Picker->Open())
            return &b;
    return nullptr;
}

TLookupListView* TInvoiceToolForm::OpenBrowser() const
{
    const Browser* open = openBrowser();
    return open ? *open->List : nullptr;
}

void TInvoiceToolForm::OpenBrowserOn(TLookupListView* aList, PickRequest aRequest)
{
    if (openBrowser() || inProgress)
        return;
    // Replaces any Closed handler the caller put into its request.
    aRequest.Closed = [this] {
        pickFor_ = nullptr;
        Refresh();
    };
    for (Browser& b : browsers_)
        if (*b.List == aList)
            b.Picker->Start(BrowserPlace(), aList->objectName().toLatin1().constData(), aRequest);
}

void TInvoiceToolForm::OpenInvoices(TMyDateTimePicker* aEdit)
{
    const int32_t date = dateOf(aEdit);
    pickFor_ = aEdit;
    PickRequest r;
    r.File = Btr(dbINVC);
    r.Key = keys::INVC::Date;
    // The list starts at the raw bytes of the date number, as the key holds them, not at the
    // date's printed form.
    r.Start = Ansi2String(QByteArray(reinterpret_cast<const char*>(&date), sizeof date));
    r.Columns = {{QStringLiteral("Data"), QStringLiteral("Nr."), QStringLiteral("Pirkėjas"), QStringLiteral("Prekė")},
                 {80, 120, 90, 300},
                 [this](const void* aRecord, TLookupItem& item) {
                     const auto& h = *static_cast<const invoice_header_record_type*>(aRecord);
                     QString name;
                     if (TVexaBtrieve* lines = Btr(dbINLN))
                         forEachInvoiceLine(*lines, h.InvCode, [&name](const invoice_detail_record_type& d) {
                             // Returning false ends the walk, so the column shows the item of the
                             // first line; an invoice without lines shows a blank.
                             name = d.Item.Name.text();
                             return false;
                         });
                     item.Caption = IntDate2Str(h.Date);
                     item.SubItems << h.InvCode.text() << h.Payee.Code.text() << name;
                 }};
    r.Picked = [this](const void* aRecord) {
        if (pickFor_)
            pickFor_->SetDate(IntDate2DateTime(static_cast<const invoice_header_record_type*>(aRecord)->Date));
    };
    OpenBrowserOn(LookupInv, r);
}

void TInvoiceToolForm::CloseBrowser(bool aPicked)
{
    if (const Browser* open = openBrowser()) {
        if (aPicked)
            open->Picker->DblClick();
        else
            open->Picker->End();
    }
}

}  // namespace vx
