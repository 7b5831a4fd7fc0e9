// The debt card's print-outs as text: fixture templates stored in the legacy code page
// (fields, widths, directives, blocks, "Terminas", the amount in words), the plain listing
// with and without the other cards' balance and with "Tik neapmokėtus", the side of a print
// from its own card, the template's file errors, the options dialog and the print button.
#include "debts/DrCr_Dlg.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "debts/DebtCardFixture.h"
#include "debts/DrCrCtrlF2.h"
#include "shell/MessageHook.h"
#include "shell/Report.h"
#include "shell/Run.h"
#include "shell/ShippedTemplates.h"
#include "shell/mmDropDownPanel.h"
#include "support/QtPrint.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using vxtest::units;

// Holds two customers with known cards and one form that is opened on first use. A test picks a
// card and its options with print, then reads the text from DebtPrintRows, directly or through
// rows, so no printer or viewer is needed except in the print button's test.
class DebtPrint : public vxtest::DebtCardFixture {
protected:
    void SetUp() override
    {
        DebtCardFixture::SetUp();
        vx::TransactionScope written(file(dbCUST));
        debts.addCustomer({.Code = "SPAUDA", .Name = "UAB Spaudos namai Vilniuje"});
        debts.addCustomer({.Code = "GRAZA", .Name = "Graža"});
        // The default print range ends on 29 February, between the two due dates. With the term
        // option on, the first invoice is therefore overdue and the second is not.
        debts.addInvoice("SP-1", "SPAUDA", 20240105, 10);  // due 15 January
        debts.addInvoice("SP-2", "SPAUDA", 20240210, 30);  // due 11 March
        // The card's balance runs 100, 60, 310. The tests on opening, closing and overdue amounts
        // rest on these three lines.
        debts.addCard('C', "2410", "SPAUDA", "90");
        debts.addLine('C', "2410", "SPAUDA", 1, 20240105, units(100), 0, {.DocKind = dbINVC, .Doc = "SP-1"});
        debts.addLine('C', "2410", "SPAUDA", 2, 20240120, 0, units(40), {.Doc = "MP-1"});
        debts.addLine('C', "2410", "SPAUDA", 3, 20240210, units(250), 0, {.DocKind = dbINVC, .Doc = "SP-2"});
        // Paid beyond its debt: 100 - 150 leaves -50, the negative balance that some tests need.
        // Its lines name no invoice kind.
        debts.addCard('C', "2410", "GRAZA", "90");
        debts.addLine('C', "2410", "GRAZA", 1, 20240110, units(100), 0, {.Doc = "SF-9"});
        debts.addLine('C', "2410", "GRAZA", 2, 20240115, 0, units(150), {.Doc = "MP-9"});
        written.Commit();
        ASSERT_TRUE(folder.isValid());
    }
    // What the company owes the customer, on a card of its own.
    void addCreditorCard()
    {
        // Added by the tests that need it and not in SetUp, because a second card changes the
        // sums: the 500 here against 310 on the debtor card leave 190 owed by the company.
        debts.addCard('C', "4430", "SPAUDA", "2410");
        debts.addLine('C', "4430", "SPAUDA", 1, 20240103, units(500), 0, {.Doc = "P-7"});
    }
    void TearDown() override
    {
        // The form goes before the base fixture takes down what it was opened on. Deleting null is
        // harmless for a test that never opened the form.
        delete form;
        DebtCardFixture::TearDown();
    }

    // The card shown with the print's options set.
    void print(const char* aAccount, const char* aCode, bool aTerm = false, bool aUnpaid = false,
               int32_t aFrom = 20240101, int32_t aTo = 20240229)
    {
        // One form serves the whole test, so a second call switches the card on the same form, as
        // a user would.
        if (!form)
            form = open();
        show(form, aAccount, aCode);
        // Prints nothing by itself: it sets what the options dialog would set, and DebtPrintRows
        // reads it from the form. The default range covers every line that SetUp adds.
        form->ftDate = {aFrom, aTo};
        form->termFlag = aTerm;
        form->upFlag = aUnpaid;
    }
    QString templateFile(const QStringList& aLines)
    {
        // A new file name for each call, so a test can fill several templates without one
        // overwriting another.
        const QString name = folder.filePath(QStringLiteral("T%1.FRM").arg(++templates_));
        QFile f(name);
        // An EXPECT, because the ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Lines are stored in the legacy code page with CR LF ends, so letters such as ž and ė are
        // converted on the way out and must come back whole in the rows.
        for (const QString& line : aLines)
            f.write(String2Kbl(line) + "\r\n");
        return name;
    }
    // The 1 asks for a print from a template file; 0 with an empty name is the plain listing. The
    // form must already exist, so print comes first.
    QStringList rows(const QStringList& aTemplate) { return form->DebtPrintRows(1, templateFile(aTemplate)); }

