#pragma once
// The audit file's TaxTable: the company's VAT and profit-tax codes, each with its national
// classifier code, a VAT code with its percentage. A profit-tax code must be one of the
// classifier's profit-tax codes. UI thread only.
#include <array>

namespace vx::saft {

class SaftRun;
class SaftXml;

struct SaftProfitTaxCode {
    const char* Code;
    float Rate;  // -1: none fixed
};

// The national profit-tax classifier.
inline constexpr std::array<SaftProfitTaxCode, 7> ProfitTaxCodeList{{{"PM10", 0},
                                                                      {"PM11", 5},
                                                                      {"PM12", 0},
                                                                      {"PM13", 2.5},
                                                                      {"PM14", 7.5},
                                                                      {"PM15", -1},
                                                                      {"PM100", -1}}};

// "TaxTable" with one entry per tax code of the SAF-T type VAT or profit tax, in code order;
// nothing when the register has none. Raises what CheckSaftVatCode raises, 1122 for a
// profit-tax code outside ProfitTaxCodeList.
void WriteSaftTaxTable(SaftRun& aRun, SaftXml& aXml);

}  // namespace vx::saft
