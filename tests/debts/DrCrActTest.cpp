// The debt card's reconciliation act from spreadsheet templates, read back with openpyxl:
// the line row repeated, filled or removed with the rows below keeping their heights, tags by
// name and by number filling their whole cells, money as numbers in the cells' formats, the
// running balance, the sides, the outputs with their per-user names and opening, the options
// of the card's buttons and the card given back after a failure.
#include "debts/DrCr_Dlg.h"

#include "data/DUtils.h"
#include "data/DocumentFile.h"
#include "data/Globals.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "debts/DebtCardFixture.h"
#include "debts/DrCrCtrlF2.h"
#include "platform/workbook/PdfExport.h"
#include "platform/workbook/Workbook.h"
#include "platform_workbook/TemplateFiles.h"
#include "shell/FileSelect.h"
#include "shell/MessageHook.h"
#include "shell/Run.h"
#include "shell/ShellOpen.h"
#include "shell/ShippedTemplates.h"
#include "shell/TemplateOutput.h"
#include "shell/mmDropDownPanel.h"
#include "support/QtPrint.h"
#include "support/SpoolFiles.h"
#include "support/WhenShown.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

using vxtest::SheetCell;
using vxtest::units;

using vxtest::whenShown;

// Fixture for the act tests. SetUp seeds two customers' cards and replaces the shell opener with
// one that only records file names. A test then picks a card and dates with card(), writes a
// template with cellsTemplate(), and runs act(), which leaves the read-back cells in a member for
// v(), t() and fmt() to look up.
class DebtAct : public vxtest::DebtCardFixture {
protected:
    void SetUp() override
    {
        DebtCardFixture::SetUp();
        vx::setShellOpener([this](const QString& aFile) {
            opened << aFile;
            return true;
        });
        vx::TransactionScope written(file(dbCUST));
        debts.addCustomer({.Code = "SPAUDA", .Name = "UAB Spaudos namai Vilniuje"});
        debts.addCustomer({.Code = "GRAZA", .Name = "Graža"});
        debts.addInvoice("SP-1", "SPAUDA", 20240105, 10);
        debts.addCard('C', "2410", "SPAUDA", "90");
        // The SPAUDA lines give the figures used throughout: 100 on 5 January, less 40 on the
        // 20th, plus 250 on 10 February, so the balance runs 100, 60, 310.
        debts.addLine('C', "2410", "SPAUDA", 1, 20240105, units(100), 0, {.DocKind = dbINVC, .Doc = "SP-1"});
        debts.addLine('C', "2410", "SPAUDA", 2, 20240120, 0, units(40), {.Doc = "MP-1"});
        debts.addLine('C', "2410", "SPAUDA", 3, 20240210, units(250), 0, {.Doc = "SP-2"});
        debts.addCard('C', "2410", "GRAZA", "90");
        debts.addLine('C', "2410", "GRAZA", 1, 20240110, units(100), 0, {.Doc = "SF-9"});
        // A payment of 150 against a debt of 100 leaves GRAZA at -50, the one seeded card with a
        // negative ending balance.
        debts.addLine('C', "2410", "GRAZA", 2, 20240115, 0, units(150), {.Doc = "MP-9"});
        written.Commit();
    }
    void TearDown() override
    {
        // The form goes before the base fixture is torn down. A test that never called card() has
        // a null form, and deleting null does nothing.
        delete form;
        vx::setShellOpener({});
        DebtCardFixture::TearDown();
    }

