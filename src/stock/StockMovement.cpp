/*
 * Fills the title, page header and body grids with the stock movement of a period, valued at cost
 * or at sale price. A run lays out the columns first, because every later row is sized and
 * addressed by the column numbers found there. It then scans the cards in the key order of the
 * sort, and each card opens or closes a group, has its stock lines gathered into price lines, and
 * has those valued, added to the group and report totals and printed. The document sort puts a
 * pass in front that collects pairs of document and card, and then rereads the cards in that
 * order. The price line list is shared by all cards and emptied before each one is gathered.
 */
#include "stock/StockMovement.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "stock/Prod_Det.h"

#include <array>
#include <cstring>

namespace ProdActv {

TascCollection::TascCollection(int32_t aLimit, int32_t aDelta)
    : TSortedCollection(aLimit, aDelta, vx::CollectionCap::Uncapped)
{
}

// The document leads because the groups of the report change with it; account, product code and
// store order the cards within one document. Only when all four are equal is the answer 0, which
// is how a second line of a document on the same card is recognised in the pre-pass.
int32_t TascCollection::Compare(const pr_class_type* const& a, const pr_class_type* const& b) const
{
    int32_t c = vx::threeWay(SortString(a->Doc.raw()), SortString(b->Doc.raw()));
    if (c == 0)
        c = vx::threeWay(Code2SortString(a->CtrlAcct), Code2SortString(b->CtrlAcct));
    if (c == 0)
        c = vx::threeWay(SortString(a->ProdCode.raw()), SortString(b->ProdCode.raw()));
    if (c == 0)
        c = vx::threeWay(Code2SortString(a->Store), Code2SortString(b->Store));
    return c;
}

TActCollection::TActCollection(int32_t aLimit, int32_t aDelta, bool aCostLayers)
    : TSortedCollection(aLimit, aDelta, vx::CollectionCap::Uncapped), CostLayers(aCostLayers)
{
}

// Equal prices are equal in both modes, whatever their dates. Otherwise cost layers stand in
// ascending price and sale prices in the order of the dates that opened them.
int32_t TActCollection::Compare(const product_activity_class_type* const& a,
                                const product_activity_class_type* const& b) const
{
    if (a->Price == b->Price)
        return 0;
    if (CostLayers)
        return a->Price < b->Price ? -1 : 1;
    return vx::threeWay(a->Date, b->Date);
}

// The answer refers to an item the list owns, so it holds until that item is freed. Number, date
// and codes are those of the first line with the price. On the sale basis, lines priced 10, 12 and
// 10 give two entries: the third joins the first.
product_activity_class_type& TActCollection::Line(const product_line_record_type& aLine, double aPrice)
{
    if (!CostLayers) {
        // By dates the halves of a search mean nothing for prices: a price is found by itself.
        for (int32_t i = 0; i < Count(); ++i)
            if (At(i)->Price == aPrice)
                return *At(i);
    }
    auto item = std::make_unique<product_activity_class_type>();
    item->No = aLine.No;
    item->CtrlAcct = aLine.CtrlAcct;
    item->ProdCode = aLine.ProdCode;
    item->Store = aLine.Store;
    item->Date = aLine.Date;
    item->Price = aPrice;
    product_activity_class_type* added = item.get();
    if (!CostLayers) {
        AtInsert(Count(), std::move(item));  // the lines come in date order
        return *added;
    }
    int32_t index = 0;
    // When the cost is known already, the new item was merely the search key and is destroyed on
    // return; otherwise the search leaves the place that keeps the order.
    if (Search(added, index))
        return *At(index);
    AtInsert(index, std::move(item));
    return *added;
}

}  // namespace ProdActv

