// The invoice dialog's save: what the status asks of the stock, decided with the user before
// the transaction, then done in the transaction with the header, the line rewrite, the
// buyer's last payment and a changed number carried; the follow-up debt and journal questions
// after it.
#include "sales/Inv_Dlg.h"

#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/DocStatus.h"
#include "data/FixedPoint.h"
#include "data/LineRewrite.h"
#include "data/DUtils.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"
#include "sales/InvNumberCarry.h"
#include "shell/AccessGate.h"
#include "shell/Comps.h"
#include "shell/ExceptionReport.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"
#include "stock/CardLines.h"
#include "stock/PrMovDlg.h"
#include "stock/PrMvcDlg.h"
#include "stock/ProdMove.h"
#include "stock/ProdPrce.h"
#include "stock/Prod_Off.h"
#include "stock/prod_del.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QTableWidget>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Bits 1 and 2 set together answer the stock questions with yes. Bit 4 drops the debt question,
// and bit 8 then has the entry made unasked. Bit 16 drops the journal question, and bit 32 then
// leaves the linked entry out.
uint8_t questionFlags() { return vx::byteAt(DefaultInvoice, vx::gnrl::QuestionFlagsAt); }
bool production() { return vx::byteAt(DefaultInvoice, vx::gnrl::ProductionAt) == 'T'; }
bool yes(const QString& aQuestion) { return ConfirmYesNo(aQuestion) == vx::mrYes; }
// The stock state a status stands for when no stock is moved.
char modeOfStatus(char aStatus, char aMode)
{
    // Paid and issued give the same state, since a payment moves no goods. A status not listed
    // keeps the mode it came with.
    switch (aStatus) {
    case invsPAID:
    case invsISSUED: return invmISSUED;
    case invsRETURNED: return invmRETURNED;
    case invsWRITTEN_OFF: return invmWRITTEN_OFF;
    case invsPREPARED: return invmNONE;
    case invsORDERED: return invmRESERVED;
    case invsREPRICED: return invmREPRICED;
    case invsMOVED: return invmMOVED;
    default: return aMode;
    }
}

// A code filled with spaces or with NULs counts as blank. The save reads a blank oldCode as an
// invoice that has no stored number yet.
bool blank(const long_code_type& aCode) { return QByteArray(aCode.Chars, sizeof aCode.Chars).trimmed().replace('\0', "").isEmpty(); }

// The invoice's stored lines, for a reversal that must undo what was moved, not what is typed.
class StoredLinesForm : public vx::InvoiceStockForm {
public:
    // Both arguments are held by reference, so the dialog and the line list must outlive this
    // object.
    StoredLinesForm(vx::InvoiceStockForm& aForm, TInvCollection& aLines) : form_(aForm), lines_(aLines) {}
    TInvCollection& InvoiceLines() override { return lines_; }
    TVexaBtrieve* Btr(db_type aDb) const override { return form_.Btr(aDb); }
    bool InTransaction() const override { return form_.InTransaction(); }
    // The grid and total callbacks do nothing: the stored lines are not the rows on screen, and a
    // reversal must not overwrite what the user typed.
    void SelectLine(int32_t) override {}
    void SetDataLine(int32_t, invoice_detail_class_type&) override {}
    void SetDataLines() override {}
    void RecalcDiscount() override {}
    void RecalcTax() override {}
    void RecalcTotal() override {}
    vx::StockWarnings& Warnings() override { return form_.Warnings(); }

private:
    vx::InvoiceStockForm& form_;
    TInvCollection& lines_;
};

// The average cost of the card's receipts; 0 without units received.
double averageReceiptCost(TVexaBtrieve& aCards, TVexaBtrieve& aStockLines)
{
    vx::CardLines card(aCards, aStockLines);
    card.load();
    // Weighted by units: 10 units at 2 and 30 units at 3 give 110 / 40 = 2.75. The raw fixed-point
    // units serve as weights, as their scale cancels out when the card's lines share it.
    double units = 0, value = 0;
    for (const product_line_class_type* l : card.List)
        if (l->Line._type == '+') {
            units += l->Line.Units;
            value += double(l->Line.Units) * l->Line.Cost;
        }
    return units > 0 ? value / units : 0;
}

// A copy of the lines, to put back when the save fails.
std::vector<invoice_detail_record_type> copyLines(const TInvCollection& aLines)
{
    std::vector<invoice_detail_record_type> copy;
    copy.reserve(std::size_t(aLines.Count()));
    for (const invoice_detail_class_type* l : aLines)
        copy.push_back(l->Line);
    return copy;
}

void putLines(TInvCollection& aLines, const std::vector<invoice_detail_record_type>& aCopy)
{
    // Kept across the refill, because the loops over the lines start at FirstItem.
    const int32_t first = aLines.FirstItem;
    aLines.FreeAll();
    for (const invoice_detail_record_type& l : aCopy)
        aLines.Insert(std::make_unique<invoice_detail_class_type>(l));
    aLines.FirstItem = first;
}

}  // namespace

