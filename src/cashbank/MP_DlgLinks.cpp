// The payment order's registrations: its journal entry (Ctrl+F10), its repayment on the
// payee's debt card (Ctrl+F9), its line on an accountable person's card (Alt+F9), the range
// of orders handed to the bank-file export (Alt+F2), and the status line of its links.
#include "cashbank/MP_Dlg.h"

#include "cashbank/MoneyDocEdits.h"
#include "cashbank/MoneyLinks.h"
#include "cashbank/mp_send.h"
#include "data/Cust_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/OnAcc_Dat.h"
#include "data/Vexa_DB.h"
#include "debts/DebtRegistration.h"
#include "debts/DrCr_Dlg.h"
#include "debts/OnAccDlg.h"
#include "debts/OnAccRegistration.h"
#include "ledger/GlLink.h"
#include "ledger/LedgerRun.h"
#include "sales/Inv_Low.h"
#include "shell/Comps.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/RegistrationCursor.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <vector>

// The entry and the debt line come from one call to OrderEntry, and a proposal is built only when
// the entry is the order's own or still to be made. An entry reached through the debt line was
// found in the file, so the empty proposal passed with it is never needed to fill a new one.
void TMpThForm::CtrlF10Click()
{
    if (ldMode != ldLOOKUP || ldDataRef == 0 || Registering())
        return;
    bool throughDebt = false;
    drcr_line_record_type debt{};
    const int32_t entry = OrderEntry(throughDebt, &debt);
    vx::GlProposal proposal;
    if (!throughDebt) {
        const mp_trans_header_record_type& mp = CurMpTh();
        customer_record_type c{};
        const bool customer = vx::findByCode(Btr(dbCUST), mp.Payee.Code.text(), 10, c);
        // The payee's debt line tells, through its card, what the payment settles.
        vx::PaymentDebtLine line;
        // Without a debt line of the payee, or without its card, the proposal gets a null line
        // instead of a half-filled one. That is why card is set only after the read succeeded.
        bool card = false;
        if (debt.No != 0) {
            TVexaBtrieve& cards = *Btr(dbDCHD);
            TKeyBuff key{};
            std::memcpy(key, debt.Code.Chars, sizeof debt.Code.Chars);
            // The three key parts lie one after another without a gap: code, control account, then
            // the single type byte. The rest of the buffer stays zero from its initializer.
            std::memcpy(key + sizeof debt.Code.Chars, debt.CtrlAcct.Chars, sizeof debt.CtrlAcct.Chars);
            key[sizeof debt.Code.Chars + sizeof debt.CtrlAcct.Chars] = uint8_t(debt._Type);
            int32_t ref = 0;
            cards.FindRecord(keys::DCHD::CodeCtrlAcctType, key, ref, cards.Data());
            if (cards.IsamOK) {
                card = true;
                line = {debt.DB, debt.CR, debt.CtrlAcct.text().trimmed(),
                        vx::rec<drcr_header_record_type>(cards).Account.text().trimmed()};
            }
        }
        proposal = vx::paymentOrderProposal(mp, customer ? c.Name.text().trimmed() : QString(), card ? &line : nullptr);
    }
    OpenOrderEntry(entry, throughDebt, proposal);
}

void TMpThForm::CtrlF9Click()
{
    if (ldMode != ldLOOKUP || ldDataRef == 0 || Registering())
        return;
    // This is a copy, not the reference CurMpTh returns, so the payee and the old link stay those
    // of the start even if the MPTH buffer is read again while the card is open.
    const mp_trans_header_record_type mp = CurMpTh();
    CustomerDebtCards cards;
    if (!FindCustomerDebtCards(mp.Payee.Code, *Btr(dbDCHD), *Btr(dbACCT), cards))
        return;
    const uint8_t mode = vx::drCrMode();
    const bool payable = cards.Debit != 0;
    if ((mode == vx::gnrl::DrCrSeparately && !payable) || (payable && mode == 0)) {
        ShowInfo(vx::numberedErrorMessage(1052, QStringLiteral("Kreditoriaus"), mp.Payee.Code.text(), {}, 0));
        return;
    }
    const int32_t old = mp.DebtLinkNo;
    // The scope is declared before reg, so it is destroyed after it: RegistrationEnded refreshes
    // the links and buttons once the registration object is gone, on the early returns below as
    // well.
    RegistrationScope scope(*this);
    const bool assetCards = vx::byteAt(DefaultInvoice, vx::gnrl::InterClearingAt) == 'T';
    // Mode 0 passes this test and separate mode stops here; any other mode needs a CreditD card,
    // or a CreditL card when the setting byte is 'T'. Passing old as both the old and the new link
    // makes KeepLineLink only test the stored link, and clear it if its line is gone.
    if (mode != 0 && !(mode != vx::gnrl::DrCrSeparately && (cards.CreditD != 0 || (assetCards && cards.CreditL != 0)))) {
        KeepLineLink(vx::mpDebtLink, old, old);
        return;
    }
    vx::DebtRegistration reg(this);
    // From here Registering() is true, so a second registration of the order is refused until the
    // scope ends.
    dcForm = reg.card();
    if (!reg.card())
        return;  // the debts password was refused

    // The card: the one of the order's line, else the user's choice among the payable ones.
    int32_t chosen = 0;
    if (cards.Count > 1) {
        // The stored line wins over the user's choice: the first card with its control account is
        // taken, and no question is asked.
        if (const drcr_line_record_type* l = DebtLine(old)) {
            const code_type account = l->CtrlAcct;
            for (int i = 0; i < cards.Count && chosen == 0; ++i)
                if (vx::sameCode(cards.Cards[std::size_t(i)].CtrlAcct, account))
                    chosen = cards.Cards[std::size_t(i)].Position;
        }
        std::vector<const DebtCardEntry*> payables;
        for (int i = 0; i < cards.Count; ++i)
            if (cards.Cards[std::size_t(i)].Type == 'C' && cards.Cards[std::size_t(i)].Class == 'D')
                payables.push_back(&cards.Cards[std::size_t(i)]);
        if (chosen == 0 && payables.size() > 1) {
            QStringList accounts;
            for (const DebtCardEntry* c : payables)
                accounts << c->CtrlAcct.text().trimmed();
            int index = int(payables.size()) - 1;
            if (ChooseControlAccount(reg.card(), QStringLiteral("Pasirinkite"), QStringLiteral("Kontrolinė sąskaita"),
                                     index, accounts) != vx::mrOk)
                return;
            // The clamp keeps the index inside the list: with three accounts, -1 gives 0 and 5
            // gives 2.
            chosen = payables[std::size_t(std::clamp(index, 0, int(payables.size()) - 1))]->Position;
        }
    }
    // Reached with nothing chosen when there is a single card or at most one payable one; CreditD
    // is preferred to CreditL, and 0 in both means there is no card to open.
    if (chosen == 0)
        chosen = cards.CreditD != 0 ? cards.CreditD : cards.CreditL;
    if (chosen == 0 || !reg.chooseCard(chosen)) {
        KeepLineLink(vx::mpDebtLink, old, old);
        return;
    }
    // No value means the program is closing, so nothing more is written. Otherwise the link is
    // stored if it changed, or tested again if it did not.
    if (const std::optional<int32_t> link = PutDebtLine(reg, dbMPTH, true, old))
        KeepLineLink(vx::mpDebtLink, old, *link);
}

