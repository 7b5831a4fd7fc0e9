// The two transfer dialogs as the user drives them: the captions and words of the five actions,
// the overwrite choice that follows the listed tables, the prefix typed anew, the pick of a set
// (a whole one, one without its card table), the document lists over the set, the right an
// import asks, Execute by F10 and a close during an import.
#include "maintenance/InvImpEx.h"
#include "maintenance/PrchImpX.h"

#include "data/BtrFiles.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Inv_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "shell/AccessGate.h"
#include "shell/ActionTable.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/mmDropDownPanel.h"
#include "maintenance/TransferRecords.h"
#include "support/RunCompany.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace transfer_form_test {

// A set of the folder, open for reading.
struct TransferSetProbe {
    // The folder is joined to "merge" with nothing between, so aFolder has to end in a slash, as
    // the fixture's folder does.
    explicit TransferSetProbe(const QString& aFolder, vx::TransferKind aKind = vx::TransferKind::Purchase)
        : set(aKind)
    {
        set.openForRead(aFolder + QStringLiteral("merge"));
    }
    // Counts the documents in the set through its header table, apart from what the dialog reports
    // in Written.
    int headers() { return set.file(vx::tpHeader).RecordCount(); }
    vx::DocumentTransferFiles set;
};

// Shared ground of the tests: a test company, a folder of its own for the set, and a parent widget
// for the dialogs. A test fills the company, opens a dialog with open(), points elPath at folder
// and starts the run with pressF10(). Tests of an import first call purchaseSetOnly(), so that
// every document they later find in the company can only have come from the set.
class TransferDialog : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the dialog goes while company and main still
    // exist. When the test has deleted the dialog itself the QPointer is already null, and
    // deleting null does nothing.
    void TearDown() override { delete form.data(); }

    // Events posted to the dialog while it was built are delivered before it is shown, so a test
    // sees it settled. form follows the newest dialog only; one opened earlier and not deleted is
    // left to its parent, main. An exception raised on the way passes through to the caller.
    template <class T>
    T* open(import_export_mode_type aMode)
    {
        auto* f = new T(&main, aMode);
        form = f;
        QCoreApplication::sendPostedEvents(f);
        f->show();
        return f;
    }

    // Three purchases of three lines naming two products, from two suppliers.
    void addPurchases()
    {
        // The bounds expected by the tests come from these rows, each field by itself: numbers A1
        // to B7, dates 10 January to 1 March, suppliers KITAS to TIEK. KITAS is the lowest
        // supplier although it stands on the last document.
        const struct {
            const char* code;
            int32_t date;
            const char* supplier;
        } docs[] = {{"A1", 20240110, "TIEK"}, {"A2", 20240120, "TIEK"}, {"B7", 20240301, "KITAS"}};
        for (const auto& d : docs) {
            const auto h = vxtest::transferPurchase(d.code, d.date, 'G', d.supplier);
            company.insertRecord(dbPCHD, &h);
            for (uint16_t n = 1; n <= 3; ++n) {
                const auto l = vxtest::transferPurchaseLine(d.code, n, n == 2 ? "P2" : "P1", n == 1 ? "Miltai" : "Cukrus");
                company.insertRecord(dbPCLN, &l);
            }
        }
        for (const char* p : {"P1", "P2"}) {
            const auto c = vxtest::transferCard(p, 2.0, 7);
            company.insertRecord(dbPDHD, &c);
        }
    }
    // No card is added for P1 here, so an export of these two invoices has headers and lines to
    // write but no card.
    void addSales()
    {
        for (const char* code : {"S1", "S2"}) {
            const auto h = vxtest::transferInvoice(code, 20240215);
            company.insertRecord(dbINVC, &h);
            const auto l = vxtest::transferInvoiceLine(code, 1, "P1");
            company.insertRecord(dbINLN, &l);
        }
    }
    void emptyFile(db_type aDb)
    {
        TVexaBtrieve& f = company.file(aDb);
        // Starts from the first record again after each deletion, so no position has to survive
        // the record it stood on; the loop ends when no first record is found.
        while (f.FirstRecord())
            f.DeleteRecord();
    }
    // The company's purchases exported into the test folder's set "merge", then taken away.
    void purchaseSetOnly()
    {
        // Leaves the set with 3 headers, 9 lines and 2 cards, and the three company tables empty.
        addPurchases();
        {
            // The scope ends with the export dialog deleted, before the tables it read are
            // emptied. That also sets form to null, ready for the next open().
            TPurchaseImportExportForm* f = open<TPurchaseImportExportForm>(mEXPORT);
            f->elPath->setText(folder);
            pressF10(f);
            EXPECT_EQ(f->Written, 3 + 9 + 2);
            delete f;
        }
        for (db_type db : {dbPCHD, dbPCLN, dbPDHD})
            emptyFile(db);
    }
    // F10 as the keyboard gives it: to the control that has the focus.
    static void pressF10(QWidget* aForm)
    {
        // focusWidget() gives the child that last took the focus within the dialog, or null if
        // none has; then the dialog itself gets the key.
        QTest::keyClick(aForm->focusWidget() ? aForm->focusWidget() : aForm, Qt::Key_F10);
    }
    static void clickRow(QTreeWidget* aList, int aRow)
    {
        // The assertion leaves only this helper, not the calling test, so a missing row is
        // reported and the test goes on without a click.
        QTreeWidgetItem* item = aList->topLevelItem(aRow);
        ASSERT_NE(item, nullptr);
        // visualItemRect() is in the coordinates of the viewport, so the click has to go there and
        // not to the tree itself.
        QTest::mouseClick(aList->viewport(), Qt::LeftButton, {}, aList->visualItemRect(item).center());
    }
    static QString cell(TLookupListView* aList, int aRow, int aColumn)
    {
        return aList->model()->data(aList->model()->index(aRow, aColumn)).toString();
    }
    static QStringList shownPaths(QTreeWidget* aList)
    {
        QStringList out;
        for (int i = 0; i < aList->topLevelItemCount(); ++i)
            out << aList->topLevelItem(i)->text(0);
        return out;
    }

    // Members are built in this order and destroyed in reverse: company outlives main and the
    // dialogs under it, and dir must stand before folder, whose initial value reads it.
    vxtest::RunCompany company;
    QTemporaryDir dir;
    // Ends in a slash because table names are made by plain joining: folder, then "merge", then
    // "PHD.DB".
    QString folder = dir.path() + u'/';
    QWidget main;
    QPointer<vx::TDocumentTransferForm> form;
};

