/*
 * Works on plain texts and row values while an amount is being typed. The filter cleans one cell
 * and carries its caret along; the balance proposal and the totals parse cells through the same
 * lenient conversion. Nothing is kept between calls, and only the proposal changes its rows.
 */
#include "ledger/GlGrid.h"

#include "ledger/GlEntry.h"

#include <cstdlib>

namespace vx {

namespace {


bool keptChar(QChar c) { return c.isDigit() || c == u'+' || c == u'-' || c == u','; }

}  // namespace

AmountText filterAmountText(const QString& aText, int aCaret)
{
    QString s = aText;
    int caret = std::clamp(aCaret, 0, int(s.size()));
    bool pointReplaced = false;
    if (const qsizetype dot = s.indexOf(u'.'); dot >= 0) {
        s[dot] = u',';
        pointReplaced = true;
    }
    // Set aside first: the filter below would drop the sign, and it would count as a character
    // after the comma.
    const bool euro = s.endsWith(EuroSign);
    if (euro)
        s.chop(1);
    // Every removal before the caret moves it one place to the left.
    auto removeAt = [&](qsizetype i) {
        s.remove(i, 1);
        if (i < caret)
            --caret;
    };
    for (qsizetype i = 0; i < s.size();) {
        if (keptChar(s[i]))
            ++i;
        else
            removeAt(i);
    }
    // Each cut shortens the text by one and restarts the scan, so the loop ends. The cut falls on
    // the end, not at the caret: "12.345" with caret 6 becomes "12,345", then "12,34" with caret
    // 5.
    for (bool again = true; again;) {
        again = false;
        bool comma = false;
        for (qsizetype i = 0; i < s.size();) {
            const QChar c = s[i];
            if ((c == u'+' || c == u'-') && i > 0) {
                removeAt(i);
                continue;
            }
            if (c == u',') {
                if (comma) {
                    removeAt(i);
                    continue;
                }
                comma = true;
                if (s.size() - i - 1 > 2) {
                    removeAt(s.size() - 1);
                    again = true;
                    break;
                }
            }
            ++i;
        }
    }
    if (euro)
        s += EuroSign;
    caret = std::clamp(caret, 0, int(s.size()));
    if (pointReplaced && s != aText)
        caret = std::min(caret + 1, int(s.size()));
    return {s, caret};
}

int64_t typedAmount(const QString& aText)
{
    int32_t errorPos = 0;
    const int64_t amount = Str2Money(aText, errorPos);
    return errorPos == 0 ? amount : 0;
}

int proposeBalance(std::vector<GlEntryRow>& aRows)
{
    if (aRows.empty())
        return -1;
    const int count = int(aRows.size());
    int r = count - 1;
    for (int i = 0; i + 1 < count; ++i) {
        if (aRows[std::size_t(i)].Account.isEmpty() && aRows[std::size_t(i + 1)].Account.isEmpty()) {
            r = i;
            break;
        }
    }
    int64_t debit = 0;
    int64_t credit = 0;
    for (int i = 0; i < r; ++i) {
        debit += typedAmount(aRows[std::size_t(i)].Debit);
        credit += typedAmount(aRows[std::size_t(i)].Credit);
    }
    GlEntryRow& row = aRows[std::size_t(r)];
    row.Debit.clear();
    row.Credit.clear();
    // Debits of 100 against credits of 60 propose 40 as credit; a gap below the tolerance leaves
    // both cells empty.
    if ((debit != 0 || credit != 0) && std::llabs(debit - credit) >= kBalanceTolerance) {
        if (credit > debit)
            row.Debit = Money2Text(credit - debit);
        else
            row.Credit = Money2Text(debit - credit);
    }
    return r;
}

// Rounds each amount before adding and skips rows without an account, whereas proposeBalance adds
// the unrounded amounts of every row above its own.
DrCr gridTotals(const std::vector<GlEntryRow>& aRows)
{
    DrCr t;
    for (const GlEntryRow& row : aRows) {
        if (row.Account.isEmpty())
            continue;
        t.Dr += GlEntry::RoundedCents(typedAmount(row.Debit));
        t.Cr += GlEntry::RoundedCents(typedAmount(row.Credit));
    }
    return t;
}

}  // namespace vx
