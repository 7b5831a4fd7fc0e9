// The series renumbering offscreen: the creation over the invoice file, the enabling rule,
// the new numbers carried into the lines, stock lines, debt lines and journal descriptions,
// the question on a taken number, the number that grows too long, a refused right, and a
// failing write anywhere in a run leaving each invoice wholly under one number.
#include "InvoiceFormFixture.h"

#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "data/Prod_Dat.h"
#include "sales/InvRenum.h"
#include "sales/InvRenumRun.h"
#include "shell/AccessGate.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/mmDropDownPanel.h"
#include "support/BtrieveFault.h"
#include "support/LookupText.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <map>
#include <optional>
#include <string>

namespace {

using vxtest::InvoiceForm;
using vxtest::units;

struct InvRenumJournal {
    int32_t Date;
    QStringList Lines;
};

// Works on one dialog at a time over a small set of invoices. The list helpers read a number from
// each record of one file, and the tests compare those lists by position, so the order in which
// addInvoices() adds records is part of what they expect: a record added in the middle would shift
// the expected lists and the fixed indexes of the failed write test.
class InvRenumTest : public InvoiceForm {
protected:
    // 0012 of 10 March with a line of card A, its stock line, a debt line of its date and
    // one of the next day; " 17" of 12 March without lines; X-5 of 11 March; journal
    // headers of 10 and 11 March naming 0012 and 00125.
    void addInvoices()
    {
        // The receipt of 10 units names no document, so stockDocs() begins with an empty text and
        // the line of 0012 comes second.
        const product_header_record_type a = products.addCard("2010", "A", "S");
        products.addLine(a, {.Kind = '+', .Date = 20240101, .Units = 10, .Cost = 100});
        products.addLine(a, {.Kind = 'F', .Date = 20240310, .Units = 3, .Cost = 100, .Customer = "PIRK", .Doc = "0012"});
        // 00125 begins with 0012, so a renumbering that matched the start of a number instead of
        // the whole of it would change this line too.
        products.addLine(a, {.Kind = 'F', .Date = 20240310, .Units = 1, .Cost = 100, .Customer = "PIRK", .Doc = "00125"});
        addInvoice({.Code = "0012", .Date = 20240310}, {{.ProdCode = "A", .Units = 3, .Price = 1000}});
        addInvoice({.Code = "X-5", .Date = 20240311});
        addInvoice({.Code = " 17", .Date = 20240312}, {{.ProdCode = "", .Units = 1, .Price = 500, .Name = "Paslauga"}});
        customers.addLine('D', "2410", "PIRK", 1, 20240310, units(30), 0, {.DocKind = dbINVC, .Doc = "0012"});
        // Same number but a day after the invoice: the debt line must agree in date as well as in
        // number to be carried along.
        customers.addLine('D', "2410", "PIRK", 2, 20240311, units(30), 0, {.DocKind = dbINVC, .Doc = "0012"});
        customers.addLine('D', "2410", "PIRK", 3, 20240312, units(5), 0, {.DocKind = dbINVC, .Doc = " 17"});
        // The number stands in two description lines of one header; the run is expected to change
        // the first and leave "Dar 0012".
        addJournalHeader(20240310, {"Sąskaita 0012 už prekes", "Dar 0012", ""});
        addJournalHeader(20240310, {"Sąskaita 00125", "", ""});
        addJournalHeader(20240311, {"Sąskaita 0012", "", ""});
        addJournalHeader(20240312, {"Pardavimas", "Sąskaita 17", ""});
    }
    void addJournalHeader(int32_t aDate, const std::vector<const char*>& aLines)
    {
        // The header starts zeroed, so description lines not given stay empty. The callers pass
        // three texts, the number journalLines() reads back.
        gl_trans_header_record_type h{};
        h.TransDate = aDate;
        for (std::size_t i = 0; i < aLines.size(); ++i)
            h.Description[i].setText(QString::fromUtf8(aLines[i]));
        insert(dbGLTH, h);
    }
    TInvoiceRenumerationForm* openRenum()
    {
        // The old dialog goes before the new one is made. Its deletion clears the QPointer, so
        // when the constructor throws, renum_ is left null and the next call deletes nothing.
        delete renum_;
        renum_ = new TInvoiceRenumerationForm(&main_);
        return renum_;
    }
    static void ready(TInvoiceRenumerationForm& f, const QString& aSeries = QStringLiteral("AB-"))
    {
        // The series is set before the click handler is called, since that handler decides from
        // both the series and the answer whether the run button is enabled.
        f.rzeSerial->setText(aSeries);
        vx::TLedgerRunForm::SetAnswer(f.rgCheckArchive, true);
        f.rgCheckArchiveClick();
    }
    QStringList invoiceNumbers()
    {
        QStringList out;
        for (const auto& h : customers.all<invoice_header_record_type>(dbINVC))
            out << h.InvCode.text();
        return out;
    }
    QStringList lineNumbers()
    {
        QStringList out;
        for (const auto& l : customers.all<invoice_detail_record_type>(dbINLN))
            out << l.InvCode.text();
        return out;
    }
    QStringList stockDocs()
    {
        QStringList out;
        for (const auto& l : customers.all<product_line_record_type>(dbPDLN))
            out << l.Doc.Code.text();
        return out;
    }
    QStringList debtDocs()
    {
        QStringList out;
        for (const auto& l : customers.all<drcr_line_record_type>(dbDCLN))
            out << l.Doc.Code.text();
        return out;
    }
    std::vector<QStringList> journalLines()
    {
        std::vector<QStringList> out;
        for (const auto& h : customers.all<gl_trans_header_record_type>(dbGLTH))
            out.push_back({h.Description[0].text(), h.Description[1].text(), h.Description[2].text()});
        return out;
    }
    // The raw records of the five files a run may write, one after another. Two equal results mean
    // that no byte, record or order changed in any of them, which is how the tests show that a run
    // did nothing.
    std::vector<QByteArray> store()
    {
        std::vector<QByteArray> all;
        for (db_type db : {dbINVC, dbINLN, dbPDLN, dbDCLN, dbGLTH})
            for (QByteArray& r : records(db))
                all.push_back(r);
        return all;
    }
    // Puts each file back to its saved records, inserted in their saved order, so that checks by
    // index still meet the same invoices.
    void restore(const std::map<db_type, std::vector<QByteArray>>& aFiles)
    {
        for (const auto& [db, rows] : aFiles) {
            clearFile(db);
            for (const QByteArray& r : rows)
                insertRecord(db, r.constData());
        }
    }

