// The chart's pick taken into an account edit; see AccountPick.h.
#include "ledger/AccountPick.h"

#include "data/Acct_Dat.h"
#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "shell/Comps.h"
#include "shell/Messages.h"

namespace vx {

AccountPick takeAccountAt(TVexaBtrieve* aAccounts, TLookupEdit* aEdit, int32_t aPosition,
                          const std::function<bool(const account_record_type&)>& aAccept)
{
    if (!aEdit || aPosition == 0 || !aAccounts)
        return AccountPick::None;
    aEdit->setEnabled(false);
    account_record_type a{};
    try {
        TKeyBuff key{};
        int32_t ref = aPosition;
        aAccounts->xGetRecord(keys::ACCT::Code, key, ref, &a);
    } catch (const EBtrieveException& e) {
        // Without this the field would stay disabled once the exception goes on to the caller.
        aEdit->setEnabled(true);
        if (e.ErrorCode() != vxbtr::kInvalidAddress)
            throw;
        return AccountPick::None;
    }
    // IsamOK is tested first, so aAccept gets the record only after a read that succeeded.
    const bool taken = aAccounts->IsamOK && aAccept(a);
    if (taken) {
        aEdit->setText(a.Code.text().trimmed());
        // QLineEdit::setText resets the modified flag, so the flag has to be set after the text;
        // in the other order the picked code would look untouched to code that asks isModified.
        aEdit->setModified(true);
    }
    aEdit->setEnabled(true);
    return taken ? AccountPick::Taken : AccountPick::Refused;
}

bool chartPick(QEvent* aEvent, const std::function<void(int32_t aPosition)>& aPicked)
{
    if (int(aEvent->type()) != WM_DBPICKED)
        return false;
    const auto* m = static_cast<const TWindowMessage*>(aEvent);
    // Just the low byte of WParam is compared, so bits above it do not keep a pick from matching.
    if ((m->WParam & 0xFF) == dbACCT)
        aPicked(int32_t(m->LParam));
    return true;
}

}  // namespace vx
