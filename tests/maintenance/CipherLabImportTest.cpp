// The terminal import with the real purchase and invoice forms, on a store file and with the
// company on the server: the dialog's defaults and file list, a file shown in the grid and the
// two lists, each ticked document opened filled and saved, cancelled or closed by the user in
// its form and then unticked, an existing number and a number too wide for its field ending the
// run, a quantity the card's decimals cannot hold opening nothing, a close during the run, the
// repeated barcode's message, and the documents made from the file without any form.
#include "maintenance/Ciph_imp.h"

#include "data/DocStatus.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "maintenance/StoreSetups.h"
#include "purchases/Prch_Dlg.h"
#include "sales/Inv_Dlg.h"
#include "shell/AccessGate.h"
#include "shell/ActionTable.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Messages.h"
#include "support/CustomerFiles.h"
#include "support/ProductFiles.h"
#include "support/WhenWaiting.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Bits 4, 16 and 32 make 52, which fits a char, so the one value can be written as a single byte
// into both the purchase and the invoice settings.
constexpr uint8_t kNoCipherFollowUps = 4 | 16 | 32;  // the saves ask for no debt or journal entry

// What a document form showed when the import handed it over.
struct ShownDocument {
    QString Number;
    int32_t Date = 0;
    char Status = 0, Mode = 0;
    QString Own;  // the buyer of a purchase, the seller of an invoice
    QString Party;  // the supplier of a purchase, the buyer of an invoice: left empty
    QString TaxCode;
    bool Pending = false;
    bool SaveEnabled = false;
    struct Line {
        uint16_t LineNo;
        QString CtrlAcct, ProdCode, Store, Name, Measure;
        uint8_t Decimal;
        // The quantity scaled by the card's decimals: 2.5 of a card with 2 decimals is held as
        // 250, and 3 of a card with none as 3.
        int32_t Units;
        // Prices count hundredths of the home currency, so 1.50 in the file is 150 here.
        double Price, Cost;
        bool DecFlag;
    };
    std::vector<Line> Lines;
};

// Reads the number, parties and tax code from the controls the user sees, but the date, status and
// mode from the header record behind them. The braces fill ShownDocument by position: members
// moved there must be moved here too, and two swapped QStrings would still compile.
ShownDocument shownPurchase(TPrchForm& f)
{
    const purchase_header_record_type& h = f.CurPcHd();
    ShownDocument d{f.cbNO->currentText(), h.Date, h.Status, h.Mode, f.elSoldToCode->text(), f.elFromCode->text(),
                    f.cbTax->currentText(), f.ChangesPending, f.Button(bbiSAVE)->isEnabled(), {}};
    for (int i = 0; i < f.lnList->Count(); ++i) {
        const purchase_detail_record_type& l = f.lnList->At(i)->Line;
        d.Lines.push_back({l.LineNo, l.ItemCtrlAcct.text(), l.ItemProdCode.text(), l.ItemStore.text(),
                           l.ItemName.text(), l.ItemMeasure.text(), l.Decimal, l.Quantity, l.PrchPrice, l.UnitCost,
                           l.decFlag != 0});
    }
    return d;
}

// The invoice counterpart, filling the same fields so that both kinds can be checked alike. Own
// comes from elCustomerCode and Party from elPayeeCode, the field into which the tests type the
// buyer. The unit cost lies in the line's Prch part, not beside the price.
ShownDocument shownInvoice(TInvcForm& f)
{
    const invoice_header_record_type& h = f.CurInvc();
    ShownDocument d{f.cbNO->currentText(), h.Date, h.Status, h.Mode, f.elCustomerCode->text(), f.elPayeeCode->text(),
                    f.cbTax->currentText(), f.ChangesPending, f.Button(bbiSAVE)->isEnabled(), {}};
    for (int i = 0; i < f.lnList.Count(); ++i) {
        const invoice_detail_record_type& l = f.lnList.At(i)->Line;
        d.Lines.push_back({l.LineNo, l.Item.CtrlAcct.text(), l.Item.ProdCode.text(), l.Item.Store.text(),
                           l.Item.Name.text(), l.Item.Measure.text(), l.Item.Decimal, l.Item.Units,
                           l.UnitSale.Price, l.Prch.UnitCost, l.decFlag != 0});
    }
    return d;
}

// The user's step on the newest Form once the import waits on it (the dialog disabled, the form
// adding). A form left waiting is freed after a while, which ends the wait.
template <class Form>
void whenImportWaits(QWidget& aMain, TCipherLabImportForm* aDialog, std::function<void(Form&)> aStep)
{
    // run() comes back only when the import has ended, so a step has to be armed before it and is
    // fired by this timer from the event loop that turns while the import waits. As a child of
    // aMain the timer cannot outlive the widget it searches.
    auto* poll = new QTimer(&aMain);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [&aMain, poll, dialog = QPointer<TCipherLabImportForm>(aDialog), step = std::move(aStep)] {
                         Form* form = vxtest::newestForm<Form>(aMain);
                         // An enabled dialog means that the import is not waiting. The ldADD check
                         // passes over a form just saved, which is in ldLOOKUP, so a step armed
                         // right after a save waits for the next document instead of firing on the
                         // same form.
                         if (!dialog || dialog->isEnabled() || !form || form->ldMode != ldADD)
                             return;
                         // Stopped before the step runs, since a click in the step may turn the
                         // event loop again and a further tick would start the step a second time.
                         // The timer is deleted later, not here, because this lambda and the step
                         // it holds belong to its connection.
                         poll->stop();
                         poll->deleteLater();
                         step(*form);
                     });
    poll->start();
    // A step that has run does not cancel this, so forms of this type still directly under aMain
    // are deleted 20 seconds after arming, whichever document they show. With aMain as the context
    // the call is dropped if the fixture is gone by then.
    QTimer::singleShot(20000, &aMain, [&aMain] { qDeleteAll(aMain.findChildren<Form*>(Qt::FindDirectChildrenOnly)); });
}

