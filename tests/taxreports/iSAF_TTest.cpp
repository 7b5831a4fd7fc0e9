// The audit-file dialog as a person uses it: what it offers when it opens, a run by the
// button or F10 with its steps, status texts and the data types each choice writes, the tree
// of the written file at each level, a file written for the tree alone, and the failures: a
// numbered error in the status line, out of memory with its hint, a refusal of the schema;
// each leaves nothing saved and the dialog ready for the next run.
#include "SaftFileFixture.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/GnrlLayout.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/lBtrErr.h"
#include "ledger/SaftClassifier.h"
#include "ledger/RepChart.h"
#include "shell/ActionTable.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/BesideRun.h"
#include "shell/NumInput.h"
#include "shell/mmDropDownPanel.h"
#include "support/CustomerFiles.h"
#include "support/ProductFiles.h"
#include "support/SchemaCheck.h"
#include "support/XmlViewRows.h"
#include "support/Screenshots.h"
#include "taxreports/SaftSettings.h"
#include "taxreports/SaftSetup.h"
#include "taxreports/SaftXml.h"
#include "taxreports/TaxFileCheck.h"
#include "taxreports/iSAF_T.h"
#include "taxreports/iSafFileRead.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <set>
#include <string>

using namespace vx::saft;

namespace {

// Each call opens the same user-level store afresh. QSettings objects of one process see each
// other's changes at once, so a value written through this temporary is there for the dialog
// opened next.
QSettings saftDialogSettings() { return QSettings(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador")); }

// Fixture for tests that drive the dialog through its own widgets. It points the dialog's folder
// setting at the test's folder and fixes the digits of the proposed file name, so a test can tell
// beforehand which file a run writes.
class SaftDialog : public vxtest::SaftFileCompany {
protected:
    // Both have to be in place before open(), because the dialog proposes its path as it opens.
    // With seed 7 the digits of the name are those that expectedDigits(7) works out.
    SaftDialog()
    {
        saftDialogSettings().setValue(kSaftFolderSetting, folder());
        seedSaftFileNames(7);
    }
    // The folder setting lies in the user's store and would outlast the test, so it is removed
    // here, and the fixed seed is given up with it.
    ~SaftDialog() override
    {
        seedSaftFileNames(std::nullopt);
        saftDialogSettings().remove(kSaftFolderSetting);
    }

    // Form lets a test open a class derived from the dialog, with one step overridden, in the same
    // way as the dialog itself. The caller deletes the result.
    template <class Form = TiSAF_TSendForm>
    Form* open()
    {
        // Events are processed after show() because part of the set-up waits for the event loop; a
        // test that read the fields straight away would find them not yet filled.
        auto* f = new Form(&main_);
        f->show();
        QApplication::processEvents();  // CreateForm
        return f;
    }
    // The click lands near the left edge at half height, on the box or circle of a check box or
    // radio button. Those react on their indicator and caption, not on the empty space beside
    // them, so the centre of a wide one could miss.
    static void click(QAbstractButton* aButton)
    {
        QTest::mouseClick(aButton, Qt::LeftButton, {}, QPoint(8, aButton->height() / 2));
    }
    // Goes through a mouse click, not setChecked, so a disabled choice stays unchosen as it would
    // for a person.
    static void choose(QButtonGroup* aGroup, int aId) { click(aGroup->button(aId)); }
    // A date typed over the edit's text.
    static void type(TDemoDate* aDate, int32_t aValue)
    {
        // The old text is selected first so that the first key replaces it. aValue is a date
        // written as a number, 20240401 for 1 April 2024, turned into the text that the keys then
        // type.
        QLineEdit* edit = aDate->GetControl();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, IntDate2Str(aValue));
    }

    // Every section marks itself in called.
    SaftSections marking()
    {
        // The handler it returns records its section's name and writes nothing to the XML. It
        // keeps the name as a bare pointer, which is sound for the string literals passed below,
        // and it writes into the fixture, so the fixture must outlive the run.
        const auto mark = [this](const char* aName) {
            return [this, aName](SaftRun&, SaftXml&) { called.insert(aName); };
        };
        SaftSections s;
        s.GeneralLedgerAccounts = mark("GeneralLedgerAccounts");
        s.Customers = mark("Customers");
        s.Suppliers = mark("Suppliers");
        s.TaxTable = mark("TaxTable");
        s.UOMTable = mark("UOMTable");
        s.Products = mark("Products");
        s.PhysicalStock = mark("PhysicalStock");
        s.Assets = mark("Assets");
        s.GeneralLedgerEntries = mark("GeneralLedgerEntries");
        s.SalesInvoices = mark("SalesInvoices");
        s.PurchaseInvoices = mark("PurchaseInvoices");
        s.Payments = mark("Payments");
        s.MovementOfGoods = mark("MovementOfGoods");
        s.AssetTransactions = mark("AssetTransactions");
        return s;
    }

    // The tree's captions, one line per shown row, indented by level.
    static QString shownTree(const QTreeView& aTree)
    {
        // Children are visited only below an expanded row, so the text holds what a person could
        // see: a closed node appears itself and hides the rest of its branch. Each level adds two
        // blanks, so Header under AuditFile is indented by two. A tree without a model gives an
        // empty text.
        QString out;
        const QAbstractItemModel* m = aTree.model();
        const std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& aRow, int aLevel) {
            out += QString(aLevel * 2, u' ') + aRow.data().toString() + u'\n';
            if (aTree.isExpanded(aRow))
                for (int r = 0; r < m->rowCount(aRow); ++r)
                    walk(m->index(r, 0, aRow), aLevel + 1);
        };
        for (int r = 0; m && r < m->rowCount(); ++r)
            walk(m->index(r, 0), 0);
        return out;
    }
    // The rows below the tree's top row.
    static int rowsBelowTheTop(const QTreeView& aTree) { return aTree.model()->rowCount(vxtest::topRow(&aTree)); }

    // Runs f with aAct done once, at the first step of the check's bar before the file's first
    // step; true when it was done.
    bool runActingInTheCheck(TiSAF_TSendForm& f, const std::function<void()>& aAct)
    {
        // The run happens inside the click further down, so the action has to come from within it.
        // The check's own bar is the signal: it has moved above 0 while the file's bar still
        // stands at 0.
        bool acted = false;
        const QMetaObject::Connection watch = QObject::connect(f.fPB, &QProgressBar::valueChanged, &f, [&] {
            if (acted || f.RzGlyphStatus1->value() != 0 || f.fPB->value() <= 0)
                return;
            // Set before the action, because the action may close the form or send keys and so
            // step the bar again; set afterwards, that would start the action a second time.
            acted = true;
            aAct();
        });
        // The action may close the dialog, and the form may then be gone when the click returns.
        // The guarded pointer tells whether there is still something to disconnect.
        const QPointer<TiSAF_TSendForm> alive(&f);
        boxes.clear();
        click(f.RunButton());
        // The handler refers to local variables of this function, so it must not stay connected to
        // a living form after the return.
        if (alive)
            QObject::disconnect(watch);
        return acted;
    }

    // What must hold after any end of a run, be it success, refusal, error or stop: the run button
    // and the options work again, no run is marked as going on and the buttons are in view.
    static void expectReady(TiSAF_TSendForm& f)
    {
        EXPECT_TRUE(f.RunButton()->isEnabled());
        EXPECT_TRUE(f.Options->isEnabled());
        EXPECT_FALSE(f.inProgress);
        EXPECT_TRUE(f.NavPanel->isVisible()) << "the buttons are back in place of the progress bar";
    }

    // A set, so it tells which sections were called but not how often or in what order. It is not
    // emptied between two runs of one test.
    std::set<std::string> called;
    QWidget main_;
};

// Repeats the draw with a generator of its own: the same seed gives the same number, here from 0
// to 9998, padded to four digits, so that 42 would stand in the name as 0042.
QString expectedDigits(quint32 aSeed)
{
    QRandomGenerator g(aSeed);
    return QStringLiteral("%1").arg(g.bounded(9999), 4, 10, QLatin1Char('0'));
}

}  // namespace

