// The fixed-asset card: the card and its grid as shown, a new card typed and saved and found
// again in a new window, the lines a save writes (all months, none when nothing changed,
// the dropped quarter after a later start), the checks with their messages, the code change
// with every line and all or nothing, quarterly mode, the date and amount checks, the grid's
// keys and colours, the pickers and the chart's account picks, the end value's calculator,
// the column widths and the link picture, the copy's dates, the record browser, the refresh after another
// dialog's lines and the refused password.
#include "assets/FAssCardFixture.h"

#include "assets/FAssCardLines.h"
#include "assets/FAssDepreciation.h"
#include "data/DUtils.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "shell/AccessGate.h"
#include "shell/Calc.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "support/BtrieveWrites.h"
#include "support/CloseWindows.h"
#include "support/FaultLoop.h"
#include "support/LookupText.h"
#include "support/Screenshots.h"
#include "support/WhenShown.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace vx::fa;
using vxtest::monthLine;
using vxtest::RunCompany;

// The helpers here drive the form in three ways: direct calls to its handlers, events sent to a
// widget, and simulated keys. Each test owns the form it opens and deletes it, often before it
// reads the files or opens a second window, so that what it finds comes from the stored records
// and not from a form still open.
class FAssDlg : public vxtest::FAssCardFixture {
protected:
    // A button the form does not have counts as not enabled, so the null check comes before the
    // dereference.
    bool enabled(TFixedAssetsForm* f, TsbName b) { return f->Button(b) && f->Button(b)->isEnabled(); }
    // Asks the grid's colour handler directly, so the colour can be checked without painting. The
    // helper takes column then row, while the handler takes row then column. The brush starts as
    // an invalid colour, so a handler that sets nothing cannot be taken for white or grey.
    static QColor brushOf(TFixedAssetsForm* f, int aCol, int aRow)
    {
        TCellAlignment a = caTopLeft;
        QColor brush;
        QFont font;
        f->sgLines->OnGetCellColor(f->sgLines, aRow, aCol, 0, a, brush, font);
        return brush;
    }
    // Delivers the key straight to the widget, whatever has the focus. sendEvent returns after the
    // handler has run, so a caller may check the selection on its next line. Only the press is
    // sent, with no release.
    static void press(QWidget* w, int aKey, Qt::KeyboardModifiers aMods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, aKey, aMods);
        QApplication::sendEvent(w, &e);
    }
    // Keys typed into the selected cell of the focused grid, as a person types them, and Tab.
    static void typeCell(TFixedAssetsForm* f, const QString& aText)
    {
        // The order matters: the form is shown and activated before the grid takes the focus,
        // because the editor is found below through the form's focus widget.
        f->show();
        f->activateWindow();
        f->sgLines->setFocus();
        // The first character goes to the grid and opens the editor, the rest go to the editor:
        // "100" is sent as "1" and then "00". The text must therefore not be empty.
        QTest::keyClick(f->sgLines, aText.at(0).toLatin1());
        QWidget* editor = f->focusWidget();
        // If the focus stayed on the grid, the remaining characters would go to the wrong widget.
        // The assertion leaves this helper only; the calling test runs on and fails at its own
        // checks.
        ASSERT_NE(editor, f->sgLines) << "the key opened the cell's editor";
        QTest::keyClicks(editor, aText.mid(1));
        press(editor, Qt::Key_Tab);
    }
    // The months of the card's stored lines, as year x 100 + Month (quarterly lines x 100 stay).
    std::vector<int> periods(const char* aCode)
    {
        // Year times 10000 leaves four digits for Month: April 2024 gives 20240004, while the
        // quarterly line of March, whose Month is 300, gives 20240300. The two kinds can thus
        // never collide, and the order stays that of the lines read.
        std::vector<int> out;
        for (const auto& l : assets.lines(aCode))
            out.push_back(l.Year * 10000 + l.Month);
        return out;
    }
};

TEST_F(FAssDlg, ShowsTheCardWithTwoYearsOfLines)
{
    TFixedAssetsForm* f = openOn("IT-1");
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Ilgalaikis turtas"));
    EXPECT_EQ(f->elCode->text(), QStringLiteral("IT-1"));
    EXPECT_EQ(f->elCtrlAcct->text(), QStringLiteral("120"));
    EXPECT_EQ(f->elCRAcct->text(), QStringLiteral("1209"));
    EXPECT_EQ(f->aeStartValue->text(), QStringLiteral("2400,00"));
    EXPECT_EQ(f->dtStartDate->Date(), QDate(2024, 1, 15));
    EXPECT_TRUE(f->rgUsedItems->button(0)->isChecked());
    ASSERT_EQ(f->sgLines->rowCount(), 8);
    // One grid row is a quarter: the year, three groups of month, link and amount, then the
    // quarter's sum and the year's sum. The last is empty here because the year's sum stands in
    // the fourth quarter's row.
    const QStringList row0{"2024", "01", "", "100,00", "02", "", "100,00", "03", "", "100,00", "300,00", ""};
    for (int c = 0; c < colCount; ++c)
        EXPECT_EQ(cell(f, c, 0), row0[c]) << c;
    EXPECT_EQ(cell(f, colYearSum, 3), QStringLiteral("1200,00")) << "the year in October's row";
    EXPECT_EQ(cell(f, colYear, 4), QStringLiteral("2025"));
    EXPECT_EQ(cell(f, colYear, 1), QString());
    // The current value is the start value less the lines: 2400,00 less 24 months of 100,00 leaves
    // nothing.
    EXPECT_EQ(f->sCurValue->text(), QStringLiteral("0,00"));
    for (TsbName b : {bbiEDIT, bbiDELETE, bbiCOPY, bbiPRINT, bbiREG_GL})
        EXPECT_TRUE(enabled(f, b)) << b;
    EXPECT_FALSE(enabled(f, bbiSAVE));

    // The year stands in the first row also when the schedule starts in May.
    ASSERT_TRUE(f->ShowRecordAt(cardAt("IT-2")));
    // May 2024 to March 2026 touches eight quarters, Q2 2024 to Q1 2026. A row covers its whole
    // quarter, so the first one begins with month 04 although the asset starts in May.
    ASSERT_EQ(f->sgLines->rowCount(), 8);
    EXPECT_EQ(cell(f, colYear, 0), QStringLiteral("2024"));
    EXPECT_EQ(cell(f, colMonth1, 0), QStringLiteral("04"));
    EXPECT_EQ(f->sCurValue->text(), QStringLiteral("1000,00"));

    // As a person sees it.
    ASSERT_TRUE(f->ShowRecordAt(cardAt("IT-1")));
    f->show();
    f->resize(760, 640);
    // The resize has to reach the grid before its column widths are read and the picture is taken.
    QApplication::processEvents();
    EXPECT_EQ(f->sgLines->columnWidth(colLink1), 10);
    EXPECT_GT(f->sgLines->columnWidth(colAmount1), 92) << "wider than the design width";
    const QString shot = vxtest::shotPath(QStringLiteral("fixed-asset-card.png"));
    EXPECT_TRUE(f->grab().save(shot)) << qPrintable(shot);
    delete f;
}

