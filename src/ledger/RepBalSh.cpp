/*
 * Builds a balance sheet in three passes over one row per account. The account file is read first,
 * giving each row its posted amount; the unposted lines are then added to the rows and rolled up
 * into their summary accounts; last, the rows are printed as assets, liabilities and equity, with
 * profit worked out from the income and expense rows. The posted and unposted parts stay apart in
 * BegBal and Bal until printing, because the roll-up must carry the unposted part only. Printing
 * joins them in place, so it has to come after the roll-up and take each group once.
 */
#include "ledger/RepBalSh.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Period_Dat.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "shell/ReportLayout.h"

#include <cstring>

namespace vx {

namespace {

using namespace repbal;
using SheetRow = account_balance_sheet_record_type;
using SheetRows = BalanceRows<SheetRow>;

const QString kRule = QStringLiteral("------------");
const QString kDoubleRule = QStringLiteral("============");

// The opening amount before period aPeriod + 1 is the balance at the end of aPeriod; period 0
// leaves just the account's BegBal.
std::unique_ptr<SheetRow> sheetRow(const account_record_type& a, int aPeriod)
{
    auto row = std::make_unique<SheetRow>();
    row->Account = a.Code;
    row->Level = a.Level;
    row->Parent = a.Parent;
    row->AccType = a.AccType;
    row->Group = a.Group;
    row->BegBal = PostedOpeningAmount(a, aPeriod + 1);
    // A period amount counts as activity even when the amounts cancel out.
    row->Flag = a.BegBal != 0;
    // Period amounts of 100 and -100 leave BegBal at 0 but still set Flag. The bound of 60 keeps
    // the index inside the period amounts.
    for (int p = 1; p <= aPeriod && p <= 60 && !row->Flag; ++p)
        row->Flag = a.PeriodAmounts[p - 1] != 0;
    row->SortKey = accountSortKey(a.Code);
    return row;
}

// A line's amount in the sense of Bal: debit for K T b d, credit for N P l.
void placeLine(SheetRow& aRow, const new_balance_record_type& aBal)
{
    if (aBal.Debit == 0 && aBal.Credit == 0)
        return;
    // Set before netting, so a line with equal debit and credit marks the account active though it
    // adds 0. A group outside the switch also becomes active with Bal unchanged.
    aRow.Flag = true;
    const int64_t v = roundToCents(aBal.Debit - aBal.Credit);
    switch (aRow.Group) {
    case 'K': case 'T': case 'b': case 'd':
        aRow.Bal += v;
        break;
    case 'N': case 'P': case 'l':
        aRow.Bal -= v;
        break;
    default:
        break;
    }
}

// The state of one build: the rows, the print filter and the marker waiting for the next body row.
// It holds references to the caller's files, grids and hooks, so it must not outlive the call.
struct Sheet {
    const LedgerReportFiles& files;
    TReportGrids& grids;
    const RunHooks& hooks;
    SheetRows rows;
    StatementShow show;
    QString marker;  // for the next body row

    void step()
    {
        // A requested stop leaves the build as an exception from checkStop, so the line walk's
        // step can answer true every time.
        hooks.step();
        hooks.checkStop();
    }

    // A row whose first cell is empty takes the marker due.
    void append(QStringList aCells)
    {
        if (aCells[0].isEmpty())
            aCells[0] = marker;
        // Cleared even when the row brought its own first cell, so a marker must be set directly
        // before the row meant to carry it.
        marker.clear();
        grids.sgReportLines.appendRow(aCells);
    }
    void total(const QString& aCaption, int64_t aAmount)
    {
        append({QString(), QString(), aCaption, QString(), Money2Text(aAmount)});
    }
    void rule(const QString& aRule) { append({QString(), QString(), QString(), QString(), aRule}); }

