/*
 * Builds a list of the stock held at a given date and writes its title, page header and body into
 * the report grids. Cards come from a scan in key order; the lines of a card up to the date are
 * folded into holdings, and each holding becomes a body row or a template pass. Rows feed running
 * sums for the store, the group and the report, which are printed as total rows when the card's
 * account or store changes. The account-sums sort prints no cards: it gathers one entry per
 * control account and prints it when the account closes. Layout comes first, since every later
 * step uses the column numbers it assigns.
 */
#include "stock/StockList.h"

#include "data/Acct_Dat.h"
#include "data/ByValue.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "ledger/LedgerRun.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "stock/Prod_PrtTemplate.h"

#include <cmath>
#include <cstring>
#include <optional>

// ---- the lists --------------------------------------------------------------------------

TascCollection::TascCollection(int32_t aLimit, int32_t aDelta)
    : TSortedCollection(aLimit, aDelta, vx::CollectionCap::Uncapped)
{
}

// Orders by account, then store, then product, which no key chosen by sortKey gives for the
// account and store sort. Cards equal in all three compare as duplicates.
int32_t TascCollection::Compare(const pr_class_type* const& a, const pr_class_type* const& b) const
{
    int32_t c = vx::threeWay(Code2SortString(a->CtrlAcct), Code2SortString(b->CtrlAcct));
    if (c == 0)
        c = vx::threeWay(Code2SortString(a->Store), Code2SortString(b->Store));
    if (c == 0)
        c = vx::threeWay(SortString(a->ProdCode.raw()), SortString(b->ProdCode.raw()));
    return c;
}

// AccountSums and DocLayers are set after construction and change what Compare does, so they must
// be settled before the first entry goes in.
TPostCollection::TPostCollection(int32_t aLimit, int32_t aDelta, bool aCostLayers)
    : TSortedCollection(aLimit, aDelta, vx::CollectionCap::Uncapped), CostLayers(aCostLayers)
{
}

// Decides what counts as one holding. Account sums keep one entry per control account; without
// cost layers everything compares equal, so the list holds a single entry; otherwise entries split
// by unit cost, or by document and cost together.
int32_t TPostCollection::Compare(const product_line_class_type* const& aKey1,
                                 const product_line_class_type* const& aKey2) const
{
    const product_line_record_type& a = aKey1->Line;
    const product_line_record_type& b = aKey2->Line;
    if (AccountSums)
        return vx::threeWay(Code2SortString(a.CtrlAcct), Code2SortString(b.CtrlAcct));
    if (!CostLayers)
        return 0;
    // This answers only "same" or "not same": two different entries give -1 whichever comes first,
    // so it cannot drive a binary search. Holding therefore walks the list in this mode.
    if (DocLayers)
        return a.Doc.Db == b.Doc.Db && std::memcmp(&a.Doc.Code, &b.Doc.Code, sizeof a.Doc.Code) == 0 &&
                       double{a.Cost} == double{b.Cost}
                   ? 0
                   : -1;
    return vx::threeWay(double{a.Cost}, double{b.Cost});
}

// Finds the entry that matches the line or opens one for it. The reference points into an item
// that the list owns, so it must not be used after RemoveEmpty, FreeAll or another removal has
// taken that item.
product_line_record_type& TPostCollection::Holding(const product_line_record_type& aLine)
{
    auto item = std::make_unique<product_line_class_type>(aLine);
    // A new entry copies the line but starts with no units; the caller then adds or subtracts
    // them. Keeping the copied units would count the first line twice.
    item->Line.Units = 0;
    // In account sums the Cost field is not a unit cost but the running value of the account, so
    // it starts at zero.
    if (AccountSums)
        item->Line.Cost = 0;
    if (DocLayers && CostLayers) {
        // Holdings keep the order in which they were opened: a search by halves means nothing.
        for (int32_t i = Count() - 1; i >= 0; --i)
            if (Compare(At(i), item.get()) == 0)
                return At(i)->Line;
        // The plain pointer is taken before the move, because the unique_ptr is empty afterwards.
        product_line_class_type* added = item.get();
        AtInsert(Count(), std::move(item));
        return added->Line;
    }
    int32_t index = 0;
    if (Search(item.get(), index))
        return At(index)->Line;
    product_line_class_type* added = item.get();
    AtInsert(index, std::move(item));
    return added->Line;
}

void TPostCollection::RemoveEmpty()
{
    // Runs from the end, so removing an entry does not shift those still to be visited.
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (At(i)->Line.Units == 0)
            AtFree(i);
}

// ---- the report ---------------------------------------------------------------------------