// Sends a press and a release through the widget's own event handling, so a disabled button does
// not react, just as for the user.
void cipherClick(QAbstractButton* aButton) { QTest::mouseClick(aButton, Qt::LeftButton); }

// GoogleTest builds a new fixture for every test, so each starts with its own company, terminal
// folder, main widget and four cards. A test normally writes a file, calls open() and pick(),
// ticks numbers, arms its steps and only then calls run().
class CipherImport : public ::testing::TestWithParam<vxtest::Stores> {
protected:
    CipherImport() : company(vxtest::companyOn(GetParam())), customers(*company), products(*company)
    {
        for (db_type db : {dbPCHD, dbPCLN, dbINVC, dbINLN, dbWDED, dbGLTH, dbDCHD, dbDCLN, dbACCT, dbPDHD, dbPDLN,
                           dbMSG, dbCUST, dbRATE, dbOAHD, dbOALN})
            company->file(db);
        // TIEK is typed as the supplier and PIRK as the buyer by the steps. SAVAS comes from the
        // settings below and is expected in the forms without typing.
        for (const char* code : {"TIEK", "PIRK", "SAVAS"})
            customers.addCustomer({.Code = code});
        customers.addTaxCode("PVM", 'P', {"A0*21%"});
        // Copies the whole fixed-width field, not just the letters, so nothing of an earlier,
        // longer code can remain behind the new one in the raw record.
        const auto code = [](QByteArray& r, int aAt, const char* aCode) {
            code_type c{};
            c.setRaw(aCode);
            std::memcpy(r.data() + aAt, c.Chars, sizeof c.Chars);
        };
        // These defaults are what a new purchase form shows before the user types: SAVAS as the
        // buyer and PVM as the tax code. The tests compare both.
        company->changeSettings("DEFAULT PURCHASE", [&](QByteArray& r) {
            code(r, vx::gnrl::PurchaseCompanyAt, "SAVAS");
            code(r, vx::gnrl::PurchaseTaxCodeAt, "PVM");
            r[vx::gnrl::PrchQuestionFlagsAt] = char(kNoCipherFollowUps);
        });
        company->changeSettings("DEFAULT INVOICE", [&](QByteArray& r) {
            code(r, vx::gnrl::InvoiceCompanyAt, "SAVAS");
            code(r, vx::gnrl::InvoiceTaxCodeAt, "PVM");
            // The same flags as for purchases, but at a literal byte position, so a change to the
            // layout of this record has to be followed here by hand.
            r[64] = char(kNoCipherFollowUps);
        });
        // The barcode of card A is repeated in store S2 under another name. A line that shows
        // "Pienas" and not "Pienas kitur" therefore proves that the search keeps to the chosen
        // store. Card B has 2 decimals and card A none, which decides whether 2.5 is accepted.
        card("2010", "A", "S1", "4770001", "Pienas");
        card("2010", "B", "S1", "4770002", "Sūris", 2);
        card("2010", "K", "S1", "4770009", "Rinkinys", 0, 'T');
        card("2010", "A", "S2", "4770001", "Pienas kitur");
    }
    ~CipherImport() override
    {
        // The dialog goes before the forms, and both go while the company they work on still
        // exists. A test may have closed the dialog already; the pointer is then null and the
        // delete does nothing.
        delete dialog.data();
        qDeleteAll(main.findChildren<TLookupForm*>(Qt::FindDirectChildrenOnly));
    }