    // The rows of aGroups printed with their balance; the detail rows' sum.
    int64_t block(const char* aGroups)
    {
        int64_t sum = 0;
        for (int32_t i = 0; i < rows.Count(); ++i) {
            SheetRow& row = *rows.At(i);
            // strchr also finds the terminating zero of aGroups, so a row without a group would
            // match every block but for the second test.
            if (!std::strchr(aGroups, row.Group) || row.Group == 0)
                continue;
            // Bal holds K in the debit sense, like T and b, while its posted amount counts against
            // the assets: BegBal 500 with an unposted credit of 100 gives -100 - 500 = -600. Bal
            // is overwritten here, so printing a group twice would add BegBal twice.
            row.Bal = row.Group == 'K' ? row.Bal - row.BegBal : row.Bal + row.BegBal;
            // Summed before the print filter, so hidden detail rows still count; summary rows are
            // left out because they repeat their details.
            if (row.AccType == 'D')
                sum += row.Bal;
            if (!isShownStatementRow(row.AccType, row.Level, row.Flag, show))
                continue;
            QString name;
            // This moves the account file's cursor, which is harmless here because the loop runs
            // over the rows in memory.
            if (findAccount(*files.Accounts, row.Account))
                name = static_cast<const account_record_type*>(files.Accounts->Data())->Name.text().trimmed();
            const bool detail = row.AccType == 'D';
            const QString amount = Money2Text(row.Bal);
            append({QString(), Code2String(row.Account), name, detail ? QString() : amount, detail ? amount : QString()});
        }
        return sum;
    }