    // The dialog is a child of main_, which may delete it first; the QPointer then reads null
    // instead of dangling.
    QPointer<TInvoiceRenumerationForm> renum_;
};

TEST_F(InvRenumTest, IsRegisteredRefusesAnEmptyFileAndSpansTheInvoices)
{
    EXPECT_NE(RegisteredDialog(QStringLiteral("TInvoiceRenumerationForm")), nullptr);
    try {
        // With no invoice there is no date range to offer, so the constructor itself throws 1020.
        // FAIL() leaves the test at once if it does not.
        openRenum();
        FAIL() << "made without an invoice";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), EVexadorException(1020, QStringLiteral("Sąskaitos")).message());
    }
    addInvoices();
    TInvoiceRenumerationForm* f = openRenum();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Sąskaitų serijalizavimas"));
    // The range comes from the invoices themselves: those of 10, 11 and 12 March give 10 to 12
    // March.
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 3, 10));
    EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 3, 12));
    EXPECT_FALSE(vx::TLedgerRunForm::AnsweredYes(f->rgCheckArchive));
    EXPECT_EQ(f->rgCheckArchive->palette().color(QPalette::Window), vx::kPinkColor);

    // A date button lists the invoices from its date; a double click takes the chosen one's.
    f->dtFrDate->SetDate(QDate(2024, 3, 11));
    f->OpenInvoices(f->dtFrDate);
    ASSERT_EQ(f->OpenBrowser(), f->LookupInv);
    ASSERT_FALSE(f->LookupInv->RecList().empty());
    f->CloseBrowser(true);
    EXPECT_EQ(f->OpenBrowser(), nullptr);
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 3, 11)) << "X-5 of 11 March is the first listed";
}

