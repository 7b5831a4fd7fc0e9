// The sales register dialog: its defaults from the files, the sort key's effects on the
// statuses, the store range, "Tik sumas" and "Tik skolas", the date check, the empty files
// (1020), the report right, the run into the viewer (1049, 1097) and the FR0672 file of the
// e-form button.
#include "purchases/Rep_Invc.h"
#include "purchases/Rep_InvcReport.h"

#include "EFormFileCheck.h"
#include "Rep_InvcFixture.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "shell/AccessGate.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "shell/mmDropDownPanel.h"
#include "support/FixedClock.h"
#include "support/LoadedCompany.h"
#include "support/MessageBoxRecorder.h"
#include "support/ViewerFiles.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

#include <memory>

namespace {

// Each test starts from a company holding the standard ledger, opens the dialog with open(), sets
// its controls and then clicks them or calls the dialog's handlers directly. Results are read back
// from the dialog, from the viewers under main, from the recorded message boxes and from the
// e-form file in CompanyFolder.
class InvcRegisterDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ledger.addStandard(); }

    // The dialog is a child of main and is also owned by the returned pointer. That works because
    // the pointer goes at the end of the test body, before main, and a destroyed QWidget takes
    // itself off its parent's list. Events posted to the dialog during construction are delivered
    // here, so a test sees the dialog after they have run.
    std::unique_ptr<TReportInvoicesForm> open()
    {
        auto f = std::make_unique<TReportInvoicesForm>(&main);
        QCoreApplication::sendPostedEvents(f.get());
        return f;
    }
    // Viewers opened by a run are found as descendants of main, so a test that runs twice has to
    // delete the first viewer before it counts again.
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }
    // Calling dtDateChange directly runs the date check with both ends in place, whatever setDate
    // itself triggers. The month leaves out SF-009 of 1 February, which the default range takes
    // in.
    static void january(TReportInvoicesForm& f)
    {
        f.dtFrDate->setDate(QDate(2024, 1, 1));
        f.dtToDate->setDate(QDate(2024, 1, 31));
        f.dtDateChange();
    }
    // Where the e-form run writes while eToFile keeps its default: that field holds CompanyFolder
    // + "FR0672", without the extension.
    QString outputFile() const { return CompanyFolder + QStringLiteral("FR0672.FFDATA"); }
    // The expected lists in the tests follow this order, so {false, true, true, true, ...} reads
    // as open, returned and closed ticked. A checkbox inserted in the middle would shift the
    // meaning of the later flags.
    static QList<bool> statuses(const TReportInvoicesForm& f)
    {
        QList<bool> out;
        for (QCheckBox* c : {f.cbForward, f.cbOpen, f.cbReturned, f.cbClosed, f.cbMoved, f.cbOrdered, f.cbWrittenOff,
                             f.cbMovedWithPrice})
            out << c->isChecked();
        return out;
    }

    // Members are built top down and destroyed bottom up. The ledger keeps a reference to company
    // and so must follow it, and main comes last so that viewers still open are destroyed while
    // the company exists.
    vxtest::FixedClock clock{QDate(2024, 2, 5)};
    vxtest::LoadedCompany company;
    vxtest::MessageBoxRecorder boxes;
    vxtest::SalesLedger ledger{company};
    QWidget main;
};

