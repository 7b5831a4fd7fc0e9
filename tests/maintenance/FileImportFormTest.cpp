// The delimited text import as the user meets it: Execute waits for a target, the backup
// answer "Taip" and a file; files of sales invoices and of their lines go in record by record
// (quotes, line ends, empty keys, duplicates stopped or passed over, the lines numbered by the
// record manager), every refusal of the content names the file and its line and leaves the
// books as they were; a close during the run undoes it; a refused right to add changes
// nothing; and each insert or the commit failing in turn, on a company in a folder and on the
// server, leaves the store as it was.
#include "maintenance/FileImp.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "data/Vexa_Dsc.h"
#include "maintenance/StoreSetups.h"
#include "maintenance/ToolRuns.h"
#include "shell/AccessGate.h"
#include "shell/Comps.h"
#include "support/BtrieveFault.h"
#include "support/FaultLoop.h"
#include "support/RunCompany.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace file_import_test {

// These are button ids within the target group, handed to rgDbFileItems->button(). They are also
// the two ids the first test expects to find enabled among 0 to 30.
constexpr int kInvoices = 20;
constexpr int kInvoiceLines = 21;

// What a run leaves: the invoices by number with their dates and buyers, the lines with
// their numbers, invoice and name.
struct StoredInvoice {
    // The order of the fields matters: invoices() and the expected lists fill them by position as
    // number, date, buyer. The date stays in the record's integer form, such as 20240105.
    std::string Code;
    int32_t Date;
    std::string Payee;
    bool operator==(const StoredInvoice&) const = default;
};
// GoogleTest finds this operator through the type's namespace and uses it to print both sides of a
// failed comparison, for example A1/20240105/PIRK.
std::ostream& operator<<(std::ostream& os, const StoredInvoice& i)
{
    return os << i.Code << '/' << i.Date << '/' << i.Payee;
}

// It does not derive from ::testing::Test, so that both a plain fixture and a parameterised one
// can inherit it beside their own GoogleTest base without getting Test twice.
class FileImportFormBase {
protected:
    // The deriving fixture decides which store the company lives on and gives up ownership of it
    // here.
    explicit FileImportFormBase(std::unique_ptr<vxtest::RunCompany> aCompany) : company(std::move(aCompany))
    {
        main.show();
    }
    // The form goes first, while the folder, the main window and the company it may use still
    // exist. If a close has already destroyed it, the QPointer is null and the delete does
    // nothing.
    ~FileImportFormBase() { delete form.data(); }

