/*
 * Builds a report from a stored form, whose header sets the columns and whose lines print account
 * amounts, variables, formulas and texts. A run first loads the accounts with their posted
 * amounts, adds the unposted entry lines, rolls these up into the summary accounts and turns each
 * pair of amounts into the figures the form shows. Only then are the form's lines printed,
 * strictly in their order, because a line may change the variables A to F that later lines read.
 * Amounts and variables come in pairs: index 1 is printed in the first group of columns, index 0
 * in the second, which exists only in a two-period form.
 */
#include "ledger/RepGenPr.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/MCParser.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Period_Dat.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "ledger/RepBal.h"
#include "shell/ReportLayout.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace vx::repbal {

// Rows are ordered and matched by the sort key alone, so two rows with equal keys count as the
// same account.
int32_t TABalSheetCollection::Compare(const account_balance_sheet_class_type* const& aKey1,
                                      const account_balance_sheet_class_type* const& aKey2) const
{
    return aKey1->SortKey < aKey2->SortKey ? -1 : aKey2->SortKey < aKey1->SortKey ? 1 : 0;
}

// The probe row carries just the sort key, the one field Compare reads. The answer is null for an
// unknown account; otherwise the row still belongs to the collection.
account_balance_sheet_class_type* TABalSheetCollection::Find(const code_type& aCode) const
{
    account_balance_sheet_class_type key;
    key.SortKey = accountSortKey(aCode);
    int32_t index = 0;
    return Search(&key, index) ? At(index) : nullptr;
}

}  // namespace vx::repbal

namespace vx {

using repbal::account_balance_sheet_class_type;
using repbal::TABalSheetCollection;

// Turns the letters A to F into the cell names A0 to A5 that evaluate() fills: "A+C" becomes
// "A0+A2". The letter A has to go first, since each later step writes new A's that would otherwise
// be replaced again.
QString formulaOverCells(const QString& aFormula)
{
    QString text = aFormula;
    for (int v = 0; v < 6; ++v)
        text.replace(QChar(u'A' + v), QStringLiteral("A%1").arg(v));
    return text;
}

namespace {


// Which side an unposted line adds to: the debit sense for K T b d (K unlike its posted
// amounts), the credit sense for N P l.
int unpostedSign(char aGroup)
{
    // A group outside these gives 0: its unposted lines are still counted as taken but leave the
    // amounts unchanged.
    switch (aGroup) {
    case 'K':
    case 'T':
    case 'b':
    case 'd': return 1;
    case 'N':
    case 'P':
    case 'l': return -1;
    default: return 0;
    }
}

// The variables A to F in hundredths, all zero at the start of a run. In a one-period form the
// element [0] is not touched and stays zero.
struct Variables {
    int64_t V[kReportVariables][2] = {};
};

// One object serves one run: the variables, the rows and the count pile up in it and are not
// reset.
class Run {
public:
    Run(const ReportFormFiles& aFiles, const period_dates_record_type& aPeriods, const ReportFormRequest& aRequest,
        const PreviewContext& aTitle, TReportGrids& aGrids, const RunHooks& aHooks,
        const std::function<void(const QString&)>& aNotice)
        : files_(aFiles), periods_(aPeriods), request_(aRequest), title_(aTitle), grids_(aGrids), hooks_(aHooks),
          notice_(aNotice)
    {
    }

    ReportFormResult go()
    {
        readForm();
        alignDates();
        journalBounds();
        TReportLineCollection lines;
        LoadReportLines(*files_.FormLines, header_.Code, lines);
        const bool anAccount = std::any_of(lines.begin(), lines.end(),
                                           [](const report_line_class_type* l) { return l->Line.LType == ltACCOUNT; });
        // A form without an account line is reported through the notice and ends here with a count
        // of 0. The grids are left as the caller gave them, but the result already holds the
        // aligned dates.
        if (!anAccount) {
            notify(EVexadorException(1123, header_.Code.text()).message());
            return result_;
        }
        accountRows();
        const int taken = unpostedLines();
        result_.Count += taken;  // a taken line counts as listed
        // The roll-up must come before finishRows(): it moves unposted amounts only, while each
        // summary row takes its posted amounts from its own record. Done afterwards, it would add
        // the posted amounts of the rows below as well.
        if (taken > 0)
            rollUp();
        finishRows();
        writeTitle();
        for (const report_line_class_type* l : lines)
            printLine(l->Line);
        finishGrids();
        return result_;
    }

private:
    bool twoPeriods() const { return header_.NPeriods == 2; }

