// The walk's company steps: a second company registered in the folder the register offers
// (a new one of its own), a folder of another company refused, and the second company
// opened on books of its own.
#include "scenario/FirstMonth.h"

#include "ledger/OpfRegister.h"

namespace scenario {

void FirstMonth::addSecondCompany()
{
    const QString firstFolder = install.root() + u"/ManoImone/"_s;
    auto* form = openFromRibbon<TOpfForm>(u"Paruošimas"_s, QString(), u"Įmonė"_s);
    ASSERT_NE(form, nullptr);
    press(form, bbiADD);
    typeInto(form->elName, u"ANTRA"_s);
    EXPECT_EQ(form->ePath->text(), HomeFolder + u"ANTRA/"_s);
    shot(form, u"company-second"_s);
    press(form, bbiSAVE);
    ASSERT_EQ(form->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(QDir(HomeFolder + u"ANTRA"_s).exists());

    // The first company's folder, typed for a third one: refused, naming the first.
    boxes.clear();
    press(form, bbiADD);
    typeInto(form->elName, u"TRECIA"_s);
    typeInto(form->ePath, firstFolder);
    press(form, bbiSAVE);
    EXPECT_EQ(form->ldMode, ldADD);
    EXPECT_EQ(boxes.texts(), QStringList{u"Kataloge "_s + firstFolder +
                                         u" jau laikomi įmonės \"MANO\" duomenys. Kiekviena įmonė turi turėti savo "
                                         "katalogą: nurodykite kitą (naują arba tuščią) katalogą."_s});
    shot(form, u"company-shared-folder"_s);
    form->ChangesPending = false;
    press(form, bbiCANCEL);
    boxes.clear();

    // The second company opens on books of its own: a new company's name, no accounts.
    const QList<QTreeWidgetItem*> found = form->LvFileLookup->findItems(u"ANTRA"_s, Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(form->LvFileLookup->viewport(), Qt::LeftButton, {},
                      form->LvFileLookup->visualItemRect(found.front()).center());
    press(form, bbiSAVE);  // "Pasirinkti"
    QApplication::processEvents();
    EXPECT_EQ(CurrentCompanyCode.text(), u"ANTRA"_s);
    EXPECT_EQ(main->windowTitle(), u"Nauja įmonė"_s);
    EXPECT_TRUE(QFileInfo::exists(HomeFolder + u"ANTRA/vexador.sqlite"_s));  // its own store
    auto* chart = openFromRibbon<TAcctForm>(u"Paruošimas"_s, QString(), u"Sąskaitų planas"_s);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->TreeItems().isEmpty());
    shot(chart, u"second-company-chart"_s);
    closeWindow(chart);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

}  // namespace scenario