    TFileImportForm& open()
    {
        // A test may open the window many times, once for each case, so the previous one is
        // removed before its pointer is overwritten.
        delete form.data();
        form = new TFileImportForm(&main);
        // With main as its parent the widget could otherwise be shown inside it; the flag makes it
        // a window of its own.
        form->setWindowFlag(Qt::Window);
        form->show();
        // The clicks that follow are aimed at positions on the screen, so the window has to be
        // shown and laid out first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form, 60000));
        return *form;
    }
    QString write(const QString& aName, const QByteArray& aText)
    {
        // Opened without text mode, so line feeds and carriage returns reach the disk exactly as
        // the case wrote them. The file is closed when f goes out of scope on return, before the
        // form reads it.
        QFile f(folder.filePath(aName));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(aText);
        return f.fileName();
    }
    // On the round mark: a radio button takes no click beyond its text.
    void click(QAbstractButton* aButton)
    {
        QTest::mouseClick(aButton, Qt::LeftButton, {}, QPoint(6, aButton->height() / 2));
    }
    // The target, "Taip" and the file aName of the folder chosen as the user does.
    void choose(int aTarget, const QString& aName, bool aSkipDuplicates = false)
    {
        // The group buttons, the path and the mask are set before the list is searched, because
        // the list is filled from the path and the mask. The backup answer comes last.
        click(form->rgDbFileItems->button(aTarget));
        click(form->rgDuplicatesItems->button(aSkipDuplicates ? TFileImportForm::kSkip : TFileImportForm::kStop));
        form->elPath->setText(folder.path() + u'/');
        form->eName->setText(QStringLiteral("*.@@@"));
        for (int i = 0; i < form->lvFiles->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = form->lvFiles->topLevelItem(i);
            // The column holds the full path, so just its last part is compared. If no row
            // matches, nothing is clicked and no file is chosen.
            if (QFileInfo(item->text(TFileImportForm::colFile)).fileName() == aName) {
                const QRect r = form->lvFiles->visualItemRect(item);
                // visualItemRect gives viewport coordinates, hence the click goes to the viewport
                // and not to the tree widget itself.
                QTest::mouseClick(form->lvFiles->viewport(), Qt::LeftButton, {}, r.center());
            }
        }
        click(form->rgCheckArchiveItems->button(TFileImportForm::kYes));
    }
    bool runEnabled() const { return form->Button(bbiCOPY)->isEnabled(); }
    // mouseClick delivers its events directly, so the run is over when this returns and the
    // callers can check the result at once. A click on a disabled button does nothing, which is
    // why import() checks runEnabled() first.
    void run() { QTest::mouseClick(form->Button(bbiCOPY), Qt::LeftButton); }
    // One import of aText into aTarget: the texts shown.
    QStringList import(int aTarget, const QByteArray& aText, bool aSkipDuplicates = false)
    {
        write(QStringLiteral("sask.@@@"), aText);
        open();
        choose(aTarget, QStringLiteral("sask.@@@"), aSkipDuplicates);
        EXPECT_TRUE(runEnabled());
        // Emptied after the choosing and just before the run, so the texts returned belong to the
        // run alone.
        company->boxes.clear();
        run();
        return company->boxes.texts();
    }
    std::vector<StoredInvoice> invoices()
    {
        std::vector<StoredInvoice> out;
        for (const QByteArray& r : company->records(dbINVC)) {
            invoice_header_record_type h;
            // The bytes are copied into a typed record instead of being read in place, which
            // avoids any question of alignment. Each stored record must be at least sizeof h long.
            std::memcpy(&h, r.constData(), sizeof h);
            out.push_back({h.InvCode.text().toStdString(), h.Date, h.Payee.Code.text().toStdString()});
        }
        // Sorted by number so that the result can be compared directly with expected lists written
        // in that order, whatever order the records came in.
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.Code < b.Code; });
        return out;
    }
    std::vector<invoice_detail_record_type> lines()
    {
        std::vector<invoice_detail_record_type> out;
        for (const QByteArray& r : company->records(dbINLN)) {
            invoice_detail_record_type l;
            std::memcpy(&l, r.constData(), sizeof l);
            // Left in the order read, since the numbering test compares neighbouring records.
            out.push_back(l);
        }
        return out;
    }
    // The whole company as one string: equal dumps before and after a run are how the tests show
    // that nothing was changed.
    std::string dump() { return vxtest::companyDump(*company); }
    // An invoice stored before the run, which a file's "OLD" repeats.
    void insertOld()
    {
        // The braces zero the other fields, so the stored record differs from an empty one in its
        // number alone.
        invoice_header_record_type h{};
        h.InvCode.setText(QStringLiteral("OLD"));
        company->insert(dbINVC, h);
    }
    // Built by the program's own conversion, so the test files need not assume how a date is
    // written.
    static QByteArray date(int32_t aDate) { return IntDate2Str(aDate).toUtf8(); }

    // Declared first and therefore destroyed last, after the windows that work on it.
    std::unique_ptr<vxtest::RunCompany> company;
    QWidget main;
    QTemporaryDir folder;
    // A QPointer because a close may destroy the form during a test; it then reads as null instead
    // of dangling.
    QPointer<TFileImportForm> form;
};

class FileImportForm : public ::testing::Test, public FileImportFormBase {
protected:
    FileImportForm() : FileImportFormBase(std::make_unique<vxtest::RunCompany>()) {}
};