TEST_F(SaftDialog, OpensOnTheFirstOpenYearWithTheDefaultFile)
{
    TiSAF_TSendForm* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("SAF-T (XSD v2.01) v1.4"));
    for (TDemoDate* d : {f->dtFrSelDate, f->dtFrDate})
        EXPECT_EQ(d->Date(), QDate(2024, 1, 1));
    for (TDemoDate* d : {f->dtToSelDate, f->dtToDate})
        EXPECT_EQ(d->Date(), QDate(2024, 12, 31));
    // The company's own chart is chosen. The classifier's chart cannot be picked until the books
    // hold all its codes, which a test below brings about.
    EXPECT_EQ(f->SaftAccounts->checkedId(), 0);
    EXPECT_FALSE(f->SaftAccounts->button(1)->isEnabled()) << "the chart lacks the classifier's codes";
    EXPECT_EQ(f->DivideByType->checkedId(), 0);
    const QList<QCheckBox*> types = f->rzcgDataTypes->findChildren<QCheckBox*>();
    ASSERT_EQ(types.size(), 6);
    // With no division by type the six ticks only show what the file will contain: all on, none
    // changeable.
    for (QCheckBox* c : types)
        EXPECT_TRUE(c->isChecked() && !c->isEnabled()) << c->text().toStdString();
    EXPECT_FALSE(f->rzrgDataTypes->isVisible());
    EXPECT_EQ(f->ShowXML->checkedId(), 0);
    EXPECT_EQ(f->niPartNo->text(), QStringLiteral("1"));
    EXPECT_EQ(f->niNoOfParts->text(), QStringLiteral("1"));
    // The name is made of a fixed beginning, the own company's code and the four digits that
    // follow from seed 7.
    EXPECT_EQ(f->elPath->text(), folder() + QStringLiteral("/SAF-T_MES") + expectedDigits(7) + QStringLiteral(".xml"));
    EXPECT_EQ(f->lPath->text(), QStringLiteral("Į aplanką"));
    EXPECT_TRUE(f->elPath->isEnabled());
    EXPECT_TRUE(f->RunButton()->isEnabled());
    EXPECT_TRUE(f->rvnStr.isEmpty()) << "no year-end closings";

    // The reported period follows the selection, not the other way round.
    type(f->dtFrSelDate, 20240401);
    // The reported dates have moved with the examined ones to 1 April and 30 June. Typing 31 May
    // as the reported end must then leave the examined end on 30 June.
    type(f->dtToSelDate, 20240630);
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 4, 1));
    EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 6, 30));
    type(f->dtToDate, 20240531);
    EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 5, 31));
    EXPECT_EQ(f->dtToSelDate->Date(), QDate(2024, 6, 30));
    delete f;

    // Without the setting the folder "SAF-T" under the program root.
    saftDialogSettings().remove(kSaftFolderSetting);
    // Seeded anew before the second dialog opens, so that its digits can be worked out without
    // knowing how many draws the first one made.
    seedSaftFileNames(8);
    f = open();
    EXPECT_EQ(f->elPath->text(),
              install.root() + QStringLiteral("/SAF-T/SAF-T_MES") + expectedDigits(8) + QStringLiteral(".xml"));
    delete f;
}

TEST_F(SaftDialog, WithoutTheOwnCompanyThereIsNoDialog)
{
    putOwnCompany("");
    try {
        // A local object, not one from open(): the constructor itself is expected to throw, and
        // then there is no form left to delete.
        TiSAF_TSendForm f(&main_);
        ADD_FAILURE() << "made without the own company";
    } catch (const EVexadorException& e) {
        // The number of an unfilled field. Its message names the field it is given, here the path
        // through the program's settings to the company's card.
        EXPECT_EQ(e.ErrorCode(), 1087);
        EXPECT_TRUE(e.message().contains(
            QStringLiteral("Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys -> Sąskaita -> Įmonė")))
            << e.message().toStdString();
    }
    // The purchases' own company serves as well, and names the file.
    customer_record_type purchases = ownCard("UAB-mes 12");
    // A registration code of its own tells this card from the sales company's card.
    purchases._Register.setText(QStringLiteral("302222222"));
    addCard(purchases);
    putPurchaseOwnCompany("UAB-mes 12");
    TiSAF_TSendForm* f = open();
    // The company's code is kept as it was entered, while the file name takes UAB12 from "UAB-mes
    // 12": the lower-case letters, the hyphen and the blank are left out.
    EXPECT_EQ(f->OwnCompanyCode, QStringLiteral("UAB-mes 12"));
    EXPECT_TRUE(f->elPath->text().endsWith(QStringLiteral("/SAF-T_UAB12") + expectedDigits(7) + QStringLiteral(".xml")))
        << f->elPath->text().toStdString();
    delete f;
}

TEST_F(SaftDialog, TheSaftChartOnlyOverEveryClassifierCode)
{
    // The set reduces the classifier to its distinct codes, as 16110 stands there twice and one
    // account covers both places.
    std::set<QString> codes;
    for (int n = 1; n <= SaftAccountCount; ++n)
        codes.insert(SaftAccountList(n).Code);
    // The greatest code in text order is held back, so the first dialog meets a chart that lacks
    // exactly one code.
    const QString last = *codes.rbegin();
    // The accounts 2410 and 4430 are skipped because the fixture's chart already has them.
    for (const QString& code : codes)
        if (code != last && code != QLatin1String("2410") && code != QLatin1String("4430"))
            addAccount({.Code = code.toLatin1().constData()});
    TiSAF_TSendForm* f = open();
    EXPECT_FALSE(f->SaftAccounts->button(1)->isEnabled()) << last.toStdString() << " is missing";
    delete f;
    addAccount({.Code = last.toLatin1().constData()});
    f = open();
    EXPECT_TRUE(f->SaftAccounts->button(1)->isEnabled());
    choose(f->SaftAccounts, 1);
    EXPECT_EQ(f->SaftAccounts->checkedId(), 1);
    delete f;
}

TEST_F(SaftDialog, RevenueHintOfTheYearEndClosings)
{
    addJournal({"BENDR"});
    addAccount({.Code = "5000", .Group = 'P'});
    addAccount({.Code = "5900", .Group = 'P'});
    addAccount({.Code = "6000", .Group = 'd'});
    addAccount({.Code = "3400", .Group = 'N'});
    // 2024: 1500 + 300 credited, 200 debited on 31 December.
    addTransaction("BENDR", 20241231, {{"5000", 0, 1500}, {"3400", 1500, 0}});
    addTransaction("BENDR", 20241231, {{"5900", 200, 300}, {"3400", 100, 0}});
    // Not counted: posted, cancelled, another day, a cost account.
    addTransaction("BENDR", 20241231, {{"5000", 0, 70}, {"3400", 70, 0}}, 'N', 'I');
    addTransaction("BENDR", 20241231, {{"5000", 0, 80}, {"3400", 80, 0}}, 'P');
    addTransaction("BENDR", 20241230, {{"5000", 0, 90}, {"3400", 90, 0}});
    addTransaction("BENDR", 20241231, {{"6000", 0, 100}, {"3400", 100, 0}});
    // 2025 nets to a debit.
    addTransaction("BENDR", 20251231, {{"5000", 40, 0}, {"3400", 0, 40}});
    TiSAF_TSendForm* f = open();
    // For each year the credits less the debits of the revenue accounts: 1500 + 300 - 200 = 1600
    // for 2024 and 0 - 40 = -40 for 2025. The years stand in order, and each entry, the last one
    // too, ends in a semicolon and two blanks.
    EXPECT_EQ(f->rvnStr, QStringLiteral("2024->") + Money2Text(money(1600)) + QStringLiteral(";  2025->") +
                             Money2Text(money(-40)) + QStringLiteral(";  "));
    delete f;
}

