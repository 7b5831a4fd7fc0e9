/*
 * Builds the income statement into report grids by adding unposted ledger lines to the posted
 * amounts held in the account records. A run settles dates and journals, makes a work row for each
 * income or expense account, then reads the lines once and gathers them by section and row. After
 * that the sections are printed: a section's amounts go into the shared rows, are rolled up to the
 * parents, printed, and cleared so that the next section starts from the posted amounts. The work
 * rows and the account file's current record are shared by these steps, so their order matters.
 */
#include "ledger/RepIncome.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "data/Period_Dat.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "shell/ReportLayout.h"

#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

namespace vx {

namespace {

using namespace repbal;
using IncomeRow = account_income_class_type;
using IncomeRows = BalanceRows<IncomeRow>;

const QString kIncomeRule = QStringLiteral("------------");

bool isIncomeGroup(char aGroup) { return aGroup == 'P' || aGroup == 'd'; }

// What one section's unposted lines gave a row.
struct Unposted {
    int64_t ToDate = 0;
    int64_t This = 0;
    // Set by a nonzero debit or credit even when the sums cancel out, so an account with 50 in and
    // 50 out still counts as active.
    bool Flag = false;
};

// The unposted lines of one journal (of every journal in the standard form).
struct Section {
    int Taken = 0;
    std::unordered_map<IncomeRow*, Unposted> Rows;
};

struct Income {
    const LedgerReportFiles& files;
    const period_dates_record_type& periods;
    const IncomeRequest& request;
    TReportGrids& grids;
    const RunHooks& hooks;
    IncomeStatement result;
    JournalRange journals;
    StatementShow show;
    PostedPeriods posted;
    int32_t ysDate = 0;  // the year start, 0 without
    int ysPeriod = 1;
    IncomeRows rows;
    QStringList companyRows;  // what the caller put in the title, repeated at every section
    std::unordered_map<const IncomeRow*, QString> names;

    void step()
    {
        hooks.step();
        hooks.checkStop();
    }

    // Must run before anything is loaded: the accounts need ysPeriod and posted, the lines need
    // the aligned end date and the journal bounds, and the titles need the texts in result.
    void prepare()
    {
        journals = journalRange(*files.Journals, request.FrJournal, request.ToJournal);
        const AlignedDates d =
            AlignReportDates(*files.Headers, *files.Accounts, periods, request.From, request.To, AccountBounds{});
        result.From = d.From;
        result.To = d.To;
        // The texts and Narrowed are copied to result after the filter may have been dropped, so
        // titles and dialog show the journals that were really used.
        if (d.ClearNarrowed || !journals.Bounds.Narrowed)
            dropJournalFilter(journals);
        result.Narrowed = journals.Bounds.Narrowed;
        result.FrJournal = journals.From;
        result.ToJournal = journals.To;
        if (request.YearStart) {
            // The year comes from the aligned from-date by dropping month and day: 20240315 /
            // 10000 is 2024, giving 1 January 2024. If no period holds that day, ysPeriod stays 1
            // while ysDate still shuts out earlier unposted lines.
            ysDate = DMY2IntDate(1, 1, uint16_t(result.From / 10000));
            if (const int p = periodOfDate(periods, ysDate); p != 0)
                ysPeriod = p;
        }
        posted = postedPeriods(periods, result.From, result.To);
        show = {request.Summaries, levelOf(request.ToLevel, '9'), request.Inactive};
        const TStringGrid& title = grids.sgTitle;
        for (int r = 0; r + 1 < title.RowCount(); ++r)
            companyRows << title.Cells(0, r);
    }

    void postedFlag(IncomeRow& aRow) const { aRow.Flag = aRow.BegTD != 0 || aRow.BegThis != 0; }

    void loadAccounts()
    {
        TVexaBtrieve& acct = *files.Accounts;
        hooks.startProgress(int(acct.RecordCount()));
        acct.SetKeyNumber(keys::ACCT::Code);
        for (bool found = acct.FirstRecord(); found; found = acct.NextRecord()) {
            step();
            const auto& a = *static_cast<const account_record_type*>(acct.Data());
            if (!isIncomeGroup(a.Group))
                continue;
            auto row = std::make_unique<IncomeRow>();
            row->Account = a.Code;
            row->Level = a.Level;
            row->Parent = a.Parent;
            row->AccType = a.AccType;
            row->Group = a.Group;
            // The cumulative part runs from the starting period to the one before the report's.
            // With ysPeriod 1 and posted periods 4 to 6 it covers periods 1 to 3, and BegThis
            // takes 4 to 6. Summary accounts get theirs from their own records in the same way, so
            // posted amounts are not rolled up later.
            row->BegTD = PostedPeriodAmount(a, ysPeriod, posted.From - 1);
            row->BegThis = PostedPeriodAmount(a, posted.From, posted.To);
            postedFlag(*row);
            rows.Add(std::move(row));
        }
    }