    // The card shown with the act's period set.
    void card(const char* aAccount, const char* aCode, int32_t aFrom = 20240101, int32_t aTo = 20240229)
    {
        // The form is opened once per test and reused, so a second card() in the same test also
        // checks that nothing of the earlier act lingers.
        if (!form)
            form = open();
        show(form, aAccount, aCode);
        // The dates are yyyymmdd integers, from and to, both inclusive. They are set after show()
        // so that the test's period is the one in force when the act starts.
        form->ftDate = {aFrom, aTo};
        form->termFlag = false;
        form->upFlag = false;
    }
    QString cellsTemplate(const std::vector<SheetCell>& aCells, const std::map<int, double>& aHeights = {})
    {
        // The counter gives each template its own name, t1.xlsx, t2.xlsx and so on, so several
        // templates in one test don't overwrite each other.
        return vxtest::writeCellsTemplate(spool.filePath(QStringLiteral("t%1.xlsx").arg(++templates_)), aCells,
                                          aHeights);
    }
    // The file of the shown card's act over its dates.
    QString actFile(TemplateOutputKind aKind) const
    {
        // The name is built from the form's current card and dates, so call this while the form
        // still shows the card whose act is meant. For SPAUDA in January and February 2024 the
        // title part ends in "SPAUDA 2024.01.01-2024.02.29".
        return TemplateOutputFileName(aKind, QStringLiteral("Skolų suderinimo aktas ") + form->CurDcHd().Code.text().trimmed() +
                                                 u' ' + IntDate2Str4(form->ftDate[0]) + u'-' + IntDate2Str4(form->ftDate[1]));
    }
    // The act to its workbook, read back.
    QJsonObject act(const QString& aTemplate)
    {
        // The act tells its output by the button passed as sender: the Excel button here, the PDF
        // button in other tests, and null for no output at all.
        form->ReconciliationAct(form->Button(bbiEXCEL), aTemplate);
        const QString file = actFile(TemplateOutputKind::Spreadsheet);
        // value() gives an empty string for an index out of range, so an act that opened nothing
        // fails this comparison instead of crashing the test.
        EXPECT_EQ(opened.value(opened.size() - 1), file);
        EXPECT_EQ(form->Note(), QStringLiteral("Skaičiuoklės failas: ") + file) << "the window says where the file went";
        const QJsonObject book = vxtest::readWithOpenpyxl(file);
        // Each act replaces the cells kept from the one before, so v(), t() and fmt() speak of the
        // latest act only. Row heights are not kept; a test takes them from the returned book.
        cells = book["cells"].toObject();
        return book;
    }
    // An empty cell and a cell not written at all alike: null.
    QJsonValue v(const char* aCell) const
    {
        const QJsonValue x = cells[QStringLiteral("Aktas!") + aCell].toObject()["v"];
        return x.isUndefined() ? QJsonValue() : x;
    }
    // The cell's type as openpyxl reports it: "n" for a number, "s" for text. This tells a real
    // number from digits written as text.
    QString t(const char* aCell) const
    {
        return cells[QStringLiteral("Aktas!") + aCell].toObject()["t"].toString();
    }
    QString fmt(const char* aCell) const
    {
        return cells[QStringLiteral("Aktas!") + aCell].toObject()["fmt"].toString();
    }
    // The 500 is posted in the same amount argument as the debts on 2410. Only the account
    // differs, so any change of side in the act comes from the account.
    void addCreditorCard()
    {
        debts.addCard('C', "4430", "SPAUDA", "2410");
        debts.addLine('C', "4430", "SPAUDA", 1, 20240103, units(500), 0, {.Doc = "P-7"});
    }

    const QDir spool{install.spool()};  // the program's own, as its start gives it
    // Files handed to the shell opener, in order. Tests that expect no output check that it stays
    // empty.
    QStringList opened;
    QJsonObject cells;
    // Owned by the fixture; opened by the first card() and deleted in TearDown.
    TDrCrForm* form = nullptr;
    int templates_ = 0;
};

