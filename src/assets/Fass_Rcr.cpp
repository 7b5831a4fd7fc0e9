/*
 * Drives the monthly depreciation run from a small dialog: a date and two yes/no questions become
 * a request, the run works on the three open files, and its result decides what follows. rgClick
 * is the single place that sets the run button's state, and the date, the constructor, Refresh and
 * F10Click go through it. The constructor must open the files before it counts the assets.
 */
#include "assets/Fass_Rcr.h"

#include "assets/FAssRun.h"
#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "ledger/GlLink.h"
#include "shell/DialogRegistry.h"
#include "shell/Messages.h"
#include "shell/mmDropDownPanel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

namespace {

const bool fixedAssetsRecurringFormRegistered =
    registerDialogClass<TFixedAssetsRecurringForm>(QStringLiteral("TFixedAssetsRecurringForm"), {.SingleInstance = true});

const QString kCaption = QStringLiteral("Ilgalaikio turto nusidėvėjimas");

}  // namespace

TFixedAssetsRecurringForm::TFixedAssetsRecurringForm(QWidget* aOwner)
    : TLedgerRunForm(aOwner, QStringLiteral("TFixedAssetsRecurringForm"), kCaption)
{
    dtDate = new TMyDateTimePicker(GroupBox1);
    dtDate->setObjectName(QStringLiteral("dtDate"));
    Fields->addRow(QStringLiteral("Data"), dtDate);
    dtDate->SetDate(IntDate2DateTime(vx::fa::defaultRunDate(TodayDate)));
    // The handler is set after the starting date, so the date's first assignment does not pass
    // through it.
    dtDate->OnChange = [this](QObject*) { rgClick(); };
    rgRec = AddConfirmation(QStringLiteral("Įrašyti į korteles"), true);
    rgTrans = AddConfirmation(QStringLiteral("Užregistruoti ORŽ"), true);
    ControlsBuilt();
    OpenBtrs({dbFAHD, dbFALN, dbWDED});
    if (Btr(dbFAHD)->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("ilgalaikio turto"));
    rgClick();
}

void TFixedAssetsRecurringForm::rgClick()
{
    // The date handler may fire before both groups exist, and AnsweredYes needs them.
    if (!rgRec || !rgTrans)
        return;  // the groups are being made
    if (QToolButton* run = RunButton())
        run->setEnabled(dtDate->Date().isValid() && (AnsweredYes(rgRec) || AnsweredYes(rgTrans)));
}

void TFixedAssetsRecurringForm::F10Click()
{
    // F10 can arrive without a click on the button, so the state is worked out afresh and a
    // disabled button refuses the key too.
    rgClick();
    if (!RunButton() || !RunButton()->isEnabled())
        return;
    const vx::fa::RunRequest request{vx::dateOf(dtDate), AnsweredYes(rgRec), AnsweredYes(rgTrans)};
    // The request is captured by value, so the run works with the answers as they stood at the
    // start.
    Run(kCaption, [this, request] {
        const vx::fa::RunResult r =
            vx::fa::runDepreciation(request, {*Btr(dbFAHD), *Btr(dbFALN), *Btr(dbWDED)}, Hooks());
        // The lines are committed: the open cards show them, then the entry is proposed.
        if (r.LinesWritten)
            SendToForms(WM_DBCHANGED, 0, false);
        if (r.Stopped)
            return;
        // The collective entry is linked to no card or line.
        if (r.Proposal && vx::OpenJournalEntry(this, 0, *r.Proposal, [](int32_t) {}) == vx::GlWaitOutcome::Terminated)
            return;
        StatusText()->setText(QStringLiteral("ILGALAIKIO TURTO NUSIDĖVĖJIMAS PASKAIČIUOTAS SĖKMINGAI"));
    });
}
