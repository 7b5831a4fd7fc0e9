// The terminal's stock list: the golden lines of the cards that are written (commas in a name,
// a long name and barcode, decimals of the units, the three price cases), the cards that are
// never written, "Nulinius kiekius" both ways, appending after an overwrite, a failed write
// that leaves the old file as it was, a number too wide for its columns, and the dialog's
// refusal without cards, its defaults, its run and its choice of overwrite or append.
#include "maintenance/Ciph_Exp.h"

#include "data/GnrlLayout.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "support/FailingFile.h"
#include "support/MessageBoxRecorder.h"
#include "support/ProductFiles.h"
#include "support/Python.h"
#include "support/RunCompany.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// What the tests vary on a product card. The samples fill it by position, so the order of the
// fields matters: {"A4", "Cukrus", "4770004", -2, 0, 0, -300} is minus two units, no decimals, no
// sale price and a worth of -300.
struct CardSpec {
    const char* Code;
    const char* Name;
    const char* BarCode;
    // Held without a decimal point; Decimal tells how many of the last digits are the fraction.
    // 125 with Decimal 1 is 12.5 units.
    int32_t Units;
    uint8_t Decimal = 0;
    double SalePrice = 0;
    // The worth of the whole quantity in cents, not of one unit: 2500 over 12.5 units gives 200
    // cents, written as 2.00.
    double OnHand = 0;
    // 'T' makes the card a kit, which the export leaves out.
    char Assembly = 'N';
    const char* Acct = "2010";
};

// A company with one account and the product cards a test adds, with the export run straight on
// its card file, without the dialog.
class Stock {
public:
    Stock() { company.addAccount({.Code = "2010", .Name = "Prekės"}); }
    void add(const CardSpec& s)
    {
        product_header_record_type c = vxtest::productCard(s.Acct, s.Code, "S1", s.Decimal, 'F', s.Assembly);
        c.Name.setText(QString::fromUtf8(s.Name));
        c.BarCode.setText(QString::fromUtf8(s.BarCode));
        c.OnHandUnits = s.Units;
        c.UnitSalePrice = s.SalePrice;
        c.OnHand = s.OnHand;
        products.addCard(c);
    }
    // Sets upper bounds alone and leaves the lower ones as the request has them. The name's bound
    // is made of Ž, the last letter of the Lithuanian alphabet, since one of Z would leave out
    // names that begin with Ž.
    vx::CipherLabExportRequest everything(const QString& aPath) const
    {
        vx::CipherLabExportRequest r;
        r.ToCtrlAcct = r.ToProdCode = r.ToStore = QStringLiteral("ZZZZZZZZZZ");
        r.ToName = QStringLiteral("ŽŽŽŽŽŽŽŽŽŽ");
        r.Path = aPath;
        return r;
    }
    // The run gets empty hooks, so a test that wants to stop it calls the export itself. aOpen
    // lets a test put a failing file in place of the real one.
    vx::CipherLabExportCount run(const vx::CipherLabExportRequest& aRequest, const vx::WholeFile::Opener& aOpen = {})
    {
        return vx::writeCipherLabStockFile(company.file(dbPDHD), aRequest, {}, aOpen);
    }

    vxtest::RunCompany company;
    // Built from company, so it must stay declared after it.
    vxtest::ProductFiles products{company};
};

