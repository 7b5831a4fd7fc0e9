// The invoice's journal entry (Ctrl+F10) and its debt line on the buyer's card (Ctrl+F9):
// the child form is opened and waited for, the dialog locked meanwhile, and the link stored
// after a save.
#include "sales/Inv_Dlg.h"

#include "data/DUtils.h"
#include "data/DocStatus.h"
#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "debts/DebtRegistration.h"
#include "debts/DrCr_Dlg.h"
#include "ledger/GlLink.h"
#include "ledger/LedgerRun.h"
#include "sales/InvGlProposal.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/RegistrationCursor.h"

#include <QCoreApplication>
#include <QToolButton>
#include <algorithm>
#include <exception>
#include <vector>

namespace {

constexpr int kTransNoItem = 3;  // TransNo in the invoices' field description

// While a child form is open: its button, the header and the navigation are locked (the
// whole dialog is); the dialog's buttons and status bar are evaluated again on every way out.
// The status bar is read from the files, so a failed read there reaches the caller; on the
// way out of a failure it is not read at all, and the failure on its way is the one reported.
class LinkLock {
public:
    LinkLock(TInvcForm& aForm, TsbName aButton) : form_(&aForm), failures_(std::uncaught_exceptions())
    {
        if (QToolButton* b = aForm.Button(aButton))
            b->setEnabled(false);
    }
    ~LinkLock() noexcept(false)
    {
        if (!form_)
            return;
        form_->glForm = nullptr;
        form_->dcForm = nullptr;
        if (!QCoreApplication::closingDown()) {
            form_->SetButtons();
            if (std::uncaught_exceptions() == failures_)
                form_->EvaluateGLTrans();
        }
    }
    LinkLock(const LinkLock&) = delete;
    LinkLock& operator=(const LinkLock&) = delete;

private:
    QPointer<TInvcForm> form_;
    int failures_;
};

vx::InvoiceGlFiles filesOf(const TInvcForm& aForm)
{
    return {*aForm.Btr(dbCUST), *aForm.Btr(dbWDED), *aForm.Btr(dbPDHD),
            *aForm.Btr(dbDCHD), *aForm.Btr(dbDCLN), *aForm.Btr(dbACCT)};
}

}  // namespace

bool TInvcForm::Offers(TsbName b) const
{
    return b == bbiREG_GL || b == bbiDR_CR || b == bbiDELETE || TInvcFormLow::Offers(b);
}

void TInvcForm::LinkedGlTrans()
{
    if (ldMode != ldLOOKUP || ldDataRef == 0 || glForm || dcForm)
        return;
    const invoice_header_record_type inv = CurInvc();
    if (inv.Status == invsPREPARED && inv.TransNo == 0)
        return;
    // The entry to show: the invoice's own, else the one of its debt line.
    int32_t shown = inv.TransNo;
    const invoice_linked_credit_record_type& debt = inv.LinkedCredit;
    if (shown == 0 && debt.HdRecNo != 0 && debt.LnRecNo != 0 &&
        vx::findEqual(*Btr(dbDCLN), keys::DCLN::No, &debt.LnRecNo, sizeof debt.LnRecNo))
        shown = vx::rec<drcr_line_record_type>(*Btr(dbDCLN)).TransNo;
    // The proposal only when there is no entry to open.
    vx::GlProposal proposal;
    if (shown == 0 || !vx::findEqual(*Btr(dbGLTH), keys::GLTH::HeaderNo, &shown, sizeof shown))
        proposal = vx::invoiceGlProposal(inv, lnList, filesOf(*this));

    LinkLock lock(*this, bbiREG_GL);
    vx::GlWaitOptions options;
    options.Cursor = vx::registrationCursor(true);
    options.Opened = [this](QWidget* aForm) { glForm = aForm; };
    const auto link = [this](int32_t aHeaderNo) { SaveLink(kTransNoItem, aHeaderNo, 0, 0, 0, code_type{}); };
    // An entry reached through the debt line becomes the invoice's own once saved.
    if (vx::OpenJournalEntry(this, shown, proposal, link, options) == vx::GlWaitOutcome::Done && inv.TransNo == 0 &&
        shown != 0 && CurInvc().TransNo == 0)
        link(shown);
}

