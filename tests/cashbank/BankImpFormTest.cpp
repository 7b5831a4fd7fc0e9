// The bank statement import dialog offscreen: where the company code comes from, the
// presets of the account edits, the checks of an edit being left, the file list of the
// statement folder, the XML tree at each expansion level, when Execute and Print are
// enabled, and the print-out with and without the report right.
#include "StatementFixture.h"

#include "cashbank/BankImp.h"
#include "cashbank/BankImpChecks.h"
#include "cashbank/BankImpPrint.h"
#include "cashbank/StatementXml.h"
#include "cashbank/BankImpRead.h"
#include "cashbank/XmlFileIndex.h"
#include "cashbank/XmlFileModel.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "shell/AccessGate.h"
#include "shell/BesideRun.h"
#include "shell/Comps.h"
#include "shell/Report.h"
#include "shell/mmDropDownPanel.h"
#include "support/ReportDump.h"
#include "support/StoreDump.h"
#include "support/Screenshots.h"
#include "support/XmlViewRows.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QButtonGroup>
#include <QPointer>
#include <QScopeGuard>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using namespace vxtest;

namespace {

// Builds a company with its own firm, four accounts and a temporary folder, and drives the import
// dialog against statement files written there. A test calls open() first, then reads a file
// through read() or ReadFile(), and checks the entries, the tree, the status line and the buttons
// that the reading left. Stops and closings are sent from timers, since ReadFile() returns only
// when the reading is over but lets the window take events meanwhile. What the dialog keeps for
// the company is checked by destroying it and opening another.
class BankImpFormTest : public ::testing::Test {
protected:
    BankCompany bank;
    QWidget main;
    // Declared last, so the dialog is destroyed before its parent window and before the company
    // whose files it uses.
    std::unique_ptr<TBankImportForm> form;

    BankImpFormTest()
    {
        // The group letters matter to the account checks: T and b pass as bank accounts, d and b
        // as the costs account. 27 belongs to an accepted group but is not a detail account.
        bank.Company.addAccount({"2710", '1', "", 'D', 'T', "Bankas"});
        bank.Company.addAccount({"2790", '1', "", 'D', 'b', "Kiti debetai"});
        bank.Company.addAccount({"6800", '1', "", 'D', 'd', "Banko paslaugos"});
        bank.Company.addAccount({"27", '1', "", 'm', 'T', "Pinigai"});
        bank.Company.putOwnCompany("IMONE");
        bank.Company.boxes.clear();
    }

    TBankImportForm& open()
    {
        // The new dialog is made before the assignment destroys an old one. A test that needs the
        // first one gone, for instance to see what was kept, resets form before calling this. If
        // the constructor throws, form is left as it was.
        form = std::make_unique<TBankImportForm>(&main);
        return *form;
    }
    QString read(const std::vector<StEntry>& aEntries)
    {
        // Writes one statement with the given entries and reads it directly, without the file
        // list. It needs open() to have been called; an empty list gives a statement without
        // entries. The file name is the same each time, so a second call replaces the file.
        StFile f;
        f.Statements = {aEntries};
        const QString path = bank.write(QStringLiteral("israsas.xml"), statementXml(f));
        form->ReadFile(path);
        return path;
    }
    StEntry fee()
    {
        // An outgoing payment of 1.50 from the company's own first account, with no creditor
        // named. The dialog shows it as -1,50 and the report marks it B, which the tests below
        // rely on.
        StEntry e;
        e.Amt = QStringLiteral("1.50");
        e.Ind = QStringLiteral("DBIT");
        e.Date = QStringLiteral("2024-03-09");
        e.Fmly = QStringLiteral("ICDT");
        StTx t;
        t.TxAmt = e.Amt;
        t.DbtrNm = QStringLiteral("UAB Įmonė");
        t.DbtrIban = kOwnAccount1;
        t.Ustrd = QStringLiteral("Komisinis");
        e.Txs = {t};
        e.Ref = QStringLiteral("R1");
        return e;
    }
};

TEST_F(BankImpFormTest, CompanyCodeFromTheInvoiceElseThePurchaseSettings)
{
    // An empty code in the invoice settings is what makes the dialog turn to the purchase
    // settings.
    bank.Company.changeSettings("DEFAULT INVOICE", [](QByteArray& r) { putSettingsCode(r, 18, ""); });
    bank.Company.changeSettings("DEFAULT PURCHASE", [](QByteArray& r) { putSettingsCode(r, 18, "IMONE"); });
    EXPECT_EQ(open().elCustomerCode->text(), QStringLiteral("IMONE"));
    EXPECT_EQ(form->sBankAcct1->text(), kOwnAccount1);
    EXPECT_EQ(form->sBankAcct2->text(), kOwnAccount2);
    // Shown at the window's own size, each account is whole.
    form->show();
    // The layout gives the labels their final widths only once the pending events are handled; a
    // label narrower than its size hint would cut the account number.
    QApplication::processEvents();
    for (QLabel* shown : {form->sBankAcct1, form->sBankAcct2})
        EXPECT_GE(shown->contentsRect().width(), shown->sizeHint().width()) << qPrintable(shown->text());
    form.reset();

    // Now both settings are empty, and the constructor itself has to refuse. The message names the
    // invoice setting, the first of the two places looked at.
    bank.Company.changeSettings("DEFAULT PURCHASE", [](QByteArray& r) { putSettingsCode(r, 18, ""); });
    try {
        open();
        ADD_FAILURE() << "made";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1087);
        EXPECT_EQ(e.message(), QStringLiteral("<Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys -> Sąskaita -> "
                                              "Įmonė> laukas turi būti užpildytas."));
    }

