// TProductForm: the manual line actions. Each works on lnList in memory through the line
// editor; a refusal is shown in an information box and the editor opens again with what
// was typed. Nothing is written before the card's save.
#include "stock/Prod_Dlg.h"

#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "data/Vexa_Dat.h"
#include "debts/CardJournal.h"
#include "shell/Comps.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "stock/CardLines.h"
#include "stock/ProdCardLineActions.h"
#include "stock/ProdLine.h"
#include "stock/Prod_Det.h"

#include <QButtonGroup>
#include <QLabel>
#include <QListWidget>

#include <cstring>

namespace {

// The card's method as the header shows it now.
constexpr char kMethods[] = {plFIFO_ISSUE, plLIFO_ISSUE, plFREE_ISSUE};

}  // namespace

// The method button checked in the header wins over the saved record, so a choice not yet saved
// already governs the line actions. The button id indexes kMethods (0 FIFO, 1 LIFO, 2 free); with
// no button checked the id is -1 and the record's SaleMethod answers.
char TProductForm::cardMethod() const
{
    const int id = bgMethod->checkedId();
    return id >= 0 && id < 3 ? kMethods[id] : CurPdHd().SaleMethod;
}

// The line actions use a list row number directly as an index into lnList, so the two must have
// equal counts before such an action starts; a mismatch throws before anything is changed.
void TProductForm::checkRows(const char* aText) const
{
    if (lbLines->count() != lnList->Count())
        throw EAssertionFailed(QString::fromUtf8(aText));
}

int TProductForm::runLineEditor(product_line_class_type& aLine, bool aBuyer)
{
    TProdLineEditForm editor(this, aLine, Btr(dbCUST), Btr(dbRATE));
    // The editor lives on the stack, so Qt must not delete it when it closes; its fields are also
    // still needed until exec returns.
    editor.setAttribute(Qt::WA_DeleteOnClose, false);
    if (aBuyer) {
        editor.lVendor->setText(QStringLiteral("Pirkėjas"));
        editor.elVendor->setPlaceholderText(QStringLiteral("Pirkėjas"));
        editor.elVendor->setProperty("TextHint", QStringLiteral("Pirkėjas"));
    }
    return lineEditor ? lineEditor(editor) : editor.exec();
}

// Run after each change of lnList: the layers and the range are computed again before the rows are
// drawn from them. Layer lines share the list with the movements, so indexes taken before the call
// may no longer fit; callers keep the line's pointer and look its row up afterwards.
void TProductForm::recomputeLines()
{
    lnList->SetOnHandData();
    lnList->SetRange();
    ShowCardLines();
}

int32_t TProductForm::rowOf(const product_line_class_type* aLine) const
{
    for (int32_t i = 0; i < lnList->Count(); ++i)
        if (lnList->At(i) == aLine)
            return i;
    return -1;
}

// Finds the row by pointer, so it must follow the redraw. A line not in the list leaves iSel at -1
// and the visible selection as it was.
void TProductForm::selectLine(const product_line_class_type* aLine)
{
    iSel = rowOf(aLine);
    if (iSel < 0)
        return;
    lbLines->setCurrentRow(iSel);
    LineSelect(true);
}

void TProductForm::newEmp(char aKind)
{
    // Frees a line left over from an earlier action; emp is owned by the form until it is handed
    // to lnList.
    delete emp;
    emp = new product_line_class_type();
    emp->Line._type = aKind;
    emp->Line.No = vx::nextMemoryNo(*lnList);
    if (aKind != plKIT) {
        emp->Line.Date = TodayDate;
        emp->Line.flDate = 0;
    }
    emp->Line.tmpDecimal = lnList->pcDecimal;
}

// On cancel the new line is freed and emp cleared, so a caller can simply return. On OK emp stays,
// and a caller that refuses it can call again with the typed values still in it.
bool TProductForm::editEmp(bool aBuyer)
{
    if (runLineEditor(*emp, aBuyer) == vx::mrOk)
        return true;
    delete emp;
    emp = nullptr;
    return false;
}

void TProductForm::acceptEmp()
{
    product_line_class_type* line = emp;
    // emp is cleared as the list takes ownership; otherwise the delete in the next newEmp would
    // free a line that the list still holds.
    emp = nullptr;
    lnList->Add(std::unique_ptr<product_line_class_type>(line));
    recomputeLines();
    selectLine(line);
    markChanged();
}