    void card(const char* aAcct, const char* aCode, const char* aStore, const char* aBarCode, const char* aName,
              uint8_t aDecimal = 0, char aAssembly = 'N')
    {
        // Barcode and name are set after productCard() and read as UTF-8, since the names hold
        // Lithuanian letters. Only the decimals and the assembly letter vary between the callers.
        product_header_record_type c = vxtest::productCard(aAcct, aCode, aStore, aDecimal, 'F', aAssembly);
        c.BarCode.setText(QString::fromUtf8(aBarCode));
        c.Name.setText(QString::fromUtf8(aName));
        c.ItemMeasure.setText(QStringLiteral("vnt."));
        products.addCard(c);
    }
    QString terminalFile(const char* aName, const QByteArray& aText)
    {
        const QString path = folder.filePath(QString::fromLatin1(aName));
        // Opening for writing empties a file that exists, so a test may write the same name again
        // with other rows. The text is flushed and the file closed when f goes out of scope,
        // before the dialog reads it.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(aText);
        return path;
    }
    // The dialog on the terminal folder, its start message run.
    TCipherLabImportForm* open()
    {
        dialog = new TCipherLabImportForm(&main);
        // No event loop is running here, so the posted start message is delivered by hand, and
        // this type of event alone. It has to come before the path is typed and the files are
        // looked at.
        QCoreApplication::sendPostedEvents(dialog, WM_AFTERCREATE);
        dialog->resize(600, 560);
        // The dialog needs a size and has to be shown, because pick() clicks at the place where an
        // item is drawn.
        dialog->show();
        // With the old text selected, the typed path replaces it instead of being added to it.
        dialog->ePath->selectAll();
        QTest::keyClicks(dialog->ePath, folder.path() + u'/');
        return dialog;
    }
    // The user's click on the listed file of that name.
    void pick(const char* aName)
    {
        QTreeWidget* list = dialog->lvFiles;
        // Column 0 holds the full path. Comparing with the slash in front keeps a longer file name
        // with the same ending from matching.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0).endsWith(u'/' + QString::fromLatin1(aName))) {
                // The rectangle is in the coordinates of the viewport, so the click goes to the
                // viewport and not to the list widget itself.
                const QRect at = list->visualItemRect(list->topLevelItem(i));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
                return;
            }
        // This records a failure but does not leave the test, so the expectations after it still
        // run, on a dialog without a file.
        ADD_FAILURE() << "not listed: " << aName;
    }
    static QStringList numbers(QListWidget* aList)
    {
        QStringList out;
        // A ticked number gets a plus sign, so one comparison checks order, content and ticks:
        // "P2+" is still ticked, "P1" is not.
        for (int i = 0; i < aList->count(); ++i)
            out << aList->item(i)->text() + (aList->item(i)->checkState() == Qt::Checked ? "+" : "");
        return out;
    }
    static void tick(QListWidget* aList, const QString& aNumber)
    {
        // The number must match exactly, case included. One that is not listed ticks nothing and
        // reports nothing, so a slip in a test shows only in its later expectations.
        for (int i = 0; i < aList->count(); ++i)
            if (aList->item(i)->text() == aNumber)
                aList->item(i)->setCheckState(Qt::Checked);
    }
    // The whole import happens inside this click. Steps and queued answers have to be ready before
    // it, except those that a step sets up itself.
    void run() { cipherClick(dialog->Button(bbiCOPY)); }

    // These four read the records back from the company's files, so they show what was really
    // stored and not what a form displayed.
    std::vector<purchase_header_record_type> purchases() { return customers.all<purchase_header_record_type>(dbPCHD); }
    std::vector<invoice_header_record_type> invoices() { return customers.all<invoice_header_record_type>(dbINVC); }
    std::vector<purchase_detail_record_type> purchaseLines()
    {
        return customers.all<purchase_detail_record_type>(dbPCLN);
    }
    std::vector<invoice_detail_record_type> invoiceLines() { return customers.all<invoice_detail_record_type>(dbINLN); }
    bool formsOpen() const
    {
        // Looks only at direct children of main, the same place where whenImportWaits() finds the
        // forms.
        return !main.findChildren<TPrchForm*>(Qt::FindDirectChildrenOnly).isEmpty() ||
               !main.findChildren<TInvcForm*>(Qt::FindDirectChildrenOnly).isEmpty();
    }

    // The order of the members matters: customers and products are built on the company, and main,
    // declared later, is destroyed before it, together with the forms still under it.
    std::unique_ptr<vxtest::RunCompany> company;
    vxtest::CustomerFiles customers;
    vxtest::ProductFiles products;
    QTemporaryDir folder;
    QWidget main;
    // Becomes null by itself when the dialog is deleted, which is how the test of a close during
    // the run sees that it has gone.
    QPointer<TCipherLabImportForm> dialog;
};

// Fields are number, barcode, quantity, price and kind. The four rows make three documents:
// purchase P1 with two lines, invoice I1, and purchase P9 whose barcode has no card. The
// lower-case "p" and "usd" must read like capitals. Ticking P1 needs a USD rate for today, or the
// import refuses to start.
const QByteArray kTwoDocuments = "P1,4770001,3,1.50,P\r\n"
                                 "P1,4770002,2.5,usd 4,p\r\n"
                                 "I1,4770001,1,2.00,I\r\n"
                                 "P9,9999999999999999,1,0.10,P\r\n";

TEST_P(CipherImport, DialogDefaultsAndTheFilesItLists)
{
    terminalFile("TERM1.DAT", kTwoDocuments);
    terminalFile("TERM2.DAT", "");
    terminalFile("OTHER.DAT", kTwoDocuments);
    // On Unix a leading dot hides a file. This one would not fit the TERM* pattern either.
    terminalFile(".TERM3.DAT", kTwoDocuments);
    TCipherLabImportForm* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("CipherLab duomenų įkėlimas"));
    EXPECT_EQ(f->eFile->text(), QStringLiteral("TERM*"));
    EXPECT_EQ(f->eDatName->text(), QStringLiteral(".DAT"));
    EXPECT_TRUE(f->eDatName->isReadOnly());
    EXPECT_EQ(f->eFile->maxLength(), 5);
    // Four cards lie in two stores, and each store is offered once.
    ASSERT_EQ(f->cbStore->count(), 2);
    EXPECT_EQ(f->cbStore->itemText(0), QStringLiteral("S1"));
    EXPECT_EQ(f->cbStore->itemText(1), QStringLiteral("S2"));
    EXPECT_EQ(f->cbStore->currentIndex(), 0);
    EXPECT_FALSE(f->Button(bbiCOPY)->isEnabled()) << "nothing ticked";
    EXPECT_EQ(f->Button(bbiCOPY)->toolTip(), QStringLiteral("Vykdyti"));
    EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());
    EXPECT_FALSE(f->Button(bbiCANCEL)->isEnabled());
    // The header is row 0 and is counted, so an empty grid has one row and line n of a file
    // appears in row n.
    EXPECT_EQ(f->EmiStringGrid1->RowCount(), 1);
    EXPECT_EQ(f->EmiStringGrid1->Cells(4, 0), QStringLiteral("i/p"));
    QStringList listed;
    for (int i = 0; i < f->lvFiles->topLevelItemCount(); ++i)
        listed << f->lvFiles->topLevelItem(i)->text(0).section(u'/', -1) + u' ' + f->lvFiles->topLevelItem(i)->text(2);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("TERM1.DAT %1").arg(kTwoDocuments.size()),
                                   QStringLiteral("TERM2.DAT 0")}))
        << "neither another name nor a hidden file is offered";
    // "TERM*" already fills the five characters allowed, so a sixth typed one is dropped.
    QTest::keyClicks(f->eFile, QStringLiteral("X"));
    EXPECT_EQ(f->eFile->text(), QStringLiteral("TERM*"));
    f->eFile->setText(QStringLiteral("OTH*"));
    EXPECT_EQ(f->lvFiles->topLevelItemCount(), 1);
}

