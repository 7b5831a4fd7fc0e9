// The debt ageing report's build (debts/DrCr_Age.h).
#include "debts/DrCr_Age.h"

#include "data/Collect.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/Prch_Dat.h"
#include "data/Vexa_DB.h"
#include "debts/DebtCardLines.h"
#include "debts/DebtDocs.h"
#include "debts/DebtSides.h"
#include "ledger/LedgerReportRows.h"
#include "ledger/LedgerRun.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"

#include <cstring>
#include <functional>
#include <map>

namespace vx {

namespace {

// A customer of the ageing: its balance up to the to-date and the kind of its first card.
struct dc_class_type {
    int64_t Balance = 0;
    code_type Code{};
    char _type = 0;
    QByteArray CodeImage;  // Code2SortString, made once
};

// The largest balance first, equal balances by code.
class TBalCollection : public TSortedCollection<dc_class_type> {
public:
    // Uncapped, as the number of customers in the chosen range is not known beforehand.
    TBalCollection() : TSortedCollection(1, 1, CollectionCap::Uncapped) {}
    int32_t Compare(const dc_class_type* const& a, const dc_class_type* const& b) const override
    {
        if (a->Balance != b->Balance)
            return a->Balance > b->Balance ? -1 : 1;
        // Without the code two customers with the same balance would compare as one key, and a
        // sorted list without duplicates would turn the second away.
        const int c = a->CodeImage.compare(b->CodeImage);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
};

// The buckets of one customer, oldest first: B5, B4, B3, B2, B1, then N.
enum Bucket { B5, B4, B3, B2, B1, N, kBuckets };
using Buckets = std::array<int64_t, kBuckets>;

// The whole number at the start of a terms text, 0 when there is none.
int leadingDays(const code_type& aTerms)
{
    const QString text = aTerms.text().trimmed();
    int n = 0, i = 0;
    // "30 days" gives 30 and "net 30" gives 0. The limit ends the loop at six digits at most, so a
    // long run of digits cannot overflow n.
    while (i < text.size() && text[i].isDigit() && n < 100000)
        n = n * 10 + text[i++].digitValue();
    return n;
}

// Reads the cards twice. The first pass sums a balance per customer, which serves only to order
// the list; the second goes through each customer's cards again and spreads the lines over the
// buckets that are printed. Both use the same account range, to-date and rounding per line, so
// they see the same amounts.
class AgingBuild {
public:
    AgingBuild(const DebtReportFiles& aFiles, const DebtAgingRequest& aRequest, TReportGrids& aGrids,
               const RunHooks& aHooks)
        : files_(aFiles), request_(aRequest), grids_(aGrids), body_(aGrids.sgReportLines), hooks_(aHooks),
          groups_(*aFiles.Accounts), columns_(aRequest.Term ? 10 : 9), first_(aRequest.Term ? 5 : 4),
          docs_(*aFiles.Invoices, *aFiles.Purchases)
    {
        // Each bound is counted back from the one before, so Days are the lengths of the buckets
        // and not ages. With a to-date of 31 March and four times 30 days the bounds are 31 March,
        // 1 March, 30 January, 31 December and 1 December in a year without a leap day.
        bounds_[0] = aRequest.ToDate;
        for (int i = 0; i < 4; ++i)
            bounds_[std::size_t(i + 1)] = IncIntDate(bounds_[std::size_t(i)], -aRequest.Days[std::size_t(i)], 0, 0);
        // Kept as sort images, so that range tests compare in code order; texts are cut to the ten
        // characters a code holds.
        codes_ = {Code2SortString(codeOfText(aRequest.FrCode.left(10))), Code2SortString(codeOfText(aRequest.ToCode.left(10)))};
        accounts_ = {Code2SortString(codeOfText(aRequest.FrAcct.left(10))),
                     Code2SortString(codeOfText(aRequest.ToAcct.left(10)))};
    }