    void notify(const QString& aText) const
    {
        if (notice_)
            notice_(aText);
    }

    void readForm()
    {
        if (!findByCode(*files_.Forms, keys::RPHD::Code, String2Kbl(request_.Code.trimmed())))
            throw EVexadorException(1052, QStringLiteral("Formos"), request_.Code.trimmed());
        header_ = *static_cast<const report_header_record_type*>(files_.Forms->Data());
        // a_ is the description column, n_ the number columns of a group and j_ the column count;
        // column 0 holds the layout mark. With account numbers, NCols 2 and two periods, a_ = 2
        // and j_ = 7: number in 1, description in 2, first group in 3 and 4, second in 5 and 6.
        a_ = header_.PrintAcctNo == 'T' ? 2 : 1;
        n_ = std::clamp<int>(header_.NCols, 1, 4);
        j_ = a_ + 1 + n_ * (twoPeriods() ? 2 : 1);
        numberColumns_.clear();
    }

    void alignDates()
    {
        const repbal::AlignedDates d =
            repbal::AlignReportDates(*files_.Headers, *files_.Accounts, periods_, request_.From, request_.To, {});
        // From here on the run works with the dates in result_, which may differ from the
        // requested ones.
        result_.From = d.From;
        result_.To = d.To;
        posted_ = repbal::postedPeriods(periods_, d.From, d.To);
        if (request_.YearStart) {
            // For a from-date of 20240315 this gives 20240101. When that day lies in no period,
            // the count starts at period 1.
            yearStart_ = (d.From / 10000) * 10000 + 101;
            const uint8_t p = periodOfDate(periods_, yearStart_);
            startPeriod_ = p != 0 ? p : 1;
        }
    }

    void journalBounds()
    {
        bounds_.Narrowed = true;  // the bounds always apply
        // The typed codes are turned into sort images of the journal key. The key buffer is zeroed
        // in each pass, so nothing of the first code is left behind the second.
        for (const auto& [text, image] : {std::pair{&request_.FrJournal, &bounds_.From},
                                          std::pair{&request_.ToJournal, &bounds_.To}}) {
            TKeyBuff key{};
            String2Key(dbGLJL, keys::GLJL::Code, text->trimmed(), key);
            Key2SortString(dbGLJL, keys::GLJL::Code, key, *image);
        }
    }

    void accountRows()
    {
        TVexaBtrieve& acct = *files_.Accounts;
        hooks_.startProgress(acct.RecordCount(), QStringLiteral("minutėlę..."));
        acct.SetKeyNumber(keys::ACCT::Code);
        for (bool found = acct.FirstRecord(); found; found = acct.NextRecord()) {
            hooks_.step();
            hooks_.checkStop();
            const auto& a = *static_cast<const account_record_type*>(acct.Data());
            auto row = std::make_unique<account_balance_sheet_class_type>();
            row->Account = a.Code;
            row->Level = a.Level;
            row->Parent = a.Parent;
            row->AccType = a.AccType;
            row->Group = a.Group;
            row->SortKey = repbal::accountSortKey(a.Code);
            // BegBal[0] is the balance before the first posted period, BegBal[1] the movement of
            // the posted periods. With periods counted from 1 and posted_.From = 4, periods 1 to 3
            // join the opening balance; with posted_.From = 1 there is nothing to add and the
            // guard gives 0.
            row->BegBal[0] = a.BegBal + (posted_.From - 1 >= startPeriod_
                                             ? repbal::PostedPeriodAmount(a, startPeriod_, posted_.From - 1)
                                             : 0);
            row->BegBal[1] = repbal::PostedPeriodAmount(a, posted_.From, posted_.To);
            // A second record with the same key is reported and dropped; the first one stays and
            // the run goes on.
            if (rows_.Find(a.Code)) {
                notify(EVexadorException(1094, Code2String(a.Code)).message());
                continue;
            }
            // The result can be ignored because Find has just shown that the key is new.
            static_cast<void>(rows_.Insert(std::move(row)));
        }
    }