TEST_F(FAssDlg, NewCardTypedAndSavedIsThereInANewWindow)
{
    TFixedAssetsForm* f = open();
    f->show();
    QTest::mouseClick(f->Button(bbiADD), Qt::LeftButton);
    ASSERT_EQ(f->ldMode, ldADD);
    EXPECT_EQ(f->aeUnits->text(), QStringLiteral("1"));
    EXPECT_EQ(f->eMeasure->text(), QStringLiteral("vnt."));
    QTest::keyClicks(f->elCtrlAcct, QStringLiteral("120"));
    QTest::keyClicks(f->elCode, QStringLiteral("it-9"));
    EXPECT_EQ(f->elCode->text(), QStringLiteral("IT-9")) << "codes are typed in upper case";
    QTest::keyClicks(f->elName, QStringLiteral("Stakles T-2"));
    QTest::keyClicks(f->elPersonCode, QStringLiteral("JONAS"));
    EXPECT_EQ(f->elPersonName->text(), QStringLiteral("Jonas Jonaitis"));
    QTest::keyClicks(f->elFromCode, QStringLiteral("TIEK"));
    EXPECT_EQ(f->ePrchSource->text(), QStringLiteral("Tiekėjas UAB"));
    typeDate(f->dtPrchDate, 20240301);
    typeDate(f->dtStartDate, 20240301);
    typeDate(f->dtEndDate, 20251231);
    ASSERT_EQ(f->sgLines->rowCount(), 8) << "Q1 2024 .. Q4 2025";
    QTest::keyClicks(f->aeStartValue, QStringLiteral("2400"));
    QTest::keyClicks(f->elDBAcct, QStringLiteral("6120"));
    QTest::keyClicks(f->elCRAcct, QStringLiteral("1209"));
    QAbstractButton* marked = f->rgUsedItems->button(1);
    // The click is aimed near the left edge, at the round mark. A radio button answers only to
    // clicks on its mark and text, so the centre of a wide button could miss.
    QTest::mouseClick(marked, Qt::LeftButton, {}, QPoint(8, marked->height() / 2));
    EXPECT_TRUE(marked->isChecked());
    // SelectCell takes the row first, while cell, type and brushOf take the column first.
    ASSERT_TRUE(f->SelectCell(0, colAmount3));
    typeCell(f, QStringLiteral("100"));
    // The typed cell keeps the text as entered, while the computed quarter is formatted. The
    // amount reads 100,00 only once the card is loaded again, as the second window shows below.
    EXPECT_EQ(cell(f, colAmount3, 0), QStringLiteral("100"));
    EXPECT_EQ(cell(f, colQuarter, 0), QStringLiteral("100,00"));
    EXPECT_EQ(f->sCurValue->text(), QStringLiteral("2300,00"));
    QTest::mouseClick(f->Button(bbiSAVE), Qt::LeftButton);
    // A save that goes through leaves the add mode for browsing. On failure the texts of the
    // message boxes are printed, since they tell which check refused it.
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    delete f;

    // A grid of eight rows leaves 24 lines, the empty months as 0.
    const auto lines = assets.lines("IT-9");
    // Eight rows of three months give 24 lines, January and February 2024 among them although they
    // precede the start. Index 2 is therefore March, the month typed above.
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[2].Month, 3);
    EXPECT_EQ(lines[2].Depreciation, RunCompany::money(100));
    EXPECT_EQ(lines[0].Depreciation, 0);
    const fixed_assets_header_record_type c = card("IT-9");
    EXPECT_EQ(c.ItemName.text(), QStringLiteral("Stakles T-2"));
    EXPECT_EQ(c.PersonName.text(), QStringLiteral("Jonas Jonaitis"));
    EXPECT_EQ(c.PrchSource.text(), QStringLiteral("Tiekėjas UAB"));
    EXPECT_EQ(c.FromCode.raw(), "TIEK");
    // The second radio button, clicked above, is stored as this character.
    EXPECT_EQ(c.Mode, '*');
    EXPECT_EQ(c.StartValue, RunCompany::money(2400));
    EXPECT_EQ(c.EndDate, 20251231);
    EXPECT_EQ(c.Units, 1.0f);
    EXPECT_EQ(c.Measure.raw(), "vnt.");

    TFixedAssetsForm* again = openOn("IT-9");
    EXPECT_EQ(again->elName->text(), QStringLiteral("Stakles T-2"));
    EXPECT_EQ(cell(again, colAmount3, 0), QStringLiteral("100,00"));
    EXPECT_EQ(again->sCurValue->text(), QStringLiteral("2300,00"));
    delete again;
}

// A new card of fixed amounts shows its plan as its inputs are typed, before it is saved or
// run; nothing is written by it; a formula hides it.
TEST_F(FAssDlg, TheFixedAmountsPlanFollowsTheTypedInputs)
{
    // Both counts are taken before the form exists and compared after it is deleted, so a write
    // made on closing would be noticed too.
    const int32_t cardsBefore = file(dbFAHD).RecordCount(), linesBefore = file(dbFALN).RecordCount();
    TFixedAssetsForm* f = open();
    f->show();
    QTest::mouseClick(f->Button(bbiADD), Qt::LeftButton);
    ASSERT_EQ(f->ldMode, ldADD);
    typeDate(f->dtPrchDate, 20240301);
    typeDate(f->dtStartDate, 20240315);
    typeDate(f->dtEndDate, 20241231);
    QTest::keyClicks(f->aeFirstMonth, QStringLiteral("40"));
    QTest::keyClicks(f->aeMonthDepr, QStringLiteral("25"));
    EXPECT_TRUE(f->lPlan->isVisible());
    // The starting month takes the first amount and the later ones the monthly amount: 40,00 plus
    // nine times 25,00 is 265,00. With the end moved to June, three months remain and the total is
    // 40,00 plus 75,00, which is 115,00.
    EXPECT_EQ(f->lPlan->text(),
              QStringLiteral("Nusidėvėjimo planas: 2024.03 – 40,00; 2024.04–2024.12 po 25,00 (9 mėn.). Iš viso 265,00."));
    typeDate(f->dtEndDate, 20240630);
    EXPECT_EQ(f->lPlan->text(),
              QStringLiteral("Nusidėvėjimo planas: 2024.03 – 40,00; 2024.04–2024.06 po 25,00 (3 mėn.). Iš viso 115,00."));
    vxtest::saveShot(*f, QStringLiteral("fixed-asset-plan"));
    QAbstractButton* out = f->rgUsedItems->button(2);
    QTest::mouseClick(out, Qt::LeftButton, {}, QPoint(8, out->height() / 2));
    EXPECT_EQ(f->lPlan->text(), QStringLiteral("Nusidėvėjimo planas: nėra.")) << "the run passes over a card not in use";
    // A formula replaces the fixed amounts, so the plan label is hidden and not merely emptied.
    f->elFormulaCode->setText(QStringLiteral("TIES"));
    EXPECT_FALSE(f->lPlan->isVisible());
    delete f;
    EXPECT_EQ(file(dbFAHD).RecordCount(), cardsBefore);
    EXPECT_EQ(file(dbFALN).RecordCount(), linesBefore);
}

