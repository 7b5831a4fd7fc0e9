#include "debts/DebtRegistration.h"

#include "data/ChangeStamp.h"
#include "data/DrCr_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "debts/DrCrCard.h"
#include "debts/DrCrLines.h"
#include "debts/DrCr_Dlg.h"
#include "ledger/GlLink.h"
#include "shell/DialogTransaction.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

namespace vx {

namespace {

code_type codeOf(const QString& aText)
{
    code_type c{};
    c.setRaw(String2Kbl(aText.trimmed().toUpper()).left(int(sizeof c.Chars)));
    return c;
}

// A document number as a line stores it: at most 20 characters and a NUL.
void setDocNo(long_code_type& aCode, const QString& aText)
{
    aCode.setRaw(String2Kbl(aText).left(int(sizeof aCode.Chars) - 1));
}

TDrCrForm* newTaggedCard(QWidget* aOwner)
{
    auto* card = new TDrCrForm(aOwner);
    setControlTag(card, newFormTag());
    return card;
}

// The index in the card's list of the document's own line, -1 when it has none.
int32_t documentLine(const TDrCrForm& aCard, const DebtDocumentLine& aLine, int32_t aLinkedNo)
{
    const TDrCrLineCollection& lines = *aCard.lnList;
    if (aLinkedNo != 0)
        for (int32_t i = 0; i < lines.Count(); ++i)
            if (lines.At(i)->Line.No == aLinkedNo)
                return i;
    long_code_type number{};
    setDocNo(number, aLine.DocNo);
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const drcr_line_record_type& l = lines.At(i)->Line;
        if (l.Doc.Db == aLine.DocKind && l.Doc.Code.raw() == number.raw() && l.Date == aLine.Date)
            return i;
    }
    return -1;
}

}  // namespace

DebtRegistration::DebtRegistration(QWidget* aDocument) : document_(aDocument)
{
    card_ = newTaggedCard(aDocument->parentWidget());
    card_->SaveWithLine = true;
    // Heard from before the card shows: a refused password closes it at once.
    watch_ = std::make_unique<FormOutcomeWatch>(aDocument, dbDCHD, controlTag(card_));
    card_->ShowBuilt();
    if (card_ && !card_->ldBtr)
        delete card_.data();  // it closed unopened (a refused password), with no word to wait for
}

DebtRegistration::DebtRegistration(QWidget* aDocument, Unseen) : document_(aDocument)
{
    card_ = newTaggedCard(aDocument->parentWidget());
    card_->RaiseRefusals = true;
    card_->setAttribute(Qt::WA_DontShowOnScreen);
    try {
        card_->ShowBuilt();
    } catch (...) {
        delete card_.data();  // a file it could not open: no card is left behind
        throw;
    }
    if (card_ && !card_->ldBtr)
        delete card_.data();
}

DebtRegistration::~DebtRegistration()
{
    watch_.reset();
    delete card_.data();
}

TDrCrForm* DebtRegistration::card() const { return card_.data(); }

bool DebtRegistration::chooseCard(int32_t aPosition)
{
    if (!card_ || !card_->ldBtr)
        return false;
    TDrCrForm& card = *card_;
    card.ldMode = ldLOOKUP;
    card.ldBtr->SetKeyNumber(keys::DCHD::CodeCtrlAcctType);
    if (!card.ShowRecordAt(aPosition))
        return false;
    try {
        card.EditStart();
    } catch (const EVexadorException& e) {
        ShowError(e.message());  // the edit password refused
    }
    return card_ && card.ldMode == ldEDIT;
}

bool DebtRegistration::newCard(const QString& aCtrlAcct, const QString& aCode)
{
    if (!card_ || !card_->ldBtr)
        return false;
    TDrCrForm& card = *card_;
    card.ldMode = ldLOOKUP;
    card.ldDataRef = 0;
    card.Clear();
    drcr_header_record_type& h = card.CurDcHd();
    h._Type = card.dcType;
    h.CtrlAcct = codeOf(aCtrlAcct);
    h.Code = codeOf(aCode);
    card.SetData();
    try {
        card.EditStart();
    } catch (const EVexadorException& e) {
        ShowError(e.message());
        return false;
    }
    if (!card_ || card.ldMode != ldEDIT)
        return false;
    card.ldMode = ldADD;  // the save inserts the header
    return true;
}

