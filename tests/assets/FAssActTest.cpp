// The acceptance act: the manager's text split into position and name, the useful life in
// years, a template's cells filled by whole-cell placeholders with the highest of the act's
// own winning and every other "@" cell emptied, the order number and a code with a leading
// "0" kept as texts without additions, an empty template refused with its name; and the
// card's act buttons as a person uses them: there only with the standard template, the
// spreadsheet and the one-page PDF of the shown card, another template picked by Shift+F2, and
// a list's template picked there listing the shown card with its figures.
#include "assets/FAssAct.h"

#include "assets/FAssCardFixture.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/GnrlLayout.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "platform/workbook/PdfExport.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"
#include "platform_workbook/TemplateFiles.h"
#include "shell/FileSelect.h"
#include "shell/ShellOpen.h"
#include "shell/ShippedTemplates.h"
#include "shell/TemplateFiller.h"
#include "shell/TemplateOutput.h"
#include "support/PdfPages.h"
#include "support/Screenshots.h"
#include "support/WhenShown.h"

#include <QFile>
#include <cstring>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The card IT-1 printed by the template of that base name.
QString actFile(const QString& aTemplate, TemplateOutputKind aKind)
{
    // The name is the template's base name, a space and the card's code; tests compare it with
    // what the opener received, so aTemplate comes without folder or extension.
    return TemplateOutputFileName(aKind, aTemplate + QStringLiteral(" IT-1"));
}

using vxtest::FormCell;

// The cases fix the split by word count: four words give two and two, three leave one for the
// position, two give one each, and a single word is all name with an empty position. Extra spaces
// at the ends and between words do not reach either part.
TEST(FAssActTexts, TheManagersTextSplitsIntoPositionAndName)
{
    const struct {
        const char* text;
        const char* position;
        const char* name;
    } cases[] = {
        {"Direktorius Jonas Jonaitis", "Direktorius", "Jonas Jonaitis"},
        {"Gen. direktorius Jonas Jonaitis", "Gen. direktorius", "Jonas Jonaitis"},
        {"  Direktorius   Jonas  ", "Direktorius", "Jonas"},
        {"Jonaitis", "", "Jonaitis"},
    };
    for (const auto& c : cases) {
        const vx::fa::ManagerParts p = vx::fa::splitManager(QString::fromUtf8(c.text));
        EXPECT_EQ(p.Position, QString::fromUtf8(c.position)) << c.text;
        EXPECT_EQ(p.Name, QString::fromUtf8(c.name)) << c.text;
    }
}

// Months are counted as the distance from start to end, then divided by 12. March 2024 to February
// 2028 is 47 months, 47 / 12 = 3.9167, shown as 3,92, although the period ends on the month's last
// day.
TEST(FAssActTexts, TheUsefulLifeInYearsOfWholeMonths)
{
    EXPECT_EQ(vx::fa::usefulLifeYears(20240301, 20280229), QStringLiteral("3,92"));
    EXPECT_EQ(vx::fa::usefulLifeYears(20240115, 20280131), QStringLiteral("4"));
    // 18 months are 1.5 years and come with two decimals, while the whole 4 above comes with none.
    EXPECT_EQ(vx::fa::usefulLifeYears(20240101, 20250731), QStringLiteral("1,50"));
}