TEST_F(FileImportForm, ExecuteWaitsForATargetTheBackupAnswerAndAFile)
{
    write(QStringLiteral("a.@@@"), "A1\n");
    write(QStringLiteral("b.txt"), "B1\n");
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Failų importas"));
    EXPECT_EQ(form->eName->text(), QStringLiteral("*.@@@"));
    EXPECT_EQ(form->eDelimiter->text(), QStringLiteral("@"));
    EXPECT_EQ(form->Button(bbiCOPY)->toolTip(), QStringLiteral("Vykdyti"));
    EXPECT_FALSE(form->Button(bbiSAVE)->isEnabled());
    EXPECT_FALSE(form->Button(bbiCANCEL)->isEnabled());
    ASSERT_EQ(form->rgDbFileItems->buttons().size(), 31);
    // Ids 0 to 30 are all looked at: 20 and 21 must be enabled and the other 29 disabled.
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(form->rgDbFileItems->button(i)->isEnabled(), i == kInvoices || i == kInvoiceLines) << i;
    EXPECT_EQ(form->rgDbFileItems->button(kInvoices)->text(), QStringLiteral("Sąskaitos"));
    EXPECT_EQ(form->rgDbFileItems->button(kInvoiceLines)->text(), QStringLiteral("Sąskaitų eilutės"));
    EXPECT_FALSE(runEnabled());

    form->elPath->setText(folder.path() + u'/');
    ASSERT_EQ(form->lvFiles->topLevelItemCount(), 1) << "only the files of the mask";
    EXPECT_EQ(form->lvFiles->topLevelItem(0)->text(TFileImportForm::colFile), folder.filePath(QStringLiteral("a.@@@")));
    click(form->rgDbFileItems->button(kInvoices));
    QTest::mouseClick(form->lvFiles->viewport(), Qt::LeftButton, {},
                      form->lvFiles->visualItemRect(form->lvFiles->topLevelItem(0)).center());
    EXPECT_EQ(form->sFileName->text(), folder.filePath(QStringLiteral("a.@@@")));
    EXPECT_FALSE(runEnabled()) << "until the backup answer is \"Taip\"";
    // With target and file chosen, the colour marks the backup answer as what is still missing; it
    // has to go once "Taip" is given.
    EXPECT_EQ(form->rgCheckArchive->palette().color(QPalette::Window), QColor(0xFA, 0xE0, 0xE0));
    click(form->rgCheckArchiveItems->button(TFileImportForm::kYes));
    EXPECT_TRUE(runEnabled());
    EXPECT_NE(form->rgCheckArchive->palette().color(QPalette::Window), QColor(0xFA, 0xE0, 0xE0));
    // Taking the answer back must disable the button again, so the condition is followed both ways
    // and not just met once.
    click(form->rgCheckArchiveItems->button(TFileImportForm::kNo));
    EXPECT_FALSE(runEnabled());
}

