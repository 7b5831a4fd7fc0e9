#pragma once
// The fixed-asset list (report 1026): the assets chosen by code, account and person ranges,
// dates, use letter and month's depreciation, each with its base value, the depreciation of
// the report month, the depreciation up to it and the residual value, in groups of control
// account, or of responsible person and account within it, with subtotals and a grand total.
// The amounts are the stored lines' (in quarterly mode the quarterly lines alone, each
// counted in its quarter's last month); it computes no formula and writes nothing. No
// widgets; UI thread only (the loaded settings).
#include "assets/FAssSelection.h"

#include <QString>
#include <cstdint>

class TVexaBtrieve;
struct TReportGrids;

namespace vx {
struct RunHooks;
}

namespace vx::fa {

inline constexpr uint16_t kAssetListReport = 1026;

enum class ListSort { Account, Person };

struct ListRequest : AssetSelection {
    ListSort Sort = ListSort::Account;
    bool PrintCode = true, PrintStartDate = false, PrintEndDate = false;
};

struct ListFiles {
    TVexaBtrieve& Cards;     // FAHD
    TVexaBtrieve& Lines;     // FALN
    TVexaBtrieve& Accounts;  // ACCT
};

// Appends the title rows after the company's, fills the column declarations, the page
// header and the body; answers the number of assets listed (0: the grids mean nothing).
int buildAssetList(const ListRequest& aRequest, ListFiles aFiles, TReportGrids& aGrids, const RunHooks& aHooks);

}  // namespace vx::fa
