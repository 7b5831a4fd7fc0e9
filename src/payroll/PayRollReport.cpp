/*
 * Builds the payroll report into the grids in two ways. The block layouts print pairs of label and
 * amount, per person or per stored pay line; the table layouts print one row per person or per
 * line, under columns chosen from what the rows contain. collectYearLines gathers the stored lines
 * into rows, except for the month-by-month blocks, which read the lines themselves and follow the
 * persons file. Table then works in passes, each using the results of the one before. Amounts are
 * rounded to cents as they enter a sum, again except in the month-by-month blocks, where the sums
 * stay exact.
 */
#include "payroll/PayRollReport.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Pers_Dat.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "payroll/PaySheetPrint.h"
#include "payroll/SheetLines.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace vx {

namespace {

const QString kProgressTitle = QStringLiteral("minutėlę...");

// The entry of aList holding aCode, else the first free one given the code; 1105 when none is free.
template <class E, std::size_t N>
E& entryFor(E (&aList)[N], const code_type& aCode, const char* aWhat)
{
    // Entries are filled from the front without gaps, so the first empty one ends the search.
    // Codes are compared byte by byte: two that differ in letter case take an entry each.
    for (E& e : aList) {
        if (e.Code.isEmpty()) {
            e.Code = aCode;
            return e;
        }
        if (std::memcmp(e.Code.Chars, aCode.Chars, sizeof aCode.Chars) == 0)
            return e;
    }
    throw EVexadorException(1105, QString::fromUtf8(aWhat), QString::number(N));
}

// UTF-8 texts that tell in the 1105 message which of the row's lists is full; entryFor adds the
// list's length as the number.
constexpr const char* kEmployerTaxes = "Bendras privalomų mokesčių skaičius";
constexpr const char* kEarnings = "Bendras priskaitymų skaičius";
constexpr const char* kDeductions = "Bendras atskaitymų skaičius";
constexpr const char* kAdditionalTaxes = "Bendras papildomų mokesčių skaičius";

void addEmployerTax(wy_line_record_type& aRow, const code_type& aCode, std::int64_t aAmount)
{
    // A zero amount takes no entry, so an unused employer tax neither fills the list nor appears
    // among the table's tax codes. Earnings, deductions and additional taxes take an entry for a
    // zero amount too.
    if (aAmount == 0 || aCode.isEmpty())
        return;
    entryFor(aRow.AddTaxes, aCode, kEmployerTaxes).Amnt += aAmount;
}

void addWage(wy_line_record_type& aRow, const wage_type& aWage)
{
    if (aWage.Code.isEmpty())
        return;
    wage_type& e = entryFor(aRow.Wages, aWage.Code, kEarnings);
    // The first kind other than 0 stays; later earnings of the same code add just their amounts.
    if (e._Type == 0)
        e._Type = aWage._Type;
    e.Amount += aWage.Amount;
}

void addDeduction(wy_line_record_type& aRow, const wage_tax_record_type& aTax)
{
    if (aTax.Code.isEmpty())
        return;
    entryFor(aRow.Taxes, aTax.Code, kDeductions).Amnt += aTax.Amnt;
}

void addAdditionalTax(wy_line_record_type& aRow, const wage_add_ptax_record_type& aTax)
{
    if (aTax.Code.isEmpty())
        return;
    wage_add_ptax_record_type& e = entryFor(aRow.AddPTaxes, aTax.Code, kAdditionalTaxes);
    e.Sume += aTax.Sume;
    e.Amnt += aTax.Amnt;
}

std::unique_ptr<wy_line_class_type> newRow(const wage_payment_line_record_type& aLine)
{
    // Copies what identifies the person, from the first line met, which is of the earliest sheet
    // when several months share the row. The amounts come from addPayLineToRow, for this first
    // line as well, and would count twice if they were copied here.
    auto row = std::make_unique<wy_line_class_type>();
    wy_line_record_type& r = row->Line;
    r.PersonCode = aLine.PersonCode;
    r.ControlAcct = aLine.ControlAcct;
    r.Dept = aLine.Dept;
    r.Name = aLine.Name;
    return row;
}

bool tableLayout(PayReportType aType) { return aType == PayReportType::Sheet || aType == PayReportType::Monthly; }

// The progress estimate of the lines whose period date lies in the range.
std::int32_t linesInRange(TVexaBtrieve& aLines, std::int32_t aFrom, std::int32_t aTo)
{
    TKeyBuff from{}, to{};
    std::memcpy(from, &aFrom, sizeof aFrom);
    std::memcpy(to, &aTo, sizeof aTo);
    return RecordsInKeyRange(aLines, keys::WPLN::PeriodDate, from, to);
}

// The person codes of lines read in another case put in upper case, each line found again by
// its number (a line deleted meanwhile is passed over).
void rewriteCodes(TVexaBtrieve& aLines, const std::vector<std::int32_t>& aNumbers, const RunHooks& aHooks)
{
    if (aNumbers.empty())
        return;
    // One transaction spans the updates of the whole run and is committed after the last of them;
    // with nothing to rewrite it is not even begun.
    const std::unique_ptr<RunTransaction> transaction = aHooks.begin(aLines);
    for (const std::int32_t no : aNumbers) {
        if (!findEqual(aLines, keys::WPLN::No, &no, sizeof no))
            continue;
        auto& line = rec<wage_payment_line_record_type>(aLines);
        const QByteArray upper = KblUpperCase(line.PersonCode.raw());
        // The code is checked again on the record just read, because the line may have changed
        // since its number was noted. One that is already in upper case is not written.
        if (upper == line.PersonCode.raw())
            continue;
        line.PersonCode.setRaw(upper);
        aLines.UpdateRecord();
    }
    transaction->Commit();
}

QString codeText(const code_type& aCode) { return aCode.text().trimmed(); }

// The one place that sets how an amount is rounded on entering a sum, for the blocks and the table
// totals alike.
std::int64_t summaryCents(std::int64_t aAmount) { return roundedToCents(aAmount); }

// ---- "Sumas" and "Pagal mėnesius" -------------------------------------------------------

class Blocks {
public:
    // Cell 0 is kept for the block marks, cells 1 and 2 hold label and amount. With aTwice the
    // same pair is repeated in cells 3 and 4, which gives two copies side by side.
    Blocks(TStringGrid& aLines, bool aTwice) : lines_(aLines), twice_(aTwice) {}