QByteArray readAll(const QString& aPath)
{
    QFile f(aPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Six cards, of which A1 to A4 are written: A5 is a kit and A6 has no barcode. A1 has commas in
// its name and 129.4 cents, which round to 1.29. A2 has a barcode of 15 digits, cut to 14, and a
// name cut to 30 characters. A3 has neither quantity nor price, and A4 has a negative quantity
// whose price comes from -300 / -2 = 150 cents.
void addSample(Stock& s)
{
    s.add({"A1", "Pienas, 2,5 %", "4770001", 3, 0, 129.4});
    s.add({"A2", "Šokoladas su riešutais ir razinomis ilgas", "123456789012345", 125, 1, 0, 2500});
    s.add({"A3", "Druska", "4770003", 0, 0, 0});
    s.add({"A4", "Cukrus", "4770004", -2, 0, 0, -300});
    s.add({"A5", "Rinkinys", "4770005", 4, 0, 100, 0, 'T'});
    s.add({"A6", "Be kodo", "", 4, 0, 100});
}

// The expected lines, as python3 reads them from Windows-1257; decoded() gives them joined in brackets.
const QStringList kAll = {
    QStringLiteral("       4770001,Pienas  2 5 %                 ,        3.0000,          1.29,"),
    QStringLiteral("12345678901234,Šokoladas su riešutais ir razi,       12.5000,          2.00,"),
    QStringLiteral("       4770003,Druska                        ,        0.0000,          0.00,"),
    QStringLiteral("       4770004,Cukrus                        ,       -2.0000,          1.50,"),
};

// The brackets make the spaces at both ends of the joined lines part of the comparison, as the
// first columns are padded on the left.
std::string expected(const QString& aJoined) { return ('[' + aJoined + ']').toStdString(); }

// The script also checks the layout: the file must end in CR LF and each line must take 76 bytes,
// which is columns of 14, 30, 14 and 14 with a comma after each. It measures the lines before
// decoding them, so the width is in bytes of the file.
QString decoded(const QString& aPath)
{
    return vxtest::runPython(QStringLiteral("import sys\n"
                                            "data = open(sys.argv[1], 'rb').read()\n"
                                            "lines = data.split(b'\\r\\n')\n"
                                            "assert lines[-1] == b'', 'no CR LF at the end'\n"
                                            "assert all(len(l) == 76 for l in lines[:-1]), [len(l) for l in lines]\n"
                                            "sys.stdout.write('[' + '|'.join(l.decode('cp1257') for l in lines[:-1]) + ']')\n"),
                             {aPath});
}

TEST(CipherLabStockFile, GoldenLinesOfTheWrittenCards)
{
    QTemporaryDir dir;
    Stock s;
    addSample(s);
    const QString path = dir.filePath(QStringLiteral("Likuciai.TXT"));
    EXPECT_EQ(s.run(s.everything(path)).Written, 4);
    EXPECT_EQ(decoded(path).toStdString(), expected(kAll.join(u'|')));
    const QByteArray bytes = readAll(path);
    EXPECT_TRUE(bytes.contains("\xd0okoladas su rie\xf0utais"));  // Š and š of Windows-1257

    // Without zero quantities A4 goes as well as A3, so a negative quantity counts as nothing on
    // hand. The run does not append, so its two lines replace the four written before.
    vx::CipherLabExportRequest onHand = s.everything(path);
    onHand.ZeroUnits = false;
    EXPECT_EQ(s.run(onHand).Written, 2);
    EXPECT_EQ(decoded(path).toStdString(), expected((QStringList{kAll[0], kAll[1]}).join(u'|')));

    // Appending keeps the two lines of the last run and adds A4 after them. A4 is written again
    // because this request starts afresh from everything(), without the ZeroUnits change above.
    vx::CipherLabExportRequest append = s.everything(path);
    append.Append = true;
    append.FrProdCode = append.ToProdCode = QStringLiteral("A4");
    EXPECT_EQ(s.run(append).Written, 1);
    EXPECT_EQ(decoded(path).toStdString(), expected((QStringList{kAll[0], kAll[1], kAll[3]}).join(u'|')));
}

TEST(CipherLabStockFile, RangesChooseTheCards)
{
    QTemporaryDir dir;
    Stock s;
    addSample(s);
    const QString path = dir.filePath(QStringLiteral("x.TXT"));
    // Cukrus and Be kodo sort before D, Šokoladas after Pz; the kit Rinkinys is out on both
    // counts.
    vx::CipherLabExportRequest r = s.everything(path);
    r.FrName = QStringLiteral("D");
    r.ToName = QStringLiteral("Pz");
    EXPECT_EQ(s.run(r).Written, 2);  // Druska, Pienas
    // The lines stand in the order of the product codes, A1 before A3, though the range was of
    // names and Druska sorts before Pienas.
    EXPECT_EQ(decoded(path).toStdString(), expected((QStringList{kAll[0], kAll[2]}).join(u'|')));
    // Added only now, so that the counts above stay those of the sample. Its account differs from
    // the other cards', and a range of that one account must find it alone.
    s.add({"B1", "Kitos sąskaitos", "4770009", 1, 0, 100, 0, 'N', "2020"});
    r = s.everything(path);
    r.FrCtrlAcct = r.ToCtrlAcct = QStringLiteral("2020");
    EXPECT_EQ(s.run(r).Written, 1);
    EXPECT_TRUE(decoded(path).startsWith(QStringLiteral("[       4770009,Kitos sąskaitos")));
}

// Three ways a run can end early, by a failed write, a stop or a number that does not fit, are
// tried on one old file, which must keep its bytes each time. That holds for appending too, so new
// lines may not go straight into the old file.
TEST(CipherLabStockFile, FailedWriteOrTooWideNumberLeavesTheOldFile)
{
    QTemporaryDir dir;
    Stock s;
    addSample(s);
    const QString path = dir.filePath(QStringLiteral("Likuciai.TXT"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old line\r\n");
    }
    for (bool append : {false, true}) {
        for (int failAt = 1; failAt <= 5; ++failAt) {
            SCOPED_TRACE(failAt);
            // Starts from zero for each attempt, so that failAt counts the writes of this run
            // alone.
            int writes = 0;
            vx::CipherLabExportRequest r = s.everything(path);
            r.Append = append;
            try {
                s.run(r, [&](const QString& aTemp) { return std::make_unique<vxtest::FailingFile>(aTemp, failAt, &writes); });
                ADD_FAILURE() << "the run did not fail";
            } catch (const EVexadorException& e) {
                EXPECT_EQ(e.ErrorCode(), 101);
                EXPECT_TRUE(e.message().contains(path));
            }
            EXPECT_EQ(readAll(path), QByteArray("old line\r\n"));
            // Besides the old file nothing may remain in the folder, so the failed run has to
            // remove its own partly written file.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Likuciai.TXT")});
        }
    }

    // A close asked during the run stops it; the old file stays.
    vx::RunHooks stop;
    int steps = 0;
    // The first two questions are answered no and the third yes, so the run is stopped after it
    // has begun. A stop is reported in the result, not thrown.
    stop.stopRequested = [&] { return ++steps > 2; };
    EXPECT_TRUE(vx::writeCipherLabStockFile(s.company.file(dbPDHD), s.everything(path), stop).Stopped);
    EXPECT_EQ(readAll(path), QByteArray("old line\r\n"));

    // 2000000000 with four decimals takes 15 characters, one more than the column's 14. C1 is the
    // last code, so the refusal comes after the good cards have been handled, and the old file
    // must still be whole.
    s.add({"C1", "Per didelis", "4770010", 2000000000, 0, 100});
    try {
        s.run(s.everything(path));
        ADD_FAILURE() << "a quantity wider than its columns was written";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1105);
        EXPECT_TRUE(e.message().contains(QStringLiteral("C1"))) << e.message().toStdString();
    }
    EXPECT_EQ(readAll(path), QByteArray("old line\r\n"));
}

// The price is in cents and still unformatted. In the first case the worth would give 999 / 3 =
// 333, which shows that the sale price is taken, and 129.6 becoming 130 shows rounding where
// cutting off would give 129. With no units the result must be zero, as there is nothing to divide
// by.
TEST(CipherLabStockFile, UnitPriceCases)
{
    struct Case {
        double Sale;
        int32_t Units;
        uint8_t Decimal;
        double OnHand;
        double Price;
    } cases[] = {
        {129.6, 3, 0, 999, 130},     // a sale price wins, rounded to whole cents
        {0, 0, 0, 500, 0},           // nothing on hand and no price: zero
        {0, 25, 1, 1000, 400},       // 2.5 units worth 10.00: 4.00 each
        {-5, 4, 0, 1000, 250},       // no positive price: the average cost
    };
    for (const Case& c : cases) {
        product_header_record_type card = vxtest::productCard("2010", "P", "S1", c.Decimal);
        card.UnitSalePrice = c.Sale;
        card.OnHandUnits = c.Units;
        card.OnHand = c.OnHand;
        EXPECT_DOUBLE_EQ(vx::cipherLabUnitPrice(card), c.Price) << c.Sale << " " << c.Units;
    }
}

// Holds the company, a parent window and the dialog. The dialog is deleted in TearDown, before the
// members go, so it never outlives the company's files. The QPointer turns null when a test has
// deleted the form itself or its constructor threw, and deleting null does nothing.
class CipherLabExportDialog : public ::testing::Test {
protected:
    void TearDown() override { delete form.data(); }
    // No event loop runs here, so whatever the constructor posted to the form is delivered by hand
    // before a test looks at it. When the constructor throws, form keeps its old value.
    TCipherLabExportForm* open()
    {
        form = new TCipherLabExportForm(&main);
        QCoreApplication::sendPostedEvents(form);
        return form;
    }
    Stock stock;
    QWidget main;
    QPointer<TCipherLabExportForm> form;
};

// No sample is added, so the card file is empty. The refusal comes as an exception from the form's
// constructor.
TEST_F(CipherLabExportDialog, RefusesToOpenWithoutCards)
{
    try {
        open();
        ADD_FAILURE() << "the dialog opened";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1020);
        EXPECT_EQ(e.message(), QStringLiteral("Nėra nei vieno Atsargų kortelės įrašo."));
    }
    // The half-built form must also be gone from its parent's children.
    EXPECT_TRUE(main.findChildren<TCipherLabExportForm*>().isEmpty());
}

TEST_F(CipherLabExportDialog, DefaultsRunAndTheOverwriteChoice)
{
    addSample(stock);
    QTemporaryDir dir;
    TCipherLabExportForm* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Atsargų likučių eksportas į CipherLab"));
    // The ranges open on the first and last value among the cards, including those the export
    // leaves out: A6 and Be kodo belong to the card without a barcode.
    EXPECT_EQ(f->elFrProdCode->text(), QStringLiteral("A1"));
    EXPECT_EQ(f->elToProdCode->text(), QStringLiteral("A6"));
    EXPECT_EQ(f->elFrName->text(), QStringLiteral("Be kodo"));
    EXPECT_EQ(f->elToName->text(), QStringLiteral("Šokoladas su riešutais ir razinomis ilgas"));
    EXPECT_EQ(f->elFrCtrlAcct->text(), QStringLiteral("2010"));
    EXPECT_EQ(f->eFile->text(), QStringLiteral("Likuciai"));
    // Despite its name this field shows the file's extension; the path below is the folder, eFile
    // and this text put together.
    EXPECT_EQ(f->eProdName->text(), QStringLiteral(".TXT"));
    EXPECT_TRUE(f->rbNullYes->isChecked());
    EXPECT_EQ(f->Button(bbiCOPY)->toolTip(), QStringLiteral("Vykdyti"));

    f->elPath->setText(dir.path() + u'/');
    // isHidden tells whether the group itself was hidden, while isVisible would also depend on the
    // form being on screen. The target does not exist yet, so there is nothing to choose.
    EXPECT_TRUE(f->gbOverwrite->isHidden());
    EXPECT_EQ(f->lvFiles->topLevelItemCount(), 0);
    f->F10Click();
    const QString path = dir.filePath(QStringLiteral("Likuciai.TXT"));
    EXPECT_EQ(f->Written, 4);
    EXPECT_EQ(decoded(path).toStdString(), expected(kAll.join(u'|')));
    // The file just written now stands at the target, so the choice between overwriting and
    // appending appears without the path being edited again.
    EXPECT_FALSE(f->gbOverwrite->isHidden());
    EXPECT_FALSE(f->imOK->isHidden());
    ASSERT_EQ(f->lvFiles->topLevelItemCount(), 1);
    EXPECT_EQ(f->lvFiles->topLevelItem(0)->text(0), QFileInfo(path).absoluteFilePath());

    // Chooses appending, so the next run leaves the four lines and adds A1 and A2, the only cards
    // with a quantity above zero: six lines in all.
    f->lPaddClick();
    f->rbNullNo->setChecked(true);
    f->F10Click();
    EXPECT_EQ(decoded(path).toStdString(), expected((kAll + QStringList{kAll[0], kAll[1]}).join(u'|')));

    // No file has this name, so the choice is hidden and falls back to overwriting; appending
    // chosen for one file does not carry over to another.
    f->eFile->setText(QStringLiteral("Kitas"));
    EXPECT_TRUE(f->gbOverwrite->isHidden());
    EXPECT_TRUE(f->rbOverwrite->isChecked());
}

TEST_F(CipherLabExportDialog, FolderPickerAndNothingMatched)
{
    addSample(stock);
    QTemporaryDir dir;
    vxtest::MessageBoxRecorder boxes;
    // One answer is queued for two clicks, so the second picker returns no folder. The dialog adds
    // the closing separator to the folder picked.
    boxes.queueFolder(dir.path());
    TCipherLabExportForm* f = open();
    f->sbPathClick();
    EXPECT_EQ(boxes.folderTitles(), QStringList{QStringLiteral("Eksporto katalogas")});
    EXPECT_EQ(f->elPath->text(), dir.path() + u'/');
    f->sbPathClick();  // cancelled: the folder stays
    EXPECT_EQ(f->elPath->text(), dir.path() + u'/');

    // No product code lies between B and B9, so the run ends with a message and not an error.
    f->elFrProdCode->setText(QStringLiteral("B"));
    f->elToProdCode->setText(QStringLiteral("B9"));
    f->F10Click();
    EXPECT_EQ(f->Written, 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nerasta nei vieno  įrašo, tenkinančio sąlygą.")});
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("Likuciai.TXT"))), QByteArray());
    EXPECT_FALSE(f->gbOverwrite->isHidden());
}

