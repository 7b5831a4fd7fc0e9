// The accountable-person card's journal link: the selected row registered in the general
// journal through the journal-entry form, its entry's number kept as the row's link.
#include "debts/OnAccDlg.h"

#include "data/DUtils.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "debts/CardJournal.h"
#include "debts/OnAccGlProposal.h"
#include "ledger/GlLink.h"
#include "shell/Comps.h"

#include <QToolButton>

// Links the selected grid row to a general journal entry. LinkedTrans reads the entry number from
// the colTrans tag, has glRow turn the cells into a proposal when there is no entry to open, and
// waits in the journal-entry form. The number that comes back goes into the tag, the cell text and
// trnList. The button is enabled only on a non-blank amount cell while adding or editing.
void TOnAccForm::setRegGlButton()
{
    QToolButton* link = Button(bbiREG_GL);
    if (!link)
        return;
    const int col = selRect.left(), row = selRect.top();
    link->setEnabled(ldMode != ldLOOKUP && row >= 0 && row < sgLines->rowCount() &&
                     (col == colPaid || col == colReturned) && !sgLines->Cells(col, row).trimmed().isEmpty());
}

// Raises 1086 for an unreadable amount, 1087 for a blank date and 1037 for a bad one; LinkedTrans
// catches them and shows the failure.
vx::OnAccGlRow TOnAccForm::glRow(int aRow) const
{
    vx::OnAccGlRow r;
    const QString returned = sgLines->Cells(colReturned, aRow).trimmed();
    const QString amountText = returned.isEmpty() ? sgLines->Cells(colPaid, aRow).trimmed() : returned;
    int32_t moneyPos = 0;
    const int64_t amount = amountText.isEmpty() ? 0 : Str2Money(amountText, moneyPos);
    if (moneyPos != 0)
        throw EVexadorException(1086, amountText);
    // The sign carries the direction: 25 in colReturned parses to 250000 and leaves as -250000,
    // while the same amount in colPaid stays positive.
    r.Amount = returned.isEmpty() ? amount : -amount;
    const QString dateText = sgLines->Cells(colDate, aRow).trimmed();
    if (dateText.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Data"));
    int datePos = 0;
    r.Date = Str2IntDate(dateText, datePos);
    if (datePos != 0 || r.Date <= 0)
        throw EVexadorException(1037, dateText, Kbl2String(vx::dateSettings().datePicture));
    r.PersonCode = elCode->text().trimmed();
    r.Name = elName->text().trimmed();
    r.CtrlAcct = elCtrlAcct->text().trimmed();
    r.Document = sgLines->Cells(colDoc, aRow);
    r.Notes = sgLines->Cells(colNotes, aRow);
    return r;
}

void TOnAccForm::LinkedTrans()
{
    const int row = selRect.top();
    if (ldMode == ldLOOKUP || row < 0 || row >= sgLines->rowCount())
        return;
    // A cell without a tag gives an invalid QVariant, which reads as 0, so an unlinked row needs
    // no separate test.
    const int32_t oldNo = cellTag(colTrans, row).toInt();
    const auto link = [this, row](int32_t aHeaderNo) {
        const bool was = showing_;
        // Keeps itemChanged from passing these cell writes to CellEdited as if they had been
        // typed.
        showing_ = true;
        if (aHeaderNo == 0) {
            // The entry the row named is gone: the save must know the link went.
            trnList->Add(0);
            setCellTag(colTrans, row, QVariant());
            sgLines->setCells(colTrans, row, QString());
        } else {
            setCellTag(colTrans, row, int(aHeaderNo));
            trnList->Add(aHeaderNo);  // deleted again should the card be cancelled
            sgLines->setCells(colTrans, row, QString::number(aHeaderNo));
            markChanged();
        }
        showing_ = was;
        sgLines->viewport()->update();
    };
    try {
        vx::GlProposal proposal;
        // The row's cells are checked only when a proposal is needed; an existing entry opens even
        // if the date or amount is unreadable.
        if (oldNo == 0 || !vx::journalEntryExists(Btr(dbGLTH), oldNo))
            proposal = vx::onAccLineProposal(glRow(row), {*Btr(dbGLJL), *Btr(dbTRAN), *Btr(dbACCT)});
        if (vx::OpenJournalEntry(this, oldNo, proposal, link) == vx::GlWaitOutcome::Terminated)
            return;
    } catch (const EVexadorException& e) {
        vx::showRegistrationFailure(e);
    }
    // Mode and row count are tested again because both may have changed while the entry form was
    // open.
    if (ldMode != ldLOOKUP && row < sgLines->rowCount()) {
        SelectLine(row);
        setRegGlButton();
    }
    raise();
    activateWindow();
}