TEST_P(CipherImport, NoCardRefusesTheDialog)
{
    // The constructor itself has to throw, before a dialog without any store to choose could be
    // shown. Reaching the line after it is the failure.
    company->clearFile(dbPDHD);
    try {
        TCipherLabImportForm f(&main);
        ADD_FAILURE() << "the dialog opened";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1020);
        EXPECT_EQ(e.message(), QStringLiteral("Nėra nei vieno Atsargų kortelės įrašo."));
    }
}

TEST_P(CipherImport, AFileIsShownInTheGridAndTheLists)
{
    // With the kind left empty, i7 goes to the invoices and p2 to the purchases, in line with the
    // first letter of each number. P1 stands under both kinds and so in both lists, but its second
    // purchase row adds no second entry. Fields after the fifth are ignored.
    terminalFile("TERM1.DAT", "P1,4770001,3,1.50,P\r\n"
                              "i7,4770002,1,2,\r\n"
                              "p2,4770002,1,2,,extra,fields\r\n"
                              "I1,4770001,1,2.00,I\r\n"
                              "P1,4770001,1,1,I\r\n"
                              "P1,4770001,1,1,P\r\n");
    TCipherLabImportForm* f = open();
    pick("TERM1.DAT");
    // Six rows and the header.
    EXPECT_EQ(f->EmiStringGrid1->RowCount(), 7);
    EXPECT_EQ(f->EmiStringGrid1->Cells(0, 3), QStringLiteral("p2"));
    EXPECT_EQ(f->EmiStringGrid1->Cells(4, 3), QString());
    EXPECT_EQ(numbers(f->clbPurchases), (QStringList{"P1", "p2"}));
    EXPECT_EQ(numbers(f->clbInvoices), (QStringList{"i7", "I1", "P1"}));
    EXPECT_FALSE(f->Button(bbiCOPY)->isEnabled());
    tick(f->clbInvoices, QStringLiteral("i7"));
    EXPECT_TRUE(f->Button(bbiCOPY)->isEnabled());
    // Item 0 is i7, the only ticked one; without it the button must be disabled again.
    f->clbInvoices->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(f->Button(bbiCOPY)->isEnabled());
}

TEST_P(CipherImport, ABadLineShowsItsPlaceAndNothingOfTheFile)
{
    // The first line is good, yet nothing of it may remain: an empty barcode rejects the file as a
    // whole, unlike an unreadable quantity, which drops only its own document.
    terminalFile("TERM1.DAT", "P1,4770001,3,1.50,P\r\nP1,,3,1.50,P\r\n");
    TCipherLabImportForm* f = open();
    company->boxes.clear();
    pick("TERM1.DAT");
    EXPECT_EQ(company->boxes.texts(), QStringList{QStringLiteral("Failas ") + folder.filePath("TERM1.DAT") +
                                                  QStringLiteral(", eilutė 2: nenurodytas barkodas")});
    EXPECT_EQ(f->EmiStringGrid1->RowCount(), 1);
    EXPECT_EQ(f->clbPurchases->count(), 0);
}

TEST_P(CipherImport, AnUnreadableQuantityIsSaidAndTheRestOfTheFileIsImported)
{
    // Of the 24 rows, P2 and the 21 invoices have an unreadable quantity, which makes 22 bad
    // lines. X9 has a good quantity but the kind Z, so it is shown in the grid and stands in
    // neither list.
    QByteArray file = "P1,4770001,3,1.50,P\r\nP2,4770001,trys,1.50,P\r\nX9,4770001,1,1,Z\r\n";
    for (int i = 0; i < 21; ++i)
        file += "I" + QByteArray::number(i) + ",4770001,?,1,I\r\n";
    terminalFile("TERM1.DAT", file);
    TCipherLabImportForm* f = open();
    company->boxes.clear();
    pick("TERM1.DAT");
    const QString name = folder.filePath("TERM1.DAT");
    ASSERT_EQ(company->boxes.texts().size(), 1);
    const QStringList said = company->boxes.texts().front().split(u'\n');
    // Twenty bad lines are named one by one and the last line counts the rest: 22 less 20 leaves
    // 2.
    ASSERT_EQ(said.size(), 21);
    EXPECT_EQ(said.front(), QStringLiteral("Failas ") + name +
                                QStringLiteral(", eilutė 2: neteisingas kiekis \"trys\" (3-as laukas „Kiekis“), "
                                               "dokumentas „P2“ neįkeliamas"));
    EXPECT_EQ(said.back(), QStringLiteral("Ir dar 2 eilutės."));
    EXPECT_EQ(f->EmiStringGrid1->RowCount(), 25) << "every line shown";
    EXPECT_EQ(numbers(f->clbPurchases), QStringList{"P1"});
    EXPECT_EQ(f->clbInvoices->count(), 0);
    tick(f->clbPurchases, QStringLiteral("P1"));
    company->boxes.clear();
    whenImportWaits<TPrchForm>(main, f, [](TPrchForm& p) {
        QTest::keyClicks(p.elFromCode, QStringLiteral("TIEK"));
        cipherClick(p.Button(bbiSAVE));
    });
    run();
    ASSERT_EQ(purchases().size(), 1u) << company->boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(purchases().front().PrchCode.raw(), "P1");
}

