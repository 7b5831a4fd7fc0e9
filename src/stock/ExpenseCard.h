#pragma once
// Whether a stock card holds expenses rather than stock: the checks of the stock against its
// documents and the audit file leave such cards out. UI thread only.
class TVexaBtrieve;
struct product_header_record_type;

namespace vx {

// True when the card's control account, which must be a detail account of the chart (ACCT,
// read into the file's buffer), is of the expenses group 'd'; a kit card never is. 1052 when
// the chart lacks the account, 1093 when it is not a detail account.
bool IsExpenseCard(TVexaBtrieve& aAccounts, const product_header_record_type& aCard);

}  // namespace vx
