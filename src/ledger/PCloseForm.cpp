/*
 * Turns a period number and three Yes/No confirmations into one call of ClosePeriods. The
 * constructor proposes a period and connects its edit to eToPeriodChange, which looks up the name
 * and end date in the loaded PeriodDates and then calls Refresh. Refresh enables the run button
 * only while the journal and backup questions are both answered Yes; the deletion answer does not
 * block the run, it is passed on as an option.
 */
#include "ledger/PCloseForm.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "ledger/PClose.h"
#include "shell/DialogRegistry.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QToolButton>

namespace {

const bool closeFormRegistered =
    registerDialogClass<TCloseForm>(QStringLiteral("TCloseForm"), {.SingleInstance = true});

}  // namespace

TCloseForm::TCloseForm(QWidget* aOwner)
    : TLedgerRunForm(aOwner, QStringLiteral("TCloseForm"), QStringLiteral("Laikotarpio pabaiga"))
{
    eToPeriod = new QLineEdit(GroupBox1);
    eToPeriod->setValidator(new QIntValidator(1, 60, eToPeriod));
    eToName = new QLineEdit(GroupBox1);
    eToName->setReadOnly(true);
    eToDate = new QLineEdit(GroupBox1);
    eToDate->setReadOnly(true);
    Fields->addRow(QStringLiteral("Iki laikotarpio"), eToPeriod);
    Fields->addRow(QString(), eToName);
    Fields->addRow(QString(), eToDate);
    rgPrinted = AddConfirmation(QStringLiteral("Žurnalai išspausdinti"));
    rgArchive = AddConfirmation(QStringLiteral("Atsarginė kopija yra"));
    rgDelete = AddConfirmation(QStringLiteral("Ištrinti įrašus"), true);
    ControlsBuilt();
    OpenBtrs({dbACCT, dbGLJL, dbGLTH, dbGLTD, dbMPTH, dbPDLN, dbFAHD, dbFALN, dbOALN, dbINVC, dbWAYB, dbAVHD,
              dbWPHD, dbPCHD, dbDCLN});
    vx::requireLedgerFiles(*this);
    setFixedHeight(sizeHint().height());
    setMinimumWidth(360);

    // Proposes the period before today's: in period 5 it offers 4. Period 1 stays 1 and a 0
    // becomes the last period; the result is capped at 12, so period 15 also offers 12.
    int a = PeriodOfDate(TodayDate);
    if (a > 1)
        a = a - 1;
    else if (a == 0)
        a = vx::periodCount(PeriodDates);
    eToPeriod->setText(QString::number(std::min(a, 12)));
    connect(eToPeriod, &QLineEdit::textChanged, this, [this] { eToPeriodChange(); });
    // The text above was set before the signal was connected, so this direct call fills the name
    // and date.
    eToPeriodChange();
}

void TCloseForm::eToPeriodChange()
{
    const int a = eToPeriod->text().toInt();
    if (a >= 1 && a <= vx::periodCount(PeriodDates)) {
        const vx::period_entry_type* e = vx::periodEntry(PeriodDates, uint8_t(a));
        eToDate->setText(IntDate2Str(e->EndDate));
        eToName->setText(e->Name.text());
    }
    Refresh();
}

void TCloseForm::Refresh()
{
    // rgDelete is the last of the three groups to be created, so this test covers the other two.
    if (!rgDelete || !RunButton())
        return;
    ColourConfirmation(rgPrinted);
    ColourConfirmation(rgArchive);
    ColourConfirmation(rgDelete, false);
    RunButton()->setEnabled(AnsweredYes(rgPrinted) && AnsweredYes(rgArchive));
}

void TCloseForm::F10Click()
{
    Run(QStringLiteral("Pabaigiam laikotarpį"), [this] {
        vx::ClosePeriods({eToPeriod->text().toInt(), AnsweredYes(rgDelete)}, Hooks(),
                         [this] { return CheckLicence(pwEDIT); });
    });
}
