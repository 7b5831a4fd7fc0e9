// The customer browser of the customer-lookup dialog base, driven through a small dialog
// with one customer edit per Tag, and the customer list dialog over a loaded company with
// a printer that writes a PDF file.
#include "ledger/CustForm.h"
#include "ledger/CustPrnt.h"

#include "data/Cust_Dat.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "shell/ReportPreview.h"
#include "support/BtrieveFault.h"
#include "support/LoadedCompany.h"
#include "support/LookupText.h"
#include "support/MessageBoxRecorder.h"
#include "support/QtPrint.h"
#include "support/ViewerFiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QPageLayout>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <array>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// A dialog with a customer edit for each Tag 0..5 and a box docked at its bottom.
class TCustEdits : public TCustForm {
public:
    // Builds the controls before ControlsBuilt, which is called last so that the base meets a
    // finished dialog. Each edit gets its Tag before it is bound, and its place in edits is equal
    // to that Tag.
    explicit TCustEdits(QWidget* aOwner)
        : TCustForm(aOwner, QStringLiteral("TCustEdits"), {bbiPREV, bbiEDIT, bbiSAVE, bbiCANCEL, _bbiEXIT})
    {
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("GroupBox1"));
        auto* v = new QVBoxLayout(box);
        for (int tag = 0; tag < int(edits.size()); ++tag) {
            edits[std::size_t(tag)] = new TLookupEdit(box);
            vx::setControlTag(edits[std::size_t(tag)], tag);
            BindCustomerEdit(edits[std::size_t(tag)]);
            v->addWidget(edits[std::size_t(tag)]);
        }
        bottom = new QGroupBox(box);
        // The browser needs the room of a box docked at the bottom: it sets this property to
        // alCustom while open and must put alBottom back when it closes.
        bottom->setProperty(kAlignProperty, QStringLiteral("alBottom"));
        v->addWidget(bottom);
        ControlsBuilt();
        // The dialogs are locals on the stack, so a delete on close would free memory that was
        // never allocated on the heap.
        setAttribute(Qt::WA_DeleteOnClose, false);  // the tests own it
        // Enabled from the start, so the tests can see the browser disable the button and enable
        // it again.
        sBtns[bbiEDIT]->setEnabled(true);
        // The column widths are scaled from a base width of 642 to the dialog's, so the 500 here
        // enters the expected widths.
        resize(500, 300);
        // Records one entry for each closing of the browser, whether by pick or by going back. The
        // tests count these and expect none where nothing was opened.
        OnPaint = [this](QObject* sender) { painted << sender; };
    }

    std::array<TLookupEdit*, 6> edits{};
    QGroupBox* bottom = nullptr;
    QList<QObject*> painted;
};

