/*
 * Lays out two prints from a card's lines into report grids: the stock card of a date range and
 * the costing sheet of a kit. For the stock card the builder finds the index range to print, turns
 * each line into a print row and gathers the rows of one date in a sorted day collection; at each
 * change of date the day is merged, written and emptied. This relies on the lines standing in date
 * order with reservations last. The costing sheet walks the kit lines instead and loads each
 * component's card to price it. Both builders reset the grids first but leave the title rows they
 * find.
 */
#include "stock/Prod_DlgPrint.h"

#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/SysUtils.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dsc.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "stock/CardLines.h"
#include "stock/Prod_Det.h"

#include <algorithm>

namespace {

int rank(char aType)
{
    return aType == plLAYER ? 1 : aType == plRESERVATION ? 2 : 0;
}

}  // namespace

// Compares rank, then display number, then place in the card. Seq differs for each line of a card,
// so rows with the same rank and number, such as several layers, keep the card's order.
int32_t TDayCollection::Compare(const product_print_line_class_type* const& aKey1,
                                const product_print_line_class_type* const& aKey2) const
{
    const auto key = [](const product_print_line_class_type* p) {
        return std::tuple(rank(p->Line._Type), p->Line.ItemNo, p->Seq);
    };
    return key(aKey1) < key(aKey2) ? -1 : key(aKey2) < key(aKey1) ? 1 : 0;
}

namespace vx {

namespace {

// The marker column, four descriptive columns and three groups of units, price and sum: 1 + 4 + 9
// = 14. The kit sheet has the marker and seven columns.
constexpr int kCardColumns = 14;
constexpr int kKitColumns = 8;

QString dashes(int aCount) { return QString(aCount, u'-'); }

// The caption of a card-file item as the data description names it, without its accelerator.
QString cardCaption(const data_descr_type& aDescr, int aItem)
{
    // Items are numbered from 1 in the data description. The name carries its length in its first
    // byte, which is capped at the field's size so that a bad length cannot read past it.
    const uint8_t* name = aDescr.Items[aItem - 1].Name;
    const int length = std::min<int>(name[0], int(sizeof aDescr.Items[0].Name) - 1);
    return RemoveTildes(Kbl2String(QByteArray(reinterpret_cast<const char*>(name + 1), length))).trimmed();
}

// aUnits is a scaled whole number, so it is converted by its decimals before it is multiplied; the
// product is formatted without rounding the factors first.
QString value(uint8_t aDecimal, int32_t aUnits, double aCost)
{
    return Float2MoneyStr(PurchasePriceDecimals, Fixed2Float(aDecimal, aUnits) * aCost);
}

// sgTitle is left alone because the caller may already have put rows there.
void startGrids(TReportGrids& aGrids, int aColumns)
{
    aGrids.sgHeader.clear();
    aGrids.sgHeader.setColCount(aColumns);
    aGrids.sgHeader.setRowCount(1);
    for (TStringGrid* g : {&aGrids.sgNewPage, &aGrids.sgReportLines}) {
        g->clear();
        g->setColCount(aColumns);
        g->setRowCount(1);
        g->FixedCols = 1;
    }
    aGrids.Used[0] = aGrids.Used[1] = aGrids.Used[2] = aGrids.Used[3] = true;
}

// A row of the page header or body: the marker column empty, then the cells given.
void appendCells(TStringGrid& aGrid, int aColumns, const QStringList& aCells)
{
    QStringList row(aColumns);
    // Cells beyond the last column are dropped, and columns without a cell stay empty.
    for (int i = 0; i < aCells.size() && i + 1 < aColumns; ++i)
        row[i + 1] = aCells[i];
    aGrid.appendRow(row);
}

QStringList dashCells(std::initializer_list<int> aCounts)
{
    QStringList out;
    for (int n : aCounts)
        out << dashes(n);
    return out;
}

// Holds references to the lines and the body grid, so both must outlive it. row() makes a print
// row from a line, and printDay() consumes a day's collection of them.
class CardPrint {
public:
    CardPrint(const TProdCollection& aLines, TReportGrids& aGrids)
        : lines_(aLines), body_(aGrids.sgReportLines), decimal_(aLines.pcDecimal)
    {
    }

