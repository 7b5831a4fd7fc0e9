/*
 * Turns a computed pay sheet into rows of text cells in the report grids, for three printouts;
 * cell 0 of a row is a marker. The full sheet goes through Report, which fixes its columns first,
 * then writes the heading grid and, in one walk over the lines, the person rows, subtotals and
 * closing block. The settlement slips go through Copies, which repeats each row side by side,
 * while the pay slips append their rows directly. All three set the column count and empty the
 * grid of report lines before the first row.
 */
#include "payroll/PaySheetPrint.h"

#include "cashbank/MoneyDocEdits.h"
#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/Utils.h"
#include "payroll/PaySheet.h"
#include "shell/ReportLayout.h"

#include <algorithm>


namespace vx {

namespace {

QString dashes(int aWidth) { return QString(aWidth, u'-'); }

}  // namespace

QString sheetMonthInWords(std::int32_t aDate)
{
    QString text = IntDate2LongStr4(aDate);
    if (const qsizetype d = text.indexOf(QStringLiteral(" d.")); d >= 0)
        text.truncate(d);
    // At most two digits go, so a day of one or two digits is removed alike: "2024 m. birželio 15"
    // becomes "2024 m. birželio ", and the space goes next.
    for (int i = 0; i < 2 && !text.isEmpty() && text.back().isDigit(); ++i)
        text.chop(1);
    if (text.endsWith(u' '))
        text.chop(1);
    return text;
}

namespace {

// Builds the full pay sheet. It keeps references to the grids and the sheet, and the column
// functions refer to the sheet's Print, so all of these must outlive the object. Rows are padded
// to count_ + 1 cells, the first being the marker.
class Report {
public:
    Report(TReportGrids& aGrids, const PaySheetPrint& aSheet)
        : g_(aGrids), s_(aSheet), columns_(sheetColumns(aSheet.Print, aSheet.Columns))
    {
        name_ = std::max<int>(aSheet.Print.Widths.Name, int(QStringLiteral("Pavardė, vardas").size()));
        count_ = 2 + int(columns_.size()) + (aSheet.Columns.Signature ? 1 : 0);
        g_.setLineColumns(count_ + 1);
        for (TStringGrid* grid : {&g_.sgNewPage, &g_.sgReportLines})
            grid->setRowCount(0);
        g_.Used[2] = g_.Used[3] = true;
    }

    void build()
    {
        heading();
        QString group;
        std::vector<std::int64_t> sums(columns_.size(), 0);
        for (std::size_t i = 0; i < s_.Lines.size(); ++i) {
            const QString key = groupOf(s_.Lines[i]);
            // A change of key closes a group, so the lines must arrive with each group together; a
            // department met again later gets a second subtotal. Lines without a group get none:
            // with the keys "", "A", "A", "B" the second line only clears the sums, and the fourth
            // prints the subtotal of A.
            if (grouped() && i > 0 && key != group && !group.isEmpty())
                subtotal(group, sums);
            if (key != group)
                std::fill(sums.begin(), sums.end(), 0);
            group = key;
            person(i);
            // Rounding comes before adding, as in the sheet's totals: two amounts of 10.004 give
            // 20.00, not 20.01.
            for (std::size_t c = 0; c < columns_.size(); ++c)
                sums[c] += roundedToCents(columns_[c].Value(i));
        }
        // No later line closes the last group, so it is closed here.
        if (grouped() && !s_.Lines.empty() && !group.isEmpty())
            subtotal(group, sums, true);
        end();
    }

private:
    bool byDept() const { return s_.SortMode == 'A' || s_.SortMode == 'd'; }
    bool grouped() const { return byDept() || s_.SortMode == 'S'; }
    QString groupOf(const wage_payment_line_record_type& aLine) const
    {
        // A sheet without grouping gets the control account too, but there the key only clears
        // sums that are not printed.
        const code_type code = byDept() ? aLine.Dept : aLine.ControlAcct;
        return code.text().trimmed();
    }