// Goes the way of the menu, from action name to action entry to registered dialog, so a wrong link
// in either table fails here even when the dialog class itself is right.
TEST_F(TransferDialog, TheFiveActionsOpenTheirModes)
{
    addPurchases();
    addSales();
    // InvoiceToPurchase mixes the two sides: it reads the sales tables IHD, ILN and IRD, but names
    // the partner as a supplier.
    struct Case {
        const char* action;
        const char* caption;
        const char* fileLabel;
        const char* names[3];
        const char* partner;
    } cases[] = {
        {"PurchaseImport", "Įsigijimo sąskaitų įkėlimas", "Įkelti įš failo", {"PHD.DB", "PLN.DB", "PRD.DB"},
         "Nuo tiekėjo"},
        {"PurchaseExport", "Įsigijimo sąskaitų perdavimas", "Perduoti į failą", {"PHD.DB", "PLN.DB", "PRD.DB"},
         "Nuo tiekėjo"},
        {"InvoiceToPurchase", "Pardavimas -> pirkimas", "Įkelti įš failo", {"IHD.DB", "ILN.DB", "IRD.DB"},
         "Nuo tiekėjo"},
        {"InvoiceImport", "Sąskaitų įkėlimas", "Įkelti įš failo", {"IHD.DB", "ILN.DB", "IRD.DB"}, "Nuo pirkėjo"},
        {"InvoiceExport", "Sąskaitų perdavimas", "Perduoti į failą", {"IHD.DB", "ILN.DB", "IRD.DB"}, "Nuo pirkėjo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const TActionEntry* action = FindMainAction(QString::fromLatin1(c.action));
        ASSERT_NE(action, nullptr);
        const TDialogRegistration* registration = RegisteredDialog(action->opens);
        ASSERT_NE(registration, nullptr);
        // Each dialog is owned here and not by form, and is deleted at the end of its round,
        // before main could delete it as a child.
        std::unique_ptr<QWidget> made(registration->create(&main, *action));
        auto* f = qobject_cast<vx::TDocumentTransferForm*>(made.get());
        ASSERT_NE(f, nullptr);
        QCoreApplication::sendPostedEvents(f);
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(f->lFile->text(), QString::fromUtf8(c.fileLabel));
        EXPECT_EQ(f->eHdName->text(), QLatin1String(c.names[0]));
        EXPECT_EQ(f->eLnName->text(), QLatin1String(c.names[1]));
        EXPECT_EQ(f->eProdName->text(), QLatin1String(c.names[2]));
        EXPECT_FALSE(f->eHdName->isEnabled());
        EXPECT_EQ(f->lFrCustomer->text(), QString::fromUtf8(c.partner));
        EXPECT_EQ(f->elPath->text(), ProgramRoot + u'/');
        EXPECT_EQ(f->eFile->text(), QStringLiteral("merge"));
        // "merge" fills the field exactly; a sixth character would not be accepted.
        EXPECT_EQ(f->eFile->maxLength(), 5);
        EXPECT_EQ(f->elFrInvoice->maxLength(), 20);
        EXPECT_EQ(f->elFrCustomer->maxLength(), 10);
        EXPECT_EQ(f->ExecuteButton()->toolTip(), QStringLiteral("Vykdyti"));
        const bool exporting = f->Mode() == mEXPORT;
        EXPECT_EQ(f->ExecuteButton()->isEnabled(), exporting) << "an import waits for a set";
        if (exporting) {
            // Only the two export actions reach this line, so the beginning of the name is enough
            // to tell purchases from sales.
            const bool purchases = QLatin1String(c.action).startsWith(QLatin1String("Purchase"));
            // An export knows its documents at once, so its range opens at their lowest and
            // highest values. Both invoices carry 15 February, so for sales the two date bounds
            // are equal.
            EXPECT_EQ(f->elFrInvoice->text(), purchases ? QStringLiteral("A1") : QStringLiteral("S1"));
            EXPECT_EQ(f->elToInvoice->text(), purchases ? QStringLiteral("B7") : QStringLiteral("S2"));
            EXPECT_EQ(f->elFrCustomer->text(), purchases ? QStringLiteral("KITAS") : QStringLiteral("PIRK"));
            EXPECT_EQ(f->dtFrDate->Date(), purchases ? QDate(2024, 1, 10) : QDate(2024, 2, 15));
            EXPECT_EQ(f->dtToDate->Date(), purchases ? QDate(2024, 3, 1) : QDate(2024, 2, 15));
        } else {
            // An import has no documents until a set is picked: the text bounds stay empty and the
            // date stands at the current day the test expects.
            EXPECT_TRUE(f->elFrInvoice->text().isEmpty());
            EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 6, 15)) << "today";
        }
        EXPECT_TRUE(f->gbOverwrite->isHidden()) << "no set in the program's folder";
    }
}