TEST_F(FileImportForm, InvoiceFilesGoInRecordByRecord)
{
    const QByteArray d1 = date(20240105), d2 = date(20240210);
    struct Case {
        const char* name;
        QByteArray text;
        bool skip;
        std::vector<StoredInvoice> stored;
    };
    // The quoting mark is the "@" the form opens with, so @A,1@ is one field. Fields go by
    // position: number, date, TransNo, one left empty here, then the buyer's code, which makes
    // PIRK the fifth. In the duplicate case A1 comes with 20240105 and then 20240210, and the
    // first date must remain.
    const Case cases[] = {
        {"a quoted comma is part of the number", "@A,1@," + d1 + "\n", false, {{"A,1", 20240105, ""}}},
        {"carriage returns are passed over", "A1," + d1 + ",0,,PIRK\r\nA2," + d2 + "\r\n", false,
         {{"A1", 20240105, "PIRK"}, {"A2", 20240210, ""}}},
        {"trailing blanks are cut, leading ones kept", "A1  ," + d1 + ",0,,  PIRK \t\n", false,
         {{"A1", 20240105, "  PIRK"}}},
        {"a line with an empty number is passed over", "A1," + d1 + "\n," + d2 + "\nA2," + d2 + "\n", false,
         {{"A1", 20240105, ""}, {"A2", 20240210, ""}}},
        {"a blank line inserts nothing", "A1," + d1 + "\n\n\r\nA2," + d2 + "\n", false,
         {{"A1", 20240105, ""}, {"A2", 20240210, ""}}},
        {"a last line without its line feed keeps its last field", "A1," + d1 + "\nA2," + d2, false,
         {{"A1", 20240105, ""}, {"A2", 20240210, ""}}},
        {"a duplicate passed over keeps the first", "A1," + d1 + "\nA1," + d2 + "\nA2," + d2 + "\n", true,
         {{"A1", 20240105, ""}, {"A2", 20240210, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse A1 and A2. Without emptying the file, the third case would meet the A1
        // of the second as a duplicate and stop.
        company->clearFile(dbINVC);
        EXPECT_EQ(import(kInvoices, c.text, c.skip), QStringList());
        EXPECT_EQ(invoices(), c.stored);
        EXPECT_TRUE(form->im_OK->isVisible());
        EXPECT_FALSE(form->imSTOP->isVisible());
        // The title still shows the import after it has ended, unlike a run refused before it
        // began.
        EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Importuojame duomenis (")));
    }
}

TEST_F(FileImportForm, InvoiceLinesAreNumberedByTheRecordManager)
{
    // The first field is the record's own number, given as 77 on both lines to show that it is not
    // taken over. The third is LineNo and the seventh the item's name, quoted on the last line
    // because it holds a comma.
    const QByteArray text = "77,A1,1,,,,Prekė\n\n77,A1,2,,,,@Kita, antra@\n";
    // The literal holds "ė" as two UTF-8 bytes. The file gets the single byte EB instead, and the
    // import has to turn it back into the same letter.
    EXPECT_EQ(import(kInvoiceLines, QByteArray(text).replace("ė", "\xEB")), QStringList());
    const std::vector<invoice_detail_record_type> stored = lines();
    ASSERT_EQ(stored.size(), 2u) << "the blank line inserted nothing";
    EXPECT_NE(stored[0].No, 77);
    // The numbers given must rise in the order of the file; their actual values are left open.
    EXPECT_GT(stored[1].No, stored[0].No);
    EXPECT_EQ(stored[0].Item.Name.text(), QStringLiteral("Prekė"));
    EXPECT_EQ(stored[1].Item.Name.text(), QStringLiteral("Kita, antra"));
    EXPECT_EQ(stored[1].LineNo, 2);
    EXPECT_EQ(stored[1].InvCode.text(), QStringLiteral("A1"));
}

TEST_F(FileImportForm, ARefusedContentNamesTheFileAndTheLineAndChangesNothing)
{
    // Stored before the dump is taken, so OLD is part of the state each refused run must leave.
    insertOld();
    company->file(dbINLN);  // made empty on its first opening, as the run would
    company->closeFiles();
    const std::string before = dump();
    // Taken from the record description, so the case follows the layout: N commas after A1 make N
    // + 1 fields, one more than allowed.
    const int invoiceItems = DataDescrOf(dbINVC)->Fixed.NItems;
    QByteArray sixGood;
    for (int i = 1; i <= 6; ++i)
        sixGood += "A" + QByteArray::number(i) + "," + date(20240105) + "\n";
    struct Case {
        const char* name;
        QByteArray text;
        std::string shown;
        // Most cases use invoices and omit this; the 16-bit cases name the invoice lines, whose
        // LineNo is such a field.
        int target = kInvoices;
    };
    // The message quotes the date format in force, so the expected text is built from the same
    // setting.
    const std::string picture = vx::dateSettings().datePicture.toStdString();
    const Case cases[] = {
        {"a duplicate stops the run", "A1\nB1\nA1\n", "InvCode A1 jau yra duomenų bazėje. (sask.@@@, eilutė 3)"},
        {"a number already stored stops it too", "A1\nOLD\n", "InvCode OLD jau yra duomenų bazėje. (sask.@@@, eilutė 2)"},
        {"one field too many", "A1" + QByteArray(invoiceItems, ',') + "\n",
         "Laukų turi būti ne daugiau nei " + std::to_string(invoiceItems) + ". (sask.@@@, eilutė 1)"},
        {"a bad field on line 7", sixGood + "A7,,,,,,,,,,,,,,,,,,,x12\n",
         "Neteisingas pinigų formatas: Laukas <Amount>: x12. (sask.@@@, eilutė 7)"},
        {"a date that is no date", "A1,2024-13-45\n",
         "Neteisinga data (formatas " + picture + "): Laukas <Date>: 2024-13-45. (sask.@@@, eilutė 1)"},
        {"a 32-bit number that is none", sixGood + "A7,,x3\n",
         "Neteisingas skaičius Laukas <TransNo>: x3. (sask.@@@, eilutė 7)"},
        {"a 32-bit number past its range", "A1,,2147483648\n",
         "Neteisingas skaičius Laukas <TransNo>: 2147483648. (sask.@@@, eilutė 1)"},
        {"a 16-bit number that is none", "1,A1,1\n2,A1,du\n",
         "Neteisingas skaičius Laukas <LineNo>: du. (sask.@@@, eilutė 2)", kInvoiceLines},
        {"a 16-bit number past its range", "1,A1,65536\n",
         "Neteisingas skaičius Laukas <LineNo>: 65536. (sask.@@@, eilutė 1)", kInvoiceLines},
        {"a number longer than its field", sixGood + QByteArray(22, 'N') + "\n",
         "Laukas <InvCode> turi būti ne daugiau nei 21 simbolis. (sask.@@@, eilutė 7)"},
        {"a line on after a quoted line end counts from its first line", "@A\n1@\nA2,,,,,,,,,,,,,,,,,,,x\n",
         "Neteisingas pinigų formatas: Laukas <Amount>: x. (sask.@@@, eilutė 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(import(c.target, c.text), QStringList{QString::fromStdString(c.shown)});
        EXPECT_EQ(dump(), before);
        EXPECT_TRUE(form->imSTOP->isVisible());
        EXPECT_FALSE(form->im_OK->isVisible());
        // The run flag is cleared and the controls are given back, so the user can correct the
        // file and run again.
        EXPECT_FALSE(form->inProgress);
        EXPECT_TRUE(form->GroupBox1->isEnabled());
    }
    // The file gone between the choice and the run.
    write(QStringLiteral("gone.@@@"), "A1\n");
    open();
    choose(kInvoices, QStringLiteral("gone.@@@"));
    // import() cannot be used here because the file has to vanish after the form has accepted it.
    // The message then names the file without a line, as no content was read.
    QFile::remove(folder.filePath(QStringLiteral("gone.@@@")));
    company->boxes.clear();
    run();
    EXPECT_EQ(company->boxes.texts(),
              QStringList{QStringLiteral("Failas %1 nerastas.")
                              .arg(QDir::toNativeSeparators(folder.filePath(QStringLiteral("gone.@@@"))))});
    EXPECT_EQ(dump(), before);
}

TEST_F(FileImportForm, ACloseDuringTheRunUndoesItAndClosesTheWindow)
{
    // Long enough for the progress bar to move well before the end, which gives the close a moment
    // to fall into.
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text += "N" + QByteArray::number(i) + "," + date(20240105) + "\n";
    write(QStringLiteral("sask.@@@"), text);
    // Opened first because a file is made on its first opening; otherwise its creation would show
    // up as a difference between the dumps.
    company->file(dbINVC);
    const std::string before = dump();
    open();
    choose(kInvoices, QStringLiteral("sask.@@@"));
    // Asked once the bar has moved: some records are in by then.
    bool asked = false;
    // The slot runs inside the import, so close() reaches a form that is still working. Zero is
    // ignored because a reset of the bar is no progress, and asked keeps later steps from closing
    // again.
    QObject::connect(form->fPB, &QProgressBar::valueChanged, form, [this, &asked](int aValue) {
        if (!asked && aValue > 0) {
            asked = true;
            form->close();
        }
    });
    run();
    // Without this check, an import that never moved the bar would not have tested a close at all.
    EXPECT_TRUE(asked);
    // The form may be destroyed or just hidden by now, so null is tested before it is used.
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    EXPECT_EQ(company->boxes.texts(), QStringList());
    EXPECT_EQ(dump(), before);
}

TEST_F(FileImportForm, ARefusedRightToAddChangesNothing)
{
    write(QStringLiteral("sask.@@@"), "A1\n");
    const std::string before = dump();
    open();
    choose(kInvoices, QStringLiteral("sask.@@@"));
    // An empty optional stands for a user who leaves the password prompt without an answer.
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwADD, QStringLiteral("ADD"));
    // The right is set back to unasked, so the run has to go through the prompt and cannot use an
    // earlier answer.
    AccessState[pwADD] = kAskPasswordOnFirstUse;
    company->boxes.clear();
    run();
    // The prompt and the access state are global, so they are put back before the ASSERT below,
    // which could leave the test early.
    vx::setPasswordPrompt({});
    AccessState[pwADD] = kAskPasswordOnFirstUse;
    ASSERT_EQ(company->boxes.texts().size(), 1);
    EXPECT_EQ(company->boxes.texts().front(), EVexadorException(1025).message());
    EXPECT_EQ(dump(), before);
    // The untouched title shows that the run was turned away before the import started.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Failų importas"));
}

class FileImportFaults : public ::testing::TestWithParam<vxtest::Stores>, public FileImportFormBase {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can already be
    // used here to choose the store.
    FileImportFaults() : FileImportFormBase(vxtest::companyOn(GetParam())) {}
};

// Each insert and the commit failing in turn, N = 1, 2, ... until the run completes: after every
// failure the error alone was shown and the store is as before.
TEST_P(FileImportFaults, EveryFailedWriteLeavesTheStoreAsItWas)
{
    // Gives A1 to A5 with the dates 20240101 to 20240105; the OLD line added below is a duplicate
    // to be passed over.
    QByteArray text;
    for (int i = 1; i <= 5; ++i)
        text += "A" + QByteArray::number(i) + "," + date(20240100 + i) + "\n";
    write(QStringLiteral("sask.@@@"), text + "OLD\n");
    std::string before;
    const int failures = vxtest::faultLoop(
        {"insert", "commit"},
        [&] {
            run();
            // No message means the run completed, which ends the loop; a message means the
            // injected failure was met.
            return company->boxes.texts().isEmpty();
        },
        [&] {
            EXPECT_EQ(company->boxes.texts().size(), 1) << "the error shown";
            EXPECT_EQ(dump(), before);
            EXPECT_TRUE(form->imSTOP->isVisible());
            EXPECT_FALSE(form->inProgress);
        },
        {.Prepare =
             [&] {
                 // Each pass starts from the same books, holding OLD alone, and the dump is taken
                 // after that and before the run. Duplicates are skipped, since with "stop" the
                 // OLD line would show a message in each pass and the loop would never see a
                 // completed run.
                 company->clearFile(dbINVC);
                 insertOld();
                 before = dump();
                 open();
                 choose(kInvoices, QStringLiteral("sask.@@@"), true);
                 company->boxes.clear();
             },
         .Completed =
             [&] {
                 // Five new invoices and the OLD that was there before, not stored twice.
                 EXPECT_EQ(invoices().size(), 6u);
                 EXPECT_TRUE(form->im_OK->isVisible());
             }});
    // A loop in which no failure was injected would complete at once and check nothing; this lower
    // bound rules that out.
    EXPECT_GE(failures, 6) << "five inserts and the commit";
}

// Runs the same test once for each store setup, named after it in the test output.
INSTANTIATE_TEST_SUITE_P(Stores, FileImportFaults, vxtest::storeSetups(), vxtest::storeSetupName);

}  // namespace file_import_test
