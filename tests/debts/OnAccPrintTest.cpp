// The advance report: placeholders by name and by number, the single values (dates, sums,
// balances, words and their parts), the two line blocks grown by copies and read back with
// openpyxl, the income block dropped without advances, a block without lines, an empty
// sheet; and the card's Excel and PDF buttons on the shipped template.
#include "debts/OnAccFixture.h"
#include "debts/OnAccPrint.h"

#include "data/AmountWords.h"
#include "data/DUtils.h"
#include "data/DocumentFile.h"
#include "data/KBL.h"
#include "data/Globals.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "platform/workbook/PdfExport.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"
#include "shell/ShellOpen.h"
#include "shell/ShippedTemplates.h"
#include "support/OpenpyxlDump.h"
#include "support/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <utility>

namespace {

using vxtest::units;

// One cell of a test template. Row and Col count from 1, so {1, 2} is B1, and Text is UTF-8.
struct CellText {
    int Row, Col;
    const char* Text;
};

// The sign of aAmount picks the block a line belongs to: positive is paid out, negative returned.
// aKind is the document's type and aDoc its code; the report combines the two, with the sign, into
// the printed name.
on_account_line_record_type onAccLineOf(int32_t aDate, int64_t aAmount, uint8_t aKind, const char* aDoc,
                                   const char* aNotes = "")
{
    on_account_line_record_type l{};
    l.Date = aDate;
    l.Amount = aAmount;
    l.Doc.Db = aKind;
    l.Doc.Code.setRaw(aDoc);
    l.Notes.setText(QString::fromUtf8(aNotes));
    return l;
}

// Two advances and three expense documents of June 2024, one line before and one after.
vx::AdvanceReportValues juneValues()
{
    vx::AdvanceReportValues v;
    // The lines stand in date order with one beyond each end of June. The May line of 10,00 may
    // enter only the beginning balance, and the July line of 99,00 no figure at all.
    v.Lines = {
        onAccLineOf(20240520, units(10), dbMPTH, "MP-1"),
        onAccLineOf(20240603, units(200), dbCASH, "KIO-7", "Avansas"),
        onAccLineOf(20240605, -units(45), dbPCHD, "P-11", "Kuras"),
        onAccLineOf(20240610, 12345700, dbMPTH, "MP-2"),
        onAccLineOf(20240612, -units(60), dbCASH, "KIO-8", "Grąžino"),
        onAccLineOf(20240620, -units(15), dbPCHD, "P-12"),
        onAccLineOf(20240705, units(99), dbMPTH, "MP-3"),
    };
    v.From = 20240601;
    v.To = 20240630;
    // Today falls in another month than the range's end, so a mix-up of the @CURRENT and @TO
    // placeholders would show as "liepos" against "birželio".
    v.Today = 20240702;
    v.Person = QStringLiteral("Jonas Jonaitis");
    v.CtrlAcct = QStringLiteral("2440");
    v.Department = QStringLiteral("ADMIN");
    v.Post = QStringLiteral("Vadybininkas");
    v.Speciality = QStringLiteral("Ekonomistas");
    v.Manager = QStringLiteral("Direktorius");
    v.Accountant = QStringLiteral("Buhalterė");
    v.CompanyName = QStringLiteral("UAB Alfa");
    v.CompanyRegister = QStringLiteral("111222333");
    v.CompanyAddress = QStringLiteral("Vilnius");
    v.UnitWord = QStringLiteral("euras");
    v.CentWord = QStringLiteral("centas");
    return v;
}

// Each test goes the same way: templateOf writes a small workbook, filled runs the report on it,
// saves it and reads it back with openpyxl, and v and fmt pick single cells. What is checked is
// therefore the saved file, not the workbook object in memory.
class AdvanceReport : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString templateOf(const std::vector<CellText>& aCells)
    {
        vx::Workbook plain;
        for (const CellText& c : aCells)
            plain.writeText(c.Row, c.Col, QString::fromUtf8(c.Text));
        // Templates and outputs share one counter, so a test may fill several templates without
        // one file overwriting another.
        const QString file = dir.filePath(QStringLiteral("t%1.xlsx").arg(++made_));
        plain.save(file);
        return file;
    }
    // The filled template saved and read back: its cells by "A1" with value and number format.
    QJsonObject filled(const QString& aTemplate, const vx::AdvanceReportValues& aValues)
    {
        vx::TemplateWorkbook book(aTemplate);
        vx::fillAdvanceReport(book, aValues);
        const QString out = dir.filePath(QStringLiteral("out%1.xlsx").arg(++made_));
        book.save(out);
        const QJsonObject all = vxtest::readWithOpenpyxl(out);
        // The reader keys cells as "Sheet!A1" over all sheets. Only the first sheet is kept and
        // its name cut off, so the tests can ask for plain "A1".
        const QString sheet = all["sheets"].toArray().at(0).toString();
        QJsonObject cells;
        const QJsonObject every = all["cells"].toObject();
        for (auto it = every.begin(); it != every.end(); ++it)
            if (it.key().startsWith(sheet + u'!'))
                cells[it.key().mid(sheet.size() + 1)] = it.value();
        return cells;
    }
    // A number comes back with two decimals and a text as it is, so the two can be told apart: 45
    // stored as a number reads "45.00", while "1434" can only be a text cell. A cell that is
    // missing reads as empty, the same as a cleared one.
    static QString v(const QJsonObject& aCells, const char* aRef)
    {
        const QJsonValue value = aCells[QLatin1String(aRef)].toObject()["v"];
        return value.isDouble() ? QString::number(value.toDouble(), 'f', 2) : value.toString();
    }
    static QString fmt(const QJsonObject& aCells, const char* aRef)
    {
        return aCells[QLatin1String(aRef)].toObject()["fmt"].toString();
    }

