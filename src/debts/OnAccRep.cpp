// The accountable persons report's build (debts/OnAccRep.h).
#include "debts/OnAccRep.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "debts/OnAccLines.h"
#include "ledger/LedgerReportRows.h"
#include "ledger/LedgerRun.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"

#include <cstring>
#include <optional>

// Builds the report in one walk over the cards, by person code or by control account. Each card is
// tested against the code, account and name bounds; then loadLines puts the person's lines up to
// the date into list_ and sums them, and writePerson turns that list into rows. The list is shared
// and holds one person at a time, so the two must run in that order for each card. Totals grow
// only by persons really listed. onAcctRanges, separate from the build, supplies the lowest and
// highest values found on the cards.
oa_class_type::oa_class_type(const on_account_line_record_type& aLine)
    : No(aLine.No), PersonCode(aLine.PersonCode), LineNo(aLine.LineNo), TransNo(aLine.TransNo), Date(aLine.Date),
      Doc(aLine.Doc), Amount(aLine.Amount)
{
}

namespace vx {

namespace {

// The bytes of the keys the bounds are cut to: person code, control account, name.
constexpr int kCodeBytes = 11, kAcctBytes = 10, kNameBytes = 53;
constexpr uint8_t kAcctItem = 1, kCodeItem = 2, kNameItem = 4;  // of OAHD's description

// The first or last record under aKey holds the lowest or highest value of the item that key
// begins with. Changes the file's current key and position; without a record the answer is empty.
QString cardItem(TVexaBtrieve& aCards, TKeyNumber aKey, bool aLast, uint8_t aItem)
{
    aCards.SetKeyNumber(aKey);
    if (!(aLast ? aCards.LastRecord() : aCards.FirstRecord()))
        return {};
    QString text;
    Data2String(aCards, aCards.Data(), aItem, text);
    return TrimRightSpaces(text);
}

// Turns a bound typed as text into its sortable bytes, by way of the key it would have in the
// file. The cut to aBytes matches the one itemImage makes on the card's side, so both are compared
// at the same length.
QByteArray personBoundImage(db_type aDb, TKeyNumber aKey, const QString& aText, int aBytes)
{
    TKeyBuff key{};
    String2Key(aDb, aKey, aText, key);
    QByteArray image;
    Key2SortString(aDb, aKey, key, image);
    return image.left(aBytes);
}

// Good for one run: persons_ and grand_ start at 0 and are not reset. The files, request, grids
// and hooks are held by reference and must outlive the object.
class OnAcctBuild {
public:
    OnAcctBuild(const OnAcctRepFiles& aFiles, const OnAcctRepRequest& aRequest, TReportGrids& aGrids,
                const RunHooks& aHooks)
        : cards_(*aFiles.Cards), lines_(*aFiles.Lines), request_(aRequest), grids_(aGrids),
          body_(aGrids.sgReportLines), hooks_(aHooks), columns_(aRequest.Documents ? 6 : 4)
    {
        codes_ = {personBoundImage(dbOAHD, keys::OAHD::PersonCode, aRequest.FrCode, kCodeBytes),
                  personBoundImage(dbOAHD, keys::OAHD::PersonCode, aRequest.ToCode, kCodeBytes)};
        accounts_ = {personBoundImage(dbACCT, keys::ACCT::Code, aRequest.FrAcct, kAcctBytes),
                     personBoundImage(dbACCT, keys::ACCT::Code, aRequest.ToAcct, kAcctBytes)};
        names_ = {personBoundImage(dbOAHD, keys::OAHD::Name, aRequest.FrName, kNameBytes),
                  personBoundImage(dbOAHD, keys::OAHD::Name, aRequest.ToName, kNameBytes)};
    }

    int run();

private:
    void writeTitle();
    QStringList rule() const;
    bool inBounds(const on_account_header_record_type& aCard);
    QByteArray itemImage(const on_account_header_record_type& aCard, uint8_t aItem, int aBytes);
    // The person's lines up to the date into lines_; answers the balance.
    int64_t loadLines(const person_code_type& aPerson);
    // The person's rows; false when "Tik skolas" leaves the person out.
    bool writePerson(const on_account_header_record_type& aCard, int64_t aBalance);
    void writeGroupTotal(const code_type& aAccount, int64_t aTotal);
    void byPerson();
    void byAccount();
    void step(const on_account_header_record_type& aCard);
    // A card of the walk: its person's rows when it is inside the bounds and listed; answers
    // the balance then.
    std::optional<int64_t> takeCard(const on_account_header_record_type& aCard);

