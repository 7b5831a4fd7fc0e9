// The i.VAZ export dialog as a user works it: its defaults from the files and today, the
// identifier from the window's end and a random tail, typed and split again, the output name
// following it, Execute's enabling, the folder picker, the lookup, and runs that write the
// checked file and show it as a tree, write the description alone, or are refused with no file.
#include "taxreports/iVazSendForm.h"

#include "support/XmlViewRows.h"
#include "data/GnrlLayout.h"
#include "data/Msg_Dat.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"
#include "support/SchemaCheck.h"
#include "taxreports/TaxFileCheck.h"
#include "taxreports/iSafFixture.h"
#include "taxreports/iVazWriter.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Compares the exact base colour of the palette, the one behind the text, so a changed shade of
// the error mark fails these tests too.
bool ivazLightRed(const QWidget* aEdit) { return aEdit->palette().color(QPalette::Base) == QColor(0xFA, 0xE0, 0xE0); }

// Sends real key presses, so the dialog reacts to every intermediate text as it would for a user:
// first to the emptied field, then to each added character. The expectations after a call concern
// the last of these states. The ivaz prefix matters in a unity build, where the unnamed namespaces
// of the joined files are one scope.
void ivazTypeInto(QLineEdit* aEdit, const QString& aText)
{
    aEdit->setFocus();
    aEdit->selectAll();
    QTest::keyClick(aEdit, Qt::Key_Backspace);
    QTest::keyClicks(aEdit, aText);
}

// Types the date as eight digits over the selected text, 20250131 for the last of January 2025, so
// the window changes through the picker's own input handling.
void ivazTypeDate(TDemoDate* aDate, const QDate& aValue)
{
    TMyDateTimePicker* p = aDate->GetControl();
    p->setFocus();
    p->selectAll();
    QTest::keyClicks(p, aValue.toString(QStringLiteral("yyyyMMdd")));
}

QStringList ivazTreeTexts(const QTreeView* aTree) { return vxtest::allRowTexts(aTree); }

// A company with one buyer, one vehicle note and one waybill of 10 April 2024, which the dialog's
// default window, kinds and statuses accept. Tests that need a refusal or a second choice add
// their own waybill.
class iVazSendFormTest : public vxtest::iSafCompany {
protected:
    iVazSendFormTest()
    {
        // Has to be replaced before a dialog opens. The fixed 7 becomes the tail 0007 of the
        // identifier and the 007 in the file name.
        TiVAZSendForm::RandomNumber = [] { return 7; };
        addParty({"PIRK", "UAB Pirkėjas", "", "300000001"});
        message_record_type m{};
        m.Code.setRaw("AUTO");
        // The first word is the vehicle's number; the run's test looks for ABC123 in the written
        // tree.
        m.Description[0].setText(QStringLiteral("ABC123 XY 500"));
        insert(dbMSG, m);
        addWaybill("VZ-0012", 20240410, "AUTO");
    }
    // The folder answerer and RandomNumber outlive the fixture, so both are put back for the tests
    // that follow. The answerer set in the folder test also refers to local variables that are
    // gone by then.
    ~iVazSendFormTest() override
    {
        vx::setFolderAnswerer({});
        TiVAZSendForm::RandomNumber = randomNumber_;
    }
    // Status P and type V pass the boxes ticked by default. The vehicle code is not checked
    // against the notes, so a caller can pass one that has no note and get a run that fails.
    void addWaybill(const char* aNumber, int32_t aDate, const char* aVehicle)
    {
        invoice_header_record_type h{};
        h.InvCode.setRaw(aNumber);
        h.Customer.Code.setRaw("MES");
        h.Payee.Code.setRaw("PIRK");
        h.Date = aDate;
        h.Status = 'P';
        h.InvType = 'V';
        // The vehicle has the second ten-byte slot of AddCodes. The rest of the zeroed slot ends
        // the code, which must not be longer than ten characters.
        std::memcpy(h.AddCodes + 10, aVehicle, std::strlen(aVehicle));
        insert(dbINVC, h);
        invoice_detail_record_type l{};
        l.InvCode = h.InvCode;
        l.LineNo = 1;
        l.Item.Units = 2;
        l.Item.Name.setText(QStringLiteral("Spinta"));
        l.Item.Measure.setText(QStringLiteral("vnt"));
        insert(dbINLN, l);
    }
    // Delivers the events posted to the dialog while it was built, so the checks see it settled.
    // An exception from opening passes on to the caller. The pointer owns the dialog although main
    // is its parent: destroyed first, it takes itself off the parent's list.
    std::unique_ptr<TiVAZSendForm> open()
    {
        auto f = std::make_unique<TiVAZSendForm>(&main);
        QCoreApplication::sendPostedEvents(f.get());
        return f;
    }
    static bool executable(const TiVAZSendForm& f) { return f.ExecuteButton()->isEnabled(); }
    static void execute(TiVAZSendForm& f) { QTest::mouseClick(f.ExecuteButton(), Qt::LeftButton); }
    QString spoolFile(const QString& aName) const { return install.spool() + QDir::separator() + aName; }