    QTemporaryDir dir;
    int made_ = 0;
    vx::MoneyDisplayRateScope euros{0};  // books kept in euros
};

// A placeholder can be written as a name or as a number, and the two match differently: a name
// must be the entire cell, while a number is found inside other text. The numbers run from 1 to 44
// without a gap.
TEST_F(AdvanceReport, NamesAndNumbersOfEveryPlaceholder)
{
    for (int n = 1; n <= 44; ++n)
        EXPECT_FALSE(vx::advancePlaceholderName(n).isEmpty()) << n;
    // This spelling is the key that templates are matched by: the cell "@SPRECIALITY" below is
    // filled from the Speciality value. Changing it would leave such cells unfilled.
    EXPECT_EQ(vx::advancePlaceholderName(36), "SPRECIALITY");
    EXPECT_TRUE(vx::advancePlaceholderName(45).isEmpty());

    const QJsonObject c = filled(templateOf({{1, 1, "@PERSON"},
                                             {1, 2, "@17"},
                                             {1, 3, "Asmuo @PERSON"},
                                             {1, 4, "Asmuo @17"},
                                             {1, 5, "@PERSON "},
                                             {1, 6, "info@imone.lt"},
                                             {2, 1, "@COMPANY.REGISTER"},
                                             {2, 2, "@SPRECIALITY"},
                                             {2, 3, "@POST"},
                                             {2, 4, "@CTRL_ACCOUNT"},
                                             {2, 5, "@MANAGER"},
                                             {2, 6, "@ACCOUNTANT"}}),
                                 juneValues());
    EXPECT_EQ(v(c, "A1"), "Jonas Jonaitis");
    EXPECT_EQ(v(c, "B1"), "Jonas Jonaitis");
    EXPECT_EQ(v(c, "C1"), "Asmuo @PERSON") << "a name counts only as the whole cell";
    EXPECT_EQ(v(c, "D1"), "Jonas Jonaitis") << "a number anywhere, the cell replaced";
    // One trailing space is enough to stop a name from matching.
    EXPECT_EQ(v(c, "E1"), "@PERSON ");
    // An "@" followed by neither a number nor a whole-cell name leaves the cell alone, so e-mail
    // addresses in a template survive.
    EXPECT_EQ(v(c, "F1"), "info@imone.lt");
    EXPECT_EQ(v(c, "A2"), "111222333");
    EXPECT_EQ(v(c, "B2"), "Ekonomistas");
    EXPECT_EQ(v(c, "C2"), "Vadybininkas");
    EXPECT_EQ(v(c, "D2"), "2440");
    EXPECT_EQ(v(c, "E2"), "Direktorius");
    EXPECT_EQ(v(c, "F2"), "Buhalterė");
}

