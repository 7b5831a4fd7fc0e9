// The report viewer window offscreen, over a company with a real settings file, a
// printer that writes PDF files, a recorder in place of the desktop's file opener and
// DejaVu Sans as the report font (stable metrics).
#include "shell/Report.h"

#include "data/DUtils.h"
#include "data/DocumentFile.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "shell/Messages.h"
#include "shell/NumInput.h"
#include "shell/PrinterSetup.h"
#include "shell/ReportPreview.h"
#include "shell/ShellOpen.h"
#include "support/ProgramStarted.h"
#include "support/ProgramFolders.h"
#include "support/FixedClock.h"
#include "support/MessageBoxRecorder.h"
#include "support/QtPrint.h"
#include "support/Screenshots.h"
#include "support/TempInstall.h"
#include "support/ZipReader.h"
#include "support/PackedField.h"
#include "support/PdfPages.h"
#include "support/SpoolFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QLabel>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <gtest/gtest.h>

namespace {

const QString kFont = QStringLiteral("DejaVu Sans");

class ReportFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program is started first, with the switches a derived fixture has set in its
        // constructor; the company folder comes next, and the settings are loaded last, from that
        // company.
        vxtest::startProgramOn(install.root(), startSwitches);
        CompanyFolder = install.company() + QLatin1Char('/');
        LoadGnrlSettings();
        printedFile = install.root() + QStringLiteral("/printed.pdf");
        // The lambda reads minimum and printedFile when a printer is made, not now. A test can
        // therefore change the margins after SetUp, as long as it does so before it builds its
        // report.
        vx::setReportPrinterFactory([this] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(printedFile);
            printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, minimum,
                                               QPageLayout::Millimeter, minimum));
            return printer;
        });
        // Records the file and answers that it was opened, so an export runs to its end without
        // starting a desktop program.
        vx::setShellOpener([this](const QString& file) {
            opened.append(file);
            return true;
        });
    }
    void TearDown() override
    {
        // These hooks outlive a single test and some of them capture the fixture, so they are
        // cleared before it is destroyed. All are reset whether or not the test set them, and the
        // event interval goes back to 100 after the tests that change it.
        vx::setReportPrinterFactory({});
        vx::setShellOpener({});
        vx::setReportSaveAnswerer({});
        vx::setPrinterSetupAnswerer({});
        vx::setReportEventPumpInterval(100);
        vx::freeSettingsFile();
    }

    // A customer list of `rows` lines under a title and a caption header.
    TReportForm* makeReport(int rows, uint16_t reportNo = 1049)
    {
        auto* f = new TReportForm(nullptr, reportNo);
        f->setWindowTitle(QStringLiteral("Klientai (Bandymas)"));
        // Set before the first layout, so that the line heights and page counts come from the font
        // with known metrics.
        f->PrntSettings.Font._Name.setRaw(String2Kbl(kFont));
        f->sgTitle.setColCount(1);
        f->Used[0] = true;
        f->sgTitle.appendRow({QStringLiteral("UAB Bandymas")});
        f->sgTitle.appendRow({QStringLiteral("KLIENTŲ SĄRAŠAS")});
        f->sgReportLines.setColCount(3);
        f->sgReportLines.FixedCols = 1;
        f->Used[3] = true;
        f->sgNewPage.setColCount(3);
        f->sgNewPage.FixedCols = 1;
        const QString rule(16, QLatin1Char('-'));
        f->sgNewPage.appendRow({QString(), rule, rule});
        f->sgNewPage.appendRow({QString(), QStringLiteral("Kodas"), QStringLiteral("Suma")});
        f->sgNewPage.appendRow({QStringLiteral("SORT"), rule, rule});
        f->Used[2] = true;
        f->sgHeader.setColCount(2);
        // Column 1 of the header grid types the second data column, Suma, because the lines have a
        // marker column in front that the header lacks.
        f->sgHeader.setCell(1, 0, QStringLiteral("mRight NUMBER0.00"));
        f->Used[1] = true;
        // Row i gets ten times i and a half: row 250 reads "2500,50", which the export test looks
        // for as the number 2500.5.
        for (int i = 1; i <= rows; ++i)
            f->sgReportLines.appendRow({QString(), QStringLiteral("K%1 Žąsų ūkis").arg(i),
                                        QStringLiteral("%1,50").arg(i * 10)});
        return f;
    }

    // Shows the viewer and waits for its first layout.
    static void showAndLayOut(TReportForm* f)
    {
        f->show();
        // The layout runs from the event loop, so both signs are awaited: pages exist and no
        // layout is running. A timeout is recorded as a failure, but the calling test goes on.
        EXPECT_TRUE(QTest::qWaitFor([f] { return f->PrintPreview1->TotalPages() > 0 && !f->LayoutRunning(); }, 60000));
    }

    // Returns -1 when pdfinfo is missing, the file does not exist or no page line is found, so an
    // expected page count fails in each of these cases.
    static int pdfPages(const QString& file)
    {
        const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
        if (pdfinfo.isEmpty() || !QFile::exists(file))
            return -1;
        QProcess p;
        p.start(pdfinfo, {file});
        p.waitForFinished(30000);
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("Pages:")))
                return line.mid(6).trimmed().toInt();
        return -1;
    }

    vxtest::FixedClock clock{QDate(2027, 3, 15)};
    vxtest::TempInstall install;
    vxtest::MessageBoxRecorder boxes;
    // Left, top, right and bottom all differ, so a mix-up of two sides shows in the comparison.
    QMarginsF minimum{5, 6, 7, 8};
    QString printedFile;
    QStringList opened;
    QStringList startSwitches;  // the command line the program starts with

