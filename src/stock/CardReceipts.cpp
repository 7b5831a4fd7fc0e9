/*
 * Looks up receipts by walking one card's stored lines in date order. Each lookup hands
 * walkCardLines a callback that leaves its result in a captured variable and returns false to
 * stop. documentIssueReceipt does this twice over: its own walk finds the issue, then
 * receiptOfLayer walks again from that issue's flDate.
 */
#include "stock/CardReceipts.h"

#include "data/Vexa_DB.h"
#include "stock/Prod_Det.h"

#include <cstring>

namespace vx {

namespace {

// Whole character buffers are compared, not texts, so aCard must carry its codes padded exactly as
// the stored lines do.
bool ofCard(const product_line_record_type& r, const CardKey& aCard)
{
    return std::memcmp(r.CtrlAcct.Chars, aCard.CtrlAcct.Chars, sizeof r.CtrlAcct.Chars) == 0 &&
           std::memcmp(r.ProdCode.Chars, aCard.ProdCode.Chars, sizeof r.ProdCode.Chars) == 0 &&
           std::memcmp(r.Store.Chars, aCard.Store.Chars, sizeof r.Store.Chars) == 0;
}

}  // namespace

void walkCardLines(TVexaBtrieve& aLines, const CardKey& aCard, int32_t aFrom,
                   const std::function<bool(const product_line_record_type&)>& aTake)
{
    product_line_record_type l{};
    l.CtrlAcct = aCard.CtrlAcct;
    l.ProdCode = aCard.ProdCode;
    l.Store = aCard.Store;
    TKeyBuff key{};
    // One copy takes all three fields, which relies on CtrlAcct, ProdCode and Store lying next to
    // each other in the record in this order. The date and number parts of the key stay zero.
    std::memcpy(key, &l.CtrlAcct, sizeof l.CtrlAcct + sizeof l.ProdCode + sizeof l.Store);
    int32_t ref = 0;
    for (aLines.SearchRecord(keys::PDLN::CtrlAcctProdCodeStoreDateNo, key, ref, &l); aLines.IsamOK && ofCard(l, aCard);
         aLines.xNextRecord(keys::PDLN::CtrlAcctProdCodeStoreDateNo, key, ref, &l))
        if (l.Date >= aFrom && !aTake(l))
            return;
}

std::optional<product_line_record_type> receiptOfLayer(TVexaBtrieve& aLines, const CardKey& aCard,
                                                       int32_t aLayerDate)
{
    std::optional<product_line_record_type> found;
    walkCardLines(aLines, aCard, aLayerDate, [&](const product_line_record_type& l) {
        // With receipts dated 10 and 20, a layer date of 15 gives the one dated 20, and 25 gives
        // none.
        if (!isReceiptLine(l))
            return true;
        found = l;
        return false;
    });
    return found;
}

std::optional<product_line_record_type> documentIssueReceipt(TVexaBtrieve& aLines, const CardKey& aCard,
                                                             int32_t aDate, uint8_t aDocDb,
                                                             const long_code_type& aDocCode)
{
    std::optional<int32_t> layer;
    walkCardLines(aLines, aCard, aDate, [&](const product_line_record_type& l) {
        // Earlier lines never reach this callback, so another date here is a later one.
        if (l.Date != aDate)
            return false;
        if (!isIssueLine(l) || l.Doc.Db != aDocDb || l.Doc.Code.raw() != aDocCode.raw())
            return true;
        layer = l.flDate;
        return false;
    });
    return layer ? receiptOfLayer(aLines, aCard, *layer) : std::nullopt;
}

}  // namespace vx