// Turns the status into plan flags by asking the user; it moves no stock itself. It expects
// planSave to have found goods on the invoice. After a No the header is still saved. For an issue,
// return, move or repricing the flag then stays false and this step leaves h.Mode alone, so a
// later save can offer the movement again.
bool TInvcForm::planWithGoods()
{
    invoice_header_record_type& h = CurInvc();
    const char m = h.Mode;
    const uint8_t q = questionFlags();
    // Both bits are needed; with one of them alone the questions are still asked.
    const bool noQuestion = (q & 3) == 3;
    // With the questions switched off the answer counts as yes, unless aAlways forces the
    // question.
    auto stockQuestion = [&](const QString& aText, bool aAlways = false) {
        return (!aAlways && noQuestion) || yes(aText);
    };
    auto again = [](const QString& aText) { return yes(aText); };
    switch (h.Status) {
    case invsPAID:
    case invsISSUED:
        // Goods already issued need a second yes, because another issue would take them from stock
        // twice. altFlag skips that second question and is cleared at the end of a successful
        // save.
        if (stockQuestion(QStringLiteral("Ar nurašyti atsargas?")))
            plan.OrderFlag = m != invmISSUED || altFlag ||
                             again(QStringLiteral("Atsargos jau buvo kartą nurašytos. Ar jūs įsitikinęs?"));
        break;
    case invsRETURNED:
        if (stockQuestion(QStringLiteral("Ar grąžinti atsargas ?"))) {
            // Goods moved to another store cannot come back through a return; the user is told and
            // ReturnFlag stays false.
            if (m == invmMOVED)
                ShowInfo(QStringLiteral("Negalima grąžinti perkeltų atsargų."));
            else
                plan.ReturnFlag =
                    m != invmRETURNED || again(QStringLiteral("Atsargos jau buvo grąžintos. Ar jūs įsitikinęs?"));
        }
        break;
    case invsWRITTEN_OFF: {
        const bool produce = production();
        const QString text = produce && plan.AsmFlag
                                 ? QStringLiteral("Ar nurašyti sunaudotas atsargas ir užpajamuoti gaminius?")
                                 : QStringLiteral("Ar nurašyti sunaudotas atsargas?");
        // Either mode means the components have already been taken, so both lead to the repeat
        // question.
        const bool done = m == invmWRITTEN_OFF || m == invmPRODUCED;
        // With production on, the question is put even when the settings switch the others off,
        // since the write-off also receives finished goods.
        if (stockQuestion(text, produce)) {
            plan.WriteOffFlag =
                !done || again(QStringLiteral("Sunaudotos atsargos jau buvo nurašytos. Ar jūs įsitikinęs?"));
            if (plan.WriteOffFlag)
                askRepeatedGoods();
        }
        else if (!done) {
            if (yes(QStringLiteral("Atsargos nebuvo nurašytos, ar palikti būvį ") + Quoted(QStringLiteral("Nurašyta")) +
                    u'?'))
                plan.KeepWrittenOff = true;
            else
                h.Status = invsPREPARED;
        }
        break;
    }
    case invsORDERED:
        // A refused order that was not reserved earlier falls back to prepared, so the status does
        // not claim a reservation that is missing. An earlier reservation keeps the ordered
        // status.
        if (stockQuestion(QStringLiteral("Ar užsakyti atsargas?")))
            plan.CommitFlag =
                m != invmRESERVED || again(QStringLiteral("Atsargos jau buvo užsakytos. Ar jūs įsitikinęs?"));
        else if (m != invmRESERVED)
            h.Status = invsPREPARED;
        break;
    case invsREPRICED:
        // The target store is asked for only after both answers, and the dialog's result decides
        // whether PriceFlag is set.
        if (stockQuestion(QStringLiteral("Ar perkelti atsargas su nauja kaina ?")) &&
            (m != invmREPRICED || again(QStringLiteral("Atsargos jau buvo perkainotas. Ar jūs įsitikinęs?"))))
            return prepareTarget(true);
        break;
    case invsMOVED:
        if (stockQuestion(QStringLiteral("Ar perkelti atsargas į kitą sandėlį?")) &&
            (m != invmMOVED || again(QStringLiteral("Atsargos jau buvo perkeltos. Ar jūs įsitikinęs?"))))
            return prepareTarget(false);
        break;
    default: break;
    }
    return true;
}

// The same goods on two lines of a write-off are asked about; No refuses the save.
void TInvcForm::askRepeatedGoods()
{
    // Compares each pair of lines once, so three lines with the same goods can bring three
    // questions: 2 with 1, 3 with 1, 3 with 2. The exception for No is caught in EditSave while
    // nothing has been written.
    for (int32_t later = 1; later < lnList.Count(); ++later)
        for (int32_t earlier = 0; earlier < later; ++earlier) {
            const auto& a = lnList.Line(later).Item;
            const auto& b = lnList.Line(earlier).Item;
            // Goods are the same when account, code and store all match. A line without a goods
            // code is a service and may repeat freely.
            if (a.ProdCode.isEmpty() || std::memcmp(&a.CtrlAcct, &b.CtrlAcct, sizeof a.CtrlAcct) != 0 ||
                std::memcmp(&a.ProdCode, &b.ProdCode, sizeof a.ProdCode) != 0 ||
                std::memcmp(&a.Store, &b.Store, sizeof a.Store) != 0)
                continue;
            const QString key = a.CtrlAcct.text().trimmed() + u':' + a.ProdCode.text().trimmed() + u':' +
                                a.Store.text().trimmed();
            if (!yes(QString::number(later + 1) + QStringLiteral("'oje ir ") + QString::number(earlier + 1) +
                     QStringLiteral("'oje eilutėse kartojasi prekė \"\"") + key + u'"' +
                     QStringLiteral("Ar Jūs įsitikinęs?")))
                throw EVexadorException(1094, Quoted(key));
        }
}

// Asks where the goods go and sets MoveFlag or PriceFlag when the dialog is accepted. Cancelling
// leaves the flag false and still returns true, so the header is saved without a movement. Goods
// that cannot be repriced raise an exception, which ends the save.
bool TInvcForm::prepareTarget(bool aReprice)
{
    const invoice_header_record_type& h = CurInvc();
    // runTargetDialog, when set, takes the place of the modal exec and must return the same kind
    // of result.
    auto run = [this](TProdTargetForm& aForm) { return runTargetDialog ? runTargetDialog(aForm) : aForm.exec(); };
    // The buyer's code is the proposed target store.
    plan.toStore = h.Payee.Code;
    plan.toCtrlAcct = {};
    if (!aReprice) {
        TProdMoveForm form(this, Btr(dbPDHD), Btr(dbACCT), plan.toStore, plan.toCtrlAcct, plan.CodeFlag);
        plan.MoveFlag = run(form) == vx::mrOk;
        return true;
    }
    // Repricing works on stock cards, so a line with a quantity but no goods code is refused
    // before the dialog opens.
    for (int32_t row = lnList.FirstItem; row < lnList.Count(); ++row) {
        const invoice_detail_record_type& l = lnList.Line(row);
        if (l.Item.Units > 0 && l.Item.ProdCode.isEmpty())
            throw EVexadorException(1143, QStringLiteral("Paslaugų perkėlimas"));
    }
    plan.mwpFlag = pmtpPRICE;
    TProdMoveWithPriceForm form(this, Btr(dbPDHD), Btr(dbACCT), plan.toStore, plan.toCtrlAcct, plan.mwpFlag);
    plan.PriceFlag = run(form) == vx::mrOk;
    if (!plan.PriceFlag)
        return true;
    // Checked after the dialog, when the target store is settled: goods already lying in that
    // store cannot be repriced into it. PriceFlag is cleared before the throw so the plan holds no
    // half-accepted repricing.
    for (int32_t row = lnList.FirstItem; row < lnList.Count(); ++row) {
        const invoice_detail_record_type& l = lnList.Line(row);
        if (l.Item.Units > 0 && std::memcmp(&l.Item.Store, &plan.toStore, sizeof l.Item.Store) == 0) {
            plan.PriceFlag = false;
            throw EVexadorException(1094, QStringLiteral("Sandėlis") + u' ' + l.Item.Store.text());
        }
    }
    return true;
}

