#pragma once
// The recovery of missing product cards, without a window. The search walks the purchase
// and the sales invoice lines in date order and lists once every product key (control
// account, product code, store) that no card holds, with the first and the last date of the
// documents that use it. The rebuild turns the lines of one such key into a card's receipts
// and issues, computes its cost layers and, when asked, writes the card and its lines in one
// transaction. UI thread only.
#include "data/Collect.h"
#include "stock/Prod_Det.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class TVexaBtrieve;
struct TReportGrids;

namespace vx {
struct RunHooks;
}

namespace prodfind {

// The keys of a search, one line per key: only the key, flDate (first date) and LastDate (last
// date) are used. Ordered by the collation strings of code, store and account, so that keys
// differing only in letter case are one key.
class TProdCodeCollection : public TSortedCollection<product_line_class_type> {
public:
    TProdCodeCollection();
    int32_t Compare(const product_line_class_type* const& aKey1,
                    const product_line_class_type* const& aKey2) const override;
};

struct ProdFindFiles {
    TVexaBtrieve* Cards;          // PDHD
    TVexaBtrieve* Lines;          // PDLN
    TVexaBtrieve* Purchases;      // PCHD
    TVexaBtrieve* PurchaseLines;  // PCLN
    TVexaBtrieve* Invoices;       // INVC
    TVexaBtrieve* InvoiceLines;   // INLN
};

// The viewer's grids as both runs fill them: one title column, an eight-column body whose
// first column holds the row markers, a page header of the same shape.
void prodFindHeads(TReportGrids& aGrids);

// The search: the keys without a card whose last date is not before aFrDate, as report rows
// and as "code|store|account|first|last" texts in aFound (list order). Answers their number.
int searchMissingCards(const ProdFindFiles& aFiles, int32_t aFrDate, TReportGrids& aGrids,
                       const vx::RunHooks& aHooks, QStringList& aFound);

// The key of a rebuild from "code|store|account", anything after a third "|" ignored.
struct ProdKey {
    product_code_type ProdCode{};
    code_type Store{};
    code_type CtrlAcct{};
};
ProdKey parseProdKey(const QString& aText);

// The rebuild of aKey: the movement lines of every purchase and sales invoice line of the key
// into aMemo and the report, the layers computed; with aRestore the card and its receipts and
// issues inserted in one transaction (an existing card refuses the insert: nothing is
// written). A key that no line uses writes nothing. Answers the report's row count.
int rebuildCard(const ProdFindFiles& aFiles, const ProdKey& aKey, bool aRestore, TReportGrids& aGrids,
                const vx::RunHooks& aHooks, QStringList& aMemo);

}  // namespace prodfind
