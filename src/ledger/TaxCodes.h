#pragma once
// The tax codes (WDED, by code on key 2) that one calculation meets, each read from the file
// once; a code not in the file is remembered as missing. Holds copies, so the file's buffer
// may move on between lookups. UI thread only.
#include "data/Dedu_Dat.h"

#include <QByteArray>
#include <array>
#include <map>
#include <optional>

class TVexaBtrieve;

// The VAT groups whose VAT the other party does not owe: left out of what is paid or
// received, and out of the VAT lines of the documents' journal entries.
inline constexpr std::array<const char*, 9> NonPayableTaxGroups{"PVM25", "PVM26", "PVM27", "PVM16", "PVM17",
                                                                "PVM18", "PVM21", "PVM40", "PVM20"};
bool IsNonPayableTaxGroup(const code_type& aGroup);

namespace vx {

class TaxCodes {
public:
    explicit TaxCodes(TVexaBtrieve& aFile) : file_(aFile) {}

    // The record of that code; nullptr for an empty code or one the file does not hold.
    const deduction_record_type* find(const code_type& aCode);

private:
    TVexaBtrieve& file_;
    std::map<QByteArray, std::optional<deduction_record_type>> known_;
};

}  // namespace vx
