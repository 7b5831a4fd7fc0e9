// The cash orders' print: templates written by the tests with another library, filled
// through the three dialogs and read back with openpyxl.
#include "cashbank/CashOrderPrint.h"
#include "cashbank/KIO_Dlg.h"
#include "cashbank/KPO_Dlg.h"
#include "cashbank/PPK_Dlg.h"

#include "data/DUtils.h"
#include "data/DocStatus.h"
#include "data/DocumentFile.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/SysUtils.h"
#include "platform/workbook/PdfExport.h"
#include "platform/workbook/Workbook.h"
#include "platform_workbook/TemplateFiles.h"
#include "shell/Messages.h"
#include "shell/ShellOpen.h"
#include "shell/ShippedTemplates.h"
#include "shell/TemplateOutput.h"
#include "support/CustomerFiles.h"
#include "support/QtPrint.h"
#include "support/RunCompany.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using vxtest::SheetCell;
using vxtest::units;

// The tests put a payment record in a run company's database, show it in the dialog of its kind,
// fill a small workbook template from that dialog and compare the cells read back. showing gives
// the dialog, templateOf writes the template, print fills it and returns the cells, and v, s and t
// pick one cell out of them. Files the program would open are collected in opened instead, so a
// test can tell what was opened as well as what was written.
class CashOrderPrint : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        // The replaced opener starts no outside program and reports success, so the dialog goes on
        // as if the file had been shown. It captures the fixture, which is why TearDown has to
        // take it out again.
        vx::setShellOpener([this](const QString& aFile) {
            opened << aFile;
            return true;
        });
        // This customer is the payee of every order made by showing, and has both a register code
        // and a VAT code so that the two tags can be told apart.
        docs.addCustomer({.Code = "UAB1", .Register = "110001", .VatCode = "LT110001", .Name = "UAB Pirkėjas"});
        docs.addCustomer({.Code = "IMONE", .Register = "300300", .Name = "UAB Įmonė"});
        docs.addPerson("D1", "Jonas Jonaitis", "Vairuotojas");
        // The names are written straight into the settings record as counted text. The
        // accountant's name has letters outside ASCII and goes through String2Kbl first, while the
        // plain ASCII cashier needs no conversion.
        changeSettings("DEFAULT RECEIPT", [](QByteArray& r) {
            vx::setCountedTextAt(r, vx::gnrl::ReceiptAccountantAt, 47, String2Kbl(QStringLiteral("Rūta Buhalterė")));
            vx::setCountedTextAt(r, vx::gnrl::ReceiptCashierAt, 47, "Kasininkas K.");
        });
        // The disbursement order has settings of its own. Its cashier differs from the receipt's,
        // so a name taken from the wrong record would show in the printed cell.
        changeSettings("DEFAULT CASH ORD", [](QByteArray& r) {
            vx::setCountedTextAt(r, vx::gnrl::CashOrdCashierAt, 47, "Kasininke O.");
        });
    }
    void TearDown() override
    {
        // The opener holds a pointer to this fixture, so it is cleared before the fixture dies; a
        // later call would otherwise write into a destroyed list.
        vx::setShellOpener({});
    }

    // Stores one payment record and returns a dialog of type F standing on it. The order type and
    // F are separate arguments, and the caller has to pass a matching pair, such as motCASH_INCOME
    // with TKPOForm.
    template <class F>
    F* showing(char aType, const char* aCode, int64_t aAmount, const char* aLine1 = "Už prekes",
               const char* aLine2 = "")
    {
        mp_trans_header_record_type mp{};
        mp.OrderType = aType;
        mp.Code.setRaw(aCode);
        // Dates are whole numbers of the form year, month, day: 20240610 is printed as 2024.06.10.
        mp.Date = 20240610;
        mp.Payee.Code.setRaw("UAB1");
        mp.Payer.Code.setRaw("IMONE");
        // Amounts are fixed-point with 10000 to the unit, so units(12) + 5000 is 12.50 and one
        // cent is 100.
        mp.Payer.Amount = aAmount;
        mp.Payer.Currency.setText(QStringLiteral("EUR"));
        // The code points to the person record added in SetUp, while the name below is another
        // one, kept in the payment itself. The on-account name is a third, so the printed text
        // shows which source was used.
        mp.PersonCode.setRaw("D1");
        mp.PersonName.setText(QStringLiteral("Petras"));
        mp.OnAcc.PersonName.setText(QStringLiteral("Ona"));
        mp.Description[0].setText(QString::fromUtf8(aLine1));
        mp.Description[1].setText(QString::fromUtf8(aLine2));
        mp.DBAccount.setRaw("2710");
        const int32_t at = insert(dbMPTH, mp);
        auto* f = new F(&main_);
        // The form's WM_AFTERCREATE event is delivered here by hand, as no event loop runs in the
        // test. It comes before ShowRecordAt so that the form has finished this step when the
        // record is shown.
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        // A failure here is recorded but does not stop the test, and the form is returned all the
        // same.
        EXPECT_TRUE(f->ShowRecordAt(at));
        return f;
    }
    // Each template goes to the same path, so it must be printed or moved away before the next
    // call writes another one there.
    QString templateOf(const std::vector<SheetCell>& aCells, const vxtest::SheetLayout& aLayout = {})
    {
        return vxtest::writeCellsTemplate(install.spool() + QStringLiteral("/forma.xlsx"), aCells, {}, aLayout);
    }
    QJsonObject print(TCashOrderForm* f, const QString& aTemplate)
    {
        // The expected name is worked out from the form's document before the print, so the
        // returned path, the opened file and the window's note are all compared with a value that
        // the print itself did not supply.
        const QString file = TemplateOutputFileName(TemplateOutputKind::Spreadsheet, f->PrintDocument());
        EXPECT_EQ(f->PrintOrderTemplate(f->Button(bbiEXCEL), aTemplate), file);
        // value() gives an empty string when nothing was opened, so that case ends as a failed
        // comparison and not as an index out of range.
        EXPECT_EQ(opened.value(opened.size() - 1), file);
        EXPECT_EQ(f->Note(), QStringLiteral("Skaičiuoklės failas: ") + file) << "the window says where the file went";
        return vxtest::readWithOpenpyxl(file)["cells"].toObject();
    }
    // Cells are keyed by sheet and address, so "A1" is looked up as "Aktas!A1". A cell that is not
    // in the result gives an empty value and no error, and the comparison in the test has to catch
    // it.
    static QJsonValue v(const QJsonObject& aCells, const char* aCell)
    {
        return aCells[QStringLiteral("Aktas!") + QString::fromLatin1(aCell)].toObject()["v"];
    }
    // toString gives an empty text for a JSON number, so a match here also proves that the cell
    // was stored as text: the whole amount "12" would fail if it were written as the number 12.
    static QString s(const QJsonObject& aCells, const char* aCell) { return v(aCells, aCell).toString(); }
    // The cell's type as openpyxl names it: "s" for text and "n" for a number.
    static QString t(const QJsonObject& aCells, const char* aCell)
    {
        return aCells[QStringLiteral("Aktas!") + QString::fromLatin1(aCell)].toObject()["t"].toString();
    }

    QStringList opened;
    vxtest::CustomerFiles docs{*this};
    QWidget main_;
};