TEST_F(FAssDlg, SaveWritesOnlyWhatChanged)
{
    TFixedAssetsForm* f = openOn("IT-1", true);
    // The counter is created after the card is open, so that it sees the writes of the save and
    // not those that prepared the files.
    vxtest::BtrieveWrites writes;
    f->elName->setText(QStringLiteral("Kitas pavadinimas"));
    // The flag is set by the test itself, so the save has something pending however the form
    // treats a text set from code.
    f->ChangesPending = true;
    ASSERT_TRUE(saveOf(f));
    EXPECT_EQ(writes.all(dbFALN), 0) << "no line changed";
    EXPECT_EQ(writes.updates(dbFAHD), 1);

    // The save has ended the editing, so it must be started again. The mark after it sets the
    // counts back, and the two updates expected below belong to the second save alone.
    f->EditStart();
    writes.mark();
    // Row 5 is the second quarter of 2025, so its middle month is May, stored at index 12 + 4 =
    // 16. Row 6 begins with July, at index 18.
    type(f, colAmount2, 5, QStringLiteral("150"));
    type(f, colAmount1, 6, QString());
    ASSERT_TRUE(saveOf(f));
    EXPECT_EQ(writes.updates(dbFALN), 2);
    EXPECT_EQ(writes.all(dbFALN), 2);
    const auto lines = assets.lines("IT-1");
    // An emptied month keeps its line with the amount 0 and is not deleted, which is why the count
    // stays 24 and both changes are updates.
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[16].Depreciation, RunCompany::money(150)) << "May 2025";
    EXPECT_EQ(lines[18].Depreciation, 0) << "July 2025, emptied";
    delete f;
}

TEST_F(FAssDlg, ALaterStartReLaysTheGridAndDropsTheFirstQuarter)
{
    TFixedAssetsForm* f = openOn("IT-1", true);
    type(f, colAmount1, 1, QStringLiteral("999"));  // typed before the dates change: discarded
    typeDate(f->dtPrchDate, 20240401);
    typeDate(f->dtStartDate, 20240415);
    // With a start in April the row of Q1 2024 goes and April moves from row 1 to row 0. It shows
    // the stored 100,00 and not the 999 typed before, because the new layout is filled from the
    // file.
    ASSERT_EQ(f->sgLines->rowCount(), 7);
    EXPECT_EQ(cell(f, colMonth1, 0), QStringLiteral("04"));
    EXPECT_EQ(cell(f, colAmount1, 0), QStringLiteral("100,00")) << "laid out from the stored lines";
    ASSERT_TRUE(saveOf(f));
    const std::vector<int> stored = periods("IT-1");
    // Seven rows of three months are left, so the save has deleted January to March 2024. The
    // front and back of the list prove that the cut was made at the beginning and not at the end.
    ASSERT_EQ(stored.size(), 21u);
    EXPECT_EQ(stored.front(), 20240004);
    EXPECT_EQ(stored.back(), 20250012);
    delete f;
}

TEST_F(FAssDlg, ChecksRefuseTheSaveWithTheirMessagesAndWriteNothing)
{
    // This card exists only so that the second case has a code to collide with.
    addCard({"IT-3", 20240101, 20241231});
    struct Case {
        const char* What;
        std::function<void(TFixedAssetsForm*)> Type;
        QString Message;
    };
    // The expected texts are built by the exception class from its number and arguments, so
    // rewording a message does not break the test; choosing another number or argument does.
    const Case cases[] = {
        {"no code", [](TFixedAssetsForm* f) { f->elCode->clear(); },
         EVexadorException(1087, QStringLiteral("Kodas")).message()},
        {"another card's code", [](TFixedAssetsForm* f) { f->elCode->setText(QStringLiteral("IT-3")); },
         EVexadorException(1094, QStringLiteral("Kodas \"IT-3\""), QString()).message()},
        {"no control account", [](TFixedAssetsForm* f) { f->elCtrlAcct->clear(); },
         EVexadorException(1087, QStringLiteral("Kontrolinė sąskaita")).message()},
        {"unknown supplier", [](TFixedAssetsForm* f) { f->elFromCode->setText(QStringLiteral("NERA")); },
         EVexadorException(1052, QStringLiteral("Kliento"), QStringLiteral("NERA")).message()},
        {"unknown formula", [](TFixedAssetsForm* f) { f->elFormulaCode->setText(QStringLiteral("NERA")); },
         EVexadorException(1052, QStringLiteral("Formulės kodo"), QStringLiteral("NERA")).message()},
        {"negative month", [](TFixedAssetsForm* f) { type(f, colAmount2, 2, QStringLiteral("-5,00")); },
         EVexadorException(1102, QStringLiteral("-5,00"), QStringLiteral("0")).message()},
        {"no number", [](TFixedAssetsForm* f) { type(f, colAmount3, 4, QStringLiteral("12x")); },
         EVexadorException(106, QStringLiteral("12x")).message()},
    };
    // The raw records of both files are kept and compared byte by byte after each refusal, which
    // also catches a change in a field that no other check reads.
    const std::vector<QByteArray> cards = records(dbFAHD), lines = records(dbFALN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case gets a fresh form, since a refused save leaves the bad input and the edit mode
        // behind. The boxes are emptied as well, so the single message counted below belongs to
        // this save.
        TFixedAssetsForm* f = openOn("IT-1", true);
        boxes.clear();
        c.Type(f);
        f->ChangesPending = true;
        EXPECT_FALSE(saveOf(f));
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_EQ(boxes.texts().front(), c.Message);
        EXPECT_EQ(f->ldMode, ldEDIT);
        EXPECT_FALSE(enabled(f, bbiSAVE));
        EXPECT_EQ(records(dbFAHD), cards);
        EXPECT_EQ(records(dbFALN), lines);
        delete f;
    }
    // The refused cell is the one selected.
    TFixedAssetsForm* f = openOn("IT-1", true);
    // A negative amount is a number, so the cell stays white and only the save refuses it. A text
    // that is no number turns red as soon as it is typed.
    type(f, colAmount2, 2, QStringLiteral("-1"));
    EXPECT_EQ(brushOf(f, colAmount2, 2), QColor(Qt::white));
    type(f, colAmount3, 3, QStringLiteral("abc"));
    EXPECT_EQ(brushOf(f, colAmount3, 3), QColor(0xFA, 0xE0, 0xE0)) << "a text that is no number is red";
    EXPECT_FALSE(enabled(f, bbiSAVE));
    f->ChangesPending = true;
    EXPECT_FALSE(saveOf(f));
    // Both cells are bad, and the earlier one in the grid is selected: row 2 with the negative
    // amount, before row 3 with the text.
    EXPECT_EQ(f->sgLines->currentRow(), 2);
    EXPECT_EQ(f->sgLines->currentColumn(), int(colAmount2));
    delete f;
}

