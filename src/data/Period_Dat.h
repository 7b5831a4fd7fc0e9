#pragma once
// The "PERIOD_DATES" settings record (period_dates_record_type, 1289 bytes): up to five open
// years of up to twelve periods, each with a name, an end date and a status letter.  The
// settings store reads and writes it; the period routines interpret it.
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] period_dates_record_type {
    struct [[gnu::packed]] period_entry_type {
        vx::CountedText<15> Name;
        int32_t EndDate;
        char Status;                       // status letter of the period
    };

    general_record_type FixedPart;         // keyword "PERIOD_DATES"
    int32_t BegDate;                       // first day of the first open year
    year_counter_type NextYears;           // open years after the first, 0..4
    period_counter_type NPeriods;          // periods in all, 0..60
    uint8_t YearNPeriods[5];               // periods of each of the five years
    union [[gnu::packed]] {
        period_entry_type YearPeriods[5][12];  // [year index][period of the year]
        uint8_t oPeriods[1260];
    };
};

#pragma pack(pop)