TEST_F(InvcRegisterDialogTest, DefaultsComeFromTheFirstAndLastRecords)
{
    auto f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Sąskaitų ataskaita"));
    // The buyer range comes from the invoices, not from the customer cards: NEZIN has no card yet
    // ends the range, while SAVAS has a card and sorts later but bought nothing.
    EXPECT_EQ(f->elfrCustomer->text(), QStringLiteral("ALFA"));
    EXPECT_EQ(f->elToCustomer->text(), QStringLiteral("NEZIN"));
    // The number range follows code order, not date: GR-004 of 12 January sorts before SF-001 of 5
    // January.
    EXPECT_EQ(f->elFrInvoice->text(), QStringLiteral("GR-004"));
    EXPECT_EQ(f->elToInvoice->text(), QStringLiteral("VT-006"));
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 1, 5));
    EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 2, 1));
    // The store range is filled in although the fields are disabled, because the default order by
    // date does not offer it.
    EXPECT_EQ(f->elFrStore->text(), QStringLiteral("S1"));
    EXPECT_EQ(f->elToStore->text(), QStringLiteral("S2"));
    EXPECT_FALSE(f->elFrStore->isEnabled());
    EXPECT_EQ(f->elFrPty->text(), QStringLiteral("A"));
    // Z is the attribute of SAVAS, which is on no invoice, so this range does come from the
    // customer cards.
    EXPECT_EQ(f->elToPty->text(), QStringLiteral("Z"));
    EXPECT_EQ(f->eToFile->text(), CompanyFolder + QStringLiteral("FR0672"));
    EXPECT_EQ(f->rgSort->checkedId(), rep_invc::isDate);
    EXPECT_EQ(statuses(*f), (QList<bool>{false, true, true, true, false, false, false, false}));
    EXPECT_TRUE(f->cbDelNo->isChecked());
    EXPECT_FALSE(f->cbDelYes->isChecked());
    for (QCheckBox* c : {f->cbInvcTax, f->cbInvcEmbarq, f->cbInvcNoTax})
        EXPECT_TRUE(c->isChecked());
    for (QButtonGroup* g : {f->rgSum, f->rgGl, f->rgCr})
        EXPECT_EQ(g->checkedId(), 0);
    EXPECT_FALSE(f->rgSum->button(1)->isEnabled());
    EXPECT_FALSE(f->rgCr->button(1)->isEnabled());
    EXPECT_EQ(f->PreviewButton()->toolTip(), QStringLiteral("Peržiūrėti (+Ctrl - iš karto spausdinti)"));
    EXPECT_EQ(f->EFormButton()->toolTip(), QStringLiteral("Abby Form Filler"));
}

TEST_F(InvcRegisterDialogTest, EmptyFilesRefuseTheDialog)
{
    // The customers stay in place here, so the refusal can only be about the invoices.
    company.clearFile(dbINVC);
    try {
        open();
        ADD_FAILURE() << "created";
    } catch (const EVexadorException& e) {
        // The expected text is built by the same exception class from the number and the file's
        // name, so a reworded message does not break the test.
        EXPECT_EQ(e.message(), EVexadorException(1020, QStringLiteral("Sąskaitos")).message());
    }
    // One invoice goes back in before the customers are cleared; with both files empty, the
    // refusal could name the invoices again.
    ledger.add({"SF-1", "ALFA", 20240105, 'I'});
    company.clearFile(dbCUST);
    try {
        open();
        ADD_FAILURE() << "created";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), EVexadorException(1020, QStringLiteral("Kliento")).message());
    }
}

TEST_F(InvcRegisterDialogTest, TheSortKeySetsTheStatusesTheStoresAndTheSumsChoices)
{
    auto f = open();
    // The cases run on one dialog, each starting from the state the previous one left, so their
    // order matters. isDays after isProduct, for example, proves that the selected sums item goes
    // back from 1 to 0, and isRevenue after isNumber that ticked statuses are cleared again.
    const struct {
        rep_invc::InvcSort Sort;
        QList<bool> Statuses;
        bool Stores;
        bool SumsNo, SumsYes;  // the items enabled
        int Sums;              // the item selected
        bool DebtsYes;
    } cases[] = {
        {rep_invc::isBuyer, {true, true, true, true, true, true, true, true}, false, true, true, 0, false},
        {rep_invc::isStore, {false, true, true, true, false, false, false, false}, true, true, false, 0, false},
        {rep_invc::isNumber, {true, true, true, true, true, true, true, true}, false, true, false, 0, false},
        {rep_invc::isRevenue, {false, true, false, true, false, false, false, false}, false, true, false, 0, true},
        {rep_invc::isAccount, {false, true, true, true, false, false, false, false}, true, false, true, 1, false},
        {rep_invc::isPropertyAccount, {false, true, true, true, false, false, false, false}, true, false, true, 1,
         false},
        {rep_invc::isProduct, {false, true, true, true, false, false, false, false}, true, false, true, 1, false},
        {rep_invc::isDays, {false, true, true, true, false, false, false, false}, false, true, false, 0, false},
    };
    for (const auto& c : cases) {
        // click() emits clicked as a user's click would, so the sort handler runs by itself;
        // setChecked alone would not emit it.
        f->rgSort->button(c.Sort)->click();
        EXPECT_EQ(statuses(*f), c.Statuses) << int(c.Sort);
        EXPECT_EQ(f->elFrStore->isEnabled(), c.Stores) << int(c.Sort);
        EXPECT_EQ(f->rgSum->button(0)->isEnabled(), c.SumsNo) << int(c.Sort);
        EXPECT_EQ(f->rgSum->button(1)->isEnabled(), c.SumsYes) << int(c.Sort);
        EXPECT_EQ(f->rgSum->checkedId(), c.Sums) << int(c.Sort);
        EXPECT_EQ(f->rgCr->button(1)->isEnabled(), c.DebtsYes) << int(c.Sort);
    }
    // Leaving a store order puts the whole store range back.
    f->rgSort->button(rep_invc::isStore)->click();
    // S2 narrows the range while the field is enabled. Had the value stayed after the switch to
    // date order, the disabled field would still show a range the user could no longer change.
    f->elFrStore->setText(QStringLiteral("S2"));
    f->rgSort->button(rep_invc::isDate)->click();
    EXPECT_EQ(f->elFrStore->text(), QStringLiteral("S1"));
}