QString u8(const char* s) { return QString::fromUtf8(s); }

TEST_F(CashOrderPrint, ReceiptOrderTagsNamedAndNumbered)
{
    TKPOForm* f = showing<TKPOForm>(motCASH_INCOME, "AB-0012", units(12));
    // MoneyPicture is global, so it is copied before the print and compared at the end. A picture
    // left changed by the print would alter amounts formatted later elsewhere in the program.
    const QString picture = MoneyPicture;
    // Named and numbered tags are mixed with cells that must stay as they are: unknown tags, an
    // e-mail address whose "@" starts no tag, plain text and a number.
    const QJsonObject cells = print(f, templateOf({{1, 1, QStringLiteral("@DATE")},
                                                   {2, 1, QStringLiteral("Data: @03")},
                                                   {3, 1, QStringLiteral("@99")},
                                                   {4, 1, QStringLiteral("@XYZ")},
                                                   {5, 1, QStringLiteral("info@imone.lt")},
                                                   {6, 1, QStringLiteral("@AMOUNT_1")},
                                                   {6, 2, QStringLiteral("@17")},
                                                   {7, 1, QStringLiteral("@NUMBER.SERIAL")},
                                                   {7, 2, QStringLiteral("@40")},
                                                   {8, 1, QStringLiteral("@PAYEE.NAME")},
                                                   {8, 2, QStringLiteral("@08")},
                                                   {8, 3, QStringLiteral("@37")},
                                                   {9, 1, QStringLiteral("@PAYER.NAME")},
                                                   {9, 2, QStringLiteral("@ACCOUNTANT")},
                                                   {9, 3, QStringLiteral("@21")},
                                                   {10, 1, QStringLiteral("@01 @02")},
                                                   {10, 2, QStringLiteral("@DATE_MONTH_STRING")},
                                                   {10, 3, QStringLiteral("@DATE_YEAR_FOUR_DIGIT")},
                                                   {11, 1, QStringLiteral("@26")},
                                                   {11, 2, QStringLiteral("@30")},
                                                   {11, 3, QStringLiteral("@ON_ACCOUNT_NAME")},
                                                   {12, 1, QStringLiteral("Suma")},
                                                   {12, 2, 5.0}}));
    EXPECT_EQ(s(cells, "A1"), "2024.06.10");
    EXPECT_EQ(s(cells, "A2"), "2024.06.10") << "the whole cell is replaced";
    EXPECT_EQ(s(cells, "A3"), "@99");
    EXPECT_EQ(s(cells, "A4"), "@XYZ");
    EXPECT_EQ(s(cells, "A5"), "info@imone.lt");
    EXPECT_EQ(s(cells, "A6"), "12");
    EXPECT_EQ(s(cells, "B6"), "00");
    EXPECT_EQ(t(cells, "B6"), "s") << "the cents stay text";
    EXPECT_EQ(s(cells, "A7"), "AB");
    // The number AB-0012 is cut before the hyphen: the serial is "AB" and the rest keeps its
    // hyphen, "-0012".
    EXPECT_EQ(s(cells, "B7"), "-0012");
    EXPECT_EQ(s(cells, "A8"), u8("UAB Pirkėjas"));
    EXPECT_EQ(s(cells, "B8"), "110001");
    EXPECT_EQ(s(cells, "C8"), "LT110001");
    EXPECT_EQ(s(cells, "A9"), u8("UAB Įmonė"));
    // The name went into the settings through String2Kbl, so equal text here shows that its
    // Lithuanian letters survive the way there and back.
    EXPECT_EQ(s(cells, "B9"), u8("Rūta Buhalterė"));
    EXPECT_EQ(s(cells, "C9"), "Kasininkas K.");
    EXPECT_EQ(s(cells, "A10"), IntDate2LongStr4(20240610)) << "the highest tag of the cell wins";
    EXPECT_EQ(s(cells, "B10"), u8("birželio"));
    EXPECT_EQ(s(cells, "C10"), "2024");
    EXPECT_TRUE(s(cells, "A11").startsWith(u8("Dvylika"))) << s(cells, "A11").toStdString();
    EXPECT_EQ(s(cells, "B11"), "EUR");
    EXPECT_EQ(s(cells, "C11"), "Ona");
    EXPECT_EQ(v(cells, "B12").toDouble(), 5.0);
    EXPECT_EQ(t(cells, "B12"), "n") << "a cell without a tag keeps its value";
    EXPECT_EQ(MoneyPicture, picture) << "the company's money picture comes back";
}