namespace {

constexpr int kDebtCardItem = 24;  // LinkedCredit.HdRecNo in the invoices' field description
constexpr int kDebtLineItem = 25;  // LinkedCredit.LnRecNo
constexpr int kDebtPendingItem = 31;  // DebtPending

// The receivable cards among the buyer's: kind 'C' of a control account of group 'T'.
std::vector<const DebtCardEntry*> receivableCards(const CustomerDebtCards& aCards)
{
    std::vector<const DebtCardEntry*> out;
    for (int i = 0; i < aCards.Count; ++i)
        if (aCards.Cards[std::size_t(i)].Type == 'C' && aCards.Cards[std::size_t(i)].Class == 'L')
            out.push_back(&aCards.Cards[std::size_t(i)]);
    return out;
}

// The debt line the invoice proposes: no date and no amount for a status that owes nothing.
vx::DebtDocumentLine debtLineOf(const invoice_header_record_type& aInv, TVexaBtrieve& aTaxCodes)
{
    vx::DebtDocumentLine l;
    l.DocKind = dbINVC;
    l.DocNo = aInv.InvCode.text();
    const int64_t amount = vx::invoicePayable(aInv, aInv.Amount - aInv.AmountPayed, aTaxCodes);
    if (aInv.Status == invsPAID || aInv.Status == invsISSUED) {
        l.Date = aInv.Date;
        l.Amount = amount;
        if (aInv.DueDays != 0)
            l.Notes = (QStringLiteral("Apmokėti iki ") + IntDate2Str(IncIntDate(aInv.Date, aInv.DueDays, 0, 0))).left(65);
    } else if (aInv.Status == invsRETURNED) {
        l.Date = aInv.Date;
        l.Amount = amount;
        l.Repayment = true;
    }
    return l;
}

}  // namespace

void TInvcForm::LinkedDrCr()
{
    if (ldMode != ldLOOKUP || ldDataRef == 0 || glForm || dcForm)
        return;
    const invoice_header_record_type inv = CurInvc();
    const char s = inv.Status;
    if (s == invsWRITTEN_OFF || s == invsPREPARED || s == invsORDERED || s == invsMOVED)
        return;
    CustomerDebtCards cards;
    if (!FindCustomerDebtCards(inv.Payee, *Btr(dbDCHD), *Btr(dbACCT), cards))
        return;

    LinkLock lock(*this, bbiDR_CR);
    invoice_linked_credit_record_type link = inv.LinkedCredit;
    if (!registerDebtLine(inv, cards, link))
        return;
    // Whatever the outcome: a link whose card or line is gone is cleared (a saved line was
    // linked inside the card's save already).
    storeDebtLink(link);
}

void TInvcForm::storeDebtLink(invoice_linked_credit_record_type aLink)
{
    try {
        if (aLink.HdRecNo != 0 && !vx::readDebtCardAt(*Btr(dbDCHD), aLink.HdRecNo))
            aLink.HdRecNo = 0;
    } catch (const EBtrieveException&) {
        aLink.HdRecNo = 0;  // a card that cannot be read is no card to keep
    }
    if (aLink.LnRecNo != 0 && !vx::findEqual(*Btr(dbDCLN), keys::DCLN::No, &aLink.LnRecNo, sizeof aLink.LnRecNo))
        aLink.LnRecNo = 0;
    // A stored line ends the mark of a registration still to be made, in the same write.
    const int32_t pending = aLink.LnRecNo != 0 ? 0 : CurInvc().DebtPending;
    SaveLink(kDebtCardItem, aLink.HdRecNo, kDebtLineItem, aLink.LnRecNo, 0, code_type{}, kDebtPendingItem, pending);
}

TInvcForm::DebtPut TInvcForm::putDebtLine(vx::DebtRegistration& aReg, const invoice_header_record_type& aInv,
                            const CustomerDebtCards& aCards, invoice_linked_credit_record_type& aLink, bool aMayAsk)
{
    // The linked card, unless it is gone.
    bool linkedCard = false;
    if (aLink.HdRecNo != 0) {
        linkedCard = vx::readDebtCardAt(*Btr(dbDCHD), aLink.HdRecNo);
        if (!linkedCard)
            aLink = {};
    }
    int32_t chosen = 0;
    if (linkedCard && aLink.LnRecNo != 0) {
        chosen = aLink.HdRecNo;
    } else {
        chosen = aCards.CreditL;
        const std::vector<const DebtCardEntry*> receivable = receivableCards(aCards);
        if (aCards.Count > 1 && receivable.size() > 1) {
            if (!aMayAsk)
                return DebtPut::Ended;
            QStringList accounts;
            int index = 0;
            const int32_t preselected = linkedCard ? aLink.HdRecNo : aCards.CreditL;
            for (std::size_t i = 0; i < receivable.size(); ++i) {
                accounts << receivable[i]->CtrlAcct.text().trimmed();
                if (receivable[i]->Position == preselected)
                    index = int(i);
            }
            if (ChooseControlAccount(nullptr, QStringLiteral("Pasirinkite"), QStringLiteral("Kontrolinė sąskaita"),
                                     index, accounts) != vx::mrOk)
                return DebtPut::Ended;
            chosen = receivable[std::size_t(std::clamp(index, 0, int(receivable.size()) - 1))]->Position;
        }
    }

    vx::DebtDocumentLine line = debtLineOf(aInv, *Btr(dbWDED));
    const uint8_t drCrMode = vx::drCrMode();
    if (chosen == 0 && drCrMode == 0 && vx::byteAt(DefaultInvoice, vx::gnrl::InterClearingAt) == 'T' &&
        aCards.CreditD != 0) {
        // The sale is set off against what the company owes the buyer.
        chosen = aCards.CreditD;
        line.Repayment = true;
    }
    if (chosen != 0) {
        if (!aReg.chooseCard(chosen))
            return DebtPut::Refused;
        aReg.putLine(line, aLink.LnRecNo);
    } else {
        if (!aReg.newCard(vx::settingCode(DefaultInvoice, vx::gnrl::CreditSalesAcctAt), aInv.Payee.Code.text()))
            return DebtPut::Refused;
        aLink = {};
        aReg.putLine(line, 0);
    }
    unseenLine_ = line;
    return DebtPut::Put;
}

