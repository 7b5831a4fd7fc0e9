// The SAM e-form data file: seven persons on two appendix pages (the page count, a group per
// page, the page numbers, the second page with one filled and five empty rows, the page sums),
// no person, a person without income, the file names of seven and five digit insurer codes, and
// every file well-formed UTF-8 with CR LF after each line and Fields Count equal to its field
// lines, also with "&", "<" and "é" in a login and a name; a spool folder that refuses the file
// raises the file error and leaves no file.
#include "payroll/SamEForm.h"

#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "support/CustomerFiles.h"
#include "support/RunCompany.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using vxtest::units;

// Needs no company files: each test builds its form in memory with file(), turns it into bytes
// with samEFormBytes, lets soundLines check the bytes as a whole and split them, and then reads
// single values with fieldOn.
class SamEForm : public ::testing::Test {
protected:
    // aNo has to be one digit: it completes the eleven-digit personal code, so 7 gives
    // "38001010007", and the number after the series, "ab 123457".
    static vx::SamListed person(int aNo, std::int64_t aPayed, std::int64_t aTaxes)
    {
        vx::SamListed s;
        s.Row.PersonCode.setRaw(QByteArray("P") + QByteArray::number(aNo));
        s.Row.Name.setText(QStringLiteral("Vardenis%1 Pavardenis").arg(aNo));
        s.Row.Payed = aPayed;
        s.Row.STaxes = aTaxes;
        s.OnFile = true;
        s.PersonID = QStringLiteral("3800101000%1").arg(aNo);
        s.SocialID = QStringLiteral("ab 12345%1").arg(aNo);
        return s;
    }
    // The head holds deliberately untidy input: blanks around the company code, lower-case names,
    // and a post before each officer's name. The tests expect these trimmed, raised to upper case
    // and cut off.
    vx::SamEFormFile file(int aPersons)
    {
        vx::SamEFormFile f;
        f.Head.InsurerName = QStringLiteral("UAB „Šilas“");
        f.Head.InsurerCode = QStringLiteral("1234567");
        f.Head.CompanyCode = QStringLiteral(" 123456789 ");
        f.Head.Phone = QStringLiteral("852 123456");
        f.Head.Address = QStringLiteral("Vilniaus g. 1, Kaunas");
        f.Head.Manager = QStringLiteral("Direktorius Jonas Jonaitis");
        f.Head.FinanceManager = QStringLiteral("vyr. buhalterė Ona Onaitė");
        // Each income exceeds 1000 by i of the smallest units, so the first six carry 21 units too
        // many. The page sum expected is still a plain 6000, which holds only if every amount is
        // rounded before it is added.
        for (int i = 1; i <= aPersons; ++i)
            f.Persons.push_back(person(i, units(1000) + i, money(125.2)));
        // Set by hand rather than summed from Persons, so a test that changes a person afterwards
        // leaves these totals as they were.
        f.Totals = {aPersons, (units(1000) + 0) * aPersons, money(125.2) * aPersons};
        f.DocDate = 20240415;
        // The period begins in another month than the document date, so a CycleMonth of "03" can
        // only come from here and not from DocDate.
        f.FrDate = 20240301;
        f.Login = QStringLiteral("buhalterė");
        f.Created = 20240415;
        return f;
    }
    static std::int64_t money(double aUnits) { return vxtest::RunCompany::money(aUnits); }

    // The lines of a sound file: UTF-8, CR LF after each, well-formed XML, every Fields Count
    // the number of field lines that follow it.
    static QStringList soundLines(const QByteArray& aBytes)
    {
        // Stateless makes a sequence cut off at the end of the bytes an error, instead of keeping
        // it for a next call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // decode() converts only when its result is turned into a QString, so the type is spelled
        // out; with auto, hasError() below would be asked before anything was decoded.
        const QString text = utf8.decode(aBytes);
        EXPECT_FALSE(utf8.hasError()) << "not UTF-8";
        // Checked on the raw bytes because the decoder drops a leading mark from the text.
        EXPECT_FALSE(aBytes.startsWith("\xEF\xBB\xBF")) << "a byte-order mark";
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        // The closing CR LF leaves an empty piece after the split: "a", "b" and "" for two lines.
        lines.removeLast();
        // Whole pairs went with the split, so a CR or LF still found here stood alone.
        for (const QString& l : lines)
            EXPECT_FALSE(l.contains(u'\n') || l.contains(u'\r')) << qPrintable(l);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^<Fields Count=\"(\\d+)\">$")).match(lines[i]);
            if (!m.hasMatch())
                continue;
            int n = 0;
            // The blank after "<Field" keeps a following "<Fields" line out of the count, and the
            // bound is tested before the line is read.
            while (i + 1 + n < lines.size() && lines[i + 1 + n].startsWith(QStringLiteral("<Field ")))
                ++n;
            EXPECT_EQ(n, m.captured(1).toInt()) << "line " << i + 1;
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.ffdata"));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(aBytes);
        // Closing flushes the bytes to disk before xmllint, a separate process, reads them.
        out.close();
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
        EXPECT_TRUE(lint.waitForFinished(30000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        // Returned even after a failed check: ASSERT_ macros need a void function, so the checks
        // here are EXPECT_ and the test goes on.
        return lines;
    }
    // Pages count from 1 in file order. The value comes back as written, with its entities
    // unresolved, and "(none)" tells a missing field from an empty one.
    static QString fieldOn(const QStringList& aLines, int aPage, const QString& aName)
    {
        int page = 0;
        const QString open = QStringLiteral("<Field Name=\"") + aName + QStringLiteral("\">");
        for (const QString& l : aLines) {
            if (l.startsWith(QStringLiteral("<Page ")))
                ++page;
            if (page == aPage && l.startsWith(open))
                return l.mid(open.size()).chopped(int(QStringLiteral("</Field>").size()));
        }
        return QStringLiteral("(none)");
    }
};

