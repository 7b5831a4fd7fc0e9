// The walk's maintenance tools: a backup named with its size and a restore that brings the
// records back, a purge with its question and count, the data status with its headings and
// counts, and a copy of data sets into the second company whose question names the target
// and what it loses.
#include "scenario/TaxMaintenance.h"

#include "maintenance/FileBcku.h"
#include "maintenance/FileCopy.h"
#include "maintenance/FileRstr.h"
#include "maintenance/FileStat.h"
#include "maintenance/MP_Purge.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>

namespace scenario {

// The codes of the customers' register in its order, walked by its buttons.
QStringList TaxMaintenance::customerCodes()
{
    QStringList codes;
    auto* customers = openFromRibbon<TCustomerForm>(u"Žinynai"_s, QString(), u"Klientai"_s);
    EXPECT_NE(customers, nullptr);
    if (!customers)
        return codes;
    press(customers, bbiFIRST);
    for (QString code = customers->elCode->text(); !codes.contains(code); code = customers->elCode->text()) {
        codes << code;
        if (!customers->Button(bbiNEXT)->isEnabled())
            break;
        press(customers, bbiNEXT);
    }
    closeWindow(customers);
    return codes;
}

// The company's backup into the folder the window offers, named with its size; a card added
// after it; the archive restored: the card is gone and the month's cards are back.
void TaxMaintenance::backUpAndRestore()
{
    const QStringList before = customerCodes();
    EXPECT_EQ(before, (QStringList{u"MANO"_s, u"PIRKEJ"_s, u"TIEKEJ"_s}));
    auto* backup = openFromRibbon<TFileBackupForm>(u"Servisas"_s, u"Duomenys"_s, u"Padaryti kopiją"_s);
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(backup->elPath->text(), ArchiveFolder);
    boxes.clear();
    press(backup, bbiSAVE);
    shot(backup, u"backup"_s);
    const QString archive = ArchiveFolder + u"ManoImone.001"_s;  // named after the company's folder
    ASSERT_TRUE(QFileInfo::exists(archive)) << boxes.texts().join(u'|').toStdString() << backup->Note().toStdString();
    // The note's size in kilobytes with one decimal, as the file on the disk has it.
    const QRegularExpression note(u"^Archyvas: (.+) \\((\\d+),(\\d) kB\\)$"_s);
    const QRegularExpressionMatch m = note.match(backup->Note());
    ASSERT_TRUE(m.hasMatch()) << backup->Note().toStdString();
    EXPECT_EQ(m.captured(1), QDir::toNativeSeparators(archive));
    const double kb = m.captured(2).toDouble() + m.captured(3).toDouble() / 10;
    EXPECT_NEAR(kb, QFileInfo(archive).size() / 1024.0, 0.051);
    // The whole note in the window, its wrapped lines within the label and the label within the window.
    EXPECT_EQ(backup->lStatus->text(), backup->Note());
    EXPECT_TRUE(backup->lStatus->isVisible());
    EXPECT_GE(backup->lStatus->height(), backup->lStatus->heightForWidth(backup->lStatus->width()));
    EXPECT_LE(backup->lStatus->mapTo(backup, QPoint(0, backup->lStatus->height())).y(), backup->height());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    closeWindow(backup);

    auto* customers = openFromRibbon<TCustomerForm>(u"Žinynai"_s, QString(), u"Klientai"_s);
    ASSERT_NE(customers, nullptr);
    press(customers, bbiADD);
    typeInto(customers->elCode, u"NAUJAS"_s);
    typeInto(customers->elCustName, u"UAB Naujas"_s);
    press(customers, bbiSAVE);
    EXPECT_EQ(customers->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    closeWindow(customers);
    EXPECT_EQ(customerCodes(), (QStringList{u"MANO"_s, u"NAUJAS"_s, u"PIRKEJ"_s, u"TIEKEJ"_s}));

    auto* restore = openFromRibbon<TFileRestoreForm>(u"Servisas"_s, u"Duomenys"_s, u"Grąžinti iš kopijos"_s);
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(restore->eName->text(), u"ManoImone.*"_s);
    ASSERT_EQ(restore->lvFiles->topLevelItemCount(), 1);
    QTest::mouseClick(restore->lvFiles->viewport(), Qt::LeftButton, {},
                      restore->lvFiles->visualItemRect(restore->lvFiles->topLevelItem(0)).center());
    EXPECT_EQ(restore->sFileName->text(), archive);
    shot(restore, u"restore"_s);
    boxes.clear();
    boxes.queueAnswer(vx::mrYes);  // the gate's question
    press(restore, bbiSAVE);
    shot(restore, u"restore-done"_s);
    EXPECT_TRUE(restore->im_OK->isVisible()) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(restore->lStatus->text().startsWith(u"Duomenys atstatyti iš archyvo "_s +
                                                    QDir::toNativeSeparators(archive) + u'.'))
        << restore->lStatus->text().toStdString();
    EXPECT_TRUE(restore->lStatus->isVisible());
    boxes.clear();
    closeWindow(restore);
    EXPECT_EQ(customerCodes(), before);
}

// The bank and cash documents up to the year's end purged: the question names the company,
// the date and the count (the walk's cash receipt and payment order), the status line the
// count gone; the data status then counts none.
void TaxMaintenance::purgeMoney()
{
    auto* form = openFromRibbon<TMPPurgeForm>(u"Periodiniai"_s, u"Ištrinti/sutvarkyti duomenis"_s, u"Banką/kasą"_s);
    ASSERT_NE(form, nullptr);
    typeInto(form->dtToDate->GetControl(), u"2026.12.31"_s);
    EXPECT_EQ(form->rbArchiveYes->text(), u"Taip"_s);
    QTest::mouseClick(form->rbArchiveYes, Qt::LeftButton, {}, QPoint(6, form->rbArchiveYes->height() / 2));
    shot(form, u"purge"_s);
    boxes.clear();
    boxes.queueAnswer(vx::mrYes);
    click(form->ExecuteButton());
    shot(form, u"purge-done"_s);
    ASSERT_FALSE(boxes.shown().isEmpty());
    // "Taip", the backup first and "Ne", offered beside the count.
    EXPECT_EQ(boxes.shown().front().buttons, (QList<int>{vx::mrYes, vx::mrBackupFirst, vx::mrNo}));
    EXPECT_EQ(boxes.texts().front(), u"Įmonė „MANO“: Banko ir kasos dokumentų ištrynimas iki 2026.12.31. Bus ištrinta "
                                     "dokumentų: 2.\n\nŠis veiksmas pakeis įmonės duomenis. Ar Jūs įsitikinęs?"_s);
    EXPECT_EQ(form->StatusText(), u"Bankas/kasa ištrinti sėkmingai. Ištrinta dokumentų: 2."_s);
    boxes.clear();
    closeWindow(form);
}

// The data status: its headings, the chart's seven accounts, the three cards, two sales and
// the waybill, two purchases, each of one line, the VAT code, the vehicle's note, and no bank
// or cash document after the purge.
void TaxMaintenance::readDataStatus()
{
    auto* form = openFromRibbon<TStatusForm>(u"Servisas"_s, u"Duomenys"_s, u"Būvis"_s);
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    shot(form, u"data-status"_s);
    QStringList heads;
    for (int c = 0; c < 4; ++c)
        if (const auto* head = form->findChild<QLabel*>(u"lHead%1"_s.arg(c)))
            heads << head->text();
    EXPECT_EQ(heads, (QStringList{u"Grupė"_s, u"Duomenys"_s, u"Įrašų"_s, u"Versija"_s}));
    QStringList shown;
    for (const vx::DataFileRow& r : form->Rows)
        shown << r.Label->text() + u": "_s + r.Count->text();
    for (const char* row : {"ORŽ sąskaitos: 7", "Klientai: 3", "Sąskaitos (antraštės): 3", "Sąskaitos (eilutės): 3",
                            "Įsigijimo sąsk. (antraštės): 2", "Įsigijimo sąsk. (eilutės): 2", "Atskaitymai: 1", "Užrašai: 1", "Banko/kasos dok.: 0"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(row))) << row << " not in:\n"
                                                          << shown.join(u'\n').toStdString();
    closeWindow(form);
}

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
                          "Dabartiniai įmonės „ANTRA“ šių failų įrašai (1) bus prarasti. Jei jų gali prireikti, rinkitės "
                          "„Pirma atsarginė kopija, tada vykdyti“: pirma bus padaryta šios įmonės atsarginė kopija.\n\n"
                          "Šis veiksmas pakeis įmonės duomenis. Ar Jūs įsitikinęs?"_s});
    // The count of what came, where the window shows it.
    EXPECT_EQ(form->lStatus->text(), u"Nukopijuota į įmonę „ANTRA“ įrašų: 11."_s);
    EXPECT_TRUE(form->lStatus->isVisible());
    boxes.clear();
    closeWindow(form);
}

}  // namespace scenario
