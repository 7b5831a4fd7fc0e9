// The fixed-asset report by template as a person uses it: the templates of the mask listed
// in any letter case, the outputs off until one is chosen, "Vykdyti" opening the user's
// workbook and the PDF button the user's own PDF with narrowed margins and the filled texts,
// the choice cleared after a run, nothing taken as 1097, and the browser's columns.
#include "assets/FassForm.h"

#include "assets/FAssCardFixture.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/DUtils.h"
#include "data/SysUtils.h"
#include "platform/workbook/PdfExport.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"
#include "platform_workbook/TemplateFiles.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "shell/ShellOpen.h"
#include "shell/ShippedTemplates.h"
#include "shell/TemplateOutput.h"
#include "support/SpoolFiles.h"

#include <QDate>
#include <QDir>
#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the template report dialog through its widgets and judges it by the files it leaves. The
// fixture lays two small templates beside the shipped one, opens the dialog at a fixed report date
// and replaces the shell opener with one that records file names. A test picks a template with
// choose(), presses an output button, then compares what was recorded with the name outputFile()
// builds. That name holds the report date, so the date set in SetUp and the one in outputFile()
// must stay the same day. A finished run clears the chosen template, so choose() has to come
// before each further run.
class FAssByForm : public vxtest::FAssCardFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first: what follows uses its folders, its register and main_.
        FAssCardFixture::SetUp();
        putCompanyName(QStringLiteral("UAB Turtas"));
        // The opener outlives this object unless it is reset, and it captures this; TearDown
        // therefore puts an empty one back.
        vx::setShellOpener([this](const QString& aFile) {
            opened << aFile;
            return true;
        });
        ASSERT_TRUE(QFile::exists(GeneralFolder + QStringLiteral("FA_inventorizacija.xlsx"))) << "laid by the program's start";
        // The upper-case extension and lower-case "fa" are deliberate: this name fits the mask
        // FA*.xlsx only when letter case is ignored. The templates are written before the dialog
        // is made, so they are there for its first listing.
        vxtest::writeFormTemplate(GeneralFolder + QStringLiteral("fa_mazas.XLSX"),
                                  {{1, 1, "@LINES"}, {2, 1, "@LINE.CODE"}, {2, 2, "@LINE.CURR.VALUE"}});
        // Fits the extension but not the "FA" start, so it must stay out of the list until the
        // mask is widened.
        vxtest::writeFormTemplate(GeneralFolder + QStringLiteral("Kitas.xlsx"), {{1, 1, "@LINES"}});
        form = new TReportFAByForm(&main_);
        // Delivers the posted after-create message at once, as no event loop runs here to do it.
        QCoreApplication::sendPostedEvents(form, WM_AFTERCREATE);
        form->show();
        // Between the purchases of the two cards: IT-1 is in the report at this date, IT-2 is not
        // yet bought.
        form->dtToDate->setDate(QDate(2024, 3, 31));
    }
    void TearDown() override
    {
        // Also right when SetUp stopped at its assertion: TearDown still runs then, and form is
        // still null.
        delete form;
        vx::setShellOpener({});
    }
    // File names without their folder, in the order of the rows, so a comparison checks the
    // sorting too.
    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < form->lvFiles->topLevelItemCount(); ++i)
            names << QFileInfo(form->lvFiles->topLevelItem(i)->text(0)).fileName();
        return names;
    }
    // Matches the end of the full path in exact letter case. Without a match the current choice
    // stays as it was, so a misspelt name shows up as a disabled button or an old choice, not as
    // an error here.
    void choose(const QString& aName)
    {
        for (int i = 0; i < form->lvFiles->topLevelItemCount(); ++i)
            if (form->lvFiles->topLevelItem(i)->text(0).endsWith(aName))
                form->lvFiles->setCurrentItem(form->lvFiles->topLevelItem(i));
    }

    // What the report of a template at the report date writes, aChoices what the run was given
    // beyond the dialog's offer.
    static QString outputFile(const char* aTemplate, TemplateOutputKind aKind, const QString& aChoices = {})
    {
        // For "fa_mazas" and the choices "kodai IT-1" the parts are the template, the report date
        // and the choices, with a space between them; empty choices add no trailing space.
        return TemplateOutputFileName(aKind, QString::fromUtf8(aTemplate) + u' ' + IntDate2Str4(20240331) +
                                                 (aChoices.isEmpty() ? QString() : u' ' + aChoices));
    }

    // Files handed to the shell since the last clear(), in order. Tests that run twice clear it in
    // between, or the first file would still be in the comparison.
    QStringList opened;
    TReportFAByForm* form = nullptr;
};