    QWidget main;

private:
    // The initialiser runs before the constructor's body, so this holds the real generator.
    // Assigned in the body after the replacement, it would save the fixed 7 and the destructor
    // would restore that.
    std::function<int()> randomNumber_ = TiVAZSendForm::RandomNumber;
};

// The split counts from the end: four digits for the tail, then up to six for the date. Of
// X99123456789 the tail is 6789, the date 912345, and the 9 before them is left over. The file
// name shows the tail with three digits, 0123 as 123.
TEST(iVazFileId, SplitAndName)
{
    EXPECT_EQ(iVazRandomPart(0), QStringLiteral("0000"));
    EXPECT_EQ(iVazRandomPart(998), QStringLiteral("0998"));
    const struct {
        const char *typed, *date, *rndm;
    } cases[] = {{"AB2501310123", "250131", "0123"}, {"12", "", "12"}, {"X99123456789", "912345", "6789"},
                 {"12A3456", "", "3456"}, {"", "", ""}};
    for (const auto& c : cases) {
        const TiVAZ_unique_Id id = SplitTypedIVazId(QString::fromLatin1(c.typed));
        EXPECT_EQ(id.Date, QString::fromLatin1(c.date)) << c.typed;
        EXPECT_EQ(id.Rndm, QString::fromLatin1(c.rndm)) << c.typed;
    }
    EXPECT_EQ(iVazFileName(QStringLiteral("2501310123")), QStringLiteral("iVAZ_250131_123.XML"));
}

TEST_F(iVazSendFormTest, DefaultsFromTheFilesAndToday)
{
    // The clock is set before opening, since the defaults are taken then. Half past eleven at
    // night puts the dispatch, one hour later, beyond midnight.
    clock->set(QDateTime(QDate(2024, 4, 2), QTime(23, 30)));
    auto f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Važtaraščiai ---> i.VAZ"));
    EXPECT_EQ(f->ExecuteButton()->toolTip(), QStringLiteral("Vykdyti"));
    EXPECT_EQ(f->dtInvcFrDate->Date(), QDate(2024, 4, 1));
    EXPECT_EQ(f->dtInvcToDate->Date(), QDate(2024, 4, 30));
    EXPECT_EQ(f->elFrInvoice->text(), QStringLiteral("VZ-0012"));
    EXPECT_EQ(f->elToCustomer->text(), QStringLiteral("PIRK"));
    EXPECT_EQ(f->elFrInvoice->placeholderText(), QStringLiteral("Nuo sąskaitos"));
    EXPECT_FALSE(f->cbInvcTax->isChecked());
    EXPECT_TRUE(f->cbInvcEmbarq->isChecked());
    EXPECT_FALSE(f->cbInvcNoTax->isChecked());
    EXPECT_TRUE(f->cbInvcForward->isChecked());
    EXPECT_TRUE(f->cbInvcReturned->isChecked());
    EXPECT_FALSE(f->cbInvcOpen->isChecked());
    // The dispatch an hour on: past midnight the time wraps, the date stays today's.
    EXPECT_EQ(f->rzdtDateOfDispatch->Date(), QDate(2024, 4, 2));
    EXPECT_EQ(f->rzdtTimeOfDispatch->time(), QTime(0, 30));
    // 240430 is the end of the window, not today, and 0007 the fixed random number; the path below
    // is built from the same two parts.
    EXPECT_EQ(f->rzeUniqueId->text(), QStringLiteral("2404300007"));
    EXPECT_EQ(f->elPath->text(), spoolFile(QStringLiteral("iVAZ_240430_007.XML")));
    EXPECT_TRUE(executable(*f));
    EXPECT_EQ(f->Request().DispatchTime, QTime(0, 30));
}