TEST_F(CashOrderPrint, AmountPartsAndTheFixedTemplateOfEachKind)
{
    struct Case {
        int64_t amount;
        const char *whole, *cents;
    };
    // The amounts cover zero cents, fifty cents and a single cent. 1234567.01 must give "1234567"
    // with no thousands separator, and "01" with its leading zero.
    for (const Case& c : {Case{units(12), "12", "00"}, Case{units(12) + 5000, "12", "50"},
                          Case{units(1234567) + 100, "1234567", "01"}}) {
        // The amount's digits also serve as the order's code, which gives each pass a different
        // code and so a file name of its own.
        TKPOForm* f = showing<TKPOForm>(motCASH_INCOME, QByteArray::number(c.amount).constData(), c.amount);
        const QJsonObject cells = print(f, templateOf({{1, 1, QStringLiteral("@16")}, {1, 2, QStringLiteral("@17")}}));
        EXPECT_EQ(s(cells, "A1"), c.whole);
        EXPECT_EQ(s(cells, "B1"), c.cents);
        f->close();
    }
    // Ctrl+F2 takes the kind's own template of the shared folder: the user's own in place of the
    // shipped one, and none for the disbursement order.
    ASSERT_TRUE(QFile::remove(GeneralFolder + QStringLiteral("ppk.xlsx")));
    // QFile::rename does not overwrite an existing file, so the shipped ppk.xlsx had to be removed
    // first. The move also takes the template away from the path that templateOf writes to.
    ASSERT_TRUE(QFile::rename(templateOf({{1, 1, QStringLiteral("@NO")}}), GeneralFolder + QStringLiteral("ppk.xlsx")));
    ASSERT_TRUE(QFile::remove(GeneralFolder + QStringLiteral("kio.xlsx")));
    TPPKForm* voucher = showing<TPPKForm>(motRECEIPT, "K-7", units(3));
    const QString voucherFile = DocumentFileName(QStringLiteral("Pinigų priėmimo kvitas K-7"), QStringLiteral("xlsx"));
    EXPECT_EQ(voucher->CtrlF2Click(voucher->Button(bbiEXCEL)), voucherFile) << "named by the voucher's kind and number";
    EXPECT_EQ(s(vxtest::readWithOpenpyxl(voucherFile)["cells"].toObject(), "A1"), "K-7");
    EXPECT_THROW(showing<TKIOForm>(motCASH_EXPENSE, "I-1", units(3))->CtrlF2Click(nullptr), vx::EWorkbookError)
        << "no kio.xlsx there";
}

