/*
 * Builds the purchase and sale report: it sums the stock lines of a period into rows, groups and
 * totals and writes them to the report grids. run goes over the lines twice. The first pass
 * selects lines and keeps their sort keys and record positions; the second fetches them in the
 * mode's order, and read values a line, adds it to a row of the open group and closes that group
 * when the key changes. What is sorted, grouped and told apart comes from the ModeShape of the
 * mode. Cards, documents, tax codes and names are cached for the run.
 */
#include "stock/PurchaseSale.h"

#include "data/Acct_Dat.h"
#include "data/ByValue.h"
#include "data/Collect.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Dedu_Dat.h"
#include "data/DocStatus.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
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
#include "stock/Prod_Det.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// One selected stock line, kept for the second pass by its record position.
struct ps_activity_class_type {
    QByteArray Sort;  // the line's place in the mode's order
    int32_t RecNo;
};

class TlnCollection : public TSortedCollection<ps_activity_class_type> {
public:
    TlnCollection() : TSortedCollection(1, 1, vx::CollectionCap::Uncapped) {}
    int32_t Compare(const ps_activity_class_type* const& a, const ps_activity_class_type* const& b) const override
    {
        // Lines with equal sort keys are ordered by record position, so two different records do
        // not compare equal and the order is repeatable on the same data.
        const int32_t c = vx::threeWay(a->Sort, b->Sort);
        return c != 0 ? c : vx::threeWay(a->RecNo, b->RecNo);
    }
};

namespace vx {

namespace {

// Sort item -> internal mode, without and with "Tik sumas"; -1: the item cannot be chosen.
struct SortModeRow {
    int Mode, SumsMode;
    bool PriceSplit;
};
// Indexed by the sort item. Item 3, for instance, gives mode 3, or mode 10 when sums are asked
// for; item 9 is mode 4 again, but with rows split by price. purchaseSaleSumsAllowed refuses sums
// for items 7 and 9, and their two modes are equal.
constexpr SortModeRow kSortModes[] = {
    {0, 2, false},  {1, 1, false}, {-1, -1, false}, {3, 10, false}, {4, 8, false}, {5, 5, false},
    {6, 6, false},  {7, 7, false}, {-1, -1, false}, {4, 4, true},   {-1, -1, false},
};

enum Field : uint8_t { fCode, fStore, fAcct, fCust, fProp, fDate };

// What a mode reads in which order, what closes a group and what makes a row.
struct ModeShape {
    std::vector<Field> Order;  // of the lines
    std::vector<Field> Group;  // a change of these closes the group
    std::vector<Field> Row;    // the fields that tell rows apart (the others are left empty)
    bool CustFirst = false;    // rows ordered by partner first
};

// Group has to be a set of fields that Order brings together, since read closes a group at the
// first line with another key; a group with scattered lines would be printed several times. In
// byStore, Order starts with store and code and Group holds the same two, so their different
// sequence there does no harm. Modes 0 and 2 share byCode and differ in what is printed.
const ModeShape& shapeOf(int aMode)
{
    static const ModeShape byCode{{fCode, fStore, fAcct, fDate}, {fCode, fStore}, {fAcct, fCust}};
    static const ModeShape byCust{{fCust}, {fCust}, {fCode, fStore, fAcct}, true};
    static const ModeShape byStore{{fStore, fCode, fAcct, fDate}, {fCode, fStore}, {fAcct, fCust}};
    static const ModeShape byAcct{{fAcct, fCode, fStore, fDate}, {fAcct}, {fCode, fStore}};
    static const ModeShape byProp{{fProp, fStore, fCode, fAcct, fDate}, {fProp}, {fCode, fStore, fAcct}};
    static const ModeShape byRevenue{{fProp, fStore, fCode, fAcct, fDate}, {fProp}, {fCode, fStore, fAcct, fCust}};
    static const ModeShape acctSums{{fAcct, fDate}, {}, {fAcct}};
    static const ModeShape storeSums{{fStore, fCode, fAcct, fDate}, {fStore}, {fCode, fStore, fAcct}};
    switch (aMode) {
    case 1: return byCust;
    case 3: return byStore;
    case 4: return byAcct;
    case 5:
    case 6: return byProp;
    case 7: return byRevenue;
    case 8: return acctSums;
    case 10: return storeSums;
    default: return byCode;
    }
}

// Cutting or zero-filling to a fixed length keeps the fields of a joined key aligned. Without it
// the bytes of the next field would move up behind a short code and be compared with the rest of a
// longer one.
QByteArray padded(QByteArray aSort, int aLength)
{
    aSort.truncate(aLength);
    aSort.append(QByteArray(aLength - aSort.size(), '\0'));
    return aSort;
}
QByteArray codeSort(const code_type& c) { return padded(Code2SortString(c), 10); }
QByteArray prodSort(const product_code_type& c) { return padded(SortString(c.raw()), 13); }
// Flipping the sign bit and writing the high byte first makes byte order equal number order: -1
// becomes 7F FF ... FF and 0 becomes 80 00 ... 00, so -1 sorts first. The date and the negated
// price in read depend on this.
QByteArray bigEndian(int64_t aValue)
{
    QByteArray b(8, '\0');
    const uint64_t u = uint64_t(aValue) ^ (uint64_t(1) << 63);
    for (int i = 0; i < 8; ++i)
        b[i] = char(u >> (56 - 8 * i));
    return b;
}
// An open bound becomes the lowest or the highest byte string, so the callers can compare without
// a special case. A given bound is upper-cased and filled to the same length as the codes it is
// compared with.
QByteArray boundSort(const QString& aText, int aLength, bool aUpper)
{
    if (aText.isEmpty())
        return QByteArray(aLength, aUpper ? char(0xFF) : '\0');
    return padded(SortString(String2Kbl(LtUpperCase(aText))), aLength).left(aLength);
}
bool sameStore(const code_type& a, const code_type& b) { return a.raw() == b.raw(); }
bool isReceipt(char aKind) { return aKind == plRECEIPT; }
bool isIssue(char aKind) { return aKind == plFREE_ISSUE || aKind == plFIFO_ISSUE || aKind == plLIFO_ISSUE; }

// Units of aFrom decimals in aTo decimals, halves away from zero.
int64_t rescaledUnits(int64_t aUnits, uint8_t aFrom, uint8_t aTo)
{
    for (; aFrom < aTo; ++aFrom)
        aUnits *= 10;
    // Half of ten is added with the sign of the value before the division, which cuts toward zero:
    // 15 at one decimal becomes (15 + 5) / 10 = 2, and -15 becomes -2.
    for (; aFrom > aTo; --aFrom)
        aUnits = (aUnits + (aUnits < 0 ? -5 : 5)) / 10;
    return aUnits;
}

// One report row: the sums of the lines that share its key, its units in its own decimals.
struct Row {
    code_type CtrlAcct{}, Store{}, CustCode{}, Proprty{};
    product_code_type ProdCode{};
    uint8_t Decimal = 0;
    int64_t Purchased = 0, Sold = 0;
    double aWeight[2]{}, bWeight[2]{};  // net, gross: in, out
    // By index: 0 paid for purchases, 1 the purchase tax, 2 the cost of the goods acquired, 3 sale
    // proceeds, 4 the sales tax, 5 the cost of the goods issued, 6 profit as revenue less cost, 7
    // the tax on the cost. value fills these, and writeRow and writeTotal print them by the same
    // index.
    double Amnt[8]{};
    // Movements that cancel out in units and amounts also make a zero row, which closeGroup drops;
    // weights are not looked at.
    bool zero() const
    {
        return Purchased == 0 && Sold == 0 && std::all_of(std::begin(Amnt), std::end(Amnt), [](double a) { return a == 0; });
    }
    // Cards of other decimals meet in one row or total: the sum keeps the finer decimals, so
    // that no units are lost before the row or total is shown.
    void add(const Row& o)
    {
        // While the sum holds no units its decimals mean nothing, so it takes those of the added
        // row. After that the finer side wins: 15 at one decimal plus 250 at two becomes 150 + 250
        // = 400 at two, that is 4.00.
        if (Purchased == 0 && Sold == 0)
            Decimal = o.Decimal;
        if (o.Decimal > Decimal) {
            Purchased = rescaledUnits(Purchased, Decimal, o.Decimal);
            Sold = rescaledUnits(Sold, Decimal, o.Decimal);
            Decimal = o.Decimal;
        }
        Purchased += rescaledUnits(o.Purchased, o.Decimal, Decimal);
        Sold += rescaledUnits(o.Sold, o.Decimal, Decimal);
        for (int i = 0; i < 2; ++i) {
            aWeight[i] += o.aWeight[i];
            bWeight[i] += o.bWeight[i];
        }
        for (int i = 0; i < 8; ++i)
            Amnt[i] += o.Amnt[i];
    }
    bool weightless() const { return aWeight[0] == 0 && aWeight[1] == 0 && bWeight[0] == 0 && bWeight[1] == 0; }
};

// A purchase as the report values its lines: read once.
struct PurchaseDoc {
    purchase_header_record_type Head{};
    // The base over which value spreads the document's amount and tax: a line takes the part that
    // its own cost has in this sum.
    double S = 0;        // the sum of its lines at unit cost, cents
    double Vat = 0;      // the VAT after its correction, cents
    char TaxMode = 0;    // of its tax code; 0 without one
    std::optional<deduction_record_type> Tax;
};

// A sales invoice with its lines merged by card: read once.
struct InvoiceDoc {
    invoice_header_record_type Head{};
    std::map<QByteArray, invoice_detail_record_type> Lines;  // by control account, code, store
    std::map<QByteArray, int64_t> Litres;
};

QByteArray cardKey(const code_type& a, const product_code_type& c, const code_type& s)
{
    return a.raw() + '\x01' + c.raw() + '\x01' + s.raw();
}

class PurchaseSaleRun {
public:
    PurchaseSaleRun(const PurchaseSaleFiles& aFiles, const PurchaseSaleRequest& aRequest, TReportGrids& aGrids,
                    const RunHooks& aHooks)
        : f_(aFiles), req_(aRequest), grids_(aGrids), hooks_(aHooks), body_(aGrids.sgReportLines),
          scan_(*aFiles.Cards, aRequest.Ranges, keys::PDHD::CtrlAcctProdCodeStore), noName_(withoutName(aRequest.Ranges)),
          lineScan_(*aFiles.Cards, noName_, keys::PDHD::CtrlAcctProdCodeStore)
    {
        // An item outside 0 to 10 is taken as the nearest end, and an item that cannot be chosen
        // falls back to mode 0 below, so shapeOf gets a mode from the table.
        const SortModeRow& m = kSortModes[std::clamp(aRequest.SortItem, 0, 10)];
        const bool sums = aRequest.Sums && purchaseSaleSumsAllowed(aRequest.SortItem);
        mode_ = sums ? m.SumsMode : m.Mode;
        priceSplit_ = m.PriceSplit;
        if (mode_ < 0)
            mode_ = 0;
        sums_ = sums;
        shape_ = &shapeOf(mode_);
        litres_ = byteAt(DefaultInvoice, gnrl::LitreModeAt) == 7 && (byteAt(DefaultInvoice, gnrl::LitreFlagsAt) >> 4) == 1;
        frCust_ = boundSort(aRequest.FrCust, 10, false);
        toCust_ = boundSort(aRequest.ToCust, 10, true);
        // An empty byte array means that no partner is excluded; boundSort would turn empty text
        // into a key of zero bytes, which selected would then compare as a real code.
        without_ = aRequest.WithoutCust.trimmed().isEmpty() ? QByteArray() : boundSort(aRequest.WithoutCust, 10, false);
        weights_ = aRequest.Weights != WeightRows::None;
    }