TEST_F(FAssByForm, ListsTheTemplatesOfTheMaskAndWaitsForAChoice)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ilgalaikio turto ataskaita pg. formą"));
    EXPECT_EQ(form->rgSort->checkedId(), 1) << "Kodą";
    EXPECT_EQ(form->eForm->text(), QStringLiteral("FA*.xlsx"));
    EXPECT_EQ(listed(), (QStringList{"FA_inventorizacija.xlsx", "fa_mazas.XLSX"}));
    const QTreeWidgetItem* row = form->lvFiles->topLevelItem(1);
    EXPECT_EQ(row->text(0), GeneralFolder + QStringLiteral("fa_mazas.XLSX"));
    // Size in whole kilobytes, rounded down by the integer division.
    EXPECT_EQ(row->text(2), QString::number(QFileInfo(row->text(0)).size() / 1024));
    EXPECT_FALSE(form->RunButton()->isEnabled());
    EXPECT_FALSE(form->PdfButton()->isEnabled());
    choose(QStringLiteral("FA_inventorizacija.xlsx"));
    EXPECT_TRUE(form->RunButton()->isEnabled());
    EXPECT_TRUE(form->PdfButton()->isEnabled());
    EXPECT_EQ(form->sFileName, GeneralFolder + QStringLiteral("FA_inventorizacija.xlsx"));
    // Editing the mask is enough to rebuild the list; no button is pressed.
    form->eForm->setText(QStringLiteral("*.xlsx"));
    EXPECT_TRUE(listed().contains(QStringLiteral("Kitas.xlsx"))) << listed().join(u' ').toStdString();
    EXPECT_FALSE(form->RunButton()->isEnabled()) << "a new list, no choice";

    // The browser of a person edit: the persons' columns first, widths of a client 464 wide.
    form->sbFixedAssetsClick(form->elFrPerson);
    // Fatal on failure, since the pointer is used in the lines below.
    ASSERT_TRUE(form->LookupFromFixedAssets);
    QStringList captions;
    for (int i = 0; i < 5; ++i)
        captions << form->LookupFromFixedAssets->model()->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"Atsa-", "kingas", "Sąskaita", "Kodas", "Pavadinimas"}));
    // The name column has 200 parts of 464, scaled to the real width and rounded down: a client
    // 928 wide gives it 400.
    EXPECT_EQ(form->LookupFromFixedAssets->columnWidth(4), form->GroupBox1->contentsRect().width() * 200 / 464);
    form->LookupFromFixedAssetsCancelClick();
}

TEST_F(FAssByForm, VykdytiOpensTheFilledWorkbookAndClearsTheChoice)
{
    choose(QStringLiteral("fa_mazas.XLSX"));
    form->RunButton()->click();
    const QString workbook = outputFile("fa_mazas", TemplateOutputKind::Spreadsheet);
    ASSERT_EQ(opened, QStringList{workbook});
    EXPECT_EQ(form->Note(), QStringLiteral("Skaičiuoklės failas: ") + workbook);
    const vx::TemplateWorkbook book(workbook);
    ASSERT_EQ(book.sheetCount(), 1);
    // One asset line stands where the template had its marker row and its line row. IT-1 has 2100
    // left: bought for 2400, less 300 depreciated by the end of March.
    EXPECT_EQ(vxtest::dumpSheet(book), QStringLiteral("1: A=IT-1 B=#2100\n2: A=Lapo 2 tekstas\nbreaks:\n"))
        << "IT-2 is bought after the report date";
    EXPECT_TRUE(form->sFileName.isEmpty());
    // Follows from the cleared choice; the group box below must nevertheless be usable again for
    // the next run.
    EXPECT_FALSE(form->RunButton()->isEnabled());
    EXPECT_TRUE(form->GroupBox1->isEnabled());

    // Nothing taken: 1097 and no file.
    QFile::remove(workbook);
    // With the first run's file, record and messages gone, whatever is found below comes from the
    // second run.
    opened.clear();
    boxes.clear();
    // No card has the code X, so the range from X to X takes nothing.
    form->elFrCode->setText(QStringLiteral("X"));
    form->elToCode->setText(QStringLiteral("X"));
    // Chosen again because the first run cleared it; otherwise the button would be disabled and
    // the click would do nothing.
    choose(QStringLiteral("fa_mazas.XLSX"));
    form->RunButton()->click();
    EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1097).message()});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFile::exists(workbook));
}

