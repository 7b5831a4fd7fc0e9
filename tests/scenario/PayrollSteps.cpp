// The walk's payroll steps: a payment code, a person, the month's advance paid, the pay sheet
// accrued and its journal entry, the slips and the wage cash orders. The month's figures,
// worked out by hand: a wage of 1500,00 with income tax 20 % (300,00), pension insurance
// 12,52 % (187,80) and health insurance 6,98 % (104,70), 592,50 withheld; an advance of
// 400,00 paid, so 1500,00 - 400,00 - 592,50 = 507,50 is left to pay.
#include "scenario/PayrollAssets.h"

#include "cashbank/KIO_Dlg.h"
#include "data/DocumentFile.h"
#include "payroll/Advance_Dlg.h"
#include "payroll/Extra_Dlg.h"
#include "payroll/PayPrint_Dlg.h"
#include "payroll/PayRollReport_Dlg.h"
#include "payroll/PayRoll_Dlg.h"
#include "payroll/Pers_Dlg.h"
#include "payroll/SD34_Dlg.h"
#include "support/OpenpyxlDump.h"
#include "support/WhenWaiting.h"

#include <QJsonObject>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>

#include <pwd.h>
#include <unistd.h>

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
    saveAndClose(codes, u"payment-code"_s);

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
    saveAndClose(card, u"person-pay"_s);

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
// P1's 400,00, saved, marked paid out and brought to the journal.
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
    saveAndClose(sheet, u"advance-sheet"_s);

    sheet = openFromRibbon<TAdvanceForm>(u"DU"_s, u"Žiniaraščiai"_s, u"Avansiniai"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->elPeriod->text(), u"2026.12"_s);
    EXPECT_EQ(checkedCaption(sheet->rgStatus), u"Išmokėtas"_s);
    EXPECT_EQ(sheet->lbLines->count(), 1);

    // Its entry: the advance taken off the pay owed on 4470; the cash desk it went out of is
    // for the user to name, as the settings name none, and the entry is saved with it.
    QStringList rows;
    QStringList told;
    bool inFront = false;
    vxtest::whenWaiting<TGLForm>(*main, *sheet, [&](TGLForm& entry) {
        QApplication::processEvents();
        inFront = QApplication::activeWindow() == &entry;
        told = boxes.texts();
        rows = entryRows(entry);
        shot(&entry, u"advance-entry-proposal"_s);
        boxes.clear();
        typeCell(entry.sgTrans, 1, TGLForm::colAccount, u"2720"_s);
        click(entry.Button(bbiSAVE));
    });
    press(sheet, bbiREG_GL);
    // The entry came up in front of the sheet, and the sheet is in front again after it.
    EXPECT_TRUE(inFront);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), sheet);
    EXPECT_EQ(rows, (QStringList{u"4470 400,00/"_s, u" /400,00"_s}));
    EXPECT_TRUE(told.join(u'|').contains(u"Įrašykite sąskaitas prieš išsaugodami."_s)) << told.join(u'|').toStdString();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(sheet->sRegistered->text().startsWith(u"UŽREGISTRUOTA BENDR #"_s)) << sheet->sRegistered->text().toStdString();
    closeWindow(sheet);

    EXPECT_EQ(lastEntryRows(), (QStringList{u"4470 400,00/"_s, u"2720 /400,00"_s}));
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
    saveAndClose(sheet, u"pay-sheet"_s);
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
    bool inFront = false;
    vxtest::whenWaiting<TGLForm>(*main, *sheet, [&](TGLForm& entry) {
        QApplication::processEvents();
        inFront = QApplication::activeWindow() == &entry;
        shot(&entry, u"pay-entry-proposal"_s);
        rows = entryRows(entry);
        totals = entry.lTotalDebit->text() + u'/' + entry.lTotalCredit->text();
        boxes.clear();
        click(entry.Button(bbiSAVE));
    });
    press(sheet, bbiREG_GL);
    EXPECT_TRUE(inFront);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), sheet);
    EXPECT_EQ(rows, (QStringList{u"6300 1500,00/"_s, u"4470 /907,50"_s, u"4481 /300,00"_s, u"4482 /292,50"_s}));
    EXPECT_EQ(totals, u"1500,00/1500,00"_s);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(sheet->sRegistered->text().startsWith(u"UŽREGISTRUOTA BENDR #"_s)) << sheet->sRegistered->text().toStdString();
    shot(sheet, u"pay-sheet-registered"_s);
    closeWindow(sheet);

    EXPECT_EQ(lastEntryRows(), (QStringList{u"6300 1500,00/"_s, u"4470 /907,50"_s, u"4481 /300,00"_s, u"4482 /292,50"_s}));
}

