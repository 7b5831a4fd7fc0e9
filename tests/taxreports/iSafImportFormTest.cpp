// The part the two i.SAF import dialogs share, as a user works it: the dialog made with the
// own company of the side's settings, the folder and its XML files, a file read into the
// extent of its invoices, the anonymous buyers of a sales file and the suppliers of a purchase
// file checked against their cards, Execute's enabling by the backup radio and the file read,
// the partner lookup; a hostile file refused with its message, Execute off and nothing of the
// company or the stored settings changed.
#include "taxreports/iSafImportForm.h"

#include "support/XmlViewRows.h"
#include "data/Globals.h"
#include "data/GnrlLayout.h"
#include "data/MyErrors.h"
#include "shell/BesideRun.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/mmDropDownPanel.h"
#include "support/StoreDump.h"
#include "taxreports/iSafFixture.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QHeaderView>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The shared dialog with an Execute that only counts: the imports are each side's own.
class ImportForm : public TiSAFImportForm {
public:
    using TiSAFImportForm::TiSAFImportForm;
    void OKClick() override { ++executed; }
    int executed = 0;
};

QByteArray isafXml(const QByteArray& aMaster, const QByteArray& aDocuments)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<iSAFFile xmlns=\"urn:any\">" + aMaster + "<SourceDocuments>"
           + aDocuments + "</SourceDocuments></iSAFFile>";
}

QByteArray sale(const char* aNumber, const char* aDate, const char* aId, const char* aName)
{
    return QByteArray("<Invoice><InvoiceNo>") + aNumber + "</InvoiceNo><CustomerInfo><CustomerID>" + aId
           + "</CustomerID><Name>" + aName + "</Name></CustomerInfo><InvoiceDate>" + aDate
           + "</InvoiceDate><InvoiceType>SF</InvoiceType></Invoice>";
}

QByteArray purchase(const char* aNumber, const char* aId, const char* aRegister)
{
    QByteArray supplier = QByteArray("<SupplierInfo>") + (*aId ? QByteArray("<SupplierID>") + aId + "</SupplierID>" : "")
                          + "<RegistrationNumber>" + aRegister + "</RegistrationNumber><Name>UAB</Name></SupplierInfo>";
    return QByteArray("<Invoice><InvoiceNo>") + aNumber + "</InvoiceNo>" + supplier
           + "<InvoiceDate>2024-03-05</InvoiceDate></Invoice>";
}

