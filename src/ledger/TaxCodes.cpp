/*
 * Looks tax codes up through a per-object cache and tests whether a VAT group is on the
 * non-payable list.
 */
#include "ledger/TaxCodes.h"

#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"

bool IsNonPayableTaxGroup(const code_type& aGroup)
{
    const QByteArray g = aGroup.raw();
    for (const char* code : NonPayableTaxGroups)
        if (g == code)
            return true;
    return false;
}

namespace vx {

const deduction_record_type* TaxCodes::find(const code_type& aCode)
{
    if (aCode.isEmpty())
        return nullptr;
    auto [it, fresh] = known_.try_emplace(aCode.raw());
    // Only a new key reaches the file; a failed search leaves its entry empty.
    if (fresh && findByCode(file_, keys::WDED::Code, aCode.raw()))
        it->second = *static_cast<const deduction_record_type*>(file_.Data());
    return it->second ? &*it->second : nullptr;
}

}  // namespace vx