TEST_P(CipherImport, EachTickedDocumentOpensFilledAndIsSavedByTheUser)
{
    // The second row of P1 is priced in dollars and cannot be converted without a rate for today.
    customers.addRate(TodayDate, {{"USD", 1.25f}});
    terminalFile("TERM1.DAT", kTwoDocuments);
    TCipherLabImportForm* f = open();
    pick("TERM1.DAT");
    tick(f->clbPurchases, QStringLiteral("P1"));
    tick(f->clbPurchases, QStringLiteral("P9"));
    tick(f->clbInvoices, QStringLiteral("I1"));
    ShownDocument purchase, unknown, invoice;
    QStringList afterPurchase;
    // Defined ahead of the nested steps because it is armed two levels down. It reads the purchase
    // list while the invoice is open, to show that the ticks go one by one and not all at the end
    // of the run.
    const auto invoiceStep = [&](TInvcForm& i) {
        afterPurchase = numbers(f->clbPurchases);
        invoice = shownInvoice(i);
        QTest::keyClicks(i.elPayeeCode, QStringLiteral("PIRK"));
        cipherClick(i.Button(bbiSAVE));
        EXPECT_EQ(i.ldMode, ldLOOKUP) << company->boxes.texts().join(u'|').toStdString();
    };
    whenImportWaits<TPrchForm>(main, f, [&](TPrchForm& p) {
        purchase = shownPurchase(p);
        QTest::keyClicks(p.elFromCode, QStringLiteral("TIEK"));
        cipherClick(p.Button(bbiSAVE));
        EXPECT_EQ(p.ldMode, ldLOOKUP) << company->boxes.texts().join(u'|').toStdString();
        // Each step arms the next as it ends, after its own form has left the adding mode. The
        // references they capture stay valid because the test is still inside run().
        whenImportWaits<TPrchForm>(main, f, [&](TPrchForm& p9) {
            unknown = shownPurchase(p9);
            EXPECT_TRUE(f->imOK->isVisibleTo(f)) << "the purchase before was saved";
            // Cancelling a changed form asks a question, so the answer has to be queued before the
            // click.
            company->boxes.queueAnswer(vx::mrYes);
            cipherClick(p9.Button(bbiCANCEL));
            whenImportWaits<TInvcForm>(main, f, invoiceStep);
        });
    });
    run();

    EXPECT_EQ(purchase.Number, QStringLiteral("P1"));
    EXPECT_EQ(purchase.Date, TodayDate);
    EXPECT_EQ(purchase.Status, 'P');
    EXPECT_EQ(purchase.Mode, 'P');
    EXPECT_EQ(purchase.Own, QStringLiteral("SAVAS"));
    EXPECT_EQ(purchase.Party, QString()) << "the supplier is the user's to fill";
    EXPECT_EQ(purchase.TaxCode, QStringLiteral("PVM"));
    EXPECT_TRUE(purchase.Pending);
    EXPECT_TRUE(purchase.SaveEnabled);
    ASSERT_EQ(purchase.Lines.size(), 2u);
    const ShownDocument::Line& a = purchase.Lines[0];
    EXPECT_EQ(std::tie(a.LineNo, a.CtrlAcct, a.ProdCode, a.Store, a.Name, a.Measure, a.Decimal, a.Units),
              std::make_tuple(uint16_t(0), QStringLiteral("2010"), QStringLiteral("A"), QStringLiteral("S1"),
                              QStringLiteral("Pienas"), QStringLiteral("vnt."), uint8_t(0), int32_t(3)));
    EXPECT_DOUBLE_EQ(a.Price, 150);
    // For a purchase the flag stays clear although the card was found; on the invoice line below
    // the same card sets it.
    EXPECT_FALSE(a.DecFlag);
    const ShownDocument::Line& b = purchase.Lines[1];
    EXPECT_EQ(std::tie(b.LineNo, b.ProdCode, b.Name, b.Decimal, b.Units),
              std::make_tuple(uint16_t(1), QStringLiteral("B"), QStringLiteral("Sūris"), uint8_t(2), int32_t(250)))
        << "the card's decimals";
    EXPECT_DOUBLE_EQ(b.Price, 320) << "4 USD at 1.25 for a euro";
    ASSERT_EQ(unknown.Lines.size(), 1u);
    // Without a card the account and the name stay empty and the store is the one chosen in the
    // dialog. No decimals apply, so 1 stays 1, and 0.10 becomes 10.
    const ShownDocument::Line& u = unknown.Lines[0];
    EXPECT_EQ(std::tie(u.LineNo, u.CtrlAcct, u.ProdCode, u.Store, u.Name, u.Decimal, u.Units),
              std::make_tuple(uint16_t(0), QString(), QStringLiteral("9999999999999"), QStringLiteral("S1"), QString(),
                              uint8_t(0), int32_t(1)))
        << "a barcode without a card: its first 13 characters as the code";
    EXPECT_DOUBLE_EQ(u.Price, 10);

    EXPECT_EQ(afterPurchase, (QStringList{"P1", "P9"})) << "unticked once saved or cancelled";
    EXPECT_EQ(invoice.Number, QStringLiteral("I1"));
    EXPECT_EQ(invoice.Date, TodayDate);
    EXPECT_EQ(invoice.Status, 'P');
    EXPECT_EQ(invoice.Mode, 'P');
    EXPECT_EQ(invoice.Own, QStringLiteral("SAVAS"));
    EXPECT_EQ(invoice.Party, QString()) << "the buyer is the user's to fill";
    EXPECT_EQ(invoice.TaxCode, QStringLiteral("PVM"));
    EXPECT_TRUE(invoice.Pending);
    ASSERT_EQ(invoice.Lines.size(), 1u);
    EXPECT_EQ(invoice.Lines[0].ProdCode, QStringLiteral("A"));
    EXPECT_EQ(invoice.Lines[0].Units, 1);
    EXPECT_DOUBLE_EQ(invoice.Lines[0].Price, 200);
    EXPECT_TRUE(invoice.Lines[0].DecFlag) << "the card was read";

    EXPECT_EQ(numbers(f->clbPurchases), (QStringList{"P1", "P9"}));
    EXPECT_EQ(numbers(f->clbInvoices), (QStringList{"I1"}));
    EXPECT_FALSE(f->Button(bbiCOPY)->isEnabled());
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    EXPECT_FALSE(f->inProgress);
    EXPECT_FALSE(formsOpen()) << "each form is freed after its document";

    // P9 was cancelled and must leave no record, so one purchase is stored, with both lines of P1.
    const auto stored = purchases();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].PrchCode.text(), QStringLiteral("P1"));
    EXPECT_EQ(stored[0].From.Code.text(), QStringLiteral("TIEK"));
    EXPECT_EQ(purchaseLines().size(), 2u);
    const auto storedInvoices = invoices();
    ASSERT_EQ(storedInvoices.size(), 1u);
    EXPECT_EQ(storedInvoices[0].InvCode.text(), QStringLiteral("I1"));
    EXPECT_EQ(storedInvoices[0].Payee.Code.text(), QStringLiteral("PIRK"));
    EXPECT_EQ(invoiceLines().size(), 1u);
}