// Steps before the transaction; false ends the save with nothing written.
bool TInvcForm::planSave()
{
    invoice_header_record_type& h = CurInvc();
    const char m = h.Mode;
    // An annulled invoice still passes through the transaction, where Annulled skips the whole
    // stock part and leaves the header, lines and payment to be written.
    if (m == invFINAL) {
        // Its goods were reversed, or not, at the annulment; a save moves nothing.
        plan.Annulled = true;
        return true;
    }
    // Finds a save that changes only the payment. The probe is the new header with the old amount
    // paid and status put back; if it then equals the old header byte for byte and the amount paid
    // differs, no stock question is needed. Entering a payment of 40 on an issued invoice passes,
    // while changing its date as well takes the full path.
    if ((h.Status == invsPAID || h.Status == invsISSUED) && m == invmISSUED) {
        invoice_header_record_type probe = h;
        probe.AmountPayed = oldInvc.AmountPayed;
        probe.Status = oldInvc.Status;
        plan.AmntFlag = std::memcmp(&probe, &oldInvc, sizeof probe) == 0 && h.AmountPayed != oldInvc.AmountPayed;
        if (plan.AmntFlag)
            return true;
    }
    TVexaBtrieve& cards = *Btr(dbPDHD);
    // One line with units and a card is enough for ProdFlag. The search goes on only to learn
    // whether a kit is among the goods, and stops at the first one.
    for (int32_t row = lnList.FirstItem; row < lnList.Count(); ++row) {
        const invoice_detail_record_type& l = lnList.Line(row);
        if (l.Item.Units <= 0 || !vx::findCard(cards, l.Item.CtrlAcct, l.Item.ProdCode, l.Item.Store))
            continue;
        plan.ProdFlag = true;
        if (vx::rec<product_header_record_type>(cards).Assembly == 'T') {
            plan.AsmFlag = true;
            break;
        }
    }
    // Going back to prepared undoes what the invoice did: an issue, return or write-off is
    // reversed through DeleteFlag, a reservation through CommBackFlag.
    if (h.Status == invsPREPARED) {
        const bool moved = m == invmISSUED || m == invmRETURNED || m == invmWRITTEN_OFF;
        if (m == invmMOVED || m == invmREPRICED || m == invmPRODUCED) {
            ShowError(QStringLiteral(
                "Negalima keisti būvio: perkeltų, perkainotų ar pagamintų atsargų grąžinti negalima."));
            return false;
        }
        // Back to prepared: what the invoice moved is reversed, so a later issue is its only one.
        plan.DeleteFlag = moved;
        // CostFlag remembers that goods were found, because ProdFlag is cleared below to keep
        // planWithGoods out. In the transaction it keeps the lines' costs from being zeroed.
        plan.CostFlag = plan.ProdFlag;
        plan.CommBackFlag = plan.ProdFlag && m == invmRESERVED;
        plan.ProdFlag = plan.AsmFlag = false;
    } else if (plan.ProdFlag && h.Status != invsORDERED && m == invmRESERVED) {
        // The goods leave the reserved state for another status, so the reservation is released
        // before the new movement is posted.
        plan.CommBackFlag = true;
    }
    if (plan.ProdFlag) {
        if (!planWithGoods())
            return false;
    } else if (h.Status == invsPAID || h.Status == invsISSUED) {
        // The transaction then finds no card for the lines, zeroes their costs and sets the issued
        // mode. The flag also makes the save count as posted, which brings up the journal step.
        plan.OrderFlag = true;  // nothing to issue; the state says issued
    }
    // Returning goods that were only reserved needs a confirmation; No leaves the reservation
    // standing.
    if (plan.CommBackFlag && h.Status == invsRETURNED &&
        !yes(QStringLiteral("Ar jūs įsitikinęs atsargų užsakymu?")))
        plan.CommBackFlag = false;
    return true;
}