private:
    vxtest::ProgramFolders folders_;
};

// The viewer of a program started with its spool folder, below the installation's root, given
// by the command line.
class ReportFormSpoolTest : public ReportFormTest {
protected:
    // The base fixture is already built, so install can be used here. The switches have to be set
    // in the constructor because SetUp reads them; the first entry takes the place of the
    // program's name.
    explicit ReportFormSpoolTest(const QString& aBelowRoot) : spool(install.root() + aBelowRoot)
    {
        startSwitches = {QStringLiteral("vexador"), QStringLiteral("SPOOL=<%1>").arg(spool)};
    }
    const QString spool;
};

// A deep spool folder of words of the language.
class ReportFormDeepSpool : public ReportFormSpoolTest {
protected:
    ReportFormDeepSpool() : ReportFormSpoolTest(QStringLiteral("/SPOOL/Mūsų įmonės ataskaitos/2026 metų gruodis")) {}
};

// A spool folder that is a file: nothing can be written in it.
class ReportFormBlockedSpool : public ReportFormSpoolTest {
protected:
    ReportFormBlockedSpool() : ReportFormSpoolTest(QStringLiteral("/BLOCKED")) {}
};

TEST_F(ReportFormTest, FirstShowLaysOutWithThumbnailsAndTurnsPages)
{
    std::unique_ptr<TReportForm> f(makeReport(250));
    showAndLayOut(f.get());
    const int pages = f->PrintPreview1->TotalPages();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Klientai (Bandymas)"));
    EXPECT_TRUE(f->ThumbnailPreview->isVisible());
    EXPECT_EQ(f->ThumbnailPreview->count(), pages);
    EXPECT_EQ(f->PageNo->text(), QStringLiteral("1"));
    EXPECT_EQ(f->niFrPage->text(), QStringLiteral("1"));
    EXPECT_EQ(f->niToPage->text(), QString::number(pages));
    EXPECT_EQ(f->TitleList, QStringList({QStringLiteral("UAB Bandymas"), QStringLiteral("KLIENTŲ SĄRAŠAS"), QString()}));
    // The header (three rows and the empty one appendRow leaves) is copied on every page;
    // the body ends with its empty row as well.
    EXPECT_EQ(f->WordList.size(), 4 * pages + 251);
    // Item 0 is the rule of dashes above the captions, so the captions are item 1 of the first
    // page.
    EXPECT_TRUE(f->WordList.at(1).startsWith(QStringLiteral("Kodas")));
    EXPECT_TRUE(f->WordList.at(1).endsWith(QStringLiteral("Suma")));
    EXPECT_TRUE(f->WordList.last().isEmpty());
    for (TsbName b : {bbiPRINT, bbiWORD, bbiTABLE, bbiEXCEL, bbiADOBE})
        EXPECT_TRUE(f->Button(b)->isEnabled()) << b;
    EXPECT_FALSE(f->Button(bbiCANCEL)->isEnabled());

    struct Step {
        std::function<void()> act;
        int page;
    };
    // The steps run on from one another, so their order matters: the text beyond the last page
    // must leave the page at 2, and Ctrl+Page Up has to come back from the last page to the first.
    const Step steps[] = {
        {[&] { f->Button(bbiNEXT)->click(); }, 2},
        {[&] { f->Button(bbiLAST)->click(); }, pages},
        {[&] { f->Button(bbiPREV)->click(); }, pages - 1},
        {[&] { f->Button(bbiFIRST)->click(); }, 1},
        {[&] { f->PageNo->setText(QStringLiteral("2")); }, 2},
        {[&] { f->PageNo->setText(QString::number(pages + 1)); }, 2},  // beyond the last: ignored
        {[&] { f->ThumbnailPreview->setCurrentRow(pages - 1); }, pages},
        {[&] { QTest::keyClick(f->cbZoom, Qt::Key_PageUp, Qt::ControlModifier); }, 1},
        {[&] { QTest::keyClick(f->cbZoom, Qt::Key_PageDown); }, 2},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(f->PrintPreview1->CurrentPage(), s.page);
        EXPECT_EQ(f->Button(bbiFIRST)->isEnabled(), s.page > 1);
        EXPECT_EQ(f->Button(bbiPREV)->isEnabled(), s.page > 1);
        EXPECT_EQ(f->Button(bbiNEXT)->isEnabled(), s.page < pages);
        EXPECT_EQ(f->Button(bbiLAST)->isEnabled(), s.page < pages);
        // The thumbnail rows count from 0 and the pages from 1. The row is compared after every
        // step, so the list follows the page whichever control turned it.
        EXPECT_EQ(f->ThumbnailPreview->currentRow(), s.page - 1);
    }
}

TEST_F(ReportFormTest, ThousandRowsOrMoreGetNoThumbnails)
{
    // 1000 is the first count without thumbnails. The list is then not merely hidden: it stays
    // empty and is not connected to the preview.
    std::unique_ptr<TReportForm> f(makeReport(1000));
    showAndLayOut(f.get());
    EXPECT_FALSE(f->ThumbnailPreview->isVisible());
    EXPECT_EQ(f->ThumbnailPreview->count(), 0);
    EXPECT_EQ(f->ThumbnailPreview->PrintPreview(), nullptr);
}