void TProductForm::LinePurchase()
{
    checkRows("PROD_DLG.LinePurchase ERROR-> lbLines.Count<>lnList.Count");
    lnMode = pdlnPURCHASED;
    newEmp(plRECEIPT);
    const char method = cardMethod();
    for (;;) {
        if (!editEmp())
            return;
        // A blocker of -1 means no objection. The order is checked just when method changes are
        // not allowed and the method takes layers in order; otherwise a receipt of any date
        // passes.
        const int32_t blocker = vx::methodChangeAllowed() || !vx::takesInOrder(method)
                                    ? -1
                                    : vx::receiptBlocker(*lnList, emp->Line.Date);
        if (blocker < 0)
            break;
        ShowInfo(vx::orderRefusal(method, lnList->Line(blocker).Date));
        selectLine(lnList->At(blocker));
    }
    acceptEmp();
}

// Here emp is a request, not the line to be stored: makeIssue turns it into one or more issue
// lines, and those go into the list. The request is kept through refusals and freed once an issue
// succeeds.
void TProductForm::LineTake()
{
    checkRows("PROD_DLG.LinePurchase ERROR-> lbLines.Count<>lnList.Count");
    lnMode = pdlnTAKEN;
    const char method = cardMethod();
    newEmp(method);
    // The loop walks back from the end and overwrites the cost at each step, so the earliest layer
    // of the closing run wins: layers costing 5, 7 and 9 assign 9, 7, then 5. Without a closing
    // layer the cost stays as newEmp left it.
    if (method == plFREE_ISSUE) {
        // The cost of the first of the layers the list ends in.
        for (int32_t i = lnList->Count() - 1; i >= 0 && vx::isLayerLine(lnList->Line(i)); --i)
            emp->Line.Cost = lnList->Line(i).Cost;
    }
    vx::IssueResult issue;
    for (;;) {
        if (!editEmp(true))
            return;
        issue = vx::makeIssue(*lnList, emp->Line, vx::negativeBalancesAllowed(), Btr(dbINVC));
        if (issue.Refusal.isEmpty())
            break;
        ShowInfo(issue.Refusal);
    }
    delete emp;
    emp = nullptr;
    const product_line_class_type* last = nullptr;
    for (vx::LinePtr& l : issue.Lines) {
        // The raw pointer is taken before the move empties l; the object lives on in the list, so
        // it can be selected after the recompute.
        last = l.get();
        lnList->Add(std::move(l));
    }
    recomputeLines();
    if (method != plFREE_ISSUE && last)
        selectLine(last);
    markChanged();
}

void TProductForm::LineOrder()
{
    checkRows("PROD_DLG.LineOrder ERROR-> lbLines.Count<>lnList.Count");
    lnMode = pdlnORDERED;
    newEmp(plRESERVATION);
    for (;;) {
        if (!editEmp())
            return;
        // The reservation is tested before it joins the list; LineEdit tests one already in the
        // list and therefore passes that line as well.
        const QString refusal = vx::reservationRefusal(*lnList, emp->Line);
        if (refusal.isEmpty())
            break;
        ShowInfo(refusal);
    }
    acceptEmp();
}

void TProductForm::LineSet()
{
    lnMode = pdlnSET;
    newEmp(plKIT);
    if (!editEmp())
        return;
    acceptEmp();
}

