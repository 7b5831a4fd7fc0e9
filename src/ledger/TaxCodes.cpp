#include "ledger/TaxCodes.h"

#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"

namespace vx {

const deduction_record_type* TaxCodes::find(const code_type& aCode)
{
    if (aCode.isEmpty())
        return nullptr;
    auto [it, fresh] = known_.try_emplace(aCode.raw());
    if (fresh && findByCode(file_, keys::WDED::Code, aCode.raw()))
        it->second = *static_cast<const deduction_record_type*>(file_.Data());
    return it->second ? &*it->second : nullptr;
}

}  // namespace vx