namespace vx {

using ProdActv::product_activity_class_type;

// The second test overrules the first, so entry 1 must be the older price. With a unit price of
// 12, revaluation dates 20240601 and 20240301 and earlier prices 11 and 10, the answer is 12 for
// 20240701, 11 for 20240415 and 10 for 20240215. On the revaluation day itself the newer price
// counts already, and a date of 0 never lies after a real date.
double salePriceOn(const product_header_record_type& aCard, int32_t aDate)
{
    double price = aCard.UnitSalePrice;
    if (aCard.RevalDate[0] > aDate)
        price = aCard.Sale[0];
    if (aCard.RevalDate[1] > aDate)
        price = aCard.Sale[1];
    return price;
}

namespace {

// The page header; entries 0 to 3 go to the shown text columns, 4 to 12 to the numbers.
const std::array<std::array<const char16_t*, 13>, 4> kHead = {{
    {u"-------", u"--------", u"------------", u"-------", u"-------", u"--------", u"---------", u"--------",
     u"---------", u"--------", u"---------", u"--------", u"---------"},
    {u"       ", u"        ", u"            ", u"       ", u"       ", u" Likutis", u"         ", u"   Gauta",
     u"         ", u" Išduota", u"         ", u" Likutis", u"         "},
    {u" Kodas ", u"Sandėlis", u"Pavadinimas ", u" Matas ", u" kaina ", u"--------", u"---------", u"--------",
     u"---------", u"--------", u"---------", u"--------", u"---------"},
    {u"       ", u"        ", u"            ", u"       ", u"       ", u" Kiekis ", u"   Suma  ", u" Kiekis ",
     u"   Suma  ", u" Kiekis ", u"   Suma  ", u" Kiekis ", u"   Suma  "},
}};

// Opening, receipts, issues, closing.
struct Four {
    // Units are held as plain numbers, not at a card's decimals, so that cards with different
    // decimals can be added together. They stay 0 unless quantity totals are asked for.
    std::array<double, 4> Value{}, Units{};
    void add(const Four& o)
    {
        for (std::size_t i = 0; i < 4; ++i) {
            Value[i] += o.Value[i];
            Units[i] += o.Units[i];
        }
    }
    // The comparison with 0 is exact.
    bool anyValue() const { return Value[0] != 0 || Value[1] != 0 || Value[2] != 0 || Value[3] != 0; }
    bool anyUnits() const { return Units[0] != 0 || Units[1] != 0 || Units[2] != 0 || Units[3] != 0; }
};

class MovementRun {
public:
    // The request, files, grids and hooks are kept by reference and must outlive the run. The
    // price lines are cost layers unless the sale basis is chosen.
    MovementRun(const StockMovementFiles& aFiles, const StockMovementRequest& aRequest, TReportGrids& aGrids,
                const RunHooks& aHooks)
        : files_(aFiles), req_(aRequest), grids_(aGrids), hooks_(aHooks), body_(aGrids.sgReportLines),
          lines_(10, 10, !aRequest.SaleBasis)
    {
    }

    int run();

private:
    QStringList row() const { return QStringList(cols_, QString()); }
    TKeyNumber sortKey() const;
    // These sorts bring the cards of one group together, so a change of store, account or document
    // can close a total. The other sorts have the report total alone.
    bool grouped() const
    {
        return req_.Sort == MovementSort::StoreCode || req_.Sort == MovementSort::Account ||
               req_.Sort == MovementSort::Document;
    }
    void layout();
    void headerRow(int aRow, QStringList& aCells) const;
    void dashes();
    void totalRow(const QString& aCaption, const QString& aPriceCaption, const Four& aSums);

    void card(const product_header_record_type& aCard, const long_code_type* aDoc);
    void collect(const product_header_record_type& aCard, const long_code_type* aDoc);
    void printCard(const product_header_record_type& aCard);
    QString groupCaption();
    bool sameGroup(const product_header_record_type& aCard, const long_code_type* aDoc) const;
    void startGroup(const product_header_record_type& aCard, const long_code_type* aDoc);
    void closeGroup();
    void finish();

    const StockMovementFiles& files_;
    const StockMovementRequest& req_;
    TReportGrids& grids_;
    const RunHooks& hooks_;
    TStringGrid& body_;
    ProdActv::TActCollection lines_;

    int cols_ = 1;
    // Column 0 is the fixed one, so a shown column is greater than 0 and -1 means hidden.
    std::array<int, 4> cText{-1, -1, -1, -1};  // code, store, name, measure
    int cPrice = -1, cCaption = -1;