TEST_F(ReportFormTest, PageSettingsDefaultThenStoredPerReport)
{
    {
        std::unique_ptr<TReportForm> f(makeReport(5));
        EXPECT_TRUE(f->sbSaveDef->isEnabled());  // nothing stored yet
        // The field is compared through a copy, because EXPECT_EQ binds its arguments by reference
        // and a packed member may not be aligned for that.
        EXPECT_EQ(vxtest::fieldCopy(f->PrntSettings.Font.Size), 8);
        EXPECT_EQ(f->MinimumMargins(), (TMarginsMm{5, 6, 7, 8}));
        showAndLayOut(f.get());
        const std::array<QLineEdit*, 4> edits{f->eMarginLeft, f->eMarginTop, f->eMarginRight, f->eMarginBottom};
        // Each margin the printer's least but not under 10 mm.
        EXPECT_EQ(edits[0]->text() + u'/' + edits[1]->text() + u'/' + edits[2]->text() + u'/' + edits[3]->text(),
                  QStringLiteral("10/10/10/10"));
        f->niFontSize->setValue(11);
        f->tbBold->click();
        f->eMarginLeft->setText(QStringLiteral("20"));
        f->sbSaveDef->click();
        EXPECT_FALSE(f->sbSaveDef->isEnabled());
    }
    QByteArray stored;
    // Reads the record past the viewer, by its key and length. The key ends in the report number,
    // which keeps the settings of report 1049 apart from those of 1002 below.
    ASSERT_TRUE(GetGnrl(QByteArray("wReport 1049"), 329, stored));
    TPrntSettings s;
    // The struct is filled from the raw stored bytes, so its layout is the format of the file: a
    // field moved or resized would no longer match records already saved.
    std::memcpy(&s, stored.constData(), sizeof s);
    EXPECT_EQ(vxtest::fieldCopy(s.Font.Size), 11);
    EXPECT_EQ(s.Font.Style, 1);
    EXPECT_EQ(vxtest::fieldCopy(s.mmLeft), 20.0f);
    EXPECT_EQ(s.FixedPart.KeyWord.raw(), QByteArray("wReport 1049"));

    // The first viewer is gone by now, so the size, the bold style and the margin can only come
    // from the settings file. The save button starts disabled because nothing differs from what is
    // stored.
    std::unique_ptr<TReportForm> again(makeReport(5));
    EXPECT_FALSE(again->sbSaveDef->isEnabled());
    EXPECT_EQ(vxtest::fieldCopy(again->PrntSettings.Font.Size), 11);
    showAndLayOut(again.get());
    EXPECT_EQ(again->niFontSize->value(), 11);
    EXPECT_TRUE(again->tbBold->isChecked());
    EXPECT_EQ(again->eMarginLeft->text(), QStringLiteral("20"));
    EXPECT_TRUE(again->ReportFont().bold());

    // Another report number has settings of its own.
    std::unique_ptr<TReportForm> other(makeReport(5, 1002));
    EXPECT_TRUE(other->sbSaveDef->isEnabled());
    EXPECT_EQ(vxtest::fieldCopy(other->PrntSettings.Font.Size), 8);
}

TEST_F(ReportFormTest, StoredRecordOfAnotherLengthIsIgnored)
{
    // 200 bytes is shorter than the 329 of a full settings record. If the length were not checked,
    // the size would be read as 30 and not as the default 8.
    QByteArray shorter(200, '\0');
    EmptyGnrlRecord(QByteArray("wReport 1049"), 200, shorter.data());
    shorter[155] = 30;  // would be the font size
    PutGnrl(shorter);
    std::unique_ptr<TReportForm> f(makeReport(5));
    EXPECT_TRUE(f->sbSaveDef->isEnabled());
    EXPECT_EQ(vxtest::fieldCopy(f->PrntSettings.Font.Size), 8);
}

TEST_F(ReportFormTest, MarginEditsAndFontChangesLayOutAgain)
{
    std::unique_ptr<TReportForm> f(makeReport(250));
    showAndLayOut(f.get());
    // Saving makes the current settings the stored ones and disables the button; from here its
    // state tells whether an edit really changed something.
    f->sbSaveDef->click();
    // Finds the first title row on page 0 and returns its top in hundredths of a millimetre, so 10
    // mm reads as 1000. -1 means the row is not on the page.
    const auto firstTop = [&] {
        for (const ReportItem& item : f->PrintPreview1->Layout().pages.at(0).items)
            if (item.text == QStringLiteral("UAB Bandymas"))
                return item.box.top();
        return -1;
    };
    EXPECT_EQ(firstTop(), 1000);  // the least default margin, above the printer's 6 mm
    f->eMarginTop->setText(QStringLiteral("6"));
    // Read straight after setText with no event loop between, so the new layout has to be finished
    // when the edit returns.
    EXPECT_EQ(firstTop(), 600);
    f->sbSaveDef->click();

    // The first four texts must leave the top at the saved 6 mm and the button disabled. "3" is
    // raised to the printer's 6 mm, which is what was stored, while "25" gives 2500 and can be
    // saved.
    struct Case {
        QString top;
        int expectedTop;
        bool saveEnabled;
    };
    const Case cases[] = {
        {QStringLiteral("0"), 600, false},    // 0 changes nothing
        {QString(), 600, false},              // nor does an empty edit
        {QStringLiteral("abc"), 600, false},  // nor a text that is no number
        {QStringLiteral("3"), 600, false},    // below the printer's least: raised to it, no change
        {QStringLiteral("25"), 2500, true},
    };
    for (const Case& c : cases) {
        f->eMarginTop->setText(c.top);
        EXPECT_EQ(firstTop(), c.expectedTop) << c.top.toStdString();
        EXPECT_EQ(f->sbSaveDef->isEnabled(), c.saveEnabled) << c.top.toStdString();
    }

    const int pages = f->PrintPreview1->TotalPages();
    // Twice the default size of 8 needs taller lines, so the same rows take more pages.
    f->niFontSize->setValue(16);
    EXPECT_GT(f->PrintPreview1->TotalPages(), pages);
    EXPECT_EQ(f->PrintPreview1->ReportFont().pointSize(), 16);
}

