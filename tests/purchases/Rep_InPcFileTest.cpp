/*
 * Writes electronic form files from purchase and sales values and compares what lands on disk with
 * golden files, field values and page counts. The helpers head, row and rowsOf build the values,
 * and the fixture's write() passes them to the writer, checks the result for soundness and returns
 * its lines, which the tests then query by page and field name. The start of the period selects
 * the layout, while the output name selects the form. CompanyFolder is global, so the fixture
 * redirects it to a temporary folder before each test and restores it afterwards.
 */
#include "purchases/Rep_InPcFile.h"

#include "EFormFileCheck.h"
#include "data/Globals.h"
#include "data/MyErrors.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

using vx::EFormValues;

// A company folder of its own for each test: the writer looks for the ".mxfd" files there.
class EFormWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        savedFolder_ = CompanyFolder;
        // The trailing slash is required, because path() simply joins the folder and the name.
        CompanyFolder = dir_.path() + QLatin1Char('/');
    }
    void TearDown() override { CompanyFolder = savedFolder_; }

    QString path(const QString& aName) const { return CompanyFolder + aName; }

    // Writes aName + ".FFDATA" in the folder, checks it sound and returns its lines.
    QStringList write(const QString& aName, const EFormValues& aValues, const vx::EFormRegister& aRegister,
                      const QString& aUser = QStringLiteral("jonas"), int32_t aCreated = 20240205)
    {
        vx::writeEFormFile(path(aName), aValues, aRegister, vx::eformSkeletons(), aUser, aCreated);
        const QString file = path(aName) + QStringLiteral(".FFDATA");
        EXPECT_TRUE(vxtest::eformFileSound(file));
        return vxtest::eformLines(file);
    }

    void putFile(const QString& aName, const QByteArray& aBytes) const
    {
        // The file is closed when f goes out of scope, so the bytes are on disk before the caller
        // starts the writer.
        QFile f(path(aName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(aBytes);
    }

    // QTemporaryDir removes the folder and its contents when the fixture is destroyed, so no file
    // passes from one test to the next.
    QTemporaryDir dir_;
    QString savedFolder_;
};

QByteArray golden(const char* aName)
{
    QFile f(QStringLiteral(VX_PURCHASES_GOLDEN "/") + QLatin1String(aName));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << aName;
    // The golden files are kept with plain line ends; the form programs get CR LF and a BOM.
    QByteArray bytes = f.readAll();
    // The golden files must contain LF alone: a CR LF stored in one would become CR CR LF here and
    // no longer match. The byte order mark is put in front afterwards.
    bytes.replace("\n", "\r\n");
    return "\xEF\xBB\xBF" + bytes;
}

EFormValues head(const char* aCompany, const char* aCode, int32_t aFill, int32_t aFrom, int32_t aTo)
{
    EFormValues v;
    v.CompanyName = QString::fromUtf8(aCompany);
    v.RegisterCode = QString::fromUtf8(aCode);
    v.FillDate = aFill;
    v.PeriodFrom = aFrom;
    v.PeriodTo = aTo;
    return v;
}

void row(EFormValues& v, int32_t aDate, const char* aNo, const char* aCode, const char* aName, const char* aAmount,
         const char* aVat, bool aReturn = false)
{
    // The number is split by division into a two-digit year, month and day: 20080701 gives 8, 7
    // and 1, padded to "08.07.01". The full number is passed as well, next to the text shown in
    // the row.
    v.addRow(aDate,
             {QStringLiteral("%1.%2.%3").arg(aDate / 10000 % 100, 2, 10, QLatin1Char('0'))
                  .arg(aDate / 100 % 100, 2, 10, QLatin1Char('0'))
                  .arg(aDate % 100, 2, 10, QLatin1Char('0')),
              QString::fromUtf8(aNo), QString::fromUtf8(aCode), QString::fromUtf8(aName), QString::fromUtf8(aAmount),
              QString::fromUtf8(aVat)},
             aReturn);
}

// n plain rows dated within July 2008 (or January 2024 for layout 2).
EFormValues rowsOf(int aCount, int32_t aFrom)
{
    // The end of the period is found by plain addition on a yyyymmdd number, so aFrom has to be
    // the first of a month: 20080701 + 27 is 20080728.
    EFormValues v = head("Šilas", "100200300", aFrom, aFrom, aFrom + 27);
    // The dates repeat after 28 rows, so row 29 falls on the first day again and no count leads
    // outside the period. The temporary bytes of the number live until row() returns, and row()
    // has made its own strings by then.
    for (int i = 1; i <= aCount; ++i)
        row(v, aFrom + (i - 1) % 28, QStringLiteral("P-%1").arg(i).toUtf8().constData(), "111", "Tiekėjas", "10,00",
            "2,10");
    return v;
}

TEST_F(EFormWriterTest, GoldenFilesOfBothLayoutsAndForms)
{
    // Seven rows are one more than the first page of layout 1 holds, so this golden file includes
    // an appendix page too.
    EFormValues purchases1 = head("Uždaroji akcinė bendrovė Šilas", "LT100200300", 20080805, 20080701, 20080731);
    row(purchases1, 20080701, "PS-001", "LT111111111", "Alfa UAB", "100,00", "18,00");
    row(purchases1, 20080702, "PS-002", "222222222", "Beta, UAB", "1234,56", "222,22");
    row(purchases1, 20080703, "PS-003", "", "Jonas Petraitis", "50,00", "0,00");
    row(purchases1, 20080704, "PS-004", "LT444444444", "Šaltinis & Co", "10,00", "1,80");
    row(purchases1, 20080705, "GR-005", "LT111111111", "Alfa UAB", "20,00", "3,60", true);
    row(purchases1, 20080706, "PS-006", "666666666", "Gėlės", "300,00", "54,00");
    row(purchases1, 20080715, "PS-007", "777777777", "Žuvėdra", "70,00", "12,60");

    EFormValues purchases2 = head("UAB Šilas", "LT100200300", 20240205, 20240101, 20240131);
    row(purchases2, 20240103, "PS-2024-000000001-X", "LT111111111", "Alfa UAB", "100,00", "21,00");
    row(purchases2, 20240110, "PS-2", "222222222", "Labai ilgas tiekėjo pavadinimas, kuris netelpa", "200,00",
        "42,00");
    row(purchases2, 20240115, "PS-3", "", "Jonas", "50,00", "0,00");
    // This return already carries its minus signs, while the one in purchases1 is given without
    // them. Both forms of input reach the writer.
    row(purchases2, 20240120, "GR-4", "LT111111111", "Alfa UAB", "-10,00", "-2,10", true);
    row(purchases2, 20240131, "PS-5", "555555555", "Ąžuolas", "1000,00", "210,00");

    // The period that starts on the last day of August 2008 still takes layout 1.
    EFormValues sales1 = head("Prekyba, UAB", "987654321", 20081001, 20080831, 20080930);
    row(sales1, 20080831, "SF-1", "LT123123123", "Pirkėjas", "500,00", "90,00");
    row(sales1, 20080915, "SF-2", "", "Petras <Petraitis>", "100,00", "18,00", true);

    // Only the start of the period moves by a day against sales1; its end and the fill date are
    // the same. The change to layout 2 on 1 September 2008 thus depends on the start alone.
    EFormValues sales2 = head("Prekyba, UAB", "987654321", 20081001, 20080901, 20080930);
    row(sales2, 20080901, "SF-1", "LT123123123", "Pirkėjas", "500,00", "90,00");

    const struct {
        const char* golden;
        const EFormValues& values;
        const vx::EFormRegister& reg;
        int32_t created;
    } cases[] = {
        {"FR0671_layout1.FFDATA", purchases1, vx::purchaseEFormRegister(), 20080805},
        {"FR0671_layout2.FFDATA", purchases2, vx::purchaseEFormRegister(), 20240205},
        {"FR0672_layout1.FFDATA", sales1, vx::salesEFormRegister(), 20081001},
        {"FR0672_layout2.FFDATA", sales2, vx::salesEFormRegister(), 20081001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        // The user and the creation date are fixed, so the bytes do not vary from run to run. Both
        // layouts of a form use the same default name, and the second simply replaces the first
        // file.
        write(c.reg.DefaultName, c.values, c.reg, QStringLiteral("jonas"), c.created);
        QFile f(path(c.reg.DefaultName + QStringLiteral(".FFDATA")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        const QByteArray expected = golden(c.golden);
        // Byte for byte; a difference is shown as text.
        EXPECT_TRUE(written == expected) << QString::fromUtf8(written).toStdString();
    }
}

TEST_F(EFormWriterTest, Layout1PagesRowsAndFieldCounts)
{
    // The first page takes six rows and each appendix page eight: 14 rows fill 6 + 8 on two pages,
    // and the 15th opens a third. With no rows the stated count is 0, although one page is still
    // written.
    const struct {
        int rows;
        int pages;
    } cases[] = {{0, 0}, {5, 1}, {6, 1}, {7, 2}, {14, 2}, {15, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        const QStringList l = write(QStringLiteral("FR0671"), rowsOf(c.rows, 20080701), vx::purchaseEFormRegister());
        EXPECT_EQ(vxtest::eformAttr(l, QStringLiteral("Pages"), QStringLiteral("Count")), QString::number(c.pages));
        // The first page is written even without rows; each appendix page is one <Page>.
        EXPECT_EQ(l.filter(QRegularExpression(QStringLiteral("^<Page "))).size(), std::max(1, c.pages));
        if (c.rows == 5) {
            EXPECT_EQ(vxtest::eformField(l, 1, QStringLiteral("E7-5")), QStringLiteral("5"));
            EXPECT_EQ(vxtest::eformField(l, 1, QStringLiteral("E7-6")), QString());
            EXPECT_EQ(vxtest::eformField(l, 1, QStringLiteral("E13-6")), QString());
        }
        if (c.rows == 7) {
            // An appendix page writes only the rows it has. One row makes 16 fields and eight rows
            // make 65, which is seven fields a row plus nine for the page itself.
            EXPECT_EQ(vxtest::eformAttr(l, QStringLiteral("Fields"), QStringLiteral("Count"), 2), QStringLiteral("16"));
            EXPECT_EQ(vxtest::eformField(l, 2, QStringLiteral("E7-1")), QStringLiteral("7"));
            EXPECT_EQ(vxtest::eformField(l, 2, QStringLiteral("E7-2")), QStringLiteral("<none>"));
        }
        if (c.rows == 14) {
            EXPECT_EQ(vxtest::eformAttr(l, QStringLiteral("Fields"), QStringLiteral("Count"), 2), QStringLiteral("65"));
        }
        if (c.rows == 15) {
            EXPECT_EQ(vxtest::eformField(l, 3, QStringLiteral("E7-1")), QStringLiteral("15"));
            // LapoNr counts the appendix pages alone, so the third page of the file is number 2
            // there, while PageNumber counts from the first page.
            EXPECT_EQ(vxtest::eformField(l, 3, QStringLiteral("LapoNr")), QStringLiteral("2"));
            EXPECT_EQ(vxtest::eformAttr(l, QStringLiteral("Page"), QStringLiteral("PageNumber"), 3), QStringLiteral("3"));
        }
    }
}

TEST_F(EFormWriterTest, Layout2WithoutRowsHasTheFirstPageAlone)
{
    const QStringList l = write(QStringLiteral("FR0671"), rowsOf(0, 20240101), vx::purchaseEFormRegister());
    // Here the stated count agrees with the single page written, whereas layout 1 states 0 for the
    // same empty input.
    EXPECT_EQ(vxtest::eformAttr(l, QStringLiteral("Pages"), QStringLiteral("Count")), QStringLiteral("1"));
    EXPECT_EQ(l.filter(QRegularExpression(QStringLiteral("^<Page "))).size(), 1);
    EXPECT_EQ(l.last(), QStringLiteral("</FFData>"));
}

TEST_F(EFormWriterTest, FormNameComesFromTheOutputName)
{
    // The folder is dropped first, then everything from the first dot of the base name, and the
    // rest is put in upper case. The dot in "/a/b.c/" therefore has no effect, and "x.y.z" gives
    // "X".
    const struct {
        const char* output;
        const char* form;
    } names[] = {{"/a/b/fr0672.x", "FR0672"}, {"/a/b.c/FR0671", "FR0671"}, {"šaltinis.2024", "ŠALTINIS"},
                 {"x.y.z", "X"}};
    for (const auto& n : names) {
        EXPECT_EQ(vx::eformFormName(QString::fromUtf8(n.output)), QString::fromUtf8(n.form)) << n.output;
    }

    // A dot in the base name: the sales form, its built-in identifier, the file name kept.
    const QStringList l = write(QStringLiteral("fr0672.x"), rowsOf(1, 20240101), vx::salesEFormRegister());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("fr0672.x.FFDATA"))));
    EXPECT_EQ(vxtest::eformAttr(l, QStringLiteral("Page"), QStringLiteral("PageDefName")), QStringLiteral("FR0672"));
    EXPECT_EQ(vxtest::eformAttr(l, QStringLiteral("Form"), QStringLiteral("FormDefId")),
              vx::salesEFormRegister().BuiltInFormId);
    EXPECT_EQ(vxtest::eformField(l, 2, QStringLiteral("P17-1")), QStringLiteral("0"));
}

TEST_F(EFormWriterTest, SalesValuesUnderThePurchaseFormTakeItsVariantAndNoIdentifier)
{
    EFormValues v = rowsOf(2, 20240101);
    const QStringList l = write(QStringLiteral("FR0671"), v, vx::salesEFormRegister());
    // The built-in identifier of the sales register belongs to FR0672, so under another form name
    // it is left empty instead of being written for the wrong form.
    EXPECT_EQ(vxtest::eformAttr(l, QStringLiteral("Form"), QStringLiteral("FormDefId")), QString());
    EXPECT_EQ(vxtest::eformAttr(l, QStringLiteral("Fields"), QStringLiteral("Count"), 1), QStringLiteral("12"));
    EXPECT_EQ(vxtest::eformAttr(l, QStringLiteral("Fields"), QStringLiteral("Count"), 2), QStringLiteral("43"));
    EXPECT_EQ(vxtest::eformField(l, 1, QStringLiteral("E19")), QString());
    EXPECT_EQ(vxtest::eformField(l, 1, QStringLiteral("E23")), QStringLiteral("<none>"));
    // Two rows were given: slot 1 has its value and slot 3 is written empty. P17 and P20 do not
    // occur in this variant, in contrast to P16, which is its own.
    EXPECT_EQ(vxtest::eformField(l, 2, QStringLiteral("P16-1")), QStringLiteral("0"));
    EXPECT_EQ(vxtest::eformField(l, 2, QStringLiteral("P16-3")), QString());
    EXPECT_EQ(vxtest::eformField(l, 2, QStringLiteral("P17-1")), QStringLiteral("<none>"));
    EXPECT_EQ(vxtest::eformField(l, 2, QStringLiteral("P20")), QStringLiteral("<none>"));

    // Under a form name of neither register the row fields of its own are left out, and the
    // counts still match the fields written.
    const QStringList other = write(QStringLiteral("KITA"), v, vx::salesEFormRegister());
    EXPECT_EQ(vxtest::eformField(other, 2, QStringLiteral("P16-1")), QStringLiteral("<none>"));
    EXPECT_EQ(vxtest::eformField(other, 2, QStringLiteral("P20")), QString());
}

TEST_F(EFormWriterTest, AmountsRegisterCodeSplitAndReturns)
{
    EFormValues v = head("Įmonė", "", 20240205, 20240101, 20240131);
    // The dot becomes a comma and the closing dash becomes "00", so "1.234,-" is written as
    // "1,234,00". The thousands mark is not removed, and "0.5" is not padded to two decimals.
    row(v, 20240102, "A", "", "", "1.234,-", "0.5");
    row(v, 20240103, "B", "", "", "5,00", "-1,05", true);
    row(v, 20240104, "C", "", "", "", "", true);
    const QStringList amounts = write(QStringLiteral("FR0671"), v, vx::purchaseEFormRegister());
    EXPECT_EQ(vxtest::eformField(amounts, 2, QStringLiteral("P10-1")), QStringLiteral("1,234,00"));
    EXPECT_EQ(vxtest::eformField(amounts, 2, QStringLiteral("P11-1")), QStringLiteral("0,5"));
    // A return gets exactly one "-", also where the report's text already had one.
    EXPECT_EQ(vxtest::eformField(amounts, 2, QStringLiteral("P10-2")), QStringLiteral("-5,00"));
    EXPECT_EQ(vxtest::eformField(amounts, 2, QStringLiteral("P11-2")), QStringLiteral("-1,05"));
    // An empty amount stays empty on a return as well; a minus sign alone would not be a number.
    EXPECT_EQ(vxtest::eformField(amounts, 2, QStringLiteral("P10-3")), QString());

    // A code is split only when two letters are followed by something else: "AB123" gives "AB" and
    // "123". With one letter, no letters or nothing after the two, both fields receive the whole
    // code. Surrounding spaces are dropped first.
    const struct {
        const char* code;
        const char* e1;
        const char* vat;
    } codes[] = {{"AB123", "AB", "123"}, {"123456", "123456", "123456"}, {"AB", "AB", "AB"},
                 {"A1234", "A1234", "A1234"}, {" LT12 ", "LT", "12"}, {"", "", ""}};
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code);
        v.RegisterCode = QString::fromUtf8(c.code);
        const QStringList l = write(QStringLiteral("FR0671"), v, vx::purchaseEFormRegister());
        EXPECT_EQ(vxtest::eformField(l, 1, QStringLiteral("E1")), QString::fromUtf8(c.e1));
        EXPECT_EQ(vxtest::eformField(l, 1, QStringLiteral("B_MM_PVM")), QString::fromUtf8(c.vat));
    }
}