// The date tags of both orders print the year in four digits, as the date in words does; the
// day stays the day.
TEST_F(CashOrderPrint, RegressTheDateTagsOfBothOrdersPrintFourDigitYears)
{
    // Named tags stand beside their numbered twins, @DATE with @03 and @DATE_YEAR_LAST with @04,
    // and each pair must print the same text.
    const struct {
        const char* tag;
        const char* value;
    } cases[] = {{"@DATE", "2024.06.10"}, {"@03", "2024.06.10"}, {"@DATE_YEAR_LAST", "2024"},
                 {"@04", "2024"},         {"@DATE_DAY", "10"},   {"@DATE_STRING", "2024 m. birželio mėn. 10 d."}};
    std::vector<SheetCell> template_;
    // All the tags go into row 1, case i in column i + 1, so the fifth case, @DATE_DAY, lands in
    // E1.
    for (int i = 0; i < int(std::size(cases)); ++i)
        template_.push_back({1, i + 1, QString::fromLatin1(cases[i].tag)});
    // Reads the row back by letter, 'A' + i, which matches the columns written above and holds for
    // up to 26 cases.
    const auto expectAll = [&](const QJsonObject& aCells, const char* aOrder) {
        for (int i = 0; i < int(std::size(cases)); ++i)
            EXPECT_EQ(s(aCells, (QByteArray(1, char('A' + i)) + "1").constData()), u8(cases[i].value))
                << aOrder << " " << cases[i].tag;
    };
    expectAll(print(showing<TKPOForm>(motCASH_INCOME, "AB-0012", units(12)), templateOf(template_)), "receipt");
    expectAll(print(showing<TKIOForm>(motCASH_EXPENSE, "I-5", units(12)), templateOf(template_)), "disbursement");
}

