/*
 * Builds the stock requirement report, which sets each card's closing stock against the quantity
 * issued in an average month of the period. The cards are scanned in control account order; the
 * stock lines of each are summed per unit cost, and these groups are then merged into one row at
 * the mean acquisition price. The row's closing and surplus values go into the account and report
 * sums, and a card of another account closes the total before it. The layout has to come first,
 * and the header before any separator, since separators are copied from it.
 */
#include "stock/StockRequirement.h"

#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "stock/Prod_Det.h"

#include <cstring>

namespace ProdPReq {

TactCollection::TactCollection(int32_t aLimit, int32_t aDelta)
    : TSortedCollection(aLimit, aDelta, vx::CollectionCap::Uncapped)
{
}

// Cost alone decides, so the number and date of a group are those of the line that opened it.
int32_t TactCollection::Compare(const product_activity_class_type* const& a,
                                const product_activity_class_type* const& b) const
{
    return vx::threeWay(a->Cost, b->Cost);
}

// The new item doubles as the search key and is dropped if its cost is there already. The
// reference answered belongs to the list and ends with the next clearing.
product_activity_class_type& TactCollection::Group(const product_line_record_type& aLine)
{
    auto item = std::make_unique<product_activity_class_type>();
    item->No = aLine.No;
    item->Date = aLine.Date;
    item->Cost = aLine.Cost;
    int32_t index = 0;
    if (Search(item.get(), index))
        return *At(index);
    product_activity_class_type* added = item.get();
    AtInsert(index, std::move(item));
    return *added;
}

}  // namespace ProdPReq

namespace vx {

// Multiplies the issues per day of the period by the average length of the calendar months it
// touches. For 20240110 to 20240220 these are 2 months of 31 + 29 = 60 days, and the period has 42
// days: 84 units issued give 84 * 60 / (2 * 42) = 60 a month. The result has the same decimals as
// the issued quantity.
int32_t monthlyRequirement(uint8_t aDecimal, int32_t aIssued, int32_t aFrom, int32_t aTo)
{
    int32_t fd = 0, fm = 0, fy = 0, td = 0, tm = 0, ty = 0;
    IntDate2DMY(aFrom, fd, fm, fy);
    IntDate2DMY(aTo, td, tm, ty);
    const int months = (ty * 12 + tm) - (fy * 12 + fm) + 1;
    const int32_t first = DMY2Julian(1, fm, fy);
    const int32_t last = DMY2Julian(DaysInMonthOf(tm, ty), tm, ty);
    const double days = double(last - first + 1);
    const double period = double(DMY2Julian(td, tm, ty) - DMY2Julian(fd, fm, fy) + 1);
    // This also keeps the division from a zero: from 20240120 to 20240119 is 1 month but 0 days.
    if (months <= 0 || period <= 0)
        return 0;  // an upturned period has no month of issues
    return Float2Fixed(aDecimal, Fixed2Float(aDecimal, aIssued) * days / (double(months) * period));
}

namespace {

// The page-header columns: the four text columns, then the six value columns.
struct HeadColumn {
    // The length of the dashes and blanks that fill rows without a text; the texts themselves are
    // not padded to it.
    int Width;
    const char16_t* Row2;
    const char16_t* Row3;  // nullptr: dashes
    const char16_t* Row4;
};
constexpr HeadColumn kRequirementTextHead[4] = {
    {7, nullptr, u" Kodas ", nullptr},
    {8, nullptr, u"Sandėlis", nullptr},
    {12, nullptr, u"Pavadinimas ", nullptr},
    {7, nullptr, u" Matas ", nullptr},
};
constexpr HeadColumn kRequirementValueHead[6] = {
    {9, nullptr, u"  Kaina  ", nullptr},
    {8, u" Likutis", nullptr, u" Kiekis "},
    {9, nullptr, nullptr, u"   Suma  "},  // row 2 holds the to date
    {8, u"Parduota", nullptr, u" Kiekis "},
    {8, u"Poreikis(-)", nullptr, u" Kiekis "},
    {13, u"likutis(+) mėn", nullptr, u"     Suma    "},
};

struct Totals {
    double Closing = 0, Surplus = 0;
    // Exact comparison; one differing sum is enough to make the totals differ.
    bool operator!=(const Totals& o) const { return Closing != o.Closing || Surplus != o.Surplus; }
};

class RequirementRun {
public:
    // The setting for reservations is read once, so all cards of a run are treated alike.
    RequirementRun(const StockRequirementFiles& aFiles, const StockRequirementRequest& aRequest,
                   TReportGrids& aGrids, const RunHooks& aHooks)
        : files_(aFiles), req_(aRequest), grids_(aGrids), hooks_(aHooks), body_(aGrids.sgReportLines),
          groups_(10, 10), onOrderIssues_(reservationsReduceStock())
    {
    }