TEST_F(ReportFormTest, PrintsOnlyAValidPageRange)
{
    std::unique_ptr<TReportForm> f(makeReport(250));
    showAndLayOut(f.get());
    const int pages = f->PrintPreview1->TotalPages();
    ASSERT_GE(pages, 3);
    struct Case {
        QString from, to;
    };
    // The four bad ranges are reversed, past the last page, starting at 0, and not a number. Each
    // must print nothing, and the check at the end shows that no message box came up for them
    // either.
    for (const Case& c : {Case{QStringLiteral("3"), QStringLiteral("2")},
                          Case{QStringLiteral("1"), QString::number(pages + 1)},
                          Case{QStringLiteral("0"), QStringLiteral("1")},
                          Case{QStringLiteral("x"), QStringLiteral("2")}}) {
        f->niFrPage->setText(c.from);
        f->niToPage->setText(c.to);
        f->Button(bbiPRINT)->click();
        EXPECT_FALSE(QFile::exists(printedFile)) << c.from.toStdString() << "-" << c.to.toStdString();
    }
    f->niFrPage->setText(QStringLiteral("2"));
    f->niToPage->setText(QStringLiteral("3"));
    // The key is sent to the zoom list, not to the button, so it works while another control has
    // the focus. Both ends of the range are included: 2 to 3 prints two pages.
    QTest::keyClick(f->cbZoom, Qt::Key_F2);  // F2 is Print
    EXPECT_EQ(pdfPages(printedFile), 2);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(ReportFormTest, DirectPrintPrintsEverythingAndCloses)
{
    // A viewer that prints directly deletes itself when it closes. A QPointer turns null then,
    // while a unique_ptr would delete it a second time.
    QPointer<TReportForm> f(makeReport(250));
    f->PrintPreview1->DirectPrint = true;
    f->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.isNull(); }, 60000));
    EXPECT_GE(pdfPages(printedFile), 3);
}

// With no printer the print that would go straight to it offers the PDF instead of closing
// with nothing printed; the viewer stays, saying where the PDF went.
TEST_F(ReportFormTest, DirectPrintWithoutAPrinterOffersThePdf)
{
    // With a printer installed the question would not come up, so there is nothing to test on such
    // a machine.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    vx::setReportPrinterFactory([] { return std::make_unique<QPrinter>(); });
    for (const int answer : {int(vx::mrNo), int(vx::mrYes)}) {
        boxes.clear();
        // Queued before the viewer is shown, because the question comes up inside the event loop
        // below and has to find its answer ready.
        boxes.queueAnswer(answer);
        opened.clear();
        QPointer<TReportForm> f(makeReport(250));
        f->setWindowTitle(QStringLiteral("Išmokėtas avansas 2026.01"));
        f->PrintPreview1->DirectPrint = true;
        f->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown().isEmpty(); }, 60000));
        EXPECT_EQ(boxes.shown().at(0).text,
                  QStringLiteral("Spausdintuvas neįdiegtas, todėl ataskaita neatspausdinta. Ar įrašyti ją PDF failu?"));
        // One more round of events gives a delayed close the chance to happen, so the check that
        // follows means the viewer really stays.
        QCoreApplication::processEvents();
        ASSERT_FALSE(f.isNull()) << "the pages stay on the screen";
        EXPECT_TRUE(f->isVisible());
        if (answer == vx::mrNo) {
            EXPECT_TRUE(opened.isEmpty());
        } else {
            // The PDF is named like any other export: the caption with its dot made a blank, then
            // the rows of the report's title.
            const QString pdf = DocumentFileName(QStringLiteral("Išmokėtas avansas 2026 01 UAB Bandymas KLIENTŲ SĄRAŠAS"),
                                                 QStringLiteral("pdf"));
            EXPECT_EQ(opened, QStringList{pdf});
            EXPECT_GE(pdfPages(pdf), 3);
            EXPECT_EQ(f->Note(), QStringLiteral("PDF failas: ") + pdf);
        }
        // The viewer stayed open and so did not delete itself; it is freed here before the next
        // answer is tried.
        delete f.data();
    }
}

TEST_F(ReportFormTest, PrinterChoiceTurnsThePaper)
{
    std::unique_ptr<TReportForm> f(makeReport(250));
    showAndLayOut(f.get());
    f->sbSaveDef->click();
    const int portraitPages = f->PrintPreview1->TotalPages();

    // The answerer takes the place of the user in the setup form: false is Cancel and true is OK.
    // The settings were saved just before, so the disabled button proves that a cancel leaves them
    // alone.
    vx::setPrinterSetupAnswerer([](TPrinterSetupForm&) { return false; });
    f->sbPrntSelect->click();
    EXPECT_EQ(f->PrntSettings.Orient, 0);
    EXPECT_FALSE(f->sbSaveDef->isEnabled());  // Cancel changes nothing

    vx::setPrinterSetupAnswerer([](TPrinterSetupForm& form) {
        form.rbLandscape->setChecked(true);
        form.cbPaper->setCurrentIndex(form.cbPaper->findText(QPageSize(QPageSize::A5).name()));
        return true;
    });
    f->sbPrntSelect->click();
    EXPECT_EQ(f->PrntSettings.Orient, 1);
    EXPECT_EQ(f->PrntSettings.PaperSize, QPageSize(QPageSize::A5).windowsId());
    EXPECT_TRUE(f->sbSaveDef->isEnabled());
    // A5 is 148 by 210 mm. Turned to landscape it is 21000 wide and 14800 high in hundredths of a
    // millimetre, and the lower page holds fewer lines, so the page count grows.
    EXPECT_EQ(f->PrintPreview1->Paper().width, 21000);
    EXPECT_EQ(f->PrintPreview1->Paper().height, 14800);
    EXPECT_GT(f->PrintPreview1->TotalPages(), portraitPages);
}