void DebtRegistration::putLine(const DebtDocumentLine& aLine, int32_t aLinkedNo)
{
    if (!card_ || card_->ldMode == ldLOOKUP || card_->emp)
        return;
    TDrCrForm& card = *card_;
    const int32_t own = documentLine(card, aLine, aLinkedNo);
    if (own >= 0 && own < card.lbLines->count()) {
        card.iSel = own;
        card.lbLines->setCurrentRow(own);
        card.LineSelect(1);
        card.LineEdit();
        return;
    }
    auto* line = new drcr_line_class_type();
    drcr_line_record_type& l = line->Line;
    const drcr_header_record_type& h = card.CurDcHd();
    l._Type = h._Type;
    l.CtrlAcct = h.CtrlAcct;
    l.Code = h.Code;
    l.Date = aLine.Date;
    l.Doc.Db = aLine.DocKind;
    setDocNo(l.Doc.Code, aLine.DocNo);
    (aLine.Repayment ? l.CR : l.DB) = aLine.Amount;
    l.Notes.setText(aLine.Notes);
    if (card.cryFlag) {
        l.Cash.Currency.Rate2015 = 1;
        l.Cash.DB = l.DB;
        l.Cash.CR = l.CR;
        l.Cash.Discount = l.Discount[0];
    }
    l.tmpNo = kNewDrCrLineNo;
    card.emp = line;
    card.LineCurDate = l.Date;
    card.lnMode = aLine.Repayment ? crlnRETURNED : crlnTAKEN;
    card.LineEditStart();
    card.EditLine();
}

namespace {

// The No of the line at the card's selection as its save has just stored it: the save
// empties the card's list, and a reload gives the stored lines in the list's order.
int32_t selectedStoredLine(TDrCrForm& aCard)
{
    if (aCard.iSel < 0)
        return 0;
    TxBtrieve& lines = *aCard.Btr(dbDCLN);
    TDrCrLineCollection stored(1, aCard.cryFlag, 1);
    stored.Duplicates = true;
    loadCardLines(lines, cardKeyOf(aCard.CurDcHd()), stored, lines.RecordCount());
    return aCard.iSel < stored.Count() ? stored.At(aCard.iSel)->Line.No : 0;
}

}  // namespace

FormOutcome DebtRegistration::wait(const QCursor& aCursor,
                                   const std::function<void(int32_t aCardPosition, int32_t aLineNo)>& aLink)
{
    savedNo_ = 0;
    auto* document = dynamic_cast<TLookupForm*>(document_.data());
    std::optional<JoinedSave> joined;
    // A stored document's link is written inside the card's save; one being edited keeps
    // the link in its edit, which waits for the commit.
    if (card_ && document && document->ldMode == ldLOOKUP)
        joined.emplace(*card_, *document, [card = card_.data(), &aLink] {
            aLink(card->ldDataRef, selectedStoredLine(*card));
        });
    const FormOutcome outcome = watch_->wait(card_, aCursor);
    if (joined && joined->Undone() && document_)
        document->RereadPosition();
    if (outcome == FormOutcome::Done && card_) {
        const TDrCrForm& card = *card_;
        if (card.iSel >= 0 && card.iSel < card.lnList->Count())
            savedNo_ = card.lnList->At(card.iSel)->Line.No;
        // A save that wrote nothing (the card unchanged) had no transaction to join.
        if (!(joined && joined->Committed()))
            aLink(card.ldDataRef, savedNo_);
    }
    return outcome;
}