TEST_F(SaftDialog, ARunByTheButtonWritesEveryDataTypeInTwentyOneSteps)
{
    TiSAF_TSendForm* f = open();
    f->Sections = marking();
    // Collects each value the file's bar takes during the run, as the bar's final value alone
    // would not show a step left out or taken twice.
    std::vector<int> steps;
    QObject::connect(f->RzGlyphStatus1, &QProgressBar::valueChanged, [&steps](int v) { steps.push_back(v); });
    const QString target = f->elPath->text();
    click(f->RunButton());

    EXPECT_EQ(f->StatusText(0), QStringLiteral("SAF-T duomenų rinkmena sugeneruota sėkmingai"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Sunaudota RAM - \\d+MB$")).match(f->StatusText(1)).hasMatch())
        << f->StatusText(1).toStdString();
    // A return of the bar to 0 is signalled as well, so zeros are dropped. What is left must be 1
    // to 21, each once and in order.
    std::vector<int> shown;
    for (int v : steps)
        if (v > 0)
            shown.push_back(v);
    std::vector<int> all(21);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(shown, all);
    EXPECT_EQ(f->RzGlyphStatus1->value(), 21) << "full at the end";
    EXPECT_EQ(f->RzGlyphStatus1->text(), QStringLiteral("21 / 21"));
    EXPECT_EQ(called, (std::set<std::string>{"GeneralLedgerAccounts", "Customers", "Suppliers", "TaxTable", "UOMTable",
                                              "Products", "PhysicalStock", "Assets", "GeneralLedgerEntries",
                                              "SalesInvoices", "PurchaseInvoices", "Payments", "MovementOfGoods",
                                              "AssetTransactions"}));
    // "Ne": the tree keeps the root alone.
    EXPECT_EQ(shownTree(*f->rztvXML), QStringLiteral("AuditFile\n"));
    EXPECT_EQ(rowsBelowTheTop(*f->rztvXML), 0);
    // The written file must be the folder's only one, which also shows that no working copy was
    // left beside it.
    EXPECT_EQ(folderFiles(), QStringList{QFileInfo(target).fileName()});
    // The file on disk is checked against the schema once more by the test itself. The marking
    // sections add no elements, so the schema must take the file without them.
    EXPECT_EQ(vxtest::schemaErrors(target, vx::SaftSchema), QString());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<DataType>F</DataType>"));
    expectReady(*f);
    delete f;
}

// The folder the dialog proposes is made when it is missing; one typed elsewhere is not.
TEST_F(SaftDialog, TheProposedFolderIsMadeOnTheFirstRun)
{
    const QString proposed = folder() + QStringLiteral("/SAF-T");
    saftDialogSettings().setValue(kSaftFolderSetting, proposed);
    // Without this the test could pass over a folder that was there already, and would not show
    // that the run made it.
    ASSERT_FALSE(QFileInfo::exists(proposed));
    TiSAF_TSendForm* f = open();
    f->Sections = marking();
    const QString target = f->elPath->text();
    ASSERT_TRUE(target.startsWith(proposed + QLatin1Char('/'))) << target.toStdString();
    click(f->RunButton());
    EXPECT_EQ(f->StatusText(0), QStringLiteral("SAF-T duomenų rinkmena sugeneruota sėkmingai"));
    EXPECT_EQ(vxtest::schemaErrors(target, vx::SaftSchema), QString());

    const QString elsewhere = folder() + QStringLiteral("/kitur/SAF-T.xml");
    f->elPath->setText(elsewhere);
    EXPECT_ANY_THROW(click(f->RunButton()));  // the file's folder named by the error handler
    // The refusal must come before any folder is made, so a mistyped path leaves no trace on the
    // disk.
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/kitur")));
    delete f;
}

TEST_F(SaftDialog, EachMovementOptionLetsItsMismatchPass)
{
    addMapped("2040", "2040");
    addMapped("5000", "5000", 'P');
    addJournal({"BENDR"});
    product_header_record_type card = vxtest::productCard("2040", "PR", "S1");
    card.LstPrchDate = 20240101;
    insert(dbPDHD, card);
    // A purchase and an invoice of the period, each of a unit more than the card shows, and a
    // receipt on the card that no document made.
    const auto line = [&](char aKind, std::int32_t aDate, const char* aDoc, std::uint8_t aDb) {
        // Puts one movement on the product's card, of quantity 1, with the document's number and
        // the table the document stands in. The two real documents below say 2, and that
        // difference is what the run has to find.
        product_line_record_type l = vxtest::stockLine(card, {aKind, aDate, 1, 100, "", aDoc, 0, aDb});
        insert(dbPDLN, l);
    };
    purchase_header_record_type p{};
    p.PrchCode.setRaw("P-1");
    p.Date = 20240210;
    p.Status = 'A';
    // The purchase gets a ledger entry of its own, dated like the document, so that the quantity
    // remains the one thing at odds.
    p.TransNo = addTransaction("BENDR", p.Date, {{"2040", 1, 0}, {"5000", 0, 1}});
    insert(dbPCHD, p);
    purchase_detail_record_type pl{};
    pl.PrchCode = p.PrchCode;
    pl.ItemCtrlAcct = card.CtrlAcct;
    pl.ItemProdCode = card.ProdCode;
    pl.ItemStore = card.Store;
    pl.Quantity = 2;
    insert(dbPCLN, pl);
    line('+', p.Date, "P-1", dbPCHD);
    invoice_header_record_type inv{};
    inv.InvCode.setRaw("S-1");
    inv.Date = 20240220;
    inv.Status = 'I';
    inv.TransNo = addTransaction("BENDR", inv.Date, {{"2040", 1, 0}, {"5000", 0, 1}});
    insert(dbINVC, inv);
    invoice_detail_record_type il{};
    il.InvCode = inv.InvCode;
    il.Item.CtrlAcct = card.CtrlAcct;
    il.Item.ProdCode = card.ProdCode;
    il.Item.Store = card.Store;
    il.Item.Units = 2;
    insert(dbINLN, il);
    line('F', inv.Date, "S-1", dbINVC);
    // No document X-1 is inserted anywhere, so this receipt can be let pass only by the option for
    // documents not found.
    line('+', 20240301, "X-1", dbPCHD);

    TiSAF_TSendForm* f = open();
    const QList<QCheckBox*> ignore = f->rzcgMovementsOfGoods->findChildren<QCheckBox*>();
    ASSERT_EQ(ignore.size(), 3);
    // In the order in which the mismatches come up. A run stops at the first one that its options
    // do not let pass, so each text but the last hides those after it.
    const QString refusals[] = {
        QStringLiteral("Gauta sąskaita \"P-1\" prekės \"PR\" kiekis 2 nelygus kiekiui kortelėje 1."),
        QStringLiteral("Išrašyta sąskaita \"S-1\" prekės \"PR\" kiekis 2 nelygus kiekiui kortelėje 1."),
        QStringLiteral("Dokumento \"X-1\" nurodytos prekės \"PR\" judėjime 2024-03-01  nėra duomenų bazėje."),
        QStringLiteral("SAF-T duomenų rinkmena sugeneruota sėkmingai"),
    };
    // "Gauta <> Kortelėje", then "Išduota <> Kortelėje", then "Nerastas dokumentas" ticked.
    for (int ticked : {-1, 1, 2, 0}) {
        if (ticked >= 0)
            click(ignore[ticked]);
        click(f->RunButton());
        // Ticks add up, as the same dialog is used throughout. With none ticked the first text is
        // due; ticking box 1 leads to the second, box 2 to the third, and box 0, ticked last, to
        // success. The index follows that: -1 gives 0, 1 and 2 give themselves, 0 gives 3.
        EXPECT_EQ(f->StatusText(0), refusals[ticked < 0 ? 0 : ticked == 0 ? 3 : ticked]) << ticked;
        // A file is in the folder only after the last round, when all three options are ticked.
        EXPECT_EQ(folderFiles().isEmpty(), ticked != 0);
        expectReady(*f);
    }
    delete f;
}

TEST_F(SaftDialog, DividedByTypeOnlyTheChosenTypeAndItsPartNumbers)
{
    TiSAF_TSendForm* f = open();
    f->Sections = marking();
    choose(f->DivideByType, 1);
    f->DataTypes->button(5)->setChecked(true);  // [AS] Turtas
    // Changed part numbers rename the file in the path, as a test further down shows. The path is
    // typed after them here, so it keeps its plain name although this is part 2 of 3.
    f->niPartNo->setText(QStringLiteral("2"));
    f->niNoOfParts->setText(QStringLiteral("3"));
    // A typed extension gives way to ".xml".
    f->elPath->setText(folder() + QStringLiteral("/dalis.txt"));
    // The key goes to the path's edit, where a person would still be after typing, and must start
    // the run from there.
    f->elPath->setFocus();
    QTest::keyClick(f->elPath, Qt::Key_F10);
    EXPECT_EQ(f->StatusText(0), QStringLiteral("SAF-T duomenų rinkmena sugeneruota sėkmingai"));
    // The assets' choice takes the suppliers along with its two own sections and leaves the others
    // uncalled.
    EXPECT_EQ(called, (std::set<std::string>{"Suppliers", "Assets", "AssetTransactions"}));
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("dalis.xml")});
    QFile file(folder() + QStringLiteral("/dalis.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    for (const char* part : {"<DataType>AS</DataType>", "<NumberOfParts>3</NumberOfParts>", "<PartNumber>2</PartNumber>"})
        EXPECT_TRUE(xml.contains(part)) << part;
    delete f;
}

TEST_F(SaftDialog, TheTreeOfTheWrittenFileAtEachLevel)
{
    // At each of the three levels Header itself is already open, so its first element is in view
    // from level 1 on.
    const QString level1 = QStringLiteral("AuditFile\n  Header\n    AuditFileVersion = \"2.01\"\n");
    const struct {
        int level;
        QStringList shown;     // rows that are there
        QStringList notShown;  // rows below a closed node
    } cases[] = {
        {1, {QStringLiteral("  Header\n    AuditFileVersion = \"2.01\"\n"), QStringLiteral("    Company\n")},
         {QStringLiteral("RegistrationNumber")}},
        {2, {QStringLiteral("    Company\n      RegistrationNumber = \"123456789\"\n"), QStringLiteral("      Address\n")},
         {QStringLiteral("City")}},
        {3, {QStringLiteral("        City = \"Vilnius\"\n"), QStringLiteral("          FirstName = \"Jonas\"\n")}, {}},
    };
    TiSAF_TSendForm* f = open();
    // Each level opens one layer more. At 1 Company is there but closed, at 2 its registration
    // number shows while Address is closed, at 3 the city and the contact person's name are in
    // view as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        choose(f->ShowXML, c.level);
        click(f->RunButton());
        const QString tree = shownTree(*f->rztvXML);
        EXPECT_TRUE(tree.startsWith(level1)) << tree.toStdString();
        for (const QString& row : c.shown)
            EXPECT_TRUE(tree.contains(row)) << row.toStdString() << " in\n" << tree.toStdString();
        for (const QString& row : c.notShown)
            EXPECT_FALSE(tree.contains(row)) << row.toStdString() << " in\n" << tree.toStdString();
        // Taken away so that the next level's run again starts with no file at its path.
        QFile::remove(f->elPath->text());
    }
    // A look at the window after a run (kept in the working folder, not in the tree).
    choose(f->ShowXML, 2);
    click(f->RunButton());
    QApplication::processEvents();
    vxtest::saveShot(*f, QStringLiteral("iSAF_T-after-run"));
    delete f;
}

TEST_F(SaftDialog, WithoutAPathTheTreeIsShownAndNothingSaved)
{
    // A temporary folder of this test alone, to see that the run leaves nothing in it.
    QTemporaryDir ownTemp;
    // QDir::tempPath() follows TMPDIR on Unix, so the variable is moved to the test's own folder.
    // The destructor puts the old value back even when an ASSERT leaves the test early, and it
    // runs before ownTemp is deleted, as it was declared later.
    struct TempFolder {
        QByteArray Was = qgetenv("TMPDIR");
        explicit TempFolder(const QString& aPath) { qputenv("TMPDIR", aPath.toLocal8Bit()); }
        ~TempFolder() { qputenv("TMPDIR", Was); }
    } tempFolder(ownTemp.path());
    // Opened after the variable was changed, so whatever the dialog does with temporary files
    // falls into the folder that is watched.
    TiSAF_TSendForm* f = open();
    f->elPath->setFocus();
    f->elPath->selectAll();
    QTest::keyClick(f->elPath, Qt::Key_Delete);
    ASSERT_TRUE(f->elPath->text().isEmpty());
    choose(f->ShowXML, 3);
    click(f->RunButton());
    EXPECT_EQ(f->StatusText(0), QStringLiteral("SAF-T duomenų rinkmena sugeneruota sėkmingai"));
    EXPECT_TRUE(shownTree(*f->rztvXML).contains(QStringLiteral("        ContactPerson\n          FirstName = \"Jonas\"\n")))
        << shownTree(*f->rztvXML).toStdString();
    EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
    // Shows that the change of folder took effect; otherwise the emptiness checked next would
    // prove nothing.
    EXPECT_EQ(QDir::tempPath(), ownTemp.path());
    // Hidden files are counted too, since a file kept out of sight would be left over just the
    // same.
    EXPECT_TRUE(QDir(ownTemp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    delete f;
}

// "Visą" chosen with the mouse and the run started with F10: the tree's rows are the written
// file's elements in its order, opened whole; a person looks at them after the run.
TEST_F(SaftDialog, TheTreeShowsEveryElementOfTheWrittenFile)
{
    TiSAF_TSendForm* f = open();
    const QString target = f->elPath->text();
    choose(f->ShowXML, 3);
    f->elPath->setFocus();
    QTest::keyClick(f->elPath, Qt::Key_F10);
    ASSERT_EQ(f->StatusText(0), QStringLiteral("SAF-T duomenų rinkmena sugeneruota sėkmingai"));
    // Read from the file by the test's own reader, not through the dialog, so the comparison sets
    // the tree against what is on the disk.
    const QStringList rows = vxtest::fileRows(target);
    // Guards the comparison below, which would also hold between two nearly empty lists.
    ASSERT_GT(rows.size(), 20);
    ASSERT_NE(f->rztvXML->model(), nullptr);
    EXPECT_EQ(vxtest::modelRows(*f->rztvXML->model()), rows);
    EXPECT_TRUE(vxtest::openedWhole(f->rztvXML));
    EXPECT_EQ(f->rztvXML->currentIndex(), vxtest::topRow(f->rztvXML)) << "the first row in view";
    QApplication::processEvents();
    vxtest::saveShot(*f, QStringLiteral("saft-tree-whole"));
    delete f;
}

namespace {

// The tree's read held beside the window until a stop is asked, whatever the machine's speed.
class HeldTree : public TiSAF_TSendForm {
public:
    using TiSAF_TSendForm::TiSAF_TSendForm;
    // While true, the tree's read waits until it is stopped; set to false, the same form shows its
    // tree in the usual way.
    bool Hold = true;
    bool Held = false;  // the test saw the read held

protected:
    void ShowTree(const QString& aFile, int aLevel) override
    {
        // Switched on right before the inherited method starts its read, so that nothing earlier
        // in the run is held.
        vx::holdBesideWorkUntilStopped(Hold);
        // Released on each way out, a stop that leaves by an exception included; otherwise the
        // hold would carry over into later work beside a window.
        const auto released = qScopeGuard([] { vx::holdBesideWorkUntilStopped(false); });
        TiSAF_TSendForm::ShowTree(aFile, aLevel);
    }
};

}  // namespace

// The tree is read beside the window, which answers meanwhile: Esc there keeps the written file,
// which stands, and the tree as it was, the template's root alone; a file written for its tree
// alone goes, and the run says it wrote nothing.
TEST_F(SaftDialog, EscWhileTheTreeIsReadKeepsTheFileAndTheTreeAsItWas)
{
    auto* f = open<HeldTree>();
    const QString target = f->elPath->text();
    choose(f->ShowXML, 3);
    QTimer watch;
    // An interval of 0 fires whenever the event loop has nothing else to do. The timer can act
    // only because the window goes on handling events while the tree is read, which is part of
    // what is tested.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, f, [f] {
        // Waits until the read is really held, so the key cannot come too early, and sends it once
        // for each time the test clears Held.
        if (f->Held || !vx::besideWorkIsHeld())
            return;
        f->Held = true;
        // The key goes to the widget that has the focus, as from a keyboard, and to the form
        // itself if none has it.
        QTest::keyClick(f->focusWidget() ? f->focusWidget() : static_cast<QWidget*>(f), Qt::Key_Escape);
    });
    watch.start();
    click(f->RunButton());
    ASSERT_TRUE(f->Held) << "the tree's read was held beside the window";
    EXPECT_EQ(f->StatusText(0), QStringLiteral("SAF-T duomenų rinkmena sugeneruota sėkmingai"));
    EXPECT_EQ(shownTree(*f->rztvXML), QStringLiteral("AuditFile\n"));
    // The stop concerns the tree alone: the file was complete before the read began, so it stays
    // and the run counts as a success.
    EXPECT_EQ(folderFiles(), QStringList{QFileInfo(target).fileName()});
    EXPECT_EQ(vxtest::schemaErrors(target, vx::SaftSchema), QString());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    expectReady(*f);

    // The first file is removed and the path emptied, so the second run writes for the tree alone.
    // The same Esc then leaves no result at all, and the status has to say so.
    QFile::remove(target);
    f->elPath->clear();
    // Cleared so that the watching timer presses Esc again in the second run.
    f->Held = false;
    click(f->RunButton());
    ASSERT_TRUE(f->Held);
    EXPECT_EQ(f->StatusText(0), QStringLiteral("SAF-T rinkmenos sudarymas nutrauktas: nieko neįrašyta."));
    EXPECT_EQ(shownTree(*f->rztvXML), QStringLiteral("AuditFile\n"));
    EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
    expectReady(*f);

    // Not stopped, the tree comes.
    watch.stop();
    // The watch is stopped and the hold is off, so this run goes through. The path has to be put
    // back, as it was emptied for the run before.
    f->Hold = false;
    f->elPath->setText(target);
    click(f->RunButton());
    EXPECT_EQ(f->StatusText(0), QStringLiteral("SAF-T duomenų rinkmena sugeneruota sėkmingai"));
    EXPECT_TRUE(shownTree(*f->rztvXML).startsWith(QStringLiteral("AuditFile\n  Header\n")));
    delete f;
}

// A written file larger than the tax files' tree takes (the user's limit) is not shown: the
// file stands, the run says so, and a box says why in Lithuanian, naming the file.
TEST_F(SaftDialog, AFileOverTheTreesLimitStandsAndItsRefusalIsShown)
{
    TiSAF_TSendForm* f = open();
    const QString target = f->elPath->text();
    // A first run with the tree off serves to learn the file's size, from which the limit is then
    // worked out.
    click(f->RunButton());
    ASSERT_TRUE(QFile::exists(target));
    const qint64 size = QFileInfo(target).size();
    QFile::remove(target);
    QSettings settings(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador"));
    // Half the size just measured, so the next file, with the same contents, is certain to exceed
    // it however the fixture's data may change.
    settings.setValue(kiSafReadLimitSetting, size / 2);
    // The limit lies in the user's store, like the folder. It is removed on every way out of the
    // test, or later trees would be refused as well.
    const auto limitGone = qScopeGuard([] {
        QSettings(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador")).remove(kiSafReadLimitSetting);
    });
    choose(f->ShowXML, 3);
    boxes.clear();
    click(f->RunButton());
    EXPECT_EQ(f->StatusText(0), QStringLiteral("SAF-T duomenų rinkmena sugeneruota sėkmingai"));
    // The box gives the file's name without its folder and the limit in bytes, not the size of the
    // file.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("SAF-T rinkmena %1: failas didesnis nei %2 B.")
                                             .arg(QFileInfo(target).fileName())
                                             .arg(size / 2)});
    EXPECT_EQ(shownTree(*f->rztvXML), QStringLiteral("AuditFile\n"));
    EXPECT_EQ(folderFiles(), QStringList{QFileInfo(target).fileName()});
    expectReady(*f);
    delete f;
}

// A missing set-up item is listed in a box before anything is written, the status line
// telling how many; the file is not made.
TEST_F(SaftDialog, AMissingSetUpItemIsListedInABoxAndNothingIsSaved)
{
    vxtest::CustomerFiles people(*this);
    addAccount({.Code = "6300", .Group = 'd'});
    // Each case lacks exactly one thing, hence the 1 in the status. The second begins by giving
    // the finance manager a first and a last name again, or the fault of the first case would be
    // listed beside its own.
    const struct {
        const char* what;
        std::function<void()> setUp;
        QString status;
    } cases[] = {
        {"one-word finance manager", [&] { putManager(QStringLiteral("Jonaitis")); },
         QStringLiteral("<Paruošimas -> Įmonės nuostatos -> Vadovai -> Finansų vadovas (vardas ir pavardė)> "
                        "laukas turi būti užpildytas.")},
        {"accountable person on a cost account",
         [&] {
             putManager(QStringLiteral("Jonas Jonaitis"));
             people.addOnAccCard("6300", "PETRAS", "Petras");
         },
         QStringLiteral("Atskaitingo asmens PETRAS kortelėje nurodyta ne (trumpalaikio) turto sąskaita \"6300  nėra "
                        "duomenų bazėje.")},
    };
    TiSAF_TSendForm* f = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The books are changed while the dialog stays open, so the check has to read them at each
        // run and not once at the opening.
        c.setUp();
        boxes.clear();
        click(f->RunButton());
        EXPECT_EQ(f->StatusText(0), QStringLiteral("SAF-T rinkmena nesudaryta: trūksta duomenų (1)."));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Prieš sudarant SAF-T rinkmeną reikia užpildyti:\n• ") +
                                             c.status});
        EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
        expectReady(*f);
    }
    delete f;
}