// With no document there is no range to offer, so opening ends in error 1020, worded for the kind
// of document.
TEST_F(TransferDialog, AnExportWithoutDocumentsDoesNotOpen)
{
    for (bool purchases : {true, false}) {
        SCOPED_TRACE(purchases);
        try {
            if (purchases)
                open<TPurchaseImportExportForm>(mEXPORT);
            else
                open<TInvoiceImportExportForm>(mEXPORT);
            // Reached only if open() came back without an exception.
            ADD_FAILURE() << "opened";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 1020);
            EXPECT_EQ(e.message(), purchases ? QStringLiteral("Nėra nei vieno Įsigijimo sąskaitos įrašo.")
                                             : QStringLiteral("Nėra nei vieno Sąskaitos įrašo."));
        }
        // A refused dialog must not stay behind as a child of main.
        EXPECT_TRUE(main.findChildren<vx::TDocumentTransferForm*>().isEmpty());
    }
    // The imports open on an empty company.
    EXPECT_EQ(open<TInvoiceImportExportForm>(mIMPORT)->windowTitle(), QStringLiteral("Sąskaitų įkėlimas"));
}

TEST_F(TransferDialog, ExportRunAndTheOverwriteChoiceFollowingTheListedTables)
{
    addPurchases();
    TPurchaseImportExportForm* f = open<TPurchaseImportExportForm>(mEXPORT);
    // Setting the text is enough to list the folder anew; no button is pressed.
    f->elPath->setText(folder);
    EXPECT_EQ(f->lvFiles->topLevelItemCount(), 0);
    EXPECT_TRUE(f->gbOverwrite->isHidden());

    // January only: two documents of three lines naming two products.
    f->dtToDate->setDate(QDate(2024, 1, 31));
    // A1 and A2 fall in January and B7, of 1 March, does not: 2 headers, 6 lines, and the cards P1
    // and P2 once each, 10 records.
    pressF10(f);
    EXPECT_EQ(f->Written, 2 + 6 + 2);
    EXPECT_TRUE(company.boxes.texts().isEmpty()) << qPrintable(company.boxes.texts().join(u'|'));
    // The order is fixed as headers, lines, cards, and the rows hold full paths. Other tests rely
    // on it when they click a row by number.
    EXPECT_EQ(shownPaths(f->lvFiles), (QStringList{folder + QStringLiteral("mergePHD.DB"),
                                                   folder + QStringLiteral("mergePLN.DB"),
                                                   folder + QStringLiteral("mergePRD.DB")}));
    // The run has just created the tables, so the choice appears without the folder or prefix
    // being touched.
    EXPECT_FALSE(f->gbOverwrite->isHidden());
    EXPECT_TRUE(f->rbOverwrite->isChecked());
    EXPECT_FALSE(f->imOK->isHidden());
    EXPECT_TRUE(f->GroupBox1->isEnabled());

    // Append of the next document into the same set.
    QTest::mouseClick(f->rbPadd, Qt::LeftButton, {}, QPoint(8, f->rbPadd->height() / 2));  // its circle
    // A click that missed would turn the next run into an overwrite, and the counts below would
    // fail for a misleading reason.
    ASSERT_TRUE(f->rbPadd->isChecked());
    f->dtFrDate->setDate(QDate(2024, 2, 1));
    f->dtToDate->setDate(QDate(2024, 3, 31));
    pressF10(f);
    // Only B7 lies in the range: 1 header and 3 lines. Its products P1 and P2 already have cards
    // in the set, so no card is added.
    EXPECT_EQ(f->Written, 1 + 3);
    {
        // The scope ends the probe before the dialog works on the same tables again.
        TransferSetProbe probe(folder);
        EXPECT_EQ(probe.headers(), 3);
    }

    // Another prefix typed: nothing listed, the choice gone; back, overwrite is offered again.
    f->eFile->setFocus();
    // The prefix is already at its full length of five, so the old text must be selected for the
    // typed keys to replace it.
    f->eFile->selectAll();
    QTest::keyClicks(f->eFile, QStringLiteral("kitas"));
    EXPECT_EQ(f->lvFiles->topLevelItemCount(), 0);
    EXPECT_TRUE(f->gbOverwrite->isHidden());
    f->eFile->selectAll();
    QTest::keyClicks(f->eFile, QStringLiteral("merge"));
    EXPECT_EQ(f->lvFiles->topLevelItemCount(), 3);
    EXPECT_FALSE(f->gbOverwrite->isHidden());
    // The append chosen before is not remembered once the list has been empty.
    EXPECT_TRUE(f->rbOverwrite->isChecked());

    // A range that holds nothing, with overwrite: 1097, the set emptied.
    f->dtFrDate->setDate(QDate(2023, 1, 1));
    f->dtToDate->setDate(QDate(2023, 12, 31));
    pressF10(f);
    EXPECT_EQ(f->Written, 0);
    // The whole list is compared, so this also shows that the append run before it raised no
    // message.
    EXPECT_EQ(company.boxes.texts(), QStringList{QStringLiteral("Nerasta nei vieno  įrašo, tenkinančio sąlygą.")});
    TransferSetProbe probe(folder);
    // Overwriting clears the three headers even though nothing is found to take their place.
    EXPECT_EQ(probe.headers(), 0);
}