TEST_F(InvRenumTest, TheDateListsOpenByTheirButtonsAndPickByKeysOrADoubleClick)
{
    addInvoices();
    TInvoiceRenumerationForm* f = openRenum();
    f->show();
    // Offscreen no window is activated by a user, and QApplication::focusWidget() needs an active
    // one to report the list's focus below.
    QApplication::setActiveWindow(f);
    TLookupListView* list = f->LookupInv;
    constexpr int number = 1;
    f->dtFrDate->SetDate(QDate(2024, 3, 10));

    QTest::mouseClick(f->sbFrDate, Qt::LeftButton);
    ASSERT_EQ(f->OpenBrowser(), list);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_TRUE(list->isVisible());
    // The field's corner is mapped into the list's parent because geometry() is given in the
    // parent's coordinates.
    EXPECT_TRUE(list->geometry().contains(f->dtFrDate->mapTo(list->parentWidget(), QPoint(1, 1))))
        << "the list stands over the fields";
    EXPECT_EQ(vxtest::chosenCell(list, number), QStringLiteral("0012"));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(vxtest::chosenCell(list, number), QStringLiteral("X-5"));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(f->OpenBrowser(), nullptr);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 3, 11));

    // Esc is the list's: the dialog stays, and so does the date.
    QTest::mouseClick(f->sbToDate, Qt::LeftButton);
    ASSERT_EQ(f->OpenBrowser(), list);
    // Moves the choice from " 17" of 12 March to X-5 of 11 March; if Esc took the chosen row, the
    // date would change and the check below would see it.
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(f->OpenBrowser(), nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 3, 12));

    QTest::mouseClick(f->sbToDate, Qt::LeftButton);
    ASSERT_EQ(f->OpenBrowser(), list);
    QCoreApplication::processEvents();  // the list fills its rows once laid out
    const int row = vxtest::rowReading(list, number, QStringLiteral("X-5"));
    ASSERT_GE(row, 0);
    vxtest::doubleClickRow(list, row);
    EXPECT_EQ(f->OpenBrowser(), nullptr);
    EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 3, 11));
}

TEST_F(InvRenumTest, RunIsOfferedOnlyWithTaipAndASeries)
{
    addInvoices();
    TInvoiceRenumerationForm* f = openRenum();
    struct Case {
        bool Yes;
        const char* Series;
        bool Enabled;
    };
    // A series of spaces counts as none, while one with a leading space and a letter is enough.
    // Yes and a series are both needed: either alone leaves the button disabled.
    for (const Case c : {Case{false, "AB-", false}, Case{true, "", false}, Case{true, "   ", false},
                         Case{true, "AB-", true}, Case{true, " B", true}}) {
        SCOPED_TRACE(testing::Message() << c.Yes << " '" << c.Series << "'");
        f->rzeSerial->setText(QString::fromLatin1(c.Series));
        vx::TLedgerRunForm::SetAnswer(f->rgCheckArchive, c.Yes);
        f->rgCheckArchiveClick();
        EXPECT_EQ(f->RunButton()->isEnabled(), c.Enabled);
    }
    const std::vector<QByteArray> before = store();
    f->rzeSerial->setText(QStringLiteral("AB-"));
    vx::TLedgerRunForm::SetAnswer(f->rgCheckArchive, false);
    // The handler is called directly, past the disabled button, so the run has to check the answer
    // for itself.
    f->F10Click();
    EXPECT_EQ(store(), before) << "F10 with \"Ne\" runs nothing";
}

TEST_F(InvRenumTest, TheSeriesIsCarriedIntoEverythingThatNamesTheInvoice)
{
    addInvoices();
    TInvoiceRenumerationForm* f = openRenum();
    ready(*f);
    f->F10Click();
    ASSERT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    // X-5 does not begin with a digit and keeps its number. The number " 17" loses its leading
    // space before the series is put in front, giving AB-17 and not "AB- 17".
    EXPECT_EQ(invoiceNumbers(), (QStringList{"AB-0012", "X-5", "AB-17"}));
    EXPECT_EQ(lineNumbers(), (QStringList{"AB-0012", "AB-17"}));
    EXPECT_EQ(stockDocs(), (QStringList{"", "AB-0012", "00125"}));
    EXPECT_EQ(debtDocs(), (QStringList{"AB-0012", "0012", "AB-17"})) << "only the invoice date's line";
    // Four outcomes: the first mention in a header of the invoice's date changes, a second mention
    // in the same header stays, the longer 00125 is not taken for 0012, and a header of another
    // date is left alone.
    EXPECT_EQ(journalLines(), (std::vector<QStringList>{{"Sąskaita AB-0012 už prekes", "Dar 0012", ""},
                                                        {"Sąskaita 00125", "", ""},
                                                        {"Sąskaita 0012", "", ""},
                                                        {"Pardavimas", "Sąskaita AB-17", ""}}));
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("Konvertavimas užbaigtas. Konvertuota 2 Sąskaitų"));
    EXPECT_FALSE(vx::TLedgerRunForm::AnsweredYes(f->rgCheckArchive)) << "the answer goes back to Ne";
    EXPECT_FALSE(f->RunButton()->isEnabled());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Sąskaitų serijalizavimas"));

    // A second run meets only numbers that no longer begin with a digit.
    ready(*f);
    const std::vector<QByteArray> after = store();
    f->F10Click();
    EXPECT_EQ(store(), after);
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("Konvertavimas užbaigtas. Konvertuota 0 Sąskaitų"));
}

