/*
 * Prepares a dialog's customer list and edits, and describes each pick to a RecordPicker as a
 * PickRequest. Nothing is kept here between calls: the edit to fill travels inside the request's
 * PickedAt, and the picker is asked whether a list is already open.
 */
#include "stock/CustomerCodePick.h"

#include "data/Cust_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/CustForm.h"
#include "ledger/LedgerRun.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/RecordBrowser.h"
#include "shell/RecordPicker.h"
#include "stock/ProdReport.h"

#include <QAction>
#include <QGroupBox>
#include <QLayout>
#include <QPointer>

#include <algorithm>

namespace vx {

TLookupListView* makeCustomerList(TProdReportForm& aForm)
{
    TLookupListView* list = makeRecordBrowser(aForm.GroupBox1, "LookupFromCustomer");
    aForm.GroupBox1->layout()->addWidget(list);
    return list;
}

TLookupEdit* makeCustomerEdit(QWidget* aParent, const char* aName, TVexaBtrieve& aCustomers,
                              const std::function<void(TLookupEdit*)>& aOpen)
{
    auto* e = new TLookupEdit(aParent);
    e->setObjectName(QLatin1String(aName));
    e->setMaxLength(10);
    e->fBtr = &aCustomers;
    e->LeftButton()->setVisible(false);
    // aOpen is copied into the connection, so the caller's function object need not outlive this
    // call, though whatever it captures by reference must. The connection ends with the edit.
    QObject::connect(e->RightButton(), &QAction::triggered, e, [e, aOpen] { aOpen(e); });
    return e;
}

void pickCustomerCode(RecordPicker& aPicker, TProdReportForm& aForm, QWidget* aPage, TVexaBtrieve& aCustomers,
                      int aBase, TLookupEdit* aEdit)
{
    if (aForm.inProgress || aForm.ProductLookupOpen() || aPicker.Open())
        return;
    // The scaling below gets a width of at least 1, even from a box that has none yet.
    const int w = std::max(aForm.GroupBox1->width(), 1);
    PickRequest r;
    r.File = &aCustomers;
    r.Key = keys::CUST::Code;
    r.Start = aEdit->text();
    r.Columns = {{QStringLiteral("Vardas"), QStringLiteral("Požymis"), QStringLiteral("Pavadinimas")},
                 {customerColumnWidth(90, w, aBase), customerColumnWidth(90, w, aBase),
                  customerColumnWidth(340, w, aBase)},
                 [](const void* aRecord, TLookupItem& aItem) {
                     // The row is built from the record passed in, not from the buffer of
                     // aCustomers.
                     const auto& c = *static_cast<const customer_record_type*>(aRecord);
                     aItem.Caption = c.Code.text();
                     aItem.SubItems << c.Proprty.text() << c.Name.text();
                 }};
    // The QPointer turns null if the edit is destroyed before the pick, and then nothing is
    // written. aCustomers is held by reference and must outlive the request.
    r.PickedAt = [&aCustomers, edit = QPointer<TLookupEdit>(aEdit)](int32_t aPosition, TKeyNumber) {
        // The code is read from the buffer only after GetShown succeeds; otherwise the edit is
        // emptied rather than left with its old text.
        if (edit)
            edit->setText(aCustomers.GetShown(aPosition)
                              ? rec<customer_record_type>(aCustomers).Code.text().trimmed()
                              : QString());
    };
    aPicker.Start(PickPlace{aForm.GroupBox1, true, {aPage}}, "LookupFromCustomer", r);
}

}  // namespace vx
