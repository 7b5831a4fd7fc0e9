/*
 * Lets the user choose a date range, a note code and an issue date, and starts the copying of the
 * matching invoices. Every change of a date or of the confirmation goes through dtDateChange,
 * which alone decides whether the run button is enabled. F10Click repeats that check, then runs
 * copyInvoices inside the base form's Run. After a run the confirmation is taken back, so the next
 * one needs a new answer. The note code may be typed or picked from a list, and it is read when
 * the run starts.
 */
#include "sales/InvRcr.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Msg_Dat.h"
#include "data/MyErrors.h"
#include "ledger/MsgDlg.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

namespace {

const bool invoiceRecurringFormRegistered =
    registerDialogClass<TInvoiceRecurringForm>(QStringLiteral("TInvoiceRecurringForm"), {.SingleInstance = true});

}  // namespace

// The base class gets the files the form works with: invoices, their lines and the notes list
// behind the property field.
TInvoiceRecurringForm::TInvoiceRecurringForm(QWidget* aOwner)
    : TInvoiceToolForm(aOwner, QStringLiteral("TInvoiceRecurringForm"), QStringLiteral("Periodinės sąskaitos"),
                       {dbINVC, dbINLN, dbMSG})
{
    auto* copy = new QGroupBox(QStringLiteral("Kopijuoti"), GroupBox1);
    auto* range = new QFormLayout(copy);
    dtFrDate = AddInvoiceDate(range, copy, QStringLiteral("Nuo datos"), &sbFrDate);
    dtToDate = AddInvoiceDate(range, copy, QStringLiteral("Iki"), &sbToDate);
    elProperty = new TLookupEdit(copy);
    elProperty->setObjectName(QStringLiteral("elProperty"));
    elProperty->setMaxLength(10);
    elProperty->setToolTip(QStringLiteral("Ūkinės operacijos požymis"));
    elProperty->setProperty("TextHint", QStringLiteral("Ūkinės operacijos požymis"));
    elProperty->LeftButton()->setVisible(false);
    elProperty->RightButton()->setProperty("ImageIndex", 0);
    range->addRow(QStringLiteral("Su požymiu"), elProperty);
    Fields->addRow(copy);
    dtInvDate = new TMyDateTimePicker(GroupBox1);
    // The handler is attached before the confirmation group exists; dtDateChange returns early
    // while a control it needs is still null.
    dtInvDate->OnChange = [this](QObject*) { dtDateChange(); };
    Fields->addRow(QStringLiteral("Išrašymo data"), dtInvDate);
    rgCheckArchive = AddConfirmation(QStringLiteral("Atsarginė kopija yra"));

    AddBrowser("LookupMsg", LookupMsg);
    connect(elProperty->RightButton(), &QAction::triggered, this, [this] { OpenNotes(); });
    ControlsBuilt();

    // The period of today; outside the periods, the last of the first open year.
    int period = PeriodOfDate(TodayDate);
    if (period == 0)
        period = vx::periodsInYear(PeriodDates, 0);
    int32_t begin = 0, end = 0;
    PeriodBounds(uint8_t(period), begin, end);
    dtFrDate->SetDate(IntDate2DateTime(begin));
    dtToDate->SetDate(IntDate2DateTime(end));
    // Brings the colours and the run button in line with the range just set, whatever the date
    // pickers signalled on the way.
    rgCheckArchiveClick();
}

void TInvoiceRecurringForm::Refresh() { rgCheckArchiveClick(); }

void TInvoiceRecurringForm::rgCheckArchiveClick()
{
    if (!rgCheckArchive)
        return;  // the group is being made
    ColourConfirmation(rgCheckArchive);
    dtDateChange();
}

void TInvoiceRecurringForm::dtDateChange()
{
    QToolButton* run = RunButton();
    if (!run || !rgCheckArchive || !dtFrDate || !dtToDate || !dtInvDate)
        return;
    // The colouring call stands first on purpose: with the operands swapped, an answer other than
    // yes would short-circuit it and leave wrongly ordered dates unpainted.
    run->setEnabled(ColourCopyDates(dtFrDate, dtToDate, dtInvDate) && AnsweredYes(rgCheckArchive));
}

void TInvoiceRecurringForm::F10Click()
{
    // Recomputes the button's state first, so that the test below judges the present dates and
    // answer.
    dtDateChange();
    if (!RunButton() || !RunButton()->isEnabled() || OpenBrowser())
        return;
    Run(QStringLiteral("Kopijuojame sąskaitas"), [this] {
        if (!CheckLicence(pwEDIT))
            return;
        copyInvoices();
    });
}

void TInvoiceRecurringForm::copyInvoices()
{
    if (Btr(dbINVC)->RecordCount() == 0) {
        // The exception object is built only for its message text; it is not thrown, and the form
        // stays as it was.
        ShowInfo(EVexadorException(1020, QStringLiteral("Sąskaitų")).message());
        return;
    }
    // The fields are read once, before the run. The property goes in untrimmed because it is
    // compared exactly, and an empty one selects the invoices without note codes.
    const vx::InvoiceCopySpec spec{elProperty->text(), vx::dateOf(dtFrDate), vx::dateOf(dtToDate),
                                   vx::dateOf(dtInvDate)};
    LastRun = vx::copyRecurringInvoices(*Btr(dbINVC), *Btr(dbINLN), spec, Hooks());
    StatusText()->setText(vx::invoiceCopyText(LastRun));
    // The answer is withdrawn only after a run that returns, also one the user stopped; an
    // exception leaves it standing. The refresh after it disables the button.
    SetAnswer(rgCheckArchive, false);
    rgCheckArchiveClick();
}

void TInvoiceRecurringForm::OpenNotes()
{
    vx::PickRequest r;
    r.File = Btr(dbMSG);
    r.Key = keys::MSG::Code;
    r.Start = elProperty->text();
    r.Columns = {{QStringLiteral("Kodas"), QStringLiteral("Rodyti"), QStringLiteral("Tekstas")},
                 {90, 110, 400},
                 [](const void* aRecord, TLookupItem& item) {
                     const auto& m = *static_cast<const message_record_type*>(aRecord);
                     item.Caption = m.Code.text();
                     // A note has several description lines; the list shows the first.
                     item.SubItems = {vx::warningName(m.Warning), m.Description[0].text()};
                 }};
    r.Picked = [this](const void* aRecord) {
        elProperty->setText(static_cast<const message_record_type*>(aRecord)->Code.text());
    };
    OpenBrowserOn(LookupMsg, r);
}