    // A code that is filled in but names no company is a different fault with a message of its
    // own.
    bank.Company.changeSettings("DEFAULT PURCHASE", [](QByteArray& r) { putSettingsCode(r, 18, "NERA"); });
    try {
        open();
        ADD_FAILURE() << "made";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Įmonė \"NERA\" nėra duomenų bazėje."));
    }
}

TEST_F(BankImpFormTest, SecondAccountPresetOnlyWhenTheChartHasIt)
{
    bank.Company.changeSettings("DEFAULT MP", [](QByteArray& r) {
        EmptyGnrlRecord("DEFAULT MP", uint16_t(r.size()), r.data());  // stored all zero when missing
        putSettingsCode(r, 38, "2710"); });
    // No setting written here names 2715. The dialog proposes it by itself and leaves the second
    // edit empty as long as the chart lacks that account.
    bank.Company.changeSettings("DEFAULT MP2", [](QByteArray& r) { putSettingsCode(r, 105, "6800"); });
    TBankImportForm& d = open();
    EXPECT_EQ(d.elBankAcct1->text(), QStringLiteral("2710"));
    EXPECT_EQ(d.elBankAcct2->text(), QString());
    EXPECT_EQ(d.elBankAcct3->text(), QStringLiteral("6800"));
    form.reset();
    bank.Company.addAccount({"2715", '1', "", 'D', 'T', "Kitas bankas"});
    EXPECT_EQ(open().elBankAcct2->text(), QStringLiteral("2715"));
}

// The folder typed and the two bank accounts left are there again when the dialog is opened anew.
TEST_F(BankImpFormTest, TheFolderAndTheBankAccountsAreKeptForTheCompany)
{
    const QString folder = QDir(bank.Dir.path()).filePath(QStringLiteral("israsai"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        TBankImportForm& d = open();
        d.elPath->setText(folder);
        // setText does not emit editingFinished, so the signal that ends a typed entry is sent by
        // hand.
        Q_EMIT d.elPath->editingFinished();
        for (auto [edit, code] : {std::pair{d.elBankAcct1, "2790"}, std::pair{d.elBankAcct2, ""}}) {
            edit->setText(QString::fromLatin1(code));
            // Entering and leaving are called in pairs, as a move of the focus would do. The
            // leaving has to pass its check for the account to be kept.
            d.elBankAcctEnter(edit);
            ASSERT_TRUE(d.elBankAcctExit(edit)) << bank.Company.boxes.texts().join(u'|').toStdString();
        }
        // Destroyed before the next open(), which would otherwise make the second dialog while the
        // first still exists. The reference d ends with this block for the same reason.
        form.reset();
    }
    TBankImportForm& again = open();
    EXPECT_EQ(again.elPath->text(), folder + u'/');
    EXPECT_EQ(again.elBankAcct1->text(), QStringLiteral("2790"));
    // The empty text is itself a kept value and must not be taken for "nothing kept", which would
    // bring a preset back.
    EXPECT_EQ(again.elBankAcct2->text(), QString()) << "an account cleared stays cleared";
    form.reset();

    // A kept account gone from the chart gives way to the company's setting.
    bank.Company.changeSettings("DEFAULT MP", [](QByteArray& r) {
        EmptyGnrlRecord("DEFAULT MP", uint16_t(r.size()), r.data());
        putSettingsCode(r, 38, "2710"); });
    TBankImportForm& d = open();
    d.elBankAcct1->setText(QStringLiteral("9999"));
    // Leaving the edit would refuse 9999 as missing from the chart, so the value is stored
    // directly, as if the account had been removed after it was kept.
    d.KeepValue(QStringLiteral("BankAccount"), QStringLiteral("9999"));
    form.reset();
    EXPECT_EQ(open().elBankAcct1->text(), QStringLiteral("2710"));
}

TEST_F(BankImpFormTest, AccountEditChecksOnLeaving)
{
    struct Case {
        const char* Bank;
        const char* Other;
        const char* Expense;
        int Edit;  // 1, 2 or 3: the edit left
        QString Message;  // empty: passes
    };
    // The rows take the checks in turn: empty, repeated, not in the chart, not a detail account,
    // wrong group. The last four show the limits: the costs account may equal the second bank
    // account, may be empty, and 2790 passes in each of the three edits.
    const Case cases[] = {
        {"", "", "", 1, QStringLiteral("<Banko sąskaita> laukas turi būti užpildytas.")},
        {"2710", "2710", "", 2, QStringLiteral("2710 2710 kartojasi.")},
        {"9999", "", "", 1, QStringLiteral("Sąskaitų plane \"9999\" nėra duomenų bazėje.")},
        {"27", "", "", 1, QStringLiteral("Sąskaita \"27\" ne Detalinė.")},
        {"6800", "", "", 1, QStringLiteral("\"6800\" ne vienas iš Turtas, Kiti Debetai.")},
        {"2710", "6800", "", 2, QStringLiteral("\"6800\" ne vienas iš Turtas, Kiti Debetai.")},
        {"2710", "", "2710", 3, QStringLiteral("\"2710\" ne vienas iš Sąnaudos, Kiti Debetai.")},
        {"2710", "2790", "2790", 2, QString()},
        {"2710", "", "", 3, QString()},
        {"2790", "", "6800", 1, QString()},
    };
    TBankImportForm& d = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Bank) + "/" + c.Other + "/" + c.Expense);
        d.elBankAcct1->setText(QString::fromLatin1(c.Bank));
        d.elBankAcct2->setText(QString::fromLatin1(c.Other));
        d.elBankAcct3->setText(QString::fromLatin1(c.Expense));
        // Only the edit being left is checked. The other two are filled beforehand because the
        // check for a repeated account compares them.
        TLookupEdit* edit = c.Edit == 1 ? d.elBankAcct1 : c.Edit == 2 ? d.elBankAcct2 : d.elBankAcct3;
        // Emptied for each case, so the list compared below holds exactly the messages of this one
        // leaving.
        bank.Company.boxes.clear();
        d.elBankAcctEnter(edit);
        EXPECT_EQ(d.elBankAcctExit(edit), c.Message.isEmpty());
        if (c.Message.isEmpty()) {
            EXPECT_TRUE(bank.Company.boxes.texts().isEmpty());
            EXPECT_EQ(d.Active, nullptr);
        } else {
            EXPECT_EQ(bank.Company.boxes.texts(), QStringList{c.Message});
            // Active points to the refused edit and is null after a pass, so it tells which edit
            // still needs correcting.
            EXPECT_EQ(d.Active, edit);
        }
    }
}

