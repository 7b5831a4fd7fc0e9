/*
 * Turns the header record current in a document file into one list row, with the item name of the
 * document's first line as its last cell. Each row function reads the header, renders its fields
 * as text and searches the lines file by the document's code. Both then hand four texts to one
 * helper, which orders the cells by the browsed key.
 */
#include "purchases/DocBrowserRows.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "shell/LookupListView.h"

#include <cstring>

namespace vx {

namespace {

// The key's column first; every cell trimmed.
void fill(TLookupItem& aItem, bool aByDate, bool aByNumber, const QString& aDate, const QString& aNumber,
          const QString& aPartner, const QString& aContent)
{
    // A key that is neither date nor number falls to the partner order. Browsing by number gives
    // number, date, partner, content.
    QStringList cells = aByDate     ? QStringList{aDate, aNumber, aPartner, aContent}
                        : aByNumber ? QStringList{aNumber, aDate, aPartner, aContent}
                                    : QStringList{aPartner, aDate, aNumber, aContent};
    for (QString& c : cells)
        c = c.trimmed();
    aItem.Caption = cells.takeFirst();
    aItem.SubItems = cells;
}

}  // namespace

void purchaseBrowserRow(TVexaBtrieve& aPurchases, TVexaBtrieve& aLines, TKeyNumber aKey, TLookupItem& aItem)
{
    const auto& h = rec<purchase_header_record_type>(aPurchases);
    QString date, number, supplier, content;
    Data2String(aPurchases, &h, 3, date);
    Data2String(aPurchases, &h, 1, number);
    Data2String(aPurchases, &h, 6, supplier);
    // Apart from the document's code the probe stays zero, so the key asks for line number zero of
    // this document. The search may end on another document's line, so the code is compared before
    // the name is taken; otherwise content stays empty.
    purchase_detail_record_type line{};
    line.PrchCode = h.PrchCode;
    TKeyBuff key{};
    Record2Key(dbPCLN, &line, keys::PCLN::PrchCodeLineNo, key);
    int32_t ref = 0;
    aLines.SearchRecord(keys::PCLN::PrchCodeLineNo, key, ref, &line);
    if (aLines.IsamOK && std::memcmp(&line.PrchCode, &h.PrchCode, sizeof h.PrchCode) == 0)
        content = line.ItemName.text();
    fill(aItem, aKey == keys::PCHD::Date, aKey == keys::PCHD::PrchCode, date, number, supplier, content);
}

void invoiceBrowserRow(TVexaBtrieve& aInvoices, TVexaBtrieve& aLines, TKeyNumber aKey, TLookupItem& aItem)
{
    const auto& h = rec<invoice_header_record_type>(aInvoices);
    const QString date = IntDate2Str(h.Date);
    QString number, buyer, content;
    Data2String(aInvoices, &h, 1, number);
    Data2String(aInvoices, &h, 5, buyer);
    // The same probe as for purchases, with the invoice's code.
    invoice_detail_record_type line{};
    line.InvCode = h.InvCode;
    TKeyBuff key{};
    Record2Key(dbINLN, &line, keys::INLN::InvCodeLineNo, key);
    int32_t ref = 0;
    aLines.SearchRecord(keys::INLN::InvCodeLineNo, key, ref, &line);
    if (aLines.IsamOK && std::memcmp(&line.InvCode, &h.InvCode, sizeof h.InvCode) == 0)
        Data2String(aLines, &line, 7, content);
    fill(aItem, aKey == keys::INVC::Date, aKey == keys::INVC::InvCode, date, number, buyer, content);
}

}  // namespace vx
