// The walk's fixed-asset steps: a machine of fixed monthly amounts, the depreciation runs of
// November and December with their entries, the asset list, the report by template from the
// reports menu and from the card, and the acceptance act. The figures, worked out by hand: a
// value of 3 600,00 put into use on 1 November 2026; 50,00 in its first month and 100,00 in
// every month after, so 150,00 written off by the end of December, 3 450,00 left.
#include "scenario/PayrollAssets.h"

#include "assets/FAssGrid.h"
#include "assets/FAss_Dlg.h"
#include "assets/FassForm.h"
#include "assets/Fass_Prt.h"
#include "assets/Fass_Rcr.h"
#include "shell/FileSelect.h"
#include "support/WhenWaiting.h"

#include <QRegularExpression>

namespace scenario {

using namespace vx::fa;

namespace {

void expectMatches(const QString& aText, std::initializer_list<const char*> aPatterns)
{
    for (const char* p : aPatterns)
        EXPECT_TRUE(aText.contains(QRegularExpression(QString::fromUtf8(p)))) << p << " not in:\n" << aText.toStdString();
}

}  // namespace

// Card IT-1 typed in: its dates, value, accounts and the two fixed amounts, its plan shown as
// they are typed; reopened, the card and its quarters from the fourth of 2026 to the fourth of
// 2029.
void PayrollAssets::makeAsset()
{
    setSettings(vx::company::cpFA, {{u"ts309_elJournal"_s, u"BENDR"_s}});
    if (HasFatalFailure())
        return;
    auto* card = addingIn<TFixedAssetsForm>(u"Kasdieniai"_s, u"Turtas"_s, u"Ilgalaikis turtas"_s);
    ASSERT_NE(card, nullptr);
    typeInto(card->elCtrlAcct, u"1220"_s);
    typeInto(card->elCode, u"it-1"_s);
    EXPECT_EQ(card->elCode->text(), u"IT-1"_s);
    typeInto(card->elName, u"Staklės"_s);
    typeInto(card->dtPrchDate->GetControl(), u"2026.11.01"_s);
    typeInto(card->dtStartDate->GetControl(), u"2026.11.01"_s);
    typeInto(card->dtEndDate->GetControl(), u"2029.10.31"_s);
    typeInto(card->aeStartValue, u"3600"_s);
    typeInto(card->elDBAcct, u"6400"_s);
    typeInto(card->elCRAcct, u"1229"_s);
    typeInto(card->aeFirstMonth, u"50"_s);
    typeInto(card->aeMonthDepr, u"100"_s);
    choose(card->rgUsed, u"Taip"_s);
    EXPECT_EQ(card->sgLines->rowCount(), 13);
    // Before anything is posted the card shows what the runs would write: 50,00 for November
    // 2026, then 100,00 a month from December 2026 to October 2029 (35 months), 3 550,00 in all.
    EXPECT_TRUE(card->lPlan->isVisible());
    EXPECT_EQ(card->lPlan->text(), u"Nusidėvėjimo planas: 2026.11 – 50,00; 2026.12–2029.10 po 100,00 (35 mėn.). Iš viso 3550,00."_s);
    saveAndClose(card, u"asset-card"_s);

    card = openFromRibbon<TFixedAssetsForm>(u"Kasdieniai"_s, u"Turtas"_s, u"Ilgalaikis turtas"_s);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->elCode->text(), u"IT-1"_s);
    EXPECT_EQ(card->elName->text(), u"Staklės"_s);
    EXPECT_EQ(card->aeMonthDepr->text(), u"100,00"_s);
    EXPECT_EQ(card->sCurValue->text(), u"3600,00"_s);
    EXPECT_EQ(card->sgLines->rowCount(), 13);
    EXPECT_TRUE(card->lPlan->text().endsWith(u"Iš viso 3550,00."_s)) << card->lPlan->text().toStdString();
    closeWindow(card);
}