    // Removes itself and the templates in it when the fixture is destroyed.
    QTemporaryDir folder;
    TDrCrForm* form = nullptr;
    int templates_ = 0;
};

TEST_F(DebtPrint, ATemplateWithoutTagsComesBackRightTrimmed)
{
    print("2410", "SPAUDA");
    // Trailing blanks go and leading ones stay, and a line of blanks becomes an empty row rather
    // than being dropped. The @ in the mail address starts no known tag, so it is printed as text.
    EXPECT_EQ(rows({"Gerbiamieji,   ", "", "     ", "  Ačiū | --- ", "el. paštas: info@spauda.lt"}),
              (QStringList{"Gerbiamieji,", "", "", "  Ačiū | ---", "el. paštas: info@spauda.lt"}));
}

TEST_F(DebtPrint, AFieldIsItsTagAndTheBlanksAfterIt)
{
    print("2410", "SPAUDA");
    // The tag's 14 characters and 3 blanks make a field of 17, which cuts the name after "namai".
    // The numbered tag is padded to the same width and gives the same result. Lower case is not a
    // tag. The customer has no contact, so that field stays as 17 blanks and the next tag keeps
    // its column.
    EXPECT_EQ(rows({"[@CUSTOMER.NAME   ] kodas", "[@15              ] kodas", "[@customer.name]",
                    "@CUSTOMER.CONTACT@CUSTOMER.NAME"}),
              (QStringList{"[UAB Spaudos namai] kodas", "[UAB Spaudos namai] kodas", "[@customer.name]",
                           QString(17, u' ') + "UAB Spaudos namai Vilniuje"}));
    // A short name leaves blanks; the text after the field keeps its column.
    print("2410", "GRAZA");
    // Five letters and twelve blanks fill the same 17 columns.
    EXPECT_EQ(rows({"[@CUSTOMER.NAME   ] kodas"}), QStringList{"[Graža            ] kodas"});
}

TEST_F(DebtPrint, TheWidthDirectiveSetsEveryLineAndIsNotPrinted)
{
    print("2410", "SPAUDA");
    // A tag at the end of a line reaches to the line width.
    EXPECT_EQ(rows({"Kl: @15"}), QStringList{"Kl: UAB Spaudos namai Vilniuje"});
    // The directive stands below the line it shortens, so it must be found before any line is
    // filled. "Kl: " and 16 characters of the name make 20. The second directive has no number: it
    // is not printed either and leaves the 20 in force.
    EXPECT_EQ(rows({"Kl: @15", "@WIDTH= 20", "@WIDTH=x"}), QStringList{"Kl: UAB Spaudos nama"});
}

TEST_F(DebtPrint, AHeaderTagTwiceOnALineIsFilledAtBothPlaces)
{
    print("2410", "SPAUDA");
    const QString to = IntDate2Str4(20240229);
    // The shorter of the two fields is 10 wide. A longer date would be cut there, while
    // leftJustified does not cut, and the expected text would be wrong.
    ASSERT_LE(to.size(), 10);
    // The same tag fills two fields of different width, 11 and 10, each padded to its own size.
    EXPECT_EQ(rows({"@06        iki @06       ; @TO.DATE"}),
              QStringList{to.leftJustified(11) + "iki " + to.leftJustified(10) + "; " + to});
}

TEST_F(DebtPrint, LineBlocksGoOverThePreparedLinesFromTheFromDate)
{
    // The from-date lies a day before the first line, so all three lines fall in the range.
    print("2410", "SPAUDA", false, false, 20240104);
    const QString name = QStringLiteral("UAB Spaudos namai Vilniuje");
    const QString paid = QStringLiteral("2024.01.20");
    const QStringList got =
        rows({"Eilutės:", "@LINE.#|@LINE.DOCUMENT       |@LINE.DB.AMOUNT|@LINE.CR.AMOUNT|", "Tik mokėjimai:",
              "@27 @LINE.CR.DATE  @LINE.CR.AMOUNT @27 @34 @15", "Pabaiga"});
    // A payment leaves the debit fields blank and a debt the credit fields. In the second block
    // the line number is filled at its first place and left blank at its second, unlike a header
    // tag. The 39 blanks are 15 for the date, 16 for the amount and 8 for the two short fields
    // after them. The name is a header value, yet it appears on every row of the block.
    EXPECT_EQ(got, (QStringList{
                       "Eilutės:",
                       "      1|SP-1                 |100,00         |               |",
                       "      2|MP-1                 |               |40,00          |",
                       "      3|SP-2                 |250,00         |               |",
                       "Tik mokėjimai:",
                       "   1" + QString(39, u' ') + name,
                       "   2" + paid.leftJustified(15) + QStringLiteral("40,00").leftJustified(16) + QString(8, u' ') + name,
                       "   3" + QString(39, u' ') + name,
                       "Pabaiga",
                   }))
        << qPrintable(got.join(u'\n'));
    // A block with no line between F and T leaves nothing of its template line.
    print("2410", "SPAUDA", false, false, 20240301, 20240331);
    // The rows around the block close up, with no empty row in between.
    EXPECT_EQ(rows({"A", "@LINE.# @LINE.DATE", "B"}), (QStringList{"A", "B"}));
}

