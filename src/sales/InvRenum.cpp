/*
 * Collects a series text and a date range and starts the renumbering of the invoices in it.
 * rgCheckArchiveClick decides whether the run button is enabled, and is called when the series
 * text changes and again before a run. The work goes through the base form's Run to renumber,
 * which hands the five files and the user's decision on taken numbers to vx::renumberInvoices.
 * After a run that returns, the confirmation is withdrawn.
 */
#include "sales/InvRenum.h"

#include "data/DUtils.h"
#include "data/MyErrors.h"
#include "sales/InvNumber.h"
#include "sales/InvRenumRun.h"
#include "shell/DialogRegistry.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

const bool invoiceRenumerationFormRegistered =
    registerDialogClass<TInvoiceRenumerationForm>(QStringLiteral("TInvoiceRenumerationForm"), {.SingleInstance = true});

}  // namespace

TInvoiceRenumerationForm::TInvoiceRenumerationForm(QWidget* aOwner)
    : TInvoiceToolForm(aOwner, QStringLiteral("TInvoiceRenumerationForm"), QStringLiteral("Sąskaitų serijalizavimas"),
                       {dbINVC, dbINLN, dbPDLN, dbDCLN, dbGLTH})
{
    dtFrDate = AddInvoiceDate(Fields, GroupBox1, QStringLiteral("Nuo datos"), &sbFrDate);
    dtToDate = AddInvoiceDate(Fields, GroupBox1, QStringLiteral("Iki"), &sbToDate);
    rzeSerial = new QLineEdit(GroupBox1);
    rzeSerial->setObjectName(QStringLiteral("rzeSerial"));
    // One character less than a number may hold, which leaves room for at least one digit of the
    // old number. Whether the two fit together is checked per invoice during the run.
    rzeSerial->setMaxLength(vx::kInvoiceNumberLength - 1);
    Fields->addRow(QStringLiteral("Pridėti seriją"), rzeSerial);
    connect(rzeSerial, &QLineEdit::textChanged, this, [this] { Refresh(); });
    rgCheckArchive = AddConfirmation(QStringLiteral("Atsarginė kopija yra"));
    ControlsBuilt();

    int32_t first = 0, last = 0;
    InvoiceDateBounds(first, last);
    dtFrDate->SetDate(IntDate2DateTime(first));
    dtToDate->SetDate(IntDate2DateTime(last));
    rgCheckArchiveClick();
}

void TInvoiceRenumerationForm::Refresh() { rgCheckArchiveClick(); }

void TInvoiceRenumerationForm::rgCheckArchiveClick()
{
    QToolButton* run = RunButton();
    if (!run || !rgCheckArchive || !rzeSerial)
        return;  // the controls are being made
    ColourConfirmation(rgCheckArchive);
    // A series of blanks alone does not count as a text and keeps the run disabled.
    run->setEnabled(AnsweredYes(rgCheckArchive) && !rzeSerial->text().trimmed().isEmpty());
}

void TInvoiceRenumerationForm::F10Click()
{
    rgCheckArchiveClick();
    if (!RunButton() || !RunButton()->isEnabled() || OpenBrowser())
        return;
    Run(QStringLiteral("Atstatome duomenis"), [this] {
        if (!CheckLicence(pwEDIT))
            return;
        renumber();
    });
}

void TInvoiceRenumerationForm::renumber()
{
    // Cleared first, so that a 1094 from an earlier run is not taken for this one's.
    ldError = 0;
    if (Btr(dbINVC)->RecordCount() == 0) {
        ShowInfo(EVexadorException(1020, QStringLiteral("Sąskaitų")).message());
        return;
    }
    const vx::InvoiceRenumberFiles files{*Btr(dbINVC), *Btr(dbINLN), *Btr(dbPDLN), *Btr(dbDCLN), *Btr(dbGLTH)};
    const vx::InvoiceRenumberSpec spec{rzeSerial->text(), vx::dateOf(dtFrDate), vx::dateOf(dtToDate)};
    // Yes leaves that invoice as it is and goes on; with another answer the run ends with error
    // 1094.
    auto skipTaken = [](const QString& aNumber) {
        return ConfirmYesNo(QStringLiteral("Sąskaita ") + aNumber + QStringLiteral(" jau yra") +
                            QStringLiteral(" -> praleisti ir tęsti?")) == vx::mrYes;
    };
    try {
        LastCount = vx::renumberInvoices(files, spec, skipTaken, Hooks());
    } catch (const EVexadorException& e) {
        if (e.ErrorCode() == 1094)
            ldError = 1094;
        // The code is only noted here; the same exception travels on, and the confirmation below
        // keeps its answer.
        throw;
    }
    StatusText()->setText(vx::invoiceRenumberText(LastCount));
    SetAnswer(rgCheckArchive, false);
    rgCheckArchiveClick();
}