// The test registers nothing itself, so the lookup by class name succeeds only if the dialog's own
// code has done so.
TEST(CipherLabExportAction, FactoryIsRegistered)
{
    EXPECT_TRUE(RegisteredDialog(QStringLiteral("TCipherLabExportForm")) != nullptr);
}

// The browser is opened at "R" with the production setting off and then on. Rinkinys is the only
// name in R and is a kit, so with kits hidden the selection moves on to the next name, Šokoladas.
TEST_F(CipherLabExportDialog, TheProductBrowserHidesKitsWhileProductionIsOff)
{
    addSample(stock);
    for (char production : {'N', 'T'}) {
        SCOPED_TRACE(production);
        // Changed before the form is made, so that the form opens with the setting under test.
        stock.company.changeSettings("DEFAULT INVOICE",
                                     [&](QByteArray& r) { r[vx::gnrl::ProductionAt] = production; });
        TCipherLabExportForm* f = open();
        f->elFrName->setText(QStringLiteral("R"));
        // The field passed in tells the browser what to search by and from where: here the name,
        // starting at "R".
        f->sbProductClick(f->elFrName);
        ASSERT_TRUE(f->ProductLookupOpen());
        const QAbstractItemModel* m = f->LookupFromProduct->model();
        const QString first = m->data(m->index(f->LookupFromProduct->selectedRow(), 0)).toString();
        EXPECT_EQ(first, production == 'N' ? QStringLiteral("Šokoladas su riešutais ir razinomis ilgas")
                                           : QStringLiteral("Rinkinys"));
        f->LookupFromProductCancelClick();
        // Each pass needs a new form. Deleting this one also clears the fixture's pointer, so
        // TearDown does not delete it again.
        delete f;
    }
}

}  // namespace