class CustFormTest : public ::testing::Test {
protected:
    // The title of main ends up in the title of the report viewer, and card is a child of main so
    // that a dialog opened from card finds main as its top window.
    CustFormTest()
    {
        main.setWindowTitle(QStringLiteral("Bandymas"));
        card = new QWidget(&main);
        cust.Open();
        printedFile = company.install.root() + QStringLiteral("/printed.pdf");
        // Printing goes to a PDF file in the company's folder and needs no printer on the machine.
        vx::setReportPrinterFactory([this] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(printedFile);
            return printer;
        });
    }
    // The factory captures this fixture, so it is taken out before the fixture's members
    // disappear.
    ~CustFormTest() override { vx::setReportPrinterFactory({}); }

    // Inserts one customer. Codes go in as raw bytes and names as converted text. The VAT code is
    // LT with the register code after it, so an empty register leaves plain LT.
    void add(const char* aCode, const QString& aName, const char* aRegister, const char* aProperty,
             const QString& aAddress = {})
    {
        auto& c = *static_cast<customer_record_type*>(cust.Data());
        // The handle reuses one record buffer, and without clearing, fields of the previous
        // customer would enter the next.
        std::memset(&c, 0, sizeof c);
        c.Code.setRaw(aCode);
        c.Name.setText(aName);
        c._Register.setRaw(aRegister);
        c.Proprty.setRaw(aProperty);
        c.newVATRegisterCode.setRaw(QByteArray("LT") + aRegister);
        c.Location.Address[0].setText(aAddress);
        // A customer with a street also gets the town, which the lists join as "Gatvė 1, Vilnius";
        // without a street both stay empty.
        c.Address22[0].setText(aAddress.isEmpty() ? QString() : QStringLiteral("Vilnius"));
        cust.InsertRecord();
    }
    // The codes, names and register numbers sort differently: by name UAB2 comes first, then UAB3
    // and UAB1. UAB3 has neither register number nor property, which covers empty key values.
    void addThree()
    {
        add("UAB1", QStringLiteral("Šilas"), "300", "PIRK", QStringLiteral("Gatvė 1"));
        add("UAB2", QStringLiteral("Ąžuolas"), "100", "PARD");
        add("UAB3", QStringLiteral("Berželis"), "", "");
    }

    // Enough customers for a build that lets events through more than once.
    void addMany(int aCount)
    {
        // Numbering from 100 keeps the codes at the same length, so for 30 customers they run from
        // K100 to K129 and sort in the order they were added.
        for (int i = 0; i < aCount; ++i)
            add(QByteArray("K") + QByteArray::number(100 + i), QStringLiteral("Klientas %1").arg(i), "", "");
    }

    static QString cell(const TLookupListView* view, int row, int column)
    {
        return view->model()->data(view->model()->index(row, column)).toString();
    }
    static QStringList captions(const TLookupListView* view)
    {
        QStringList out;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            out << view->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // The report viewers the main form owns.
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }

    // The company comes first because cust opens a file within it. Members are destroyed in
    // reverse, so main, with any viewers it still owns, goes before the file handle and the
    // company.
    vxtest::LoadedCompany company;
    vxtest::MessageBoxRecorder boxes;
    TVexaBtrieve cust{dbCUST};
    QString printedFile;
    QWidget main;
    QWidget* card = nullptr;  // the customers form that opens the list dialog
};