// Runs the save in three stages: checks and questions that fill the plan, the base class's save
// that carries the plan out, then the questions that follow a successful save. Up to the second
// stage each failure just returns. An exception in the second stage restores the lines as entered
// and is passed on to the caller.
void TInvcForm::EditSave()
{
    // With nothing to save the base class handles the call alone, and neither a plan nor a
    // question is made.
    if (!editing() || !ChangesPending) {
        TInvcFormLow::EditSave();
        return;
    }
    // Must come before GetData, which brings the typed values into the header. planSave compares
    // against this copy, and reversals use its date and payee.
    oldInvc = CurInvc();
    // Flags left from an earlier save would otherwise post goods again.
    plan = {};
    opDone = false;
    struct ChecksDropped {
        vx::CheckedCards& cards;
        ~ChecksDropped() { cards.drop(); }  // kept for this save alone
    } checksEnd{checkedCards_};
    try {
        GetData();
        opDone = true;
    } catch (const EVexadorException& e) {
        ShowError(e.message());
        return;
    } catch (const std::exception& e) {
        ShowException(e);
        return;
    }
    // Lowers opDone on each way out from here on, exceptions included.
    struct OpDone {
        bool& flag;
        ~OpDone() { flag = false; }
    } opDoneEnds{opDone};

    invoice_header_record_type& h = CurInvc();
    // Any status but prepared needs the licence. On refusal only the button with id 0, the
    // prepared status, stays enabled, so the user can still save the invoice in that state.
    if (h.Status != invsPREPARED) {
        try {
            CheckLicence(pwINV_STATUS);
        } catch (const EVexadorException& e) {
            ShowError(e.message());
            for (QAbstractButton* b : rgStatus->buttons())
                b->setEnabled(rgStatus->id(b) == 0);
            SetButtons();
            return;
        }
    }
    try {
        if (!planSave())
            return;
    } catch (const EVexadorException& e) {
        ShowError(e.message());
        return;
    }

    const bool adding = ldMode == ldADD;
    // Carrying out the plan expands kits, rewrites costs and prices and renumbers lines in lnList
    // itself. This copy is what the user gets back when the save does not go through.
    const std::vector<invoice_detail_record_type> entered = copyLines(lnList);
    const long_code_type savedCode = oldCode;
    const char savedMode = oldMode;
    // Planned before the write, because the header's pending mark depends on it. An invoice whose
    // goods are being taken back gets no debt entry.
    debtPlan_ = plan.DeleteFlag ? vx::DebtLinePlan{} : debtPlanOf(CurInvc(), adding);
    struct UnseenEnds {
        TInvcForm& f;
        ~UnseenEnds() { f.unseenDebt_.reset(); }
    } unseenEnds{*this};
    // The argument tells whether a stored number is being changed. It is false for a new or copied
    // invoice, whose oldCode is blank.
    prepareUnseenDebtLine(!blank(oldCode) && std::memcmp(&oldCode, &CurInvc().InvCode, sizeof oldCode) != 0);
    warnings.Clear();
    try {
        const vx::KeyChangeTolerated keyChange(*Btr(dbINVC));
        TInvcFormLow::EditSave();
    } catch (...) {
        warnings.Clear();
        oldCode = savedCode;
        oldMode = savedMode;
        putLines(lnList, entered);
        SetDataLines();
        recalcAll();
        throw;
    }
    if (editing()) {
        // The base refused the save (another station changed the invoice): nothing was written.
        putLines(lnList, entered);
        SetDataLines();
        return;
    }
    // From now on the saved number and mode are the old ones. Without this a second save in the
    // same dialog would look for its lines under the former number and carry the change again.
    oldCode = CurInvc().InvCode;
    oldMode = CurInvc().Mode;
    // Collected while the stock was posted and shown only now, so no message box waits inside the
    // transaction.
    for (const QString& text : warnings.Texts())
        ShowInfo(text);
    warnings.Clear();

    const invoice_header_record_type& saved = CurInvc();
    const uint8_t q = questionFlags();
    offeredAt_ = ldDataRef;  // its pending debt line is offered when it is shown anew
    // A debt line prepared beforehand was already written with the invoice, so it is not offered
    // again. Where the settings ask no question the entry is made at once; a No removes the
    // pending mark.
    if (debtPlan_.Wanted && !unseenDebt_) {
        const bool annulled = saved.Mode == invFINAL;
        const QString text = (annulled ? QStringLiteral("Ar koreguoti įrašą skolų įmonei ")
                                       : QStringLiteral("Ar atlikti įrašą skolų įmonei ")) +
                             Quoted(saved.Payee.Code.text()) + QStringLiteral(" kortelėje?");
        if (!debtPlan_.Asked || yes(text))
            LinkedDrCr();
        else
            clearDebtPending();
    }
    // A reservation or a plain move between stores is not counted here, so neither brings up the
    // journal entry.
    const bool posted = plan.OrderFlag || plan.ReturnFlag || plan.WriteOffFlag || plan.PriceFlag;
    if (posted) {
        const bool ask = (q & 16) == 0;
        // Flags without 16 put the question. With 16 alone the linked entry is made unasked, and
        // with 16 and 32 together only EvaluateGLTrans runs.
        if (ask ? yes(QStringLiteral("Ar atlikti susietą įrašą Operacijų registravimo žurnale?")) : (q & 32) == 0)
            LinkedGlTrans();
        else
            EvaluateGLTrans();
    }
    SetButtons();
    // The permission to repeat an issue holds for one save.
    altFlag = false;
    lnList.FirstItem = 0;
    sgLines->setFixedRows(0);
    SetDataLines();
}

