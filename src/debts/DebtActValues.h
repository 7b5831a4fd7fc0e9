#pragma once
// The values of the debt print tags in the spreadsheet reconciliation act: a tag fills its
// whole cell, money goes in as a number in currency units (the cell's format shows it),
// except the loan columns 30 and 31, which stay texts; texts are never cut. The dates, the
// names and the words are those of the text print-outs. A value that does not apply is an
// empty text. UI thread only.
#include "data/DrCr_Dat.h"
#include "debts/DebtPrintValues.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace vx {

struct DebtActValue {
    QString text;
    std::optional<double> number;  // set: the cell gets this number
};

class DebtActValues {
public:
    // aTexts gives the texts, dates and words; aState the sums, options and sides.
    DebtActValues(DebtPrintValues& aTexts, const DebtPrintState& aState) : texts_(aTexts), state_(aState) {}

    // A header tag; a line tag gives its own "@NN", tag 40 the words.
    DebtActValue header(int aTag);
    // A line tag of the row aRowNo (1 for the first filled row); aRunning: the balance of
    // the prepared lines up to and with aLine.
    DebtActValue line(int aTag, const drcr_line_record_type& aLine, int aRowNo, int64_t aRunning);

private:
    DebtActValue debitSide(int aPart, const drcr_line_record_type& aLine);
    DebtActValue creditSide(int aPart, const drcr_line_record_type& aLine);

    DebtPrintValues& texts_;
    const DebtPrintState& state_;
};

}  // namespace vx