TEST_F(FAssDlg, ACodeChangeKeepsEveryLineUnderTheNewCode)
{
    // The grid shows months in this mode and never touches this line, yet it must follow the code.
    // That gives 24 + 1 = 25 lines under the new code.
    assets.addQuarterLine("IT-1", 2024, 1, 300);  // of the other kind: kept and moved
    TFixedAssetsForm* f = openOn("IT-1", true);
    f->elCode->setText(QStringLiteral("IT-1N"));
    type(f, colAmount1, 0, QStringLiteral("90"));
    ASSERT_TRUE(saveOf(f)) << qPrintable(boxes.texts().join(u'|'));
    // A position of 0 means that no card has this code.
    EXPECT_EQ(cardAt("IT-1"), 0);
    EXPECT_NE(cardAt("IT-1N"), 0);
    EXPECT_TRUE(assets.lines("IT-1").empty()) << "nothing left for a later card of the old code";
    const auto lines = assets.lines("IT-1N");
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0].Depreciation, RunCompany::money(90));
    // The quarterly line of March has Month 300, above any month from 1 to 12, so in key order it
    // follows the twelve months of 2024 at index 12.
    EXPECT_EQ(lines[12].Month, 300) << "after the year's months";
    EXPECT_EQ(f->elCode->text(), QStringLiteral("IT-1N"));
    EXPECT_EQ(cell(f, colAmount1, 0), QStringLiteral("90,00"));
    delete f;
}

TEST_F(FAssDlg, ACodeChangeWithChangedLinesIsAllOrNothing)
{
    std::vector<QByteArray> cards, lines;
    // Declared outside the lambdas because the preparation replaces the form, while the save and
    // the checks after it must use the current one.
    TFixedAssetsForm* f = nullptr;
    vxtest::FaultLoopOptions options;
    options.Prepare = [&] {
        // The old form goes before its files are emptied and filled again. In the first round the
        // pointer is null, and deleting null does nothing.
        delete f;
        clearFile(dbFAHD);
        clearFile(dbFALN);
        vxtest::AssetSpec it1{"IT-1", 20240115, 20251231, 2400};
        it1.PrchDate = 20240110;
        it1.ControlAccount = "120";
        addCard(it1, "1209", "6120");
        for (uint16_t year : {2024, 2025})
            for (uint16_t month = 1; month <= 12; ++month)
                assets.addMonthLine("IT-1", year, month, 100);
        // Together with the changes typed below, this line makes one save delete, update and
        // insert, so that the faults named for the loop each have an operation to hit.
        assets.addMonthLine("IT-1", 2023, 12, 5);  // outside the grid: deleted by the save
        cards = records(dbFAHD);
        lines = records(dbFALN);
        f = openOn("IT-1", true);
        f->elCode->setText(QStringLiteral("IT-7"));
        type(f, colAmount2, 0, QStringLiteral("80"));
        f->sgLines->setRowCount(9);  // one more quarter typed in: inserted
        type(f, colAmount1, 8, QStringLiteral("1"));
    };
    options.Completed = [&] {
        EXPECT_EQ(assets.lines("IT-1").size(), 0u);
        // Nine rows of three months give 27 lines, which also proves that the line of December
        // 2023 was not carried over to the new code.
        EXPECT_EQ(assets.lines("IT-7").size(), 27u);
    };
    // A fault may come back as a refused save or as an exception; both count as a failure. After
    // each one the files must equal the copies taken in the preparation and the form must still be
    // editing, so that the user's input is not lost.
    const int failures = vxtest::faultLoop(
        {"insert", "update", "delete", "commit"},
        [&] {
            try {
                return saveOf(f);
            } catch (const std::exception&) {
                return false;
            }
        },
        [&] {
            EXPECT_EQ(records(dbFAHD), cards);
            EXPECT_EQ(records(dbFALN), lines);
            EXPECT_EQ(f->ldMode, ldEDIT);
        },
        options);
    // Four kinds of fault are listed, so fewer than four failures would mean that one of them
    // never struck.
    EXPECT_GE(failures, 4);
    delete f;
}

TEST_F(FAssDlg, QuarterlyModeEditsTheQuarterAndLeavesTheMonthLines)
{
    // The flag is set before the form is opened, so the card is laid out in quarterly mode from
    // the start.
    assets.setPeriodFlag(1);
    assets.addQuarterLine("IT-1", 2024, 2, 250);
    TFixedAssetsForm* f = openOn("IT-1", true);
    EXPECT_EQ(cell(f, colQuarter, 1), QStringLiteral("250,00"));
    EXPECT_EQ(cell(f, colAmount1, 1), QString()) << "month amounts are not shown";
    EXPECT_EQ(f->sgLines->currentColumn(), int(colQuarter));
    EXPECT_FALSE(f->SelectCell(0, colAmount1)) << "a month takes no selection";
    type(f, colQuarter, 0, QStringLiteral("310"));
    // The year's sum adds the quarter just typed and the stored one, 310,00 + 250,00, and takes
    // nothing from the month lines.
    EXPECT_EQ(cell(f, colYearSum, 3), QStringLiteral("560,00"));
    vxtest::BtrieveWrites writes;
    ASSERT_TRUE(saveOf(f));
    // Eight quarterly lines: one updated, seven inserted; the 24 month lines untouched.
    EXPECT_EQ(writes.updates(dbFALN), 0);
    // The quarter ending in June already holds 250,00 and is not written again. The other seven of
    // the eight quarters have no line yet and are inserted, the empty ones included.
    EXPECT_EQ(writes.inserts(dbFALN), 7);
    EXPECT_EQ(writes.deletes(dbFALN), 0);
    const auto lines = assets.lines("IT-1");
    // 24 month lines, the quarterly line stored beforehand and the seven new ones make 32.
    ASSERT_EQ(lines.size(), 32u);
    int months = 0;
    for (const auto& l : lines) {
        if (faQuarterlyLine(l))
            continue;
        ++months;
        EXPECT_EQ(l.Depreciation, RunCompany::money(100));
    }
    EXPECT_EQ(months, 24);
    EXPECT_EQ(lines[12].Month, 300);
    EXPECT_EQ(lines[12].Depreciation, RunCompany::money(310));
    EXPECT_EQ(lines[13].Month, 600);
    EXPECT_EQ(lines[13].Depreciation, RunCompany::money(250));
    delete f;
}