// Expected dates and sums mostly come from the program's own formatting functions, so the test
// follows their format. Literals such as "liepos", "1434" and "57" pin down the parts that those
// functions could not prove by themselves.
TEST_F(AdvanceReport, DatesSumsBalancesAndWords)
{
    // B5 and F5 use numbers instead of names: 20 gives the debit words and 24 the credit words,
    // the latter also replacing the "Suma" beside it.
    const QString tmpl = templateOf({{1, 1, "@CURRENT.LONG_DATE_STRING"}, {1, 2, "@CURRENT.LONG_DATE"},
                                     {1, 3, "@FROM.LONG_DATE_STRING"},    {1, 4, "@FROM.LONG_DATE"},
                                     {1, 5, "@TO.LONG_DATE_STRING"},      {1, 6, "@TO.LONG_DATE"},
                                     {2, 1, "@CURRENT.LONG_DATE_YEAR"},   {2, 2, "@CURRENT.LONG_DATE_MONTH_STRING"},
                                     {2, 3, "@CURRENT.LONG_DATE_DAY"},    {2, 4, "@TO.LONG_DATE_YEAR"},
                                     {2, 5, "@TO.LONG_DATE_MONTH_STRING"}, {2, 6, "@TO.LONG_DATE_DAY"},
                                     {3, 1, "@BEGINNING_BALANCE"},        {3, 2, "@PERIOD.DB"},
                                     {3, 3, "@PERIOD.CR"},                {3, 4, "@ENDING_BALANCE"},
                                     {4, 1, "@PERIOD.WHOLE_DB"},          {4, 2, "@PERIOD.REST_DB"},
                                     {4, 3, "@PERIOD.WHOLE_CR"},          {4, 4, "@PERIOD.REST_CR"},
                                     {5, 1, "@PERIOD.DEBIT.WORDS1"},      {5, 2, "@20"},
                                     {5, 3, "@PERIOD.DEBIT.WORDS3"},      {5, 4, "@PERIOD.CREDIT.WORDS1"},
                                     {5, 5, "@PERIOD.CREDIT.WORDS2"},     {5, 6, "Suma @24"},
                                     {6, 1, "@COMPANY.NAME"},             {6, 2, "@COMPANY.ADDRESS"},
                                     {6, 3, "@DEPARTMENT"}});
    const vx::AdvanceReportValues values = juneValues();
    const QJsonObject c = filled(tmpl, values);
    EXPECT_EQ(v(c, "A1"), IntDate2LongStr4(20240702));
    EXPECT_TRUE(v(c, "A1").contains(QStringLiteral("liepos"))) << qPrintable(v(c, "A1"));
    EXPECT_EQ(v(c, "B1"), IntDate2Str4(20240702));
    EXPECT_EQ(v(c, "C1"), IntDate2LongStr4(20240601));
    EXPECT_EQ(v(c, "D1"), IntDate2Str4(20240601));
    EXPECT_EQ(v(c, "E1"), IntDate2LongStr4(20240630));
    EXPECT_EQ(v(c, "F1"), IntDate2Str4(20240630));
    // The year is written with an apostrophe in front of its four digits.
    EXPECT_EQ(v(c, "A2"), u'\'' + IntDate2Str4(20240702).left(4));
    EXPECT_EQ(v(c, "B2"), "liepos");
    // Characters 8 and 9 of the long date are the day, so a day below ten keeps its leading zero.
    EXPECT_EQ(v(c, "C2"), IntDate2Str4(20240702).mid(8, 2));
    EXPECT_EQ(v(c, "E2"), "birželio");
    // Before June 10,00; in June 200,00 + 1234,57 paid out, 120,00 returned.
    EXPECT_EQ(v(c, "A3"), Money2Str(12, units(10)).trimmed());
    EXPECT_EQ(v(c, "B3"), Money2Text(14345700));
    EXPECT_EQ(v(c, "C3"), Money2Text(units(120)));
    // 10,00 + 1434,57 - 120,00 = 1324,57. The July line would raise this by 99,00 if the upper
    // bound were ignored.
    EXPECT_EQ(v(c, "D3"), Money2Str(12, units(10) + 14345700 - units(120)).trimmed());
    EXPECT_EQ(v(c, "A4"), "1434");
    EXPECT_EQ(v(c, "B4"), "57");
    EXPECT_EQ(v(c, "C4"), "120");
    // The cents always take two digits, so a round sum gives "00" and not "0" or an empty cell.
    EXPECT_EQ(v(c, "D4"), "00");
    {
        // Books kept in litas and shown in euros: the parts are of the shown amount.
        vx::MoneyDisplayRateScope litas(LtlPerEuro);
        // The conversion has to come before the split. Converting 1434 and 57 separately would
        // give about 415 and 17, not 415 and 48.
        const QJsonObject shown = filled(templateOf({{1, 1, "@PERIOD.WHOLE_DB"}, {1, 2, "@PERIOD.REST_DB"}}), values);
        EXPECT_EQ(v(shown, "A1"), "415");  // 1434,57 / 3,4528 = 415,48
        EXPECT_EQ(v(shown, "B1"), "48");
    }
    const QString debit = v(c, "A5"), credit = v(c, "D5");
    // Only the first letter is raised, with the Lithuanian upper-case function; the rest must stay
    // as Amount2WordsLt returned it.
    EXPECT_EQ(debit, LtUpperCase(Amount2WordsLt(QStringLiteral("euras"), QStringLiteral("centas"), 14345700).trimmed().left(1)) +
                         Amount2WordsLt(QStringLiteral("euras"), QStringLiteral("centas"), 14345700).trimmed().mid(1));
    // The stems are matched without their endings, since Lithuanian changes the ending with the
    // number.
    EXPECT_TRUE(debit.contains(QStringLiteral("tūkstan")) && debit.contains(QStringLiteral("eur"))) << qPrintable(debit);
    EXPECT_TRUE(debit.at(0).isUpper()) << qPrintable(debit);
    EXPECT_TRUE(credit.contains(QStringLiteral("dvidešimt")) && credit.at(0).isUpper()) << qPrintable(credit);
    // The words are not split over the three placeholders: each one receives the full text, which
    // is why the cells need wrapping.
    EXPECT_EQ(v(c, "B5"), debit);
    EXPECT_EQ(v(c, "C5"), debit);
    EXPECT_EQ(v(c, "E5"), credit);
    EXPECT_EQ(v(c, "F5"), credit);
    for (const char* words : {"A5", "B5", "C5", "D5", "E5", "F5"})
        EXPECT_TRUE(c[QLatin1String(words)].toObject()["wrap"].toBool()) << words;
    // Wrapping is set for the words only; a balance cell keeps its own layout.
    EXPECT_FALSE(c["A3"].toObject()["wrap"].toBool());
    EXPECT_EQ(v(c, "A6"), "UAB Alfa");
    EXPECT_EQ(v(c, "B6"), "Vilnius");
    EXPECT_EQ(v(c, "C6"), "ADMIN");
}