TEST_F(TransferDialog, AnImportWaitsForAWholeSetAndATypedPrefixDropsIt)
{
    purchaseSetOnly();
    TPurchaseImportExportForm* f = open<TPurchaseImportExportForm>(mIMPORT);
    f->elPath->setText(folder);
    // Listing the set does not pick it: the three rows are there, but Execute stays disabled until
    // one is clicked.
    ASSERT_EQ(f->lvFiles->topLevelItemCount(), 3);
    EXPECT_TRUE(f->gbOverwrite->isHidden());
    EXPECT_FALSE(f->ExecuteButton()->isEnabled());

    // Before a pick the range fields have no list to open.
    f->activateWindow();
    f->elFrInvoice->setFocus();
    QTest::keyClick(f->elFrInvoice, Qt::Key_F5);
    // The lists show the documents of the picked set, so with no pick neither F5 nor the date
    // button may open one.
    EXPECT_FALSE(f->LookupOpen());
    QTest::mouseClick(f->sbFrDate, Qt::LeftButton);
    EXPECT_FALSE(f->LookupOpen());

    // Each of the set's rows picks the whole set.
    for (int row : {2, 0}) {
        // Row 2 is the card table and row 0 the headers. The second click falls on a set already
        // picked and must leave it picked, with the same bounds.
        SCOPED_TRACE(row);
        clickRow(f->lvFiles, row);
        EXPECT_TRUE(f->ExecuteButton()->isEnabled());
        EXPECT_EQ(f->elFrInvoice->text(), QStringLiteral("A1"));
        EXPECT_EQ(f->elToInvoice->text(), QStringLiteral("B7"));
        EXPECT_EQ(f->elFrCustomer->text(), QStringLiteral("KITAS"));
        EXPECT_EQ(f->elToCustomer->text(), QStringLiteral("TIEK"));
        EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 1, 10));
        EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 3, 1));
    }

    // Every key typed into the prefix lists anew and drops the pick.
    f->eFile->setFocus();
    // Puts the cursor at the end with nothing selected, so that Backspace takes one letter and not
    // the whole prefix.
    f->eFile->end(false);
    QTest::keyClick(f->eFile, Qt::Key_Backspace);
    EXPECT_EQ(f->eFile->text(), QStringLiteral("merg"));
    // The prefix must match in full: "merg" asks for "mergPHD.DB", which does not exist, although
    // "mergePHD.DB" begins with the same letters.
    EXPECT_EQ(f->lvFiles->topLevelItemCount(), 0);
    EXPECT_FALSE(f->ExecuteButton()->isEnabled());
    EXPECT_TRUE(f->elFrInvoice->text().isEmpty());
    EXPECT_TRUE(f->elToCustomer->text().isEmpty());
    // The bounds return to what an import shows before any pick, so none of the dropped set's
    // values can be run by mistake.
    EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 6, 15));
    QTest::keyClicks(f->eFile, QStringLiteral("e"));
    EXPECT_EQ(f->lvFiles->topLevelItemCount(), 3);
    // The same three tables are back in the list, but the earlier pick is not; it takes a new
    // click.
    EXPECT_FALSE(f->ExecuteButton()->isEnabled());

    // A prefix with wildcards lists the set but cannot pick it.
    f->eFile->selectAll();
    QTest::keyClicks(f->eFile, QStringLiteral("m*"));
    // "m*" followed by "PHD.DB" matches "mergePHD.DB", and likewise for the other two tables.
    ASSERT_EQ(f->lvFiles->topLevelItemCount(), 3);
    clickRow(f->lvFiles, 0);
    EXPECT_FALSE(f->ExecuteButton()->isEnabled());
    EXPECT_TRUE(f->elFrInvoice->text().isEmpty());
}

