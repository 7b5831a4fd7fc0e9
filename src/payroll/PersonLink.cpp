/*
 * Shows the card of one person over a waiting sheet and returns how the card ended. The stored
 * record is tried first; a blank or unknown code leads to a new record filled by the request
 * instead. The card gets its tag before the watch is made and the watch exists before the card is
 * shown, because the tag is what the watch goes by.
 */
#include "payroll/PersonLink.h"

#include "data/Pers_Dat.h"
#include "ledger/GlLink.h"
#include "ledger/LedgerRun.h"
#include "payroll/Pers_Dlg.h"

#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <cstring>

namespace vx {

namespace {

// Frees a card that did not go away by itself.
struct CardOwner {
    // Goes null when the card is destroyed elsewhere, so the delete below then does nothing.
    QPointer<TPersonForm> form;
    ~CardOwner() { delete form.data(); }
};

// Shows the stored person of aCode for editing; false when there is none.
bool editPerson(TPersonForm& aCard, const QString& aCode)
{
    person_code_type code{};
    code.setText(aCode.trimmed());
    if (code.isEmpty() || !findEqual(*aCard.ldBtr, keys::PERS::PersonCode, code.Chars, sizeof code.Chars))
        return false;
    aCard.ldDataRef = aCard.ldBtr->Position();
    aCard.ldBtr->ldPosition = ldpMIDDLE;
    aCard.SetNavButtons();
    aCard.SetData();
    aCard.EditStart();
    return true;
}

void addPerson(TPersonForm& aCard, const PersonCardRequest& aRequest)
{
    aCard.AddStart();
    if (aCard.ldMode != ldADD)
        return;
    if (aRequest.Prefill)
        aRequest.Prefill(*aCard.Cur<person_record_type>(dbPERS));
    aCard.SetData();
    // Set after SetData, so that a prefilled card nobody has typed into already counts as changed
    // and can be saved.
    aCard.ChangesPending = true;
    if (QToolButton* save = aCard.Button(bbiSAVE))
        save->setEnabled(true);
}

}  // namespace

FormOutcome OpenPersonCard(QWidget* aSheet, const PersonCardRequest& aRequest,
                           const std::function<void(const person_record_type&)>& aSaved)
{
    CardOwner owner{new TPersonForm(aSheet->parentWidget())};
    setControlTag(owner.form, newFormTag());
    FormOutcomeWatch watch(aSheet, dbPERS, controlTag(owner.form));
    owner.form->ShowBuilt();
    // Showing can already destroy the card; nothing may touch it before this test.
    if (!owner.form)
        return FormOutcome::Closed;
    TPersonForm& card = *owner.form;
    if (!editPerson(card, aRequest.Code))
        addPerson(card, aRequest);
    card.PageControl1->setCurrentIndex(TPersonForm::pgPay);  // a sheet's line is about the pay
    const FormOutcome outcome = watch.wait(owner.form, Qt::ArrowCursor);
    if (outcome == FormOutcome::Done && owner.form && aSaved)
        aSaved(*owner.form->Cur<person_record_type>(dbPERS));
    return outcome;
}

}  // namespace vx