// Every missing set-up item at once, in one box, in one run: the company card's code and
// telephone, the finance manager, each accountable person's account, the trade creditors'.
TEST_F(SaftDialog, EveryMissingSetUpItemIsListedAtOnce)
{
    vxtest::CustomerFiles people(*this);
    addAccount({.Code = "6300", .Group = 'd'});
    // The own company's card is taken out with the rest of the customers and comes back below
    // without its registration code and its telephone.
    clearFile(dbCUST);
    customer_record_type own = ownCard();
    own._Register.setText(QString());
    // The telephone is emptied by its field number in the customers' file.
    String2Data(QString(), file(dbCUST), 9, &own);
    addCard(own);
    putManager(QStringLiteral("Jonaitis"));
    // PETRAS points to an account that exists but belongs to costs, ONA to one that is not in the
    // chart; the two cases have texts of their own.
    people.addOnAccCard("6300", "PETRAS", "Petras");
    people.addOnAccCard("9999", "ONA", "Ona");
    account_record_type creditors = account("4430");
    // The trade creditors' account is looked for by its classifier code. With 4430 now mapped to
    // 4431 none is found, although the account itself is still there.
    creditors.SAFTAccount.setRaw("4431");
    putAccount(creditors);
    TiSAF_TSendForm* f = open();
    boxes.clear();
    click(f->RunButton());
    // In the order in which the check comes upon them; the box joins them as they are, so a change
    // in the order of its steps shows here.
    const QStringList missing{
        QStringLiteral("<Kliento MES įmonės kodas> laukas turi būti užpildytas."),
        QStringLiteral("<Paruošimas -> Įmonės nuostatos -> Vadovai -> Finansų vadovas (vardas ir pavardė)> "
                       "laukas turi būti užpildytas."),
        QStringLiteral("<Įmonė MES\" -> <tel.> laukas turi būti užpildytas."),
        QStringLiteral("Atskaitingo asmens PETRAS kortelėje nurodyta ne (trumpalaikio) turto sąskaita \"6300  nėra "
                       "duomenų bazėje."),
        QStringLiteral("Atskaitingo asmens ONA kortelėje nerasta sąskaita \"9999  nėra duomenų bazėje."),
        QStringLiteral("Sąskaitų plane nerasta SAF-T Tiekėjų skolų sąskaita  nėra duomenų bazėje."),
    };
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Prieš sudarant SAF-T rinkmeną reikia užpildyti:\n• ") +
                          missing.join(QStringLiteral("\n• "))});
    EXPECT_EQ(f->StatusText(0), QStringLiteral("SAF-T rinkmena nesudaryta: trūksta duomenų (6)."));
    EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
    expectReady(*f);
    delete f;
}