// Two of the three tables are still listed, but a click on them neither enables Execute nor fills
// the bounds.
TEST_F(TransferDialog, ASetWithoutItsCardTableCannotBeRun)
{
    purchaseSetOnly();
    vx::btrDeleteFile(folder + QStringLiteral("mergePRD.DB"));
    TPurchaseImportExportForm* f = open<TPurchaseImportExportForm>(mIMPORT);
    f->elPath->setText(folder);
    ASSERT_EQ(f->lvFiles->topLevelItemCount(), 2);
    clickRow(f->lvFiles, 0);
    EXPECT_FALSE(f->ExecuteButton()->isEnabled());
    EXPECT_TRUE(f->elFrInvoice->text().isEmpty());
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 6, 15));
    // The key must respect the disabled button too; the company had no purchases, so any found
    // afterwards would have come from this run.
    pressF10(f);
    EXPECT_TRUE(company.records(dbPCHD).empty());
}

TEST_F(TransferDialog, TheListsOverASetShowItsOwnDocuments)
{
    purchaseSetOnly();
    // The company's own A1 begins with another line.
    const auto own = vxtest::transferPurchase("A1", 20240105);
    // Its date, 5 January, and its line, Druska, both differ from the set's A1, which has 10
    // January and Miltai. The cells checked below thus tell which of the two was read.
    company.insertRecord(dbPCHD, &own);
    const auto ownLine = vxtest::transferPurchaseLine("A1", 1, "P9", "Druska");
    company.insertRecord(dbPCLN, &ownLine);

    TPurchaseImportExportForm* f = open<TPurchaseImportExportForm>(mIMPORT);
    f->elPath->setText(folder);
    clickRow(f->lvFiles, 0);
    ASSERT_TRUE(f->ExecuteButton()->isEnabled());
    // One list serves the number, date and partner fields alike; its columns change with the field
    // it was opened from.
    TLookupListView* list = f->LookupFromInvoice;

    f->elFrInvoice->setFocus();
    QTest::keyClick(f->elFrInvoice, Qt::Key_F5);
    ASSERT_TRUE(f->LookupOpen());
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nr."));
    EXPECT_EQ(list->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Tiekėjas"));
    EXPECT_EQ(list->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Turinys"));
    // A quarter of the dialog's width. The multiplication has to come first, since 110 / 440 alone
    // is 0 in whole numbers.
    EXPECT_EQ(list->columnWidth(0), f->contentsRect().width() * 110 / 440);
    EXPECT_EQ(cell(list, 0, 0), QStringLiteral("A1"));
    EXPECT_EQ(cell(list, 0, 1), IntDate2Str(20240110)) << "the set's A1";
    EXPECT_EQ(cell(list, 0, 3), QStringLiteral("Miltai"));
    EXPECT_EQ(f->Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));
    // While the list is open the panel belongs to it: Save means pick, and the import cannot be
    // started.
    EXPECT_FALSE(f->ExecuteButton()->isEnabled()) << "the list has the panel";
    QTest::mouseClick(f->Button(bbiCANCEL), Qt::LeftButton);
    EXPECT_FALSE(f->LookupOpen());
    // Cancel leaves the field as it was and gives Execute back, since the set is still picked.
    EXPECT_EQ(f->elFrInvoice->text(), QStringLiteral("A1"));
    EXPECT_TRUE(f->ExecuteButton()->isEnabled());

    // The date list, its column first: the last document's date taken into the field.
    QTest::mouseClick(f->sbFrDate, Qt::LeftButton);
    ASSERT_TRUE(f->LookupOpen());
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Data"));
    // With the date in the first column the number moves to the second. Row 2 is the latest of the
    // three dates, B7 of 1 March.
    ASSERT_EQ(cell(list, 2, 1), QStringLiteral("B7"));
    list->selectRow(2);
    QTest::mouseClick(f->Button(bbiSAVE), Qt::LeftButton);
    EXPECT_FALSE(f->LookupOpen());
    // The lower bound moves from 10 January to the picked document's date.
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 3, 1));
    // F5 in a date opens the list as its button does.
    f->dtToDate->GetControl()->setFocus();
    // The key goes to the inner control of the date field, the one that takes the typing.
    QTest::keyClick(f->dtToDate->GetControl(), Qt::Key_F5);
    ASSERT_TRUE(f->LookupOpen());
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Data"));
    QTest::mouseClick(f->Button(bbiCANCEL), Qt::LeftButton);
    EXPECT_FALSE(f->LookupOpen());

    // The partner list: a supplier picked into the upper bound.
    f->elToCustomer->setFocus();
    QTest::keyClick(f->elToCustomer, Qt::Key_F5);
    ASSERT_TRUE(f->LookupOpen());
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Tiekėjas"));
    // The row is searched for, so the test does not depend on the order of the suppliers; -1 means
    // not found and is stopped by the assertion below.
    int kitas = -1;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (cell(list, r, 0) == QStringLiteral("KITAS"))
            kitas = r;
    ASSERT_GE(kitas, 0);
    list->selectRow(kitas);
    QTest::mouseClick(f->Button(bbiSAVE), Qt::LeftButton);
    // The field held TIEK, the highest supplier of the set, so the change can only come from the
    // list.
    EXPECT_EQ(f->elToCustomer->text(), QStringLiteral("KITAS"));
}

