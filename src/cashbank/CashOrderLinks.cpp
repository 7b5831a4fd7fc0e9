// The cash order's journal entry (Ctrl+F10), the receipt order's break of that link, and the
// status line of the order's links.
#include "cashbank/CashOrderForm.h"

#include "cashbank/MoneyDocEdits.h"
#include "cashbank/MoneyLinks.h"
#include "data/Cust_Dat.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"

#include <QLabel>
#include <QToolButton>

void TCashOrderForm::CtrlF10Click()
{
    if (ldMode != ldLOOKUP || ldDataRef == 0 || Registering())
        return;
    bool throughDebt = false;
    const int32_t entry = OrderEntry(throughDebt);
    vx::GlProposal proposal;
    if (!throughDebt) {
        const mp_trans_header_record_type& mp = CurMpTh();
        customer_record_type c{};
        const bool customer = vx::findByCode(Btr(dbCUST), mp.Payee.Code.text(), 10, c);
        proposal = vx::cashOrderProposal(mp, customer ? c.Name.text().trimmed() : QString());
    }
    OpenOrderEntry(entry, throughDebt, proposal);
}

void TCashOrderForm::CtrlF10_2Click()
{
    if (kind() != Kind::Receipt || ldMode == ldLOOKUP)
        return;
    if (ConfirmYesNo(QStringLiteral("Ar nutraukti ryšį su ORŽ?")) != vx::mrYes)
        return;
    mp_trans_header_record_type& mp = CurMpTh();
    if (mp.TransNo == 0)
        return;
    mp.TransNo = 0;
    ChangesPending = true;
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(true);
    if (QToolButton* reg = Button(bbiREG_GL))
        reg->setEnabled(false);
    // The status line is drawn as for browsing, the edit going on.
    const ld_mode_type mode = ldMode;
    ldMode = ldLOOKUP;
    ShowOrderLinks();
    ldMode = mode;
}

QString TCashOrderForm::OrderLinksText(const vx::MoneyLinkFiles& aFiles)
{
    return vx::cashOrderLinksText(CurMpTh(), aFiles);
}

void TCashOrderForm::RegistrationEnded()
{
    ShowOrderLinks();
    SetOrderButtons();
}
