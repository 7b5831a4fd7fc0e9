// The walk's debt steps: the buyer's debt card with the sale's line, and the ageing report
// that shows it.
#include "scenario/FirstMonth.h"

#include "debts/DrCr_Age.h"
#include "debts/DrCr_Dlg.h"

#include <QListWidget>

namespace scenario {

// The card of PIRKEJ under 2410 against 4430, with the debt A-1 of 121,00 on 10 December
// typed on the card's line page and saved there; the window then closed by its title bar and
// its question answered by Enter, which keeps the line. Reopened, the card shows the line
// and its balance.
void FirstMonth::makeDebtCard()
{
    auto* card = openFromRibbon<TDrCrForm>(u"Kasdieniai"_s, u"Skolos"_s, u"Skolos"_s);
    ASSERT_NE(card, nullptr);
    press(card, bbiADD);
    ASSERT_EQ(card->ldMode, ldADD) << boxes.texts().join(u'|').toStdString();
    typeInto(card->elCtrlAcct, u"2410"_s);
    typeInto(card->elCode, u"PIRKEJ"_s);
    typeInto(card->elAccount, u"4430"_s);
    EXPECT_FALSE(card->lHeaderCheck->isVisible()) << card->lHeaderCheck->text().toStdString();
    press(card, bbiUP);  // "Skolos padidėjimas"
    ASSERT_TRUE(card->pgLine->isVisible());
    typeInto(card->ts1_dtDate->GetControl(), IntDate2Str4(20261210));
    typeInto(card->ts1_eDocNo, u"A-1"_s);
    typeInto(card->ts1_elDebit, u"121"_s);
    shot(card, u"debt-line"_s);
    press(card, bbiSAVE);  // "Išsaugoti eilutę"
    EXPECT_FALSE(card->pgLine->isVisible()) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(card->lLinesNote->isVisible()) << "no word that the line waits for the card's save";
    shot(card, u"debt-line-unsaved"_s);
    {
        vxtest::MessageBoxRecorder::EnterOnRealBoxes enter(boxes);
        closeWindow(card);
        EXPECT_EQ(enter.texts(), QStringList{u"Skolos: Pakeitimai bus neišsaugoti. Kortelės eilutė „A-1“ dar "
                                             "neišsaugota."_s});
    }
    boxes.clear();

    card = openFromRibbon<TDrCrForm>(u"Kasdieniai"_s, u"Skolos"_s, u"Skolos"_s);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->elCode->text().trimmed(), u"PIRKEJ"_s);
    EXPECT_EQ(card->elBalance->text().trimmed(), u"121,00"_s);
    ASSERT_EQ(card->lbLines->count(), 1);
    const QString row = card->lbLines->item(0)->text();
    EXPECT_TRUE(row.contains(u"A-1"_s) && row.contains(u"121,00"_s)) << row.toStdString();
    shot(card, u"debt-card"_s);
    closeWindow(card);
}

// The ageing report at today's date, run by F2 as a person presses it: the buyer's 121,00.
void FirstMonth::readAgeing()
{
    auto* ageing = openFromRibbon<TDrCrAgingReportForm>(u"Ataskaitos"_s, u"Skolų"_s, u"Senumas"_s);
    ASSERT_NE(ageing, nullptr);
    shot(ageing, u"ageing-dialog"_s);
    QWidget* at = QApplication::focusWidget() && ageing->isAncestorOf(QApplication::focusWidget())
                      ? QApplication::focusWidget()
                      : static_cast<QWidget*>(ageing);
    QTest::keyClick(at, Qt::Key_F2);
    QApplication::processEvents();
    const QString report = viewerText(u"ageing"_s);
    closeWindow(ageing);
    // Eight days old on the 18th: the whole balance in the second week's column.
    QStringList row;
    for (const QString& line : report.split(u'\n'))
        if (line.contains(u"PIRKEJ"_s))
            for (const QString& cell : line.split(u" | "_s))
                row << cell.trimmed();
    EXPECT_EQ(row.mid(row.indexOf(u"PIRKEJ"_s) + 2), (QStringList{u"121,00"_s, QString(), u"121,00"_s})) << report.toStdString();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

}  // namespace scenario
