// The purchase's registrations: its journal entry (Ctrl+F10), its debt line on the
// supplier's card (Ctrl+F9) and its line on the card of the accountable person who paid
// (Alt+F9). Each form is opened and waited for with the dialog locked, and the link stored
// after a save only.
#include "purchases/Prch_Dlg.h"

#include "data/DUtils.h"
#include "data/Utils.h"
#include "data/DcmRound.h"
#include "data/DrCr_Dat.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/OnAcc_Dat.h"
#include "data/TaxMode.h"
#include "data/Vexa_DB.h"
#include "data/Wage_Utl.h"
#include "debts/DebtRegistration.h"
#include "debts/DrCr_Dlg.h"
#include "debts/OnAccDlg.h"
#include "debts/OnAccRegistration.h"
#include "ledger/LedgerRun.h"
#include "ledger/TaxCodes.h"
#include "purchases/OnAccnt.h"
#include "purchases/PrchGlProposal.h"
#include "sales/Inv_Low.h"
#include "shell/Comps.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/RegistrationCursor.h"

#include <QCoreApplication>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

namespace {

// The data items of the purchases' field description that hold the links.
constexpr int kTransNoItem = 4;
constexpr int kDebtLinkItem = 16;
constexpr int kDebtPendingItem = 27;  // DebtPending
constexpr int kOnAccLinkItem = 17;

// While a child form is open its button is off and the dialog waits; the buttons and the
// link status are evaluated again on every way out. The status is read from the files, so a
// failed read there reaches the caller; on the way out of a failure it is not read at all,
// and the failure on its way is the one reported.
class PrchLinkLock {
public:
    PrchLinkLock(TPrchForm& aForm, TsbName aButton) : form_(&aForm), failures_(std::uncaught_exceptions())
    {
        if (QToolButton* b = aForm.Button(aButton))
            b->setEnabled(false);
    }
    ~PrchLinkLock() noexcept(false)
    {
        if (!form_)
            return;
        form_->glForm = nullptr;
        form_->dcForm = nullptr;
        form_->oaForm = nullptr;
        if (!QCoreApplication::closingDown()) {
            form_->EnableRegButtons();
            if (std::uncaught_exceptions() == failures_)
                form_->EvaluateGLTrans();
        }
    }
    PrchLinkLock(const PrchLinkLock&) = delete;
    PrchLinkLock& operator=(const PrchLinkLock&) = delete;

private:
    QPointer<TPrchForm> form_;
    int failures_;
};

vx::PurchaseGlFiles glFilesOf(const TPrchForm& aForm)
{
    return {*aForm.Btr(dbCUST), *aForm.Btr(dbWDED), *aForm.Btr(dbPDHD), *aForm.Btr(dbDCHD),
            *aForm.Btr(dbDCLN), *aForm.Btr(dbACCT), *aForm.Btr(dbOAHD), *aForm.Btr(dbOALN)};
}

}  // namespace

bool TPrchForm::Offers(TsbName b) const
{
    return b == bbiREG_GL || b == bbiDR_CR || b == bbiON_ACC || TPrchFormLow::Offers(b);
}

void TPrchForm::LinkedGlTrans()
{
    if (ldMode != ldLOOKUP || ldDataRef == 0 || glForm || dcForm || oaForm)
        return;
    const purchase_header_record_type h = CurPcHd();
    if (h.Status == 'P')
        return;
    const vx::PurchaseGlFiles files = glFilesOf(*this);
    bool cross = false;
    const int32_t shown = vx::purchaseLinkedEntry(h, files, cross);
    debtType = cross ? drcrCROSS : drcrVEND;
    vx::GlProposal proposal;
    if (shown == 0 || !vx::findEqual(*Btr(dbGLTH), keys::GLTH::HeaderNo, &shown, sizeof shown)) {
        vx::PurchaseGlResult made = vx::purchaseGlProposal(h, *lnList, files, cross);
        if (made.StaleDebtLink)
            SaveLink(0, 0, kDebtLinkItem, 0, 0, code_type{});
        proposal = std::move(made.Proposal);
    }

    PrchLinkLock lock(*this, bbiREG_GL);
    opDone = opCanceled = opDestroyed = false;
    vx::GlWaitOptions options;
    options.Cursor = vx::registrationCursor(true);
    options.Opened = [this](QWidget* aForm) { glForm = aForm; };
    const auto link = [this](int32_t aHeaderNo) { SaveLink(kTransNoItem, aHeaderNo, 0, 0, 0, code_type{}); };
    // An entry reached through the debt line becomes the purchase's own once saved.
    if (vx::OpenJournalEntry(this, shown, proposal, link, options) == vx::GlWaitOutcome::Done && h.TransNo == 0 &&
        shown != 0 && CurPcHd().TransNo == 0)
        link(shown);
}