bool DebtRegistration::checkUnseen()
{
    if (!card_ || card_->ldMode == ldLOOKUP)
        return false;
    TDrCrForm& card = *card_;
    card.LineSave();
    if (card.emp)
        return false;
    try {
        card.GetData();
    } catch (const EVexadorException&) {
        return false;  // the card refuses it: its user is shown why on the card itself
    }
    return card_ && card.ldError == 0;
}

int32_t DebtRegistration::saveInside(TLookupForm& aHost, const DebtDocumentLine& aLine)
{
    if (!card_)
        throw AssertionFailure(QStringLiteral("DebtRegistration -> no card to save"));
    TDrCrForm& card = *card_;
    {
        TransactionGuest guest(aHost, card);
        card.EditSave();
    }
    if (!card_ || card.ldMode != ldLOOKUP)
        throw EVexadorException(card_ && card.ldError != 0 ? card.ldError : 1025);
    long_code_type number{};
    setDocNo(number, aLine.DocNo);
    if (card.iSel >= 0 && card.iSel < card.lnList->Count()) {
        const drcr_line_record_type& l = card.lnList->At(card.iSel)->Line;
        if (l.Doc.Db == aLine.DocKind && l.Doc.Code.raw() == number.raw() && l.No != 0)
            return l.No;
    }
    throw AssertionFailure(QStringLiteral("DebtRegistration -> the saved line is not the document's"));
}

void offerPendingDebtLine(TLookupForm& aDocument, int32_t& aOfferedAt, const std::function<bool()>& aPending,
                          const QString& aQuestion, const std::function<void()>& aFinish,
                          const std::function<void()>& aDeclined)
{
    if (aDocument.ldMode != ldLOOKUP || aDocument.ldDataRef == aOfferedAt)
        return;
    aOfferedAt = 0;
    if (aDocument.ldDataRef == 0 || !aPending())
        return;
    aOfferedAt = aDocument.ldDataRef;
    // A refresh or a navigation must not wait on the question.
    QTimer::singleShot(0, &aDocument,
                       [document = &aDocument, at = aDocument.ldDataRef, aPending, aQuestion, aFinish, aDeclined] {
                           if (document->ldMode != ldLOOKUP || document->ldDataRef != at || !aPending())
                               return;
                           if (ConfirmYesNo(aQuestion) == vx::mrYes)
                               aFinish();
                           else if (aDeclined)
                               aDeclined();
                       });
}

// ---- the bank import -------------------------------------------------------------------

DebtBatch::DebtBatch(QWidget* aMainWindow, TLookupForm* aHost) : card_(newTaggedCard(aMainWindow)), host_(aHost)
{
    card_->RaiseRefusals = true;
    card_->RowsShown = false;  // a statement's thousand saves each reload the card
    card_->ReloadAfterSave = false;  // the next repayment reads its card anyway
    // Shown only for its opening (the password, the files): the run's card is never looked
    // at, and painting it after each save cost as much as the save.
    card_->setAttribute(Qt::WA_DontShowOnScreen);
    card_->ShowBuilt();
    if (card_)
        card_->setUpdatesEnabled(false);
}

DebtBatch::~DebtBatch() { delete card_.data(); }

bool DebtBatch::ready() const { return card_ && card_->ldBtr; }