// The pay sheet's choice of print-outs, one item run: the choice opened on December's sheet by
// its print button, the item clicked by its caption and run.
static void runPrintChoice(TPayRollForm* aSheet, const QString& aItem)
{
    ASSERT_EQ(aSheet->elPeriod->text(), u"2026.12"_s);
    QTest::mouseClick(aSheet->Button(bbiALT_PRINT), Qt::LeftButton);
    QApplication::processEvents();
    auto* choice = aSheet->findChild<TPayPrintForm*>();
    ASSERT_NE(choice, nullptr);
    bool found = false;
    for (QAbstractButton* b : choice->rgPrint->buttons())
        if (b->text().remove(u'&') == aItem) {
            found = true;
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        }
    ASSERT_TRUE(found) << aItem.toStdString();
    QTest::mouseClick(choice->bbProceed, Qt::LeftButton);
    QApplication::processEvents();
    if (choice = aSheet->findChild<TPayPrintForm*>(); choice) {
        QTest::mouseClick(choice->bbCancel, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Both slip print-outs of P1: the settlement slip with the earning, the three taxes, the
// advance and what is left; the pay slip with what is paid out, in figures and in words, on
// one page.
void PayrollAssets::printSlips()
{
    auto* sheet = openFromRibbon<TPayRollForm>(u"DU"_s, u"Žiniaraščiai"_s, u"Atlyginimų"_s);
    ASSERT_NE(sheet, nullptr);
    const struct {
        const char* item;
        const char* caption;
        const char* shot;
        std::vector<const char*> figures;
    } prints[] = {{"Atsiskaitymo lapelius", "Atsiskaitymo lapeliai 2026.12", "settlement-slips",
                   {"Atsiskaitymo lapelis", "Jonas Jonaitis", "1500,00", "300,00", "187,80", "104,70", "400,00", "507,50"}},
                  {"Atlyginimų lapelius", "Atlyginimų lapeliai 2026.12", "pay-slips",
                   {"Išmokėti: Penki šimtai septyni eurai 50 centų", "Jonas Jonaitis", "507,50"}}};
    for (const auto& p : prints) {
        SCOPED_TRACE(p.item);
        runPrintChoice(sheet, QString::fromUtf8(p.item));
        if (HasFatalFailure())
            return;
        const Viewed slips = viewReport(QString::fromLatin1(p.shot));
        EXPECT_TRUE(slips.caption.startsWith(QString::fromUtf8(p.caption))) << slips.caption.toStdString();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
        for (const char* figure : p.figures) {
            EXPECT_TRUE(slips.text.contains(QString::fromUtf8(figure))) << figure << " not in:\n" << slips.text.toStdString();
            EXPECT_TRUE(slips.pdfText.contains(QString::fromUtf8(figure))) << figure << " not in:\n" << slips.pdfText.toStdString();
        }
        EXPECT_EQ(slips.pages, 1) << slips.pdfText.toStdString();
    }
    closeWindow(sheet);
}

// The wage cash order of P1, who has no bank account: the sheet's pay date, 2027.01.01, lies
// after the open year, so the run names it and offers the year's last day, taken. The order
// pays 507,50 on 31 December and says so in words.
void PayrollAssets::makeWageCashOrders()
{
    setSettings(vx::company::cpCashOrd, {{u"ts303_elPayer"_s, u"MANO"_s}, {u"ts303_elCtrlAcct"_s, u"2720"_s}});
    if (HasFatalFailure())
        return;
    auto* sheet = openFromRibbon<TPayRollForm>(u"DU"_s, u"Žiniaraščiai"_s, u"Atlyginimų"_s);
    ASSERT_NE(sheet, nullptr);
    boxes.clear();
    boxes.queueAnswer(vx::mrYes);
    runPrintChoice(sheet, u"Paruošti kasos išlaidų orderius"_s);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(boxes.texts(), QStringList{u"Išmokėjimo data 2027.01.01 yra už aktyvaus laikotarpio [2026.01.01, "
                                         "2026.12.31] ribų. Ar išrašyti kasos išlaidų orderius 2026.12.31 data?"_s});
    boxes.clear();
    shot(sheet, u"pay-sheet-cash-orders"_s);
    const QString note = sheet->Note();
    closeWindow(sheet);

    auto* order = openFromRibbon<TKIOForm>(u"Kasdieniai"_s, u"Grynieji"_s, u"Kasos išlaidų orderis"_s);
    ASSERT_NE(order, nullptr);
    press(order, bbiLAST);
    EXPECT_EQ(order->dtDate->GetControl()->text(), u"2026.12.31"_s);
    EXPECT_EQ(order->elAmount->text().trimmed(), u"507,50"_s);
    EXPECT_EQ(order->sWords->text(), u"Penki šimtai septyni eurai 50 centų"_s);
    EXPECT_EQ(order->mDescription->toPlainText().trimmed(), u"Darbo užmokestis"_s);
    shot(order, u"wage-cash-order"_s);
    const QString number = order->elNo->text().trimmed();
    closeWindow(order);
    // Printed into a PDF of its own, which the sheet's window names.
    const QString pdf = noted(note, u"PDF failas: "_s);
    ASSERT_FALSE(pdf.isEmpty()) << note.toStdString();
    EXPECT_TRUE(QFileInfo(pdf).fileName().contains(number)) << pdf.toStdString();
    const QString text = readPdf(pdf, u"wage-cash-order-pdf"_s);
    for (const char* expected : {"KASOS IŠLAIDŲ ORDERIS", "2026 m\\. gruodžio mėn\\. 31 d\\.",
                                 "Išmokėti +Jonas Jonaitis", "Korespondentinė sąskaita +4470", "Suma +507,50 +Eur",
                                 "Suma žodžiais +Penki šimtai septyni +50 ct\\."})
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(expected)))) << expected << " not in:\n" << text.toStdString();
    EXPECT_TRUE(text.contains(u"Nr. "_s + number)) << text.toStdString();
}