// Zero is shown in two ways: a turnover of zero leaves its cell empty, while a balance of zero is
// printed.
TEST_F(AdvanceReport, RangeBeforeTheFirstLineGivesEmptySumsAndZeroBalances)
{
    vx::AdvanceReportValues values = juneValues();
    values.From = 20240101;
    values.To = 20240131;
    const QJsonObject c = filled(templateOf({{1, 1, "@BEGINNING_BALANCE"}, {1, 2, "@PERIOD.DB"},
                                             {1, 3, "@PERIOD.CR"}, {1, 4, "@ENDING_BALANCE"}, {1, 5, "x"}}),
                                 values);
    EXPECT_EQ(v(c, "A1"), Money2Str(12, 0).trimmed());
    // Guards the comparison above, which would also hold if both sides were empty.
    EXPECT_FALSE(v(c, "A1").isEmpty()) << "a zero shows as zero";
    EXPECT_EQ(v(c, "B1"), "");
    EXPECT_EQ(v(c, "C1"), "");
    EXPECT_EQ(v(c, "D1"), Money2Str(12, 0).trimmed());
}

// The row with @LINE.DB is the paid-out block and the row with @LINE.CR the returned one. Two and
// three lines turn rows 2 and 5 into rows 2 to 3 and 6 to 8, so the total moves from row 3 to 4
// and the last row from 6 to 9.
TEST_F(AdvanceReport, BlocksGrowByTheirLinesAndTheRowsBelowMoveDown)
{
    const QString tmpl = templateOf({
        {1, 1, "Įplaukų dokumentų sąrašas:"},
        {2, 1, "@LINE.#"}, {2, 2, "@LINE.DATE"}, {2, 3, "@LINE.DOCUMENT"}, {2, 4, "@LINE.DB"}, {2, 5, "@LINE.NOTES"},
        {3, 1, "Iš viso gauta"}, {3, 4, "@PERIOD.DB"},
        {4, 1, "Išlaidų dokumentų sąrašas:"},
        {5, 1, "@08"}, {5, 2, "@12"}, {5, 3, "@LINE.DOC_AND_NOTES"}, {5, 4, "@LINE.CR"}, {5, 5, "@LINE.AMOUNT"},
        {5, 6, "@ nieko"},
        {6, 1, "Pabaiga"},
    });
    const QJsonObject c = filled(tmpl, juneValues());
    // The paid-out block: two rows.
    EXPECT_EQ(v(c, "A2"), "1");
    // The cell holds a real date, read back with a time part; the first ten characters are the
    // date alone.
    EXPECT_EQ(c["B2"].toObject()["v"].toString().left(10), "2024-06-03");
    EXPECT_EQ(fmt(c, "B2"), "yyyy/mm/dd");
    // The document's type gives the word in front of the code, here KIO for cash paid out.
    EXPECT_EQ(v(c, "C2"), "KIO KIO-7");
    EXPECT_EQ(v(c, "D2"), Money2Text(units(200)));
    EXPECT_EQ(v(c, "E2"), "Avansas");
    EXPECT_EQ(v(c, "A3"), "2");
    EXPECT_EQ(v(c, "C3"), "MP MP-2");
    EXPECT_EQ(v(c, "D3"), Money2Text(12345700));
    EXPECT_EQ(v(c, "A4"), "Iš viso gauta");
    // The total stands below the grown block and is still filled, so placeholders are also
    // replaced in rows that have moved.
    EXPECT_EQ(v(c, "D4"), Money2Text(14345700));
    EXPECT_EQ(v(c, "A5"), "Išlaidų dokumentų sąrašas:");
    // The returned block: three rows numbered 1 to 3, amounts as numbers, a returned cash
    // line named as a receipt.
    const char* const numbers[] = {"A6", "A7", "A8"};
    // Numbering starts again at 1 in each block and counts only that block's lines, not their
    // place in the whole list.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(v(c, numbers[k]), QString::number(k + 1));
    EXPECT_EQ(v(c, "C6"), "P-11 Kuras");
    // The same cash type reads KIO when paid out and KPO when returned, so the amount's sign takes
    // part in the name.
    EXPECT_EQ(v(c, "C7"), "KPO KIO-8 Grąžino");
    // A line without notes ends after its code, with no trailing space.
    EXPECT_EQ(v(c, "C8"), "P-12");
    EXPECT_EQ(v(c, "D6"), "45.00");
    EXPECT_EQ(fmt(c, "D6"), "0.00");
    EXPECT_EQ(v(c, "D8"), "15.00");
    // @LINE.AMOUNT keeps the sign, while @LINE.CR in the same row shows the returned amount as
    // positive.
    EXPECT_EQ(v(c, "E7"), Money2Text(-units(60)));
    EXPECT_EQ(v(c, "F6"), "") << "a line row's other \"@\" cells go";
    EXPECT_EQ(v(c, "A9"), "Pabaiga");
}

