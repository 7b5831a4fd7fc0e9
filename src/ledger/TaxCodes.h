#pragma once
// The tax codes (WDED, by code on key 2) that one calculation meets, each read from the file
// once; a code not in the file is remembered as missing. Holds copies, so the file's buffer
// may move on between lookups. UI thread only.
#include "data/Dedu_Dat.h"

#include <QByteArray>
#include <map>
#include <optional>

class TVexaBtrieve;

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
