/*
 * Builds the movement margin report in the grids. It scans the product cards in the chosen order,
 * sums the lines of an ordinary card up to the end date into one CardMargin, and prints a row of
 * 14 value columns when any units were counted. Column positions are settled first, because the
 * page header, the card rows and the total row all write by them. The sums for the total row
 * gather while card rows are printed, so that row can come only after the scan.
 */
#include "stock/MovementMargin.h"

#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "stock/IssueLineRevenue.h"
#include "stock/Prod_Det.h"
#include "stock/ReportHead.h"

namespace vx {

namespace {

// In the order code, store, name, measure; WriteMarginHeader pairs these entries with the column
// numbers by index.
constexpr HeadCell kTextHead[4] = {
    {7, nullptr, u" Kodas ", nullptr},
    {8, nullptr, u"Sandėlis", nullptr},
    {12, nullptr, u"Pavadinimas ", nullptr},
    {7, nullptr, u" Matas ", nullptr},
};
// Entry i heads column cValue + i. printRow and totals write by the same offsets, so an entry
// moved or added here means changing both of them and the 14 in layout.
constexpr HeadCell kValueHead[14] = {
    {9, u"Įsigijimo", u"  kaina  ", nullptr},
    {8, u" Likutis", u"-", u" Kiekis "},
    {9, nullptr, u"-", u"   Suma  "},  // row 2: the from date
    {8, u"   Gauta", u"-", u" Kiekis "},
    {9, u"savikaina", u"-", u"   Suma  "},
    {8, u" Išduota", u"-", u" Kiekis "},
    {9, u"savikaina", u"-", u"   Suma  "},
    {9, u"Pardavimo", u"  kaina  ", nullptr},
    {8, u" Išduota", u"-", nullptr},
    {9, u"pard.kain", u"-", nullptr},
    {6, u"Bendr.", u"-", u"   %  "},
    {9, u" pelnas  ", u"-", u"  Suma   "},
    {8, u" Likutis", u"-", u" Kiekis "},
    {9, nullptr, u"-", u"   Suma  "},  // row 2: the to date
};

// The seven accumulators of a card: units at its decimals, values in cents.
struct CardMargin {
    // 64 bits wide, so that the units of many lines can be added up before printRow narrows them
    // with clampUnits.
    int64_t OpenUnits = 0, InUnits = 0, OutUnits = 0;
    double OpenValue = 0, InValue = 0, OutCost = 0, OutRevenue = 0;
};

// Values are in cents as in CardMargin, but the q sums are decimal quantities, because the cards
// added together may keep different numbers of decimals.
struct MarginTotals {
    double Open = 0, In = 0, OutCost = 0, OutRevenue = 0, Closing = 0;
    double qOpen = 0, qIn = 0, qOut = 0, qOutSale = 0, qClosing = 0;
};

// The profit as a share of the cost, not of the revenue: revenue 150 on cost 100 gives 0.5. With
// no cost there is nothing to divide by and the cell stays empty.
QString marginText(double aRevenue, double aCost)
{
    return aCost != 0 ? Percent2Str((aRevenue - aCost) / aCost) : QString();
}

class MarginRun {
public:
    // The files, request, grids and hooks are kept by reference and must outlive the run. Invoices
    // and InvoiceLines are dereferenced here, so neither may be null.
    MarginRun(const MovementMarginFiles& aFiles, const MovementMarginRequest& aRequest, TReportGrids& aGrids,
              const RunHooks& aHooks)
        : files_(aFiles), req_(aRequest), grids_(aGrids), hooks_(aHooks), body_(aGrids.sgReportLines),
          revenue_(*aFiles.Invoices, *aFiles.InvoiceLines, aHooks, aFiles.Info)
    {
    }

    int run();

private:
    QStringList row() const { return QStringList(cols_, QString()); }
    TKeyNumber sortKey() const;
    void layout();
    void WriteMarginHeader();
    void WriteMarginSeparator();
    void card(const product_header_record_type& aCard);
    void printRow(const product_header_record_type& aCard, const CardMargin& m);
    void totals();

    const MovementMarginFiles& files_;
    const MovementMarginRequest& req_;
    TReportGrids& grids_;
    const RunHooks& hooks_;
    TStringGrid& body_;
    IssueLineRevenue revenue_;

