/*
 * Lists goods sold or written off on invoices beside the document they were acquired by, with
 * proceeds, VAT, cost and profit. A scan of the product cards feeds collect, which reads the
 * card's lines of the period and values them in addLine; that merges them into rows_, and
 * FlushSaleDocsRows prints the rows with their total and empties the collection. In the card
 * orders this happens card by card, with group subtotals between. The acquisition order first
 * records which document each line came from, then visits the cards again document by document.
 * The running sums and the last printed total are shared, so that a total equal to the one just
 * above it can be left out.
 */
#include "stock/SaleDocs.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Dedu_Dat.h"
#include "data/DocStatus.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/SysUtils.h"
#include "data/TaxMode.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/Wage_Utl.h"
#include "ledger/LedgerRun.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "stock/CardLines.h"
#include "stock/IssueLineRevenue.h"
#include "stock/Prod_Det.h"
#include "stock/ReportHead.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ProdPDoc {

namespace {

// Gives the sort form of the document's code alone; the file it belongs to (Db) plays no part
// unless the caller compares it as well.
QByteArray docSort(const long_doc_type& d) { return SortString(d.Code.raw()); }

}  // namespace

TdactCollection::TdactCollection(int32_t aLimit, int32_t aDelta, TKeyNumber aKeyNo)
    : TSortedCollection(aLimit, aDelta, vx::CollectionCap::Uncapped), KeyNo(aKeyNo)
{
}

// Orders rows by card key, date, document and acquisition document. Lines equal in all four share
// one row, because rowOf looks rows up with this comparison before inserting.
int32_t TdactCollection::Compare(const product_dactivity_class_type* const& a,
                                 const product_dactivity_class_type* const& b) const
{
    int32_t c = vx::threeWay(a->Sort, b->Sort);
    if (c == 0)
        c = vx::threeWay(a->Date, b->Date);
    if (c == 0)
        c = vx::threeWay(docSort(a->Doc), docSort(b->Doc));
    if (c == 0)
        c = vx::threeWay(docSort(a->PrchDoc), docSort(b->PrchDoc));
    return c;
}

ThdCollection::ThdCollection(int32_t aLimit, int32_t aDelta)
    : TSortedCollection(aLimit, aDelta, vx::CollectionCap::Uncapped)
{
}

// Document comes first so that the cards of one document stand next to each other:
// acquisitionOrder prints a total as soon as the next pair has another document. Control account,
// store and product then tell the cards apart.
int32_t ThdCollection::Compare(const prch_class_type* const& a, const prch_class_type* const& b) const
{
    int32_t c = vx::threeWay(a->Doc.Db, b->Doc.Db);
    if (c == 0)
        c = vx::threeWay(docSort(a->Doc), docSort(b->Doc));
    if (c == 0)
        c = vx::threeWay(Code2SortString(a->CtrlAcct), Code2SortString(b->CtrlAcct));
    if (c == 0)
        c = vx::threeWay(Code2SortString(a->Store), Code2SortString(b->Store));
    if (c == 0)
        c = vx::threeWay(SortString(a->ProdCode.raw()), SortString(b->ProdCode.raw()));
    return c;
}

TlnCollection::TlnCollection(int32_t aLimit, int32_t aDelta)
    : TSortedCollection(aLimit, aDelta, vx::CollectionCap::Uncapped)
{
}

// Line number alone is the key, so collect can look up a line's recorded document with an item in
// which just No is filled.
int32_t TlnCollection::Compare(const prch_line_class_type* const& a, const prch_line_class_type* const& b) const
{
    return vx::threeWay(a->No, b->No);
}

}  // namespace ProdPDoc

namespace vx {

using ProdPDoc::prch_class_type;
using ProdPDoc::prch_line_class_type;
using ProdPDoc::product_dactivity_class_type;

// Formats a scaled 64-bit quantity and trims needless zeros. With three decimals 1250 gives "1,25"
// and 2000 is trimmed to "2", then gets ",00" back as "2,00". A whole number therefore shows two
// decimals, whatever aDecimal is.
QString UnitsTotal2String(int64_t aUnits, uint8_t aDecimal)
{
    const bool negative = aUnits < 0;
    // Negating in unsigned arithmetic also holds for the smallest int64_t, whose magnitude does
    // not fit the signed type.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(aUnits) : uint64_t(aUnits);
    QString s = QString::number(magnitude);
    if (aDecimal > 0) {
        // Padding to one digit more than the decimals leaves a digit before the comma: 5 with two
        // decimals becomes "005" and then "0,05".
        s = s.rightJustified(aDecimal + 1, u'0');
        s.insert(s.size() - aDecimal, u',');
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u','))
            s.chop(1);
    }
    if (s.isEmpty())
        s = QStringLiteral("0");
    if (!s.contains(u','))
        s += QStringLiteral(",00");
    return negative ? QLatin1Char('-') + s : s;
}