TEST_F(TransferDialog, AnImportAsksTheAddRightThenImportsAndDropsThePick)
{
    purchaseSetOnly();
    TPurchaseImportExportForm* f = open<TPurchaseImportExportForm>(mIMPORT);
    f->elPath->setText(folder);
    clickRow(f->lvFiles, 0);
    ASSERT_TRUE(f->ExecuteButton()->isEnabled());

    // The prompt answers what the test says; the right and the prompt come back however it ends.
    struct RightBack {
        // Remembered when the guard is made, before the test changes it. The destructor also runs
        // when an ASSERT leaves the test early.
        uint8_t state = AccessState[pwADD];
        ~RightBack()
        {
            // The prompt set below refers to the local variable answer, so it must not stay
            // installed after this test.
            vx::setPasswordPrompt({});
            AccessState[pwADD] = state;
        }
    } rightBack;
    QString answer;
    // An empty answer is handed on as no value at all, the way a cancelled prompt is; any other
    // text is given as the typed password.
    vx::setPasswordPrompt([&](const QString&, QWidget*) {
        return answer.isEmpty() ? std::optional<QString>() : std::optional<QString>(answer);
    });
    vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwADD, QStringLiteral("PRIDETI"));
    // Makes the next use of the add right ask for the password.
    AccessState[pwADD] = kAskPasswordOnFirstUse;
    // answer is still empty, so the prompt is cancelled: error 1025 is shown and nothing is
    // written.
    pressF10(f);
    EXPECT_TRUE(company.boxes.texts().contains(EVexadorException(1025).message()))
        << qPrintable(company.boxes.texts().join(u'|'));
    EXPECT_TRUE(company.records(dbPCHD).empty());
    // A refusal does not drop the pick, so the user can try again without choosing the set anew.
    EXPECT_TRUE(f->ExecuteButton()->isEnabled());

    // Refused once, refused for the session: asked again only after the company is opened anew.
    company.boxes.clear();
    answer = QStringLiteral("PRIDETI");
    // The refusal has been kept in this state; setting it back lets the prompt come a second time
    // within the test.
    AccessState[pwADD] = kAskPasswordOnFirstUse;
    pressF10(f);
    EXPECT_TRUE(company.boxes.texts().isEmpty()) << qPrintable(company.boxes.texts().join(u'|'));
    EXPECT_EQ(f->Written, 3 + 9 + 2);
    ASSERT_EQ(company.records(dbPCHD).size(), 3u);
    EXPECT_EQ(company.records(dbPCLN).size(), 9u);
    EXPECT_FALSE(f->imOK->isHidden());
    // Only a finished import drops the pick. The tables stay listed, so a single click is enough
    // to pick them again.
    EXPECT_FALSE(f->ExecuteButton()->isEnabled()) << "until the set is picked again";
    EXPECT_TRUE(f->elFrInvoice->text().isEmpty());
    EXPECT_EQ(f->lvFiles->topLevelItemCount(), 3);

    // Picked again: every number is the company's now.
    clickRow(f->lvFiles, 1);
    pressF10(f);
    // Exactly one message: the run ends at the first repeated number, A1, and says nothing of A2
    // and B7.
    EXPECT_EQ(company.boxes.texts(),
              QStringList{QStringLiteral("Įsigijimo sąskaita \"A1\" (%1)  kartojasi.").arg(IntDate2Str4(20240110))});
    EXPECT_EQ(company.records(dbPCHD).size(), 3u);
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    // After a run stopped by an error the dialog must be as usable as after a good one, with its
    // fields enabled and no run marked as going on.
    EXPECT_FALSE(f->inProgress);
}