// Two refusals, in an order that tells something. First the own company is missing while an
// invoice exists; then the invoice goes as well, with the company still missing, and the message
// is the one about invoices, so that check comes first.
TEST_F(iVazSendFormTest, NoInvoicesOrNoOwnCompanyNoDialog)
{
    // Ten bytes replace ten, so the settings record keeps its length and the fields after the
    // company code stay at their offsets.
    changeSettings("DEFAULT INVOICE", [](QByteArray& r) { r.replace(vx::gnrl::InvoiceCompanyAt, 10, QByteArray(10, '\0')); });
    changeSettings("DEFAULT PURCHASE", [](QByteArray& r) { r.replace(vx::gnrl::PurchaseCompanyAt, 10, QByteArray(10, '\0')); });
    try {
        open();
        // Reached when open() did not throw, which is the failure; without it a dialog that opens
        // would pass unnoticed.
        ADD_FAILURE() << "opened";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1087);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Sąskaita -> Įmonė"))) << qPrintable(e.message());
    }
    TVexaBtrieve& invc = file(dbINVC);
    TKeyBuff key{};
    int32_t ref = 0;
    invoice_header_record_type h{};
    // DeleteRecord takes no key and removes the record the search has made current, so the
    // assertion before it keeps a failed search from going any further.
    invc.SearchRecord(keys::INVC::InvCode, key, ref, &h);
    ASSERT_TRUE(invc.IsamOK);
    invc.DeleteRecord();
    try {
        open();
        ADD_FAILURE() << "opened";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nėra nei vieno Sąskaitos įrašo."));
    }
}

// The steps build on each other in one dialog: every check of an unchanged path relies on the name
// left by the step before, so they cannot be reordered freely.
TEST_F(iVazSendFormTest, IdentifierFollowsTheWindowAndIsTypedAndChecked)
{
    auto f = open();
    f->show();
    // The window's end gives the date part and the file name.
    ivazTypeDate(f->dtInvcToDate, QDate(2025, 1, 31));
    EXPECT_EQ(f->rzeUniqueId->text(), QStringLiteral("2501310007"));
    EXPECT_EQ(f->elPath->text(), spoolFile(QStringLiteral("iVAZ_250131_007.XML")));
    // The start alone keeps the name.
    ivazTypeDate(f->dtInvcFrDate, QDate(2024, 4, 10));
    EXPECT_EQ(f->elPath->text(), spoolFile(QStringLiteral("iVAZ_250131_007.XML")));
    // Typed letters are dropped, the digits split from the end.
    ivazTypeInto(f->rzeUniqueId, QStringLiteral("AB2501310123"));
    EXPECT_EQ(f->rzeUniqueId->text(), QStringLiteral("2501310123"));
    EXPECT_EQ(f->UniqueId.Date, QStringLiteral("250131"));
    EXPECT_EQ(f->UniqueId.Rndm, QStringLiteral("0123"));
    EXPECT_EQ(f->elPath->text(), spoolFile(QStringLiteral("iVAZ_250131_123.XML")));
    EXPECT_FALSE(ivazLightRed(f->rzeUniqueId));
    EXPECT_TRUE(executable(*f));
    // A letter after a digit: light red, Execute off, nothing else changes.
    QTest::keyClick(f->rzeUniqueId, Qt::Key_X);
    // The faulty text stays in the field for the user to correct, while the path keeps the name of
    // the last accepted identifier. Letters in front of the digits were dropped above; one behind
    // them is an error.
    EXPECT_EQ(f->rzeUniqueId->text(), QStringLiteral("2501310123X"));
    EXPECT_TRUE(ivazLightRed(f->rzeUniqueId));
    EXPECT_FALSE(executable(*f));
    EXPECT_EQ(f->elPath->text(), spoolFile(QStringLiteral("iVAZ_250131_123.XML")));
    // Too short to name a file.
    ivazTypeInto(f->rzeUniqueId, QStringLiteral("123"));
    EXPECT_TRUE(ivazLightRed(f->rzeUniqueId));
    EXPECT_FALSE(executable(*f));
    ivazTypeInto(f->rzeUniqueId, QStringLiteral("2404300001"));
    EXPECT_TRUE(executable(*f));
    // A name typed without "iVAZ_" stays on identifier changes.
    ivazTypeInto(f->elPath, spoolFile(QStringLiteral("vaz.xml")));
    ivazTypeInto(f->rzeUniqueId, QStringLiteral("2404300002"));
    EXPECT_EQ(f->elPath->text(), spoolFile(QStringLiteral("vaz.xml")));
}