// When the range has no paid-out line, the whole income section is removed and not just its line
// row. Here rows 2 to 7 go, from the heading two rows above the line row to the third row below
// it.
TEST_F(AdvanceReport, WithoutAdvancesTheIncomeBlockGoes)
{
    vx::AdvanceReportValues values = juneValues();
    // The May advance stays in the list, so the section must depend on lines inside the range and
    // not on whether the person ever got an advance.
    std::erase_if(values.Lines, [](const on_account_line_record_type& l) { return l.Amount > 0 && l.Date >= 20240601; });
    const QString tmpl = templateOf({
        {1, 1, "Antraštė"},
        {2, 1, "Įplaukų dokumentų sąrašas:"},
        {3, 1, "Eil."},
        {4, 1, "@LINE.#"}, {4, 4, "@LINE.DB"},
        {5, 1, "Iš viso"},
        {6, 1, "Žodžiais"},
        {7, 1, "tuščia"},
        {8, 1, "Išlaidos"},
        {9, 1, "@LINE.#"}, {9, 4, "@LINE.CR"},
        {10, 1, "Pabaiga"},
    });
    const QJsonObject c = filled(tmpl, values);
    EXPECT_EQ(v(c, "A1"), "Antraštė");
    // Row 8 less the six removed rows is row 2. The three returned lines then fill rows 3 to 5 and
    // the closing row lands on 6.
    EXPECT_EQ(v(c, "A2"), "Išlaidos");
    EXPECT_EQ(v(c, "A3"), "1");
    EXPECT_EQ(v(c, "A5"), "3");
    EXPECT_EQ(v(c, "A6"), "Pabaiga");
}