// ---- the debt card -----------------------------------------------------------------------

namespace {

// Whether card n of the supplier's can take this purchase's debt.
bool isDebtCardOfKind(const DebtCardEntry& aCard, char aKind)
{
    if (aCard.Type != 'C')
        return false;
    return aKind == 'i' ? aCard.Class == 'L' : aCard.Class == 'D' || aCard.Class == 'L';
}

// What the supplier is owed of a received or paid purchase before payments: the total, or
// with non-payable VAT codes on some lines the lines' own sums without that VAT.
int64_t payableOf(const purchase_header_record_type& aHeader, const TPrchCollection& aLines, vx::TaxCodes& aCodes)
{
    auto codeOf = [&aHeader](const purchase_detail_record_type& l) {
        return l.iSAF.Tax.Code.isEmpty() ? aHeader.Tax.Code : l.iSAF.Tax.Code;
    };
    bool nonPayable = false;
    for (const purchase_detail_class_type* item : aLines) {
        const deduction_record_type* d = aCodes.find(codeOf(item->Line));
        nonPayable = nonPayable || (d && IsNonPayableTaxGroup(d->GroupCode));
    }
    if (!nonPayable)
        return aHeader.Amount;
    int64_t sum = 0;
    for (const purchase_detail_class_type* item : aLines) {
        const purchase_detail_record_type& l = item->Line;
        const deduction_record_type* d = aCodes.find(codeOf(l));
        if (d && IsNonPayableTaxGroup(d->GroupCode))
            sum += l.iSAF.TaxableAmnt;
        else if (d)
            sum += l.iSAF.TaxableAmnt + l.iSAF.Tax.Amnt;
        else
            sum += vx::moneyFromDouble(RoundMoney(-2, MoneyRoundingMode,
                                              vx::purchaseLineQuantity(l) * l.PrchPrice * 100.0));
    }
    return sum;
}

// The line the purchase proposes on a payable card: a debt above zero, a repayment below.
vx::DebtDocumentLine debtLineOf(const purchase_header_record_type& aHeader, const TPrchCollection& aLines,
                                vx::TaxCodes& aCodes)
{
    int64_t thirdCountry = taxOfThirdCountry(aHeader.Tax.Mode) ? aHeader.Tax.Amnt : 0;
    if (taxOfThirdCountry(aHeader.Tax.Mode) && !IsEmptyExtraPayment(aHeader.ExtraTax))
        thirdCountry = ApplyPaySpec('+', aHeader.ExtraTax, thirdCountry);
    vx::DebtDocumentLine l;
    l.DocKind = dbPCHD;
    l.DocNo = aHeader.PrchCode.text();
    l.Date = aHeader.Date;
    int64_t debt = 0;
    if (aHeader.Status == 'A' || aHeader.Status == 'G') {
        debt = payableOf(aHeader, aLines, aCodes) - aHeader.AmountPayed - thirdCountry;
        if (aHeader.DueDays != 0)
            l.Notes = (QStringLiteral("Apmokėti iki ") + IntDate2Str(IncIntDate(aHeader.Date, aHeader.DueDays, 0, 0)))
                          .left(65);
    } else if (aHeader.Status == 'N') {
        debt = -(aHeader.Amount - aHeader.AmountPayed - thirdCountry);
    }
    l.Repayment = debt < 0;
    l.Amount = debt < 0 ? -debt : debt;
    return l;
}

}  // namespace

