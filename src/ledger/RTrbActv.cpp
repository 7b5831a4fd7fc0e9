/*
 * Builds a report of account movements with one column group per period, then lays it out in
 * grids. ActivityBuild first turns the request into key ranges, makes a row per account, adds the
 * journal lines to those rows, and finally completes and rolls up the summary accounts. The steps
 * depend on each other in that order and share the Turnover being built. buildTurnover returns the
 * numbers, and fillTurnover prints them, choosing the visible rows only then. Both need the same
 * request, since the column layout and period dates are taken from it again.
 */
#include "ledger/RTrbActv.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerReportRows.h"
#include "ledger/LedgerRun.h"
#include "shell/ReportLayout.h"
#include "shell/StringGrid.h"

#include <cstring>

namespace vx {

namespace {

using namespace repbal;


// Gives the key in two forms: the raw bytes in aKey_, for positioning in the file, and the
// returned sort string, for comparing codes in memory.
QByteArray keyImage(db_type aDb, TKeyNumber aKey, const QString& aText, TKeyBuff& aKey_)
{
    String2Key(aDb, aKey, aText, aKey_);
    QByteArray image;
    Key2SortString(aDb, aKey, aKey_, image);
    return image;
}

// Good for one run only, because run() moves the result out. The arguments are held by reference
// and must outlive the object.
class ActivityBuild {
public:
    ActivityBuild(const TrialBalanceFiles& aFiles, const period_dates_record_type& aPeriods, const TurnoverRequest& aRequest,
          const RunHooks& aHooks, const std::function<void(const QString&)>& aLoop)
        : files_(aFiles), periods_(aPeriods), request_(aRequest), hooks_(aHooks), loop_(aLoop)
    {
    }

    Turnover run()
    {
        t_.Rows = std::make_unique<TABalCollection>();
        ranges();
        accounts();
        lines();
        summaries();
        // Rows are finished only after the roll-up, so that it works on unfinished amounts. Rows
        // of other types than 'D' are skipped when only detail rows were asked for.
        for (int32_t i = 0; i < t_.Rows->Count(); ++i) {
            account_balance_class_type& row = *t_.Rows->At(i);
            if (row.AccType == 'D' || request_.Include != IncludeRows::Detail)
                FinishTurnoverRow(row, request_.Form == TurnoverForm::Turnover);
        }
        return std::move(t_);
    }

private:
    // Resolves the journal, account, level and period limits that the later steps read. It throws
    // 1020 when the journal file has no first key.
    void ranges()
    {
        TKeyBuff first{}, last{}, fr{}, to{};
        files_.Journals->FirstKey(keys::GLJL::Code, first);
        if (!files_.Journals->IsamOK)
            throw EVexadorException(1020, QStringLiteral("žurnalo"));
        files_.Journals->LastKey(keys::GLJL::Code, last);
        journals_.From = keyImage(dbGLJL, keys::GLJL::Code, request_.FrJournal, fr);
        journals_.To = keyImage(dbGLJL, keys::GLJL::Code, request_.ToJournal, to);
        // The journals count as narrowed when either end differs from the first or last code on
        // file. Typing exactly those two codes is therefore the same as asking for all journals.
        journals_.Narrowed = std::memcmp(fr, first, code_type::Size) != 0 || std::memcmp(to, last, code_type::Size) != 0;
        t_.FrJournal = request_.FrJournal;
        t_.ToJournal = request_.ToJournal;
        // For a full range the labels are taken from the keys on file, not from the text typed.
        if (!journals_.Narrowed) {
            Key2String(dbGLJL, keys::GLJL::Code, first, t_.FrJournal);
            Key2String(dbGLJL, keys::GLJL::Code, last, t_.ToJournal);
        }
        t_.Narrowed = journals_.Narrowed;

        t_.Show.Range.From = keyImage(dbACCT, keys::ACCT::Code, request_.FrAcct, frAcct_);
        t_.Show.Range.To = keyImage(dbACCT, keys::ACCT::Code, request_.ToAcct, toAcct_);
        // An empty upper limit means no limit. The key is filled with the highest bytes so that
        // file ranges run to the end, while Range.To stays empty, which lines() tests for.
        if (t_.Show.Range.To.isEmpty())
            std::memset(toAcct_, 0xFF, sizeof toAcct_);
        t_.Show.Include = request_.Include;
        t_.Show.FromLevel = levelOf(request_.FrLevel, '1');
        t_.Show.ToLevel = levelOf(request_.ToLevel, '9');

        int32_t unused = 0;
        // One call gives the start of the first period, the other the end of the last; unused
        // takes the half that is not wanted.
        periodBounds(periods_, uint8_t(request_.FrPeriod), t_.From, unused);
        periodBounds(periods_, uint8_t(request_.ToPeriod), unused, t_.To);
        // Both ends count: periods 3 to 5 give 3. A reversed range such as 5 to 3 gives -1, which
        // is raised to 0.
        t_.Periods = std::max(0, request_.ToPeriod - request_.FrPeriod + 1);
    }