// Multiplies by 1000 and divides by the density, so 8 at density 800 becomes 10. The density must
// not be zero; addLine checks that it is positive first.
double LitreAmount(double aAmount, double aDensity) { return aAmount * 1000 / aDensity; }

namespace {

// The order must match the optional[] array in WriteSaleDocsHeader, which pairs the two by index.
constexpr HeadCell kOptionalHead[5] = {
    {7, nullptr, u" Kodas ", nullptr},
    {8, nullptr, u"Sandėlis", nullptr},
    {8, nullptr, u"Kontr.s.", nullptr},
    {12, nullptr, u"Pavadinimas ", nullptr},
    {7, nullptr, u" Matas ", nullptr},
};
// Entry i is printed in column cDate + i, and the row writers address the same columns by offset.
// A column moved here must be moved there too. The last entry, the percentage, is used on request.
constexpr HeadCell kFixedHead[10] = {
    {9, u"Parduota/", u"-", u"   Data  "},
    {8, u"Nurašyta", u"-", u"Sąskaita"},
    {8, nullptr, u"-", u" Kiekis "},
    {9, nullptr, u"-", u" Įplaukos"},
    {9, nullptr, u"-", u"Mokesčiai"},
    {9, u" Įsigyta ", u"-", u"Savikaina"},
    {8, nullptr, u"-", u"  Data  "},
    {10, nullptr, u"-", u" Sąskaita "},
    {8, nullptr, u"-", u" Pelnas "},
    {5, nullptr, u"-", u"  %  "},
};

// Proceeds, VAT, cost, profit and the purchase VAT (never printed: it only tells totals apart).
struct Five {
    double Proceeds = 0, Tax = 0, Cost = 0, Profit = 0, PrchTax = 0;
    bool zero() const { return Proceeds == 0 && Tax == 0 && Cost == 0 && Profit == 0 && PrchTax == 0; }
    // Exact comparison of doubles works here because the compared sums are built by adding the
    // same rows in the same order from zero. Summing them in another way could make equal totals
    // differ in the last bits and print a repeated one.
    bool operator!=(const Five& o) const
    {
        return Proceeds != o.Proceeds || Tax != o.Tax || Cost != o.Cost || Profit != o.Profit || PrchTax != o.PrchTax;
    }
    void add(const product_dactivity_class_type& r)
    {
        Proceeds += r.Proceeds;
        Tax += r.Tax;
        Cost += r.Cost;
        Profit += r.Profit;
        PrchTax += r.PrchTax;
    }
};

bool emptyCode(const long_code_type& c)
{
    return std::all_of(std::begin(c.Chars), std::end(c.Chars), [](char ch) { return ch == 0; });
}
// Joins the three codes at their full fixed lengths, so two different cards cannot yield the same
// bytes.
QByteArray cardBytes(const product_header_record_type& c)
{
    return QByteArray(c.CtrlAcct.Chars, sizeof c.CtrlAcct.Chars) + QByteArray(c.ProdCode.Chars, sizeof c.ProdCode.Chars) +
           QByteArray(c.Store.Chars, sizeof c.Store.Chars);
}
// A purchase counts as a source of stock when it is paid or received and its mode is not
// prchFINAL. Both passes of the acquisition order use this test, so they agree on which purchases
// qualify.
bool acquiring(const purchase_header_record_type& p)
{
    return (p.Status == prchsPAID || p.Status == prchsRECEIVED) && p.Mode != prchFINAL;
}

// The record of that key, read once for the run; nullptr when the file has none.
template <class R, std::size_t N>
const R* cachedRecord(std::map<QByteArray, std::optional<R>>& aCache, TVexaBtrieve& aFile, TKeyNumber aKey,
                      const char (&aCode)[N])
{
    const QByteArray key(aCode, int(N));
    auto it = aCache.find(key);
    if (it == aCache.end()) {
        // A failed search is stored as an empty optional, so a missing record is not searched for
        // again. The returned pointer stays valid while the cache lives, since map nodes do not
        // move and these caches are not cleared during the run.
        std::optional<R> r;
        if (findEqual(aFile, aKey, aCode, N))
            r = rec<R>(aFile);
        it = aCache.emplace(key, r).first;
    }
    return it->second ? &*it->second : nullptr;
}

// A receipt line of a card: its date and document.
struct Receipt {
    int32_t Date;
    long_doc_type Doc;
};

class SaleDocsRun {
public:
    // Keeps references to the files, request, grids and hooks, so these must outlive the object.
    // key_ has to stay declared before rows_, whose constructor takes it.
    SaleDocsRun(const SaleDocsFiles& aFiles, const SaleDocsRequest& aRequest, TReportGrids& aGrids,
                const RunHooks& aHooks)
        : f_(aFiles), req_(aRequest), grids_(aGrids), hooks_(aHooks), body_(aGrids.sgReportLines),
          key_(scanKey(aRequest.Sort)), rows_(10, 10, key_), pairs_(10, 10), recorded_(10, 10),
          revenue_(*aFiles.Invoices, *aFiles.InvoiceLines, aHooks, aFiles.Info)
    {
        pairs_.Duplicates = false;
    }