void TPrchForm::LinkedDrCr()
{
    if (ldMode != ldLOOKUP || ldDataRef == 0 || glForm || dcForm || oaForm)
        return;
    const purchase_header_record_type h = CurPcHd();
    debtType = drcrVEND;
    if (h.Status == 'P')
        return;
    CustomerDebtCards cards;
    if (!FindCustomerDebtCards(h.From.Code, *Btr(dbDCHD), *Btr(dbACCT), cards))
        return;
    if (const QString refusal = debtRefusal(&cards); !refusal.isEmpty()) {
        clearDebtPending();  // no card takes the purchase's line
        ShowNote(refusal);
        return;
    }

    PrchLinkLock lock(*this, bbiDR_CR);
    int32_t debtLink = h.DebtLinkNo;
    if (!registerDebtLine(h, cards, debtLink) || QCoreApplication::closingDown())
        return;
    if (debtLink != h.DebtLinkNo) {
        SaveLink(0, 0, kDebtLinkItem, debtLink, 0, code_type{}, kDebtPendingItem, debtLink != 0 ? 0 : h.DebtPending);
    } else if (debtLink != 0 && !vx::readDebtCardAt(*Btr(dbDCHD), debtLink)) {
        SaveLink(0, 0, kDebtLinkItem, 0, 0, code_type{});
    }
}

bool TPrchForm::putDebtLine(vx::DebtRegistration& aReg, const purchase_header_record_type& aHeader,
                            const CustomerDebtCards& aCards, int32_t& aDebtLink, bool aMayAsk)
{
    const char kind = aHeader.InvType;
    int32_t chosen = kind == 'i' ? aCards.CreditL : aCards.CreditD;
    debtType = kind == 'i' ? drcrCUST : drcrVEND;
    if (aCards.Count > 1) {
        std::vector<const DebtCardEntry*> qualifying;
        const DebtCardEntry* linked = nullptr;
        const DebtCardEntry* preselected = nullptr;
        for (int i = 0; i < aCards.Count; ++i) {
            const DebtCardEntry& c = aCards.Cards[std::size_t(i)];
            if (!isDebtCardOfKind(c, kind))
                continue;
            qualifying.push_back(&c);
            if (aDebtLink != 0 && c.Position == aDebtLink)
                linked = &c;
            if (c.Position == chosen)
                preselected = &c;
        }
        const DebtCardEntry* taken = linked;
        if (!taken && qualifying.size() > 1) {
            if (!aMayAsk)
                return false;
            QStringList accounts;
            int index = 0;
            for (std::size_t i = 0; i < qualifying.size(); ++i) {
                accounts << qualifying[i]->CtrlAcct.text().trimmed();
                if (qualifying[i] == preselected)
                    index = int(i);
            }
            if (ChooseControlAccount(nullptr, QStringLiteral("Pasirinkite"), QString(), index, accounts) != vx::mrOk)
                return false;
            taken = qualifying[std::size_t(std::clamp(index, 0, int(qualifying.size()) - 1))];
        }
        if (taken) {
            chosen = taken->Position;
            debtType = taken->Class == 'D' ? drcrVEND : kind == 'i' ? drcrCUST : drcrCROSS;
        }
    }

    vx::TaxCodes codes(*Btr(dbWDED));
    vx::DebtDocumentLine line = debtLineOf(aHeader, *lnList, codes);
    if (debtType == drcrCUST || debtType == drcrCROSS)
        line.Repayment = !line.Repayment;  // the card's sides are the other way round
    if (debtType == drcrCROSS)
        line.Notes = QStringLiteral("Tarpusavio užskaita");
    if (chosen != 0) {
        if (!aReg.chooseCard(chosen))
            return false;
    } else {
        if (!aReg.newCard(vx::settingCode(DefaultPurchase, vx::gnrl::SupplierAcctAt), aHeader.From.Code.text()))
            return false;
        aDebtLink = 0;
    }
    aReg.putLine(line, 0);
    unseenLine_ = line;
    return true;
}