    // The unposted lines of the journal range up to the to-date; answers how many were taken.
    int unpostedLines()
    {
        TVexaBtrieve& gltd = *files_.Lines;
        TVexaBtrieve& glth = *files_.Headers;
        hooks_.startProgress(gltd.RecordCount(), QStringLiteral("minutėlę..."));
        gl_trans_header_record_type header{};
        int32_t headerNo = 0;
        bool haveHeader = false;
        int taken = 0;
        gltd.SetKeyNumber(keys::GLTD::Account);
        for (bool found = gltd.FirstRecord(); found; found = gltd.NextRecord()) {
            hooks_.step();
            hooks_.checkStop();
            const auto line = *static_cast<const trans_detail_record_type*>(gltd.Data());
            // The header is read again only when the number changes from one line to the next. The
            // flag is needed for the first line, whose number could equal the initial 0.
            if (!haveHeader || line.HeaderNo != headerNo) {
                glth.SetKeyNumber(keys::GLTH::HeaderNo);
                std::memset(glth.Key(), 0, sizeof(TKeyBuff));
                std::memcpy(glth.Key(), &line.HeaderNo, sizeof line.HeaderNo);
                if (!glth.FindEqualRecord())
                    throw EVexadorException(1052, QStringLiteral("Įrašo #"), QString::number(line.HeaderNo));
                header = *static_cast<const gl_trans_header_record_type*>(glth.Data());
                // The bounds were made from trimmed codes, so the journal of the header copy is
                // trimmed too before the two are compared.
                header.Journal = String2Code(Code2String(header.Journal).trimmed());
                headerNo = line.HeaderNo;
                haveHeader = true;
            }
            if (!repbal::IsReportedLine(header.Status, header, result_.To, bounds_))
                continue;
            account_balance_sheet_class_type* row = rows_.Find(line.Account);
            if (!row)
                throw EVexadorException(1052, QStringLiteral("sąskaitos"), Code2String(line.Account));
            // Counted before the year-start test, so lines older than the year start add no amount
            // but still count in the result.
            ++taken;
            if (yearStart_ != 0 && header.TransDate < yearStart_)
                continue;
            const int64_t v =
                moneyFromDouble(RoundMoney(-2, 1, static_cast<double>(line.Bal.Debit - line.Bal.Credit)));
            // Index 0 collects what lies before the from-date, index 1 what lies within the dates.
            // For a from-date of 20240301, a line of 20240215 with v = -500 on an account of group
            // 'P' adds +500 to Amount[0].
            row->Amount[header.TransDate < result_.From ? 0 : 1] += unpostedSign(row->Group) * v;
        }
        return taken;
    }

    // Passes on the unposted amounts only. A parent code that is not among the rows stops the run
    // with 1052.
    void addToParent(const account_balance_sheet_class_type& aRow)
    {
        account_balance_sheet_class_type* parent = rows_.Find(aRow.Parent);
        if (!parent)
            throw EVexadorException(1052, QStringLiteral("sąskaitos"), Code2String(aRow.Parent));
        parent->Amount[0] += aRow.Amount[0];
        parent->Amount[1] += aRow.Amount[1];
    }

    // Detail rows into their parents, then the summary rows level by level from '8' up.
    void rollUp()
    {
        // A detail row of level '1' is left out, as it has no level above it to add to.
        for (const account_balance_sheet_class_type* r : rows_)
            if (r->AccType == 'D' && r->Level > '1')
                addToParent(*r);
        // The levels must go downwards: a summary row has to hold all amounts from below before it
        // is added to its own parent. An amount that reached level '3' goes to '2' in one pass and
        // to '1' in a later one.
        for (char level = '8'; level >= '2'; --level)
            for (const account_balance_sheet_class_type* r : rows_)
                if (r->AccType != 'D' && r->Level == level)
                    addToParent(*r);
    }

    void finishRows()
    {
        for (account_balance_sheet_class_type* r : rows_) {
            // With an opening balance of 100 and a movement of 30, a one-period form keeps 100 and
            // 30. A two-period form gets 100 and 130 when cumulative, otherwise 130 and 30.
            r->Amount[0] += r->BegBal[0];
            r->Amount[1] += r->BegBal[1];
            if (!twoPeriods())
                continue;
            if (request_.Cumulative)
                r->Amount[1] += r->Amount[0];  // the balances at the from-date and the to-date
            else
                r->Amount[0] += r->Amount[1];  // the balance at the to-date and the movement
        }
    }

