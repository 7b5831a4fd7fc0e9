#include "debts/OnAccRegistration.h"

#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/OnAcc_Dat.h"
#include "data/Pers_Dat.h"
#include "debts/OnAccDlg.h"
#include "ledger/GlLink.h"
#include "shell/Comps.h"
#include "shell/DialogTransaction.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"

#include <QWidget>
#include <cstring>
#include <optional>

namespace vx {

namespace {

constexpr int kPersonCodeLength = 11;

person_code_type personOf(const QString& aText)
{
    person_code_type code{};
    code.setText(aText.trimmed().toUpper().left(kPersonCodeLength));
    return code;
}

TOnAccForm* newTaggedPersonCard(QWidget* aOwner)
{
    auto* card = new TOnAccForm(aOwner);
    setControlTag(card, newFormTag());
    return card;
}

// The person's card read into the card's buffer and made its position; false without one.
bool findCard(TOnAccForm& aCard, const person_code_type& aPerson)
{
    TKeyBuff key{};
    std::memcpy(key, aPerson.Chars, sizeof aPerson.Chars);
    int32_t ref = 0;
    aCard.ldBtr->SetKeyNumber(keys::OAHD::PersonCode);
    aCard.ldBtr->FindRecord(keys::OAHD::PersonCode, key, ref, aCard.ldBtr->Data());
    if (!aCard.ldBtr->IsamOK)
        return false;
    aCard.ldDataRef = ref;
    aCard.ldBtr->ldPosition = ldpMIDDLE;
    return true;
}

}  // namespace

OnAccRegistration::OnAccRegistration(QWidget* aDocument) : document_(aDocument)
{
    card_ = newTaggedPersonCard(aDocument->parentWidget());
    // Heard from before the card shows: a refused password closes it at once.
    watch_ = std::make_unique<FormOutcomeWatch>(aDocument, dbOAHD, controlTag(card_));
    card_->ShowBuilt();
    if (card_ && !card_->ldBtr)
        delete card_.data();  // it closed unopened, with no word to wait for
}

OnAccRegistration::~OnAccRegistration()
{
    watch_.reset();
    delete card_.data();
}

TOnAccForm* OnAccRegistration::card() const { return card_.data(); }

bool OnAccRegistration::choosePerson(const QString& aPerson, int32_t aDate)
{
    if (!card_ || !card_->ldBtr)
        return false;
    TOnAccForm& card = *card_;
    const person_code_type person = personOf(aPerson);
    card.ldMode = ldLOOKUP;
    try {
        if (findCard(card, person)) {
            card.SetData();
            card.EditStart();
            return card_ && card.ldMode == ldEDIT;
        }
        card.AddStart();
    } catch (const EVexadorException& e) {
        ShowError(e.message());  // the edit or add password refused
        return false;
    }
    on_account_header_record_type& h = card.CurOaHd();
    h.PersonCode = person;
    h.LastDate = aDate;
    person_record_type p{};
    TKeyBuff key{};
    std::memcpy(key, person.Chars, sizeof person.Chars);
    int32_t ref = 0;
    card.Btr(dbPERS)->FindRecord(keys::PERS::PersonCode, key, ref, &p);
    if (card.Btr(dbPERS)->IsamOK) {
        h.Name = p.Name;
        h.ControlAcct = p.ControlAcct;
    }
    card.SetData();
    return card.ldMode == ldADD;
}

void OnAccRegistration::putLine(const OnAccDocumentLine& aLine, int32_t aLinkedNo)
{
    if (!card_ || card_->ldMode == ldLOOKUP)
        return;
    TOnAccForm& card = *card_;
    if (aLinkedNo != 0)
        for (int r = 0; r < card.sgLines->rowCount(); ++r)
            if (card.cellTag(TOnAccForm::colNo, r).toInt() == aLinkedNo) {
                card.SelectLine(r);
                card.rSel = r;
                return;
            }
    const int row = card.AddDocumentRow(aLine.Date, aLine.DocKind, aLine.DocNo, aLine.Amount, aLine.Returned);
    // A new row of these kinds is reported through linkNo; any other through its place.
    if (aLine.DocKind != dbMPTH && aLine.DocKind != dbPCHD)
        card.rSel = row;
}

FormOutcome OnAccRegistration::wait(const std::function<void(int32_t aLineNo)>& aLink)
{
    savedNo_ = 0;
    auto* document = dynamic_cast<TLookupForm*>(document_.data());
    std::optional<JoinedSave> joined;
    // A stored document's link is written inside the card's save; one being edited keeps
    // the link in its edit, which waits for the commit.
    if (card_ && document && document->ldMode == ldLOOKUP)
        joined.emplace(*card_, *document, [card = card_.data(), &aLink] {
            // Inside the save the edited list holds the numbers the file gave its new lines.
            int32_t no = card->linkNo;
            if (no == 0 && card->rSel >= 0 && card->rSel < card->newList->Count())
                no = card->newList->At(card->rSel)->Line.No;
            aLink(no);
        });
    const FormOutcome outcome = watch_->wait(card_, Qt::BusyCursor);
    if (joined && joined->Undone() && document_)
        document->RereadPosition();
    if (outcome == FormOutcome::Done && card_) {
        const TOnAccForm& card = *card_;
        if (card.linkNo != 0)
            savedNo_ = card.linkNo;
        else if (card.rSel >= 0 && card.rSel < card.lnList->Count())
            savedNo_ = card.lnList->At(card.rSel)->Line.No;
        // A save that wrote nothing (the card unchanged) had no transaction to join.
        if (!(joined && joined->Committed()))
            aLink(savedNo_);
    }
    return outcome;
}

// ---- the bank import -------------------------------------------------------------------

OnAccBatch::OnAccBatch(QWidget* aMainWindow, TLookupForm* aHost) : card_(newTaggedPersonCard(aMainWindow)), host_(aHost)
{
    card_->RaiseRefusals = true;
    // Shown only for its opening (the password, the files): the run's card is never looked
    // at, and painting it after each save cost as much as the save.
    card_->setAttribute(Qt::WA_DontShowOnScreen);
    card_->ShowBuilt();
    if (card_)
        card_->setUpdatesEnabled(false);
}

OnAccBatch::~OnAccBatch() { delete card_.data(); }

bool OnAccBatch::ready() const { return card_ && card_->ldBtr; }

int32_t OnAccBatch::saveLine(const QString& aPerson, const OnAccBatchLine& aLine)
{
    if (!card_ || !card_->ldBtr)
        throw EVexadorException(1025);  // the personnel password was refused
    TOnAccForm& card = *card_;
    card.ldMode = ldLOOKUP;
    const person_code_type person = personOf(aPerson);
    if (!findCard(card, person))
        return 0;
    TVexaBtrieve& oaln = *card.Btr(dbOALN);
    int32_t no = 0;
    bool joined = false;
    {
        std::optional<TransactionGuest> guest;
        if (host_)
            guest.emplace(*host_, card);
        DialogTransaction tx(card);
        on_account_line_record_type l{};
        l.PersonCode = person;
        l.LineNo = 0;
        l.TransNo = aLine.TransNo;
        l.Date = aLine.Date;
        l.Doc.Db = 0;
        l.Doc.Code.setRaw(String2Kbl(aLine.Reference).left(20));
        l.Amount = aLine.Amount;
        l.Notes.setText(aLine.Notes);
        std::memcpy(oaln.Data(), &l, sizeof l);
        oaln.InsertRecord();
        oaln.GetDirect(oaln.Position());
        no = static_cast<const on_account_line_record_type*>(oaln.Data())->No;
        card.SetData();
        card.GetData();  // the balance over every line, the new one with them
        card.ldBtr->UpdateRecord();
        joined = tx.Joined();
        tx.Commit();
    }
    if (joined) {
        const QPointer<TOnAccForm> self = card_;
        DialogTransaction::AfterCommit([self] {
            if (self)
                self->SendToForms(WM_DBCHANGED, dbOAHD, false);
        });
    } else {
        card.SendToForms(WM_DBCHANGED, dbOAHD, false);
    }
    card.SetData();
    return no;
}

}  // namespace vx
