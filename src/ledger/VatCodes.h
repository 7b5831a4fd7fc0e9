#pragma once
// The national VAT classifier as the program knows it: the fifty codes with their rates in
// percent, in the stored order (rate -99: no longer to be used; -1: carries no rate), and the
// four codes whose rate may be left out of a tax code's first formula line. The tax-code
// card checks a code's group against them; the tax-file writers read the same tables. The
// order is meaning (an entry's index keys the tax reports' columns): never sort them.
#include <cstdint>

class QString;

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

namespace vx {

// The 1-based index of the first entry whose code equals aCode exactly; 0 when none does.
int iSafVatCodeIndex(const QString& aCode);
// Whether entry aIndex is one whose rate a tax code may leave out.
bool iSafNilRateIndex(int aIndex);

// The rate a tax code's first formula line states: after its first two characters ("A0"),
// the first run of digits, read by the locale or with the other decimal separator; no
// digits read as 0.
double vatRateOfFormulaLine(const QString& aLine);

}  // namespace vx
