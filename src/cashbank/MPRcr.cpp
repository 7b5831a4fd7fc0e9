/*
 * Copies the payment orders of a date range to a new issue date. The constructor builds the
 * fields, opens the two tables and proposes a period; a change of a date or of the backup answer
 * then goes through dtDateChange, which decides whether the run button is on. F10Click repeats
 * that check and starts CopyPaymentOrders, which hands the fields to vx::copyPaymentOrders and
 * afterwards takes the answer back. The two browsers share one place, so one opens at a time and
 * none during a run.
 */
#include "cashbank/MPRcr.h"
#include "shell/ButtonImages.h"

#include "cashbank/MoneyDocEdits.h"
#include "cashbank/OrderList.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/DocStatus.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "ledger/CustForm.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/MyDlgs.h"
#include "shell/RecordBrowser.h"
#include "shell/mmDropDownPanel.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace {

const bool paymentOrderRecurringFormRegistered = registerDialogClass<TPaymentOrderRecurringForm>(
    QStringLiteral("TPaymentOrderRecurringForm"), {.SingleInstance = true});

const QString kCaption = QStringLiteral("Periodiniai mokėjimo nurodymai");

}  // namespace

TPaymentOrderRecurringForm::TPaymentOrderRecurringForm(QWidget* aOwner)
    : TLedgerRunForm(aOwner, QStringLiteral("TPaymentOrderRecurringForm"), kCaption,
                     {bbiCOPY, bbiSAVE, bbiCANCEL, _bbiEXIT})
{
    if (QToolButton* run = RunButton())
        run->setToolTip(QStringLiteral("Vykdyti"));
    auto* copy = new QGroupBox(QStringLiteral("Kopijuoti"), GroupBox1);
    auto* range = new QFormLayout(copy);
    // Adds one labelled row; a null aButton gives a row without a lookup button. The edit goes
    // straight into the member behind the reference, so that member is set before its OnChange is
    // attached.
    auto dateRow = [&](const QString& aLabel, TMyDateTimePicker*& aEdit, QToolButton** aButton) {
        aEdit = new TMyDateTimePicker(copy);
        auto* row = new QHBoxLayout;
        row->addWidget(aEdit, 1);
        if (aButton) {
            *aButton = new TLookupButton(copy);
            (*aButton)->setIcon(vx::standardIcon(QStyle::SP_ArrowDown));
            (*aButton)->setToolTip(QStringLiteral("Paieška, taip pat {F5}, taip pat ieškomo pradžia + {F5}"));
            row->addWidget(*aButton);
        }
        range->addRow(aLabel, row);
        aEdit->OnChange = [this](QObject*) { dtDateChange(); };
    };
    dateRow(QStringLiteral("Nuo datos"), dtFrDate, &sbFrDate);
    dateRow(QStringLiteral("Iki"), dtToDate, &sbToDate);
    Fields->addRow(copy);
    elProperty = new TLookupEdit(GroupBox1);
    elProperty->setObjectName(QStringLiteral("elProperty"));
    elProperty->setMaxLength(10);
    elProperty->setValidator(new vx::UpperCaseValidator(elProperty));
    elProperty->setToolTip(QStringLiteral("Ūkinės operacijos požymis"));
    elProperty->LeftButton()->setVisible(false);
    elProperty->RightButton()->setProperty("ImageIndex", 0);
    elProperty->setText(QStringLiteral("DU DARBUOT"));
    Fields->addRow(QStringLiteral("Su požymiu"), elProperty);
    dtMPDate = new TMyDateTimePicker(GroupBox1);
    dtMPDate->OnChange = [this](QObject*) { dtDateChange(); };
    Fields->addRow(QStringLiteral("Išrašymo data"), dtMPDate);
    rgCheckArchive = AddConfirmation(QStringLiteral("Atsarginė kopija yra"));

    LookupMP = vx::makeRecordBrowser(GroupBox1, "LookupMP");
    LookupCustomer = vx::makeRecordBrowser(GroupBox1, "LookupCustomer");

    connect(sbFrDate, &QToolButton::clicked, this, [this] { OpenOrders(dtFrDate); });
    connect(sbToDate, &QToolButton::clicked, this, [this] { OpenOrders(dtToDate); });
    connect(elProperty->RightButton(), &QAction::triggered, this, [this] { OpenCustomers(); });

    ControlsBuilt();
    OpenBtrs({dbCUST, dbMPTH});
    // The throw leaves the constructor, so no dialog comes into being over an empty table.
    if (Btr(dbMPTH)->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("Mokėjimo nurodymų"));
    // The period before the working date's, or the table's last one.
    int period = PeriodOfDate(TodayDate);
    // Period 5 proposes period 4; period 1, or any lower value, wraps to PeriodDates.NPeriods.
    period = period <= 1 ? PeriodDates.NPeriods : period - 1;
    int32_t begin = 0, end = 0;
    PeriodBounds(uint8_t(period), begin, end);
    dtFrDate->SetDate(IntDate2DateTime(begin));
    dtToDate->SetDate(IntDate2DateTime(end));
    rgCheckArchiveClick();
    try {
        CheckDbLicence(dbpwDOCUMENTS);
    } catch (const EVexadorException& e) {
        ShowError(e.message());
        // Queued because the constructor is still running: the close waits until control is back
        // in the event loop and the dialog is complete.
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }
}

