/*
 * Describes a record list by four captions, the caller's widths and a function that fills one row
 * from a raw MPTH record.
 */
#include "cashbank/OrderList.h"

#include "data/DUtils.h"
#include "data/MP_Dat.h"
#include "shell/LookupListView.h"

namespace vx {

RecordSearchColumns orderListColumns(const QList<int>& aWidths)
{
    return {{QStringLiteral("Nr."), QStringLiteral("Data"), QStringLiteral("Gavėjas"), QStringLiteral("Paskirtis")},
            aWidths,
            [](const void* aRecord, TLookupItem& aItem) {
                const auto& mp = *static_cast<const mp_trans_header_record_type*>(aRecord);
                aItem.Caption = mp.Code.text();
                // SubItems follow the second to fourth captions in order; the number is the row's
                // own Caption.
                aItem.SubItems << IntDate2Str(mp.Date) << mp.Payee.Code.text() << mp.Description[0].text();
            }};
}

}  // namespace vx