// The runs of November and December, each writing the month's amount into the card and
// proposing its entry, saved as proposed: D 6400 / K 1229, 50,00 and then 100,00.
void PayrollAssets::runDepreciation()
{
    const struct {
        const char* date;
        const char* amount;
    } runs[] = {{"2026.11.30", "50,00"}, {"2026.12.31", "100,00"}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.date);
        auto* run = openFromRibbon<TFixedAssetsRecurringForm>(u"Periodiniai"_s, u"Periodiniai ORŽ įrašai"_s,
                                                              u"IT nusidėvėjimas"_s);
        ASSERT_NE(run, nullptr);
        typeInto(run->dtDate, QString::fromLatin1(r.date));
        QStringList rows;
        vxtest::whenWaiting<TGLForm>(*main, *run, [&](TGLForm& entry) {
            shot(&entry, u"depreciation-entry"_s);
            rows = entryRows(entry);
            boxes.clear();
            click(entry.Button(bbiSAVE));
        });
        click(run->RunButton());
        const QString amount = QString::fromLatin1(r.amount);
        EXPECT_EQ(rows, (QStringList{u"6400 "_s + amount + u'/', u"1229 /"_s + amount}));
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
        EXPECT_EQ(run->StatusText()->text(), u"ILGALAIKIO TURTO NUSIDĖVĖJIMAS PASKAIČIUOTAS SĖKMINGAI"_s);
        shot(run, u"depreciation-run"_s);
        closeWindow(run);
        EXPECT_EQ(lastEntryRows(), rows) << "saved as proposed";
    }

    auto* card = openFromRibbon<TFixedAssetsForm>(u"Kasdieniai"_s, u"Turtas"_s, u"Ilgalaikis turtas"_s);
    ASSERT_NE(card, nullptr);
    // The first row is the fourth quarter of 2026: October empty, November and December run.
    EXPECT_EQ(card->sgLines->Cells(colAmount1, 0), QString());
    EXPECT_EQ(card->sgLines->Cells(colAmount2, 0), u"50,00"_s);
    EXPECT_EQ(card->sgLines->Cells(colAmount3, 0), u"100,00"_s);
    EXPECT_EQ(card->sgLines->Cells(colQuarter, 0), u"150,00"_s);
    // The run's entry stands for every asset of the month: no card's line is linked to it.
    EXPECT_EQ(card->sgLines->Cells(colLink2, 0), QString());
    EXPECT_EQ(card->sgLines->Cells(colLink3, 0), QString());
    EXPECT_EQ(card->sCurValue->text(), u"3450,00"_s);
    shot(card, u"asset-card-run"_s);
    closeWindow(card);
}

// The asset list at the working date: December's 100,00, 150,00 written off, 3 450,00 left.
void PayrollAssets::readAssetList()
{
    auto* list = openFromRibbon<TReportFixedAssetsForm>(u"Ataskaitos"_s, u"Ilgalaikio turto"_s, u"Likučiai"_s);
    ASSERT_NE(list, nullptr);
    shot(list, u"asset-list-dialog"_s);
    press(list, bbiPRINT);
    const Viewed shown = viewReport(u"asset-list"_s);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    expectMatches(shown.pdfText, {"NUO 2026\\.11\\.01 IKI 2026\\.12\\.18", "Staklės\\s+IT-1\\s+3600,00\\s+100,00\\s+150,00\\s+3450,00",
                                  "IŠ VISO:\\s+3600,00\\s+100,00\\s+150,00\\s+3450,00"});
    closeWindow(list);
}

