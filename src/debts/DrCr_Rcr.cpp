/*
 * Drives one revaluation of the currency debt cards from a dialog with two yes/no answers, one for
 * writing on the cards and one for the journal entry. The constructor builds the controls, opens
 * the four files and sets the run button; rgClick decides whether a run is possible, and F10Click
 * asks it again before starting. The run revalues first, then tells the open debt cards, then
 * hands the proposal to the journal-entry form, and reports the outcome last.
 */
#include "debts/DrCr_Rcr.h"

#include "data/MyErrors.h"
#include "debts/DebtRevaluation.h"
#include "debts/DrCrRows.h"
#include "debts/DrCr_Dlg.h"
#include "ledger/GlLink.h"
#include "shell/DialogRegistry.h"
#include "shell/Messages.h"
#include "shell/MyForms.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <vector>

namespace {

const bool currencyRecurringFormRegistered =
    registerDialogClass<TCurrencyRecurringForm>(QStringLiteral("TCurrencyRecurringForm"), {.SingleInstance = true});

// The open debt cards show what the run wrote.
void refreshDebtCards(QWidget* aMain, const QObject* aSender)
{
    if (!aMain)
        return;
    // Handling the message may close other cards, so the list is gathered first and held by
    // QPointer, which turns null when its card is destroyed.
    std::vector<QPointer<TDrCrForm>> cards;
    for (TDrCrForm* card : aMain->findChildren<TDrCrForm*>(Qt::FindDirectChildrenOnly))
        cards.emplace_back(card);
    for (const QPointer<TDrCrForm>& card : cards) {
        if (!card)
            continue;
        TWindowMessage m(WM_DBCHANGED, dbDCHD, 0);
        m.Sender = aSender;
        QCoreApplication::sendEvent(card, &m);
    }
}

}  // namespace

TCurrencyRecurringForm::TCurrencyRecurringForm(QWidget* aOwner)
    : TLedgerRunForm(aOwner, QStringLiteral("TCurrencyRecurringForm"),
                     QStringLiteral("Valiutinių skolų perskaičiavimas"), {bbiCOPY, bbiSAVE, bbiCANCEL, _bbiEXIT})
{
    AddPeriodDate();
    rgRec = AddConfirmation(QStringLiteral("Įrašyti į korteles"), true);
    rgTrans = AddConfirmation(QStringLiteral("Užregistruoti ORŽ"), true);
    if (QToolButton* run = RunButton())
        run->setToolTip(QStringLiteral("Peržiūrėti (+Ctrl - iš karto spausdinti)"));
    ControlsBuilt();
    OpenBtrs({dbACCT, dbRATE, dbDCHD, dbDCLN});
    if (Btr(dbDCHD)->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("Skolos"));
    rgClick();
    PostAfterCreate(dbpwCREDITS);
}

void TCurrencyRecurringForm::rgClick()
{
    if (!rgRec || !rgTrans)
        return;  // the groups are being made
    if (QToolButton* run = RunButton())
        run->setEnabled(vx::drcrCurrencyMode() && (AnsweredYes(rgRec) || AnsweredYes(rgTrans)));
}

void TCurrencyRecurringForm::F10Click()
{
    rgClick();
    if (!RunButton() || !RunButton()->isEnabled())
        return;
    // Both answers are read once and captured by value, so the run keeps them even if the groups
    // change meanwhile.
    const bool record = AnsweredYes(rgRec), propose = AnsweredYes(rgTrans);
    // The licence is asked for only when lines go on the cards; a run that just proposes an entry
    // goes without it.
    if (record && !CheckLicence(pwADD))
        return;
    Run(QStringLiteral("Valiutinių skolų perskaičiavimas"), [this, record, propose] {
        const int32_t date = ToDate();
        const vx::RevaluationResult r =
            vx::revalueDebts(date, record, propose, {*Btr(dbDCHD), *Btr(dbDCLN), *Btr(dbACCT), *Btr(dbRATE)}, Hooks());
        if (r.LinesWritten)
            refreshDebtCards(vx::mainFormOf(this), this);
        // On Terminated the run ends here and the status label is not touched.
        if (propose && !r.Proposal.Lines.empty() &&
            vx::OpenJournalEntry(this, 0, r.Proposal, [](int32_t) {}) == vx::GlWaitOutcome::Terminated)
            return;
        StatusText()->setText(r.Revalued > 0 ? QStringLiteral("VALIUTINĖS SKOLOS PERSKAIČIUOTOS SĖKMINGAI")
                                             : QStringLiteral("VALIUTINIŲ SKOLŲ PERSKAIČIUOTI NEBEREIKIA"));
    });
}
