#pragma once
// The exchange-rate records of a rate file read whole into memory, newest first as the file's
// date key gives them, for a run that must not touch the file later: a transaction that holds
// one store cannot take the shared folder's store on its first use. The copy keeps the file's
// order, duplicates of a date included. Read on the UI thread; the list itself is plain data.
#include "data/FixedPoint.h"

#include <vector>

class TBtrieve;

namespace vx {

class RateListRecords : public RateRecords {
public:
    // aFile: the open rate file; read from its first record to its last along the date key.
    explicit RateListRecords(TBtrieve& aFile);
    bool findAtOrBefore(std::int32_t date, currency_rates_record_type& day) override;
    bool nextOlder(currency_rates_record_type& day) override;

private:
    bool take(currency_rates_record_type& day) const;

    std::vector<currency_rates_record_type> days_;  // dates descending
    std::size_t next_ = 0;
};

}  // namespace vx