// Gives each test a company name, a manager, an order number and a board of two named members and
// one empty place, which are the values the act draws on beside the card itself. act() fills a
// template made from a list of cells, and at() looks up one cell of the result.
class FAssAct : public vxtest::FAssCardFixture {
protected:
    void SetUp() override
    {
        FAssCardFixture::SetUp();
        putCompanyName(QStringLiteral("UAB Turtas"));
        // The position has two words, so the act also shows that the split takes the name from the
        // end of the text.
        changeSettings("DEFAULT MANAGER", [](QByteArray& r) { counted(r, vx::gnrl::ManagerAt, "Gen. direktorius Jonas Jonaitis"); });
        setOrder("0123");
    }
    // Writes a text as a count byte at aAt with the converted bytes behind it. The count is of
    // bytes after String2Kbl, not of characters. Replacing as many bytes as are put in keeps the
    // record's length and every later offset; the converted text must fit its field. Bytes of a
    // longer earlier text may stay behind the new one, beyond the count.
    static void counted(QByteArray& r, int aAt, const char* aText)
    {
        const QByteArray t = String2Kbl(QString::fromUtf8(aText));
        r[aAt] = char(t.size());
        r.replace(aAt + 1, t.size(), t);
    }
    // Writes the order's date, its number and the whole board each time, so a second call in a
    // test changes only the number.
    void setOrder(const char* aNo)
    {
        changeSettings("DEFAULT FA2", [aNo](QByteArray& r) {
            const int32_t date = 20240110;
            // The date goes in as the four bytes of a yyyymmdd integer; memcpy does this whatever
            // the alignment of the offset.
            std::memcpy(r.data() + vx::gnrl::FaOrderDateAt, &date, sizeof date);
            counted(r, vx::gnrl::FaOrderNoAt, aNo);
            // The empty third member writes zero counts, which clears whatever the settings held
            // in that place.
            const char* const members[3][2] = {{"Pirmininkas", "Petras Petraitis"}, {"Narė", "Ona Onaitė"}, {"", ""}};
            for (int i = 0; i < 3; ++i) {
                // Members lie one after another at a fixed size, the position at the start of each
                // and the name at FaBoardNameOffset within it.
                const int at = vx::gnrl::FaBoardAt + i * vx::gnrl::FaBoardMemberSize;
                counted(r, at, members[i][0]);
                counted(r, at + vx::gnrl::FaBoardNameOffset, members[i][1]);
            }
        });
    }
    // The act of aCard over a template of aCells, saved and read back by openpyxl.
    QJsonObject act(const fixed_assets_header_record_type& aCard, const std::vector<FormCell>& aCells)
    {
        // Each call uses the same template path and the same output path, so a second act in one
        // test replaces the first one's files; the cells returned earlier are already in memory.
        const QString t = vxtest::writeFormTemplate(dir.filePath(QStringLiteral("aktas.xlsx")), aCells);
        vx::TemplateWorkbook book(t);
        vx::fa::fillAcceptanceAct(book, vx::fa::actValues(aCard, file(dbACCT)), {});
        // Saving under another name leaves the template as written, and reading with openpyxl
        // checks types and formats by a reader other than the one that filled the cells.
        book.save(saved);
        return vxtest::readWithOpenpyxl(saved)[QStringLiteral("cells")].toObject();
    }
    // Cells are keyed by sheet and address, such as "Forma!A1". A cell that is absent gives an
    // empty object, whose "v" converts to a null variant, so the isNull checks hold for a missing
    // cell as well as an emptied one.
    static QJsonObject at(const QJsonObject& aCells, const char* aCell)
    {
        return aCells[QStringLiteral("Forma!") + QLatin1String(aCell)].toObject();
    }

    // Must stay declared before saved, whose initializer asks it for a path; members are
    // initialized in the order of declaration.
    QTemporaryDir dir;
    QString saved = dir.filePath(QStringLiteral("out.xlsx"));
};