// Carries the plan out in a fixed order: release of a reservation, stock movement and mode,
// header, lines, payment note, then the changed number. It asks nothing; a throw from here reaches
// EditSave, which restores the lines.
void TInvcForm::EditSaveInTransaction()
{
    invoice_header_record_type& h = CurInvc();
    const long_doc_type doc{dbINVC, h.InvCode};
    // What is on the stock was moved under the number and date the invoice was shown with.
    const long_doc_type storedDoc{dbINVC, blank(oldCode) ? h.InvCode : oldCode};
    TVexaBtrieve& cards = *Btr(dbPDHD);
    TVexaBtrieve& stockLines = *Btr(dbPDLN);

    // A payment-only save and a save of an annulled invoice leave the stock and the mode
    // untouched.
    if (!plan.AmntFlag && !plan.Annulled) {
        // The release comes first, so the units are free again when the same goods are issued
        // below. It uses the old payee and number, under which the reservation was made.
        if (plan.CommBackFlag) {
            for (int32_t row = lnList.FirstItem; row < lnList.Count(); ++row) {
                invoice_detail_record_type& l = lnList.Line(row);
                if (l.Item.Units <= 0)
                    continue;
                SelectLine(row);
                if (vx::findCard(cards, l.Item.CtrlAcct, l.Item.ProdCode, l.Item.Store)) {
                    CancelProductOrder(cards, stockLines, oldInvc.Payee.Code, l.Item.Units, storedDoc);
                } else {
                    // No card means nothing was reserved, so the line must not keep a cost or a
                    // source document.
                    l.Prch.UnitCost = 0;
                    l.Prch.Doc = {};
                }
            }
            // The reservation is gone, and the postings below are given h.Mode as it stands here.
            h.Mode = invmNONE;
        }
        // The user chose to keep the status without moving stock, so only the mode says written
        // off.
        if (plan.KeepWrittenOff) {
            h.Mode = invmWRITTEN_OFF;
        } else if (!plan.ProdFlag) {
            // No goods to post, so the mode simply follows the status. Line costs are cleared,
            // except when the invoice goes back to prepared with goods on it.
            h.Mode = modeOfStatus(h.Status, h.Mode);
            if (!plan.CostFlag)
                for (int32_t row = lnList.FirstItem; row < lnList.Count(); ++row)
                    if (invoice_detail_record_type& l = lnList.Line(row); l.Item.Units > 0) {
                        l.Prch.UnitCost = 0;
                        l.Prch.Doc = {};
                    }
        }
        if (plan.OrderFlag || plan.CommitFlag || plan.ReturnFlag) {
            // Each card's history read once however many lines it has: by the line checks, when
            // nothing wrote the stock lines since.
            const std::unique_ptr<vx::CardLineCache> cardsRead = checkedCards_.take(stockLines);
            vx::CardLineCache& read = *cardsRead;
            // The count is read anew at each step, because a kit can add component lines to the
            // list while the loop runs.
            for (int32_t row = lnList.FirstItem; row < lnList.Count(); ++row) {
                invoice_detail_record_type& l = lnList.Line(row);
                if (l.Item.Units <= 0)
                    continue;
                // The row is selected before posting, so a failure leaves the user on the line
                // that caused it.
                SelectLine(row);
                if (!vx::findCard(cards, l.Item.CtrlAcct, l.Item.ProdCode, l.Item.Store)) {
                    l.Prch.UnitCost = 0;
                    l.Prch.Doc = {};
                    continue;
                }
                const product_header_record_type card = vx::rec<product_header_record_type>(cards);
                // Plain goods are posted on their own card. A kit made in production is kept as a
                // finished good and posted on its totals; any other kit, and a kit being reserved,
                // is posted through its components.
                if (card.Assembly != 'T') {
                    postLine(l, read);
                } else if (production() && !plan.CommitFlag) {
                    postProducedKit(l);
                } else {
                    // Steps over the component lines kept on the invoice. They were posted inside
                    // postKit and would otherwise be posted a second time.
                    row += postKit(row, read);
                }
            }
            h.Mode = plan.OrderFlag ? invmISSUED : plan.CommitFlag ? invmRESERVED : invmRETURNED;
        } else if (plan.MoveFlag) {
            MoveInvoiceProducts(*this, h.Date, plan.toStore, plan.toCtrlAcct, doc, plan.CodeFlag, true);
            // Runs after the move so that the header's amount is summed from the lines as the move
            // left them.
            moveLines();
            h.Mode = invmMOVED;
        } else if (plan.PriceFlag) {
            RepriceInvoiceProducts(*this, h.Date, plan.toStore, plan.toCtrlAcct, doc, plan.mwpFlag, h.Tax, true);
            h.Mode = invmREPRICED;
        } else if (plan.WriteOffFlag) {
            writeOffWithKits();
            h.Mode = production() ? invmPRODUCED : invmWRITTEN_OFF;
        } else if (plan.DeleteFlag) {
            // Reverses from the lines in the file with the old date, payee and number. If 10 units
            // were issued and the user has since typed 7, it is the 10 that must come back.
            TInvCollection stored(10, 10);
            vx::forEachInvoiceLine(*Btr(dbINLN), storedDoc.Code, [&stored](const invoice_detail_record_type& l) {
                stored.Insert(std::make_unique<invoice_detail_class_type>(l));
                return true;
            });
            StoredLinesForm reversal(*this, stored);
            DeleteInvoiceProducts(reversal, oldInvc.Date, oldInvc.Payee.Code, storedDoc, true);
            h.Mode = invmNONE;
            h.Status = invsPREPARED;
        }
        // A lock that no branch above replaced gives way to the mode that belongs to the status.
        if (h.Mode == invLOCKED)
            h.Mode = modeOfStatus(h.Status, h.Mode);
    }
    // A debt line that waits for its user is marked with the save that calls for it, so
    // that no kill leaves the invoice issued with nothing to show that its line is missing.
    const bool linked = h.LinkedCredit.HdRecNo != 0 && h.LinkedCredit.LnRecNo != 0;
    // Set just before UpdateRecord so the mark goes out in the same write as the status. An
    // invoice already linked to a debt line gets none.
    h.DebtPending = debtPlan_.Wanted && !unseenDebt_ && !linked ? kDebtPending : 0;
    ldBtr->UpdateRecord();
    rewriteLines();
    noteLastPayment();

    // After a change of number the older entries still bear the old one. This runs after
    // rewriteLines, because the cards to visit are read from the lines under the new number.
    if (!blank(oldCode) && std::memcmp(&oldCode, &h.InvCode, sizeof oldCode) != 0) {
        std::vector<vx::InvoiceCarryCard> stockCards;
        vx::forEachInvoiceLine(*Btr(dbINLN), h.InvCode, [&stockCards](const invoice_detail_record_type& l) {
            // Only lines with a goods code have a stock card to correct.
            if (!l.Item.ProdCode.isEmpty())
                stockCards.push_back({l.Item.CtrlAcct, l.Item.ProdCode, l.Item.Store});
            return true;
        });
        // Closes the progress display even when the carry throws.
        struct Progress {
            TInvcForm* f;
            ~Progress() { f->ProgressStop(); }
        } progress{this};
        vx::carryInvoiceNumber({*Btr(dbPDLN), *Btr(dbDCLN), *Btr(dbGLTH)}, stockCards, oldInvc.Date,
                               oldInvc.Payee.Code, oldCode, h.InvCode,
                               {[this](const QString& t, int aMax) {
                                    // The carry may start several stages; the previous display is
                                    // closed before the next opens.
                                    ProgressStop();
                                    ProgressStart(t, aMax);
                                },
                                [this](int aStep) { ProgressStep(aStep); }});
    }
    if (unseenDebt_)
        writeUnseenDebtLine();
}

