// The asset card's journal links: a month's depreciation (edit mode, the selected amount
// cell) or the acquisition (browse mode) registered through the journal-entry form, and the
// status text naming the entries the card and its lines are linked to.
#include "assets/FAss_Dlg.h"

#include "assets/FAssGlProposal.h"
#include "data/GL_Dat.h"
#include "data/MyErrors.h"
#include "debts/CardJournal.h"
#include "ledger/GlLink.h"
#include "shell/Comps.h"
#include "shell/RegistrationCursor.h"

#include <QLabel>
#include <QToolButton>
#include <cstring>

namespace {

constexpr int kTransNoItem = 5;  // FAHD TransNo in the field description

}  // namespace

// Works in two modes: in edit mode on the selected amount cell, in browse mode on the shown card's
// acquisition. A glForm already set means an entry form is open, and a second call returns at
// once.
void TFixedAssetsForm::LinkedGlTrans()
{
    if (glForm || !ldBtr)
        return;
    const bool editing = ldMode != ldLOOKUP;
    // Copied because saveLink and the code after the wait must use the cell the entry was opened
    // for, even if the selection has moved meanwhile.
    const int row = selRow_, col = selCol_;
    int32_t link = 0;
    if (editing) {
        if (row < 0 || row >= sgLines->rowCount() || !vx::fa::isEditableColumn(col, Quarterly()))
            return;
        bool ok = false;
        // An empty link cell does not parse, which leaves link at 0, the value for no entry.
        link = cell(vx::fa::linkColumnOf(col), row).trimmed().toInt(&ok);
        if (!ok)
            link = 0;
    } else {
        if (ldDataRef == 0 || CurFaHd().Code.isEmpty())
            return;
        link = CurFaHd().TransNo;
    }
    enable(bbiREG_GL, false);
    // A month's link waits in its cell for the card's save; the acquisition's is stored at once,
    // inside the entry's own save.
    const vx::GlSaveLink saveLink = [this, editing, row, col](int32_t aHeaderNo) {
        // A header number of 0 empties the link cell. setCell raises showing_, so CellEdited does
        // not run and the change has to be marked here.
        if (editing) {
            setCell(vx::fa::linkColumnOf(col), row, aHeaderNo != 0 ? QString::number(aHeaderNo) : QString());
            glFlag = true;
            markChanged();
            sgLines->viewport()->update();
        } else {
            SaveLink(kTransNoItem, aHeaderNo, 0, 0, 0, code_type{});
        }
    };
    vx::GlWaitOutcome outcome = vx::GlWaitOutcome::Closed;
    try {
        vx::GlProposal proposal;
        // A proposal is built when no journal entry is found for the link; otherwise it goes to
        // the form in its default state.
        if (!vx::journalEntryExists(Btr(dbGLTH), link)) {
            if (editing) {
                vx::fa::MonthEntry entry;
                entry.Date = vx::fa::cellMonthEnd(oldStartDate, row, col);
                entry.Code = elCode->text().trimmed();
                entry.Name = elName->text().trimmed();
                entry.CRAccount = elCRAcct->text();
                entry.DBAccount = elDBAcct->text();
                entry.Amount = vx::fa::cellAmount(cell(col, row));
                proposal = vx::fa::monthEntryProposal(entry);
            } else {
                const fixed_assets_header_record_type& c = CurFaHd();
                proposal = vx::fa::acquisitionProposal(
                    {c.PrchDate, c.PrchSource.text(), c.ItemName.text(), c.ControlAccount.text(), c.StartValue});
            }
        }
        vx::GlWaitOptions options;
        options.Cursor = vx::registrationCursor(true);
        options.Opened = [this](QWidget* aForm) { glForm = aForm; };
        outcome = vx::OpenJournalEntry(this, link, proposal, saveLink, options);
    } catch (const EVexadorException& e) {
        // After a failure outcome is still Closed, so the focus and the buttons below are restored
        // as after an ordinary close.
        vx::showRegistrationFailure(e);
    }
    glForm = nullptr;
    if (outcome == vx::GlWaitOutcome::Terminated)
        return;
    // The mode is read again instead of using editing, as it is the form's present state that
    // decides what to refresh. SelectCell also brings the register button up to date through
    // gridSelected.
    if (ldMode != ldLOOKUP) {
        sgLines->setFocus();
        SelectCell(row, col);
        if (glFlag)
            enable(bbiSAVE, true);
    } else {
        EvaluateGLTrans();
        SetButtons();
    }
    raise();
    activateWindow();
}

void TFixedAssetsForm::EvaluateGLTrans()
{
    if (!sTrans || ldMode != ldLOOKUP)
        return;
    sTrans->clear();
    TVexaBtrieve* headers = Btr(dbGLTH);
    if (!headers || !ldBtr || CurFaHd().Code.isEmpty())
        return;
    QStringList entries;
    auto name = [&](int32_t aLink) {
        if (aLink == 0)
            return;
        // The link is a header number, and its four bytes form the search key.
        TKeyBuff key{};
        std::memcpy(key, &aLink, sizeof aLink);
        gl_trans_header_record_type h{};
        int32_t ref = 0;
        headers->FindRecord(keys::GLTH::HeaderNo, key, ref, &h);
        // A link whose header is not found adds nothing to the text.
        if (!headers->IsamOK)
            return;
        QString text = h.Journal.text().trimmed() + QStringLiteral(" #") + QString::number(h.TransNo);
        // The header's own TransNo is shown first, and the link follows when the two differ: link
        // 812 to a header with TransNo 57 reads "#57/812", while equal numbers show once.
        if (h.TransNo != aLink)
            text += u'/' + QString::number(aLink);
        entries << text;
    };
    // The acquisition comes first, then the lines in lnList order. With no entry found the label
    // stays blank, as cleared above.
    name(CurFaHd().TransNo);
    for (const fixed_assets_line_class_type* item : *lnList)
        name(item->Line.TransNo);
    if (!entries.isEmpty())
        sTrans->setText(QStringLiteral("UŽREGISTRUOTA ") + entries.join(QStringLiteral(", ")));
}