    void row(const QString& aMarker, const QStringList& aCells)
    {
        QStringList cells{aMarker};
        cells << aCells;
        while (cells.size() < count_ + 1)
            cells << QString();
        g_.sgReportLines.appendRow(cells);
    }
    QStringList rule() const
    {
        QStringList cells{dashes(3), dashes(name_)};
        for (const SheetColumn& c : columns_)
            cells << dashes(c.Width);
        if (s_.Columns.Signature)
            cells << dashes(13);
        return cells;
    }
    // The number of lines is also a valid aRow and gives the totals row, which holds only while
    // Print has one row for each entry of Lines.
    QStringList amounts(std::size_t aRow) const
    {
        QStringList cells;
        for (const SheetColumn& c : columns_)
            cells << Money2Text(c.Value(aRow));
        return cells;
    }
    // Column c (1-based past the marker) of a row of u layout columns: a wide sheet moves it.
    QStringList at(int aColumn, const QString& aText) const
    {
        QStringList cells;
        for (int c = 1; c < aColumn; ++c)
            cells << QString();
        cells << aText;
        return cells;
    }

    void heading()
    {
        TStringGrid& h = g_.sgNewPage;
        const auto add = [&h, this](const QString& aMarker, const QStringList& aCells) {
            QStringList cells{aMarker};
            cells << aCells;
            while (cells.size() < count_ + 1)
                cells << QString();
            h.appendRow(cells);
        };
        // From six layout columns on, the title stands in column 2 and the month in u - 3,
        // otherwise in 1 and u - 1: columns 2 and 5 for u = 8, columns 1 and 4 for u = 5. The
        // managers' row in end() uses the same positions.
        const int u = count_;
        add(QStringLiteral("mCenter"), at(u >= 6 ? 2 : 1, QStringLiteral("DARBO UŽMOKESČIO ŽINIARAŠTIS Nr. ") +
                                                             sheetPeriodText(s_.PeriodDate)));
        add(QStringLiteral("mCenter"), at(u < 6 ? u - 1 : u - 3, sheetMonthInWords(s_.PeriodDate)));
        add(QString(), rule());
        QStringList first{QStringLiteral("Nr."), QStringLiteral("Pavardė, vardas")};
        QStringList second{QString(), QString()};
        for (const SheetColumn& c : columns_) {
            first << c.Caption1;
            second << c.Caption2;
        }
        if (s_.Columns.Signature) {
            first << QStringLiteral(" Parašas     ");
            second << QString();
        }
        add(QString(), first);
        add(QString(), second);
        add(QString(), rule());
    }

    void person(std::size_t i)
    {
        const name_type name = s_.Lines[i].Name;
        QStringList cells{QString::number(i + 1), name.text()};
        cells << amounts(i);
        // With an extra row, the person's row and the empty one form an mBeg to mEnd pair, so both
        // markers depend on the same flag.
        row(s_.ExtraRow ? QStringLiteral("mBeg") : QString(), cells);
        if (s_.ExtraRow)
            row(QStringLiteral("mEnd"), {});
    }

    void subtotal(const QString& aGroup, const std::vector<std::int64_t>& aSums, bool aLast = false)
    {
        const bool dept = byDept();
        row(QString(), rule());
        QStringList cells{QString(), (dept ? QStringLiteral("PADALINYS: ") : QStringLiteral("SĄSKAITA: ")) + aGroup};
        for (std::int64_t a : aSums)
            cells << Money2Text(a);
        row(QString(), cells);
        // end() starts with a rule of its own, so the last group adds none; for 'A' a new page
        // here would part the totals from the final group.
        if (aLast)
            return;
        if (s_.SortMode == 'A')
            row(QStringLiteral("mNewPage"), {});
        else
            row(QString(), rule());
    }

    void end()
    {
        row(QString(), rule());
        QStringList total{QString(), QStringLiteral("IŠ VISO")};
        total << amounts(s_.Lines.size());
        row(QString(), total);
        row(QStringLiteral("mBeg"), {});
        QStringList taxes{QString(), QStringLiteral("+mokesčiai")};
        // Entries with an empty code are skipped without leaving a gap, so the position of a pair
        // does not tell which of the four taxes it is.
        for (const wage_tax_record_type& t : s_.EmployerTaxes)
            if (!t.Code.isEmpty())
                taxes << t.Code.text().trimmed() << Money2Text(t.Amnt);
        row(QStringLiteral("mEnd"), taxes);
        QStringList additional{QString(), QString()};
        for (const wage_add_ptax_record_type& t : s_.AddPTaxes)
            if (!t.Code.isEmpty())
                additional << t.Code.text().trimmed() << Money2Text(t.Amnt);
        row(QString(), additional);
        row(QString(), {});
        row(QString(), {});
        row(QStringLiteral("mCenter"),
            {QStringLiteral("Mokėtina suma žodžiais: ") + payAmountInWords(s_.Print.Totals.toPay)});
        row(QString(), {});
        row(QString(), {});
        const int u = count_;
        QStringList managers = at(u >= 6 ? 2 : 1, s_.Manager + QStringLiteral(" _____________"));
        const int second = u < 6 ? u - 1 : u - 3;
        // The finance manager needs a column past the manager's. For u = 8, two empty cells lead
        // to column 5; for u = 2, second is 1, which is already taken, and the finance manager is
        // not printed.
        while (managers.size() < second - 1)
            managers << QString();
        if (managers.size() < second)
            managers << s_.FinanceManager + QStringLiteral(" _____________");
        row(QStringLiteral("mCenter"), managers);
    }