    void row(const QString& aLabel, const QString& aAmount = {})
    {
        QStringList cells{QString(), aLabel, aAmount};
        if (twice_)
            cells << aLabel << aAmount;
        lines_.appendRow(cells);
    }
    // Marks the rows from aFirst to the last written one as one block.
    void mark(int aFirst)
    {
        // aFirst is the count() taken before the block's first row. With aFirst 7 and 12 rows
        // written, the marks go to rows 7 and 11; if no row was added since, nothing is marked.
        const int last = count() - 1;
        if (last < aFirst)
            return;
        lines_.setCell(0, aFirst, QStringLiteral("mBeg"));
        lines_.setCell(0, last, QStringLiteral("mEnd"));
    }
    void empty() { lines_.appendRow({QString()}); }
    // The index of the next row (the grid keeps an empty working row at its end).
    int count() const { return lines_.RowCount() - 1; }

private:
    TStringGrid& lines_;
    bool twice_;
};

// The earnings, deductions and advance of a row; aRound rounds each amount as it enters a sum.
struct BlockSums {
    std::int64_t Earned = 0;
    std::int64_t Deducted = 0;
};

template <class W, std::size_t NW, class T, std::size_t NT>
BlockSums payBlock(Blocks& aOut, const W (&aWages)[NW], const T (&aTaxes)[NT], std::int64_t aAdvance, bool aRound)
{
    // Rounding comes before adding: three amounts of 10.004 give 30.00 with aRound and 30.012
    // without it. The rows of the single amounts print the stored value either way.
    const auto add = [aRound](std::int64_t aAmount) { return aRound ? summaryCents(aAmount) : aAmount; };
    BlockSums s;
    aOut.row(QStringLiteral("Priskaityta:"));
    for (const W& w : aWages)
        if (!w.Code.isEmpty() && w.Amount != 0) {
            aOut.row(codeText(w.Code), Money2Text(w.Amount));
            s.Earned += add(w.Amount);
        }
    aOut.row(QStringLiteral("VISO-------"), Money2Text(s.Earned));
    aOut.row(QStringLiteral("Išskaityta:"));
    for (const T& t : aTaxes)
        if (!t.Code.isEmpty() && t.Amnt != 0) {
            aOut.row(codeText(t.Code), Money2Text(t.Amnt));
            s.Deducted += add(t.Amnt);
        }
    // The advance is listed and summed among the deductions, so the callers get the pay from
    // Earned - Deducted alone.
    if (aAdvance != 0) {
        aOut.row(QStringLiteral("Avansas    "), Money2Text(aAdvance));
        s.Deducted += add(aAdvance);
    }
    aOut.row(QStringLiteral("VISO-------"), Money2Text(s.Deducted));
    return s;
}

void sumsBlock(Blocks& aOut, const wy_line_record_type& aRow, const QString& aTitle)
{
    const int first = aOut.count();
    aOut.row(aTitle);
    const BlockSums s = payBlock(aOut, aRow.Wages, aRow.Taxes, aRow.Advance, true);
    aOut.row(QStringLiteral("Išmokėta==="), Money2Text(s.Earned - s.Deducted));
    // Employer taxes and additional taxes are listed below the pay and do not enter it. An
    // additional tax is listed even when its amount is 0.
    for (const wage_tax_record_type& t : aRow.AddTaxes)
        if (!t.Code.isEmpty() && t.Amnt != 0)
            aOut.row(codeText(t.Code), Money2Text(t.Amnt));
    for (const wage_add_ptax_record_type& t : aRow.AddPTaxes)
        if (!t.Code.isEmpty())
            aOut.row(codeText(t.Code), Money2Text(t.Amnt));
    // Marked before the blank row is added, which keeps that row outside the block.
    aOut.mark(first);
    aOut.empty();
}

void titleLine(TReportGrids& aGrids, const PayReportRequest& aRequest)
{
    // Gives a title grid without columns its first one and leaves a wider grid as it is.
    aGrids.sgTitle.setColCount(std::max(1, aGrids.sgTitle.ColCount()));
    aGrids.sgTitle.appendRow({QStringLiteral("Darbo užmokesčio suvestinė") + QStringLiteral(" nuo ") +
                              IntDate2YearMonth(aRequest.FrDate) + QStringLiteral(" iki ") +
                              IntDate2YearMonth(aRequest.ToDate)});
}

void prepareLines(TReportGrids& aGrids, int aColumns)
{
    for (TStringGrid* g : {&aGrids.sgNewPage, &aGrids.sgReportLines}) {
        g->setColCount(aColumns);
        g->FixedCols = 1;
        // Leaves just the empty working row, so that Blocks::count() starts at 0.
        g->setRowCount(1);
    }
}

int buildSums(const PayReportFiles& aFiles, const PayReportRequest& aRequest, TReportGrids& aGrids,
              const RunHooks& aHooks)
{
    const std::unique_ptr<TYearLineCollection> rows = collectYearLines(aFiles, aRequest, aHooks);
    titleLine(aGrids, aRequest);
    prepareLines(aGrids, 5);
    aGrids.Used[3] = true;
    Blocks out(aGrids.sgReportLines, true);
    // The grand total is an ordinary row, so the codes of all listed persons together have to fit
    // its lists, else entryFor raises 1105. For a single person it would repeat that person's
    // block and is left out.
    wy_line_record_type total{};
    for (int i = 0; i < rows->Count(); ++i) {
        const wy_line_record_type& r = rows->At(i)->Line;
        sumsBlock(out, r, r.Name.text());
        if (rows->Count() > 1)
            addRowToRow(total, r);
    }
    if (rows->Count() > 1)
        sumsBlock(out, total, QStringLiteral("IŠ VISO"));
    return rows->Count();
}

int buildMonths(const PayReportFiles& aFiles, const PayReportRequest& aRequest, TReportGrids& aGrids,
                const RunHooks& aHooks)
{
    // The range's lines read once and kept by person, in their order, for the walk of the
    // persons that follows.
    std::map<QByteArray, std::vector<wage_payment_line_record_type>> byPerson;
    TVexaBtrieve& lines = aFiles.Lines;
    for (bool found = findGreaterOrEqual(lines, keys::WPLN::PeriodDate, &aRequest.FrDate, sizeof aRequest.FrDate);
         found; found = lines.NextRecord()) {
        const auto& l = rec<wage_payment_line_record_type>(lines);
        if (l.PeriodDate > aRequest.ToDate)
            break;
        // The map's key is the sort form of the code, the same form the walk below looks up by.
        // Each person's lines stay in date order, which becomes the order of the printed months.
        if (aRequest.Persons.contains(l.PersonCode))
            byPerson[personKeySort(l.PersonCode.raw())].push_back(l);
    }
    TVexaBtrieve& persons = aFiles.Persons;
    // Progress counts person cards, not pay lines: the lines are already read, and the walk takes
    // one step per card.
    aHooks.startProgress(persons.RecordCount(), kProgressTitle);
    prepareLines(aGrids, 5);
    aGrids.Used[3] = true;
    Blocks out(aGrids.sgReportLines, false);
    int listed = 0;
    // Key 1 is in collation order: the walk skips the codes below the range and stops past it.
    persons.SetKeyNumber(keys::PERS::PersonCode);
    for (bool found = persons.FirstRecord(); found; found = persons.NextRecord()) {
        const auto& p = rec<person_record_type>(persons);
        if (aRequest.Persons.past(p.PersonCode))
            break;
        aHooks.step();
        aHooks.checkStop();
        const QByteArray sort = personKeySort(p.PersonCode.raw());
        if (sort < aRequest.Persons.From)
            continue;
        // Lines are reached through the person's card, so a card without lines in the range prints
        // nothing, not even the blank row.
        const auto hit = byPerson.find(sort);
        if (hit == byPerson.end())
            continue;
        for (const wage_payment_line_record_type& l : hit->second) {
            const int first = out.count();
            out.row(sheetMonthInWords(l.PeriodDate));
            out.row(l.Name.text());
            const BlockSums s = payBlock(out, l.Wages, l.Taxes, l.Advance, false);
            out.row(QStringLiteral("IŠMOKAMA==="), Money2Text(s.Earned - s.Deducted));
            out.mark(first);
            // Counts month blocks, not persons; this is the number the caller gets back.
            ++listed;
        }
        out.empty();
    }
    aHooks.stopProgress();
    return listed;
}

// ---- "Žiniaraštis" and "Mėnesinis" ------------------------------------------------------

class Table {
public:
    Table(const PayReportFiles& aFiles, const PayReportRequest& aRequest, TReportGrids& aGrids,
          const TYearLineCollection& aRows)
        : files_(aFiles), req_(aRequest), grids_(aGrids), rows_(aRows), layout_{aFiles.PayCodes, aFiles.Deductions},
          codes_(layout_)
    {
    }

