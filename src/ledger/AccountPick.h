#pragma once
// How the document and card dialogs take the account the chart picked for one of their
// edits (the asking side is in Accounts.h): a record gone meanwhile changes nothing, any
// other read error is raised, a code taken is marked modified. UI thread only.
#include <cstdint>
#include <functional>

class QEvent;
class TLookupEdit;
class TVexaBtrieve;
struct account_record_type;

namespace vx {

enum class AccountPick { None, Refused, Taken };

// The account at aPosition into aEdit when aAccept takes it, the edit off while it is read:
// None for no edit, file or position or a record gone, Refused when read but not taken.
AccountPick takeAccountAt(TVexaBtrieve* aAccounts, TLookupEdit* aEdit, int32_t aPosition,
                          const std::function<bool(const account_record_type&)>& aAccept);
// The chart's pick message: aPicked gets the position when it picks an account. True for any
// pick message, which the dialog takes whole.
bool chartPick(QEvent* aEvent, const std::function<void(int32_t aPosition)>& aPicked);

}  // namespace vx