QStringList userSettings()
{
    QSettings s(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador"));
    QStringList all;
    for (const QString& key : s.allKeys())
        all << key + QLatin1Char('=') + s.value(key).toString();
    return all;
}

class iSafImportFormTest : public vxtest::iSafCompany {
protected:
    iSafImportFormTest()
    {
        addParty({"PIRK", "UAB Pirkėjas", "LT200", "300000001", "", "P1"});
        addParty({"TIEK", "UAB Tiekėjas", "LT300", "400000001"});
    }
    ~iSafImportFormTest() override { QSettings(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador")).remove(kiSafReadLimitSetting); }

    std::unique_ptr<ImportForm> open(iSafSide aSide)
    {
        auto f = std::make_unique<ImportForm>(&main, QStringLiteral("ImportForm"), aSide);
        QCoreApplication::sendPostedEvents(f.get());
        return f;
    }
    QString put(const char* aName, const QByteArray& aXml)
    {
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(aName));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(aXml);
        return path;
    }
    // The file the i.SAF writer makes of the company's documents, in the test's folder.
    QString writtenFile()
    {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("iSAF_MES.XML"));
        writeDocuments(path);
        return path;
    }
    // The dialog on the test's folder with aPath's row clicked.
    static void readRow(ImportForm& f, const QString& aFolder, const QString& aPath)
    {
        const QString folder = aFolder + QDir::separator();
        if (f.elPath->text() == folder)
            f.ePathChange();  // files put since it was listed
        else
            f.elPath->setText(folder);
        clickRow(f, aPath);
    }
    // aPath's row of the folder as listed clicked.
    static void clickRow(ImportForm& f, const QString& aPath)
    {
        const QList<QTreeWidgetItem*> rows = f.lvFiles->findItems(aPath, Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1) << qPrintable(aPath);
        f.lvFiles->setCurrentItem(rows[0]);
        f.lvFilesClick();
    }
    void read(ImportForm& f, const QString& aPath) { readRow(f, dir.path(), aPath); }
    static bool executable(const ImportForm& f) { return f.ExecuteButton()->isEnabled(); }
    // A read stopped after the company's own file (one sale, "S-1") was read: that document
    // kept, the dialog given back with Execute off, no box shown and the books as aBooks.
    void expectStoppedWithTheFirstKept(const ImportForm& f, const std::string& aBooks)
    {
        EXPECT_EQ(f.StatusText(), QStringLiteral("Failo skaitymas nutrauktas: niekas nepakeista."));
        ASSERT_NE(f.Document(), nullptr);
        ASSERT_EQ(f.Document()->Sales.size(), 1u);
        EXPECT_EQ(f.Document()->Sales[0].Number, QStringLiteral("S-1"));
        EXPECT_TRUE(f.GroupBox1->isEnabled());
        EXPECT_FALSE(executable(f)) << "the row chosen is not the file read";
        EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('\n')));
        EXPECT_EQ(vxtest::storeDump(CompanyFolder.toStdString()), aBooks);
    }
    static void backup(ImportForm& f, bool aYes)
    {
        (aYes ? f.rbArchiveYes : f.rbArchiveNo)->click();
    }
    static QStringList summary(const ImportForm& f)
    {
        return {f.rzeFrInvoice->text(),
                f.rzeToInvoice->text(),
                f.rzeFrCustomer->text(),
                f.rzeToCustomer->text(),
                f.dtInvcFrDate->Date().toString(Qt::ISODate),
                f.dtInvcToDate->Date().toString(Qt::ISODate)};
    }
    void anonymous(char aFlag)
    {
        changeSettings("DEFAULT INVOICE", [aFlag](QByteArray& r) { r[vx::gnrl::AnonymousBuyersAt] = aFlag; });
    }

    QTemporaryDir dir;
    QWidget main;
};

TEST_F(iSafImportFormTest, MadeWithTheOwnCompanyOfItsSide)
{
    changeSettings("DEFAULT PURCHASE", [](QByteArray& r) { r.replace(vx::gnrl::PurchaseCompanyAt, 4, "TIEK"); });
    const struct {
        iSafSide side;
        const char* caption;
        const char* own;  // the first settings record's company wins
        const char* ownLabel;
    } sides[] = {
        {iSafSide::Sales, "i.SAF išrašytų sąskaitų importas", "MES", "Prekių (paslaugų) PARDAVĖJAS"},
        {iSafSide::Purchases, "i.SAF gautų sąskaitų importas", "TIEK", "Prekių (paslaugų) PIRKĖJAS"},
    };
    for (const auto& s : sides) {
        SCOPED_TRACE(s.caption);
        auto f = open(s.side);
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(s.caption));
        EXPECT_EQ(f->elCustomerCode->text(), QString::fromLatin1(s.own));
        EXPECT_EQ(f->custCode, QString::fromLatin1(s.own));
        EXPECT_FALSE(f->findChildren<QLabel*>().isEmpty());
        bool labelled = false;
        for (const QLabel* l : f->findChildren<QLabel*>())
            labelled = labelled || l->text() == QString::fromUtf8(s.ownLabel);
        EXPECT_TRUE(labelled);
        EXPECT_EQ(f->elPath->text(), QDir::toNativeSeparators(HomeFolder));
        EXPECT_TRUE(f->rzrbNo->isChecked());
        EXPECT_TRUE(f->rbArchiveNo->isChecked());
        EXPECT_EQ(f->rzrgAnonymous->isEnabled(), s.side == iSafSide::Sales);
        EXPECT_TRUE(f->dtInvcFrDate->text().isEmpty());
        EXPECT_FALSE(f->dtInvcFrDate->isEnabled());
        EXPECT_EQ(f->ExecuteButton()->toolTip(), QStringLiteral("Vykdyti"));
        EXPECT_TRUE(executable(*f));  // as made; a file or a folder turns it off until read
        EXPECT_EQ(f->Document(), nullptr);
    }
}