    void build()
    {
        // The passes depend on each other: printRow needs the employer-tax columns, shownColumns()
        // the prints, columns() the flags of what is shown, and heading() and body() the finished
        // columns.
        employerColumns();
        for (int i = 0; i < rows_.Count(); ++i)
            prints_.push_back(printRow(rows_.At(i)->Line));
        shownColumns();
        columns();
        heading();
        body();
    }

private:
    bool monthly() const { return req_.Type == PayReportType::Monthly; }

    // Step 4: the employer-tax codes in order of first appearance, the deduction column of
    // each of the first four.
    void employerColumns()
    {
        for (int i = 0; i < rows_.Count(); ++i)
            for (const wage_tax_record_type& t : rows_.At(i)->Line.AddTaxes) {
                // The row's list has no gaps, so its first empty code ends it.
                if (t.Code.isEmpty())
                    break;
                const auto known = std::find_if(taxCodes_.begin(), taxCodes_.end(), [&t](const code_type& c) {
                    return std::memcmp(c.Chars, t.Code.Chars, sizeof c.Chars) == 0;
                });
                // A new code beyond the twelfth is passed over.
                if (known == taxCodes_.end() && taxCodes_.size() < 12)
                    taxCodes_.push_back(t.Code);
            }
        // The first four are counted over all rows in their printed order, not within one row. A
        // code without a deduction column keeps 0 here, and its tax then shows in no deduction
        // column.
        for (std::size_t k = 0; k < taxCodes_.size() && k < 4; ++k)
            taxColumn_[k] = deductionColumnOf(req_.Columns, codes_.deduction(taxCodes_[k]));
    }