vx::DebtLinePlan TInvcForm::debtPlanOf(const invoice_header_record_type& aInv, bool aAdding) const
{
    // Returned and issued invoices call for a debt entry. A paid one does so only when it is
    // edited, so an invoice entered as paid from the start makes none.
    const char s = aInv.Status;
    if (!(s == invsRETURNED || s == invsISSUED || (s == invsPAID && !aAdding)))
        return {};
    const uint8_t q = questionFlags();
    const bool annulled = aInv.Mode == invFINAL;
    const bool unlinked = aInv.LinkedCredit.HdRecNo == 0 && aInv.LinkedCredit.LnRecNo == 0;
    // With neither bit the entry is wanted and asked for, with 4 alone it is dropped, and with 4
    // and 8 it is made unasked. An annulled invoice that has no linked debt line is not asked
    // about, as there is no entry to correct.
    const bool ask = (q & 4) == 0 && !(annulled && unlinked);
    return {.Wanted = ask || (q & 8) != 0, .Asked = ask};
}

// The issue, reservation or return of one line on the card in the card buffer.
void TInvcForm::postLine(invoice_detail_record_type& aLine, vx::CardLineCache& aCards)
{
    // The caller must have the line's card in the buffer and the plan's flag set; anything but an
    // issue or a reservation is treated as a return.
    const invoice_header_record_type& h = CurInvc();
    const long_doc_type doc{dbINVC, h.InvCode};
    TVexaBtrieve& cards = *Btr(dbPDHD);
    TVexaBtrieve& stockLines = *Btr(dbPDLN);
    if (plan.OrderFlag) {
        int32_t taken = 0;
        double cost = 0;
        long_doc_type layerDoc{};
        TakeProduct(cards, stockLines, h.Date, h.Payee.Code, aLine.Item.Units, doc, uint8_t(h.Mode), true, true,
                    taken, cost, layerDoc, &warnings, &aCards);
        // The cost and the document of the layer taken stay on the line, where a later return
        // finds the cost.
        aLine.Prch.UnitCost = cost;
        aLine.Prch.Doc = layerDoc;
    } else if (plan.CommitFlag) {
        int32_t taken = 0;
        // A reservation leaves the line's cost alone, since no goods have left the stock.
        OrderProduct(cards, stockLines, h.Date, h.Payee.Code, aLine.Item.Units, doc, true, taken);
    } else {
        // Goods come back at the cost they were issued at. A line without one falls back to the
        // average of the card's receipts.
        const double cost = aLine.Prch.UnitCost != 0 ? aLine.Prch.UnitCost : averageReceiptCost(cards, stockLines);
        int32_t date = h.Date;
        ReceiveProduct(cards, stockLines, date, h.Payee.Code, aLine.Item.Units, cost, doc, QString(), true);
    }
}

// A produced kit is a finished good kept on its card's totals, without stock lines.
void TInvcForm::postProducedKit(invoice_detail_record_type& aLine)
{
    TVexaBtrieve& cards = *Btr(dbPDHD);
    auto& card = vx::rec<product_header_record_type>(cards);
    // Only an issue can run short; the exception names the quantity on hand, the date and the
    // card.
    if (plan.OrderFlag && card.OnHandUnits < aLine.Item.Units)
        throw EVexadorException(1125, Fixed2String(card.Decimal, card.OnHandUnits), IntDate2Str4(CurInvc().Date),
                                vx::cardText(card.CtrlAcct, card.ProdCode, card.Store));
    // The average stays the same through the posting: 40 units worth 120 cost 3 each, and issuing
    // 10 leaves 30 units worth 90. With less than one unit on hand the cost is 0, which also
    // avoids a division by zero.
    const double unitCost = card.OnHandUnits < 1 ? 0 : card.OnHand / card.OnHandUnits;
    aLine.Prch.UnitCost = unitCost;
    const int32_t units = plan.OrderFlag ? -aLine.Item.Units : aLine.Item.Units;
    card.OnHandUnits += units;
    card.OnHand += units * unitCost;
    cards.UpdateRecord();
}

// Expands the kit of row aRow into component lines after it, each posted on its card; the
// kit line takes their cost per kit. Returns the component lines left on the invoice.
int32_t TInvcForm::postKit(int32_t aRow, vx::CardLineCache& aCards)
{
    TVexaBtrieve& cards = *Btr(dbPDHD);
    const int32_t parts = expandKit(aRow);
    double cost = 0;
    for (int32_t i = 1; i <= parts; ++i) {
        // The components sit directly below the kit, at aRow + 1 to aRow + parts.
        invoice_detail_record_type& c = lnList.Line(aRow + i);
        if (c.Item.Units <= 0 || !vx::findCard(cards, c.Item.CtrlAcct, c.Item.ProdCode, c.Item.Store))
            continue;
        const product_header_record_type card = vx::rec<product_header_record_type>(cards);
        // Brings the quantity to the card's decimals before it is posted against that card.
        takeCardTexts(c, card);
        // Only one level of kits is allowed here; the exception stops the whole save.
        if (card.Assembly == 'T')
            throw EVexadorException(1133, QStringLiteral("Atsargų subkomplektacija negalima."));
        SelectLine(aRow + i);
        postLine(c, aCards);
        // Relies on postLine having just put the cost on the component line.
        cost += Fixed2Float(c.Item.Decimal, c.Item.Units) * c.Prch.UnitCost;
    }
    invoice_detail_record_type& kit = lnList.Line(aRow);
    const double kits = Fixed2Float(kit.Item.Decimal, kit.Item.Units);
    // Two kits made of 4 units at 1.5 and 2 units at 2 cost 10 together, so the kit line gets 5. A
    // reservation or return leaves the kit's cost as it is.
    if (plan.OrderFlag && kits > 0)
        kit.Prch.UnitCost = cost / kits;
    if (vx::byteAt(DefaultInvoice, vx::gnrl::AsmExpandAt) == 'T')
        return parts;
    // Each removal moves the next component up, so the same index is freed every time. The return
    // value 0 tells the caller there is nothing to skip.
    for (int32_t i = 0; i < parts; ++i)
        lnList.AtFree(aRow + 1);
    SetDataLines();
    return 0;
}

