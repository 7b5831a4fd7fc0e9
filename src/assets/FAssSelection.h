#pragma once
// Which fixed assets a report takes, as the list and the reports by template ask it: the
// ranges of control account, code and person on their keys' collation (account bounds cut
// to 10 characters, person bounds to 11), the purchase and start dates from a lower bound
// and the purchase date up to the report date, and the use letters, an asset of a letter not
// asked for still taken with "Skaičiuotą" when a monthly line of the report month has an
// amount. The report month index is year x 12 + month - 1 of the report date; in quarterly
// mode only the quarterly lines count, each in its quarter's last month. No widgets; UI
// thread only (the loaded settings).
#include "data/FAss_Dat.h"
#include "data/Data_Utl.h"

#include <QString>
#include <cstdint>
#include <vector>

class TVexaBtrieve;

namespace vx::fa {

struct AssetSelection {
    QString FrAcct, ToAcct, FrCode, ToCode, FrPerson, ToPerson;
    int32_t FrDate = 0;  // the lower bound of the purchase and start dates
    int32_t Date = 0;    // the report date
    // The use letters 'T', '*', 'N', 'B' taken; Depr: any asset with an amount in a monthly
    // line of the report month.
    bool Used = true, Marked = true, NotUsed = false, Finished = false, Depr = false;
};

class AssetFilter {
public:
    explicit AssetFilter(const AssetSelection& aSelection);

    bool inRanges(const fixed_assets_header_record_type& aCard) const;
    bool inDates(const fixed_assets_header_record_type& aCard) const;
    // An asset in use whose end lies before the report date while "Baigtą" is not asked.
    bool endedInUse(const fixed_assets_header_record_type& aCard) const;
    // Its use letter is asked for, or "Skaičiuotą" finds an amount in aLines (the asset's).
    bool modeTaken(const fixed_assets_header_record_type& aCard,
                   const std::vector<fixed_assets_line_record_type>& aLines) const;

    // Whether the line takes part in the sums, and its month index.
    bool counted(const fixed_assets_line_record_type& aLine) const;
    int32_t monthIndex() const { return monthIndex_; }
    // The stored amounts of the counted lines up to the report month, as they stand.
    int64_t depreciationUpTo(const std::vector<fixed_assets_line_record_type>& aLines) const;

private:
    const AssetSelection& sel_;
    const SortBounds code_, acct_, person_;
    const int32_t monthIndex_;
    const bool quarterly_;
};

// What a new dialog offers: the first and last account (key 1), code (key 2) and person
// (key 4), and the earliest purchase date above 0 (0 when there is none). 1020 ("ilgalaikio
// turto") for an empty asset file.
struct ListDefaults {
    QString FrAcct, ToAcct, FrCode, ToCode, FrPerson, ToPerson;
    int32_t FrDate = 0;
};
ListDefaults listDefaults(TVexaBtrieve& aCards);

// The base value: the revaluation when there is one, else the acquisition value.
int64_t baseValue(const fixed_assets_header_record_type& aCard);

}  // namespace vx::fa