    // The deduction column an employer tax of aCode is printed in, 0 for none.
    int columnOfTax(const code_type& aCode) const
    {
        for (std::size_t k = 0; k < taxCodes_.size() && k < 4; ++k)
            if (std::memcmp(taxCodes_[k].Chars, aCode.Chars, sizeof aCode.Chars) == 0)
                return taxColumn_[k];
        return 0;
    }

    struct Print {
        wp_print_line_record_type Line{};
        // Kept apart from Line.Taxes because the two share a printed column but not an effect: the
        // employer's part must not lower the person's pay, so neither Deducted nor the total of
        // the deductions takes it in.
        std::int64_t Mapped[10]{};  // the employer taxes inside each deduction column
        std::int64_t Earned = 0;
        std::int64_t Deducted = 0;
        std::int64_t Employer = 0;  // the row's first four employer taxes
    };

    Print printRow(const wy_line_record_type& aRow)
    {
        Print p;
        ClearPrintLine(p.Line);
        // Earned is added up from the row's own entries, not from the columns the amounts are put
        // into; Deducted below is made the same way.
        for (const wage_type& w : aRow.Wages)
            if (!w.Code.isEmpty()) {
                addWageToColumn(req_.Columns, codes_, w, p.Line, EmptyGroups::MatchEmpty);
                p.Earned += w.Amount;
            }
        for (const wage_tax_record_type& t : aRow.Taxes)
            if (!t.Code.isEmpty()) {
                addDeductionToColumn(req_.Columns, codes_, t, p.Line, EmptyGroups::MatchEmpty);
                p.Deducted += t.Amnt;
            }
        // Each employer tax goes to the column of its own code, whatever its place in the row.
        for (int k = 0; k < 4; ++k) {
            const wage_tax_record_type t = aRow.AddTaxes[k];
            p.Line.AddTaxes[k] = t.Amnt;
            p.Employer += t.Amnt;
            // Columns are numbered from 1 and Mapped from 0: a tax printed in column 3 goes to
            // Mapped[2].
            if (const int c = columnOfTax(t.Code); c != 0)
                p.Mapped[c - 1] += t.Amnt;
        }
        p.Line.Advance = aRow.Advance;
        p.Line.privSume = aRow.PrivSume;
        p.Line.DaysWorked = aRow.DaysWorked;
        return p;
    }