// A line's dates print with four-digit years wherever the field holds them; a numbered tag laid
// out for the two-digit year keeps the date whole in it, and the column after it stays.
TEST_F(DebtPrint, RegressLineDatesPrintFourDigitYearsWhereTheyFit)
{
    // With the term option on, the payment of 40 is netted on the first invoice, which is why that
    // row also has a credit side date to print.
    print("2410", "SPAUDA", true, false, 20240104);
    const struct {
        const char* name;
        const char* line;
        const char* first;
    } cases[] = {
        {"a named tag", "@LINE.DATE|", "2024.01.05|"},
        {"a numbered tag as wide as the date", "@28       |", "2024.01.05|"},
        {"a numbered tag for the two-digit year", "@28     |", "24.01.05|"},
        {"the debit side's date", "@LINE.DB.DATE|", "2024.01.05   |"},
        {"the credit side's date, a payment netted on it", "@LINE.CR.DATE|", "2024.01.05   |"},
        {"the due date", "@LINE.PAYMENT.DATE|", "2024.01.15        |"},
    };
    for (const auto& c : cases) {
        // Row 0 belongs to the invoice of 5 January. Its due date is ten days later, and the
        // credit side shows the invoice's own date, not the payment's 20 January. A field wider
        // than the date is filled up with blanks.
        const QStringList got = rows({QString::fromLatin1(c.line)});
        ASSERT_FALSE(got.isEmpty()) << c.name;
        EXPECT_EQ(got[0], QString::fromLatin1(c.first)) << c.name;
    }
}

TEST_F(DebtPrint, TermLeavesOutWhatIsNotYetDue)
{
    print("2410", "SPAUDA", true);
    const QStringList got = rows({"@LINE.DOCUMENT       @LINE.PAYMENT.DATE @LINE.LOAN.DB @LINE.LOAN.CR",
                                  "Pradelsta @ENDING_BALANCE.EXPIRED", "Nesuėjo   @ENDING_BALANCE.NOT"});
    // The payment of 40 stays on SF-1; SF-2 is due only in March.
    ASSERT_EQ(got.size(), 3) << qPrintable(got.join(u'\n'));
    // simplified() folds runs of blanks, so this test is about the values and not the columns.
    EXPECT_EQ(got[0].simplified(), "SP-1 2024.01.15 100,00 40,00") << qPrintable(got[0]);
    // Overdue is 100 less the 40 paid on it. The 250 of the second invoice is counted apart as not
    // yet due.
    EXPECT_EQ(got[1].simplified(), "Pradelsta 60,00");
    EXPECT_EQ(got[2].simplified(), "Nesuėjo 250,00");
}

TEST_F(DebtPrint, TheSideOfAPrintIsThatOfItsOwnCard)
{
    addCreditorCard();  // its line comes first: the side of no print depends on the order of lines
    // The tag has 18 characters and 4 blanks follow it, which makes the field 22 wide.
    const QString owed = QStringLiteral("190,00").leftJustified(22);  // a value stands from its field's start
    // From the creditor card: the company owes 190 net, shown as the debt on its side.
    print("4430", "SPAUDA", true);
    EXPECT_EQ(rows({"@ENDING_BALANCE.DB    |@ENDING_BALANCE.CR    |"}), QStringList{owed + "|" + owed + "|"});
    // From the debtor card the same sums leave the debit side blank.
    print("2410", "SPAUDA", true);
    EXPECT_EQ(rows({"@ENDING_BALANCE.DB    |@ENDING_BALANCE.CR    |"}),
              QStringList{QString(22, u' ') + "|" + owed + "|"});
}