    void writeTitle()
    {
        TStringGrid& t = grids_.sgTitle;
        t.clear();
        t.setColCount(2);
        t.setRowCount(1);
        if (header_.PrintDate == 'T')
            t.appendRow({QString(), QStringLiteral("Data:   ") + IntDate2Str4(title_.Today)});
        if (header_.PrintTime == 'T')
            t.appendRow({QString(), QStringLiteral("Laikas: ") + title_.Time});
        for (const QString& line : title_.CompanyLines)
            t.appendRow({QStringLiteral("mCenter"), line});

        TStringGrid& page = grids_.sgNewPage;
        page.clear();
        page.setColCount(j_);
        page.FixedCols = 1;
        page.setRowCount(1);
        QStringList titleRow = emptyRow();
        titleRow[0] = QStringLiteral("mCenter");
        titleRow[a_] = header_.Title.text();
        page.appendRow(titleRow);
        QStringList dates = emptyRow();
        if (!twoPeriods()) {
            dates[0] = QStringLiteral("mCenter");
            dates[a_] = QStringLiteral("NUO") + IntDate2Str4(result_.From) + QStringLiteral("    ") +
                        QStringLiteral("IKI") + IntDate2Str4(result_.To);
        } else {
            // The to-date stands over the first group and the from-date over the second, about the
            // middle of each. With a_ = 1, n_ = 2 and j_ = 6 the from-date goes to column 4 and
            // the to-date to column 2.
            dates[j_ - n_ / 2 - 1] = IntDate2Str4(result_.From);
            dates[j_ - n_ / 2 - n_ - 1] = IntDate2Str4(result_.To);
        }
        page.appendRow(dates);

        TStringGrid& body = grids_.sgReportLines;
        body.clear();
        body.setColCount(j_);
        body.FixedCols = 1;
        body.setRowCount(1);
        TStringGrid& types = grids_.sgHeader;
        types.clear();
        types.setColCount(j_);
        types.setRowCount(1);
        types.setCell(0, 0, QStringLiteral("TEXT"));
        grids_.Used[0] = grids_.Used[1] = grids_.Used[2] = grids_.Used[3] = true;
    }

    QStringList emptyRow() const { return QStringList(j_); }

    // Options 2 to 4 choose a column of the first group and any other option means its first
    // column: with a_ = 1, pro3 gives column 4. The result can lie beyond the grid, so it has to
    // be checked before a cell is written.
    int printColumn(uint8_t aOption) const
    {
        switch (aOption) {
        case pro2: return a_ + 2;
        case pro3: return a_ + 3;
        case pro4: return a_ + 4;
        default: return a_ + 1;
        }
    }

    // proNON_ZERO is not covered here; the callers test it against their own value. The range test
    // relies on pro1 to pro4 being consecutive.
    static bool printsValue(uint8_t aOption) { return aOption == proYES || (aOption >= pro1 && aOption <= pro4); }

    // Rounding affects the printed text only; the variables and formulas go on with the unrounded
    // amounts.
    QString money(int64_t aAmount) const { return Money2FitStr(request_.Round, aAmount); }

    // A column outside the grid is skipped silently. The columns used are remembered, and
    // finishGrids() aligns them to the right.
    void putNumber(QStringList& aRow, int aColumn, const QString& aText)
    {
        if (aColumn <= 0 || aColumn >= j_)
            return;
        aRow[aColumn] = aText;
        numberColumns_.insert(aColumn);
    }

    // The actions of a line over A to F in order; aValue answers, at each step, the value the
    // action applies (a variable line reads its variable as it stands then).
    void runActions(const report_line_record_type& aLine, const std::function<int64_t(int aValue)>& aValue)
    {
        // The value is asked for afresh at each step. If a line reads A = 5 and has '+' for both A
        // and B, A becomes 10 first and B then grows by 10, not by 5.
        for (int v = 0; v < kReportVariables; ++v) {
            const char action = aLine.ActionOnVars[v];
            for (int k = twoPeriods() ? 0 : 1; k < 2; ++k) {
                switch (action) {
                case '+': vars_.V[v][k] += aValue(k); break;
                case '-': vars_.V[v][k] -= aValue(k); break;
                case '0': vars_.V[v][k] = 0; break;
                default: break;
                }
            }
        }
    }