TEST_F(CashOrderPrint, DisbursementOrderHasItsOwnTags)
{
    // The amount is 1234.50, so the whole part, the cents and the amount in figures all differ
    // from one another.
    TKIOForm* f = showing<TKIOForm>(motCASH_EXPENSE, "I-5", units(1234) + 5000);
    const QJsonObject cells = print(f, templateOf({{1, 1, QStringLiteral("@DATE_YEAR_LAST")},
                                                   {1, 2, QStringLiteral("@WORDS")},
                                                   {1, 3, QStringLiteral("@17")},
                                                   {1, 4, QStringLiteral("@CASHIER")},
                                                   {2, 1, QStringLiteral("@PERSON_NOTES")},
                                                   {2, 2, QStringLiteral("@23")},
                                                   {2, 3, QStringLiteral("@24")},
                                                   {2, 4, QStringLiteral("@WHOLE_WORDS")},
                                                   {3, 1, QStringLiteral("@CURRENCY")},
                                                   {3, 2, QStringLiteral("@30")},
                                                   {3, 3, QStringLiteral("@DESCRIPTION01")}}));
    EXPECT_EQ(s(cells, "A1"), "2024");
    // For this order @WORDS prints the amount in figures, with a decimal comma and no thousands
    // separator; the words come from @WHOLE_WORDS.
    EXPECT_EQ(s(cells, "B1"), "1234,50");
    // @17 is a known tag here with nothing to print, so its cell is emptied. On the receipt order
    // the same number prints the cents, so tag numbers cannot be carried from one kind of order to
    // the other.
    EXPECT_TRUE(v(cells, "C1").isNull()) << "no accountant on a disbursement order";
    EXPECT_EQ(s(cells, "D1"), "Kasininke O.");
    // The text comes from the person record found by the payment's PersonCode, not from the name
    // stored in the payment.
    EXPECT_EQ(s(cells, "A2"), "Vairuotojas");
    EXPECT_EQ(s(cells, "B2"), "1234");
    EXPECT_EQ(s(cells, "C2"), "50");
    EXPECT_EQ(s(cells, "D2"), u8("Vienas tūkstantis du šimtai trisdešimt keturi"));
    // This order prints the currency as "Eur", while the receipt order's @30 gives "EUR" for the
    // same stored code.
    EXPECT_EQ(s(cells, "A3"), "Eur");
    EXPECT_EQ(s(cells, "B3"), "@30") << "the receipt order's tags are none of its own";
    EXPECT_EQ(s(cells, "C3"), "@DESCRIPTION01");
}

// Whether aFirst is the longest run of whole words of aText that the font sets in aPixels.
bool longestFit(const QString& aText, const QString& aFirst, const QFont& aFont, int aPixels)
{
    // Point sizes become pixels through the device's resolution. 3780 dots per metre is about 96
    // per inch, so the measured width does not depend on the screen of the machine that runs the
    // test.
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    const QFontMetricsF m(aFont, &device);
    const QStringList words = aText.split(u' ');
    // Splitting an empty string still yields one empty element, so the empty first part is counted
    // as zero words separately.
    const qsizetype n = aFirst.isEmpty() ? 0 : aFirst.split(u' ').size();
    // mid stops at the end of the list, so when aFirst already holds the whole text, longer is no
    // longer than it. The test on n below covers that case.
    const QString longer = words.mid(0, n + 1).join(u' ');
    // Three things must hold: aFirst begins the text, it fits, and one more word would not fit
    // unless none is left. An empty aFirst therefore passes when even the first word is too wide.
    return aText.startsWith(aFirst) && m.horizontalAdvance(aFirst) <= aPixels &&
           (n == words.size() || m.horizontalAdvance(longer) > aPixels);
}

