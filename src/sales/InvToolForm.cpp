#include "sales/InvToolForm.h"

#include "data/DUtils.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "sales/Inv_Low.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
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
    PostAfterCreate(dbpwDOCUMENTS);
    OpenBtrs(aFiles);
    if (!Btr(dbINVC) || Btr(dbINVC)->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("Sąskaitos"));

    LookupInv = AddBrowser("LookupInv");
    LookupInv->setColumns({QStringLiteral("Data"), QStringLiteral("Nr."), QStringLiteral("Pirkėjas"),
                           QStringLiteral("Prekė")},
                          {80, 120, 90, 300});
    LookupInv->OnSetData = [this](TLookupListView* l, TLookupItem& item) {
        const auto& h = *static_cast<const invoice_header_record_type*>(l->File()->Data());
        QString name;
        if (TVexaBtrieve* lines = Btr(dbINLN))
            forEachInvoiceLine(*lines, h.InvCode, [&name](const invoice_detail_record_type& d) {
                name = d.Item.Name.text();
                return false;
            });
        item.Caption = IntDate2Str(h.Date);
        item.SubItems << h.InvCode.text() << h.Payee.Code.text() << name;
    };
}

TLookupListView* TInvoiceToolForm::AddBrowser(const char* aName)
{
    auto* l = new TLookupListView(GroupBox1);
    l->setObjectName(QLatin1String(aName));
    l->hide();
    l->OnDblClick = [this](TLookupListView*) { CloseBrowser(true); };
    l->OnCancel = [this](TLookupListView*) { CloseBrowser(false); };
    browsers_ << l;
    return l;
}

TMyDateTimePicker* TInvoiceToolForm::AddInvoiceDate(QFormLayout* aLayout, QWidget* aParent, const QString& aLabel,
                                                    QToolButton** aButton)
{
    auto* edit = new TMyDateTimePicker(aParent);
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    auto* button = new TLookupButton(aParent);
    button->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowDown));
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
    if (f.LastRecord())
        aLast = rec<invoice_header_record_type>(f).Date;
}

TLookupListView* TInvoiceToolForm::OpenBrowser() const
{
    for (TLookupListView* l : browsers_)
        if (l->browsing())
            return l;
    return nullptr;
}

void TInvoiceToolForm::OpenBrowserOn(TLookupListView* aList, TxBtrieve* aFile, TKeyNumber aKey, const QString& aStart)
{
    if (OpenBrowser() || inProgress)
        return;
    ShowBrowser(aList, aFile, aKey, aStart);
}

void TInvoiceToolForm::OpenInvoices(TMyDateTimePicker* aEdit)
{
    const int32_t date = dateOf(aEdit);
    pickFor_ = aEdit;
    OpenBrowserOn(LookupInv, Btr(dbINVC), keys::INVC::Date,
                  Ansi2String(QByteArray(reinterpret_cast<const char*>(&date), sizeof date)));
}

void TInvoiceToolForm::BrowserPicked(TLookupListView* aList)
{
    if (aList != LookupInv || !pickFor_)
        return;
    const int32_t at = aList->chosenPosition();
    if (at == 0)
        return;
    TVexaBtrieve& f = *Btr(dbINVC);
    f.GetDirect(at);
    pickFor_->SetDate(IntDate2DateTime(rec<invoice_header_record_type>(f).Date));
}

void TInvoiceToolForm::CloseBrowser(bool aPicked)
{
    TLookupListView* open = OpenBrowser();
    if (!open)
        return;
    if (aPicked)
        BrowserPicked(open);
    open->LookupEnd();
    open->hide();
    RestoreButtonsAndSize();
    pickFor_ = nullptr;
    Refresh();
}

}  // namespace vx