TEST_F(ReportFormTest, CancelKeepsThePagesMadeSoFarAndCloseWaits)
{
    // With an interval of 0 the layout lets events through as it goes, so the timers below fire in
    // the middle of it.
    vx::setReportEventPumpInterval(0);
    std::unique_ptr<TReportForm> f(makeReport(3000));
    int fullPages = 0;
    {
        // A second viewer is laid out to its end first, to give the full page count that the
        // stopped one is compared with.
        std::unique_ptr<TReportForm> full(makeReport(3000));
        full->WMRenderReport();
        fullPages = full->PrintPreview1->TotalPages();
    }
    bool closed = true;
    int rowsWhenStopped = -1;
    // The timer cannot fire before events are processed, which first happens inside
    // WMRenderReport. The checks in it therefore see a layout that is running.
    QTimer::singleShot(0, f.get(), [&] {
        EXPECT_TRUE(f->LayoutRunning());
        EXPECT_TRUE(f->windowTitle().endsWith(QStringLiteral(" - Spausdiname...")));
        EXPECT_FALSE(f->Button(bbiPRINT)->isEnabled());
        // While a layout runs, close() asks it to stop and returns false. The window stays, so f
        // is still valid after the call and keeps the pages made so far.
        closed = f->close();  // only stops the layout
    });
    f->WMRenderReport();
    rowsWhenStopped = static_cast<int>(f->WordList.size());
    EXPECT_FALSE(closed);
    EXPECT_FALSE(f->LayoutRunning());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Klientai (Bandymas)"));
    EXPECT_GE(f->PrintPreview1->TotalPages(), 1);
    EXPECT_LT(f->PrintPreview1->TotalPages(), fullPages);
    // A complete layout would hold more than 3000 items, the body rows and the header rows of each
    // page, so fewer shows that it stopped early.
    EXPECT_LT(rowsWhenStopped, 3000);

    // The panel's Cancel stops it the same way.
    QTimer::singleShot(0, f.get(), [&] { f->Button(bbiCANCEL)->click(); });
    // The new size starts a layout at once, and the timer set above presses Cancel within it.
    f->niFontSize->setValue(9);
    EXPECT_LT(f->WordList.size(), 3000);

    // A change after a stop lays the whole report out again.
    vx::setReportEventPumpInterval(100000);
    f->niFontSize->setValue(8);
    EXPECT_EQ(f->PrintPreview1->TotalPages(), fullPages);
}

TEST_F(ReportFormTest, ColumnMismatchShowsTheAssertion)
{
    std::unique_ptr<TReportForm> f(makeReport(5));
    // The lines have 3 columns. With 2 in the page header the check at the start of the layout
    // fails before any page is made.
    f->sgNewPage.setColCount(2);
    // The layout is started by its window message, as an event, so the failed check arrives as a
    // message box. sendEvent returns only when the event has been handled, so the box is already
    // recorded.
    TWindowMessage render(WM_RENDERREPORT, 0, 0);
    QCoreApplication::sendEvent(f.get(), &render);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).caption, QStringLiteral("KLAIDA"));
    EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("REPORT-> NewPage ColCount <> Lines ColCount"));
    EXPECT_FALSE(f->LayoutRunning());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Klientai (Bandymas)"));
    EXPECT_EQ(f->PrintPreview1->TotalPages(), 0);
    EXPECT_FALSE(f->Button(bbiEXCEL)->isEnabled());
}

TEST_F(ReportFormTest, ReportHeaderFromTheCompanyRecord)
{
    struct Case {
        QString second, third;
        QStringList rows;
    };
    const Case cases[] = {
        {QString(), QString(), {QStringLiteral("UAB Žuvėdra"), QStringLiteral("Gatvė 1"), QString()}},
        {QString(), QStringLiteral("Vilnius"),
         {QStringLiteral("UAB Žuvėdra"), QStringLiteral("Gatvė 1"), QStringLiteral("Vilnius"), QString()}},
        {QStringLiteral("LT-01100"), QStringLiteral("Vilnius"),
         {QStringLiteral("UAB Žuvėdra"), QStringLiteral("Gatvė 1"), QStringLiteral("LT-01100"),
          QStringLiteral("Vilnius"), QString()}},
    };
    // CompanyInfo is shared by the whole program, so it is put back after the cases for the tests
    // that follow.
    const QByteArray saved = CompanyInfo;
    for (const Case& c : cases) {
        // The four texts lie 41 bytes apart, at 18, 59, 100 and 141: a length byte and room for 40
        // characters each. Empty ones make no row, so "Vilnius" moves up behind the street, and
        // one empty row always closes the title.
        vx::setCountedTextAt(CompanyInfo, 18, 40, String2Kbl(QStringLiteral("UAB Žuvėdra")));
        vx::setCountedTextAt(CompanyInfo, 59, 40, String2Kbl(QStringLiteral("Gatvė 1")));
        vx::setCountedTextAt(CompanyInfo, 100, 40, String2Kbl(c.second));
        vx::setCountedTextAt(CompanyInfo, 141, 40, String2Kbl(c.third));
        TReportForm f(nullptr, 1049);
        f.WriteReportHeader();
        QStringList rows;
        for (int r = 0; r < f.sgTitle.RowCount(); ++r)
            rows.append(f.sgTitle.Cells(0, r));
        EXPECT_EQ(rows, c.rows);
    }
    CompanyInfo = saved;
}

