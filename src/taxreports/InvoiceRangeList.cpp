/*
 * Builds the request for a list of invoices whose order and starting point depend on the control
 * that opened it, and later puts the picked invoice back into that control. The two calls are tied
 * together by the key record: the first fills it, and the second uses it to read the picked row
 * and choose the field. The caller must therefore keep it, and pass the same control, between
 * them.
 */
#include "taxreports/InvoiceRangeList.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Inv_Dat.h"
#include "data/Vexa_DB.h"
#include "purchases/DocBrowserRows.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/mmDropDownPanel.h"

namespace vx {

PickRequest invoiceRangeRequest(TVexaBtrieve& aInvoices, TVexaBtrieve& aLines, const InvoiceRangeControls& aControls,
                                QWidget* aSender, InvoiceRangeKey& aKey)
{
    PickRequest r;
    QStringList captions;
    QList<int> widths;
    if (aSender == aControls.FrDateButton || aSender == aControls.ToDateButton) {
        aKey = {2, 2};
        invoice_header_record_type h{};
        // Only the date is filled in; the other fields stay zero when the search key is built from
        // the record.
        h.Date = DateTime2IntDate((aSender == aControls.FrDateButton ? aControls.FrDate : aControls.ToDate)->Date());
        TKeyBuff key{};
        Record2Key(dbINVC, &h, keys::INVC::Date, key);
        aInvoices.SearchRecord(keys::INVC::Date, key, r.StartAt, &h);
        if (!aInvoices.IsamOK)
            r.StartAt = 0;
        captions = {QStringLiteral("Data"), QStringLiteral("Nr."), QStringLiteral("Pirkėjas"), QStringLiteral("Turinys")};
        widths = {70, 100, 92, 200};
    } else if (aSender == aControls.FrNumber || aSender == aControls.ToNumber) {
        aKey = {1, 1};
        r.Start = static_cast<TLookupEdit*>(aSender)->text();
        captions = {QStringLiteral("Nr."), QStringLiteral("Data"), QStringLiteral("Pirkėjas"), QStringLiteral("Turinys")};
        widths = {100, 70, 92, 200};
    } else {
        // Any other sender lands here and is cast without a check, so it must be a TLookupEdit.
        aKey = {4, 5};
        r.Start = static_cast<TLookupEdit*>(aSender)->text();
        captions = {QStringLiteral("Pirkėjas"), QStringLiteral("Data"), QStringLiteral("Nr."), QStringLiteral("Turinys")};
        widths = {92, 70, 100, 200};
    }
    r.File = &aInvoices;
    r.Key = TKeyNumber(uint8_t(aKey.Key));
    // The files are captured by reference and must outlive the request; the key is captured by
    // value because r is local.
    r.Columns = {captions, widths, [&aInvoices, &aLines, key = r.Key](const void*, TLookupItem& aItem) {
                     invoiceBrowserRow(aInvoices, aLines, key, aItem);
                 }};
    return r;
}

TDemoDate* invoiceRangePicked(TVexaBtrieve& aInvoices, const InvoiceRangeControls& aControls, QWidget* aActive,
                              const InvoiceRangeKey& aKey, int32_t aPosition)
{
    if (aPosition == 0)
        return nullptr;
    invoice_header_record_type h{};
    TKeyBuff key{};
    int32_t ref = aPosition;
    aInvoices.xGetRecord(TKeyNumber(uint8_t(aKey.Key)), key, ref, &h);
    if (!aInvoices.IsamOK)
        return nullptr;
    if (aActive == aControls.FrDateButton || aActive == aControls.ToDateButton) {
        TDemoDate* edit = aActive == aControls.FrDateButton ? aControls.FrDate : aControls.ToDate;
        edit->setDate(IntDate2DateTime(h.Date));
        return edit;
    }
    // A control that is not a TLookupEdit, or a null one, gives null here and nothing is written.
    if (auto* edit = qobject_cast<TLookupEdit*>(aActive)) {
        QString text;
        Data2String(aInvoices, &h, uint8_t(aKey.Field), text);
        edit->setText(text.trimmed());
    }
    return nullptr;
}

}  // namespace vx
