/*
 * Compares documents with stock cards in both directions and writes each disagreement as a report
 * row. The purchase and invoice passes sum a document's lines per card in a work list, then set
 * each sum against the stock lines that carry the document's number. The card pass goes the other
 * way: it walks the stock lines of each card and asks whether a document stands behind them. The
 * passes share the work list, the count of findings and the pending page break, and quantities
 * with different decimals meet in ExactQty. prodCheckHeads has to prepare the grids before
 * runProdCheck appends to them.
 */
#include "maintenance/ProdChekRun.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "stock/ExpenseCard.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <memory>

namespace prodchek {

namespace {

// Shared by the headings and the body: row pads to this many cells, and the heading rows list
// exactly as many.
constexpr int kColumns = 8;
constexpr int kNumberLength = 20;
constexpr int kCodeLength = 10;
constexpr int kProductLength = 10;
// Decimals beyond these are not quantities: they are read as this many.
constexpr uint8_t kMostDecimals = 18;
const QString kProgressTitle = QStringLiteral("minutėlę...");

// An exponent of 0 gives 1, and 2 gives 100. The result is 128 bits wide because 10^18 times any
// quantity above 9 no longer fits into 64 bits.
__int128 powerOfTen(int aExponent)
{
    __int128 p = 1;
    for (int i = 0; i < aExponent; ++i)
        p *= 10;
    return p;
}

// Compares raw bytes over the size of the first argument, so both must be the same kind of field.
// Differences in letter case count as differences.
bool sameBytes(const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The same four types that the document passes add up; the card pass leaves lines of other types
// unexamined.
bool isMovement(char aType) { return aType == '+' || aType == '-' || aType == 'F' || aType == 'L'; }

// Builds a card holding just the code and cuts its sort form to the product part of the key. The
// products_ bounds are made from the same key and length, so the two can be compared.
QByteArray productSort(const product_code_type& aCode)
{
    product_header_record_type card{};
    card.ProdCode = aCode;
    return vx::recordKeySort(dbPDHD, keys::PDHD::ProdCodeStoreCtrlAcct, &card, kProductLength);
}

// The card key of PDHD key 1 as its sort form: control account, product code, store.
QByteArray cardSort(const in_line_record_type& aLine)
{
    product_header_record_type card{};
    card.CtrlAcct = aLine.CtrlAcct;
    card.ProdCode = aLine.ProdCode;
    card.Store = aLine.Store;
    TKeyBuff key{};
    // The order of the assignments above does not matter; the key number decides how the fields
    // are laid out in the sort form.
    Record2Key(dbPDHD, &card, keys::PDHD::CtrlAcctProdCodeStore, key);
    QByteArray sort;
    Key2SortString(dbPDHD, keys::PDHD::CtrlAcctProdCodeStore, key, sort);
    return sort;
}

// The state of a single run. It owns only the work list; the files, the request, the grid and the
// hooks are held by reference and must outlive it.
class Check {
public:
    // The typed ranges are turned into sort bounds once here, so each record costs only a
    // comparison later. This happens for unticked groups too.
    Check(const ProdCheckFiles& aFiles, const ProdCheckRequest& aRequest, TReportGrids& aGrids,
          const vx::RunHooks& aHooks)
        : f_(aFiles), req_(aRequest), body_(aGrids.sgReportLines), hooks_(aHooks),
          purchaseNumbers_(vx::typedKeyBounds(dbPCHD, keys::PCHD::PrchCode, aRequest.FrPurchase,
                                              aRequest.ToPurchase, kNumberLength)),
          vendors_(vx::typedKeyBounds(dbPCHD, keys::PCHD::FromCodeStatus, aRequest.FrVendor, aRequest.ToVendor,
                                      kCodeLength)),
          products_(vx::typedKeyBounds(dbPDHD, keys::PDHD::ProdCodeStoreCtrlAcct, aRequest.FrProduct,
                                       aRequest.ToProduct, kProductLength)),
          invoiceNumbers_(vx::typedKeyBounds(dbINVC, keys::INVC::InvCode, aRequest.FrInvoice, aRequest.ToInvoice,
                                             kNumberLength)),
          customers_(vx::typedKeyBounds(dbINVC, keys::INVC::PayeeCodeStatus, aRequest.FrCustomer,
                                        aRequest.ToCustomer, kCodeLength)),
          list_(std::make_unique<TInvCollection>(aFiles.Invoices->RecordCount() + aFiles.Purchases->RecordCount()))
    {
    }

    // The card pass runs whichever boxes are ticked, and comes last. The result is the number of
    // findings, without the page break rows.
    int run()
    {
        if (req_.Purchases)
            purchases();
        if (req_.Invoices) {
            newPage();
            invoices();
        }
        newPage();
        cards();
        return found_;
    }

private:
    // Within a range: the field's sort form, cut as the bound is, between the bounds.
    bool within(TVexaBtrieve& aFile, const void* aRecord, uint8_t aItem, const vx::SortBounds& aBounds, int aLength)
    {
        // The field is brought into sort form before comparing, so the range follows the order of
        // the file's key and not that of plain text.
        QByteArray sort;
        Item2SortString(aFile, aRecord, aItem, sort);
        return vx::withinBounds(sort.left(aLength), aBounds);
    }

    // The next check's findings begin a new page when findings stand before them; a check
    // without findings leaves no break behind.
    void newPage() { pageDue_ = found_ > 0; }

    void row(QStringList aCells)
    {
        // Short rows are filled up with empty cells; the page break marker, for example, is one
        // cell followed by seven blanks.
        while (aCells.size() < kColumns)
            aCells << QString();
        body_.appendRow(aCells);
    }

    // The cells follow the order of the headings: blank, date, document number, control account,
    // store, product, quantity by the document, quantity in stock.
    void finding(int32_t aDate, const QString& aNumber, const in_line_record_type& aCard, const QString& aDocument,
                 const QString& aStock)
    {
        // The break is written only when a finding really follows. With 3 purchase findings, no
        // invoice findings and 1 card finding, the flag is set twice but one break is written,
        // before the card finding.
        if (pageDue_) {
            pageDue_ = false;
            row({QStringLiteral("mNewPage")});
        }
        row({QString(), IntDate2Str4(aDate), aNumber, Code2String(aCard.CtrlAcct), Code2String(aCard.Store),
             aCard.ProdCode.text(), aDocument, aStock});
        ++found_;
    }

    void status(const QString& aText) { hooks_.showStatus(aText); }

    // The card of the item into aCard; false when there is none.
    bool findCard(const in_line_record_type& aLine, product_header_record_type& aCard)
    {
        // Anything left from an earlier card is wiped, so the key is built from the three fields
        // alone.
        aCard = {};
        aCard.CtrlAcct = aLine.CtrlAcct;
        aCard.ProdCode = aLine.ProdCode;
        aCard.Store = aLine.Store;
        TKeyBuff key{};
        Record2Key(dbPDHD, &aCard, keys::PDHD::CtrlAcctProdCodeStore, key);
        int32_t ref = 0;
        f_.Cards->FindRecord(keys::PDHD::CtrlAcctProdCodeStore, key, ref, &aCard);
        // IsamOK belongs to the file object and tells about its latest operation, so it has to be
        // read before the file is used again.
        return f_.Cards->IsamOK;
    }

    // The card's stock lines from aDate on, in (date, number) order; aVisit answers false to
    // end the read.
    template <typename Visit>
    void cardLines(const product_header_record_type& aCard, int32_t aDate, Visit aVisit)
    {
        // The start key has the card, the date and a zero line number, which puts the search
        // before the first line of that day. Date 0 starts at the beginning of the card.
        product_line_record_type line{};
        line.CtrlAcct = aCard.CtrlAcct;
        line.ProdCode = aCard.ProdCode;
        line.Store = aCard.Store;
        line.Date = aDate;
        TKeyBuff key{};
        Record2Key(dbPDLN, &line, keys::PDLN::CtrlAcctProdCodeStoreDateNo, key);
        int32_t ref = 0;
        TVexaBtrieve& lines = *f_.Lines;
        // The read ends at the first line of another card. The date test also rejects an earlier
        // line that the search may fall back on when nothing follows the start key.
        for (lines.SearchRecord(keys::PDLN::CtrlAcctProdCodeStoreDateNo, key, ref, &line);
             lines.IsamOK && sameBytes(line.CtrlAcct, aCard.CtrlAcct) && sameBytes(line.ProdCode, aCard.ProdCode) &&
             sameBytes(line.Store, aCard.Store) && line.Date >= aDate;
             lines.xNextRecord(keys::PDLN::CtrlAcctProdCodeStoreDateNo, key, ref, &line))
            if (!aVisit(line))
                return;
    }

    bool cardKeyEmpty(const in_line_record_type& aLine) const
    {
        // Only the three card fields are filled in; whether such a key counts as empty is left to
        // the key's own definition.
        product_line_record_type line{};
        line.CtrlAcct = aLine.CtrlAcct;
        line.ProdCode = aLine.ProdCode;
        line.Store = aLine.Store;
        TKeyBuff key{};
        Record2Key(dbPDLN, &line, keys::PDLN::CtrlAcctProdCodeStoreDateNo, key);
        return IsKeyEmpty(dbPDLN, keys::PDLN::CtrlAcctProdCodeStoreDateNo, key);
    }

    // One line of the document into the work list, when its card is one of the range.
    void take(const code_type& aCtrlAcct, const product_code_type& aProdCode, const code_type& aStore,
              int32_t aUnits, uint8_t aDecimals)
    {
        // The product range is applied line by line, so a document may reach the comparison with
        // only some of its lines, or with none.
        if (!vx::withinBounds(productSort(aProdCode), products_))
            return;
        in_line_record_type probe{};
        probe.CtrlAcct = aCtrlAcct;
        probe.ProdCode = aProdCode;
        probe.Store = aStore;
        // A line whose card fields make an empty key names no stock card, so there is nothing to
        // compare it with.
        if (cardKeyEmpty(probe))
            return;
        // Lines of the same card are added together: 15 units with 1 decimal and 25 units with 2
        // decimals become 175 with 2 decimals, that is 1,75.
        list_->itemFor(aCtrlAcct, aProdCode, aStore).Line.Qty.add(aUnits, aDecimals);
    }

    // The date key's records of aFile from the first date to the last, with the progress
    // sized by the key's range; aVisit gets each record in the file's buffer.
    template <typename Record, typename Visit>
    void byDate(TVexaBtrieve& aFile, db_type aDb, TKeyNumber aKey, Visit aVisit)
    {
        // One record serves three purposes in turn: it builds the end key, then the start key,
        // then receives the records read.
        Record h{};
        h.Date = req_.ToDate;
        TKeyBuff to{};
        Record2Key(aDb, &h, aKey, to);
        // Emptied before the start key is made, so that only the first date is set in it.
        h = {};
        h.Date = req_.FrDate;
        TKeyBuff key{};
        Record2Key(aDb, &h, aKey, key);
        hooks_.startProgress(RecordsInKeyRange(aFile, aKey, key, to), kProgressTitle);
        int32_t ref = 0;
        aFile.SearchRecord(aKey, key, ref, &h);
        // Past the last record the search falls back on an earlier one.
        if (aFile.IsamOK && h.Date < req_.FrDate)
            aFile.IsamOK = false;
        // The records come in date order, so the first date after the period ends the loop. The
        // stop is asked before each visit, which means that a document once begun is checked to
        // its end.
        for (; aFile.IsamOK && h.Date <= req_.ToDate; aFile.xNextRecord(aKey, key, ref, &h)) {
            hooks_.step();
            hooks_.checkStop();
            aVisit(h);
        }
        status({});
        hooks_.stopProgress();
    }

    // For each purchase in the ranges, compares the sum per card with what the stock lines say
    // came in. Receipts count as plus and the other movements as minus.
    void purchases()
    {
        TVexaBtrieve& purchases = *f_.Purchases;
        byDate<purchase_header_record_type>(purchases, dbPCHD, keys::PCHD::Date, [&](const purchase_header_record_type& h) {
            if (!within(purchases, &h, 1, purchaseNumbers_, kNumberLength) ||
                !within(purchases, &h, 6, vendors_, kCodeLength))
                return;
            // Only these modes and statuses go on to the comparison; any other purchase is passed
            // over without a finding.
            if (!(h.Mode == 'G' || h.Mode == 'N' || h.Mode == 'U') ||
                !(h.Status == 'A' || h.Status == 'G' || h.Status == 'N'))
                return;
            const QString number = h.PrchCode.text();
            status(QStringLiteral("Tikrinam ") + number + QStringLiteral(": ") + IntDate2Str(h.Date));
            // The list is reused for every document, so it must be emptied first or the quantities
            // of the previous one would be added in.
            list_->FreeAll();
            purchaseLines(h.PrchCode, [&](const purchase_detail_record_type& l) {
                take(l.ItemCtrlAcct, l.ItemProdCode, l.ItemStore, l.Quantity, l.Decimal);
            });
            // A return takes goods out of stock, so its stock lines sum to a negative total. A
            // return of 5 gives '-' 5, total -5, and the document's 5 is negated to match.
            const bool returned = h.Mode == 'N' || h.Status == 'N';
            for (const in_line_class_type* item : *list_) {
                // A copy, so turning the sign below does not touch the item in the list.
                in_line_record_type line = item->Line;
                product_header_record_type card;
                if (!findCard(line, card)) {
                    // Without a card there are no stock lines to read, so the stock side is shown
                    // as 0 and the document's quantity with its own sign.
                    finding(h.Date, number, line, line.Qty.text(), QStringLiteral("0"));
                    continue;
                }
                if (vx::IsExpenseCard(*f_.Accounts, card))
                    continue;
                ExactQty total{0, card.Decimal};
                // Starts from date 0, so stock lines with this purchase's number count whatever
                // their date.
                cardLines(card, 0, [&](const product_line_record_type& l) {
                    // Lines that name no source file are matched by number alone; lines that name
                    // another file are left out even when the number is the same.
                    if ((l.Doc.Db == dbPCHD || l.Doc.Db == dbNONE) && sameBytes(l.Doc.Code, h.PrchCode)) {
                        if (l._type == '+')
                            total.add(l.Units, card.Decimal);
                        else if (l._type == '-' || l._type == 'F' || l._type == 'L')
                            total.add(-int64_t(l.Units), card.Decimal);
                    }
                    return true;
                });
                if (returned)
                    line.Qty.negate();
                // Compares values, not digits, so 1,5 from the document equals 1,50 from the card.
                if (!line.Qty.equals(total))
                    finding(h.Date, number, line, line.Qty.text(), total.text());
            }
        });
    }

    // Mirrors the purchase pass with the signs turned: goods going out count as plus. A sale of 3
    // has a '-' line of 3 and a total of 3; a return has a '+' line and a total of -3.
    void invoices()
    {
        TVexaBtrieve& invoices = *f_.Invoices;
        // When this setting is 'T', an invoice line without a card is accepted and gives no
        // finding. Purchases have no such exception.
        const bool cardsMayMiss = vx::byteAt(DefaultInvoice, vx::gnrl::CodeNotFoundAt) == uint8_t('T');
        byDate<invoice_header_record_type>(invoices, dbINVC, keys::INVC::Date, [&](const invoice_header_record_type& h) {
            if (!within(invoices, &h, 1, invoiceNumbers_, kNumberLength) ||
                !within(invoices, &h, 5, customers_, kCodeLength))
                return;
            if (h.Mode == 'n' || !(h.Status == 'A' || h.Status == 'G' || h.Status == 'I' || h.Status == 'N'))
                return;
            const QString number = h.InvCode.text();
            // Invoice numbers are compared in upper case, so a stock line written with other
            // letter case still matches. The purchase pass compares the bytes exactly.
            const QString upperNumber = LtUpperCase(number);
            status(QStringLiteral("Tikrinam ") + number + QStringLiteral(": ") + IntDate2Str(h.Date));
            list_->FreeAll();
            invoiceLines(h.InvCode, [&](const invoice_detail_record_type& l) {
                take(l.Item.CtrlAcct, l.Item.ProdCode, l.Item.Store, l.Item.Units, l.Item.Decimal);
            });
            const bool returned = h.Mode == 'G' || h.Status == 'G';
            for (const in_line_class_type* item : *list_) {
                in_line_record_type line = item->Line;
                product_header_record_type card;
                if (!findCard(line, card)) {
                    if (!cardsMayMiss)
                        finding(h.Date, number, line, line.Qty.text(), QStringLiteral("0"));
                    continue;
                }
                // Cards with Assembly 'T' and expense cards are not compared with their stock
                // lines.
                if (card.Assembly == 'T' || vx::IsExpenseCard(*f_.Accounts, card))
                    continue;
                ExactQty total{0, card.Decimal};
                cardLines(card, h.Date, [&](const product_line_record_type& l) {
                    // The read starts at the invoice's date, and the lines come in date order, so
                    // the first other date ends it. Stock lines booked on another day do not count
                    // for the invoice.
                    if (l.Date != h.Date)
                        return false;
                    if ((l.Doc.Db == dbINVC || l.Doc.Db == dbNONE) && LtUpperCase(l.Doc.Code.text()) == upperNumber) {
                        if (l._type == '+')
                            total.add(-int64_t(l.Units), card.Decimal);
                        else if (l._type == '-' || l._type == 'F' || l._type == 'L')
                            total.add(l.Units, card.Decimal);
                    }
                    return true;
                });
                if (returned)
                    line.Qty.negate();
                if (!line.Qty.equals(total))
                    finding(h.Date, number, line, line.Qty.text(), total.text());
            }
        });
    }

    template <typename Visit>
    void purchaseLines(const long_code_type& aNumber, Visit aVisit)
    {
        // The line number stays zero in the start key, so the read begins at the document's first
        // line.
        purchase_detail_record_type line{};
        line.PrchCode = aNumber;
        TKeyBuff key{};
        Record2Key(dbPCLN, &line, keys::PCLN::PrchCodeLineNo, key);
        int32_t ref = 0;
        TVexaBtrieve& lines = *f_.PurchaseLines;
        // The number is compared byte for byte, so callers pass the one from a header record that
        // was read, not a typed or converted text.
        for (lines.SearchRecord(keys::PCLN::PrchCodeLineNo, key, ref, &line);
             lines.IsamOK && sameBytes(line.PrchCode, aNumber);
             lines.xNextRecord(keys::PCLN::PrchCodeLineNo, key, ref, &line))
            aVisit(line);
    }

    template <typename Visit>
    void invoiceLines(const long_code_type& aNumber, Visit aVisit)
    {
        // The same walk as purchaseLines, over the invoice detail file. It uses its own file
        // object, so it does not disturb the header being read by the caller.
        invoice_detail_record_type line{};
        line.InvCode = aNumber;
        TKeyBuff key{};
        Record2Key(dbINLN, &line, keys::INLN::InvCodeLineNo, key);
        int32_t ref = 0;
        TVexaBtrieve& lines = *f_.InvoiceLines;
        for (lines.SearchRecord(keys::INLN::InvCodeLineNo, key, ref, &line);
             lines.IsamOK && sameBytes(line.InvCode, aNumber);
             lines.xNextRecord(keys::INLN::InvCodeLineNo, key, ref, &line))
            aVisit(line);
    }

    // The card check's document of a line: what the purchase or the invoice of its number
    // gives the card; false when neither exists.
    bool documentQuantity(const product_header_record_type& aCard, const long_code_type& aNumber, ExactQty& aSum)
    {
        // The stock line's number is brought to upper case before the header is looked up by key.
        long_code_type number{};
        number.setRaw(KblUpperCase(aNumber.raw()));
        {
            purchase_header_record_type h{};
            h.PrchCode = number;
            TKeyBuff key{};
            Record2Key(dbPCHD, &h, keys::PCHD::PrchCode, key);
            int32_t ref = 0;
            f_.Purchases->FindRecord(keys::PCHD::PrchCode, key, ref, &h);
            if (f_.Purchases->IsamOK) {
                // aSum is only added to, so the caller must pass it in as zero.
                purchaseLines(h.PrchCode, [&](const purchase_detail_record_type& l) {
                    if (sameBytes(l.ItemCtrlAcct, aCard.CtrlAcct) && sameBytes(l.ItemProdCode, aCard.ProdCode) &&
                        sameBytes(l.ItemStore, aCard.Store))
                        aSum.add(l.Quantity, l.Decimal);
                });
                // A purchase with this number settles the question even when it has no line for
                // the card; the sum then stays zero and the invoices are not asked.
                return true;
            }
        }
        invoice_header_record_type h{};
        h.InvCode = number;
        TKeyBuff key{};
        Record2Key(dbINVC, &h, keys::INVC::InvCode, key);
        int32_t ref = 0;
        f_.Invoices->FindRecord(keys::INVC::InvCode, key, ref, &h);
        if (!f_.Invoices->IsamOK)
            return false;
        // For status 'k' the product code alone must match, so a line counts for the card even if
        // it names another store or control account.
        const bool moved = h.Status == 'k';
        invoiceLines(h.InvCode, [&](const invoice_detail_record_type& l) {
            if (sameBytes(l.Item.ProdCode, aCard.ProdCode) &&
                (moved || (sameBytes(l.Item.Store, aCard.Store) && sameBytes(l.Item.CtrlAcct, aCard.CtrlAcct))))
                aSum.add(l.Item.Units, l.Item.Decimal);
        });
        return true;
    }

    // Walks the cards of the product range and looks for stock lines with no document behind them.
    // The reads nested in the loop use other files, because a search in the card file would
    // overwrite the IsamOK that steers it.
    void cards()
    {
        TVexaBtrieve& cards = *f_.Cards;
        const TKeyNumber byCode = keys::PDHD::ProdCodeStoreCtrlAcct;
        TKeyBuff key{}, to{};
        String2Key(dbPDHD, byCode, req_.FrProduct, key);
        String2Key(dbPDHD, byCode, req_.ToProduct, to);
        hooks_.startProgress(RecordsInKeyRange(cards, byCode, key, to), kProgressTitle);
        const auto codeSort = [](const product_header_record_type& c) {
            return vx::recordKeySort(dbPDHD, keys::PDHD::ProdCodeStoreCtrlAcct, &c, kProductLength);
        };
        product_header_record_type card{};
        int32_t ref = 0;
        cards.SearchRecord(byCode, key, ref, &card);
        // The search can land on a card before the range when nothing follows the start key; such
        // a card must not be checked.
        if (cards.IsamOK && codeSort(card) < products_[0])
            cards.IsamOK = false;
        // No stop here: the check runs to the last card once it began.
        for (; cards.IsamOK && !(codeSort(card) > products_[1]); cards.xNextRecord(byCode, key, ref, &card)) {
            hooks_.step();
            // Only cards with Assembly 'N' are examined, and expense cards are left out as in the
            // document passes.
            if (card.Assembly != 'N' || vx::IsExpenseCard(*f_.Accounts, card))
                continue;
            // Passes over cards that have nothing on hand and no purchase or sale since the first
            // date, which spares reading all their lines.
            if (!(card.OnHandUnits > 0 || card.LstPrchDate >= req_.FrDate || card.LstSaleDate >= req_.FrDate))
                continue;
            status(QStringLiteral("Tikrinam ") + card.ProdCode.text() + QStringLiteral(" : ") +
                   Code2String(card.Store) + QStringLiteral(" : ") + Code2String(card.CtrlAcct));
            // finding takes a document line, so the card's three key fields are copied into one.
            // It is the same for every line of this card.
            in_line_record_type shown{};
            shown.CtrlAcct = card.CtrlAcct;
            shown.ProdCode = card.ProdCode;
            shown.Store = card.Store;
            cardLines(card, 0, [&](const product_line_record_type& l) {
                // The lines come in date order, so one after the period ends the read, while one
                // before it is merely skipped.
                if (l.Date > req_.ToDate)
                    return false;
                if (l.Date < req_.FrDate || !isMovement(l._type))
                    return true;
                const QString units = Fixed2String(card.Decimal, l.Units);
                // Starts at zero for every stock line, since documentQuantity adds to what it is
                // given.
                ExactQty sum{};
                if (!documentQuantity(card, l.Doc.Code, sum))
                    finding(l.Date, l.Doc.Code.text(), shown, QStringLiteral("??"), units);
                else if (sum.isZero())
                    finding(l.Date, l.Doc.Code.text(), shown, Float2Str(0), units);
                return true;
            });
        }
        status({});
        hooks_.stopProgress();
    }

    const ProdCheckFiles& f_;
    const ProdCheckRequest& req_;
    TStringGrid& body_;
    const vx::RunHooks& hooks_;
    // Element 0 is the lower and element 1 the upper bound, and both ends belong to the range.
    const vx::SortBounds purchaseNumbers_, vendors_, products_, invoiceNumbers_, customers_;
    std::unique_ptr<TInvCollection> list_;
    // Counts findings only, and also tells newPage whether anything stands before the next pass.
    int found_ = 0;
    bool pageDue_ = false;
};

}  // namespace

// The scale only ever grows, so nothing is rounded. Holding 15 with 1 decimal and adding 25 with
// 2, Units becomes 150, Decimals 2, and the sum 175. Adding 3 with 0 decimals then adds 300 and
// gives 475, that is 4,75.
void ExactQty::add(int64_t aUnits, uint8_t aDecimals)
{
    aDecimals = std::min(aDecimals, kMostDecimals);
    if (aDecimals > Decimals) {
        Units *= powerOfTen(aDecimals - Decimals);
        Decimals = aDecimals;
    }
    Units += __int128(aUnits) * powerOfTen(Decimals - aDecimals);
}

// Both sides are raised to the larger number of decimals without changing either object: 15 with 1
// decimal against 150 with 2 compares 150 with 150.
bool ExactQty::equals(const ExactQty& aOther) const
{
    const uint8_t d = std::max(Decimals, aOther.Decimals);
    return Units * powerOfTen(d - Decimals) == aOther.Units * powerOfTen(d - aOther.Decimals);
}

QString ExactQty::text() const
{
    // Sums of a report's lines stay far inside the stored 32-bit quantities' range.
    const __int128 most = INT32_MAX;
    // Sums that fit 32 bits use the usual formatter, which takes the units as a 32-bit number;
    // larger ones are put together by hand below.
    if (Units >= -most && Units <= most)
        return Fixed2String(Decimals, int32_t(Units));
    const __int128 scale = powerOfTen(Decimals);
    const __int128 whole = Units / scale;
    QString text = QString::number(qlonglong(whole < 0 ? -whole : whole));
    // The sign is taken from Units, because the whole part may be 0 and would lose it: -5000000000
    // with 10 decimals has whole part 0 and reads -0,5000000000.
    if (Units < 0)
        text.prepend(u'-');
    if (Decimals > 0) {
        const __int128 part = (Units < 0 ? -Units : Units) % scale;
        // The fraction is padded with zeros on the left: -12345678905 with 2 decimals splits into
        // 123456789 and 5, and reads -123456789,05.
        text += u',' + QString::number(qlonglong(part)).rightJustified(Decimals, u'0');
    }
    return text;
}

TInvCollection::TInvCollection(int32_t aLimit)
    : TSortedCollection<in_line_class_type>(aLimit, 1, vx::CollectionCap::Uncapped)
{
    // One item per card is what lets itemFor add all lines of a card into the same quantity.
    Duplicates = false;
}

// Orders items by the card key, control account first, which is also the order of the findings
// within a document. The byte comparison may give any positive or negative number, so it is
// reduced to -1, 0 or 1.
int32_t TInvCollection::Compare(const in_line_class_type* const& aKey1, const in_line_class_type* const& aKey2) const
{
    const int c = cardSort(aKey1->Line).compare(cardSort(aKey2->Line));
    return c == 0 ? 0 : c < 0 ? -1 : 1;
}

// Finds the card's item or makes an empty one. The collection owns the item, and the reference
// holds only until the list is emptied.
in_line_class_type& TInvCollection::itemFor(const code_type& aCtrlAcct, const product_code_type& aProdCode,
                                            const code_type& aStore)
{
    auto item = std::make_unique<in_line_class_type>();
    item->Line.CtrlAcct = aCtrlAcct;
    item->Line.ProdCode = aProdCode;
    item->Line.Store = aStore;
    int32_t index = 0;
    // When the card is already listed, the item made for the search is freed on return. Otherwise
    // Search has left in index the place where it belongs, and inserting there keeps the list
    // sorted.
    if (Search(item.get(), index))
        return *At(index);
    // The plain pointer is taken before the move, after which item no longer holds anything.
    in_line_class_type* made = item.get();
    AtInsert(index, std::move(item));
    return *made;
}

// Sets up the title with the period, an empty body and the column headings. Calling it after the
// run would wipe the findings, since it clears the body.
void prodCheckHeads(TReportGrids& aGrids, int32_t aFrDate, int32_t aToDate)
{
    aGrids.sgTitle.appendRow({QStringLiteral("Atsargų atitikimas dokumentams") + u' ' + IntDate2Str4(aFrDate) +
                              QStringLiteral(" : ") + IntDate2Str4(aToDate)});
    aGrids.Used[0] = true;

    TStringGrid& body = aGrids.sgReportLines;
    body.clear();
    body.setColCount(kColumns);
    body.setRowCount(1);
    body.FixedCols = 1;
    aGrids.Used[3] = true;

    TStringGrid& head = aGrids.sgNewPage;
    head.clear();
    // The headings copy the column count and the fixed columns from the body, so the body has to
    // be set up first.
    head.setColCount(body.ColCount());
    head.FixedCols = body.FixedCols;
    head.setRowCount(1);
    // The dashes are drawn above and below the headings, one cell for each column that finding
    // fills, with the first left blank.
    const QStringList dashes = {QString(),
                                QString(10, u'-'),
                                QString(10, u'-'),
                                QString(8, u'-'),
                                QString(8, u'-'),
                                QString(13, u'-'),
                                QString(8, u'-'),
                                QString(8, u'-')};
    head.appendRow(dashes);
    head.appendRow({QString(), QStringLiteral("Data"), QStringLiteral("Dokumento Nr."), QStringLiteral("Kontr.sąsk"),
                    QStringLiteral("Sandėlis"), QStringLiteral("Prekės kodas"), QStringLiteral("Kiekis"),
                    QStringLiteral("Sandėlyje")});
    head.appendRow(dashes);
    aGrids.Used[2] = true;
}

int runProdCheck(const ProdCheckFiles& aFiles, const ProdCheckRequest& aRequest, TReportGrids& aGrids,
                 const vx::RunHooks& aHooks)
{
    // The Check lives only for this call, so the references it keeps never outlast the arguments.
    // A stop leaves as an exception, and then no count is returned.
    return Check(aFiles, aRequest, aGrids, aHooks).run();
}

}  // namespace prodchek
