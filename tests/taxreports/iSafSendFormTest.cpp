// The i.SAF export dialog as a user works it: its defaults from the files, the settings and
// today, the sides and Execute, the windows, the identifier typed and rebuilt, the parts, the
// folder picker, the lookups, and runs that write the checked file, show it as a tree and the
// summary report, remember the folder only when it changed, or are refused with no file.
#include "taxreports/iSafSendForm.h"

#include "support/XmlViewRows.h"
#include "data/GnrlLayout.h"
#include "data/MyErrors.h"
#include "shell/BesideRun.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/Report.h"
#include "shell/mmDropDownPanel.h"
#include "support/ReportDump.h"
#include "support/SchemaCheck.h"
#include "taxreports/TaxFileCheck.h"
#include "taxreports/TaxFileSettings.h"
#include "taxreports/iSafReport.h"
#include "taxreports/iSafFixture.h"
#include "taxreports/iSafReport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QColor kLightRed{0xFA, 0xE0, 0xE0};

// A QSettings cannot be copied, so it is built in place in the caller. Each call opens the same
// store anew, and a change made through one is seen by the next.
QSettings isafUserSettings() { return QSettings(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador")); }

bool lightRed(const QWidget* aEdit) { return aEdit->palette().color(QPalette::Base) == kLightRed; }

// Real key presses run the edit's own handlers, which setting the text from code might not. The
// Backspace over the selection empties the edit even when aText is empty, since then no other key
// follows.
void typeInto(QLineEdit* aEdit, const QString& aText)
{
    aEdit->setFocus();
    aEdit->selectAll();
    QTest::keyClick(aEdit, Qt::Key_Backspace);
    QTest::keyClicks(aEdit, aText);
}

// A date typed into its edit as its digits, as the user types it.
void typeDate(TDemoDate* aDate, const QDate& aValue)
{
    TMyDateTimePicker* p = aDate->GetControl();
    p->setFocus();
    p->selectAll();
    // 1 February 2024 is typed as 20240201; without the selection made just before, the digits
    // would go in wherever the cursor stands.
    QTest::keyClicks(p, aValue.toString(QStringLiteral("yyyyMMdd")));
}

// A wide check box takes clicks on its mark and caption, not on the empty space beyond, so the
// press goes four pixels from the left edge and not into the middle.
void click(QCheckBox* aBox) { QTest::mouseClick(aBox, Qt::LeftButton, {}, QPoint(4, aBox->height() / 2)); }

QStringList treeTexts(const QTreeView* aTree) { return vxtest::allRowTexts(aTree); }

// The tests open a dialog under the window main, work it mostly by mouse and keys, and then read
// its edits, its request or the file written. Reports shown by a run are found as children of
// main, so main has to outlive the dialog.
class iSafSendFormTest : public vxtest::iSafCompany {
protected:
    iSafSendFormTest()
    {
        // User settings outlast a test, so a folder remembered by an earlier one would change the
        // path a dialog opens with.
        isafUserSettings().remove(QStringLiteral("iSAF"));
        // A fixed number makes the identifier foreseeable: 7 becomes the tail 0007.
        TiSAFSendForm::RandomNumber = [] { return 7; };
        addParty({"PIRK", "UAB Pirkėjas", "LT200", "300000001"});
        addParty({"TIEK", "UAB Tiekėjas", "LT300", "400000001"});
        addSale("S-1", "PIRK", 20240305, "S21", money(21), money(121));
        addSaleLine("S-1", 1, "S21", 'P', 10000, 2100);
        addPurchase("P-1", "TIEK", 20240310, "S21", money(42), money(242));
        addPurchaseLine("P-1", 1, "S21", 'P', money(42), money(200));
    }
    ~iSafSendFormTest() override
    {
        // The answerer is held outside the fixture and the tests' lambdas refer to their local
        // variables, so it is emptied before a later picker could call one that is gone.
        vx::setFolderAnswerer({});
        TiSAFSendForm::RandomNumber = randomNumber_;
        // This runs before the members and the base class are destroyed, so the viewers go while
        // the company set up by the base still stands.
        qDeleteAll(main.findChildren<TReportForm*>());
    }
    std::unique_ptr<TiSAFSendForm> open()
    {
        auto f = std::make_unique<TiSAFSendForm>(&main);
        // Events that the constructor posted to the dialog would wait for an event loop, which is
        // not running here, so they are delivered by hand before a test looks at it.
        QCoreApplication::sendPostedEvents(f.get());
        return f;
    }
    static bool executable(const TiSAFSendForm& f) { return f.ExecuteButton()->isEnabled(); }
    static void execute(TiSAFSendForm& f) { QTest::mouseClick(f.ExecuteButton(), Qt::LeftButton); }
    void byReceipt()
    {
        changeSettings("DEFAULT PURCHASE", [](QByteArray& r) { r[vx::gnrl::PurchaseByReceiptAt] = 'T'; });
    }
    QString defaultFile(const QString& aId) const
    {
        return install.spool() + QDir::separator() + QStringLiteral("iSAF_") + aId + QStringLiteral(".XML");
    }

    QWidget main;

private:
    // Initialised before the constructor body runs, so it keeps the original function and not the
    // fixed 7 put there by the body. The destructor gives it back, as the hook is static and
    // shared by later tests.
    std::function<int()> randomNumber_ = TiSAFSendForm::RandomNumber;
};

TEST_F(iSafSendFormTest, DefaultsFromTheFilesTheSettingsAndToday)
{
    auto f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Gautos/Išrašytos sąskaitos ---> i.SAF"));
    EXPECT_EQ(f->ExecuteButton()->toolTip(), QStringLiteral("Vykdyti"));
    EXPECT_TRUE(f->rzcbPrchDate->isChecked());
    EXPECT_TRUE(f->rzcbPrchRcptDate->isChecked());
    EXPECT_TRUE(f->rzcbInvcDate->isChecked());
    // Today is in April: the windows are March, the issued one disabled while both sides go.
    for (TDemoDate* d : {f->dtPrchFrDate, f->dtPrchFrRcptDate, f->dtInvcFrDate})
        EXPECT_EQ(d->Date(), QDate(2024, 3, 1));
    for (TDemoDate* d : {f->dtPrchToDate, f->dtPrchToRcptDate, f->dtInvcToDate})
        EXPECT_EQ(d->Date(), QDate(2024, 3, 31));
    EXPECT_FALSE(f->rzgbPrchRcptDate->isEnabled());
    EXPECT_FALSE(f->rzgbInvcDate->isEnabled());
    EXPECT_EQ(f->rzgbPrchDate->title(), QStringLiteral("Išrašyta"));
    EXPECT_EQ(f->rzgbPrchRcptDate->title(), QStringLiteral("Gauta"));
    const QStringList ranges = {f->elFrPurchase->text(), f->elToPurchase->text(), f->elfrVendor->text(),
                                f->elToVendor->text(),   f->elFrInvoice->text(),  f->elToInvoice->text(),
                                f->elFrCustomer->text(), f->elToCustomer->text()};
    EXPECT_EQ(ranges, QStringList({"P-1", "P-1", "TIEK", "TIEK", "S-1", "S-1", "PIRK", "PIRK"}));
    const auto checked = [](std::initializer_list<QCheckBox*> aBoxes) {
        QString marks;
        for (QCheckBox* b : aBoxes)
            marks += b->isChecked() ? QLatin1Char('x') : QLatin1Char('.');
        return marks;
    };
    EXPECT_EQ(checked({f->cbPrchTax, f->cbPrchReceipt, f->cbPrchNoTax, f->cbPrchCust}), QStringLiteral("x..x"));
    EXPECT_EQ(checked({f->cbPrchForward, f->cbPrchOpen, f->cbPrchReturned, f->cbPrchClosed, f->cbPrchMoved, f->cbPrchNot}),
              QStringLiteral("xxxx.."));
    EXPECT_EQ(checked({f->cbInvcTax, f->cbInvcEmbarq, f->cbInvcNoTax}), QStringLiteral("x.."));
    EXPECT_EQ(checked({f->cbInvcForward, f->cbInvcOpen, f->cbInvcReturned, f->cbInvcClosed, f->cbInvcMoved,
                       f->cbInvcOrdered, f->cbInvcWrittenOff, f->cbInvcMovedWithPrice}),
              QStringLiteral("xxxx...."));
    EXPECT_EQ(f->niPartNo->text(), QStringLiteral("1"));
    EXPECT_EQ(f->niNoOfParts->text(), QStringLiteral("1"));
    // The own company MES, the period by the company's date picture (24.03.31), the part, the tail.
    EXPECT_EQ(f->rzeUniqueId->text(), QStringLiteral("MES2403110007"));
    EXPECT_EQ(f->elPath->text(), defaultFile(QStringLiteral("MES2403110007")));
    EXPECT_TRUE(executable(*f));
}

TEST_F(iSafSendFormTest, RegistrationByReceiptSwapsTheReceivedCaptions)
{
    byReceipt();
    auto f = open();
    EXPECT_EQ(f->rzgbPrchDate->title(), QStringLiteral("Gauta"));
    EXPECT_EQ(f->rzgbPrchRcptDate->title(), QStringLiteral("Išrašyta"));
    EXPECT_TRUE(f->Request().Selection.RegistrationByReceipt);
}

TEST_F(iSafSendFormTest, OwnCompanyNeededToOpen)
{
    // Ten zero bytes over the ten-byte company field leave it empty, here in the invoice settings
    // and below in the purchase settings.
    changeSettings("DEFAULT INVOICE", [](QByteArray& r) { r.replace(vx::gnrl::InvoiceCompanyAt, 10, QByteArray(10, '\0')); });
    changeSettings("DEFAULT PURCHASE", [](QByteArray& r) { r.replace(vx::gnrl::PurchaseCompanyAt, 10, QByteArray(10, '\0')); });
    try {
        open();
        // Reached when the constructor does not throw; without it the test would pass on a dialog
        // that opened.
        ADD_FAILURE() << "opened";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("<Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys -> Sąskaita -> Įmonė> laukas turi "
                                 "būti užpildytas."));
    }
}

TEST_F(iSafSendFormTest, EmptyFilesLeaveTheirSidesOut)
{
    clearFile(dbPCHD);
    {
        // The inner block destroys the first dialog before the second file is emptied, so the next
        // dialog reads both files as empty from the start.
        auto f = open();
        EXPECT_FALSE(f->rzcbPrchDate->isChecked());
        EXPECT_FALSE(f->rzcbPrchRcptDate->isChecked());
        EXPECT_TRUE(f->rzcbInvcDate->isChecked());
        EXPECT_TRUE(f->rzgbInvcDate->isEnabled());  // the issued side alone has its own window
        EXPECT_TRUE(f->elFrPurchase->text().isEmpty());
        EXPECT_TRUE(executable(*f));
    }
    clearFile(dbINVC);
    auto f = open();
    EXPECT_FALSE(f->rzcbInvcDate->isChecked());
    EXPECT_FALSE(executable(*f));
}

TEST_F(iSafSendFormTest, ExecuteWantsASideReady)
{
    auto f = open();
    click(f->rzcbInvcDate);  // the issued side out
    ASSERT_FALSE(f->rzcbInvcDate->isChecked());
    EXPECT_TRUE(executable(*f));
    click(f->cbPrchTax);  // "Pirkėjo" alone is no kind of the file
    ASSERT_TRUE(f->cbPrchCust->isChecked());
    EXPECT_FALSE(executable(*f));
    click(f->cbPrchReceipt);
    EXPECT_TRUE(executable(*f));
    // These four are the statuses checked by default, so the clicks clear them and leave no status
    // on the received side.
    for (QCheckBox* b : {f->cbPrchForward, f->cbPrchOpen, f->cbPrchReturned, f->cbPrchClosed})
        click(b);
    EXPECT_FALSE(executable(*f));  // no status
    click(f->cbPrchNot);
    EXPECT_TRUE(executable(*f));
    // A window ending before it starts: its caption red, its side not ready.
    typeDate(f->dtPrchToDate, QDate(2024, 2, 1));
    // The window now starts on 1 March and ends on 1 February, which the caption and the button
    // both have to show.
    EXPECT_EQ(f->rzgbPrchDate->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(executable(*f));
    click(f->rzcbInvcDate);  // the issued side has the same window now
    EXPECT_FALSE(executable(*f));
    typeDate(f->dtPrchToDate, QDate(2024, 3, 31));
    EXPECT_NE(f->rzgbPrchDate->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(executable(*f));
    // Taking the received side out gives the issued side its window and its receipt box.
    click(f->rzcbPrchDate);
    EXPECT_FALSE(f->rzcbPrchRcptDate->isChecked());
    EXPECT_TRUE(f->rzgbInvcDate->isEnabled());
    EXPECT_FALSE(f->gbPrchParams->isEnabled());
    EXPECT_FALSE(f->rgPrchGl->button(1)->isEnabled());
    EXPECT_FALSE(f->cbPrchTax->isEnabled());
    EXPECT_FALSE(f->elFrPurchase->RightButton()->isEnabled());
    EXPECT_TRUE(f->rgInvcGL->button(1)->isEnabled());
}

TEST_F(iSafSendFormTest, DefaultWindowIsThePreviousPeriod)
{
    struct Case {
        QDate today, from, to;
    } cases[] = {
        {QDate(2024, 4, 2), QDate(2024, 3, 1), QDate(2024, 3, 31)},
        {QDate(2024, 1, 15), QDate(2024, 1, 1), QDate(2024, 1, 31)},    // the first period stays
        {QDate(2026, 5, 1), QDate(2024, 12, 1), QDate(2024, 12, 31)},  // outside the open years: the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        // The clock is set before open(), because the dialog works its windows out from today as
        // it is built.
        clock->set(QDateTime(c.today, QTime(9, 0)));
        auto f = open();
        EXPECT_EQ(f->dtPrchFrDate->Date(), c.from);
        EXPECT_EQ(f->dtPrchToDate->Date(), c.to);
        EXPECT_EQ(f->dtInvcToDate->Date(), c.to);
        // The period in the identifier comes from the end of the window: 31 March 2024 gives 2403
        // and 31 December 2024 gives 2412.
        EXPECT_EQ(f->UniqueId.Period, c.to.toString(QStringLiteral("yyMM")));
    }
}

TEST_F(iSafSendFormTest, TypedIdentifierIsCheckedAndSplit)
{
    auto f = open();
    typeInto(f->rzeUniqueId, QStringLiteral("A1"));
    EXPECT_EQ(f->elPath->text(), defaultFile(QStringLiteral("A1")));
    // The B after a digit breaks the form of letters followed by digits. A1 alone is accepted and
    // moves the path, but A1B2 turns the edit red, blocks Execute and leaves the path at A1.
    QTest::keyClicks(f->rzeUniqueId, QStringLiteral("B2"));
    EXPECT_EQ(f->rzeUniqueId->text(), QStringLiteral("A1B2"));
    EXPECT_TRUE(lightRed(f->rzeUniqueId));
    EXPECT_FALSE(executable(*f));
    EXPECT_EQ(f->elPath->text(), defaultFile(QStringLiteral("A1")));  // nothing else changes

    typeInto(f->rzeUniqueId, QStringLiteral("ABC2501111234"));
    EXPECT_FALSE(lightRed(f->rzeUniqueId));
    EXPECT_TRUE(executable(*f));
    // Read from the right, the text is a tail of four digits, two digits for the part and the
    // count, and four for the period; the letters before them are the company.
    EXPECT_EQ(QStringList({f->UniqueId.Company, f->UniqueId.Period, f->UniqueId.Part, f->UniqueId.Rndm}),
              QStringList({"ABC", "2501", "11", "1234"}));
    EXPECT_EQ(f->elPath->text(), defaultFile(QStringLiteral("ABC2501111234")));
    EXPECT_EQ(f->Request().Selection.PartNumber, QStringLiteral("ABC2501111234"));

    // Typed small letters come in as capitals; an empty identifier is no part number the file
    // can carry: refused here rather than by the written file's check.
    typeInto(f->rzeUniqueId, QStringLiteral("abc"));
    EXPECT_EQ(f->rzeUniqueId->text(), QStringLiteral("ABC"));
    EXPECT_TRUE(executable(*f));
    typeInto(f->rzeUniqueId, QString());
    EXPECT_TRUE(lightRed(f->rzeUniqueId));
    EXPECT_FALSE(executable(*f));

    // A company of fourteen letters fits as typed; the period a date change puts back makes
    // it longer than the file takes.
    typeInto(f->rzeUniqueId, QStringLiteral("ABCDEFGHIJKLMN111234"));
    EXPECT_TRUE(executable(*f));
    typeDate(f->dtPrchFrDate, QDate(2024, 3, 2));
    // Fourteen letters and 111234 make 20 characters, which fit. Adding the period 2403 makes 24,
    // and the identifier is refused although it was rebuilt by the dialog and not typed.
    EXPECT_EQ(f->rzeUniqueId->text(), QStringLiteral("ABCDEFGHIJKLMN2403111234"));
    EXPECT_TRUE(lightRed(f->rzeUniqueId));
    EXPECT_FALSE(executable(*f));
}

TEST_F(iSafSendFormTest, PartEditsRebuildTheIdentifier)
{
    auto f = open();
    typeInto(f->niNoOfParts, QStringLiteral("2"));
    // Part 3 of 2 cannot be, so both edits turn red and the identifier keeps its last good state,
    // the 12 for part 1 of 2.
    typeInto(f->niPartNo, QStringLiteral("3"));
    EXPECT_TRUE(lightRed(f->niPartNo));
    EXPECT_TRUE(lightRed(f->niNoOfParts));
    EXPECT_EQ(f->rzeUniqueId->text(), QStringLiteral("MES2403120007"));  // from part 1 of 2
    // A part of 0 is wrong by itself, whatever the number of parts, so just its own edit turns
    // red.
    typeInto(f->niPartNo, QStringLiteral("0"));
    EXPECT_TRUE(lightRed(f->niPartNo));
    EXPECT_FALSE(lightRed(f->niNoOfParts));
    typeInto(f->niPartNo, QStringLiteral("2"));
    EXPECT_FALSE(lightRed(f->niPartNo));
    EXPECT_FALSE(lightRed(f->niNoOfParts));
    EXPECT_EQ(f->rzeUniqueId->text(), QStringLiteral("MES2403220007"));
    EXPECT_EQ(f->elPath->text(), defaultFile(QStringLiteral("MES2403220007")));
    EXPECT_EQ(f->Request().Selection.NumberOfParts, QStringLiteral("2"));
    // typeInto() clears the edit first and the letter is not let in, so the edit ends empty, and
    // an empty part is refused.
    typeInto(f->niPartNo, QStringLiteral("x"));  // whole numbers only
    EXPECT_TRUE(f->niPartNo->text().isEmpty());
    EXPECT_TRUE(lightRed(f->niPartNo));
}

TEST_F(iSafSendFormTest, FolderPickerHoldsTheWindow)
{
    auto f = open();
    f->show();
    QTemporaryDir other;
    QStringList seen;
    // The answerer stands in for the picker and runs while the dialog waits for it, so the checks
    // inside see the window dimmed, disabled and refusing to close. Opacity and the enabled state
    // are checked again as restored once the trigger returns.
    vx::setFolderAnswerer([&](const QString& aTitle, const QString& aStart) {
        seen << aTitle << aStart;
        EXPECT_LT(f->windowOpacity(), 1.0);
        EXPECT_FALSE(f->GroupBox1->isEnabled());
        EXPECT_FALSE(f->close());  // the window waits for its picker
        return other.path();
    });
    f->elPath->RightButton()->trigger();
    EXPECT_EQ(seen, QStringList({"i.SAF ataskaitos katalogas", install.spool()}));
    EXPECT_EQ(f->windowOpacity(), 1.0);
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->elPath->text(), other.path() + QDir::separator() + QStringLiteral("iSAF_MES2403110007.XML"));
    // A cancelled picker changes nothing.
    vx::setFolderAnswerer([](const QString&, const QString&) { return QString(); });
    f->elPath->RightButton()->trigger();
    EXPECT_EQ(f->elPath->text(), other.path() + QDir::separator() + QStringLiteral("iSAF_MES2403110007.XML"));
}

TEST_F(iSafSendFormTest, LookupsWriteBackThePick)
{
    addPurchase("P-2", "TIEK", 20240320, "S21", money(21), money(121));
    addPurchaseLine("P-2", 1, "S21", 'P', money(21), money(100));
    auto f = open();
    f->show();
    f->elToPurchase->RightButton()->trigger();
    // The number lookup and the date lookup share this list; the button pressed decides which
    // column comes first, Nr. here and Data further on.
    TLookupListView* list = f->LookupFromPurchase;
    ASSERT_TRUE(list->browsing());
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(f->gbPurchases->isVisible());
    const auto header = [](TLookupListView* aList, int aColumn) {
        return aList->model()->headerData(aColumn, Qt::Horizontal, Qt::DisplayRole).toString();
    };
    EXPECT_EQ(header(list, 0), QStringLiteral("Nr."));
    EXPECT_EQ(header(list, 3), QStringLiteral("Turinys"));
    ASSERT_GE(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(1, 0).data().toString(), QStringLiteral("P-2"));
    list->selectRow(1);
    f->ClickNavButton(bbiSAVE);
    EXPECT_FALSE(list->browsing());
    EXPECT_TRUE(f->gbPurchases->isVisible());
    EXPECT_EQ(f->elToPurchase->text(), QStringLiteral("P-2"));
    // The date button picks a document's date into its window and the windows follow.
    QTest::mouseClick(f->sbPrchToDate, Qt::LeftButton);
    ASSERT_TRUE(list->browsing());
    EXPECT_EQ(header(list, 0), QStringLiteral("Data"));
    list->selectRow(0);
    f->ClickNavButton(bbiSAVE);
    EXPECT_EQ(f->dtPrchToDate->Date(), QDate(2024, 3, 10));
    EXPECT_EQ(f->dtPrchToRcptDate->Date(), QDate(2024, 3, 10));
    EXPECT_EQ(f->dtInvcToDate->Date(), QDate(2024, 3, 10));
    // Cancel leaves the edit as it was.
    f->elFrCustomer->RightButton()->trigger();
    ASSERT_TRUE(f->LookupFromInvoice->browsing());
    EXPECT_EQ(header(f->LookupFromInvoice, 0), QStringLiteral("Pirkėjas"));
    f->ClickNavButton(bbiCANCEL);
    EXPECT_FALSE(f->LookupFromInvoice->browsing());
    EXPECT_EQ(f->elFrCustomer->text(), QStringLiteral("PIRK"));
}

TEST_F(iSafSendFormTest, RunWritesTheFileItsTreeAndItsReport)
{
    auto f = open();
    f->show();
    execute(*f);
    const QString file = defaultFile(QStringLiteral("MES2403110007"));
    // A missing file ends the test here, and the message boxes shown by the dialog go into the
    // failure text, as they may say why the run was refused.
    ASSERT_TRUE(QFile::exists(file)) << boxes.texts().join('\n').toStdString();
    EXPECT_EQ(vxtest::schemaErrors(file, vx::iSafSchema), QString());
    EXPECT_EQ(f->lStatus->text(), QStringLiteral("1 įsigijimo sąskaitų  ir 1 išrašytų sąskaitų  i.SAF duomenys "
                                                  "sėkmingai perkelti į failą ") + file);
    EXPECT_TRUE(executable(*f));
    // The tree, read back from the file and opened whole.
    ASSERT_EQ(vxtest::topRows(f->tvXML), 1);
    EXPECT_EQ(vxtest::rowText(vxtest::topRow(f->tvXML)), QStringLiteral("iSAFFile"));
    const QStringList texts = treeTexts(f->tvXML);
    // Reading the captions from the tree checks the file's contents on both sides: P-1 is the
    // received document, S-1 the issued one, and 200 the base of P-1 left when its VAT of 42 is
    // taken from 242.
    for (const char* caption : {"FileVersion = \"iSAF1.2\"", "InvoiceNo = \"P-1\"", "InvoiceNo = \"S-1\"",
                                "VATPointDate = \"xsi:nil=\"true\"\"", "TaxableValue = \"200\""})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_TRUE(vxtest::openedWhole(f->tvXML));
    // The summary report.
    const QList<TReportForm*> viewers = main.findChildren<TReportForm*>();
    ASSERT_EQ(viewers.size(), 1);
    EXPECT_TRUE(viewers[0]->windowTitle().startsWith(QStringLiteral("i.SAF ataskaita (")));
    EXPECT_EQ(viewers[0]->ReportNo, kiSafReportNo);
    // Both documents carry the code S21, so one pair of columns, PVM1 at 21%, is enough for the
    // report.
    EXPECT_TRUE(vxtest::reportMatches(viewers[0]->Grids, vxtest::rawText(R"(
[title]
Nauja įmonė

i.SAF ataskaita
Gautos sąskaitos ir Išrašytos sąskaitos
NUO 2024.03.01 IKI 2024.03.31
[columns]
TEXT
[page header]
 | ---------- | ------------- | ----------- | ---------------------------------------- | ---------- | -----------
 |  |  |  |  | PVM1 | 21,0%
 | Data | Sąskaitos Nr. | PVM kodas | Klientas | Apmokest. | Priskaič.
 | ---------- | ------------- | ----------- | ---------------------------------------- | ---------- | -----------
[body]
 | 2024.03.10 | P-1 | LT300 | UAB Tiekėjas | 200,00 | 42,00
 | ---------- | ------------- | ----------- | ---------------------------------------- | ---------- | -----------
mNewPage
 | 2024.03.05 | S-1 | LT200 | UAB Pirkėjas | 100,00 | 21,00
)")));
    // Saved into the folder it had: nothing stored.
    EXPECT_FALSE(isafUserSettings().contains(kiSafFolderSetting));

    if (const QByteArray shots = qgetenv("VX_SCREENSHOT_DIR"); !shots.isEmpty()) {
        f->raise();
        QApplication::processEvents();
        f->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/iSafSendForm-after-run.png"));
    }

    // Into another folder: the folder is stored, and offered the next time.
    QTemporaryDir other;
    vx::setFolderAnswerer([&](const QString&, const QString&) { return other.path(); });
    f->elPath->RightButton()->trigger();
    execute(*f);
    EXPECT_TRUE(QFile::exists(other.filePath(QStringLiteral("iSAF_MES2403110007.XML"))));
    EXPECT_EQ(isafUserSettings().value(kiSafFolderSetting).toString(), other.path());
    EXPECT_EQ(iSafFolderSetting(), other.path());
    auto again = open();
    EXPECT_EQ(again->elPath->text(), other.path() + QDir::separator() + QStringLiteral("iSAF_MES2403110007.XML"));
}

// A window without documents still gives a file of its header; there is no report to show.
TEST_F(iSafSendFormTest, RunOverAnEmptyWindowWritesTheHeaderOnly)
{
    auto f = open();
    f->show();
    typeDate(f->dtPrchFrDate, QDate(2024, 1, 1));
    typeDate(f->dtPrchToDate, QDate(2024, 1, 31));
    // The identifier follows the new end of the window, so the file name carries 2401 instead of
    // 2403.
    EXPECT_EQ(f->rzeUniqueId->text(), QStringLiteral("MES2401110007"));
    execute(*f);
    const QString file = defaultFile(QStringLiteral("MES2401110007"));
    ASSERT_TRUE(QFile::exists(file)) << boxes.texts().join('\n').toStdString();
    EXPECT_EQ(vxtest::schemaErrors(file, vx::iSafSchema), QString());
    // With both counts at 0 neither side is named, and the text keeps just its common part,
    // leading space included.
    EXPECT_EQ(f->lStatus->text(), QStringLiteral(" i.SAF duomenys sėkmingai perkelti į failą ") + file);
    EXPECT_TRUE(main.findChildren<TReportForm*>().isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
    EXPECT_TRUE(treeTexts(f->tvXML).contains(QStringLiteral("DataType = \"F\"")));
}

TEST_F(iSafSendFormTest, RefusedFileLeavesNothingAndKeepsTheFolder)
{
    QTemporaryDir stored, chosen;
    // Stored before open(), so the dialog starts from this folder and the picker below moves it to
    // another one.
    isafUserSettings().setValue(kiSafFolderSetting, stored.path());
    // The register begins in July 2016: a window of June 2016 is refused by the schema.
    addSale("S-OLD", "PIRK", 20160610, "S21", money(21), money(121));
    addSaleLine("S-OLD", 1, "S21", 'P', 10000, 2100);
    auto f = open();
    f->show();
    vx::setFolderAnswerer([&](const QString&, const QString&) { return chosen.path(); });
    f->elPath->RightButton()->trigger();
    // With the received side out the issued side has its own window, which is needed to type the
    // June dates into it.
    click(f->rzcbPrchDate);
    typeDate(f->dtInvcFrDate, QDate(2016, 6, 1));
    typeDate(f->dtInvcToDate, QDate(2016, 6, 30));
    ASSERT_TRUE(executable(*f));
    execute(*f);
    const QStringList shown = boxes.texts();
    ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
    // The box has to name the element that the schema refused, so that the user learns it is the
    // start date.
    EXPECT_TRUE(shown[0].contains(QStringLiteral("SelectionStartDate"))) << shown[0].toStdString();
    EXPECT_TRUE(QDir(chosen.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(isafUserSettings().value(kiSafFolderSetting).toString(), stored.path());
    EXPECT_TRUE(main.findChildren<TReportForm*>().isEmpty());
    EXPECT_TRUE(executable(*f));
}

// The file is written and checked beside the window: a close while it goes (the work held
// there until the stop is asked, whatever its speed) leaves no file and the older one as it was.
TEST_F(iSafSendFormTest, ACloseWhileTheFileIsWrittenLeavesTheOlderFile)
{
    QTemporaryDir chosen;
    auto f = open();
    f->show();
    vx::setFolderAnswerer([&](const QString&, const QString&) { return chosen.path(); });
    f->elPath->RightButton()->trigger();
    ASSERT_TRUE(executable(*f));
    // The path is copied while the dialog exists, because after the run f may point to an object
    // that has deleted itself.
    const QString path = f->elPath->text();
    {
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    // The QPointer turns null when the dialog deletes itself, which the unique_ptr cannot know. In
    // that case the pointer is released at the end, as deleting it again would be a double delete.
    QPointer<TiSAFSendForm> alive(f.get());
    vx::holdBesideWorkUntilStopped(true);
    // The guard ends the hold on every way out of the test, a failed ASSERT included, since the
    // hold is not part of the fixture and would reach later tests.
    const auto released = qScopeGuard([] { vx::holdBesideWorkUntilStopped(false); });
    QTimer watch;
    // An interval of 0 fires on each pass of the event loop that runs while Execute waits, so the
    // close comes as soon as the work is held.
    watch.setInterval(0);
    bool closed = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!closed && vx::besideWorkIsHeld() && alive) {
            // Set before close(), so that a timer event handled during the closing does not close
            // again.
            closed = true;
            alive->close();
        }
    });
    watch.start();
    execute(*f);
    watch.stop();
    EXPECT_TRUE(closed) << "the write went beside the window";
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("older"));
    // The older file has to be the sole one in the folder, hidden ones included, so no
    // half-written copy may stay beside it.
    EXPECT_EQ(QDir(chosen.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
    EXPECT_TRUE(main.findChildren<TReportForm*>().isEmpty());
    // The dialog closed: it deletes itself.
    if (!alive)
        (void)f.release();
}

}  // namespace