// Tags 1 to 4 stand for the customer file's keys 1 to 4: code, name, register number and property.
// One form serves the four cases in turn, so whatever a closing browser fails to restore shows up
// in the next case.
TEST_F(CustFormTest, EachTagBrowsesItsKeyFromTheEditsTextAndWritesItsField)
{
    addThree();
    TCustEdits f(nullptr);
    TLookupListView* view = f.LookupFromCustomer;
    // Opening the browser can change the dialog's size and its minimum, so both are remembered to
    // prove that closing puts them back.
    const QSize sizeBefore = f.size();
    const QSize minimumBefore = f.minimumSize();
    // The start text need not be complete: the browser stops at the first key not below it. "Be"
    // leads to Berželis, "3" to 300, and "PI" passes PARD and stops at PIRK. The captions show
    // that the key's own column moves to the front.
    const struct {
        int tag;
        QString start;
        QStringList captions;
        int firstWidth;     // base width of the key's own column
        QString chosen;     // the selected row's first column, and what the pick writes
        QString codeCell;   // the selected row's code column
    } cases[] = {
        {1, "UAB2", {"Vardas", "Požymis", "Pavadinimas", "Įm.kodas", "PVM kodas", "Tel.", "Adresas"}, 90, "UAB2", "UAB2"},
        {2, "Be", {"Pavadinimas", "Požymis", "Vardas", "Įm.kodas", "PVM kodas", "Tel.", "Adresas"}, 120, "Berželis",
         "UAB3"},
        {3, "3", {"Įm.kodas", "Vardas", "Požymis", "Pavadinimas", "PVM kodas", "Tel.", "Adresas"}, 90, "300", "UAB1"},
        {4, "PI", {"Požymis", "Vardas", "Pavadinimas", "Įm.kodas", "PVM kodas", "Tel.", "Adresas"}, 70, "PIRK", "UAB1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        TLookupEdit* edit = f.edits[std::size_t(c.tag)];
        edit->setText(c.start);
        edit->RightButton()->trigger();
        ASSERT_TRUE(f.CustomerLookupOpen());
        EXPECT_TRUE(view->isVisibleTo(&f));
        EXPECT_EQ(view->parentWidget(), f.gb);
        EXPECT_EQ(captions(view), c.captions);
        // The code column changes place with the key: it is first for Tag 1, third for Tag 2 and
        // second for Tags 3 and 4, so it is found by its caption.
        const int codeColumn = int(c.captions.indexOf(QStringLiteral("Vardas")));
        // Integer division cuts the scaled width: 90 * 500 / 642 is 70, 120 gives 93, 70 gives 54,
        // and the address column with 200 gives 155.
        EXPECT_EQ(view->columnWidth(0), c.firstWidth * 500 / 642);
        EXPECT_EQ(view->columnWidth(6), 200 * 500 / 642);
        const int row = view->selectedRow();
        EXPECT_EQ(cell(view, row, 0), c.chosen);
        EXPECT_EQ(cell(view, row, codeColumn), c.codeCell);
        // UAB1 is the one customer of the three that has an address to show.
        if (c.codeCell == QStringLiteral("UAB1")) {
            EXPECT_EQ(cell(view, row, 6), QStringLiteral("Gatvė 1, Vilnius"));
        }
        EXPECT_EQ(f.cNo, c.tag);
        EXPECT_EQ(f.cKey.number(), c.tag);
        // The form remembers the bottom box by its index among the group boxes, and -1 after
        // closing means that none is displaced.
        EXPECT_EQ(f.jBottom, f.findChildren<QGroupBox*>().indexOf(f.bottom));
        EXPECT_EQ(f.bottom->property(TCustForm::kAlignProperty).toString(), QStringLiteral("alCustom"));
        EXPECT_EQ(f.Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));
        EXPECT_FALSE(f.Button(bbiEDIT)->isEnabled());
        // While the browser is open the dialog may not become narrower than its button panel with
        // 16 pixels added.
        EXPECT_EQ(f.minimumWidth(), f.NavPanel->width() + 16);

        // Another edit's button while the browser is open changes nothing.
        f.edits[std::size_t(c.tag % 4 + 1)]->RightButton()->trigger();
        // The other edit is that of the next Tag, with 4 going round to 1. Active must stay with
        // the edit that opened the browser, or the pick would be written to the wrong field.
        EXPECT_EQ(f.Active, edit);

        f.Button(bbiSAVE)->click();  // "Pasirinkti"
        EXPECT_FALSE(f.CustomerLookupOpen());
        EXPECT_FALSE(view->isVisibleTo(&f));
        EXPECT_EQ(edit->text(), c.chosen);
        EXPECT_EQ(f.Button(bbiSAVE)->toolTip(), QStringLiteral("Išsaugoti"));
        // The form is not in edit mode, so the pick leaves nothing to save: the button is disabled
        // again and editing is offered as before.
        EXPECT_FALSE(f.Button(bbiSAVE)->isEnabled());
        EXPECT_TRUE(f.Button(bbiEDIT)->isEnabled());
        EXPECT_EQ(f.jBottom, -1);
        EXPECT_EQ(f.bottom->property(TCustForm::kAlignProperty).toString(), QStringLiteral("alBottom"));
        EXPECT_EQ(f.size(), sizeBefore);
        EXPECT_EQ(f.minimumSize(), minimumBefore);
    }
    EXPECT_EQ(f.painted, (QList<QObject*>{&f, &f, &f, &f}));
}

