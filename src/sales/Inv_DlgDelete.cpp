// The invoice dialog's delete: a line while editing; browsing, the annulment of an invoice
// (with the reversal of its stock when the user asks for it) and the removal of an
// annulled one with its lines.
#include "sales/Inv_Dlg.h"

#include "data/DocStatus.h"
#include "data/MyErrors.h"
#include "shell/DialogTransaction.h"
#include "shell/Messages.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "stock/prod_del.h"

#include <cstring>

namespace {

// Stock states whose goods left, came back or are reserved: the annulment may reverse them.
bool reversible(char aMode)
{
    return aMode == invmISSUED || aMode == invmRETURNED || aMode == invmWRITTEN_OFF || aMode == invmRESERVED;
}

// Moves between stores and repricings are not reversed yet.
bool movedAway(char aMode) { return aMode == invmMOVED || aMode == invmREPRICED || aMode == invmPRODUCED; }

}  // namespace

void TInvcForm::Delete()
{
    if (editing()) {
        DeleteInvoiceLine();
        return;
    }
    if (ldMode != ldLOOKUP || ldDataRef == 0 || !ldBtr)
        return;
    if (CurInvc().Mode == invFINAL) {
        if (ConfirmYesNo(QStringLiteral("Įrašas jau pažymėtas kaip ištrintas. Ar Jūs įsitikinęs?")) == vx::mrYes)
            TInvcFormLow::Delete();
        return;
    }
    CheckLicence(pwEDIT);
    if (ConfirmYesNo(QStringLiteral("Įrašas bus ištrintas. Ar Jūs įsitikinęs?")) != vx::mrYes)
        return;
    annul();
}

void TInvcForm::annul()
{
    const invoice_header_record_type stored = CurInvc();
    bool reverse = false;
    if (reversible(stored.Mode) || movedAway(stored.Mode)) {
        // Once annulled the stock state is gone: this is the last moment the goods can follow.
        reverse = ConfirmYesNo(QStringLiteral("Ar grąžinti susietas atsargas?")) == vx::mrYes;
        if (reverse && movedAway(stored.Mode))
            throw EVexadorException(1006);
    }
    vx::DialogTransaction::RequireFree(*this);
    warnings.Clear();
    try {
        vx::DialogTransaction tx(*this);
        ldBtr->GetDirect(ldDataRef);
        if (reverse) {
            const long_doc_type doc{dbINVC, stored.InvCode};
            DeleteInvoiceProducts(*this, stored.Date, stored.Payee.Code, doc, true);
        }
        CurInvc().Mode = invFINAL;
        ldBtr->UpdateRecord();
        tx.Commit();
    } catch (...) {
        warnings.Clear();
        // Nothing was annulled: the dialog shows the invoice as it is stored.
        try {
            RereadPosition();
            SetData();
        } catch (const std::exception&) {
            // the failure of the annulment is the one to show
        }
        throw;
    }
    // Cards where the reversal found nothing are told once the transaction has ended.
    for (const QString& text : warnings.Texts())
        ShowInfo(text);
    warnings.Clear();
    SendToForms(WM_DBCHANGED, MainFileKind(), false);
    oldMode = invFINAL;
    EvaluateGLTrans();
    SetButtons();
}

void TInvcForm::DeleteInTransaction()
{
    TVexaBtrieve& lines = *Btr(dbINLN);
    for (const invoice_detail_class_type* l : lnList) {
        lines.SetKeyNumber(keys::INLN::No);
        std::memset(lines.Key(), 0, sizeof(TKeyBuff));
        std::memcpy(lines.Key(), &l->Line.No, sizeof l->Line.No);
        if (lines.FindEqualRecord())
            lines.DeleteRecord();
    }
}