// Runs of one date over other assets or of other choices are other documents, each in a file of
// its own; the dialog's offer names none, and a run again replaces its own file.
TEST_F(FAssByForm, RunsOfOtherRangesAndChoicesWriteFilesOfTheirOwn)
{
    // Puts back all the fields the cases below change, so that a case differs from the dialog's
    // offer in one point and not in those of the cases before it.
    const auto offer = [this] {
        form->elFrCode->setText(QStringLiteral("IT-1"));
        form->elToCode->setText(QStringLiteral("IT-2"));
        form->elFrAcct->setText(QStringLiteral("120"));
        form->cbFinished->setChecked(false);
        form->rgSort->button(1)->setChecked(true);
        form->dtFrDate->setDate(QDate(2024, 1, 10));
    };
    // The member choose changes a field of the dialog; the fixture's choose() picks the template.
    // The loop needs both. The member choices is the text that change must add to the file name.
    const struct {
        const char* what;
        std::function<void()> choose;
        QString choices;
    } cases[] = {
        {"the offer", [] {}, QString()},
        {"IT-1 alone", [this] { form->elToCode->setText(QStringLiteral("IT-1")); }, QStringLiteral("kodai IT-1")},
        {"the finished too", [this] { form->cbFinished->setChecked(true); },
         QStringLiteral("Įtraukti Naudojamą Pažymėtą Baigtą")},
        {"by account", [this] { form->rgSort->button(2)->setChecked(true); }, QStringLiteral("Sąskaitą")},
        {"bought from the year's start", [this] { form->dtFrDate->setDate(QDate(2024, 1, 1)); },
         QStringLiteral("nuo 2024.01.01")},
    };
    offer();
    // Proves that the values written by offer() are the ones the dialog opened with. If the cards
    // of the fixture change, this stops the test before the names below mislead.
    ASSERT_EQ(form->Choices(), QString()) << "the dialog offers " << form->Choices().toStdString();
    QStringList files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        offer();
        c.choose();
        choose(QStringLiteral("fa_mazas.XLSX"));
        opened.clear();
        form->RunButton()->click();
        const QString file = outputFile("fa_mazas", TemplateOutputKind::Spreadsheet, c.choices);
        ASSERT_EQ(opened, QStringList{file});
        files << QFileInfo(file).fileName();
    }
    // The cases run in their own order, so the names are sorted before they are compared with the
    // folder's.
    files.sort();
    EXPECT_EQ(vxtest::spoolFiles(), files) << "one file a document, no working file";
    // A sixth run, equal to the first case: the same name is opened and the folder still holds
    // five files.
    offer();
    choose(QStringLiteral("fa_mazas.XLSX"));
    opened.clear();
    form->RunButton()->click();
    EXPECT_EQ(opened, QStringList{outputFile("fa_mazas", TemplateOutputKind::Spreadsheet)});
    EXPECT_EQ(vxtest::spoolFiles(), files);
}