    // One read of the lines; each taken line goes to its journal's section.
    std::map<QByteArray, Section> readLines()
    {
        std::map<QByteArray, Section> sections;
        hooks.startProgress(int(files.Lines->RecordCount()));
        code_type lastAccount{};
        bool haveAccount = false;
        char group = 0;
        int32_t lastHeader = 0;
        QByteArray journal;
        const TKeyBuff first{};
        walkLines(
            *files.Lines, *files.Headers, first, {}, [this] { step(); return true; },
            [&](const trans_detail_record_type& line) {
                if (line.Status == 'I' || line.Account.text().trimmed() == QLatin1String("D"))
                    return false;
                // The lines come in account order: the account is read when it changes.
                if (!haveAccount || !sameCode(line.Account, lastAccount)) {
                    // Moves the account file's current record, so the group is copied out at once
                    // and later lines of the same account reuse the copy. A missing account stops
                    // the report rather than dropping its amount.
                    if (!findAccount(*files.Accounts, line.Account))
                        throw EVexadorException(1052, QStringLiteral("Sąskaita"), Code2String(line.Account));
                    group = static_cast<const account_record_type*>(files.Accounts->Data())->Group;
                    lastAccount = line.Account;
                    haveAccount = true;
                }
                return isIncomeGroup(group);
            },
            [&](const trans_detail_record_type& line, const gl_trans_header_record_type& header) {
                if (!IsReportedLine(header.Status, header, result.To, journals.Bounds))
                    return;
                // The sort key is made again when the header changes and reused for neighbouring
                // lines of the same transaction. The null test covers the first line, for which
                // lastHeader holds no real number.
                if (request.ByJournals && (journal.isNull() || header.HeaderNo != lastHeader)) {
                    journal = journalSortKey(header.Journal);
                    lastHeader = header.HeaderNo;
                }
                Section& section = sections[request.ByJournals ? journal : QByteArray()];
                // Counted before the amounts and the year start are looked at, so zero lines and
                // lines from before 1 January are in the count too.
                ++section.Taken;
                IncomeRow* row = rows.Find(line.Account);
                if (!row)
                    throw EVexadorException(1052, QStringLiteral("Sąskaita"), Code2String(line.Account));
                Unposted& u = section.Rows[row];
                if (line.Bal.Debit != 0 || line.Bal.Credit != 0)
                    u.Flag = true;
                const int64_t debit = roundToCents(line.Bal.Debit);
                const int64_t credit = roundToCents(line.Bal.Credit);
                if (ysDate != 0 && header.TransDate < ysDate)
                    return;
                int64_t& target = header.TransDate < result.From ? u.ToDate : u.This;
                // Expense grows by debit, income by credit. A line with debit 100 and credit 0
                // adds 100 to a 'd' account and takes 100 from a 'P' account.
                target += row->Group == 'd' ? debit - credit : credit - debit;
            });
        return sections;
    }

    // aJournal: the section's journal in the by-journals form.
    void writeTitle(const QString& aJournal, bool aFurther)
    {
        TStringGrid& title = grids.sgTitle;
        title.setColCount(1);
        if (title.RowCount() == 0)
            title.setRowCount(1);
        if (aFurther)
            for (const QString& r : companyRows)
                title.appendRow({r});
        if (request.ByJournals) {
            title.appendRow({QStringLiteral("ŽURNALAS ") + aJournal});
            title.appendRow({QStringLiteral("DALINĖ PELNO ATASKAITA")});
        } else if (result.Narrowed) {
            title.appendRow({result.FrJournal == result.ToJournal
                                 ? QStringLiteral("ŽURNALAS ") + result.FrJournal
                                 : QStringLiteral("ŽURNALAI ") + result.FrJournal + QStringLiteral("..") +
                                       result.ToJournal});
            title.appendRow({QStringLiteral("DALINĖ PELNO ATASKAITA")});
        } else {
            title.appendRow({QStringLiteral("PELNO (NUOSTOLIŲ) ATASKAITA")});
        }
        title.appendRow({QStringLiteral("NUO") + QLatin1Char(' ') + IntDate2Str4(result.From) + QLatin1Char(' ') +
                         QStringLiteral("IKI") + QLatin1Char(' ') + IntDate2Str4(result.To)});
        title.appendRow({QString()});

        TStringGrid& page = grids.sgNewPage;
        page.appendRow({QString(), QString(), QString(), QStringLiteral("Šį"), QStringLiteral("periodą"),
                        QStringLiteral("Iš viso iki"), IntDate2Str4(result.To)});
        page.appendRow({QString(), QStringLiteral("Sąskaita"), QStringLiteral("Pavadinimas"),
                        QStringLiteral("Suminė sąsk."), QStringLiteral("Pildoma"), QStringLiteral("Suminė sąsk."),
                        QStringLiteral("Pildoma")});
        page.appendRow({QString(), QString(10, QLatin1Char('-')), QString(48, QLatin1Char('-')),
                        QString(13, QLatin1Char('-')), QString(12, QLatin1Char('-')), QString(12, QLatin1Char('-')),
                        QString(12, QLatin1Char('-'))});
    }