// An account the books use without its classifier code, under the company's own chart, is
// listed with the set-up items; one the books do not use is not.
TEST_F(SaftDialog, EveryUsedAccountWithoutItsClassifierCodeIsListedAtOnce)
{
    // An opening balance is what makes an account used here: 4492 and 6301 have one, credit or
    // debit alike, while 6302 has neither a balance nor an entry.
    addAccount({.Code = "4492", .Group = 'S', .BegBal = 10000});
    addAccount({.Code = "6301", .Group = 'd', .BegBal = -2500});
    addAccount({.Code = "6302", .Group = 'd'});
    TiSAF_TSendForm* f = open();
    f->SaftAccounts->button(0)->click();
    boxes.clear();
    click(f->RunButton());
    // Compared with the end of the box's text, in the order of the account codes, so other missing
    // items may stand before these two.
    const QString missing =
        QStringLiteral("\n• <Sąskaitai \"4492\" nenurodytas SAF-T klasifikatoriaus atitikmuo> laukas turi būti užpildytas."
                       "\n• <Sąskaitai \"6301\" nenurodytas SAF-T klasifikatoriaus atitikmuo> laukas turi būti užpildytas.");
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().front().endsWith(missing)) << boxes.texts().front().toStdString();
    EXPECT_FALSE(boxes.texts().front().contains(QStringLiteral("6302")));
    EXPECT_TRUE(f->StatusText(0).startsWith(QStringLiteral("SAF-T rinkmena nesudaryta: trūksta duomenų")));
    EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
    expectReady(*f);
    delete f;
}