TEST_F(InvcRegisterDialogTest, DatesTheWrongWayRoundDisableTheRun)
{
    auto f = open();
    f->dtFrDate->setDate(QDate(2024, 2, 1));
    f->dtToDate->setDate(QDate(2024, 1, 1));
    f->dtDateChange();
    // Just the start date is marked, though both dates take part in the comparison; the end date
    // keeps its colour.
    EXPECT_EQ(f->dtFrDate->Color(), kDateErrorColor);
    EXPECT_NE(f->dtToDate->Color(), kDateErrorColor);
    EXPECT_FALSE(f->PreviewButton()->isEnabled());
    EXPECT_FALSE(f->EFormButton()->isEnabled());
    january(*f);
    EXPECT_NE(f->dtFrDate->Color(), kDateErrorColor);
    EXPECT_TRUE(f->PreviewButton()->isEnabled());
    EXPECT_TRUE(f->EFormButton()->isEnabled());
}

// The date row as a person uses it: a date typed into the box is checked at once, and each
// date's button opens the document list on the dates, whose pick fills that date.
TEST_F(InvcRegisterDialogTest, TheDateRowTakesTypedDatesAndItsButtonsPickFromTheList)
{
    auto f = open();
    // The dialog is shown and activated because the typing below needs a control that can take
    // keyboard focus.
    f->resize(800, 600);
    f->show();
    f->activateWindow();
    QCoreApplication::processEvents();
    // Ctrl+A selects the old date first, so the typed text replaces it instead of being inserted
    // into it. dtDateChange is not called here: the check has to follow from the typing alone.
    const auto type = [](TDemoDate* aDate, const QString& aText) {
        aDate->GetControl()->setFocus();
        QTest::keyClick(aDate->GetControl(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(aDate->GetControl(), aText);
    };
    // The start date still has its default, 5 January 2024, so an end of 31 December 2023 comes
    // before it. The error shows on the start date although the end date was edited.
    type(f->dtToDate, QStringLiteral("2023.12.31"));
    EXPECT_EQ(f->dtFrDate->Color(), kDateErrorColor);
    EXPECT_FALSE(f->PreviewButton()->isEnabled());
    type(f->dtToDate, QStringLiteral("2024.01.31"));
    EXPECT_NE(f->dtFrDate->Color(), kDateErrorColor);
    EXPECT_TRUE(f->PreviewButton()->isEnabled());

    // Both buttons open the same list, LookupFromInvoice, so the dialog has to remember which date
    // asked for it. The second pass would fail if a pick went to the start date regardless.
    for (TDemoDate* date : {f->dtFrDate, f->dtToDate}) {
        QToolButton* button = date == f->dtFrDate ? f->sbFrDate : f->sbToDate;
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->text(), QStringLiteral("..."));
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(f->LookupFromInvoice->browsing());
        EXPECT_EQ(f->LookupFromInvoice->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Data"));
        TLookupListView* list = f->LookupFromInvoice;
        // Moving the current row with the keyboard first means that Return picks a row the list
        // has made current, and its first column is the expected date.
        QTest::keyClick(list, Qt::Key_Down);
        const QString picked = list->currentIndex().siblingAtColumn(0).data().toString();
        ASSERT_FALSE(picked.isEmpty());
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_FALSE(f->LookupFromInvoice->browsing());
        // The date goes through the integer form and back to text, so it is compared in the same
        // notation the list shows.
        EXPECT_EQ(IntDate2Str(DateTime2IntDate(date->Date())), picked);
    }
}

TEST_F(InvcRegisterDialogTest, RunsIntoTheViewerOrTellsThatNothingWasFound)
{
    // Without an own company the e-form run adds message 1087, which would spoil the exact
    // comparison of the messages below.
    company.putOwnCompany("SAVAS");
    auto f = open();
    january(*f);
    // With false the run opens the viewer but writes no e-form file; with true, as the later tests
    // show, it does both.
    f->F10Click(false);
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers().front()->ReportNo, rep_invc::kSalesRegisterReport);
    EXPECT_TRUE(viewers().front()->windowTitle().startsWith(QStringLiteral("Sąskaitų ataskaita (")));
    // Deleting the viewer takes it out of main's children, so the empty list expected below speaks
    // of the second run alone.
    qDeleteAll(viewers());
    EXPECT_FALSE(QFile::exists(outputFile()));

    // The last invoice is of 1 February, so March selects nothing. The run then reports 1097 once,
    // opens no viewer, writes no file and leaves the group box enabled for another try.
    f->dtFrDate->setDate(QDate(2024, 3, 1));
    f->dtToDate->setDate(QDate(2024, 3, 31));
    f->F10Click(true);
    EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1097).message()});
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_FALSE(QFile::exists(outputFile()));
    EXPECT_TRUE(f->GroupBox1->isEnabled());
}

