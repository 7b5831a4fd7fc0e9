/*
 * Builds the purge dialog, keeps its run button in step with the choices, and hands each chosen
 * kind to purgeSheets. The constructor opens the four data files that purgeKind later works on,
 * and presets the kinds and the date from what the data holds. Valid decides whether a run may
 * start, F10Click relies on that decision, and purgeKind's answer decides whether the pay sheets
 * follow the advance sheets.
 */
#include "payroll/WPPurge_Dlg.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "payroll/SheetPurge.h"
#include "shell/ButtonImages.h"
#include "shell/DialogRegistry.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const bool wpPurgeFormRegistered =
    registerDialogClass<TWPPurgeForm>(QStringLiteral("TWPPurgeForm"), {.SingleInstance = true});

const QString kPurgeCaption = QStringLiteral("Atlyginimų žiniaraščių ištrynimas");
constexpr int kWidth = 432;

// The end of the first year's last period, or today when that year has none.
std::int32_t defaultToDate()
{
    // Periods are numbered from 1, so the count is also the last one's number: with 12 periods the
    // bounds asked for are those of period 12.
    const int periods = vx::periodsInYear(PeriodDates, 0);
    if (periods == 0)
        return TodayDate;
    std::int32_t begin = 0, end = 0;
    PeriodBounds(std::uint8_t(periods), begin, end);
    return end;
}

}  // namespace

TWPPurgeForm::TWPPurgeForm(QWidget* aOwner)
    : TLedgerRunForm(aOwner, QStringLiteral("TWPPurgeForm"), kPurgeCaption, {bbiCOPY, bbiSAVE, bbiCANCEL, _bbiEXIT})
{
    if (QToolButton* run = RunButton())
        run->setToolTip(QStringLiteral("Vykdyti"));
    auto* kinds = new QGroupBox(QStringLiteral("Ištrinti"), GroupBox1);
    kinds->setObjectName(QStringLiteral("gbDelete"));
    auto* boxes = new QVBoxLayout(kinds);
    cbAdvances = new QCheckBox(QStringLiteral("Avanso žiniaraščius"), kinds);
    cbAdvances->setObjectName(QStringLiteral("cbAdvances"));
    cbWagePayments = new QCheckBox(QStringLiteral("Atlyginimų žiniaraščius"), kinds);
    cbWagePayments->setObjectName(QStringLiteral("cbWagePayments"));
    boxes->addWidget(cbAdvances);
    boxes->addWidget(cbWagePayments);
    Fields->addRow(kinds);
    dtToDate = new TMyDateTimePicker(GroupBox1);
    dtToDate->setObjectName(QStringLiteral("dtToDate"));
    Fields->addRow(QStringLiteral("Iki datos"), dtToDate);
    rgCheckArchive = AddConfirmation(QStringLiteral("Atsarginė kopija yra"));
    rgCheckArchive->setObjectName(QStringLiteral("rgCheckArchive"));
    // The backup's sign beside the answer.
    auto* imBackup = new QLabel(rgCheckArchive);
    imBackup->setObjectName(QStringLiteral("imBackup"));
    imBackup->setPixmap(vx::standardIcon(QStyle::SP_DriveHDIcon).pixmap(16, 16));
    // The cast is unchecked: it holds only while AddConfirmation lays its group out in a
    // QHBoxLayout.
    static_cast<QHBoxLayout*>(rgCheckArchive->layout())->addWidget(imBackup);
    for (QCheckBox* c : {cbAdvances, cbWagePayments})
        connect(c, &QCheckBox::toggled, this, [this] { Valid(); });
    ControlsBuilt();
    setMinimumWidth(kWidth);
    setMaximumWidth(kWidth);

    // The files must be open before the record counts below are asked.
    OpenBtrs({dbAVHD, dbAVLN, dbWPHD, dbWPLN});
    const bool advances = Btr(dbAVHD)->RecordCount() != 0;
    const bool payments = Btr(dbWPHD)->RecordCount() != 0;
    if (!advances && !payments)
        throw EVexadorException(1020, QStringLiteral("Mokėjimo žiniaraščių"));
    // An empty kind is both unchecked and disabled, so F10Click can take a check mark alone as
    // proof that the kind had sheets when the dialog opened.
    cbAdvances->setChecked(advances);
    cbAdvances->setEnabled(advances);
    cbWagePayments->setChecked(payments);
    cbWagePayments->setEnabled(payments);
    dtToDate->SetDate(IntDate2DateTime(defaultToDate()));
    // Settles the button and the answer's colour once all the fields have their starting values.
    Valid();
    PostAfterCreate();
}

void TWPPurgeForm::Valid()
{
    if (!rgCheckArchive || !cbAdvances || !cbWagePayments)
        return;  // the fields are being made
    ColourConfirmation(rgCheckArchive);
    // Both conditions are needed: a checked kind without the confirmation, or the confirmation
    // without a kind, leaves the button disabled.
    if (QToolButton* run = RunButton())
        run->setEnabled((cbAdvances->isChecked() || cbWagePayments->isChecked()) && AnsweredYes(rgCheckArchive));
}

bool TWPPurgeForm::purgeKind(db_type aHeaders, db_type aLines, TKeyNumber aLineKey, const QString& aTitle,
                             const QString& aNothing, const QString& aDone, bool aBoth)
{
    // Asked anew for each kind, before any of its records is touched.
    if (!CheckLicence(pwPERIODIC))
        return false;
    const vx::SheetPurgeResult r =
        vx::purgeSheets({*Btr(aHeaders), *Btr(aLines), aLineKey}, vx::dateOf(dtToDate), aTitle, Hooks());
    // Sheets deleted before the stop stay deleted; the false only keeps the next kind from
    // starting.
    if (r.Stopped)
        return false;
    // Finding nothing ends the run only when this kind was chosen alone. With both chosen, an
    // empty first kind must not keep the second from running. The exception is built just for its
    // message text and is not thrown.
    if (r.Deleted == 0 && !aBoth) {
        ShowInfo(EVexadorException(1097, aNothing).message());
        return false;
    }
    StatusText()->setText(aDone);
    return true;
}

// Valid runs first so that the button's state is current, and that state is then the gate: a
// disabled button refuses the run here too, as does a run already in progress.
void TWPPurgeForm::F10Click()
{
    Valid();
    if (inProgress || !RunButton() || !RunButton()->isEnabled())
        return;
    // Taken before the run and captured by value, so both kinds are judged by the same choice.
    const bool both = cbAdvances->isChecked() && cbWagePayments->isChecked();
    Run(QStringLiteral("Mokėjimo žiniaraščių ištrynimas"), [this, both] {
        // Advance sheets go first; a false from purgeKind returns before the pay sheets are
        // touched, while an unchecked kind is simply passed over.
        if (cbAdvances->isChecked() &&
            !purgeKind(dbAVHD, dbAVLN, keys::AVLN::PeriodDateLineNo, QStringLiteral("Avansinis žiniaraštis"),
                       QStringLiteral("Avansinio žiniaraščio"), QStringLiteral("Avansiniai žiniaraščiai ištrinti sėkmingai."),
                       both))
            return;
        // The answer is not needed here, as no kind follows.
        if (cbWagePayments->isChecked())
            purgeKind(dbWPHD, dbWPLN, keys::WPLN::PeriodDateLineNo, QStringLiteral("Atlyginimų žiniaraštis"),
                      QStringLiteral("Atlyginimų žiniaraščio"), QStringLiteral("Atlyginimų žiniaraščiai ištrinti sėkmingai."),
                      both);
    });
}