bool TPrchForm::registerDebtLine(const purchase_header_record_type& aHeader, const CustomerDebtCards& aCards,
                                 int32_t& aDebtLink)
{
    vx::DebtRegistration reg(this);
    dcForm = reg.card();
    if (!reg.card())
        return false;  // the debts password was refused
    if (!putDebtLine(reg, aHeader, aCards, aDebtLink, true))
        return false;
    opDone = opCanceled = opDestroyed = false;
    // A stored line ends the mark of a registration still to be made, in the same write.
    const auto linkSaved = [this](int32_t aCard, int32_t aLine) {
        if (aLine != 0)
            SaveLink(0, 0, kDebtLinkItem, aCard, 0, code_type{}, kDebtPendingItem, 0);
    };
    const vx::FormOutcome outcome = reg.wait(vx::registrationCursor(false), linkSaved);
    if (outcome == vx::FormOutcome::Done && reg.card() && reg.card()->iSel >= 0)
        aDebtLink = reg.card()->ldDataRef;
    return outcome != vx::FormOutcome::Terminated;
}

void TPrchForm::prepareUnseenDebtLine(bool aRenumbered)
{
    unseenDebt_.reset();
    const purchase_header_record_type& h = CurPcHd();
    // A renumbered purchase carries its number into the supplier's lines in the same
    // transaction; its line is left to the card its user sees after the save.
    if (!debtPlan_.Wanted || debtPlan_.Asked || aRenumbered || h.DebtLinkNo != 0 || ldBtr == nullptr)
        return;
    CustomerDebtCards cards;
    if (!FindCustomerDebtCards(h.From.Code, *Btr(dbDCHD), *Btr(dbACCT), cards) ||
        vx::drCrMode() == vx::gnrl::DrCrSeparately || cards.Debit != 0)
        return;
    auto reg = std::make_unique<vx::DebtRegistration>(this, vx::DebtRegistration::Unseen{});
    int32_t link = 0;
    if (!reg->card() || !putDebtLine(*reg, h, cards, link, false) || !reg->checkUnseen())
        return;
    unseenDebt_ = std::move(reg);
}

void TPrchForm::writeUnseenDebtLine()
{
    purchase_header_record_type& h = CurPcHd();
    unseenDebt_->saveInside(*this, unseenLine_);
    h.DebtLinkNo = unseenDebt_->card()->ldDataRef;
    h.DebtPending = 0;
    ldBtr->UpdateRecord();
}

QString TPrchForm::debtRefusal(const CustomerDebtCards* aCards) const
{
    const QString head = QStringLiteral("Pirkimo skola neužregistruota: ");
    if (vx::drCrMode() == vx::gnrl::DrCrSeparately)
        return head + QStringLiteral("skolų nuostata „Debetai/Kreditai“ yra „Atskirai“, o tada pirkimai skolų "
                                     "kortelėse neregistruojami (Paruošimas → Įmonės nuostatos → Skolos).");
    if (aCards && aCards->Debit != 0)
        return head + QStringLiteral("tiekėjas ") + Quoted(CurPcHd().From.Code.text()) +
               QStringLiteral(" turi D rūšies skolų kortelę, į kurią pirkimai neregistruojami.");
    return {};
}

void TPrchForm::clearDebtPending()
{
    if (CurPcHd().DebtPending != 0)
        SaveLink(kDebtPendingItem, 0, 0, 0, 0, code_type{});
}

void TPrchForm::SetData()
{
    TPrchFormLow::SetData();
    if (!Note().isEmpty() && Note() == debtRefusal(nullptr))
        ShowNote(QString());  // it told of another purchase's save
    vx::offerPendingDebtLine(
        *this, offeredAt_, [this] { return !glForm && !dcForm && !oaForm && debtLinePending(CurPcHd()); },
        QStringLiteral("Pirkimo skola dar neužregistruota tiekėjo ") + Quoted(CurPcHd().From.Code.text()) +
            QStringLiteral(" kortelėje. Ar užregistruoti dabar?"),
        [this] { LinkedDrCr(); });
}

// ---- the accountable person --------------------------------------------------------------