    // With 1000.00 earned, an advance of 300.00 and 800.00 deducted the result is 0, not -100.00.
    std::int64_t net(const Print& p) const { return std::max<std::int64_t>(0, p.Earned - p.Line.Advance - p.Deducted); }

    // Step 5.
    void shownColumns()
    {
        // The first earnings column is shown even when no row has an amount in it.
        earningShown_[0] = true;
        // A column that takes an employer tax is shown even when no row has a deduction there; the
        // loop over the prints looks at Line.Taxes and would miss it.
        for (int k = 0; k < 4; ++k)
            if (taxColumn_[std::size_t(k)] != 0)
                deductionShown_[std::size_t(taxColumn_[std::size_t(k)] - 1)] = true;
        // One amount other than 0 in a single row is enough to show a column for the whole table.
        for (const Print& p : prints_) {
            for (int i = 0; i < 4; ++i)
                earningShown_[std::size_t(i)] = earningShown_[std::size_t(i)] || p.Line.Earnings[i] != 0;
            for (int i = 0; i < 3; ++i)
                compShown_[std::size_t(i)] = compShown_[std::size_t(i)] || p.Line.Comps[i] != 0;
            for (int i = 0; i < 10; ++i)
                deductionShown_[std::size_t(i)] = deductionShown_[std::size_t(i)] || p.Line.Taxes[i] != 0;
            advanceShown_ = advanceShown_ || p.Line.Advance != 0;
        }
    }

    // Cell and Total are kept as functions and run in body(), when the prints are complete.
    // Several of them hold the Table's this pointer, so a Column must not outlive its Table or
    // move to another one.
    struct Column {
        QString Caption1, Caption2;
        int Dashes = 12;
        std::function<QString(const Print&)> Cell;
        std::function<std::int64_t()> Total;  // none: an empty total
    };