// The shipped inventory signs with the company's managers; a role left as the built-in one
// names nobody, beside its own label.
TEST_F(FAssByForm, TheInventoryNamesTheManagersAndNoRole)
{
    // The last two members are the names expected in the signature rows; the two before them are
    // what the company's settings hold.
    const struct {
        const char* name;
        const char* manager;
        const char* accountant;
        const char* signedManager;
        const char* signedAccountant;
    } cases[] = {
        {"names typed", "Jonas Jonaitis", "Ona Onaitė", "Jonas Jonaitis", "Ona Onaitė"},
        {"the built-in roles", "Direktorius", "Vyr. buhalteris", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The names are set after the dialog was opened, so the run has to read them when it fills
        // the template. They are stored as counted text in the KBL encoding, each with room for
        // ManagerNameMax.
        vx::setCountedTextAt(DefaultManager, vx::gnrl::ManagerAt, vx::gnrl::ManagerNameMax,
                             String2Kbl(QString::fromUtf8(c.manager)));
        vx::setCountedTextAt(DefaultManager, vx::gnrl::ChiefAccountantAt, vx::gnrl::ManagerNameMax,
                             String2Kbl(QString::fromUtf8(c.accountant)));
        opened.clear();
        choose(QStringLiteral("FA_inventorizacija.xlsx"));
        form->RunButton()->click();
        ASSERT_EQ(opened.size(), 1);
        const vx::TemplateWorkbook book(opened[0]);
        QMap<QString, QString> signatures;
        // Rows count from 1, so the last one is included. The label stands in column 1 and the
        // name in column 3.
        for (int r = 1; r <= book.rowCount(); ++r)
            if (const QString label = book.cellText(r, 1);
                label == QStringLiteral("Vadovas") || label == QStringLiteral("Vyr. buhalteris"))
                signatures[label] = book.cellText(r, 3);
        // The default tells a missing row from an empty name. Without it the second case, which
        // expects empty names, would pass even if the labels were gone.
        EXPECT_EQ(signatures.value(QStringLiteral("Vadovas"), QStringLiteral("(no row)")), QString::fromUtf8(c.signedManager));
        EXPECT_EQ(signatures.value(QStringLiteral("Vyr. buhalteris"), QStringLiteral("(no row)")),
                  QString::fromUtf8(c.signedAccountant));
    }
}

TEST_F(FAssByForm, ThePdfIsTheUsersOwnWithNarrowedMarginsAndTheFilledTexts)
{
    // Asked before anything is run, so a machine without the converter skips the test instead of
    // failing it.
    if (vx::PdfConverterProgram().isEmpty())
        GTEST_SKIP() << "no office program to make PDF files";
    choose(QStringLiteral("FA_inventorizacija.xlsx"));
    form->PdfButton()->click();
    ASSERT_EQ(opened, QStringList{outputFile("FA_inventorizacija", TemplateOutputKind::Pdf)});
    EXPECT_EQ(vxtest::spoolFiles(), QStringList{QFileInfo(opened[0]).fileName()}) << "no workbook it was made from";
    QProcess text;
    // The dash sends the text to standard output. If pdftotext cannot be started, the wait returns
    // false and the test fails.
    text.start(QStringLiteral("pdftotext"), {opened[0], QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    // The last text is 2100 in words, the value left of IT-1, so the amount was filled in and not
    // just the headings.
    for (const char* t : {"UAB Turtas", "ILGALAIKIO TURTO INVENTORIZACIJOS APRAŠAS", "Turtas IT-1", "Du tūkstančiai vienas šimtas eurų"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(t))) << t << "\n" << shown.toStdString();
}

TEST_F(FAssByForm, WithoutTheOfficeProgramThePdfIsRefusedNamingTheWorkbookKept)
{
    const QString workbook = outputFile("FA_inventorizacija", TemplateOutputKind::Spreadsheet);
    choose(QStringLiteral("FA_inventorizacija.xlsx"));
    // A folder with nothing in it becomes the whole search path, so no converter is found there.
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toUtf8());
    try {
        // Called directly and not through the button, so that the exception reaches this test.
        form->F10Click(true);
        // Not fatal, so the search path is still put back below.
        ADD_FAILURE() << "a PDF without the office program";
    } catch (const vx::EWorkbookError& e) {
        EXPECT_TRUE(e.message().contains(workbook)) << e.message().toStdString();
    }
    // The environment belongs to the whole process; later tests would otherwise look for programs
    // in a folder that is gone.
    qputenv("PATH", path);
    ASSERT_TRUE(QFile::exists(workbook));
    // The workbook the PDF would have been made from, its margins narrowed for the PDF.
    const vx::PageMargins m = vx::TemplateWorkbook(workbook).margins();
    EXPECT_DOUBLE_EQ(m.left, 0.4);
    EXPECT_DOUBLE_EQ(m.right, 0);
    EXPECT_DOUBLE_EQ(m.header, 0);
    EXPECT_DOUBLE_EQ(m.footer, 0);
    // The failed run leaves no PDF and opens nothing, and the dialog is ready for another run
    // although it was left by an exception.
    EXPECT_TRUE(QDir(SpoolFolder).entryList({QStringLiteral("*.pdf")}).isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(form->GroupBox1->isEnabled());
    EXPECT_FALSE(form->inProgress);
}

}  // namespace