// The check before the file shows what it reads: each of its passes on a bar of its own, each
// bar taken to its end by a full check (the cancelled entry is read and stepped over too), but
// the trade accounts' walk, which ends where both are known.
TEST_F(SaftDialog, TheMissingItemsCheckTakesEachOfItsBarsToTheEnd)
{
    vxtest::CustomerFiles people(*this);
    addMapped("2710", "271");
    addAccount({.Code = "6302", .Group = 'd'});  // after the trade accounts, in no entry
    people.addOnAccCard("2710", "PETRAS", "Petras");
    people.addOnAccCard("2710", "ONA", "Ona");
    addTransaction("BENDR", 20240115, {{"2710", 10, 0}, {"2410", 0, 10}});
    addTransaction("BENDR", 20240210, {{"2410", 5, 0}, {"2710", 0, 5}});
    // Cancelled, yet it counts towards the ledger bar's length, which is why that bar is expected
    // to take three steps and not two.
    addTransaction("BENDR", 20240212, {{"2410", 5, 0}, {"2710", 0, 5}}, 'P');
    struct Bar {
        QString Title;
        int Maximum = 0;
        int Steps = 0;
    };
    std::vector<Bar> bars;
    QStringList statuses;
    // No dialog takes part here: the check is called directly and the hooks stand where its bars
    // and status line would be. A step is added to the bar started last, so a step before any
    // start is an error.
    vx::RunHooks hooks;
    hooks.progressStart = [&bars](int aMaximum, const QString& aTitle) { bars.push_back({aTitle, aMaximum, 0}); };
    hooks.progressStep = [&bars] {
        ASSERT_FALSE(bars.empty());
        ++bars.back().Steps;
    };
    hooks.status = [&statuses](const QString& aText) { statuses << aText; };
    hooks.stopRequested = [] { return false; };
    const std::unique_ptr<SaftRun> r = run();
    EXPECT_EQ(SaftMissingItems(*r, hooks), QStringList());
    // The trade accounts' walk ends at the later of the two in code order.
    const QByteArray lastTrade = std::max(r->DebtorsAccount.raw(), r->CreditorsAccount.raw());
    // Counts the accounts up to and including that one, which is the number of steps the walk must
    // take. The records come as plain bytes and are read through the account's structure.
    int toLastTrade = 0;
    for (const QByteArray& a : records(dbACCT))
        toLastTrade += reinterpret_cast<const account_record_type*>(a.constData())->Code.raw() <= lastTrade;
    const struct {
        QString title;
        int maximum, steps;
    } expected[] = {
        {QStringLiteral("Atskaitingi asmenys->"), 2, 2},
        {QStringLiteral("Pirkėjų ir tiekėjų skolų sąskaitos->"), file(dbACCT).RecordCount(), toLastTrade},
        {QStringLiteral("Sąskaitų planas->"), file(dbACCT).RecordCount(), file(dbACCT).RecordCount()},
        {QStringLiteral("DK sąskaitos->"), 3, 3}};
    // Fatal, as the loop below indexes the expected bars by the number of bars that were seen.
    ASSERT_EQ(bars.size(), std::size(expected));
    for (std::size_t i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(bars[i].Title.toStdString());
        EXPECT_EQ(bars[i].Title, expected[i].title);
        EXPECT_EQ(bars[i].Maximum, expected[i].maximum);
        EXPECT_EQ(bars[i].Steps, expected[i].steps);
    }
    // These bounds keep the test meaningful: the walk must take more than one step and still end
    // before the chart does, or its early end would not show.
    EXPECT_GT(toLastTrade, 1);
    EXPECT_LT(toLastTrade, file(dbACCT).RecordCount()) << "the chart goes on past the trade accounts";
    EXPECT_GE(file(dbACCT).RecordCount(), 3);
    EXPECT_TRUE(statuses.contains(QStringLiteral("Tikrinami SAF-T rinkmenos duomenys: įmonė")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("PETRAS")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Tikrinami SAF-T rinkmenos duomenys: sąskaitos")));
}

// A stop asked while the check looks for the trade accounts is heard at that walk's first
// step: no later pass starts.
TEST_F(SaftDialog, AStopIsHeardInTheTradeAccountsWalk)
{
    QStringList titles;
    int tradeSteps = 0;
    vx::RunHooks hooks;
    hooks.progressStart = [&titles](int, const QString& aTitle) { titles << aTitle; };
    // Steps count only while the trade accounts' bar is the one started last. The request to stop
    // turns true with the first of them, so earlier passes run undisturbed.
    hooks.progressStep = [&] { tradeSteps += titles.last() == QStringLiteral("Pirkėjų ir tiekėjų skolų sąskaitos->"); };
    hooks.stopRequested = [&tradeSteps] { return tradeSteps > 0; };
    const std::unique_ptr<SaftRun> r = run();
    EXPECT_THROW(SaftMissingItems(*r, hooks), vx::RunStopped);
    // One step and no more: the walk has to ask for a stop between its steps, not just when it is
    // over.
    EXPECT_EQ(tradeSteps, 1);
    ASSERT_FALSE(titles.isEmpty());
    EXPECT_EQ(titles.last(), QStringLiteral("Pirkėjų ir tiekėjų skolų sąskaitos->"));
}

// Esc while the check reads (before the file's first step) ends the run there: nothing is
// written, no box is shown, the status says the run was stopped, and the next run writes.
TEST_F(SaftDialog, EscDuringTheMissingItemsCheckStopsTheRunWithNothingWritten)
{
    TiSAF_TSendForm* f = open();
    f->Sections = marking();
    // The key comes from inside the check, at the first movement of its bar, when no section of
    // the file has been called yet.
    const bool escInCheck = runActingInTheCheck(*f, [f] {
        QTest::keyClick(f->focusWidget() ? f->focusWidget() : static_cast<QWidget*>(f), Qt::Key_Escape);
    });
    EXPECT_TRUE(escInCheck) << "the check stepped the bar";
    EXPECT_EQ(f->StatusText(0), QStringLiteral("SAF-T rinkmenos sudarymas nutrauktas: nieko neįrašyta."));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(called.empty());
    EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
    EXPECT_TRUE(f->isVisible());
    expectReady(*f);

    // The same dialog runs again without Esc, which shows that the earlier stop is not remembered.
    const QString target = f->elPath->text();
    click(f->RunButton());
    EXPECT_EQ(f->StatusText(0), QStringLiteral("SAF-T duomenų rinkmena sugeneruota sėkmingai"));
    EXPECT_EQ(folderFiles(), QStringList{QFileInfo(target).fileName()});
    delete f;
}

// A close while the check reads stops the run the same way, and the dialog closes once the
// run has given everything back.
TEST_F(SaftDialog, ACloseDuringTheMissingItemsCheckClosesWithNothingWritten)
{
    QPointer<TiSAF_TSendForm> f = open();
    f->Sections = marking();
    // During the run close() is refused, but the wish is kept: the run ends first and the dialog
    // goes after it. A form closed at once would be destroyed under the run's feet.
    EXPECT_TRUE(runActingInTheCheck(*f, [&f] { EXPECT_FALSE(f->close()) << "the run ends first"; }));
    // The form is deleted by a posted event. No event loop picks it up here, so it is delivered by
    // hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull()) << "closed after the run";
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(called.empty());
    EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
    // Has an effect only if the form failed to close; deleting a null pointer does nothing.
    delete f.data();
}

TEST_F(SaftDialog, ANumberedErrorStandsInTheStatusLineAndNothingIsSaved)
{
    TiSAF_TSendForm* f = open();
    // A section's error, after other sections were written.
    f->Sections = marking();
    // The section opens its element and throws before closing it, so the run has to give up a
    // half-written file and not merely skip a section.
    f->Sections.Payments = [](SaftRun&, SaftXml& aXml) {
        aXml.open(QStringLiteral("Payments"));
        aXml.text(QStringLiteral("NumberOfEntries"), QStringLiteral("0"));
        throw EVexadorException(1087, QStringLiteral("Mokėjimas"));
    };
    click(f->RunButton());
    EXPECT_EQ(f->StatusText(0), QStringLiteral("<Mokėjimas> laukas turi būti užpildytas."));
    // Shows that the error came in the middle, with sections before it already done, and that
    // their output was not kept either.
    EXPECT_TRUE(called.count("SalesInvoices"));
    EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
    expectReady(*f);
    delete f;
}

namespace {

// A tree that runs out of memory while it is filled.
class TreeOutOfMemory : public TiSAF_TSendForm {
public:
    using TiSAF_TSendForm::TiSAF_TSendForm;
    // While true, showing the tree throws; the test then turns it off to see the same dialog
    // succeed.
    bool Fail = true;

protected:
    void ShowTree(const QString& aFile, int aLevel) override
    {
        if (Fail)
            throw std::bad_alloc();
        TiSAF_TSendForm::ShowTree(aFile, aLevel);
    }
};

}  // namespace

TEST_F(SaftDialog, OutOfMemoryShowsItsHintAndTheDialogGoesOn)
{
    auto* f = open<TreeOutOfMemory>();
    const QString target = f->elPath->text();
    // Memory runs out here while the file is being put together, so the advice is to divide the
    // data into parts.
    f->Sections.Products = [](SaftRun&, SaftXml&) { throw std::bad_alloc(); };
    click(f->RunButton());
    // The first half of the text is what the C++ library itself calls the exception, so it is
    // asked for and not written out.
    EXPECT_EQ(f->StatusText(0), QString::fromLatin1(std::bad_alloc().what()) +
                                    QStringLiteral(": Per didelis duomenų kiekis - prašau skaidyti SAF-T duomenų "
                                                   "rinkmeną į dalis"));
    EXPECT_EQ(vxtest::topRows(f->rztvXML), 0) << "the tree is cleared";
    EXPECT_TRUE(folderFiles().isEmpty());
    expectReady(*f);

    // While the tree is filled the hint is not to show it; the file itself was handed over.
    f->Sections = {};
    // With the default sections back, the file is made and the failure moves to the tree. The
    // advice changes with it: not to show the tree, as dividing the data is not what is called
    // for.
    choose(f->ShowXML, 3);
    click(f->RunButton());
    EXPECT_EQ(f->StatusText(0), QString::fromLatin1(std::bad_alloc().what()) +
                                    QStringLiteral(": Per didelis duomenų kiekis - prašau pasirinkti <Atvaizduoti XML> "
                                                   "= \"Ne\""));
    EXPECT_EQ(vxtest::topRows(f->rztvXML), 0);
    expectReady(*f);

    f->Fail = false;
    // The run before had already put its file in place when the tree failed, so it is removed for
    // the last run to write its own.
    QFile::remove(target);
    click(f->RunButton());
    EXPECT_EQ(f->StatusText(0), QStringLiteral("SAF-T duomenų rinkmena sugeneruota sėkmingai"));
    EXPECT_TRUE(shownTree(*f->rztvXML).startsWith(QStringLiteral("AuditFile\n  Header\n")));
    EXPECT_EQ(folderFiles(), QStringList{QFileInfo(target).fileName()});
    delete f;
}

TEST_F(SaftDialog, ASchemaRefusalNamesTheFaultAndSavesNothing)
{
    TiSAF_TSendForm* f = open();
    // The XML is well formed, but the schema knows no such element in the tax table, so the
    // refusal can come only from the check against the schema.
    f->Sections.TaxTable = [](SaftRun&, SaftXml& aXml) {
        aXml.open(QStringLiteral("TaxTable"));
        aXml.text(QStringLiteral("Bogus"), QStringLiteral("1"));
        aXml.close();
    };
    // Not a numbered error of the books: it goes on to the program's error box.
    try {
        // Called directly and not through a mouse click, so that the exception arrives here and
        // its message can be read.
        f->OKClick();
        ADD_FAILURE() << "the schema took the file";
    } catch (const ETaxFileError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("elementas Bogus"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("eilutė 1"))) << e.message().toStdString();
    }
    EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
    expectReady(*f);
    delete f;
}

namespace {

// The part numbers typed as a person does: the field selected, the text typed over it.
void typeNumber(QLineEdit* aEdit, const QString& aText)
{
    // With all text selected, the first key replaces it. An empty text would send no key at all,
    // so Backspace deletes the selection in that case.
    aEdit->setFocus();
    aEdit->selectAll();
    if (aText.isEmpty())
        QTest::keyClick(aEdit, Qt::Key_Backspace);
    else
        QTest::keyClicks(aEdit, aText);
}

}  // namespace

TEST_F(SaftDialog, ThePartNumbersNameTheFile)
{
    TiSAF_TSendForm* f = open();
    const QString dir = folder() + QStringLiteral("/");
    struct Case {
        const char* path;
        const char* part;
        const char* parts;
        const char* expected;
    };
    // Reading one row: part 2 of 3 puts #2of3 before the extension, while one part in all takes
    // such a mark away again. A part of 0 or an empty field gives no mark either. The extension
    // comes out as .xml even from .XML.
    const Case cases[] = {
        {"ataskaita.xml", "1", "1", "ataskaita.xml"},
        {"ataskaita.xml", "2", "3", "ataskaita#2of3.xml"},
        {"ataskaita#2of3.xml", "1", "1", "ataskaita.xml"},
        {"ataskaita.xml", "1", "10", "ataskaita#1of10.xml"},  // a number, not a text: 10 > 1
        {"ataskaita#1of10.xml", "3", "10", "ataskaita#3of10.xml"},
        {"ataskaita.xml", "0", "1", "ataskaita.xml"},
        {"ataskaita.xml", "", "3", "ataskaita.xml"},
        {"ataskaita.xml", "2", "", "ataskaita.xml"},
        {"NAME.XML", "2", "3", "NAME#2of3.xml"},
        {"NAME.XML", "1", "1", "NAME.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.part + "/" + c.parts);
        // The fields go back to 1 and 1 with their signals held, so the reset does not rename the
        // path that the previous case left.
        f->niPartNo->blockSignals(true);
        f->niNoOfParts->blockSignals(true);
        f->niPartNo->setText(QStringLiteral("1"));
        f->niNoOfParts->setText(QStringLiteral("1"));
        f->niPartNo->blockSignals(false);
        f->niNoOfParts->blockSignals(false);
        f->elPath->setText(dir + QLatin1String(c.path));
        const QString part = QString::fromUtf8(c.part), parts = QString::fromUtf8(c.parts);
        // 0 is below the field's least value: it can only be there as text put in.
        if (part == QLatin1String("0"))
            f->niPartNo->setText(part);
        else
            typeNumber(f->niPartNo, part);
        // Typed digit by digit, so 10 passes through 1 on its way. The name must still end up with
        // a single mark, replaced and not added to.
        typeNumber(f->niNoOfParts, parts);
        EXPECT_EQ(f->niPartNo->text(), part);
        EXPECT_EQ(f->niNoOfParts->text(), parts);
        EXPECT_EQ(f->elPath->text(), dir + QLatin1String(c.expected));
    }
    delete f;
}

TEST_F(SaftDialog, TheFolderPickerKeepsTheFileName)
{
    TiSAF_TSendForm* f = open();
    const QString name = QFileInfo(f->elPath->text()).fileName();
    QTemporaryDir other;
    QStringList seen;
    // Answers in place of the folder window. What holds only while that window is open has to be
    // checked in here: the dialog is faded, its fields are disabled and it refuses to close.
    vx::setFolderAnswerer([&](const QString& aTitle, const QString& aStart) {
        seen << aTitle << aStart;
        EXPECT_LT(f->windowOpacity(), 1.0);
        EXPECT_FALSE(f->GroupBox1->isEnabled());
        EXPECT_FALSE(f->close());  // the window waits for its picker
        return aStart;
    });
    f->elPath->RightButton()->trigger();
    // The picker starts in the folder of the present path, without the file name.
    EXPECT_EQ(seen, QStringList({QStringLiteral("SAF-T ataskaitos katalogas"), folder()}));
    EXPECT_EQ(f->elPath->text(), folder() + QStringLiteral("/") + name) << "its own folder changes nothing";
    EXPECT_EQ(f->windowOpacity(), 1.0);
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    EXPECT_TRUE(f->isVisible());

    vx::setFolderAnswerer([&](const QString&, const QString&) { return other.path(); });
    f->elPath->RightButton()->trigger();
    EXPECT_EQ(f->elPath->text(), other.path() + QStringLiteral("/") + name);
    // An empty answer stands for a cancelled picker; the path must then stay with the folder
    // chosen before.
    vx::setFolderAnswerer([](const QString&, const QString&) { return QString(); });
    f->elPath->RightButton()->trigger();
    EXPECT_EQ(f->elPath->text(), other.path() + QStringLiteral("/") + name) << "a cancel changes nothing";
    // The answerer is shared by the whole program, and one of those above refers to locals of this
    // test, so it is taken out before the test ends.
    vx::setFolderAnswerer({});
    delete f;
}

TEST_F(SaftDialog, TheDivisionByTypeShowsItsOwnChoice)
{
    TiSAF_TSendForm* f = open();
    const QList<QCheckBox*> ticks = f->rzcgDataTypes->findChildren<QCheckBox*>();
    EXPECT_TRUE(f->rzcgDataTypes->isVisible());
    EXPECT_FALSE(f->rzrgDataTypes->isVisible());
    choose(f->DivideByType, 1);
    EXPECT_FALSE(f->rzcgDataTypes->isVisible());
    EXPECT_TRUE(f->rzrgDataTypes->isVisible());
    EXPECT_EQ(f->DataTypes->checkedId(), 0) << "[GL] Didžioji knyga";
    // Moved away from the first choice on purpose, so that the reset checked at the end can be
    // seen.
    choose(f->DataTypes, 3);
    EXPECT_EQ(f->DataTypes->checkedId(), 3);
    choose(f->DivideByType, 0);
    EXPECT_TRUE(f->rzcgDataTypes->isVisible());
    EXPECT_FALSE(f->rzrgDataTypes->isVisible());
    // The ticks come back with the panel, still all on and disabled, whatever was chosen in the
    // other one.
    for (QCheckBox* c : ticks) {
        click(c);  // disabled: the click does nothing
        EXPECT_TRUE(c->isChecked() && !c->isEnabled()) << c->text().toStdString();
    }
    choose(f->DivideByType, 1);
    EXPECT_EQ(f->DataTypes->checkedId(), 0) << "back to \"Taip\" starts again at [GL]";
    delete f;
}

TEST_F(SaftDialog, TheJournalBrowserPicksAPeriodDate)
{
    addJournal({"BENDR"});
    addAccount({.Code = "5000", .Group = 'P'});
    addAccount({.Code = "3400", .Group = 'N'});
    // Three entries with different marks: this one neither posted nor cancelled, the second
    // posted, the third both cancelled and posted. The last pair shows which mark takes precedence
    // in the list.
    const int32_t first = addTransaction("BENDR", 20240115, {{"5000", 0, 10}, {"3400", 10, 0}});
    addTransaction("BENDR", 20240320, {{"5000", 0, 20}, {"3400", 20, 0}}, 'N', 'I');
    addTransaction("BENDR", 20240610, {{"5000", 0, 30}, {"3400", 30, 0}}, 'P', 'I');
    setDescription(first, "Pirmas įrašas");
    TiSAF_TSendForm* f = open();
    const auto header = [](TLookupListView* aList, int aColumn) {
        return aList->model()->headerData(aColumn, Qt::Horizontal, Qt::DisplayRole).toString();
    };
    const auto cell = [](TLookupListView* aList, int aRow, int aColumn) {
        return aList->model()->index(aRow, aColumn).data().toString();
    };
    // The browser's own buttons wait for it.
    for (TsbName b : {bbiSAVE, bbiCANCEL, bbiPREV})
        EXPECT_FALSE(f->Button(b)->isEnabled()) << b;
    // While the browser is open the save button means "choose", so a pick is a selected row and a
    // click on that button.
    const auto pick = [f](int aRow) {
        f->LookupGl->selectRow(aRow);
        QTest::mouseClick(f->Button(bbiSAVE), Qt::LeftButton);
    };

    // The examined first date: opened on 2024.01.01, the entries in date order with their marks.
    click(f->sbFrSelDate);
    ASSERT_NE(f->LookupGl, nullptr);
    TLookupListView* list = f->LookupGl;
    EXPECT_TRUE(list->isVisible());
    const QStringList captions = {"Data", "#", "Žurnalas", "Nr", "*", "Požymis", "Turinys"};
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(header(list, i), captions[i]);
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(cell(list, 0, 0), IntDate2Str(20240115));
    EXPECT_EQ(cell(list, 0, 2), QStringLiteral("BENDR"));
    EXPECT_EQ(cell(list, 0, 4), QString());
    EXPECT_EQ(cell(list, 0, 6), QStringLiteral("Pirmas įrašas"));
    EXPECT_EQ(cell(list, 1, 4), QStringLiteral("U")) << "posted";
    EXPECT_EQ(cell(list, 2, 4), QStringLiteral("P")) << "cancelled comes before posted";
    EXPECT_EQ(f->Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));
    pick(1);
    // The browser goes away with each choice or cancel and a later opening makes it anew, so the
    // tests read f->LookupGl again each time and do not use an earlier pointer.
    EXPECT_EQ(f->LookupGl, nullptr);
    EXPECT_EQ(f->dtFrSelDate->Date(), QDate(2024, 3, 20));
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 3, 20)) << "the reported date follows";

    // The reported last date alone: the examined one stays. Opened at 2024.12.31, after every
    // entry: the list shows the entries before it.
    click(f->sbToDate);
    ASSERT_NE(f->LookupGl, nullptr);
    EXPECT_GE(f->LookupGl->model()->rowCount(), 1);
    pick(0);
    // Row 0 is the entry of 15 January, although the browser was opened at 31 December. The choice
    // reaches the reported end alone.
    EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 1, 15));
    EXPECT_EQ(f->dtToSelDate->Date(), QDate(2024, 12, 31));

    // Cancel leaves the date; F5 on the date opens the browser as its button does.
    f->dtToSelDate->GetControl()->setFocus();
    // The key is sent to the edit inside the date field, which is where the focus lies when a
    // person presses it.
    QTest::keyClick(f->dtToSelDate->GetControl(), Qt::Key_F5);
    ASSERT_NE(f->LookupGl, nullptr);
    QTest::mouseClick(f->Button(bbiCANCEL), Qt::LeftButton);
    EXPECT_EQ(f->LookupGl, nullptr);
    EXPECT_EQ(f->dtToSelDate->Date(), QDate(2024, 12, 31));
    EXPECT_TRUE(f->RunButton()->isEnabled()) << "the buttons are back";
    EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());

    // An empty date starts at the first entry.
    f->dtFrDate->GetControl()->clear();
    click(f->sbFrDate);
    ASSERT_NE(f->LookupGl, nullptr);
    EXPECT_EQ(cell(f->LookupGl, 0, 0), IntDate2Str(20240115));
    QTest::mouseClick(f->Button(bbiCANCEL), Qt::LeftButton);

    // An entry deleted while it is shown: the file error, the browser gone, the date kept.
    click(f->sbFrSelDate);
    ASSERT_NE(f->LookupGl, nullptr);
    f->LookupGl->selectRow(0);
    // The form's own handle on the entries is used to delete the record under the selected row, so
    // the list still shows a row that no longer exists.
    TVexaBtrieve& headers = *f->Btr(dbGLTH);
    ASSERT_TRUE(headers.GetDirect(f->LookupGl->chosenPosition()));
    headers.DeleteRecord();
    const QDate before = f->dtFrSelDate->Date();
    // The handler is called directly, so that the file error comes out to this check. The browser
    // must have closed itself on the way.
    EXPECT_THROW(f->LookupGl->OnDblClick(f->LookupGl), EBtrieveException);
    EXPECT_EQ(f->LookupGl, nullptr);
    EXPECT_EQ(f->dtFrSelDate->Date(), before);
    EXPECT_TRUE(f->RunButton()->isEnabled());
    delete f;
}

