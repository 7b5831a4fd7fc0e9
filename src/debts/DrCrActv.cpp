// The debt activity report's build (debts/DrCrActv.h).
#include "debts/DrCrActv.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/Vexa_DB.h"
#include "debts/DebtCardLines.h"
#include "debts/DebtSides.h"
#include "debts/DrCrLines.h"
#include "ledger/LedgerReportRows.h"
#include "ledger/LedgerRun.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace vx {

namespace {

// Opening owed to and by the company, the period's, and both together.
using Sums = std::array<int64_t, 6>;

bool anyOf(const Sums& s)
{
    for (int64_t v : s)
        if (v != 0)
            return true;
    return false;
}

// A line of a card of kind aType into the first four sums; aTurned for a 'C' card off a
// debtor's account.
void addActivityLine(char aType, bool aTurned, const drcr_line_record_type& aLine, const DebtActivityRequest& aRequest,
                     Sums& aSums)
{
    if (aLine.Date > aRequest.ToDate)
        return;
    const int64_t x = drcrLineNet(aLine);
    int64_t v = 0;
    bool debit = true;
    switch (aType) {
    case 'C':
        v = aTurned ? -x : x;
        debit = v > 0;
        break;
    case 'D':
        debit = x <= 0;
        v = debit ? x : -x;
        break;
    case 'L':
        v = x;
        debit = x > 0;
        break;
    default:
        v = x;
        break;
    }
    v = roundedToCents(v);
    const bool opening = aLine.Date < aRequest.FrDate;
    if (debit)
        aSums[opening ? 0 : 2] += v;
    else
        aSums[opening ? 1 : 3] -= v;
}

// Which card a line belongs to: its kind, code and control account, each code to its first
// zero byte, as sameCode compares them.
struct ActivityCardKey {
    std::array<char, 1 + 2 * code_type::MaxLength> Bytes{};
    bool operator==(const ActivityCardKey&) const = default;
};

void putActivityCode(char* aTo, const code_type& aCode)
{
    const char* end = std::find(aCode.Chars, aCode.Chars + code_type::MaxLength, '\0');
    std::copy(aCode.Chars, end, aTo);
}

ActivityCardKey activityCardKey(char aType, const code_type& aCode, const code_type& aAcct)
{
    ActivityCardKey k;
    k.Bytes[0] = aType;
    putActivityCode(k.Bytes.data() + 1, aCode);
    putActivityCode(k.Bytes.data() + 1 + code_type::MaxLength, aAcct);
    return k;
}

struct ActivityCardHash {
    std::size_t operator()(const ActivityCardKey& k) const
    {
        return std::hash<std::string_view>{}(std::string_view(k.Bytes.data(), k.Bytes.size()));
    }
};

class ActivityBuild {
public:
    ActivityBuild(const DebtReportFiles& aFiles, const DebtActivityRequest& aRequest, TReportGrids& aGrids,
                  const RunHooks& aHooks)
        : files_(aFiles), request_(aRequest), grids_(aGrids), body_(aGrids.sgReportLines), hooks_(aHooks),
          groups_(*aFiles.Accounts, QStringLiteral("sąskaitos")),
          n_(int(aRequest.Code) + int(aRequest.Name)),
          codes_{Code2SortString(codeOfText(aRequest.FrCode.left(10))), Code2SortString(codeOfText(aRequest.ToCode.left(10)))},
          accounts_{Code2SortString(codeOfText(aRequest.FrAcct.left(10))),
                    Code2SortString(codeOfText(aRequest.ToAcct.left(10)))}
    {
    }

    int run();

private:
    bool readsWholeFile(int aLinesInRange);
    void gatherLines();
    void writeHeader();
    void customer(const customer_record_type& aCustomer);
    void addCard(const drcr_header_record_type& aCard, Sums& aSums);
    // aTexts from column 1 on, then the sums from column n + 1 (over a text when n is 0).
    void writeAmounts(const QStringList& aTexts, const Sums& aSums);
    void writeRule();
    void groupTotal();

