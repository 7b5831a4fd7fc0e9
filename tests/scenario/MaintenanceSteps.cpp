// The walk's maintenance tools: a backup named with its size and a restore that brings the
// records back, a purge with its question and count, the data status with its headings and
// counts, and a copy of data sets into the second company whose question names the target
// and what it loses.
#include "scenario/TaxMaintenance.h"

#include "maintenance/FileCopy.h"

#include <QCheckBox>
#include <QStatusBar>

namespace scenario {

// Into the second company, open: the first one's customers, chart and deductions. The
// question names the target, its folder and per file the records coming and those it holds;
// the status line counts what came.
void TaxMaintenance::copyIntoSecond()
{
    auto* form = openFromRibbon<TFileCopyForm>(u"Paruošimas"_s, QString(), u"Kopijuoti"_s);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->elToCompany->text().trimmed(), u"ANTRA"_s);
    typeInto(form->elFrCompany, u"MANO"_s);
    // Every set is ticked at the opening: "Viską" clears them, then the three are ticked.
    ASSERT_TRUE(form->cbAll->isChecked());
    QTest::mouseClick(form->cbAll, Qt::LeftButton, {}, QPoint(4, form->cbAll->height() / 2));
    for (QCheckBox* box : form->dataSetBoxes)
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    for (const char* set : {"cbCustomers", "cbAccounts", "cbDeductions"}) {
        auto* box = form->findChild<QCheckBox*>(QLatin1String(set));
        ASSERT_NE(box, nullptr) << set;
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        EXPECT_TRUE(box->isChecked()) << set;
    }
    shot(form, u"copy"_s);
    boxes.clear();
    boxes.queueAnswer(vx::mrYes);
    click(form->Button(bbiCOPY));
    shot(form, u"copy-done"_s);
    const QString folder = QDir::toNativeSeparators(HomeFolder + u"ANTRA/"_s);
    // By hand: the first company's three cards (the buyer, the supplier, its own), seven
    // accounts and one VAT code; the second holds only its own card.
    EXPECT_EQ(boxes.texts(),
              QStringList{u"Į įmonę „ANTRA“ ("_s + folder +
                          u") bus nukopijuota iš įmonės „MANO“:\n"
                          "  Klientai: bus 3 įr., dabar 1 įr.\n"
                          "  ORŽ sąskaitos: bus 7 įr., dabar 0 įr.\n"
                          "  Atskaitymai: bus 1 įr., dabar 0 įr.\n"
                          "Dabartiniai įmonės „ANTRA“ šių failų įrašai (1) bus prarasti. Jei jų gali prireikti, pirmiau "
                          "padarykite šios įmonės atsarginę kopiją.\n\n"
                          "Šis veiksmas pakeis įmonės duomenis. Ar Jūs įsitikinęs?"_s});
    EXPECT_EQ(form->StatusBar1->currentMessage(), u"Nukopijuota į įmonę „ANTRA“ įrašų: 11."_s);
    boxes.clear();
    closeWindow(form);
}

}  // namespace scenario