// A returned block with no lines is blanked in place: its row stays, so nothing below it shifts
// and the placeholders there are still filled.
TEST_F(AdvanceReport, BlockWithoutLinesLeavesTheRowsBelowAlone)
{
    vx::AdvanceReportValues values = juneValues();
    values.From = 20240101;
    values.To = 20240131;
    const QJsonObject c = filled(templateOf({{1, 1, "@LINE.#"}, {1, 2, "@LINE.CR"}, {1, 3, "@LINE.NOTES"},
                                             {2, 1, "Pasirašo"}, {2, 2, "@PERSON"}, {3, 1, "Pabaiga"}}),
                                 values);
    EXPECT_EQ(v(c, "A1"), "");
    EXPECT_EQ(v(c, "B1"), "");
    EXPECT_EQ(v(c, "C1"), "");
    EXPECT_EQ(v(c, "A2"), "Pasirašo");
    EXPECT_EQ(v(c, "B2"), "Jonas Jonaitis");
    EXPECT_EQ(v(c, "A3"), "Pabaiga");
}

TEST_F(AdvanceReport, EmptySheetIsError11WithTheTemplatesName)
{
    // A saved workbook without a single cell, so the report has nothing to fill.
    const QString tmpl = templateOf({});
    vx::TemplateWorkbook book(tmpl);
    try {
        vx::fillAdvanceReport(book, juneValues());
        FAIL() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 11);
        // The error carries the template's path, so the user can tell which file is empty.
        EXPECT_TRUE(e.message().contains(tmpl)) << qPrintable(e.message());
    }
}

// The card's buttons on the shipped template in the shared folder.
class OnAccReport : public vxtest::OnAccFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, as the template is looked for in the folder it has
        // prepared.
        vxtest::OnAccFixture::SetUp();
        ASSERT_TRUE(QFile::exists(GeneralFolder + QStringLiteral("Avanso_apyskaita.xlsx"))) << "laid by the program's start";
        // The opener only records the path, so no desktop program starts, and returning true
        // reports the file as opened.
        vx::setShellOpener([this](const QString& aFile) {
            opened << aFile;
            return true;
        });
    }
    void TearDown() override
    {
        // The opener captures this fixture, so it is removed before the fixture goes away.
        vx::setShellOpener({});
        vxtest::OnAccFixture::TearDown();
    }
    // Opens the card with the date question answered in advance: a range is given back as the
    // user's choice, and an empty optional acts as a cancelled dialog.
    TOnAccForm* cardAsking(std::optional<std::array<int32_t, 2>> aRange)
    {
        TOnAccForm* f = openOn("JONAS");
        f->dateRangeAsker = [this, aRange](std::array<int32_t, 2>& aAsked) {
            // Kept before the answer overwrites it, so a test can check which dates the card
            // offered.
            asked = aAsked;
            if (!aRange)
                return false;
            aAsked = *aRange;
            return true;
        };
        return f;
    }

    QStringList opened;
    std::array<int32_t, 2> asked{};
};

TEST_F(OnAccReport, ExcelButtonFillsTheShippedTemplateForTheRangeAsked)
{
    // The range ends before the card's last line of April 20, so that line has to be missing from
    // the report although it is on the card.
    TOnAccForm* f = cardAsking(std::array<int32_t, 2>{20240401, 20240415});
    ASSERT_TRUE(f->Button(bbiEXCEL)->isEnabled());
    f->Button(bbiEXCEL)->click();
    EXPECT_EQ(asked, (std::array<int32_t, 2>{20240402, 20240420})) << "the card's first and last dates offered";
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral(".xlsx")));
    EXPECT_EQ(f->Note(), QStringLiteral("Skaičiuoklės failas: ") + opened[0]) << "the window says where the file went";
    EXPECT_TRUE(opened[0].startsWith(SpoolFolder));
    EXPECT_TRUE(f->Button(bbiEXCEL)->isEnabled()) << "the buttons given back";
    EXPECT_TRUE(f->NavPanel->isEnabled());
    const QJsonObject all = vxtest::readWithOpenpyxl(opened[0]);
    QStringList texts;
    const QJsonObject cells = all["cells"].toObject();
    // Cells of every sheet are gathered and compared by content, because the shipped template's
    // layout is not fixed by this test.
    for (auto it = cells.begin(); it != cells.end(); ++it)
        texts << it.value().toObject()["v"].toVariant().toString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Jonas Jonaitis")));
    EXPECT_TRUE(texts.contains(QStringLiteral("MP KIO-1"))) << qPrintable(texts.join(u'|'));
    EXPECT_TRUE(texts.contains(QStringLiteral("P-7 Kuras"))) << qPrintable(texts.join(u'|'));
    EXPECT_FALSE(texts.contains(QStringLiteral("MP KIO-2"))) << "a line after the range";
    // An "@" left anywhere would mean a placeholder in the shipped template that the report does
    // not know.
    for (const QString& t : texts)
        EXPECT_FALSE(t.contains(u'@')) << qPrintable(t);
    delete f;
}