void TPrchForm::LinkedOA()
{
    if (ldMode != ldLOOKUP || ldDataRef == 0 || glForm || dcForm || oaForm)
        return;
    const purchase_header_record_type h = CurPcHd();
    const int32_t oaLink = h.oaLinkNo;
    PrchLinkLock lock(*this, bbiON_ACC);
    vx::OnAccRegistration reg(this);
    oaForm = reg.card();
    if (!reg.card())
        return;  // the personnel password was refused

    // The person of the linked line, when it is there.
    QString person;
    bool live = false;
    TVexaBtrieve& lines = *Btr(dbOALN);
    if (oaLink != 0 && vx::findEqual(lines, keys::OALN::No, &oaLink, sizeof oaLink)) {
        person = vx::rec<on_account_line_record_type>(lines).PersonCode.text().trimmed();
        live = true;
    }
    const auto hasCard = [this](const QString& aPerson) {
        person_code_type code{};
        code.setText(aPerson.left(11));
        return !aPerson.isEmpty() && vx::findEqual(*Btr(dbOAHD), keys::OAHD::PersonCode, code.Chars, sizeof code.Chars);
    };
    if (person.isEmpty() || !hasCard(person)) {
        // Owned by the card form, so it goes with it should the card close meanwhile.
        QPointer<TOnAccountForm> picker = new TOnAccountForm(reg.card());
        const int result = runPersonPicker ? runPersonPicker(*picker) : picker->exec();
        if (!picker || !reg.card())
            return;
        person = picker->PersCode.text().trimmed();
        const QString name = picker->PersName.text().trimmed();
        delete picker.data();
        if (result != vx::mrOk)
            return;
        if (!reg.choosePerson(person, h.Date))
            return;
        TOnAccForm& card = *reg.card();
        if (card.ldMode == ldADD) {
            on_account_header_record_type& oa = card.CurOaHd();
            if (!name.isEmpty())
                oa.Name.setText(name);
            oa.Balance = -h.Amount;
            oa.LastDate = h.Date;
            card.SetData();
        }
    } else if (!reg.choosePerson(person, h.Date)) {
        return;
    }

    vx::OnAccDocumentLine line;
    line.DocKind = dbPCHD;
    line.DocNo = h.PrchCode.text();
    line.Date = h.Date;
    line.Amount = h.Amount;
    line.Returned = true;
    reg.putLine(line, live ? oaLink : 0);
    if (TOnAccForm* card = reg.card()) {
        // The purchase's own row (its linked one, else the one just added at the end)
        // reports its line's number after the save.
        int own = card->sgLines->rowCount() - 1;
        for (int r = 0; live && r < card->sgLines->rowCount(); ++r)
            if (card->cellTag(TOnAccForm::colNo, r).toInt() == oaLink)
                own = r;
        if (own >= 0)
            card->setCellTag(TOnAccForm::colDate, own, TOnAccForm::kDocumentRowMark);
        card->sgLines->setFocus();
    }
    opDone = opCanceled = opDestroyed = false;
    // Only the purchase's own marked row is its line; a row merely selected is not.
    const auto linkSaved = [this, oaLink, &reg](int32_t) {
        const int32_t saved = reg.card() ? reg.card()->linkNo : 0;
        if (saved == 0 && oaLink != 0)
            SaveLink(0, 0, kOnAccLinkItem, 0, 0, code_type{});
        else if (saved != 0 && saved != oaLink)
            SaveLink(0, 0, kOnAccLinkItem, saved, 0, code_type{});
    };
    if (reg.wait(linkSaved) == vx::FormOutcome::Terminated)
        return;
    // A link to a line that went, or that is another person's now, is no link.
    const int32_t now = CurPcHd().oaLinkNo;
    if (now != 0) {
        person_code_type chosen{};
        chosen.setText(person.toUpper().left(11));
        const bool kept = vx::findEqual(lines, keys::OALN::No, &now, sizeof now) &&
                          vx::rec<on_account_line_record_type>(lines).PersonCode.raw() == chosen.raw();
        if (!kept)
            SaveLink(0, 0, kOnAccLinkItem, 0, 0, code_type{});
    }
}
