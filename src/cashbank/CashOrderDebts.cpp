// The cash order on a debt card or an accountable person's card (Ctrl+F9, the voucher's
// Alt+F9): the card's form opened with the order's line, waited for, and the saved line kept
// as the order's link.
#include "cashbank/CashOrderForm.h"

#include "cashbank/MoneyLinks.h"
#include "data/DocStatus.h"
#include "data/DrCr_Dat.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/OnAcc_Dat.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "debts/DebtRegistration.h"
#include "debts/DrCr_Dlg.h"
#include "debts/OnAccDlg.h"
#include "debts/OnAccRegistration.h"
#include "sales/Inv_Low.h"
#include "shell/Comps.h"
#include "shell/MyDlgs.h"
#include "shell/RegistrationCursor.h"
#include "shell/Run.h"

#include <QToolButton>

namespace {


// The order type decides where the person sits: motRECEIPT, the voucher's type, keeps the code in
// OnAcc.PersonCode, the other types in PersonCode. The result is a reference into aOrder, so it
// must not outlive the order passed in.
const person_code_type& personOf(const mp_trans_header_record_type& aOrder)
{
    return aOrder.OrderType == motRECEIPT ? aOrder.OnAcc.PersonCode : aOrder.PersonCode;
}

uint8_t personLineKind(char aOrderType)
{
    switch (aOrderType) {
    case motCASH_INCOME: return dbRCPT;
    case motCASH_EXPENSE: return dbCASH;
    default: return dbMPTH;
    }
}

}  // namespace

// A receipt or expense order that names a person goes to that person's card; one without a person,
// and every voucher, goes to the counterparty's debt card. A voucher reaches the person's card
// through AltF9Click instead.
void TCashOrderForm::CtrlF9Click()
{
    if (ldMode != ldLOOKUP || ldDataRef == 0 || Registering())
        return;
    if (kind() != Kind::Voucher && !CurMpTh().PersonCode.isEmpty())
        personCardRegistration();
    else
        debtCardRegistration();
}

// ReadControls asks this during a save, so CurMpTh() must already hold the payee and the person.
// It makes the same card choice as debtCardRegistration but opens nothing: only OnCard and NewCard
// call for a line, and an order already linked or meant for a person's card wants none.
bool TCashOrderForm::debtLineCalledFor()
{
    const mp_trans_header_record_type& mp = CurMpTh();
    if (mp.DebtLinkNo != 0 || (kind() != Kind::Voucher && !mp.PersonCode.isEmpty()))
        return false;
    if (DbAccessState[dbpwCREDITS] == kAccessRefused || !Btr(dbDCHD) || !Btr(dbACCT))
        return false;
    CustomerDebtCards cards;
    if (!FindCustomerDebtCards(mp.Payee.Code, *Btr(dbDCHD), *Btr(dbACCT), cards))
        return false;
    const vx::CashDebtStep step = vx::cashOrderDebtCard(mp.OrderType, vx::drCrMode(), cards).Step;
    return step == vx::CashDebtStep::OnCard || step == vx::CashDebtStep::NewCard;
}

void TCashOrderForm::offerPendingDebtLine()
{
    const mp_trans_header_record_type& mp = CurMpTh();
    // The condition is a lambda, so it reads the order as it stands when it runs. saving_ holds
    // the question back while EditSave is at work.
    vx::offerPendingDebtLine(
        *this, offeredAt_, [this] { return !saving_ && !Registering() && debtLinePending(CurMpTh()); },
        QStringLiteral("Dokumentas dar neužregistruotas ") + Quoted(mp.Payee.Code.text()) +
            QStringLiteral(" skolų kortelėje. Ar užregistruoti dabar?"),
        [this] { CtrlF9Click(); },
        [this] {
            dropDebtPending();
            ShowOrderLinks();
        });
}

void TCashOrderForm::dropDebtPending()
{
    // An order without the mark costs no write.
    if (CurMpTh().DebtPending != 0)
        SaveLink(vx::mpDebtPending, 0, 0, 0, 0, code_type{});
}