TEST_F(SaftDialog, TheBrowserColumnsWidenWithTheBox)
{
    TiSAF_TSendForm* f = open();
    // Six widths for seven columns: the last one, with the description, is not checked.
    const QList<int> base = {64, 50, 72, 50, 20, 90};
    // Wider than 527 the widths grow with the box: twice 527 doubles them.
    for (const int box : {800, 1054}) {
        // The form is widened by what the group box lacks, which gives the exact width only if the
        // box grows with the form pixel for pixel; the ASSERT below makes sure that it did.
        f->resize(f->width() + box - f->GroupBox1->width(), f->height());
        QApplication::processEvents();
        ASSERT_EQ(f->GroupBox1->width(), box);
        click(f->sbFrDate);
        // The widths follow from whole-number division: at 800 the first column is 64 * 800 / 527
        // = 97, cut down from 97.15, and at 1054 it is 128.
        ASSERT_NE(f->LookupGl, nullptr);
        for (int i = 0; i < base.size(); ++i)
            EXPECT_EQ(f->LookupGl->columnWidth(i), base[i] * box / 527) << box << " column " << i;
        QTest::mouseClick(f->Button(bbiCANCEL), Qt::LeftButton);
    }
    delete f;
}

namespace {

// Whether any pixel of aArea in aImage differs from the tree's background.
bool inkIn(const QImage& aImage, const QRect& aArea, const QColor& aBackground)
{
    // The area is cut to the image, so a part that lies outside is not read; an area wholly
    // outside gives false. bottom() and right() name the last pixel inside, hence the <=.
    for (int y = std::max(0, aArea.top()); y <= std::min(aImage.height() - 1, aArea.bottom()); ++y)
        for (int x = std::max(0, aArea.left()); x <= std::min(aImage.width() - 1, aArea.right()); ++x)
            if (aImage.pixelColor(x, y) != aBackground)
                return true;
    return false;
}

}  // namespace