TEST_F(CustFormTest, APickMarksTheFormChangedOnlyWhileEditing)
{
    addThree();
    TCustEdits f(nullptr);
    TLookupEdit* edit = f.edits[1];

    // No mode has been set here, so the form is just being looked at. The text is written, but
    // neither the edit nor the form counts as changed.
    edit->setText(QStringLiteral("UAB3"));
    f.sbCustomerClick(edit);
    f.Button(bbiSAVE)->click();
    EXPECT_EQ(edit->text(), QStringLiteral("UAB3"));
    EXPECT_FALSE(edit->isModified());
    EXPECT_FALSE(f.ChangesPending);
    EXPECT_FALSE(f.Button(bbiSAVE)->isEnabled());

    f.ldMode = ldEDIT;
    edit->setText(QStringLiteral("UAB1"));
    f.sbCustomerClick(edit);
    // Going back in edit mode leaves the form unchanged, so a later pending change can come from
    // the pick alone.
    f.Button(bbiCANCEL)->click();  // "Grįžti": nothing is written
    EXPECT_EQ(edit->text(), QStringLiteral("UAB1"));
    EXPECT_FALSE(f.ChangesPending);
    EXPECT_FALSE(f.Button(bbiSAVE)->isEnabled());

    // The row picked is the one whose code the edit already holds. A pick in edit mode marks the
    // form changed even when the text stays the same.
    f.sbCustomerClick(edit);
    f.Button(bbiSAVE)->click();
    EXPECT_EQ(edit->text(), QStringLiteral("UAB1"));
    EXPECT_TRUE(edit->isModified());
    EXPECT_TRUE(f.ChangesPending);
    EXPECT_TRUE(f.Button(bbiSAVE)->isEnabled());
    EXPECT_EQ(f.painted.size(), 3);
}

TEST_F(CustFormTest, ARowDeletedMeanwhileWritesAnEmptyText)
{
    addThree();
    TCustEdits f(nullptr);
    TLookupEdit* edit = f.edits[2];
    edit->setText(QStringLiteral("Be"));
    f.sbCustomerClick(edit);
    ASSERT_EQ(cell(f.LookupFromCustomer, f.LookupFromCustomer->selectedRow(), 0), QStringLiteral("Berželis"));

    // Another handle goes to the selected row's file position and deletes the record, as a second
    // user could. The list still shows the row.
    ASSERT_TRUE(cust.GetDirect(f.LookupFromCustomer->selectedPosition()));
    cust.DeleteRecord();
    // The pick reads the record again and does not take the text of the cell, so a missing record
    // gives an empty text. The browser closes as usual and no message appears.
    f.LookupFromCustomer->OnDblClick(f.LookupFromCustomer);
    EXPECT_EQ(edit->text(), QString());
    EXPECT_FALSE(f.CustomerLookupOpen());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(CustFormTest, OtherTagsAndSendersOpenNothing)
{
    addThree();
    TCustEdits f(nullptr);
    // A plain line edit with a valid Tag: the Tag does not suffice, the sender must also be a
    // lookup edit.
    QLineEdit plain;
    vx::setControlTag(&plain, 1);
    // Tags 0 and 5 lie just outside the range of keys, and a null sender must be ignored as well.
    // After each attempt the buttons and the bottom box have to be as they were.
    for (QObject* sender : {static_cast<QObject*>(f.edits[0]), static_cast<QObject*>(f.edits[5]),
                            static_cast<QObject*>(&plain), static_cast<QObject*>(nullptr)}) {
        f.sbCustomerClick(sender);
        EXPECT_FALSE(f.CustomerLookupOpen());
        EXPECT_FALSE(f.LookupFromCustomer->isVisibleTo(&f));
        EXPECT_EQ(f.Button(bbiSAVE)->toolTip(), QStringLiteral("Išsaugoti"));
        EXPECT_TRUE(f.Button(bbiEDIT)->isEnabled());
        EXPECT_EQ(f.jBottom, -1);
        EXPECT_EQ(f.bottom->property(TCustForm::kAlignProperty).toString(), QStringLiteral("alBottom"));
    }
    f.edits[0]->RightButton()->trigger();  // the button the edit shows does nothing either
    EXPECT_FALSE(f.CustomerLookupOpen());
    EXPECT_TRUE(f.painted.isEmpty());
}

// ---- the customer list ----

TEST_F(CustFormTest, TheKeysOpenMoveAndPickAndEscLeavesWhatWasTyped)
{
    addThree();
    TCustEdits f(nullptr);
    f.ldMode = ldEDIT;
    // Focus is given only within an active window, so the dialog has to be shown and activated
    // before the key presses.
    f.show();
    QApplication::setActiveWindow(&f);
    TLookupListView* view = f.LookupFromCustomer;
    TLookupEdit* edit = f.edits[1];
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("UAB1"));

    // F5 opens the browser and moves the focus into the list. The arrow and Return keys are
    // therefore sent to the view.
    QTest::keyClick(edit, Qt::Key_F5);
    ASSERT_TRUE(f.CustomerLookupOpen());
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(vxtest::chosenCell(view), QStringLiteral("UAB1"));
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(vxtest::chosenCell(view), QStringLiteral("UAB2"));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(f.CustomerLookupOpen());
    EXPECT_FALSE(view->isVisibleTo(&f));
    EXPECT_EQ(edit->text(), QStringLiteral("UAB2"));
    EXPECT_TRUE(f.ChangesPending);
    EXPECT_TRUE(f.Button(bbiSAVE)->isEnabled());
    EXPECT_EQ(f.Button(bbiSAVE)->toolTip(), QStringLiteral("Išsaugoti"));

    // Esc is the list's: the form stays, and so does the edit's text.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F5);
    ASSERT_TRUE(f.CustomerLookupOpen());
    // Moves on to UAB3 first, so the edit still reading UAB2 proves that Esc discarded the
    // selection.
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(f.CustomerLookupOpen());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("UAB2"));
    EXPECT_EQ(f.bottom->property(TCustForm::kAlignProperty).toString(), QStringLiteral("alBottom"));

    // A double click picks the row it lands on.
    f.edits[2]->setFocus();
    QTest::keyClick(f.edits[2], Qt::Key_F5);
    ASSERT_TRUE(f.CustomerLookupOpen());
    QCoreApplication::processEvents();  // the list fills its rows once laid out
    // The row is looked up by its text, since the edit was empty and gives no start row. A result
    // below 0 means that it was not found.
    const int row = vxtest::rowReading(view, 0, QStringLiteral("Ąžuolas"));
    ASSERT_GE(row, 0);
    vxtest::doubleClickRow(view, row);
    EXPECT_FALSE(f.CustomerLookupOpen());
    EXPECT_EQ(f.edits[2]->text(), QStringLiteral("Ąžuolas"));
    EXPECT_EQ(f.painted.size(), 3);
}