    const DebtReportFiles& files_;
    const DebtActivityRequest& request_;
    TReportGrids& grids_;
    TStringGrid& body_;
    const RunHooks& hooks_;
    DebtAccountGroups groups_;
    const int n_;  // the text columns before the sums
    LedgerBounds codes_, accounts_;
    Sums group_{}, total_{};
    bool wholeFile_ = false;
    std::unordered_map<ActivityCardKey, Sums, ActivityCardHash> cardSums_;  // by card, in a whole-file pass
    QByteArray held_ = QByteArray(10, char(0xFF));  // no customer has it: the first opens a group
    bool groupJustWritten_ = false;
    int printed_ = 0;
};

int ActivityBuild::run()
{
    const int columns = n_ + 7;
    body_.setColCount(columns);
    body_.FixedCols = 1;
    body_.setRowCount(1);
    grids_.sgHeader.setColCount(columns);
    grids_.sgHeader.setRowCount(1);
    for (int c = 0; c < columns; ++c)
        grids_.sgHeader.setCell(c, 0, c < n_ ? QStringLiteral("TEXT") : QStringLiteral("NUMBER0.00"));
    grids_.sgNewPage.setColCount(columns);
    grids_.sgNewPage.FixedCols = 1;
    grids_.sgNewPage.setRowCount(1);
    for (int i = 0; i < 4; ++i)
        grids_.Used[std::size_t(i)] = true;
    writeHeader();

    {
        TKeyBuff from{}, to{};
        const code_type fromCode = codeOfText(request_.FrCode.left(10)), toCode = codeOfText(request_.ToCode.left(10));
        const code_type fromAcct = codeOfText(request_.FrAcct.left(10));
        std::memcpy(from, fromCode.Chars, 10);
        std::memcpy(from + 10, fromAcct.Chars, 10);
        std::memcpy(to, toCode.Chars, 10);
        std::memset(to + 10, 0xFF, sizeof to - 10);  // to the end of the last code
        const int inRange = RecordsInKeyRange(*files_.Lines, keys::DCLN::CodeCtrlAcctTypeLineNoDate, from, to);
        wholeFile_ = readsWholeFile(inRange);
        if (wholeFile_) {
            std::memset(from + 10, 0, sizeof from - 10);
            const int cards = RecordsInKeyRange(*files_.Cards, keys::DCHD::CodeCtrlAcctType, from, to);
            hooks_.startProgress(files_.Lines->RecordCount() + cards, QStringLiteral("minutėlę..."));
            gatherLines();
        } else {
            hooks_.startProgress(inRange, QStringLiteral("minutėlę..."));
        }
    }
    TVexaBtrieve& customers = *files_.Customers;
    if (request_.ByAttribute) {
        for (bool ok = firstByKey(customers, keys::CUST::Proprty); ok; ok = customers.NextRecord()) {
            const customer_record_type c = rec<customer_record_type>(customers);
            if (codes_.holds(Code2SortString(c.Code)))
                customer(c);
        }
    } else {
        const code_type from = codeOfText(request_.FrCode.left(10));
        for (bool ok = findGreaterOrEqual(customers, keys::CUST::Code, from.Chars, sizeof from.Chars); ok;
             ok = customers.NextRecord()) {
            const customer_record_type c = rec<customer_record_type>(customers);
            if (Code2SortString(c.Code) > codes_.To)
                break;
            customer(c);
        }
    }
    hooks_.stopProgress();

    if (request_.ByAttribute) {
        bool differs = false;
        for (std::size_t i = 0; i < group_.size(); ++i)
            differs = differs || (group_[i] != 0 && group_[i] != total_[i]);
        if (differs)
            groupTotal();
    }
    if (anyOf(total_)) {
        if (!groupJustWritten_)
            writeRule();
        writeAmounts({QStringLiteral("IŠ VISO")}, total_);
    }
    return printed_;
}

// Along the customer key every card's lines are a seek of their own into a file that keeps
// its lines in the order they were written, and its key index is read besides. Where the range
// holds most of the file, one pass over all of it in the stored order, summing by card, reads
// each page once and no index of the customer key.
bool ActivityBuild::readsWholeFile(int aLinesInRange)
{
    const int lines = files_.Lines->RecordCount();
    return lines > 0 && aLinesInRange >= lines / 2;
}

// Every line once, along its number: numbers are given as lines are written, so this is the
// order they are stored in.
void ActivityBuild::gatherLines()
{
    TVexaBtrieve& lines = *files_.Lines;
    ActivityCardKey lastKey;
    Sums* last = nullptr;
    bool turned = false;
    for (bool ok = firstByKey(lines, keys::DCLN::No); ok; ok = lines.NextRecord()) {
        hooks_.step();
        const drcr_line_record_type& l = rec<drcr_line_record_type>(lines);
        if (l.Date > request_.ToDate)
            continue;
        const ActivityCardKey key = activityCardKey(l._Type, l.Code, l.CtrlAcct);
        if (!last || key != lastKey) {  // a card's lines written together come in a row
            last = &cardSums_[key];
            lastKey = key;
            // A card whose account has no group raises in addCard before its sums are read.
            turned = l._Type == 'C' && groups_.groupIfAny(l.CtrlAcct).value_or('T') != 'T';
        }
        addActivityLine(l._Type, turned, l, request_, *last);
    }
}

void ActivityBuild::writeHeader()
{
    grids_.sgTitle.appendRow({LtUpperCase(QStringLiteral("Skolininkų (kreditorių) aktyvumo ataskaita"))});
    if (request_.AccountFilter) {
        const QString from = codeOfText(request_.FrAcct.left(10)).text(), to = codeOfText(request_.ToAcct.left(10)).text();
        grids_.sgTitle.appendRow({from == to ? QStringLiteral("Kontrolinė sąskaita ") + from
                                             : QStringLiteral("Kontrolinės sąskaitos ") + from + QStringLiteral("..") + to});
    }
    auto row = [this](const QString& aCode, const QString& aName, const QStringList& aAmounts) {
        QStringList cells{QString()};
        if (request_.Code)
            cells << aCode;
        if (request_.Name)
            cells << aName;
        cells << aAmounts;
        grids_.sgNewPage.appendRow(cells);
    };
    const QStringList rule(6, dashes(10));
    row(dashes(10), dashes(30), rule);
    row(QStringLiteral("Kodas"), QStringLiteral("Vardas"),
        {IntDate2Str4(request_.FrDate), QString(), QString(), QString(), QString(), IntDate2Str4(request_.ToDate)});
    row(QString(), QString(), rule);
    row(QString(), QString(),
        {QStringLiteral("Mums"), QStringLiteral("Mūsų"), QStringLiteral("Mums"), QStringLiteral("Mūsų"),
         QStringLiteral("Mums"), QStringLiteral("Mūsų")});
    row(dashes(10), dashes(30), rule);
    grids_.sgNewPage.setRowCount(grids_.sgNewPage.RowCount() - 1);
}

void ActivityBuild::customer(const customer_record_type& aCustomer)
{
    if (request_.ByAttribute && aCustomer.Proprty.raw() != held_) {
        if (held_ != QByteArray(10, char(0xFF)) && anyOf(group_))
            groupTotal();
        held_ = aCustomer.Proprty.raw();
        group_ = {};
    }
    Sums d{};
    TVexaBtrieve& cards = *files_.Cards;
    for (bool ok = findGreaterOrEqual(cards, keys::DCHD::CodeCtrlAcctType, aCustomer.Code.Chars, 10); ok;
         ok = cards.NextRecord()) {
        const drcr_header_record_type card = rec<drcr_header_record_type>(cards);
        if (!sameCode(card.Code, aCustomer.Code))
            break;
        hooks_.step();
        if (request_.AccountFilter && !accounts_.holds(Code2SortString(card.CtrlAcct)))
            continue;
        addCard(card, d);
    }
    d[4] = d[0] + d[2];
    d[5] = d[1] + d[3];
    bool shown = anyOf(d);
    if (!request_.Returned)  // the pairs as they stand: owed to plus owed by
        shown = shown && (d[0] + d[1] != 0 || d[2] + d[3] != 0 || d[4] + d[5] != 0);
    if (!shown)
        return;
    ++printed_;
    for (std::size_t i = 0; i < d.size(); ++i) {
        total_[i] += d[i];
        group_[i] += d[i];
    }
    QStringList texts;
    if (request_.Code)
        texts << aCustomer.Code.text();
    if (request_.Name)
        texts << aCustomer.Name.text();
    writeAmounts(texts, d);
}

void ActivityBuild::addCard(const drcr_header_record_type& aCard, Sums& aSums)
{
    // A 'C' card off a debtor's account counts its lines turned.
    bool turned = false;
    if (aCard._Type == 'C')
        turned = groups_.groupOf(aCard.CtrlAcct) != 'T';
    if (wholeFile_) {
        const auto found = cardSums_.find(activityCardKey(aCard._Type, aCard.Code, aCard.CtrlAcct));
        if (found == cardSums_.end())
            return;
        for (std::size_t i = 0; i < 4; ++i)
            aSums[i] += found->second[i];
        return;
    }
    eachCardLine(*files_.Lines, aCard, [&](const drcr_line_record_type& l) {
        hooks_.step();
        addActivityLine(aCard._Type, turned, l, request_, aSums);
    });
}

void ActivityBuild::writeAmounts(const QStringList& aTexts, const Sums& aSums)
{
    QStringList cells(n_ + 7);
    for (int i = 0; i < aTexts.size(); ++i)
        cells[1 + i] = aTexts[i];
    for (int i = 0; i < 6; ++i)
        cells[n_ + 1 + i] = Money2Text(aSums[std::size_t(i)]);
    body_.appendRow(cells);
    groupJustWritten_ = false;
}

void ActivityBuild::writeRule()
{
    QStringList cells{QString()};
    if (request_.Code)
        cells << dashes(10);
    if (request_.Name)
        cells << dashes(30);
    for (int i = 0; i < 6; ++i)
        cells << dashes(10);
    body_.appendRow(cells);
}

void ActivityBuild::groupTotal()
{
    writeRule();
    writeAmounts({Kbl2String(held_)}, group_);
    writeRule();
    groupJustWritten_ = true;
}

}  // namespace

int buildDebtActivity(const DebtReportFiles& aFiles, const DebtActivityRequest& aRequest, TReportGrids& aGrids,
                      const RunHooks& aHooks)
{
    ActivityBuild build(aFiles, aRequest, aGrids, aHooks);
    return build.run();
}

}  // namespace vx
