#include "ledger/CloseREAForm.h"

#include "data/Acct_Dat.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "ledger/Accounts.h"
#include "ledger/CloseREA.h"
#include "ledger/GlEntry.h"
#include "ledger/YearEnd.h"
#include "shell/DialogRegistry.h"
#include "shell/Messages.h"
#include "shell/mmDropDownPanel.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace {

const bool registered = (RegisterDialog(QStringLiteral("TCloseREAForm"),
                                        {[](QWidget* owner, const TActionEntry&) -> QWidget* {
                                             return new TCloseREAForm(owner);
                                         },
                                         true}),
                         true);

QLineEdit* codeEdit(QWidget* parent, const QString& aPlaceholder)
{
    auto* e = new QLineEdit(parent);
    e->setMaxLength(10);
    e->setPlaceholderText(aPlaceholder);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t != t.toUpper())
            e->setText(t.toUpper());
    });
    return e;
}

}  // namespace

TCloseREAForm::TCloseREAForm(QWidget* aOwner)
    : TLedgerRunForm(aOwner, QStringLiteral("TCloseREAForm"), QStringLiteral("Pajamų/sąnaudų uždarymas "))
{
    elJournal = codeEdit(GroupBox1, QStringLiteral("Nuo žurnalo"));
    elClearToAcct = codeEdit(GroupBox1, QStringLiteral("Suvestinė sąskaita"));
    elProfitLossAcct = codeEdit(GroupBox1, QStringLiteral("Pelno (nuostolių) sąskaita"));
    Fields->addRow(QStringLiteral("Žurnalas"), elJournal);
    Fields->addRow(QStringLiteral("Pajamų ir sąnaudų suvestinė"), elClearToAcct);
    Fields->addRow(QStringLiteral("Pelno (nuostolių) sąskaita"), elProfitLossAcct);
    AddPeriodDate();
    ControlsBuilt();
    OpenBtrs({dbACCT, dbGLJL, dbGLTH, dbGLTD});
    vx::requireLedgerFiles(*this);
    TBtrieve& gljl = *Btr(dbGLJL);
    if (vx::firstByKey(gljl, keys::GLJL::Code))
        elJournal->setText(vx::rec<gl_journal_record_type>(gljl).Code.text());
    for (QLineEdit* e : {elClearToAcct, elProfitLossAcct}) {
        QAction* search = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        connect(search, &QAction::triggered, this, [this, e] { sbAcctClick(e); });
    }
    for (QLineEdit* e : {elJournal, elClearToAcct, elProfitLossAcct})
        connect(e, &QLineEdit::textChanged, this, [this] { Valid(); });
    dtToDateChange();
    PostAfterCreate(dbpwGENERAL_LEDGER);
}

bool TCloseREAForm::Valid()
{
    if (!elProfitLossAcct || !RunButton())
        return false;
    bool ok = PeriodYearIndex(ToDate()) != NoPeriodYear;
    ColourField(dtToDate, ok);
    if (ok) {
        TBtrieve& acct = *Btr(dbACCT);
        const QByteArray summary = String2Kbl(elClearToAcct->text().trimmed());
        ok = vx::IsClosingAccount(acct, summary);
        ColourField(elClearToAcct, ok);
        if (ok) {
            const QByteArray profit = String2Kbl(elProfitLossAcct->text().trimmed());
            ok = profit.isEmpty() || (profit != summary && vx::IsClosingAccount(acct, profit));
            ColourField(elProfitLossAcct, ok);
            const QString journal = elJournal->text().trimmed().toUpper();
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
    vx::AskChartForAccount(parentWidget(), aEdit->text());
}

bool TCloseREAForm::event(QEvent* e)
{
    if (e->type() == QEvent::Type(WM_DBPICKED)) {
        if (QWidget* f = focusWidget(); f == elClearToAcct || f == elProfitLossAcct)
            Active = static_cast<QLineEdit*>(f);
        const auto* m = static_cast<TWindowMessage*>(e);
        if ((m->WParam & 0xFF) == dbACCT && Active) {
            if (m->LParam != 0) {
                QLineEdit* edit = Active;
                edit->setEnabled(false);
                TVexaBtrieve& acct = *Btr(dbACCT);
                acct.SetKeyNumber(keys::ACCT::Code);
                if (acct.GetDirect(int32_t(m->LParam))) {
                    const auto& a = *static_cast<const account_record_type*>(acct.Data());
                    if (a.AccType == 'D' && a.Group == 'N')
                        edit->setText(a.Code.text());
                }
                edit->setEnabled(true);
            }
            return true;
        }
    }
    return TLedgerRunForm::event(e);
}

void TCloseREAForm::F10Click()
{
    if (!Valid() || !CheckLicence(pwADD))
        return;
    Run(QStringLiteral("Uždarom pajamas ir sąnaudas"), [this] {
        vx::CloseIncomeExpense({String2Kbl(elJournal->text().trimmed().toUpper()),
                                String2Kbl(elClearToAcct->text().trimmed()),
                                String2Kbl(elProfitLossAcct->text().trimmed()), ToDate()},
                               Hooks());
    });
}
