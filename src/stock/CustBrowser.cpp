/*
 * Swaps a customer list in for the dialog's page and back again, one list serving all the edits
 * made here. open remembers the asking edit in edit_; pick fills that edit and goes on to end,
 * while a cancel goes to end directly, so both ways out bring back the page and the buttons.
 * Whether a browser is open is read from the list itself.
 */
#include "stock/CustBrowser.h"

#include "data/Cust_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/CustForm.h"
#include "ledger/LedgerRun.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "stock/ProdReport.h"

#include <QAction>
#include <QGroupBox>
#include <QLayout>

#include <algorithm>

namespace vx {

CustomerBrowser::CustomerBrowser(TProdReportForm& aForm, QWidget* aPage, TVexaBtrieve& aCustomers, int aBase)
    : form_(aForm), page_(aPage), customers_(aCustomers), base_(aBase)
{
    List = new TLookupListView(aForm.GroupBox1);
    List->setObjectName(QStringLiteral("LookupFromCustomer"));
    List->hide();
    List->setEnabled(false);
    aForm.GroupBox1->layout()->addWidget(List);
    // The list belongs to GroupBox1 but its callbacks hold this, so the object must stay alive and
    // in place as long as the list can call them. Each row is filled from the record then in the
    // buffer of customers_.
    List->OnSetData = [this](TLookupListView*, TLookupItem& item) {
        const auto& c = rec<customer_record_type>(customers_);
        item.Caption = c.Code.text();
        item.SubItems << c.Proprty.text() << c.Name.text();
    };
    List->OnDblClick = [this](TLookupListView*) { pick(); };
    List->OnCancel = [this](TLookupListView*) { end(); };
}

TLookupEdit* CustomerBrowser::makeEdit(QWidget* aParent, const char* aName)
{
    auto* e = new TLookupEdit(aParent);
    e->setObjectName(QLatin1String(aName));
    e->setMaxLength(10);
    e->fBtr = &customers_;
    e->LeftButton()->setVisible(false);
    // With List as the context object, the connection ends when the list is destroyed.
    QObject::connect(e->RightButton(), &QAction::triggered, List, [this, e] { open(e); });
    return e;
}

void CustomerBrowser::open(TLookupEdit* aEdit)
{
    if (form_.inProgress || form_.ProductLookupOpen() || List->browsing())
        return;
    edit_ = aEdit;
    const int w = std::max(form_.GroupBox1->width(), 1);
    List->setColumns({QStringLiteral("Vardas"), QStringLiteral("Požymis"), QStringLiteral("Pavadinimas")},
                     {customerColumnWidth(90, w, base_), customerColumnWidth(90, w, base_),
                      customerColumnWidth(340, w, base_)});
    page_->hide();
    List->setEnabled(true);
    List->show();
    // The dialog's buttons are saved before the list takes them over, because end restores what
    // was saved here.
    form_.SaveButtonsAndSize();
    form_.SetLookupButtons(List);
    List->LookupStart(&customers_, keys::CUST::Code, aEdit->text(), 0);
}

void CustomerBrowser::pick()
{
    const int32_t at = List->chosenPosition();
    // Position 0 counts as no choice and empties the edit. An edit destroyed meanwhile is skipped,
    // yet the browser still closes.
    if (edit_)
        edit_->setText(at != 0 && customers_.GetDirect(at) ? rec<customer_record_type>(customers_).Code.text().trimmed()
                                                           : QString());
    end();
}

void CustomerBrowser::end()
{
    // A second call does nothing, so the buttons are not restored twice for one opening.
    if (!List->browsing())
        return;
    List->LookupEnd();
    List->setEnabled(false);
    List->hide();
    page_->show();
    form_.RestoreButtonsAndSize();
}

}  // namespace vx