TEST_F(SamEForm, SevenPersonsOnTwoAppendixPages)
{
    const QStringList lines = soundLines(vx::samEFormBytes(file(7)));
    // The file without persons has 50 lines (117 - 67). Two appendix pages of 67 and 5 lines for
    // the second group make 189.
    EXPECT_EQ(lines.size(), 117 + 5 + 67) << "one more group, one more appendix page";
    EXPECT_EQ(lines.count(QStringLiteral("<Group Name=\"Priedas SAM3SD\">")), 2);
    EXPECT_TRUE(lines.contains(QStringLiteral("<Pages Count=\"3\">")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<Page PageDefName=\"SAM3SD\" PageNumber=\"2\">")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<Page PageDefName=\"SAM3SD\" PageNumber=\"3\">")));
    EXPECT_EQ(fieldOn(lines, 1, QStringLiteral("Apdx2PageCount")), QStringLiteral("2"));
    EXPECT_EQ(fieldOn(lines, 1, QStringLiteral("Apdx2PersonCount")), QStringLiteral("7"));
    EXPECT_EQ(fieldOn(lines, 1, QStringLiteral("ApdxPageCountTotal")), QStringLiteral("2"));
    EXPECT_EQ(fieldOn(lines, 1, QStringLiteral("InsurerName")), QStringLiteral("UAB „ŠILAS“"));
    EXPECT_EQ(fieldOn(lines, 1, QStringLiteral("JuridicalPersonCode")), QStringLiteral("123456789"));
    EXPECT_EQ(fieldOn(lines, 1, QStringLiteral("DocDate")), QStringLiteral("2024-04-15"));
    EXPECT_EQ(fieldOn(lines, 1, QStringLiteral("CycleYear")), QStringLiteral("2024"));
    EXPECT_EQ(fieldOn(lines, 1, QStringLiteral("CycleMonth")), QStringLiteral("03"));
    EXPECT_EQ(fieldOn(lines, 1, QStringLiteral("ManagerFullName")), QStringLiteral("JONAS JONAITIS"));
    EXPECT_EQ(fieldOn(lines, 1, QStringLiteral("PreparatorDetails")), QStringLiteral("ONA ONAITĖ"));
    // Page 2 holds persons 1 to 6, page 3 person 7 and five empty rows.
    EXPECT_EQ(fieldOn(lines, 2, QStringLiteral("RowNumber_6")), QStringLiteral("6"));
    // Row numbers run on across the pages, while the suffix of the field name starts again at 1.
    EXPECT_EQ(fieldOn(lines, 3, QStringLiteral("RowNumber_1")), QStringLiteral("7"));
    EXPECT_EQ(fieldOn(lines, 3, QStringLiteral("PersonCode_1")), QStringLiteral("38001010007"));
    EXPECT_EQ(fieldOn(lines, 3, QStringLiteral("InsuranceSeries_1")), QStringLiteral("AB"));
    EXPECT_EQ(fieldOn(lines, 3, QStringLiteral("InsuranceNumber_1")), QStringLiteral("123457"));
    EXPECT_EQ(fieldOn(lines, 3, QStringLiteral("TaxRate_1")), QStringLiteral("12,52"));
    EXPECT_EQ(fieldOn(lines, 3, QStringLiteral("PersonFirstName_1")), QStringLiteral("VARDENIS7"));
    EXPECT_EQ(fieldOn(lines, 3, QStringLiteral("PersonLastName_1")), QStringLiteral("PAVARDENIS"));
    // An empty row must still have its fields: a field left out would read "(none)" and fail.
    for (int row = 2; row <= 6; ++row)
        for (const char* name : {"RowNumber", "PersonCode", "InsIncomeSum", "PaymentSum", "PersonLastName"})
            EXPECT_EQ(fieldOn(lines, 3, QLatin1String(name) + QStringLiteral("_%1").arg(row)), QString()) << name << row;
    // The page sums add the six amounts, each at its cents.
    EXPECT_EQ(fieldOn(lines, 2, QStringLiteral("InsIncomePage")), QStringLiteral("6000"));
    // Six times 125,20 is 751,20, written without the trailing zero.
    EXPECT_EQ(fieldOn(lines, 2, QStringLiteral("PaymentPage")), QStringLiteral("751,2"));
    EXPECT_EQ(fieldOn(lines, 3, QStringLiteral("PageNumber")), QStringLiteral("3"));
    EXPECT_EQ(fieldOn(lines, 3, QStringLiteral("PageTotal")), QStringLiteral("3"));
    EXPECT_EQ(fieldOn(lines, 3, QStringLiteral("InsurerCode")), QStringLiteral("1234567"));
}