void TInvcForm::takeCardTexts(invoice_detail_record_type& aLine, const product_header_record_type& aCard)
{
    aLine.Item.Name = aCard.Name;
    aLine.Item.Measure = aCard.ItemMeasure;
    // The number of decimals and the raw units change together; changing one alone would alter the
    // quantity.
    if (aCard.Decimal != aLine.Item.Decimal) {
        aLine.Item.Units = RescaleFixed(aLine.Item.Units, aLine.Item.Decimal, aCard.Decimal, 1);
        aLine.Item.Decimal = aCard.Decimal;
    }
}

// The kit card's component lines ('S') inserted after row aRow, the kit's quantity times
// each one's quantity per kit; returns how many.
int32_t TInvcForm::expandKit(int32_t aRow)
{
    // A copy, because its values are still needed while new lines are inserted into the list.
    const invoice_detail_record_type kit = lnList.Line(aRow);
    TVexaBtrieve& stockLines = *Btr(dbPDLN);
    // The date and number stay zero in the probe, so the search starts at the card's first stock
    // line.
    product_line_record_type probe{};
    probe.CtrlAcct = kit.Item.CtrlAcct;
    probe.ProdCode = kit.Item.ProdCode;
    probe.Store = kit.Item.Store;
    TKeyBuff key{};
    Record2Key(dbPDLN, &probe, keys::PDLN::CtrlAcctProdCodeStoreDateNo, key);
    stockLines.SetKeyNumber(keys::PDLN::CtrlAcctProdCodeStoreDateNo);
    std::memcpy(stockLines.Key(), key, sizeof key);
    std::vector<invoice_detail_record_type> parts;
    const double kits = Fixed2Float(kit.Item.Decimal, kit.Item.Units);
    for (bool found = stockLines.FindGreaterOrEqualRecord(); found; found = stockLines.NextRecord()) {
        const auto& s = vx::rec<product_line_record_type>(stockLines);
        // The key sorts by account, code and store first, so the first record of another card ends
        // the search.
        if (std::memcmp(&s.CtrlAcct, &probe.CtrlAcct, sizeof s.CtrlAcct) != 0 ||
            std::memcmp(&s.ProdCode, &probe.ProdCode, sizeof s.ProdCode) != 0 ||
            std::memcmp(&s.Store, &probe.Store, sizeof s.Store) != 0)
            break;
        if (s._type != 'S')
            continue;
        invoice_detail_record_type c{};
        c.InvCode = kit.InvCode;
        c.Item.CtrlAcct = s.SetCtrlAcct;
        c.Item.ProdCode = s.SetProdCode;
        c.Item.Store = s.SetStore;
        c.Item.Decimal = s.SetDecimal;
        // Three kits with 2 units each per kit give 6, stored with the component's own decimals.
        c.Item.Units = Float2Fixed(s.SetDecimal, kits * Fixed2Float(s.SetDecimal, s.SetUnits));
        c.decFlag = 1;
        parts.push_back(c);
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Inserted in file order: for a kit in row 4 the first component becomes row 5 and the
        // second row 6.
        parts[i].LineNo = uint16_t(aRow + 1 + int32_t(i));
        lnList.AtInsert(aRow + 1 + int32_t(i), std::make_unique<invoice_detail_class_type>(parts[i]));
    }
    SetDataLines();
    return int32_t(parts.size());
}

// Each kit written off through its components, which WriteOffInvoiceProducts takes with the
// other goods; the kit line then carries their cost, and with production the kit's card
// receives the kits made.
void TInvcForm::writeOffWithKits()
{
    const invoice_header_record_type& h = CurInvc();
    const long_doc_type doc{dbINVC, h.InvCode};
    TVexaBtrieve& cards = *Btr(dbPDHD);
    TVexaBtrieve& stockLines = *Btr(dbPDLN);
    constexpr uint16_t kKitMark = 0xFFFF;
    for (int32_t row = lnList.FirstItem; row < lnList.Count(); ++row) {
        invoice_detail_record_type& kit = lnList.Line(row);
        if (kit.Item.Units <= 0 || !vx::findCard(cards, kit.Item.CtrlAcct, kit.Item.ProdCode, kit.Item.Store) ||
            vx::rec<product_header_record_type>(cards).Assembly != 'T')
            continue;
        // The mark in LineNo lets the second pass recognise the kits after the list has grown. It
        // is temporary: it is cleared there, and rewriteLines numbers the lines afresh.
        kit.LineNo = kKitMark;
        const int32_t parts = expandKit(row);
        for (int32_t i = 1; i <= parts; ++i) {
            invoice_detail_record_type& c = lnList.Line(row + i);
            if (c.Item.Units <= 0 || !vx::findCard(cards, c.Item.CtrlAcct, c.Item.ProdCode, c.Item.Store))
                continue;
            if (vx::rec<product_header_record_type>(cards).Assembly == 'T') {
                // A kit inside a kit gives way to its own first component.
                TInvCollection& lines = lnList;
                const int32_t inner = expandKit(row + i);
                if (inner > 0) {
                    // Copied before the inner lines are freed, since its values replace the inner
                    // kit in row + i.
                    const invoice_detail_record_type first = lines.Line(row + i + 1);
                    for (int32_t k = 0; k < inner; ++k)
                        lines.AtFree(row + i + 1);
                    invoice_detail_record_type& r = lines.Line(row + i);
                    r.Item.CtrlAcct = first.Item.CtrlAcct;
                    r.Item.ProdCode = first.Item.ProdCode;
                    r.Item.Store = first.Item.Store;
                    r.Item.Decimal = first.Item.Decimal;
                    r.Item.Units = first.Item.Units;  // the kit's quantity through both levels
                    if (!vx::findCard(cards, r.Item.CtrlAcct, r.Item.ProdCode, r.Item.Store))
                        continue;
                    int32_t taken = 0;
                    double cost = 0;
                    long_doc_type layerDoc{};
                    TakeProduct(cards, stockLines, h.Date, h.Payee.Code, r.Item.Units, doc, uint8_t(h.Mode), false,
                                false, taken, cost, layerDoc);
                }
            }
            takeCardTexts(lnList.Line(row + i), vx::rec<product_header_record_type>(cards));
        }
        // The components are already dealt with. Their number is still the same here, because an
        // inner kit's own lines were removed again.
        row += parts;
    }
    WriteOffInvoiceProducts(*this, h.Date, h.Payee.Code, doc, true);
    const bool expand = vx::byteAt(DefaultInvoice, vx::gnrl::AsmExpandAt) == 'T';
    for (int32_t row = lnList.FirstItem; row < lnList.Count(); ++row) {
        invoice_detail_record_type& kit = lnList.Line(row);
        if (kit.LineNo != kKitMark)
            continue;
        kit.LineNo = 0;
        int32_t end = row + 1;
        double cost = 0;
        for (; end < lnList.Count() && lnList.Line(end).LineNo != kKitMark; ++end)
            if (const invoice_detail_record_type& c = lnList.Line(end); c.Item.Units > 0)
                cost += Fixed2Float(c.Item.Decimal, c.Item.Units) * c.Prch.UnitCost;
        if (kit.Item.Units <= 0)
            continue;
        const double kits = Fixed2Float(kit.Item.Decimal, kit.Item.Units);
        kit.Prch.UnitCost = cost / kits;
        // With the components kept on the invoice the kit's price is 0, so it adds nothing to the
        // amount moveLines sums up. Otherwise the kit line is priced at its cost.
        kit.UnitSale.Price = expand ? 0 : kit.Prch.UnitCost;
        if (production() && vx::findCard(cards, kit.Item.CtrlAcct, kit.Item.ProdCode, kit.Item.Store)) {
            auto& card = vx::rec<product_header_record_type>(cards);
            // The finished kits enter their card with the value of what went into them, matching
            // the totals postProducedKit later issues from.
            card.OnHandUnits += kit.Item.Units;
            card.OnHand += cost;
            cards.UpdateRecord();
        }
        if (!expand) {
            for (int32_t i = row + 1; i < end; ++i)
                lnList.AtFree(row + 1);
        } else {
            row = end - 1;
        }
    }
    SetDataLines();
    // moveLines follows recalcAll, so the amount left in the header is the one summed from the
    // lines.
    recalcAll();
    moveLines();
}