TEST_F(iSafImportFormTest, NotMadeWithoutTheOwnCompanyOrItsCard)
{
    const auto refusal = [this](iSafSide aSide) {
        try {
            open(aSide);
        } catch (const EVexadorException& e) {
            return QString::number(e.ErrorCode()) + QLatin1Char(' ') + e.message();
        }
        return QString();
    };
    changeSettings("DEFAULT PURCHASE", [](QByteArray& r) { r.replace(vx::gnrl::PurchaseCompanyAt, 4, "NERA"); });
    // The sales side takes MES of its own record, the purchase side NERA of its own: no card.
    EXPECT_EQ(refusal(iSafSide::Sales), QString());
    EXPECT_EQ(refusal(iSafSide::Purchases), QStringLiteral("1052 Pirkėjas \"NERA  nėra duomenų bazėje."));
    changeSettings("DEFAULT INVOICE", [](QByteArray& r) { r.replace(vx::gnrl::InvoiceCompanyAt, 4, "NERB"); });
    EXPECT_EQ(refusal(iSafSide::Sales), QStringLiteral("1052 Pardavėjas \"NERB  nėra duomenų bazėje."));
    changeSettings("DEFAULT INVOICE", [](QByteArray& r) { r.replace(vx::gnrl::InvoiceCompanyAt, 10, QByteArray(10, '\0')); });
    changeSettings("DEFAULT PURCHASE", [](QByteArray& r) { r.replace(vx::gnrl::PurchaseCompanyAt, 10, QByteArray(10, '\0')); });
    EXPECT_EQ(refusal(iSafSide::Sales),
              QStringLiteral("1087 <Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys -> Sąskaita -> Įmonė> laukas "
                             "turi būti užpildytas."));
    EXPECT_EQ(refusal(iSafSide::Purchases),
              QStringLiteral("1087 <Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys -> Įsigijimai -> Įmonė> laukas "
                             "turi būti užpildytas."));
}

TEST_F(iSafImportFormTest, TheFolderAndItsXmlFiles)
{
    auto f = open(iSafSide::Sales);
    QTemporaryDir empty;
    f->elPath->setText(empty.path() + QDir::separator());
    EXPECT_EQ(f->lvFiles->topLevelItemCount(), 0);
    EXPECT_FALSE(executable(*f));
    backup(*f, true);
    f->lvFilesClick();  // a click on the empty list does nothing
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(f->Document(), nullptr);
    EXPECT_FALSE(executable(*f));

    put("a.xml", isafXml("", sale("1", "2024-03-05", "PIRK", "UAB Pirkėjas")));
    put("b.XML", "x");
    put("c.txt", "x");
    QDir(dir.path()).mkdir(QStringLiteral("d.XML"));
    // The picker: its own title, from the folder shown; the folder chosen is listed.
    boxes.queueFolder(dir.path());
    f->sbPathClick();
    EXPECT_EQ(boxes.folderTitles(), QStringList{QStringLiteral("i.SAF išrašytų sąskaitų katalogas")});
    EXPECT_EQ(f->elPath->text(), QDir::toNativeSeparators(dir.path()) + QDir::separator());
    ASSERT_EQ(f->lvFiles->topLevelItemCount(), 2);
    EXPECT_EQ(f->lvFiles->topLevelItem(0)->text(0), QDir(dir.path()).filePath(QStringLiteral("a.xml")));
    // The name column takes the width the others leave, and a long path shows its end, the name.
    EXPECT_EQ(f->lvFiles->textElideMode(), Qt::ElideLeft);
    EXPECT_EQ(f->lvFiles->header()->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_EQ(f->lvFiles->topLevelItem(0)->toolTip(0), QDir(dir.path()).filePath(QStringLiteral("a.xml")));
    EXPECT_EQ(f->lvFiles->topLevelItem(1)->text(2), QStringLiteral("0"));
    // Cancelled, the folder stays.
    f->sbPathClick();
    EXPECT_EQ(f->elPath->text(), QDir::toNativeSeparators(dir.path()) + QDir::separator());
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    auto p = open(iSafSide::Purchases);
    p->sbPathClick();
    EXPECT_EQ(boxes.folderTitles().last(), QStringLiteral("i.SAF gautų sąskaitų katalogas"));
}

TEST_F(iSafImportFormTest, AFileOfTheWriterShowsItsExtentAndTree)
{
    addSale("S-1", "PIRK", 20240305, "S21", money(21), money(121));
    addSaleLine("S-1", 1, "S21", 'P', 10000, 2100);
    addSale("S-2", "PIRK", 20240307, "S9", money(9), money(109), 'G');
    addSaleLine("S-2", 1, "S9", 'P', 10000, 900);
    addSale("S-3", "NERA", 20240306, "S21", money(21), money(121));
    addSaleLine("S-3", 1, "S21", 'P', 10000, 2100);
    addPurchase("P-1", "TIEK", 20240310, "S21", money(42), money(242));
    addPurchaseLine("P-1", 1, "S21", 'P', money(42), money(200));
    const QString path = writtenFile();
    auto f = open(iSafSide::Sales);
    read(*f, path);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('\n')));
    ASSERT_NE(f->Document(), nullptr);
    EXPECT_EQ(f->Document()->Sales.size(), 3u);
    // The buyers of the master list: the one without a card is not there.
    EXPECT_EQ(summary(*f), QStringList({"S-1", "S-3", "UAB Pirkėjas", "UAB Pirkėjas", "2024-03-05", "2024-03-07"}));
    ASSERT_GT(vxtest::topRows(f->tvXML), 0);
    EXPECT_EQ(vxtest::rowText(vxtest::topRow(f->tvXML)), QStringLiteral("iSAFFile"));
    EXPECT_TRUE(f->tvXML->isExpanded(vxtest::topRow(f->tvXML)));
    auto p = open(iSafSide::Purchases);
    read(*p, path);
    EXPECT_EQ(summary(*p), QStringList({"P-1", "P-1", "UAB Tiekėjas", "UAB Tiekėjas", "2024-03-10",
                                        "2024-03-10"}));
    EXPECT_TRUE(p->rzrbNo->isChecked());  // TIEK has a card
}