TEST_P(CipherImport, CancellingOrClosingAFormGoesOnWithTheNext)
{
    terminalFile("TERM1.DAT", "P1,4770001,3,1.50,P\r\nP2,4770001,1,1,P\r\nP3,4770002,1,1,P\r\n");
    TCipherLabImportForm* f = open();
    pick("TERM1.DAT");
    for (const char* n : {"P1", "P2", "P3"})
        tick(f->clbPurchases, QString::fromLatin1(n));
    QStringList seen;
    whenImportWaits<TPrchForm>(main, f, [&](TPrchForm& p1) {
        seen << p1.cbNO->currentText();
        company->boxes.queueAnswer(vx::mrYes);  // the changes are given up
        cipherClick(p1.Button(bbiCANCEL));
        whenImportWaits<TPrchForm>(main, f, [&](TPrchForm& p2) {
            // Adds "+ok" if the mark is visible. The list compared below expects plain "P2", so a
            // cancelled document must not show it.
            seen << p2.cbNO->currentText() + (f->imOK->isVisibleTo(f) ? "+ok" : "");
            company->boxes.queueAnswer(vx::mrYes);
            // Closing the window asks about the changes just as the cancel button does, and the
            // import has to treat both as the end of this document.
            p2.close();
            whenImportWaits<TPrchForm>(main, f, [&](TPrchForm& p3) {
                seen << p3.cbNO->currentText();
                QTest::keyClicks(p3.elFromCode, QStringLiteral("TIEK"));
                cipherClick(p3.Button(bbiSAVE));
            });
        });
    });
    run();
    EXPECT_EQ(seen, (QStringList{"P1", "P2", "P3"}));
    // All ticks are gone though only P3 was stored: a missing tick means that the document was
    // dealt with, not that it was saved.
    EXPECT_EQ(numbers(f->clbPurchases), (QStringList{"P1", "P2", "P3"}));
    const auto stored = purchases();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].PrchCode.text(), QStringLiteral("P3"));
    EXPECT_FALSE(formsOpen());
}

TEST_P(CipherImport, AnExistingNumberEndsTheRun)
{
    // P1 is in the company already. P0 comes before it in the file to show that the clash stops
    // the run at P1 and does not undo what was saved earlier.
    customers.addPurchase({.Code = "P1", .Supplier = "TIEK", .Date = 20240301});
    terminalFile("TERM1.DAT", "P0,4770001,1,1,P\r\nP1,4770001,3,1.50,P\r\nP2,4770001,1,1,P\r\n");
    TCipherLabImportForm* f = open();
    pick("TERM1.DAT");
    for (const char* n : {"P0", "P1", "P2"})
        tick(f->clbPurchases, QString::fromLatin1(n));
    // One step is enough: P1 is refused without waiting for the user, and P2 is never reached.
    whenImportWaits<TPrchForm>(main, f, [&](TPrchForm& p0) {
        QTest::keyClicks(p0.elFromCode, QStringLiteral("TIEK"));
        cipherClick(p0.Button(bbiSAVE));
    });
    company->boxes.clear();
    run();
    EXPECT_EQ(company->boxes.texts(), QStringList{QStringLiteral("Sąskaita Nr.  P1  kartojasi.")});
    // The refused P1 loses its tick too, so a further click on the button would start with P2.
    EXPECT_EQ(numbers(f->clbPurchases), (QStringList{"P0", "P1", "P2+"})) << "P2 is not opened";
    // The purchase P1 added at the start and the newly saved P0.
    EXPECT_EQ(purchases().size(), 2u);
    EXPECT_FALSE(formsOpen());
    EXPECT_FALSE(f->inProgress);
    EXPECT_TRUE(f->Button(bbiCOPY)->isEnabled()) << "a ticked document is left";
}

