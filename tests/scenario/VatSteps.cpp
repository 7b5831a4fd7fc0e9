// The walk's VAT documents: the 21 % code made on the deductions' card, then a sale and a
// purchase of December that carry it, so that the tax files have VAT to report; and a
// waybill whose vehicle is a note, for the i.VAZ file.
#include "scenario/TaxMaintenance.h"

#include "ledger/Dedu_Dlg.h"
#include "ledger/MsgDlg.h"
#include "purchases/PrchForm.h"
#include "sales/Inv_Form.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace scenario {

// An item of a drop-down list picked as a person picks it: the list opened, the item clicked.
void TaxMaintenance::pickFromList(QComboBox* aBox, const QString& aText)
{
    ASSERT_NE(aBox, nullptr);
    const int at = aBox->findText(aText);
    ASSERT_GE(at, 0) << aText.toStdString() << " not offered";
    aBox->showPopup();
    QApplication::processEvents();
    QAbstractItemView* list = aBox->view();
    const QModelIndex item = aBox->model()->index(at, aBox->modelColumn());
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    QApplication::processEvents();
    EXPECT_EQ(aBox->currentText(), aText);
}

// A document saved as the month's others: its stock moved, no debt line and no journal entry
// now; the window closed.
void TaxMaintenance::saveMovingStock(TLookupForm* aDocument)
{
    boxes.clear();
    boxes.queueAnswer(vx::mrYes);  // the stock question
    boxes.queueAnswer(vx::mrNo);   // no debt line now
    boxes.queueAnswer(vx::mrNo);   // no journal entry now
    press(aDocument, bbiSAVE);
    EXPECT_EQ(aDocument->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    boxes.clear();
    closeWindow(aDocument);
}

// PVM21: VAT of 21 % added to the price ("Papildomai"), its SAF-T type "PVM", on 4492.
void TaxMaintenance::makeVatCode()
{
    auto* card = openFromRibbon<TDeduForm>(u"Žinynai"_s, QString(), u"Atskaitymai"_s);
    ASSERT_NE(card, nullptr);
    press(card, bbiADD);
    ASSERT_EQ(card->ldMode, ldADD);
    typeInto(card->eLookupCode, u"PVM21"_s);
    typeInto(card->eLookupGroup, u"PVM1"_s);
    typeInto(card->eLookupName, u"PVM 21 %"_s);
    choose(card->rgMode->button(0)->parentWidget(), u"Papildomai"_s);
    choose(card->rzrgTaxType->button(0)->parentWidget(), u"PVM"_s);
    typeInto(card->elLookupCrAcct, u"4492"_s);
    typeCell(card->veFormulas, 0, 0, u"A0*21%"_s);
    shot(card, u"vat-code"_s);
    press(card, bbiSAVE);
    EXPECT_EQ(card->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    boxes.clear();
    closeWindow(card);
}

// SF-2 of 18 December to PIRKEJ: 2 units of PREKE at 10,00 with PVM21: 20,00 + 4,20.
void TaxMaintenance::sellWithVat()
{
    auto* invoice = addingIn<TInvcPrtForm>(u"Kasdieniai"_s, u"Dokumentai"_s, u"Sąskaita"_s);
    ASSERT_NE(invoice, nullptr);
    typeInto(invoice->cbNO->lineEdit(), u"SF-2"_s);
    typeInto(invoice->elPayeeCode, u"PIRKEJ"_s);
    pickFromList(invoice->cbTax, u"PVM21"_s);
    typeGoodsLine(invoice->sgLines, 0, u"PREKE"_s, u"2"_s, u"10"_s);
    choose(invoice->gbStatus, u"Išduota"_s);
    shot(invoice, u"invoice-vat"_s);
    saveMovingStock(invoice);
}

// TK-8 of 18 December from TIEKEJ: 5 units of PREKE at 8,00 with PVM21: 40,00 + 8,40.
void TaxMaintenance::buyWithVat()
{
    auto* purchase = addingIn<TPrchPrtForm>(u"Kasdieniai"_s, u"Dokumentai"_s, u"Įsigijimo sąskaita"_s);
    ASSERT_NE(purchase, nullptr);
    typeInto(purchase->cbNO->lineEdit(), u"TK-8"_s);
    typeInto(purchase->elFromCode, u"TIEKEJ"_s);
    pickFromList(purchase->cbTax, u"PVM21"_s);
    typeGoodsLine(purchase->sgLines, 0, u"PREKE"_s, u"5"_s, u"8"_s);
    choose(purchase->gbStatus, u"Gauta"_s);
    shot(purchase, u"purchase-vat"_s);
    saveMovingStock(purchase);
}

// The vehicle as a note (its number, a blank, its make), then waybill SF-3 of 18 December to
// PIRKEJ carried by the company itself in it: 1 unit of PREKE at 10,00.
void TaxMaintenance::makeWaybill()
{
    auto* notes = openFromRibbon<TMsgForm>(u"Žinynai"_s, QString(), u"Užrašai"_s);
    ASSERT_NE(notes, nullptr);
    press(notes, bbiADD);
    typeInto(notes->eLookupCode, u"AUTO"_s);
    typeMemo(notes->mDescription, u"ABC123 Volvo FH"_s);
    press(notes, bbiSAVE);
    EXPECT_EQ(notes->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    boxes.clear();
    closeWindow(notes);

    auto* invoice = addingIn<TInvcPrtForm>(u"Kasdieniai"_s, u"Dokumentai"_s, u"Sąskaita"_s);
    ASSERT_NE(invoice, nullptr);
    typeInto(invoice->cbNO->lineEdit(), u"SF-3"_s);
    typeInto(invoice->elPayeeCode, u"PIRKEJ"_s);
    choose(invoice->rzrgInvType->button(0)->parentWidget(), u"Važtar."_s);
    typeGoodsLine(invoice->sgLines, 0, u"PREKE"_s, u"1"_s, u"10"_s);
    if (invoice->AddFolded())
        click(invoice->findChild<QToolButton*>(u"sbAdd"_s));
    EXPECT_FALSE(invoice->AddFolded());
    typeInto(invoice->elTransporter, u"MANO"_s);
    typeInto(invoice->elAdd[0], u"AUTO"_s);
    // The code is looked up once the field is left.
    QTest::keyClick(invoice->elAdd[0], Qt::Key_Tab);
    EXPECT_EQ(invoice->sAddNote[0]->text(), u"ABC123 Volvo FH"_s);
    choose(invoice->gbStatus, u"Išduota"_s);
    shot(invoice, u"waybill"_s);
    saveMovingStock(invoice);
}

}  // namespace scenario
