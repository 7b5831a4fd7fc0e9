/*
 * Holds the VAT classifier tables and answers lookups on them by linear scan. iSafVatCodeIndex
 * turns a code into its 1-based position, which is the number iSafNilRateIndex tests.
 * vatRateOfFormulaLine works on text alone and touches neither table.
 */
#include "ledger/VatCodes.h"

#include "data/Utils.h"

#include <QString>

const isaf_vat_code_type iSafVatCodeList[iSafVatCodeCount] = {
    {"PVM1", 21}, {"PVM2", 9}, {"PVM3", 5}, {"PVM4", -99}, {"PVM25", 21},
    {"PVM26", 9}, {"PVM27", 5}, {"PVM5", -1}, {"PVM6", 21}, {"PVM7", 9},
    {"PVM8", 5}, {"PVM28", 0}, {"PVM29", -1}, {"PVM9", 21}, {"PVM30", 9},
    {"PVM31", 5}, {"PVM10", -99}, {"PVM32", 21}, {"PVM33", 0}, {"PVM12", 0},
    {"PVM13", 0}, {"PVM14", 0}, {"PVM15", -1}, {"PVM34", -1}, {"PVM16", 21},
    {"PVM17", 9}, {"PVM18", 5}, {"PVM35", 0}, {"PVM36", -1}, {"PVM19", -1},
    {"PVM20", 21}, {"PVM37", 5}, {"PVM38", 0}, {"PVM39", -1}, {"PVM21", 21},
    {"PVM40", 5}, {"PVM41", 0}, {"PVM42", -1}, {"PVM22", -99}, {"PVM43", 21},
    {"PVM44", 9}, {"PVM45", 5}, {"PVM46", 0}, {"PVM47", -1}, {"PVM23", -99},
    {"PVM24", -99}, {"PVM48", -1}, {"PVM49", 6}, {"PVM51", 0}, {"PVM100", -1},
};

// Index repeats the code's position in the table above, counted from 1: PVM32 is the 18th entry.
// Inserting an entry there means renumbering here.
const isaf_nil_rate_code_type iSafNilRateCodes[iSafNilRateCodeCount] = {
    {18, "PVM32"}, {25, "PVM16"}, {31, "PVM20"}, {35, "PVM21"},
};

namespace vx {

int iSafVatCodeIndex(const QString& aCode)
{
    for (int i = 0; i < iSafVatCodeCount; ++i)
        if (aCode == QLatin1String(iSafVatCodeList[i].Code))
            return i + 1;
    return 0;
}

bool iSafNilRateIndex(int aIndex)
{
    for (const isaf_nil_rate_code_type& n : iSafNilRateCodes)
        if (n.Index == aIndex)
            return true;
    return false;
}

double vatRateOfFormulaLine(const QString& aLine)
{
    const QString rest = aLine.mid(2);
    const auto digit = [&](qsizetype i) { return rest[i] >= QLatin1Char('0') && rest[i] <= QLatin1Char('9'); };
    qsizetype at = 0;
    while (at < rest.size() && !digit(at))
        ++at;
    // The run holds digits only, so a separator ends it: "A0*5,5" gives 5 and "A0*21/121" gives
    // 21.
    qsizetype end = at;
    while (end < rest.size() && digit(end))
        ++end;
    if (end == at)
        return 0;
    return Str2Float(rest.mid(at, end - at));
}

}  // namespace vx