    void rollUp(int aTaken)
    {
        hooks.startProgress((aTaken == 0 ? 2 : 10) * rows.Count());
        // Without unposted lines ToDate and This are zero in the rows, so there is nothing to pass
        // up; the parents' posted amounts are already in BegTD and BegThis.
        if (aTaken == 0)
            return;
        rollUpRows(
            rows,
            [this](const IncomeRow& aRow, bool) -> IncomeRow* {
                if (IncomeRow* parent = rows.Find(aRow.Parent))
                    return parent;
                // Only parents of the two groups take the amounts.
                if (findAccount(*files.Accounts, aRow.Parent) &&
                    !isIncomeGroup(static_cast<const account_record_type*>(files.Accounts->Data())->Group))
                    return nullptr;
                throw EVexadorException(1052, QStringLiteral("Sąskaita"), Code2String(aRow.Parent));
            },
            [](IncomeRow& aParent, const IncomeRow& aChild) {
                // Just the unposted parts are passed up. This has to happen before block adds
                // BegTD and BegThis, or the parents would get the children's posted amounts on top
                // of their own.
                aParent.ToDate += aChild.ToDate;
                aParent.This += aChild.This;
                aParent.Flag = aParent.Flag || aChild.Flag;
            },
            [this] { step(); });
    }

    const QString& nameOf(const IncomeRow& aRow)
    {
        // Names are kept by row, so the by-journals form reads an account once rather than in each
        // section; an account that cannot be found keeps an empty name.
        auto it = names.find(&aRow);
        if (it == names.end()) {
            QString name;
            if (findAccount(*files.Accounts, aRow.Account))
                name = static_cast<const account_record_type*>(files.Accounts->Data())->Name.text().trimmed();
            it = names.emplace(&aRow, name).first;
        }
        return it->second;
    }

    void append(const QStringList& aCells) { grids.sgReportLines.appendRow(aCells); }
    void rule(const QString& aRule) { append({QString(), QString(), QString(), QString(), aRule, QString(), aRule}); }
    void total(const QString& aCaption, int64_t aThis, int64_t aToDate)
    {
        append({QString(), QString(), aCaption, QString(), Money2Text(aThis), QString(), Money2Text(aToDate)});
    }

    // The rows of aGroup; the detail rows' two sums. aBefore runs before the first printed row.
    std::pair<int64_t, int64_t> block(char aGroup, const std::function<void()>& aBefore)
    {
        int64_t sumThis = 0, sumToDate = 0;
        bool first = true;
        for (int32_t i = 0; i < rows.Count(); ++i) {
            IncomeRow& row = *rows.At(i);
            if (row.Group != aGroup)
                continue;
            // The order counts: This must hold its posted part before it is added to ToDate. With
            // BegTD 500, BegThis 200 and unposted 30 before the from-date and 70 from it, ToDate
            // becomes 530, This 270, and ToDate then 800. The fields are changed in place, so a
            // second call on the same group needs runSection's reset in between.
            row.ToDate += row.BegTD;
            row.This += row.BegThis;
            row.ToDate += row.This;
            const bool detail = row.AccType == 'D';
            if (detail) {
                // Detail rows alone are summed, because summary rows repeat their amounts. The
                // sums are taken before the display test, so hidden rows are in the totals too.
                sumThis += row.This;
                sumToDate += row.ToDate;
            }
            if (!isShownStatementRow(row.AccType, row.Level, row.Flag, show))
                continue;
            // Stays pending until a row is really printed; a block without shown rows gets no
            // opening rule.
            if (first && aBefore)
                aBefore();
            first = false;
            const QString amountThis = Money2Text(row.This);
            const QString amountToDate = Money2Text(row.ToDate);
            append({QString(), Code2String(row.Account), nameOf(row), detail ? QString() : amountThis,
                    detail ? amountThis : QString(), detail ? QString() : amountToDate,
                    detail ? amountToDate : QString()});
        }
        return {sumThis, sumToDate};
    }