TEST_F(OnAccReport, CancelledRangePrintsNothingAndTheButtonsWantBrowsing)
{
    TOnAccForm* f = cardAsking(std::nullopt);
    f->Button(bbiEXCEL)->click();
    EXPECT_TRUE(opened.isEmpty());
    f->EditStart();
    f->CtrlF2Click(f->Button(bbiEXCEL));
    EXPECT_TRUE(opened.isEmpty());
    delete f;
}

// The first half converts and reads the PDF's text; the second makes the conversion fail, so that
// the intermediate workbook stays behind and its page setup can be inspected. Without an office
// program or pdftotext the test is skipped, not failed.
TEST_F(OnAccReport, PdfHoldsThePersonAndTheSumsUnderTheUsersOwnName)
{
    if (vx::PdfConverterProgram().isEmpty())
        GTEST_SKIP() << "no office program to make PDF files";
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "no pdftotext";
    TOnAccForm* f = cardAsking(std::array<int32_t, 2>{20240401, 20240430});
    f->Button(bbiADOBE)->click();
    const QString document = QStringLiteral("Avanso_apyskaita Jonas Jonaitis 2024.04.01-2024.04.30");
    ASSERT_EQ(opened, QStringList{DocumentFileName(document, QStringLiteral("pdf"))}) << "named by the report, person and dates";
    EXPECT_EQ(f->Note(), QStringLiteral("PDF failas: ") + opened[0]);
    EXPECT_FALSE(QFile::exists(DocumentFileName(document, QStringLiteral("xlsx")))) << "no working workbook left";
    QProcess p;
    // The "-" makes pdftotext write to standard output, which is read below.
    p.start(pdftotext, {opened[0], QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Jonas Jonaitis"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(Money2Text(units(150)))) << qPrintable(text);
    EXPECT_TRUE(text.contains(Money2Text(units(30)))) << qPrintable(text);
    // The PDF's source, kept where no office can convert it: no side margins, header or footer;
    // top and bottom as the template has them.
    QTemporaryDir noOffice;
    const QByteArray path = qgetenv("PATH");
    // PATH is pointed at an empty folder, so no converter can be found there. PrintForm then
    // throws after writing the workbook, and the file is left for the margin checks.
    qputenv("PATH", noOffice.path().toUtf8());
    EXPECT_THROW(f->PrintForm(f->Button(bbiADOBE), GeneralFolder + QStringLiteral("Avanso_apyskaita.xlsx")), vx::EWorkbookError);
    // Put back at once, since PATH belongs to the whole process. EXPECT_THROW does not end the
    // test when it fails, so this line is reached either way.
    qputenv("PATH", path);
    const QJsonArray margins =
        vxtest::readWithOpenpyxl(DocumentFileName(document, QStringLiteral("xlsx")))["margins"].toObject().begin()->toArray();
    // The order is the two sides, top, bottom, header, footer. The count is asserted first because
    // the checks below index all six.
    ASSERT_EQ(margins.size(), 6);
    EXPECT_EQ(margins[0].toDouble(), 0.0);
    EXPECT_EQ(margins[1].toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(margins[2].toDouble(), 0.6);
    EXPECT_DOUBLE_EQ(margins[3].toDouble(), 0.6);
    EXPECT_EQ(margins[4].toDouble(), 0.0);
    EXPECT_EQ(margins[5].toDouble(), 0.0);
    delete f;
}

}  // namespace