TEST_F(BankImpFormTest, FileListTakesXmlInAnyCase)
{
    QDir dir(bank.Dir.path());
    // A folder whose name ends in .xml, which must not be listed as a file.
    ASSERT_TRUE(dir.mkpath(QStringLiteral("st/sub.xml")));
    for (const char* name : {"st/a.xml", "st/B.XML", "st/c.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 2048 bytes make the size column show 2, that is, kilobytes.
        f.write(QByteArray(2048, 'x'));
        // The bytes have to reach the file before its time is set; written on closing, they would
        // move the modification time to today.
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2023, 5, 17), QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    TBankImportForm& d = open();
    d.elPath->setText(dir.filePath(QStringLiteral("st")) + QLatin1Char('/'));
    ASSERT_EQ(d.lvFiles->topLevelItemCount(), 2);
    QStringList names;
    for (int i = 0; i < 2; ++i)
        names << QFileInfo(d.lvFiles->topLevelItem(i)->text(0)).fileName();
    EXPECT_EQ(names, (QStringList{"a.xml", "B.XML"}));
    EXPECT_EQ(d.lvFiles->topLevelItem(0)->text(2), QStringLiteral("2"));
    EXPECT_EQ(d.lvFiles->topLevelItem(0)->text(1), QStringLiteral("2023.05.17")) << "the year in four digits";

    // The same folder chosen again keeps the list.
    QTreeWidgetItem* first = d.lvFiles->topLevelItem(0);
    // The answer of the folder dialog is queued before the click that asks for it.
    bank.Company.boxes.queueFolder(dir.filePath(QStringLiteral("st")));
    d.sbPathClick();
    // The very same item, not an equal one: the list was not filled again.
    EXPECT_EQ(d.lvFiles->topLevelItem(0), first);
    EXPECT_EQ(bank.Company.boxes.folderTitles(), QStringList{QStringLiteral("Banko išrašų katalogas")});
}

TEST_F(BankImpFormTest, XmlTreeAtEachExpansionLevel)
{
    // Holds the odd cases in one piece: a comment, which gets no row, an element with only an
    // attribute, which shows that attribute as its value, and one with only a space, which shows
    // no value. The currency is left out beside the text of Amt.
    std::shared_ptr<const vx::statement::Element> root = vx::statement::loadBytes(
        "<Document xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><Stmt><!--pastaba--><Id>S1</Id>"
        "<Ntry><Amt Ccy=\"EUR\">1.50</Amt><Ref xsi:nil=\"true\"/><Sts> </Sts></Ntry></Stmt></Document>",
        QStringLiteral("medis.xml"));
    // The loaded tree goes with the index's making: the view keeps the index alone.
    const std::weak_ptr<const vx::statement::Element> loaded = root;
    std::shared_ptr<const vx::XmlFileIndex> index = vx::statementTree(std::move(root), QStringLiteral("medis.xml"), {});
    EXPECT_TRUE(loaded.expired());
    QTreeView tree;
    // In the expected rows the leading dots give the depth and a final plus marks an open row.
    // Level1 opens Document and Stmt and leaves Ntry closed; Level2 and All agree here only
    // because nothing lies deeper than the children of Ntry.
    const std::pair<vx::XmlTreeExpand, QStringList> levels[] = {
        {vx::XmlTreeExpand::None, {"Document"}},
        {vx::XmlTreeExpand::Level1, {"Document+", ".Stmt+", "..Id = \"S1\"", "..Ntry"}},
        {vx::XmlTreeExpand::Level2,
         {"Document+", ".Stmt+", "..Id = \"S1\"", "..Ntry+", "...Amt = \"1.50\"", "...Ref = \"xsi:nil=\"true\"\"",
          "...Sts"}},
        {vx::XmlTreeExpand::All,
         {"Document+", ".Stmt+", "..Id = \"S1\"", "..Ntry+", "...Amt = \"1.50\"", "...Ref = \"xsi:nil=\"true\"\"",
          "...Sts"}},
    };
    for (const auto& [level, expected] : levels) {
        SCOPED_TRACE(int(level));
        vx::ShowXmlIndex(&tree, index, level);
        EXPECT_EQ(vxtest::visibleRows(&tree).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    }
    // A closed row opens from the index the view keeps; showing nothing lets the index go.
    vx::ShowXmlIndex(&tree, index, vx::XmlTreeExpand::None);
    // A weak pointer watches the index without keeping it, so once index is reset only the view
    // can hold it alive.
    const std::weak_ptr<const vx::XmlFileIndex> held = index;
    index.reset();
    ASSERT_FALSE(held.expired());
    tree.expand(vxtest::topRow(&tree));
    EXPECT_EQ(vxtest::visibleRows(&tree), (QStringList{"Document+", ".Stmt"}));
    vx::ShowXmlIndex(&tree, nullptr);
    EXPECT_EQ(vxtest::topRows(&tree), 0);
    EXPECT_TRUE(held.expired());
}

// Under a run's hooks the tree is made beside the window: the same rows, and a stop while the
// work is there raises it with nothing made.
TEST_F(BankImpFormTest, XmlTreeMadeBesideTheWindow)
{
    // Rows to expect: Document, Stmt and Id make 3, and each of the 3000 entries adds Ntry, Amt
    // and Sts, 9003 in all.
    QByteArray xml = "<Document><Stmt><Id>S1</Id>";
    for (int i = 0; i < 3000; ++i)
        xml += "<Ntry><Amt Ccy=\"EUR\">" + QByteArray::number(i) + ".50</Amt><Sts>BOOK</Sts></Ntry>";
    const std::shared_ptr<const vx::statement::Element> root =
        vx::statement::loadBytes(xml + "</Stmt></Document>", QStringLiteral("medis.xml"));
    vx::RunHooks hooks;
    hooks.progressStart = [](int, const QString&) {};
    hooks.stopRequested = [] { return false; };
    // Empty hooks make the tree in the calling thread. Its rows are the measure for the one made
    // beside the window.
    const vx::XmlFileModel here(vx::statementTree(root, QStringLiteral("medis.xml"), {}));
    std::shared_ptr<const vx::statement::Element> handed = root;
    // The count is checked after the call: 1 means that only root still owns the tree, so the
    // pointer moved into the work was released.
    const std::weak_ptr<const vx::statement::Element> handedOnce = handed;
    const vx::XmlFileModel beside(vx::statementTree(std::move(handed), QStringLiteral("medis.xml"), hooks));
    EXPECT_EQ(handedOnce.use_count(), 1) << "the work let go of the tree it was handed";
    const QStringList rows = vxtest::modelRows(beside);
    EXPECT_EQ(rows.size(), 3 + 3 * 3000);
    EXPECT_EQ(rows, vxtest::modelRows(here));

    vx::holdBesideWorkUntilStopped(true);
    // Lifts the hold on each way out of the test, so that work started by later tests is not held
    // too.
    const auto released = qScopeGuard([] { vx::holdBesideWorkUntilStopped(false); });
    bool asked = false;
    hooks.stopRequested = [&] { return asked; };
    QTimer watch;
    watch.setInterval(0);
    // Asks for the stop only once the work is known to be held, so the stop cannot come too early
    // or too late. The timer runs only if the waiting call handles events. Once true, asked stays
    // true.
    QObject::connect(&watch, &QTimer::timeout, [&] { asked = asked || vx::besideWorkIsHeld(); });
    watch.start();
    handed = root;
    EXPECT_THROW(vx::statementTree(std::move(handed), QStringLiteral("medis.xml"), hooks), vx::RunStopped);
    EXPECT_EQ(handedOnce.use_count(), 1) << "a stopped work let go of it too";
    EXPECT_TRUE(asked) << "the tree was made beside the window";
}

TEST_F(BankImpFormTest, ReadingShowsTreeRowsAndPeriod)
{
    TBankImportForm& d = open();
    // Chosen before the file is read, because the tree is opened to the chosen level as it is
    // shown.
    d.rzrgShowXML->button(1)->setChecked(true);
    read({fee()});
    ASSERT_EQ(vxtest::topRows(d.rztvXML), 1);
    EXPECT_EQ(vxtest::rowText(vxtest::topRow(d.rztvXML)), QStringLiteral("Document"));
    EXPECT_TRUE(d.rztvXML->isExpanded(vxtest::topRow(d.rztvXML)));
    EXPECT_EQ(d.RzPageControl1->currentIndex(), 1);
    ASSERT_EQ(d.rzlvMemo->topLevelItemCount(), 1);
    EXPECT_EQ(d.rzlvMemo->topLevelItem(0)->text(2), QStringLiteral("-1,50")) << "in the program's own form";
    // The dialog takes the period from the entries: the one entry is of 9 March 2024.
    EXPECT_EQ(d.dtFrDate->Date(), QDate(2024, 3, 9));
    EXPECT_TRUE(d.StatusText().startsWith(QStringLiteral("Banko išraše rasta: "))) << d.StatusText().toStdString();

}

// A person picks "Visą", clicks the statement in the folder's list and then the "XMS" page: the
// tree's rows are the file's elements, opened whole. With "iki 1-o lygio" the rows of the first
// level are open and those below them closed; a row clicked opens on the right arrow key and
// closes on the left one.
TEST_F(BankImpFormTest, TheTreePageShowsTheFilesElementsAtTheChosenLevel)
{
    TBankImportForm& d = open();
    // Mouse clicks need real positions, so the window is given a size and shown before any are
    // sent.
    d.resize(1100, 700);
    d.show();
    StFile f;
    StEntry second = fee();
    // An amount of its own, set on the entry and its transaction alike, so that the second entry
    // can be told apart in the tree.
    second.Amt = QStringLiteral("2.25");
    second.Txs.front().TxAmt = second.Amt;
    f.Statements = {{fee(), second}};
    const QString path = bank.write(QStringLiteral("israsas.xml"), statementXml(f));
    d.elPath->setText(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    ASSERT_EQ(d.lvFiles->topLevelItemCount(), 1);
    const auto clickFile = [&] {
        // The row is looked up at each click, so no pointer from an earlier filling of the list is
        // used.
        QTreeWidgetItem* row = d.lvFiles->topLevelItem(0);
        QTest::mouseClick(d.lvFiles->viewport(), Qt::LeftButton, {}, d.lvFiles->visualItemRect(row).center());
    };
    const auto clickButton = [](QAbstractButton* aButton) {
        // Clicks near the left edge, where the radio mark is; the middle of a wide button may lie
        // beyond its text.
        QTest::mouseClick(aButton, Qt::LeftButton, {}, QPoint(8, aButton->height() / 2));
    };
    const auto clickTreePage = [&] {
        QTabBar* tabs = d.RzPageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    };
    // The expected rows are taken from the file itself and not from the dialog. The lower bound
    // below keeps two nearly empty lists from passing as equal.
    const QStringList fileRows = vxtest::fileRows(path);
    ASSERT_GT(fileRows.size(), 20);

    clickButton(d.rzrgShowXML->button(3));
    clickFile();
    ASSERT_EQ(d.bankImportList.Count(), 2);
    clickTreePage();
    ASSERT_EQ(d.RzPageControl1->currentWidget(), d.rztvXML);
    ASSERT_NE(d.rztvXML->model(), nullptr);
    EXPECT_EQ(vxtest::modelRows(*d.rztvXML->model()), fileRows);
    EXPECT_TRUE(vxtest::openedWhole(d.rztvXML));
    EXPECT_TRUE(vxtest::visibleRows(d.rztvXML).contains(QStringLiteral("....Amt = \"2.25\"")))
        << vxtest::visibleRows(d.rztvXML).join(u'\n').toStdString();
    QApplication::processEvents();
    vxtest::saveShot(d, QStringLiteral("bank-import-tree-whole"));

    clickButton(d.rzrgShowXML->button(1));
    // The file is clicked again because the new level takes effect when the tree is next shown.
    clickFile();
    clickTreePage();
    // modelRows counts closed rows as well, so the whole file is in the model even when only the
    // first level is open.
    EXPECT_EQ(vxtest::modelRows(*d.rztvXML->model()), fileRows);
    const QStringList shown = vxtest::visibleRows(d.rztvXML);
    ASSERT_GE(shown.size(), 3) << shown.join(u'\n').toStdString();
    EXPECT_EQ(shown.mid(0, 2), (QStringList{"Document+", ".BkToCstmrStmt+"}));
    // From the third row on, each must have exactly two dots and no plus: children of the opened
    // group, themselves closed.
    for (const QString& row : shown.mid(2)) {
        EXPECT_TRUE(row.startsWith(QStringLiteral("..")) && !row.startsWith(QStringLiteral("...")))
            << "the second level's rows, closed: " << row.toStdString();
        EXPECT_FALSE(row.endsWith(u'+')) << row.toStdString();
    }
    const QModelIndex group = d.rztvXML->model()->index(0, 0, vxtest::topRow(d.rztvXML));
    // The statement is the group's second child, hence row 1; the assertion below makes sure of it
    // before the row is clicked.
    const QModelIndex statement = d.rztvXML->model()->index(1, 0, group);
    ASSERT_EQ(vxtest::rowText(statement), QStringLiteral("Stmt"));
    QTest::mouseClick(d.rztvXML->viewport(), Qt::LeftButton, {}, d.rztvXML->visualRect(statement).center());
    EXPECT_EQ(d.rztvXML->currentIndex(), statement);
    QTest::keyClick(d.rztvXML, Qt::Key_Right);
    EXPECT_TRUE(d.rztvXML->isExpanded(statement));
    EXPECT_TRUE(vxtest::visibleRows(d.rztvXML).contains(QStringLiteral("...Ntry")));
    QApplication::processEvents();
    vxtest::saveShot(d, QStringLiteral("bank-import-tree-level-1-opened"));
    QTest::keyClick(d.rztvXML, Qt::Key_Left);
    EXPECT_FALSE(d.rztvXML->isExpanded(statement));
    EXPECT_EQ(vxtest::visibleRows(d.rztvXML), shown);
}

TEST_F(BankImpFormTest, ARefusedFileShowsItsMessageOnceAndNoTree)
{
    TBankImportForm& d = open();
    // Column 24 is the end of the closing tag: 10 characters of the first tag, 3 of the second and
    // 11 of the closing one. The second file is well formed, so only the statement reader can
    // refuse it.
    const std::pair<QString, QString> files[] = {
        // Not XML: the parser's reason, in Lithuanian, behind the one prefix.
        {QStringLiteral("<Document><a></Document>"),
         QStringLiteral("XML interpretatoriaus klaida:\nblogas.xml: elemento pabaigos žymė neatitinka jo pradžios "
                        "(eilutė 1, stulpelis 24).")},
        // XML of another kind: the reader's own words.
        {QStringLiteral("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\"/>"),
         QStringLiteral("Banko išrašas blogas.xml: nežinoma XML vardų sritis „urn:iso:std:iso:20022:tech:xsd:pain.001.001.03“.")},
    };
    for (const auto& [xml, message] : files) {
        SCOPED_TRACE(message.toStdString());
        // A good file is read before each bad one, so the entries and the tree have something to
        // lose. Without it, a refusal that left the old import standing would pass unseen.
        read({fee()});
        ASSERT_EQ(vxtest::topRows(d.rztvXML), 1);
        bank.Company.boxes.clear();
        d.ReadFile(bank.write(QStringLiteral("blogas.xml"), xml, false));
        EXPECT_EQ(bank.Company.boxes.texts().join(u'\n').toStdString(), message.toStdString());
        EXPECT_EQ(d.bankImportList.Count(), 0);
        EXPECT_EQ(vxtest::topRows(d.rztvXML), 0);
        EXPECT_TRUE(d.GroupBox1->isEnabled());
    }
}

// A read statement waits only on the backup's confirmation: the grey Execute says so in
// the status line, and the words go once it is confirmed.
TEST_F(BankImpFormTest, AGreyExecuteSaysItWaitsOnTheBackup)
{
    TBankImportForm& d = open();
    EXPECT_TRUE(d.Note().isEmpty()) << "nothing read, nothing to say";
    read({fee()});
    EXPECT_FALSE(d.Button(bbiCOPY)->isEnabled());
    EXPECT_EQ(d.Note(), QStringLiteral("Vykdyti negalima, kol nepažymėta „Atsarginė kopija yra: Taip“: pirma "
                                       "padarykite duomenų atsarginę kopiją."));
    // Whole at the window's own size, clear of the buttons.
    QApplication::processEvents();
    const auto* label = d.StatusBar1->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    vxtest::saveShot(d, QStringLiteral("grey-execute-note"));
    // The label breaks the note into lines to fit, so the breaks are turned back into spaces
    // before the comparison.
    EXPECT_EQ(label->text().split(u'\n').join(u' '), d.Note()) << label->text().toStdString();
    // The label lies inside the status bar, so its corner is mapped to the dialog before the areas
    // are compared.
    const QRect noteArea(label->mapTo(&d, QPoint(0, 0)), label->size());
    EXPECT_TRUE(d.rect().contains(noteArea));
    EXPECT_FALSE(noteArea.intersects(d.NavPanel->geometry()));
    d.rbArchiveYes->setChecked(true);
    EXPECT_TRUE(d.Button(bbiCOPY)->isEnabled());
    EXPECT_TRUE(d.Note().isEmpty());
    // Taking the confirmation back has to bring the words back as well.
    d.rbArchiveNo->setChecked(true);
    EXPECT_EQ(d.Note(), TBankImportForm::BackupNotice());
}

// The summary's letters and the entries' column are explained where they stand, and the
// short page captions say what each page holds.
TEST_F(BankImpFormTest, TheEntriesLettersAndPagesAreExplained)
{
    TBankImportForm& d = open();
    // Each letter is searched together with its dash, so the same letter inside a word of the
    // legend does not count.
    for (const char* letter : {"P – ", "T – ", "A – ", "S – ", "B – ", "C – ", "¿ – ", "? – "})
        EXPECT_TRUE(TBankImportForm::EntryLettersLegend().contains(QString::fromUtf8(letter))) << letter;
    EXPECT_EQ(d.lStatus->toolTip(), TBankImportForm::EntryLettersLegend());
    EXPECT_EQ(d.rzlvMemo->headerItem()->toolTip(1), TBankImportForm::EntryLettersLegend());
    EXPECT_EQ(d.RzPageControl1->tabToolTip(0), QStringLiteral("Išrašo failo XML medis"));
    EXPECT_FALSE(d.RzPageControl1->tabToolTip(1).isEmpty());
}

// A statement long enough that its reading reports its progress while it goes.
QString longStatement(BankCompany& aBank, const StEntry& aEntry)
{
    // The same entry 600 times over; the tests check that count after a full reading.
    StFile f;
    f.Statements = {std::vector<StEntry>(600, aEntry)};
    return aBank.write(QStringLiteral("didelis.xml"), statementXml(f), false);
}

TEST_F(BankImpFormTest, EscWhileAFileIsReadStopsItAndLeavesNothingToPost)
{
    TBankImportForm& d = open();
    // With the backup confirmed and a file already read, Execute is enabled. If it is grey after
    // the stop, the cause can only be that the import is empty.
    d.rbArchiveYes->setChecked(true);
    read({fee()});
    ASSERT_TRUE(d.Button(bbiCOPY)->isEnabled());
    const QString path = longStatement(bank, fee());
    bool barShown = false, boxDisabled = false;
    // Fires when the reading first lets the window take events, which is inside ReadFile() below.
    QTimer::singleShot(0, &d, [&] {
        // isVisibleTo asks whether the bar would show if the dialog did; the dialog itself is
        // never shown here, so isVisible would be false in any case.
        barShown = d.fPB->isVisibleTo(&d) && d.fPB->maximum() > 1;
        boxDisabled = !d.GroupBox1->isEnabled();
        // A window that was never shown may have no focused widget; the key then goes to the
        // window itself.
        QTest::keyClick(d.focusWidget() ? d.focusWidget() : static_cast<QWidget*>(&d), Qt::Key_Escape);
    });
    d.ReadFile(path);
    EXPECT_TRUE(barShown) << "the reading showed its progress, and the window took events meanwhile";
    EXPECT_TRUE(boxDisabled);
    EXPECT_EQ(d.bankImportList.Count(), 0);
    EXPECT_EQ(d.rzlvMemo->topLevelItemCount(), 0);
    EXPECT_EQ(vxtest::topRows(d.rztvXML), 0);
    EXPECT_EQ(d.StatusText(), QStringLiteral("Failo skaitymas nutrauktas: nieko neperskaityta."));
    EXPECT_FALSE(d.Button(bbiCOPY)->isEnabled()) << "nothing to post";
    EXPECT_TRUE(d.GroupBox1->isEnabled());
    EXPECT_TRUE(bank.Company.boxes.texts().isEmpty()) << bank.Company.boxes.texts().join(u'\n').toStdString();

    // Read again without a stop, the whole file comes in.
    d.ReadFile(path);
    EXPECT_EQ(d.bankImportList.Count(), 600);
    EXPECT_TRUE(d.Button(bbiCOPY)->isEnabled());
}

// A stop while the statement's tree is made (its work held beside the window once every
// entry is read) ends the reading as a stop before it would: nothing kept of the statement,
// no tree, nothing to post, the books as they were.
TEST_F(BankImpFormTest, AStopWhileTheTreeIsMadeSaysTheReadingStoppedAndKeepsNothing)
{
    TBankImportForm& d = open();
    d.rbArchiveYes->setChecked(true);
    read({fee()});
    ASSERT_TRUE(d.Button(bbiCOPY)->isEnabled());
    ASSERT_EQ(vxtest::topRows(d.rztvXML), 1);
    StFile f;
    // Three entries, against the one read before, so a count of 3 cannot be left over from the
    // earlier file.
    f.Statements = {std::vector<StEntry>(3, fee())};
    const QString path = bank.write(QStringLiteral("trys.xml"), statementXml(f), false);
    // The whole store is taken as text before the reading, so any write at all would show in the
    // comparison at the end.
    const std::string books = vxtest::storeDump(CompanyFolder.toStdString());

    // Made before the hold is switched on, so the hold is lifted even when an assertion ends the
    // test early.
    const auto released = qScopeGuard([] { vx::holdBesideWorkUntilStopped(false); });
    bool stopped = false, allRead = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, &d, [&] {
        // The entries all read, the work beside the window from here on is the tree's.
        if (d.bankImportList.Count() == 3)
            vx::holdBesideWorkUntilStopped(true);
        // Waits until work is really held, and sends the key only once however often the timer
        // fires.
        if (stopped || !vx::besideWorkIsHeld())
            return;
        stopped = true;
        // Noted at the moment of the stop, because the count is back to 0 when ReadFile() returns.
        allRead = d.bankImportList.Count() == 3;
        QTest::keyClick(d.focusWidget() ? d.focusWidget() : static_cast<QWidget*>(&d), Qt::Key_Escape);
    });
    watch.start();
    d.ReadFile(path);
    watch.stop();

    ASSERT_TRUE(stopped) << "the tree's work was held until the stop";
    EXPECT_TRUE(allRead);
    EXPECT_EQ(d.StatusText(), QStringLiteral("Failo skaitymas nutrauktas: nieko neperskaityta."));
    EXPECT_EQ(d.bankImportList.Count(), 0);
    EXPECT_EQ(d.rzlvMemo->topLevelItemCount(), 0);
    EXPECT_EQ(vxtest::topRows(d.rztvXML), 0);
    EXPECT_FALSE(d.Button(bbiCOPY)->isEnabled()) << "nothing to post";
    EXPECT_TRUE(d.GroupBox1->isEnabled());
    EXPECT_TRUE(bank.Company.boxes.texts().isEmpty()) << bank.Company.boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(vxtest::storeDump(CompanyFolder.toStdString()), books);
}

// The bar moves through both passes of a long reading, the window takes its events all the
// while, and a stop in the middle of the entries leaves the import empty and the books as
// they were.
TEST_F(BankImpFormTest, ProgressAdvancesWhileAFileIsReadAndAStopChangesNothing)
{
    TBankImportForm& d = open();
    d.rbArchiveYes->setChecked(true);
    read({fee()});
    ASSERT_EQ(d.bankImportList.Count(), 1);
    StFile f;
    // Also the bar's maximum in the entries' pass, by which the sampler tells that pass from the
    // file's own reading with its maximum of 1000.
    constexpr int kEntries = 4000;
    f.Statements = {std::vector<StEntry>(kEntries, fee())};
    const QString path = bank.write(QStringLiteral("ilgas.xml"), statementXml(f), false);
    const std::string books = vxtest::storeDump(CompanyFolder.toStdString());

    // The bar's value each time the window took its events, by the pass's maximum. Each look
    // at the entries' pass lasts longer than the bar's repaint interval, so that the next step
    // shows again: the test does not hang on how fast the machine reads.
    std::map<int, std::vector<int>> seen;
    bool stopped = false;
    QTimer sampler;
    sampler.setInterval(0);
    QObject::connect(&sampler, &QTimer::timeout, &d, [&] {
        if (stopped || !d.fPB->isVisibleTo(&d))
            return;
        std::vector<int>& values = seen[d.fPB->maximum()];
        // Records a value only when it differs from the last one, so standing still adds nothing
        // and four entries mean that the bar moved three times.
        if (values.empty() || values.back() != d.fPB->value())
            values.push_back(d.fPB->value());
        if (d.fPB->maximum() != kEntries)
            return;
        // With one to three values seen it waits 40 ms and lets the reading go on; at the fourth
        // it sends Escape.
        if (values.size() < 4) {
            QTest::qSleep(40);
            return;
        }
        stopped = true;
        QTest::keyClick(d.focusWidget() ? d.focusWidget() : static_cast<QWidget*>(&d), Qt::Key_Escape);
    });
    sampler.start();
    d.ReadFile(path);
    sampler.stop();

    ASSERT_TRUE(stopped) << "the entries' pass showed its progress four times";
    ASSERT_TRUE(seen.count(1000)) << "the file's own reading showed its progress";
    for (const auto& [maximum, values] : seen) {
        SCOPED_TRACE(maximum);
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << "each value differs from the one before";
        // Nothing is recorded while the bar is hidden, and when it is first seen it already stands
        // above 0.
        EXPECT_GT(values.front(), 0);
        EXPECT_LE(values.back(), maximum);
    }
    EXPECT_LT(seen[kEntries].back(), kEntries) << "stopped before the last entry";
    EXPECT_EQ(d.bankImportList.Count(), 0);
    EXPECT_EQ(d.rzlvMemo->topLevelItemCount(), 0);
    EXPECT_EQ(vxtest::topRows(d.rztvXML), 0);
    EXPECT_EQ(d.StatusText(), QStringLiteral("Failo skaitymas nutrauktas: nieko neperskaityta."));
    EXPECT_FALSE(d.Button(bbiCOPY)->isEnabled()) << "nothing to post";
    EXPECT_FALSE(d.fPB->isVisibleTo(&d));
    EXPECT_TRUE(d.GroupBox1->isEnabled());
    EXPECT_EQ(vxtest::storeDump(CompanyFolder.toStdString()), books);
}

TEST_F(BankImpFormTest, AWindowClosedWhileAFileIsReadClosesOnceTheReadingStopped)
{
    TBankImportForm& d = open();
    const QString path = longStatement(bank, fee());
    // Becomes null by itself when the window is destroyed, so it can be asked after the deletion.
    QPointer<TBankImportForm> window(&d);
    bool openDuringReading = false;
    QTimer::singleShot(0, &d, [&] {
        // The reading is still on the stack here, so the close may only ask it to stop; deleting
        // the window now would leave ReadFile() running in a destroyed object.
        d.close();
        openDuringReading = !window.isNull() && d.GroupBox1 && !d.GroupBox1->isEnabled();
    });
    d.ReadFile(path);
    EXPECT_TRUE(openDuringReading) << "the close waited for the reading";
    EXPECT_EQ(d.bankImportList.Count(), 0);
    form.release();  // the window deletes itself once closed
    // No event loop runs in the test, so the postponed deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "closed when the reading had stopped";
    // If the window is still there, the fixture takes it back so that it is destroyed after the
    // failed check.
    if (window)
        form.reset(window.data());
}

TEST_F(BankImpFormTest, ExecuteOnlyWithTheBackupConfirmedAndEntriesRead)
{
    TBankImportForm& d = open();
    QToolButton* run = d.Button(bbiCOPY);
    ASSERT_NE(run, nullptr);
    d.rbArchiveYes->setChecked(true);
    EXPECT_FALSE(run->isEnabled());  // nothing read
    read({fee()});
    EXPECT_TRUE(run->isEnabled());
    d.rbArchiveNo->setChecked(true);
    EXPECT_FALSE(run->isEnabled());
    // The entries survived the change of the answer, so confirming again is enough and the file
    // need not be read twice.
    d.rbArchiveYes->setChecked(true);
    EXPECT_TRUE(run->isEnabled());
    read({});
    EXPECT_FALSE(run->isEnabled());  // an empty statement
    read({fee()});
    // Another folder drops the enabled state although the backup is still confirmed and a file had
    // been read.
    d.elPath->setText(bank.Dir.path() + QStringLiteral("/kitas/"));
    EXPECT_FALSE(run->isEnabled());  // another folder
}

// A refused posting left the status line saying the statement was being posted.
TEST_F(BankImpFormTest, RegressARefusedPostingSaysNothingWasPosted)
{
    TBankImportForm& d = open();
    d.rbArchiveYes->setChecked(true);
    read({fee()});
    d.elBankAcct3->clear();  // the fee's entry needs the bank costs account
    // The missing costs account does not grey Execute; it comes out only when the posting is
    // tried, as the error below.
    ASSERT_TRUE(d.ExecuteEnabled());
    EXPECT_THROW(d.OKClick(), vx::Error);
    EXPECT_EQ(d.StatusText().toStdString(), "Banko išrašas neperkeltas: nieko neįrašyta.");
    EXPECT_TRUE(d.ExecuteEnabled()) << "the user may fill the setting and try again";
}

TEST_F(BankImpFormTest, PrintOutOfTheEntriesWithTheReportRight)
{
    TBankImportForm& d = open();
    QToolButton* print = d.Button(bbiPRINT);
    ASSERT_NE(print, nullptr);
    read({fee()});
    // Only the entries can be printed, so the button follows the page: grey on the tree, enabled
    // on the list.
    d.RzPageControl1->setCurrentIndex(0);
    EXPECT_FALSE(print->isEnabled());
    d.RzPageControl1->setCurrentIndex(1);
    EXPECT_TRUE(print->isEnabled());

    TReportGrids g;
    g.sgTitle.setColCount(1);
    EXPECT_EQ(vx::buildBankImportReport(d.bankImportList, 20240309, 20240309, g), 1);
    // The two party columns come from bankImportRow, so this comparison does not fix how their
    // text is made up. The amount has a point here, against the comma in the dialog's list.
    const QString row = QStringLiteral("2024-03-09 | B | -1.50 | ") + vx::bankImportRow(*d.bankImportList.At(0))[3] +
                        QStringLiteral(" | ") + vx::bankImportRow(*d.bankImportList.At(0))[4] +
                        QStringLiteral(" | Komisinis");
    const QString rule = QStringLiteral("mRepeat | -------- | --- | -------- | ------------- | ------------- | ") +
                         QString(32, u'-');
    EXPECT_TRUE(reportMatches(g, QStringLiteral("[title]\n") + IntDate2Str4(20240309) + QLatin1Char(':') +
                                     IntDate2Str4(20240309) + QStringLiteral(" BANKO IŠRAŠAI\n[columns]\n |  | mRight NUMBER0.00\n"
                                                                          "[page header]\n") +
                                     rule + QStringLiteral("\n |   Data   |  *  |   Suma   |  Debitorius   |  Kreditorius  | "
                                                           "            Pastabos            \n") +
                                     rule + QStringLiteral("\n[body]\n | ") + row + QLatin1Char('\n') + rule +
                                     QLatin1Char('\n')));

    // The viewer with the right; nothing without it.
    ReportForm = nullptr;
    d.F2Click();
    ASSERT_NE(ReportForm.data(), nullptr);
    EXPECT_EQ(ReportForm->ReportNo, vx::kBankImportReport);
    EXPECT_TRUE(ReportForm->windowTitle().startsWith(QStringLiteral("BANKO IŠRAŠAI (")));
    delete ReportForm.data();

    vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwREPORT, QStringLiteral("ATAS"));
    AccessState[pwREPORT] = kAskPasswordOnFirstUse;
    // A prompt that returns no value acts as a user who cancels the password question.
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    ReportForm = nullptr;
    try {
        d.F2Click();
    } catch (const EVexadorException& e) {
        // A refusal may come as this exception or as a plain return; in both cases no viewer may
        // have been opened.
        EXPECT_EQ(e.ErrorCode(), 1025);
    }
    EXPECT_EQ(ReportForm.data(), nullptr);
    // The prompt and the access state are global, so they are put back for the tests that run
    // afterwards.
    vx::setPasswordPrompt({});
    AccessState[pwREPORT] = kAskPasswordOnFirstUse;
}

}  // namespace