    int run();

private:
    QStringList row() const { return QStringList(cols_, QString()); }
    void layout();
    void WriteRequirementHeader();
    void WriteRequirementSeparator();
    void card(const product_header_record_type& aCard);
    void collect(const product_header_record_type& aCard);
    void printRow(const product_header_record_type& aCard);
    void closeAccount();

    const StockRequirementFiles& files_;
    const StockRequirementRequest& req_;
    TReportGrids& grids_;
    const RunHooks& hooks_;
    TStringGrid& body_;
    ProdPReq::TactCollection groups_;
    const bool onOrderIssues_;

    int cols_ = 1;
    // A hidden text column is -1; shown ones start at 1, after the fixed column.
    int cCode = -1, cStore = -1, cName = -1, cMeasure = -1, cValue = -1;  // cValue: value column 0
    int found_ = 0;
    bool groupOpen_ = false;
    code_type groupAcct_{};
    Totals account_, grand_, lastPrinted_;
};

// With code and name shown, code is 1, name 2, the six value columns are 3 to 8 and there are 9
// columns in all. The title grid is not cleared here, so what the caller put there stays.
void RequirementRun::layout()
{
    int next = 1;
    const auto take = [&next](int& aCol, bool aPresent) { aCol = aPresent ? next++ : -1; };
    take(cCode, req_.ShowCode);
    take(cStore, req_.ShowStore);
    take(cName, req_.ShowName);
    take(cMeasure, req_.ShowMeasure);
    cValue = next;
    cols_ = next + 6;
    for (TStringGrid* g : {&grids_.sgNewPage, &body_}) {
        g->clear();
        g->setColCount(cols_);
        g->setRowCount(1);
        g->FixedCols = 1;
    }
    grids_.Used[0] = grids_.Used[1] = grids_.Used[2] = true;
}

// Called at the first card found, so a scan without cards leaves the title and page header
// unwritten.
void RequirementRun::WriteRequirementHeader()
{
    grids_.sgTitle.appendRow({LtUpperCase(RemoveTildes(QStringLiteral("Atsargų poreikio ataskaita"))) +
                              QLatin1Char(' ') + IntDate2Str4(req_.From) + QStringLiteral(" : ") +
                              IntDate2Str4(req_.To)});
    grids_.sgTitle.appendRow({QString()});

    QStringList rows[5] = {row(), row(), row(), row(), row()};
    const auto fill = [&rows](int aCol, const HeadColumn& h) {
        const QString dashes(h.Width, u'-'), blanks(h.Width, u' ');
        const auto text = [&](const char16_t* t, const QString& aNone) {
            return t ? QString::fromUtf16(t) : aNone;
        };
        rows[0][aCol] = rows[4][aCol] = dashes;
        rows[1][aCol] = text(h.Row2, blanks);
        // A column with a text above or below gets a dashed line between the two; the text columns
        // and the price have their caption in this row.
        rows[2][aCol] = text(h.Row3, h.Row2 || h.Row4 ? dashes : blanks);
        rows[3][aCol] = text(h.Row4, blanks);
    };
    const int textCols[4] = {cCode, cStore, cName, cMeasure};
    for (int i = 0; i < 4; ++i)
        if (textCols[i] > 0)
            fill(textCols[i], kRequirementTextHead[i]);
    for (int i = 0; i < 6; ++i)
        fill(cValue + i, kRequirementValueHead[i]);
    // After the filling, which would otherwise blank the date out again.
    rows[1][cValue + 2] = IntDate2Str4(req_.To);
    for (const QStringList& r : rows)
        grids_.sgNewPage.appendRow(r);
}

// Row 0 of the page header holds the dashes, already cut to the shown columns.
void RequirementRun::WriteRequirementSeparator()
{
    QStringList r = row();
    for (int c = 1; c < cols_; ++c)
        r[c] = grids_.sgNewPage.Cells(c, 0);
    body_.appendRow(r);
}

// Kit lines are left out; reservations count only if the setting says that they reduce stock.
// Groups left empty are removed, so a card may end with none.
void RequirementRun::collect(const product_header_record_type& aCard)
{
    groups_.FreeAll();
    forCardLines(*files_.Lines, aCard, req_.To, [&](const product_line_record_type& l) {
        if (isKitLine(l) || (isReservationLine(l) && !onOrderIssues_))
            return true;
        groups_.Group(l).add(l, Fixed2Float(aCard.Decimal, l.Units) * l.Cost, req_.From);
        return true;
    });
    // From the end, so that a removal does not shift the entries still to be looked at.
    for (int32_t i = groups_.Count() - 1; i >= 0; --i)
        if (groups_.At(i)->empty())
            groups_.AtFree(i);
}

// Needs at least one group, which the caller checks. The merging changes the first group in place,
// so the groups must be collected anew before they are used again.
void RequirementRun::printRow(const product_header_record_type& c)
{
    // Every group goes into the lowest cost's, which then holds the mean acquisition price.
    ProdPReq::product_activity_class_type& m = *groups_.At(0);
    for (int32_t i = 1; i < groups_.Count(); ++i) {
        const ProdPReq::product_activity_class_type& g = *groups_.At(i);
        m.OpenUnits = clampUnits(int64_t{m.OpenUnits} + g.OpenUnits);
        m.InUnits = clampUnits(int64_t{m.InUnits} + g.InUnits);
        m.OutUnits = clampUnits(int64_t{m.OutUnits} + g.OutUnits);
        m.OpenValue += g.OpenValue;
        m.InValue += g.InValue;
        m.OutValue += g.OutValue;
    }
    const int64_t acquired = int64_t{m.OpenUnits} + m.InUnits;
    // Opening and receipts together make the price: 10 units at 2.00 and 30 at 4.00 give 140 / 40
    // = 3.50. If nothing was acquired there is no divisor, and the lowest cost stands.
    if (acquired > 0)
        m.Cost = (m.OpenValue + m.InValue) / Fixed2Float(c.Decimal, clampUnits(acquired));
    const double price = m.Cost;
    // Closing stock is valued at this mean price, not by layers: 40 acquired and 15 issued leave
    // 25, worth 87.50 at 3.50.
    const int32_t closing = clampUnits(acquired - m.OutUnits);
    const double closingValue = Fixed2Float(c.Decimal, closing) * price;
    // Negative means a shortage: 40 in stock against a requirement of 60 gives -20, or -70.00 at a
    // price of 3.50.
    const int32_t surplus =
        clampUnits(int64_t{closing} - monthlyRequirement(c.Decimal, m.OutUnits, req_.From, req_.To));
    const double surplusValue = Fixed2Float(c.Decimal, surplus) * price;

    QStringList r = row();
    cardTextCells(c, {cCode, cStore, cName, cMeasure}, r);
    r[cValue] = Float2MoneyStr(PurchasePriceDecimals, price);
    r[cValue + 1] = Fixed2String(c.Decimal, closing);
    r[cValue + 2] = Float2MoneyStr(PurchasePriceDecimals, closingValue);
    r[cValue + 3] = Fixed2String(c.Decimal, m.OutUnits);
    r[cValue + 4] = Fixed2String(c.Decimal, surplus);
    r[cValue + 5] = Float2MoneyStr(PurchasePriceDecimals, surplusValue);
    body_.appendRow(r);
    // The sums take the values as calculated, not as formatted for the row, so they can differ
    // slightly from the printed amounts added up.
    account_.Closing += closingValue;
    account_.Surplus += surplusValue;
    grand_.Closing += closingValue;
    grand_.Surplus += surplusValue;
}

void RequirementRun::closeAccount()
{
    // Leaving without a reset is fine here, because both sums are 0 already. An account without
    // value gets neither total nor separators.
    if (!groupOpen_ || (account_.Closing == 0 && account_.Surplus == 0))
        return;
    WriteRequirementSeparator();
    QStringList r = row();
    QString name;
    accountNameOf(files_.Accounts, groupAcct_, name);
    const QString code = Code2String(groupAcct_);
    // With either code or name shown, that column takes both; with both shown each takes its own,
    // and with neither the total has no account caption.
    if (cCode < 0 && cName > 0)
        r[cName] = code + QStringLiteral(": ") + name;
    else if (cCode > 0 && cName < 0)
        r[cCode] = code + QStringLiteral(": ") + name;
    else if (cCode > 0 && cName > 0) {
        r[cCode] = code;
        r[cName] = name;
    }
    r[cValue] = QStringLiteral("VERTĖ IŠ VISO:");
    r[cValue + 2] = Float2MoneyStr(PurchasePriceDecimals, account_.Closing);
    r[cValue + 5] = Float2MoneyStr(PurchasePriceDecimals, account_.Surplus);
    body_.appendRow(r);
    WriteRequirementSeparator();
    // Kept for the end of the report, which compares its own sums with the last total printed.
    lastPrinted_ = account_;
    account_ = {};
}

void RequirementRun::card(const product_header_record_type& c)
{
    // The scan runs in account order: a found card of another account ends the account before.
    if (!groupOpen_) {
        WriteRequirementHeader();
        groupOpen_ = true;
        groupAcct_ = c.CtrlAcct;
    } else if (!sameCode(groupAcct_, c.CtrlAcct)) {
        // The old account must be closed before its code is replaced, because the total takes its
        // caption from that code.
        closeAccount();
        groupAcct_ = c.CtrlAcct;
    }
    // Counts all cards the scan hands over, including those that print no row. A card with the
    // mark tested next can even open an account group, but adds nothing to it.
    ++found_;
    if (c.Assembly == 'T')
        return;
    collect(c);
    if (groups_.Count() > 0)
        printRow(c);
}

int RequirementRun::run()
{
    layout();
    ProdCardScan scan(*files_.Cards, req_.Ranges, keys::PDHD::CtrlAcctProdCodeStore);
    scan.run(hooks_, [this](const product_header_record_type& c, int32_t) { card(c); });
    // No further card comes to close the last account, so it is closed here.
    closeAccount();
    // One account's sums arise from the same additions as the report's and are equal, so no second
    // total follows. Accounts closing at 100 and then 50 give 150 against 50, and it is printed;
    // with no card both sides are 0.
    if (grand_ != lastPrinted_) {
        QStringList r = row();
        r[cValue] = QStringLiteral("IŠ VISO");
        r[cValue + 2] = Float2MoneyStr(PurchasePriceDecimals, grand_.Closing);
        r[cValue + 5] = Float2MoneyStr(PurchasePriceDecimals, grand_.Surplus);
        body_.appendRow(r);
    }
    groups_.FreeAll();
    return found_;
}

}  // namespace

int buildStockRequirement(const StockRequirementFiles& aFiles, const StockRequirementRequest& aRequest,
                          TReportGrids& aGrids, const RunHooks& aHooks)
{
    return RequirementRun(aFiles, aRequest, aGrids, aHooks).run();
}

}  // namespace vx