TEST_F(FAssAct, WholeCellPlaceholdersAreFilledAndEveryOtherAtCellEmptied)
{
    // A copy of the stored card: the changes below go to the act only, and the card in the file
    // keeps its own code and values.
    fixed_assets_header_record_type c = card("IT-1");
    c.Code.setRaw("0777");
    // Money is held in ten-thousandths, so this is 50,00, read back from B4 as 50.
    c.EndValue = 50 * 10000;
    c.PrchDoc.setRaw("SF-12");
    // Each entry is row, column and text, while the checks below use addresses: {2, 1} is read
    // back as A2 and {9, 2} as B9.
    const QJsonObject cells = act(c, {{1, 1, "Aktas"},
                                      {1, 2, "@COMPANY.NAME"},
                                      {2, 1, "@LINE.CODE"},
                                      {2, 2, "@LINE.NAME"},
                                      {3, 1, "@LINE.NAME ir daugiau"},
                                      {3, 2, "info@imone.lt"},
                                      {4, 1, "@LINE.START.VALUE", FormCell::Money},
                                      {4, 2, "@LINE.END.VALUE"},
                                      {5, 1, "@BOARD.ORDER"},
                                      {5, 2, "@BOARD.DATE_STRING"},
                                      {6, 1, "@MANAGER.POSITION"},
                                      {6, 2, "@MANAGER.NAME"},
                                      {7, 1, "@BOARD.POSITION&NAME1"},
                                      {7, 2, "@BOARD.NAME2"},
                                      {8, 1, "@YEARS"},
                                      {8, 2, "@LINE.CTRL_ACCT.NAME"},
                                      {9, 1, "@DATE"},
                                      {9, 2, "@13 ir @14"},
                                      {10, 1, "@PURCHASE.DOC"},
                                      {10, 2, "@LINE.START.DATE"}});
    const auto value = [&](const char* aCell) { return at(cells, aCell)[QStringLiteral("v")].toVariant(); };
    EXPECT_EQ(value("A1").toString(), QStringLiteral("Aktas"));
    EXPECT_EQ(value("B1").toString(), QStringLiteral("UAB Turtas"));
    // The code is expected behind a no-break space, unlike the order number in A5, which comes
    // back as the bare 0123.
    EXPECT_EQ(value("A2").toString(), QChar(0x00A0) + QStringLiteral("0777"));
    EXPECT_EQ(value("B2").toString(), QStringLiteral("Turtas IT-1"));
    EXPECT_TRUE(value("A3").isNull()) << "a name with more text is no placeholder, and its cell goes";
    EXPECT_TRUE(value("B3").isNull()) << "an e-mail address goes too";
    EXPECT_EQ(at(cells, "A4")[QStringLiteral("t")].toString(), QStringLiteral("n"));
    EXPECT_DOUBLE_EQ(value("A4").toDouble(), 2400);
    EXPECT_EQ(at(cells, "A4")[QStringLiteral("fmt")].toString(), QStringLiteral("0.00")) << "the cell keeps its format";
    EXPECT_DOUBLE_EQ(value("B4").toDouble(), 50);
    // The variant's toString would turn a number into text as well, so only the type "s" shows
    // that the order number was stored as a text.
    EXPECT_EQ(at(cells, "A5")[QStringLiteral("t")].toString(), QStringLiteral("s"));
    EXPECT_EQ(value("A5").toString(), QStringLiteral("0123")) << "a text as stored, nothing appended";
    EXPECT_EQ(value("B5").toString(), IntDate2LongStr4(20240110));
    EXPECT_EQ(value("A6").toString(), QStringLiteral("Gen. direktorius"));
    EXPECT_EQ(value("B6").toString(), QStringLiteral("Jonas Jonaitis"));
    EXPECT_EQ(value("A7").toString(), QStringLiteral("Pirmininkas Petras Petraitis"));
    EXPECT_EQ(value("B7").toString(), QStringLiteral("Ona Onaitė"));
    // The distance is 23 months, and 23 / 12 = 1.9167 is shown as 1,92.
    EXPECT_EQ(value("A8").toString(), QStringLiteral("1,92"));  // January 2024 to December 2025
    EXPECT_TRUE(value("A9").isNull()) << "not one of the act's";
    // Numbered placeholders may stand among other text, unlike the named one in A3: the winning
    // one replaces the whole cell, the "ir" included, and gives the same text as A2.
    EXPECT_EQ(value("B9").toString(), QChar(0x00A0) + QStringLiteral("0777")) << "the highest listed number";
    EXPECT_EQ(value("A10").toString(), QStringLiteral("SF-12"));
    // The card's start, 15 January, differs from the order's date of 10 January in B5, so a mix-up
    // of the two would show.
    EXPECT_EQ(value("B10").toString(), IntDate2LongStr4(20240115));

    setOrder("123");
    const QJsonObject digits = act(card("IT-1"), {{1, 1, "@BOARD.ORDER"}});
    // This toString is the JSON value's own and gives an empty string for a number, so the check
    // passes only if a number without a leading zero is kept as a text too.
    EXPECT_EQ(at(digits, "A1")[QStringLiteral("v")].toString(), QStringLiteral("123"));
}

TEST_F(FAssAct, AnEmptyTemplateIsRefusedWithItsName)
{
    const QString t = vxtest::writeFormTemplate(dir.filePath(QStringLiteral("tuscias.xlsx")), {});
    vx::TemplateWorkbook book(t);
    // Comparing whole messages checks both the error number, 11, and the template's path given as
    // its argument.
    try {
        vx::fa::fillAcceptanceAct(book, vx::fa::actValues(card("IT-1"), file(dbACCT)), {});
        ADD_FAILURE() << "filled an empty template";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), EVexadorException(11, t).message());
    }
}

