/*
 * Drives the journal-entry form on behalf of documents, either shown and waited for or filled and
 * saved in a batch. Both ways fill a new entry through FillProposal, and existing entries are
 * found by header number and loaded with SetData. The form can disappear while events run, so it
 * is held through a QPointer that is tested again before later use. The saved number is read from
 * the form's current header, which must happen before the form is freed.
 */
#include "ledger/GlLink.h"

#include "data/KBL.h"
#include "data/MyErrors.h"
#include "ledger/GlEntry.h"
#include "ledger/TGL_Dlg.h"
#include "shell/MyDlgs.h"
#include "shell/DialogTransaction.h"
#include "shell/FormWait.h"
#include "shell/Lookup.h"

#include <QPointer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>

namespace vx {

namespace {

// The document's text as at most three lines of 65 characters.
QStringList descriptionLines(const QString& aText)
{
    QStringList lines;
    // The inner loop runs at least once, so an empty line keeps its place. A single line of 150
    // characters gives 65, 65 and 20; of 200 characters, the last 5 are dropped.
    for (QString line : QString(aText).remove(QLatin1Char('\r')).split(QLatin1Char('\n'))) {
        do {
            lines << line.left(65);
            line = line.mid(65);
        } while (!line.isEmpty() && lines.size() < 3);
        if (lines.size() >= 3)
            break;
    }
    return lines.mid(0, 3);
}

// The number is copied as raw bytes into a zeroed key. The search works on the form's own position
// and record buffer, so a hit leaves the form ready for SetData.
bool findHeader(TGLForm& aForm, int32_t aHeaderNo)
{
    TKeyBuff key{};
    std::memcpy(key, &aHeaderNo, sizeof aHeaderNo);
    aForm.ldBtr->FindRecord(keys::GLTH::HeaderNo, key, aForm.ldDataRef, aForm.ldBtr->Data());
    return aForm.ldBtr->IsamOK;
}

// Frees a form that did not go away by itself.
struct FormOwner {
    // Becomes null when the form is destroyed elsewhere, which makes the delete below harmless.
    QPointer<TGLForm> form;
    ~FormOwner() { delete form.data(); }
};

TGLForm* newTaggedForm(QWidget* aMainWindow)
{
    auto* form = new TGLForm(aMainWindow);
    setControlTag(form, newFormTag());
    return form;
}

}  // namespace

int newFormTag()
{
    static std::atomic<int> last{0};
    int tag = ++last;
    // A count that is no longer positive restarts at 1, so 0 stays free.
    if (tag <= 0) {
        last = 1;
        tag = 1;
    }
    return tag;
}

QString missingSettingsNotice(const QStringList& aPaths)
{
    const QString head = QStringLiteral("Nežinoma, kurias sąskaitas ar žurnalą naudoti, todėl pasiūlyme šie laukai "
                                        "palikti tušti ir pažymėti rausvai.");
    // Happens when a line carries FallbackAccount but the document named no setting for it.
    if (aPaths.isEmpty())
        return head + QStringLiteral(" Įrašykite sąskaitas prieš išsaugodami.");
    return head + QStringLiteral(" Užpildykite:\n") + aPaths.join(u'\n');
}

// Compares with FallbackAccount exactly as FillProposal does when it blanks an account; the two
// tests must stay alike.
bool leavesAccountEmpty(const GlProposal& aProposal)
{
    return !aProposal.MissingSettings.isEmpty() ||
           std::any_of(aProposal.Lines.begin(), aProposal.Lines.end(),
                       [](const GlProposalLine& l) { return l.Account == FallbackAccount; });
}

// The order matters: the old position and header are wiped before AddStart, the proposal's header
// fields replace the new entry's starting values after it, and the lines go in only once SetData
// has run and the list proved empty.
void FillProposal(TGLForm& aForm, const GlProposal& aProposal)
{
    aForm.ldDataRef = 0;
    std::memset(&aForm.CurGlTh(), 0, sizeof(gl_trans_header_record_type));
    aForm.ldMode = ldADD;
    aForm.AddStart();
    gl_trans_header_record_type& h = aForm.CurGlTh();
    h.Journal.setText(LtUpperCase(aProposal.Journal.trimmed()));
    h.TransDate = aProposal.TransDate;
    h.Status = aProposal.Status;
    h.Mode = aProposal.Mode;
    h.Proprty.setText(aProposal.Proprty);
    const QStringList lines =
        aProposal.DescriptionLines.isEmpty() ? descriptionLines(aProposal.Description) : aProposal.DescriptionLines;
    // All three slots are written, so a shorter text leaves no old line behind; further lines are
    // ignored.
    for (int i = 0; i < 3; ++i)
        h.Description[i].setText(i < lines.size() ? lines[i] : QString());
    aForm.SetData();
    // Lines left over in a fresh entry would be saved with the proposal's.
    if (aForm.tdList().Count() > 0)
        throw EVexadorException(1133, QStringLiteral("Klaida ORŽ įrašuose. Prašau restauruoti."));
    for (const GlProposalLine& line : aProposal.Lines) {
        trans_detail_record_type td{};
        // An account the document could not name is left empty (and pink) for the user.
        if (line.Account != FallbackAccount)
            td.Account.setText(LtUpperCase(line.Account));
        td.Status = 'N';
        td.Bal.Debit = line.Debit;
        td.Bal.Credit = line.Credit;
        aForm.tdList().Insert(std::make_unique<trans_detail_list_class>(td));
    }
    aForm.SetDataLines();
    aForm.ChangesPending = true;
    if (QToolButton* save = aForm.Button(bbiSAVE))
        save->setEnabled(true);
}

GlWaitOutcome OpenJournalEntry(QWidget* aDocument, int32_t aLinkedHeaderNo, const GlProposal& aProposal,
                               const GlSaveLink& aSaveLink, const GlWaitOptions& aOptions)
{
    // Declared first and so destroyed last: the watch and the joined save end before the form is
    // freed.
    FormOwner owner{newTaggedForm(aDocument->parentWidget())};
    TGLForm& form = *owner.form;
    FormOutcomeWatch watch(aDocument, dbGLTH, controlTag(&form));
    form.ShowBuilt();
    if (!owner.form)
        return GlWaitOutcome::Closed;  // it closed while it was shown (a refused password)
    if (aOptions.Opened)
        aOptions.Opened(&form);
    if (aLinkedHeaderNo != 0 && findHeader(form, aLinkedHeaderNo)) {
        form.ldMode = ldLOOKUP;
        form.ldBtr->ldPosition = ldpMIDDLE;
        form.SetData();
        form.EditStart();  // a posted entry stays in browsing mode
    } else {
        if (aLinkedHeaderNo != 0)
            aSaveLink(0);  // the entry it named is gone
        FillProposal(form, aProposal);
        // An empty account or journal is refused at the save; the user learns now what to set.
        if (leavesAccountEmpty(aProposal))
            ShowInfo(missingSettingsNotice(aProposal.MissingSettings));
    }

    // A stored document's link is written inside the form's save, so that no entry stays
    // unlinked; one being edited keeps the link in its edit, which waits for the commit.
    auto* document = dynamic_cast<TLookupForm*>(aDocument);
    // Stays empty for a document that is no TLookupForm or is not in lookup mode; its link is then
    // stored after the wait.
    std::optional<JoinedSave> joined;
    if (document && document->ldMode == ldLOOKUP)
        joined.emplace(form, *document, [&form, aLinkedHeaderNo, &aSaveLink] {
            const int32_t headerNo = form.CurGlTh().HeaderNo;
            if (headerNo != aLinkedHeaderNo)
                aSaveLink(headerNo);
        });
    const GlWaitOutcome outcome = watch.wait(owner.form, aOptions.Cursor);
    // The save that included the link was rolled back, so the document reads its record again.
    if (joined && joined->Undone())
        document->RereadPosition();
    // Skipped when the joined save committed, since the link was handled there. The form is
    // reached through owner, as the wait may have outlived it.
    if (outcome == GlWaitOutcome::Done && owner.form && !(joined && joined->Committed())) {
        const int32_t headerNo = owner.form->CurGlTh().HeaderNo;
        if (headerNo != aLinkedHeaderNo)
            aSaveLink(headerNo);
    }
    return outcome;
}

int32_t SaveProposal(QWidget* aMainWindow, const GlProposal& aProposal, TLookupForm* aHost)
{
    GlBatch batch(aMainWindow, aHost);
    // A refusal raised here leaves before save is reached, and the batch's destructor frees the
    // form.
    batch.check(aProposal);
    return batch.save();
}

GlBatch::GlBatch(QWidget* aMainWindow, TLookupForm* aHost) : form_(newTaggedForm(aMainWindow)), host_(aHost)
{
    form_->RaiseRefusals = true;
}

GlBatch::~GlBatch() { delete form_.data(); }

TGLForm* GlBatch::form() const { return form_.data(); }

void GlBatch::check(const GlProposal& aProposal)
{
    if (!form_)
        throw EVexadorException(1025);
    // Refilling starts from a wiped header in add mode, so one form serves many entries in turn.
    FillProposal(*form_, aProposal);
    form_->GetData();
}

int32_t GlBatch::save()
{
    if (!form_)
        throw EVexadorException(1025);
    TGLForm& form = *form_;
    {
        // Joins the host's transaction only for the duration of EditSave; the guest is gone before
        // the result is judged.
        std::optional<TransactionGuest> guest;
        if (host_)
            guest.emplace(*host_, form);
        form.EditSave();
    }
    // EditSave can fail without raising. Return to lookup mode is the sign of success; otherwise
    // the form's stored error is raised.
    if (form.ldMode != ldLOOKUP)
        throw EVexadorException(form.ldError);
    return form.CurGlTh().HeaderNo;
}

void DeleteTransactions(QWidget* aMainWindow, const std::vector<int32_t>& aHeaderNos, const GlDeleteFailed& aFailed)
{
    FormOwner owner{newTaggedForm(aMainWindow)};
    TGLForm& form = *owner.form;
    form.show();
    for (const int32_t headerNo : aHeaderNos) {
        try {
            // The lookup is inside the try, so a failed read is also handed to aFailed. Zero and
            // numbers no longer found are passed over without a report.
            if (headerNo == 0 || !findHeader(form, headerNo))
                continue;
            form.ldMode = ldLOOKUP;
            form.ldBtr->ldPosition = ldpMIDDLE;
            form.SetData();
            form.DeleteIt();
        } catch (const std::exception& e) {
            // Rethrows the original exception, keeping its type for the caller; transactions
            // deleted earlier in the walk are not restored here.
            if (!aFailed)
                throw;
            aFailed(headerNo, e);
        }
        if (!owner.form)
            return;  // the user closed the form meanwhile
    }
}

}  // namespace vx