TEST_F(CashOrderPrint, ReceiptDescriptionSplitsAtTheWidthOfTheMergedCell)
{
    const char* line1 = "Už prekes pagal sąskaitą faktūrą";
    const char* line2 = "ABC Nr. 123 ir transporto paslaugas birželio mėnesį";
    // The description's two lines are joined by one space before splitting, so the break follows
    // the cell's width and not the place where the first line ended.
    const QString text = u8(line1) + u' ' + u8(line2);
    TKPOForm* f = showing<TKPOForm>(motCASH_INCOME, "R-1", units(1), line1, line2);
    // A1 and A3 carry the same tag over equally wide merged areas, but A3 is bold. Bold text would
    // normally break earlier, so equal texts show that the split is made once.
    const QJsonObject merged = print(
        f, templateOf({{1, 1, QStringLiteral("@28"), nullptr, "DejaVu Sans", 11},
                       {2, 1, QStringLiteral("@DESCRIPTION02")},
                       {3, 1, QStringLiteral("@28"), nullptr, "DejaVu Sans", 11, true}},
                      {.merges = {"A1:C1", "A3:C3"}, .widths = {{1, 10}, {2, 10}, {3, 10}}}));
    // The writer stores 10 characters as 10.71 with the cell padding: 75 pixels a column.
    const int column = 75, pixels = 3 * column;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(11);
    const QString first = s(merged, "A1");
    // longestFit also accepts an empty part, so this check is needed to show that some words
    // really were placed.
    EXPECT_FALSE(first.isEmpty());
    EXPECT_TRUE(longestFit(text, first, font, pixels)) << first.toStdString();
    // Joining the parts with one space must give the full text again: no word is lost or doubled,
    // and the space at the break is printed in neither part.
    EXPECT_EQ(first + u' ' + s(merged, "A2"), text) << "the rest goes to the second part";
    // The first cell of the first part sets the split; the bold one below shows the same part.
    EXPECT_EQ(s(merged, "A3"), first);

    // The same tag without a merge has a single column of 75 pixels to fill instead of 225.
    const QJsonObject narrow = print(f, templateOf({{1, 1, QStringLiteral("@28"), nullptr, "DejaVu Sans", 11}},
                                                   {.merges = {}, .widths = {{1, 10}, {2, 10}}}));
    EXPECT_TRUE(longestFit(text, s(narrow, "A1"), font, column)) << s(narrow, "A1").toStdString();
    EXPECT_LT(s(narrow, "A1").size(), first.size()) << "a cell alone is narrower than its merged area";

    // The measuring font has to be bold as well, or the check would use narrower letters than the
    // bold split it judges.
    font.setBold(true);
    const vx::DescriptionSplit bold = vx::splitByWidth(text, QStringLiteral("DejaVu Sans"), 11, true, false, pixels);
    EXPECT_TRUE(longestFit(text, bold.first, font, pixels));
    EXPECT_EQ(vx::splitByWidth(text, QStringLiteral("DejaVu Sans"), 11, false, false, 5).first, QString())
        << "a first word wider than the cell leaves the first part empty";

    TPPKForm* voucher = showing<TPPKForm>(motRECEIPT, "K-1", units(1), line1, line2);
    // The voucher is given the same two lines but no width to split by: @28 and @29 must return
    // the first and second line unchanged.
    const QJsonObject lines = print(voucher, templateOf({{1, 1, QStringLiteral("@28")}, {1, 2, QStringLiteral("@29")},
                                                         {2, 1, QStringLiteral("@26")}}));
    EXPECT_EQ(s(lines, "A1"), u8(line1)) << "the voucher prints the lines as they are";
    EXPECT_EQ(s(lines, "B1"), u8(line2));
    EXPECT_FALSE(s(lines, "A2").isEmpty());
    EXPECT_TRUE(lines[QStringLiteral("Aktas!A2")].toObject()["wrap"].toBool()) << "the voucher's words wrap";
    EXPECT_FALSE(lines[QStringLiteral("Aktas!A1")].toObject()["wrap"].toBool());
    const QJsonObject receipt = print(f, templateOf({{1, 1, QStringLiteral("@26")}}));
    EXPECT_FALSE(receipt[QStringLiteral("Aktas!A1")].toObject()["wrap"].toBool()) << "the receipt order's do not";
}