TEST_F(DebtPrint, TheWordsOfANegativeBalanceLeaveTheBalanceForTheTagsAfterThem)
{
    print("2410", "GRAZA");
    // The words are for 50 without its sign. The field holds just the first word and the rest goes
    // on to a row of its own, so three printed template lines give four rows.
    const QStringList got =
        rows({"@WIDTH=40", "Suma: @40          |", "Kreditas @ENDING_BALANCE.CR", "Debetas @ENDING_BALANCE.DB|"});
    ASSERT_EQ(got.size(), 4) << qPrintable(got.join(u'\n'));
    EXPECT_EQ(got[0], "Suma: Penkiasdešimt");
    EXPECT_FALSE(got[1].trimmed().isEmpty());
    EXPECT_LE(got[1].size(), 40);
    // Follows the words in the template, so it would go wrong if dropping the sign for them had
    // changed the balance itself: -50 still belongs to the credit side, and the debit field below
    // stays blank.
    EXPECT_EQ(got[2], "Kreditas 50,00");
    EXPECT_EQ(got[3], "Debetas " + QString(18, u' ') + "|");
}

TEST_F(DebtPrint, ThePlainListingShowsTheOtherCardsAfterVs)
{
    addCreditorCard();
    // Starting on 10 January puts the invoice of the 5th before the range. It is no longer listed
    // but makes up the opening balance of 100, while the closing balance is still 310.
    print("2410", "SPAUDA", false, false, 20240110);
    const QStringList got = form->DebtPrintRows(0, {});
    const QString text = got.join(u'\n');
    EXPECT_TRUE(got.first().startsWith("-----")) << qPrintable(text);
    EXPECT_EQ(got[2], "Name:    UAB Spaudos namai Vilniuje") << qPrintable(text);
    EXPECT_TRUE(text.contains("Balance: 100,00")) << qPrintable(text);
    // The two cards are shown side by side and not netted: 310 here, 500 on the creditor card.
    EXPECT_TRUE(text.contains("Balance: 310,00 vs. 500,00"))
        << qPrintable(text);
    // The expected text is taken from the form's own list, so the listing must show a line just as
    // the screen does.
    EXPECT_TRUE(text.contains(form->lbLines->item(1)->text()));
    EXPECT_TRUE(text.contains(form->lbLines->item(2)->text()));
    EXPECT_FALSE(text.contains(form->lbLines->item(0)->text())) << "before F";

    print("2410", "GRAZA");
    const QString graza = form->DebtPrintRows(0, {}).join(u'\n');
    // The line break right after the amount shows that nothing follows it: this customer has no
    // other card.
    EXPECT_TRUE(graza.contains("Balance: -50,00\n")) << qPrintable(graza);
    EXPECT_FALSE(graza.contains(" vs. "));
}

TEST_F(DebtPrint, UnpaidOnlyInThePlainListing)
{
    debts.addCard('C', "2410", "GAMA2", "90");
    debts.addLine('C', "2410", "GAMA2", 1, 20240110, units(100), 0, {.Doc = "SF-20"});
    debts.addLine('C', "2410", "GAMA2", 2, 20240112, 0, units(100), {.Doc = "MP-20"});
    debts.addLine('C', "2410", "GAMA2", 3, 20240115, units(70), 0, {.Doc = "SF-21"});
    debts.addCustomer({.Code = "GAMA2"});
    // The payment covers the first invoice in full, so both leave the listing, and the later debt
    // of 70 is what remains open.
    print("2410", "GAMA2", false, true);
    const QString text = form->DebtPrintRows(0, {}).join(u'\n');
    EXPECT_FALSE(text.contains("SF-20")) << qPrintable(text);
    EXPECT_FALSE(text.contains("MP-20"));
    EXPECT_TRUE(text.contains("SF-21"));
}