// The title states the register and its dates: the ranges, statuses and options of a run name
// its file, so two runs of other choices never share one.
TEST_F(InvcRegisterDialogTest, EveryRunOfOtherChoicesWritesAFileOfItsOwn)
{
    company.putOwnCompany("SAVAS");
    vxtest::ViewerFiles files;
    auto f = open();
    const QString frNo = f->elFrInvoice->text(), toNo = f->elToInvoice->text();
    // Each run first returns to the same baseline and then applies its one choice, so a difference
    // between file names can be put down to that choice. The lambdas capture locals by reference
    // and are meant for use during this call.
    files.expectOwnFiles(
        [&](const std::function<void()>& aChoose) {
            january(*f);
            f->elFrInvoice->setText(frNo);
            f->elToInvoice->setText(toNo);
            f->rgSort->button(rep_invc::isDate)->setChecked(true);
            for (QButtonGroup* g : {f->rgSum, f->rgGl, f->rgCr})
                g->button(0)->setChecked(true);
            // setChecked does not emit clicked, so the sort handler is called by hand. It has to
            // come before aChoose: the handler sets the statuses, and run afterwards it could tick
            // cbOpen again.
            f->rgSortClick();
            aChoose();
            f->F10Click(false);
            return files.exportedFrom(main);
        },
        {
            {"January", [] {}},
            {"up to the first number", [&] { f->elToInvoice->setText(frNo); }},
            {"without the open ones", [&] { f->cbOpen->setChecked(false); }},
            {"by buyer", [&] {
                 f->rgSort->button(rep_invc::isBuyer)->setChecked(true);
                 f->rgSortClick();
             }},
        });
}

TEST_F(InvcRegisterDialogTest, ARefusedReportRightRunsNothing)
{
    auto f = open();
    january(*f);
    vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwREPORT, QStringLiteral("ATA"));
    AccessState[pwREPORT] = kAskPasswordOnFirstUse;
    // An empty optional from the prompt stands for a user who gives no password, so the run has to
    // stop by throwing.
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    EXPECT_THROW(f->F10Click(true), EVexadorException);
    // The prompt, the access state and the password are shared beyond this test and are put back
    // before the checks. EXPECT_THROW does not leave the test on failure, so this restoring is
    // reached even if nothing is thrown.
    vx::setPasswordPrompt({});
    AccessState[pwREPORT] = kAskPasswordOnFirstUse;
    vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwREPORT, QString());
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_FALSE(QFile::exists(outputFile()));
    // A flag left set by the exception would show here.
    EXPECT_FALSE(f->inProgress);
}

// A missing own company is reported with 1087 but does not stop the run: the viewer opens and the
// file is still well formed, with an empty code field.
TEST_F(InvcRegisterDialogTest, WithoutTheOwnCompanyTheFileHasNoCode)
{
    auto f = open();
    january(*f);
    f->F10Click(true);
    EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1087, QStringLiteral("Įmonę")).message()});
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_TRUE(vxtest::eformFileSound(outputFile()));
    EXPECT_EQ(vxtest::eformField(vxtest::eformLines(outputFile()), 1, QStringLiteral("B_MM_PVM")), QString());
}