// A printer that prints to the paper's edge (a PDF file) gets the least default margins: the
// text, printed or exported, keeps 10 mm from the left edge and its lines start 10 mm from
// the top and the bottom; the page number keeps 5 mm from the top and the right.
TEST_F(ReportFormTest, APrinterWithNoUnprintableMarginKeepsTheTextOffTheEdges)
{
    // Must come before makeReport, because the printer of the viewer takes its margins from this
    // field when it is made.
    minimum = QMarginsF();
    std::unique_ptr<TReportForm> f(makeReport(250));
    showAndLayOut(f.get());
    ASSERT_GE(f->PrintPreview1->TotalPages(), 2);
    EXPECT_EQ(f->MinimumMargins(), (TMarginsMm{0, 0, 0, 0}));
    for (QLineEdit* e : {f->eMarginLeft, f->eMarginTop, f->eMarginRight, f->eMarginBottom})
        EXPECT_EQ(e->text(), QStringLiteral("10")) << e->objectName().toStdString();
    // The first page is checked both as an exported PDF and as a printed one. The least margins
    // therefore have to hold in both ways out.
    f->Button(bbiADOBE)->click();
    ASSERT_FALSE(opened.isEmpty());
    f->niFrPage->setText(QStringLiteral("1"));
    f->niToPage->setText(QStringLiteral("1"));
    f->Button(bbiPRINT)->click();
    // PDF measures in points, 72 to the inch of 25.4 mm, so 10 mm is about 28.35 points; half a
    // point is allowed for rounding.
    constexpr double pointsPerMm = 72 / 25.4, slack = 0.5;
    // A line starts above the bottom margin and may end in it.
    const double lineMm = f->PrintPreview1->Layout().pages.at(0).items.at(0).box.height() / 100.0;
    for (const QString& pdf : {opened.last(), printedFile}) {
        SCOPED_TRACE(pdf.toStdString());
        const vxtest::PdfTextEdges edges = vxtest::pdfTextEdges(pdf, 1);
        ASSERT_TRUE(edges.found);
        EXPECT_GE(edges.left, 10 * pointsPerMm - slack);
        EXPECT_GE(edges.top, 5 * pointsPerMm - slack);
        EXPECT_GE(edges.right, 5 * pointsPerMm - slack);
        // The last line may run into the bottom margin by its own height. A line of 4 mm, for
        // example, would leave 6 mm free.
        EXPECT_GE(edges.bottom, (10 - lineMm) * pointsPerMm - slack);
        EXPECT_GT(lineMm, 2.0);
    }
}

TEST_F(ReportFormTest, ExportsAreWrittenToTheSpoolFolderAndOpened)
{
    const code_type savedCode = CurrentCompanyCode;
    CurrentCompanyCode.setText(QStringLiteral("BAND"));
    // Restores the shared code even when an ASSERT leaves the test early.
    const auto restoreCode = qScopeGuard([&] { CurrentCompanyCode = savedCode; });
    std::unique_ptr<TReportForm> f(makeReport(250));
    f->setWindowTitle(QStringLiteral("Sąskaitos: 2024.01 (EUR)"));
    showAndLayOut(f.get());
    // The caption, the report's own title rows and the company: this report's files only.
    const QString base = install.spool() + QStringLiteral("/Sąskaitos 2024 01 UAB Bandymas KLIENTŲ SĄRAŠAS BAND");
    // The text and the table are both .odt files. The extra word in the name keeps one export from
    // replacing the other.
    const QString tableFile = install.spool() + QStringLiteral("/Sąskaitos 2024 01 UAB Bandymas KLIENTŲ SĄRAŠAS lentelė BAND.odt");

    f->Button(bbiEXCEL)->click();
    ASSERT_EQ(opened, QStringList({base + QStringLiteral(".xlsx")}));
    const QByteArray sheet = vxtest::readZipMember(opened.last(), QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains("<v>2500.5</v>"));  // "2500,50" is a number

    EXPECT_EQ(f->Note(), QStringLiteral("Skaičiuoklės failas: ") + base + QStringLiteral(".xlsx"));

    f->Button(bbiADOBE)->click();
    EXPECT_EQ(opened.last(), base + QStringLiteral(".pdf"));
    EXPECT_EQ(pdfPages(opened.last()), f->PrintPreview1->TotalPages());
    // Told in the status line, which stays after the export's progress bar is gone.
    EXPECT_EQ(f->Note(), QStringLiteral("PDF failas: ") + base + QStringLiteral(".pdf"));
    EXPECT_TRUE(f->StatusBar1->isVisible());
    EXPECT_FALSE(f->fPB->isVisible());
    const auto* noteLabel = f->StatusBar1->findChild<QLabel*>();
    ASSERT_NE(noteLabel, nullptr);
    EXPECT_EQ(noteLabel->toolTip(), f->Note());
    // The label has to end where the button panel begins, or a long path would be drawn across the
    // buttons.
    EXPECT_LE(noteLabel->geometry().right(), f->NavPanel->x());  // beside the buttons, not over them

    f->Button(bbiWORD)->click();
    EXPECT_EQ(opened.last(), base + QStringLiteral(".odt"));
    const QByteArray text = vxtest::readZipMember(opened.last(), QStringLiteral("content.xml"));
    EXPECT_TRUE(text.contains("KLIENTŲ SĄRAŠAS"));
    EXPECT_TRUE(text.contains("K250 Žąsų ūkis"));

    f->Button(bbiTABLE)->click();
    EXPECT_EQ(opened.last(), tableFile);
    EXPECT_EQ(f->Note(), QStringLiteral("Lentelės failas: ") + tableFile);
    EXPECT_TRUE(f->StatusBar1->isVisible());
    const QByteArray table = vxtest::readZipMember(opened.last(), QStringLiteral("content.xml"));
    EXPECT_TRUE(table.contains("table:table"));
    EXPECT_TRUE(table.contains("2500,50"));
    EXPECT_EQ(opened.size(), 4);
    for (TsbName b : {bbiWORD, bbiTABLE, bbiEXCEL, bbiADOBE})
        EXPECT_TRUE(f->Button(b)->isEnabled()) << b;
    EXPECT_TRUE(f->NavPanel->isEnabled());
    EXPECT_TRUE(f->NavPanel->isVisible());  // back after the progress bar of the table and PDF exports
    const QString name = QFileInfo(base).fileName();
    const QStringList written{name + QStringLiteral(".odt"), name + QStringLiteral(".pdf"), name + QStringLiteral(".xlsx"),
                              QFileInfo(tableFile).fileName()};
    // Compares the whole content of the folder, so a working file left behind by any of the four
    // exports fails here.
    EXPECT_EQ(vxtest::spoolFiles(), written) << "the four exports and no working file";

    // The same report again replaces its own files; another period of it has files of its own.
    f->Button(bbiADOBE)->click();
    EXPECT_EQ(opened.last(), base + QStringLiteral(".pdf"));
    std::unique_ptr<TReportForm> other(makeReport(20));
    other->setWindowTitle(QStringLiteral("Sąskaitos: 2024.02 (EUR)"));
    showAndLayOut(other.get());
    other->Button(bbiADOBE)->click();
    EXPECT_EQ(opened.last(), install.spool() + QStringLiteral("/Sąskaitos 2024 02 UAB Bandymas KLIENTŲ SĄRAŠAS BAND.pdf"));
    // The repeated PDF went over its earlier file, so only the report of the other period adds one
    // to the count.
    EXPECT_EQ(vxtest::spoolFiles().size(), written.size() + 1);
}