TEST_F(FAssDlg, DatesAndAmountsAreCheckedAsTyped)
{
    TFixedAssetsForm* f = openOn("IT-2", true);
    const QColor red(0xFA, 0xE0, 0xE0);
    typeDate(f->dtEndDate, 20260315);
    EXPECT_EQ(f->dtEndDate->Color(), red) << "not a month's last day";
    typeDate(f->dtEndDate, 20260331);
    EXPECT_NE(f->dtEndDate->Color(), red);
    typeDate(f->dtStartDate, 20240401);  // before the acquisition (15 May)
    EXPECT_EQ(f->dtStartDate->Color(), red);
    EXPECT_FALSE(enabled(f, bbiSAVE));
    typeDate(f->dtStartDate, 20240601);
    EXPECT_NE(f->dtStartDate->Color(), red);
    EXPECT_TRUE(enabled(f, bbiSAVE));
    // This is a month's last day, so the red can only come from its being before the start of 1
    // June.
    typeDate(f->dtEndDate, 20240531);  // before the start
    EXPECT_EQ(f->dtEndDate->Color(), red);
    EXPECT_FALSE(enabled(f, bbiSAVE));
    typeDate(f->dtEndDate, 20241231);
    // June to December 2024 touches three quarters, Q2 to Q4.
    EXPECT_EQ(f->sgLines->rowCount(), 3);

    // Fixed amounts beside a formula are marked; an end value above the residual refuses the save.
    QTest::keyClicks(f->aeFirstMonth, QStringLiteral("10"));
    EXPECT_NE(f->aeFirstMonth->palette().color(QPalette::Base), red);
    f->elFormulaCode->setText(QStringLiteral("TIES"));
    EXPECT_EQ(f->aeFirstMonth->palette().color(QPalette::Base), red);
    EXPECT_TRUE(enabled(f, bbiSAVE)) << "marked only";
    // One cent above the residual value of 1000,00, the smallest amount that must be refused.
    f->elEndValue->setText(QStringLiteral("1000,01"));
    EXPECT_EQ(f->elEndValue->palette().color(QPalette::Base), red);
    EXPECT_FALSE(enabled(f, bbiSAVE));
    f->elEndValue->setText(QStringLiteral("100"));
    EXPECT_NE(f->elEndValue->palette().color(QPalette::Base), red);
    QTest::keyClicks(f->aeNewValue, QStringLiteral("x"));
    EXPECT_EQ(f->aeNewValue->palette().color(QPalette::Base), red);
    EXPECT_FALSE(enabled(f, bbiSAVE));

    // A person code that is not there is marked and its name emptied.
    QTest::keyClicks(f->elPersonCode, QStringLiteral("NIEKAS"));
    EXPECT_EQ(f->elPersonCode->palette().color(QPalette::Base), red);
    EXPECT_EQ(f->elPersonName->text(), QString());
    delete f;
}

TEST_F(FAssDlg, PickersFillTheirEditsAndAccountsComeOnlyFromTheirGroup)
{
    TFixedAssetsForm* f = openOn("IT-2", true);
    f->show();
    const QColor red(0xFA, 0xE0, 0xE0);
    struct Picker {
        const char* What;
        QLineEdit* Edit;
        QString Typed;
        std::function<void()> Open;
        QString Code;
        QLineEdit* Name;  // the edit the pick fills beside the code, or none
        QString NameText;
    };
    const Picker pickers[] = {
        {"person", f->elPersonCode, QStringLiteral("JON"), [f] { f->PersonLookup(); }, QStringLiteral("JONAS"),
         f->elPersonName, QStringLiteral("Jonas Jonaitis")},
        {"supplier", f->elFromCode, QStringLiteral("TIE"), [f] { f->CustomerLookup(); }, QStringLiteral("TIEK"),
         f->ePrchSource, QStringLiteral("Tiekėjas UAB")},
        {"formula", f->elFormulaCode, QStringLiteral("TI"), [f] { f->FormulaLookup(); }, QStringLiteral("TIES"), nullptr,
         QString()},
    };
    for (const Picker& p : pickers) {
        SCOPED_TRACE(p.What);
        // Only the beginning of a code is typed. The list has to open at the matching record, for
        // the double click below takes the selected row as it stands.
        p.Edit->setText(p.Typed);
        if (p.Name) {
            EXPECT_EQ(p.Edit->palette().color(QPalette::Base), red) << "no such code: marked";
        }
        // Cleared after the text is set, so that only the pick can raise the flag again.
        f->ChangesPending = false;
        p.Open();
        ASSERT_TRUE(f->Picker);
        QApplication::processEvents();
        f->PickerDblClick();
        EXPECT_FALSE(f->Picker) << "the pick closes the list";
        EXPECT_EQ(p.Edit->text(), p.Code);
        if (p.Name) {
            EXPECT_EQ(p.Name->text(), p.NameText);
            EXPECT_NE(p.Edit->palette().color(QPalette::Base), red);
        }
        EXPECT_TRUE(f->ChangesPending);
    }

    // The chart's picks: the accumulated depreciation and the asset accounts from group 'T',
    // the expense account from group 'd', each a detail account.
    auto pick = [&](const char* aCode) {
        // Sends the form the message of a pick in the chart, with the kind of record and its
        // position. The message names no edit, so AccountLookup must be called first to tell the
        // form which one is waiting.
        TWindowMessage m(WM_DBPICKED, dbACCT, accountPosition(aCode));
        QCoreApplication::sendEvent(f, &m);
    };
    struct AccountCase {
        TLookupEdit* Edit;
        // The first code is from the wrong group, the second is not a detail account. Thus 1209 is
        // refused as an expense account, though the accumulated depreciation takes it, and 61 is
        // refused because only its detail accounts may be used.
        const char* Refused[2];
        const char* Taken;
    };
    const AccountCase accounts[] = {{f->elDBAcct, {"1209", "61"}, "6110"},
                                    {f->elCRAcct, {"6120", "12"}, "1209"},
                                    {f->elCtrlAcct, {"6110", "1"}, "2710"}};
    for (const AccountCase& a : accounts) {
        SCOPED_TRACE(a.Edit->objectName().toStdString());
        // A text that is no account code, so an edit left alone by a refused pick can be told from
        // one that was filled.
        a.Edit->setText(QStringLiteral("X"));
        f->ChangesPending = false;
        f->AccountLookup(a.Edit);
        for (const char* refused : a.Refused) {
            pick(refused);
            EXPECT_EQ(a.Edit->text(), QStringLiteral("X")) << refused;
        }
        EXPECT_FALSE(f->ChangesPending);
        // Sent without another AccountLookup: a refused pick must leave the edit waiting for the
        // next one.
        pick(a.Taken);
        EXPECT_EQ(a.Edit->text(), QString::fromLatin1(a.Taken));
        EXPECT_TRUE(f->ChangesPending);
    }
    vxtest::closeWindows([&](QWidget& w) { return &w != f && w.parentWidget() == &main_; });
    f->ChangesPending = false;
    f->EditCancel();
    // Browsing, a pick is no edit.
    const QString ctrl = f->elCtrlAcct->text();
    // The last edit that asked for an account was the control account, and 2711 differs from what
    // it holds, so a form that still took picks after the editing ended would show it here.
    pick("2711");
    EXPECT_EQ(f->elCtrlAcct->text(), ctrl);
    delete f;
}

