/*
 * Gives the money-document dialogs their shared behaviour over the MPTH file, limited to documents
 * whose type equals mpType. The save checks set ldError and then throw, so a failing check ends
 * the save. A registration runs inside a RegistrationScope: the opened form is held in glForm,
 * dcForm or oaForm, which makes Registering() true, and the resulting line number goes through
 * KeepLineLink into the order. Messages from a watched form are matched by file kind and tag
 * before they set an outcome flag. CurMpTh, DebtLine and PersonLine hand out live file buffers, so
 * a later read of the same file changes what they show.
 */
#include "cashbank/MP_Low.h"

#include "cashbank/MP_Number.h"
#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/DrCr_Dat.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/OnAcc_Dat.h"
#include "data/Utils.h"
#include "data/lBtrErr.h"
#include "debts/DebtRegistration.h"
#include "debts/DrCr_Dlg.h"
#include "ledger/AccountPick.h"
#include "ledger/Accounts.h"
#include "ledger/GlLink.h"
#include "ledger/LedgerRun.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/MyForms.h"
#include "shell/RegistrationCursor.h"
#include "shell/mmDropDownPanel.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QUuid>
#include <cstring>
#include <vector>

TMpLowForm::TMpLowForm(QWidget* aOwner, const QString& name, sb_set_type aUsedBtns)
    : TCustForm(aOwner, name, aUsedBtns)
{
    OpenBtrs(db_set_type{dbACCT});
}

TMpLowForm::~TMpLowForm() = default;

// Without an open file the caller gets a shared blank record, emptied on each such call so that
// values written to it earlier do not come back.
mp_trans_header_record_type& TMpLowForm::CurMpTh() const
{
    static mp_trans_header_record_type none{};
    TVexaBtrieve* f = Btr(dbMPTH);
    return f ? *static_cast<mp_trans_header_record_type*>(f->Data()) : (none = {});
}

bool TMpLowForm::Accept() { return Btr(dbMPTH) && CurMpTh().OrderType == mpType; }

void TMpLowForm::String2AddKey(const QString& aText, TKeyBuff& aKey) const { vx::moneyNumberKey(aText, mpType, aKey); }

bool TMpLowForm::IncrementNumber(QString& aText)
{
    TVexaBtrieve* mpth = Btr(dbMPTH);
    if (!mpth)
        return false;
    // The current address counts only when the dialog browses this very file; otherwise 0 tells
    // the routine there is no record to return to.
    return vx::nextMoneyNumber(*mpth, mpType, ldBtr == mpth ? ldDataRef : 0, aText);
}

void TMpLowForm::CheckNumber(const QString& aNumber)
{
    if (aNumber.trimmed().isEmpty()) {
        ldError = 1087;
        throw EVexadorException(1087, QStringLiteral("Nr."));
    }
    mp_trans_header_record_type& mp = CurMpTh();
    // The number is converted and padded or cut to the field's width, the same form oldCode has,
    // so that an unchanged number compares equal and needs no search.
    const QByteArray code = String2Kbl(aNumber).leftJustified(sizeof mp.Code.Chars, '\0', true);
    if (code == oldCode)
        return;
    TVexaBtrieve& mpth = *Btr(dbMPTH);
    TKeyBuff key{};
    std::memcpy(key, code.constData(), std::size_t(code.size()));
    key[sizeof mp.Code.Chars] = uint8_t(mpType);
    // The search reads into a buffer of its own, because the file's buffer holds the record being
    // edited.
    std::vector<uint8_t> found(mpth.RecSize());
    const ld_position_type position = mpth.ldPosition;
    int32_t ref = 0;
    mpth.FindRecord(keys::MPTH::CodeOrderType, key, ref, found.data());
    // The result is kept now, since the reread below is another operation on the same file.
    const bool taken = mpth.IsamOK;
    // The search moved the file's place; reading the current record by its address brings it back.
    // A record that no longer exists is tolerated, while any other error goes on to the caller.
    if (ldDataRef != 0) {
        try {
            TKeyBuff back{};
            int32_t at = ldDataRef;
            mpth.xGetRecord(mpth.KeyNumber(), back, at, found.data());
        } catch (const EBtrieveException& e) {
            if (e.ErrorCode() != vxbtr::kInvalidAddress)
                throw;
        }
    }
    // The position state is restored before the throw, so a refused number leaves the dialog where
    // it was.
    mpth.ldPosition = position;
    if (taken) {
        ldError = 1094;
        throw EVexadorException(1094, QStringLiteral("Nr. \"") + aNumber + QLatin1Char('"'));
    }
}