namespace vx {

namespace {

// Any Assembly value other than 'N' counts as a kit, a blank one included. Kits take their holding
// from the card's own on-hand fields instead of from stock lines.
bool isKitCard(const product_header_record_type& aCard) { return aCard.Assembly != 'N'; }

// One set of totals: the value at the printed price, and the same units at the previous and the
// first sale price, which only the history basis fills.
struct Sums {
    double Value = 0, Previous = 0, First = 0;
    void add(const Sums& o)
    {
        Value += o.Value;
        Previous += o.Previous;
        First += o.First;
    }
};

QString money(uint8_t aDecimals, double aCents) { return Float2MoneyStr(aDecimals, aCents); }

class StockListRun {
public:
    // The object keeps references to its arguments, so they must outlive it. Member order matters
    // here: costLayers() reads req_ and tpl_ reads sums_, and both are declared earlier. Account
    // sums drop the template.
    StockListRun(const StockListFiles& aFiles, const StockListRequest& aRequest, TReportGrids& aGrids,
                 const RunHooks& aHooks, StockListTemplate* aTemplate)
        : files_(aFiles), req_(aRequest), grids_(aGrids), hooks_(aHooks), body_(aGrids.sgReportLines),
          sums_(aRequest.Sort == StockSort::AccountSums), tpl_(sums_ ? nullptr : aTemplate),
          holdings_(10, 10, costLayers()),
          accounts_(10, 10, costLayers())
    {
        holdings_.DocLayers = aRequest.Form == StockForm::Acquisition;
        accounts_.AccountSums = true;
        onOrderCounts_ = reservationsReduceStock();
    }

    int run();

private:
    // Cost and Average value the units at the cost of their lines; the other bases use the card's
    // sale price, so their lines all fall into one holding.
    bool costLayers() const { return req_.Basis == StockBasis::Cost || req_.Basis == StockBasis::Average; }
    bool history() const { return req_.Basis == StockBasis::History; }
    bool acquisition() const { return req_.Form == StockForm::Acquisition; }
    TKeyNumber sortKey() const;
    bool passes(const product_header_record_type& aCard) const;
    bool hasLineUpTo(const product_header_record_type& aCard);
    template <class Visit>
    void forLines(const product_header_record_type& aCard, Visit aVisit);

    void layout();
    // A blank row as wide as the body; right only after layout() has set cols_.
    QStringList row() const { return QStringList(cols_, QString()); }
    void put(const QStringList& aRow) { body_.appendRow(aRow); }
    void dashes(int aCount, bool aHistoryToo);
    void totalRow(const QString& aCaptionInName, const QString& aCaptionInPrice, const Sums& aSums);

    void card(product_header_record_type aCard, int32_t aPosition);
    void rollBackPrices(product_header_record_type& aCard) const;
    void collect(const product_header_record_type& aCard);
    void collectStandard(const product_header_record_type& aCard, const product_line_record_type& aLine,
                         TPostCollection& aList);
    void collectAcquired(const product_line_record_type& aLine);
    void fillFirstAcquisition(product_header_record_type& aCard, int32_t aPosition);
    void average(const product_header_record_type& aCard);
    double value(double aUnits, double aPrice) const;
    void printCard(const product_header_record_type& aCard);
    void templateCard(const product_header_record_type& aCard);

    // Groups.
    QString accountCaption(const code_type& aAcct);
    QString accountName(const code_type& aAcct);
    bool storeGroups() const { return req_.Sort == StockSort::StoreCode || req_.Sort == StockSort::AccountStore; }
    bool accountGroups() const
    {
        return req_.Sort == StockSort::Account || req_.Sort == StockSort::AccountStore || sums_;
    }
    QString groupCaption();
    // True when the card closed a group.
    bool changeGroup(const product_header_record_type& aCard);
    void closeStore();
    void closeGroup();
    void accountRow();
    void finish();

    const StockListFiles& files_;
    const StockListRequest& req_;
    TReportGrids& grids_;
    const RunHooks& hooks_;
    TStringGrid& body_;
    const bool sums_;
    StockListTemplate* const tpl_;  // the template form
    bool onOrderCounts_ = false;
    // Holdings of the current card, emptied by collect() before the next one. The acquisition form
    // with cost layers keeps them in order of opening with a shortage first; otherwise they follow
    // unit cost.
    TPostCollection holdings_;
    TPostCollection accounts_;  // the account-sums sort's value per control account

    // Column 0 is the fixed column, so data columns start at 1.
    int cols_ = 1;
    // Column numbers set by layout(); -1 marks a column that this run does not show, so optional
    // ones must be tested before use.
    int cCode = -1, cStore = -1, cName = -1, cMeasure = -1, cReceived = -1, cQty = -1, cMissing = -1, cPrice = -1,
        cPrevious = -1, cFirst = -1, cValue = -1, cDate = -1, cDoc = -1, cSupplier = -1;