// The inventory template, once from the reports menu at the working date and once picked on
// the card: the same figures, the company's code, the account spaced from its code.
void PayrollAssets::printAssetTemplates()
{
    const QString inventory = u"FA_inventorizacija.xlsx"_s;
    const auto expectInventory = [](const QString& aText) {
        expectMatches(aText, {"IT-1\\s+Staklės\\s+2026\\.11\\.01\\s+1,0\\s+3[ .\u00a0]?600,00\\s+150,00\\s+3[ .\u00a0]?450,00",
                              "Įmonės kodas\\s+300000000", "Iš viso turto vienetų\\s+vienas", "Sąskaita\\s+1220\\s"});
    };
    auto* report = openFromRibbon<TReportFAByForm>(u"Ataskaitos"_s, u"Ilgalaikio turto"_s, u"Pagal formą"_s);
    ASSERT_NE(report, nullptr);
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < report->lvFiles->topLevelItemCount(); ++i)
        if (report->lvFiles->topLevelItem(i)->text(0).endsWith(inventory))
            row = report->lvFiles->topLevelItem(i);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(report->lvFiles->viewport(), Qt::LeftButton, {}, report->lvFiles->visualItemRect(row).center());
    QApplication::processEvents();
    shot(report, u"asset-template-dialog"_s);
    opened.clear();
    click(report->PdfButton());
    const QString fromMenu = noted(report->Note(), u"PDF failas: "_s);
    ASSERT_FALSE(fromMenu.isEmpty()) << report->Note().toStdString() << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(opened, QStringList{fromMenu});
    expectInventory(readPdf(fromMenu, u"asset-template-menu-pdf"_s));
    closeWindow(report);

    auto* card = openFromRibbon<TFixedAssetsForm>(u"Kasdieniai"_s, u"Turtas"_s, u"Ilgalaikis turtas"_s);
    ASSERT_NE(card, nullptr);
    opened.clear();
    const bool picked = whenModal<TFileSelectForm>([&] { click(card->Button(bbiPDF)); }, [&](TFileSelectForm* picker) {
        shot(picker, u"asset-template-picker"_s);
        for (int i = 0; i < picker->lvFiles->topLevelItemCount(); ++i)
            if (QTreeWidgetItem* file = picker->lvFiles->topLevelItem(i); file->text(0).endsWith(inventory))
                QTest::mouseClick(picker->lvFiles->viewport(), Qt::LeftButton, {},
                                  picker->lvFiles->visualItemRect(file).center());
        QApplication::processEvents();
        EXPECT_TRUE(picker->sFileName->text().endsWith(inventory)) << picker->sFileName->text().toStdString();
        press(picker, bbiSAVE);
        if (picker->isVisible()) {
            ADD_FAILURE() << "the inventory template was not chosen";
            picker->reject();
        }
    });
    ASSERT_TRUE(picked);
    const QString fromCard = noted(card->Note(), u"PDF failas: "_s);
    ASSERT_FALSE(fromCard.isEmpty()) << card->Note().toStdString() << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(opened, QStringList{fromCard});
    EXPECT_NE(fromCard, fromMenu);
    expectInventory(readPdf(fromCard, u"asset-template-card-pdf"_s));
    closeWindow(card);
}

// The card's acceptance act as a PDF: the card's name, code, dates and value and its account's
// name, labels and values on one page.
void PayrollAssets::printAcceptanceAct()
{
    auto* card = openFromRibbon<TFixedAssetsForm>(u"Kasdieniai"_s, u"Turtas"_s, u"Ilgalaikis turtas"_s);
    ASSERT_NE(card, nullptr);
    opened.clear();
    click(card->Button(bbiADOBE));
    const QString pdf = noted(card->Note(), u"PDF failas: "_s);
    ASSERT_FALSE(pdf.isEmpty()) << card->Note().toStdString() << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(opened, QStringList{pdf});
    shot(card, u"asset-act-written"_s);
    closeWindow(card);
    int pages = 0;
    const QString text = readPdf(pdf, u"asset-act-pdf"_s, &pages);
    EXPECT_EQ(pages, 1) << text.toStdString();
    expectMatches(text, {"UAB Bandymas", "Staklės", "IT-1", "2026 m\\. lapkričio mėn\\. 01 d\\.",
                         "2029 m\\. spalio mėn\\. 31 d\\.", "3[ .\u00a0]?600,00", "Mašinos ir įrengimai"});
}

}  // namespace scenario