TEST_F(iVazSendFormTest, ExecuteWantsAKindAStatusAndAWindow)
{
    auto f = open();
    f->show();
    // A check box reacts to clicks on its mark and caption, not on the empty room to the right of
    // them, so the click goes four pixels from the left edge instead of the middle.
    QTest::mouseClick(f->cbInvcEmbarq, Qt::LeftButton, {}, QPoint(4, f->cbInvcEmbarq->height() / 2));
    EXPECT_FALSE(executable(*f));
    QTest::mouseClick(f->cbInvcTax, Qt::LeftButton, {}, QPoint(4, f->cbInvcTax->height() / 2));
    EXPECT_TRUE(executable(*f));
    for (QCheckBox* b : {f->cbInvcForward, f->cbInvcReturned})
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    // Forward and Returned were the last statuses ticked, so none is left now; ticking Moved shows
    // that any single one will do.
    EXPECT_FALSE(executable(*f));
    QTest::mouseClick(f->cbInvcMoved, Qt::LeftButton, {}, QPoint(4, f->cbInvcMoved->height() / 2));
    EXPECT_TRUE(executable(*f));
    // The window starts on 1 April. An end on 31 March lies before it and turns Execute off, while
    // an end on 1 April gives a window of one day, which is allowed.
    ivazTypeDate(f->dtInvcToDate, QDate(2024, 3, 31));
    EXPECT_FALSE(executable(*f));
    ivazTypeDate(f->dtInvcToDate, QDate(2024, 4, 1));
    EXPECT_TRUE(executable(*f));
}

TEST_F(iVazSendFormTest, FolderPickerAndLookup)
{
    auto f = open();
    f->show();
    QTemporaryDir other;
    QStringList seen;
    // Answers in place of the folder dialog and runs while the pick is open, which makes it the
    // one place to check that the form is disabled and refuses to close meanwhile.
    vx::setFolderAnswerer([&](const QString& aTitle, const QString& aStart) {
        seen << aTitle << aStart;
        EXPECT_FALSE(f->GroupBox1->isEnabled());
        EXPECT_FALSE(f->close());
        return other.path();
    });
    f->elPath->RightButton()->trigger();
    EXPECT_EQ(seen, QStringList({"i.VAZ ataskaitos katalogas", install.spool()}));
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    // The pick replaces the folder alone; the file name formed from the identifier stays.
    EXPECT_EQ(f->elPath->text(), other.path() + QDir::separator() + QStringLiteral("iVAZ_240430_007.XML"));
    // Not remembered: a new dialog offers the spool folder.
    EXPECT_EQ(open()->elPath->text(), spoolFile(QStringLiteral("iVAZ_240430_007.XML")));

    // Added after the dialog was opened, so the lookup has to read the files when it is called up.
    // Row 0 is then VZ-0012 and row 1 this one.
    addWaybill("VZ-0020", 20240420, "AUTO");
    f->elToInvoice->RightButton()->trigger();
    TLookupListView* list = f->LookupFromInvoice;
    ASSERT_TRUE(list->browsing());
    EXPECT_FALSE(f->gbInvoices->isVisible());
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Nr."));
    ASSERT_GE(list->model()->rowCount(), 2);
    list->selectRow(1);
    // The save button ends the browsing and hands the selected row to the field that called the
    // list; the same list serves the date button further down.
    f->ClickNavButton(bbiSAVE);
    EXPECT_FALSE(list->browsing());
    EXPECT_TRUE(f->gbInvoices->isVisible());
    EXPECT_EQ(f->elToInvoice->text(), QStringLiteral("VZ-0020"));
    // The date button writes the pick's date into the window and the identifier follows.
    QTest::mouseClick(f->sbInvcToDate, Qt::LeftButton);
    ASSERT_TRUE(list->browsing());
    list->selectRow(1);
    f->ClickNavButton(bbiSAVE);
    EXPECT_EQ(f->dtInvcToDate->Date(), QDate(2024, 4, 20));
    EXPECT_EQ(f->rzeUniqueId->text(), QStringLiteral("2404200007"));
}