    // The last closed total is kept so that the end of the report can tell whether its own total
    // would repeat it.
    Four group_, report_, lastClosed_;
    // Started counts the groups entered, closed counts those whose total was printed; a group
    // without value raises the first and not the second.
    int groupsStarted_ = 0, groupsClosed_ = 0;
    bool groupOpen_ = false;
    code_type groupAcct_{}, groupStore_{};
    long_code_type groupDoc_{};
    int reported_ = 0;
};

// The key must deliver the cards of one store or account next to each other, or their group would
// be closed and opened again. The document sort takes the default key, since its order comes from
// the pre-pass list.
TKeyNumber MovementRun::sortKey() const
{
    switch (req_.Sort) {
    case MovementSort::StoreCode: return keys::PDHD::StoreProdCodeCtrlAcct;
    case MovementSort::Name: return keys::PDHD::Name;
    case MovementSort::Account: return keys::PDHD::CtrlAcctProdCodeStore;
    default: return keys::PDHD::ProdCodeStoreCtrlAcct;
    }
}

void MovementRun::headerRow(int aRow, QStringList& aCells) const
{
    for (std::size_t i = 0; i < 4; ++i)
        if (cText[i] > 0)
            aCells[cText[i]] = QString::fromUtf16(kHead[std::size_t(aRow)][i]);
    for (int i = 0; i < 9; ++i)
        aCells[cPrice + i] = QString::fromUtf16(kHead[std::size_t(aRow)][std::size_t(4 + i)]);
}

// Shown text columns are numbered from 1 without gaps and the nine number columns follow. With
// code and name shown, code is 1, name 2, price 3, and the quantity and value pairs are 4 and 5, 6
// and 7, 8 and 9, 10 and 11, which makes 12 columns with the fixed one.
void MovementRun::layout()
{
    int next = 1;
    const bool shown[4] = {req_.ShowCode, req_.ShowStore, req_.ShowName, req_.ShowMeasure};
    for (std::size_t i = 0; i < 4; ++i)
        cText[i] = shown[i] ? next++ : -1;
    cPrice = next;
    cols_ = next + 9;
    // The total caption goes to the first of name, code, store and measure that is shown; with
    // none shown the totals have no caption.
    for (int c : {cText[2], cText[0], cText[1], cText[3]})
        if (c > 0) {
            cCaption = c;
            break;
        }

    grids_.sgTitle.setColCount(1);
    grids_.sgTitle.appendRow({LtUpperCase(QStringLiteral("Atsargų judėjimo ataskaita"))});

    TStringGrid& types = grids_.sgHeader;
    types.clear();
    types.setColCount(13);
    types.setRowCount(1);
    // The type declarations do not count the fixed column, so body column n is entry n - 1.
    for (std::size_t i = 0; i < 3; ++i)
        if (cText[i] > 0)
            types.setCell(cText[i] - 1, 0, QStringLiteral("TEXT"));
    // Offsets 1, 3, 5 and 7 from the price are the quantity columns; with the price in column 3
    // the first is body column 4, entry 3.
    for (int q : {1, 3, 5, 7})
        types.setCell(cPrice + q - 1, 0, QStringLiteral("NUMBER"));

    TStringGrid& head = grids_.sgNewPage;
    head.clear();
    head.setColCount(cols_);
    head.setRowCount(1);
    head.FixedCols = 1;
    // Five rows come from four: the last repeats the rule of row 0. Row 1 also takes the first
    // date above the opening value and the last date above the closing value.
    for (int r = 0; r < 5; ++r) {
        QStringList cells = row();
        headerRow(r == 4 ? 0 : r, cells);
        if (r == 1) {
            cells[cPrice + 2] = IntDate2Str4(req_.From);
            cells[cPrice + 8] = IntDate2Str4(req_.To);
        }
        head.appendRow(cells);
    }

    body_.clear();
    body_.setColCount(cols_);
    body_.setRowCount(1);
    body_.FixedCols = 1;
    grids_.Used[0] = grids_.Used[1] = grids_.Used[2] = true;
}

void MovementRun::dashes()
{
    QStringList r = row();
    headerRow(0, r);
    body_.appendRow(r);
}

void MovementRun::totalRow(const QString& aCaption, const QString& aPriceCaption, const Four& s)
{
    QStringList r = row();
    if (cCaption > 0)
        r[cCaption] = aCaption;
    r[cPrice] = aPriceCaption;
    // Group k has its quantity at offset 1 + 2k and its value at 2 + 2k from the price.
    for (int i = 0; i < 4; ++i) {
        if (req_.QuantityTotals)
            r[cPrice + 1 + 2 * i] = Float2Str(s.Units[std::size_t(i)]);
        r[cPrice + 2 + 2 * i] = Float2MoneyStr(PurchasePriceDecimals, s.Value[std::size_t(i)]);
    }
    body_.appendRow(r);
}

// With a document given, only its lines are taken, compared byte by byte over the whole code;
// without one, all lines up to the end of the period count, since the earlier ones make up the
// opening balance.
void MovementRun::collect(const product_header_record_type& aCard, const long_code_type* aDoc)
{
    lines_.FreeAll();
    forCardLines(*files_.Lines, aCard, req_.To, [&](const product_line_record_type& l) {
        if (aDoc && std::memcmp(&l.Doc.Code, aDoc, sizeof *aDoc) != 0)
            return true;
        // Reservations and kit components move no stock.
        if (isReservationLine(l) || isKitLine(l))
            return true;
        // A line from before the period is priced as on its first day, so the opening balance
        // stands at the price then in force. If the price rose from 10 to 12 on 20240201 and the
        // period starts on 20240401, a line of 20240115 is valued at 12.
        const double price = req_.SaleBasis ? salePriceOn(aCard, std::max(l.Date, req_.From)) : double{l.Cost};
        product_activity_class_type& p = lines_.Line(l, price);
        p.add(l, Fixed2Float(aCard.Decimal, l.Units) * p.Price, req_.From);
        return true;
    });
    // Backwards, because freeing an entry moves those behind it down.
    for (int32_t i = lines_.Count() - 1; i >= 0; --i)
        if (lines_.At(i)->empty())
            lines_.AtFree(i);
}

void MovementRun::printCard(const product_header_record_type& c)
{
    const double closingSale = salePriceOn(c, req_.To);
    for (int32_t i = 0; i < lines_.Count(); ++i) {
        const product_activity_class_type& p = *lines_.At(i);
        // The sum is made in 64 bits and clamped afterwards, so it cannot overflow on the way.
        const int32_t closing = clampUnits(int64_t{p.OpenUnits} + p.InUnits - p.OutUnits);
        Four s;
        // On the sale basis the closing balance is revalued at the price of the last day, so the
        // values need not add up across the row: 10 units opened at 10 and not moved show 100, and
        // 120 at the close if the price is then 12.
        s.Value = {p.OpenValue, p.InValue, p.OutValue,
                   Fixed2Float(c.Decimal, closing) * (req_.SaleBasis ? closingSale : p.Price)};
        if (req_.QuantityTotals)
            s.Units = {Fixed2Float(c.Decimal, p.OpenUnits), Fixed2Float(c.Decimal, p.InUnits),
                       Fixed2Float(c.Decimal, p.OutUnits), Fixed2Float(c.Decimal, closing)};
        // The totals grow before the row is skipped, so a report of totals alone has the same
        // sums.
        group_.add(s);
        report_.add(s);
        if (req_.TotalsOnly)
            continue;
        QStringList r = row();
        // The card's texts stand in its first price row; further prices of the card leave them
        // blank.
        if (i == 0)
            cardTextCells(c, cText, r);
        r[cPrice] = Float2MoneyStr(PurchasePriceDecimals, p.Price);
        const int32_t units[4] = {p.OpenUnits, p.InUnits, p.OutUnits, closing};
        for (int k = 0; k < 4; ++k) {
            r[cPrice + 1 + 2 * k] = Fixed2String(c.Decimal, units[k]);
            r[cPrice + 2 + 2 * k] = Float2MoneyStr(PurchasePriceDecimals, s.Value[std::size_t(k)]);
        }
        body_.appendRow(r);
    }
}

QString MovementRun::groupCaption()
{
    switch (req_.Sort) {
    case MovementSort::StoreCode:
        return LtUpperCase(QStringLiteral("Sandėlis")) + QStringLiteral(": ") + Code2String(groupStore_);
    case MovementSort::Account: {
        const QString code = Code2String(groupAcct_);
        if (code.isEmpty())
            return {};
        QString name;
        if (accountNameOf(files_.Accounts, groupAcct_, name))
            return code + QStringLiteral(": ") + name;
        return QStringLiteral("Kontrolinė sąskaita") + QStringLiteral(": ") + code;
    }
    case MovementSort::Document: return groupDoc_.text();
    default: return {};
    }
}

bool MovementRun::sameGroup(const product_header_record_type& c, const long_code_type* aDoc) const
{
    switch (req_.Sort) {
    case MovementSort::StoreCode: return sameCode(groupStore_, c.Store);
    case MovementSort::Account: return sameCode(groupAcct_, c.CtrlAcct);
    // The document pointer must not be null here; the document pass of the run supplies it.
    case MovementSort::Document: return std::memcmp(&groupDoc_, aDoc, sizeof groupDoc_) == 0;
    default: return true;
    }
}

// The group's codes are copied because its total is printed when the first card of the next group
// is already in hand.
void MovementRun::startGroup(const product_header_record_type& c, const long_code_type* aDoc)
{
    groupOpen_ = true;
    ++groupsStarted_;
    groupAcct_ = c.CtrlAcct;
    groupStore_ = c.Store;
    if (aDoc)
        groupDoc_ = *aDoc;
}

void MovementRun::closeGroup()
{
    if (!grouped() || !groupOpen_)
        return;
    // A group with units but no value, such as 5 units at price 0, gets a total only with quantity
    // totals; a document gets one in any case. The sum is cleared below whether or not it was
    // printed.
    if (group_.anyValue() || (req_.QuantityTotals && group_.anyUnits()) || req_.Sort == MovementSort::Document) {
        // Without card rows, a rule before the first total would stand at the top of the body with
        // nothing above it.
        if (!(req_.TotalsOnly && groupsClosed_ == 0))
            dashes();
        totalRow(groupCaption(), QStringLiteral("VERTĖ IŠ VISO:"), group_);
        ++groupsClosed_;
        lastClosed_ = group_;
    }
    group_ = {};
}

void MovementRun::card(const product_header_record_type& c, const long_code_type* aDoc)
{
    if (!groupOpen_) {
        startGroup(c, aDoc);
    } else if (grouped() && !sameGroup(c, aDoc)) {
        closeGroup();
        startGroup(c, aDoc);
    }
    // A card counts even if it ends up with no price line, and in the document sort it counts once
    // for each of its documents.
    ++reported_;
    collect(c, aDoc);
    printCard(c);
}

void MovementRun::finish()
{
    // This has to come before the comparison, as it sets the last closed total.
    closeGroup();
    const bool againstLast = req_.Sort == MovementSort::StoreCode || req_.Sort == MovementSort::Account;
    // With a single store or account both sums were built from the same additions and are equal,
    // so the report total is left out. Stores of 100 and then 50 give 150 against 50, and it is
    // printed.
    const bool print = againstLast ? report_.Value != lastClosed_.Value : report_.anyValue();
    if (!print)
        return;
    if (!(req_.TotalsOnly && groupsStarted_ == 1))
        dashes();
    totalRow(QString(), QStringLiteral("IŠ VISO"), report_);
}

int MovementRun::run()
{
    layout();
    ProdCardScan scan(*files_.Cards, req_.Ranges, sortKey());
    if (req_.Sort != MovementSort::Document) {
        scan.run(hooks_, [this](const product_header_record_type& c, int32_t) {
            if (c.Assembly == 'N')
                card(c, nullptr);
        });
    } else {
        ProdActv::TascCollection order(10, 10);
        scan.run(hooks_, [&](const product_header_record_type& c, int32_t at) {
            if (c.Assembly != 'N')
                return;
            forCardLines(*files_.Lines, c, req_.To, [&](const product_line_record_type& l) {
                // Lines before the period bring no document into the list.
                if (l.Date < req_.From)
                    return true;
                auto entry = std::make_unique<ProdActv::pr_class_type>();
                entry->Doc = l.Doc.Code;
                entry->CtrlAcct = c.CtrlAcct;
                entry->ProdCode = c.ProdCode;
                entry->Store = c.Store;
                // The list keeps the sort codes and the record position, not the card, which is
                // read again when its turn comes.
                entry->RecPos = at;
                int32_t index = 0;
                if (!order.Search(entry.get(), index))
                    order.AtInsert(index, std::move(entry));
                return true;
            });
        });
        if (order.Count() == 0)
            throw RunStopped();  // no document in the period: nothing to show, nothing to say
        // The second pass has its own progress, counted in pairs of document and card.
        hooks_.startProgress(order.Count(), QStringLiteral("minutėlę..."));
        product_header_record_type c{};
        for (int32_t i = 0; i < order.Count(); ++i) {
            hooks_.step();
            hooks_.checkStop();
            const ProdActv::pr_class_type& e = *order.At(i);
            // A pair whose card can't be reread is passed over and not counted.
            if (scan.reread(e.RecPos, c))
                card(c, &e.Doc);
        }
    }
    if (reported_ > 0)
        finish();
    lines_.FreeAll();
    return reported_;
}

}  // namespace

int buildStockMovement(const StockMovementFiles& aFiles, const StockMovementRequest& aRequest, TReportGrids& aGrids,
                       const RunHooks& aHooks)
{
    return MovementRun(aFiles, aRequest, aGrids, aHooks).run();
}

}  // namespace vx