TEST_F(CustFormTest, TheModalDialogListsEveryoneWithItsDefaultRangesInAViewerOfTheMainForm)
{
    addThree();
    // Added last but first by code, so a list starting with UAB0 shows that the order comes from
    // the key and not from the sequence of insertion.
    add("UAB0", QStringLiteral("Zuikis"), "", "", QStringLiteral("Kelias 2"));
    ASSERT_NE(RegisteredDialog(QStringLiteral("TCustomerPrintForm")), nullptr);

    QPointer<TCustomerPrintForm> shown;
    QStringList defaults;
    int result = -1;
    // RunCustomerPrint does not return until the dialog closes, so the dialog is driven from a
    // zero timer that fires in its event loop.
    QTimer::singleShot(0, &main, [&] {
        // Null when no such modal dialog is up. The defaults then stay empty, and the size check
        // after the call reports it.
        shown = qobject_cast<TCustomerPrintForm*>(QApplication::activeModalWidget());
        if (!shown)
            return;
        for (TLookupEdit* e : {shown->elFrCode, shown->elToCode, shown->elFrName, shown->elToName, shown->elFrRegister,
                               shown->elToRegister, shown->elFrProperty, shown->elToProperty})
            defaults << e->text();
        // The result is caught from the signal, because the dialog deletes itself and can't be
        // asked later.
        QObject::connect(shown, &QDialog::finished, &main, [&](int r) { result = r; });
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("Spausdinti"));
        EXPECT_EQ(shown->rgSortButtons->checkedId(), 0);
        EXPECT_EQ(shown->Button(bbiCOPY)->toolTip(), QStringLiteral("Vykdyti"));
        shown->Button(bbiCOPY)->click();
    });
    vx::RunCustomerPrint(card);
    ASSERT_EQ(defaults.size(), 8) << "the dialog was not modal";
    // The ranges start out with the lowest and highest value of each key, so the default run
    // leaves nobody out. Empty register numbers and properties sort first, which makes those two
    // lower limits empty; by name, Zuikis comes after Šilas.
    EXPECT_EQ(defaults, (QStringList{"UAB0", "UAB3", QStringLiteral("Ąžuolas"), "Zuikis", "", "300", "", "PIRK"}));
    // The dialog is deleted later through the event loop, so the test lets events run until the
    // pointer is null, for at most a minute.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }, 60000));
    EXPECT_EQ(result, vx::mrOk);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();

    ASSERT_EQ(viewers().size(), 1);
    TReportForm* v = viewers().front();
    EXPECT_EQ(v->parentWidget(), &main);
    EXPECT_EQ(v->ReportNo, 1049);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Klientai (Bandymas)"));
    EXPECT_TRUE(v->isVisible());
    EXPECT_FALSE(v->PrintPreview1->DirectPrint);
    QStringList listed;
    // The last row of the grid holds no customer and is left out; the title grid below is counted
    // in the same way.
    for (int r = 0; r < v->sgReportLines.RowCount() - 1; ++r)
        listed << v->sgReportLines.Cells(1, r);
    EXPECT_EQ(listed, (QStringList{"UAB0", "UAB1", "UAB2", "UAB3"}));  // empty registration and property too
    EXPECT_EQ(v->sgReportLines.Cells(7, 0), QStringLiteral("Kelias 2, Vilnius"));
    // The company header comes before the list's own title.
    const int titleRows = v->sgTitle.RowCount() - 1;
    // At least one row of company header has to stand before the list's title, which is the last
    // of the title rows.
    ASSERT_GE(titleRows, 2);
    EXPECT_EQ(v->sgTitle.Cells(0, titleRows - 1), QStringLiteral("KLIENTAI"));
    EXPECT_TRUE(v->Used[0] && v->Used[2]);
    EXPECT_EQ(v->sgNewPage.FixedCols, 1);
    delete v;
}