    int run();

private:
    // The card key gives both the order of the scan and the sort string of the rows. The
    // acquisition order has no card key of its own and falls to the default.
    static TKeyNumber scanKey(SaleDocsSort aSort)
    {
        switch (aSort) {
        case SaleDocsSort::CodeStore: return keys::PDHD::ProdCodeStoreCtrlAcct;
        case SaleDocsSort::StoreCode: return keys::PDHD::StoreProdCodeCtrlAcct;
        default: return keys::PDHD::CtrlAcctProdCodeStore;
        }
    }
    QStringList row() const { return QStringList(cols_, QString()); }
    void layout();
    void WriteSaleDocsHeader();
    void WriteSaleDocsSeparator();
    void WriteSaleDocsTotals(QStringList& aRow, const Five& aSums) const;
    void FlushSaleDocsRows();
    // Profit relative to cost, passed on as a ratio: profit 25 on cost 100 gives 0.25. Without
    // cost or without the percentage column the text is empty.
    QString percent(double aProfit, double aCost) const
    {
        return req_.ShowPercent && aCost != 0 ? Percent2Str(aProfit / aCost) : QString();
    }

    QByteArray custSort(const QString& aText, bool aUpper) const;
    bool custInRange(const product_line_record_type& l);
    const std::vector<Receipt>& receiptsOf(const product_header_record_type& c);
    std::optional<Receipt> receiptFor(const product_header_record_type& c, int32_t aLayerDate);
    const purchase_header_record_type* purchase(const long_code_type& aCode);
    const invoice_header_record_type* returning(const long_code_type& aCode);
    const deduction_record_type* taxCode(const code_type& aCode);

    std::vector<product_line_record_type> periodLines(const product_header_record_type& c);
    void collect(const product_header_record_type& c, const long_doc_type* aPairDoc);
    void addLine(const product_header_record_type& c, const product_line_record_type& l,
                 const prch_line_class_type* aRecorded);
    product_dactivity_class_type& rowOf(const product_header_record_type& c, const product_line_record_type& l,
                                        const long_doc_type& aPrchDoc);

    void groupTest(const product_header_record_type& c);
    void subtotal(bool aSeparatorAfter);
    void acquisitionOrder();
    void prePass(const product_header_record_type& c, int32_t aPosition);

    const SaleDocsFiles& f_;
    const SaleDocsRequest& req_;
    TReportGrids& grids_;
    const RunHooks& hooks_;
    TStringGrid& body_;
    // Fixed for the whole run: the scan and the sort strings of the rows must use the same key.
    const TKeyNumber key_;
    ProdPDoc::TdactCollection rows_;
    ProdPDoc::ThdCollection pairs_;
    // Maps a stock line's number to the document found for it in prePass; stays empty in the card
    // orders.
    ProdPDoc::TlnCollection recorded_;
    IssueLineRevenue revenue_;

    // Counts the fixed column 0 as well, so printed columns run from 1 to cols_ - 1.
    int cols_ = 1;
    // Grid columns of the optional fields, -1 when switched off; cDate is where the fixed block
    // begins.
    int cCode = -1, cStore = -1, cAcct = -1, cName = -1, cMeasure = -1, cDate = -1;
    QByteArray custFrom_, custTo_;
    int head_ = 0;  // the page header's first row
    int found_ = 0;

    // Four sums over the printed rows: product_ is cleared at each flush, group_ when a group
    // closes, grand_ not at all. lastPrinted_ holds the latest total row and is what the group and
    // grand totals are compared with.
    Five product_, group_, grand_, lastPrinted_;
    int64_t productUnits_ = 0;
    // False until the first card is seen, so the zeroed groupCode_ is not taken for a group to
    // close.
    bool groupOpen_ = false;
    code_type groupCode_{};