// After a move or a write-off the amount follows the lines, litres where a density is set.
void TInvcForm::moveLines()
{
    double cents = 0;
    for (invoice_detail_class_type* p : lnList) {
        invoice_detail_record_type& l = p->Line;
        if (l.Ltr.Density > 0) {
            // Quantity and price are converted in opposite directions, so their product holds:
            // 1000 units at 10 with density 800 become 1250 at 8, both worth 10000. The price is
            // changed in place, so a second call on the same lines would scale it again.
            l.Ltr.Qty = RescaleFixed(l.Item.Units, l.Item.Decimal, l.Ltr.Decimal, 1000.0 / l.Ltr.Density);
            l.UnitSale.Price = l.UnitSale.Price / 1000.0 * l.Ltr.Density;
        }
        cents += InvoiceLineQuantity(l) * l.UnitSale.Price;
    }
    // Until here the sum is in the price's own unit. Multiplying by 100 and rounding gives the
    // stored whole number, so 12.34 becomes 1234.
    CurInvc().Amount = int64_t(std::llround(cents * 100));
}

void TInvcForm::rewriteLines()
{
    const invoice_header_record_type& h = CurInvc();
    TVexaBtrieve& file = *Btr(dbINLN);
    std::vector<vx::StoredLine<invoice_detail_record_type>> stored;
    // A blank old number means nothing is stored yet, and each line on the form goes in as new.
    if (!blank(oldCode)) {
        TKeyBuff key{};
        std::memcpy(key, oldCode.Chars, sizeof oldCode.Chars);
        invoice_detail_record_type line{};
        int32_t ref = 0;
        // Collects the stored lines with their record references under the old number, since a
        // changed number is not yet in the line file. The loop ends at the first line of another
        // invoice.
        for (file.SearchRecord(keys::INLN::InvCodeLineNo, key, ref, &line);
             file.IsamOK && std::memcmp(line.InvCode.Chars, oldCode.Chars, sizeof oldCode.Chars) == 0;
             file.xNextRecord(keys::INLN::InvCodeLineNo, key, ref, &line))
            stored.push_back({line, ref});
    }
    std::vector<invoice_detail_record_type*> edited;
    for (int32_t i = 0; i < lnList.Count(); ++i) {
        invoice_detail_record_type& l = lnList.Line(i);
        // Each line takes the header's current number and its position counted from 0. This closes
        // gaps left by removed lines and brings a changed number into the lines.
        l.InvCode = h.InvCode;
        l.LineNo = uint16_t(i);
        edited.push_back(&l);
    }
    vx::rewriteLines(file, stored, edited);
    const int32_t first = lnList.FirstItem;
    // The pointers in edited point into this list and are of no use after FreeAll, so the rewrite
    // has to be finished first. The list is then read back from the file to match what was stored.
    lnList.FreeAll();
    vx::forEachInvoiceLine(file, h.InvCode, [this](const invoice_detail_record_type& l) {
        lnList.Insert(std::make_unique<invoice_detail_class_type>(l));
        return true;
    });
    // The reread list may be shorter, so the first row is held within its count.
    lnList.FirstItem = std::min(first, lnList.Count());
}

void TInvcForm::noteLastPayment()
{
    const invoice_header_record_type& h = CurInvc();
    TVexaBtrieve& customers = *Btr(dbCUST);
    // A payee without a customer card has nowhere to keep the payment, which is no error.
    if (!vx::findByCode(customers, keys::CUST::Code, h.Payee.Code.raw()))
        return;
    auto& card = vx::rec<customer_record_type>(customers);
    // Only a later invoice date replaces the payment on the card. One with the same date or an
    // older one leaves it, as does an invoice with nothing paid.
    if (card.LstPymtDate < h.Date && h.AmountPayed != 0) {
        card.LstPymtDate = h.Date;
        card.LastPayment = h.AmountPayed;
        customers.UpdateRecord();
    }
}