    // Income minus expense over the detail rows, which are not listed.
    int64_t profit() const
    {
        // Groups P and d are in no printed block, so their Bal is still the unposted part and
        // BegBal is added here. Income of 300 and expense of 120 give 180.
        int64_t sum = 0;
        for (int32_t i = 0; i < rows.Count(); ++i) {
            const SheetRow& row = *rows.At(i);
            if (row.AccType != 'D')
                continue;
            if (row.Group == 'P')
                sum += row.Bal + row.BegBal;
            else if (row.Group == 'd')
                sum -= row.Bal + row.BegBal;
        }
        return sum;
    }
};

void writeBalanceTitle(TReportGrids& aGrids, const JournalRange& aJournals, int32_t aToDate, bool aSummaries)
{
    TStringGrid& title = aGrids.sgTitle;
    title.setColCount(1);
    if (aJournals.Bounds.Narrowed) {
        title.appendRow({aJournals.From == aJournals.To
                             ? QStringLiteral("ŽURNALAS ") + aJournals.From
                             : QStringLiteral("ŽURNALAI ") + aJournals.From + QStringLiteral("..") + aJournals.To});
        title.appendRow({QStringLiteral("Balansas")});
    } else {
        title.appendRow({LtUpperCase(QStringLiteral("Balansas"))});
    }
    title.appendRow({QStringLiteral(" Iki ") + IntDate2Str4(aToDate)});
    title.appendRow({QString()});

    startBalanceGrids(aGrids, 5, 2, 3);
    TStringGrid& page = aGrids.sgNewPage;
    const QString mark = aSummaries ? QStringLiteral("mCenter") : QString();
    page.appendRow({mark, QStringLiteral("Sąskaita"), QStringLiteral("Pavadinimas"), QStringLiteral("Suminė"),
                    QStringLiteral("Pildoma")});
    page.appendRow({mark, QString(), QString(), QStringLiteral("sąsk."), QString()});
    page.appendRow({mark, QString(10, QLatin1Char('-')), QString(48, QLatin1Char('-')), QString(10, QLatin1Char('-')),
                    QString(10, QLatin1Char('-'))});
}

}  // namespace

int32_t balanceSheetDate(const period_dates_record_type& aPeriods, int aPeriod)
{
    if (aPeriod == 0)
        return IncIntDate(aPeriods.BegDate, -1, 0, 0);
    int32_t begin = 0, end = 0;
    periodBounds(aPeriods, uint8_t(aPeriod), begin, end);
    return end;
}

BalanceSheet buildBalanceSheet(const LedgerReportFiles& aFiles, const period_dates_record_type& aPeriods,
                               const BalanceSheetRequest& aRequest, TReportGrids& aGrids, const RunHooks& aHooks,
                               const std::function<void(const QString&)>& aNotice)
{
    BalanceSheet result;
    const JournalRange journals = journalRange(*aFiles.Journals, aRequest.FrJournal, aRequest.ToJournal);
    result.Narrowed = journals.Bounds.Narrowed;
    result.ToDate = balanceSheetDate(aPeriods, aRequest.Period);
    Sheet s{aFiles, aGrids, aHooks, {}, {aRequest.Summaries, levelOf(aRequest.ToLevel, '9'), aRequest.Inactive}, {}};
    writeBalanceTitle(aGrids, journals, result.ToDate, aRequest.Summaries);

    TVexaBtrieve& acct = *aFiles.Accounts;
    aHooks.startProgress(int(acct.RecordCount()));
    acct.SetKeyNumber(keys::ACCT::Code);
    for (bool found = acct.FirstRecord(); found; found = acct.NextRecord()) {
        s.step();
        const auto& a = *static_cast<const account_record_type*>(acct.Data());
        bool present = false;
        // Add keeps the row already present, so an account met twice does not count its posted
        // amounts twice.
        s.rows.Add(sheetRow(a, aRequest.Period), &present);
        if (present && aNotice)
            aNotice(EVexadorException(1094, Code2String(a.Code)).message());  // and passed over
    }

    aHooks.startProgress(int(aFiles.Lines->RecordCount()));
    // Sums by account: the order of the lines does not matter.
    walkAllLines(
        *aFiles.Lines, *aFiles.Headers, [&s] { s.step(); return true; },
        [&](const trans_detail_record_type& line, const gl_trans_header_record_type& header) {
            // The transaction's status decides here, not the line's own. The journal range narrows
            // these unposted lines only; the posted amounts in the rows cover all journals.
            if (!IsReportedLine(header.Status, header, result.ToDate, journals.Bounds))
                return;
            ++result.Taken;
            SheetRow* row = s.rows.Find(line.Account);
            if (!row)
                throw EVexadorException(1052, QStringLiteral("sąskaitos"), Code2String(line.Account));
            placeLine(*row, line.Bal);
        });
    for (int32_t i = 0; i < s.rows.Count(); ++i)
        if (s.rows.At(i)->BegBal != 0)
            ++result.Listed;

    aHooks.startProgress((result.Taken == 0 ? 4 : 13) * s.rows.Count());
    // With no line taken every Bal is 0 and there is nothing to carry. Otherwise Flag travels too,
    // so a summary row becomes active through a child's posted amounts as well.
    if (result.Taken > 0)
        rollUpRows(
            s.rows,
            [&s](const SheetRow& aRow, bool) {
                SheetRow* parent = s.rows.Find(aRow.Parent);
                if (!parent)
                    throw EVexadorException(1052, QStringLiteral("sąskaitos"), Code2String(aRow.Parent));
                return parent;
            },
            [](SheetRow& aParent, const SheetRow& aChild) {
                aParent.Bal += aChild.Bal;
                aParent.Flag = aParent.Flag || aChild.Flag;
            },
            [&s] { s.step(); });

    auto closedBlock = [&s](const char* aGroups, const QString& aCaption) {
        // The marker lands on the first row printed, or on the rule when the filter hides the
        // whole block.
        s.marker = QStringLiteral("mBeg");
        const int64_t sum = s.block(aGroups);
        s.rule(kRule);
        s.total(aCaption, sum);
        s.marker = QStringLiteral("mEnd");
        s.rule(kDoubleRule);
        return sum;
    };
    closedBlock("TbK", QStringLiteral("VISO: TURTAS"));
    if (aRequest.NewPage)
        s.append({QStringLiteral("mNewPage")});
    const int64_t liabilities = closedBlock("l", QStringLiteral("VISO: SKOLOS"));

    s.marker = QStringLiteral("mBeg");
    const int64_t equity = s.block("N");
    // Profit is added to equity as its own line: liabilities 400, equity 500 and profit 100 give
    // 600 for equity and 1000 for the last total.
    const int64_t profit = s.profit();
    s.total(QStringLiteral("Pelnas"), profit);
    s.rule(kRule);
    s.total(QStringLiteral("Nuosavybė, iš viso"), equity + profit);
    s.rule(kRule);
    s.total(QStringLiteral("Skolos + Nuosavybė, iš viso"), liabilities + equity + profit);
    s.rule(kDoubleRule);
    return result;
}

}  // namespace vx