TEST_F(DebtPrint, ATemplateThatCannotBeReadNamesItsFile)
{
    print("2410", "SPAUDA");
    const struct {
        QString file;
        int code;
    } cases[] = {{folder.filePath("NERA.FRM"), 2}, {folder.filePath("NERA/NERA.FRM"), 3}, {folder.path(), 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        try {
            form->DebtPrintRows(1, c.file);
            // Reached when nothing was thrown; without it a template read without an error would
            // pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), c.code);
            EXPECT_TRUE(e.message().contains(c.file)) << qPrintable(e.message());
        }
    }
}

TEST_F(DebtPrint, TheOptionsOfferTermOnlyForATemplate)
{
    int32_t from = 20240101, to = 0;
    int kind = 0, term = 0, paid = 0;
    auto* options = new TDrCrCtrlF2Form(nullptr, from, to, kind, term, paid);
    // No event loop runs here, so the event the form posts to itself on creation is delivered by
    // hand. The checks on the buttons come after it.
    QCoreApplication::sendPostedEvents(options, WM_AFTERCREATE);
    EXPECT_EQ(options->windowTitle(), "Spausdinti skolas");
    EXPECT_EQ(options->rgType->checkedId(), 0);
    EXPECT_FALSE(options->rgTerm->button(1)->isEnabled());
    options->rgType->button(1)->click();
    EXPECT_TRUE(options->rgTerm->button(1)->isEnabled());
    options->rgTerm->button(1)->click();
    options->rgNotPaid->button(1)->click();
    // Going back to the plain listing must clear the term choice, not just disable it; otherwise a
    // hidden 1 would be returned.
    options->rgType->button(0)->click();
    EXPECT_EQ(options->rgTerm->checkedId(), 0) << "back to \"Ne\"";
    EXPECT_TRUE(options->dtToDate->Date().isNull()) << "a card without lines has no to-date";
    // The switch to another template kind does not bring the cleared term choice back, so term is
    // expected as 0 below, while the unpaid choice survives.
    options->rgType->button(2)->click();
    options->dtToDate->setDate(QDate(2023, 12, 31));  // before the from-date: taken as it is
    // The dialog holds references to the caller's variables, so the choices are read from kind,
    // term, paid, from and to after this click.
    options->Button(bbiCOPY)->click();
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(term, 0);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(from, 20240101);
    EXPECT_EQ(to, 20231231);
    delete options;

    // The value passed in also decides what is offered: starting from 1 leaves the plain listing
    // disabled.
    kind = 1;  // a caller without the plain print
    options = new TDrCrCtrlF2Form(nullptr, from, to, kind, term, paid);
    QCoreApplication::sendPostedEvents(options, WM_AFTERCREATE);
    EXPECT_EQ(options->rgType->checkedId(), 1);
    EXPECT_FALSE(options->rgType->button(0)->isEnabled());
    delete options;
}

TEST_F(DebtPrint, ThePrintButtonShowsTheReconciliationTextInReport1009)
{
    QFile reconcil(GeneralFolder + "RECONCIL.FRM");
    ASSERT_TRUE(reconcil.open(QIODevice::WriteOnly));
    reconcil.write(String2Kbl("Skola @ENDING_BALANCE.DB") + "\r\n");
    // Closed before the click, so that the text is on disk when the form reads the template.
    reconcil.close();
    print("2410", "SPAUDA");
    // Must be queued before the click on the print button, which does not return until the options
    // dialog is closed. The timer fires inside that dialog's event loop, finds it among the top
    // level windows and answers it.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* options = qobject_cast<TDrCrCtrlF2Form*>(w)) {
                QCoreApplication::sendPostedEvents(options, WM_AFTERCREATE);
                options->rgType->button(1)->click();
                options->Button(bbiCOPY)->click();
            }
    });
    form->Button(bbiPRINT)->click();
    // The viewer stays open after the click has returned, so it is looked up by type and deleted
    // at the end of the test.
    TReportForm* viewer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<TReportForm*>(w))
            viewer = r;
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "SPAUDA skola");
    EXPECT_EQ(viewer->ReportNo, 1009);
    EXPECT_EQ(viewer->ReportFont().family(), "DejaVu Sans Mono");
    ASSERT_EQ(viewer->sgReportLines.RowCount(), 2);
    EXPECT_TRUE(viewer->sgReportLines.Cells(1, 0).startsWith("Skola ")) << qPrintable(viewer->sgReportLines.Cells(1, 0));
    // The header is usable again once the print is done.
    EXPECT_TRUE(form->gbHeader->isEnabled());
    delete viewer;
}

TEST_F(DebtPrint, TheShippedTemplatesFillEveryTag)
{
    // Gives the templates a card on the other side as well, so their fields for it have something
    // to show.
    addCreditorCard();
    vx::layShippedTemplates(GeneralFolder);
    for (const char* name : {"RECONCIL.FRM", "REMIND.FRM"}) {
        SCOPED_TRACE(name);
        // The reminder is printed with the term option on and the reconciliation without it.
        print("2410", "SPAUDA", QByteArray(name) == "REMIND.FRM");
        const QString text = form->DebtPrintRows(1, GeneralFolder + name).join(u'\n');
        // An @ left in the text would be a tag that was not recognised. The check relies on these
        // templates having no @ in their plain text.
        EXPECT_FALSE(text.contains(u'@')) << qPrintable(text);
        EXPECT_TRUE(text.contains("UAB Spaudos namai Vilniuje")) << qPrintable(text);
    }
}

}  // namespace