TEST_F(FAssDlg, TheEndValueButtonCalculatesIntoTheEndValue)
{
    TFixedAssetsForm* f = openOn("IT-2", true);
    f->show();
    f->ChangesPending = false;
    bool shown = false;
    // The handler is set up before the button is triggered, because it has to act on the
    // calculator while the trigger is still running; the flag is checked straight after it.
    vxtest::whenShown<TCalcForm>([&shown](TCalcForm& calc) {
        shown = true;
        QTest::keyClicks(&calc, QStringLiteral("*0,1"));
        QTest::keyClick(&calc, Qt::Key_Return);
        QTest::keyClick(&calc, Qt::Key_F10);
    });
    f->elEndValue->setText(QStringLiteral("500"));
    // Cleared once more after the text is set, so that the flag checked below comes from the
    // calculator's result.
    f->ChangesPending = false;
    f->elEndValue->RightButton()->trigger();
    ASSERT_TRUE(shown);
    // The calculator starts from the edit's 500, and the typed keys multiply it by 0,1.
    EXPECT_EQ(f->elEndValue->text(), QStringLiteral("50,00"));
    EXPECT_TRUE(f->ChangesPending);
    ASSERT_TRUE(saveOf(f));
    EXPECT_EQ(card("IT-2").EndValue, RunCompany::money(50));
    delete f;
}

TEST_F(FAssDlg, GridColumnsFollowTheFormsWidthAndLinkCellsShowTheirPicture)
{
    assets.addMonthLine("IT-2", 2024, 6, 40);
    TVexaBtrieve& faln = file(dbFALN);
    for (bool ok = faln.StepFirstRecord(); ok; ok = faln.StepNextRecord()) {
        // The pointer leads into the file's own record buffer, so changing the field and calling
        // UpdateRecord writes the current record. This is done before the form opens, since the
        // form reads the link with the line.
        auto* l = static_cast<fixed_assets_line_record_type*>(faln.Data());
        if (l->Code.raw() == "IT-2") {
            l->TransNo = 77;
            faln.UpdateRecord();
        }
    }
    TFixedAssetsForm* f = openOn("IT-2");
    f->show();
    const int bar = f->sgLines->verticalScrollBar()->sizeHint().width();
    const int designs[colCount] = {44, 22, 10, 92, 22, 10, 92, 22, 10, 92, 90, 90};
    for (int width : {f->minimumWidth(), 900, 1240}) {
        SCOPED_TRACE(width);
        f->resize(width, 640);
        QApplication::processEvents();
        for (int c = 0; c < colCount; ++c) {
            // Link columns keep their design width and the others grow with the form. The product
            // is formed before the integer division, and the fraction is dropped: with a bar of 20
            // and a form of 900, the design width 92 gives 92 * 850 / 600 = 130.
            const int expected = isLinkColumn(c) ? designs[c] : designs[c] * (f->width() - bar - 30) / (620 - bar);
            // The form's real width is used above and not the requested one, which the window may
            // not take exactly.
            EXPECT_EQ(f->sgLines->columnWidth(c), expected) << c;
        }
    }
    EXPECT_EQ(cell(f, colLink3, 0), QStringLiteral("77"));
    EXPECT_EQ(cell(f, colAmount3, 0), QStringLiteral("40,00"));
    // The linked cell holds the picture: pixels of another colour than its grey.
    ASSERT_FALSE(f->imTrans.isNull());
    const QImage shot = f->sgLines->viewport()->grab().toImage();
    auto distinctColours = [&](int aCol, int aRow) {
        // The rectangle is drawn in by one pixel on each side, so that grid lines do not count as
        // a second colour. As elsewhere, the helper takes the column first and the model the row
        // first.
        const QRect r = f->sgLines->visualRect(f->sgLines->model()->index(aRow, aCol)).adjusted(1, 1, -1, -1);
        QSet<QRgb> colours;
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                colours.insert(shot.pixel(x, y));
        return colours.size();
    };
    EXPECT_GT(distinctColours(colLink3, 0), 1) << "the link picture";
    EXPECT_EQ(distinctColours(colLink1, 0), 1) << "an empty link cell is plain grey";
    delete f;
}