    void columns()
    {
        // Returns a function that adds up the prints when it is called, each row's value rounded
        // first. aValue is captured by copy, since the parameter is gone by the time the total is
        // printed.
        const auto sumOf = [this](std::function<std::int64_t(const Print&)> aValue) {
            return [this, aValue] {
                std::int64_t sum = 0;
                for (const Print& p : prints_)
                    sum += summaryCents(aValue(p));
                return sum;
            };
        };
        const auto amount = [](std::function<std::int64_t(const Print&)> aValue) {
            return [aValue](const Print& p) { return Money2Text(aValue(p)); };
        };
        const PaySheetColumns& c = req_.Columns;
        for (std::size_t i = 0; i < 4; ++i)
            if (earningShown_[i]) {
                // The index is captured by value, because the function runs long after the loop
                // has ended.
                auto v = [i](const Print& p) { return p.Line.Earnings[i]; };
                columns_.push_back({c.Earnings[i].Caption1, c.Earnings[i].Caption2, 12, amount(v), sumOf(v)});
            }
        for (std::size_t i = 0; i < 3; ++i)
            if (compShown_[i]) {
                auto v = [i](const Print& p) { return p.Line.Comps[i]; };
                columns_.push_back({c.Comps[i].Caption1, c.Comps[i].Caption2, 12, amount(v), sumOf(v)});
            }
        // Days worked have no total; the empty function leaves that cell of the total row blank.
        columns_.push_back({QStringLiteral("D.d."), QString(), 4,
                            [](const Print& p) { return Float2Str6(double(p.Line.DaysWorked)); }, {}});
        {
            auto v = [](const Print& p) { return p.Line.privSume; };
            columns_.push_back({QStringLiteral("Neapmok-"), QStringLiteral("estinta"), 12, amount(v), sumOf(v)});
        }
        for (std::size_t i = 0; i < 10; ++i)
            if (deductionShown_[i]) {
                // The cell shows the deduction and the employer tax as one amount, while the total
                // rounds the two separately. With parts of 1.004 and 1.004 the cell is made from
                // 2.008, and the total takes in 1.00 + 1.00 = 2.00.
                auto v = [i](const Print& p) { return p.Line.Taxes[i] + p.Mapped[i]; };
                columns_.push_back({c.Deductions[i].Caption1, c.Deductions[i].Caption2, 12, amount(v),
                                    [taxes = sumOf([i](const Print& p) { return p.Line.Taxes[i]; }),
                                     mapped = sumOf([i](const Print& p) { return p.Mapped[i]; })] {
                                        return taxes() + mapped();
                                    }});
            }
        // The totals of the columns, each amount summaryCents as it enters them.
        const auto earned = sumOf([](const Print& p) {
            std::int64_t sum = 0;
            for (std::int64_t a : p.Line.Earnings)
                sum += summaryCents(a);
            for (std::int64_t a : p.Line.Comps)
                sum += summaryCents(a);
            return sum;
        });
        // Leaves out Mapped, although it is printed in the same columns, since employer taxes are
        // not taken from the person.
        const auto deducted = sumOf([](const Print& p) {
            std::int64_t sum = 0;
            for (std::int64_t a : p.Line.Taxes)
                sum += summaryCents(a);
            return sum;
        });
        const auto employer = sumOf([](const Print& p) {
            std::int64_t sum = 0;
            for (std::int64_t a : p.Line.AddTaxes)
                sum += summaryCents(a);
            return sum;
        });
        const auto advances = sumOf([](const Print& p) { return p.Line.Advance; });
        // Earnings with the row's first four employer taxes on top, whether or not a tax has a
        // deduction column.
        if (c.TotalOwner) {
            auto v = [](const Print& p) { return p.Earned + p.Employer; };
            columns_.push_back({QStringLiteral("IŠ VISO "), QString(), 12, amount(v),
                                [earned, employer] { return earned() + employer(); }});
        }
        // The pay before the advance is taken off. With 1000.00 earned, 200.00 deducted and an
        // advance of 300.00 net() is 500.00 and the cell 800.00; the total's way, 1000.00 -
        // 200.00, gives the same.
        if (c.TotalPay)
            columns_.push_back({QStringLiteral("  Viso  "), QStringLiteral("išmokėti"), 12,
                                [this](const Print& p) { return Money2Text(net(p) + p.Line.Advance); },
                                [earned, deducted] { return earned() - deducted(); }});
        // Left out when no row has an advance. The last column subtracts the total of the advances
        // regardless, which is then 0.
        if (advanceShown_) {
            auto v = [](const Print& p) { return p.Line.Advance; };
            columns_.push_back({QStringLiteral("Avansas"), QString(), 12, amount(v), advances});
        }
        columns_.push_back({QStringLiteral("Suma iš-"), QStringLiteral("mokėjimui"), 12,
                            [this](const Print& p) { return Money2Text(net(p)); },
                            [earned, deducted, advances] { return earned() - deducted() - advances(); }});
    }

    int nameWidth() const
    {
        int w = 0;
        for (int i = 0; i < rows_.Count(); ++i)
            w = std::max<int>(w, int(rows_.At(i)->Line.Name.text().size()));
        return w;
    }

    QStringList rule() const
    {
        // Has to match the cells that heading() and body() write: mark, number or date, name,
        // personal number, then one per column. The first rule is ten dashes long over dates and
        // three over row numbers.
        QStringList cells{QString(), QString(monthly() ? 10 : 3, u'-'), QString(nameWidth(), u'-'), QString(11, u'-')};
        for (const Column& c : columns_)
            cells << QString(c.Dashes, u'-');
        return cells;
    }

    void heading()
    {
        const int count = 4 + int(columns_.size());
        for (TStringGrid* g : {&grids_.sgNewPage, &grids_.sgReportLines}) {
            g->setColCount(count);
            g->FixedCols = 1;
            g->setRowCount(1);
        }
        grids_.Used[2] = grids_.Used[3] = true;
        // The captions, between two rules, go to sgNewPage, while body() fills sgReportLines; both
        // grids therefore get the same number of columns above.
        TStringGrid& h = grids_.sgNewPage;
        h.appendRow(rule());
        QStringList first{QString(), monthly() ? QStringLiteral("  Data  ") : QStringLiteral("Nr."),
                          QStringLiteral(" Pavardė, vardas"), QStringLiteral("   A/k")};
        QStringList second{QString(), QString(), QString(), QString()};
        for (const Column& c : columns_) {
            first << c.Caption1;
            second << c.Caption2;
        }
        h.appendRow(first);
        h.appendRow(second);
        h.appendRow(rule());
    }