// The title states none of the ranges: the ranges and the order of a run name its file, so two
// lists of other customers never share one.
TEST_F(CustFormTest, EveryRunOfOtherChoicesWritesAFileOfItsOwn)
{
    addThree();
    vxtest::ViewerFiles files;
    QPointer<TCustomerPrintForm> chosen;
    // The first argument runs the dialog once and returns the exported file, and the list names
    // the choices to compare. Names and limits differ from run to run, and so must the files.
    files.expectOwnFiles(
        [&](const std::function<void()>& aChoose) {
            // Each run gets a new dialog with default ranges, so no choice carries over. The
            // choice is applied after the constructor has filled in the defaults and before the
            // click that starts the list.
            chosen = new TCustomerPrintForm(card);
            aChoose();
            chosen->Button(bbiCOPY)->click();
            return files.exportedFrom(main);
        },
        {
            {"everyone", [] {}},
            {"UAB1 to UAB2", [&] {
                 // The choices hold chosen by reference and so act on the dialog of the current
                 // run, which does not exist yet when they are written down.
                 chosen->elFrCode->setText(QStringLiteral("UAB1"));
                 chosen->elToCode->setText(QStringLiteral("UAB2"));
             }},
            {"by name", [&] { chosen->rgSortButtons->button(1)->setChecked(true); }},
        });
}