    void step()
    {
        hooks_.checkStop();
        hooks_.step();
    }

    // Adds a row for every account in the code range, whatever its level or type, because lines()
    // needs a row for each account it meets. Levels and types are filtered when the grids are
    // filled.
    void accounts()
    {
        TVexaBtrieve& acct = *files_.Accounts;
        hooks_.startProgress(RecordsInKeyRange(acct, keys::ACCT::Code, frAcct_, toAcct_), QStringLiteral("minutėlę..."));
        acct.SetKeyNumber(keys::ACCT::Code);
        std::memcpy(acct.Key(), frAcct_, sizeof frAcct_);
        for (bool found = acct.FindGreaterOrEqualRecord(); found; found = acct.NextRecord()) {
            step();
            const auto& a = rec<account_record_type>(acct);
            // Reading starts at the lower limit and follows the code order, so the first account
            // outside the range lies past its end.
            if (!t_.Show.Range.contains(accountSortKey(a.Code)))
                break;
            // The widest name sets the length of the dashed rule in fillTurnover.
            t_.NameWidth = std::max(t_.NameWidth, int(a.Name.text().trimmed().size()));
            t_.Rows->Add(turnoverRowOf(a, request_.FrPeriod, t_.Periods));
        }
    }

    // Walks the journal lines in account order, looks up each line's header for the date and
    // journal, and adds the reported ones to their account's row.
    void lines()
    {
        TVexaBtrieve& gltd = *files_.Lines;
        TVexaBtrieve& glth = *files_.Headers;
        hooks_.startProgress(RecordsInKeyRange(gltd, keys::GLTD::Account, frAcct_, toAcct_), QStringLiteral("minutėlę..."));
        gl_trans_header_record_type header{};
        bool haveHeader = false;
        for (bool found = findGreaterOrEqual(gltd, keys::GLTD::Account, frAcct_, sizeof frAcct_); found;
             found = gltd.NextRecord()) {
            step();
            const auto line = rec<trans_detail_record_type>(gltd);
            if (!t_.Show.Range.To.isEmpty() && accountSortKey(line.Account) > t_.Show.Range.To)
                break;
            // The last header is kept, so consecutive lines of one entry cost a single lookup.
            // haveHeader covers the first line, when header is still blank and its number must not
            // be compared.
            if (!haveHeader || line.HeaderNo != header.HeaderNo) {
                if (!findEqual(glth, keys::GLTH::HeaderNo, &line.HeaderNo, sizeof line.HeaderNo))
                    throw EVexadorException(1052, QStringLiteral("Įrašo #"), QString::number(line.HeaderNo));
                header = rec<gl_trans_header_record_type>(glth);
                haveHeader = true;
            }
            // Only the end date is passed, so this test sets no lower limit. Where an earlier line
            // goes is decided by PlaceTurnoverLine, from the line's period and the first period
            // reported.
            if (!IsReportedLine(line.Status, header, t_.To, journals_))
                continue;
            ++t_.Taken;
            account_balance_class_type* row = t_.Rows->Find(line.Account);
            // The line's account got no row from accounts(). The report is broken off, since
            // leaving the amount out would make it silently incomplete.
            if (!row)
                throw EVexadorException(1052, QStringLiteral("sąskaitos"), Code2String(line.Account));
            PlaceTurnoverLine(*row, DrCr{line.Bal.Debit, line.Bal.Credit}, periodOfDate(periods_, header.TransDate),
                              request_.FrPeriod);
        }
    }