void TMpLowForm::CheckOpenDate(int32_t aDate)
{
    TPeriodRange range;
    if (IsOpenPeriodDate(aDate, range))
        return;
    ldError = 1104;
    throw EVexadorException(1104, IntDate2Str4(aDate),
                            QLatin1Char('[') + IntDate2Str4(range.First) + QLatin1Char(',') + IntDate2Str4(range.Last) +
                                QLatin1Char(']'));
}

void TMpLowForm::Clear()
{
    TCustForm::Clear();
    // An empty oldCode equals no padded number, so the next CheckNumber always searches the file.
    oldCode.clear();
}

void TMpLowForm::EditStart()
{
    TCustForm::EditStart();
    if (ldMode != ldEDIT)
        return;
    if (auto* date = findChild<TMyDateTimePicker*>(QStringLiteral("dtDate")))
        SetFocusedControl(date);
}

void TMpLowForm::EditCancel()
{
    TCustForm::EditCancel();
    // A cancel can leave a record of another type in view; the dialog is then emptied rather than
    // showing a document it does not handle.
    if (ldMode == ldLOOKUP && ldDataRef != 0 && !Accept())
        Clear();
}

void TMpLowForm::EditSave()
{
    // An engine that refuses a changed key 1 (status 10) has the record replaced, for this
    // save only.
    TVexaBtrieve* mpth = Btr(dbMPTH);
    if (!mpth) {
        TCustForm::EditSave();
        return;
    }
    // The tolerance lasts as long as this object, so it must stay a named local that outlives the
    // base save, including a save that throws.
    vx::KeyChangeTolerated tolerated(*mpth);
    TCustForm::EditSave();
}

void TMpLowForm::resetLinkFields()
{
    mp_trans_header_record_type& mp = CurMpTh();
    mp.Date = TodayDate;
    mp.TransNo = 0;
    mp.DebtLinkNo = 0;
    mp.oaLinkNo = 0;
    mp.DebtPending = 0;
    mp.Status = mpsISSUED;
    // A zero service date means none was set and stays zero; only a filled one moves to the
    // working date.
    if (mp.ServiceDate != 0)
        mp.ServiceDate = TodayDate;
}

void TMpLowForm::CopyStart()
{
    // The address is taken before AddStart, because the source is read again once the dialog is in
    // add mode.
    const int32_t source = ldDataRef;
    if (source == 0 || !ldBtr)
        return;
    AddStart();
    if (ldMode != ldADD)
        return;
    ldBtr->GetDirect(source);
    resetLinkFields();
    SetData();
    // The copy is a new document: its number is tested even when it is the source's.
    oldCode.clear();
    QString number;
    IncrementNumber(number);
    resetLinkFields();  // the number routine gave the buffer back as it was read
    CurMpTh().Code.setText(number);
}

void TMpLowForm::sbAcctClick(QObject* Sender)
{
    auto* edit = qobject_cast<TLookupEdit*>(Sender);
    if (!edit)
        return;
    // The pick arrives later as an event, so the asking edit is remembered. The pointer turns null
    // if the edit is destroyed meanwhile.
    accountAsker_ = edit;
    tmpStr = edit->text();
    vx::AskChartForAccount(vx::mainFormOf(this), tmpStr);
}

void TMpLowForm::accountPicked(int32_t aPosition)
{
    // A summary account is no account of a document line: the pick is ignored.
    const auto detail = [](const account_record_type& a) { return a.AccType == 'D'; };
    if (vx::takeAccountAt(Btr(dbACCT), accountAsker_, aPosition, detail) == vx::AccountPick::Taken) {
        ChangesPending = true;
        if (QToolButton* save = Button(bbiSAVE))
            save->setEnabled(true);
    }
}

void TMpLowForm::WatchLinkedForm(QWidget* aForm, db_type aKind)
{
    switch (aKind) {
    case dbGLTH: glForm = aForm; break;
    case dbDCHD: dcForm = aForm; break;
    case dbOAHD: oaForm = aForm; break;
    default: return;
    }
    // The tag is a fresh 16-bit value, which fits the low word linkedFormReports compares, so a
    // late message from an earlier form is unlikely to be taken for this one's.
    vx::setControlTag(aForm, QUuid::createUuid().data2);
    opDone = false;
    opCanceled = false;
    opDestroyed = false;
}

