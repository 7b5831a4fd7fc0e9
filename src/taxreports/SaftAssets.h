#pragma once
// The audit file's fixed assets: MasterFiles' Assets, one Asset per card of the reported
// period with its supplier and one valuation (costs, useful life, book values at both ends,
// the period's and the accumulated depreciation), and the parts the asset transactions
// share with it: a card's value and book value, and the supplier block from a customer
// card. Reads the asset files, the customers and the balance list; writes nothing to the
// books. UI thread only.
#include "data/FAss_Dat.h"

#include <QString>
#include <cstdint>

struct customer_record_type;

namespace vx::saft {

class SaftRun;
class SaftXml;

// The value the card depreciates from: the revalued one, else the acquisition value.
std::int64_t SaftAssetBase(const fixed_assets_header_record_type& aCard);

// The card's book value: its base less the depreciation of every stored line of the months
// before (year aYear, month aMonth), that month included with aThrough. A quarterly line of
// aYear never counts, one of an earlier year does.
std::int64_t SaftAssetBookValue(SaftRun& aRun, const fixed_assets_header_record_type& aCard, int aYear, int aMonth,
                                bool aThrough);

// The supplier's name, code and postal address from the customer card.
void WriteSaftAssetSupplier(SaftXml& aXml, const customer_record_type& aCard);

// "Assets" when the assets' data type is on and the register holds a card: the cards in the
// order of their accounts and codes, those acquired by the period's end and either in use in
// it or acquired in it. Raises 1017, 1051, 1052 and 1122 as the cards require.
void WriteSaftAssets(SaftRun& aRun, SaftXml& aXml);

}  // namespace vx::saft
