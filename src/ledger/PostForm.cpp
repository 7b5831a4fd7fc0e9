/*
 * Collects an end date and three yes/no answers, and hands the date and the reversing answer to
 * the posting run. The other two answers only gate the run button, which is re-evaluated from the
 * current date and answers. After a run the date field shows the period end actually used.
 */
#include "ledger/PostForm.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "ledger/Post.h"
#include "shell/DialogRegistry.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

namespace {

const bool postFormRegistered = registerDialogClass<TPostForm>(QStringLiteral("TPostForm"), {.SingleInstance = true});

}  // namespace


TPostForm::TPostForm(QWidget* aOwner) : TLedgerRunForm(aOwner, QStringLiteral("TPostForm"), QStringLiteral("ORŽ fiksavimas"))
{
    AddPeriodDate();
    rgPrinted = AddConfirmation(QStringLiteral("Žurnalai išspausdinti"));
    rgArchive = AddConfirmation(QStringLiteral("Atsarginė kopija yra"));
    rgReversing = AddConfirmation(QStringLiteral("Nutraukti atvirkštines operacijas"), true);
    ControlsBuilt();
    OpenBtrs({dbACCT, dbGLJL, dbGLTH, dbGLTD});
    vx::requireLedgerFiles(*this);

    dtToDateChange();
}

void TPostForm::Refresh()
{
    for (QGroupBox* g : {rgPrinted, rgArchive, rgReversing})
        if (g)
            ColourConfirmation(g);
    // Controls are added one by one, so a refresh before the last group or the button exists stops
    // here.
    if (!rgReversing || !RunButton())
        return;
    // Mirrors the run's own limit to the first open year: with 12 periods, a date in period 13
    // keeps the button grey.
    const uint8_t p = PeriodOfDate(ToDate());
    const vx::period_entry_type* e = vx::periodEntry(PeriodDates, p);
    const bool open = e && p <= vx::periodsInYear(PeriodDates, 0) && e->Status != psFINISHED;
    RunButton()->setEnabled(open && AnsweredYes(rgPrinted) && AnsweredYes(rgArchive));
    // The button runs the posting, it previews nothing; grey, it says what it waits for.
    QStringList missing;
    if (!open)
        missing << QStringLiteral("data yra atvirame laikotarpyje");
    // The reversing answer is left out because either choice permits a run; with No, a reversing
    // entry raises 1143.
    for (QGroupBox* g : {rgPrinted, rgArchive})
        if (!AnsweredYes(g))
            missing << QStringLiteral("į „%1“ atsakyta „Taip“").arg(g->title());
    RunButton()->setToolTip(missing.isEmpty() ? QStringLiteral("Užfiksuoti ORŽ įrašus iki nurodytos datos")
                                              : QStringLiteral("Fiksuoti galima, kai ") + missing.join(QStringLiteral(", ")) +
                                                    QLatin1Char('.'));
}

void TPostForm::F10Click()
{
    Run(QStringLiteral("Fiksavimas"), [this] {
        const vx::PostResult r =
            vx::PostTransactions({ToDate(), AnsweredYes(rgReversing)}, Hooks());
        // The run widens the date to its period's end, so 15 March becomes 31 March with monthly
        // periods, even when nothing was posted.
        if (r.EndDate != 0)
            dtToDate->SetDate(IntDate2DateTime(r.EndDate));
        if (r.Outcome == vx::RunOutcome::Nothing)
            ShowInfo(EVexadorException(1097).message());
    });
}