    QString personalNo(const person_code_type& aCode)
    {
        TVexaBtrieve& persons = files_.Persons;
        // A person missing from the file leaves this cell empty. The row is still printed, as its
        // name comes from the pay line.
        if (!findEqual(persons, keys::PERS::PersonCode, aCode.Chars, sizeof aCode.Chars))
            return {};
        return rec<person_record_type>(persons).PersonID.text().trimmed();
    }

    void body()
    {
        TStringGrid& b = grids_.sgReportLines;
        for (int i = 0; i < rows_.Count(); ++i) {
            const wy_line_record_type& r = rows_.At(i)->Line;
            QStringList cells{QString(), monthly() ? IntDate2Str4(r.PeriodDate) : QString::number(i + 1), r.Name.text(),
                              personalNo(r.PersonCode)};
            // prints_ was filled in the order of rows_, so index i is the same row in both.
            for (const Column& c : columns_)
                cells << c.Cell(prints_[std::size_t(i)]);
            b.appendRow(cells);
        }
        b.appendRow(rule());
        QStringList total{QString(), QString(), QStringLiteral("IŠ VISO: "), QString()};
        for (const Column& c : columns_)
            total << (c.Total ? Money2Text(c.Total()) : QString());
        b.appendRow(total);
        // The manager's name with an underscore line after it closes the table; a blank name adds
        // no row.
        if (!req_.FinanceManager.trimmed().isEmpty())
            b.appendRow({QStringLiteral("mCenter"), QString(), req_.FinanceManager.trimmed() + QStringLiteral(" __________")});
    }

    // The files, the request, the grids and the rows are held by reference and have to outlive the
    // Table.
    const PayReportFiles& files_;
    const PayReportRequest& req_;
    TReportGrids& grids_;
    const TYearLineCollection& rows_;
    // Must stay declared before codes_, which is built from it: members are initialised in the
    // order of their declaration.
    PayLayoutFiles layout_;
    PayCodeCache codes_;
    std::vector<code_type> taxCodes_;
    std::array<int, 4> taxColumn_{};
    std::vector<Print> prints_;
    std::array<bool, 4> earningShown_{};
    std::array<bool, 3> compShown_{};
    std::array<bool, 10> deductionShown_{};
    bool advanceShown_ = false;
    std::vector<Column> columns_;
};

}  // namespace

void addPayLineToRow(wy_line_record_type& aRow, const wage_payment_line_record_type& aLine,
                     const std::array<code_type, 4>& aEmployerCodes)
{
    // A pay line stores its employer taxes as four bare amounts. Amount k belongs to code k of the
    // sheet's header, so the caller has to pass the codes of the very sheet the line is from.
    for (std::size_t k = 0; k < 4; ++k)
        addEmployerTax(aRow, aEmployerCodes[k], aLine.AddTaxes[k]);
    for (const wage_type& w : aLine.Wages)
        addWage(aRow, w);
    for (const wage_tax_record_type& t : aLine.Taxes)
        addDeduction(aRow, t);
    // A line has one additional tax and a row a list of them, so months with different codes can
    // meet in one row.
    addAdditionalTax(aRow, aLine.AddPTax);
    aRow.DaysWorked += aLine.DaysWorked;
    aRow.PrivSume += aLine.PrivSume;
    aRow.Advance += aLine.Advance;
}

void addRowToRow(wy_line_record_type& aTotal, const wy_line_record_type& aRow)
{
    // The entries of a row carry their own codes, so no sheet header is needed here. The person,
    // department and name of aTotal are left alone.
    for (const wage_tax_record_type& t : aRow.AddTaxes)
        addEmployerTax(aTotal, t.Code, t.Amnt);
    for (const wage_type& w : aRow.Wages)
        addWage(aTotal, w);
    for (const wage_tax_record_type& t : aRow.Taxes)
        addDeduction(aTotal, t);
    for (const wage_add_ptax_record_type& t : aRow.AddPTaxes)
        addAdditionalTax(aTotal, t);
    aTotal.DaysWorked += aRow.DaysWorked;
    aTotal.PrivSume += aRow.PrivSume;
    aTotal.Advance += aRow.Advance;
}

