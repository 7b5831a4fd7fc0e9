#pragma once
// The fixed-asset list (report 1026): the assets chosen by code, account and person ranges,
// dates, use letter and month's depreciation, each with its base value, the depreciation of
// the report month, the depreciation up to it and the residual value, in groups of control
// account, or of responsible person and account within it, with subtotals and a grand total.
// The amounts are the stored lines' (in quarterly mode the quarterly lines alone, each
// counted in its quarter's last month); it computes no formula and writes nothing. No
// widgets; UI thread only (the loaded settings).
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

struct ListRequest {
    QString FrAcct, ToAcct, FrCode, ToCode, FrPerson, ToPerson;
    int32_t FrDate = 0;  // the lower bound of the purchase and start dates
    int32_t Date = 0;    // the report date
    ListSort Sort = ListSort::Account;
    bool PrintCode = true, PrintStartDate = false, PrintEndDate = false;
    // Which use letters are listed: 'T', '*', 'N', 'B'; Depr lists any asset with an amount
    // in a monthly line of the report month.
    bool Used = true, Marked = true, NotUsed = false, Finished = false, Depr = false;
};

struct ListFiles {
    TVexaBtrieve& Cards;     // FAHD
    TVexaBtrieve& Lines;     // FALN
    TVexaBtrieve& Accounts;  // ACCT
};

// What a new dialog offers: the first and last account (key 1), code (key 2) and person
// (key 4), and the earliest purchase date above 0 (0 when there is none). 1020 ("ilgalaikio
// turto") for an empty asset file.
struct ListDefaults {
    QString FrAcct, ToAcct, FrCode, ToCode, FrPerson, ToPerson;
    int32_t FrDate = 0;
};
ListDefaults listDefaults(TVexaBtrieve& aCards);

// Appends the title rows after the company's, fills the column declarations, the page
// header and the body; answers the number of assets listed (0: the grids mean nothing).
int buildAssetList(const ListRequest& aRequest, ListFiles aFiles, TReportGrids& aGrids, const RunHooks& aHooks);

}  // namespace vx::fa