TEST_F(CustFormTest, NameRangeUpsideDownShowsTheNothingFoundTextAndNoViewer)
{
    addThree();
    QPointer<TCustomerPrintForm> f = new TCustomerPrintForm(card);
    // Button 1 sorts by name, so the list runs along the name key. Šilas as lower limit and
    // Berželis as upper leave no name between them.
    f->rgSortButtons->button(1)->setChecked(true);
    f->elFrName->setText(QStringLiteral("Šilas"));
    f->elToName->setText(QStringLiteral("Berželis"));
    f->Button(bbiCOPY)->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nerasta nei vieno  įrašo, tenkinančio sąlygą.")});
    EXPECT_TRUE(viewers().isEmpty());
    // Finding nothing still ends the dialog: it shows the message, leaves no viewer behind and is
    // deleted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.isNull(); }, 60000));
}

TEST_F(CustFormTest, AnEmptyCustomerFileRaises1020AndShowsNoDialog)
{
    try {
        // No customer has been added, so there are no first and last values to offer as ranges.
        // The call throws instead of returning, and reaching the next line is the failure.
        vx::RunCustomerPrint(card);
        ADD_FAILURE() << "the dialog opened";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1020);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Kliento"))) << e.message().toStdString();
    }
    // Lets pending events run first, so a dialog or message posted for later would be seen by the
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(card->findChildren<TCustomerPrintForm*>().isEmpty());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(CustFormTest, ClosingTheDialogWhileTheListIsBuiltDropsTheViewerToo)
{
    addMany(30);
    QPointer<TCustomerPrintForm> f = new TCustomerPrintForm(card);
    int viewersDuringRun = -1;
    // Fires when the build first lets events through, which is in the middle of the run. That
    // moment needs the 30 customers, as a short list could end before it.
    QTimer::singleShot(0, f, [&] {
        viewersDuringRun = int(viewers().size());
        f->close();  // refused while the list is built: it stops the run
    });
    f->Button(bbiCOPY)->click();
    // The viewer already exists while its list is being built, so stopping the run has to remove
    // it again before the click returns.
    EXPECT_EQ(viewersDuringRun, 1);
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.isNull(); }, 60000));
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

TEST_F(CustFormTest, AFailedReadDuringTheBuildLeavesNoViewerAndTheDialogAsItWas)
{
    addMany(30);
    QPointer<TCustomerPrintForm> f = new TCustomerPrintForm(card);
    f->show();
    {
        // The fault holds within this block alone, so the second run further down reads the file
        // normally.
        vxtest::BtrieveFault fault("read:10:ioerr");
        // Called directly and not through the button, since an exception must not pass through
        // Qt's signal delivery; this way it arrives at the check.
        EXPECT_THROW(f->F10Click(), EBtrieveException);
    }
    EXPECT_TRUE(viewers().isEmpty());
    ASSERT_FALSE(f.isNull());
    // A flag left set would make the dialog refuse another run, so the error path has to reset it
    // and show the panel and button again.
    EXPECT_FALSE(f->inProgress);
    EXPECT_TRUE(f->NavPanel->isVisible());
    EXPECT_TRUE(f->Button(bbiCOPY)->isEnabled());
    f->Button(bbiCOPY)->click();  // and it runs again
    EXPECT_EQ(viewers().size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.isNull(); }, 60000));
}

TEST_F(CustFormTest, WithCtrlTheListIsPrintedWithoutAPreview)
{
    addThree();
    QPointer<TCustomerPrintForm> f = new TCustomerPrintForm(card);
    f->ctrlFlag = true;  // as a key pressed with Ctrl leaves it
    f->Button(bbiCOPY)->click();
    ASSERT_EQ(viewers().size(), 1);
    QPointer<TReportForm> v = viewers().front();
    // The viewer is created as for a preview, but with this flag it prints at once and then closes
    // by itself.
    EXPECT_TRUE(v->PrintPreview1->DirectPrint);
    // Waiting for the viewer to go comes before looking at the file, as the PDF is complete only
    // when printing has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.isNull(); }, 60000));
    EXPECT_TRUE(QFile::exists(printedFile));
    // Existence alone could mean a file that was opened and never written, so its size is checked
    // too.
    EXPECT_GT(QFile(printedFile).size(), 0);
}

}  // namespace