    // Receipts by card, dropped after each card in the card orders but kept in the acquisition
    // order, where a card can return under several documents.
    std::map<QByteArray, std::vector<Receipt>> receipts_;
    std::map<QByteArray, std::optional<purchase_header_record_type>> purchases_;
    std::map<QByteArray, std::optional<invoice_header_record_type>> returns_;
    std::map<QByteArray, std::optional<deduction_record_type>> taxCodes_;
};

// Numbers the columns that are present from left to right. With just code and name shown, cCode is
// 1, cName 2 and cDate 3, so cols_ is 12, or 13 with the percentage.
void SaleDocsRun::layout()
{
    int next = 1;
    const auto take = [&next](int& aCol, bool aPresent) { aCol = aPresent ? next++ : -1; };
    take(cCode, req_.ShowCode);
    take(cStore, req_.ShowStore);
    take(cAcct, req_.ShowCtrlAcct);
    take(cName, req_.ShowName);
    take(cMeasure, req_.ShowMeasure);
    cDate = next;
    cols_ = next + 9 + (req_.ShowPercent ? 1 : 0);
    startReportGrids(grids_, cols_);
}

// Needs the column numbers from layout. It sets head_, the dashed row that the separators copy
// into the body, so it must run before any of them is written.
void SaleDocsRun::WriteSaleDocsHeader()
{
    grids_.sgTitle.appendRow({LtUpperCase(QStringLiteral("Prekių pardavimo (su įsig.dokumentais) ataskaita"))});
    grids_.sgTitle.appendRow({QString()});
    std::vector<HeadColumn> columns;
    const int optional[5] = {cCode, cStore, cAcct, cName, cMeasure};
    for (int i = 0; i < 5; ++i)
        if (optional[i] > 0)
            columns.push_back({optional[i], kOptionalHead[i]});
    for (int i = 0; i < 9 + (req_.ShowPercent ? 1 : 0); ++i)
        columns.push_back({cDate + i, kFixedHead[i]});
    head_ = appendHeadRows(grids_.sgNewPage, cols_, columns);
}

void SaleDocsRun::WriteSaleDocsSeparator() { appendHeadRowToBody(grids_, cols_, head_); }

// Fills the money columns of a subtotal or grand total, zeros included. Quantity and the
// acquisition date and document are left blank, as a total across cards has no common unit or
// document.
void SaleDocsRun::WriteSaleDocsTotals(QStringList& r, const Five& s) const
{
    const int q = cDate + 2;
    r[q + 1] = Float2MoneyStr(SalePriceDecimals, s.Proceeds);
    r[q + 2] = Float2MoneyStr(SalePriceDecimals, s.Tax);
    r[q + 3] = Float2MoneyStr(PurchasePriceDecimals, s.Cost);
    r[q + 6] = Float2MoneyStr(SalePriceDecimals, s.Profit);
    if (req_.ShowPercent && s.Cost != 0)
        r[q + 7] = Percent2Str(s.Profit / s.Cost);
}

void SaleDocsRun::FlushSaleDocsRows()
{
    const int q = cDate + 2;
    const product_dactivity_class_type* last = nullptr;
    for (int32_t i = 0; i < rows_.Count(); ++i) {
        const product_dactivity_class_type& d = *rows_.At(i);
        // Rows whose sales and returns cancel out in quantity are not printed, and their amounts
        // stay out of all the totals as well.
        if (d.Units == 0)
            continue;
        QStringList r = row();
        if (cCode > 0)
            r[cCode] = d.ProdCode.text();
        if (cStore > 0)
            r[cStore] = Code2String(d.Store);
        if (cAcct > 0)
            r[cAcct] = Code2String(d.CtrlAcct);
        if (cName > 0)
            r[cName] = d.Name;
        if (cMeasure > 0)
            r[cMeasure] = d.Measure;
        r[cDate] = IntDate2Str4(d.Date);
        r[cDate + 1] = d.Doc.Code.text();
        r[q] = Fixed2String(d.Decimal, clampUnits(d.Units));
        if (d.Proceeds != 0)
            r[q + 1] = Float2MoneyStr(SalePriceDecimals, d.Proceeds);
        if (d.Tax != 0)
            r[q + 2] = Float2MoneyStr(SalePriceDecimals, d.Tax);
        r[q + 3] = Float2MoneyStr(PurchasePriceDecimals, d.Cost);
        r[q + 4] = IntDate2Str4(d.PrchDate);
        r[q + 5] = d.PrchDoc.Code.text();
        if (d.Profit != 0) {
            r[q + 6] = Float2MoneyStr(SalePriceDecimals, d.Profit);
            if (req_.ShowPercent)
                r[q + 7] = percent(d.Profit, d.Cost);
        }
        body_.appendRow(r);
        // Totals are gathered here from printed rows, not in addLine, so they agree with what the
        // reader sees above them.
        productUnits_ += d.Units;
        product_.add(d);
        group_.add(d);
        grand_.add(d);
        last = &d;
    }
    // Needs at least one printed row and a sum that is not zero throughout. A card or document
    // without rows leaves no separators behind.
    if (last && !product_.zero()) {
        WriteSaleDocsSeparator();
        QStringList r = row();
        // A document's rows may be of several cards: its last row names the total.
        if (cCode < 0)
            r[cDate] = last->ProdCode.text();
        r[cDate + 1] = QStringLiteral("IŠ VISO");
        r[q] = UnitsTotal2String(productUnits_, last->Decimal);
        if (product_.Proceeds != 0)
            r[q + 1] = Float2MoneyStr(SalePriceDecimals, product_.Proceeds);
        if (product_.Tax != 0)
            r[q + 2] = Float2MoneyStr(SalePriceDecimals, product_.Tax);
        if (product_.Cost != 0)
            r[q + 3] = Float2MoneyStr(PurchasePriceDecimals, product_.Cost);
        if (product_.Profit != 0) {
            r[q + 6] = Float2MoneyStr(SalePriceDecimals, product_.Profit);
            if (req_.ShowPercent)
                r[q + 7] = percent(product_.Profit, product_.Cost);
        }
        body_.appendRow(r);
        WriteSaleDocsSeparator();
        // Remembered for groupTest and run, which omit a group or grand total that would repeat
        // this row.
        lastPrinted_ = product_;
    }
    // Only the innermost sum restarts; group_ and grand_ carry on. The rows are freed last because
    // the total row above still reads from one of them.
    product_ = {};
    productUnits_ = 0;
    rows_.FreeAll();
}

QByteArray SaleDocsRun::custSort(const QString& aText, bool aUpper) const
{
    // A blank bound becomes ten bytes of 0x00 or 0xFF, the lowest and highest possible values, so
    // custInRange needs no special case for an open side.
    if (aText.trimmed().isEmpty())
        return QByteArray(10, aUpper ? char(0xFF) : '\0');
    // The zeroed buffer pads a short code, and the copy is cut at the buffer's size. The result is
    // shortened to ten bytes, the length custInRange compares.
    TKeyBuff buf{};
    const QByteArray bytes = String2Kbl(aText);
    std::memcpy(buf, bytes.constData(), std::min<std::size_t>(std::size_t(bytes.size()), sizeof buf));
    QByteArray sort;
    Key2SortString(dbCUST, keys::CUST::Code, buf, sort);
    return sort.left(10);
}

// Both bounds are inclusive and compared bytewise in sort form, so the line's value must be cut to
// the same ten bytes as they are.
bool SaleDocsRun::custInRange(const product_line_record_type& l)
{
    QByteArray sort;
    Item2SortString(*f_.Lines, &l, 7, sort);
    sort = sort.left(10);
    return sort >= custFrom_ && sort <= custTo_;
}

const std::vector<Receipt>& SaleDocsRun::receiptsOf(const product_header_record_type& c)
{
    const QByteArray key = cardBytes(c);
    auto it = receipts_.find(key);
    if (it != receipts_.end())
        return it->second;
    // Collects the card's receipts of all dates, not just of the period, because goods sold now
    // may have come in long before. The list keeps the order in which the lines are read.
    std::vector<Receipt> list;
    forCardLines(*f_.Lines, c, INT32_MAX, [&](const product_line_record_type& l) {
        if (isReceiptLine(l))
            list.push_back({l.Date, l.Doc});
        return true;
    });
    return receipts_.emplace(key, std::move(list)).first->second;
}

// Takes the first receipt dated exactly aLayerDate, or else the card's first receipt. With
// receipts on days 100 and 120, layer date 120 finds the second and 110 falls back to the first. A
// card without receipts gives nothing.
std::optional<Receipt> SaleDocsRun::receiptFor(const product_header_record_type& c, int32_t aLayerDate)
{
    const std::vector<Receipt>& list = receiptsOf(c);
    for (const Receipt& r : list)
        if (r.Date == aLayerDate)
            return r;
    if (!list.empty())
        return list.front();
    return std::nullopt;
}

const purchase_header_record_type* SaleDocsRun::purchase(const long_code_type& aCode)
{
    return cachedRecord(purchases_, *f_.Purchases, keys::PCHD::PrchCode, aCode.Chars);
}

const invoice_header_record_type* SaleDocsRun::returning(const long_code_type& aCode)
{
    return cachedRecord(returns_, *f_.Invoices, keys::INVC::InvCode, aCode.Chars);
}

const deduction_record_type* SaleDocsRun::taxCode(const code_type& aCode)
{
    if (std::all_of(std::begin(aCode.Chars), std::end(aCode.Chars), [](char ch) { return ch == 0; }))
        return nullptr;  // no tax code
    return cachedRecord(taxCodes_, *f_.TaxCodes, keys::WDED::Code, aCode.Chars);
}

// Finds or creates the row a line belongs to. The search item must carry the sort string, date and
// both documents, since Compare reads all of them. The reference points to an item owned by rows_
// and is valid until the rows are freed.
product_dactivity_class_type& SaleDocsRun::rowOf(const product_header_record_type& c,
                                                 const product_line_record_type& l, const long_doc_type& aPrchDoc)
{
    auto item = std::make_unique<product_dactivity_class_type>();
    TKeyBuff buf{};
    Record2Key(dbPDHD, &c, key_, buf);
    Key2SortString(dbPDHD, key_, buf, item->Sort);
    item->Date = l.Date;
    item->Doc = l.Doc;
    item->PrchDoc = aPrchDoc;
    int32_t index = 0;
    // On a miss, Search leaves the insertion place in index, which AtInsert uses to keep the
    // collection sorted.
    if (rows_.Search(item.get(), index))
        return *rows_.At(index);
    item->CtrlAcct = c.CtrlAcct;
    item->ProdCode = c.ProdCode;
    item->Store = c.Store;
    item->CustCode = l.CustCode;
    item->Decimal = c.Decimal;
    item->Name = c.Name.text();
    item->Measure = c.ItemMeasure.text();
    // The pointer is taken before the move, after which item no longer owns anything.
    product_dactivity_class_type* added = item.get();
    rows_.AtInsert(index, std::move(item));
    return *added;
}

void SaleDocsRun::addLine(const product_header_record_type& c, const product_line_record_type& l,
                          const prch_line_class_type* aRecorded)
{
    // A line without an invoice, such as a plain purchase receipt, is no sale and adds nothing.
    const invoice_header_record_type* h = revenue_.invoice(l);
    if (!h)
        return;
    const bool receipt = isReceiptLine(l), issue = isIssueLine(l);
    // A receipt counts when its invoice is a return; other lines count when they are not
    // reservations and their invoice is not a return.
    const bool counts = receipt ? h->Mode == invmRETURNED : !isReservationLine(l) && h->Mode != invmRETURNED;
    if (!counts)
        return;
    const bool written = h->Status == invsWRITTEN_OFF;
    // Sign 255 marks a stock line that carries its acquisition document itself, so no receipt has
    // to be looked up for it.
    const bool direct = uint8_t(l.Purchase.Sign) == 255;
    long_doc_type prchDoc{};
    if (aRecorded)
        prchDoc = aRecorded->Doc;
    else if (direct)
        prchDoc = l.Purchase.Doc;
    int32_t prchDate = aRecorded ? aRecorded->Date : 0;

    const double q = Fixed2Float(c.Decimal, l.Units);
    const double cost = q * l.Cost;
    double proceeds = 0, tax = 0, net = 0, prchTax = 0, costTax = 0;
    InvoiceLineAmounts a;
    const bool matched = revenue_.amounts(l, c.Decimal, a);
    if (matched) {
        if (written) {
            // Written off: valued at the cost the invoice line carries, without VAT.
            a.Price = a.Revenue = a.UnitCost;
            a.DiscAmnt = a.TaxAmnt = 0;
        }
        // Two units at price 10, discount 1 and VAT 1.89 on top give 2 × 9 + 3.78 = 21.78. When
        // the price already includes VAT the last term is dropped and the proceeds are 18.
        proceeds = q * (a.Price - a.DiscAmnt) + (!taxIncluded(a.TaxMode) ? q * a.TaxAmnt : 0);
        net = q * a.Revenue;
        tax = q * a.TaxAmnt;
        // The litre conversion needs a single matching invoice line with positive density and
        // quantity. It scales proceeds, net and VAT alike; the cost comes from the stock line and
        // stays as it is.
        if (a.Matches == 1 && a.Ltr.Density > 0 && a.Ltr.Qty > 0) {
            proceeds = LitreAmount(proceeds, a.Ltr.Density);
            net = LitreAmount(net, a.Ltr.Density);
            tax = LitreAmount(tax, a.Ltr.Density);
        }

        const bool ownPurchase = direct && l.Purchase.Doc.Db == dbPCHD;
        // The document is known here, from the line or from prePass. If the purchase is absent or
        // does not qualify, the row still shows the document, but no purchase VAT is added.
        if (ownPurchase || (aRecorded && aRecorded->Doc.Db == dbPCHD)) {
            const long_code_type& code = aRecorded ? aRecorded->Doc.Code : l.Purchase.Doc.Code;
            if (const purchase_header_record_type* p = purchase(code); p && acquiring(*p)) {
                if (!aRecorded)
                    prchDate = p->Date;
                if (const deduction_record_type* t = taxCode(p->Tax.Code))
                    prchTax += EvalTaxFormulas(t->Formulas, cost);
            }
        } else if (const std::optional<Receipt> r = receiptFor(c, l.flDate); r && !emptyCode(r->Doc.Code)) {
            if (r->Doc.Db == dbPCHD) {
                if (const purchase_header_record_type* p = purchase(r->Doc.Code); p && acquiring(*p)) {
                    prchDoc = r->Doc;
                    prchDate = p->Date;
                    if (const deduction_record_type* t = taxCode(p->Tax.Code))
                        prchTax = Money2CentsFloat(EvalDeductionFormulas(t->Formulas, 2, CentsFloat2Money(cost), 0, 0));
                }
            } else if (r->Doc.Db == dbINVC) {
                const invoice_header_record_type* back = returning(r->Doc.Code);
                if (back && back->Status == invsRETURNED && back->Mode != invFINAL) {
                    // The goods came back from a buyer: that invoice's VAT share of the cost.
                    prchDoc = r->Doc;
                    prchDate = back->Date;
                    // The cost takes the same VAT share as the proceeds: VAT 21 in proceeds of 121
                    // with cost 60.50 gives 10.50. Zero proceeds give 0 instead of a division by
                    // zero.
                    const double x = proceeds != 0 ? tax * cost / proceeds : 0;
                    prchTax += x;
                    if (taxAdded(a.TaxMode))
                        costTax = x;
                }
            }
        }
    }

    // The row is chosen once prchDoc is settled, as that document is part of the row's key. Lines
    // of one sale from different purchases thus get separate rows.
    product_dactivity_class_type& d = rowOf(c, l, prchDoc);
    if (prchDate != 0)
        d.PrchDate = prchDate;
    if (matched) {
        // Returns take back proceeds, VAT and profit. A line that is neither receipt nor issue
        // still adds quantity and cost, but none of these amounts.
        const double sign = receipt ? -1 : issue ? 1 : 0;
        d.Proceeds += sign * proceeds;
        d.Tax += sign * tax;
        d.Profit += sign * (net - cost);
        d.PrchTax = prchTax;
        d.Cost += costTax;
    }
    // A return of 3 units at cost 5 takes 3 from the quantity and 15 from the cost. Together with
    // a sale in the same row the two net out.
    if (receipt) {
        d.Units -= l.Units;
        d.Cost -= cost;
    } else {
        d.Units += l.Units;
        d.Cost += cost;
    }
}

std::vector<product_line_record_type> SaleDocsRun::periodLines(const product_header_record_type& c)
{
    // Read apart first: valuing a line reads the card's receipts from the same file.
    std::vector<product_line_record_type> lines;
    // The end of the period stops the reading; the start is tested line by line.
    forCardLines(*f_.Lines, c, req_.To, [&](const product_line_record_type& l) {
        if (l.Date >= req_.From)
            lines.push_back(l);
        return true;
    });
    return lines;
}

// With aPairDoc null all lines of the card within the partner range are valued. With a document
// given, just the lines recorded for it are, so that a card visited under several documents has
// each line valued once.
void SaleDocsRun::collect(const product_header_record_type& c, const long_doc_type* aPairDoc)
{
    for (const product_line_record_type& l : periodLines(c)) {
        if (emptyCode(l.Doc.Code) || !custInRange(l))
            continue;
        if (!aPairDoc) {
            addLine(c, l, nullptr);
            continue;
        }
        prch_line_class_type key;
        key.No = l.No;
        int32_t index = 0;
        const prch_line_class_type none{};
        // A line not found in recorded_ is treated as having a blank document and goes with the
        // pair of that kind.
        const prch_line_class_type& rec = recorded_.Search(&key, index) ? *recorded_.At(index) : none;
        if (vx::sameDoc(rec.Doc, *aPairDoc))
            addLine(c, l, &rec);
    }
}

// Prints the group held in groupCode_ and group_, so it must be called before either is changed
// for the next card.
void SaleDocsRun::subtotal(bool aSeparatorAfter)
{
    QStringList r = row();
    r[cDate] = Code2String(groupCode_);
    r[cDate + 1] = req_.Sort == SaleDocsSort::CtrlAcct ? QStringLiteral("KONTR.SĄSK. VISO:")
                                                       : QStringLiteral("SANDĖLIS VISO:");
    WriteSaleDocsTotals(r, group_);
    body_.appendRow(r);
    if (aSeparatorAfter)
        WriteSaleDocsSeparator();
}

// Runs before the new card's lines are collected, so group_ then covers just the earlier cards. A
// change of code closes the old group; the last one has no successor and is closed in run. Orders
// without groups return at once.
void SaleDocsRun::groupTest(const product_header_record_type& c)
{
    const bool byAcct = req_.Sort == SaleDocsSort::CtrlAcct, byStore = req_.Sort == SaleDocsSort::StoreCode;
    if (!byAcct && !byStore)
        return;
    const code_type& code = byAcct ? c.CtrlAcct : c.Store;
    if (groupOpen_ && std::memcmp(code.Chars, groupCode_.Chars, sizeof code.Chars) != 0) {
        // One card's group repeats its card's total: shown only when its column is off.
        const bool columnOff = byAcct ? cName < 0 : cStore < 0;
        if (!group_.zero() && (group_ != lastPrinted_ || columnOff))
            subtotal(true);
        group_ = {};
    }
    groupOpen_ = true;
    groupCode_ = code;
}

// First pass of the acquisition order: notes the document of each period line and one pair for
// each document and card. Nothing is valued here. The partner range and the invoice are checked
// later, so a pair may end up without rows.
void SaleDocsRun::prePass(const product_header_record_type& c, int32_t aPosition)
{
    if (c.Assembly != 'N')
        return;
    ++found_;
    for (const product_line_record_type& l : periodLines(c)) {
        auto line = std::make_unique<prch_line_class_type>();
        line->No = l.No;
        if (uint8_t(l.Purchase.Sign) == 255) {
            line->Doc = l.Purchase.Doc;
            line->Date = l.Date;
        } else if (isIssueLine(l)) {
            // An issue is traced by its layer date to a qualifying purchase. All other lines, and
            // issues that came from something else, keep the blank document and are gathered under
            // it.
            const std::optional<Receipt> r = receiptFor(c, l.flDate);
            if (r && r->Doc.Db == dbPCHD && !emptyCode(r->Doc.Code)) {
                const purchase_header_record_type* p = purchase(r->Doc.Code);
                if (p && acquiring(*p)) {
                    line->Doc = r->Doc;
                    line->Date = r->Date;
                }
            }
        }
        auto pair = std::make_unique<prch_class_type>();
        pair->Doc = line->Doc;
        pair->CtrlAcct = c.CtrlAcct;
        pair->Store = c.Store;
        pair->ProdCode = c.ProdCode;
        // The card's position in the file, from which the second pass reads it again without a
        // search.
        pair->RecPos = aPosition;
        int32_t index = 0;
        if (!pairs_.Search(pair.get(), index))
            pairs_.AtInsert(index, std::move(pair));
        if (!recorded_.Search(line.get(), index))
            recorded_.AtInsert(index, std::move(line));
    }
}

// Runs two passes over one scan object, which must live until the end because the second pass
// rereads cards through it. The pairs come sorted by document, so the cards of a document are
// collected together before printing.
void SaleDocsRun::acquisitionOrder()
{
    ProdCardScan scan(*f_.Cards, req_.Ranges, key_);
    scan.run(hooks_, [this](const product_header_record_type& c, int32_t aPosition) { prePass(c, aPosition); });
    if (pairs_.Count() == 0) {
        // Cards were counted in prePass, but without any line in the period the report must answer
        // 0, nothing to show.
        found_ = 0;
        return;
    }
    hooks_.startProgress(pairs_.Count(), QStringLiteral("minutėlę..."));
    for (int32_t i = 0; i < pairs_.Count(); ++i) {
        hooks_.step();
        hooks_.checkStop();
        const prch_class_type& pair = *pairs_.At(i);
        product_header_record_type c{};
        if (scan.reread(pair.RecPos, c))
            collect(c, &pair.Doc);
        // Looks one pair ahead and prints when the document ends, so its rows from several cards
        // stand under one total. The last pair has no successor and always prints.
        if (i + 1 == pairs_.Count() || !vx::sameDoc(pairs_.At(i + 1)->Doc, pair.Doc))
            FlushSaleDocsRows();
    }
}

// The layout comes first, then the header that uses it, and the partner bounds before any line is
// read. The answer is the number of cards visited, which can be above zero even when no row was
// printed.
int SaleDocsRun::run()
{
    layout();
    WriteSaleDocsHeader();
    custFrom_ = custSort(req_.FrCust, false);
    custTo_ = custSort(req_.ToCust, true);
    if (req_.Sort == SaleDocsSort::Acquisition) {
        acquisitionOrder();
    } else {
        ProdCardScan scan(*f_.Cards, req_.Ranges, key_);
        scan.run(hooks_, [this](const product_header_record_type& c, int32_t) {
            TKeyBuff buf{};
            Record2Key(dbPDHD, &c, key_, buf);
            QString status;
            Key2String(dbPDHD, key_, buf, status);
            hooks_.showStatus(status);
            ++found_;
            groupTest(c);
            collect(c, nullptr);
            FlushSaleDocsRows();
            receipts_.clear();  // each card comes once in these orders
        });
        // Closes the last group. When it is the only one, or the order has no groups, group_
        // equals grand_ and the grand total below serves for both.
        if (!group_.zero() && group_ != grand_) {
            WriteSaleDocsSeparator();
            subtotal(false);
        }
    }
    // With a single card or document the grand total would repeat the total just printed and is
    // left out. With no rows at all both sums are zero and nothing is added.
    if (grand_ != lastPrinted_) {
        QStringList r = row();
        r[cDate + 1] = QStringLiteral("IŠ VISO");
        WriteSaleDocsTotals(r, grand_);
        body_.appendRow(r);
    }
    return found_;
}

}  // namespace

// Each call uses a new run object, since its sums and caches start empty and are not reset for a
// second run.
int buildSaleDocs(const SaleDocsFiles& aFiles, const SaleDocsRequest& aRequest, TReportGrids& aGrids,
                  const RunHooks& aHooks)
{
    return SaleDocsRun(aFiles, aRequest, aGrids, aHooks).run();
}

}  // namespace vx