TEST_F(TransferDialog, ACloseDuringAnImportKeepsTheWholeDocumentsAndCloses)
{
    purchaseSetOnly();
    TPurchaseImportExportForm* f = open<TPurchaseImportExportForm>(mIMPORT);
    f->elPath->setText(folder);
    clickRow(f->lvFiles, 0);
    // The user closes the window while the second document is read.
    QObject::connect(f->fPB, &QProgressBar::valueChanged, f, [f](int aValue) {
        // This is called from inside the run, so close() comes while the import is still at work;
        // the dialog has to stop the run first and close afterwards.
        if (aValue == 2)
            f->close();
    });
    pressF10(f);
    // Closing may delete the dialog, so from here on only the guarded pointer is asked and f is
    // not used again.
    EXPECT_TRUE(form.isNull() || form->isHidden()) << "closed once the run stopped";
    EXPECT_TRUE(company.boxes.texts().isEmpty()) << qPrintable(company.boxes.texts().join(u'|'));
    // Of the three documents only A1 is kept, 1 header with its 3 lines; the second leaves neither
    // a header nor single lines behind.
    EXPECT_EQ(company.records(dbPCHD).size(), 1u);
    EXPECT_EQ(company.records(dbPCLN).size(), 3u) << "the first document whole";
}

// One sales set goes through three runs: imported into an empty company, refused as a repeat, then
// taken in as purchases.
TEST_F(TransferDialog, ASalesSetImportedTwiceAndTakenInAsPurchases)
{
    addSales();
    {
        TInvoiceImportExportForm* f = open<TInvoiceImportExportForm>(mEXPORT);
        f->elPath->setText(folder);
        pressF10(f);
        // 2 headers and 2 lines; a line whose product has no card does not stop the export.
        EXPECT_EQ(f->Written, 2 + 2) << "the company has no card of the lines";
        delete f;
    }
    emptyFile(dbINVC);
    emptyFile(dbINLN);
    {
        TInvoiceImportExportForm* f = open<TInvoiceImportExportForm>(mIMPORT);
        f->elPath->setText(folder);
        clickRow(f->lvFiles, 0);
        EXPECT_EQ(f->elFrCustomer->text(), QStringLiteral("PIRK"));
        pressF10(f);
        EXPECT_EQ(f->Written, 4);
        // Kept byte for byte, so the comparison after the second import would show a changed
        // record as well as an added one.
        const std::vector<QByteArray> imported = company.records(dbINVC);
        ASSERT_EQ(imported.size(), 2u);
        // The finished import dropped the pick, so the set has to be clicked again before F10.
        clickRow(f->lvFiles, 0);
        pressF10(f);
        EXPECT_EQ(company.boxes.texts(),
                  QStringList{QStringLiteral("Sąskaita \"S1\" (%1)  kartojasi.").arg(IntDate2Str4(20240215))});
        EXPECT_EQ(company.records(dbINVC), imported);
        delete f;
    }
    // The message of the refused import must go, since the last run is checked for raising none.
    company.boxes.clear();
    TPurchaseImportExportForm* f = open<TPurchaseImportExportForm>(mINV2PRCH);
    f->elPath->setText(folder);
    // The card table is listed although no card was written to it; the set is whole and can be
    // picked.
    ASSERT_EQ(f->lvFiles->topLevelItemCount(), 3);
    EXPECT_EQ(f->lvFiles->topLevelItem(0)->text(0), folder + QStringLiteral("mergeIHD.DB"));
    clickRow(f->lvFiles, 0);
    f->elFrCustomer->setFocus();
    QTest::keyClick(f->elFrCustomer, Qt::Key_F5);
    ASSERT_TRUE(f->LookupOpen());
    EXPECT_EQ(f->LookupFromInvoice->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Tiekėjas"));
    // The heading says supplier, but the value is the partner written on the sales invoices.
    EXPECT_EQ(cell(f->LookupFromInvoice, 0, 0), QStringLiteral("PIRK"));
    // With the list open Execute is disabled, so it has to be closed before F10 can start the run.
    QTest::mouseClick(f->Button(bbiCANCEL), Qt::LeftButton);
    pressF10(f);
    EXPECT_TRUE(company.boxes.texts().isEmpty()) << qPrintable(company.boxes.texts().join(u'|'));
    // S1 and S2 are already in the company as sales, but repeats are looked for among the
    // purchases, where there are none.
    EXPECT_EQ(company.records(dbPCHD).size(), 2u);
    EXPECT_EQ(company.records(dbPCLN).size(), 2u);
}

TEST_F(TransferDialog, TheFolderPicker)
{
    addPurchases();
    TPurchaseImportExportForm* f = open<TPurchaseImportExportForm>(mEXPORT);
    // The answer is given without a closing slash; the dialog adds it, as the comparison with
    // folder shows.
    company.boxes.queueFolder(dir.path());
    f->sbPathClick();
    EXPECT_EQ(company.boxes.folderTitles(), QStringList{QStringLiteral("Eksporto katalogas")});
    EXPECT_EQ(f->elPath->text(), folder);
    // The dialog must come back from the picker enabled and fully opaque.
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    EXPECT_EQ(f->windowOpacity(), 1.0);
    // No second answer was queued, so the picker returns without a folder.
    f->sbPathClick();  // cancelled: the folder stays
    EXPECT_EQ(f->elPath->text(), folder);
    delete f;
    addSales();
    // The picker's title depends on the direction: an import asks for the archive folder, an
    // export for the export folder.
    TInvoiceImportExportForm* g = open<TInvoiceImportExportForm>(mIMPORT);
    g->sbPathClick();
    EXPECT_EQ(company.boxes.folderTitles().last(), QStringLiteral("Archyvo katalogas"));
}

}  // namespace transfer_form_test