TEST_F(CashOrderPrint, CommandsComeBackAfterAFailureAndTheWageOrderLeavesItsPdf)
{
    // The number contains a slash on purpose, as a file name built from it carelessly would point
    // into another folder.
    TKIOForm* f = showing<TKIOForm>(motCASH_EXPENSE, "A/17", units(250));
    ASSERT_TRUE(f->Button(bbiEXCEL)->isEnabled());
    // The template does not exist, so the print fails with an exception. The loop below then
    // checks that the output buttons were enabled again on that way out too.
    EXPECT_THROW(f->PrintOrderTemplate(f->Button(bbiEXCEL), install.spool() + QStringLiteral("/nera.xlsx")),
                 vx::EWorkbookError);
    for (TsbName b : {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF})
        EXPECT_TRUE(f->Button(b)->isEnabled()) << b;

    const QString form = templateOf({{1, 1, QStringLiteral("@NO")}, {2, 1, QStringLiteral("@AMOUNT_WHOLE")}});
    opened.clear();
    // The order's kind and number, its "/" no folder.
    const QString pdf = DocumentFileName(QStringLiteral("Kasos išlaidų orderis A/17"), QStringLiteral("pdf"));
    const QString workbook = DocumentFileName(QStringLiteral("Kasos išlaidų orderis A/17"), QStringLiteral("xlsx"));
    // The file lies directly in the spool folder, so the slash of "A/17" did not become a folder
    // level.
    EXPECT_EQ(QFileInfo(pdf).path() + u'/', SpoolFolder);
    // Whether a PDF converter is installed depends on the machine, so both outcomes are checked. A
    // null button stands for a print asked for by another part of the program, which yields a PDF
    // and opens nothing.
    if (vx::PdfConverterProgram().isEmpty()) {
        EXPECT_THROW(f->PrintOrderTemplate(nullptr, form), vx::EWorkbookError);
        EXPECT_TRUE(QFile::exists(workbook)) << "the workbook is still written";
    } else {
        EXPECT_EQ(f->PrintOrderTemplate(nullptr, form), pdf);
        EXPECT_TRUE(QFile::exists(pdf));
        EXPECT_FALSE(QFile::exists(workbook)) << "no working workbook left";
    }
    EXPECT_TRUE(opened.isEmpty()) << "a print of another program part is not opened";
    EXPECT_TRUE(f->Button(bbiEXCEL)->isEnabled());

    // Without the office program the PDF command says so; the workbook is still written.
    QFile::remove(workbook);
    // Files left by the branch above are deleted, so that the existence checks further down speak
    // of the next command alone.
    QFile::remove(pdf);
    // With PATH pointing to an empty folder the converter cannot be found, even on a machine that
    // has it.
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toUtf8());
    EXPECT_THROW(f->PrintOrderTemplate(f->Button(bbiADOBE), form), vx::EWorkbookError);
    // PATH belongs to the whole process, so it is put back before anything else is checked.
    // EXPECT_THROW records a failure and goes on, so this line is reached even when the command
    // does not throw as expected.
    qputenv("PATH", path);
    EXPECT_TRUE(QFile::exists(workbook));
    EXPECT_FALSE(QFile::exists(pdf)) << "the order's own file, which the command writes";
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(f->Button(bbiADOBE)->isEnabled());
}