// The foundation's refusal of a price in a currency without a rate today.
QString noRateMessage()
{
    struct NoRates : vx::RateRecords {
        bool findAtOrBefore(std::int32_t, currency_rates_record_type&) override { return false; }
        bool nextOlder(currency_rates_record_type&) override { return false; }
    } rates;
    try {
        // The expected text is taken from the conversion itself, run on records that find no rate,
        // so the test follows its wording. The result is dropped because the call has to throw.
        Str2HomeAmount(QStringLiteral("USD 1"), TodayDate, rates);
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1107);
        return e.message();
    }
    ADD_FAILURE() << "a rate was found";
    return {};
}

TEST_P(CipherImport, WhatTheFileCannotGiveOpensNoForm)
{
    // In the first two cases P1 is good and only P2 or the long number fails, yet no form may
    // open, so every ticked document must be worked out before the first form. The long number has
    // 22 characters where 20 fit. The 2.5 passes the reading of the file and fails only against
    // card A, which has no decimals.
    struct Case {
        QByteArray File;
        QString Message;
    } cases[] = {
        {"P1,4770001,1,1,P\r\nP123456789012345678901,4770001,1,1,P\r\n",
         QStringLiteral("Dokumento numeris turi būti ne daugiau nei 20 simbolių.")},
        {"P1,4770001,1,1,P\r\nP2,4770001,2.5,1,P\r\n", QStringLiteral("Neteisingas skaičius 2.5.")},
        {"P1,4770001,1,USD 1,P\r\n", noRateMessage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        terminalFile("TERM1.DAT", c.File);
        TCipherLabImportForm* f = open();
        pick("TERM1.DAT");
        for (int i = 0; i < f->clbPurchases->count(); ++i)
            f->clbPurchases->item(i)->setCheckState(Qt::Checked);
        bool opened = false;
        // A form opened and freed during the run would be missed by a look afterwards. This timer
        // looks every millisecond while events are handled and remembers a single sighting.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] { opened = opened || formsOpen(); });
        watch.start(1);
        company->boxes.clear();
        run();
        EXPECT_EQ(company->boxes.texts(), QStringList{c.Message});
        EXPECT_FALSE(opened);
        EXPECT_FALSE(formsOpen());
        // The number of entries with a plus sign equals the number of entries, so the user can
        // correct the file and run the same choice again.
        EXPECT_EQ(numbers(f->clbPurchases).filter(QStringLiteral("+")).size(), f->clbPurchases->count()) << "every tick kept";
        EXPECT_TRUE(purchases().empty());
        // open() makes a new dialog each round and the fixture remembers only the last, so this
        // one is deleted here.
        delete dialog.data();
    }
}

TEST_P(CipherImport, ACloseDuringTheRunClosesTheFormAndEndsTheRun)
{
    terminalFile("TERM1.DAT", "P1,4770001,3,1.50,P\r\nP2,4770001,1,1,P\r\n");
    TCipherLabImportForm* f = open();
    pick("TERM1.DAT");
    tick(f->clbPurchases, QStringLiteral("P1"));
    tick(f->clbPurchases, QStringLiteral("P2"));
    int opened = 0;
    whenImportWaits<TPrchForm>(main, f, [&](TPrchForm&) {
        ++opened;
        company->boxes.queueAnswer(vx::mrYes);  // the purchase form's changes given up
        // Closes the dialog, not the purchase form, while the import is waiting. The one queued
        // answer is for the purchase form, which has to close along with it.
        f->close();
        // Waits for a second purchase form that must not come; if P2 were opened, the count would
        // be 2.
        whenImportWaits<TPrchForm>(main, f, [&](TPrchForm&) { ++opened; });
    });
    run();
    // Deferred deletions are carried out by an event loop, and none runs after run() has returned.
    // They are delivered here so that the pointer can be tested. From this line on f may dangle,
    // so only dialog is used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(opened, 1) << "the run ended with the closed form";
    EXPECT_TRUE(dialog.isNull()) << "the dialog closed after the run";
    EXPECT_FALSE(formsOpen());
    EXPECT_TRUE(purchases().empty());
}

TEST_P(CipherImport, AFormRefusedAtOnceEndsTheRun)
{
    customers.addRate(TodayDate, {{"USD", 1.25f}});
    terminalFile("TERM1.DAT", kTwoDocuments);
    TCipherLabImportForm* f = open();
    pick("TERM1.DAT");
    tick(f->clbPurchases, QStringLiteral("P1"));
    tick(f->clbInvoices, QStringLiteral("I1"));
    vx::PasswordTable(DbAccessPasswords, kDbAccessTypeCount).setPassword(dbpwDOCUMENTS, QStringLiteral("DOK"));
    // Makes the first use of the documents ask for the password, and the prompt below gives back
    // no value, as a user who cancels it would. The purchase form is thus refused while it opens,
    // before any step could act on it.
    DbAccessState[dbpwDOCUMENTS] = kAskPasswordOnFirstUse;
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    bool invoiceOpened = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { invoiceOpened = invoiceOpened || vxtest::newestForm<TInvcForm>(main) != nullptr; });
    watch.start(1);
    company->boxes.clear();
    run();
    // The prompt is set through a free function and not held by the fixture, so the refusing one
    // has to be taken out before the test ends.
    vx::setPasswordPrompt({});
    DbAccessState[dbpwDOCUMENTS] = kAskPasswordOnFirstUse;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(company->boxes.texts().contains(EVexadorException(1025).message()))
        << company->boxes.texts().join(u'|').toStdString();
    EXPECT_FALSE(invoiceOpened) << "the run ended with the refused form";
    // I1 was never reached and keeps its tick.
    EXPECT_EQ(numbers(f->clbInvoices), (QStringList{"I1+"}));
    EXPECT_FALSE(formsOpen());
    EXPECT_FALSE(f->inProgress);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(purchases().empty());
}

