#pragma once
// Records of the fixed assets (vexaFAHD, one card per asset) and their depreciation lines
// (vexaFALN, one amount of one asset for one month or one quarter): packed byte images.
// Money fields are amount x 10000; dates yyyymmdd, a date left empty in the card stored as
// 18991230. A line's Month tells its kind: 1..12 a month, the quarter's last month x 100 a
// quarter (300, 600, 900, 1200); every reader tells them apart with faQuarterlyLine.
// Any unit may include this header.
#include "data/Fld_Dat.h"

#include <cstdint>

#pragma pack(push, 1)

struct [[gnu::packed]] fixed_assets_header_record_type {
    code_type ControlAccount;              // the asset account, group 'T'; required
    code_type Code;                        // inventory number, unique; required
    name_type ItemName;
    person_code_type PersonCode;           // responsible person (vexaPERS)
    int32_t TransNo;                       // the acquisition entry's HeaderNo, 0 = none
    name_type PersonName;                  // copied from the person file
    vx::CountedText<31> PrchSource;        // acquired from: the supplier's name, or typed
    int32_t PrchDate;                      // acquisition date
    int32_t StartDate;                     // start of use and of depreciation
    int32_t EndDate;                       // end of depreciation, the last day of a month
    vx::CountedText<31> Exploitated;       // place of use
    code_type DBAccount;                   // depreciation expense account, debited
    code_type CRAccount;                   // accumulated depreciation account, credited
    int64_t StartValue;                    // acquisition value
    int64_t Depreciation;                  // zeroed when a card is copied; read by nothing
    int64_t FirstSume;                     // first month's amount without a formula
    int64_t MonthDepr;                     // every later month's amount without a formula
    int64_t EndValue;                      // liquidation (salvage) value
    code_type FormulaCode;                 // depreciation formula (vexaWDED); empty = fixed amounts
    int64_t Revaluation;                   // value after revaluation, 0 = not revalued
    char Mode;                             // use letter: faUSE_* of data/DocStatus.h
    float Units;                           // quantity; a new card gets 1
    fixed_assets_measure_type Measure;     // a new card gets "vnt."
    long_code_type PrchDoc;                // acquisition document number
    code_type FromCode;                    // the supplier (vexaCUST), empty = none
    uint8_t Pad[1];
};

struct [[gnu::packed]] fixed_assets_line_record_type {
    int32_t No;                            // assigned by the record manager (auto-increment key)
    code_type Code;                        // the asset's Code
    uint16_t Year;                         // four digits
    uint16_t Month;                        // 1..12, or the quarter's last month x 100
    int32_t TransNo;                       // the entry that posted it from the card, 0 = none
    int64_t Depreciation;                  // of the month or quarter, never negative
    uint8_t Pad[32];
};

#pragma pack(pop)

// A quarterly line: Month above 99.
bool faQuarterlyLine(const fixed_assets_line_record_type& aLine);
// The line's calendar month 1..12: Month, or Month div 100 for a quarterly line (the
// quarter's last month). A damaged Month may give a value outside 1..12.
int32_t faLineMonth(const fixed_assets_line_record_type& aLine);
// The Month a quarterly line of the quarter holding aMonth (1..12) is stored with.
uint16_t faQuarterlyMonth(int32_t aMonth);
// The month index of the reports and the tax files, year x 12 + month - 1 as
// IntDate2MonthIndex gives it for a date; a quarterly line counts as its quarter's last month.
int32_t faLineMonthIndex(const fixed_assets_line_record_type& aLine);
// The quarter index (year x 12 + month - 1) div 3, as IntDate2Quarter gives it for a date.
int32_t faLineQuarterIndex(const fixed_assets_line_record_type& aLine);
