// The two target dialogs of a move and a repricing: the account pick takes only stock
// accounts, the store pick writes the picked card's store, Esc changes nothing of the
// caller's and the accept fills the caller's variables.
#include "StockEngine.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "stock/PrMovDlg.h"
#include "stock/PrMvcDlg.h"
#include "support/LookupText.h"
#include "support/QtPrint.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using vxtest::code;

// These tests drive the dialogs through their public edits, buttons and keys without running them
// modally, and read result() afterwards. The three caller variables below go into the constructors
// and are what an accept fills, so the tests compare them before and after each way of closing. A
// dialog opened later in the same test starts from whatever the previous one left in them.
class TargetDialogTest : public ::testing::Test, public vxtest::StockEngineCompany {
protected:
    void SetUp() override
    {
        // The card in S3 has the code AA, so a pick that wrote the code in place of the store
        // would show up at once.
        products.addCard("2010", "P1", "S1");
        products.addCard("2010", "P1", "S2");
        products.addCard("2010", "AA", "S3");
        // The return values are record positions, which the tests later send as the picked record.
        // The account 5000 is a detail account like 2011, so just its group letter P can refuse
        // it.
        summary = addAccount({"201", '1', "", 'm', 'T'});
        stockAccount = addAccount({"2011", '2', "201", 'D', 'K'});
        otherGroup = addAccount({"5000", '1', "", 'D', 'P'});
    }
    TVexaBtrieve& acct() { return file(dbACCT); }

    int32_t summary = 0, stockAccount = 0, otherGroup = 0;
    // No card is in store S9 and no account is called X, so a variable the dialog left alone
    // cannot be mistaken for one it filled.
    code_type store = code("S9"), ctrlAcct = code("X");
    bool flag = false;
};

TEST_F(TargetDialogTest, TheAccountPickTakesOnlyDetailStockAccounts)
{
    TProdMoveForm form(nullptr, &pdhd(), &acct(), store, ctrlAcct, flag);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Perkelti atsargas"));
    EXPECT_FALSE(form.bbSelect->isEnabled());
    EXPECT_EQ(form.eStore->text(), QStringLiteral("S9"));
    // The caller's store is shown when the dialog opens, but its account X is not: the account
    // edit starts empty.
    EXPECT_EQ(form.eCtrlAcct->text(), QString());
    form.Active = form.eCtrlAcct;  // the edit that asked the chart
    struct Case {
        const char* Name;
        int32_t Position;
        QString Text;
    } cases[] = {
        {"a summary account", summary, ""},
        {"an account of group P", otherGroup, ""},
        {"no account picked", 0, ""},
        {"a detail account of group K", stockAccount, "2011"},
    };
    // One form serves the whole loop. The refused picks come first, while the edit is still empty,
    // so an empty text proves that nothing was written. The accepted account has to stay last,
    // because the check after the loop expects 2011 in the edit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The message names the file and the position of the picked record; position 0 stands for
        // no pick. sendEvent delivers it before returning, so the edit can be read on the next
        // line.
        TWindowMessage picked(WM_DBPICKED, dbACCT, c.Position);
        QCoreApplication::sendEvent(&form, &picked);
        EXPECT_EQ(form.eCtrlAcct->text(), c.Text);
        EXPECT_TRUE(form.eCtrlAcct->isEnabled());
    }
    // A pick from another file must not be taken for an account, even when its position is that of
    // an account record: the edit keeps 2011.
    TWindowMessage otherFile(WM_DBPICKED, dbCUST, summary);
    QCoreApplication::sendEvent(&form, &otherFile);
    EXPECT_EQ(form.eCtrlAcct->text(), QStringLiteral("2011"));
}

TEST_F(TargetDialogTest, TheStorePickWritesTheCardsStore)
{
    product_move_type type = pmtpCOST;
    TProdMoveWithPriceForm form(nullptr, &pdhd(), &acct(), store, ctrlAcct, type);
    form.show();
    // S25 is the store of no card. It sorts after S2 and before S3, so the list has to settle on
    // the next existing store, S3.
    form.eStore->setText(QStringLiteral("S25"));
    form.sbStoreClick();
    ASSERT_TRUE(form.llvStores->browsing());
    // The list fills its rows once it is laid out, so pending events are run before the pick reads
    // the current row.
    QCoreApplication::processEvents();
    form.StorePicked();  // the first card of a store from "S25" on
    EXPECT_EQ(form.eStore->text(), QStringLiteral("S3"));  // not the card's code "AA"
    EXPECT_FALSE(form.llvStores->browsing());
}

// The three dialogs share the caller's variables, so the order of the blocks matters: Esc must
// leave S9, X and false, the first accept turns them into S3, an empty account and true, and the
// last block starts from that true.
TEST_F(TargetDialogTest, EscLeavesTheCallersVariablesAndTheAcceptFillsThem)
{
    {
        TProdMoveForm form(nullptr, &pdhd(), &acct(), store, ctrlAcct, flag);
        form.show();
        // An edit is changed before Esc, so the check shows that typed text is dropped and not
        // just that an untouched dialog changes nothing.
        form.eCtrlAcct->setText(QStringLiteral("2011"));
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(store.text(), QStringLiteral("S9"));
        EXPECT_EQ(ctrlAcct.text(), QStringLiteral("X"));
        EXPECT_FALSE(flag);
    }
    {
        TProdMoveForm form(nullptr, &pdhd(), &acct(), store, ctrlAcct, flag);
        form.eStore->setText(QStringLiteral("S3"));
        form.bbOK->click();
        EXPECT_EQ(form.result(), int(vx::mrOk));
        EXPECT_EQ(store.text(), QStringLiteral("S3"));
        EXPECT_EQ(ctrlAcct.text(), QString());  // an empty account keeps the source's
        EXPECT_TRUE(flag);                       // "Taip" unless the user says otherwise
    }
    {
        TProdMoveForm form(nullptr, &pdhd(), &acct(), store, ctrlAcct, flag);
        // The flag is still true from the accept above, so the false below can come from this
        // radio button alone.
        form.rbCreateNo->setChecked(true);
        form.bbOK->click();
        EXPECT_FALSE(flag);
    }
}