    // Merges the day's layers, writes its rows and leaves the collection empty for the next date.
    // The merge counts on the sort order: movements come before layers, so a layer can join a
    // movement's row or an earlier layer's.
    void printDay(TDayCollection& aDay, int32_t aDate)
    {
        // A layer of a cost already shown that day closes on that row.
        for (int32_t k = 1; k < aDay.Count();) {
            // For example, a receipt at cost 5 followed by layers of 10 units at 5 and 3 units at
            // 4: the first layer adds its 10 to the receipt's balance and disappears, the second
            // keeps its own row. Costs are compared exactly.
            product_print_line_class_type::line_type& l = aDay.At(k)->Line;
            int32_t into = -1;
            if (l._Type == plLAYER)
                for (int32_t j = 0; j < k && into < 0; ++j)
                    if (aDay.At(j)->Line.Cost == l.Cost)
                        into = j;
            if (into < 0) {
                ++k;
                continue;
            }
            aDay.At(into)->Line.OnHand += l.OnHand;
            // The next row moves into place k, so k is not advanced here. The reference l is dead
            // after this call.
            aDay.AtFree(k);
        }
        bool first = true;
        for (const product_print_line_class_type* p : aDay) {
            const product_print_line_class_type::line_type& l = p->Line;
            if (l._Type == plRESERVATION)
                continue;  // reserved units are not printed
            QStringList cells(kCardColumns - 1);
            if (l._Type != plLAYER)
                cells[0] = QString::number(l.ItemNo);
            // The date stands on the first printed row of the day; the following rows leave it
            // blank.
            if (first)
                cells[1] = IntDate2Str4(aDate);
            first = false;
            cells[2] = l.Doc.Code.text().trimmed();
            const QString customer = l.CustCode.text().trimmed();
            cells[3] = !l.Descr.isEmpty() && !customer.isEmpty() ? customer + u':' + l.Descr
                       : !l.Descr.isEmpty()                       ? l.Descr
                                                                  : customer;
            const int32_t amounts[] = {l.Purchased, l.Sold, l.OnHand};
            // Each amount fills three cells from 4 + 3 * i: received 4 to 6, used 7 to 9, balance
            // 10 to 12. One cost serves all three, which holds because a layer is merged just into
            // a row of equal cost. Amounts of zero or less stay blank.
            for (int i = 0; i < 3; ++i)
                if (amounts[i] > 0) {
                    cells[4 + 3 * i] = Fixed2String(decimal_, amounts[i]);
                    cells[5 + 3 * i] = Float2MoneyStr(PurchasePriceDecimals, l.Cost);
                    cells[6 + 3 * i] = value(decimal_, amounts[i], l.Cost);
                }
            appendCells(body_, kCardColumns, cells);
        }
        aDay.FreeAll();
    }