TEST_F(FAssDlg, GridTakesTheSelectionOnAmountsAndTabMovesBetweenThem)
{
    TFixedAssetsForm* f = openOn("IT-1", true);
    f->show();
    EXPECT_EQ(f->sgLines->currentRow(), 0);
    EXPECT_EQ(f->sgLines->currentColumn(), int(colAmount1)) << "editing starts on the first amount";
    f->sgLines->setFocus();
    // A link cell takes no selection, so the current cell must still be the first amount.
    f->sgLines->setCurrentCell(0, colLink2);  // a click on a link cell
    EXPECT_EQ(f->sgLines->currentColumn(), int(colAmount1));
    // Tab visits amounts only: it passes over the month and link cells, and after the third amount
    // it skips both sums and goes to the next quarter.
    const std::pair<int, int> forward[] = {{0, colAmount2}, {0, colAmount3}, {1, colAmount1}};
    for (const auto& [row, col] : forward) {
        press(f->sgLines, Qt::Key_Tab);
        EXPECT_EQ(f->sgLines->currentRow(), row);
        EXPECT_EQ(f->sgLines->currentColumn(), col);
    }
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, so sending Key_Tab with Shift would
    // not test the same path.
    press(f->sgLines, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f->sgLines->currentRow(), 0);
    EXPECT_EQ(f->sgLines->currentColumn(), int(colAmount3));
    ASSERT_TRUE(f->SelectCell(7, colAmount3));
    press(f->sgLines, Qt::Key_Tab);
    EXPECT_EQ(f->sgLines->currentRow(), 7) << "the last row keeps the selection";
    EXPECT_EQ(f->sgLines->currentColumn(), int(colAmount3));

    const QColor grey = f->palette().color(QPalette::Button);
    EXPECT_EQ(brushOf(f, colLink1, 0), grey);
    EXPECT_EQ(brushOf(f, colMonth1, 0), grey);
    EXPECT_EQ(brushOf(f, colAmount1, 1), QColor(Qt::white));
    // Register on a filled amount cell; Recalculate (the Copy button) only with a formula.
    EXPECT_TRUE(enabled(f, bbiREG_GL));
    // While editing, the Copy button serves as Recalculate, as its hint shows, and without a
    // formula there is nothing to calculate.
    EXPECT_FALSE(enabled(f, bbiCOPY));
    EXPECT_EQ(f->Button(bbiCOPY)->toolTip(), QStringLiteral("Perskaičiuoti"));
    f->elFormulaCode->setText(QStringLiteral("TIES"));
    ASSERT_TRUE(f->SelectCell(2, colAmount1));
    EXPECT_TRUE(enabled(f, bbiCOPY));
    type(f, colAmount1, 2, QString());
    EXPECT_FALSE(enabled(f, bbiREG_GL)) << "an empty cell has nothing to register";

    // The pop-up menu only on an amount cell: Recalculate with a formula, Register on an amount.
    auto popUpAt = [f](int aRow, int aCol) {
        // The menu is hidden first, so that its being visible afterwards can only be the answer to
        // this request and not a remnant of the last one.
        f->pmLines->hide();
        emit f->sgLines->customContextMenuRequested(
            f->sgLines->visualRect(f->sgLines->model()->index(aRow, aCol)).center());
        return f->pmLines->isVisible();
    };
    EXPECT_FALSE(popUpAt(2, colLink1));
    ASSERT_TRUE(popUpAt(2, colAmount1));
    EXPECT_TRUE(f->miRecalc->isEnabled());
    // This cell was emptied above, while its neighbour in the next amount column still holds
    // 100,00 and can be registered.
    EXPECT_FALSE(f->miRegister->isEnabled()) << "no amount";
    ASSERT_TRUE(popUpAt(2, colAmount2));
    EXPECT_TRUE(f->miRegister->isEnabled());
    EXPECT_EQ(f->sgLines->currentColumn(), int(colAmount2)) << "the cell is selected";
    f->pmLines->hide();
    f->ChangesPending = false;
    f->EditCancel();
    // The button's meaning as Recalculate ends with the editing, so its ordinary hint must come
    // back.
    EXPECT_EQ(f->Button(bbiCOPY)->toolTip(), TLookupForm::ButtonHint(bbiCOPY));
    delete f;
}

TEST_F(FAssDlg, RecalculationByTheFormulaFillsTheCell)
{
    TFixedAssetsForm* f = openOn("IT-1", true);
    f->elFormulaCode->setText(QStringLiteral("TIES"));  // B10/60: 2400,00 / 60
    // The cell is emptied first, so the 40,00 found later can only be the result of the
    // calculation.
    type(f, colAmount2, 1, QString());
    ASSERT_TRUE(f->SelectCell(1, colAmount2));
    QTest::mouseClick(f->Button(bbiCOPY), Qt::LeftButton);
    EXPECT_EQ(cell(f, colAmount2, 1), QStringLiteral("40,00"));
    // April and June keep their 100,00 and May now has 40,00, so the quarter is 240,00.
    EXPECT_EQ(cell(f, colQuarter, 1), QStringLiteral("240,00"));
    EXPECT_TRUE(f->ChangesPending);
    ASSERT_TRUE(saveOf(f));
    EXPECT_EQ(assets.lines("IT-1")[4].Depreciation, RunCompany::money(40));
    delete f;
}

TEST_F(FAssDlg, CopyKeepsTheUsefulLifeFromTheWorkingDate)
{
    startOn(QDate(2024, 6, 20));
    TFixedAssetsForm* f = openOn("IT-2");  // May 2024 .. March 2026: 22 months
    f->CopyStart();
    ASSERT_EQ(f->ldMode, ldADD);
    EXPECT_EQ(f->dtStartDate->Date(), QDate(2024, 6, 20));
    EXPECT_EQ(f->dtPrchDate->Date(), QDate(2024, 6, 20));
    // From May 2024 to March 2026 the month advances by 22. Counting 22 months on from June 2024
    // gives April 2026, and the end is set to that month's last day.
    EXPECT_EQ(f->dtEndDate->Date(), QDate(2026, 4, 30));
    EXPECT_EQ(f->aeStartValue->text(), QStringLiteral("0"));
    EXPECT_EQ(f->aeFirstMonth->text(), QString());
    EXPECT_TRUE(f->rgUsedItems->button(0)->isChecked());
    EXPECT_EQ(f->sgLines->rowCount(), 9) << "Q2 2024 .. Q2 2026";
    EXPECT_EQ(cell(f, colAmount1, 0), QString());
    // The code of the card copied from is still in the file, so the copy has to be refused until
    // it gets a code of its own.
    f->elCode->setText(QStringLiteral("IT-2"));
    f->ChangesPending = true;
    EXPECT_FALSE(saveOf(f)) << "the copy's code is checked as a new one";
    f->elCode->setText(QStringLiteral("IT-2K"));
    ASSERT_TRUE(saveOf(f));
    EXPECT_EQ(card("IT-2K").TransNo, 0);
    // Nine quarters of three months give 27 lines for the copy, although the card it came from had
    // no amounts.
    EXPECT_EQ(assets.lines("IT-2K").size(), 27u);
    delete f;
}