TEST_F(SamEForm, NoPersonNoAppendixPage)
{
    const QStringList lines = soundLines(vx::samEFormBytes(file(0)));
    // Only the appendix page goes; its group definition stays.
    EXPECT_EQ(lines.size(), 117 - 67);
    EXPECT_TRUE(lines.contains(QStringLiteral("<Pages Count=\"1\">")));
    EXPECT_EQ(lines.count(QStringLiteral("<Group Name=\"Priedas SAM3SD\">")), 1);
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("SAM3SD\" PageNumber")));
    EXPECT_EQ(fieldOn(lines, 1, QStringLiteral("Apdx2PageCount")), QStringLiteral("0"));
}

TEST_F(SamEForm, APersonWithoutIncome)
{
    vx::SamEFormFile f = file(1);
    // With zero income there is nothing to divide by, so sum and rate are expected empty, not "0",
    // while the row keeps its number.
    f.Persons[0].Row.Payed = 0;
    f.Persons[0].Row.STaxes = 0;
    const QStringList lines = soundLines(vx::samEFormBytes(f));
    EXPECT_EQ(fieldOn(lines, 2, QStringLiteral("InsIncomeSum_1")), QString());
    EXPECT_EQ(fieldOn(lines, 2, QStringLiteral("TaxRate_1")), QString());
    EXPECT_EQ(fieldOn(lines, 2, QStringLiteral("RowNumber_1")), QStringLiteral("1"));
}

// The login and the texts are escaped in genuine UTF-8, whatever they hold.
TEST_F(SamEForm, MarkupAndAccentsStayWellFormed)
{
    vx::SamEFormFile f = file(1);
    f.Login = QStringLiteral("a&b<é\"");
    // The last word becomes the last name. Upper case has to come before the escaping, or "&amp;"
    // would turn into "&AMP;", which is no XML entity.
    f.Persons[0].Row.Name.setText(QStringLiteral("Renė & <Žė>"));
    f.Head.InsurerName = QStringLiteral("Café & Co <€>");
    const QStringList lines = soundLines(vx::samEFormBytes(f));
    // The login stays as the system gives it; only the markup is escaped.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("CreatedByLogin=\"a&amp;b&lt;é&quot;\""))) << qPrintable(lines[1]);
    EXPECT_EQ(fieldOn(lines, 2, QStringLiteral("PersonFirstName_1")), QStringLiteral("RENĖ &amp;"));
    EXPECT_EQ(fieldOn(lines, 2, QStringLiteral("PersonLastName_1")), QStringLiteral("&lt;ŽĖ&gt;"));
}

TEST_F(SamEForm, ASpoolFolderThatRefusesTheFile)
{
    QTemporaryDir dir;
    // A plain file takes the place of the folder, so no path below it can be created, whatever
    // rights the test runs with.
    const QString spool = dir.filePath(QStringLiteral("not-a-folder"));
    QFile blocker(spool);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(vx::writeSamEForm(spool + QStringLiteral("/SAM.ffdata"), file(1)), EVexadorException);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "nothing but the blocker";

    // The same form in a usable folder is written, so the failure above came from the path and not
    // from the data.
    const QString written = vx::writeSamEForm(dir.filePath(QStringLiteral("SAM.ffdata")), file(1));
    EXPECT_EQ(written, QDir(dir.path()).filePath(QStringLiteral("SAM.ffdata")));
    EXPECT_TRUE(QFile::exists(written));
}

}  // namespace