    int cols_ = 1;
    // -1 marks a text column that is not shown. cValue has a real position once layout has run.
    int cCode = -1, cStore = -1, cName = -1, cMeasure = -1, cValue = -1;  // cValue: value column 0
    int head_ = 0;  // the page header's first row
    int found_ = 0;
    MarginTotals totals_;
};

// The scan reads the cards by this key, so it alone decides the order of the rows; nothing is
// sorted afterwards. CodeStore takes the default branch.
TKeyNumber MarginRun::sortKey() const
{
    switch (req_.Sort) {
    case MarginSort::StoreCode: return keys::PDHD::StoreProdCodeCtrlAcct;
    case MarginSort::Name: return keys::PDHD::Name;
    case MarginSort::Account: return keys::PDHD::CtrlAcctProdCodeStore;
    default: return keys::PDHD::ProdCodeStoreCtrlAcct;
    }
}

// Numbers the shown columns from 1, leaving column 0 unused. With code and name shown, cCode is 1,
// cName is 2, cStore and cMeasure are -1, cValue is 3 and cols_ is 17, the value columns being 3
// to 16.
void MarginRun::layout()
{
    int next = 1;
    const auto take = [&next](int& aCol, bool aPresent) { aCol = aPresent ? next++ : -1; };
    take(cCode, req_.ShowCode);
    take(cStore, req_.ShowStore);
    take(cName, req_.ShowName);
    take(cMeasure, req_.ShowMeasure);
    cValue = next;
    cols_ = next + 14;
    startReportGrids(grids_, cols_);
}

void MarginRun::WriteMarginHeader()
{
    grids_.sgTitle.appendRow({LtUpperCase(QStringLiteral("Atsargų judėjimo ataskaita (įsigijimo-pardavimo kainomis)"))});
    grids_.sgTitle.appendRow({QString()});
    std::vector<HeadColumn> columns;
    const int textCols[4] = {cCode, cStore, cName, cMeasure};
    // Positions start at 1, so this test drops just the columns marked -1.
    for (int i = 0; i < 4; ++i)
        if (textCols[i] > 0)
            columns.push_back({textCols[i], kTextHead[i]});
    for (int i = 0; i < 14; ++i)
        columns.push_back({cValue + i, kValueHead[i]});
    head_ = appendHeadRows(grids_.sgNewPage, cols_, columns);
    // The dates go in after the rows exist, one row below head_, over the value columns of the
    // opening balance (2) and the closing balance (13).
    grids_.sgNewPage.setCell(cValue + 2, head_ + 1, IntDate2Str4(req_.From));
    grids_.sgNewPage.setCell(cValue + 13, head_ + 1, IntDate2Str4(req_.To));
}

// Relies on head_, so WriteMarginHeader must have run before.
void MarginRun::WriteMarginSeparator() { appendHeadRowToBody(grids_, cols_, head_); }

void MarginRun::card(const product_header_record_type& c)
{
    if (c.Assembly != 'N')
        return;
    // Counted before its lines are read, so a card without movement still adds to the answer of
    // run though it prints no row.
    ++found_;
    CardMargin m;
    forCardLines(*files_.Lines, c, req_.To, [&](const product_line_record_type& l) {
        if (isKitLine(l) || isReservationLine(l))
            return true;
        // Units are stored as a whole number at the card's decimals: 250 at two decimals is 2.5,
        // and at a cost of 400 the line is worth 1000.
        const double cost = Fixed2Float(c.Decimal, l.Units) * l.Cost;
        // The revenue is sought before the period too, so its message shows there as well.
        const double sale = isIssueLine(l) ? revenue_.revenue(l, c.Decimal) : 0;
        // A line dated on From itself belongs to the period, not to the opening balance.
        const bool before = l.Date < req_.From;
        if (isReceiptLine(l)) {
            (before ? m.OpenUnits : m.InUnits) += l.Units;
            (before ? m.OpenValue : m.InValue) += cost;
        } else if (before) {
            // Any line that is not a receipt lowers the opening balance, at cost; its sales value
            // is dropped, since the report has no opening revenue.
            m.OpenUnits -= l.Units;
            m.OpenValue -= cost;
        } else {
            // Every other kind that got past the filter counts as issued, but revenue comes from
            // issue lines alone; the rest add 0 to OutRevenue.
            m.OutUnits += l.Units;
            m.OutCost += cost;
            m.OutRevenue += sale;
        }
        return true;
    });
    // Units decide, so a card whose earlier receipts and issues cancel out and which has no units
    // moved in the period is left out of both the body and the totals.
    if (m.OpenUnits != 0 || m.InUnits != 0 || m.OutUnits != 0)
        printRow(c, m);
}

// Derives the closing figures from the three unit sums and adds the card to the totals. Opening 10
// units worth 1000, receipts of 5 worth 600 and issues of 3 costing 330 close at 12 units worth
// 1270.
void MarginRun::printRow(const product_header_record_type& c, const CardMargin& m)
{
    const uint8_t d = c.Decimal;
    const int32_t open = clampUnits(m.OpenUnits), in = clampUnits(m.InUnits), out = clampUnits(m.OutUnits);
    // Summed in 64 bits and narrowed once, rather than built from the already narrowed figures
    // above.
    const int32_t closing = clampUnits(m.OpenUnits + m.InUnits - m.OutUnits);
    const int32_t acquired = clampUnits(m.OpenUnits + m.InUnits);
    const double closingValue = m.OpenValue + m.InValue - m.OutCost;
    const auto money = [](double v) { return Float2MoneyStr(PurchasePriceDecimals, v); };

    QStringList r = row();
    cardTextCells(c, {cCode, cStore, cName, cMeasure}, r);
    // The average cost of all that was there to issue, opening balance plus receipts: (1000 + 600)
    // / 15 is about 106.67. Zero units print a price of 0 instead of dividing.
    r[cValue] = money(acquired != 0 ? (m.OpenValue + m.InValue) / Fixed2Float(d, acquired) : 0);
    r[cValue + 1] = Fixed2String(d, open);
    r[cValue + 2] = money(m.OpenValue);
    r[cValue + 3] = Fixed2String(d, in);
    r[cValue + 4] = money(m.InValue);
    r[cValue + 5] = Fixed2String(d, out);
    r[cValue + 6] = money(m.OutCost);
    // The average sales price of the units issued, 0 when none were.
    r[cValue + 7] = money(out != 0 ? m.OutRevenue / Fixed2Float(d, out) : 0);
    r[cValue + 8] = Fixed2String(d, out);
    r[cValue + 9] = money(m.OutRevenue);
    r[cValue + 10] = marginText(m.OutRevenue, m.OutCost);
    r[cValue + 11] = money(m.OutRevenue - m.OutCost);
    r[cValue + 12] = Fixed2String(d, closing);
    r[cValue + 13] = money(closingValue);
    body_.appendRow(r);

    // The unrounded values are added, not the printed texts, so the total row may differ slightly
    // from the sum of the rows as shown.
    totals_.Open += m.OpenValue;
    totals_.In += m.InValue;
    totals_.OutCost += m.OutCost;
    totals_.OutRevenue += m.OutRevenue;
    totals_.Closing += closingValue;
    // Converted before adding, because raw units of different cards do not share a scale: 250 at
    // two decimals and 3 at none make 5.5.
    if (req_.QuantityTotals) {
        totals_.qOpen += Fixed2Float(d, open);
        totals_.qIn += Fixed2Float(d, in);
        totals_.qOut += Fixed2Float(d, out);
        totals_.qOutSale += Fixed2Float(d, out);
        totals_.qClosing += Fixed2Float(d, closing);
    }
}

// Prints the grand total in the CodeStore and Name orders; the other two end without one.
void MarginRun::totals()
{
    const MarginTotals& t = totals_;
    if (req_.Sort != MarginSort::CodeStore && req_.Sort != MarginSort::Name)
        return;
    // Looks at the values alone: when all five are zero there is no total row, whether or not
    // quantities are summed.
    if (t.Open == 0 && t.In == 0 && t.OutCost == 0 && t.OutRevenue == 0 && t.Closing == 0)
        return;
    WriteMarginSeparator();
    const auto money = [](double v) { return Float2MoneyStr(PurchasePriceDecimals, v); };
    QStringList r = row();
    // The caption takes the acquisition price column, which has no total; the sales price column
    // stays blank for the same reason.
    r[cValue] = QStringLiteral("IŠ VISO");
    r[cValue + 2] = money(t.Open);
    r[cValue + 4] = money(t.In);
    r[cValue + 6] = money(t.OutCost);
    r[cValue + 9] = money(t.OutRevenue);
    // Worked out anew from the summed revenue and cost, since the percentages of the cards cannot
    // be added.
    r[cValue + 10] = marginText(t.OutRevenue, t.OutCost);
    r[cValue + 11] = money(t.OutRevenue - t.OutCost);
    r[cValue + 13] = money(t.Closing);
    if (req_.QuantityTotals) {
        r[cValue + 1] = Float2Str(t.qOpen);
        r[cValue + 3] = Float2Str(t.qIn);
        r[cValue + 5] = Float2Str(t.qOut);
        r[cValue + 8] = Float2Str(t.qOutSale);
        r[cValue + 12] = Float2Str(t.qClosing);
    }
    body_.appendRow(r);
}

// The order matters: layout sets the columns the header needs, the header sets head_ for the
// separator, and totals needs the sums of the finished scan.
int MarginRun::run()
{
    layout();
    WriteMarginHeader();
    ProdCardScan scan(*files_.Cards, req_.Ranges, sortKey());
    scan.run(hooks_, [this](const product_header_record_type& c, int32_t) { card(c); });
    totals();
    return found_;
}

}  // namespace

int buildMovementMargin(const MovementMarginFiles& aFiles, const MovementMarginRequest& aRequest,
                        TReportGrids& aGrids, const RunHooks& aHooks)
{
    return MarginRun(aFiles, aRequest, aGrids, aHooks).run();
}

}  // namespace vx
