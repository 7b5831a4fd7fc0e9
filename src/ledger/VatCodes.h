#pragma once
// The national VAT classifier as the program knows it: the fifty codes with their rates in
// percent, in the stored order (rate -99: no longer to be used; -1: carries no rate), and the
// four codes whose rate may be left out of a tax code's first formula line. The tax-code
// card checks a code's group against them; the tax-file writers read the same tables.
#include <cstdint>

struct isaf_vat_code_type {
    const char* Code;
    float Rate;
};

struct isaf_nil_rate_code_type {
    int Index;         // 1-based entry of iSafVatCodeList
    const char* Code;
};

constexpr int iSafVatCodeCount = 50;
constexpr int iSafNilRateCodeCount = 4;

extern const isaf_vat_code_type iSafVatCodeList[iSafVatCodeCount];
extern const isaf_nil_rate_code_type iSafNilRateCodes[iSafNilRateCodeCount];
