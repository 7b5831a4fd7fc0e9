// The walk's purchase step: the supplier's invoice of more units, received into the stock.
#include "scenario/FirstMonth.h"

#include "debts/DrCr_Dlg.h"
#include "purchases/PrchForm.h"
#include "support/WhenWaiting.h"

namespace scenario {

// Purchase TK-7 from TIEKEJ of 18 December: 4 units of PREKE at 7,00, received, its debt of
// 28,00 put on TIEKEJ's new card from the save's question. Reopened, the purchase shows its
// line, TIEKEJ's card the debt, and the product card 7 units worth 46,00 (3 × 6,00 left of
// the second lot, 4 × 7,00 of this one).
void FirstMonth::buyGoods()
{
    setSettings(vx::company::cpPurchase, {{u"ts307_elSoldTo"_s, u"MANO"_s}});
    if (HasFatalFailure())
        return;
    auto* purchase = addingIn<TPrchPrtForm>(u"Kasdieniai"_s, u"Dokumentai"_s, u"Įsigijimo sąskaita"_s);
    ASSERT_NE(purchase, nullptr);
    EXPECT_EQ(purchase->elSoldToCode->text().trimmed(), u"MANO"_s);
    typeInto(purchase->cbNO->lineEdit(), u"TK-7"_s);
    typeInto(purchase->elFromCode, u"TIEKEJ"_s);
    typeGoodsLine(purchase->sgLines, 0, u"PREKE"_s, u"4"_s, u"7"_s);
    EXPECT_EQ(purchase->sgLines->item(0, 2)->text().trimmed(), u"Preke"_s);
    choose(purchase->gbStatus, u"Gauta"_s);
    shot(purchase, u"purchase"_s);

    boxes.clear();
    boxes.queueAnswer(vx::mrYes);  // "Ar užregistruoti atsargas ?"
    boxes.queueAnswer(vx::mrYes);  // "Ar atlikti įrašą skolų "TIEKEJ" įmonei kortelėje?"
    // The supplier's new card opens with the purchase's line on its page: the line saved,
    // then the card, once its accounts are typed (the new company names no purchase account).
    bool carded = false;
    QString lineDebit;
    bool cardInFront = false;
    QTimer* poll = vxtest::whenWaiting<TDrCrForm>(*main, *purchase, [&](TDrCrForm& card) {
        carded = true;
        QApplication::processEvents();
        cardInFront = QApplication::activeWindow() == &card;
        lineDebit = card.ts1_elDebit->text();
        shot(&card, u"purchase-debt-line"_s);
        press(&card, bbiSAVE);  // "Išsaugoti eilutę"
        if (card.ldMode != ldLOOKUP) {
            typeInto(card.elCtrlAcct, u"4430"_s);
            typeInto(card.elAccount, u"2040"_s);
            press(&card, bbiSAVE);
        }
        EXPECT_EQ(card.ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
        boxes.queueAnswer(vx::mrNo);  // no journal entry now
    });
    press(purchase, bbiSAVE);
    if (!carded)
        delete poll;
    EXPECT_EQ(purchase->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(boxes.texts().value(0), u"Ar užregistruoti atsargas ?"_s) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(boxes.texts().value(1), u"Ar atlikti įrašą skolų \"TIEKEJ\" įmonei kortelėje?"_s)
        << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(carded) << "\"Taip\" opened no card: " << boxes.texts().join(u'|').toStdString();
    // The card came up in front of the purchase, and gave the front back when it was done.
    EXPECT_TRUE(cardInFront);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), purchase);
    EXPECT_EQ(lineDebit, u"28,00"_s);
    boxes.clear();
    closeWindow(purchase);

    // TIEKEJ's card, after PIRKEJ's in the customers' order, shows the purchase's debt.
    auto* debts = openFromRibbon<TDrCrForm>(u"Kasdieniai"_s, u"Skolos"_s, u"Skolos"_s);
    ASSERT_NE(debts, nullptr);
    for (int i = 0; i < 3 && debts->elCode->text().trimmed() != u"TIEKEJ"_s; ++i)
        press(debts, bbiNEXT);
    EXPECT_EQ(debts->elCode->text().trimmed(), u"TIEKEJ"_s);
    ASSERT_EQ(debts->lbLines->count(), 1);
    const QString row = debts->lbLines->item(0)->text();
    EXPECT_TRUE(row.contains(u"TK-7"_s) && row.contains(u"28,00"_s)) << row.toStdString();
    shot(debts, u"supplier-debt-card"_s);
    closeWindow(debts);

    purchase = openFromRibbon<TPrchPrtForm>(u"Kasdieniai"_s, u"Dokumentai"_s, u"Įsigijimo sąskaita"_s);
    ASSERT_NE(purchase, nullptr);
    press(purchase, bbiLAST);
    EXPECT_EQ(purchase->cbNO->currentText().trimmed(), u"TK-7"_s);
    EXPECT_EQ(purchase->elFromCode->text().trimmed(), u"TIEKEJ"_s);
    EXPECT_EQ(purchase->sgLines->item(0, 0)->text().trimmed(), u"PREKE"_s);
    EXPECT_EQ(purchase->sgLines->item(0, 4)->text().trimmed(), u"4"_s);
    shot(purchase, u"purchase-saved"_s);
    closeWindow(purchase);

    checkProduct(u"7"_s, u"46,00"_s, u"product-card-bought"_s);
}

}  // namespace scenario
