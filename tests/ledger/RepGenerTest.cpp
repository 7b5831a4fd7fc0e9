// Report forms without widgets: the print-option check, the line-list rows and the page sketch
// of forms with every line kind (golden texts), and the save by difference with its writes.
#include "ledger/RepGener.h"

#include "data/DUtils.h"
#include "data/Vexa_Dat.h"
#include "support/BtrieveFault.h"
#include "support/QtPrint.h"
#include "support/ReportForms.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace vxtest;

// Only the numbers of columns and periods matter to these tests, so the code is fixed.
report_header_record_type header(uint8_t aCols, uint8_t aPeriods)
{
    return reportHeader({.Code = "F", .NCols = aCols, .NPeriods = aPeriods});
}

// Works on its own copy of the line, so one constant line can serve many cases with different
// options.
report_line_record_type withOption(report_line_record_type aLine, uint8_t aOption)
{
    aLine.PrintOption = aOption;
    return aLine;
}

// An option that names a column is refused when the form has fewer columns. Proyes and the
// non-zero option depend on the kind of line as well: with two columns a one-period account must
// name its column or print nothing, while a variable may use proYES.
TEST(RepGener, PrintOptionCheck)
{
    const report_line_record_type account = accountLine("2710", "");
    const report_line_record_type variable = variableLine(varA, "");
    // The two formulas differ only in the period option, percentage against money. That alone
    // decides whether proYES is accepted with two columns: refused for the percentage, accepted
    // for the money formula.
    const report_line_record_type percent = formulaLine("A/B", "", proYES, ppoPC);
    const report_line_record_type money = formulaLine("A/B", "", proYES, ppoMONEY);
    struct Case {
        const char* name;
        report_line_record_type line;
        uint8_t cols, periods, option;
        bool accepted;
    };
    // The numbers are columns, periods and option, in that order. The account with proYES shows
    // how they act together: accepted with one column and one period, refused with two columns and
    // one period, accepted again with two of each. With one column pro1 is refused for a
    // one-period account although that column exists, so naming the only column is not the same as
    // proYES.
    const Case cases[] = {
        {"column 2 of one column", variable, 1, 1, pro2, false},
        {"column 3 of two", variable, 2, 2, pro3, false},
        {"column 4 of three", money, 3, 1, pro4, false},
        {"column 4 of four", variable, 4, 1, pro4, true},
        {"Taip on a variable of two columns", variable, 2, 1, proYES, true},
        {"one-period account of one column: Taip", account, 1, 1, proYES, true},
        {"one-period account of one column: <1>", account, 1, 1, pro1, false},
        {"one-period account of two columns: Taip", account, 2, 1, proYES, false},
        {"one-period account of two columns: <>0", account, 2, 1, proNON_ZERO, false},
        {"one-period account of two columns: <2>", account, 2, 1, pro2, true},
        {"one-period account of two columns: Ne", account, 2, 1, proNO, true},
        {"two-period account of two columns: Taip", account, 2, 2, proYES, true},
        {"percentage of two columns: Taip", percent, 2, 2, proYES, false},
        {"percentage of one column: <>0", percent, 1, 2, proNON_ZERO, true},
        {"money formula of two columns: Taip", money, 2, 1, proYES, true},
        {"account of no columns: <1>", account, 0, 1, pro1, false},
    };
    for (const Case& c : cases) {
        // Puts the name of the case into a failure message, since all cases share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vx::CheckPrintOption(header(c.cols, c.periods), withOption(c.line, c.option)), c.accepted);
    }
}

