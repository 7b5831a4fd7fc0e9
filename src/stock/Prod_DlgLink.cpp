// The product card's journal link (Ctrl+F10): the selected movement registered in the general
// journal through the journal-entry form, the saved entry's number kept as the line's link.
#include "stock/Prod_Dlg.h"

#include "data/MyErrors.h"
#include "debts/CardJournal.h"
#include "ledger/GlLink.h"
#include "shell/Comps.h"
#include "shell/RegistrationCursor.h"
#include "stock/ProdGlProposal.h"
#include "stock/Prod_Det.h"

#include <QListWidget>
#include <QToolButton>

void TProductForm::CtrlF10Click()
{
    if (ldMode == ldLOOKUP || !lnList || iSel < 0 || iSel >= lnList->Count() || glForm)
        return;
    product_line_class_type* line = lnList->At(iSel);
    if (vx::isLayerLine(line->Line) || vx::isReservationLine(line->Line))
        return;
    const int32_t oldNo = line->Line.TransNo;
    const auto link = [this, line](int32_t aHeaderNo) {
        // Every link made or dropped is noted, so that cancelling the card's edit can undo it.
        line->Line.TransNo = aHeaderNo;
        static_cast<void>(trnList->Insert(std::make_unique<drcr_trans_class_type>(aHeaderNo)));
    };
    vx::GlWaitOutcome outcome = vx::GlWaitOutcome::Closed;
    try {
        vx::GlProposal proposal;
        if (!vx::journalEntryExists(Btr(dbGLTH), oldNo))
            proposal = vx::productLineProposal(
                *lnList, iSel, {elName->text(), elCtrlAcct->text(), elExpenseAcct->text()}, *Btr(dbCUST));
        vx::GlWaitOptions options;
        options.Cursor = vx::registrationCursor(true);
        options.Opened = [this](QWidget* aForm) { glForm = aForm; };
        outcome = vx::OpenJournalEntry(this, oldNo, proposal, link, options);
    } catch (const EVexadorException& e) {
        vx::showRegistrationFailure(e);
    }
    glForm = nullptr;
    if (outcome == vx::GlWaitOutcome::Terminated)
        return;
    if (outcome == vx::GlWaitOutcome::Done || line->Line.TransNo != oldNo) {
        markChanged();
        ShowCardLines();
    }
    if (ldMode != ldLOOKUP)
        selectLine(line);
    raise();
    activateWindow();
}