    TReportGrids& g_;
    const PaySheetPrint& s_;
    std::vector<SheetColumn> columns_;
    int name_ = 0;
    int count_ = 0;  // the layout's columns: number, name, amounts, signature
};

// The long date text of a month without its day: "2024 m. birželio".
QString monthOfLongDate(std::int32_t aDate)
{
    QString text = IntDate2LongStr4(aDate);
    // Cuts the space and two day digits together with " d.", so "2024 m. birželio 15 d." ends
    // before " 15". The bound of 3 keeps the cut position from falling below zero.
    if (const qsizetype d = text.indexOf(QStringLiteral(" d.")); d >= 3)
        text.truncate(d - 3);
    return text;
}

// Rows of n copies side by side: each (text, amount) written into every copy.
class Copies {
public:
    // Fewer than one copy counts as one. Two copies give 5 columns: the marker, then text and
    // amount twice.
    Copies(TReportGrids& aGrids, int aCopies) : grid_(aGrids.sgReportLines), n_(std::max(1, aCopies))
    {
        aGrids.setLineColumns(2 * n_ + 1);
        grid_.setRowCount(0);
    }
    void row(const QString& aText, const QString& aAmount = {}, const QString& aMarker = {})
    {
        QStringList cells{aMarker};
        for (int a = 0; a < n_; ++a)
            cells << aText << aAmount;
        grid_.appendRow(cells);
    }
    void row(const QString& aText, std::int64_t aAmount) { row(aText, Money2Text(aAmount)); }

private:
    TStringGrid& grid_;
    int n_;
};

QString daysText(float aDays) { return Float2StrDigits(2, aDays); }

}  // namespace

void buildSettlementSlips(TReportGrids& aGrids, const PaySheetPrint& aSheet, int aCopies)
{
    Copies slips(aGrids, aCopies);
    aGrids.Used[3] = true;
    // The sheet's payment codes in the order first met, eight at the most.
    std::vector<QByteArray> codes;
    // Codes are compared as raw bytes, and one with a zero amount counts too. A ninth code is
    // still printed with its amount on the slips that have it, but leaves no empty row on the
    // others.
    for (const wage_payment_line_record_type& l : aSheet.Lines)
        for (const wage_type& w : l.Wages)
            if (!w.Code.isEmpty() && codes.size() < 8 &&
                std::find(codes.begin(), codes.end(), w.Code.raw()) == codes.end())
                codes.push_back(w.Code.raw());
    const QString month = monthOfLongDate(aSheet.PeriodDate);
    for (const wage_payment_line_record_type& l : aSheet.Lines) {
        slips.row(month, {}, QStringLiteral("mBeg"));
        slips.row(QStringLiteral("Atsiskaitymo lapelis"));
        slips.row(QStringLiteral("--------"), QStringLiteral("--------"));
        const name_type name = l.Name;
        slips.row(name.text());
        if (l.DaysWorked > 0)
            slips.row(QStringLiteral("Dirbo dienų: ") + daysText(l.DaysWorked));
        slips.row(QStringLiteral("Priskaityta:"));
        std::int64_t gross = 0;
        std::vector<QByteArray> had;
        for (const wage_type& w : l.Wages) {
            if (w.Code.isEmpty() || w.Amount == 0)
                continue;
            slips.row(w.Code.text().trimmed(), w.Amount);
            gross += w.Amount;
            had.push_back(w.Code.raw());
        }
        // Listed codes that gave this person no amount get a row with the code alone, including a
        // code entered with amount zero.
        for (const QByteArray& c : codes)
            if (std::find(had.begin(), had.end(), c) == had.end())
                slips.row(Kbl2String(c).trimmed());
        slips.row(QStringLiteral("VISO-------"), gross);
        // Employer and additional taxes raise this sum only, not the pay: gross 1000 and an
        // employer tax of 300 print totals of 1000 and 1300. The index i ties the line's tax to
        // its code in the sheet's header.
        std::int64_t withTaxes = gross;
        for (std::size_t i = 0; i < 4; ++i)
            if (l.AddTaxes[i] != 0) {
                slips.row(aSheet.EmployerTaxes[i].Code.text().trimmed(), l.AddTaxes[i]);
                withTaxes += l.AddTaxes[i];
            }
        const wage_add_ptax_record_type additional = l.AddPTax;
        if (!additional.Code.isEmpty()) {
            slips.row(additional.Code.text().trimmed(), additional.Amnt);
            withTaxes += additional.Amnt;
        }
        if (withTaxes != gross)
            slips.row(QStringLiteral("VISO-------"), withTaxes);
        slips.row(QStringLiteral("Išskaityta:"));
        std::int64_t deducted = 0;
        for (const wage_tax_record_type& t : l.Taxes)
            if (!t.Code.isEmpty() && t.Amnt != 0) {
                slips.row(t.Code.text().trimmed(), t.Amnt);
                deducted += t.Amnt;
            }
        if (l.Advance != 0)
            slips.row(QStringLiteral("Avansas    "), l.Advance);
        deducted += l.Advance;
        slips.row(QStringLiteral("VISO-------"), deducted);
        // The advance is already in deducted: gross 1000, deductions of 200 and an advance of 100
        // print 300 as deducted and 700 as pay.
        slips.row(QStringLiteral("IŠMOKAMA==="), gross - deducted);
        slips.row(QStringLiteral("--------"), QStringLiteral("--------"));
        slips.row(QStringLiteral("Parašas"), QStringLiteral("................"));
        const person_code_type code = l.PersonCode;
        slips.row(QStringLiteral("Kodas"), code.text(), QStringLiteral("mEnd"));
        slips.row(QString());
    }
}

void buildPaySlips(TReportGrids& aGrids, const PaySheetPrint& aSheet, std::int32_t aPayDate)
{
    TStringGrid& g = aGrids.sgReportLines;
    aGrids.setLineColumns(4);
    g.setRowCount(0);
    aGrids.Used[3] = true;
    const QString rule[] = {QStringLiteral("---------------------------------------------"),
                            QStringLiteral("-----------"), QStringLiteral("----------")};
    for (const wage_payment_line_record_type& l : aSheet.Lines) {
        // Computed once per line, so that the words and the figure to sign for show the same
        // amount.
        const std::int64_t pay = NetToPay(l);
        g.appendRow({QString(), QStringLiteral("Išmokėti: ") + payAmountInWords(pay)});
        for (const QString& m : {aSheet.Manager, aSheet.FinanceManager})
            if (!m.isEmpty())
                g.appendRow({QStringLiteral("mCenter"), m + QStringLiteral(" _____________")});
        g.appendRow({QString(), rule[0], rule[1], rule[2]});
        g.appendRow({QString(), QStringLiteral("Pavardė, Vardas                              "),
                     QStringLiteral("Išmokėjimui"), QStringLiteral(" Parašas  ")});
        g.appendRow({QString(), rule[0], rule[1], rule[2]});
        const name_type name = l.Name;
        g.appendRow({QString(), name.text(), Money2Text(pay)});
        g.appendRow({QString(), rule[0], rule[1], rule[2]});
        // A pay-out date of 18991231 or less counts as not given and leaves its cell empty.
        g.appendRow({QString(), QStringLiteral("Buhalteris _____________"),
                     aPayDate > 18991231 ? IntDate2LongStr4(aPayDate) : QString()});
        g.appendRow({QStringLiteral("mNewPage")});
    }
}

QString payAmountInWords(std::int64_t aAmount)
{
    QString words;
    // The number is formatted to a width of 16, so the padding is trimmed before the conversion,
    // which returns its text through the last argument.
    amountInWords(Money2Str(16, aAmount).trimmed(), homeCurrencyCode(), euroSignBooks(), words);
    return words;
}

void buildPaySheetReport(TReportGrids& aGrids, const PaySheetPrint& aSheet)
{
    Report(aGrids, aSheet).build();
}

}  // namespace vx