void TMpThForm::AltF9Click()
{
    if (ldMode != ldLOOKUP || ldDataRef == 0 || Registering())
        return;
    const mp_trans_header_record_type mp = CurMpTh();
    const int32_t old = mp.oaLinkNo;
    if (QToolButton* button = Button(bbiON_ACC))
        button->setEnabled(false);
    RegistrationScope scope(*this);
    vx::OnAccRegistration reg(this);
    oaForm = reg.card();
    if (!reg.card())
        return;  // the personnel password was refused
    // A stored line decides the person, even if the payee has been changed since. With the line
    // gone, linked is 0, so putLine gets no old line to reopen, while old is kept for the link
    // test at the end.
    const on_account_line_record_type* stored = PersonLine(old);
    const int32_t linked = stored ? old : 0;
    const QString person = stored ? stored->PersonCode.text() : mp.Payee.Code.text();
    // No card of that person: the user names the person of the new card.
    person_code_type code{};
    code.setText(person.trimmed().toUpper().left(11));
    TKeyBuff key{};
    std::memcpy(key, code.Chars, sizeof code.Chars);
    int32_t ref = 0;
    Btr(dbOAHD)->FindRecord(keys::OAHD::PersonCode, key, ref, Btr(dbOAHD)->Data());
    const bool hasCard = Btr(dbOAHD)->IsamOK;
    // The new card's balance is the order's row, summed by the card itself.
    if (reg.choosePerson(hasCard ? person : QString(), mp.Date))
        reg.putLine({dbMPTH, mp.Code.text(), mp.Date, mp.Payer.Amount, false}, linked);
    // A result of 0 means no line was saved, and the old link is then tested against the person's
    // code. The code is captured by reference, so the callback must not outlive this method.
    reg.wait([this, old, &code](int32_t aSaved) {
        KeepLineLink(vx::mpPersonLink, old, aSaved != 0 ? aSaved : old, code.raw());
    });
}

void TMpThForm::AltF2Click()
{
    if (ldMode != ldLOOKUP || Registering())
        return;
    const bool current = ldDataRef != 0;
    // With no order in view the first one is fetched to supply the starting bounds; the dialog
    // stops if there is none.
    if (!current && (!FirstItem() || ldDataRef == 0))
        return;
    const int32_t at = ldDataRef;
    // The order in view is the one to send; a wider range is typed or picked.
    const long_code_type code = CurMpTh().Code;
    // The export dialog frees itself when it is closed.
    QPointer<TMPSendForm> send = new TMPSendForm(this);
    send->mpType = mpType;
    send->setBoundCode(send->elFrMP, code);
    send->setBoundCode(send->elToMP, code);
    if (RunSendForm)
        RunSendForm(*send);
    else
        send->exec();
    // If the dialog already freed itself, the QPointer is null and the delete does nothing;
    // otherwise it is freed here.
    delete send.data();
    if (current)
        ShowRecordAt(at);
}

bool TMpThForm::FormKeyDown(QKeyEvent* e)
{
    // Alt+F2 is taken before the base class sees the key, and goes through the button's click.
    // Outside lookup mode the key is passed on.
    if (e->key() == Qt::Key_F2 && (e->modifiers() & Qt::AltModifier) && ldMode == ldLOOKUP) {
        ClickNavButton(bbiSEND);
        return true;
    }
    return TMoneyOrderForm::FormKeyDown(e);
}

QString TMpThForm::OrderLinksText(const vx::MoneyLinkFiles& aFiles)
{
    return vx::paymentOrderLinksText(CurMpTh(), aFiles);
}

void TMpThForm::RegistrationEnded()
{
    ShowOrderLinks();
    SetMpButtons();
}
