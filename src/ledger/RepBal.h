#pragma once
// The balance rule of the ledger reports: one work row per account combining the posted
// amounts stored in the account (opening balance and period amounts) with the unposted
// journal lines, the sorted list of such rows in the chart's key 1 order, and the steps
// every balance report takes: which periods' posted amounts count, date alignment to the
// posted periods, which unposted lines enter, the summary rows above the loaded ones, the
// roll-up of unposted amounts, the finishing of a row for the chosen form and the printing
// filter. The points where the statements differ are a BalanceVariant. Free of widgets;
// UI thread only (it moves the cursors of the files it is given).
//
// Posting keeps its own work list of the same class names in the global namespace; the
// report rows live in vx::repbal so that the two never meet.
#include "data/Collect.h"
#include "data/Fld_Dat.h"
#include "data/Money.h"
#include "data/lBtrType.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct account_record_type;
struct gl_trans_header_record_type;
struct trans_detail_record_type;
struct period_dates_record_type;
class TVexaBtrieve;
struct TReportGrids;

namespace vx::repbal {

// The work row of a balance report.
struct account_balance_class_type {
    code_type Account{};
    char Level = '1';
    code_type Parent{};
    char AccType = 'D';
    char Group = 0;
    bool zFlag = false;      // something to show: posted amounts, a non-zero line, an active child
    int64_t TDAmount = 0;    // posted opening amount, normal sense
    int64_t ThisAmount = 0;  // posted movement of the report's periods, normal sense
    DrCr ToDateBal;          // unposted before the from-date; after finishing, the opening balance
    DrCr ThisPeriod;         // unposted from the from-date; after finishing, the movement
    DrCr Current;            // after finishing, the closing balance
    QByteArray SortKey;      // the ACCT key 1 image of Account, made once
    // Turnover by periods, one entry per report period (empty in the other reports): the
    // posted movement, and the unposted lines, after finishing the period's movement.
    std::vector<int64_t> thisAmount;
    std::vector<DrCr> thisPeriod;
};

// The code's ACCT key 1 image, the order of the chart.
QByteArray accountSortKey(const code_type& aCode);

// The code's GLJL key 1 image, the order of the journals.
QByteArray journalSortKey(const code_type& aCode);

// Reads the account of aCode (ACCT key 1) into the file's buffer; false when there is none.
bool findAccount(TVexaBtrieve& aAccounts, const code_type& aCode);

// Rows of one report's class (each with an Account and its SortKey) in the chart's key 1
// order, one per code, found by binary search.
template <class Row>
class BalanceRows : public TSortedCollection<Row> {
public:
    BalanceRows() : TSortedCollection<Row>(32, 8, vx::CollectionCap::Uncapped) {}
    int32_t Compare(const Row* const& aKey1, const Row* const& aKey2) const override
    {
        const int c = aKey1->SortKey.compare(aKey2->SortKey);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // The row of a code, nullptr when there is none.
    Row* Find(const code_type& aCode) const
    {
        Row key;
        key.SortKey = accountSortKey(aCode);
        const Row* k = &key;
        int32_t index = 0;
        return this->Search(k, index) ? this->At(index) : nullptr;
    }
    // Takes aRow unless its code is present (then answers the present one, drops aRow and
    // sets *aPresent).
    Row* Add(std::unique_ptr<Row> aRow, bool* aPresent = nullptr)
    {
        if (aRow->SortKey.isEmpty())
            aRow->SortKey = accountSortKey(aRow->Account);
        const Row* k = aRow.get();
        int32_t index = 0;
        const bool present = this->Search(k, index);
        if (aPresent)
            *aPresent = present;
        if (!present)
            this->AtInsert(index, std::move(aRow));
        return this->At(index);
    }
};

class TABalCollection : public BalanceRows<account_balance_class_type> {};

// Carries what rows hold unposted into their summary rows: every detail row of a level
// above '1' into its parent's row, then the summary rows of levels '8' down to '2' the
// same way (level '9' summaries and level '1' rows carry nothing). aParent(row, summary
// pass) answers the parent's row, or nullptr to carry nothing, and raises when a missing
// parent is an error; aCarry(parent, row) adds. aStep is told of every row visited.
template <class Row, class ParentOf, class Carry>
void rollUpRows(BalanceRows<Row>& aList, ParentOf aParent, Carry aCarry, const std::function<void()>& aStep = {})
{
    for (int32_t i = 0; i < aList.Count(); ++i) {
        const Row& row = *aList.At(i);
        if (aStep)
            aStep();
        if (row.AccType == 'D' && row.Level > '1')
            if (Row* parent = aParent(row, false))
                aCarry(*parent, row);
    }
    for (char level = '8'; level >= '2'; --level) {
        for (int32_t i = 0; i < aList.Count(); ++i) {
            const Row& row = *aList.At(i);
            if (aStep)
                aStep();
            if (row.AccType != 'm' || row.Level != level)
                continue;
            if (Row* parent = aParent(row, true))
                aCarry(*parent, row);
        }
    }
}

// The points where the balance reports part ways.
struct BalanceVariant {
    enum class Unposted : uint8_t { LineStatus, HeaderStatus };
    Unposted UnpostedTest = Unposted::LineStatus;
    bool RoundLines = true;               // a line's pair rounded to cents before adding
    bool CreateMissingSummaries = true;   // else a missing parent row is 1052
    bool RollUpOnlyBeyondDetail = true;   // roll up only when summary rows are wanted
    // A loop in the chart: error 1094 ("sąskaitos" + code) when empty, else this is told
    // the code and the walk of that row stops.
    std::function<void(const QString& aCode)> LoopNotice;
    // The row of a summary account that CompleteAncestorRows adds; empty: rowOfAccount.
    std::function<std::unique_ptr<account_balance_class_type>(const account_record_type&)> MakeRow;
};
BalanceVariant trialBalanceVariant();

// The periods a report's posted amounts take: period 0 outside the open periods. A date
// after the last open period counts as its end (to-date) or as after it (from-date), so the
// posted amounts are not lost for dates that any-date entry lets through.
struct PostedPeriods {
    int From = 0;
    int To = 0;
};
PostedPeriods postedPeriods(const period_dates_record_type& aPeriods, int32_t aFrom, int32_t aTo);

// BegBal plus the period amounts of periods 1 .. aFrom - 1.
int64_t PostedOpeningAmount(const account_record_type& aAccount, int aFrom);
// The period amounts of aFrom .. aTo (period 0 and those above 60 skipped).
int64_t PostedPeriodAmount(const account_record_type& aAccount, int aFrom, int aTo);

// A row of an account with its posted amounts (trial-balance fields) and posted activity.
std::unique_ptr<account_balance_class_type> rowOfAccount(const account_record_type& aAccount,
                                                         const PostedPeriods& aPeriods);
// A row of the turnover by periods: the opening before period aFrom and the posted movement
// of each of aCount periods from aFrom; active by them, and never without a report period.
std::unique_ptr<account_balance_class_type> turnoverRowOf(const account_record_type& aAccount, int aFrom,
                                                          int aCount);
// A taken line's pair, unrounded, into the pair of its period aPeriod: before aFrom (or
// outside the periods) the opening. A zero pair adds nothing.
void PlaceTurnoverLine(account_balance_class_type& aRow, const DrCr& aPair, int aPeriod, int aFrom);

struct AccountBounds {
    QByteArray From;  // ACCT key 1 images, both included; empty To: no upper bound
    QByteArray To;
    bool contains(const QByteArray& aImage) const { return aImage >= From && (To.isEmpty() || aImage <= To); }
};

// Whether a posted transaction is dated from aBegin to aEnd (a key-only search on GLTH's
// status and date key).
bool postedWithin(TVexaBtrieve& aHeaders, int32_t aBegin, int32_t aEnd);

struct AlignedDates {
    int32_t From = 0;
    int32_t To = 0;
    bool Moved = false;        // a date was set to its bound in the first two sub-steps
    bool ClearNarrowed = false;  // the narrowed-journal flag goes
};
// Moves a date that lies inside a period holding posted amounts to the period's bound.
AlignedDates AlignReportDates(TVexaBtrieve& aHeaders, TVexaBtrieve& aAccounts,
                              const period_dates_record_type& aPeriods, int32_t aFrom, int32_t aTo,
                              const AccountBounds& aRange);

struct JournalBounds {
    bool Narrowed = false;
    QByteArray From;  // GLJL key 1 images, both included
    QByteArray To;
};
// The journal range of a build from the edits' texts: narrowed when either differs from
// the first or last journal of GLJL (1020 "žurnalo" when it has none).
struct JournalRange {
    JournalBounds Bounds;
    QString From, To;    // the texts of the build
    QString First, Last; // GLJL's first and last journal
    JournalBounds Whole; // their bounds
};
JournalRange journalRange(TVexaBtrieve& aJournals, const QString& aFrom, const QString& aTo);
// No journal filter: the first and last journal's texts and bounds.
void dropJournalFilter(JournalRange& aRange);

// The lines of GLTD key 3 from aFrom while their key image is not above aToImage (empty:
// to the end), each that aFilter (when given) lets through with its transaction header,
// taken only when the header number changes (1052 "Įrašo #" when it is missing); a long walk
// reads the headers' file once whole rather than by key per line. aStep runs first at every
// line and answers false to stop the walk; false when stopped.
using LineFilter = std::function<bool(const trans_detail_record_type&)>;
using LineVisit = std::function<void(const trans_detail_record_type&, const gl_trans_header_record_type&)>;
bool walkLines(TVexaBtrieve& aLines, TVexaBtrieve& aHeaders, const TKeyBuff& aFrom, const QByteArray& aToImage,
               const std::function<bool()>& aStep, const LineFilter& aFilter, const LineVisit& aVisit);

// Every line of GLTD in the order of their numbers that aFilter (when given) lets through, as
// walkLines takes them, for a run whose result does not hang on the order of the lines: along the
// account key the lines of large books lie all over the store, in number order they lie one
// after another.
bool walkAllLines(TVexaBtrieve& aLines, TVexaBtrieve& aHeaders, const std::function<bool()>& aStep,
                  const LineVisit& aVisit, const LineFilter& aFilter = {});

// Whether an unposted line enters: aStatus is the line's (or the header's) status by the
// variant; the header is normal and dated up to aTo; the journal within a narrowed range.
bool IsReportedLine(char aStatus, const gl_trans_header_record_type& aHeader, int32_t aTo,
                    const JournalBounds& aJournals);

// The status that tells whether a line is unposted: the line's own or its transaction's.
char unpostedStatus(char aLineStatus, const gl_trans_header_record_type& aHeader, const BalanceVariant& aVariant);

// A taken line's pair into the row: dated before aFrom into ToDateBal, else into
// ThisPeriod (rounded to cents first when the variant rounds). A zero pair adds nothing
// and leaves the row's activity as it was.
void PlaceLine(account_balance_class_type& aRow, const DrCr& aPair, int32_t aDate, int32_t aFrom,
               const BalanceVariant& aVariant);

enum class IncludeRows : uint8_t;
// Whether summary rows are completed and take the roll-up.
bool RollUpWanted(int aTaken, IncludeRows aInclude, const BalanceVariant& aVariant);

// Creates the missing summary rows above every row (the list grows while it is walked).
// aStep is told of every row visited.
void CompleteAncestorRows(TABalCollection& aList, TVexaBtrieve& aAccounts, const PostedPeriods& aPeriods,
                          const BalanceVariant& aVariant, const std::function<void()>& aStep = {});
// Carries unposted amounts and activity into the summary rows: detail rows first, then the
// summary rows of levels '8' down to '2'. A missing parent is internal error 1036.
void RollUpUnposted(TABalCollection& aList, const std::function<void()>& aStep = {});

enum class BalanceForm : uint8_t { Balances, DebitCredit, Turnover };  // "Likučiai", "DR/CR", "Apyvarta"
// Posted amounts onto the normal side, the closing pair, and netting by the form.
void FinishBalanceRow(account_balance_class_type& aRow, BalanceForm aForm);
// The turnover's finishing: the posted amounts of the opening and of every period onto the
// normal side; with aNet ("Apyvarta") the opening and every period's pair netted.
void FinishTurnoverRow(account_balance_class_type& aRow, bool aNet);

enum class IncludeRows : uint8_t { Detail, All, Summary };  // "Detalines", "Visas", "Sumines"
struct ShowOptions {
    IncludeRows Include = IncludeRows::Detail;
    AccountBounds Range;
    char FromLevel = '1';
    char ToLevel = '9';
    bool Inactive = false;  // print inactive rows too
};
bool IsShownRow(const account_balance_class_type& aRow, const ShowOptions& aOptions);

// The printing filter of the balance sheet and the income statement: detail rows, and
// summary rows when wanted; a level not above ToLevel; active, or inactive rows wanted.
struct StatementShow {
    bool Summaries = false;
    char ToLevel = '9';
    bool Inactive = false;
};
bool isShownStatementRow(char aAccType, char aLevel, bool aActive, const StatementShow& aOptions);
// The first character of a level text, aEmpty when there is none.
char levelOf(const QString& aText, char aEmpty);

// The report grids of a balance report of aColumns columns (the first the markers'): the
// column types ("TEXT", body columns aFirstRight + 1 .. aLastRight + 1 right-aligned), the
// body and an empty page header; all four grids in use.
void startBalanceGrids(TReportGrids& aGrids, int aColumns, int aFirstRight, int aLastRight);

// A detail row's three pairs added into the totals (summary rows never count).
struct BalanceTotals {
    DrCr ToDateBal, ThisPeriod, Current;
};
void addToTotals(BalanceTotals& aTotals, const account_balance_class_type& aRow);

}  // namespace vx::repbal