// The line is taken out of the list while it is edited and put back before it is checked, so the
// checks see layers computed with the new values. The same object moves in and out, which keeps
// the pointer valid for the whole method. Layer lines are computed and cannot be edited.
void TProductForm::LineEdit(bool aPartial)
{
    checkRows("PROD_DLG.LineEdit ERROR-> lbLines.Count<>lnList.Count");
    const int32_t row = lbLines->currentRow();
    if (row < 0 || row >= lnList->Count() || vx::isLayerLine(lnList->Line(row)))
        return;
    product_line_class_type* line = lnList->At(row);
    const char method = cardMethod();
    if (!aPartial && !vx::methodChangeAllowed() && vx::takesInOrder(method)) {
        const int32_t blocker = vx::editBlocker(*lnList, line->Line);
        if (blocker >= 0) {
            ShowInfo(vx::orderRefusal(method, lnList->Line(blocker).Date));
            selectLine(lnList->At(blocker));
            return;
        }
    }
    lnMode = pdlnEDIT;
    // Kept from before the first attempt, so a cancel after several refusals still restores the
    // original values and not the last refused ones.
    const product_line_record_type kept = line->Line;
    bool confirmed = false;
    for (;;) {
        // After a refusal the line is back in the list, so each round removes it again; emp owns
        // it while the editor is open.
        emp = lnList->Delete(line).release();
        recomputeLines();
        emp->Line.tmpDecimal = lnList->pcDecimal;
        if (runLineEditor(*emp) != vx::mrOk)
            break;
        lnList->Add(std::unique_ptr<product_line_class_type>(emp));
        emp = nullptr;
        recomputeLines();
        QString refusal;
        if (!vx::negativeBalancesAllowed())
            refusal = vx::negativeLayerRefusal(*lnList);
        if (refusal.isEmpty() && vx::isReservationLine(line->Line))
            refusal = vx::reservationRefusal(*lnList, line->Line, line);
        if (refusal.isEmpty()) {
            confirmed = true;
            break;
        }
        ShowInfo(refusal);
    }
    // Reached unconfirmed just by a cancelled editor, when emp still holds the line outside the
    // list; it must go back or it would be lost from the card.
    if (!confirmed) {
        emp->Line = kept;
        lnList->Add(std::unique_ptr<product_line_class_type>(emp));
        emp = nullptr;
        recomputeLines();
    }
    selectLine(line);
    if (confirmed)
        markChanged();
}

void TProductForm::LineDelete()
{
    checkRows("PROD_DLG.LineDelete ERROR-> lbLines.Count<>lnList.Count");
    iSel = lbLines->currentRow();
    if (iSel < 0 || iSel >= lnList->Count() || vx::isLayerLine(lnList->Line(iSel)))
        return;
    product_line_class_type* line = lnList->At(iSel);
    const char method = cardMethod();
    if (!vx::methodChangeAllowed() && vx::takesInOrder(method)) {
        const int32_t blocker = vx::deleteBlocker(*lnList, iSel);
        if (blocker >= 0) {
            ShowInfo(vx::orderRefusal(method, lnList->Line(blocker).Date));
            selectLine(lnList->At(blocker));
            return;
        }
    }
    // Remembered because the field is zeroed before the removal, while a refusal has to restore it
    // and a success has to know whether a link was dropped.
    const int32_t transNo = line->Line.TransNo;
    if (vx::journalEntryExists(Btr(dbGLTH), transNo) &&
        ConfirmYesNo(EVexadorException(1131, {}, {}, {}, transNo).message() + QStringLiteral(". Ar jūs įsitikinęs?")) !=
            vx::mrYes)
        return;
    line->Line.TransNo = 0;
    const int32_t at = iSel;
    std::unique_ptr<product_line_class_type> removed = lnList->Delete(line);
    recomputeLines();
    // Negative layers show only after the layers are recomputed without the line, so the check
    // follows the removal and a refusal has to put the line back.
    const QString refusal = vx::negativeBalancesAllowed() ? QString() : vx::negativeLayerRefusal(*lnList);
    if (!refusal.isEmpty()) {
        // The line stays, with its journal link.
        ShowInfo(refusal);
        removed->Line.TransNo = transNo;
        lnList->Add(std::move(removed));
        recomputeLines();
        selectLine(line);
        return;
    }
    removed.reset();
    if (transNo != 0)
        static_cast<void>(trnList->Insert(std::make_unique<drcr_trans_class_type>(0)));  // a dropped link
    markChanged();
    // The line that moved into the freed place is selected, or the last one if the end was
    // deleted: removing row 4 of five lines, with four left, gives min(4, 3) = 3. An empty list
    // gives -1, and a layer is not selected; both clear the selection.
    const int32_t next = std::min(at, lnList->Count() - 1);
    if (next < 0 || vx::isLayerLine(lnList->Line(next))) {
        iSel = -1;
        lbLines->clearSelection();
        LineSelect(false);
        return;
    }
    selectLine(lnList->At(next));
}