TEST_F(EFormWriterTest, FormIdentifierFromTheCompanysFormFile)
{
    // The identifier runs from the first opening brace through the first closing one. Without a
    // closing brace the rest of the file is taken, line end included, and without an opening brace
    // or a file the register's built-in identifier is used.
    const struct {
        const char* name;
        const char* content;  // nullptr: no file
        const char* id;
    } cases[] = {
        {"two identifiers", "xx {AAA-1} yy {BBB-2}", "{AAA-1}"},
        {"no closing brace", "head {OPEN-END\r\n", "{OPEN-END\r\n"},
        {"no brace", "nothing here", "{92F661B8-2B7B-44D3-BCAE-F6E34514BE99}"},
        {"no file", nullptr, "{92F661B8-2B7B-44D3-BCAE-F6E34514BE99}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left its file behind, and the case without a file would then
        // read that one.
        QFile::remove(path(QStringLiteral("FR0671.mxfd")));
        if (c.content)
            putFile(QStringLiteral("FR0671.mxfd"), c.content);
        EXPECT_EQ(vx::eformFormId(QStringLiteral("FR0671"), vx::purchaseEFormRegister(), CompanyFolder),
                  QString::fromUtf8(c.id));
    }
    putFile(QStringLiteral("FR0671.mxfd"), "<x>{AAA-1}</x>");
    const QStringList l = write(QStringLiteral("FR0671"), rowsOf(1, 20080701), vx::purchaseEFormRegister());
    EXPECT_EQ(vxtest::eformAttr(l, QStringLiteral("Form"), QStringLiteral("FormDefId")), QStringLiteral("{AAA-1}"));
    // The sales form's file is not the purchase form's.
    EXPECT_EQ(vx::eformFormId(QStringLiteral("FR0672"), vx::purchaseEFormRegister(), CompanyFolder), QString());
}

TEST_F(EFormWriterTest, MarkupInNamesIsEscapedAndOtherLettersStayUtf8)
{
    EFormValues v = head("Café „Rūta“ <&>", "12&3", 20240205, 20240101, 20240131);
    row(v, 20240102, "N<1>", "LT&1", "Élan & Ko", "1,00", "0,21");
    const QStringList l = write(QStringLiteral("a&b<c"), v, vx::purchaseEFormRegister(), QStringLiteral("o'<&>\""));
    // The attribute stands in double quotes, so the quote has to be escaped while the apostrophe
    // may stay.
    EXPECT_EQ(vxtest::eformAttr(l, QStringLiteral("FFData"), QStringLiteral("CreatedByLogin")),
              QStringLiteral("o'&lt;&amp;&gt;&quot;"));
    EXPECT_EQ(vxtest::eformAttr(l, QStringLiteral("Page"), QStringLiteral("PageDefName")),
              QStringLiteral("A&amp;B&lt;C"));
    // The upper case covers ū but leaves é as it is, so a general Unicode conversion such as
    // QString::toUpper would fail here. It must also come before the escaping, or the entity names
    // would be turned into capitals.
    EXPECT_EQ(vxtest::eformField(l, 1, QStringLiteral("B_MM_Pavad")),
              QStringLiteral("CAFé „RŪTA“ &lt;&amp;&gt;"));
    EXPECT_EQ(vxtest::eformField(l, 1, QStringLiteral("B_MM_PVM")), QStringLiteral("12&amp;3"));
    EXPECT_EQ(vxtest::eformField(l, 2, QStringLiteral("P13-1")), QStringLiteral("ÉLAN &amp; KO"));
    EXPECT_EQ(vxtest::eformField(l, 2, QStringLiteral("P9-1")), QStringLiteral("N&lt;1&gt;"));
}

TEST_F(EFormWriterTest, InsertStringFillsMarksLeftToRight)
{
    QString line = QStringLiteral("<a b=\"??\" c=\"??\">");
    vx::InsertString(QStringLiteral("1"), line);
    vx::InsertString(QStringLiteral("2"), line);
    // Each call fills the first mark that is left. Both are used up by now, so this call must
    // leave the line unchanged.
    vx::InsertString(QStringLiteral("3"), line);
    EXPECT_EQ(line, QStringLiteral("<a b=\"1\" c=\"2\">"));

    // Only 255 characters after the mark are kept, so 45 of these 300 are lost. A skeleton line
    // with a longer tail would be cut in the same way.
    QString longTail = QStringLiteral("??") + QString(300, QLatin1Char('x'));
    vx::InsertString(QStringLiteral("v"), longTail);
    EXPECT_EQ(longTail, QStringLiteral("v") + QString(255, QLatin1Char('x')));
}

TEST_F(EFormWriterTest, FailedWriteLeavesNoFile)
{
    // A folder that does not exist: the operating system's message names the file.
    const QString missing = path(QStringLiteral("nera/FR0671"));
    try {
        vx::writeEFormFile(missing, rowsOf(3, 20240101), vx::purchaseEFormRegister(), vx::eformSkeletons(),
                           QStringLiteral("jonas"), 20240205);
        // Reached only when the writer returns normally; without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 3);
        EXPECT_EQ(e.message(), QStringLiteral("Katalogas %1 nerastas.")
                                   .arg(QDir::toNativeSeparators(missing + QStringLiteral(".FFDATA"))));
    }

    // A write that fails half-way (the file-size limit stands in for a full disk): the file
    // written before stays as it was, and no partial or temporary file is left.
    putFile(QStringLiteral("FR0671.FFDATA"), "old");
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the writer can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Stays 0 if nothing is thrown, which fails the comparison with 101. The code is kept in a
    // variable because the limit covers the whole process, test output included, and is lifted
    // before anything is checked.
    int code = 0;
    try {
        vx::writeEFormFile(path(QStringLiteral("FR0671")), rowsOf(20, 20240101), vx::purchaseEFormRegister(),
                           vx::eformSkeletons(), QStringLiteral("jonas"), 20240205);
    } catch (const EVexadorException& e) {
        code = e.ErrorCode();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(code, 101);
    QFile old(path(QStringLiteral("FR0671.FFDATA")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old content must survive whole, so the writer cannot write straight into its target. The
    // listing that follows shows that its unfinished output has been removed too.
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(CompanyFolder).entryList(QDir::Files), QStringList{QStringLiteral("FR0671.FFDATA")});
}

}  // namespace
