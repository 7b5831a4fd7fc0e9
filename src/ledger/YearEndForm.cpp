/*
 * Two account codes and three yes/no confirmations are checked here, and the codes are passed to
 * vx::CloseYear. A text change in either account field goes through Valid, which colours the
 * fields and sets the run button. Choosing from the chart is asynchronous: sbAcctClick notes the
 * asking field in asking_, and the answer comes back later as a window message that event() turns
 * into text, which in turn triggers Valid.
 */
#include "ledger/YearEndForm.h"

#include "data/Acct_Dat.h"
#include "data/KBL.h"
#include "ledger/Accounts.h"
#include "ledger/YearEnd.h"
#include "shell/ButtonImages.h"
#include "shell/DialogRegistry.h"
#include "shell/Messages.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Initialised for its side effect: the class is registered by name during static initialisation,
// before any window can ask for it.
const bool yearEndFormRegistered =
    registerDialogClass<TYearEndForm>(QStringLiteral("TYearEndForm"), {.SingleInstance = true});

QLineEdit* accountEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setMaxLength(10);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        // textEdited reports the user's typing but not setText, so this correction does not call
        // itself; textChanged still fires, so the form's check sees the upper-case text.
        if (t != t.toUpper())
            e->setText(t.toUpper());
    });
    return e;
}

}  // namespace

TYearEndForm::TYearEndForm(QWidget* aOwner)
    : TLedgerRunForm(aOwner, QStringLiteral("TYearEndForm"), QStringLiteral("ORŽ metų užbaigimas"))
{
    eSummary = accountEdit(GroupBox1);
    eProfit = accountEdit(GroupBox1);
    Fields->addRow(QStringLiteral("Pajamų ir sąnaudų suvestinė"), eSummary);
    Fields->addRow(QStringLiteral("Pelno (nuostolių) sąskaita"), eProfit);
    rgPosted = AddConfirmation(QStringLiteral("Įrašai užfiksuoti"));
    rgClosed = AddConfirmation(QStringLiteral("Laikotarpiai pabaigti"));
    rgArchive = AddConfirmation(QStringLiteral("Atsarginė kopija yra"));
    ControlsBuilt();
    OpenBtrs({dbACCT, dbGLJL, dbGLTH, dbGLTD, dbMPTH, dbPDLN, dbFAHD, dbFALN, dbOALN, dbINVC, dbWAYB, dbAVHD,
              dbWPHD, dbPCHD, dbDCLN});
    vx::requireLedgerFiles(*this);
    for (QLineEdit* e : {eSummary, eProfit}) {
        connect(e, &QLineEdit::textChanged, this, [this] { Valid(); });
        QAction* search = e->addAction(vx::standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        connect(search, &QAction::triggered, this, [this, e] { sbAcctClick(e); });
    }
    Valid();
}

bool TYearEndForm::Valid()
{
    // rgArchive is the last confirmation built, so a null here means the form is still under
    // construction and nothing may be read yet.
    if (!rgArchive || !RunButton())
        return false;
    for (QGroupBox* g : {rgPosted, rgClosed, rgArchive})
        ColourConfirmation(g);
    TBtrieve& acct = *Btr(dbACCT);
    const QByteArray summary = String2Kbl(eSummary->text().trimmed());
    const QByteArray profit = String2Kbl(eProfit->text().trimmed());
    const bool summaryOk = vx::IsClosingAccount(acct, summary);
    // The profit account may be left empty, but if given it must differ from the summary account:
    // "390" in both fields fails here even when 390 is a fit closing account.
    const bool profitOk = profit.isEmpty() || (profit != summary && vx::IsClosingAccount(acct, profit));
    ColourField(eSummary, summaryOk);
    // While the summary account is wrong the profit field is shown as good, so one error is marked
    // at a time; ok below still uses the real profitOk.
    ColourField(eProfit, summaryOk ? profitOk : true);
    const bool ok = summaryOk && profitOk && AnsweredYes(rgPosted) && AnsweredYes(rgClosed) && AnsweredYes(rgArchive);
    RunButton()->setEnabled(ok);
    return ok;
}

void TYearEndForm::sbAcctClick(QLineEdit* aEdit)
{
    // Set before the question goes out, because the answer does not name the field. If the other
    // field asks before an answer comes, that field receives it.
    asking_ = aEdit;
    vx::AskChartForAccount(parentWidget(), aEdit->text());
}

bool TYearEndForm::event(QEvent* e)
{
    if (e->type() == QEvent::Type(WM_DBPICKED) && asking_) {
        const auto* m = static_cast<TWindowMessage*>(e);
        // Only the low byte of WParam is compared with the file number, and LParam is the picked
        // record's position. Zero or another file's pick goes on to the base class, with asking_
        // kept.
        if ((m->WParam & 0xFF) == dbACCT && m->LParam != 0) {
            QLineEdit* edit = asking_;
            asking_ = nullptr;
            edit->setEnabled(false);
            TVexaBtrieve& acct = *Btr(dbACCT);
            acct.SetKeyNumber(keys::ACCT::Code);
            if (acct.GetDirect(int32_t(m->LParam))) {
                const auto& a = *static_cast<const account_record_type*>(acct.Data());
                // Any account other than type 'D' in group 'N' leaves the field's text unchanged,
                // yet the message still counts as handled.
                if (a.AccType == 'D' && a.Group == 'N')
                    edit->setText(a.Code.text());
            }
            edit->setEnabled(true);
            return true;
        }
    }
    return TLedgerRunForm::event(e);
}

void TYearEndForm::F10Click()
{
    Run(QStringLiteral("Metų užbaigimas"), [this] {
        // Trimmed and converted just as in Valid, so the run gets the codes in the form that was
        // checked; the order is summary, then profit.
        vx::CloseYear({String2Kbl(eSummary->text().trimmed()), String2Kbl(eProfit->text().trimmed())}, Hooks());
    });
}
