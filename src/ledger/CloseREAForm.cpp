/*
 * Collects the journal, the two accounts and the date of a closing run, and starts it. A change in
 * one of the three edits goes through Valid, which colours the fields and switches the run button;
 * F10Click asks it again before running. Accounts are picked in another window: sbAcctClick
 * remembers the edit and asks the chart, and the answer arrives later as a message in event. The
 * journal comes from a list shown inside this dialog.
 */
#include "ledger/CloseREAForm.h"

#include "data/Acct_Dat.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "ledger/Accounts.h"
#include "ledger/CloseREA.h"
#include "ledger/GlEntry.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/LedgerRun.h"
#include "ledger/YearEnd.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Lookup.h"
#include "shell/Messages.h"
#include "shell/MyForms.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

namespace {

const bool closeREAFormRegistered =
    registerDialogClass<TCloseREAForm>(QStringLiteral("TCloseREAForm"), {.SingleInstance = true});

TLookupEdit* codeEdit(QWidget* aParent, const char* aName, const QString& aPlaceholder)
{
    TLookupEdit* e = vx::codeEdit(aParent, QLatin1String(aName), QString());
    e->setPlaceholderText(aPlaceholder);
    return e;
}

}  // namespace

TCloseREAForm::TCloseREAForm(QWidget* aOwner)
    : TLedgerRunForm(aOwner, QStringLiteral("TCloseREAForm"), QStringLiteral("Pajamų/sąnaudų uždarymas "),
                     {bbiPREV, bbiCOPY, bbiSAVE, bbiCANCEL, _bbiEXIT})
{
    elJournal = codeEdit(GroupBox1, "elJournal", QStringLiteral("Nuo žurnalo"));
    elClearToAcct = codeEdit(GroupBox1, "elClearToAcct", QStringLiteral("Suvestinė sąskaita"));
    elProfitLossAcct = codeEdit(GroupBox1, "elProfitLossAcct", QStringLiteral("Pelno (nuostolių) sąskaita"));
    Fields->addRow(QStringLiteral("Žurnalas"), elJournal);
    Fields->addRow(QStringLiteral("Pajamų ir sąnaudų suvestinė"), elClearToAcct);
    Fields->addRow(QStringLiteral("Pelno (nuostolių) sąskaita"), elProfitLossAcct);
    AddPeriodDate();
    vx::onSearch(elJournal, [this] { sbJournalClick(); });
    for (TLookupEdit* e : {elClearToAcct, elProfitLossAcct})
        vx::onSearch(e, [this, e] { sbAcctClick(e); });
    ControlsBuilt();
    OpenBtrs({dbACCT, dbGLJL, dbGLTH, dbGLTD});
    vx::requireLedgerFiles(*this);
    // Prefills the first journal in code order; an empty journal file leaves the edit blank. The
    // change signals are connected only after this, so the prefill does not start a check.
    TBtrieve& gljl = *Btr(dbGLJL);
    if (vx::firstByKey(gljl, keys::GLJL::Code))
        elJournal->setText(vx::rec<gl_journal_record_type>(gljl).Code.text());
    for (QLineEdit* e : {elJournal, elClearToAcct, elProfitLossAcct})
        connect(e, &QLineEdit::textChanged, this, [this] { Valid(); });
    dtToDateChange();
    PostAfterCreate(dbpwGENERAL_LEDGER);
}

bool TCloseREAForm::Valid()
{
    // Answers false as long as the last edit or the run button does not exist yet.
    if (!elProfitLossAcct || !RunButton())
        return false;
    bool ok = PeriodYearIndex(ToDate()) != NoPeriodYear;
    ColourField(dtToDate, ok);
    // The checks are nested: a wrong date leaves the colours of the other fields as they were, and
    // a wrong summary account does the same for the profit account and the journal.
    if (ok) {
        TBtrieve& acct = *Btr(dbACCT);
        const QByteArray summary = String2Kbl(elClearToAcct->text().trimmed());
        ok = vx::IsClosingAccount(acct, summary);
        ColourField(elClearToAcct, ok);
        if (ok) {
            const QByteArray profit = String2Kbl(elProfitLossAcct->text().trimmed());
            // An empty profit account is allowed. A filled one must differ from the summary, since
            // the last transaction would otherwise debit and credit the same account.
            ok = profit.isEmpty() || (profit != summary && vx::IsClosingAccount(acct, profit));
            ColourField(elProfitLossAcct, ok);
            const QString journal = elJournal->text().trimmed().toUpper();
            // Tested even when the profit account has failed, so both fields are coloured in one
            // pass.
            const bool journalOk = !journal.isEmpty() && !SpecialJournals.contains(journal);
            ColourField(elJournal, journalOk);
            ok = ok && journalOk;
        }
    }
    RunButton()->setEnabled(ok);
    return ok;
}

void TCloseREAForm::sbAcctClick(QLineEdit* aEdit)
{
    Active = aEdit;
    vx::AskChartForAccount(vx::mainFormOf(this), aEdit->text());
}

void TCloseREAForm::sbJournalClick()
{
    vx::pickLedgerCode(journalLookup_, *this, vx::LookupOf::Journals, elJournal, GroupBox1, 317);
}

bool TCloseREAForm::event(QEvent* e)
{
    const bool handled = TLedgerRunForm::event(e);
    if (e->type() == QEvent::Type(WM_DBPICKED)) {
        // A focused account edit goes before the one that asked the chart, and with neither the
        // pick is dropped. The cast holds because f was just found equal to one of the two edits.
        if (QWidget* f = focusWidget(); f == elClearToAcct || f == elProfitLossAcct)
            Active = static_cast<QLineEdit*>(f);
        if (Active)
            vx::TakePickedAccount(*Btr(dbACCT), Active, *static_cast<TWindowMessage*>(e),
                                  [](const account_record_type& a) { return a.AccType == 'D' && a.Group == 'N'; });
        return true;
    }
    return handled;
}

void TCloseREAForm::F10Click()
{
    if (!Valid() || !CheckLicence(pwADD))
        return;
    Run(QStringLiteral("Uždarom pajamas ir sąnaudas"), [this] {
        // The journal is put in upper case here just as in Valid, while the account codes are only
        // trimmed. The options take 8-bit codes, hence the conversion.
        vx::CloseIncomeExpense({String2Kbl(elJournal->text().trimmed().toUpper()),
                                String2Kbl(elClearToAcct->text().trimmed()),
                                String2Kbl(elProfitLossAcct->text().trimmed()), ToDate()},
                               Hooks());
    });
}