// Puts a recorder in place of the shell's opener, so a printed file is noted in opened instead of
// being started in another program. The tests read from it which file was made and whether there
// was one at all.
class FAssActCard : public FAssAct {
protected:
    void SetUp() override
    {
        FAssAct::SetUp();
        vx::setShellOpener([this](const QString& aFile) {
            opened << aFile;
            return true;
        });
    }
    void TearDown() override
    {
        // The opener captured this fixture, so it must be gone before the fixture is; a later call
        // would append to a destroyed list.
        vx::setShellOpener({});
    }
    QStringList opened;
};

TEST_F(FAssActCard, TheActsButtonsComeWithTheStandardTemplate)
{
    // The template has to be absent before the form is opened: the check is on a form that starts
    // without it, and a new form is opened once the template is back.
    ASSERT_TRUE(QFile::remove(GeneralFolder + vx::fa::kActTemplate));  // laid by the start, then removed
    TFixedAssetsForm* without = openOn("IT-1");
    for (TsbName b : {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF})
        EXPECT_FALSE(without->Button(b)) << b;
    delete without;

    ASSERT_TRUE(vx::layShippedTemplates(GeneralFolder).contains(vx::fa::kActTemplate));
    TFixedAssetsForm* f = openOn("IT-1");
    f->show();
    for (TsbName b : {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF}) {
        ASSERT_TRUE(f->Button(b)) << b;
        EXPECT_TRUE(f->Button(b)->isEnabled()) << b;
    }
    EXPECT_EQ(f->Button(bbiEXCEL)->toolTip(), QStringLiteral("Perkelti į Excel'į"));
    ASSERT_TRUE(f->NavPanel);
    EXPECT_LE(f->NavPanel->sizeHint().width(), f->width()) << "the four more buttons fit the card";
    vxtest::saveShot(*f, QStringLiteral("fixed-asset-card-act"));
    f->EditStart();
    EXPECT_FALSE(f->Button(bbiEXCEL)->isEnabled()) << "only on a shown card";
    // Back to the shown card, since the buttons are disabled while editing and the click below
    // would do nothing.
    f->EditCancel();

    f->Button(bbiEXCEL)->click();
    const QString act = actFile(QFileInfo(vx::fa::kActTemplate).completeBaseName(), TemplateOutputKind::Spreadsheet);
    ASSERT_EQ(opened, QStringList{act}) << "named by the act and the card";
    const vx::TemplateWorkbook book(act);
    // Row 10 holds the code and row 17 the useful life in the shipped act; moving rows in that
    // template means changing these numbers.
    EXPECT_EQ(book.cellText(10, 2), QStringLiteral("IT-1"));
    EXPECT_EQ(book.cellText(17, 2), QStringLiteral("1,92"));

    // Shift+F2: another template of the shared folder, picked.
    const QString other = vxtest::writeFormTemplate(GeneralFolder + QStringLiteral("Kitas.xlsx"),
                                                    {{1, 1, "@LINE.NAME"}});
    // Set up before the click, because the picker appears within it and the click returns only
    // after a template is chosen.
    vxtest::whenShown<TFileSelectForm>([&](TFileSelectForm& picker) {
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("Pasirinkite"));
        EXPECT_EQ(picker.eName->text(), QStringLiteral("*.xlsx"));
        picker.sFileName->setText(other);
        picker.OKClick();
    });
    // Emptied so that the next check sees the second print alone.
    opened.clear();
    f->Button(bbiEXCEL_FORM)->click();
    ASSERT_EQ(opened, QStringList{actFile(QStringLiteral("Kitas"), TemplateOutputKind::Spreadsheet)});
    EXPECT_EQ(vx::TemplateWorkbook(opened[0]).cellText(1, 1), QStringLiteral("Turtas IT-1"));
    delete f;
}