TEST_F(SaftDialog, TheEmptyTreeShowsTheRevenueHintAndThePicture)
{
    addJournal({"BENDR"});
    addMapped("5000", "5000", 'P');
    // Both accounts are mapped to the classifier because this test also runs the dialog, and the
    // check before the file would list them otherwise.
    addMapped("3400", "3011", 'N');
    addTransaction("BENDR", 20241231, {{"5000", 0, 1500}, {"3400", 1500, 0}});
    TiSAF_TSendForm* f = open();
    ASSERT_FALSE(f->rvnStr.isEmpty());
    QWidget* canvas = f->rztvXML->viewport();
    const QColor background = canvas->palette().color(QPalette::Base);
    const QPixmap picture = f->Image1->pixmap();
    ASSERT_FALSE(picture.isNull());
    // The hint is drawn in bold, so its size is measured with the same bold font; measured in the
    // plain one, the area would be too narrow.
    QFont bold = canvas->font();
    bold.setBold(true);
    const int textHeight = QFontMetrics(bold).height();
    // Laid out from the foot upwards: the picture ends 2 pixels above the lower edge, and the text
    // stands 2 pixels above the picture.
    const int pictureTop = canvas->height() - picture.height() - 2;
    const QRect textArea(24, pictureTop - textHeight - 2, QFontMetrics(bold).horizontalAdvance(f->rvnStr), textHeight);
    const QRect pictureArea(2, pictureTop, picture.width(), picture.height());
    const QRect top(0, 0, canvas->width(), 20);

    // Draws the view anew at each call, so one helper serves the empty tree, the root alone and
    // the full tree.
    const auto shown = [&] { return canvas->grab().toImage(); };
    // Empty, and with the root alone (a "Ne" run): the hint and the picture at the foot.
    QImage empty = shown();
    EXPECT_TRUE(inkIn(empty, textArea, background));
    EXPECT_TRUE(inkIn(empty, pictureArea, background));
    EXPECT_FALSE(inkIn(empty, top, background));
    // The picture is laid over the tree's background first, as see-through pixels would otherwise
    // differ from the screen. The size is multiplied by the pixel ratio, because the grabbed image
    // counts in device pixels.
    QImage expected(picture.size() * picture.devicePixelRatio(), empty.format());
    expected.fill(background);
    // The painter is a temporary that ends with this statement, so the image is finished before it
    // is compared.
    QPainter(&expected).drawPixmap(0, 0, picture);
    EXPECT_EQ(empty.copy(pictureArea), expected);
    EXPECT_FALSE(inkIn(empty, QRect(0, textArea.top(), 23, textArea.height()), background)) << "the text starts at 24";
    f->Sections = marking();
    click(f->RunButton());
    ASSERT_EQ(f->StatusText(0), QStringLiteral("SAF-T duomenų rinkmena sugeneruota sėkmingai"));
    // The model now holds a row, so it is not an empty model that brings the hint back: a root
    // without children counts as empty for the drawing.
    ASSERT_EQ(vxtest::topRows(f->rztvXML), 1);
    QImage root = shown();
    EXPECT_TRUE(inkIn(root, textArea, background));
    EXPECT_FALSE(inkIn(root, top, background)) << "the single node is not drawn";
    vxtest::saveShot(*f, QStringLiteral("saft-empty-tree"));

    // A tree of the written file draws its nodes, not the hint.
    choose(f->ShowXML, 1);
    click(f->RunButton());
    ASSERT_GT(rowsBelowTheTop(*f->rztvXML), 0);
    QImage tree = shown();
    EXPECT_TRUE(inkIn(tree, top, background));
    EXPECT_FALSE(inkIn(tree, pictureArea, background));
    delete f;
}

TEST_F(SaftDialog, TheChecksOpenBesideTheDialog)
{
    bool fail = false;
    // Registered before the dialog opens, because the stock check's button stays off when no such
    // form is known, as the end of this test shows. The maker reads fail at each call, so the test
    // can switch it to refusing later.
    RegisterDialog(QStringLiteral("TProdCheckForm"),
                   {.create = [&fail](QWidget* aOwner, const TActionEntry&) -> QWidget* {
                       if (fail)
                           throw EVexadorException(1020);
                       auto* w = new QWidget(aOwner);
                       w->setObjectName(QStringLiteral("TProdCheckForm"));
                       return w;
                   }});
    QStringList errors;
    // Takes the place of the error box: it keeps the text and answers OK at once, so the refusals
    // below do not wait for a person.
    vx::setMessageBoxAnswerer([&](const vx::MessageBoxRequest& aBox) {
        errors << aBox.text;
        return int(vx::mrOk);
    });
    TiSAF_TSendForm* f = open();

    EXPECT_EQ(f->Button(bbiCHART)->toolTip(), QStringLiteral("Patikrinti sąskaitų planą"));
    click(f->Button(bbiCHART));
    auto* chart = qobject_cast<TChartForm*>(f->tmpForm.data());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->parent(), f);
    EXPECT_TRUE(chart->isVisible() && chart->isWindow());
    EXPECT_EQ(chart->rgUsed->checkedId(), 1) << "Tik panaudotas sąskaitas = Taip";
    // Both windows can be used side by side; the report does not lock the dialog that opened it.
    EXPECT_TRUE(f->isEnabled()) << "modeless";

    EXPECT_EQ(f->Button(bbiPRCHK)->toolTip(), QStringLiteral("Patikrinti atsargas"));
    click(f->Button(bbiPRCHK));
    QWidget* check = f->tmpForm;
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->objectName(), QStringLiteral("TProdCheckForm"));
    EXPECT_TRUE(check->isVisible() && check->isWindow());
    EXPECT_EQ(check->parent(), f);
    EXPECT_TRUE(errors.isEmpty());

    // The stock check refuses (1020): the error box, and this dialog as it was.
    fail = true;
    // The number of direct children before the refusal. If it has grown afterwards, a form that
    // was made only halfway has been left behind.
    const int children = int(f->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size());
    click(f->Button(bbiPRCHK));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], EVexadorException(1020).message());
    // tmpForm still names the form opened last with success and is not emptied by the failed
    // attempt.
    EXPECT_EQ(f->tmpForm, check) << "the last opened one is kept";
    EXPECT_EQ(int(f->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size()), children);
    EXPECT_TRUE(f->isVisible() && f->RunButton()->isEnabled());

    // The chart report refuses an empty chart (1020) the same way.
    TVexaBtrieve& accounts = *f->Btr(dbACCT);
    // Deletes from the front until no first record is found, which leaves the chart empty for the
    // report to refuse.
    while (accounts.StepFirstRecord())
        accounts.DeleteRecord();
    click(f->Button(bbiCHART));
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[1], QStringLiteral("Nėra nei vieno sąskaitų plano įrašo."));
    EXPECT_EQ(f->tmpForm, check);
    EXPECT_EQ(int(f->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size()), children);
    // The answerer and the registered maker both refer to locals of this test, so both are
    // withdrawn before it returns.
    vx::setMessageBoxAnswerer({});
    UnregisterDialog(QStringLiteral("TProdCheckForm"));
    delete f;

    // Without the stock check in the program its button stays off.
    f = open();
    EXPECT_FALSE(f->Button(bbiPRCHK)->isEnabled());
    delete f;
}