// The payroll summary of December: P1's sums.
void PayrollAssets::readPayrollSummary()
{
    auto* summary = openFromRibbon<TPayRollReportForm>(u"DU"_s, u"Ataskaitos"_s, u"DU suvestinė"_s);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->elFrPersonCode->text(), u"P1"_s);
    shot(summary, u"payroll-summary-dialog"_s);
    press(summary, bbiPRINT);
    const Viewed shown = viewReport(u"payroll-summary"_s);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    for (const char* figure : {"Jonas Jonaitis", "1500,00", "300,00", "187,80", "104,70", "507,50"})
        EXPECT_TRUE(shown.pdfText.contains(QString::fromUtf8(figure))) << figure << " not in:\n" << shown.pdfText.toStdString();
    closeWindow(summary);
}

// The social-insurance declaration of the fourth quarter, in its three files, each named in
// the dialog's status line. P1's insured income is the wage (its code carries VSD, of the
// group SODRA): 1 500,00; the payments VSD 187,80 + PSD 104,70 = 292,50, a rate of
// 292,50 / 1 500,00 = 19,50 %. The insurer is the company's code 1234567 with its phone
// 8500123456; the company code is the own card's registration code.
void PayrollAssets::makeSamFiles()
{
    auto* sam = openFromRibbon<TSD34Form>(u"DU"_s, u"Ataskaitos"_s, u"SAM"_s);
    ASSERT_NE(sam, nullptr);
    EXPECT_EQ(sam->sAddTax[0]->text(), u"SODRA"_s);
    typeInto(sam->dtFrDate->GetControl(), u"2026.10.01"_s);
    typeInto(sam->dtToDate->GetControl(), u"2026.12.31"_s);
    // The card was given the first name first, so the name does not end with it.
    QAbstractButton* nameFirst = sam->rgNameAtEnd->button(0);
    QTest::mouseClick(nameFirst, Qt::LeftButton, {}, QPoint(6, nameFirst->height() / 2));
    ASSERT_EQ(sam->rgNameAtEnd->checkedId(), 0);
    shot(sam, u"sam-dialog"_s);

    boxes.clear();
    press(sam, bbiABBY);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    const QString eform = noted(sam->Note(), u"E. formos failas: "_s);
    ASSERT_FALSE(eform.isEmpty()) << sam->Note().toStdString();
    EXPECT_EQ(eform, DocumentFileName(u"SAM 2026.10.01-2026.12.31"_s, u"ffdata"_s)) << "named by the declaration and its period";
    QFile file(eform);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    // The login as the system names the user, in its own letters.
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const QString login = QString::fromLocal8Bit(user->pw_name);
    EXPECT_TRUE(xml.contains(u"CreatedByLogin=\""_s + login + u"\" CreatedOn=\"2026-12-18\""_s)) << xml.toStdString();
    for (const auto& [field, value] :
         std::vector<std::pair<const char*, const char*>>{{"InsurerName", "UAB BANDYMAS"},
                                                          {"InsurerCode", "1234567"},
                                                          {"JuridicalPersonCode", "300000000"},
                                                          {"InsurerPhone", "8500123456"},
                                                          {"DocDate", "2026-12-18"},
                                                          {"CycleYear", "2026"},
                                                          {"CycleMonth", "10"},
                                                          {"Apdx2PageCount", "1"},
                                                          {"Apdx2PersonCount", "1"},
                                                          {"Apdx2InsIncomeSum", "1500,00"},
                                                          {"Apdx2PaymentSum", "292,50"},
                                                          {"RowNumber_1", "1"},
                                                          {"PersonCode_1", "38001010000"},
                                                          {"InsuranceSeries_1", "AB"},
                                                          {"InsuranceNumber_1", "123456"},
                                                          {"InsIncomeSum_1", "1500,00"},
                                                          {"TaxRate_1", "19,50"},
                                                          {"PaymentSum_1", "292,50"},
                                                          {"PersonFirstName_1", "JONAS"},
                                                          {"PersonLastName_1", "JONAITIS"},
                                                          {"PersonCode_2", ""}}) {
        const QString line = QStringLiteral("<Field Name=\"%1\">%2</Field>\r\n").arg(QLatin1String(field), QLatin1String(value));
        EXPECT_TRUE(xml.contains(line)) << line.toStdString() << " not in:\n" << xml.toStdString();
    }

    opened.clear();
    press(sam, bbiEXCEL);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    const QString book = noted(sam->Note(), u"Skaičiuoklės failas: "_s);
    ASSERT_FALSE(book.isEmpty()) << sam->Note().toStdString();
    EXPECT_EQ(opened, QStringList{book});
    QMap<QString, QString> cells;
    const QJsonObject all = vxtest::readWithOpenpyxl(book)[u"cells"_s].toObject();
    for (auto it = all.begin(); it != all.end(); ++it)
        cells[it.key().section(u'!', 1)] = it.value().toObject()[u"v"_s].toVariant().toString();
    for (const auto& [cell, value] : std::vector<std::pair<const char*, const char*>>{{"C7", "2026"},
                                                                                     {"D7", "metų"},
                                                                                     {"E7", "IV-ą"},
                                                                                     {"F7", "ketvirtis"},
                                                                                     {"E9", "1,77"},
                                                                                     {"G9", "19,5"},
                                                                                     {"B12", "Jonas Jonaitis"},
                                                                                     {"D12", "38001010000"},
                                                                                     {"J12", "19,50%"}})
        EXPECT_EQ(cells.value(QLatin1String(cell)), QString::fromUtf8(value)) << cell;
    EXPECT_EQ(cells.value(u"G12"_s).toDouble(), 1500);
    EXPECT_NEAR(cells.value(u"I12"_s).toDouble(), 292.5, 1e-9);
    // The phone's ten digits in its picture, none added.
    QStringList phones;
    for (const QString& v : cells)
        if (QString(v).remove(QRegularExpression(u"[^0-9]"_s)) == u"8500123456"_s)
            phones << v;
    EXPECT_EQ(phones.size(), 1) << phones.join(u'|').toStdString();

    opened.clear();
    press(sam, bbiADOBE);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    const QString pdf = noted(sam->Note(), u"PDF failas: "_s);
    ASSERT_FALSE(pdf.isEmpty()) << sam->Note().toStdString();
    EXPECT_EQ(opened, QStringList{pdf});
    EXPECT_NE(pdf, book);
    EXPECT_TRUE(QFileInfo(pdf).fileName().contains(u"SAM 2026.10.01-2026.12.31"_s)) << pdf.toStdString();
    int pages = 0;
    const QString text = readPdf(pdf, u"sam-pdf"_s, &pages);
    EXPECT_EQ(pages, 1);
    for (const char* expected : {"2026\\s+metų\\s+IV-ą\\s+ketvirtis", "draudėjui\\s+1,77\\s+apdraustajam\\s+19,5",
                                 "Jonas Jonaitis", "38001010000", "292,50\\s+19,50%", "UAB Bandymas"})
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(expected)))) << expected << " not in:\n" << text.toStdString();
    shot(sam, u"sam-written"_s);
    closeWindow(sam);
}

}  // namespace scenario