// At the viewer's own size the status line says where an export went whole: the name always,
// the folder whole or giving way in its middle only, beside the buttons and within the window.
TEST_F(ReportFormDeepSpool, WhereAnExportWentStandsWholeAtTheDefaultSize)
{
    // Shows that the folder given on the command line was taken over, with a slash added at its
    // end.
    ASSERT_EQ(SpoolFolder, spool + QLatin1Char('/'));
    ASSERT_TRUE(QDir().mkpath(SpoolFolder));
    std::unique_ptr<TReportForm> f(makeReport(20));
    f->setWindowTitle(QStringLiteral("Priskaičiuotas atlyginimas 2026.12 (Bandymas)"));
    showAndLayOut(f.get());  // at the size it opens with
    f->Button(bbiADOBE)->click();
    ASSERT_EQ(opened.size(), 1);
    const QString note = f->Note();
    ASSERT_EQ(note, QStringLiteral("PDF failas: ") + opened[0]);
    const auto* label = f->StatusBar1->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    vxtest::saveShot(*f, QStringLiteral("viewer-long-folder"));
    // The label's text carries its own line breaks, so each line is measured by itself against the
    // width, and the number of lines against the height.
    const QStringList lines = label->text().split(u'\n');
    for (const QString& line : lines)
        EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->width()) << line.toStdString();
    EXPECT_LE(lines.size() * label->fontMetrics().lineSpacing(), label->height());
    const QRect shown(label->mapTo(f.get(), QPoint(0, 0)), label->size());
    EXPECT_TRUE(f->rect().contains(shown));
    EXPECT_FALSE(shown.intersects(f->NavPanel->geometry()));
    // Lines break between words or after a folder: without blanks and breaks the two read alike.
    const auto bare = [](QString aText) { return aText.remove(u'\n').remove(u' '); };
    const QString text = bare(label->text());
    const QString whole = bare(note);
    const QString name = bare(QFileInfo(opened[0]).fileName());
    // 0x2026 is the ellipsis. Without one the whole note is shown. With one, the text before it
    // must begin the note and the text after it must end the note, including the slash and the
    // full file name, so only a middle part of the folder is left out.
    const qsizetype gap = text.indexOf(QChar(0x2026));
    if (gap < 0) {
        EXPECT_EQ(text, whole);
    } else {
        EXPECT_TRUE(whole.startsWith(text.left(gap))) << qPrintable(label->text());
        EXPECT_TRUE(whole.endsWith(text.mid(gap + 1))) << qPrintable(label->text());
        EXPECT_TRUE(text.mid(gap + 1).endsWith(u'/' + name)) << qPrintable(label->text());
    }
    EXPECT_TRUE(text.endsWith(name)) << "the file's name whole: " << qPrintable(label->text());
}

TEST_F(ReportFormBlockedSpool, AFailedSaveOffersTheSaveDialog)
{
    std::unique_ptr<TReportForm> f(makeReport(20));
    showAndLayOut(f.get());
    ASSERT_EQ(SpoolFolder, spool + QLatin1Char('/'));
    // An ordinary file now stands where the spool folder should be, so nothing can be written
    // below that path.
    QFile blocker(spool);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList proposed;
    QString answer;
    // answer is captured by reference: the first click gets an empty text, which means cancel, and
    // the second gets the path assigned in between. The proposed name is the one the export would
    // have used in the spool folder.
    vx::setReportSaveAnswerer([&](const QString& file) {
        proposed.append(file);
        return answer;
    });

    f->Button(bbiEXCEL)->click();  // cancelled: nothing written, nothing opened
    EXPECT_EQ(proposed, QStringList({DocumentFileName(QStringLiteral("Klientai UAB Bandymas KLIENTŲ SĄRAŠAS"),
                                                      QStringLiteral("xlsx"))}));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(boxes.shown().isEmpty());

    answer = install.root() + QStringLiteral("/kitur.xlsx");
    f->Button(bbiEXCEL)->click();
    EXPECT_EQ(opened, QStringList({answer}));
    EXPECT_TRUE(QFile::exists(answer));
    // A failed save followed by a second choice must leave the button usable for the next export.
    EXPECT_TRUE(f->Button(bbiEXCEL)->isEnabled());
}