// The result points into the DCLN buffer and holds only until the next read of that file; callers
// copy what they need later. Numbers of 0 or below are not searched for.
const drcr_line_record_type* TMpLowForm::DebtLine(int32_t aNo)
{
    TVexaBtrieve* lines = Btr(dbDCLN);
    if (!lines || aNo <= 0 || !vx::findEqual(*lines, keys::DCLN::No, &aNo, sizeof aNo))
        return nullptr;
    return &vx::rec<drcr_line_record_type>(*lines);
}

const on_account_line_record_type* TMpLowForm::PersonLine(int32_t aNo)
{
    TVexaBtrieve* lines = Btr(dbOALN);
    if (!lines || aNo <= 0 || !vx::findEqual(*lines, keys::OALN::No, &aNo, sizeof aNo))
        return nullptr;
    return &vx::rec<on_account_line_record_type>(*lines);
}

// Suppose TransNo is 120 and that entry is gone, while the payee's debt line carries entry 85: the
// result is 85 with aThroughDebt set. If 85 is gone too, 120 comes back unchanged. The debt line
// is copied out before its entry is looked up, so CtrlF10Click can use it for a proposal even when
// no entry is found.
int32_t TMpLowForm::OrderEntry(bool& aThroughDebt, drcr_line_record_type* aDebtLine)
{
    const mp_trans_header_record_type& mp = CurMpTh();
    TVexaBtrieve& headers = *Btr(dbGLTH);
    aThroughDebt = false;
    if (aDebtLine)
        *aDebtLine = {};
    int32_t own = mp.TransNo;
    if (own != 0 && vx::findEqual(headers, keys::GLTH::HeaderNo, &own, sizeof own))
        return own;
    const drcr_line_record_type* l = DebtLine(mp.DebtLinkNo);
    if (!l || l->Code.raw() != mp.Payee.Code.raw())
        return mp.TransNo;
    if (aDebtLine)
        *aDebtLine = *l;
    int32_t entry = l->TransNo;
    if (entry <= 0 || !vx::findEqual(headers, keys::GLTH::HeaderNo, &entry, sizeof entry))
        return mp.TransNo;
    aThroughDebt = true;
    return entry;
}

void TMpLowForm::OpenOrderEntry(int32_t aEntry, bool aThroughDebt, const vx::GlProposal& aProposal)
{
    RegistrationScope scope(*this);
    vx::GlWaitOptions options;
    options.Cursor = vx::registrationCursor(true);
    // Storing the form as soon as it opens is what makes Registering() true during the wait.
    options.Opened = [this](QWidget* aForm) { glForm = aForm; };
    // An entry reached through the debt line stays the debt line's.
    const vx::GlSaveLink link = [this, aThroughDebt](int32_t aHeaderNo) {
        if (!aThroughDebt)
            SaveLink(vx::mpTransNo, aHeaderNo, 0, 0, 0, code_type{});
    };
    vx::OpenJournalEntry(this, aEntry, aProposal, link, options);
}

std::optional<int32_t> TMpLowForm::PutDebtLine(vx::DebtRegistration& aCard, uint8_t aDocKind, bool aRepayment,
                                               int32_t aOld)
{
    const mp_trans_header_record_type mp = CurMpTh();
    const drcr_header_record_type& card = aCard.card()->CurDcHd();
    const drcr_line_record_type* stored = DebtLine(aOld);
    // The old line is reopened only if both its control account and its code match the open card;
    // otherwise 0 asks for a new line, and the link changes once that is saved.
    const int32_t linked =
        stored && vx::sameCode(stored->CtrlAcct, card.CtrlAcct) && vx::sameCode(stored->Code, card.Code) ? aOld : 0;
    vx::DebtDocumentLine line;
    line.DocKind = aDocKind;
    line.DocNo = mp.Code.text();
    line.Date = mp.Date;
    line.Amount = mp.Payer.Amount;
    line.Repayment = aRepayment;
    aCard.putLine(line, linked);
    // The link is stored from within the wait as well; the caller's own KeepLineLink then works
    // from the same old value.
    const auto linkSaved = [this, aOld](int32_t, int32_t aLine) {
        KeepLineLink(vx::mpDebtLink, aOld, aLine != 0 ? aLine : aOld);
    };
    const vx::FormOutcome outcome = aCard.wait(vx::registrationCursor(false), linkSaved);
    if (outcome == vx::FormOutcome::Terminated)
        return std::nullopt;
    // Any outcome but Done counts as nothing saved, and the old number is returned for the caller
    // to test.
    const int32_t saved = outcome == vx::FormOutcome::Done ? aCard.savedLineNo() : 0;
    return saved != 0 ? saved : aOld;
}

