#pragma once
// The stored side of one debt card without its widgets: its lines read from DCLN in the
// card's order, the header totals, the counter balance over the customer's other cards,
// and the save of the lines by difference. The save keeps every stored line's No (the
// link that documents hold): an unchanged line writes nothing, a changed one is updated
// in place, only a vanished one is deleted and only a new one inserted. It writes inside
// the caller's transaction and leaves the list empty; nothing is half-written when a
// write fails, because the caller's transaction is then aborted. UI thread only.
#include "data/DrCr_Dat.h"
#include "data/VxError.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TDrCrLineCollection;
class TxBtrieve;

namespace vx {

// What makes a card: kind, control account and customer (DCHD key 1).
struct DrCrCardKey {
    char Type = 0;
    code_type CtrlAcct{};
    code_type Code{};
};
DrCrCardKey cardKeyOf(const drcr_header_record_type& aCard);

// How far loading got: Truncated when the key chain gave more lines than the line file
// holds (FileRecords), which stops the load.
struct DrCrLoadResult {
    bool Truncated = false;
    int32_t FileRecords = 0;
};

// A line file whose key chain gives more lines than it holds: what was read is shown, but
// nothing may be saved over it (the lines never read would be deleted).
class EDrCrLineCount : public Error {
public:
    EDrCrLineCount(const QString& aFileName, int32_t aRecords);
};

// The lines of the cards one reader read or wrote last, as the line file holds them in its
// key 2 order, kept while the line file's change stamp holds: inside one transaction, with
// no write of the file since but the keeper's own, they stand for a read. The oldest go
// once they hold more than some hundred thousand lines.
class DrCrStoredCards {
public:
    // The kept lines of aCard while they are current; nullptr when they are to be read.
    const std::vector<drcr_line_record_type>* find(const TxBtrieve& aDcln, const DrCrCardKey& aCard);
    // Lines of aCard just read, nothing written since the last find.
    void keepRead(const TxBtrieve& aDcln, const DrCrCardKey& aCard, std::vector<drcr_line_record_type> aLines);
    // aCard's lines just written by its keeper, where only aWritten and aReplaced (the same
    // card unless its key changed) were written since the last find; nullptr: not known.
    void keepWritten(const TxBtrieve& aDcln, const DrCrCardKey& aReplaced, const DrCrCardKey& aWritten,
                     std::vector<drcr_line_record_type>* aLines);

private:
    struct Card {
        DrCrCardKey Key;
        std::vector<drcr_line_record_type> Lines;
        uint64_t Used = 0;
    };
    // Drops what a write of someone else may have changed; false outside a transaction.
    bool current(const TxBtrieve& aDcln);
    void keep(const DrCrCardKey& aCard, std::vector<drcr_line_record_type> aLines);
    std::vector<Card> cards_;
    uint64_t stamp_ = 0;
    uint64_t uses_ = 0;
};

// The card's lines from DCLN key 2 into aList (emptied first), each with tmpNo its load
// position; a line whose code differs from the card's only in its bytes takes the card's.
// aFileRecords: the line file's record count, which no card can exceed. With aKept, the
// card's lines it holds current are taken instead of a read, and a complete read is kept.
DrCrLoadResult loadCardLines(TxBtrieve& aDcln, const DrCrCardKey& aCard, TDrCrLineCollection& aList,
                             int32_t aFileRecords, DrCrStoredCards* aKept = nullptr);
// The same, the record count asked only when the lines are read: it is a call of its own.
DrCrLoadResult loadCardLines(TxBtrieve& aDcln, const DrCrCardKey& aCard, TDrCrLineCollection& aList,
                             const std::function<int32_t()>& aFileRecords, DrCrStoredCards* aKept);

// The sum of the lines' nets, each rounded to whole cents: the card's stored Balance.
int64_t cardBalance(const TDrCrLineCollection& aList);
// The later of aStored and the latest line date: LastDate never moves back.
int32_t cardLastDate(const TDrCrLineCollection& aList, int32_t aStored);

// The stored balances of the customer's other cards with the sign of their side against
// this card's: a card on the same side subtracts, one on the other side adds. The file's
// position is left where the walk ended.
int64_t counterBalance(TxBtrieve& aDchd, TxBtrieve& aAcct, const DrCrCardKey& aCard);
// The side another card is set against: the group of a card's control account for kind
// 'C' (0 when the account is gone), 'l' for 'D', 'T' for 'L', 'b' for any other kind.
char counterSideOf(TxBtrieve& aAcct, const DrCrCardKey& aCard);
// How another card counts against side aSide: -1 subtracts, 1 adds, 0 not at all (a kind
// without a side, a control account that is gone).
int otherCardSign(TxBtrieve& aAcct, const DrCrCardKey& aOther, char aSide);

// Writes aLines as the card aNew, whose lines were stored under aOld (the same key unless
// the card's key changed), by difference; aLines is empty afterwards. A changed line
// whose journal entry another stored line holds takes it over (that line's TransNo
// becomes 0). Stored lines that cannot all be read raise EDrCrLineCount, nothing written.
// With aKept, the lines it holds current for aOld stand for the read of the stored ones,
// and the lines as written are kept there once every write has gone through.
void saveCardLines(TxBtrieve& aDcln, TDrCrLineCollection& aLines, const DrCrCardKey& aNew, const DrCrCardKey& aOld,
                   DrCrStoredCards* aKept = nullptr);

}  // namespace vx