TEST_F(InvRenumTest, ATakenNumberIsSkippedOnTaipAndStopsTheRunOnNe)
{
    addInvoices();
    // The number that 0012 would get with the series AB- is already in use, which makes the run
    // ask when it reaches 0012.
    addInvoice({.Code = "AB-0012", .Date = 20240401});
    const QString question = QStringLiteral("Sąskaita 0012 jau yra -> praleisti ir tęsti?");
    {
        const std::vector<QByteArray> before = store();
        TInvoiceRenumerationForm* f = openRenum();
        ready(*f);
        // The answer is queued before F10 because the question comes up inside that call. No turns
        // it into error 1094, shown as a second box and kept in ldError.
        boxes.queueAnswer(vx::mrNo);
        f->F10Click();
        EXPECT_EQ(boxes.texts(),
                  (QStringList{question, EVexadorException(1094, QStringLiteral("Sąskaita 0012")).message()}));
        EXPECT_EQ(f->ldError, 1094);
        EXPECT_EQ(store(), before) << "the run stops before 0012 and the invoices after it";
    }
    // The first half left its question and error in the recorder; they are cleared so that the
    // texts below belong to the second run alone.
    boxes.clear();
    TInvoiceRenumerationForm* f = openRenum();
    ready(*f);
    boxes.queueAnswer(vx::mrYes);
    f->F10Click();
    EXPECT_EQ(boxes.texts(), QStringList{question});
    // 0012 is passed over with its lines and debts, and the run goes on to " 17", so one invoice
    // is counted as converted.
    EXPECT_EQ(invoiceNumbers(), (QStringList{"0012", "X-5", "AB-17", "AB-0012"}));
    EXPECT_EQ(debtDocs(), (QStringList{"0012", "0012", "AB-17"}));
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("Konvertavimas užbaigtas. Konvertuota 1 Sąskaitų"));
}

TEST_F(InvRenumTest, ANumberGrownTooLongStopsBeforeItsInvoice)
{
    addInvoices();
    // Dated as " 17" is and added after it, so the run reaches this number last.
    addInvoice({.Code = "123456", .Date = 20240312});
    TInvoiceRenumerationForm* f = openRenum();
    // Fifteen letters: with 0012 the number has 19 characters and with 17 it has 17, both within
    // 20, but with 123456 it has 21 and the run stops there.
    ready(*f, QStringLiteral("ABCDEFGHIJKLMNO"));
    f->F10Click();
    EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1133, QStringLiteral("Naujas sąskaitos numeris "
                                                                               "\"ABCDEFGHIJKLMNO123456\" ilgesnis "
                                                                               "nei 20 simbolių."))
                                             .message()});
    EXPECT_EQ(invoiceNumbers(), (QStringList{"ABCDEFGHIJKLMNO0012", "X-5", "ABCDEFGHIJKLMNO17", "123456"}))
        << "the invoices before it stay renumbered";
}

TEST_F(InvRenumTest, RefusedRightsRunNothing)
{
    addInvoices();
    const std::vector<QByteArray> before = store();
    // Answers the password prompt with no password, as a user who cancels it; the right asked for
    // is then refused.
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwEDIT, QStringLiteral("EDIT"));
    AccessState[pwEDIT] = kAskPasswordOnFirstUse;
    {
        // The dialog can still be made here, as the editing right is asked for when the run
        // starts; the documents right below is asked for by the constructor.
        TInvoiceRenumerationForm* f = openRenum();
        ready(*f);
        f->F10Click();
        EXPECT_TRUE(boxes.texts().contains(EVexadorException(1025).message())) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_EQ(store(), before);
    }
    vx::PasswordTable(DbAccessPasswords, kDbAccessTypeCount).setPassword(dbpwDOCUMENTS, QStringLiteral("DOK"));
    DbAccessState[dbpwDOCUMENTS] = kAskPasswordOnFirstUse;
    try {
        openRenum();
        ADD_FAILURE() << "made with the documents area refused";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1025);
    }
    // The prompt is not held by the fixture, so it is removed here; left in place, it would refuse
    // passwords in later tests of the same process.
    vx::setPasswordPrompt({});
    AccessState[pwEDIT] = kAskPasswordOnFirstUse;
    DbAccessState[dbpwDOCUMENTS] = kAskPasswordOnFirstUse;
}