std::unique_ptr<TYearLineCollection> collectYearLines(const PayReportFiles& aFiles, const PayReportRequest& aRequest,
                                                      const RunHooks& aHooks)
{
    const bool monthly = aRequest.Type == PayReportType::Monthly;
    const bool upperCase = tableLayout(aRequest.Type);
    TVexaBtrieve& sheets = aFiles.Sheets;
    TVexaBtrieve& lines = aFiles.Lines;
    aHooks.startProgress(linesInRange(lines, aRequest.FrDate, aRequest.ToDate), kProgressTitle);
    std::vector<std::unique_ptr<wy_line_class_type>> rows;
    std::map<QByteArray, wy_line_class_type*> byCode;
    std::vector<std::int32_t> rewrites;
    std::vector<wage_payment_header_record_type> headers;
    for (bool found = findGreaterOrEqual(sheets, keys::WPHD::PeriodDate, &aRequest.FrDate, sizeof aRequest.FrDate);
         found; found = sheets.NextRecord()) {
        const auto& h = rec<wage_payment_header_record_type>(sheets);
        if (h.PeriodDate > aRequest.ToDate)
            break;
        headers.push_back(h);
    }
    for (const wage_payment_header_record_type& h : headers) {
        std::array<code_type, 4> employer{};
        for (std::size_t k = 0; k < 4; ++k) {
            const wage_tax_record_type t = h.AddTaxes[k];
            employer[k] = t.Code;
        }
        for (wage_payment_line_record_type& l :
             readSheetLines<wage_payment_line_record_type>(lines, keys::WPLN::PeriodDateLineNo, h.PeriodDate)) {
            aHooks.step();
            aHooks.checkStop();
            // Needed in each layout as the key of byCode: the summed blocks also join a person's
            // lines in any letter case, but leave the stored codes as they are.
            const QByteArray upper = KblUpperCase(l.PersonCode.raw());
            if (upperCase && upper != l.PersonCode.raw()) {
                // Noted before the test of the person range, so a line outside the range is
                // rewritten too, and the test sees the upper-case code.
                rewrites.push_back(l.No);
                l.PersonCode.setRaw(upper);
            }
            if (!aRequest.Persons.contains(l.PersonCode))
                continue;
            wy_line_class_type* row = nullptr;
            // The monthly table keeps a row per pay line and looks for none to join; the other
            // layouts add all lines of a person into one.
            if (!monthly)
                if (const auto hit = byCode.find(upper); hit != byCode.end())
                    row = hit->second;
            if (!row) {
                rows.push_back(newRow(l));
                // The pointer stays valid while rows grows, since the vector moves the unique_ptrs
                // and not the rows they own.
                row = rows.back().get();
                if (monthly) {
                    row->Line.No = l.No;
                    row->Line.PeriodDate = l.PeriodDate;
                } else {
                    byCode.emplace(upper, row);
                }
            }
            // An 1105 raised here leaves the function before rewriteCodes, so no stored code has
            // been changed by then.
            addPayLineToRow(row->Line, l, employer);
        }
    }
    aHooks.stopProgress();
    // Comes after the last line is read, which keeps the updates out of the reading loop.
    rewriteCodes(lines, rewrites, aHooks);
    auto collection = std::make_unique<TYearLineCollection>(std::max<int>(16, int(rows.size())), 16, monthly,
                                                            aRequest.SortMode);
    // Two persons whose codes collate alike keep a row each.
    collection->Duplicates = true;
    // Each row passes into the collection's ownership, and the collection's order is the order in
    // which the rows are printed.
    for (std::unique_ptr<wy_line_class_type>& r : rows)
        static_cast<void>(collection->Insert(std::move(r)));
    return collection;
}

// The result counts persons for Sums and Sheet and pay lines for Months and Monthly; 0 means that
// nothing was listed.
int buildPayRollReport(const PayReportFiles& aFiles, const PayReportRequest& aRequest, TReportGrids& aGrids,
                       const RunHooks& aHooks)
{
    switch (aRequest.Type) {
    case PayReportType::Sums: return buildSums(aFiles, aRequest, aGrids, aHooks);
    case PayReportType::Months: return buildMonths(aFiles, aRequest, aGrids, aHooks);
    case PayReportType::Sheet:
    case PayReportType::Monthly: break;
    }
    const std::unique_ptr<TYearLineCollection> rows = collectYearLines(aFiles, aRequest, aHooks);
    // Without rows the table layouts leave the grids untouched, whereas buildSums has written its
    // title line by the time it returns 0.
    if (rows->Count() == 0)
        return 0;
    Table(aFiles, aRequest, aGrids, *rows).build();
    return rows->Count();
}

}  // namespace vx
