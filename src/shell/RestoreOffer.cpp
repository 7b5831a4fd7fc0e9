/*
 * Sorts an opening's failure by its exception type and then by its store status, and puts the
 * yes/no question about a restore.
 */
#include "shell/RestoreOffer.h"

#include "data/NewCompanyMark.h"
#include "data/lBtrErr.h"
#include "platform/btrieve/btrieve.h"
#include "shell/MyDlgs.h"

namespace vx {

bool restoreMends(const std::exception& aFailure)
{
    if (dynamic_cast<const EBooksMissing*>(&aFailure))
        return true;
    const auto* store = dynamic_cast<const EBtrieveException*>(&aFailure);
    // A failure of any other type answers false, whatever its message says.
    if (!store)
        return false;
    // The statuses whose refusal tells the user to restore the folder from a backup.
    switch (store->ErrorCode()) {
    case vxbtr::kNotBtrieveFile:
    case vxbtr::kDamagedRecord:
    case vxbtr::kIoError:
    case vxbtr::kTransactionError:
    case vxbtr::kFileNotFound:
        return true;
    default:
        return false;
    }
}

bool restoreChosen(const QString& aRefusal)
{
    // Only mrYes counts as consent; every other answer of the dialog is a refusal.
    return ConfirmYesNo(aRefusal + QStringLiteral("\n\nAtkurti įmonę iš atsarginės kopijos dabar?")) == mrYes;
}

}  // namespace vx