TEST_F(InvRenumTest, AFailedWriteLeavesEachInvoiceWhollyUnderOneNumber)
{
    addInvoices();
    std::map<db_type, std::vector<QByteArray>> before;
    for (db_type db : {dbINVC, dbINLN, dbPDLN, dbDCLN, dbGLTH})
        before[db] = records(db);
    // Each invoice's references: all under the old number or all under the new one.
    auto consistent = [this](bool& aFirstDone, bool& aSecondDone) {
        const QStringList inv = invoiceNumbers(), lines = lineNumbers(), stock = stockDocs(), debts = debtDocs();
        const std::vector<QStringList> journal = journalLines();
        aFirstDone = inv[0] == QStringLiteral("AB-0012");
        aSecondDone = inv[2] == QStringLiteral("AB-17");
        EXPECT_EQ(lines[0], aFirstDone ? QStringLiteral("AB-0012") : QStringLiteral("0012"));
        EXPECT_EQ(stock[1], aFirstDone ? QStringLiteral("AB-0012") : QStringLiteral("0012"));
        EXPECT_EQ(debts[0], aFirstDone ? QStringLiteral("AB-0012") : QStringLiteral("0012"));
        EXPECT_EQ(journal[0][0], aFirstDone ? QStringLiteral("Sąskaita AB-0012 už prekes")
                                            : QStringLiteral("Sąskaita 0012 už prekes"));
        EXPECT_EQ(lines[1], aSecondDone ? QStringLiteral("AB-17") : QStringLiteral(" 17"));
        EXPECT_EQ(debts[2], aSecondDone ? QStringLiteral("AB-17") : QStringLiteral(" 17"));
        EXPECT_EQ(journal[3][1], aSecondDone ? QStringLiteral("Sąskaita AB-17") : QStringLiteral("Sąskaita 17"));
    };
    // The N-th update fails, N = 1, 2, ... until the run completes, then each commit.
    int failures = 0, secondFailed = 0;
    bool completed = false;
    // The two kinds are counted apart. A whole run makes nine updates, five for 0012 and four for
    // " 17", and two commits, so the update pass should complete at n = 10 and the commit pass at
    // n = 3; 40 is just a limit that ends the loop if a run never completes.
    for (const char* kind : {"update", "commit"}) {
        completed = false;
        for (int n = 1; n < 40 && !completed; ++n) {
            const std::string spec = std::string(kind) + ':' + std::to_string(n) + ":ioerr";
            SCOPED_TRACE(spec);
            // The pass before may have left one invoice renumbered, so each starts again from the
            // same records and a new dialog.
            restore(before);
            boxes.clear();
            TInvoiceRenumerationForm* f = openRenum();
            ready(*f);
            {
                // The fault lives only in this block, so the files are read back by consistent()
                // without it.
                vxtest::BtrieveFault fault(spec.c_str());
                f->F10Click();
            }
            bool first = false, second = false;
            consistent(first, second);
            // No message box means that the run made fewer than n writes of this kind, so the
            // fault was not met and everything should be renumbered.
            if (boxes.texts().isEmpty()) {
                completed = true;
                EXPECT_TRUE(first && second);
                continue;
            }
            ++failures;
            // Holds whichever invoice failed: the run stops at the first failure, so when 0012
            // fails " 17" is not reached, and when " 17" fails its own changes are undone.
            EXPECT_FALSE(second) << "the failing invoice stays under its old number";
            if (first)
                ++secondFailed;
        }
        EXPECT_TRUE(completed);
    }
    // 0012: header, line, stock line, debt line, journal header; " 17": header, line,
    // debt line, journal header; one commit each.
    EXPECT_EQ(failures, 5 + 4 + 2);
    // Updates 6 to 9 and commit 2 belong to the second invoice. In these five passes 0012 has been
    // committed already and must stay renumbered.
    EXPECT_EQ(secondFailed, 4 + 1) << "the second invoice failed at each of its writes, the first renumbered";
}

}  // namespace