TEST_F(FAssActCard, ThePdfOfTheShownCardCarriesItsTexts)
{
    if (vx::PdfConverterProgram().isEmpty())
        GTEST_SKIP() << "no office program to make PDF files";
    ASSERT_TRUE(QFile::exists(GeneralFolder + vx::fa::kActTemplate)) << "laid by the program's start";
    TFixedAssetsForm* f = openOn("IT-1");
    f->show();
    f->Button(bbiADOBE)->click();
    const QString pdf = actFile(QFileInfo(vx::fa::kActTemplate).completeBaseName(), TemplateOutputKind::Pdf);
    ASSERT_EQ(opened, QStringList{pdf}) << "named by the act and the card";
    const QString shown = vxtest::pdfText(pdf);
    for (const char* t : {"UAB Turtas", "PRIĖMIMO-PERDAVIMO AKTAS", "Turtas IT-1", "Petras Petraitis", "0123"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(t))) << t << "\n" << shown.toStdString();
    // One page, each value on the line of its label (a page too narrow once split them).
    EXPECT_EQ(vxtest::pdfPageCount(pdf), 1);
    // The optional character class lets the thousands be parted by a space, a dot, a no-break
    // space or nothing, so 2400,00 and 2 400,00 both match.
    for (const char* row : {"Inventorinis numeris\\s+IT-1", "Naudingo tarnavimo laikas, metais\\s+1,92",
                            "Įsigijimo vertė\\s+2[ .\u00a0]?400,00"})
        EXPECT_TRUE(shown.contains(QRegularExpression(QString::fromUtf8(row)))) << row << "\n" << shown.toStdString();
    EXPECT_TRUE(vxtest::renderPdfPage(pdf, 1, vxtest::shotPath(QStringLiteral("fixed-asset-act.png"))));
    delete f;
}

TEST_F(FAssActCard, WithoutTheOfficeProgramThePdfIsRefusedAndTheWorkbookKept)
{
    ASSERT_TRUE(QFile::exists(GeneralFolder + vx::fa::kActTemplate)) << "laid by the program's start";
    TFixedAssetsForm* f = openOn("IT-1");
    const QString workbook = actFile(QFileInfo(vx::fa::kActTemplate).completeBaseName(), TemplateOutputKind::Spreadsheet);
    // A workbook left by an earlier print would satisfy the existence check below without this run
    // having made it.
    QFile::remove(workbook);
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    // With PATH pointing at an empty folder the converter is not found there. The old value is put
    // back right after the call, and EXPECT_THROW does not leave the test when it fails, so the
    // restoring line is still reached.
    qputenv("PATH", empty.path().toUtf8());
    // Called directly instead of by a click, so the exception comes straight to the check and does
    // not have to pass through Qt's signal delivery.
    EXPECT_THROW(f->PrintForm(f->Button(bbiADOBE), GeneralFolder + vx::fa::kActTemplate), vx::EWorkbookError);
    qputenv("PATH", path);
    EXPECT_TRUE(QFile::exists(workbook)) << "the act's workbook, for want of its PDF";
    EXPECT_TRUE(opened.isEmpty());
    // The failed print must leave the buttons usable for another try.
    for (TsbName b : {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF})
        EXPECT_TRUE(f->Button(b)->isEnabled()) << b;
    delete f;
}

// A list's template picked on the card (Shift+F2) lists the shown card with its figures at
// the working date, as the report by template does, not the act's few texts.
class FAssCardList : public FAssActCard {
protected:
    void SetUp() override
    {
        FAssActCard::SetUp();
        ASSERT_TRUE(QFile::exists(GeneralFolder + QStringLiteral("FA_inventorizacija.xlsx"))) << "laid by the program's start";
        // The working date is set before the form opens; it decides how many months of
        // depreciation the list counts.
        startOn(QDate(2024, 3, 31));
        f = openOn("IT-1");
        f->show();
        // Answers the picker for the one print each test makes; a test that printed twice would
        // need to arrange its second choice itself.
        vxtest::whenShown<TFileSelectForm>([](TFileSelectForm& picker) {
            picker.sFileName->setText(GeneralFolder + QStringLiteral("FA_inventorizacija.xlsx"));
            picker.OKClick();
        });
    }
    void TearDown() override
    {
        // The form goes before the opener is reset. It may still be null, when SetUp stopped at
        // its assertion, and deleting null does nothing.
        delete f;
        FAssActCard::TearDown();
    }
    TFixedAssetsForm* f = nullptr;
};