TEST_F(CashOrderPrint, TheShippedTemplatesAreFilled)
{
    for (const char* name : {"kpo.xlsx", "kio.xlsx", "ppk.xlsx"})
        ASSERT_TRUE(QFile::exists(GeneralFolder + QString::fromLatin1(name))) << name << " laid by the program's start";
    // The three kinds are handled through their common base class. Their order here has to match
    // the rows of numbers and documents, which are read with the same index k.
    TCashOrderForm* forms[] = {showing<TKPOForm>(motCASH_INCOME, "KP-0007", units(321) + 4500),
                               showing<TKIOForm>(motCASH_EXPENSE, "KI-0008", units(321) + 4500),
                               showing<TPPKForm>(motRECEIPT, "PK-0009", units(321) + 4500)};
    // The receipt order and the voucher print the serial and the rest in separate cells, while the
    // disbursement order prints the whole number in one. The null entry marks the missing second
    // part and is skipped below.
    const char* numbers[][2] = {{"KP", "-0007"}, {"KI-0008", nullptr}, {"PK", "-0009"}};
    for (size_t k = 0; k < std::size(forms); ++k) {
        const char* documents[] = {"Kasos pajamų orderis KP-0007", "Kasos išlaidų orderis KI-0008", "Pinigų priėmimo kvitas PK-0009"};
        const QString file = forms[k]->CtrlF2Click(forms[k]->Button(bbiEXCEL));
        EXPECT_EQ(file, DocumentFileName(u8(documents[k]), QStringLiteral("xlsx"))) << k;
        const QJsonObject cells = vxtest::readWithOpenpyxl(file)["cells"].toObject();
        QStringList texts;
        // The values are gathered without their addresses, so the shipped forms may be laid out
        // differently and the test still holds. Going through QVariant turns numbers into text as
        // well.
        for (auto it = cells.begin(); it != cells.end(); ++it)
            texts << it.value().toObject()["v"].toVariant().toString();
        // Unknown tags stay in the cell as written, so a leftover "@" means that a shipped
        // template uses a tag its order does not fill.
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains(u'@')) << k << ": " << text.toStdString();
        for (const char* part : numbers[k]) {
            if (part) {
                EXPECT_TRUE(texts.contains(QString::fromLatin1(part))) << k << ": " << texts.join(u'|').toStdString();
            }
        }
        EXPECT_TRUE(texts.contains(u8("UAB Pirkėjas"))) << k;
        // The disbursement order, k == 1, prints 321.45 as "321,45" in its own format; the other
        // two use the text of Money2Text.
        EXPECT_TRUE(texts.contains(k == 1 ? QStringLiteral("321,45") : Money2Text(units(321) + 4500))) << k;
    }
    if (!vx::PdfConverterProgram().isEmpty()) {
        // The list is emptied so that the comparison below can demand exactly one opened file, the
        // PDF and not the workbook it is made from.
        opened.clear();
        const QString pdf = forms[0]->CtrlF2Click(forms[0]->Button(bbiADOBE));
        EXPECT_EQ(opened, QStringList{pdf});
        EXPECT_EQ(forms[0]->Note(), QStringLiteral("PDF failas: ") + pdf);
        QProcess text;
        // The "-" sends the extracted text to standard output, where it is read once the program
        // has ended. If pdftotext cannot be started or takes over 30 seconds, the test stops here.
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString shown = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(shown.contains(QStringLiteral("-0007"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(Money2Text(units(321) + 4500))) << shown.toStdString();
    }
}

}  // namespace