TEST_F(TargetDialogTest, TheStoreListIsDrivenByTheMouseAndTheKeysAndTheAcceptKeepsItsPick)
{
    {
        TProdMoveForm form(nullptr, &pdhd(), &acct(), store, ctrlAcct, flag);
        form.resize(400, 400);  // room for every card's row
        form.show();
        // QApplication::focusWidget() answers for the active window, so the focus checks below
        // need this form to be active.
        QApplication::setActiveWindow(&form);
        TLookupListView* list = form.llvStores;
        auto* search = form.eStore->findChild<QToolButton*>();
        ASSERT_NE(search, nullptr);
        // The edit opens with the caller's S9. Without clearing it the typed S1 would be added to
        // that text and the list would open somewhere else.
        form.eStore->clear();
        form.eStore->setFocus();
        QTest::keyClicks(form.eStore, QStringLiteral("S1"));

        QTest::mouseClick(search, Qt::LeftButton);
        ASSERT_TRUE(list->browsing());
        EXPECT_EQ(QApplication::focusWidget(), list);
        EXPECT_EQ(vxtest::chosenCell(list), QStringLiteral("S1"));
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(vxtest::chosenCell(list), QStringLiteral("S2"));
        QTest::keyClick(list, Qt::Key_F10);  // while the list is open F10 picks
        EXPECT_FALSE(list->browsing());
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(form.eStore->text(), QStringLiteral("S2"));
        // The focus has to return to the edit when the list closes, so that the user can go on by
        // keyboard.
        EXPECT_EQ(QApplication::focusWidget(), form.eStore);
        EXPECT_TRUE(form.isVisible());

        // Opened a second time, the list starts from the store just picked, S2, and not from its
        // first row.
        QTest::mouseClick(search, Qt::LeftButton);
        ASSERT_TRUE(list->browsing());
        EXPECT_EQ(vxtest::chosenCell(list), QStringLiteral("S2"));
        QCoreApplication::processEvents();  // the list fills its rows once laid out
        // The list may have room for one row only (its share of the dialog): the key brings S3 in.
        if (vxtest::rowReading(list, 0, QStringLiteral("S3")) < 0)
            QTest::keyClick(list, Qt::Key_Down);
        // The result is a row index, negative when no visible row reads S3; the assertion stops
        // the test before a double click on a row that is not there.
        const int row = vxtest::rowReading(list, 0, QStringLiteral("S3"));
        ASSERT_GE(row, 0);
        vxtest::doubleClickRow(list, row);
        EXPECT_FALSE(list->browsing());
        EXPECT_EQ(form.eStore->text(), QStringLiteral("S3"));
        EXPECT_EQ(store.text(), QStringLiteral("S9")) << "nothing is the caller's before the accept";

        // The same key now accepts the dialog, because the list is closed: F10 picks while
        // browsing and confirms otherwise.
        QTest::keyClick(form.eStore, Qt::Key_F10);
        EXPECT_EQ(form.result(), int(vx::mrOk));
        EXPECT_EQ(store.text(), QStringLiteral("S3"));
    }
    // Opened again on the accepted store; Esc with the list open leaves the whole dialog.
    TProdMoveForm form(nullptr, &pdhd(), &acct(), store, ctrlAcct, flag);
    form.show();
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(form.eStore->text(), QStringLiteral("S3"));
    QTest::mouseClick(form.eStore->findChild<QToolButton*>(), Qt::LeftButton);
    ASSERT_TRUE(form.llvStores->browsing());
    // The choice is moved off S3 first. If Esc picked the current row, the store would then differ
    // from S3.
    QTest::keyClick(form.llvStores, Qt::Key_Up);
    QTest::keyClick(form.llvStores, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(store.text(), QStringLiteral("S3"));
}

// The index of a radio button is the value of the kind it returns. A kind outside the known ones,
// such as 7, opens with button 2 checked.
TEST_F(TargetDialogTest, TheRepricingDialogChecksAndReturnsTheKind)
{
    struct Case {
        product_move_type Given;
        int Checked;
        int Chosen;
    } cases[] = {{pmtpTAX_INTO_COST, 0, 1}, {pmtpCOST, 1, 2}, {product_move_type(7), 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Checked);
        product_move_type type = c.Given;
        TProdMoveWithPriceForm form(nullptr, &pdhd(), &acct(), store, ctrlAcct, type);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Perkelti atsargas su kaina"));
        EXPECT_TRUE(form.rbType[std::size_t(c.Checked)]->isChecked());
        // The button chosen differs from the one checked at the start, otherwise a value written
        // too early would go unnoticed. For example, pmtpCOST opens on button 1, button 2 is
        // chosen, Esc leaves pmtpCOST and the accept gives the kind of value 2.
        form.rbType[std::size_t(c.Chosen)]->setChecked(true);
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_EQ(type, c.Given);
        // Esc hides the form but keeps its buttons as they were, so the same form can still be
        // accepted and returns the choice made before Esc.
        form.bbOK->click();
        EXPECT_EQ(type, product_move_type(c.Chosen));
    }
}

}  // namespace