// The reading goes beside the window: Esc stops it at the work's next report (the work is held
// there until the stop is asked, whatever its speed), and the file read before stays shown,
// the books and the dialog as they were.
TEST_F(iSafImportFormTest, EscWhileAFileIsReadStopsItAndChangesNothing)
{
    addSale("S-1", "PIRK", 20240305, "S21", money(21), money(121));
    addSaleLine("S-1", 1, "S21", 'P', 10000, 2100);
    const QString first = writtenFile();
    const QString second = put("b.xml", isafXml("", "<SalesInvoices>" + sale("9", "2024-03-06", "PIRK", "UAB Pirkėjas")
                                                        + sale("10", "2024-03-07", "PIRK", "UAB Pirkėjas")
                                                        + "</SalesInvoices>"));
    auto f = open(iSafSide::Sales);
    read(*f, first);
    ASSERT_NE(f->Document(), nullptr);
    const std::string books = vxtest::storeDump(CompanyFolder.toStdString());
    bool barShown = false, boxDisabled = false;
    {
        vx::holdBesideWorkUntilStopped(true);
        const auto released = qScopeGuard([] { vx::holdBesideWorkUntilStopped(false); });
        QTimer::singleShot(0, f.get(), [&] {
            barShown = f->fPB->isVisibleTo(f.get());
            boxDisabled = !f->GroupBox1->isEnabled();
            QTest::keyClick(f->focusWidget() ? f->focusWidget() : static_cast<QWidget*>(f.get()), Qt::Key_Escape);
        });
        read(*f, second);
    }
    EXPECT_TRUE(barShown) << "the window took its events while the file was read";
    EXPECT_TRUE(boxDisabled);
    expectStoppedWithTheFirstKept(*f, books);
    ASSERT_EQ(vxtest::topRows(f->tvXML), 1);

    // Read again without a stop, the second file comes in.
    read(*f, second);
    ASSERT_NE(f->Document(), nullptr);
    EXPECT_EQ(f->Document()->Sales.size(), 2u);
}