    TVexaBtrieve& cards_;
    TVexaBtrieve& lines_;
    const OnAcctRepRequest& request_;
    TReportGrids& grids_;
    TStringGrid& body_;
    const RunHooks& hooks_;
    const int columns_;
    LedgerBounds codes_, accounts_, names_;
    // The lines of the current person only; loadLines empties it for the next one.
    TlineCollection list_;
    int persons_ = 0;
    int64_t grand_ = 0;
};

int OnAcctBuild::run()
{
    writeTitle();
    // The whole file's record count is the measure, because step counts every card read, also
    // those outside the bounds.
    hooks_.startProgress(cards_.RecordCount(), QStringLiteral("minutėlę..."));
    if (request_.ByAccount)
        byAccount();
    else
        byPerson();
    hooks_.stopProgress();
    return persons_;
}

void OnAcctBuild::writeTitle()
{
    grids_.sgTitle.appendRow({IntDate2Str4(request_.ToDate) + QStringLiteral(" ATSISKAITYMAI")});
    const QStringList captions{QString(), QStringLiteral(" Kodas  "), QStringLiteral(" Darbuotojas        "),
                               QStringLiteral("  Skola "), QStringLiteral("  Data  "), QStringLiteral("Dokumentas")};
    // Captions and rules are written for six columns and cut to columns_, so a report without
    // documents loses the date and document columns at the right.
    startReportGrids(grids_, columns_, {rule(), captions.mid(0, columns_), rule()});
    grids_.sgNewPage.setRowCount(grids_.sgNewPage.RowCount() - 1);
}

QStringList OnAcctBuild::rule() const
{
    // Column 0 has no dashes: it carries the "mBeg" and "mEnd" marks of a person's block.
    const QStringList all{QString(), dashes(8), dashes(20), dashes(8), dashes(8), dashes(10)};
    return all.mid(0, columns_);
}

QByteArray OnAcctBuild::itemImage(const on_account_header_record_type& aCard, uint8_t aItem, int aBytes)
{
    // The file gives only the item's description here; the value comes from aCard, the caller's
    // copy.
    QByteArray image;
    Item2SortString(cards_, &aCard, aItem, image);
    return image.left(aBytes);
}

bool OnAcctBuild::inBounds(const on_account_header_record_type& aCard)
{
    return codes_.holds(itemImage(aCard, kCodeItem, kCodeBytes)) &&
           accounts_.holds(itemImage(aCard, kAcctItem, kAcctBytes)) &&
           names_.holds(itemImage(aCard, kNameItem, kNameBytes));
}

int64_t OnAcctBuild::loadLines(const person_code_type& aPerson)
{
    list_.FreeAll();
    TKeyBuff key{};
    std::memcpy(key, aPerson.Chars, sizeof aPerson.Chars);  // from LineNo 0
    int32_t ref = 0;
    on_account_line_record_type line{};
    int64_t balance = 0;
    // The key orders lines by person and then LineNo, so the walk starts at the person's first
    // line and ends at the first line of another person.
    for (lines_.SearchRecord(keys::OALN::PersonCodeLineNo, key, ref, &line);
         lines_.IsamOK && std::memcmp(line.PersonCode.Chars, aPerson.Chars, sizeof aPerson.Chars) == 0;
         lines_.xNextRecord(keys::OALN::PersonCodeLineNo, key, ref, &line)) {
        // Skipped without ending the walk: the order is by LineNo, not by date, so a line within
        // the date may still follow.
        if (line.Date > request_.ToDate)
            continue;
        static_cast<void>(list_.Insert(std::make_unique<oa_class_type>(line)));
        // Each amount is rounded before it is added. The running sum in writePerson does the same,
        // so it ends on exactly this balance.
        balance += onAccRounded(line.Amount);
    }
    return balance;
}

// Expects list_ to hold aCard's lines and aBalance to be their sum. The last row of the grid is
// the open one: cells are set there, and appendRow({}) moves on to the next.
bool OnAcctBuild::writePerson(const on_account_header_record_type& aCard, int64_t aBalance)
{
    int32_t first = 0;  // the first line listed
    if (request_.OnlyDebts) {
        if (aBalance == 0)
            return false;
        int64_t running = 0;
        for (int32_t i = 0; i < list_.Count(); ++i) {
            // Lines up to the last point where the sum was 0 are settled and left out. Amounts
            // 100, -100, 50, -20 run 100, 0, 50, 30, so first becomes 2 and only 50 and -20 are
            // listed. As the balance isn't 0 here, at least one line remains.
            running += onAccRounded(list_.At(i)->Amount);
            if (running == 0)
                first = i + 1;
        }
    }
    const int row = body_.RowCount() - 1;
    body_.setCell(1, row, aCard.PersonCode.text());
    body_.setCell(2, row, aCard.Name.text());
    if (!request_.Documents) {
        body_.setCell(3, row, Money2Text(aBalance));
        body_.appendRow({});
        return true;
    }
    body_.setCell(0, row, QStringLiteral("mBeg"));
    if (first == list_.Count())
        body_.appendRow({});  // no line: the person's row stands alone
    for (int32_t i = first; i < list_.Count(); ++i) {
        const oa_class_type& l = *list_.At(i);
        QString doc;
        DocRef2String(l.Doc, 20, doc);
        // On the first pass this is still the person's own row, so the first document stands
        // beside the code and name.
        const int at = body_.RowCount() - 1;
        body_.setCell(3, at, Money2Text(l.Amount));
        body_.setCell(4, at, IntDate2Str4(l.Date));
        body_.setCell(5, at, doc);
        body_.appendRow({});
    }
    // "Viso" is left out when the last line's amount already equals the balance, as with a single
    // line of 50. After 50 and -20 the balance 30 differs from -20, and the row is written.
    if (list_.Count() > 0 && aBalance != onAccRounded(list_.At(list_.Count() - 1)->Amount))
        body_.appendRow({QString(), QStringLiteral("Viso"), QString(), Money2Text(aBalance)});
    QStringList end = rule();
    end[0] = QStringLiteral("mEnd");
    body_.appendRow(end);
    return true;
}

void OnAcctBuild::step(const on_account_header_record_type& aCard)
{
    const QString code = aCard.PersonCode.text(), account = aCard.ControlAcct.text();
    hooks_.showStatus(request_.ByAccount ? account + QLatin1Char(' ') + code : code + QLatin1Char(' ') + account);
    hooks_.step();
    // Asked once a card, before any of its rows is written, so a stop taken here doesn't cut a
    // person's block in two.
    hooks_.checkStop();
}

// No value means the card was outside the bounds or left out as settled. A listed person with a
// zero balance answers 0, which still counts as a person.
std::optional<int64_t> OnAcctBuild::takeCard(const on_account_header_record_type& aCard)
{
    step(aCard);
    if (!inBounds(aCard))
        return std::nullopt;
    const int64_t balance = loadLines(aCard.PersonCode);
    if (!writePerson(aCard, balance))
        return std::nullopt;
    grand_ += balance;
    ++persons_;
    return balance;
}

void OnAcctBuild::byPerson()
{
    cards_.SetKeyNumber(keys::OAHD::PersonCode);
    for (bool ok = cards_.FirstRecord(); ok; ok = cards_.NextRecord()) {
        // Copied out of the file's buffer, since the card is used through the whole of takeCard.
        const on_account_header_record_type card = rec<on_account_header_record_type>(cards_);
        takeCard(card);
    }
    if (persons_ == 0)
        return;
    // With documents each person's block already ends in a rule, so one is added only without
    // them.
    if (!request_.Documents)
        body_.appendRow(rule());
    body_.appendRow({QString(), QStringLiteral("IŠ VISO: "), QString(), Money2Text(grand_)});
}

void OnAcctBuild::writeGroupTotal(const code_type& aAccount, int64_t aTotal)
{
    if (!request_.Documents)
        body_.appendRow(rule());
    body_.appendRow({QString(), aAccount.text(), QStringLiteral("Kontrolinė sąskaita"), Money2Text(aTotal)});
    body_.appendRow(rule());
}

// The key keeps the cards of one control account together, so a change of account ends a group.
// With persons of 30 and 20 on one account and 40 on the next, the group totals are 50 and 40 and
// the final row is 90.
void OnAcctBuild::byAccount()
{
    code_type account{};
    int64_t group = 0;
    int groupPersons = 0, groups = 0;
    auto closeGroup = [&] {
        // An account with no listed person gets no total and isn't counted. This also covers the
        // first change of account, when nothing has been gathered yet.
        if (groupPersons > 0) {
            writeGroupTotal(account, group);
            ++groups;
        }
        group = 0;
        groupPersons = 0;
    };
    cards_.SetKeyNumber(keys::OAHD::ControlAcctPersonCode);
    for (bool ok = cards_.FirstRecord(); ok; ok = cards_.NextRecord()) {
        const on_account_header_record_type card = rec<on_account_header_record_type>(cards_);
        if (!sameCode(card.ControlAcct, account)) {
            // Must come before account is replaced: the total row prints the code of the group
            // being closed.
            closeGroup();
            account = card.ControlAcct;
        }
        if (const std::optional<int64_t> balance = takeCard(card)) {
            group += *balance;
            ++groupPersons;
        }
    }
    // No change of account follows the last group, so it is closed here.
    closeGroup();
    // One group's total is the whole report's.
    if (groups > 1)
        body_.appendRow({QString(), QStringLiteral("IŠ VISO: "), QString(), Money2Text(grand_)});
}

}  // namespace

OnAcctRanges onAcctRanges(TVexaBtrieve& aCards)
{
    // Without a card there is no range to propose, so an empty file raises error 1020 before any
    // lookup.
    if (aCards.RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("Atskaitingo"));
    return {cardItem(aCards, keys::OAHD::ControlAcctPersonCode, false, kAcctItem),
            cardItem(aCards, keys::OAHD::ControlAcctPersonCode, true, kAcctItem),
            cardItem(aCards, keys::OAHD::PersonCode, false, kCodeItem),
            cardItem(aCards, keys::OAHD::PersonCode, true, kCodeItem),
            cardItem(aCards, keys::OAHD::Name, false, kNameItem),
            cardItem(aCards, keys::OAHD::Name, true, kNameItem)};
}

int buildOnAcctReport(const OnAcctRepFiles& aFiles, const OnAcctRepRequest& aRequest, TReportGrids& aGrids,
                      const RunHooks& aHooks)
{
    // A fresh object for each call, so the counts start at 0. The answer is the number of persons
    // listed, 0 when none was.
    return OnAcctBuild(aFiles, aRequest, aGrids, aHooks).run();
}

}  // namespace vx