    int run();

private:
    static ProdRanges withoutName(ProdRanges r)
    {
        r[prName] = {};
        return r;
    }
    bool acqBlock() const { return req_.Purchases || req_.Others; }
    bool issueBlock() const { return req_.Sales || req_.Others; }
    bool custRows() const { return mode_ == 0 || mode_ == 2 || mode_ == 3; }

    const product_header_record_type* card(const product_line_record_type& aLine);
    bool selected(const product_line_record_type& aLine);
    QByteArray fieldSort(Field aField, const product_line_record_type& aLine, const code_type& aProp) const;
    code_type propertyOf(const product_line_record_type& aLine);
    QByteArray keyOf(const std::vector<Field>& aFields, const product_line_record_type& aLine,
                     const code_type& aProp) const;
    void showStatus(const product_line_record_type& aLine);

    void layout();
    QStringList row() const { return QStringList(cols_, QString()); }
    void separator();

    void read(const product_line_record_type& aLine, const code_type& aProp);
    void value(const product_line_record_type& aLine, Row& aRow);
    PurchaseDoc* purchase(const long_code_type& aCode);
    InvoiceDoc* invoice(const long_code_type& aCode);
    const deduction_record_type* taxCode(const code_type& aCode);
    double costTax(const product_line_record_type& aLine, double c, double G, double V, char aSoldMode, bool& aPMode);
    std::optional<long_doc_type> sourceOf(const product_line_record_type& aLine);

    void closeGroup();
    void writeRow(const Row& r, bool aFirst);
    void writeTotal(const QString& aCaption, int aCaptionCol, const QString& aName, const Row& aSums, uint8_t aDecimal,
                    bool aUnits, bool aAcqUnits, bool aWeights, const char* aMark);
    QString nameOfCust(const code_type& aCode);
    QString nameOfAcct(const code_type& aCode);

    const PurchaseSaleFiles& f_;
    const PurchaseSaleRequest& req_;
    TReportGrids& grids_;
    const RunHooks& hooks_;
    TStringGrid& body_;
    ProdCardScan scan_;
    // Must be declared before lineScan_, which the constructor builds from it, because members are
    // initialized in the order of declaration.
    ProdRanges noName_;
    ProdCardScan lineScan_;
    int mode_ = 0;
    bool priceSplit_ = false, sums_ = false, litres_ = false, weights_ = false;
    const ModeShape* shape_ = nullptr;
    QByteArray frCust_, toCust_, without_;

    // The caches keep failed lookups too, as an empty optional, a null pointer or an empty name,
    // so a missing record is searched for once. Pointers handed out stay valid for the run,
    // because map entries do not move and nothing is erased from these maps.
    std::map<QByteArray, std::optional<product_header_record_type>> cards_;
    std::map<QByteArray, std::unique_ptr<PurchaseDoc>> purchases_;
    std::map<QByteArray, std::unique_ptr<InvoiceDoc>> invoices_;
    std::map<QByteArray, std::optional<deduction_record_type>> taxCodes_;
    std::map<QByteArray, std::vector<std::pair<int32_t, long_doc_type>>> receipts_;  // a card's receipt lines
    std::map<QByteArray, QString> custNames_, acctNames_;

    int cols_ = 1;
    // A column number of -1 means the column is absent. Column 0 holds the row marks, so the tests
    // for a shown column use > 0.
    int cCode = -1, cStore = -1, cAcct = -1, cName = -1, cUnit = -1;
    int cAUnits = -1, cPaid = -1, cAVat = -1, cACost = -1, cAW1 = -1, cAW2 = -1;
    int cSUnits = -1, cProceeds = -1, cSVat = -1, cSCost = -1, cProfit = -1, cPct = -1, cSW1 = -1, cSW2 = -1;
    std::vector<int> widths_;