// The view's tree is read beside the window after the file's read (a work of its own, held
// there until a stop is asked): Esc then leaves the view as it showed the file read before, and
// the document, the dialog and the books as they were; read again, the rows are the file's
// elements, in its order, opened whole.
TEST_F(iSafImportFormTest, TheTreeIsMadeBesideTheWindowAndAStopThereChangesNothing)
{
    addSale("S-1", "PIRK", 20240305, "S21", money(21), money(121));
    addSaleLine("S-1", 1, "S21", 'P', 10000, 2100);
    const QString first = writtenFile();
    // Enough rows that their making looks for a stop on its way.
    QByteArray sales;
    for (int i = 1; i <= 1500; ++i)
        sales += sale(QByteArray::number(i).constData(), "2024-03-06", "PIRK", "UAB Pirkėjas");
    const QString second = put("b.xml", isafXml("", "<SalesInvoices>" + sales + "</SalesInvoices>"));
    auto f = open(iSafSide::Sales);
    read(*f, first);
    ASSERT_NE(f->Document(), nullptr);
    const std::string books = vxtest::storeDump(CompanyFolder.toStdString());
    const QStringList extent = summary(*f);
    ASSERT_EQ(vxtest::topRows(f->tvXML), 1);
    const QStringList shownBefore = vxtest::openedRows(f->tvXML, vxtest::topRow(f->tvXML));
    int barStarts = 0, heldAtStart = 0;
    {
        const auto released = qScopeGuard([] { vx::holdBesideWorkUntilStopped(false); });
        // The bar starts once for the read and again for the tree, on the window's thread before
        // each work begins: the hold then catches the tree's work alone.
        const QMetaObject::Connection starts = QObject::connect(f->fPB, &QProgressBar::valueChanged, [&](int aValue) {
            if (aValue == 0 && ++barStarts == 2)
                vx::holdBesideWorkUntilStopped(true);
        });
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (heldAtStart == 0 && vx::besideWorkIsHeld()) {
                heldAtStart = barStarts;
                QTest::keyClick(f->focusWidget() ? f->focusWidget() : static_cast<QWidget*>(f.get()), Qt::Key_Escape);
            }
        });
        watch.start();
        clickRow(*f, second);  // listed with the first: the summary stays
        QObject::disconnect(starts);
    }
    EXPECT_EQ(heldAtStart, 2) << "the tree's work was held beside the window; bar starts: " << barStarts;
    expectStoppedWithTheFirstKept(*f, books);
    ASSERT_EQ(vxtest::topRows(f->tvXML), 1);
    EXPECT_EQ(vxtest::openedRows(f->tvXML, vxtest::topRow(f->tvXML)), shownBefore);
    EXPECT_EQ(summary(*f), extent);

    read(*f, second);
    ASSERT_NE(f->Document(), nullptr);
    EXPECT_EQ(f->Document()->Sales.size(), 1500u);
    ASSERT_EQ(vxtest::topRows(f->tvXML), 1);
    const QStringList rows = vxtest::fileRows(second);
    EXPECT_GT(rows.size(), 10000);
    EXPECT_EQ(vxtest::modelRows(*f->tvXML->model()), rows);
    EXPECT_TRUE(vxtest::openedWhole(f->tvXML));
}

namespace {

// The rows the view draws, top to bottom as far as it shows them, a dot for each step the row
// stands in from the left: what a person reads off the window.
QStringList shownRows(const QTreeView* aView)
{
    QStringList rows;
    const int indent = aView->indentation(), first = aView->rootIsDecorated() ? 1 : 0;
    for (QModelIndex row = aView->indexAt(QPoint(aView->viewport()->width() / 2, 1));
         row.isValid() && aView->visualRect(row).top() < aView->viewport()->height(); row = aView->indexBelow(row))
        rows << QString(aView->visualRect(row).x() / indent - first, QLatin1Char('.')) + row.data().toString();
    return rows;
}

}  // namespace