void TCashOrderForm::personCardRegistration()
{
    // A copy, since these values have to stay the same through the wait below while CurMpTh()
    // refers to the form's live record.
    const mp_trans_header_record_type mp = CurMpTh();
    const int32_t old = mp.oaLinkNo;
    RegistrationScope scope(*this);
    vx::OnAccRegistration reg(this);
    oaForm = reg.card();
    if (!reg.card())
        return;  // the personnel password was refused
    // The stored line is reopened while it is still this person's.
    const on_account_line_record_type* stored = PersonLine(old);
    // With link 57, linked is 57 if that line still carries the order's person code, and 0 if the
    // line is gone or belongs to somebody else.
    const int32_t linked = stored && stored->PersonCode.raw() == mp.PersonCode.raw() ? old : 0;
    if (reg.choosePerson(mp.PersonCode.text(), mp.Date))
        reg.putLine({personLineKind(mp.OrderType), mp.Code.text(), mp.Date, mp.Payer.Amount,
                     mp.OrderType == motCASH_INCOME},
                    linked);
    const vx::FormOutcome outcome = reg.wait([this, old, &mp](int32_t aSaved) {
        KeepLineLink(vx::mpPersonLink, old, aSaved != 0 ? aSaved : old, personOf(mp).raw());
    });
    if (outcome == vx::FormOutcome::Terminated)
        return;
    // Anything but Done counts as 0 saved, and 0 keeps the old link: old 57 with saved 0 stays 57,
    // with saved 80 it becomes 80. A Terminated wait has returned before this without touching the
    // order again.
    const int32_t saved = outcome == vx::FormOutcome::Done ? reg.savedLineNo() : 0;
    KeepLineLink(vx::mpPersonLink, old, saved != 0 ? saved : old, personOf(mp).raw());
}

void TCashOrderForm::debtCardRegistration()
{
    const mp_trans_header_record_type mp = CurMpTh();
    CustomerDebtCards cards;
    if (!FindCustomerDebtCards(mp.Payee.Code, *Btr(dbDCHD), *Btr(dbACCT), cards))
        return;
    const int32_t old = mp.DebtLinkNo;
    const vx::CashDebtChoice choice = vx::cashOrderDebtCard(mp.OrderType, vx::drCrMode(), cards);
    if (choice.Step == vx::CashDebtStep::Refused) {
        ShowInfo(vx::numberedErrorMessage(1052, QStringLiteral("Kreditoriaus"), mp.Payee.Code.text(), {}, 0));
        return;
    }
    RegistrationScope scope(*this);
    if (choice.Step == vx::CashDebtStep::CheckLink) {
        KeepLineLink(vx::mpDebtLink, old, old);
        dropDebtPending();  // no card takes the order's line
        return;
    }
    vx::DebtRegistration reg(this);
    dcForm = reg.card();
    if (!reg.card())
        return;  // the debts password was refused
    bool onCard = choice.Step == vx::CashDebtStep::OnCard && reg.chooseCard(choice.Position);
    // A card still in ldLOOKUP has no entry under way. The || stops early, so newCard runs only
    // for motCASH_INCOME; when it fails, or for another type, the old link is kept.
    if (!onCard && reg.card() && reg.card()->ldMode == ldLOOKUP) {
        // A card gone meanwhile: the receipt order starts the counterparty's own, the others
        // propose nothing.
        if (mp.OrderType != motCASH_INCOME || !reg.newCard(QString(), mp.Payee.Code.text())) {
            KeepLineLink(vx::mpDebtLink, old, old);
            return;
        }
    }
    if (!reg.card() || reg.card()->ldMode == ldLOOKUP) {
        KeepLineLink(vx::mpDebtLink, old, old);
        return;
    }
    const uint8_t docKind = kind() == Kind::Receipt ? dbRCPT : kind() == Kind::Expense ? dbCASH : dbPPK;
    // An empty result leaves the link alone; only a returned number is handed to KeepLineLink.
    if (const std::optional<int32_t> link = PutDebtLine(reg, docKind, kind() != Kind::Expense, old))
        KeepLineLink(vx::mpDebtLink, old, *link);
}

void TCashOrderForm::AltF9Click()
{
    if (kind() != Kind::Voucher || ldMode != ldLOOKUP || ldDataRef == 0 || Registering())
        return;
    const mp_trans_header_record_type mp = CurMpTh();
    const int32_t old = mp.oaLinkNo;
    QToolButton* button = Button(bbiON_ACC);
    if (button)
        button->setEnabled(false);
    RegistrationScope scope(*this);
    vx::OnAccRegistration reg(this);
    oaForm = reg.card();
    if (!reg.card())
        return;
    // The line's person wins over the edit.
    const on_account_line_record_type* stored = PersonLine(old);
    // Unlike Ctrl+F9, a stored line is reopened whoever it belongs to, because its person is the
    // one chosen below. Without a line the code in the edit is used, cut to the length
    // ReadControls stores.
    const int32_t linked = stored ? old : 0;
    const QString person = stored ? stored->PersonCode.text() : elPersonCode->text().left(kVoucherPersonLength);
    if (reg.choosePerson(person, mp.Date))
        reg.putLine({dbMPTH, mp.Code.text(), mp.Date, mp.Payer.Amount, false}, linked);
    const vx::FormOutcome outcome = reg.wait([this, old, &mp](int32_t aSaved) {
        KeepLineLink(vx::mpPersonLink, old, aSaved != 0 ? aSaved : old, personOf(mp).raw());
    });
    if (outcome == vx::FormOutcome::Terminated)
        return;
    const int32_t saved = outcome == vx::FormOutcome::Done ? reg.savedLineNo() : 0;
    KeepLineLink(vx::mpPersonLink, old, saved != 0 ? saved : old, personOf(mp).raw());
}