bool DebtBatch::putRepayment(int32_t aCardPosition, const DebtRepayment* aRepayment)
{
    if (!ready())
        throw EVexadorException(1025);  // the debts password was refused
    TDrCrForm& card = *card_;
    card.ldMode = ldLOOKUP;
    card.ldDataRef = aCardPosition;
    card.ldBtr->SetKeyNumber(keys::DCHD::CodeCtrlAcctType);
    try {
        card.ldBtr->GetDirect(aCardPosition);
    } catch (const EBtrieveException& e) {
        if (e.ErrorCode() != vxbtr::kInvalidAddress)
            throw;
        return false;  // the card went meanwhile
    }
    if (static_cast<const drcr_header_record_type*>(card.ldBtr->Data())->_Type != card.dcType)
        throw AssertionFailure(QStringLiteral("DebtBatch -> a card of another kind"));
    card.ldBtr->ldPosition = ldpMIDDLE;
    // The card checked just before its save is on the form still, unless a file it was read
    // from changed since; the journal entry saved in between may be one its lines name.
    const bool kept = aRepayment && checked_ == aCardPosition && checkedStamps_[0] != 0 && cardStamps() == checkedStamps_;
    checked_ = 0;
    if (kept)
        card.RecheckLinks();
    else
        card.SetData();
    if (!aRepayment)
        return true;
    card.lnMode = crlnRETURNED;
    const drcr_header_record_type& h = card.CurDcHd();
    auto line = std::make_unique<drcr_line_class_type>();
    drcr_line_record_type& l = line->Line;
    l._Type = h._Type;
    l.CtrlAcct = h.CtrlAcct;
    l.Code = h.Code;
    l.LineNo = 0;
    l.Date = aRepayment->Date;
    l.TransNo = aRepayment->TransNo;
    l.Doc.Db = 0;
    setDocNo(l.Doc.Code, aRepayment->Reference);
    l.CR = aRepayment->Amount;
    l.Notes.setText(aRepayment->Notes);
    l.tmpNo = kNewDrCrLineNo;
    l.docTransNo = 0;
    if (card.lnList->Insert(std::move(line)))
        throw AssertionFailure(QStringLiteral("ERROR in DRCR_DLG.SetData: item not inserted"));
    card.ChangesPending = true;
    return true;
}

bool DebtBatch::checkCard(int32_t aCardPosition)
{
    if (!putRepayment(aCardPosition, nullptr))
        return false;
    card_->GetData();
    checked_ = aCardPosition;
    checkedStamps_ = cardStamps();
    return true;
}

std::array<uint64_t, 6> DebtBatch::cardStamps() const
{
    std::array<uint64_t, 6> stamps{};
    const db_type files[] = {dbDCLN, dbDCHD, dbCUST, dbACCT, dbINVC, dbPCHD};
    static_assert(std::size(files) == std::tuple_size_v<decltype(stamps)>);
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        const TVexaBtrieve* f = card_->Btr(files[i]);
        stamps[i] = f ? changeStamp(*f) : 0;
    }
    return stamps;
}

int32_t DebtBatch::saveRepayment(int32_t aCardPosition, const DebtRepayment& aRepayment)
{
    if (!putRepayment(aCardPosition, &aRepayment))
        return 0;
    TDrCrForm& card = *card_;
    {
        std::optional<TransactionGuest> guest;
        if (host_)
            guest.emplace(*host_, card);
        card.EditSave();
    }
    QCoreApplication::processEvents();
    if (!card_)
        return 0;
    if (card.ChangesPending)
        throw EVexadorException(card.ldError);
    long_code_type reference{};
    setDocNo(reference, aRepayment.Reference);
    // A journal entry is linked to one line of the file at most: the saved one, if it is
    // the repayment's.
    if (aRepayment.TransNo != 0) {
        TxBtrieve& dcln = *card.Btr(dbDCLN);
        TKeyBuff key{};
        std::memcpy(key, &aRepayment.TransNo, sizeof aRepayment.TransNo);
        drcr_line_record_type l{};
        int32_t ref = 0;
        dcln.FindRecord(keys::DCLN::TransNo, key, ref, &l);
        const drcr_header_record_type& h = card.CurDcHd();
        if (dcln.IsamOK && l.Date == aRepayment.Date && l.Doc.Code.raw() == reference.raw() && l._Type == h._Type &&
            l.CtrlAcct.raw() == h.CtrlAcct.raw() && l.Code.raw() == h.Code.raw())
            return l.No;
    }
    // The file numbers a new line above every stored one.
    card.SetData();
    int32_t saved = 0;
    for (const drcr_line_class_type* item : *card.lnList) {
        const drcr_line_record_type& stored = item->Line;
        if (stored.TransNo == aRepayment.TransNo && stored.Date == aRepayment.Date &&
            stored.Doc.Code.raw() == reference.raw())
            saved = std::max(saved, stored.No);
    }
    return saved;
}

}  // namespace vx
