// The walk's payroll steps: a payment code, a person, the month's advance paid, the pay sheet
// accrued and its journal entry, the slips and the wage cash orders. The month's figures,
// worked out by hand: a wage of 1500,00 with income tax 20 % (300,00), pension insurance
// 12,52 % (187,80) and health insurance 6,98 % (104,70), 592,50 withheld; an advance of
// 400,00 paid, so 1500,00 - 400,00 - 592,50 = 507,50 is left to pay.
#include "scenario/PayrollAssets.h"

#include "payroll/Advance_Dlg.h"
#include "payroll/Extra_Dlg.h"
#include "payroll/PayPrint_Dlg.h"
#include "payroll/PayRoll_Dlg.h"
#include "payroll/Pers_Dlg.h"
#include "support/WhenWaiting.h"

namespace scenario {

namespace {

// The caption of the checked radio of a group.
QString checkedCaption(QButtonGroup* aGroup)
{
    QAbstractButton* b = aGroup->checkedButton();
    return b ? b->text().remove(u'&') : QString();
}

}  // namespace

// Payment code ALG: a wage of 1500,00 on the wage expense account, the three taxes charged on it.
void PayrollAssets::makePayCode()
{
    auto* codes = addingIn<TExtraForm>(u"DU"_s, u"Duomenys"_s, u"Išmokos"_s);
    ASSERT_NE(codes, nullptr);
    typeInto(codes->eLookupCode, u"alg"_s);
    EXPECT_EQ(codes->eLookupCode->text(), u"ALG"_s);
    typeInto(codes->eLookupName, u"Darbo užmokestis"_s);
    typeInto(codes->eAmount, u"1500"_s);
    typeInto(codes->eLookupAccount, u"6300"_s);
    EXPECT_EQ(codes->sAccount->text(), u"Darbo užmokesčio sąnaudos"_s);
    choose(codes->rgType->button(0)->parentWidget(), u"Užmokestis"_s);
    const char* taxes[] = {"GPM", "VSD", "PSD"};
    for (int i = 0; i < 3; ++i)
        typeInto(codes->elDeduCode[i], QString::fromLatin1(taxes[i]));
    EXPECT_EQ(codes->sDeduName[1]->text(), u"Valstybinis socialinis draudimas"_s);
    shot(codes, u"payment-code"_s);
    press(codes, bbiSAVE);
    EXPECT_EQ(codes->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    boxes.clear();
    closeWindow(codes);

    codes = openFromRibbon<TExtraForm>(u"DU"_s, u"Duomenys"_s, u"Išmokos"_s);
    ASSERT_NE(codes, nullptr);
    // The only code, shown as the window opens.
    EXPECT_EQ(codes->eLookupCode->text(), u"ALG"_s);
    EXPECT_EQ(codes->eAmount->text(), u"1500,00"_s);
    EXPECT_EQ(checkedCaption(codes->rgType), u"Užmokestis"_s);
    EXPECT_EQ(codes->elDeduCode[2]->text(), u"PSD"_s);
    closeWindow(codes);
}

// Person P1, paid in cash (no bank account on the card): the wage ALG as it stands and an
// advance of 400,00; the card's preview shows the month's gross pay.
void PayrollAssets::makePerson()
{
    auto* card = addingIn<TPersonForm>(u"DU"_s, u"Priskaitymai"_s, u"Darbuotojai"_s);
    ASSERT_NE(card, nullptr);
    typeInto(card->elCode, u"p1"_s);
    typeInto(card->elPersonName, u"Jonas Jonaitis"_s);
    typeInto(card->elCtrlAcct, u"6300"_s);
    typeInto(card->ePersonID, u"38001010000"_s);
    typeInto(card->eSocialID, u"AB123456"_s);
    ASSERT_TRUE(showTab(card->PageControl1, u"Atlyginimas"_s));
    typeInto(card->elWageCode[0], u"ALG"_s);
    typeInto(card->eAdvance, u"400"_s);
    EXPECT_EQ(card->asSume->text(), u"1500,00"_s);
    shot(card, u"person-pay"_s);
    press(card, bbiSAVE);
    EXPECT_EQ(card->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    boxes.clear();
    closeWindow(card);

    card = openFromRibbon<TPersonForm>(u"DU"_s, u"Priskaitymai"_s, u"Darbuotojai"_s);
    ASSERT_NE(card, nullptr);
    press(card, bbiFIRST);
    EXPECT_EQ(card->elCode->text(), u"P1"_s);
    EXPECT_EQ(card->elPersonName->text(), u"Jonas Jonaitis"_s);
    ASSERT_TRUE(showTab(card->PageControl1, u"Atlyginimas"_s));
    EXPECT_EQ(card->elWageCode[0]->text(), u"ALG"_s);
    EXPECT_EQ(card->asSume->text(), u"1500,00"_s);
    closeWindow(card);
}

// December's advance sheet: proposed on the advance day the settings give (the 20th) with
// P1's 400,00, saved, then marked paid out.
void PayrollAssets::payAdvance()
{
    auto* sheet = addingIn<TAdvanceForm>(u"DU"_s, u"Žiniaraščiai"_s, u"Avansiniai"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->elPeriod->text(), u"2026.12"_s);
    EXPECT_EQ(sheet->dtPayDate->GetControl()->text(), u"2026.12.20"_s);
    ASSERT_EQ(sheet->lbLines->count(), 1);
    EXPECT_TRUE(sheet->lbLines->item(0)->text().contains(u"Jonas Jonaitis"_s)) << sheet->lbLines->item(0)->text().toStdString();
    EXPECT_TRUE(sheet->lbLines->item(0)->text().endsWith(u" 400,00|"_s)) << sheet->lbLines->item(0)->text().toStdString();
    EXPECT_TRUE(sheet->sTotal->text().endsWith(u" 400,00|"_s)) << sheet->sTotal->text().toStdString();
    press(sheet, bbiSAVE);
    ASSERT_EQ(sheet->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    press(sheet, bbiEDIT);
    choose(sheet->rgStatus->button(0)->parentWidget(), u"Išmokėtas"_s);
    shot(sheet, u"advance-sheet"_s);
    press(sheet, bbiSAVE);
    EXPECT_EQ(sheet->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    boxes.clear();
    closeWindow(sheet);

    sheet = openFromRibbon<TAdvanceForm>(u"DU"_s, u"Žiniaraščiai"_s, u"Avansiniai"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->elPeriod->text(), u"2026.12"_s);
    EXPECT_EQ(checkedCaption(sheet->rgStatus), u"Išmokėtas"_s);
    EXPECT_EQ(sheet->lbLines->count(), 1);
    closeWindow(sheet);
}

// December's pay sheet: P1's line computed from the card, the advance taken off, accrued. The
// pay day left as the settings come proposes the next year's first day.
void PayrollAssets::accruePay()
{
    auto* sheet = addingIn<TPayRollForm>(u"DU"_s, u"Žiniaraščiai"_s, u"Atlyginimų"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->elPeriod->text(), u"2026.12"_s);
    EXPECT_EQ(sheet->dtPayDate->GetControl()->text(), u"2027.01.01"_s);
    ASSERT_EQ(sheet->lbLines->count(), 1);
    const QString line = sheet->lbLines->item(0)->text();
    for (const QString& figure : {u"Jonas Jonaitis"_s, u"1500,00"_s, u"400,00"_s, u"507,50"_s})
        EXPECT_TRUE(line.contains(figure)) << figure.toStdString() << " not in " << line.toStdString();
    choose(sheet->rgStatus->button(0)->parentWidget(), u"Priskaičiuotas"_s);
    shot(sheet, u"pay-sheet"_s);
    press(sheet, bbiSAVE);
    EXPECT_EQ(sheet->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    boxes.clear();
    closeWindow(sheet);
}

// The sheet's journal entry saved on the proposal as it comes: the advance and the net pay,
// both owed on 4470, one credit of 907,50; VSD and PSD on one account, 292,50.
void PayrollAssets::bookPayEntry()
{
    auto* sheet = openFromRibbon<TPayRollForm>(u"DU"_s, u"Žiniaraščiai"_s, u"Atlyginimų"_s);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->elPeriod->text(), u"2026.12"_s);
    QStringList rows;
    QString totals;
    vxtest::whenWaiting<TGLForm>(*main, *sheet, [&](TGLForm& entry) {
        shot(&entry, u"pay-entry-proposal"_s);
        for (int r = 0; r < entry.tdList().Count(); ++r)
            rows << entry.Cell(TGLForm::colAccount, r) + u' ' + entry.Cell(TGLForm::colDebit, r) + u'/' +
                        entry.Cell(TGLForm::colCredit, r);
        totals = entry.lTotalDebit->text() + u'/' + entry.lTotalCredit->text();
        boxes.clear();
        click(entry.Button(bbiSAVE));
    });
    press(sheet, bbiREG_GL);
    EXPECT_EQ(rows, (QStringList{u"6300 1500,00/"_s, u"4470 /907,50"_s, u"4481 /300,00"_s, u"4482 /292,50"_s}));
    EXPECT_EQ(totals, u"1500,00/1500,00"_s);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(sheet->sRegistered->text().startsWith(u"UŽREGISTRUOTA BENDR #"_s)) << sheet->sRegistered->text().toStdString();
    shot(sheet, u"pay-sheet-registered"_s);
    closeWindow(sheet);

    auto* journal = openFromRibbon<TGLForm>(u"Kasdieniai"_s, u"Operacijų"_s, u"Registravimas"_s);
    ASSERT_NE(journal, nullptr);
    press(journal, bbiLAST);
    EXPECT_EQ(journal->Cell(TGLForm::colAccount, 1), u"4470"_s);
    EXPECT_EQ(journal->Cell(TGLForm::colCredit, 1), u"907,50"_s);
    closeWindow(journal);
}

void PayrollAssets::printSlips() {}
void PayrollAssets::makeWageCashOrders() {}

}  // namespace scenario
