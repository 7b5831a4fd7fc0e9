// The walk's purchase step: the supplier's invoice of more units, received into the stock.
#include "scenario/FirstMonth.h"

#include "purchases/PrchForm.h"

namespace scenario {

// Purchase TK-7 from TIEKEJ of 18 December: 4 units of PREKE at 7,00, received. Reopened,
// the purchase shows its line, and the product card 7 units worth 46,00 (3 × 6,00 left of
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
    boxes.queueAnswer(vx::mrNo);   // no debt line now
    boxes.queueAnswer(vx::mrNo);   // no journal entry now
    press(purchase, bbiSAVE);
    EXPECT_EQ(purchase->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(boxes.texts().value(0), u"Ar užregistruoti atsargas ?"_s) << boxes.texts().join(u'|').toStdString();
    boxes.clear();
    closeWindow(purchase);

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