void TPaymentOrderRecurringForm::Refresh() { rgCheckArchiveClick(); }

void TPaymentOrderRecurringForm::rgCheckArchiveClick()
{
    if (!rgCheckArchive)
        return;  // the group is being made
    ColourConfirmation(rgCheckArchive);
    dtDateChange();
}

void TPaymentOrderRecurringForm::dtDateChange()
{
    QToolButton* run = RunButton();
    if (!run || !rgCheckArchive)
        return;
    // The answer alone sets the button first, so it has a defined state even when a date edit does
    // not exist yet and the method stops at the next check.
    const bool yes = AnsweredYes(rgCheckArchive);
    run->setEnabled(yes);
    if (!dtFrDate || !dtToDate || !dtMPDate)
        return;
    // ColourCopyDates stands before the && on purpose: it must run, and colour the dates, even
    // when the answer is no.
    run->setEnabled(ColourCopyDates(dtFrDate, dtToDate, dtMPDate) && yes);
}

void TPaymentOrderRecurringForm::F10Click()
{
    // The rule runs again here and the button's state is taken as its result, so a start that did
    // not come through the button obeys it too.
    dtDateChange();
    if (!RunButton() || !RunButton()->isEnabled())
        return;
    Run(QStringLiteral("Kopijuojame mokėjimo nurodymus"), [this] {
        // A refused licence ends the job before CopyPaymentOrders touches a table.
        if (!CheckLicence(pwADD))
            return;
        CopyPaymentOrders();
    });
}

void TPaymentOrderRecurringForm::CopyPaymentOrders()
{
    // The button stays off until dtDateChange runs again, so a click cannot start a second copy
    // meanwhile.
    RunButton()->setEnabled(false);
    if (Btr(dbMPTH)->RecordCount() == 0) {
        ShowInfo(EVexadorException(1020, QStringLiteral("Mokėjimo nurodymo")).message());
        return;
    }
    // The fields are read once into a constant, so the whole run works from the same property and
    // dates. The property is trimmed here.
    const vx::PaymentOrderCopySpec spec{elProperty->text().trimmed(), vx::dateOf(dtFrDate), vx::dateOf(dtToDate),
                                        vx::dateOf(dtMPDate)};
    LastRun = vx::copyPaymentOrders(*Btr(dbMPTH), *Btr(dbCUST), spec, Hooks());
    StatusText()->setText(vx::paymentOrderCopyText(LastRun));
    // Each finished copy uses up the backup confirmation. The following rgCheckArchiveClick
    // therefore leaves the run button off until the user answers yes again.
    SetAnswer(rgCheckArchive, false);
    rgCheckArchiveClick();
}

// ---- The browsers ------------------------------------------------------------------------

TLookupListView* TPaymentOrderRecurringForm::OpenBrowser() const
{
    return ordersPicker_.Open() ? LookupMP : customersPicker_.Open() ? LookupCustomer : nullptr;
}

void TPaymentOrderRecurringForm::openBrowser(vx::RecordPicker& aPicker, vx::PickRequest aRequest)
{
    if (OpenBrowser() || inProgress)
        return;
    // Set here for both browsers, so closing either one brings the run button back in line with
    // the fields.
    aRequest.Closed = [this] { dtDateChange(); };
    aPicker.Start(BrowserPlace(), "", aRequest);
}

void TPaymentOrderRecurringForm::OpenOrders(TMyDateTimePicker* aFrom)
{
    const int32_t date = vx::dateOf(aFrom);
    vx::PickRequest r;
    r.File = Btr(dbMPTH);
    r.Key = keys::MPTH::DateOrderType;
    // The start key is the date's four raw bytes as they lie in memory, not its text: on a
    // little-endian machine the date number 1 becomes 01 00 00 00.
    r.Start = Ansi2String(QByteArray(reinterpret_cast<const char*>(&date), sizeof date));
    r.Columns = vx::orderListColumns({90, 80, 90, 300});
    // The table also holds money documents of other types, and the start key names only a date, so
    // each record's type is checked here.
    r.Accept = [](const void* aRecord) {
        return static_cast<const mp_trans_header_record_type*>(aRecord)->OrderType == motPAYMENT_ORDER;
    };
    openBrowser(ordersPicker_, r);
}

void TPaymentOrderRecurringForm::OpenCustomers()
{
    vx::PickRequest r;
    r.File = Btr(dbCUST);
    r.Key = keys::CUST::Proprty;
    r.Start = elProperty->text();
    r.Columns = {{QStringLiteral("Kodas"), QStringLiteral("Požymis"), QStringLiteral("Pavadinimas"),
                  QStringLiteral("Įm. kodas"), QStringLiteral("PVM kodas"), QStringLiteral("Telefonas")},
                 {80, 80, 200, 90, 90, 90},
                 [](const void* aRecord, TLookupItem& item) {
                     // The first text is the caption and the next five are the sub-items, which
                     // makes the six columns above; the order of the texts must match the
                     // headings.
                     const QStringList texts = vx::customerColumnTexts(*static_cast<const customer_record_type*>(aRecord));
                     item.Caption = texts.value(0);
                     item.SubItems = texts.mid(1, 5);
                 }};
    openBrowser(customersPicker_, r);
}

void TPaymentOrderRecurringForm::CloseBrowser()
{
    // Both pickers are ended without asking which one is open.
    ordersPicker_.End();
    customersPicker_.End();
}