    // The open group.
    bool open_ = false;
    QByteArray groupKey_;
    // The first line of the group. closeGroup takes the codes for the caption from it, as the rows
    // may have those fields left empty.
    product_line_record_type groupLine_{};
    code_type groupProp_{};
    std::map<QByteArray, Row> rows_;
    uint8_t lastDecimal_ = 0;
    // Store totals (mode 3) and the grand totals.
    Row store_{}, grand_{};
    uint8_t grandDecimal_ = 0;  // the card's of the last group's last row
    code_type storeCode_{};
    bool storeOpen_ = false;
    int storesPrinted_ = 0;
    int printed_ = 0;
};

const product_header_record_type* PurchaseSaleRun::card(const product_line_record_type& l)
{
    const QByteArray key = cardKey(l.CtrlAcct, l.ProdCode, l.Store);
    auto it = cards_.find(key);
    if (it == cards_.end()) {
        std::optional<product_header_record_type> c;
        if (findCard(*f_.Cards, l.CtrlAcct, l.ProdCode, l.Store))
            c = rec<product_header_record_type>(*f_.Cards);
        it = cards_.emplace(key, c).first;
    }
    return it->second.has_value() ? &*it->second : nullptr;
}

bool PurchaseSaleRun::selected(const product_line_record_type& l)
{
    // Both dates are inclusive. The tests on the line itself come before the card lookup, which
    // may have to read the card file.
    if (l.Date < req_.FrDate || l.Date > req_.ToDate)
        return false;
    const QByteArray cust = codeSort(l.CustCode);
    if (cust < frCust_ || cust > toCust_)
        return false;
    if (!without_.isEmpty() && cust == without_)
        return false;
    if (const product_header_record_type* c = card(l))
        return scan_.inRange(*c);
    // Without a card the name range cannot apply: the line's own key is tested.
    product_header_record_type probe{};
    probe.CtrlAcct = l.CtrlAcct;
    probe.ProdCode = l.ProdCode;
    probe.Store = l.Store;
    return lineScan_.inRange(probe);
}

code_type PurchaseSaleRun::propertyOf(const product_line_record_type& l)
{
    // Stays empty in modes that do not group by it, and when the customer or the card is not
    // found; in modes 5 to 7 such lines gather under a blank property. run calls this for a line
    // in both passes, and the two results must agree, since the first sets the order and the
    // second the group key.
    code_type p{};
    if (mode_ == 5 || mode_ == 6) {
        // Upper case makes codes that differ in case alone one group.
        if (findEqual(*f_.Customers, keys::CUST::Code, l.CustCode.Chars, sizeof l.CustCode.Chars))
            p.setText(LtUpperCase(rec<customer_record_type>(*f_.Customers).Proprty.text()));
    } else if (mode_ == 7) {
        if (const product_header_record_type* c = card(l))
            p = c->RevenueAcct;
    }
    return p;
}

QByteArray PurchaseSaleRun::fieldSort(Field aField, const product_line_record_type& l, const code_type& aProp) const
{
    // Widths are fixed by field: 13 bytes for a product code, 10 for the other codes and 8 for the
    // date. A sort key in the byCode order is thus 13 + 10 + 10 + 8 = 41 bytes long.
    switch (aField) {
    case fCode: return prodSort(l.ProdCode);
    case fStore: return codeSort(l.Store);
    case fAcct: return codeSort(l.CtrlAcct);
    case fCust: return codeSort(l.CustCode);
    case fProp: return codeSort(aProp);
    case fDate: return bigEndian(l.Date);
    }
    return {};
}

QByteArray PurchaseSaleRun::keyOf(const std::vector<Field>& aFields, const product_line_record_type& l,
                                  const code_type& aProp) const
{
    QByteArray k;
    for (Field f : aFields)
        k += fieldSort(f, l, aProp);
    return k;
}

void PurchaseSaleRun::showStatus(const product_line_record_type& l)
{
    QString s;
    if (mode_ >= 5 && mode_ <= 8)
        s = l.CustCode.text().trimmed() + QStringLiteral(": ");
    s += l.CtrlAcct.text().trimmed() + u':' + l.ProdCode.text().trimmed() + u':' + l.Store.text().trimmed() + u' ' +
         IntDate2Str(l.Date) + u' ' + QString::number(l.No);
    hooks_.showStatus(s);
}

// ---- layout ----

void PurchaseSaleRun::layout()
{
    // Columns are numbered from 1 in the order of the take calls, with absent ones skipped. With
    // code and name shown, purchases alone and no weights, cCode is 1, cName 2, cAUnits 3 and
    // cProfit 7. widths_ grows in step, so widths_[c] is the width of column c; entry 0 belongs to
    // the mark column.
    int next = 1;
    widths_.assign(1, 0);
    const auto take = [&](int& aCol, bool aPresent, int aWidth) {
        aCol = aPresent ? next++ : -1;
        if (aPresent)
            widths_.push_back(aWidth);
    };
    take(cCode, req_.ShowCode, 7);
    take(cStore, req_.ShowStore, 8);
    take(cAcct, req_.ShowCtrlAcct, 8);
    take(cName, req_.ShowName, 12);
    take(cUnit, req_.ShowMeasure, 7);
    const int firstNumber = next;
    take(cAUnits, acqBlock(), 8);
    take(cPaid, acqBlock(), 8);
    take(cAVat, acqBlock(), 9);
    take(cACost, acqBlock(), 9);
    take(cAW1, acqBlock() && weights_, 8);
    take(cAW2, acqBlock() && weights_, 8);
    take(cSUnits, issueBlock(), 8);
    take(cProceeds, issueBlock(), 8);
    take(cSVat, issueBlock(), 9);
    take(cSCost, issueBlock(), 10);
    take(cProfit, true, 8);
    take(cPct, req_.ShowPercent, 5);
    take(cSW1, issueBlock() && weights_, 8);
    take(cSW2, issueBlock() && weights_, 8);
    cols_ = next;

    grids_.sgTitle.setColCount(std::max(1, grids_.sgTitle.ColCount()));
    grids_.sgTitle.appendRow({LtUpperCase(QStringLiteral("Atsargų įsigijimo (išdavimo) ataskaita"))});
    grids_.sgTitle.appendRow({QStringLiteral("NUO ") + IntDate2Str4(req_.FrDate) + QStringLiteral(" IKI ") +
                              IntDate2Str4(req_.ToDate)});

    TStringGrid& kinds = grids_.sgHeader;
    kinds.clear();
    kinds.setColCount(15);
    kinds.setRowCount(1);
    // This grid has no mark column, hence c - 1. It is fixed at 15 columns, so a column beyond
    // that gets no kind.
    for (int c : {cCode, cStore, cAcct, cName, cUnit})
        if (c > 0 && c - 1 < 15)
            kinds.setCell(c - 1, 0, QStringLiteral("TEXT"));
    for (int c : {firstNumber, firstNumber + 4})
        if (c < cols_ && c - 1 < 15)
            kinds.setCell(c - 1, 0, QStringLiteral("NUMBER"));

    TStringGrid& head = grids_.sgNewPage;
    head.clear();
    head.setColCount(cols_);
    head.setRowCount(1);
    head.FixedCols = 1;
    std::vector<QStringList> rows(5, row());
    const QString w1 = req_.Packaging ? QStringLiteral(" Popier.") : QStringLiteral(" Svoris ");
    const QString w2 = req_.Packaging ? QStringLiteral("Plastik.") : QStringLiteral(" Brutto ");
    // Row 2 and row 4 of each column; rows 1, 3 (text columns: the caption in row 3) and 5 are rules.
    struct Head {
        int Col;
        const char* Row2;
        const char* Caption;
        bool Text;
    };
    const Head heads[] = {
        {cCode, "", " Kodas ", true},          {cStore, "", "Sandėlis", true},
        {cAcct, "", "Kontr.s.", true},         {cName, "", "Pavadinimas ", true},
        {cUnit, "", " Matas ", true},          {cAUnits, "", " Kiekis ", false},
        {cPaid, "Įsigyta ", "Sumokėta", false}, {cAVat, "", "Mokesčiai", false},
        {cACost, "", "Savikaina", false},      {cSUnits, "", " Kiekis ", false},
        {cProceeds, "Išduota ", "Įplaukos", false}, {cSVat, "", "Mokesčiai", false},
        {cSCost, "(nurašyta)", " Savikaina", false}, {cProfit, "", " Pelnas ", false},
        {cPct, "", "  %  ", false},
    };
    const auto blank = [this](int c) { return QString(widths_[std::size_t(c)], u' '); };
    const auto rule = [this](int c) { return QString(widths_[std::size_t(c)], u'-'); };
    for (const Head& h : heads) {
        if (h.Col < 0)
            continue;
        const int c = h.Col;
        rows[0][c] = rows[4][c] = rule(c);
        rows[1][c] = *h.Row2 ? QString::fromUtf8(h.Row2) : blank(c);
        if (h.Text) {
            rows[2][c] = QString::fromUtf8(h.Caption);
            rows[3][c] = blank(c);
        } else {
            rows[2][c] = rule(c);
            rows[3][c] = QString::fromUtf8(h.Caption);
        }
    }
    for (auto [c, caption] : {std::pair{cAW1, w1}, {cAW2, w2}, {cSW1, w1}, {cSW2, w2}}) {
        if (c < 0)
            continue;
        rows[0][c] = rows[2][c] = rows[4][c] = rule(c);
        rows[1][c] = blank(c);
        rows[3][c] = caption;
    }
    for (const QStringList& r : rows)
        head.appendRow(r);

    body_.clear();
    body_.setColCount(cols_);
    body_.setRowCount(1);
    body_.FixedCols = 1;
    grids_.Used[0] = grids_.Used[1] = grids_.Used[2] = grids_.Used[3] = true;
}

void PurchaseSaleRun::separator()
{
    QStringList r = row();
    for (int c = 1; c < cols_; ++c)
        r[c] = QString(widths_[std::size_t(c)], u'-');
    body_.appendRow(r);
}

// ---- documents ----

PurchaseDoc* PurchaseSaleRun::purchase(const long_code_type& aCode)
{
    const QByteArray key = aCode.raw();
    auto it = purchases_.find(key);
    if (it != purchases_.end())
        return it->second.get();
    std::unique_ptr<PurchaseDoc> d;
    if (findEqual(*f_.Purchases, keys::PCHD::PrchCode, aCode.Chars, sizeof aCode.Chars)) {
        d = std::make_unique<PurchaseDoc>();
        d->Head = rec<purchase_header_record_type>(*f_.Purchases);
        // The key buffer holds the document code followed by zeros, so the search starts at the
        // document's first line; the walk ends at the first line with another code.
        TKeyBuff k{};
        std::memcpy(k, aCode.Chars, sizeof aCode.Chars);
        purchase_detail_record_type pl{};
        int32_t ref = 0;
        for (f_.PurchaseLines->SearchRecord(keys::PCLN::PrchCodeLineNo, k, ref, &pl);
             f_.PurchaseLines->IsamOK && std::memcmp(pl.PrchCode.Chars, aCode.Chars, sizeof aCode.Chars) == 0;
             f_.PurchaseLines->xNextRecord(keys::PCLN::PrchCodeLineNo, k, ref, &pl))
            d->S += Fixed2Float(pl.Decimal, pl.Quantity) * pl.UnitCost;
        d->Vat = Money2CentsFloat(ApplyPaySpec('+', d->Head.ExtraTax, d->Head.Tax.Amnt));
        if (const deduction_record_type* t = taxCode(d->Head.Tax.Code)) {
            d->Tax = *t;
            d->TaxMode = t->Mode;
        }
    }
    return purchases_.emplace(key, std::move(d)).first->second.get();
}

const deduction_record_type* PurchaseSaleRun::taxCode(const code_type& aCode)
{
    if (aCode.raw().trimmed().isEmpty())
        return nullptr;
    auto it = taxCodes_.find(aCode.raw());
    if (it == taxCodes_.end()) {
        std::optional<deduction_record_type> t;
        if (findEqual(*f_.TaxCodes, keys::WDED::Code, aCode.Chars, sizeof aCode.Chars))
            t = rec<deduction_record_type>(*f_.TaxCodes);
        it = taxCodes_.emplace(aCode.raw(), t).first;
    }
    return it->second.has_value() ? &*it->second : nullptr;
}

InvoiceDoc* PurchaseSaleRun::invoice(const long_code_type& aCode)
{
    const QByteArray key = aCode.raw();
    auto it = invoices_.find(key);
    if (it != invoices_.end())
        return it->second.get();
    std::unique_ptr<InvoiceDoc> d;
    if (findEqual(*f_.Invoices, keys::INVC::InvCode, aCode.Chars, sizeof aCode.Chars)) {
        d = std::make_unique<InvoiceDoc>();
        d->Head = rec<invoice_header_record_type>(*f_.Invoices);
        TKeyBuff k{};
        std::memcpy(k, aCode.Chars, sizeof aCode.Chars);
        invoice_detail_record_type il{};
        int32_t ref = 0;
        for (f_.InvoiceLines->SearchRecord(keys::INLN::InvCodeLineNo, k, ref, &il);
             f_.InvoiceLines->IsamOK && std::memcmp(il.InvCode.Chars, aCode.Chars, sizeof aCode.Chars) == 0;
             f_.InvoiceLines->xNextRecord(keys::INLN::InvCodeLineNo, k, ref, &il)) {
            const QByteArray ck = cardKey(il.Item.CtrlAcct, il.Item.ProdCode, il.Item.Store);
            auto found = d->Lines.find(ck);
            if (found == d->Lines.end()) {
                d->Lines.emplace(ck, il);
                continue;
            }
            // Several lines of one card are one: amounts weighted by the units.
            invoice_detail_record_type& m = found->second;
            // The unit figures are averaged by units, so that units times price stays the sum of
            // the lines: 2 units at 10 and 3 at 20 give (20 + 60) / 5 = 16, and 5 times 16 is 80
            // again. When the units cancel out the plain mean is used, which avoids a division by
            // zero.
            const double u1 = m.Item.Units, u2 = il.Item.Units, u = u1 + u2;
            const auto mix = [&](double a, double b) { return u != 0 ? (a * u1 + b * u2) / u : (a + b) / 2; };
            m.UnitSale.Price = mix(m.UnitSale.Price, il.UnitSale.Price);
            m.UnitSale.DiscAmnt = mix(m.UnitSale.DiscAmnt, il.UnitSale.DiscAmnt);
            m.UnitSale.Tax.Amnt = mix(m.UnitSale.Tax.Amnt, il.UnitSale.Tax.Amnt);
            m.UnitSale.Revenue = mix(m.UnitSale.Revenue, il.UnitSale.Revenue);
            m.Prch.UnitCost = mix(m.Prch.UnitCost, il.Prch.UnitCost);
            // The litres of both lines are summed before m changes and then stored in m's
            // decimals. The density follows from the new totals: 800 units in 1000 litres give 800
            // * 1000 / 1000 = 800.
            const double litres = Fixed2Float(m.Ltr.Decimal, m.Ltr.Qty) + Fixed2Float(il.Ltr.Decimal, il.Ltr.Qty);
            m.Item.Units += il.Item.Units;
            m.Ltr.Qty = Float2Fixed(m.Ltr.Decimal, litres);
            if (litres_ && litres > 0)
                m.Ltr.Density = Fixed2Float(m.Item.Decimal, m.Item.Units) * 1000 / litres;
        }
    }
    return invoices_.emplace(key, std::move(d)).first->second.get();
}

std::optional<long_doc_type> PurchaseSaleRun::sourceOf(const product_line_record_type& l)
{
    const QByteArray key = cardKey(l.CtrlAcct, l.ProdCode, l.Store);
    auto it = receipts_.find(key);
    if (it == receipts_.end()) {
        std::vector<std::pair<int32_t, long_doc_type>> list;
        product_line_record_type r{};
        r.CtrlAcct = l.CtrlAcct;
        r.ProdCode = l.ProdCode;
        r.Store = l.Store;
        TKeyBuff k{};
        // The copy takes the three key fields in one piece, which relies on their lying next to
        // each other in the record, in the order of the key.
        std::memcpy(k, &r.CtrlAcct, sizeof r.CtrlAcct + sizeof r.ProdCode + sizeof r.Store);
        int32_t ref = 0;
        TVexaBtrieve& lines = *f_.Lines;
        // The card's lines are walked once and its receipts kept, so later issues of the same card
        // are answered from memory. The second pass of run fetches its lines by position, so
        // moving through the same file here does not disturb it.
        for (lines.SearchRecord(keys::PDLN::CtrlAcctProdCodeStoreDateNo, k, ref, &r);
             lines.IsamOK && cardKey(r.CtrlAcct, r.ProdCode, r.Store) == key;
             lines.xNextRecord(keys::PDLN::CtrlAcctProdCodeStoreDateNo, k, ref, &r))
            if (isReceipt(r._type))
                list.emplace_back(vx::byValue(r.Date), r.Doc);
        it = receipts_.emplace(key, std::move(list)).first;
    }
    const auto& list = it->second;
    // The first receipt in key order whose date equals the line's flDate is the source. If no date
    // matches, the card's first receipt stands in, and a card without receipts has no source,
    // which costTax turns into a tax of 0.
    for (const auto& [date, doc] : list)
        if (date == l.flDate)
            return doc;
    if (!list.empty())
        return list.front().second;
    return std::nullopt;
}

// The tax on the cost from the purchase that supplied the issued layer, or from the returned
// sales invoice it came back on; aPMode: the tax adds to the cost.
double PurchaseSaleRun::costTax(const product_line_record_type& l, double c, double G, double V, char aSoldMode,
                                bool& aPMode)
{
    aPMode = false;
    // A line that names its purchase itself needs no search; the rest go through the receipts of
    // their card.
    const bool direct = uint8_t(l.Purchase.Sign) == 255 && l.Purchase.Doc.Db == dbPCHD;
    const std::optional<long_doc_type> source = direct ? std::optional(l.Purchase.Doc) : sourceOf(l);
    if (!source)
        return 0;
    if (source->Db == dbPCHD) {
        const PurchaseDoc* p = purchase(source->Code);
        // Tax is given if the purchase is paid or received, is not in prchFINAL mode and has a tax
        // code that was found; otherwise the result is 0.
        if (p && (p->Head.Status == prchsPAID || p->Head.Status == prchsRECEIVED) && p->Head.Mode != prchFINAL &&
            p->Tax) {
            aPMode = taxAdded(p->TaxMode);
            return EvalTaxFormulas(p->Tax->Formulas, c);
        }
    }
    if (!direct && source->Db == dbINVC) {
        const InvoiceDoc* inv = invoice(source->Code);
        if (inv && inv->Head.Status == invsRETURNED && inv->Head.Mode != invFINAL) {
            aPMode = taxAdded(aSoldMode);
            // Goods that came back on a sales invoice take the share that tax has in the sale
            // being valued: with tax 21 in proceeds of 121, a cost of 60.5 carries 21 * 60.5 / 121
            // = 10.5. Proceeds of 0 give no share and no division.
            return G != 0 ? V * c / G : 0;
        }
    }
    return 0;
}

// ---- classing and valuing ----

void PurchaseSaleRun::value(const product_line_record_type& l, Row& r)
{
    const product_header_record_type* cd = card(l);
    // Without a card the line's own tmpDecimal tells how many decimals its units have, and the
    // weights count as 0.
    const uint8_t dec = cd ? cd->Decimal : l.tmpDecimal;
    const double q = Fixed2Float(dec, l.Units);
    const double c = q * l.Cost;
    const double weight = cd ? cd->Weight : 0, brutto = cd ? cd->Customs.WeightBrutto : 0;
    const bool receipt = isReceipt(l._type), issue = isIssue(l._type);
    r.Decimal = dec;
    // A line is classed once its purchase or invoice is found. A document that is missing leaves
    // it unclassed, and the line then counts with the other movements if those are asked for.
    bool classed = false;

    if (l.Doc.Db == dbPCHD) {
        if (PurchaseDoc* p = purchase(l.Doc.Code)) {
            classed = true;
            const purchase_header_record_type& h = p->Head;
            const bool counts = (h.Status == prchsPAID || h.Status == prchsRECEIVED || h.Status == prchsRETURNED) &&
                                h.Mode != prchFINAL;
            const bool returned = h.Mode == prchRETURNED;
            if (!req_.Purchases)
                return;
            if (counts && ((receipt && !returned) || (issue && returned))) {
                // A receipt adds and a return to the supplier takes away, so the units, cost and
                // weights of returned goods come off the acquisitions.
                const double sign = receipt ? 1 : -1;
                if (p->S != 0) {
                    // The line gets its part of the document by cost. With an amount of 12100, tax
                    // 2100 and S 10000, a line costing 2500 gets 12100 * 2500 / 10000 = 3025 paid
                    // and 525 tax; for a third-country tax the paid figure becomes 3025 - 525 =
                    // 2500. When S is 0 no money can be shared out, but the units and the cost
                    // still count.
                    double P = Money2CentsFloat(h.Amount) * c / p->S;
                    const double T = p->Vat != 0 ? p->Vat * c / p->S : 0;
                    if (taxOfThirdCountry(p->TaxMode))
                        P -= T;
                    r.Amnt[0] += sign * P;
                    r.Amnt[1] += sign * T;
                }
                r.Purchased += int64_t(sign) * l.Units;
                r.Amnt[2] += sign * c;
                r.aWeight[0] += sign * q * weight;
                r.bWeight[0] += sign * q * brutto;
                return;
            }
            classed = false;  // not an acquisition: another movement
        }
    } else if (l.Doc.Db == dbINVC) {
        if (InvoiceDoc* inv = invoice(l.Doc.Code)) {
            classed = true;
            if (!req_.Sales)
                return;
            const invoice_header_record_type& h = inv->Head;
            const bool status = h.Status == invsPAID || h.Status == invsRETURNED || h.Status == invsISSUED ||
                                h.Status == invsWRITTEN_OFF;
            // A receipt must belong to a return invoice and an issue to an invoice that is not
            // one; a reservation or a pair that does not match is not counted as a sale.
            const bool kind = (receipt && h.Mode == invmRETURNED) ||
                              (!receipt && l._type != plRESERVATION && h.Mode != invmRETURNED);
            if (status && h.Mode != invFINAL && kind && (receipt || issue)) {
                const double sign = issue ? 1 : -1;
                const auto found = inv->Lines.find(cardKey(l.CtrlAcct, l.ProdCode, l.Store));
                if (found != inv->Lines.end()) {
                    invoice_detail_record_type il = found->second;
                    // A write-off earns nothing: price and revenue are set to the unit cost, and
                    // discount and tax to 0. This is done on a copy, so the cached invoice line
                    // keeps its figures.
                    if (h.Status == invsWRITTEN_OFF) {
                        il.UnitSale.Price = il.UnitSale.Revenue = il.Prch.UnitCost;
                        il.UnitSale.DiscAmnt = il.UnitSale.Tax.Amnt = 0;
                    }
                    const auto& s = il.UnitSale;
                    // Proceeds per unit are the price less the discount, plus the tax if the price
                    // does not include it: 100 - 10 + 18.90 = 108.90. G therefore contains the tax
                    // in both cases, and writeRow and writeTotal subtract Amnt[4] when proceeds
                    // are shown without it.
                    double G = q * (s.Price - s.DiscAmnt + (!taxIncluded(s.Tax.Mode) ? s.Tax.Amnt : 0));
                    double R = q * s.Revenue;
                    double V = q * s.Tax.Amnt;
                    if (litres_ && il.Ltr.Density > 0 && il.Ltr.Qty > 0) {
                        // The factor turns units into litres: at a density of 800, 800 units times
                        // 1000 / 800 are 1000 litres. It is applied to proceeds, revenue and tax,
                        // while the cost c stays by units.
                        const double k = 1000 / il.Ltr.Density;
                        G *= k;
                        R *= k;
                        V *= k;
                    }
                    r.Amnt[3] += sign * G;
                    r.Amnt[4] += sign * V;
                    r.Amnt[6] += sign * (R - c);
                    if (req_.CostTax) {
                        bool pMode = false;
                        const double X = costTax(l, c, G, V, s.Tax.Mode, pMode);
                        r.Amnt[7] += X;
                        if (pMode)
                            r.Amnt[5] += X;
                    }
                } else if (f_.Info) {
                    // The invoice has no line for this card and so gives no price. A message goes
                    // to Info, and the units, cost and weights below are still counted.
                    f_.Info(EVexadorException(1122,
                                              QStringLiteral("Kontr.Sąskaita:Kodas:Sandėlis ") +
                                                  cardText(l.CtrlAcct, l.ProdCode, l.Store) +
                                                  QStringLiteral(", kiekis=") + QString::number(l.Units),
                                              QStringLiteral("Sąskaita ") + h.InvCode.text().trimmed())
                                .message());
                }
                r.Sold += int64_t(sign) * l.Units;
                r.Amnt[5] += sign * c;
                r.aWeight[1] += sign * q * weight;
                r.bWeight[1] += sign * q * brutto;
                return;
            }
            classed = false;
        }
    }
    if (classed || !req_.Others)
        return;
    // The remaining movements add units, cost and weight but have no price, so paid, proceeds and
    // profit are not touched. Kinds that are neither receipt nor issue add nothing.
    if (receipt) {
        r.Purchased += l.Units;
        r.Amnt[2] += c;
        r.aWeight[0] += q * weight;
        r.bWeight[0] += q * brutto;
    } else if (issue) {
        r.Sold += l.Units;
        r.Amnt[5] += c;
        r.aWeight[1] += q * weight;
        r.bWeight[1] += q * brutto;
    }
}

void PurchaseSaleRun::read(const product_line_record_type& l, const code_type& aProp)
{
    const QByteArray group = keyOf(shape_->Group, l, aProp);
    // The old group is closed before the new line is stored, because closeGroup works from
    // groupLine_, groupProp_ and rows_. This needs the lines to come sorted by shape_->Order.
    if (open_ && group != groupKey_)
        closeGroup();
    if (!open_) {
        open_ = true;
        groupKey_ = group;
        groupLine_ = l;
        groupProp_ = aProp;
    }
    Row one{};
    // Fields outside shape_->Row stay empty in the row, so lines that differ in them get the same
    // key and add up. In byCode, lines of one account and partner make one row, whatever their
    // dates.
    const auto keep = [&](Field f) {
        return std::find(shape_->Row.begin(), shape_->Row.end(), f) != shape_->Row.end();
    };
    if (keep(fAcct))
        one.CtrlAcct = l.CtrlAcct;
    if (keep(fCode))
        one.ProdCode = l.ProdCode;
    if (keep(fStore))
        one.Store = l.Store;
    if (keep(fCust))
        one.CustCode = l.CustCode;
    if (mode_ != 8)
        one.Proprty = aProp;
    value(l, one);
    lastDecimal_ = one.Decimal;
    QByteArray key;
    const std::vector<Field> order = shape_->CustFirst ? std::vector<Field>{fCust, fCode, fStore, fAcct}
                                                       : std::vector<Field>{fCode, fStore, fAcct, fCust};
    product_line_record_type shown{};
    shown.CtrlAcct = one.CtrlAcct;
    shown.ProdCode = one.ProdCode;
    shown.Store = one.Store;
    shown.CustCode = one.CustCode;
    key = keyOf(order, shown, aProp);
    // The price becomes part of the key, so one card sold at two average prices gives two rows. A
    // price of 1250 adds -125000 and one of 1000 adds -100000, and the smaller number sorts first.
    if (priceSplit_) {
        // The higher average sale price first.
        const double price = one.Sold > 0 ? one.Amnt[3] / Fixed2Float(one.Decimal, int32_t(one.Sold)) : one.Amnt[3];
        key += bigEndian(-std::llround(price * 100));
    }
    auto [it, inserted] = rows_.try_emplace(key, one);
    if (!inserted)
        it->second.add(one);
}

// ---- output ----

QString PurchaseSaleRun::nameOfCust(const code_type& aCode)
{
    auto it = custNames_.find(aCode.raw());
    if (it == custNames_.end()) {
        QString n;
        if (findEqual(*f_.Customers, keys::CUST::Code, aCode.Chars, sizeof aCode.Chars))
            n = rec<customer_record_type>(*f_.Customers).Name.text().trimmed();
        it = custNames_.emplace(aCode.raw(), n).first;
    }
    return it->second;
}

QString PurchaseSaleRun::nameOfAcct(const code_type& aCode)
{
    auto it = acctNames_.find(aCode.raw());
    if (it == acctNames_.end()) {
        QString n;
        if (findEqual(*f_.Accounts, keys::ACCT::Code, aCode.Chars, sizeof aCode.Chars))
            n = rec<account_record_type>(*f_.Accounts).Name.text().trimmed();
        it = acctNames_.emplace(aCode.raw(), n).first;
    }
    return it->second;
}

QString weightText(double w) { return QString::number(w, 'f', 2).replace(u'.', u','); }

void PurchaseSaleRun::writeRow(const Row& x, bool aFirst)
{
    QStringList r = row();
    if (aFirst)
        r[0] = QStringLiteral("mBeg");
    product_line_record_type probe{};
    probe.CtrlAcct = x.CtrlAcct;
    probe.ProdCode = x.ProdCode;
    probe.Store = x.Store;
    // Rows merged by closeGroup in mode 6 carry no card codes, so no card is looked for and the
    // revenue account fills the code and name columns.
    const product_header_record_type* cd = mode_ == 6 || mode_ == 8 ? nullptr : card(probe);
    // Where the group is one product in one store, its code stands in the group's total, and the
    // rows show the partner in the code and name columns instead.
    if (cCode > 0)
        r[cCode] = custRows() ? x.CustCode.text().trimmed()
                   : mode_ == 6 ? x.Proprty.text().trimmed()
                                : x.ProdCode.text().trimmed();
    if (cStore > 0)
        r[cStore] = x.Store.text().trimmed();
    if (cAcct > 0)
        r[cAcct] = x.CtrlAcct.text().trimmed();
    else if (mode_ == 8 && cols_ > 1)
        r[1] = x.CtrlAcct.text().trimmed();
    if (cName > 0)
        r[cName] = custRows() ? nameOfCust(x.CustCode)
                   : mode_ == 6 ? nameOfAcct(x.Proprty)
                   : mode_ == 8 ? nameOfAcct(x.CtrlAcct)
                   : cd        ? cd->Name.text().trimmed()
                               : QString();
    if (cUnit > 0 && cd)
        r[cUnit] = cd->ItemMeasure.text().trimmed();
    const auto pm = [](double v) { return Float2MoneyStr(PurchasePriceDecimals, v); };
    const auto sm = [](double v) { return Float2MoneyStr(SalePriceDecimals, v); };
    if (acqBlock()) {
        r[cAUnits] = Fixed2String(x.Decimal, int32_t(x.Purchased));
        r[cPaid] = pm(x.Amnt[0]);
        r[cAVat] = pm(x.Amnt[1]);
        r[cACost] = pm(x.Amnt[2]);
    }
    if (issueBlock()) {
        r[cSUnits] = Fixed2String(x.Decimal, int32_t(x.Sold));
        r[cProceeds] = sm(req_.SaleTax ? x.Amnt[3] : x.Amnt[3] - x.Amnt[4]);
        r[cSVat] = sm(x.Amnt[4]);
        r[cSCost] = pm(x.Amnt[5]);
        if (req_.CostTax && x.Amnt[7] != 0)
            r[cSCost] = (pm(x.Amnt[5]) + QStringLiteral(" - ") + pm(x.Amnt[7])).rightJustified(18);
    }
    r[cProfit] = sm(x.Amnt[6]);
    // Without a cost the percentage has no base and the cell stays empty. A profit of 25 on a cost
    // of 100 passes the ratio 0.25.
    if (cPct > 0 && x.Amnt[5] != 0)
        r[cPct] = Percent2Str(x.Amnt[6] / x.Amnt[5]);
    if (weights_) {
        if (cAW1 > 0) {
            r[cAW1] = weightText(x.aWeight[0]);
            r[cAW2] = weightText(x.bWeight[0]);
        }
        if (cSW1 > 0) {
            r[cSW1] = weightText(x.aWeight[1]);
            r[cSW2] = weightText(x.bWeight[1]);
        }
    }
    body_.appendRow(r);
}

void PurchaseSaleRun::writeTotal(const QString& aCaption, int aCaptionCol, const QString& aName, const Row& s,
                                 uint8_t aDecimal, bool aUnits, bool aAcqUnits, bool aWeights, const char* aMark)
{
    QStringList r = row();
    if (aMark)
        r[0] = QLatin1String(aMark);
    if (cols_ > 1)
        r[std::clamp(aCaptionCol, 1, cols_ - 1)] = aCaption;
    if (cName > 0 && !aName.isEmpty())
        r[cName] = aName;
    const auto put = [&](int c, double v, uint8_t d) {
        if (c > 0 && v != 0)
            r[c] = Float2MoneyStr(d, v);
    };
    const auto units = [&](int c, int64_t u) {
        // The sum may be kept in finer decimals than the total shows: 1250 at 3 decimals becomes
        // 125 at 2, that is 1.25. Float2MoneyStr is given hundredths, hence the factor 100.
        u = rescaledUnits(u, s.Decimal, aDecimal);
        if (c > 0 && u != 0)
            r[c] = Float2MoneyStr(aDecimal, Fixed2Float(aDecimal, int32_t(u)) * 100);
    };
    if (aAcqUnits)
        units(cAUnits, s.Purchased);
    if (aUnits)
        units(cSUnits, s.Sold);
    put(cPaid, s.Amnt[0], PurchasePriceDecimals);
    put(cAVat, s.Amnt[1], PurchasePriceDecimals);
    put(cACost, s.Amnt[2], PurchasePriceDecimals);
    put(cProceeds, req_.SaleTax ? s.Amnt[3] : s.Amnt[3] - s.Amnt[4], SalePriceDecimals);
    put(cSVat, s.Amnt[4], SalePriceDecimals);
    put(cSCost, s.Amnt[5], PurchasePriceDecimals);
    put(cProfit, s.Amnt[6], SalePriceDecimals);
    if (cPct > 0 && s.Amnt[5] != 0)
        r[cPct] = Percent2Str(s.Amnt[6] / s.Amnt[5]);
    if (aWeights) {
        for (auto [c, v] : {std::pair{cAW1, s.aWeight[0]}, {cAW2, s.bWeight[0]}, {cSW1, s.aWeight[1]}, {cSW2, s.bWeight[1]}})
            if (c > 0 && v != 0)
                r[c] = weightText(v);
    }
    body_.appendRow(r);
}

void PurchaseSaleRun::closeGroup()
{
    open_ = false;
    // Zero rows go first, so that a group left empty can return without printing or touching the
    // totals.
    for (auto it = rows_.begin(); it != rows_.end();)
        it = it->second.zero() ? rows_.erase(it) : std::next(it);
    if (mode_ == 6) {
        // One row per revenue account of the products.
        std::map<QByteArray, Row> byRevenue;
        for (auto& [k, x] : rows_) {
            product_line_record_type probe{};
            probe.CtrlAcct = x.CtrlAcct;
            probe.ProdCode = x.ProdCode;
            probe.Store = x.Store;
            const product_header_record_type* cd = card(probe);
            Row y = x;
            // The card, store and partner codes are cleared, so the merged row does not show those
            // of one of its products. The card has to be looked up before this, from x; products
            // without a card gather under a blank account.
            y.CtrlAcct = y.Store = y.CustCode = code_type{};
            y.ProdCode = product_code_type{};
            y.Proprty = cd ? cd->RevenueAcct : code_type{};
            auto [at, inserted] = byRevenue.try_emplace(codeSort(y.Proprty), y);
            if (!inserted)
                at->second.add(y);
        }
        rows_ = std::move(byRevenue);
    }
    if (rows_.empty())
        return;
    Row sums{};
    for (const auto& [k, x] : rows_)
        sums.add(x);
    // The total is shown in the decimals of the group's last row, while sums may hold finer ones.
    const uint8_t dec = std::prev(rows_.end())->second.Decimal;
    // A weightless group is dropped here, before the store and grand totals, so those do not
    // include what was not printed.
    if (req_.Weights == WeightRows::NonZero && sums.weightless()) {
        rows_.clear();
        return;
    }

    // A new store closes the previous store's totals first.
    if (mode_ == 3) {
        // The lines come store by store, so a change of store means the previous one is complete.
        // Its total must be written before this group's rows, and store_ emptied before this group
        // is added to it.
        if (storeOpen_ && !sameStore(storeCode_, groupLine_.Store)) {
            if (!store_.zero()) {
                const QString caption = cStore > 0 ? QStringLiteral("VISO SANDĖLYJE")
                                                   : QStringLiteral("VISO SANDĖLYJE:") + storeCode_.text().trimmed();
                writeTotal(caption, 1, {}, store_, dec, false, false, false, nullptr);
                if (cStore > 0)
                    body_.setCell(cStore, body_.RowCount() - 1, storeCode_.text().trimmed());
                separator();
            }
            store_ = Row{};
        }
        if (!storeOpen_ || !sameStore(storeCode_, groupLine_.Store))
            ++storesPrinted_;
        storeOpen_ = true;
        storeCode_ = groupLine_.Store;
        store_.add(sums);
    }

    bool first = true;
    if (!sums_) {
        for (const auto& [k, x] : rows_) {
            writeRow(x, first);
            first = false;
        }
        separator();
    }
    if (!sums.zero()) {
        QString caption, name;
        int col = 1;
        const product_line_record_type& g = groupLine_;
        switch (mode_) {
        case 1: {
            caption = g.CustCode.text().trimmed();
            if ((req_.Sales || req_.Others) && !sums_)
                caption = QStringLiteral("VISO: ") + caption;
            name = nameOfCust(g.CustCode);
            break;
        }
        case 4: caption = g.CtrlAcct.text().trimmed(); name = nameOfAcct(g.CtrlAcct); break;
        case 5:
        case 6: caption = groupProp_.text().trimmed(); break;
        case 7: caption = groupProp_.text().trimmed(); name = nameOfAcct(groupProp_); break;
        case 10:
            caption = QStringLiteral("VISO SANDĖLYJE:") + g.Store.text().trimmed();
            break;
        case 8: caption = QStringLiteral("IŠ VISO"); break;
        default: {
            caption = g.ProdCode.text().trimmed();
            if (cStore <= 0)
                caption += u':' + g.Store.text().trimmed();
            if (const product_header_record_type* cd = card(g))
                name = cd->Name.text().trimmed();
        }
        }
        // A partner's group mixes products, so issued units are not totalled there, and acquired
        // units are shown when purchases alone are reported.
        const bool acqUnits = mode_ != 1 || (req_.Purchases && !req_.Sales && !req_.Others);
        writeTotal(caption, col, name, sums, dec, mode_ != 1, acqUnits, weights_, "mEnd");
        // writeTotal has just appended the total, so the last row of the body is the one that gets
        // the store code.
        if (mode_ <= 3 && mode_ != 1 && cStore > 0 && mode_ != 10)
            body_.setCell(cStore, body_.RowCount() - 1, g.Store.text().trimmed());
        if (!sums_)
            separator();
    }
    grand_.add(sums);
    grandDecimal_ = dec;
    // Counts the groups that got this far, and run returns it; groups dropped above are not in it.
    ++printed_;
    rows_.clear();
}

int PurchaseSaleRun::run()
{
    layout();
    TVexaBtrieve& lines = *f_.Lines;
    const TKeyNumber key1 = keys::PDLN::CtrlAcctProdCodeStoreDateNo;
    TKeyBuff start{}, end{};
    product_line_record_type probe{};
    // The walk starts at the lower account bound, and in modes 0 and 2 also at the lower code
    // bound. This shortens the walk and does not replace the range tests in selected.
    probe.CtrlAcct.setText(LtUpperCase(req_.Ranges[prAcct].From));
    if (mode_ == 0 || mode_ == 2)
        probe.ProdCode.setText(LtUpperCase(req_.Ranges[prCode].From));
    std::memcpy(start, &probe.CtrlAcct, sizeof probe.CtrlAcct + sizeof probe.ProdCode);
    // end serves the progress estimate and does not stop the walk. Bytes of 0xFF after the account
    // place it behind the product codes of the last account.
    std::memset(end, 0xFF, sizeof end);
    if (!req_.Ranges[prAcct].To.isEmpty()) {
        code_type to{};
        to.setText(LtUpperCase(req_.Ranges[prAcct].To));
        std::memset(end, 0, sizeof end);
        std::memcpy(end, &to, sizeof to);
        std::memset(end + sizeof to, 0xFF, sizeof end - sizeof to);
    }
    const QByteArray toAcct = boundSort(req_.Ranges[prAcct].To, 10, true);
    const int estimate = RecordsInKeyRange(lines, key1, start, end);

    // The first pass: the selected lines, then into the list in the mode's order (sorted first,
    // so that each goes in at the end rather than shifting the list).
    std::vector<std::unique_ptr<ps_activity_class_type>> picked;
    hooks_.startProgress(estimate, QStringLiteral("minutėlę..."));
    product_line_record_type l{};
    TKeyBuff k;
    std::memcpy(k, start, sizeof k);
    int32_t ref = 0;
    for (lines.SearchRecord(key1, k, ref, &l); lines.IsamOK; lines.xNextRecord(key1, k, ref, &l)) {
        hooks_.step();
        hooks_.checkStop();
        // The file is walked by account first, so a line past the upper account ends the pass. The
        // code range cannot end it, since the codes start again with the next account.
        if (codeSort(l.CtrlAcct) > toAcct)
            break;
        if (!selected(l))
            continue;
        showStatus(l);
        auto item = std::make_unique<ps_activity_class_type>();
        item->Sort = keyOf(shape_->Order, l, propertyOf(l));
        item->RecNo = ref;
        picked.push_back(std::move(item));
    }
    // Nothing was selected, but the grids already have their title and header from layout.
    if (picked.empty())
        return 0;
    TlnCollection list;
    std::sort(picked.begin(), picked.end(),
              [&list](const auto& x, const auto& y) { return list.Compare(x.get(), y.get()) < 0; });
    for (auto& item : picked)
        [[maybe_unused]] auto equal = list.Insert(std::move(item));  // never: the positions differ
    picked.clear();

    // The second pass by record position.
    hooks_.startProgress(list.Count(), QStringLiteral("minutėlę..."));
    for (const ps_activity_class_type* item : list) {
        hooks_.step();
        hooks_.checkStop();
        TKeyBuff kk{};
        int32_t pos = item->RecNo;
        // Fetches the line by the position kept in the first pass. A record that cannot be read is
        // passed over and the report goes on without it.
        lines.xGetRecord(keys::PDLN::No, kk, pos, &l);
        if (!lines.IsamOK)
            continue;
        showStatus(l);
        read(l, propertyOf(l));
    }
    // No following line closes the last group, so it is closed here.
    if (open_)
        closeGroup();

    // A store's total is written when the next store begins, so the last store's is due here. With
    // a single store it is left out, as the grand total covers the same rows.
    if (mode_ == 3 && storeOpen_ && storesPrinted_ > 1 && !store_.zero()) {
        const QString caption = cStore > 0 ? QStringLiteral("VISO SANDĖLYJE")
                                           : QStringLiteral("VISO SANDĖLYJE:") + storeCode_.text().trimmed();
        writeTotal(caption, 1, {}, store_, grandDecimal_, false, false, false, nullptr);
        if (cStore > 0)
            body_.setCell(cStore, body_.RowCount() - 1, storeCode_.text().trimmed());
        separator();
    }
    if (!grand_.zero()) {
        if (sums_)
            separator();
        // The grand total shows units in mode 2, and acquired units in mode 1 when purchases alone
        // are reported; in other cases the units stay blank and the amounts are printed.
        const bool acqUnits = mode_ == 1 && req_.Purchases && !req_.Sales && !req_.Others;
        writeTotal(QStringLiteral("IŠ VISO"), 1, {}, grand_, grandDecimal_, mode_ == 2, mode_ == 2 || acqUnits,
                   mode_ == 2 && weights_, nullptr);
    }
    return printed_;
}

}  // namespace

int purchaseSaleMode(int aSortItem, bool aSums)
{
    // Keeps the index inside the 11 rows of kSortModes. The caller gets -1 here, where the run
    // itself clamps the item.
    if (aSortItem < 0 || aSortItem > 10)
        return -1;
    const SortModeRow& m = kSortModes[aSortItem];
    return aSums && purchaseSaleSumsAllowed(aSortItem) ? m.SumsMode : m.Mode;
}

bool purchaseSaleSumsAllowed(int aSortItem) { return aSortItem != 7 && aSortItem != 9; }

int buildPurchaseSale(const PurchaseSaleFiles& aFiles, const PurchaseSaleRequest& aRequest, TReportGrids& aGrids,
                      const RunHooks& aHooks)
{
    PurchaseSaleRun run(aFiles, aRequest, aGrids, aHooks);
    return run.run();
}

}  // namespace vx