TEST_F(FAssCardList, RegressAListTemplateOnTheCardHasTheCardsFigures)
{
    f->Button(bbiEXCEL_FORM)->click();
    ASSERT_EQ(opened, QStringList{actFile(QStringLiteral("FA_inventorizacija"), TemplateOutputKind::Spreadsheet)})
        << qPrintable(opened.join(u'|'));
    // The dump writes a row as column=value, with a number marked by # and followed by its format
    // in braces, so the rows below check types and formats too. The remaining value is 2400 - 300
    // = 2100.
    const QString dump = vxtest::dumpSheet(vx::TemplateWorkbook(opened[0]));
    // Bought 2024.01.10, 2400,00; three months of 100,00 up to the working date's March.
    for (const char* row : {"A=1 B=IT-1 C=Turtas IT-1 D=2024.01.10 E=1,0 F=#2400{#,##0.00} G=#300{#,##0.00} "
                            "H=#2100{#,##0.00}",
                            "C=LIKUTINĖ VERTĖ IŠ VISO H=#2100{#,##0.00}", "A=Iš viso turto vienetų C=vienas",
                            "C=2024.03.31"})
        EXPECT_TRUE(dump.contains(QString::fromUtf8(row))) << row << "\n" << dump.toStdString();
    EXPECT_FALSE(dump.contains(QStringLiteral("IT-2"))) << "the shown card alone";
}

// The list's fill walks the asset cards through the card's own file: the card edited and
// saved after it is still the shown one, and the other card is as it was.
TEST_F(FAssCardList, RegressTheCardSavedAfterAListPrintIsTheShownOne)
{
    // Both cards are read before the print and the edit, as the measure for what may change.
    const fixed_assets_header_record_type before = card("IT-1"), other = card("IT-2");
    f->Button(bbiEXCEL_FORM)->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(f->elCode->text(), QStringLiteral("IT-1"));
    // The field on the screen could still show IT-1 while the record behind it had moved to
    // another card, so both are checked before editing.
    EXPECT_EQ(f->CurFaHd().Code.text().trimmed(), QStringLiteral("IT-1")) << "the card's record";
    f->EditStart();
    // Selecting the old name makes the typed text replace it instead of joining it.
    f->elName->selectAll();
    QTest::keyClicks(f->elName, QStringLiteral("Kompiuteris"));
    f->EditSave();
    // A refused save would leave the form in another mode; the texts of the message boxes then
    // tell why.
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    const fixed_assets_header_record_type saved = card("IT-1");
    EXPECT_EQ(saved.ItemName.text().trimmed(), QStringLiteral("Kompiuteris"));
    EXPECT_EQ(saved.StartValue, before.StartValue);
    EXPECT_EQ(saved.StartDate, before.StartDate);
    EXPECT_EQ(saved.EndDate, before.EndDate);
    EXPECT_EQ(saved.ControlAccount.text(), before.ControlAccount.text());
    const fixed_assets_header_record_type after = card("IT-2");
    // Comparing all bytes of the record covers every field of the other card, not just those a
    // test would think to name.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&after), sizeof after),
              QByteArray(reinterpret_cast<const char*>(&other), sizeof other)) << "IT-2 untouched";
}

TEST_F(FAssCardList, RegressTheCardsListPdfShowsItsFiguresAndWholeLabels)
{
    if (vx::PdfConverterProgram().isEmpty())
        GTEST_SKIP() << "no office program to make PDF files";
    // This button goes through the picker and so takes the list template chosen in SetUp, while
    // bbiADOBE prints the standard act.
    f->Button(bbiPDF)->click();
    ASSERT_EQ(opened.size(), 1);
    const QString shown = vxtest::pdfText(opened[0]);
    // The closing \s after 120 makes the account end there, so a longer number such as 1200 does
    // not match.
    for (const char* t : {"Turtas IT-1\\s+2024\\.01\\.10\\s+1,0\\s+2[ .\u00a0]?400,00\\s+300,00\\s+2[ .\u00a0]?100,00",
                          "Iš viso turto vienetų\\s+vienas", "Sąskaita\\s+120\\s"})
        EXPECT_TRUE(shown.contains(QRegularExpression(QString::fromUtf8(t)))) << t << "\n" << shown.toStdString();
    EXPECT_TRUE(vxtest::renderPdfPage(opened[0], 1, vxtest::shotPath(QStringLiteral("fixed-asset-card-list.png"))));
}

}  // namespace
