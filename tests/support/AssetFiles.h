#pragma once
// The fixed-asset register of a RunCompany for the asset tests: cards in vexaFAHD, their
// monthly and quarterly depreciation lines in vexaFALN (numbered by the file) read back in
// the order of the line key, depreciation formulas as tax and deduction codes of vexaWDED,
// and the company's depreciation period in "DEFAULT FA". Cards, lines and formulas can also
// be made in memory alone.
#include "data/DocStatus.h"
#include "data/FAss_Dat.h"
#include "data/Fld_Dat.h"
#include "support/RunCompany.h"

#include <cstdint>
#include <vector>

namespace vxtest {

// One card; money in currency units, dates yyyymmdd.
struct AssetSpec {
    const char* Code;
    int32_t StartDate;
    int32_t EndDate;
    double StartValue = 0;
    const char* FormulaCode = "";
    double FirstSume = 0;
    double MonthDepr = 0;
    double EndValue = 0;
    double Revaluation = 0;
    int32_t PrchDate = 0;  // 0: the start date
    char Mode = faUSE_IN_USE;
    const char* ControlAccount = "1200";
    int32_t TransNo = 0;
    const char* PersonCode = "";
    const char* PersonName = "";  // UTF-8
};

// A card record (not stored).
fixed_assets_header_record_type assetCard(const AssetSpec& aSpec);
// A line (not stored, No 0) of a month 1..12, and of a quarter 1..4 (Month its last month x 100).
fixed_assets_line_record_type monthLine(const char* aCode, uint16_t aYear, uint16_t aMonth, double aAmount,
                                        int32_t aTransNo = 0);
fixed_assets_line_record_type quarterLine(const char* aCode, uint16_t aYear, int aQuarter, double aAmount);
// Formula lines from line 1, the rest empty.
deduction_formula_string_array_type& formulaLines(deduction_formula_string_array_type& aLines,
                                                  const std::vector<const char*>& aTexts);

class AssetFiles {
public:
    explicit AssetFiles(RunCompany& aCompany) : company_(aCompany) {}

    TVexaBtrieve& file(db_type aDb) { return company_.file(aDb); }

    fixed_assets_header_record_type addCard(const AssetSpec& aSpec);
    // Stores the line and returns the number the file gave it.
    int32_t addLine(const fixed_assets_line_record_type& aLine);
    int32_t addMonthLine(const char* aCode, uint16_t aYear, uint16_t aMonth, double aAmount, int32_t aTransNo = 0);
    int32_t addQuarterLine(const char* aCode, uint16_t aYear, int aQuarter, double aAmount);
    // A depreciation formula: a tax and deduction code with these lines from line 1.
    void addFormula(const char* aCode, const std::vector<const char*>& aLines);
    // The stored lines of a formula code; a code that is not stored fails the test.
    void formula(const char* aCode, deduction_formula_string_array_type& aLines);
    // The asset's stored lines in the order of the line key (code, year, Month).
    std::vector<fixed_assets_line_record_type> lines(const char* aCode);
    // "DEFAULT FA" byte 28, written and loaded: 0 monthly, any other value quarterly.
    void setPeriodFlag(uint8_t aFlag);
    // The journal of the asset entries in "DEFAULT FA", written and loaded.
    void setJournal(const char* aJournal);

private:
    RunCompany& company_;
};

}  // namespace vxtest
