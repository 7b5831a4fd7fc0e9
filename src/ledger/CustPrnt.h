#pragma once
// The customer list report's rules without its dialog: the default ranges from the
// customer file, and the rows of the customers whose code, name, registration code and
// property lie within the ranges, scanned on the chosen key. Bounds compare as the index
// orders the keys. The report's grids are filled for the report viewer. UI thread only.
#include <QString>
#include <functional>

class TVexaBtrieve;
struct TReportGrids;

namespace vx {

struct CustomerListRange {
    QString From;
    QString To;  // empty: no upper limit
};

struct CustomerListRequest {
    CustomerListRange Code, Name, Register, Property;
    int Sort = 0;  // 0 code, 1 name, 2 registration code, 3 property; another value counts as code
};

// Code and name from the first to the last, registration code and property from empty to
// the last. Error 1020 ("Kliento") for an empty file.
CustomerListRequest customerListDefaults(TVexaBtrieve& aCust);

// Fills the body (9 columns, the marker column first), the continuation header and the
// title row, and answers the rows listed. aCancelled is asked before each record; a
// cancelled run answers -1 and leaves the grids to be thrown away.
int buildCustomerList(TVexaBtrieve& aCust, const CustomerListRequest& aRequest, TReportGrids& aGrids,
                      const std::function<bool()>& aCancelled = {},
                      const std::function<void(int aMax)>& aProgressStart = {},
                      const std::function<void()>& aProgressStep = {});

}  // namespace vx