TEST_P(CipherImport, ARepeatedBarcodeIsReportedAndTheFirstCardKept)
{
    // The same barcode as card B in the same store. The repeat of card A in S2 gives no message,
    // because it lies in another store.
    card("2010", "D", "S1", "4770002", "Sūris kitas");
    terminalFile("TERM1.DAT", "I1,4770002,1,1,I\r\n");
    TCipherLabImportForm* f = open();
    pick("TERM1.DAT");
    tick(f->clbInvoices, QStringLiteral("I1"));
    QString product;
    whenImportWaits<TInvcForm>(main, f, [&](TInvcForm& i) {
        product = i.lnList.At(0)->Line.Item.ProdCode.text();
        company->boxes.queueAnswer(vx::mrYes);
        i.close();
    });
    company->boxes.clear();
    run();
    // Only the first message is compared, as closing the form raises a question of its own.
    // value(0) gives an empty string if there was none, so the test fails without reading past the
    // end.
    EXPECT_EQ(company->boxes.texts().value(0),
              QStringLiteral("Barkodas \"4770002\" : \"D:2010\" ir \"B:2010\"  kartojasi."));
    EXPECT_EQ(product, QStringLiteral("B"));
    EXPECT_TRUE(invoices().empty());
}

TEST_P(CipherImport, DocumentsOfBothKindsUnderOneNumberTakeEveryRow)
{
    // Works on the parser and the document builder directly, without a dialog. X1 has one purchase
    // row and one invoice row; X2 has a purchase row alone.
    const vx::CipherTerminalData data =
        vx::parseCipherTerminal(QStringLiteral("TERM1.DAT"), "X1,4770001,1,1,P\r\nX1,4770002,2,3,I\r\nX2,4770001,1,1,P\r\n");
    EXPECT_EQ(data.Purchases, (QStringList{"X1", "X2"}));
    EXPECT_EQ(data.Invoices, (QStringList{"X1"}));
    TCipherCollection index(10);
    code_type store{};
    store.setRaw("S1");
    (void)index.Fill(company->file(dbPDHD), store);
    vx::RateFileRecords rates(company->file(dbRATE));
    // In each pair, true asks for a purchase and false for an invoice. The results are expected in
    // the order of the pairs, not in that of the file.
    const std::vector<vx::CipherDocument> made =
        vx::cipherDocuments({{true, QStringLiteral("X1")}, {true, QStringLiteral("X2")}, {false, QStringLiteral("X1")}},
                            data.Rows, index, company->file(dbPDHD), store, TodayDate, rates);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[1].Number, QStringLiteral("X2"));
    EXPECT_EQ(made[1].Lines.size(), 1u);
    // The kind letter decides in which list a number stands, but not which rows it takes, so both
    // X1 documents get the same two lines. On card B with 2 decimals the quantity 2 becomes 200,
    // and the price 3 becomes 300.
    for (const vx::CipherDocument* d : {&made[0], &made[2]}) {
        EXPECT_EQ(d->Purchase, d == &made[0]);
        EXPECT_EQ(d->Number, QStringLiteral("X1"));
        ASSERT_EQ(d->Lines.size(), 2u) << "every row of the number, whatever its letter";
        EXPECT_EQ(d->Lines[0].ProdCode.text(), QStringLiteral("A"));
        EXPECT_EQ(d->Lines[1].ProdCode.text(), QStringLiteral("B"));
        EXPECT_EQ(d->Lines[1].Units, 200);
        EXPECT_DOUBLE_EQ(d->Lines[1].Price, 300);
    }
}

TEST_P(CipherImport, TheMainWindowsActionMakesTheDialog)
{
    // Follows the way the main window takes: from the action's name to its entry, from there to
    // the registered dialog, and then to its create function.
    const TActionEntry* action = FindMainAction(QStringLiteral("CipherLabImport"));
    ASSERT_NE(action, nullptr);
    const TDialogRegistration* registration = RegisteredDialog(action->opens);
    ASSERT_NE(registration, nullptr);
    // The cast gives null if the registration makes another type of dialog. Kept in the fixture's
    // pointer, the dialog is deleted by the destructor.
    dialog = qobject_cast<TCipherLabImportForm*>(registration->create(&main, *action));
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(dialog->parentWidget(), &main);
}

// Each test above runs once on both setups, so a new TEST_P must hold for the store folder as well
// as for the server.
INSTANTIATE_TEST_SUITE_P(Stores, CipherImport,
                         ::testing::Values(vxtest::Stores{"Folder", false, false},
                                           vxtest::Stores{"Server", true, true}),
                         vxtest::storeSetupName);


}  // namespace