// Runs the same act with no line, one line and three lines, because each takes a different path
// through the template's single line row: removed, filled in place, or copied for the further
// lines.
TEST_F(DebtAct, TheLineRowIsRemovedFilledOrRepeatedAndTheRowsBelowKeepTheirHeights)
{
    struct Case {
        int32_t From, To;
        QStringList Docs;  // of the filled rows, from row 3
    };
    // March has no lines on the card, 1 to 10 January has only SP-1, and January with February has
    // all three.
    const Case cases[] = {
        {20240301, 20240331, {}},
        {20240101, 20240110, {"SP-1"}},
        {20240101, 20240229, {"SP-1", "MP-1", "SP-2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Docs.join(u' ').toStdString());
        card("2410", "SPAUDA", c.From, c.To);
        const QJsonObject book = act(vxtest::writeActTemplate(spool.path()));
        // Heights are keyed by sheet name and then by row number as a string.
        const QJsonObject heights = book["heights"].toObject()["Aktas"].toObject();
        const int n = int(c.Docs.size());
        EXPECT_EQ(v("B1").toString(), "UAB Spaudos namai Vilniuje");
        EXPECT_TRUE(cells["Aktas!B1"].toObject()["bold"].toBool());
        for (int i = 0; i < n; ++i) {
            const QByteArray row = QByteArray::number(3 + i);
            // toString() gives an empty string for a JSON number, so this also requires the
            // running number to be written as text.
            EXPECT_EQ(v(("A" + row).constData()).toString(), QString::number(i + 1));
            EXPECT_EQ(v(("D" + row).constData()).toString().trimmed(), c.Docs[i]);
            EXPECT_EQ(v(("C" + row).constData()).toDouble(), 10.5) << "a cell without a tag stays";
            EXPECT_EQ(heights[QString::number(3 + i)].toDouble(), 30);
        }
        // Below the block: the total and the end, one row up when no line is printed.
        const int total = n == 0 ? 3 : 3 + n;
        // The total starts under the template's line row. With no line it moves up to row 3; with
        // one it stays at row 4; with three it is pushed down to row 6, and the end row always
        // follows directly.
        EXPECT_EQ(v(("B" + QByteArray::number(total)).constData()).toString(), "Iš viso");
        EXPECT_EQ(v(("A" + QByteArray::number(total + 1)).constData()).toString(), "Pabaiga");
        // The end row's own height of 24 must travel with it. Moving only the cells would leave
        // that height at the old row number.
        EXPECT_EQ(heights[QString::number(total + 1)].toDouble(), 24);
        // Nothing may remain under the end row, such as a leftover of a row that was moved.
        EXPECT_TRUE(v(("A" + QByteArray::number(total + 2)).constData()).isNull());
        if (n == 1) {
            EXPECT_EQ(v("B3").toString(), "2024.01.05");
        }
    }
}

// Number tags and name tags follow different rules. A number tag may stand inside other text and
// its value still replaces the whole cell, while a name tag counts only when it is the entire
// cell, in exact case.
TEST_F(DebtAct, TagsByNameFillOnlyAWholeCellAndAValueReplacesItsCell)
{
    // Ending on 31 January leaves two lines, SP-1 and MP-1, so the line row is copied exactly
    // once.
    card("2410", "SPAUDA", 20240101, 20240131);
    act(cellsTemplate({
        {1, 1, QStringLiteral("Klientas: @15")},
        {1, 2, QStringLiteral("Data @LINE.DATE")},
        {1, 3, QStringLiteral("@CUSTOMER.NAME")},
        {1, 4, QStringLiteral("Klientas @CUSTOMER.NAME")},
        {1, 5, QStringLiteral("@customer.name")},
        {2, 1, QStringLiteral("@LINE.DATE")},
        {2, 2, QStringLiteral("@28")},
        {2, 3, QStringLiteral("Data @LINE.DATE")},
        {2, 4, QStringLiteral("@LINE.DOCUMENT")},
        {3, 1, QStringLiteral("@28")},
        {3, 2, QStringLiteral("@LINE.#")},
    }));
    const QString name = QStringLiteral("UAB Spaudos namai Vilniuje");
    // The template has "Klientas: @15" here, and the words before the tag are gone: the value
    // takes the whole cell rather than being put into the text.
    EXPECT_EQ(v("A1").toString(), name);
    EXPECT_EQ(v("B1").toString(), "Data @LINE.DATE") << "no tag in a header row";
    EXPECT_EQ(v("C1").toString(), name);
    EXPECT_EQ(v("D1").toString(), "Klientas @CUSTOMER.NAME");
    EXPECT_EQ(v("E1").toString(), "@customer.name");
    // Two lines: the line row and its copy.
    for (const auto& [row, date, doc] : {std::tuple{"2", "2024.01.05", "SP-1"}, std::tuple{"3", "2024.01.20", "MP-1"}}) {
        const std::string r = row;
        EXPECT_EQ(v(("A" + r).c_str()).toString(), date) << r;
        EXPECT_EQ(v(("B" + r).c_str()).toString(), date) << r;
        EXPECT_TRUE(v(("C" + r).c_str()).isNull()) << "no tag in the line row is emptied";
        EXPECT_EQ(v(("D" + r).c_str()).toString().trimmed(), doc);
    }
    // A second row of line tags is not filled.
    EXPECT_EQ(v("A4").toString(), "@28");
    // Template row 3 has moved to row 4 under the copied line. Its name tag comes back in number
    // form, @LINE.# as @27, so names are turned into numbers even in a row that is not filled
    // afterwards.
    EXPECT_EQ(v("B4").toString(), "@27");
}

TEST_F(DebtAct, HeaderMoneyIsANumberInTheCellsFormatOrEmptyWithoutAnAmount)
{
    const int tags[] = {26, 34, 35, 36, 37, 38, 39, 43, 44, 55, 56};
    std::vector<SheetCell> template_;
    // One tag per column in row 1, from A to K, each written by name and with the money format
    // "0.00".
    for (int i = 0; i < int(std::size(tags)); ++i)
        template_.push_back({1, i + 1, TemplateFieldName(tags[i]), "0.00"});
    const QString file = cellsTemplate(template_);
    // Turns an index into a row 1 address, 0 to "A1" and 10 to "K1". It works for single-letter
    // columns only, so the list can hold at most 26 tags.
    const auto column = [](int i) { return QByteArray(1, char('A' + i)) + "1"; };

    // Nothing up to the to-date: only 26 and 44 write their 0.
    card("2410", "SPAUDA", 20231201, 20231231);
    act(file);
    for (int i = 0; i < int(std::size(tags)); ++i) {
        const QByteArray at = column(i);
        if (tags[i] == 26 || tags[i] == 44) {
            EXPECT_EQ(t(at), "n") << tags[i];
            // The default of -1 matters: an empty cell or a text would otherwise read as 0 and
            // pass.
            EXPECT_EQ(v(at).toDouble(-1), 0) << tags[i];
        } else {
            EXPECT_TRUE(v(at).isNull()) << tags[i];
        }
        // The format must survive in the emptied cells too, not just in those with an amount.
        EXPECT_EQ(fmt(at), "0.00") << tags[i];
    }

    // Debts of 350 and a payment of 40 in the period.
    card("2410", "SPAUDA", 20240101, 20240229);
    // The same template file is used again, so this also needs the first act to have left the tags
    // in it unfilled.
    act(file);
    // 350 is the debts 100 + 250, 40 is the payment, and 310 is the difference. Tags 36, 37 and 39
    // are absent from the map, and the loop below therefore requires their cells to be empty.
    const std::map<int, double> expected = {{26, 0}, {34, 350}, {35, 40}, {38, 310}, {43, 310},
                                            {44, 0}, {55, 350}, {56, 40}};
    for (int i = 0; i < int(std::size(tags)); ++i) {
        const QByteArray at = column(i);
        if (const auto it = expected.find(tags[i]); it != expected.end()) {
            EXPECT_EQ(t(at), "n") << tags[i];
            EXPECT_EQ(v(at).toDouble(-1), it->second) << tags[i];
        } else {
            EXPECT_TRUE(v(at).isNull()) << tags[i];
        }
    }
}

TEST_F(DebtAct, LineAmountsAreNumbersButTheLoanColumnsTextsAndTheBalanceRunsFromBeforeTheFromDate)
{
    const char* const lineTags[] = {"@30", "@31", "@42", "@51", "@54", "@57"};
    std::vector<SheetCell> template_{{1, 1, QStringLiteral("@26"), "0.00"}};
    for (int i = 0; i < 6; ++i)
        template_.push_back({2, i + 1, QString::fromLatin1(lineTags[i]), "#,##0.00"});
    // Starting on 15 January puts SP-1 before the period, so its 100 arrives as the opening
    // balance and not as a line.
    card("2410", "SPAUDA", 20240115, 20240229);
    act(cellsTemplate(template_));
    EXPECT_EQ(v("A1").toDouble(), 100) << "the opening balance";
    // MP-1, a payment of 40, then SP-2, a debt of 250; the running balance starts at 100.
    EXPECT_TRUE(v("A2").isNull());
    // Tags @30 and @31 are compared with Money2Text because they are written as formatted text,
    // even though their cells carry a number format.
    EXPECT_EQ(v("B2").toString(), Money2Text(units(40)));
    EXPECT_EQ(t("B2"), "s");
    // @42 carries the sign, -40 for the payment and 250 for the debt, while @51 and @54 split the
    // same amounts into two unsigned columns and leave the other one empty.
    EXPECT_EQ(v("C2").toDouble(), -40);
    EXPECT_TRUE(v("D2").isNull());
    EXPECT_EQ(v("E2").toDouble(), 40);
    // The running balance: 100 - 40 = 60 here, then 60 + 250 = 310 in the next row.
    EXPECT_EQ(v("F2").toDouble(), 60);
    EXPECT_EQ(v("A3").toString(), Money2Text(units(250)));
    EXPECT_TRUE(v("B3").isNull());
    EXPECT_EQ(v("C3").toDouble(), 250);
    EXPECT_EQ(v("D3").toDouble(), 250);
    EXPECT_TRUE(v("E3").isNull());
    EXPECT_EQ(v("F3").toDouble(), 310);
    // B2 and A3 are left out because they are texts; D2, E3, A2 and B3 hold either nothing or such
    // a text.
    for (const char* at : {"C2", "E2", "F2", "C3", "D3", "F3"}) {
        EXPECT_EQ(t(at), "n") << at;
        EXPECT_EQ(fmt(at), "#,##0.00") << at;
    }
}

// The words are made from the amount without its sign. They stand in row 1, ahead of the balance
// cells, so that turning -50 into 50 for the words would show in row 2 if it reached the balance
// itself.
TEST_F(DebtAct, TheWordsOfANegativeBalanceLeaveTheCreditBalanceForTheCellsAfterThem)
{
    card("2410", "GRAZA");
    act(cellsTemplate({{1, 1, QStringLiteral("@ENDING_BALANCE.WORDS")},
                       {2, 1, QStringLiteral("@ENDING_BALANCE.CR"), "0.00"},
                       {2, 2, QStringLiteral("@ENDING_BALANCE.DB"), "0.00"}}));
    EXPECT_TRUE(v("A1").toString().startsWith("Penkiasdešimt")) << v("A1").toString().toStdString();
    EXPECT_TRUE(cells["Aktas!A1"].toObject()["wrap"].toBool());
    // -50 goes to the credit cell as a positive 50, and the debit cell stays empty instead of
    // showing 0.
    EXPECT_EQ(v("A2").toDouble(), 50);
    EXPECT_TRUE(v("B2").isNull());
}

// One and the same line is printed from two cards of the customer, to show that the side and the
// sign depend on the card that is shown. The template has a single row, so row 1 is itself the
// line row.
TEST_F(DebtAct, TheSideColumnsAndTheRunningBalanceFollowThePrintedCard)
{
    addCreditorCard();
    // P-7: what the company owes, read from the other side as a credit of 500.
    const QString file = cellsTemplate({{1, 1, QStringLiteral("@LINE.DOCUMENT")},
                                        {1, 2, QStringLiteral("@60")},
                                        {1, 3, QStringLiteral("@63")},
                                        {1, 4, QStringLiteral("@57")}});
    card("4430", "SPAUDA", 20240101, 20240104);
    act(file);
    EXPECT_EQ(v("A1").toString().trimmed(), "P-7");
    EXPECT_EQ(v("B1").toDouble(), 500);
    EXPECT_TRUE(v("C1").isNull());
    EXPECT_EQ(v("D1").toDouble(), 500);
    // Up to 4 January the 2410 card has no line of its own, as SP-1 is dated the 5th. The row is
    // still P-7 from account 4430: the act takes in the customer's other account, and seen from
    // 2410 the 500 changes column and the balance becomes -500.
    card("2410", "SPAUDA", 20240101, 20240104);
    act(file);
    EXPECT_TRUE(v("B1").isNull());
    EXPECT_EQ(v("C1").toDouble(), 500);
    EXPECT_EQ(v("D1").toDouble(), -500);
}

TEST_F(DebtAct, TheWorkbookAndThePdfAreTheUsersOwnAndAreOpened)
{
    const QString file = cellsTemplate({{1, 1, QStringLiteral("@CUSTOMER.NAME")},
                                        {2, 1, QStringLiteral("@ENDING_BALANCE.DB"), "0.00"}});
    card("2410", "SPAUDA");
    // Named by the act, its card and its dates: another card's or period's act keeps its own.
    const QString workbook =
        DocumentFileName(QStringLiteral("Skolų suderinimo aktas SPAUDA 2024.01.01-2024.02.29"), QStringLiteral("xlsx"));
    // Taken before any act, so the list holds the template but no output. The PDF part compares
    // against it to find leftovers.
    const QStringList templates = vxtest::spoolFiles();
    form->ReconciliationAct(form->Button(bbiEXCEL), file);
    EXPECT_EQ(opened, QStringList{workbook});
    ASSERT_TRUE(QFile::exists(workbook));
    // Any other sender fills the template and writes nothing.
    QFile::remove(workbook);
    form->ReconciliationAct(nullptr, file);
    EXPECT_FALSE(QFile::exists(workbook));
    EXPECT_EQ(opened.size(), 1);

    // By now the workbook half has been checked, so a machine without LibreOffice skips only the
    // conversion.
    if (vx::PdfConverterProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed here, so no conversion can be tried";
    opened.clear();
    form->ReconciliationAct(form->Button(bbiPDF), file);
    ASSERT_EQ(opened.size(), 1);
    const QString pdf = opened.front();
    EXPECT_EQ(form->Note(), QStringLiteral("PDF failas: ") + pdf);
    EXPECT_EQ(pdf, DocumentFileName(QStringLiteral("Skolų suderinimo aktas SPAUDA 2024.01.01-2024.02.29"), QStringLiteral("pdf")));
    ASSERT_TRUE(QFile::exists(pdf));
    // The one new file allowed is the PDF. The workbook it is converted from must be gone again.
    QStringList expected = QStringList(templates) << QFileInfo(pdf).fileName();
    expected.sort();
    EXPECT_EQ(vxtest::spoolFiles(), expected) << "no working workbook left";
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The test also needs pdftotext on the path. If it can't be started, waitForFinished returns
    // false and the test ends here.
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(shown.contains("UAB Spaudos namai Vilniuje")) << shown.toStdString();
    // 310 is the ending balance. Both decimal signs are accepted, since the one printed can depend
    // on the converter's locale.
    EXPECT_TRUE(shown.contains("310.00") || shown.contains("310,00")) << shown.toStdString();
}

// The buttons: the options with "Suderinimas" chosen and "Paprasta" not offered, the card
// locked while they are asked, the shared folder's act, then the card given back.
TEST_F(DebtAct, TheExcelButtonAsksTheOptionsAndFillsTheSharedFoldersAct)
{
    vx::layShippedTemplates(GeneralFolder);
    card("2410", "SPAUDA");
    QWidget* box = form->findChild<QWidget*>(QStringLiteral("GroupBox1"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(form->Button(bbiEXCEL)->isEnabled());
    bool asked = false;
    // Queued before the click because the click returns only after the options dialog is closed.
    // The dialog's own event loop runs this, so the locals captured by reference are still alive.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* options = qobject_cast<TDrCrCtrlF2Form*>(w)) {
                // Delivers the dialog's posted after-create event at once, so that its setup is
                // complete before the choices are checked and the dates changed.
                QCoreApplication::sendPostedEvents(options, WM_AFTERCREATE);
                asked = true;
                EXPECT_TRUE(options->rgType->button(1)->isChecked());
                EXPECT_FALSE(options->rgType->button(0)->isEnabled());
                EXPECT_FALSE(box->isEnabled());
                EXPECT_FALSE(form->Button(bbiEXCEL)->isEnabled());
                EXPECT_FALSE(form->Button(bbiPDF)->isEnabled());
                options->dtFrDate->setDate(IntDate2DateTime(20240101));
                options->dtToDate->setDate(IntDate2DateTime(20240229));
                options->Button(bbiCOPY)->click();
            }
    });
    form->Button(bbiEXCEL)->click();
    // Without this, a button that made the act without asking would skip every check inside the
    // timer unnoticed.
    EXPECT_TRUE(asked);
    ASSERT_EQ(opened, QStringList{actFile(TemplateOutputKind::Spreadsheet)});
    cells = vxtest::readWithOpenpyxl(opened[0])["cells"].toObject();
    QStringList docs;
    // The shipped act has its documents in column C. The rows are not fixed here, so the layout
    // above the lines can change without breaking the test.
    for (const QString& key : cells.keys())
        if (key.startsWith("Aktas!C"))
            docs << cells[key].toObject()["v"].toString().trimmed();
    for (const char* doc : {"SP-1", "MP-1", "SP-2"})
        EXPECT_TRUE(docs.contains(doc)) << doc;
    const QString all = QJsonDocument(cells).toJson();
    EXPECT_TRUE(all.contains("UAB Spaudos namai Vilniuje"));
    EXPECT_FALSE(all.contains(u'@')) << "every tag of the shipped act is filled";
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(form->Button(bbiEXCEL)->isEnabled());
    EXPECT_TRUE(form->Button(bbiPDF)->isEnabled());
    EXPECT_FALSE(form->actRunning);
}

// Three rounds: cancelled in the options, cancelled in the file picker, and carried through. Each
// dialog's answer must be set up before ShiftF2Click, which runs the dialogs before it returns.
TEST_F(DebtAct, FormaActsFromThePickedTemplateAndACancelProducesNothing)
{
    card("2410", "SPAUDA");
    const QString own = vxtest::writeCellsTemplate(GeneralFolder + QStringLiteral("Mano.xlsx"),
                                                   {{1, 1, QStringLiteral("@CUSTOMER.NAME")}});
    const auto options = [](int aKind, bool aOk) {
        whenShown<TDrCrCtrlF2Form>([=](TDrCrCtrlF2Form& o) {
            QCoreApplication::sendPostedEvents(&o, WM_AFTERCREATE);
            // Choice 2 leads on to the file picker; choice 1 is the act from the shared folder's
            // template.
            o.rgType->button(aKind)->click();
            if (aOk)
                o.Button(bbiCOPY)->click();
            else
                o.reject();
        });
    };
    const auto pick = [&own](bool aOk) {
        whenShown<TFileSelectForm>([=](TFileSelectForm& picker) {
            EXPECT_EQ(picker.eName->text(), "*.xlsx");
            // The name is filled in before a cancel as well, so the second round proves that a
            // cancelled picker is obeyed even with a valid template in its field.
            picker.sFileName->setText(own);
            if (aOk)
                picker.OKClick();
            else
                picker.reject();
        });
    };
    options(1, false);
    form->ShiftF2Click(form->Button(bbiEXCEL));
    options(2, true);
    pick(false);
    form->ShiftF2Click(form->Button(bbiEXCEL));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFile::exists(actFile(TemplateOutputKind::Spreadsheet)));

    options(2, true);
    pick(true);
    form->ShiftF2Click(form->Button(bbiEXCEL));
    ASSERT_EQ(opened, QStringList{actFile(TemplateOutputKind::Spreadsheet)});
    EXPECT_EQ(vxtest::readWithOpenpyxl(opened[0])["cells"].toObject()["Aktas!A1"].toObject()["v"].toString(),
              "UAB Spaudos namai Vilniuje");
}

TEST_F(DebtAct, ATemplateThatCannotBeReadOpensNothingAndGivesTheCardBack)
{
    card("2410", "SPAUDA");
    // Checked first, so that finding the button enabled after the failure means it was given back.
    ASSERT_TRUE(form->Button(bbiPDF)->isEnabled());
    QFile broken(spool.filePath("sugadintas.xlsx"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("ne skaičiuoklė");
    broken.close();
    // Two ways to fail: a file that does not exist and one that exists but is not a workbook. Both
    // must raise the workbook error naming the file, and the second turn also shows that the form
    // can start an act again after the first failure.
    for (const QString& file : {spool.filePath("nera.xlsx"), broken.fileName()}) {
        SCOPED_TRACE(file.toStdString());
        try {
            form->ReconciliationAct(form->Button(bbiPDF), file);
            ADD_FAILURE() << "made an act";
        } catch (const vx::EWorkbookError& e) {
            EXPECT_TRUE(e.message().contains(QFileInfo(file).fileName())) << e.message().toStdString();
        }
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("GroupBox1"))->isEnabled());
        EXPECT_TRUE(form->Button(bbiEXCEL)->isEnabled());
        EXPECT_TRUE(form->Button(bbiPDF)->isEnabled());
        EXPECT_TRUE(form->NavPanel->isEnabled());
        // The act's working objects must be released and their pointers cleared on the failure
        // path too, along with the running flag.
        EXPECT_EQ(form->prtList, nullptr);
        EXPECT_EQ(form->Xls, nullptr);
        EXPECT_FALSE(form->actRunning);
    }
}

TEST_F(DebtAct, AFileTheDesktopCannotOpenIsToldWithWhereItIs)
{
    card("2410", "SPAUDA");
    // Replaces the fixture's recording opener with one that fails, so opened stays out of this
    // test.
    vx::setShellOpener([](const QString&) { return false; });
    // Drops earlier messages, so the count of one below belongs to this act alone.
    boxes.clear();
    form->ReconciliationAct(form->Button(bbiEXCEL), cellsTemplate({{1, 1, QStringLiteral("@15")}}));
    const QString workbook = actFile(TemplateOutputKind::Spreadsheet);
    EXPECT_TRUE(QFile::exists(workbook));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().front().contains(workbook)) << boxes.texts().front().toStdString();
}

TEST_F(DebtAct, AControlAccountMissingFromTheChartEndsTheActBeforeTheTemplateIsRead)
{
    {
        // The extra card is on 2419 while the act is started from 2410. The act looks at the
        // customer's other accounts too, so the missing one stops it although it isn't the one
        // shown.
        vx::TransactionScope written(file(dbCUST));
        debts.addCard('C', "2419", "SPAUDA", "90");
        debts.addLine('C', "2419", "SPAUDA", 1, 20240107, units(5), 0, {.Doc = "X-1"});
        written.Commit();
    }
    card("2410", "SPAUDA");
    try {
        // The template does not exist either. If it were read first, the error would be about
        // nera.xlsx and the check for "2419" would fail, which is how the order is proved.
        form->ReconciliationAct(form->Button(bbiEXCEL), spool.filePath("nera.xlsx"));
        ADD_FAILURE() << "made an act";
    } catch (const EVexadorException& e) {
        EXPECT_TRUE(e.message().contains("2419")) << e.message().toStdString();
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFile::exists(actFile(TemplateOutputKind::Spreadsheet)));
    EXPECT_TRUE(form->Button(bbiEXCEL)->isEnabled());
    EXPECT_FALSE(form->actRunning);
}

}  // namespace