TEST_F(ReportFormTest, ZoomListFollowsThePreview)
{
    std::unique_ptr<TReportForm> f(makeReport(20));
    showAndLayOut(f.get());
    EXPECT_EQ(f->cbZoom->currentIndex(), 1);
    EXPECT_EQ(f->PrintPreview1->Zoom(), 100);
    // The link is checked both ways: choosing entry 0 sets 50 percent, and setting 200 percent
    // selects entry 3. No entry stands for 75, so the list then shows none, which is -1.
    f->cbZoom->setCurrentIndex(0);
    EXPECT_EQ(f->PrintPreview1->Zoom(), 50);
    f->cbZoom->setCurrentIndex(6);
    EXPECT_EQ(f->PrintPreview1->ZoomState(), zsZoomToFit);
    f->PrintPreview1->setZoom(200);
    EXPECT_EQ(f->cbZoom->currentIndex(), 3);
    f->PrintPreview1->setZoom(75);
    EXPECT_EQ(f->cbZoom->currentIndex(), -1);
}

TEST_F(ReportFormTest, ScreenshotOfTheViewer)
{
    std::unique_ptr<TReportForm> f(makeReport(250));
    f->resize(900, 640);
    showAndLayOut(f.get());
    f->cbZoom->setCurrentIndex(4);  // fit width
    f->Button(bbiNEXT)->click();
    // Lets the page turn and the new zoom settle before the picture is taken.
    QCoreApplication::processEvents();
    // For a person to look at when the test fails.
    const QImage shot = f->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(vxtest::shotPath(QStringLiteral("report-viewer.png"))));
}

}  // namespace

namespace {

TEST_F(ReportFormTest, SpreadsheetDatesGetTheirCenturyOutsideTextColumns)
{
    vx::setDateSettingsSource([] { return vx::DateSettings{QByteArray("YY.MM.DD"), 80}; });
    std::unique_ptr<TReportForm> f(makeReport(0));
    // Header column 0 types the first data column as text and column 1 leaves the second without a
    // number type. The same "24.01.15" stands in both, so only the type of the column can make the
    // results differ.
    f->sgHeader.setCell(0, 0, QStringLiteral("TEXT"));
    f->sgHeader.setCell(1, 0, QStringLiteral("mRight"));  // no number column: its texts may be dates
    f->sgReportLines.appendRow({QString(), QStringLiteral("24.01.15"), QStringLiteral("24.01.15")});
    showAndLayOut(f.get());
    f->Button(bbiEXCEL)->click();
    // Reset before the assertions, because TearDown does not clear this hook and a failed ASSERT
    // would leave it set for the tests that follow.
    vx::setDateSettingsSource({});
    ASSERT_EQ(opened.size(), 1);
    const QByteArray strings = vxtest::readZipMember(opened.last(), QStringLiteral("xl/sharedStrings.xml"));
    EXPECT_TRUE(strings.contains("<t>24.01.15</t>")) << strings.constData();    // the TEXT column as typed
    EXPECT_TRUE(strings.contains("<t>2024.01.15</t>")) << strings.constData();  // the other with its century
}

TEST_F(ReportFormTest, BoldWhileALayoutRunsLaysOutAgainFromTheTop)
{
    vx::setReportEventPumpInterval(0);
    std::unique_ptr<TReportForm> f(makeReport(2000));
    // Fires while the layout below lets events through, so the font changes after some pages have
    // already been made with the old one.
    QTimer::singleShot(0, f.get(), [&] { f->tbBold->click(); });
    f->WMRenderReport();
    EXPECT_FALSE(f->LayoutRunning());
    EXPECT_TRUE(f->PrintPreview1->ReportFont().bold());
    // The body gives 2000 rows and its empty last one, each page four header rows. Items left over
    // from the interrupted run would make the count larger.
    EXPECT_EQ(f->WordList.size(), 4 * f->PrintPreview1->TotalPages() + 2001);  // complete
    EXPECT_TRUE(f->sbSaveDef->isEnabled());
}

TEST_F(ReportFormTest, WithoutACompanyTheDefaultsApplyAndSavingFails)
{
    vx::setReportPrinterFactory({});  // the system's own printer, whatever it has
    // Freed after SetUp has opened it, so the viewer finds no stored settings and has nowhere to
    // save its own.
    vx::freeSettingsFile();
    std::unique_ptr<TReportForm> f(makeReport(20));
    EXPECT_TRUE(f->sbSaveDef->isEnabled());
    showAndLayOut(f.get());
    // Whether printing is offered depends on the machine, so the expectation asks the same
    // question of the viewer's printer. The spreadsheet export needs no printer and has to be
    // enabled in either case.
    EXPECT_EQ(f->Button(bbiPRINT)->isEnabled(), vx::printerInstalled(f->Printer()));
    EXPECT_TRUE(f->Button(bbiEXCEL)->isEnabled());
    f->sbSaveDef->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).caption, QStringLiteral("KLAIDA"));
    EXPECT_TRUE(f->sbSaveDef->isEnabled());  // nothing was saved
}

}  // namespace