TEST_F(FAssDlg, BrowserColumnsFollowTheKeySearched)
{
    TFixedAssetsForm* f = openOn("IT-1");
    f->show();
    const QString ctrl = QStringLiteral("Kontr.sąsk"), code = QStringLiteral("Kodas"), person = QStringLiteral("Atsakingas"),
                  surname = QStringLiteral("Pavardė"), name = QStringLiteral("Pavadinimas");
    // The columns that belong to the searched key come first and the rest keep their usual order.
    // Keys 4 and 6 both bring the person's code and surname forward, in opposite order.
    const std::pair<int, QStringList> orders[] = {{1, {ctrl, code, person, surname, name}},
                                                  {2, {code, ctrl, person, surname, name}},
                                                  {3, {name, ctrl, code, person, surname}},
                                                  {4, {person, surname, ctrl, code, name}},
                                                  {6, {surname, person, ctrl, code, name}}};
    for (const auto& [key, order] : orders) {
        SCOPED_TRACE(key);
        f->sbLookupClick(key);
        ASSERT_TRUE(f->LookupAsset);
        QStringList captions;
        for (int c = 0; c < f->LookupAsset->model()->columnCount(); ++c)
            captions << f->LookupAsset->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_EQ(captions, order);
        f->LookupAsset->OnCancel(f->LookupAsset);
        // Cancelling must clear the pointer too, since the next round opens a new browser through
        // the same member.
        EXPECT_FALSE(f->LookupAsset);
    }
    f->elCode->setText(QStringLiteral("IT-2"));
    f->sbLookupClick(2);
    QApplication::processEvents();
    f->LookupAssetDblClick();
    EXPECT_EQ(f->elCode->text(), QStringLiteral("IT-2"));
    // After the pick the form goes on browsing by the key that was searched, here the one for the
    // code.
    EXPECT_EQ(f->ldBtr->KeyNumber().number(), 2);
    delete f;
}

TEST_F(FAssDlg, ShowsLinesAnotherDialogWroteWithoutReopening)
{
    TFixedAssetsForm* f = openOn("IT-2");
    EXPECT_EQ(cell(f, colAmount2, 0), QString());
    // Written directly to the file, so the open form knows nothing of it until the message below
    // arrives.
    assets.addMonthLine("IT-2", 2024, 5, 16.67);
    QWidget run;  // the dialog that wrote the line
    TWindowMessage m(WM_DBCHANGED, 0, 77);
    QCoreApplication::sendEvent(f, &m);
    EXPECT_EQ(cell(f, colAmount2, 0), QStringLiteral("16,67"));
    // 1000,00 less the new line's 16,67; the current value must follow the lines and not only the
    // cell.
    EXPECT_EQ(f->sCurValue->text(), QStringLiteral("983,33"));
    delete f;
}

TEST_F(FAssDlg, DeleteTakesTheLinesAlong)
{
    TFixedAssetsForm* f = openOn("IT-1");
    // The answer is queued beforehand, because the question comes up inside the Delete call and
    // needs a reply there.
    boxes.queueAnswer(vx::mrYes);
    f->Delete();
    EXPECT_EQ(cardAt("IT-1"), 0);
    EXPECT_TRUE(assets.lines("IT-1").empty());
    // With its card gone, the form moves on to the next one and does not keep showing the deleted
    // record.
    EXPECT_EQ(f->elCode->text(), QStringLiteral("IT-2"));
    delete f;
}

TEST_F(FAssDlg, RefusedFixedAssetsPasswordClosesTheCard)
{
    vx::PasswordTable(DbAccessPasswords, kDbAccessTypeCount).setPassword(dbpwFIXED_ASSETS, QStringLiteral("TURT"));
    DbAccessState[dbpwFIXED_ASSETS] = kAskPasswordOnFirstUse;
    // An empty optional stands for a prompt closed without a password, which is different from a
    // wrong one being typed.
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    // The refused form may delete itself, and a QPointer then turns null where a plain pointer
    // would dangle.
    QPointer<TFixedAssetsForm> f = new TFixedAssetsForm(&main_);
    // The first call runs the events posted to the form. The second carries out the deferred
    // deletions, which Qt would otherwise leave until control returns to the event loop.
    QCoreApplication::sendPostedEvents(f, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(!f || !f->ldBtr) << "no file was opened";
    // Deletes the form if it is still there; once it has deleted itself, data() is null and this
    // does nothing.
    delete f.data();
    // The prompt and the access state are global, so both are put back for the tests that follow
    // in the same process.
    vx::setPasswordPrompt({});
    DbAccessState[dbpwFIXED_ASSETS] = kAskPasswordOnFirstUse;
    EXPECT_NE(RegisteredDialog(QStringLiteral("TFixedAssetsForm")), nullptr) << "the action opens it";
}

}  // namespace

namespace {

TEST(FAssFormulaKinds, ADepreciationFormulaNamesADepreciationVariable)
{
    // B0 and the tried variables from B10 to B15 mark a formula as one for depreciation, in
    // capitals or not. B16 lies past that range, and in AB10 the B is part of a longer name.
    const struct {
        const char* line;
        bool depreciation;
    } cases[] = {{"B10/60", true},     {"(b10-B13)/36", true}, {"B0", true},        {"B15*2", true},
                 {"A0*0,21", false},   {"B1+B5", false},        {"B16", false},     {"AB10", false},
                 {"B6+B9", false},     {"", false}};  // B4 to B9 the run leaves as errors
    for (const auto& c : cases) {
        deduction_record_type d{};
        // The text goes into the fourth line with the others left empty, so a search that looked
        // only at the first line would fail here.
        d.Formulas[3].setText(QString::fromLatin1(c.line));
        EXPECT_EQ(IsDepreciationFormula(d), c.depreciation) << c.line;
    }
}

}  // namespace

// The formula's list offers the depreciation formulas, not the VAT and payroll codes of the
// same file, and the field says what it takes.
TEST_F(FAssDlg, RegressTheFormulaListOffersTheDepreciationFormulasAlone)
{
    people.addTaxCode("PVM21", 'V', {"A0*0,21"});
    // This formula uses a B variable too, so the list cannot be chosen by the letter alone; B1 is
    // no depreciation variable.
    people.addTaxCode("GPM", 'A', {"(A0-B1)*0,2"});
    assets.addFormula("TIES2", {"(B10-B13)/36"});
    TFixedAssetsForm* f = openOn("IT-2", true);
    f->show();
    EXPECT_TRUE(f->elFormulaCode->toolTip().contains(QStringLiteral("B10"))) << qPrintable(f->elFormulaCode->toolTip());
    f->elFormulaCode->clear();
    f->FormulaLookup();
    ASSERT_TRUE(f->Picker);
    QApplication::processEvents();
    // The two codes of the other kinds must be absent and both depreciation formulas present, in
    // the order of their codes.
    EXPECT_EQ(vxtest::lookupColumn(f->Picker, 0), (QStringList{"TIES", "TIES2"}));
    f->PickerDblClick();
    delete f;
}
