/*
 * Walks debt lines in key order from a starting key until the callback refuses one. eachCardLine
 * builds on eachLineFrom by starting at a card's key and stopping at the first foreign line.
 * Callbacks must not move aLines, since the next step continues from its cursor.
 */
#include "debts/DebtCardLines.h"

#include "data/Data_Utl.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"

namespace vx {

void eachLineFrom(TVexaBtrieve& aLines, const drcr_line_record_type& aProbe,
                  const std::function<bool(const drcr_line_record_type&)>& aLine)
{
    TKeyBuff key{};
    Record2Key(dbDCLN, &aProbe, keys::DCLN::CodeCtrlAcctTypeLineNoDate, key);
    for (bool ok = findGreaterOrEqual(aLines, keys::DCLN::CodeCtrlAcctTypeLineNoDate, key, sizeof key); ok;
         ok = aLines.NextRecord()) {
        // A copy, so the callback's line does not depend on the file's buffer.
        const drcr_line_record_type line = rec<drcr_line_record_type>(aLines);
        if (!aLine(line))
            break;
    }
}

void eachCardLine(TVexaBtrieve& aLines, const drcr_header_record_type& aCard,
                  const std::function<void(const drcr_line_record_type&)>& aLine)
{
    drcr_line_record_type probe{};
    probe._Type = aCard._Type;
    probe.CtrlAcct = aCard.CtrlAcct;
    probe.Code = aCard.Code;
    eachLineFrom(aLines, probe, [&](const drcr_line_record_type& l) {
        // The card's lines are adjacent on this key, so the first mismatch ends them.
        if (l._Type != aCard._Type || !sameCode(l.CtrlAcct, aCard.CtrlAcct) || !sameCode(l.Code, aCard.Code))
            return false;
        aLine(l);
        return true;
    });
}

}  // namespace vx