TEST_F(iVazSendFormTest, RunWritesTheFileAndItsTree)
{
    auto f = open();
    f->show();
    f->rzdtTimeOfDispatch->setTime(QTime(7, 5));
    execute(*f);
    const QString file = spoolFile(QStringLiteral("iVAZ_240430_007.XML"));
    ASSERT_TRUE(QFile::exists(file)) << boxes.texts().join('\n').toStdString();
    EXPECT_EQ(vxtest::schemaErrors(file, vx::iVazSchema), QString());
    EXPECT_EQ(f->lStatus->text(),
              QStringLiteral("1 išrašytų važtaraščių  i.VAZ duomenys sėkmingai perkelti į failą ") + file);
    // The line is read whole, the file's name at its end included: it wraps within the window.
    QCoreApplication::processEvents();
    // Measures the text wrapped at the label's width with practically unlimited height, then
    // compares with the room there is. The events processed before it let the layout settle, or
    // the old size would be measured.
    const QRect room = f->lStatus->contentsRect();
    const QRect needed = f->lStatus->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap,
                                                                f->lStatus->text());
    EXPECT_LE(needed.width(), room.width());
    EXPECT_LE(needed.height(), room.height()) << "the status line cuts its text";
    EXPECT_TRUE(executable(*f));
    ASSERT_EQ(vxtest::topRows(f->tvXML), 1);
    EXPECT_EQ(vxtest::rowText(vxtest::topRow(f->tvXML)), QStringLiteral("iVAZFile"));
    const QStringList texts = ivazTreeTexts(f->tvXML);
    // Dispatched today at the time given; the waybill is dated the 10th, so it leaves that day.
    for (const char* caption : {"FileVersion = \"iVAZ1.3.3\"", "LocalTransportDocumentNumber = \"0012\"",
                                "TimeOfDispatch = \"2024-04-10T07:05:00\"", "IdentityOfTransportUnits = \"ABC123\""})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(caption))) << caption;
    // Saves a picture when the variable names a folder; no check depends on it.
    if (const QByteArray shots = qgetenv("VX_SCREENSHOT_DIR"); !shots.isEmpty()) {
        f->raise();
        QApplication::processEvents();
        f->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/iVazSendForm-after-run.png"));
    }
}

// Starting on the 11th leaves out the waybill of the 10th by one day. The end of the window is
// unchanged, and so is the file name. The file must still satisfy the schema, and the status line
// keeps its text from during the run.
TEST_F(iVazSendFormTest, RunWithoutAWaybillWritesTheDescriptionAndSaysSo)
{
    auto f = open();
    f->show();
    ivazTypeDate(f->dtInvcFrDate, QDate(2024, 4, 11));
    execute(*f);
    const QString file = spoolFile(QStringLiteral("iVAZ_240430_007.XML"));
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(vxtest::schemaErrors(file, vx::iVazSchema), QString());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nerasta nei vieno  įrašo, tenkinančio sąlygą.")});
    EXPECT_EQ(f->lStatus->text(), QStringLiteral("duomenys keliami į i.VAZ"));
    EXPECT_FALSE(ivazTreeTexts(f->tvXML).contains(QStringLiteral("TransportDocuments")));
}

// The fixture's waybill is sound and the added one names a vehicle note that does not exist. One
// such waybill refuses the whole run, so the sound one must not be written alone.
TEST_F(iVazSendFormTest, AFailedRunLeavesNoFile)
{
    addWaybill("VZ-0013", 20240411, "NERA");
    auto f = open();
    f->show();
    execute(*f);
    EXPECT_FALSE(QFile::exists(spoolFile(QStringLiteral("iVAZ_240430_007.XML"))));
    // Hidden files are listed too, so a temporary file left in the spool folder fails the test as
    // well as a half-written result.
    EXPECT_EQ(QDir(install.spool()).entryList(QDir::Files | QDir::Hidden), QStringList());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().at(0).contains(QStringLiteral("Užrašų kodas NERA"))) << qPrintable(boxes.texts().at(0));
    EXPECT_EQ(vxtest::topRows(f->tvXML), 0);
    // Execute is on again after the failure, so the user can mend the note and repeat the run in
    // the same dialog.
    EXPECT_TRUE(executable(*f));
}

}  // namespace