    int run();

private:
    void writeHeader();
    void balances(TBalCollection& aItems);
    Buckets bucketsOf(const code_type& aCode);
    void place(Buckets& aBuckets, int64_t aAmount, int32_t aDate) const;
    int32_t dueDate(const drcr_line_record_type& aLine, char aSide);
    // The customer's terms in days, read once per customer.
    int termDays(const code_type& aCode);
    QString customerText(const code_type& aCode);
    void writeRow(const QString& aFirst, const QString& aSecond, const Buckets& aBuckets);
    // The card's lines up to the to-date, in stored order.
    void eachLine(const drcr_header_record_type& aCard, const std::function<void(const drcr_line_record_type&)>& aLine);
    bool accountInRange(const code_type& aAccount) const { return accounts_.holds(Code2SortString(aAccount)); }

    const DebtReportFiles& files_;
    const DebtAgingRequest& request_;
    TReportGrids& grids_;
    TStringGrid& body_;
    const RunHooks& hooks_;
    DebtAccountGroups groups_;
    const int columns_, first_;  // body columns; the first bucket column (B1)
    std::array<int32_t, 5> bounds_{};  // b0 .. b4
    LedgerBounds codes_, accounts_;
    DocTermsCache docs_;
    std::map<QByteArray, int> terms_;
};

// Returns the number of customers found, including those that get no row because their buckets add
// up to zero. With none it returns 0 and the report has its headings only.
int AgingBuild::run()
{
    body_.setColCount(columns_);
    body_.FixedCols = 1;
    body_.setRowCount(1);
    grids_.sgNewPage.setColCount(columns_);
    grids_.sgNewPage.FixedCols = 1;
    grids_.sgNewPage.setRowCount(1);
    grids_.Used[0] = grids_.Used[2] = grids_.Used[3] = true;
    writeHeader();

    TBalCollection items;
    balances(items);
    if (items.Count() == 0)
        return 0;
    hooks_.startProgress(items.Count(), QStringLiteral("minutėlę..."));
    Buckets grand{};
    for (const dc_class_type* item : items) {
        hooks_.step();
        const Buckets b = bucketsOf(item->Code);
        // Added before the test for a zero total, so a customer with 50 in one bucket and -50 in
        // another gets no row but still counts in the footer's columns.
        for (int i = 0; i < kBuckets; ++i)
            grand[std::size_t(i)] += b[std::size_t(i)];
        int64_t total = 0;
        for (int64_t v : b)
            total += v;
        if (total != 0)
            writeRow(item->Code.text(), customerText(item->Code), b);
    }
    hooks_.stopProgress();
    QStringList rule{QString(), dashes(8), dashes(31)};
    for (int c = 3; c < columns_; ++c)
        rule << dashes(10);
    body_.appendRow(rule);
    writeRow(QStringLiteral("IŠ VISO:"), QString(), grand);
    return items.Count();
}

void AgingBuild::writeHeader()
{
    grids_.sgTitle.appendRow({QStringLiteral("ĮMONĖS SKOLININKAI")});
    if (request_.AccountLine) {
        const QString from = codeOfText(request_.FrAcct.left(10)).text(), to = codeOfText(request_.ToAcct.left(10)).text();
        grids_.sgTitle.appendRow({from == to ? QStringLiteral("Kontrolinė sąskaita ") + from
                                             : QStringLiteral("Kontrolinės sąskaitos ") + from + QStringLiteral("..") + to});
    }
    const QString blank10(10, QLatin1Char(' '));
    QStringList rule{QString(), dashes(8), dashes(31), dashes(10)};
    QStringList captions{QString(), QStringLiteral("  Kodas "), QStringLiteral(" Klientas").leftJustified(31, QLatin1Char(' ')),
                         QStringLiteral("  Skola   ")};
    // Four-digit years fill the ten-character columns: "26.12.18" reads as a day of 2018.
    QStringList dates{QString(), QString(8, QLatin1Char(' ')), QString(31, QLatin1Char(' ')), IntDate2Str4(request_.ToDate)};
    if (request_.Term) {
        rule << dashes(10);
        captions << blank10;
        dates << blank10;
    }
    // Each bucket is headed by its last day with its first day below, which is one day after the
    // next older bound: 31 March above 2 March, then 1 March above 31 January. The oldest bucket
    // is open towards the past and gets a blank.
    for (int i = 0; i < 5; ++i) {
        rule << dashes(10);
        captions << IntDate2Str4(bounds_[std::size_t(i)]);
        dates << (i < 4 ? IntDate2Str4(IncIntDate(bounds_[std::size_t(i + 1)], 1, 0, 0)) : blank10);
    }
    TStringGrid& page = grids_.sgNewPage;
    page.appendRow(rule);
    page.appendRow(captions);
    page.appendRow(dates);
    page.appendRow(rule);
    page.setRowCount(page.RowCount() - 1);
}

void AgingBuild::eachLine(const drcr_header_record_type& aCard, const std::function<void(const drcr_line_record_type&)>& aLine)
{
    // Later lines are still looked at after one beyond the to-date, because a card's lines are not
    // stored in date order.
    eachCardLine(*files_.Lines, aCard, [&](const drcr_line_record_type& l) {
        if (l.Date <= request_.ToDate)
            aLine(l);
    });
}

// Walks the cards by code and account, so one customer's cards follow each other and a change of
// code closes the customer. A customer without a card in the account range never gets an item.
void AgingBuild::balances(TBalCollection& aItems)
{
    TVexaBtrieve& cards = *files_.Cards;
    TKeyBuff from{}, to{};
    const code_type fromCode = codeOfText(request_.FrCode.left(10)), toCode = codeOfText(request_.ToCode.left(10));
    std::memcpy(from, fromCode.Chars, sizeof fromCode.Chars);
    std::memcpy(to, toCode.Chars, sizeof toCode.Chars);
    std::memset(to + 10, 0xFF, 10);  // every card of the last code
    const int32_t estimate = RecordsInKeyRange(cards, keys::DCHD::CodeCtrlAcctType, from, to);
    if (estimate == 0)
        return;
    hooks_.startProgress(estimate, QStringLiteral("minutėlę..."));
    std::unique_ptr<dc_class_type> item;
    // The list is ordered by Balance, so an item goes in only when its customer's last card has
    // been added; changing the balance afterwards would break the order. The pointer is still null
    // until the first card in range.
    auto insert = [&] {
        if (item)
            static_cast<void>(aItems.Insert(std::move(item)));
    };
    for (bool ok = findGreaterOrEqual(cards, keys::DCHD::CodeCtrlAcctType, from, sizeof from); ok;
         ok = cards.NextRecord()) {
        const drcr_header_record_type card = rec<drcr_header_record_type>(cards);
        // The key runs by code first, so no later card can belong to the range.
        if (Code2SortString(card.Code) > codes_.To)
            break;
        hooks_.showStatus(card.Code.text() + QLatin1Char(' ') + card.CtrlAcct.text());
        hooks_.step();
        hooks_.checkStop();
        if (!accountInRange(card.CtrlAcct))
            continue;
        if (!item || !sameCode(item->Code, card.Code)) {
            insert();
            item = std::make_unique<dc_class_type>();
            item->Code = card.Code;
            item->_type = card._Type;
            item->CodeImage = Code2SortString(card.Code);
        }
        // Rounds line by line as bucketsOf does; rounding the sum instead could give another
        // balance than the buckets.
        eachLine(card, [&](const drcr_line_record_type& l) { item->Balance += groups_.roundedSignedAmount(l); });
    }
    // The loop inserts a customer only when the next one appears, so the last one is still waiting
    // here.
    insert();
    hooks_.stopProgress();
}

// Takes the lines in stored order. A debt goes to the bucket of its date, or of its due date when
// terms are asked for; a payment eats the buckets from the oldest on, and what it cannot use is
// placed as a balance of the opposite sign. On a debtor's side debts are above zero, on a
// creditor's below.
Buckets AgingBuild::bucketsOf(const code_type& aCode)
{
    Buckets b{};
    char lastSide = 0;
    TVexaBtrieve& cards = *files_.Cards;
    TKeyBuff key{};
    std::memcpy(key, aCode.Chars, sizeof aCode.Chars);
    for (bool ok = findGreaterOrEqual(cards, keys::DCHD::CodeCtrlAcctType, key, sizeof key); ok;
         ok = cards.NextRecord()) {
        const drcr_header_record_type card = rec<drcr_header_record_type>(cards);
        if (!sameCode(card.Code, aCode))
            break;
        hooks_.checkStop();
        if (!accountInRange(card.CtrlAcct))
            continue;
        eachLine(card, [&](const drcr_line_record_type& l) {
            const int64_t s = groups_.roundedSignedAmount(l);
            if (s == 0)
                return;
            // A 'C' line takes the side of its control account's group, an 'L' line is a debtor's,
            // and the rest are a creditor's.
            const char side = l._Type == 'C' ? groups_.groupOf(l.CtrlAcct) : l._Type == 'L' ? 'T' : 'l';
            // Only the side of the last line with an amount decides whether the netting after the
            // loop runs.
            lastSide = side;
            const bool payment = side == 'T' ? s < 0 : s > 0;
            if (!payment) {
                place(b, s, request_.Term ? dueDate(l, side) : l.Date);
                return;
            }
            // Compared by size in the payment's own direction: on a creditor's side the debts
            // and the payment are both negative.
            const int64_t way = s > 0 ? -1 : 1;
            // A debtor pays 150 against 100 in B5 and 80 in B4: p is 150, B5 is emptied and leaves
            // 50, and B4 drops to 30. A creditor's -100 and -80 with a payment of +150 start with
            // p at -150 and end at -30 in the same way. A bucket already holding an overpayment is
            // emptied into p and enlarges it.
            int64_t p = -s;
            // Stops at B1, so debts not yet due are not touched by this loop.
            for (int i = B5; i <= B1 && p != 0; ++i) {
                int64_t& bucket = b[std::size_t(i)];
                if (bucket * way >= p * way) {
                    bucket -= p;
                    p = 0;
                } else {
                    p -= bucket;
                    bucket = 0;
                }
            }
            // The remainder regains the sign of the payment and goes by the payment's own date,
            // which is never past the to-date and so never lands in N.
            if (p != 0)
                place(b, -p, l.Date);
        });
    }
    if (lastSide == 'T') {
        // Old credits net against newer debts.
        const int last = request_.Term ? N : B1;
        // With -50, 30 and 40 in B5, B4 and B3 the first round leaves -20, 0 and 40, the second 0,
        // 0 and 20. Each round empties at least one bucket and fills none, so the loop ends. It
        // stops as soon as the oldest amount left is a debt or no newer debt remains; with terms,
        // debts not yet due take part as well.
        for (;;) {
            int oldest = B5;
            while (oldest <= last && b[std::size_t(oldest)] == 0)
                ++oldest;
            if (oldest > last || b[std::size_t(oldest)] > 0)
                break;
            int newer = oldest + 1;
            while (newer <= last && b[std::size_t(newer)] <= 0)
                ++newer;
            if (newer > last)
                break;
            const int64_t sum = b[std::size_t(oldest)] + b[std::size_t(newer)];
            if (sum >= 0) {
                b[std::size_t(newer)] = sum;
                b[std::size_t(oldest)] = 0;
            } else {
                b[std::size_t(oldest)] = sum;
                b[std::size_t(newer)] = 0;
            }
        }
    }
    return b;
}

// A bound belongs to the older bucket: with the first bound on 1 March, that day goes to B2 and 2
// March to B1. The tests run from the oldest bound up, so the first match is the right one.
// Without terms N stays zero.
void AgingBuild::place(Buckets& aBuckets, int64_t aAmount, int32_t aDate) const
{
    // Not yet due as of the report's date, whatever today is.
    if (request_.Term && aDate > request_.ToDate)
        aBuckets[N] += aAmount;
    else if (aDate <= bounds_[4])
        aBuckets[B5] += aAmount;
    else if (aDate <= bounds_[3])
        aBuckets[B4] += aAmount;
    else if (aDate <= bounds_[2])
        aBuckets[B3] += aAmount;
    else if (aDate <= bounds_[1])
        aBuckets[B2] += aAmount;
    else
        aBuckets[B1] += aAmount;
}

// A creditor's line other than 'D' counts from its own date. A document that is found decides
// alone: dated 1 March with 30 days it is due on 31 March, and without days the line's date
// stands, whatever the customer's terms say. Those terms serve only when the document is not
// found.
int32_t AgingBuild::dueDate(const drcr_line_record_type& aLine, char aSide)
{
    const bool debtor = aSide == 'T';
    if (!debtor && aLine._Type != 'D')
        return aLine.Date;
    const DocTerms& doc = debtor ? docs_.invoice(aLine.Doc) : docs_.purchase(aLine.Doc);
    if (doc.Found)
        return doc.DueDays > 0 ? IncIntDate(doc.Date, doc.DueDays, 0, 0) : aLine.Date;
    return IncIntDate(aLine.Date, termDays(aLine.Code), 0, 0);
}

int AgingBuild::termDays(const code_type& aCode)
{
    const QByteArray code = aCode.raw();
    if (auto it = terms_.find(code); it != terms_.end())
        return it->second;
    TVexaBtrieve& customers = *files_.Customers;
    const int days = findEqual(customers, keys::CUST::Code, aCode.Chars, sizeof aCode.Chars)
                         ? leadingDays(rec<customer_record_type>(customers).TermsCode)
                         : 0;
    // A customer that is missing or has no number in its terms is remembered as 0 too, so it is
    // not searched for again.
    terms_.emplace(code, days);
    return days;
}

// The parts follow in a fixed order, joined by commas, and empty address lines and phones leave no
// stray comma. A customer the file lacks gives an empty text, but its row is still written.
QString AgingBuild::customerText(const code_type& aCode)
{
    TVexaBtrieve& customers = *files_.Customers;
    if (!findEqual(customers, keys::CUST::Code, aCode.Chars, sizeof aCode.Chars))
        return {};
    const customer_record_type c = rec<customer_record_type>(customers);
    QStringList parts;
    if (request_.Name)
        parts << c.Name.text();
    if (request_.Address)
        for (const auto& line : c.Location.Address)
            if (!line.isEmpty())
                parts << line.text();
    if (request_.Phone) {
        QString phone;
        Data2String(customers, &c, 9, phone);
        if (!phone.trimmed().isEmpty())
            parts << phone.trimmed();
    }
    return parts.join(QStringLiteral(", "));
}

// Serves both the customers and the footer. Column 0 stays blank, and the total in column 3 is
// summed from the buckets, so a row adds up by itself.
void AgingBuild::writeRow(const QString& aFirst, const QString& aSecond, const Buckets& aBuckets)
{
    QStringList cells(columns_);
    cells[1] = aFirst;
    cells[2] = aSecond;
    int64_t total = 0;
    for (int64_t v : aBuckets)
        total += v;
    cells[3] = Money2Text(total);
    if (request_.Term)
        cells[4] = Money2Text(aBuckets[N]);
    // The buckets are kept oldest first but shown newest first: B1 lands in column 4 and B5 in 8,
    // or one further right when N takes column 4.
    for (int i = 0; i < 5; ++i)
        cells[first_ + i] = Money2Text(aBuckets[std::size_t(B1 - i)]);
    body_.appendRow(cells);
}

}  // namespace

int buildDebtAging(const DebtReportFiles& aFiles, const DebtAgingRequest& aRequest, TReportGrids& aGrids,
                   const RunHooks& aHooks)
{
    // The build keeps references to all four arguments, so it lives no longer than this call.
    AgingBuild build(aFiles, aRequest, aGrids, aHooks);
    return build.run();
}

}  // namespace vx
