/*
 * Screens a tax or deduction code by mode, then tax type, and only then by group against the
 * loaded social-insurance groups.
 */
#include "data/VatCodes.h"

#include "data/GnrlSettings.h"
#include "data/KBL.h"
#include "data/TaxMode.h"

#include <algorithm>

namespace vx {

bool documentVatCode(const deduction_record_type& aCode, bool aPurchase)
{
    if (!(aPurchase ? purchaseVatMode(aCode.Mode) : salesVatMode(aCode.Mode)))
        return false;
    if (aCode.TaxType == 'l' || aCode.TaxType == 'O')
        return false;
    const QByteArray group = KblUpperCase(aCode.GroupCode.raw()).trimmed();
    // A blank group names no social group, so mode and type have already decided.
    if (group.isEmpty())
        return true;
    const auto social = loadedSocialGroups();
    return std::none_of(social.begin(), social.end(), [&](const QByteArray& g) { return g == group; });
}

}  // namespace vx