// Eight ledger invoices are dated in January, but seven reach the file under the default choices,
// hence 1 + 2 pages.
TEST_F(InvcRegisterDialogTest, TheEFormButtonWritesTheFR0672File)
{
    company.putOwnCompany("SAVAS");
    auto f = open();
    january(*f);
    f->F10Click(true);
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    ASSERT_TRUE(QFile::exists(outputFile()));
    EXPECT_TRUE(vxtest::eformFileSound(outputFile()));
    const QStringList l = vxtest::eformLines(outputFile());
    // Seven rows: the first page and two appendix pages of four.
    EXPECT_EQ(vxtest::eformAttr(l, QStringLiteral("Pages"), QStringLiteral("Count")), QStringLiteral("3"));
    EXPECT_EQ(vxtest::eformField(l, 1, QStringLiteral("B_MM_PVM")), QStringLiteral("100200300"));
    EXPECT_EQ(vxtest::eformField(l, 2, QStringLiteral("P9-1")), QStringLiteral("SF-001"));
    // The return is in row 3 of page 3, the seventh row after the four of page 2, and not where
    // its date of 12 January would place it.
    EXPECT_EQ(vxtest::eformField(l, 3, QStringLiteral("P9-3")), QStringLiteral("GR-004"));
    // GR-004 has one unit with 1050 cents of VAT, which is 10.50, and a return is shown with the
    // sign turned.
    EXPECT_EQ(vxtest::eformField(l, 3, QStringLiteral("P11-3")), QStringLiteral("-10,50"));
}

TEST_F(InvcRegisterDialogTest, TheLookupsShowTheirColumnsAndReturnTheirItem)
{
    auto f = open();
    f->resize(800, 600);
    f->show();
    QCoreApplication::processEvents();
    const auto captions = [](TLookupListView* aView) {
        QStringList out;
        for (int c = 0; c < aView->model()->columnCount(); ++c)
            out << aView->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return out;
    };
    // The control passed in decides both the list's first column and where the pick goes: a buyer
    // field puts buyers first, a number field numbers, a date button dates.
    f->sbInvoiceClick(f->elToCustomer);
    ASSERT_TRUE(f->LookupFromInvoice->browsing());
    EXPECT_EQ(captions(f->LookupFromInvoice), (QStringList{"Pirkėjas", "Data", "Nr.", "Turinys"}));
    // The contents column shows PR1, the product on ALFA's invoice lines.
    EXPECT_EQ(f->LookupFromInvoice->model()->index(0, 3).data().toString(), QStringLiteral("PR1"));
    f->LookupFromInvoice->selectRow(0);
    const QString picked = f->LookupFromInvoice->model()->index(0, 0).data().toString();
    EXPECT_FALSE(picked.isEmpty());
    // The field already held a buyer by default, so it is emptied to make sure that the text found
    // afterwards came from the pick.
    f->elToCustomer->clear();
    f->LookupFromInvoiceDblClick();
    EXPECT_FALSE(f->LookupFromInvoice->browsing());
    EXPECT_EQ(f->elToCustomer->text(), picked);

    f->sbInvoiceClick(f->elFrInvoice);
    EXPECT_EQ(captions(f->LookupFromInvoice), (QStringList{"Nr.", "Data", "Pirkėjas", "Turinys"}));
    f->LookupFromInvoiceCancelClick();
    EXPECT_FALSE(f->LookupFromInvoice->browsing());

    f->sbInvoiceClick(f->sbToDate);
    ASSERT_TRUE(f->LookupFromInvoice->browsing());
    EXPECT_EQ(captions(f->LookupFromInvoice).first(), QStringLiteral("Data"));
    f->LookupFromInvoice->selectRow(0);
    const QString date = f->LookupFromInvoice->model()->index(0, 0).data().toString();
    f->LookupFromInvoiceDblClick();
    EXPECT_EQ(IntDate2Str(DateTime2IntDate(f->dtToDate->Date())), date);

    f->sbPropertyClick(f->elToPty);
    ASSERT_TRUE(f->LookupFromCustomer->browsing());
    EXPECT_EQ(captions(f->LookupFromCustomer).size(), 3);
    f->LookupFromCustomerCancelClick();
    EXPECT_FALSE(f->LookupFromCustomer->browsing());
    // Cancelling closes the list and leaves the default Z untouched.
    EXPECT_EQ(f->elToPty->text(), QStringLiteral("Z"));
}

}  // namespace
