/*
 * Takes an invoice's movements off the cards its lines name. For each card the lines are loaded,
 * the matching ones are pulled out of the list in memory, and the remaining layers are
 * recalculated and checked before anything is written. Cards marked as Assembly are passed over.
 * Cards are handled one after another, so an error on a later card finds earlier ones already
 * written, and the caller's transaction has to undo them.
 */
#include "stock/prod_del.h"

#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/InvLines.h"
#include "data/MyErrors.h"
#include "data/TxBtrieve.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/VxError.h"
#include "stock/CardLines.h"
#include "stock/InvoiceStockForm.h"
#include "stock/StockWarnings.h"

#include <cstring>
#include <vector>

namespace {

bool sameKey(const invoice_detail_record_type::item_type& a, const invoice_detail_record_type::item_type& b)
{
    return std::memcmp(&a.CtrlAcct, &b.CtrlAcct, sizeof a.CtrlAcct) == 0
           && std::memcmp(&a.ProdCode, &b.ProdCode, sizeof a.ProdCode) == 0
           && std::memcmp(&a.Store, &b.Store, sizeof a.Store) == 0;
}

// A card already reversed for an earlier line of the invoice.
bool reversedBefore(const TInvCollection& aLines, int32_t aRow)
{
    const invoice_detail_record_type::item_type& item = aLines.Line(aRow).Item;
    // Earlier lines count only with positive units, the same test the main loop uses; a line it
    // skipped has reversed nothing.
    for (int32_t j = 0; j < aRow; ++j)
        if (aLines.Line(j).Item.Units > 0 && sameKey(aLines.Line(j).Item, item))
            return true;
    return false;
}

// A movement the invoice made: a receipt, an issue or a reservation of its date, buyer and document.
bool madeBy(const product_line_record_type& l, int32_t aDate, const code_type& aCustCode, const long_doc_type& aDoc)
{
    return (vx::isReceiptLine(l) || vx::isIssueLine(l) || vx::isReservationLine(l)) && l.Date == aDate
           && std::memcmp(&l.CustCode, &aCustCode, sizeof aCustCode) == 0 && vx::sameDoc(l.Doc, aDoc);
}

TVexaBtrieve& deletionFile(vx::InvoiceStockForm& aForm, db_type aDb)
{
    TVexaBtrieve* f = aForm.Btr(aDb);
    if (!f)
        throw vx::AssertionFailure(QStringLiteral("ERROR -> Prod_Del: file not open"));
    return *f;
}

}  // namespace

void DeleteInvoiceProducts(vx::InvoiceStockForm& aForm, int32_t aDate, const code_type& aCustCode,
                           const long_doc_type& aDoc, bool aCommit)
{
    TVexaBtrieve& cards = deletionFile(aForm, dbPDHD);
    TVexaBtrieve& lines = deletionFile(aForm, dbPDLN);
    const TInvCollection& inv = aForm.InvoiceLines();
    for (int32_t i = 0; i < inv.Count(); ++i) {
        const invoice_detail_record_type::item_type item = inv.Line(i).Item;
        if (item.Units <= 0)
            continue;
        aForm.SelectLine(i);
        if (reversedBefore(inv, i))
            continue;
        const QString text = vx::cardText(item.CtrlAcct, item.ProdCode, item.Store);
        if (!vx::findCard(cards, item.CtrlAcct, item.ProdCode, item.Store))
            throw EVexadorException(1052, QStringLiteral("Prekės KontrlSąsk:Kodas:Sandėlis"), text);
        vx::CardLines c(cards, lines);
        if (c.Card.Assembly == 'T')
            continue;
        c.load();
        if (!c.Any)
            throw EVexadorException(1124, c.units(item.Units), text);

        std::vector<vx::LinePtr> removed;
        if (vx::issuesStock(c.Card.SaleMethod)) {
            // Going backwards keeps the indexes still to be visited valid after each deletion. The
            // removed lines are kept because their numbers are needed later to delete them from
            // the file.
            for (int32_t j = c.List.Count() - 1; j >= 0; --j)
                if (madeBy(c.List.Line(j), aDate, aCustCode, aDoc))
                    removed.push_back(c.List.AtDelete(j));
            c.List.SetFinalLayers();
            // If the invoice received 10 units and a later issue used 4 of them with no other
            // stock, removing the receipt leaves that layer at -4 and the reversal is refused. The
            // check comes before the aCommit test, so a trial run refuses too.
            const product_line_record_type& below = c.List.Negative.Line;
            if (below.Units != 0)
                throw EVexadorException(1126, c.units(below.Units), Float2MoneyStr(c.Card.Decimal, below.Cost),
                                        IntDate2Str4(below.Date));
        }
        if (!aCommit)
            continue;
        if (!aForm.InTransaction())
            throw vx::AssertionFailure(QStringLiteral("ERROR -> Prod_Del: not in transaction"));
        // The card is settled from the list that no longer holds the removed lines, so its figures
        // already leave them out when it is written.
        c.settle();
        c.writeCard();
        if (removed.empty())
            aForm.Warnings().Add(1125, text, IntDate2Str4(aDate), Code2String(aCustCode));
        for (const vx::LinePtr& l : removed)
            if (l->Line.No > 0)
                c.remove(l->Line.No);
    }
}
