#include "shell/Lookup.h"

#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/lBtrErr.h"
#include "shell/DialogTransaction.h"
#include "shell/ExceptionReport.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <cstring>
#include <vector>

// The navigation panel is off while a write runs, and the visible group boxes once the
// transaction is open; both come back on every way out.
class TLookupForm::BusyScope {
public:
    explicit BusyScope(TLookupForm& form) : form_(form)
    {
        if (form_.NavPanel) {
            form_.NavPanel->setEnabled(false);
            form_.NavPanel->hide();
        }
    }
    ~BusyScope() { end(); }
    // Ends the busy state early: before a refusal is shown, so that the form's buttons are
    // there while the user reads it.
    void end()
    {
        for (const QPointer<QGroupBox>& g : groups_)
            if (g)
                g->setEnabled(true);
        groups_.clear();
        if (form_.NavPanel) {
            form_.NavPanel->setEnabled(true);
            form_.NavPanel->show();
        }
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    void lockGroupBoxes()
    {
        for (QGroupBox* g : form_.findChildren<QGroupBox*>()) {
            if (g->isVisibleTo(&form_) && g->isEnabled()) {
                g->setEnabled(false);
                groups_.emplace_back(g);
            }
        }
    }

private:
    TLookupForm& form_;
    std::vector<QPointer<QGroupBox>> groups_;
};

db_type TLookupForm::MainFileKind() const
{
    if (!ldBtr)
        return dbNONE;
    return ldBtr == SettingsFile ? dbGNRL : ldBtr->ldDb;
}

void TLookupForm::SendToForms(int message, std::intptr_t wParam, bool includeSelf)
{
    const std::intptr_t lParam = vx::controlTag(this);
    std::vector<QPointer<QWidget>> forms;
    if (QWidget* owner = parentWidget()) {
        for (QObject* child : owner->children())
            if (auto* w = qobject_cast<QWidget*>(child); w && w->isWindow() && (includeSelf || w != this))
                forms.emplace_back(w);
    } else if (includeSelf) {
        forms.emplace_back(this);
    }
    for (const QPointer<QWidget>& form : forms) {
        if (!form)
            continue;  // a receiver before it closed this one
        TWindowMessage m(message, wParam, lParam);
        m.Sender = this;
        QCoreApplication::sendEvent(form, &m);
    }
}

void TLookupForm::writeMainRecord()
{
    if (ldMode == ldADD) {
        ldBtr->InsertRecord();
        ldDataRef = ldBtr->Position();
        ldBtr->GetDirect(ldDataRef);
        return;
    }
    try {
        ldBtr->UpdateRecord();
    } catch (const EBtrieveException& e) {
        // Another station's change (80) is never replaced; a status the dialog asked to
        // tolerate (10: its key field changed) replaces the record by delete and insert.
        const auto* vexa = dynamic_cast<const TVexaBtrieve*>(ldBtr);
        if (e.ErrorCode() == vxbtr::kConflict || !vexa || !vexa->IsamIgnore.Tolerates(e.ErrorCode()))
            throw;
        replaceMainRecord();
    }
}

void TLookupForm::replaceMainRecord()
{
    ldBtr->DeleteRecord();  // a failure here must not leave the record twice
    ldBtr->InsertRecord();
    ldDataRef = ldBtr->Position();
    ldBtr->GetDirect(ldDataRef);
}

void TLookupForm::rereadAfterFailure()
{
    if (ldMode != ldEDIT)
        return;
    try {
        RereadPosition();
    } catch (const std::exception&) {
        // The failure of the write is what the user must see; it is on its way out.
    }
}

void TLookupForm::showConflict()
{
    // The message first: the user still sees the values that were not saved.
    ShowError(QStringLiteral("Kol redagavote šį įrašą, jį pakeitė kitas vartotojas. Jūsų pakeitimai neišsaugoti: "
                             "rodomas išsaugotas įrašas, pakeiskite jį iš naujo."));
    RereadPosition();
    SetMode(ldEDIT);
    SetData();
    ChangesPending = false;
}

void TLookupForm::EditSave()
{
    if (!ldBtr || (ldBtr != SettingsFile && !ldBtr->Data()))
        throw vx::AssertionFailure(QStringLiteral("LOOKUP.EditSave -> Data=NIL"));
    if (ChangesPending) {
        vx::DialogTransaction::RequireFree(*this);
        BusyScope busy(*this);
        ldError = 0;
        try {
            GetData();
            // What a joined write needs asked is asked now: no form asks inside the transaction.
            if (ldError == 0)
                vx::JoinedSave::AskFor(*this);
        } catch (const EVexadorException& e) {
            busy.end();
            if (RaiseRefusals)
                throw;
            ShowError(e.message());
            return;
        } catch (const std::exception& e) {
            // Whatever GetData could not read must not be written half-read.
            busy.end();
            if (RaiseRefusals)
                throw;
            ShowException(e);
            return;
        }
        if (ldError != 0) {
            if (RaiseRefusals)
                throw EVexadorException(ldError);
            return;
        }
        const int32_t savedRef = ldDataRef;
        bool conflict = false;
        bool joined = false;
        try {
            vx::DialogTransaction tx(*this);
            busy.lockGroupBoxes();
            // Another station's change of the record or of one of its lines refuses the save.
            try {
                if (ldBtr != SettingsFile)
                    writeMainRecord();
                EditSaveInTransaction();
                vx::JoinedSave::RunFor(*this);
            } catch (const EBtrieveException& e) {
                conflict = e.ErrorCode() == vxbtr::kConflict;
                throw;
            }
            joined = tx.Joined();
            tx.Commit();
        } catch (...) {
            ldDataRef = savedRef;
            if (conflict && !RaiseRefusals) {
                showConflict();
                return;
            }
            rereadAfterFailure();
            throw;
        }
        switch (ldBtr->ldPosition) {
        case ldpNONE:
        case ldpEMPTY: ldBtr->ldPosition = ldpFIRST; break;
        case ldpFIRST:
        case ldpLAST: ldBtr->ldPosition = ldpMIDDLE; break;
        case ldpMIDDLE: break;
        }
        if (joined) {
            // A guest's save stands only once its host commits: the others hear of it then.
            const QPointer<TLookupForm> self(this);
            const db_type kind = MainFileKind();
            vx::DialogTransaction::AfterCommit(*this, kind, [self, kind] {
                if (self)
                    self->SendToForms(WM_DBCHANGED, kind, true);
            });
        } else {
            SendToForms(WM_DBCHANGED, MainFileKind(), true);
        }
    }
    SetNavButtons();
    SetMode(ldLOOKUP);
    ChangesPending = false;
}

void TLookupForm::Delete()
{
    if (!ldBtr || ldMode != ldLOOKUP || ldDataRef == 0)
        return;
    CheckLicence(pwEDIT);
    if (ConfirmYesNo(QStringLiteral("Įrašas bus ištrintas. Ar Jūs įsitikinęs?")) != vx::mrYes)
        return;
    vx::DialogTransaction::RequireFree(*this);
    {
        BusyScope busy(*this);
        try {
            vx::DialogTransaction tx(*this);
            ldBtr->GetDirect(ldDataRef);
            ldBtr->DeleteRecord();
            DeleteInTransaction();
            tx.Commit();
        } catch (...) {
            // Nothing was deleted: the dialog stays on the record as it is stored.
            try {
                RereadPosition();
                SetData();
            } catch (const std::exception&) {
                // the failure of the delete is the one to show
            }
            throw;
        }
    }
    SendToForms(WM_DBCHANGED, MainFileKind(), true);
    Clear();
    NextAfterDelete();
}

void TLookupForm::NextAfterDelete()
{
    if (ldBtr) {
        bool found = walk(Step::Next, Step::Next);
        if (!found)
            found = walk(Step::Last, Step::Prev);
        if (!found) {
            ldDataRef = 0;
            ldBtr->ldPosition = ldpEMPTY;
            if (ldBtr->Data())
                std::memset(ldBtr->Data(), 0, ldBtr->RecSize());
        }
    }
    SetNavButtons();
    SetMode(ldMode);
    SetData();
}

void TLookupForm::CheckModified(bool& Deleted, bool& Modified)
{
    Deleted = false;
    Modified = false;
    if (!ldBtr)
        return;
    std::vector<uint8_t> kept(ldBtr->RecSize());
    std::memcpy(kept.data(), ldBtr->Data(), kept.size());
    const ld_position_type position = ldBtr->ldPosition;
    auto restore = [&] {
        std::memcpy(ldBtr->Data(), kept.data(), kept.size());
        ldBtr->ldPosition = position;
    };
    for (int attempt = 0;; ++attempt) {
        try {
            ldBtr->GetDirect(ldDataRef);
            break;
        } catch (const EBtrieveException& e) {
            if (e.ErrorCode() == vxbtr::kInvalidAddress) {
                Deleted = true;
                break;
            }
            if (e.ErrorCode() == vxbtr::kLostPosition && attempt == 0)
                continue;  // the engine lost the position: one more read finds it again
            restore();
            throw;
        }
    }
    restore();
}

void TLookupForm::WMDbChanged(const TWindowMessage& m)
{
    const auto kind = static_cast<uint8_t>(m.WParam & 0xFF);
    if (ldBtr && kind != MainFileKind()) {
        // Another file: search buttons follow its record count, shown texts its records.
        if (ldMode != ldLOOKUP)
            SetMode(ldMode);
        else
            SetData();
    } else {
        const bool own = m.Sender ? m.Sender == this
                                  : (m.LParam & 0xFFFF) == (std::intptr_t(vx::controlTag(this)) & 0xFFFF);
        if (!own && ldMode == ldLOOKUP && ldBtr && ldDataRef != 0 && ldBtr->ldPosition != ldpNONE) {
            try {
                RereadPosition();
            } catch (const EBtrieveException& e) {
                Clear();
                ShowException(e);
                return;
            }
            if (ldDataRef == 0)
                Clear();  // another dialog deleted it
            else
                SetData();
        }
    }
    for (TLookupListView* list : findChildren<TLookupListView*>()) {
        TWindowMessage pass(WM_DBCHANGED, m.WParam, vx::controlTag(this));
        pass.Sender = this;
        QCoreApplication::sendEvent(list, &pass);
    }
}
