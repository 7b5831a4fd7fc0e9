/*
 * Tests a tax code in turn by mode, tax type and group, the last against social-insurance groups
 * read once at construction.
 */
#include "data/DocumentVatCodes.h"

#include "data/GnrlSettings.h"
#include "data/KBL.h"
#include "data/TaxMode.h"

#include <algorithm>

namespace vx {

DocumentVatCodes::DocumentVatCodes(bool aPurchase) : purchase_(aPurchase), social_(loadedSocialGroups()) {}

bool DocumentVatCodes::offers(const deduction_record_type& aCode) const
{
    if (!(purchase_ ? purchaseVatMode(aCode.Mode) : salesVatMode(aCode.Mode)))
        return false;
    if (aCode.TaxType == 'l' || aCode.TaxType == 'O')
        return false;
    const QByteArray group = KblUpperCase(aCode.GroupCode.raw()).trimmed();
    // A code without a group passes before the comparison; otherwise an empty entry in social_
    // would equal it and reject it.
    return group.isEmpty() ||
           std::none_of(social_.begin(), social_.end(), [&](const QByteArray& g) { return g == group; });
}

bool documentVatCode(const deduction_record_type& aCode, bool aPurchase)
{
    return DocumentVatCodes(aPurchase).offers(aCode);
}

}  // namespace vx
