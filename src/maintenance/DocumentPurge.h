#pragma once
// The purge of old invoices with their lines, one piece of code for the sales invoices and
// the purchases: every header dated on or before a date, read by its date key (so a header
// without a date is never read), goes with every line whose number equals its own in all the
// number's bytes, in one transaction. A stop asked between two invoices keeps the invoices
// deleted so far, each whole. Stock, debt and journal records made from them stay. The
// dialog of both twins is TDocumentPurgeForm. UI thread only.
#include "maintenance/MaintenanceTool.h"

namespace vx {

// What the twins differ in.
struct DocumentPurgeKind {
    const char* Name;        // the dialog's class
    const char* Caption;
    db_type Headers;
    TKeyNumber DateKey;
    std::size_t DateOffset;  // of the header's date; the number is the header's first bytes
    db_type Lines;
    TKeyNumber LineKey;      // number + line number; the number lies after the line's own No
    std::uint8_t NumberItem, DateItem;  // the items shown per invoice
    const char* Word;        // in 1020 and 1097
    const char* RunTitle;
    const char* Status;      // when the run starts
    const char* Success;
    const char* Counted;     // the headers' noun beside a count
};
const DocumentPurgeKind& salesInvoicePurge();
const DocumentPurgeKind& purchasePurge();

struct DocumentPurgeCount {
    int Deleted = 0;  // headers
    bool Stopped = false;
};
// The headers a purge up to aToDate would delete, read by the date key alone.
int countDocuments(const DocumentPurgeKind& aKind, TVexaBtrieve& aHeaders, std::int32_t aToDate);
DocumentPurgeCount purgeDocuments(const DocumentPurgeKind& aKind, TVexaBtrieve& aHeaders, TVexaBtrieve& aLines,
                                  std::int32_t aToDate, const RunHooks& aHooks);

// The dialog of both twins.
class TDocumentPurgeForm : public TMaintenanceToolForm {
public:
    TDocumentPurgeForm(QWidget* aOwner, const DocumentPurgeKind& aKind);

protected:
    ToolOutcome RunTool(const RunHooks& aHooks) override;
    std::optional<RemovalCount> CountRemoved(const RunHooks& aHooks) override;

private:
    const DocumentPurgeKind& kind_;
};

}  // namespace vx
