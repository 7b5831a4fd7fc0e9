/*
 * Walks one index of the line table from a card's first possible entry until the card's key fields
 * change, and reaches single lines through the index by number. The functions work on the table
 * handed in, so a call moves its position.
 */
#include "maintenance/StockCardRows.h"

#include "data/Data_Utl.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"

#include <cstring>

namespace vx {

std::vector<product_line_record_type> storedCardLines(TxBtrieve& aLines, const product_header_record_type& aCard)
{
    std::vector<product_line_record_type> out;
    product_line_record_type probe{};
    probe.CtrlAcct = aCard.CtrlAcct;
    probe.ProdCode = aCard.ProdCode;
    probe.Store = aCard.Store;
    // Date and number 0 sort before the card's lines with positive values, so the search for
    // greater or equal lands on the first of them.
    probe.Date = 0;
    probe.No = 0;
    TKeyBuff key{};
    Record2Key(dbPDLN, &probe, keys::PDLN::CtrlAcctProdCodeStoreDateNo, key);
    aLines.SetKeyNumber(keys::PDLN::CtrlAcctProdCodeStoreDateNo);
    std::memcpy(aLines.Key(), key, sizeof key);
    for (bool ok = aLines.FindGreaterOrEqualRecord(); ok; ok = aLines.NextRecord()) {
        const auto& l = rec<product_line_record_type>(aLines);
        // The index runs straight on into the next card, so the first line that differs in
        // account, product or store ends the walk.
        if (std::memcmp(&l.CtrlAcct, &aCard.CtrlAcct, sizeof l.CtrlAcct) != 0 ||
            std::memcmp(&l.ProdCode, &aCard.ProdCode, sizeof l.ProdCode) != 0 ||
            std::memcmp(&l.Store, &aCard.Store, sizeof l.Store) != 0)
            break;
        out.push_back(l);
    }
    return out;
}

bool findStoredLine(TxBtrieve& aLines, int32_t aNo)
{
    return findEqual(aLines, keys::PDLN::No, &aNo, sizeof aNo);
}

int32_t lastStoredLineNo(TxBtrieve& aLines)
{
    aLines.SetKeyNumber(keys::PDLN::No);
    return aLines.LastRecord() ? rec<product_line_record_type>(aLines).No : 0;
}

}  // namespace vx