// With old 40 and new 52, item aItem becomes 52, and for a debt link the pending mark becomes 0 in
// the same write; a new value of 0 leaves the mark as it was. With both at 40 the stored line is
// read: if it is not this order's the link is cleared, and if it is, only a leftover mark is
// cleared. With both at 0 nothing is written.
void TMpLowForm::KeepLineLink(int aItem, int32_t aOld, int32_t aNew, const QByteArray& aPerson)
{
    // A debt line kept ends the mark of one still to be made, in the same write.
    const bool debt = aItem == vx::mpDebtLink;
    const int markItem = debt ? int(vx::mpDebtPending) : 0;
    const int32_t mark = CurMpTh().DebtPending;
    if (aNew != aOld) {
        SaveLink(aItem, aNew, 0, 0, 0, code_type{}, markItem, aNew != 0 ? 0 : mark);
        return;
    }
    if (aOld == 0)
        return;
    const mp_trans_header_record_type& mp = CurMpTh();
    bool own = false;
    if (debt) {
        const drcr_line_record_type* l = DebtLine(aOld);
        own = l && l->Code.raw() == mp.Payee.Code.raw() && l->Doc.Code.raw() == mp.Code.raw();
    } else {
        const on_account_line_record_type* l = PersonLine(aOld);
        own = l && l->PersonCode.raw() == aPerson;
    }
    if (!own)
        SaveLink(aItem, 0, 0, 0, 0, code_type{});
    else if (debt && mark != 0)
        SaveLink(markItem, 0, 0, 0, 0, code_type{});
}

TMpLowForm::RegistrationScope::~RegistrationScope()
{
    // The dialog may have been destroyed during the wait; the QPointer is then null and nothing of
    // it is touched.
    if (!form_)
        return;
    form_->glForm = nullptr;
    form_->dcForm = nullptr;
    form_->oaForm = nullptr;
    if (!QCoreApplication::closingDown())
        form_->RegistrationEnded();
}

bool TMpLowForm::linkedFormReports(const TWindowMessage& m) const
{
    const QWidget* form = nullptr;
    // The low byte of WParam names the file kind and so the form to compare; the low word of
    // LParam carries the tag. A kind that is not being waited for reports nothing.
    switch (m.WParam & 0xFF) {
    case dbGLTH: form = glForm; break;
    case dbDCHD: form = dcForm; break;
    case dbOAHD: form = oaForm; break;
    default: return false;
    }
    if (!form)
        return false;
    return (m.LParam & 0xFFFF) == (vx::controlTag(form) & 0xFFFF);
}

bool TMpLowForm::event(QEvent* e)
{
    if (vx::chartPick(e, [this](int32_t aPosition) { accountPicked(aPosition); }))
        return true;
    const int type = int(e->type());
    if (type == WM_DBCANCELED || type == WM_DBCLOSED) {
        const bool handled = TCustForm::event(e);
        if (linkedFormReports(*static_cast<const TWindowMessage*>(e))) {
            if (type == WM_DBCANCELED)
                opCanceled = true;
            else
                opDestroyed = true;
        }
        return handled;
    }
    return TCustForm::event(e);
}

void TMpLowForm::WMDbChanged(const TWindowMessage& m)
{
    TCustForm::WMDbChanged(m);
    if (linkedFormReports(m))
        opDone = true;
}

bool TMpLowForm::eventFilter(QObject* watched, QEvent* e)
{
    // The filter runs before the box handles its own paint event, so the paper form lies under
    // whatever the box draws afterwards.
    if (e->type() == QEvent::Paint && watched == gb && gb)
        FormPaint(gb);
    return TCustForm::eventFilter(watched, e);
}

void TMpLowForm::FormPaint(QWidget* aBox)
{
    if (BackgroundBitmap.isNull())
        return;
    QPainter p(aBox);
    // The picture is scaled to the box less its margins: a box of 600 by 400 gets it at (2, 5),
    // 596 wide and 370 high.
    p.drawPixmap(aBox->rect().adjusted(2, 5, -2, -25), BackgroundBitmap);
    if (auto* list = findChild<TLookupListView*>(QStringLiteral("LookupMP")); list && list->isVisible())
        list->verticalScrollBar()->show();
}