    // Brings amounts up to the summary accounts. It is skipped when RollUpWanted says no, judging
    // by the number of lines taken and the kind of rows requested.
    void summaries()
    {
        BalanceVariant variant = trialBalanceVariant();
        variant.RoundLines = false;
        if (!RollUpWanted(t_.Taken, request_.Include, variant))
            return;
        variant.LoopNotice = [this](const QString& aCode) {
            if (loop_)
                loop_(QStringLiteral("Sąskaita") + QLatin1Char(' ') + aCode);
        };
        const int from = request_.FrPeriod;
        const int count = t_.Periods;
        // Rows made here must have the same first period and period count as those from
        // accounts(), or their columns would not line up. Both values are captured by copy.
        variant.MakeRow = [from, count](const account_record_type& a) { return turnoverRowOf(a, from, count); };
        hooks_.startProgress(9 * t_.Rows->Count(), QStringLiteral("minutėlę..."));
        auto stepped = [this] { step(); };
        // The posted periods are inclusive: from 3 with a count of 3 gives 3 to 5. This call
        // precedes the roll-up so that the ancestor rows are there to receive amounts.
        CompleteAncestorRows(*t_.Rows, *files_.Accounts, PostedPeriods{from, from + count - 1}, variant, stepped);
        RollUpUnposted(*t_.Rows, stepped);
    }

