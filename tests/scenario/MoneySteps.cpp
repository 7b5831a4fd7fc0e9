// The walk's money steps: a cash receipt order from the buyer, and a payment order to the
// supplier written into the bank's SEPA file.
#include "scenario/FirstMonth.h"

#include "cashbank/KPO_Dlg.h"
#include "cashbank/MP_Dlg.h"
#include "cashbank/mp_send.h"
#include "ledger/CompanyFields.h"
#include "debts/DrCr_Dlg.h"
#include "shell/Comps.h"
#include "support/WhenWaiting.h"
#include "support/SchemaCheck.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>

namespace scenario {

// The settings of a sub-page of "Pradiniai duomenys": each code field typed, then saved;
// reopened, the fields hold what was typed.
void FirstMonth::setSettings(vx::company::CompanyPage aPage, const std::vector<std::pair<QString, QString>>& aFields)
{
    const QString caption = vx::company::pageCaption(aPage);
    SCOPED_TRACE(caption.toStdString());
    auto* settings = openFromRibbon<TCompanyForm>(u"Paruošimas"_s, QString(), u"Įmonės nuostatos"_s);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(showTab(settings->PageControl1, u"Pradiniai duomenys"_s));
    ASSERT_TRUE(showTab(settings->ts3_PageControl2, caption));
    for (const auto& [control, text] : aFields)
        typeInto(qobject_cast<QLineEdit*>(settings->Control(aPage, control)), text);
    EXPECT_TRUE(settings->Button(bbiSAVE)->isEnabled());
    shot(settings, u"settings"_s);
    press(settings, bbiSAVE);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
    closeWindow(settings);

    settings = openFromRibbon<TCompanyForm>(u"Paruošimas"_s, QString(), u"Įmonės nuostatos"_s);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(showTab(settings->PageControl1, u"Pradiniai duomenys"_s));
    ASSERT_TRUE(showTab(settings->ts3_PageControl2, caption));
    for (const auto& [control, text] : aFields) {
        auto* edit = qobject_cast<QLineEdit*>(settings->Control(aPage, control));
        ASSERT_NE(edit, nullptr) << control.toStdString();
        EXPECT_EQ(edit->text().trimmed(), text) << control.toStdString();
    }
    closeWindow(settings);
}

// Cash receipt order 1 of 18 December: 50,00 received from PIRKEJ for SF-1, the company as
// the receiver its settings name, the repayment put on PIRKEJ's card. Reopened, the order is
// there with its amount in words.
void FirstMonth::takeCash()
{
    setSettings(vx::company::cpReceipt, {{u"ts304_elPayee"_s, u"MANO"_s}});
    if (HasFatalFailure())
        return;
    auto* order = addingIn<TKPOForm>(u"Kasdieniai"_s, u"Grynieji"_s, u"Kasos pajamų orderis"_s);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->elPayerCode->text().trimmed(), u"MANO"_s);
    EXPECT_EQ(order->dtDate->GetControl()->text(), u"2026.12.18"_s);
    // The proposed date typed over: the typing replaces it, nothing runs on behind it.
    clickAndType(order->dtDate->GetControl(), u"2026.12.18"_s);
    EXPECT_EQ(order->dtDate->GetControl()->text(), u"2026.12.18"_s);
    const QString number = order->elNo->text().trimmed();
    EXPECT_EQ(number, u"1"_s);
    typeInto(order->elPayeeCode, u"PIRKEJ"_s);
    EXPECT_EQ(order->sPayeeName->text().trimmed(), u"UAB Pirkejas"_s);
    typeInto(order->elAmount, u"50"_s);
    typeMemo(order->mDescription, u"Už SF-1"_s);
    shot(order, u"cash-receipt"_s);
    press(order, bbiSAVE);
    EXPECT_EQ(order->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    // The debts kept on one card per party, the saved order's repayment goes on PIRKEJ's card
    // by the debts button: the card opens with the line on its page, saved there with the card.
    QString repaid;
    QTimer* poll = vxtest::whenWaiting<TDrCrForm>(*main, *order, [&](TDrCrForm& card) {
        repaid = card.ts1_elCredit->text();
        shot(&card, u"cash-receipt-repayment"_s);
        press(&card, bbiSAVE);  // "Išsaugoti eilutę"
        EXPECT_EQ(card.ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    });
    press(order, bbiDR_CR);
    if (repaid.isEmpty())
        delete poll;
    EXPECT_EQ(repaid, u"50,00"_s) << boxes.texts().join(u'|').toStdString();
    boxes.clear();
    closeWindow(order);

    order = openFromRibbon<TKPOForm>(u"Kasdieniai"_s, u"Grynieji"_s, u"Kasos pajamų orderis"_s);
    ASSERT_NE(order, nullptr);
    press(order, bbiLAST);
    EXPECT_EQ(order->elNo->text().trimmed(), number);
    EXPECT_EQ(order->elPayeeCode->text().trimmed(), u"PIRKEJ"_s);
    EXPECT_EQ(order->elAmount->text().trimmed(), u"50,00"_s);
    EXPECT_EQ(order->sWords->text(), u"Penkiasdešimt eurų 00 centų"_s);
    EXPECT_EQ(order->mDescription->toPlainText().trimmed(), u"Už SF-1"_s);
    shot(order, u"cash-receipt-saved"_s);
    closeWindow(order);
}

// Payment order 1 of 18 December: 30,00 from the company's account to TIEKEJ's, saved and
// reopened, then sent by its export button into the bank's SEPA file, which the schema of
// the credit transfer accepts.
void FirstMonth::payAndExport()
{
    setSettings(vx::company::cpMP, {{u"ts302_elPayer"_s, u"MANO"_s}, {u"ts302_elCtrlAcct"_s, u"2710"_s}});
    if (HasFatalFailure())
        return;
    auto* order = addingIn<TMpThForm>(u"Kasdieniai"_s, u"Dokumentai"_s, u"Mokėjimo nurodymas"_s);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->elPayerCode->text().trimmed(), u"MANO"_s);
    EXPECT_EQ(order->sPayerBankAccount->text().trimmed(), u"LT121000011101001000"_s);
    const QString number = order->elNo->text().trimmed();
    EXPECT_EQ(number, u"1"_s);
    typeInto(order->elPayeeCode, u"TIEKEJ"_s);
    EXPECT_EQ(order->sPayeeBankAccount->text().trimmed(), u"LT037300010000000002"_s);
    typeInto(order->elAmount, u"30"_s);
    typeMemo(order->mDescription, u"Už prekes"_s);
    shot(order, u"payment-order"_s);
    press(order, bbiSAVE);
    EXPECT_EQ(order->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    boxes.clear();
    closeWindow(order);

    order = openFromRibbon<TMpThForm>(u"Kasdieniai"_s, u"Dokumentai"_s, u"Mokėjimo nurodymas"_s);
    ASSERT_NE(order, nullptr);
    press(order, bbiLAST);
    EXPECT_EQ(order->elNo->text().trimmed(), number);
    EXPECT_EQ(order->elPayeeCode->text().trimmed(), u"TIEKEJ"_s);
    EXPECT_EQ(order->elAmount->text().trimmed(), u"30,00"_s);
    EXPECT_EQ(order->mDescription->toPlainText().trimmed(), u"Už prekes"_s);

    QString path;
    const bool exported = whenModal<TMPSendForm>([&] { press(order, bbiSEND); }, [&](TMPSendForm* send) {
        EXPECT_EQ(send->elFrMP->text().trimmed(), number);
        EXPECT_EQ(send->elToMP->text().trimmed(), number);
        typeInto(send->cbBank->lineEdit(), u"SEPA"_s);
        path = send->elPath->text();
        shot(send, u"sepa-export"_s);
        press(send, bbiCOPY);  // "Vykdyti"
        if (send->isVisible()) {
            ADD_FAILURE() << boxes.texts().join(u'|').toStdString();
            send->reject();
        }
    });
    ASSERT_TRUE(exported);
    closeWindow(order);
    const QString file = QFileInfo(path).path() + u'/' + QFileInfo(path).completeBaseName() + u".XML"_s;
    ASSERT_TRUE(QFile::exists(file)) << path.toStdString() << ": " << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.texts().join(u'\n').contains(file)) << boxes.texts().join(u'|').toStdString();
    boxes.clear();
    EXPECT_EQ(vxtest::schemaErrors(file, u"pain.001.001.03.xsd"_s), QString());
    QFile xml(file);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(xml.readAll());
    for (const char* expected : {"<NbOfTxs>1</NbOfTxs>", "<InstdAmt Ccy=\"EUR\">30.00</InstdAmt>",
                                 "<IBAN>LT121000011101001000</IBAN>", "<IBAN>LT037300010000000002</IBAN>", "Už prekes"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " not in:\n" << text.toStdString();
}

}  // namespace scenario