    struct FormulaValue {
        double R = 0;
        int64_t M = 0;
    };

    FormulaValue evaluate(const QString& aText, int aValue) const
    {
        const FormulaCellsScope cells;
        // The cells take units while the variables hold hundredths: 12345 goes in as 123.45. A
        // formula that doubles it gives R = 246.9 and M = 24690.
        for (int v = 0; v < kReportVariables; ++v)
            SetFormulaCell(1, v, static_cast<double>(vars_.V[v][aValue]) / 100);
        FormulaValue f;
        f.R = EvaluateFormula(String2Kbl(aText));
        f.M = moneyFromDouble(f.R * 100);
        return f;
    }

    void printLine(const report_line_record_type& aLine)
    {
        // Counted before the value is known, so a line later suppressed for being zero still
        // counts.
        if (aLine.PrintOption != proNO)
            ++result_.Count;
        const int c = printColumn(aLine.PrintOption);
        QStringList row = emptyRow();
        switch (aLine.LType) {
        case ltEMPTY: break;
        case ltACCOUNT: {
            const account_balance_sheet_class_type* r = rows_.Find(aLine.aNo);
            if (!r)
                throw EVexadorException(1052, QStringLiteral("sąskaitos"), Code2String(aLine.aNo));
            const int64_t l0 = r->Amount[0], l1 = r->Amount[1];
            int64_t w = 0;
            if (!twoPeriods()) {
                // Only a one-period form looks at the line's period; a two-period form uses both
                // amounts as finishRows() left them.
                switch (aLine.Period) {
                case ppoBEGINNING: w = l0; break;
                case ppoTHIS: w = l1; break;
                case ppoENDING: w = l0 + l1; break;
                default: break;
                }
                runActions(aLine, [w](int) { return w; });
            } else {
                runActions(aLine, [l0, l1](int k) { return k == 0 ? l0 : l1; });
            }
            // "<>0" tests the value the line prints in its first group.
            const int64_t tested = twoPeriods() ? l1 : w;
            // The actions have already run, so an account line that prints nothing still feeds the
            // variables.
            if (!printsValue(aLine.PrintOption) && !(aLine.PrintOption == proNON_ZERO && tested != 0))
                return;
            if (a_ == 2)
                row[1] = aLine.aNo.text();
            row[a_] = aLine.aDescr.text();
            if (!twoPeriods()) {
                putNumber(row, c, money(w));
            } else {
                putNumber(row, c, money(l1));
                putNumber(row, c + n_, money(l0));
            }
            break;
        }
        case ltVARIABLE: {
            // A variable number past the last one is taken as the last, which keeps the index
            // inside the array.
            const int x = std::min<int>(aLine.vName, kReportVariables - 1);
            runActions(aLine, [this, x](int k) { return vars_.V[x][k]; });
            if (!printsValue(aLine.PrintOption) && !(aLine.PrintOption == proNON_ZERO && vars_.V[x][1] != 0))
                return;
            row[a_] = aLine.vDescr.text();
            // Read after the actions, so a line that changes its own variable prints the changed
            // value.
            putNumber(row, c, money(vars_.V[x][1]));
            if (twoPeriods())
                putNumber(row, c + n_, money(vars_.V[x][0]));
            break;
        }
        case ltFORMULA: {
            const QString text = formulaOverCells(LtUpperCase(Kbl2String(aLine.FormulaStr.raw()).trimmed()));
            FormulaValue f[2];
            // Evaluated once before the actions, so unlike a variable line all actions use the
            // same value. With A = 2 and B = 3, the formula A+B with '+' for both leaves A = 7 and
            // B = 8 and prints 5.
            f[1] = evaluate(text, 1);
            if (twoPeriods())
                f[0] = evaluate(text, 0);
            runActions(aLine, [&f](int k) { return f[k].M; });
            if (!printsValue(aLine.PrintOption) && !(aLine.PrintOption == proNON_ZERO && f[1].M != 0))
                return;
            // A percentage is printed from the unscaled result R, while the zero test and the
            // actions use M. A result of 0.001 gives M = 0 and is therefore not printed under the
            // non-zero option.
            const auto shown = [&](const FormulaValue& v) {
                return aLine.Period == ppoPC ? Percent2Str(v.R) + QLatin1Char('%') : money(v.M);
            };
            row[a_] = aLine.rDescr.text();
            putNumber(row, c, shown(f[1]));
            if (twoPeriods())
                putNumber(row, c + n_, shown(f[0]));
            break;
        }
        // Here the print option chooses the alignment mark. The text starts in column 1 even when
        // the form has an account number column.
        case ltDESCRIPTION:
            row[1] = aLine.Descr.text();
            if (aLine.PrintOption == proFLUSH_LEFT)
                row[0] = QStringLiteral("mLeft");
            else if (aLine.PrintOption == proFLUSH_RIGHT)
                row[0] = QStringLiteral("mRight");
            else if (aLine.PrintOption == proCENTERED)
                row[0] = QStringLiteral("mCenter");
            break;
        // rCount sets the length in the description column only; each other column gets eight
        // characters. A zero character leaves the cells empty.
        case ltREPEAT: {
            const QString ch = aLine.rChar == 0 ? QString() : Ansi2String(QByteArray(1, aLine.rChar));
            row[0] = QStringLiteral("mRepeat");
            if (a_ == 2)
                row[1] = ch.repeated(8);
            row[a_] = ch.repeated(aLine.rCount);
            for (int k = a_ + 1; k < j_; ++k)
                row[k] = ch.repeated(8);
            break;
        }
        // Written straight into the row with its own bounds check: going through putNumber would
        // mark the column as a number column.
        case ltULINE: {
            const QString rule = aLine.lChar == 0 ? QString() : Ansi2String(QByteArray(1, aLine.lChar)).repeated(12);
            if (c < j_)
                row[c] = rule;
            if (twoPeriods() && c + n_ < j_)
                row[c + n_] = rule;
            break;
        }
        case ltNEW_PAGE: row[0] = QStringLiteral("mNewPage"); break;
        default: return;
        }
        grids_.sgReportLines.appendRow(row);
    }