// A file of more rows than are opened at once shows its levels down to its invoices, each closed;
// a person opens one with the right arrow key and sees its rows, then one of those, and closes
// the invoice again with the left one.
TEST_F(iSafImportFormTest, ALargeFileShowsItsFirstLevelsAndABranchOpensOnItsKey)
{
    QByteArray sales;
    for (int i = 1; i <= 5000; ++i)
        sales += sale(QByteArray::number(i).constData(), "2024-03-06", "PIRK", "UAB Pirkėjas");
    const QString path = put("didelis.xml", isafXml("", "<SalesInvoices>" + sales + "</SalesInvoices>"));
    auto f = open(iSafSide::Sales);
    f->resize(1000, 700);
    f->show();
    read(*f, path);
    ASSERT_NE(f->Document(), nullptr);
    ASSERT_EQ(f->Document()->Sales.size(), 5000u);
    QTreeView* view = f->tvXML;
    ASSERT_EQ(vxtest::topRows(view), 1);
    const QString invoice = QStringLiteral("...Invoice");
    const QStringList closed{"iSAFFile", ".SourceDocuments", "..SalesInvoices", invoice, invoice, invoice};
    ASSERT_GE(shownRows(view).size(), closed.size());
    EXPECT_EQ(shownRows(view).mid(0, closed.size()), closed);

    const QModelIndex first = view->indexAt(QPoint(view->viewport()->width() / 2, view->visualRect(view->model()->index(0, 0)).height() * 3 + 1));
    ASSERT_EQ(first.data().toString(), QStringLiteral("Invoice"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
    QTest::keyClick(view, Qt::Key_Right);
    const QStringList opened{"iSAFFile",
                             ".SourceDocuments",
                             "..SalesInvoices",
                             invoice,
                             "....InvoiceNo = \"1\"",
                             "....CustomerInfo",
                             "....InvoiceDate = \"2024-03-06\"",
                             "....InvoiceType = \"SF\"",
                             invoice};
    EXPECT_EQ(shownRows(view).mid(0, opened.size()), opened);
    // Down twice to the buyer, opened in its turn.
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(shownRows(view).mid(5, 4), QStringList({"....CustomerInfo", ".....CustomerID = \"PIRK\"",
                                                     ".....Name = \"UAB Pirkėjas\"", "....InvoiceDate = \"2024-03-06\""}));
    if (const QByteArray shots = qgetenv("VX_SCREENSHOT_DIR"); !shots.isEmpty())
        f->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/iSafImportForm-large-tree.png"));
    // Back up to the invoice and closed: its rows go, the next invoice follows it.
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(shownRows(view).mid(0, closed.size()), closed);
}

TEST_F(iSafImportFormTest, RangesWithoutMasterFilesDatesInEitherOrderNumbersByCodeUnits)
{
    const QString path = put("a.xml", isafXml("", "<SalesInvoices>" + sale("9", "2017-01-31", "PIRK", "UAB Pirkėjas")
                                                      + sale("10", "2016-12-01", "PIRK", "UAB Pirkėjas")
                                                      + "</SalesInvoices>"));
    auto f = open(iSafSide::Sales);
    read(*f, path);
    EXPECT_EQ(summary(*f), QStringList({"10", "9", "", "", "2016-12-01", "2017-01-31"}));
    // A file read after another: the summary is of the new file alone.
    const QString other = put("b.xml", isafXml("<MasterFiles><Customers><Customer><Name>Zeta</Name></Customer>"
                                               "<Customer><Name>Alfa</Name></Customer></Customers></MasterFiles>",
                                               "<SalesInvoices>" + sale("5", "2016-12-01", "PIRK", "UAB Pirkėjas")
                                                   + "</SalesInvoices>"));
    read(*f, other);
    EXPECT_EQ(summary(*f), QStringList({"5", "5", "Alfa", "Zeta", "2016-12-01", "2016-12-01"}));
}

TEST_F(iSafImportFormTest, AnonymousBuyersOfASalesFile)
{
    const QByteArray consistent = isafXml("", "<SalesInvoices>" + sale("1", "2024-03-05", "PIRK", "UAB Pirkėjas")
                                                  + sale("2", "2024-03-05", "K1", "UAB K1")
                                                  + sale("3", "2024-03-05", "K1", "UAB K1") + "</SalesInvoices>");
    const QString path = put("a.xml", consistent);
    const QString renamed = put("b.xml", QByteArray(consistent).replace("UAB Pirkėjas", "UAB Kitas vardas"));
    const struct {
        const char* name;
        char setting;
        QString file;
        bool yes;
    } cases[] = {
        {"consistent, the company refuses anonymous buyers", 'N', path, false},
        {"consistent, the company allows them", 'T', path, true},
        {"the first buyer's card names another", 'N', renamed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        anonymous(c.setting);
        auto f = open(iSafSide::Sales);
        f->rzrbYes->setChecked(!c.yes);
        read(*f, c.file);
        EXPECT_EQ(f->rzrbYes->isChecked(), c.yes);
        EXPECT_EQ(f->rzrbNo->isChecked(), !c.yes);
        EXPECT_FALSE(f->errFlag);
    }
}

TEST_F(iSafImportFormTest, SuppliersOfAPurchaseFileAgainstTheirCards)
{
    const QString known = put("a.xml", isafXml("", "<PurchaseInvoices>" + purchase("P-1", "TIEK", "400000001")
                                                       + "</PurchaseInvoices>"));
    const QString unknown = put("b.xml", isafXml("", "<PurchaseInvoices>" + purchase("P-1", "TIEK", "400000001")
                                                         + purchase("P-2", "NAUJAS", "ND") + "</PurchaseInvoices>"));
    const QString noSupplier = put("c.xml", isafXml("", "<PurchaseInvoices>" + purchase("P-1", "TIEK", "400000001")
                                                            + purchase("P-7", "", "1") + "</PurchaseInvoices>"));
    const QString otherNumber = put("d.xml", isafXml("", "<PurchaseInvoices>" + purchase("P-1", "TIEK", "ND")
                                                             + "</PurchaseInvoices>"));
    const struct {
        const char* name;
        QString file;
        bool newSuppliers;
        QString refusal;  // status panel 0 and the error box; empty for a file read
    } cases[] = {
        {"every supplier known", known, false, {}},
        {"a supplier without a card", unknown, true, {}},
        {"an invoice without SupplierID", noSupplier, false, QStringLiteral("i.SAF sąskaitai \"P-7\" nenurodytas Tiekėjas")},
        {"ND while the card has a number", otherNumber, false,
         QStringLiteral("i.SAF tiekėjo \"TIEK\" reg.nr.  nelygus ęsamo tiekėjo \"TIEK\" reg.nr. 400000001.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        auto f = open(iSafSide::Purchases);
        backup(*f, true);
        read(*f, c.file);
        EXPECT_EQ(f->rzrbYes->isChecked(), c.newSuppliers);
        EXPECT_EQ(f->errFlag, !c.refusal.isEmpty());
        EXPECT_EQ(f->StatusText(), c.refusal);
        EXPECT_EQ(boxes.texts().join(QLatin1Char('\n')).contains(c.refusal), true);
        EXPECT_EQ(boxes.texts().isEmpty(), c.refusal.isEmpty());
        EXPECT_EQ(executable(*f), c.refusal.isEmpty());
        // A refused file stays refused whatever the backup radio says.
        backup(*f, false);
        backup(*f, true);
        EXPECT_EQ(executable(*f), c.refusal.isEmpty());
    }
}

TEST_F(iSafImportFormTest, ExecuteFollowsTheBackupAndTheFileRead)
{
    const QString path = put("a.xml", isafXml("", "<SalesInvoices>" + sale("1", "2024-03-05", "PIRK", "UAB Pirkėjas")
                                                      + "</SalesInvoices>"));
    put("b.xml", "<broken");
    auto f = open(iSafSide::Sales);
    read(*f, path);
    EXPECT_FALSE(executable(*f));  // "Ne": no backup confirmed
    backup(*f, true);
    EXPECT_TRUE(executable(*f));
    QTest::mouseClick(f->ExecuteButton(), Qt::LeftButton);
    EXPECT_EQ(f->executed, 1);
    backup(*f, false);
    EXPECT_FALSE(executable(*f));
    backup(*f, true);
    // Another row selected but not read: the document read is not its file.
    f->lvFiles->setCurrentItem(f->lvFiles->topLevelItem(1));
    backup(*f, true);
    EXPECT_FALSE(executable(*f));
    f->lvFiles->setCurrentItem(f->lvFiles->topLevelItem(0));
    backup(*f, true);
    EXPECT_TRUE(executable(*f));
    // The file gone meanwhile.
    QFile::remove(path);
    backup(*f, true);
    EXPECT_FALSE(executable(*f));
    // The folder changed: Execute off and the summary cleared.
    f->elPath->setText(dir.path());
    EXPECT_FALSE(executable(*f));
    EXPECT_EQ(summary(*f), QStringList({"", "", "", "", "", ""}));
}

TEST_F(iSafImportFormTest, HostileFilesAreRefusedAndChangeNothing)
{
    addSale("S-1", "PIRK", 20240305, "S21", money(21), money(121));
    addSaleLine("S-1", 1, "S21", 'P', 10000, 2100);
    QFile written(writtenFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray valid = written.readAll();
    written.close();
    QByteArray badUtf8 = valid;
    badUtf8.replace("UAB Pirk", "UAB \xC3\x28Pirk");
    QByteArray badDate = valid;
    badDate.replace("2024-03-05", "2017-13-45");
    QByteArray entity = valid;
    entity.replace("UAB Pirk", "&ext;UAB Pirk");
    const struct {
        const char* file;
        QByteArray xml;
        const char* fault;
    } cases[] = {
        {"dtd.xml", "<?xml version=\"1.0\"?><!DOCTYPE iSAFFile [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><iSAFFile/>",
         "DTD"},
        {"entity.xml", entity, "ext"},
        {"cut.xml", valid.left(valid.size() / 2), "eilutė"},
        {"utf8.xml", badUtf8, "eilutė"},
        {"date.xml", badDate, "2017-13-45"},
        {"large.xml", valid, "didesnis"},
    };
    for (const auto& c : cases)
        put(c.file, c.xml);
    // Opening makes the files a side has not made yet: that is no write of the reading.
    open(iSafSide::Sales);
    open(iSafSide::Purchases);
    const std::string books = vxtest::storeDump(CompanyFolder.toStdString());
    const QStringList settings = userSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        boxes.clear();
        QSettings(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador"))
            .setValue(kiSafReadLimitSetting, qstrcmp(c.file, "large.xml") == 0 ? valid.size() - 1 : kiSafReadLimitDefault);
        for (iSafSide side : {iSafSide::Sales, iSafSide::Purchases}) {
            auto f = open(side);
            backup(*f, true);
            read(*f, QDir(dir.path()).filePath(QString::fromLatin1(c.file)));
            ASSERT_EQ(boxes.texts().size(), 1);
            const QString shown = boxes.texts().takeLast();
            boxes.clear();
            EXPECT_TRUE(shown.startsWith(QStringLiteral("XML interpretatoriaus klaida:\r\n"))) << qPrintable(shown);
            EXPECT_TRUE(shown.contains(QString::fromLatin1(c.file))) << qPrintable(shown);
            EXPECT_TRUE(shown.contains(QString::fromUtf8(c.fault))) << qPrintable(shown);
            EXPECT_TRUE(f->errFlag);
            EXPECT_EQ(f->Document(), nullptr);
            EXPECT_EQ(vxtest::topRows(f->tvXML), 0);
            EXPECT_FALSE(executable(*f));
            backup(*f, false);
            backup(*f, true);
            EXPECT_FALSE(executable(*f));
        }
        QSettings(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador")).remove(kiSafReadLimitSetting);
        EXPECT_EQ(userSettings(), settings);
        EXPECT_EQ(vxtest::storeDump(CompanyFolder.toStdString()), books);
    }
}

TEST_F(iSafImportFormTest, ThePartnerLookupWritesTheChosenCode)
{
    auto f = open(iSafSide::Sales);
    f->elCustomerCode->setText(QStringLiteral("PI"));
    f->sbCustomerClick();
    ASSERT_NE(f->LookupFromCustomer, nullptr);
    ASSERT_TRUE(f->LookupFromCustomer->browsing());
    const auto* model = f->LookupFromCustomer->model();
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Požymis"));
    const int row = f->LookupFromCustomer->selectedRow();
    EXPECT_EQ(model->index(row, 0).data().toString().trimmed(), QStringLiteral("PIRK"));
    EXPECT_EQ(model->index(row, 1).data().toString().trimmed(), QStringLiteral("P1"));
    f->Button(bbiSAVE)->click();  // "Pasirinkti"
    EXPECT_EQ(f->LookupFromCustomer, nullptr);
    EXPECT_EQ(f->elCustomerCode->text(), QStringLiteral("PIRK"));
    f->elCustomerCode->setText(QStringLiteral("MES"));
    f->sbCustomerClick();
    ASSERT_NE(f->LookupFromCustomer, nullptr);
    f->Button(bbiCANCEL)->click();  // "Grįžti"
    EXPECT_EQ(f->LookupFromCustomer, nullptr);
    EXPECT_EQ(f->elCustomerCode->text(), QStringLiteral("MES"));
}

}  // namespace
