/*
 * Finds product keys that purchase and sales invoice lines use without a card, and rebuilds one
 * key's card from those same lines. Walk reads the documents and hands each line with its header
 * to a visitor, purchases first and invoices second. Search turns the lines into a sorted list of
 * keys with their first and last dates, asking the card file about each new key. Rebuild turns the
 * lines of one key into stock movements, lets the collection work out the layers, reports the
 * result and, when asked, writes the card and its lines in one transaction. Both match keys
 * through compareKeys.
 */
#include "maintenance/ProdFindRun.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/FixedPoint.h"
#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dat.h"
#include "ledger/LedgerRun.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace prodfind {

namespace {

constexpr int kColumns = 8;
const QString kProgressTitle = QStringLiteral("minutėlę...");

// The size is taken from the first argument, so both must be of the same type. Bytes behind the
// end of a text count too, unlike in compareCollatedText.
bool sameBytes(const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The reference points into the file's own record buffer. Reading through it gives the current
// record, and assigning to it prepares the record that InsertRecord stores; Record must be the
// file's own record type.
template <typename Record>
Record& buffer(TVexaBtrieve& aFile)
{
    return *static_cast<Record*>(aFile.Data());
}

// Documents whose stock action leaves the cards alone.
bool purchasePassedOver(char aMode) { return aMode == 'K' || aMode == 'P' || aMode == 'a'; }
bool invoicePassedOver(char aMode)
{
    // The cast is needed where char is signed: the byte 254 is then -2 and would never equal 254.
    return aMode == 'P' || aMode == 'e' || aMode == 'k' || aMode == 'm' || aMode == 'n' || uint8_t(aMode) == 254;
}

// The sign of the movement a purchase line makes. Mode is asked before Status, so Mode 'G' with
// Status 'N' gives '+'; when neither decides, a purchase counts as a receipt.
char purchaseDirection(const purchase_header_record_type& h)
{
    if (h.Mode == 'G')
        return '+';
    if (h.Mode == 'N')
        return '-';
    if (h.Status == 'A' || h.Status == 'G')
        return '+';
    if (h.Status == 'N')
        return '-';
    return '+';
}

// The same order as for purchases, with the opposite default: Mode 'G' with Status 'A' gives '+',
// while an invoice that neither field decides is an issue.
char invoiceDirection(const invoice_header_record_type& h)
{
    if (h.Mode == 'I' || h.Mode == 'N')
        return '-';
    if (h.Mode == 'G')
        return '+';
    if (h.Status == 'A' || h.Status == 'I' || h.Status == 'N')
        return '-';
    if (h.Status == 'G')
        return '+';
    return '-';
}

// The texts as their collation strings compare (SortString), without making them: the
// search compares keys for every line it reads.
template <std::size_t N>
int compareCollatedText(const vx::FixedText<N, true>& a, const vx::FixedText<N, true>& b)
{
    // A text that fills its whole field has no terminator; find then returns the end and the
    // length is N.
    const std::size_t lengthA = std::size_t(std::find(a.Chars, a.Chars + N, '\0') - a.Chars);
    const std::size_t lengthB = std::size_t(std::find(b.Chars, b.Chars + N, '\0') - b.Chars);
    for (std::size_t i = 0; i < std::min(lengthA, lengthB); ++i) {
        const uint8_t wa = VexaAltColSeq.Weights[uint8_t(a.Chars[i])];
        const uint8_t wb = VexaAltColSeq.Weights[uint8_t(b.Chars[i])];
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    // With equal weights up to the end of the shorter text, the shorter one comes first: "AB"
    // before "AB1". Zero means equal in weights, not necessarily in bytes.
    return lengthA < lengthB ? -1 : lengthA > lengthB ? 1 : 0;
}

// Code first, then store, then account; a later part is looked at only when the earlier ones are
// equal. The list order of the search, its test for a known key and the line filter of the rebuild
// all rest on this one order.
int compareKeys(const product_code_type& aCode1, const code_type& aStore1, const code_type& aAcct1,
                const product_code_type& aCode2, const code_type& aStore2, const code_type& aAcct2)
{
    if (const int c = compareCollatedText(aCode1, aCode2))
        return c;
    if (const int c = compareCollatedText(aStore1, aStore2))
        return c;
    return compareCollatedText(aAcct1, aAcct2);
}

// The first three fields must stay in this order, because parseProdKey reads them back by
// position. The two dates are for the reader and are ignored there.
QString keyText(const product_line_record_type& l)
{
    return l.ProdCode.text() + u'|' + Code2String(l.Store) + u'|' + Code2String(l.CtrlAcct) + u'|' +
           IntDate2Str(l.flDate) + u'|' + IntDate2Str(l.LastDate);
}

// Short rows are filled up with empty cells: a row of the search brings 6 cells and gets 2 more.
void row(TStringGrid& aBody, QStringList aCells)
{
    while (aCells.size() < kColumns)
        aCells << QString();
    aBody.appendRow(aCells);
}

// One pass over the purchases and one over the sales invoices, in date order, skipping the
// documents passed over; each line of the others goes to the visitor with its header.
class Walk {
public:
    Walk(const ProdFindFiles& aFiles, const vx::RunHooks& aHooks) : f_(aFiles), hooks_(aHooks) {}

    template <typename Visit>
    void purchases(Visit aVisit)
    {
        TVexaBtrieve& headers = *f_.Purchases;
        TVexaBtrieve& lines = *f_.PurchaseLines;
        // The range counts all lines of the file, but lines of documents passed over are never
        // stepped, so the bar may stop short of its end.
        hooks_.startProgress(lines.RecordCount(), kProgressTitle);
        for (bool more = vx::firstByKey(headers, keys::PCHD::Date); more; more = headers.NextRecord()) {
            hooks_.checkStop();
            // A copy, so that the visitor's header does not depend on what the file's buffer holds
            // later.
            const purchase_header_record_type h = buffer<purchase_header_record_type>(headers);
            if (purchasePassedOver(h.Mode))
                continue;
            // Only the document code is set and the rest stays zero, so the search starts at the
            // front of the document's lines. The loop ends at the first line with another code or
            // when the file has no more; a document without lines never reaches the visitor.
            purchase_detail_record_type line{};
            line.PrchCode = h.PrchCode;
            TKeyBuff key{};
            Record2Key(dbPCLN, &line, keys::PCLN::PrchCodeLineNo, key);
            int32_t ref = 0;
            for (lines.SearchRecord(keys::PCLN::PrchCodeLineNo, key, ref, &line);
                 lines.IsamOK && sameBytes(line.PrchCode, h.PrchCode);
                 lines.xNextRecord(keys::PCLN::PrchCodeLineNo, key, ref, &line)) {
                hooks_.checkStop();
                hooks_.step();
                aVisit(h, line);
            }
        }
        hooks_.stopProgress();
    }

    template <typename Visit>
    void invoices(Visit aVisit)
    {
        TVexaBtrieve& headers = *f_.Invoices;
        TVexaBtrieve& lines = *f_.InvoiceLines;
        hooks_.startProgress(lines.RecordCount(), kProgressTitle);
        for (bool more = vx::firstByKey(headers, keys::INVC::Date); more; more = headers.NextRecord()) {
            hooks_.checkStop();
            const invoice_header_record_type h = buffer<invoice_header_record_type>(headers);
            if (invoicePassedOver(h.Mode))
                continue;
            invoice_detail_record_type line{};
            line.InvCode = h.InvCode;
            TKeyBuff key{};
            Record2Key(dbINLN, &line, keys::INLN::InvCodeLineNo, key);
            int32_t ref = 0;
            for (lines.SearchRecord(keys::INLN::InvCodeLineNo, key, ref, &line);
                 lines.IsamOK && sameBytes(line.InvCode, h.InvCode);
                 lines.xNextRecord(keys::INLN::InvCodeLineNo, key, ref, &line)) {
                hooks_.checkStop();
                hooks_.step();
                aVisit(h, line);
            }
        }
        hooks_.stopProgress();
    }

private:
    const ProdFindFiles& f_;
    const vx::RunHooks& hooks_;
};

// Keys met so far are held in two sorted lists, those without a card and those known to have one.
// The result of run() is a reference to a member, so the Search object must outlive its use.
class Search {
public:
    Search(const ProdFindFiles& aFiles, const vx::RunHooks& aHooks) : f_(aFiles), walk_(aFiles, aHooks) {}

    TProdCodeCollection& run()
    {
        walk_.purchases([&](const purchase_header_record_type& h, const purchase_detail_record_type& l) {
            meet(l.ItemCtrlAcct, l.ItemProdCode, l.ItemStore, h.Date);
        });
        walk_.invoices([&](const invoice_header_record_type& h, const invoice_detail_record_type& l) {
            meet(l.Item.CtrlAcct, l.Item.ProdCode, l.Item.Store, h.Date);
        });
        return missing_;
    }

private:
    void meet(const code_type& aAcct, const product_code_type& aCode, const code_type& aStore, int32_t aDate)
    {
        // A line without a product code belongs to no card.
        if (aCode.isEmpty())
            return;
        auto key = std::make_unique<product_line_class_type>();
        key->Line.CtrlAcct = aAcct;
        key->Line.ProdCode = aCode;
        key->Line.Store = aStore;
        key->Line.flDate = key->Line.LastDate = aDate;
        int32_t index = 0;
        // A known key only has its dates widened. Both ends are tested because the invoices start
        // again at their earliest date after the purchases: a key bought on 10 March and sold on 5
        // March and 20 April ends with 5 March and 20 April.
        if (missing_.Search(key.get(), index)) {
            product_line_record_type& found = missing_.At(index)->Line;
            if (aDate < found.flDate)
                found.flDate = aDate;
            if (aDate > found.LastDate)
                found.LastDate = aDate;
            return;
        }
        // The card file is asked once per key: a key with a card is remembered as such.
        int32_t cardIndex = 0;
        if (carded_.Search(key.get(), cardIndex))
            return;
        if (hasCard(aAcct, aCode, aStore)) {
            carded_.AtInsert(cardIndex, std::move(key));
            return;
        }
        // The index from the first search still holds, since nothing was inserted into this list
        // in between.
        missing_.AtInsert(index, std::move(key));
    }

    bool hasCard(const code_type& aAcct, const product_code_type& aCode, const code_type& aStore)
    {
        product_header_record_type card{};
        card.CtrlAcct = aAcct;
        card.ProdCode = aCode;
        card.Store = aStore;
        TKeyBuff key{};
        Record2Key(dbPDHD, &card, keys::PDHD::ProdCodeStoreCtrlAcct, key);
        int32_t ref = 0;
        // The record found lands in the local card and is dropped; IsamOK alone answers the
        // question.
        f_.Cards->FindRecord(keys::PDHD::ProdCodeStoreCtrlAcct, key, ref, &card);
        return f_.Cards->IsamOK;
    }

    const ProdFindFiles& f_;
    Walk walk_;
    TProdCodeCollection missing_;
    TProdCodeCollection carded_;
};

// Columns are padded but not cut, so a text longer than its column pushes the rest of the line to
// the right.
QString memoLine(const product_line_record_type& l)
{
    return QString(QLatin1Char(l._type)) + u'|' + Code2String(l.CtrlAcct).leftJustified(10) + u'|' +
           l.ProdCode.text().leftJustified(13) + u'|' + Code2String(l.Store).leftJustified(10) + u'|' +
           IntDate2Str(l.Date) + u'|' + Code2String(l.CustCode).leftJustified(10) + u'|' +
           Float2MoneyStr(2, l.Cost).rightJustified(12) + u'|' + l.Doc.Code.text();
}

// One object serves one run: card_ starts with just the key and gathers its description while the
// documents are read.
class Rebuild {
public:
    Rebuild(const ProdFindFiles& aFiles, const ProdKey& aKey, const vx::RunHooks& aHooks)
        : f_(aFiles), key_(aKey), hooks_(aHooks), walk_(aFiles, aHooks)
    {
        card_.CtrlAcct = aKey.CtrlAcct;
        card_.ProdCode = aKey.ProdCode;
        card_.Store = aKey.Store;
    }

    int run(bool aRestore, TReportGrids& aGrids, QStringList& aMemo)
    {
        TProdCollection moves(16, 16, 0, key_.CtrlAcct, key_.ProdCode, key_.Store);
        // Sales wait in a list of their own until all purchases are in moves. Duplicates are
        // allowed because several sales lines may compare as equal and each must still take its
        // units.
        TProdCollection sales(16, 16, 0, key_.CtrlAcct, key_.ProdCode, key_.Store);
        sales.Duplicates = true;
        bool fromPurchase = false;
        walk_.purchases([&](const purchase_header_record_type& h, const purchase_detail_record_type& l) {
            if (!ofKey(l.ItemProdCode, l.ItemStore, l.ItemCtrlAcct))
                return;
            auto line = movement(h.Date, purchaseDirection(h), h.From.Code, l.UnitCost, l.Quantity);
            line->Line.Doc.Db = dbPCHD;
            line->Line.Doc.Code = h.PrchCode;
            line->Line.Purchase.Doc = line->Line.Doc;
            // Each matching purchase line overwrites the description, and the walk goes by date,
            // so the latest purchase decides it.
            describe(l.Decimal, l.ItemName, l.ItemMeasure);
            fromPurchase = true;
            // The text must be made before the line is handed over, as the pointer is empty after
            // the move, and after Doc is set, as the text ends with the document's code.
            aMemo << memoLine(line->Line);
            moves.Add(std::move(line));
        });
        walk_.invoices([&](const invoice_header_record_type& h, const invoice_detail_record_type& l) {
            if (!ofKey(l.Item.ProdCode, l.Item.Store, l.Item.CtrlAcct))
                return;
            auto line = movement(h.Date, invoiceDirection(h), h.Customer.Code, l.Prch.UnitCost, l.Item.Units);
            line->Line.Doc.Db = dbINVC;
            line->Line.Doc.Code = h.InvCode;
            line->Line.Purchase.Doc = l.Prch.Doc;
            // A key that no purchase names takes its description from its last sales line.
            if (!fromPurchase)
                describe(l.Item.Decimal, l.Item.Name, l.Item.Measure);
            aMemo << memoLine(line->Line);
            sales.Add(std::move(line));
        });

        // The layers after every sales line, as the card would have had them: each issue
        // takes its units from the layers the earlier lines left.
        moves.SetRange();
        // One sales line moves over in each pass, so the loop ends when the list is empty. The
        // on-hand data is worked out again before the next line goes in.
        while (sales.Count() > 0) {
            moves.Add(sales.AtDelete(0));
            moves.SetOnHandData();
            moves.SetRange();
        }

        const int count = moves.Count();
        TStringGrid& body = aGrids.sgReportLines;
        hooks_.startProgress(count, kProgressTitle);
        for (int i = 0; i < count; ++i) {
            hooks_.step();
            const product_line_record_type& l = moves.Line(i);
            const QString units = Fixed2String(card_.Decimal, l.Units);
            // A layer row shows its units behind a rule of equals signs; the layers count in the
            // returned number as well.
            if (vx::isLayerLine(l))
                row(body, {QString(), QStringLiteral("="), QString(10, u'='), QString(10, u'='), QString(10, u'='),
                           QString(10, u'='), units});
            else
                row(body, {QString(), QString(QLatin1Char(l._type)), l.ProdCode.text(), Code2String(l.Store),
                           Code2String(l.CtrlAcct), IntDate2Str4(l.flDate), units});
        }
        hooks_.stopProgress();
        // With no lines found nothing is written, even with the restore option on.
        if (aRestore && count > 0)
            write(moves);
        return count;
    }

private:
    // Lines by the search's rule, so that every key the search lists rebuilds with its lines.
    bool ofKey(const product_code_type& aCode, const code_type& aStore, const code_type& aAcct) const
    {
        return compareKeys(aCode, aStore, aAcct, key_.ProdCode, key_.Store, key_.CtrlAcct) == 0;
    }

    std::unique_ptr<product_line_class_type> movement(int32_t aDate, char aType, const code_type& aPartner,
                                                      double aCost, int32_t aUnits) const
    {
        auto line = std::make_unique<product_line_class_type>();
        product_line_record_type& l = line->Line;
        // The movement takes the key's own spelling, not the line's. Lines that match by weights
        // alone thus all end up on the one card.
        l.CtrlAcct = key_.CtrlAcct;
        l.ProdCode = key_.ProdCode;
        l.Store = key_.Store;
        l.Date = l.flDate = l.LastDate = aDate;
        l.CustCode = aPartner;
        l.Cost = aCost;
        l._type = aType;
        l.Units = aUnits;
        l.Descr.setText(QStringLiteral("Restored"));
        l.Purchase.Sign = char(255);
        return line;
    }

    void describe(uint8_t aDecimal, const name_type& aName, const product_item_measure_type& aMeasure)
    {
        card_.Decimal = aDecimal;
        card_.Name = aName;
        card_.ItemMeasure = aMeasure;
    }

    void write(const TProdCollection& aMoves)
    {
        // card_ stays as it is; the totals are gathered in this copy.
        product_header_record_type card = card_;
        card.SaleMethod = '-';
        card.Assembly = 'N';
        card.pType = 'P';
        const double scale = std::pow(10.0, card.Decimal);
        for (int i = 0; i < aMoves.Count(); ++i) {
            const product_line_record_type& l = aMoves.Line(i);
            // Units are whole numbers in the card's decimals. With Decimal 2, a receipt of 1000 at
            // cost 3 adds 1000 / 100 * 3 = 30 and an issue of 400 at the same cost takes off 12,
            // leaving 600 units worth 18.
            const double value = l.Units / scale * l.Cost;
            if (vx::isReceiptLine(l)) {
                card.OnHandUnits += l.Units;
                card.OnHand += value;
                card.LstPrchDate = std::max(card.LstPrchDate, l.Date);
            } else if (vx::isIssueLine(l)) {
                card.OnHandUnits -= l.Units;
                card.OnHand -= value;
                card.LstSaleDate = std::max(card.LstSaleDate, l.Date);
            }
        }
        // Card and lines belong together: Commit is reached only after all of them have been
        // inserted, and an exception on the way leaves without it.
        const std::unique_ptr<vx::RunTransaction> transaction = hooks_.begin(*f_.Cards);
        buffer<product_header_record_type>(*f_.Cards) = card;
        f_.Cards->InsertRecord();
        for (int i = 0; i < aMoves.Count(); ++i) {
            product_line_record_type l = aMoves.Line(i);
            // Layer lines are worked out from the movements, so they are shown in the report but
            // not stored.
            if (vx::isLayerLine(l))
                continue;
            l.No = 0;
            buffer<product_line_record_type>(*f_.Lines) = l;
            f_.Lines->InsertRecord();
        }
        transaction->Commit();
    }

    const ProdFindFiles& f_;
    const ProdKey key_;
    const vx::RunHooks& hooks_;
    Walk walk_;
    product_header_record_type card_{};
};

}  // namespace

TProdCodeCollection::TProdCodeCollection()
    : TSortedCollection<product_line_class_type>(64, 64, vx::CollectionCap::Uncapped)
{
    // Each key stands once; no cap is set because the number of different keys is not known before
    // the walk.
    Duplicates = false;
}

// The dates take no part, which is why a key met again on another day finds its first entry and
// can widen it.
int32_t TProdCodeCollection::Compare(const product_line_class_type* const& aKey1,
                                     const product_line_class_type* const& aKey2) const
{
    const product_line_record_type& a = aKey1->Line;
    const product_line_record_type& b = aKey2->Line;
    return compareKeys(a.ProdCode, a.Store, a.CtrlAcct, b.ProdCode, b.Store, b.CtrlAcct);
}

void prodFindHeads(TReportGrids& aGrids)
{
    TStringGrid& title = aGrids.sgTitle;
    title.setColCount(1);
    title.setRowCount(1);
    aGrids.Used[0] = true;
    TStringGrid& body = aGrids.sgReportLines;
    body.clear();
    body.setColCount(kColumns);
    body.setRowCount(1);
    body.FixedCols = 1;
    aGrids.Used[3] = true;
    TStringGrid& head = aGrids.sgNewPage;
    head.clear();
    // The page header copies its size from the body, so the body has to be set up first.
    head.setColCount(body.ColCount());
    head.FixedCols = body.FixedCols;
    head.setRowCount(body.RowCount());
    aGrids.Used[2] = true;
}

int searchMissingCards(const ProdFindFiles& aFiles, int32_t aFrDate, TReportGrids& aGrids,
                       const vx::RunHooks& aHooks, QStringList& aFound)
{
    Search search(aFiles, aHooks);
    const TProdCodeCollection& keys = search.run();
    int count = 0;
    for (int i = 0; i < keys.Count(); ++i) {
        const product_line_record_type& l = keys.At(i)->Line;
        // The date is tested against the key's last use, not against each document. With 1 March
        // as first date, a key used on 5 January and 20 March is listed with both dates, while one
        // last used in February is left out.
        if (l.LastDate < aFrDate)
            continue;
        row(aGrids.sgReportLines, {QString(), l.ProdCode.text(), Code2String(l.Store), Code2String(l.CtrlAcct),
                                   IntDate2Str4(l.flDate), IntDate2Str4(l.LastDate)});
        aFound << keyText(l);
        ++count;
    }
    return count;
}

ProdKey parseProdKey(const QString& aText)
{
    const QStringList parts = aText.split(u'|');
    ProdKey key;
    // value() gives an empty text for a field that is not there, so a bare code without separators
    // is accepted and leaves store and account to be made from empty texts.
    key.ProdCode.setText(parts.value(0));
    key.Store = String2Code(parts.value(1));
    key.CtrlAcct = String2Code(parts.value(2));
    return key;
}

int rebuildCard(const ProdFindFiles& aFiles, const ProdKey& aKey, bool aRestore, TReportGrids& aGrids,
                const vx::RunHooks& aHooks, QStringList& aMemo)
{
    return Rebuild(aFiles, aKey, aHooks).run(aRestore, aGrids, aMemo);
}

}  // namespace prodfind