    void print()
    {
        const auto income = block('P', {});
        // False just for a journal section whose two income sums are zero. Such a section still
        // prints its expenses and their total, but drops the income total and the net profit.
        const bool totalsShown = !request.ByJournals || income.first != 0 || income.second != 0;
        if (totalsShown) {
            rule(kIncomeRule);
            total(QStringLiteral("Pajamos, iš viso"), income.first, income.second);
        }
        const auto expense = block('d', [&] {
            if (totalsShown)
                rule(kIncomeRule);
        });
        rule(kIncomeRule);
        total(QStringLiteral("Sąnaudos, iš viso"), expense.first, expense.second);
        if (totalsShown) {
            rule(kIncomeRule);
            total(QStringLiteral("GRYNASIS PELNAS"), income.first - expense.first, income.second - expense.second);
            rule(QStringLiteral("============"));
        }
    }

    void runSection(const Section* aSection)
    {
        if (aSection)
            for (const auto& [row, u] : aSection->Rows) {
                row->ToDate += u.ToDate;
                row->This += u.This;
                row->Flag = row->Flag || u.Flag;
            }
        rollUp(aSection ? aSection->Taken : 0);
        print();
        // Back to the loaded state: BegTD and BegThis were not touched, and without the reset the
        // next journal would add its lines to this one's.
        for (int32_t i = 0; i < rows.Count(); ++i) {
            IncomeRow& row = *rows.At(i);
            row.ToDate = 0;
            row.This = 0;
            postedFlag(row);
        }
    }

    void run()
    {
        prepare();
        loadAccounts();
        // Read in full before the grids are started, so a missing account or a stop up to here
        // leaves them as the caller gave them.
        const std::map<QByteArray, Section> sections = readLines();
        startBalanceGrids(grids, 7, 2, 5);
        auto sectionOf = [&sections](const QByteArray& aKey) -> const Section* {
            const auto it = sections.find(aKey);
            return it == sections.end() ? nullptr : &it->second;
        };
        if (!request.ByJournals) {
            writeTitle(QString(), false);
            const Section* s = sectionOf(QByteArray());
            result.Taken = s ? s->Taken : 0;
            runSection(s);
            return;
        }
        // One section per journal of the range, in the journals' key order.
        TVexaBtrieve& gljl = *files.Journals;
        gljl.SetKeyNumber(keys::GLJL::Code);
        std::vector<std::pair<QString, QByteArray>> list;
        for (bool found = gljl.FirstRecord(); found; found = gljl.NextRecord()) {
            const code_type code = static_cast<const gl_journal_record_type*>(gljl.Data())->Code;
            // Journals are picked by sort key with both ends included, the same key under which
            // readLines files the lines.
            const QByteArray image = journalSortKey(code);
            if (image >= journals.Bounds.From && image <= journals.Bounds.To)
                list.emplace_back(Code2String(code), image);
        }
        // Minus one marks the first section, whose title goes without the company rows since the
        // caller has already put them there.
        int previousTaken = -1;
        for (const auto& [code, image] : list) {
            if (previousTaken != 0)
                writeTitle(code, previousTaken > 0);
            const Section* s = sectionOf(image);
            previousTaken = s ? s->Taken : 0;
            result.Taken += previousTaken;
            runSection(s);
        }
    }
};

}  // namespace

void incomeDefaultDates(const period_dates_record_type& aPeriods, int32_t aToday, int32_t& aFrom, int32_t& aTo)
{
    int p = periodOfDate(aPeriods, aToday);
    if (p == 0)
        p = periodCount(aPeriods);
    periodBounds(aPeriods, uint8_t(p), aFrom, aTo);
}

IncomeStatement buildIncomeStatement(const LedgerReportFiles& aFiles, const period_dates_record_type& aPeriods,
                                     const IncomeRequest& aRequest, TReportGrids& aGrids, const RunHooks& aHooks)
{
    // The values must follow the member order of Income; the 0 and 1 are ysDate and ysPeriod.
    Income income{aFiles, aPeriods, aRequest, aGrids, aHooks, {}, {}, {}, {}, 0, 1, {}, {}, {}};
    income.run();
    return income.result;
}

}  // namespace vx