    const TrialBalanceFiles& files_;
    const period_dates_record_type& periods_;
    const TurnoverRequest& request_;
    const RunHooks& hooks_;
    const std::function<void(const QString&)>& loop_;
    Turnover t_;
    JournalBounds journals_;
    // Raw key bytes of the account limits, shared by the scans and the progress counts in
    // accounts() and lines().
    TKeyBuff frAcct_{};
    TKeyBuff toAcct_{};
};

}  // namespace

// Takes the journal and account ranges from the trial balance defaults and proposes up to twelve
// periods, ending with that of the latest entry.
TurnoverRequest turnoverDefaults(const TrialBalanceFiles& aFiles, const period_dates_record_type& aPeriods,
                                 int32_t aToday)
{
    const TrialBalanceRequest t = trialBalanceDefaults(aFiles, aPeriods, aToday);
    TurnoverRequest r;
    r.FrJournal = t.FrJournal;
    r.ToJournal = t.ToJournal;
    r.FrAcct = t.FrAcct;
    r.ToAcct = t.ToAcct;
    int32_t date = aToday;
    TVexaBtrieve& glth = *aFiles.Headers;
    glth.SetKeyNumber(keys::GLTH::TransDate);
    // The last header by date decides; today's date serves only when there are no entries.
    if (glth.LastRecord())
        date = rec<gl_trans_header_record_type>(glth).TransDate;
    r.ToPeriod = periodOfDate(aPeriods, date);
    // A date outside the defined periods falls back to the last period, and to 1 if none is
    // defined.
    if (r.ToPeriod == 0)
        r.ToPeriod = std::max(1, periodCount(aPeriods));
    // Twelve periods at most: 14 gives 3 to 14, while 11 gives 1 to 11.
    r.FrPeriod = r.ToPeriod > 11 ? r.ToPeriod - 11 : 1;
    return r;
}

Turnover buildTurnover(const TrialBalanceFiles& aFiles, const period_dates_record_type& aPeriods,
                       const TurnoverRequest& aRequest, const RunHooks& aHooks,
                       const std::function<void(const QString&)>& aLoop)
{
    return ActivityBuild(aFiles, aPeriods, aRequest, aHooks, aLoop).run();
}

// Writes the title, three heading rows and one line per shown account. aAccounts is repositioned
// by the name lookups.
void fillTurnover(const Turnover& aTurnover, const TurnoverRequest& aRequest, TVexaBtrieve& aAccounts,
                  const period_dates_record_type& aPeriods, TReportGrids& aGrids)
{
    TStringGrid& title = aGrids.sgTitle;
    title.setColCount(1);
    if (aTurnover.Narrowed) {
        title.appendRow({aTurnover.FrJournal == aTurnover.ToJournal
                             ? QStringLiteral("ŽURNALAS ") + aTurnover.FrJournal
                             : QStringLiteral("ŽURNALAI ") + aTurnover.FrJournal + QStringLiteral("..") +
                                   aTurnover.ToJournal});
        title.appendRow({QStringLiteral("DALINIS BALANSAS")});
    } else {
        title.appendRow({LtUpperCase(QStringLiteral("Apyvartos"))});
    }

    const bool gross = aRequest.Form == TurnoverForm::DebitCredit;
    const int width = gross ? 2 : 1;
    // Column 0 stays blank, 1 is the code, 2 the name, and the periods follow. Three periods take
    // 6 columns as net amounts (3 to 5), or 9 with debit and credit apart (3 to 8).
    const int cols = 3 + width * aTurnover.Periods;
    TStringGrid& page = aGrids.sgNewPage;
    TStringGrid& body = aGrids.sgReportLines;
    for (TStringGrid* g : {&page, &body}) {
        g->setColCount(cols);
        g->FixedCols = 1;
        if (g->RowCount() == 0)
            g->setRowCount(1);
    }
    QStringList ends(cols, QString()), names(cols, QString()), rule(cols, QString());
    names[1] = QStringLiteral("Sąskaita");
    names[2] = QStringLiteral("Pavadinimas");
    rule[1] = dashes(8);
    rule[2] = dashes(aTurnover.NameWidth);
    for (int k = 0; k < aTurnover.Periods; ++k) {
        // The first column of period k. With two columns per period, k = 2 gives 7 for DB and 8
        // for CR, and the end date stands above DB only.
        const int c = 3 + width * k;
        int32_t begin = 0, end = 0;
        periodBounds(aPeriods, uint8_t(aRequest.FrPeriod + k), begin, end);
        ends[c] = IntDate2Str4(end);
        if (gross) {
            names[c] = QStringLiteral("DB");
            names[c + 1] = QStringLiteral("CR");
            rule[c + 1] = dashes(11);
        } else {
            names[c] = QStringLiteral("DB/CR");
        }
        rule[c] = dashes(11);
    }
    page.appendRow(ends);
    page.appendRow(names);
    page.appendRow(rule);
    aGrids.Used[0] = aGrids.Used[1] = aGrids.Used[2] = true;

    for (int32_t i = 0; i < aTurnover.Rows->Count(); ++i) {
        const repbal::account_balance_class_type& row = *aTurnover.Rows->At(i);
        // The full set of rows was needed for the sums; the range, levels and row types are
        // applied only here.
        if (!repbal::IsShownRow(row, aTurnover.Show))
            continue;
        QStringList cells(cols, QString());
        cells[1] = Code2String(row.Account);
        // A successful search leaves the file on the account, whose name is then read. Otherwise
        // the name stays blank and the amounts are still printed.
        if (repbal::findAccount(aAccounts, row.Account))
            cells[2] = rec<account_record_type>(aAccounts).Name.text().trimmed();
        for (int k = 0; k < aTurnover.Periods; ++k) {
            const DrCr& pair = row.thisPeriod[std::size_t(k)];
            if (gross) {
                DrCr2Strings(pair, row.Group, cells[3 + 2 * k], cells[4 + 2 * k]);
            } else {
                // Signed, so that a debit and a credit movement do not look alike.
                cells[3 + k] = Money2Text(pair.Dr - pair.Cr);
            }
        }
        body.appendRow(cells);
    }
}

}  // namespace vx
