#pragma once
// The line list of one debt card (or of all cards of one customer) and its first-in-first-out
// matching. Lines sort by date, a debit before a credit of the same day, then by load
// position (tmpNo). SetRange rewrites every line in three passes:
//   1. DB and CR are re-split against the running card balance, so that while the balance
//      is positive every movement is on the debit side and otherwise on the credit side; a
//      line that turns the balance over is split at zero. A line's net never changes.
//   2. The credit lines are summed.
//   3. That sum pays the debit lines in list order, the oldest first: LineNo is 1 on a line
//      still (partly) open, 0 on every other; tmpPaid is the covered part of the first open
//      line and 0 everywhere else; in currency mode the Cash amounts are the home amounts in
//      the line's currency.
// What SetRange leaves in the lines is stored by the card, so the passes run on exact
// integers, rounded to cents only where a rule says so. No widgets: cards, reports,
// print-outs and revaluation share it. UI thread only.
#include "data/Collect.h"
#include "data/DrCr_Dat.h"

#include <cstdint>
#include <memory>
#include <vector>

// tmpNo of a line being entered, not yet part of the loaded order.
constexpr int32_t kNewDrCrLineNo = 65535;

namespace vx {
// DB - CR + both discounts, unrounded: the line's effect on the card balance.
int64_t drcrLineNet(const drcr_line_record_type& aLine);
// The net rounded to whole cents: above 0 a debit line, below 0 a credit line.
int64_t drcrLineRoundedNet(const drcr_line_record_type& aLine);
}  // namespace vx

class TDrCrLineCollection : public TSortedCollection<drcr_line_class_type> {
public:
    // aCurrencyMode: SetRange also fills the Cash amounts (the company's "DEFAULT CREDIT").
    // A company's history has no item cap.
    TDrCrLineCollection(int32_t aLimit, bool aCurrencyMode, int32_t aDelta);

    bool cryFlag;

    int32_t Compare(const drcr_line_class_type* const& aKey1,
                    const drcr_line_class_type* const& aKey2) const override;
    // The items at the places Insert gives them one after another, without a shift of the
    // whole list per item: a card read in its file's key order arrives in no date order.
    // Those Insert would decline come back, in the order given.
    [[nodiscard]] std::vector<std::unique_ptr<drcr_line_class_type>> InsertAll(
        std::vector<std::unique_ptr<drcr_line_class_type>> aItems);
    // The same for copies of aLines, each made at its place in list order (a load's lines lie
    // in memory as the list walks them); the declined ones come back as copies.
    [[nodiscard]] std::vector<drcr_line_record_type> InsertAllLines(const std::vector<drcr_line_record_type>& aLines);
    void SetRange();
    // The revaluation's own passes: pass 1 with each net and the running sides exact, not
    // rounded to cents, then the Cash amounts of every line whatever the list's mode.
    void ResplitExact();
    void FillCurrencyAmounts();

private:
    // With aNets, each line's net in cents is appended to it (aExact false).
    void resplitAgainstBalance(bool aExact, std::vector<int64_t>* aNets);
    // aNets: each line's net in cents, in list order.
    void matchFirstInFirstOut(int64_t aCredits, const std::vector<int64_t>& aNets);
};