bool TInvcForm::registerDebtLine(const invoice_header_record_type& aInv, const CustomerDebtCards& aCards,
                                 invoice_linked_credit_record_type& aLink)
{
    vx::DebtRegistration reg(this);
    dcForm = reg.card();
    if (!reg.card())
        return false;  // the debts password was refused
    if (const DebtPut put = putDebtLine(reg, aInv, aCards, aLink, true); put != DebtPut::Put)
        return put == DebtPut::Refused;
    const invoice_linked_credit_record_type before = aLink;
    const auto linkSaved = [this, before](int32_t aCard, int32_t aLine) {
        storeDebtLink(aLine != 0 ? invoice_linked_credit_record_type{aCard, aLine} : before);
    };
    if (reg.wait(vx::registrationCursor(false), linkSaved) == vx::FormOutcome::Done && reg.card() &&
        reg.savedLineNo() != 0) {
        aLink.HdRecNo = reg.card()->ldDataRef;
        aLink.LnRecNo = reg.savedLineNo();
    }
    return true;
}

void TInvcForm::prepareUnseenDebtLine(bool aRenumbered)
{
    unseenDebt_.reset();
    const invoice_header_record_type& inv = CurInvc();
    // A renumbered invoice carries its number into the buyer's lines in the same
    // transaction; its line is left to the card its user sees after the save.
    if (!debtPlan_.Wanted || debtPlan_.Asked || plan.DeleteFlag || ldBtr == nullptr || aRenumbered)
        return;
    // A registration made before is opened on its card as ever.
    if (inv.LinkedCredit.HdRecNo != 0 && inv.LinkedCredit.LnRecNo != 0)
        return;
    CustomerDebtCards cards;
    if (!FindCustomerDebtCards(inv.Payee, *Btr(dbDCHD), *Btr(dbACCT), cards))
        return;
    auto reg = std::make_unique<vx::DebtRegistration>(this, vx::DebtRegistration::Unseen{});
    invoice_linked_credit_record_type link = inv.LinkedCredit;
    if (!reg->card() || putDebtLine(*reg, inv, cards, link, false) != DebtPut::Put || !reg->checkUnseen())
        return;
    unseenDebt_ = std::move(reg);
}

void TInvcForm::writeUnseenDebtLine()
{
    invoice_header_record_type& h = CurInvc();
    const int32_t no = unseenDebt_->saveInside(*this, unseenLine_);
    h.LinkedCredit = {unseenDebt_->card()->ldDataRef, no};
    h.DebtPending = 0;
    ldBtr->UpdateRecord();
}

bool TInvcForm::DebtLinePending(const invoice_header_record_type& aInv) { return debtLinePending(aInv); }

void TInvcForm::clearDebtPending()
{
    if (CurInvc().DebtPending != 0)
        SaveLink(kDebtPendingItem, 0, 0, 0, 0, code_type{});
}

void TInvcForm::SetData()
{
    TInvcFormLow::SetData();
    vx::offerPendingDebtLine(
        *this, offeredAt_, [this] { return !glForm && !dcForm && DebtLinePending(CurInvc()); },
        QStringLiteral("Sąskaitos skola dar neužregistruota pirkėjo ") + Quoted(CurInvc().Payee.Code.text()) +
            QStringLiteral(" kortelėje. Ar užregistruoti dabar?"),
        [this] { LinkedDrCr(); });
}