    // A printed row is added to all three, so the store and group sums can be cleared on their own
    // without touching the report total.
    Sums group_, store_, report_;
    double groupUnits_ = 0, reportUnits_ = 0;
    // False until the first card that reaches changeGroup; after that groupAcct_ and groupStore_
    // hold the group being filled.
    bool groupOpen_ = false;
    code_type groupAcct_{}, groupStore_{};
    // Counts printed cards, or account rows in the account-sums sort; it is also the answer of
    // run().
    int printed_ = 0;
};

// The default covers all three account sorts. The account and store sort still needs its own
// reordering in run(), since this key puts the product before the store.
TKeyNumber StockListRun::sortKey() const
{
    switch (req_.Sort) {
    case StockSort::CodeStore: return keys::PDHD::ProdCodeStoreCtrlAcct;
    case StockSort::StoreCode: return keys::PDHD::StoreProdCodeCtrlAcct;
    case StockSort::Name: return keys::PDHD::Name;
    default: return keys::PDHD::CtrlAcctProdCodeStore;
    }
}

bool StockListRun::passes(const product_header_record_type& c) const
{
    if (req_.Rows == StockRows::Small) {
        const int64_t units = unitsAvailable(c);
        // Strictly below the minimum: with a minimum of 10, a card with 9 available is listed and
        // one with 10 is not.
        if (!(units < c.MinUnits))
            return false;
    }
    return !kitCardHidden(c);
}

template <class Visit>
void StockListRun::forLines(const product_header_record_type& aCard, Visit aVisit)
{
    forCardLines(*files_.Lines, aCard, req_.Date, aVisit);
}

bool StockListRun::hasLineUpTo(const product_header_record_type& aCard)
{
    bool any = false;
    // One line settles the question, so the visitor answers false at the first.
    forLines(aCard, [&any](const product_line_record_type&) {
        any = true;
        return false;
    });
    return any;
}

// ---- layout ----

void StockListRun::layout()
{
    // Numbers are handed out in display order to the columns present. With code and name shown,
    // standard form, cost basis and no small-stock rows: code 1, name 2, received 3, quantity 4,
    // price 5, value 6, and cols_ becomes 7.
    int next = 1;
    const auto take = [&next](int& aCol, bool aPresent) { aCol = aPresent ? next++ : -1; };
    if (req_.Sort == StockSort::StoreCode) {
        take(cStore, req_.ShowStore);
        take(cCode, req_.ShowCode);
    } else {
        take(cCode, req_.ShowCode);
        take(cStore, req_.ShowStore);
    }
    take(cName, req_.ShowName);
    take(cMeasure, req_.ShowMeasure);
    take(cReceived, !acquisition());
    take(cQty, true);
    take(cMissing, req_.Rows == StockRows::Small);
    take(cPrice, true);
    take(cPrevious, history());
    take(cFirst, history());
    take(cValue, true);
    take(cDate, acquisition());
    take(cDoc, acquisition());
    take(cSupplier, acquisition());
    cols_ = next;

    grids_.sgTitle.setColCount(1);
    const QString title = req_.Rows == StockRows::Small ? QStringLiteral("Maži likučiai") : QStringLiteral("Visi likučiai");
    grids_.sgTitle.appendRow({LtUpperCase(title + QLatin1Char(' ') + IntDate2Str4(req_.Date))});

    TStringGrid& types = grids_.sgHeader;
    types.clear();
    // This grid has no fixed column, so its cells sit one to the left of the body's column
    // numbers.
    types.setColCount(std::max(5, cols_ - 1));
    types.setRowCount(1);
    for (int c : {cCode, cStore, cName})
        if (c > 0)
            types.setCell(c - 1, 0, QStringLiteral("TEXT"));
    types.setCell(cQty - 1, 0, QStringLiteral("NUMBER"));

    TStringGrid& head = grids_.sgNewPage;
    head.clear();
    head.setColCount(cols_);
    head.setRowCount(1);
    head.FixedCols = 1;
    QStringList captions = row(), rule = row();
    const QString priceCaption = req_.Basis == StockBasis::Cost      ? QStringLiteral("Savikaina")
                                 : req_.Basis == StockBasis::Average ? QStringLiteral("Vidutinė")
                                                                     : QStringLiteral("Kaina");
    const std::pair<int, QString> heads[] = {
        {cCode, QStringLiteral("Kodas")},        {cStore, QStringLiteral("Sandėlis")},
        {cName, QStringLiteral("Pavadinimas")},  {cMeasure, QStringLiteral("Matas")},
        {cReceived, QStringLiteral("Gaut.nuo")}, {cQty, QStringLiteral("Kiekis")},
        {cMissing, QStringLiteral("Trūksta")},   {cPrice, priceCaption},
        {cPrevious, QStringLiteral("Ankstesnė")}, {cFirst, QStringLiteral("Pirmoji")},
        {cValue, QStringLiteral("Suma")},         {cDate, QStringLiteral("Data")},
        {cDoc, QStringLiteral("Dokumentas")},    {cSupplier, QStringLiteral("Tiekėjas")},
    };
    for (const auto& [col, caption] : heads) {
        if (col < 0)
            continue;
        captions[col] = caption;
        const int width = col == cName ? 20 : (col == cCode || col == cStore || col == cMeasure) ? 10 : 8;
        rule[col] = QString(width, u'-');
    }
    head.appendRow(captions);
    head.appendRow(rule);

    body_.clear();
    body_.setColCount(cols_);
    body_.setRowCount(1);
    body_.FixedCols = 1;
    grids_.Used[0] = grids_.Used[1] = grids_.Used[2] = true;
}

void StockListRun::dashes(int aCount, bool aHistoryToo)
{
    QStringList r = row();
    r[cValue] = QString(aCount, u'-');
    if (aHistoryToo && history())
        r[cPrevious] = r[cFirst] = QString(aCount, u'-');
    put(r);
}

// The group caption goes into the name column and is lost when that column is hidden; the price
// and value columns are present in every layout, so they need no test.
void StockListRun::totalRow(const QString& aCaptionInName, const QString& aCaptionInPrice, const Sums& aSums)
{
    QStringList r = row();
    if (cName > 0)
        r[cName] = aCaptionInName;
    r[cPrice] = aCaptionInPrice;
    if (history()) {
        r[cPrevious] = money(PurchasePriceDecimals, aSums.Previous);
        r[cFirst] = money(PurchasePriceDecimals, aSums.First);
    }
    r[cValue] = money(PurchasePriceDecimals, aSums.Value);
    put(r);
}

// ---- holdings ----

void StockListRun::rollBackPrices(product_header_record_type& c) const
{
    // Walks from the latest price change to the older one, so the last match wins. With price 12,
    // Sale 10 and 8, changed in May and March: an April report takes 10, a February report takes
    // 8. A price that moved into use is cleared, so history does not show it again.
    for (int i = 0; i < 2; ++i)
        if (c.RevalDate[i] > req_.Date) {
            c.UnitSalePrice = c.Sale[i];
            c.Sale[i] = 0;
        }
}

void StockListRun::collectStandard(const product_header_record_type& aCard, const product_line_record_type& l,
                                   TPostCollection& aList)
{
    product_line_record_type& h = aList.Holding(l);
    // Whatever is not a receipt is subtracted, so the caller must let only receipts and issues
    // through.
    const int64_t sign = isReceiptLine(l) ? 1 : -1;
    h.Units = clampUnits(int64_t{h.Units} + sign * l.Units);
    // The holding starts with the date of the line that opened it; later receipts can only move it
    // back.
    if (isReceiptLine(l) && l.Date < h.Date)
        h.Date = l.Date;
    if (aList.AccountSums) {
        const double price = costLayers() ? double{l.Cost} : double{aCard.UnitSalePrice};
        // Value builds up with the sign of the line: a receipt of 5 at 2 and an issue of 3 at 2
        // leave 10 - 6 = 4.
        h.Cost = h.Cost + double(sign) * Fixed2Float(aCard.Decimal, l.Units) * price;
    }
}

// Issues consume the holdings from the first; an issue beyond them leaves a shortage (a
// holding below zero, first in the list) that later receipts fill before they hold units.
void StockListRun::collectAcquired(const product_line_record_type& l)
{
    TPostCollection& list = holdings_;
    // An issue also gets an entry here, possibly a new empty one at the end of the list. That
    // entry takes the shortage if the receipts run out, and otherwise RemoveEmpty drops it.
    product_line_record_type& own = list.Holding(l);
    if (isReceiptLine(l)) {
        own.Units = clampUnits(int64_t{own.Units} + l.Units);
        product_line_record_type& first = list.At(0)->Line;
        // When the receipt fell into the shortage's own entry, the addition above has already
        // offset it, hence the test that the two differ.
        if (list.Count() > 1 && first.Units < 0 && &first != &own) {
            // With a shortage of 5, a receipt of 3 leaves a shortage of 2 and disappears itself; a
            // following receipt of 10 clears the 2 and stays with 8.
            if (own.Units < -int64_t{first.Units}) {
                first.Units = first.Units + own.Units;
                own.Units = 0;
            } else {
                own.Units = clampUnits(int64_t{own.Units} + first.Units);
                first.Units = 0;
            }
        }
        list.RemoveEmpty();
        return;
    }
    int64_t left = l.Units;
    // Without cost layers there is only one entry, so issues end up here. A holding of 4 with an
    // issue of 6 becomes -2 and takes the issue's type, which marks it as a shortage.
    if (list.Count() == 1) {
        product_line_record_type& h = list.At(0)->Line;
        // A holding the issue passes is a shortage from then on; it keeps the line that opened it.
        if (left > h.Units)
            h._type = l._type;
        h.Units = clampUnits(int64_t{h.Units} - left);
    } else {
        // The index moves on only when a receipt is used up; the other branches bring the
        // remainder to zero and end the loop. Holdings of 4 and 10 with an issue of 6 become 0 and
        // 8.
        for (int32_t i = 0; left > 0 && i < list.Count();) {
            product_line_record_type& h = list.At(i)->Line;
            // An entry that is not a receipt is a shortage or the issue's own new entry, and it
            // may go below zero, so it absorbs the whole remainder.
            if (h._type != plRECEIPT) {
                h.Units = clampUnits(int64_t{h.Units} - left);
                left = 0;
            } else if (h.Units <= left) {
                left -= h.Units;
                h.Units = 0;
                ++i;
            } else {
                h.Units = clampUnits(int64_t{h.Units} - left);
                left = 0;
            }
        }
        if (left > 0) {
            // Every holding was a receipt, the issue's own among them: what is left is short.
            auto shortage = std::make_unique<product_line_class_type>(l);
            shortage->Line.Units = clampUnits(-left);
            list.RemoveEmpty();
            list.AtInsert(0, std::move(shortage));
        }
    }
    list.RemoveEmpty();
}

void StockListRun::collect(const product_header_record_type& aCard)
{
    // The account list carries over from card to card, because an account spans many cards; only
    // the holdings are cleared here.
    TPostCollection& list = sums_ ? accounts_ : holdings_;
    if (!sums_)
        list.FreeAll();
    if (isKitCard(aCard)) {
        product_line_record_type kit{};
        kit.CtrlAcct = aCard.CtrlAcct;
        kit.ProdCode = aCard.ProdCode;
        kit.Store = aCard.Store;
        kit.Date = req_.Date;
        kit._type = plRECEIPT;
        kit.Units = aCard.OnHandUnits;
        // The card stores the total value on hand, so the unit cost is a division: 1200 over 4
        // units gives 300. With no units the value is taken as it stands, to avoid dividing by
        // zero.
        kit.Cost = aCard.OnHandUnits == 0 ? double{aCard.OnHand}
                                          : double{aCard.OnHand} / Fixed2Float(aCard.Decimal, aCard.OnHandUnits);
        if (sums_) {
            collectStandard(aCard, kit, list);
        } else {
            list.Holding(kit).Units = kit.Units;
        }
        // Returning here skips RemoveEmpty, so a kit keeps its single holding even with zero
        // units.
        return;
    }
    forLines(aCard, [&](const product_line_record_type& l) {
        // Reservations and kit components hold no stock.
        if (isReceiptLine(l) || isIssueLine(l)) {
            if (acquisition() && !sums_)
                collectAcquired(l);
            else
                collectStandard(aCard, l, list);
        }
        return true;
    });
    // Account entries stay even at zero units, since they may still carry value and later cards of
    // the account add to them.
    if (!sums_)
        list.RemoveEmpty();
}

// Rounds the value of a single holding before it is summed, so that the value totals agree with
// the rounded rows above them: 2.5 becomes 2 and 3.5 becomes 4.
double StockListRun::value(double aUnits, double aPrice) const
{
    const double v = aUnits * aPrice;
    return req_.Round ? std::nearbyint(v) : v;  // the default rounding mode: halves to even
}

// Merges all holdings into the first at their weighted cost: 10 units at 2 and 5 units at 5 give
// 15 units worth 45, so 3 each. The merged row shows the date and document of the earliest
// holding.
void StockListRun::average(const product_header_record_type& aCard)
{
    if (holdings_.Count() < 2)
        return;
    double units = 0, total = 0;
    int32_t earliest = 0;
    for (int32_t i = 0; i < holdings_.Count(); ++i) {
        const product_line_record_type& h = holdings_.At(i)->Line;
        const double q = Fixed2Float(aCard.Decimal, h.Units);
        units += q;
        total += value(q, h.Cost);
        if (h.Date < holdings_.At(earliest)->Line.Date)
            earliest = i;
    }
    product_line_record_type& first = holdings_.At(0)->Line;
    if (earliest != 0) {
        const product_line_record_type& e = holdings_.At(earliest)->Line;
        first.Date = e.Date;
        first.Doc = e.Doc;
    }
    first.Units = Float2Fixed(aCard.Decimal, units);
    // The divisor is the quantity after conversion back to fixed point, the same one that
    // printCard multiplies by, so the printed value comes back to the total.
    const double merged = Fixed2Float(aCard.Decimal, first.Units);
    // Holdings that cancel out, such as 10 and -10, leave nothing to divide by; the first then
    // keeps its own cost.
    if (merged != 0)
        first.Cost = total / merged;
    while (holdings_.Count() > 1)
        holdings_.AtFree(holdings_.Count() - 1);
}

// The mend of the stored card: read again by its position, only the date set, written in a
// transaction of its own; a card that another user changed meanwhile keeps its state.
void StockListRun::fillFirstAcquisition(product_header_record_type& aCard, int32_t aPosition)
{
    // A kit's one holding is its units on hand at the report date, no receipt.
    if (aCard.FstPrch.Date != 0 || isKitCard(aCard))
        return;
    // Takes the first receipt in list order; a card whose holdings are all shortages gets no date.
    std::optional<int32_t> date;
    for (int32_t i = 0; i < holdings_.Count() && !date; ++i)
        if (holdings_.At(i)->Line._type == plRECEIPT)
            date = vx::byValue(holdings_.At(i)->Line.Date);
    if (!date)
        return;
    TVexaBtrieve& cards = *files_.Cards;
    std::unique_ptr<RunTransaction> transaction = hooks_.begin(cards);
    product_header_record_type stored{};
    TKeyBuff key{};
    int32_t ref = aPosition;
    cards.xGetRecord(sortKey(), key, ref, &stored);
    // The position may by now lead to another card, or someone may have set the date already.
    // Comparing account, product and store keeps the date off a wrong card, and leaving here
    // commits nothing.
    if (!cards.IsamOK || stored.FstPrch.Date != 0 ||
        std::memcmp(&stored.CtrlAcct, &aCard.CtrlAcct, sizeof stored.CtrlAcct) != 0 ||
        std::memcmp(&stored.ProdCode, &aCard.ProdCode, sizeof stored.ProdCode) != 0 ||
        std::memcmp(&stored.Store, &aCard.Store, sizeof stored.Store) != 0)
        return;
    // The freshly read record is written back, not aCard, whose sale prices may have been rolled
    // back to the report date and would overwrite the current ones.
    stored.FstPrch.Date = *date;
    std::memcpy(cards.Data(), &stored, sizeof stored);
    try {
        cards.UpdateRecord();
        transaction->Commit();
    } catch (const EBtrieveException& e) {
        if (e.ErrorCode() != vxbtr::kConflict)
            throw;
        return;
    }
    // Set only after the commit; printCard then uses it for the received column.
    aCard.FstPrch.Date = *date;
}

// ---- rows ----

void StockListRun::printCard(const product_header_record_type& c)
{
    const bool sale = !costLayers();
    QStringList r = row();
    cardTextCells(c, {cCode, cStore, cName, cMeasure}, r);
    const double previous = c.Sale[0], firstPrice = c.Sale[1];
    // Cards without holdings arrive here only when zero stock is not filtered out; they get one
    // row and add nothing to the sums.
    if (holdings_.Count() == 0) {
        if (cReceived > 0)
            r[cReceived] = IntDate2Str4(c.FstPrch.Date);
        r[cQty] = QStringLiteral("0");
        if (cMissing > 0)
            r[cMissing] = Fixed2String(c.Decimal, c.MinUnits);
        r[cPrice] = money(SalePriceDecimals, c.UnitSalePrice);
        if (history()) {
            r[cPrevious] = money(PurchasePriceDecimals, previous);
            r[cFirst] = money(PurchasePriceDecimals, firstPrice);
        }
        r[cValue] = money(PurchasePriceDecimals, 0);
        put(r);
        return;
    }
    for (int32_t i = 0; i < holdings_.Count(); ++i) {
        const product_line_record_type& h = holdings_.At(i)->Line;
        // Further holdings of the card start from a blank row, so its code, store, name and
        // measure appear only once.
        if (i > 0)
            r = row();
        if (cReceived > 0) {
            int32_t received = h.Date;
            // Shows the earlier of the holding's date and the card's first acquisition; a zero
            // date counts as not known and does not win.
            if (c.FstPrch.Date != 0 && (received == 0 || c.FstPrch.Date < received))
                received = c.FstPrch.Date;
            r[cReceived] = IntDate2Str4(received);
        }
        // Reservations change only the displayed quantity and the missing units, while the value
        // uses the full holding. With a minimum of 10, a holding of 8 and 3 on order, the row
        // shows 5 and 5 missing.
        int64_t shown = h.Units;
        if (req_.Rows == StockRows::Small && onOrderCounts_)
            shown -= c.OnOrderUnits;
        r[cQty] = Fixed2String(c.Decimal, clampUnits(shown));
        if (cMissing > 0)
            r[cMissing] = Fixed2String(c.Decimal, clampUnits(int64_t{c.MinUnits} - shown));
        const double price = sale ? double{c.UnitSalePrice} : double{h.Cost};
        r[cPrice] = money(sale ? SalePriceDecimals : PurchasePriceDecimals, price);
        const double units = Fixed2Float(c.Decimal, h.Units);
        Sums s;
        s.Value = value(units, price);
        if (history()) {
            r[cPrevious] = money(PurchasePriceDecimals, previous);
            r[cFirst] = money(PurchasePriceDecimals, firstPrice);
            s.Previous = units * previous;
            s.First = units * firstPrice;
        }
        r[cValue] = money(PurchasePriceDecimals, s.Value);
        if (acquisition()) {
            r[cDate] = IntDate2Str4(h.Date);
            r[cDoc] = h.Doc.Code.text();
            r[cSupplier] = Code2String(h.CustCode);
        }
        put(r);
        group_.add(s);
        store_.add(s);
        report_.add(s);
        groupUnits_ += units;
        reportUnits_ += units;
    }
}

// ---- groups ----

QString StockListRun::accountName(const code_type& aAcct)
{
    QString name;
    accountNameOf(files_.Accounts, aAcct, name);
    return name;
}

QString StockListRun::accountCaption(const code_type& aAcct)
{
    QString name;
    if (!accountNameOf(files_.Accounts, aAcct, name))
        return QStringLiteral("Kontrolinė sąskaita") + QStringLiteral(": ") + Code2String(aAcct);
    return Code2String(aAcct) + QStringLiteral(": ") + name;
}

// Sorts without groups get an empty caption for their closing total.
QString StockListRun::groupCaption()
{
    if (req_.Sort == StockSort::StoreCode)
        return QStringLiteral("Sandėlis") + QStringLiteral(": ") + Code2String(groupStore_);
    if (accountGroups())
        return accountCaption(groupAcct_);
    return {};
}

void StockListRun::closeStore()
{
    if (tpl_)
        return;  // the template has no store subtotals
    // A zero total is suppressed only when zero stock is filtered out; a blank row then separates
    // the stores instead.
    if (store_.Value != 0 || req_.Rows != StockRows::NonZero) {
        totalRow(QStringLiteral("Sandėlis") + QStringLiteral(": ") + Code2String(groupStore_),
                 QStringLiteral("VERTĖ IŠ VISO:"), store_);
        dashes(12, true);
    } else {
        put(row());
    }
    store_ = {};
}

void StockListRun::closeGroup()
{
    if (tpl_) {
        if (tpl_->groupValue() != 0 || req_.Rows != StockRows::NonZero)
            tpl_->footer();
        tpl_->restartGroup();
        return;
    }
    if (group_.Value != 0 || req_.Rows != StockRows::NonZero) {
        // In account sums the account's own row, written below, takes the place of a group total.
        if (!sums_) {
            totalRow(groupCaption(), QStringLiteral("VERTĖ IŠ VISO:"), group_);
            dashes(12, true);
        }
    } else {
        put(row());
    }
    if (sums_)
        accountRow();
    // Cleared after accountRow, which adds the account's value to this sum.
    group_ = {};
    groupUnits_ = 0;
}

void StockListRun::accountRow()
{
    if (accounts_.Count() == 0)
        return;
    // The list is in account order, so the first entry is the lowest account. The next account's
    // entry may already stand behind it, because collect() runs before the group change is
    // noticed; the caption is therefore read from the entry itself.
    std::unique_ptr<product_line_class_type> entry = accounts_.AtDelete(0);
    QStringList r = row();
    if (cCode > 0)
        r[cCode] = Code2String(entry->Line.CtrlAcct);
    if (cName > 0)
        r[cName] = accountName(entry->Line.CtrlAcct);
    Sums s;
    // Rounded once per account; the lines were summed unrounded.
    s.Value = req_.Round ? std::nearbyint(entry->Line.Cost) : double{entry->Line.Cost};
    r[cValue] = money(PurchasePriceDecimals, s.Value);
    put(r);
    group_.add(s);
    store_.add(s);
    report_.add(s);
    ++printed_;
}

bool StockListRun::changeGroup(const product_header_record_type& c)
{
    // The first card has no group before it, so it only opens one.
    if (!groupOpen_) {
        groupOpen_ = true;
        groupAcct_ = c.CtrlAcct;
        groupStore_ = c.Store;
        if (tpl_)
            tpl_->setGroup(groupStore_, groupAcct_);
        return false;
    }
    const bool acctChanged = accountGroups() && !sameCode(groupAcct_, c.CtrlAcct);
    const bool storeChanged = storeGroups() && !sameCode(groupStore_, c.Store);
    // A new account closes the store too, even if the store code stays the same, and the store
    // subtotal must come before the account total.
    if (req_.Sort == StockSort::AccountStore && (acctChanged || storeChanged))
        closeStore();
    const bool closes = acctChanged || (req_.Sort == StockSort::StoreCode && storeChanged);
    if (closes)
        closeGroup();
    // Moved on only after closing, since the captions of the closed store and group are built from
    // the old codes.
    groupAcct_ = c.CtrlAcct;
    groupStore_ = c.Store;
    if (tpl_)
        tpl_->setGroup(groupStore_, groupAcct_);
    return closes;
}

void StockListRun::finish()
{
    if (tpl_) {
        tpl_->footer();
        tpl_->conclusion();
        return;
    }
    // No further card will come to trigger a change, so the last store and group are closed here.
    if (req_.Sort == StockSort::AccountStore && groupOpen_)
        closeStore();
    if (sums_) {
        accountRow();
    } else if (group_.Value != 0) {
        dashes(8, false);
        totalRow(groupCaption(), QStringLiteral("VERTĖ IŠ VISO:"), group_);
        dashes(8, true);
    }
    // The grand total appears only when it differs from the last group: groups of 300 and 200
    // print 500, while a single group would just repeat itself. Both sums then received the same
    // additions in the same order, so the exact comparison holds.
    if (report_.Value != group_.Value) {
        dashes(8, true);
        totalRow(QString(), QStringLiteral("IŠ VISO"), report_);
    }
}

void StockListRun::card(product_header_record_type c, int32_t aPosition)
{
    if (!isKitCard(c))
        rollBackPrices(c);
    collect(c);
    // The card is already in the account list; changeGroup now prints the previous account if this
    // card starts a new one.
    if (sums_) {
        changeGroup(c);
        return;
    }
    // Left before changeGroup, so a card that is not shown neither opens nor closes a group.
    if (holdings_.Count() == 0 && req_.Rows == StockRows::NonZero)
        return;
    // Must come before the rows are printed, because they are added to the group sums that closing
    // a group clears.
    const bool closed = changeGroup(c);
    if (tpl_) {
        if (!closed)
            tpl_->pageCheck();
        templateCard(c);
        ++printed_;
        return;
    }
    // Runs before the average, which would merge the receipt holdings it looks through.
    if (req_.Form == StockForm::Standard)
        fillFirstAcquisition(c, aPosition);
    if (req_.Basis == StockBasis::Average)
        average(c);
    printCard(c);
    ++printed_;
}

// One LINES pass per holding, one unit cost each (no average merge); a card without
// holdings gets one with nothing on hand.
void StockListRun::templateCard(const product_header_record_type& c)
{
    if (holdings_.Count() == 0) {
        product_line_record_type none{};
        none.Date = req_.Date;
        none._type = plRECEIPT;
        tpl_->lines(c, none, printed_ + 1);
        return;
    }
    // printed_ grows per card, not per holding, so all passes of one card carry the same number.
    for (int32_t i = 0; i < holdings_.Count(); ++i)
        tpl_->lines(c, holdings_.At(i)->Line, printed_ + 1);
}

int StockListRun::run()
{
    layout();
    if (tpl_)
        tpl_->start();
    ProdCardScan scan(*files_.Cards, req_.Ranges, sortKey());
    if (req_.Sort != StockSort::AccountStore) {
        scan.run(hooks_, [this](const product_header_record_type& c, int32_t at) {
            if (passes(c))
                card(c, at);
        });
    } else {
        // Two passes: the scan only notes keys and positions, then the cards are read again in the
        // sorted order. Cards without a line up to the date are left out, except kits, which do
        // not depend on lines.
        TascCollection order(10, 10);
        scan.run(hooks_, [&](const product_header_record_type& c, int32_t at) {
            if (!passes(c) || (!isKitCard(c) && !hasLineUpTo(c)))
                return;
            auto entry = std::make_unique<pr_class_type>();
            entry->CtrlAcct = c.CtrlAcct;
            entry->Store = c.Store;
            entry->ProdCode = c.ProdCode;
            entry->RecPos = at;
            (void)order.Insert(std::move(entry));  // a second card of the same key is dropped
        });
        if (order.Count() == 0)
            throw RunStopped();  // nothing to list, and nothing to say
        hooks_.startProgress(order.Count(), QStringLiteral("minutėlę..."));
        for (int32_t i = 0; i < order.Count(); ++i) {
            hooks_.step();
            hooks_.checkStop();
            product_header_record_type c{};
            // A card that can no longer be read at its position is skipped.
            if (scan.reread(order.At(i)->RecPos, c))
                card(c, order.At(i)->RecPos);
        }
    }
    // groupOpen_ matters for account sums: with a single account nothing is printed before
    // finish(), which writes its row and raises printed_, so the count is returned only
    // afterwards.
    if (printed_ > 0 || groupOpen_)
        finish();
    return printed_;
}

}  // namespace

// Answers the number of cards printed, or of account rows in the account-sums sort. An account and
// store list that finds no cards raises RunStopped instead of answering 0.
int buildStockList(const StockListFiles& aFiles, const StockListRequest& aRequest, TReportGrids& aGrids,
                   const RunHooks& aHooks, StockListTemplate* aTemplate)
{
    return StockListRun(aFiles, aRequest, aGrids, aHooks, aTemplate).run();
}

}  // namespace vx