// The code joins what the option says and what the period says, with a comma when both have a
// part. Column 3 with the beginning balance gives <3,Pr>, while proYES adds no part of its own, so
// the ending balance gives just <Pb>. With proNO the period is dropped and the code is Ne whatever
// the period.
TEST(RepGener, PrintCodesCombineTheOptionAndThePeriodTag)
{
    struct Case {
        uint8_t option, period;
        const char* code;
    };
    const Case cases[] = {
        {proYES, ppoBOTH, "<>"},        {proYES, ppoMONEY, "<"},     {proYES, ppoENDING, "<Pb>"},
        {proNO, ppoTHIS, "Ne"},         {proNON_ZERO, ppoPC, "<!=0,%>"}, {pro3, ppoBEGINNING, "<3,Pr>"},
        {pro1, ppoTHIS, "<1,Šį>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The account number and the empty description are fillers. The expected text is decoded
        // as UTF-8 because some tags hold Lithuanian letters.
        EXPECT_EQ(vx::periodPrintCode(accountLine("1", "", c.option, c.period)), QString::fromUtf8(c.code));
    }
}

// In a row the data column takes positions 0 to 9, a separator stands at 10 and the description
// takes 33 characters from 11 on.
TEST(RepGener, VariableDescriptionLosesLeadingBlanksOnlyWhileTooLong)
{
    const report_header_record_type h = header(1, 1);
    // Three blanks and 41 characters make 44, too long for the 33 of the column. The text is still
    // too long without its blanks, so all three go and the rest is cut to its first 33 characters.
    const QString longText = QStringLiteral("   ") + QStringLiteral("Ilgas aprašymas, kuris netelpa į stulpelį");
    const QString row = vx::lineListRow(h, variableLine(varC, longText.toUtf8().constData()));
    EXPECT_EQ(row.mid(11, 33), longText.trimmed().left(33));
    // Two blanks and seven letters fit easily, so the blanks stay as the indent the user gave, and
    // the text is filled up to 33 characters.
    const QString shortRow = vx::lineListRow(h, variableLine(varC, "  Trumpas"));
    EXPECT_EQ(shortRow.mid(11, 33), QStringLiteral("  Trumpas").leftJustified(33));
    // The letter of the variable is centred in the ten characters of the data column: four blanks
    // before it and five after.
    EXPECT_EQ(shortRow.left(10), QStringLiteral("    C     "));
}

// Fixed dates, time and company lines in place of the clock and the settings, so that the expected
// pages are the same on every run. The dates are numbers in year, month, day order: 20240101 is
// printed as 2024.01.01.
vx::PreviewContext context()
{
    vx::PreviewContext c;
    c.CompanyLines = {QStringLiteral("UAB Bandymas"), QStringLiteral("Gedimino pr. 1, Vilnius")};
    c.BegDate = 20240101;
    c.Today = 20240615;
    c.Time = QStringLiteral("12:00");
    return c;
}

// The sample forms are stored anew for each test, so both tests read complete forms from the
// company files and not records built in memory.
struct StandardForms : RunCompanyTest {
    StandardForms() { standardReportForms(*this); }

    // Goes the way from the stored records to the page: finds the header by its code, loads the
    // lines that belong to that code and builds both the line list and the sketch into p.
    void preview(const char* aCode, vx::ReportPreview& p)
    {
        // Zeroed first, so an unknown code leaves an empty header instead of undefined bytes, and
        // the comparison with the expected texts then fails in a plain way.
        report_header_record_type h{};
        for (const report_header_record_type& r : reportHeaders(*this))
            if (r.Code.raw() == QByteArray(aCode))
                h = r;
        TReportLineCollection lines;
        vx::LoadReportLines(file(dbRPLN), h.Code, lines);
        vx::BuildReportPreview(h, lines, context(), p);
    }
};

TEST_F(StandardForms, OnePeriodFormLineListAndSketch)
{
    vx::ReportPreview p;
    preview("VISOS", p);
    // Four heading rows and twelve lines, one or more of each kind. Account 2711 has a question
    // mark before its print code because it names column 1 in a form of one column and one period,
    // the same case that the print-option check refuses.
    const QStringList lines = {
        QStringLiteral("-----------------------------------------------------------------------------"),
        QStringLiteral(" Duomenys | Aprašymas                       | Spaus- | Veiksmai su kintam.   "),
        QStringLiteral("          |                                 | dinti  | A | B | C | D | E | F "),
        QStringLiteral("-----------------------------------------------------------------------------"),
        QStringLiteral("Aprašymas |             TURTAS              | Centre |   |   |   |   |   |   "),
        QStringLiteral("2710      |Bankas                           |  <Pb>  | + |   |   |   |   |   "),
        QStringLiteral("2711      |Kasa                             ? <1,Pr> | + |   |   |   |   |   "),
        QStringLiteral("27        |Pinigai                          |<!=0,Šį>|   | + |   |   |   |   "),
        QStringLiteral("Pabraukti |------------                     |  Taip  |   |   |   |   |   |   "),
        QStringLiteral("    A     |Iš viso turto                    |  Taip  |   |   | + |   |   |   "),
        QStringLiteral(" A/B*100  |Dalis                            |  <%>   |   |   |   |   |   |   "),
        QStringLiteral("  A+100   |Su priedu                        |   Ne   |   | 0 |   |   |   |   "),
        QStringLiteral("Tuščia    |                                 |        |   |   |   |   |   |  "),
        QStringLiteral("Kartoti   |====================             |Kairėje |   |   |   |   |   |   "),
        QStringLiteral("Aprašymas |                          Pabaiga|Dešinėje|   |   |   |   |   |   "),
        QStringLiteral("Naujas psl| 2                               |        |   |   |   |   |   |"),
    };
    EXPECT_EQ(p.Lines, lines);
    // Five heading rows, eleven printed lines and an empty last row. The line A+100 is missing
    // because its option is Ne, while the empty line and the page break each take a blank row. The
    // amounts are zeros since the sketch is built without any balances.
    const QStringList sketch = {
        QStringLiteral("Data:   2024.06.15                                             "),
        QStringLiteral("                         UAB Bandymas"),
        QStringLiteral("                    Gedimino pr. 1, Vilnius"),
        QStringLiteral("                         Visos eilutės"),
        QStringLiteral("                NUO2024.01.01    IKI2024.06.15"),
        QStringLiteral("TURTAS                                                         "),
        QStringLiteral("2710               Bankas                         0.0          "),
        QStringLiteral("2711               Kasa                           0.0          "),
        QStringLiteral("27                 Pinigai                        0.0          "),
        QStringLiteral("                                                  ------------ "),
        QStringLiteral("                   Iš viso turto                  0.0          "),
        QStringLiteral("                   Dalis                          0.00%        "),
        QStringLiteral("                                                               "),
        QStringLiteral("================== ============================== ============ "),
        QStringLiteral("                                                     Pabaiga   "),
        QStringLiteral("                                                               "),
        QStringLiteral(""),
    };
    EXPECT_EQ(p.Report, sketch);
    // Rows that print nothing ("Ne") link to no sketch row; the others both ways.
    EXPECT_EQ(p.Line2Report.IndexAt(4 + 7), -1);
    EXPECT_EQ(p.Line2Report.IndexAt(4 + 1), 6);
    EXPECT_EQ(p.Report2Line.IndexAt(6), 4 + 1);
    // Heading rows of the page and its empty last row come from no line, so they give -1.
    EXPECT_EQ(p.Report2Line.IndexAt(0), -1);
    EXPECT_EQ(p.Report2Line.IndexAt(p.Report.size() - 1), -1);
}

// Each period has a wide and a narrow column, and the option of a line decides which of the two
// gets its amount, once for each period.
TEST_F(StandardForms, TwoPeriodFormLineListAndSketch)
{
    vx::ReportPreview p;
    preview("DVI", p);
    // No row has a question mark here: the accounts, the variable and the percentage name a column
    // or print nothing, which a form of two columns allows.
    const QStringList lines = {
        QStringLiteral("-----------------------------------------------------------------------------"),
        QStringLiteral(" Duomenys | Aprašymas                       | Spaus- | Veiksmai su kintam.   "),
        QStringLiteral("          |                                 | dinti  | A | B | C | D | E | F "),
        QStringLiteral("-----------------------------------------------------------------------------"),
        QStringLiteral("Aprašymas |             TURTAS              | Centre |   |   |   |   |   |   "),
        QStringLiteral("2710      |Bankas                           |  <2>   | + |   |   |   |   |   "),
        QStringLiteral("2711      |Kasa                             |  <1>   | + |   |   |   |   |   "),
        QStringLiteral("27        |Pinigai                          |   Ne   |   | + |   |   |   |   "),
        QStringLiteral("Pabraukti |------------                     |  Taip  |   |   |   |   |   |   "),
        QStringLiteral("    A     |Iš viso turto                    |  <2>   |   |   | + |   |   |   "),
        QStringLiteral(" A/B*100  |Dalis                            | <1,%>  |   |   |   |   |   |   "),
        QStringLiteral("  A+100   |Su priedu                        |   Ne   |   | 0 |   |   |   |   "),
        QStringLiteral("Tuščia    |                                 |        |   |   |   |   |   |  "),
        QStringLiteral("Kartoti   |====================             |Kairėje |   |   |   |   |   |   "),
        QStringLiteral("Aprašymas |                          Pabaiga|Dešinėje|   |   |   |   |   |   "),
        QStringLiteral("Naujas psl| 2                               |        |   |   |   |   |   |"),
    };
    EXPECT_EQ(p.Lines, lines);
    // Four heading rows, ten printed lines and an empty last row; 27 and A+100 are left out by Ne.
    // Bankas names column 2, so its amounts stand in the narrow column of both periods, while Kasa
    // with column 1 fills the wide ones. The repeated character runs through all columns, the
    // underline only through the wide ones.
    const QStringList sketch = {
        QStringLiteral("                       UAB Bandymas"),
        QStringLiteral("                 Gedimino pr. 1, Vilnius"),
        QStringLiteral("                     Du laikotarpiai"),
        QStringLiteral("                        2024.06.15       2024.01.01       "),
        QStringLiteral("TURTAS                                                    "),
        QStringLiteral("Bankas                               0.0              0.0 "),
        QStringLiteral("Kasa                    0.0              0.0              "),
        QStringLiteral("                        ------------     ------------     "),
        QStringLiteral("Iš viso turto                        0.0              0.0 "),
        QStringLiteral("Dalis                   0.00%            0.00%            "),
        QStringLiteral("                                                          "),
        QStringLiteral("======================= ============ === ============ === "),
        QStringLiteral("                                              Pabaiga     "),
        QStringLiteral("                                                          "),
        QStringLiteral(""),
    };
    EXPECT_EQ(p.Report, sketch);
}

}  // namespace