    // The units go into one of the four amounts; a line that is not a receipt, layer or
    // reservation counts as sold. The row copies what it prints, so merging changes the copy and
    // not the card's line.
    std::unique_ptr<product_print_line_class_type> row(int32_t aIndex) const
    {
        const product_line_record_type& s = lines_.Line(aIndex);
        auto p = std::make_unique<product_print_line_class_type>();
        product_print_line_class_type::line_type& l = p->Line;
        p->Seq = aIndex;
        l._Type = s._type;
        l.ItemNo = std::abs(int32_t(s.ItemNo));
        l.Cost = s.Cost;
        if (!isLayerLine(s)) {
            l.Doc = s.Doc;
            l.Descr = s.Descr.text().trimmed();
            l.CustCode = s.CustCode;
        }
        (isReceiptLine(s) ? l.Purchased : isLayerLine(s) ? l.OnHand : isReservationLine(s) ? l.Ordered : l.Sold) =
            s.Units;
        return p;
    }

private:
    const TProdCollection& lines_;
    TStringGrid& body_;
    uint8_t decimal_;
};

}  // namespace

// Starting from today and 0, each line can widen the range: with today as day 100, lines of days
// 80 and 120 give 80 to 120, and a single line of day 105 gives 100 to 105.
std::array<int32_t, 2> productCardPrintRange(const TProdCollection& aLines, int32_t aToday)
{
    std::array<int32_t, 2> range{aToday, 0};
    for (const product_line_class_type* l : aLines) {
        range[1] = std::max(range[1], l->Line.Date);
        range[0] = std::min(range[0], l->Line.Date);
    }
    return range;
}

// Needs aLines in date order with its layers computed, since the range is found by walking back
// from the end. The rows are then passed to CardPrint one date at a time.
void buildProductCardPrint(const TProdCollection& aLines, const ProductPrintCard& aCard, int32_t aFrom, int32_t aTo,
                           TReportGrids& aGrids, const RunHooks& aHooks)
{
    startGrids(aGrids, kCardColumns);
    const std::unique_ptr<data_descr_type> descr = DataDescrOf(dbPDHD);
    aGrids.sgTitle.appendRow({QStringLiteral("Atsargų apskaitos kortelė")});
    aGrids.sgTitle.appendRow({cardCaption(*descr, 2) + QStringLiteral(": ") + aCard.Code + QStringLiteral(",     ") +
                              cardCaption(*descr, 4) + QStringLiteral(": ") + aCard.Name + QStringLiteral(",     ") +
                              cardCaption(*descr, 10) + QStringLiteral(": ") + aCard.Measure});
    aGrids.sgHeader.setCell(0, 0, QStringLiteral("TEXT"));
    for (int c : {4, 7, 10})
        aGrids.sgHeader.setCell(c, 0, QStringLiteral("NUMBER"));

    TStringGrid& head = aGrids.sgNewPage;
    const QStringList rule = dashCells({4, 8, 16, 20, 8, 9, 9, 8, 9, 9, 8, 9, 9});
    appendCells(head, kCardColumns, rule);
    // Each group caption stands over the price cell, the middle one of its three.
    appendCells(head, kCardColumns,
                {"", "", "", "", "", QStringLiteral("  Gauta  "), "", "", QStringLiteral("Sunaudota"), "", "",
                 QStringLiteral(" Likutis "), ""});
    // The last nine cells repeat the dashes and so draw the line under the group captions, while
    // the first four columns already begin their two-row captions.
    appendCells(head, kCardColumns,
                QStringList{QStringLiteral("Eil."), QStringLiteral("  Data  "), QStringLiteral("   Dokumentas   "),
                            QStringLiteral("     Pastabos/      ")} +
                    rule.mid(4));
    QStringList captions{QStringLiteral("Nr. "), "", "", QStringLiteral("      Klientas      ")};
    for (int i = 0; i < 3; ++i)
        captions << QStringLiteral(" Kiekis ") << QStringLiteral("  Kaina  ") << QStringLiteral("   Suma  ");
    appendCells(head, kCardColumns, captions);
    appendCells(head, kCardColumns, rule);

    // Reservations stand after every movement and are not printed: the range is of the rest.
    int32_t moves = aLines.Count();
    while (moves > 0 && isReservationLine(aLines.Line(moves - 1)))
        --moves;
    int32_t last = moves - 1;
    // Ends on the last line dated no later than aTo, or at -1 when there is none.
    while (last >= 0 && aLines.Line(last).Date > aTo)
        --last;
    // The opening balance: the layers that close the day before aFrom.
    const int32_t opening = IncIntDate(aFrom, -1, 0, 0);
    int32_t before = moves - 1;
    while (before >= 0 && aLines.Line(before).Date > opening)
        --before;
    // Steps back over the closing layers to the movement before them, so that printing starts at
    // the first of those layers. With aFrom on day 10 and lines receipt day 8, two layers day 8,
    // issue day 12, before goes from 2 to 0 and first is 1: both layers open the print under day
    // 8. With nothing earlier than aFrom, before is -1 and first is 0.
    while (before >= 0 && isLayerLine(aLines.Line(before)))
        --before;
    const int32_t first = before + 1;

    // The range can be empty, with last before first; the progress length is then held at 0 and
    // the loop below does not run.
    aHooks.startProgress(std::max(0, last - first + 1), QStringLiteral("minutėlę..."));
    CardPrint print(aLines, aGrids);
    TDayCollection day;
    int32_t date = 0;
    for (int32_t i = first; i <= last; ++i) {
        const int32_t d = aLines.Line(i).Date;
        // A new date closes the day gathered so far; the count guards the first pass, when date is
        // not set yet. The final day has no successor to close it and is printed after the loop.
        if (day.Count() > 0 && d != date)
            print.printDay(day, date);
        date = d;
        static_cast<void>(day.Insert(print.row(i)));
        aHooks.step();
    }
    if (day.Count() > 0)
        print.printDay(day, date);
}

double lastReceiptCost(TVexaBtrieve& aCards, TVexaBtrieve& aLines, const code_type& aCtrlAcct,
                       const product_code_type& aProdCode, const code_type& aStore)
{
    // Has to come before the lines are loaded: it makes the component's card the current one in
    // aCards, and CardLines works from there.
    if (!findCard(aCards, aCtrlAcct, aProdCode, aStore))
        return 0;
    CardLines card(aCards, aLines);
    card.load();
    return card.latestReceiptCost();
}

void buildKitCostingSheet(const TProdCollection& aLines, const ProductPrintCard& aCard, TVexaBtrieve& aCards,
                          TVexaBtrieve& aCardLines, TReportGrids& aGrids)
{
    startGrids(aGrids, kKitColumns);
    aGrids.sgHeader.setCell(0, 0, QStringLiteral("TEXT"));
    aGrids.sgHeader.setCell(1, 0, QStringLiteral("TEXT"));
    aGrids.sgTitle.appendRow({QStringLiteral("KALKULIACINĖ KORTELĖ Nr. ") + aCard.Code +
                              QStringLiteral(",     Pavadinimas: ") + aCard.Name});
    TStringGrid& head = aGrids.sgNewPage;
    appendCells(head, kKitColumns, dashCells({4, 10, 10, 29, 8, 9, 9}));
    appendCells(head, kKitColumns,
                {QStringLiteral("Nr. "), QStringLiteral("   Kodas  "), QStringLiteral(" Sandėlis "),
                 QStringLiteral("      Aprašymas              "), QStringLiteral(" Kiekis "), QStringLiteral("  Kaina  "),
                 QStringLiteral("   Suma  ")});
    const QStringList closing = dashCells({4, 10, 10, 28, 8, 9, 9});
    appendCells(head, kKitColumns, closing);

    TStringGrid& body = aGrids.sgReportLines;
    double total = 0;
    int n = 0;
    for (const product_line_class_type* item : aLines) {
        const product_line_record_type& l = item->Line;
        if (!isKitLine(l))
            continue;
        // A component whose card or receipt is missing is priced at 0 and still gets its row. Each
        // call moves aCards to another card.
        const double price = lastReceiptCost(aCards, aCardLines, l.SetCtrlAcct, l.SetProdCode, l.SetStore);
        // The quantity is scaled by the component's own decimals, stored in the kit line, not by
        // those of the kit card.
        const double sum = Fixed2Float(l.SetDecimal, l.SetUnits) * price;
        // The total adds the sums before formatting, so it can differ in the last digit from the
        // printed rows added up.
        total += sum;
        // The number grows with printed rows, so lines of other kinds leave no gaps in it.
        appendCells(body, kKitColumns,
                    {QString::number(++n), Kbl2String(l.SetProdCode.raw()).trimmed(), l.SetStore.text().trimmed(),
                     l.SetDescr.text().trimmed(), Fixed2String(l.SetDecimal, l.SetUnits),
                     Float2MoneyStr(PurchasePriceDecimals, price), Float2MoneyStr(PurchasePriceDecimals, sum)});
    }
    appendCells(body, kKitColumns, closing);
    // The total goes in the seventh cell, under the sums.
    appendCells(body, kKitColumns, {"", "", "", "", "", "", Float2MoneyStr(PurchasePriceDecimals, total)});
    for (const char* signature : {"Direktorius__________________", "Vyr.buhalteris__________________",
                                  "Gam.vedėjas_____________________"}) {
        // An empty row before each signature leaves room to sign; the text goes in the wide
        // description column.
        appendCells(body, kKitColumns, {});
        appendCells(body, kKitColumns, {"", "", "", QString::fromUtf8(signature)});
    }
}

}  // namespace vx