    void finishGrids()
    {
        TStringGrid& body = grids_.sgReportLines;
        // Drops the last row of the body unless it is the only one, so this must run once and
        // after the last printLine().
        if (body.RowCount() > 1)
            body.setRowCount(body.RowCount() - 1);
        // The body has the mark in column 0, so cell k - 1 of sgHeader describes body column k.
        for (int k : numberColumns_)
            grids_.sgHeader.setCell(k - 1, 0, QStringLiteral("mRight"));
    }

    // References to the caller's arguments: the object must not outlive the call of runReportForm
    // that made it.
    const ReportFormFiles& files_;
    const period_dates_record_type& periods_;
    const ReportFormRequest& request_;
    const PreviewContext& title_;
    TReportGrids& grids_;
    const RunHooks& hooks_;
    const std::function<void(const QString&)>& notice_;

    report_header_record_type header_{};
    int a_ = 1, n_ = 1, j_ = 3;
    repbal::PostedPeriods posted_;
    repbal::JournalBounds bounds_;
    // 0 means that the year start was not asked for and no unposted line is left out for its age;
    // posted amounts then count from period 1.
    int32_t yearStart_ = 0;
    int startPeriod_ = 1;
    TABalSheetCollection rows_;
    Variables vars_;
    std::set<int> numberColumns_;
    ReportFormResult result_;
};

}  // namespace

// Two conditions go to aNotice instead of being raised: a form without account lines and a
// repeated account. With an empty aNotice their messages are dropped. A missing form, entry header
// or account raises 1052 and ends the run.
ReportFormResult runReportForm(const ReportFormFiles& aFiles, const period_dates_record_type& aPeriods,
                               const ReportFormRequest& aRequest, const PreviewContext& aTitle, TReportGrids& aGrids,
                               const RunHooks& aHooks, const std::function<void(const QString&)>& aNotice)
{
    Run run(aFiles, aPeriods, aRequest, aTitle, aGrids, aHooks, aNotice);
    return run.go();
}

}  // namespace vx
